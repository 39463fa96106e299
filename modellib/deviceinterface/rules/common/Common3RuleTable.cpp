// The rules of DeviceInterface::AddCommonConstraints3 in their order:
// each row is the rule's number, When, Then and rule options.

#include "modellib/deviceinterface/rules/common/CommonRuleTables.h"

namespace RuleSets::CommonRules {

namespace {

// Holds fourteen rules as text on XPS mirroring, fax, media size, notification and page fitting,
// of which the last four work as a group. For a driver language other than PostScript and XPS,
// rows 11 to 13 cover every case of kdrv-ms-adv-printing-feat without overlap: fitting in use
// gives on, no scaling with differing media sizes gives on, no scaling with equal sizes prefers
// off. An A4 document on Letter media with no scaling thus falls under row 12. Row 14 reads that
// result and holds the scale at 100 while the feature is off.
const RuleRow kRows[] = {
    {1, "`kdrv-driver-pdl` ≠ `pdl-xps`",
     "`kdrv-xps-mirrored-image` = `ms-off`",
     "`DBE_DISABLE_CONTROLS_AND_HIDE`"},
    {2, "`installable-options-actual-col` / `installable-fax-out-actual` = `not-installed`",
     "`fax-out-col` = `unspecified`",
     "-"},
    {3, "`kdrv-job-type` = `fax`",
     "`fax-out-col` / `output-quality` ≠ `unspecified`",
     "-"},
    {4, "`kdrv-job-type` = `fax`",
     "`fax-out-col` / `confirmation-sheet` ≠ `unspecified`",
     "-"},
    {5, "`kdrv-job-type` = `fax`",
     "`fax-out-col` / `send-speed` ≠ `unspecified`",
     "-"},
    {6, "`kdrv-page-layout` = `unspecified`",
     "`kdrv-ms-ps-output-format` = `ms-portability`",
     "-"},
    {7, "`kdrv-device-bidi-communication` = `bidi-communication-off`",
     "`kdrv-job-notification` = `kdrv-notification-off`",
     "-"},
    {8, "`kdrv-application-col` / `media-col` / `kdrv-media-size-option` ≠ {`Mixed_Sizes`}",
     "`kdrv-effective-col` / `media-col` / `kdrv-media-size-option` ≠ {`Mixed_Sizes`} [treatment of mixed-size value 0]",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {9, "`kdrv-driver-pdl` ≠ `unspecified` [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED]",
     "`kdrv-ui-installable-fax-passcode` = `unspecified`",
     "-"},
    {10, "`kdrv-driver-pdl` ≠ `pdl-ps`",
     "`kdrv-image-compression` = `kdrv-image-compression-disabled`",
     "-"},
    {11, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`} and `kdrv-fit-force-to-page` ≠ `no-scale`",
     "`kdrv-ms-adv-printing-feat` = `ms-on`",
     "-"},
    {12, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`} and `kdrv-fit-force-to-page` = `no-scale` and `kdrv-effective-col` / `media-col` / `kdrv-media-size-option` ≠ `kdrv-application-col` / `media-col` / `kdrv-media-size-option`",
     "`kdrv-ms-adv-printing-feat` = `ms-on`",
     "-"},
    {13, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`} and `kdrv-fit-force-to-page` = `no-scale` and `kdrv-effective-col` / `media-col` / `kdrv-media-size-option` = `kdrv-application-col` / `media-col` / `kdrv-media-size-option`",
     "`kdrv-ms-adv-printing-feat` = `ms-off`",
     "`CT_INTERATTRIBUTE_PREFERENCE`"},
    {14, "`kdrv-driver-pdl` ≠ {`pdl-ps`, `pdl-xps`} and `kdrv-ms-adv-printing-feat` = `ms-off`",
     "`kdrv-scaling-fit-to` = 100",
     "`DBE_DISABLE_NOTHING`, priority `OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED`"},
};

} // namespace

// AddCommonConstraints3 walks this table from 1 to 14 and can leave out row 9, depending on the
// product id.
const RuleTable kCommon3{"DeviceInterface::AddCommonConstraints3", kRows};

} // namespace RuleSets::CommonRules
