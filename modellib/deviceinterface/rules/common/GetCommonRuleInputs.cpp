// What the common rule sets read of the device interface.
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

RuleSets::CommonRuleInputs DeviceInterface::GetCommonRuleInputs() const
{
    RuleSets::CommonRuleInputs inputs;
    inputs.productData = m_pProductData;
    inputs.driverPdlFlags = m_ullDriverCapabilityFlags;
    inputs.interfaces = m_pIntegratorInterfaces;
    inputs.capabilities = m_pCapabilitiesIntegrator;
    return inputs;
}
