#include <gtest/gtest.h>

#include <optional>

#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/MRUReaderWriter.h"
#include "toolbox/persist/RegistryKey.h"

using namespace plat;

namespace {

constexpr int32_t kMediaType = 175;
constexpr int32_t kJobName = 2178;

class MRUTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.emplace();
        m_mru.Initialize(u"\\\\srv\\Lobby", nullptr);
    }
    void TearDown() override { m_root.reset(); }

    static CKString FeatureKey(const char16_t* keyName) {
        return CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") +
               KovraUtilities::ConvertPrinterNameToRegistryKey(u"\\\\srv\\Lobby") + u"\\" + keyName;
    }

    std::optional<ScopedKovraRoot> m_root;
    MRUReaderWriter m_mru;
};

TEST(MRUTable, HoldsTheFifteenRows) {
    struct Row {
        int32_t feature;
        const char16_t* key;
    };
    const Row expected[] = {
        {177, u"MediaDescription"}, {174, u"MediaColor"},   {175, u"MediaType"},        {2196, u"OrderedStock"},
        {437, u"MediaSize"},        {2178, u"JobName"},     {2177, u"SenderName"},      {2176, u"RecipientName"},
        {467, u"SaveName"},         {721, u"SaveLocation"}, {541, u"SaveBackgroundForm"}, {573, u"MediaName"},
        {138, u"UserTRC"},          {244, u"DefaultUserId"}, {71, u"UseBackgroundForm"},
    };
    const auto& table = MRUReaderWriter::GetPersistenceTable();
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].feature, expected[i].feature);
        EXPECT_EQ(table[i].valuesKept, 10);
        EXPECT_EQ(table[i].keyName, CKString(expected[i].key));
        EXPECT_EQ(MRUReaderWriter::FindPersistenceData(expected[i].feature), &table[i]);
    }
    EXPECT_EQ(MRUReaderWriter::FindPersistenceData(46), nullptr);
    EXPECT_EQ(MRUReaderWriter::GetValueName(7), CKString(u"MRU7"));
}

TEST_F(MRUTest, KeepsTheMostRecentFirstWithoutRepeatsUpToTheCount) {
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(m_mru.AddMostRecentlyUsedString(kMediaType, KovraUtilities::formatString(u"type%d", i)));
    ASSERT_TRUE(m_mru.AddMostRecentlyUsedString(kMediaType, u"type5"));  // used again: moves up

    std::vector<CKString> list;
    ASSERT_TRUE(m_mru.GetMostRecentlyUsedStrings(kMediaType, list));
    const std::vector<CKString> expected = {u"type5", u"type11", u"type10", u"type9", u"type8",
                                            u"type7", u"type6",  u"type4",  u"type3", u"type2"};
    EXPECT_EQ(list, expected);

    // The stored layout: "MRU0".."MRU9" below the printer's key.
    RegistryKey key;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(key, HKEY_CURRENT_USER, FeatureKey(u"MediaType"), KEY_READ));
    std::vector<CKString> names;
    key.EnumValueNames(names);
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(key.GetStringValue(u"MRU0"), CKString(u"type5"));
    EXPECT_EQ(key.GetStringValue(u"MRU9"), CKString(u"type2"));

    // A shorter list leaves no stale positions behind.
    ASSERT_TRUE(m_mru.SetMostRecentlyUsedStrings(kMediaType, {CKString(u"only"), CKString(), CKString(u"two")}));
    key.EnumValueNames(names);
    EXPECT_EQ(names, (std::vector<CKString>{CKString(u"MRU0"), CKString(u"MRU1")}));
    EXPECT_TRUE(m_mru.GetMostRecentlyUsedStrings(kMediaType, list));
    EXPECT_EQ(list, (std::vector<CKString>{CKString(u"only"), CKString(u"two")}));
}

TEST_F(MRUTest, IgnoresFeaturesOutsideTheTableAndUnboundReaders) {
    std::vector<CKString> list{CKString(u"stale")};
    EXPECT_FALSE(m_mru.AddMostRecentlyUsedString(46, u"x"));
    EXPECT_FALSE(m_mru.GetMostRecentlyUsedStrings(46, list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(m_mru.AddMostRecentlyUsedString(kMediaType, CKString()));
    RegistryKey key;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(
        key, HKEY_CURRENT_USER, CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") +
                                    KovraUtilities::ConvertPrinterNameToRegistryKey(u"\\\\srv\\Lobby"),
        KEY_READ));

    MRUReaderWriter unbound;
    EXPECT_FALSE(unbound.AddMostRecentlyUsedString(kMediaType, u"x"));
    EXPECT_FALSE(unbound.GetMostRecentlyUsedStrings(kMediaType, list));
}

TEST_F(MRUTest, ToleratesForeignValuesAndClearsOneFeature) {
    ASSERT_TRUE(m_mru.AddMostRecentlyUsedString(kMediaType, u"plain"));
    ASSERT_TRUE(m_mru.AddMostRecentlyUsedString(kJobName, u"report"));
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(HKEY_CURRENT_USER, FeatureKey(u"MediaType"), KEY_WRITE);
        key.SetLongValue(u"MRU1", 12);  // not a string: skipped
        key.SetStringValue(u"MRU2", u"third");
        key.SetStringValue(u"MRU10", u"beyond the count");
    }
    std::vector<CKString> list;
    ASSERT_TRUE(m_mru.GetMostRecentlyUsedStrings(kMediaType, list));
    EXPECT_EQ(list, (std::vector<CKString>{CKString(u"plain"), CKString(u"third")}));

    EXPECT_TRUE(m_mru.ClearMostRecentlyUsedValues(kMediaType));
    EXPECT_FALSE(m_mru.GetMostRecentlyUsedStrings(kMediaType, list));
    RegistryKey key;
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(key, HKEY_CURRENT_USER, FeatureKey(u"MediaType"), KEY_READ));
    EXPECT_TRUE(m_mru.GetMostRecentlyUsedStrings(kJobName, list));
    EXPECT_TRUE(m_mru.ClearMostRecentlyUsedValues(kMediaType));  // already gone
}

}  // namespace
