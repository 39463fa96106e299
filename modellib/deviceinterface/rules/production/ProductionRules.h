#pragma once
// What the rule builders of the production family (kdrv-lumtar) share: the
// rule frame, their tracing context, their product tests and their tables.
//
// Every builder is a member of DeviceInterface in a file of its own beside
// this header, with its rules as one RuleSets::RuleTable (docs/rule-sets.md).
// Each opens a tracing context of its own (31503, the family's source-file
// name, the builder, its line) and nested contexts around its groups of
// rules; all of them are closed again when the builder leaves, also by an
// exception. The builders catch nothing: the rules handed over before an
// exception stay with the integrator.

#include <initializer_list>
#include <span>

#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/env/ProductData.h"

namespace ProductionRules {

// The source file the family's tracing contexts name, and the line each
// builder's own context carries.
inline constexpr const char* kSourceFile = "deviceinterface_constraintslumtar";
inline constexpr int kLineConstraints1 = 31;
inline constexpr int kLineConstraints2 = 754;
inline constexpr int kLineConstraints3 = 1394;
inline constexpr int kLineHalftone = 1713;
inline constexpr int kLineOutputDestinationFQNR = 1923;
inline constexpr int kLineOutputDestination = 2118;

// The frame of a builder of the family: its own context under 31503.
class LumtarFrame : public RuleSets::RuleFrame {
public:
    LumtarFrame(IConstraintsIntegratorMkII& integrator, const RuleSets::RuleTable& table, int line)
        : RuleFrame(integrator, table, CECIE_ADD_DI_LUMTAR_CONSTRAINTS, kSourceFile, line)
    {
    }
};

// The product's id and model name (empty texts without product data).
inline CKString ProductId(const ProductData* product)
{
    return product ? product->GetPrinterProductUniqueId() : CKString();
}
inline CKString ModelName(const ProductData* product)
{
    return product ? product->GetModelName() : CKString();
}

// Whether the text equals one of the names, exactly (case counts).
inline bool IsOneOf(const CKString& text, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

extern const RuleSets::RuleTable kProductionConstraints1Rules;
extern const RuleSets::RuleTable kProductionConstraints2Rules;
extern const RuleSets::RuleTable kProductionConstraints3Rules;
extern const RuleSets::RuleTable kProductionConstraintsOutputDestinationRules;
extern const RuleSets::RuleTable kConstraintsOutputDestinationFQNRRules;
extern const RuleSets::RuleTable kProductionConstraintsHalftoneRules;

// Every table above, in this order.
extern const std::span<const RuleSets::RuleTable* const> kAllTables;

} // namespace ProductionRules
