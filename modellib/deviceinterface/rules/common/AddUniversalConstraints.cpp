// The rules of the universal driver (product "UNIV"), after the family's.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddUniversalConstraints(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
