// Family B (kdrv-wintrell): the entry of the family's rule set: stores the printer's id, model name and
// colour flag for the other builders, calls them by product id and hands over
// its own four blocks of rules.
#include "modellib/deviceinterface/rules/familyB/WintrellRules.h"

using namespace WintrellRules;

namespace {

using RuleSets::RuleRow;

// The rows form four blocks, 1 to 3, 4 to 6, 7 to 9 and 10 to 12, each added as a whole for its
// own products. Rows 1 and 6 read the same because they belong to different blocks; no product
// gets both. Renumbering a row means adjusting the bounds in the builder.
const RuleRow kRows[] = {
    {1, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {2, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` has page-size type 25009",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "information-button message 1034"},
    {3, "`kdrv-media-size-option` in `AnyJobOrCoverOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`print-quality-level` ≠ `enhanced`",
        "-"},
    {4, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` = {`jis-b6`, "
        "`iso-c5-envelope-c5`}",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {5, "`kdrv-media-size-option` in `AnyCoverEffectiveMediaCol` = {`jis-b6`, `iso-c5-envelope-c5`}",
        "`cover-type` in `AnyCover` = {`print-none`, `print-front`}",
        "-"},
    {6, "`kdrv-media-size-option` in `AnyJobOrExceptionEffectiveMediaCol` has page-size type 25009",
        "`sides` in `AnyJobOrException` = `one-sided`",
        "-"},
    {7, "`kdrv-one-or-more-inserts` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {8, "`kdrv-one-or-more-exceptions` = true",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {9, "`kdrv-cover-options` ≠ `cover-none`",
        "`kdrv-ms-collation` = `collated`",
        "-"},
    {10, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-completed-jobs` = `unspecified`",
        "-"},
    {11, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notify-for-other-jobs` = `unspecified`",
        "-"},
    {12, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
        "`kdrv-notification-alert-tone` = `unspecified`",
        "-"},
};
}  // namespace

const RuleSets::RuleTable WintrellRules::kWintrellConstraintsRules{"DeviceInterface::AddWintrellConstraints", kRows};

// The order matters at the start: the product fields are filled before the first builder runs,
// since builders such as AddWintrellConstraintsInstallableOpt pick their rows by
// m_oProductUniqueId. After that a product can pass several of the tests. PW04, for example, gets
// the common builders, its tray and output builders, rows 4 to 6, the bidirectional envelope rules
// and the Solvane rules.
void DeviceInterface::AddWintrellConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                             IConstraintsIntegratorMkII& constraints)
{
    RuleSets::RuleFrame frame(constraints, kWintrellConstraintsRules, RuleSets::RuleFrame::kNoOwnContext);
    // Set once for all blocks; rows 1, 2, 3 and 6 test a page-size type and need it.
    // m_pIntegratorInterfaces must already be set on entry, as it is a member apart from the
    // integratorInterfaces argument.
    frame.SetMediaSizeTypeConditionHandler(m_pIntegratorInterfaces->GetMediaSizeTypeConditionHandler());
    // Null product data is accepted here: the id and the model name then become
    // default-constructed strings.
    m_oProductUniqueId = m_pProductData ? m_pProductData->GetPrinterProductUniqueId() : CKString();
    m_oModelName = m_pProductData ? m_pProductData->GetModelName() : CKString();
    m_bIsColorDevice = IsColorDevice(integratorInterfaces);
    const CKString& id = m_oProductUniqueId;

    AddCommonWintrellConstraints(constraints);
    AddCommonWintrellConstraints2(constraints);
    AddCommonWintrellConstraints3(constraints);
    AddNewColorUIConstraints(constraints);
    AddWintrellConstraintsInstallableOpt(constraints);

    // One product matches at most one branch, so the tray rules of PTLS and PBSL can share this
    // chain with the installable options of the others.
    if (IsOneOf(id, {u"PK30", u"PKQH"})) {
        AddPK30ConstraintsInstallableOpt(constraints);
    } else if (id == u"PW30") {
        AddPW30ConstraintsInstallableOpt(constraints);
    } else if (id == u"PS20") {
        AddPS20ConstraintsInstallableOpt(constraints);
    } else if (id == u"5544") {
        Add5544ConstraintsInstallableOpt(constraints);
    } else if (id == u"5244") {
        Add5244ConstraintsInstallableOpt(constraints);
    } else if (IsOneOf(id, {u"PTLS", u"PBSL"})) {
        AddPTLSConstraintsTray(constraints);
        frame.Rules(1, 3);
    }
    if (IsOneOf(id, {u"PH50", u"PTEB"}))
        AddPH50ConstraintsTray(constraints);
    // A separate chain, because 5244 and 5544 already matched above and need their media rules as
    // well.
    if (id == u"PTLK")
        AddPTLKConstriants(constraints);
    else if (id == u"5244")
        Add5244ConstraintsMedia(constraints);
    else if (id == u"5544")
        Add5544ConstraintsMedia(constraints);
    else if (id == u"BKNL")
        AddBKNLGenericConstraints(constraints);
    if (IsOneOf(id, {u"PK30", u"PKQH"}))
        AddPK30ConstraintsTray(constraints);
    if (IsOneOf(id, {u"PW04", u"PBGE"})) {
        AddPW04ConstraintsTray(constraints);
        AddPW04ConstraintsOutputDestination(constraints);
        frame.Rules(4, 6);
    } else if (IsOneOf(id, {u"PS20", u"PW30"})) {
        AddPW30ConstraintsPageDelivery(constraints);
        AddPW30ConstraintsTray(constraints);
    }
    // Exactly one of the two envelope builders runs: PS20 gets the unidirectional one and every
    // other id the bidirectional one.
    if (id == u"PS20")
        AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(constraints);
    else
        AddEnvelopeSizeTypeConstraintsBidirectional(constraints);
    if (IsOneOf(id, {u"PQ30", u"PK30", u"PSYJ", u"PW04", u"PBGE"}))
        AddSolvaneBasedConstraints(constraints);
    if (id == u"PKQH")
        AddOstrefelBasedConstraints(constraints);
    // PKQH and PK30 part ways above, at the Ostrefel and Solvane builders, but both need collated
    // output with inserts, exceptions or covers.
    if (IsOneOf(id, {u"PSYJ", u"PKQH", u"PK30"}))
        frame.Rules(7, 9);
    if (IsOneOf(id, {u"5004", u"BKNL", u"5244", u"5544", u"PH50", u"PTQF", u"PT04", u"PTEB"}))
        frame.Rules(10, 12);
}
