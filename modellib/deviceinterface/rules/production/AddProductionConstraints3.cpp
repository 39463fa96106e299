// Production family (kdrv-lumtar): rule builder 3 of 3.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddProductionConstraints3(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
