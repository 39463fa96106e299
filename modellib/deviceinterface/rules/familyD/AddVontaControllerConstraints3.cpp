// Family D (kdrv-vonta): rule builder 3 of 4.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddVontaControllerConstraints3(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
