// Family B (kdrv-wintrell): the entry of the family's rule set.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddWintrellConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                             IConstraintsIntegratorMkII& constraints)
{
    (void)integratorInterfaces;
    (void)constraints;
}
