// Family E (kdrv-halvorine): the family's rules.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddHalvorineConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                              IConstraintsIntegratorMkII& constraints)
{
    (void)integratorInterfaces;
    (void)constraints;
}
