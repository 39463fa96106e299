/*
 * Lists the sixteen tables by address; a table added to the header is reached through this list
 * only once it is entered here too.
 */
#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

std::span<const RuleTable* const> AllTables()
{
    static const RuleTable* const tables[] = {
        &kJobTicket,
        &kEnvelopeUnidirectional,
        &kEnvelopeBidirectional,
        &kCommon3,
        &kUniversal,
        &kCollationSync,
        &kColorUI1,
        &kColorUI2,
        &kColorUI3,
        &kColorUI4,
        &kColorUI5,
        &kColorUI6,
        &kCommonKcpt,
        &kCommon1,
        &kCommon2,
        &kXpsDriver,
    };
    // The array is static, so the returned span stays valid after the call.
    return tables;
}

} // namespace RuleSets::CommonRules
