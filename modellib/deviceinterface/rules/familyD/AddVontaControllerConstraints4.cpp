// Family D (kdrv-vonta): rule builder 4 of 4.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddVontaControllerConstraints4(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
