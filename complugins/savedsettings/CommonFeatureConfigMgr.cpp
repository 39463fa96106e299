/*
 * Translates configuration records, which are pairs of names and values as text, into numbered
 * data-model entries by way of a fixed table. LoadSourceRecords or SetSourceRecords must fill the
 * two record lists first; MapCommonFeatures then passes records one by one to MapRecord, which
 * looks up the row, resolves numbers through the feature and value dictionaries and stores the
 * result. Storing replaces an entry of the same identity, so the record mapped last wins.
 * CheckVocabularyNames walks the same table without records and reports which names resolve.
 */
#include "complugins/savedsettings/CommonFeatureConfigMgr.h"

#include <string>

#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/env/CommonConfigurationDataManager.h"

namespace {

using Entry = CommonFeatureConfigEntry;

// A configured value: its model value by number, or by the vocabulary's
// name among the output feature's values.
struct Choice {
    // Compared exactly with the record's value. The pointer is borrowed, so the text has to live
    // as long as the table.
    const char16_t* common;
    // Used only while name is null; a choice with a name carries 0 here and is looked up.
    int32_t value;
    const char* name = nullptr;
};

// One data-model feature a common feature sets: by number, or by the
// vocabulary's name.
struct Output {
    // 0 means that the number comes from looking up featureName. A number given here wins over the
    // name.
    int32_t feature;
    const char* featureName;
    // Decides how the record's value is read (listed choice, free text, integer or boolean) and is
    // passed on as the entry's flags.
    uint32_t kind;
    std::vector<Choice> choices;
};

// The position of an output in its row becomes the entry's key, so reordering the outputs changes
// the keys that MapRecord produces.
struct Row {
    const char16_t* common;
    std::vector<Output> outputs;
};

std::vector<Choice> Expirations() {
    std::vector<Choice> c = {{u"Never", 10962}, {u"UserLogon", 11020}, {u"EveryJob", 10963}, {u"1Minute", 10964}};
    static const char16_t* const kMinutes[] = {u"5Minutes", u"10Minutes", u"15Minutes", u"20Minutes", u"30Minutes",
                                               u"45Minutes"};
    // Runs parallel to kMinutes: the loop below pairs the two by index, so both need the same six
    // positions.
    static const char* const kMinuteNames[] = {"ldap-print-expire-5-minutes",  "ldap-print-expire-10-minutes",
                                               "ldap-print-expire-15-minutes", "ldap-print-expire-20-minutes",
                                               "ldap-print-expire-30-minutes", "ldap-print-expire-45-minutes"};
    for (size_t i = 0; i < 6; ++i)
        c.push_back({kMinutes[i], 0, kMinuteNames[i]});
    // "1Hour" to "24Hours".
    static std::vector<std::u16string> hours;
    // The strings are static because Choice keeps only raw pointers into them. Both vectors are
    // filled completely before the first c_str() is taken, since growing a vector moves its
    // strings and would leave earlier pointers dangling.
    static std::vector<std::string> hourNames;
    if (hours.empty())
        for (int h = 1; h <= 24; ++h) {
            const std::string n = std::to_string(h);
            // The singular is a special case in both vocabularies: 1 gives "1Hour" and
            // "ldap-print-expire-hour", 2 gives "2Hours" and "ldap-print-expire-2-hours".
            hours.push_back(std::u16string(n.begin(), n.end()) + (h == 1 ? u"Hour" : u"Hours"));
            hourNames.push_back(h == 1 ? "ldap-print-expire-hour" : "ldap-print-expire-" + n + "-hours");
        }
    for (size_t i = 0; i < hours.size(); ++i)
        c.push_back({hours[i].c_str(), 0, hourNames[i].c_str()});
    return c;
}

const std::vector<Row>& Table() {
    using E = CommonFeatureConfigEntry;
    // Built once, on first use. A row with two outputs, such as Color, turns one record into two
    // entries with keys 0 and 1. Outputs with an empty choice list take the record's value
    // directly, as text or as a number.
    static const std::vector<Row> table = {
        {u"2-SidedPrinting",
         {{46, "sides", E::kOptionValue, {{u"OneSided", 5420}, {u"TwoSidedLongEdge", 5421}, {u"TwoSidedShortEdge", 5422}}}}},
        {u"Staple", {{144, "finishings", E::kOptionValue, {{u"None", 0, "3"}, {u"OneStaple", 0, "20"}}}}},
        {u"Color",
         {{0, "color-effects-type", E::kOptionValue, {{u"Color", 5970}, {u"Monochrome", 5971}}},
          {673, "color-adjustment-set", E::kOptionValue, {{u"Color", 6019}, {u"Monochrome", 6018}}}}},
        {u"ImagesPerPage",
         {{215, "kdrv-page-layout", E::kOptionValue,
           {{u"1", 7240}, {u"2", 7241}, {u"4", 7242}, {u"6", 7243}, {u"9", 7244}, {u"16", 7245}}}}},
        {u"Smart2Up",
         {{799, "kdrv-adv-smart-2-up", E::kOptionValue, {{u"DisableSmart2Up", 9796}, {u"EnableSmart2Up", 9795}}}}},
        {u"JobIdentification",
         {{931, "kdrv-job-identification", E::kOptionValue,
           {{u"PrintIdOnABannerSheet", 10184}, {u"DisableJobId", 5001}, {u"PrintIdInMarginsFirstPageOnly", 10185},
            {u"PrintIdInMarginsAllPages", 10186}}}}},
        {u"DraftMode", {{54, "kdrv-draft-mode", E::kOptionValue, {{u"EnableDraftMode", 0, "Enabled"}}}}},
        {u"DeviceCommunication",
         {{256, "kdrv-device-bidi-communication", E::kOptionValue, {{u"DisableBiDi", 7751}}},
          {1043, "kdrv-job-notification", E::kOptionValue, {{u"EnableNotification", 0, "kdrv-notification-on"}}}}},
        {u"SecurePrintOnly",
         {{486, "kdrv-device-secure-print-only", E::kOptionValue, {{u"Enabled", 0, "secure-print-only-enabled"}}}}},
        {u"ReadCommunityName", {{259, "kdrv-device-bidi-snmp-read-community-name", E::kTextValue, {}}}},
        {u"WriteCommunityName", {{260, "kdrv-device-bidi-snmp-write-community-name", E::kTextValue, {}}}},
        {u"CustomMediaTypesSource", {{0, "kdrv-custom_media-types-source", E::kTextValue, {}}}},
        {u"HideJobName", {{822, "kdrv-device-hide-job-name", E::kBooleanValue, {{u"Enabled", 1}, {u"Disabled", 0}}}}},
        {u"JobType",
         {{36, "kdrv-job-type", E::kOptionValue,
           {{u"NormalPrintJobType", 7890}, {u"SecurePrintJobType", 7891}, {u"DelayedPrintJobType", 7893},
            {u"SaveJobType", 7895}, {u"FaxJobType", 7894}, {u"PrintAndSaveJobType", 7896},
            {u"PersonalPrintJobType", 7897}, {u"PersonalSavePrintJobType", 7898}, {u"ProofPrintJobType", 7899},
            {u"SavedJobTypeSaveOnly", 7900}, {u"SaveJobTypeSaveAndPrint", 7900}, {u"PrintWithJobType", 7901},
            {u"HoldJobType", 7902}, {u"CreateBackgroundFormJobType", 7903}}}}},
        {u"CloudPrinting", {{1040, "kdrv-device-cloud-printing", E::kBooleanValue, {{u"Enabled", 1}, {u"Disabled", 0}}}}},
        {u"CommonLoginServicesURL", {{1041, "kdrv-device-cloud-printing-url", E::kTextValue, {}}}},
        {u"CompanyCode", {{1042, "kdrv-device-cloud-printing-company-id", E::kTextValue, {}}}},
        {u"CloudTimeout", {{1049, "kdrv-device-cloud-printing-timeout", E::kIntegerValue, {}}}},
        {u"LDAPPrinting", {{1029, "kdrv-device-ldap-print", E::kBooleanValue, {{u"Enabled", 1}, {u"Disabled", 0}}}}},
        {u"LDAPPrintingAuthentication",
         {{1045, "kdrv-device-ldap-print-authentication", E::kOptionValue,
           {{u"LDAPServer", 11018}, {u"Domain", 0, "ldap-print-authentication-domain"}}}}},
        {u"LDAPPrintingPrompt",
         {{1027, "kdrv-device-ldap-print-password-prompt", E::kOptionValue,
           {{u"EveryJob", 10995}, {u"AuthenticationExpired", 10996}}}}},
        {u"LDAPPrintingExpiration",
         {{1028, "kdrv-device-ldap-print-password-expiration", E::kOptionValue, Expirations()}}},
        {u"LDAPPrimaryHost", {{0, "ldap-primary-host", E::kTextValue, {}}}},
        {u"LDAPPrimaryPort", {{0, "ldap-primary-port", E::kIntegerValue, {}}}},
        {u"LDAPSecondaryHost", {{0, "ldap-backup-host", E::kTextValue, {}}}},
        {u"LDAPSecondaryPort", {{0, "ldap-backup-port", E::kIntegerValue, {}}}},
        {u"LDAPRoot", {{0, "ldap-search-root", E::kTextValue, {}}}},
        // The directory fields a print login is searched by and answered with.
        {u"LDAPSearch", {{0, "ldap-login-name", E::kTextValue, {}}}},
        {u"LDAPReturn", {{0, "ldap-email-address", E::kTextValue, {}}}},
    };
    return table;
}

// Widens byte by byte, which is correct only for ASCII names.
CKString Name(const char* ascii) { return CKString(std::u16string(ascii, ascii + std::char_traits<char>::length(ascii))); }

// The feature's number: the one given, else the vocabulary's; 0 unknown.
int32_t FeatureOf(const Output& out) {
    if (out.feature)
        return out.feature;
    FeatureDictionary& features = FeatureId::GetFeatureDictionaryInstance();
    const CKString name = Name(out.featureName);
    // The name is tested first, so an unknown one gives 0 and GetEntryByName is asked only for
    // names that exist.
    return features.DoesFeatureNameExist(name) ? features.GetEntryByName(name).GetFeatureEnum() : 0;
}

// The choice's value number, 0 when the vocabulary lacks its name.
int32_t ValueOf(int32_t feature, const Choice& choice) {
    if (!choice.name)
        return choice.value;
    const CKString name = Name(choice.name);
    const ValueDictionaryEntry* entry = ValueId::GetValueDictionaryInstance().FindEntryByName(
        static_cast<DataModelIds::tagFeatureEnum>(feature), name.View());
    return entry ? entry->GetValueEnum() : 0;
}

// Takes one to nine decimal digits and nothing else, so "-1", " 5" and "1234567890" are refused.
// The largest accepted value, 999999999, fits into int32_t, which is why the loop needs no
// overflow check. On failure out is left as it was.
bool ParseInteger(const CKString& text, int32_t& out) {
    const std::u16string s = text.ToU16String();
    if (s.empty() || s.size() > 9)
        return false;
    int32_t v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

}  // namespace

CommonFeatureConfigMgr::CommonFeatureConfigMgr(const CKString& modelName, const CKString& printerName, int32_t mode)
    : m_sModelName(modelName), m_sPrinterName(printerName), m_nMode(mode) {}

CommonFeatureConfigMgr::~CommonFeatureConfigMgr() = default;

// The result speaks for the first list only: it is false when just the second has records,
// although MapCommonFeatures can still work with those in kModeBothLists.
bool CommonFeatureConfigMgr::LoadSourceRecords() {
    m_vFirst.clear();
    m_vSecond.clear();
    CommonConfigurationDataManager::GetCommonConfigurationSettings(m_vFirst, m_sModelName, m_sPrinterName, true);
    CommonConfigurationDataManager::GetCommonConfigurationSettings(m_vSecond, m_sModelName, m_sPrinterName, false);
    return !m_vFirst.empty();
}

// Replaces both lists as a whole, including what LoadSourceRecords fetched.
void CommonFeatureConfigMgr::SetSourceRecords(std::vector<CommonConfigurationRecord> first,
                                              std::vector<CommonConfigurationRecord> second) {
    m_vFirst = std::move(first);
    m_vSecond = std::move(second);
}

// The match is exact; an empty or unknown text counts as not enforced.
uint8_t CommonFeatureConfigMgr::EnforcementOf(const CKString& kind) {
    if (kind == CKString(u"EnforcedDefault"))
        return Entry::kEnforcedDefault;
    if (kind == CKString(u"EnforcedSetting"))
        return Entry::kEnforcedSetting;
    return Entry::kNotEnforced;
}

// Enforcement, common name and key form an entry's identity. The same feature can therefore be
// stored once as an enforced default and once as an enforced setting. A replacement keeps the
// position of the entry it overwrites.
void CommonFeatureConfigMgr::AddOrReplaceEntry(const CommonFeatureConfigEntry& entry) {
    for (Entry& stored : m_vEntries)
        if (stored.enforcement == entry.enforcement && stored.commonName == entry.commonName &&
            stored.key == entry.key) {
            stored = entry;
            return;
        }
    m_vEntries.push_back(entry);
}

void CommonFeatureConfigMgr::MapRecord(const CommonConfigurationRecord& record) {
    for (const Row& row : Table()) {
        if (record.m_featureName != CKString(row.common))
            continue;
        for (size_t i = 0; i < row.outputs.size(); ++i) {
            const Output& out = row.outputs[i];
            Entry e;
            e.enforcement = EnforcementOf(record.m_enforcement);
            e.feature = FeatureOf(out);
            e.key = static_cast<int32_t>(i);
            e.commonName = record.m_featureName;
            e.flags = out.kind;
            e.marked = record.IsMarked();
            // Skips this output alone; the row's other outputs can still give entries.
            if (e.feature == 0)
                continue;
            // Tested ahead of the kinds, so "Default" means unspecified for text and integer
            // features too and never arrives as literal text.
            if (record.m_valueName == CKString(u"Default")) {
                e.value = kUnspecified;
            } else if (out.kind == Entry::kTextValue) {
                e.text = record.m_valueName;
            } else if (out.kind == Entry::kIntegerValue && out.choices.empty()) {
                if (!ParseInteger(record.m_valueName, e.value))
                    continue;
            } else {
                bool matched = false;
                for (const Choice& c : out.choices)
                    if (record.m_valueName == CKString(c.common)) {
                        e.value = ValueOf(e.feature, c);
                        // For an option 0 means that the vocabulary lacks the value, but for a
                        // boolean it is a real result: "Disabled" maps to 0 and must still be
                        // stored.
                        matched = e.value != 0 || out.kind == Entry::kBooleanValue;
                        break;
                    }
                // A value that isn't listed or can't be resolved stores nothing, so an entry from
                // an earlier record with the same identity stays in force.
                if (!matched)
                    continue;
            }
            AddOrReplaceEntry(e);
        }
        return;
    }
}

// False means there were no records to map. True doesn't promise entries, since records can all be
// unknown or unusable; out is empty in both cases.
bool CommonFeatureConfigMgr::MapCommonFeatures(std::vector<CommonFeatureConfigEntry>& out) {
    out.clear();
    m_vEntries.clear();
    if (m_vFirst.empty() && (m_nMode != kModeBothLists || m_vSecond.empty()))
        return false;
    // The second list goes first so that the first can override it. If the second says Staple
    // "None" and the first "OneStaple" with the same enforcement, one entry remains, holding the
    // value for "OneStaple". In other modes the second list is ignored.
    if (m_nMode == kModeBothLists)
        for (const CommonConfigurationRecord& r : m_vSecond)
            MapRecord(r);
    for (const CommonConfigurationRecord& r : m_vFirst)
        MapRecord(r);
    out = m_vEntries;
    return true;
}

std::vector<std::pair<CKString, bool>> CommonFeatureConfigMgr::CheckVocabularyNames() {
    std::vector<std::pair<CKString, bool>> names;
    for (const Row& row : Table())
        for (const Output& out : row.outputs) {
            const int32_t feature = FeatureOf(out);
            // For an output with a fixed number this is true without a dictionary lookup; the name
            // is tested only where the number is 0.
            names.emplace_back(Name(out.featureName), feature != 0);
            for (const Choice& c : out.choices)
                if (c.name) {
                    CKString label = Name(out.featureName);
                    label += u" = ";
                    label += Name(c.name);
                    // An unknown feature marks its named values as unknown too, without looking
                    // them up. Labels read like "finishings = 20".
                    names.emplace_back(label, feature != 0 && ValueOf(feature, c) != 0);
                }
        }
    return names;
}
