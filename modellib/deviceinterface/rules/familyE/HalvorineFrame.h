#pragma once
// What the rule builders of family E (kdrv-halvorine) share: their frame,
// their product tests and their rule tables.
//
// Every builder of the family runs in a HalvorineRules::BuilderFrame: its own
// tracing context (31502, the family's builder source, the builder's name,
// the line, false, an empty message) stays on the thread's context stack
// until the builder returns, with the nested contexts the builder opens
// (RuleSets::NestedRuleContext) above it. The builders catch nothing: an
// exception leaves the builder and its callers with their contexts popped,
// and the rules handed over before it stay with the integrator.

#include <initializer_list>

#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilderSupport.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/ExecutionContext.h"

class ProductData;

namespace HalvorineRules {

// The source the family's builders name in their tracing contexts.
inline constexpr const char* kBuilderSource = "deviceinterface/deviceinterface_constraintshalvorine.cpp";

class BuilderFrame : public RuleSets::RuleFrame {
public:
    BuilderFrame(IConstraintsIntegratorMkII& integrator, const RuleSets::RuleTable& table, int line)
        : RuleSets::RuleFrame(integrator, table, CECIE_ADD_DI_HALV_CONSTRAINTS, kBuilderSource, line)
    {
    }
};

// Rules first to last, each inside a nested context of its own.
inline void EachInContext(RuleSets::RuleFrame& frame, unsigned first, unsigned last)
{
    for (unsigned number = first; number <= last; ++number) {
        RuleSets::NestedRuleContext rule;
        frame.Rule(number);
    }
}

// The printer's product unique id, or empty text without product data.
CKString ProductUniqueId(const ProductData* productData);
// The printer's model name, or empty text without product data.
CKString ModelName(const ProductData* productData);

// The rule tables of the builders, each defined beside its builder.
extern const RuleSets::RuleTable kHalvorineConstraintsRules;
extern const RuleSets::RuleTable kHalvorineInstallableOptRules;
extern const RuleSets::RuleTable kHBSAOutputDestinationRules;
extern const RuleSets::RuleTable kHAKVInstallableOptRules;
extern const RuleSets::RuleTable kHAKVFinishingRules;
extern const RuleSets::RuleTable kHAKVOutputDestinationRules;
extern const RuleSets::RuleTable kHAKVTrayRules;
extern const RuleSets::RuleTable kHGYBInstallableOptRules;
extern const RuleSets::RuleTable kHGYBFinishingRules;
extern const RuleSets::RuleTable kHGYBOutputDestinationRules;
extern const RuleSets::RuleTable kHGYBTrayRules;
extern const RuleSets::RuleTable kHFQFInstallableOptRules;
extern const RuleSets::RuleTable kHFQFOutputDestinationRules;
extern const RuleSets::RuleTable kHFQFFinishingRules;
extern const RuleSets::RuleTable kHNQAInstallableOptRules;
extern const RuleSets::RuleTable kHNQAFinishingRules;
extern const RuleSets::RuleTable kHGEFTrayRules;
extern const RuleSets::RuleTable kHGEFOutputDestinationRules;
extern const RuleSets::RuleTable kHGEFFinishingRules;
extern const RuleSets::RuleTable kHWIFTrayRules;
extern const RuleSets::RuleTable kHWIFOutputDestinationRules;

} // namespace HalvorineRules
