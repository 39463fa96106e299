#pragma once
// What the family E builders share: the rule frame, their tables, the
// handlers they ask of the data model, and their product tests.

#include <cstdint>
#include <initializer_list>

#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineRuleTables.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"

namespace HalvorineRules {

// The source the builders name in their tracing contexts.
inline constexpr const char* kBuildersSourceFile = "deviceinterface/deviceinterface_constraintshalvorine.cpp";

// The page-description-language bits of the driver capability flags that
// the resolution rules test, each by itself.
inline constexpr uint64_t kDriverPdlPcl5 = 0x80;
inline constexpr uint64_t kDriverPdlPclXl = 0x40;
inline constexpr uint64_t kDriverPdlPostScript = 0x200;

inline SourceDataIntegratorInterfaces& Interfaces(const RuleSets::CommonRuleInputs& inputs)
{
    if (!inputs.interfaces)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"the rule sets run without integrator interfaces");
    return *inputs.interfaces;
}

// The data model's media-size handlers, asked once per builder.
inline MediaSizeRangeConditionHandler& RangeHandler(const RuleSets::CommonRuleInputs& inputs)
{
    return Interfaces(inputs).GetMediaSizeRangeConditionHandler();
}
inline MediaSizeTypeConditionHandler& TypeHandler(const RuleSets::CommonRuleInputs& inputs)
{
    return Interfaces(inputs).GetMediaSizeTypeConditionHandler();
}

// Whether the text is one of the names, exactly (case and blanks count),
// compared in the order given.
inline bool IsOneOf(const CKString& text, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

} // namespace HalvorineRules
