// Common rules of every printer, third set (after the second).
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddCommonConstraints3(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
