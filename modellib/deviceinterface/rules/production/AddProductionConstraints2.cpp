// Production family (kdrv-lumtar): rule builder 2 of 3.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddProductionConstraints2(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
