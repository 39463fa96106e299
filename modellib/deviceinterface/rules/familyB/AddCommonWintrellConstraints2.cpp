// Family B (kdrv-wintrell): common rules, part 2: collation of tab and envelope media,
// fast colour, margins, the resolution control, cover sides by size, page
// delivery of two-sided jobs and feed orientation of listed sizes.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

const RuleRow kRows[] = {
    {1, "`color-effects-type` = `color`",
        "`kdrv-ms-resolution` = `600 x 600 x 3`",
        "-"},
    {2, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `pre-cut-tabs`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {3, "`kdrv-driver-pdl` = `pdl-ps` and `kdrv-color-output-correction` = {`simulate-srgb-display`, "
        "`srgb-display`, `none`}",
        "`print-quality-level` ≠ `fast-color`",
        "-"},
    {4, "`media-type` in `AnyJobOrSpecialPageEffectiveMediaCol` = `envelope`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {5, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`}",
        "`kdrv-margins` = `unspecified`",
        "-"},
    {6, "`kdrv-driver-pdl` = `pdl-pcl5`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {7, "size of `kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` ≠ range (process 139 mm to 1000 mm, "
        "cross-process 139 mm to 1000 mm) [AND_VALUE_IS_NOT_UNSPECIFIED]",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {8, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = `na-5.5x7`",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "information-button message 1034"},
    {9, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = `na-5.5x7`",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {10, "`sides` ≠ `one-sided`",
        "`page-delivery` ≠ `reverse-order-face-up`",
        "-"},
    {11, "`sides` ≠ `one-sided`",
        "`page-delivery` ≠ `reverse-order-face-up`",
        "-"},
    {12, "`kdrv-driver-pdl` = `pdl-pclxl`",
        "disable `kdrv-ms-resolution`",
        "DBE_DISABLE_CONTROLS_AND_HIDE"},
    {13, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`iso-a3`, `folio`, `invoice`, `iso-a6`, `na-3.875x7.5-envelope-monarch`, "
        "`na-number-10-envelope`, `iso-designated-long-envelope-dl`, `iso-c5-envelope-c5`, `jis-b5`, "
        "`jis-b4`, `na-5x7`, `jis-b6`, `na-postcard`}",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
    {14, "`kdrv-media-size-option` in `AnyJobOrSpecialPageEffectiveMediaCol` = {`na-legal`, `ledger`, "
        "`na-4x6`, `na-postcard`, `na-5x7`, `invoice`, `folio`, `na-letter-cover`, `na-12x18`, "
        "`na-12x19`, `12_99x19`, `iso-a3`, `iso-a6`, `iso-b4`, `iso-b6`, `jis-b4`, `jis-b6`, "
        "`iso-a4-wide`, `jp-hagaki-postcard`, `jp-reply-postcard`, `sra3`, "
        "`metric-215x315-spanish-folio`, `iso-c4-envelope-c4`, `iso-c5-envelope-c5`}",
        "`feed-orientation` ≠ `short-edge-first`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kCommonWintrellConstraints2Rules{"DeviceInterface::AddCommonWintrellConstraints2", kRows};

void DeviceInterface::AddCommonWintrellConstraints2(IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kCommonWintrellConstraints2Rules, RuleSets::RuleFrame::kNoOwnContext);
    const CKString& id = m_oProductUniqueId;

    if (id == RuleSets::kUniversalProductUniqueId)
        frame.Rule(1);
    if (id == u"PW30")
        frame.Rules(2, 3);
    if (id == u"PQ30")
        frame.Rule(4);
    frame.Rules(5, 6);
    if (id != u"PTLS") {
        frame.SetMediaSizeRangeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeRangeConditionHandler());
        frame.Rule(7);
    }
    if (IsOneOf(id, {u"PSYJ", u"PKQH", u"PK30"}))
        frame.Rules(8, 9);
    if (IsOneOf(id, {u"PK30", u"PKQH"}))
        frame.Rules(11, 12);
    else if (IsOneOf(id, {u"PW04", u"PBGE"}))
        frame.Rule(10);
    if (IsOneOf(id, {u"PS20", u"PW04", u"PQ30", u"PTLS", u"PBSL"}))
        frame.Rule(13);
    if (id == u"PW30")
        frame.Rule(14);
}
