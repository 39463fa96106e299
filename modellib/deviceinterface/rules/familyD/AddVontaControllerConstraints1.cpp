// Family D (kdrv-vonta): rule builder 1 of 4.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddVontaControllerConstraints1(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
