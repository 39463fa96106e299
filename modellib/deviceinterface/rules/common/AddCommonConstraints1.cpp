// Common rules of every printer, first set.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddCommonConstraints1(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
