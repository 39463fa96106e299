// The common configuration translated into data-model features and values.

#include <gtest/gtest.h>

#include <vector>

#include "complugins/savedsettings/CommonFeatureConfigMgr.h"

namespace {

// Builds one record from its three strings. The empty default for enforcement stands for an entry
// without that attribute, which maps to kNotEnforced.
CommonConfigurationRecord R(const char16_t* feature, const char16_t* value, const char16_t* enforcement = u"") {
    CommonConfigurationRecord r;
    r.m_featureName = CKString(feature);
    r.m_valueName = CKString(value);
    r.m_enforcement = CKString(enforcement);
    return r;
}

// Runs one conversion on a manager of its own, so no records carry over from an earlier call. The
// result of MapCommonFeatures is dropped here: an empty vector stands both for a source without
// records and for records that gave no entry.
std::vector<CommonFeatureConfigEntry> Map(std::vector<CommonConfigurationRecord> first,
                                          std::vector<CommonConfigurationRecord> second = {}, int32_t mode = 0) {
    CommonFeatureConfigMgr mgr(CKString(u"Model"), CKString(u"Queue"), mode);
    mgr.SetSourceRecords(std::move(first), std::move(second));
    std::vector<CommonFeatureConfigEntry> out;
    mgr.MapCommonFeatures(out);
    return out;
}

}  // namespace

TEST(CommonFeatureConfigMgr, EveryVocabularyNameOfTheTableResolves) {
    const auto names = CommonFeatureConfigMgr::CheckVocabularyNames();
    ASSERT_FALSE(names.empty());
    // A pair holds a name and whether it was found. The message narrows the name character by
    // character, which suits plain ASCII names.
    for (const auto& [name, found] : names)
        EXPECT_TRUE(found) << name.ToU16String().size() << " " << std::string(name.View().begin(), name.View().end());
}

TEST(CommonFeatureConfigMgr, TranslationTable) {
    struct Case {
        const char16_t* feature;
        const char16_t* value;
        // A list, because one record can set several features: Monochrome gives 115 = 5971 and
        // then 673 = 6018. The order counts in the comparison, and an empty list means the record
        // is dropped without an error.
        std::vector<std::pair<int32_t, int32_t>> entries;  // feature, value
    } cases[] = {
        {u"2-SidedPrinting", u"TwoSidedShortEdge", {{46, 5422}}},
        {u"2-SidedPrinting", u"Default", {{46, 5001}}},
        {u"Staple", u"OneStaple", {{144, 6254}}},
        {u"Color", u"Monochrome", {{115, 5971}, {673, 6018}}},
        {u"ImagesPerPage", u"16", {{215, 7245}}},
        {u"Smart2Up", u"EnableSmart2Up", {{799, 9795}}},
        {u"JobIdentification", u"DisableJobId", {{931, 5001}}},
        {u"DraftMode", u"EnableDraftMode", {{54, 8391}}},
        {u"DeviceCommunication", u"DisableBiDi", {{256, 7751}}},
        {u"DeviceCommunication", u"EnableNotification", {{1043, 11001}}},
        {u"SecurePrintOnly", u"Enabled", {{486, 8620}}},
        {u"HideJobName", u"Enabled", {{822, 1}}},
        {u"JobType", u"SaveJobTypeSaveAndPrint", {{36, 7900}}},
        {u"LDAPPrintingExpiration", u"5Minutes", {{1028, 10965}}},
        {u"LDAPPrintingExpiration", u"1Hour", {{1028, 10971}}},
        {u"LDAPPrintingExpiration", u"24Hours", {{1028, 10994}}},
        {u"LDAPPrintingAuthentication", u"Domain", {{1045, 11019}}},
        {u"LDAPPrimaryPort", u"389", {{389, 389}}},
        {u"ImagesPerPage", u"3", {}},       // no such value
        {u"NoSuchFeature", u"On", {}},
        {u"LDAPPrimaryPort", u"38x", {}},   // not a number
    };
    for (const Case& c : cases) {
        // Every case goes in as an enforced setting, so the loop below also shows that each entry
        // made from a record inherits the record's enforcement.
        const auto entries = Map({R(c.feature, c.value, u"EnforcedSetting")});
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const auto& e : entries) {
            got.emplace_back(e.feature, e.value);
            EXPECT_EQ(e.enforcement, CommonFeatureConfigEntry::kEnforcedSetting);
        }
        // The message shows the first three characters of the feature name, so a name in the table
        // needs at least three.
        EXPECT_EQ(got, c.entries) << std::string(c.feature, c.feature + 3);
    }
    // Text features carry their value in the text field instead of a value number. This record has
    // no enforcement either, which covers the kNotEnforced result.
    const auto text = Map({R(u"ReadCommunityName", u"public-ro")});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].feature, 259);
    EXPECT_EQ(text[0].text, CKString(u"public-ro"));
    EXPECT_EQ(text[0].enforcement, CommonFeatureConfigEntry::kNotEnforced);
    // The directory fields of the print login.
    for (const auto& [name, feature] : {std::pair<const char16_t*, int32_t>{u"LDAPSearch", 395}, {u"LDAPReturn", 397}}) {
        const auto field = Map({R(name, u"mail")});
        ASSERT_EQ(field.size(), 1u);
        EXPECT_EQ(field[0].feature, feature);
        EXPECT_EQ(field[0].text, CKString(u"mail"));
    }
}

TEST(CommonFeatureConfigMgr, EnforcementKindsAndTheTwoLists) {
    // The names are matched with regard to case: the lower-case spelling on the third line counts
    // as not enforced and gives 0.
    EXPECT_EQ(CommonFeatureConfigMgr::EnforcementOf(CKString(u"EnforcedDefault")), 1);
    EXPECT_EQ(CommonFeatureConfigMgr::EnforcementOf(CKString(u"EnforcedSetting")), 2);
    EXPECT_EQ(CommonFeatureConfigMgr::EnforcementOf(CKString(u"enforcedsetting")), 0);
    // Mode 2 reads the model's list too; the printer's record of the same
    // kind and feature replaces the model's.
    const std::vector<CommonConfigurationRecord> printer = {R(u"2-SidedPrinting", u"OneSided", u"EnforcedDefault")};
    const std::vector<CommonConfigurationRecord> model = {R(u"2-SidedPrinting", u"TwoSidedLongEdge", u"EnforcedDefault"),
                                                          R(u"Smart2Up", u"DisableSmart2Up", u"EnforcedDefault")};
    const auto both = Map(printer, model, CommonFeatureConfigMgr::kModeBothLists);
    // Three records go in and two entries come out. For 2-SidedPrinting the printer's OneSided
    // (5420) wins over the model's TwoSidedLongEdge, and Smart2Up, which the printer's list lacks,
    // is added from the model's.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].value, 5420);
    EXPECT_EQ(both[1].feature, 799);
    // In mode 1 the model's list is ignored, so the printer's single record is all that remains.
    EXPECT_EQ(Map(printer, model, 1).size(), 1u);
    // An empty source gives false.
    CommonFeatureConfigMgr empty(CKString(u"Model"), CKString(u"Queue"), 0);
    // Called directly rather than through Map, because Map does not pass on the return value.
    std::vector<CommonFeatureConfigEntry> out;
    EXPECT_FALSE(empty.MapCommonFeatures(out));
}
