#pragma once
// What the rule builders of family D (kdrv-vonta) share: the rule frame,
// the services they ask, and their product tests.
//
// Every builder is a member of DeviceInterface in a file of its own beside
// this header, with its rules as one RuleSets::RuleTable (docs/rule-sets.md).
// The builders of this family open no tracing context of their own and
// catch nothing: an exception leaves the builder and its callers, and the
// rules handed over before it stay with the integrator.

#include <cstdint>
#include <span>

#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/familyD/VontaRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/ProductData.h"

namespace VontaRules {

// The two page-description-language bits of the driver capability flags
// that rule set 1 and the halftone rules test.
inline constexpr uint64_t kPostScriptDriverBit = 0x200;
inline constexpr uint64_t kHpgl2DriverBit = 0x80;

// Whether the model supports the feature (the feature alone, no parent
// chain); asked anew each time, from the capabilities of the interfaces.
inline bool IsFeatureSupported(SourceDataIntegratorInterfaces& interfaces, DataModelIds::tagFeatureEnum feature)
{
    return interfaces.GetCapabilitiesIntegrator().IsSupported(FeatureIdWithContext(FeatureId(feature)), true, true);
}

// Whether the text equals one of the names, exactly (case counts).
inline bool IsOneOf(const CKString& text, std::span<const char16_t* const> names)
{
    for (const char16_t* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

} // namespace VontaRules
