// Common rules of every printer over the job-ticket features, after the third common set.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddCommonKCPTConstraints(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
