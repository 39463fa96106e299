// Production family (kdrv-lumtar): rule builder 1 of 3.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddProductionConstraints1(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
