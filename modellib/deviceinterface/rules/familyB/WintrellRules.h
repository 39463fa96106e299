#pragma once
// What the rule builders of family B (kdrv-wintrell) share: the rule frame,
// the services they ask and their product tests.
//
// Every builder is a member of DeviceInterface in a file of its own beside
// this header, with its rules as one RuleSets::RuleTable (docs/rule-sets.md).
// The entry, AddWintrellConstraints, stores the printer's product id, model
// name and colour flag in the device interface before it calls any other
// builder; the builders test those members. The builders of this family
// open no tracing context of their own and catch nothing: an exception
// leaves the builder and its callers, and the rules handed over before it
// stay with the integrator.

#include <cstdint>
#include <initializer_list>

#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "modellib/deviceinterface/rules/familyB/WintrellRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/ProductData.h"

namespace WintrellRules {

// The page-description-language bits of the driver capability flags that
// the common rules test, each by itself.
inline constexpr uint64_t kPclXlDriverBit = ProductData::kPdlPcl6;
inline constexpr uint64_t kPcl5DriverBit = ProductData::kPdlPcl5;
inline constexpr uint64_t kPostScriptDriverBit = ProductData::kPdlPostScript;

// Whether the text equals one of the names, exactly (case and blanks count).
inline bool IsOneOf(const CKString& text, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

} // namespace WintrellRules
