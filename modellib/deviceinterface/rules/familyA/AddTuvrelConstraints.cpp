// Family A (kdrv-zandrel): the family's rules, through the integrator's constraints integrator.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddTuvrelConstraints(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
