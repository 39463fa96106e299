/*
 * Turns numeric codes and driver capability bits into the feature and value names the workflow
 * publishes, and reads two kinds of stored device settings. The mapping functions keep no state
 * and answer unknown input with a fixed fallback name or null, so callers need no range checks.
 * The capability and value code in the workflow calls the same functions, which keeps an offered
 * option and its set value identical. The job-type table is constant data walked by that code,
 * while the last two functions work on stored attribute lists.
 */
#include "workflow/traditional/WorkflowFeatureTables.h"

#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "workflow/workflowbase/PrinterDataContainers.h"

using namespace DataModelIds;

namespace WorkflowTables {

FeatureIdWithContext Path(std::initializer_list<const char16_t*> names) {
    FeatureIdWithContext key;
    for (const char16_t* name : names)
        key.PushFeature(F(name));
    return key;
}

const char16_t* LevelName(int32_t level) noexcept {
    switch (level) {
    case 0:
        return u"WF_DM_NONE";
    case 1:
        return u"WF_DM_DEVICECAPABILITIESONLY";
    case 2:
        return u"WF_DM_FULLBLOWN";
    case 3:
        return u"WF_DM_FULLBLOWN_WITH_UI";
    default:
        return u"UNKNOWN!";
    }
}

const char16_t* OperatingSystemValue(int32_t code) noexcept {
    static constexpr const char16_t* kNames[] = {
        u"os-win2000",           u"os-xp",                u"os-xp64",          u"os-dotnetserver",
        u"os-dotnetserver64",    u"os-vista",             u"os-vista64",       u"os-win7-32",
        u"os-win7-64",           u"os-winserver2008-32",  u"os-winserver2008-64", u"os-win8-32",
        u"os-win8-64",           u"os-winserver2012-32",  u"os-winserver2012-64", u"os-newer",
        u"os-other"};
    // Codes start at 3, so code 11 reads index 8, os-win7-64, and code 19 reads index 16, the last
    // entry. The bounds and the table length must change together.
    return code >= 3 && code <= 19 ? kNames[code - 3] : u"unspecified";
}

PdlNames PdlFor(uint64_t capabilities, bool color) noexcept {
    // The mask keeps the five PDL bits, and exactly one must be set. Flags 0x4201 reduce to 0x200
    // and give PostScript; 0x240 has two PDL bits and falls to unspecified. Colour matters only
    // for the PCL5 creator name.
    switch (capabilities & 0x7C0) {
    case 0x40:
        return {u"pdl-pclxl", u"renderer-unidrv", u"windows-pcl6-driver"};
    case 0x80:
        return {u"pdl-pcl5", u"renderer-unidrv", color ? u"windows-pcl5c-driver" : u"windows-pcl5e-driver"};
    case 0x100:
        return {u"pdl-raster", u"renderer-unidrv", u"windows-raster-driver"};
    case 0x200:
        return {u"pdl-ps", u"renderer-pscript", u"windows-ps-driver"};
    case 0x400:
        return {u"pdl-xps", u"renderer-xpsdrv", u"windows-xps-driver"};
    default:
        return {u"unspecified", u"unspecified", u"unspecified"};
    }
}

// The tests run in order and the lowest bit wins: flags 0x5 give drv-base-unidrv5 although a bit
// of 0xC is set too.
const char16_t* BaseKitFor(uint64_t capabilities) noexcept {
    if (capabilities & 1)
        return u"drv-base-unidrv5";
    if (capabilities & 2)
        return u"drv-base-pscript5";
    if (capabilities & 0xC)
        return u"drv-base-vista";
    return nullptr;
}

// Rows name one or two features, so the rest of the three slots is null and readers must skip it.
// Not every name is a job-type switch: kdrv-adv-smart-proof is an option feature and needs
// different handling.
const JobTypeFeatures kJobTypeFeatures[13] = {
    {u"normal-print", {u"kdrv-device-configure-job-type-normal"}},
    {u"secure-print", {u"kdrv-device-configure-job-type-secure-print"}},
    {u"delayed-print", {u"kdrv-device-configure-job-type-delayed-print"}},
    {u"fax", {u"kdrv-device-configure-job-type-fax"}},
    {u"save", {u"kdrv-device-configure-job-type-saved-job"}},
    {u"print-and-save", {u"kdrv-device-configure-job-type-print-and-save"}},
    {u"personal-print", {u"kdrv-device-configure-job-type-personal-print"}},
    {u"personal-saved-print", {u"kdrv-device-configure-job-type-personal-saved-print"}},
    {u"proof-print", {u"kdrv-device-configure-job-type-proof-print", u"kdrv-adv-smart-proof"}},
    {u"saved-print", {u"kdrv-device-configure-job-type-saved-print", u"kdrv-device-configure-job-type-save-and-print"}},
    {u"print-with", {u"kdrv-device-configure-job-type-print-with"}},
    {u"hold-job", {u"kdrv-device-configure-job-type-hold"}},
    {u"create-background-form", {u"kdrv-device-configure-job-type-create-background-form"}},
};

// A setting that was never stored counts as not off.
bool DeviceSettingsBidiOff(const AttributeBytesIndexedList& settings) {
    bool found = false;
    const int32_t value =
        settings.GetOptionValue(AttributeBytesFeatureId(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION), &found);
    return found && value == Value(FEATURE_KDRV_DEVICE_BIDI_COMMUNICATION, u"bidi-communication-off").GetValueEnum();
}

void ReadCommunityNames(PrinterHandle printer, const AttributeBytesIndexedList* settings, CKString& readName,
                        CKString& writeName) {
    const AttributeBytesFeatureId readId(FEATURE_KDRV_DEVICE_BIDI_SNMP_READ_COMMUNITY_NAME);
    const AttributeBytesFeatureId writeId(FEATURE_KDRV_DEVICE_BIDI_SNMP_WRITE_COMMUNITY_NAME);
    // Given settings are final: a name missing there is not looked up in the printer data.
    if (settings) {
        readName = settings->GetStringValue(readId);
        writeName = settings->GetStringValue(writeId);
        return;
    }
    AttributeBytesRawList raw;
    // When the namespace cannot be read, both names keep the values the caller passed in.
    if (!ReadPrinterDataNameSpace(printer, kAdminDevDefaults, 2, raw))
        return;
    const AttributeBytesIndexedList list(raw);
    readName = list.GetStringValue(readId);
    writeName = list.GetStringValue(writeId);
}

}  // namespace WorkflowTables
