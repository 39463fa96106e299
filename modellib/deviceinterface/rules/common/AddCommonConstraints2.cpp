// Common rules of every printer, second set.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddCommonConstraints2(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
