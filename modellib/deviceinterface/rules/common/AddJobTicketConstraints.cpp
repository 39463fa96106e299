// The job-ticket rules, added when kdrv-send-kovra-job-ticket becomes supported.
#include "modellib/deviceinterface/DeviceInterface.h"

void DeviceInterface::AddJobTicketConstraints(IConstraintsIntegratorMkII& constraints)
{
    (void)constraints;
}
