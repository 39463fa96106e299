// Family B (kdrv-wintrell): output bins of PK30 and PKQH by size, media type and job offset;
// collation for the booklet maker; the named media of covers and inserts.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`invoice`, "
        "`executive`, `na-8x10`, `na-letter-cover`, `iso-a5`, `jis-b4`, `jis-b5`, `jis-b6`, "
        "`iso-a4-wide`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {2, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`labels`, `envelope`}",
        "`output-bin` ≠ {`stacker`, `stacker-1`, `stacker-2`, `booklet-maker-bin`}",
        "-"},
    {3, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`transparency`, `labels`, "
        "`cardstock`}",
        "`output-bin` ≠ `booklet-maker-bin`",
        "-"},
    {4, "`job-offset` ≠ {`none`}",
        "`output-bin` ≠ `top`",
        "DBE_DISABLE_NOTHING"},
    {5, "`output-bin` ≠ `top`",
        "`job-offset` ≠ {`none`}",
        "CT_INTERATTRIBUTE_PREFERENCE"},
    {6, "`output-bin` = `booklet-maker-bin`",
        "`kdrv-ms-collation` ≠ `uncollated`",
        "-"},
    {7, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {8, "`media-type` in `AnyCoverEffectiveMediaCol` ∪ `AnyInsertEffectiveMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {9, "`media-color` in `AnyCoverMediaCol` ∪ `AnyInsertMediaCol` ≠ `unspecified` [USE_UNSPECIFIED]",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "DBE_DISABLE_NOTHING"},
    {10, "`kdrv-media-size-option` in `JobEffectiveMediaCol` ≠ {`na-letter`, `na-legal`, `ledger`, "
        "`folio`, `iso-a4`, `iso-a3`}",
        "`media` in `AnyCover` ∪ `AnyInsert` = `unspecified`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kPK30ConstraintsOutputDestination3Rules{"DeviceInterface::AddPK30ConstraintsOutputDestination3", kRows};

void DeviceInterface::AddPK30ConstraintsOutputDestination3(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kPK30ConstraintsOutputDestination3Rules, RuleSets::RuleFrame::kNoOwnContext);
    frame.Rules(1, 10);
}
