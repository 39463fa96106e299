// The colour user-interface rules (after the family A rules).
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
