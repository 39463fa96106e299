// Family D (kdrv-vonta): the job-ticket copies rule, for every product of the family.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// All parts must hold at once: with `kdrv-print-kpif` true and a printed transparency separator, 3
// copies break the rule and only 1 is accepted. Without the ticket or the separator, this row puts
// no limit on copies.
const RuleRow kRows[] = {
    {1, "`kdrv-print-kpif` = true and "
        "`kdrv-separator-col` / `kdrv-transparency-separator` = {`transparency-separator-blank`, "
        "`transparency-separator-printed`}",
        "`kdrv-ms-copies` = 1",
        "-"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaKPIFConstraintsRules{"DeviceInterface::AddVontaKPIFConstraints", kRows};

// Takes the integrator from its argument, not from the member the other builders use for their
// handlers.
void DeviceInterface::AddVontaKPIFConstraints(SourceDataIntegratorInterfaces& interfaces)
{
    IConstraintsIntegratorMkII& ci = interfaces.GetConstraintsIntegrator();
    RuleSets::RuleFrame frame(ci, kVontaKPIFConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rule(1);
}
