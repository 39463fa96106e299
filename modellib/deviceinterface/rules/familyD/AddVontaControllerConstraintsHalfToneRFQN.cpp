// Family D (kdrv-vonta): the halftone rules of RFQN.
#include "modellib/deviceinterface/rules/familyD/VontaRules.h"

using namespace DataModelIds;
using namespace VontaRules;

namespace {

using RuleSets::RuleRow;

// Rows 4 and 5, and rows 6 and 7, work as pairs: the first bars screens for a quality level and
// the second gives the preferred one. At `high-speed` the preference is `85-lpi`; at
// `highest-resolution` that value is barred and `106-lpi` is preferred. A preferred value must
// therefore stay out of the barred list for the same level.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` in `AnyJobOrException` = `unspecified`",
        "-"},
    {2, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-text` in `AnyJobOrException` = `unspecified`",
        "-"},
    {3, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-images` in `AnyJobOrException` = `unspecified`",
        "-"},
    {4, "`print-quality-level` = `high-speed`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`141-lpi`, `150-lpi-enhanced`, "
        "`190-lpi-enhanced`, `283-lpi-enhanced`}",
        "-"},
    {5, "`print-quality-level` = `high-speed`",
        "`halftone-graphics` in `AnyJobOrException` = `85-lpi`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`print-quality-level` = `highest-resolution`",
        "`halftone-graphics` in `AnyJobOrException` ≠ {`85-lpi`, `106-lpi-enhanced`, `134-lpi-enhanced`, "
        "`212-lpi-enhanced`}",
        "-"},
    {7, "`print-quality-level` = `highest-resolution`",
        "`halftone-graphics` in `AnyJobOrException` = `106-lpi`",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {8, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` = `halftone-images`",
        "DBE_DISABLE_NOTHING"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`halftone-graphics` = `halftone-text`",
        "DBE_DISABLE_NOTHING"},
};
}  // namespace

const RuleSets::RuleTable VontaRules::kVontaControllerConstraintsHalfToneRFQNRules{"DeviceInterface::AddVontaControllerConstraintsHalfToneRFQN", kRows};

// Rows 8 and 9 tie the graphics screen to those for images and text, so the quality rows need to
// name only graphics.
void DeviceInterface::AddVontaControllerConstraintsHalfToneRFQN(IConstraintsIntegratorMkII& ci)
{
    RuleSets::RuleFrame frame(ci, kVontaControllerConstraintsHalfToneRFQNRules, RuleSets::RuleFrame::kNoOwnContext);
    // Without the PostScript bit, rows 1 to 3 hold the three halftone settings at `unspecified`.
    // Their condition also holds where `kdrv-driver-pdl` is unsupported, so this test is what
    // spares PostScript drivers.
    if ((m_ullDriverCapabilityFlags & kPostScriptDriverBit) == 0) {
        frame.Rules(1, 3);
    }
    frame.Rules(4, 9);
}
