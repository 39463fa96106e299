// Family A (kdrv-zandrel): the family has no rule set of its own. Its
// printers get the common rule sets and, after this call, the colour
// user-interface rules (IntegrateSourceDataTuvrel); this builder hands over
// nothing.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddTuvrelConstraints(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}
