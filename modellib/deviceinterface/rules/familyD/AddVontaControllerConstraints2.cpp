// Family D (kdrv-vonta): rule builder 2 of 4.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddVontaControllerConstraints2(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
