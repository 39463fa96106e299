// The data-source provider's per-port caches and their validity stamp.

#include <gtest/gtest.h>

#include "complugins/DataSourceProvider.h"
#include "complugins/tests/QueueFixture.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/DataCache.h"

namespace {

// The least a concrete provider needs: it offers no data sources, so the tests exercise the caches
// alone. The flag picks between the machine's cache, as the spooler uses it, and the user's.
class Provider : public DataSourceProvider {
public:
    explicit Provider(bool machineWide = false) : m_bMachineWide(machineWide) {}
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&) override {}

protected:
    bool UsesMachineWideCache() const override { return m_bMachineWide; }

private:
    bool m_bMachineWide;
};

ByteBuffer Bytes(std::initializer_list<uint8_t> b) { return ByteBuffer(std::vector<uint8_t>(b)); }

class ProviderCaches : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(u"Office", {});
    }
    // Stores one integer feature. Another value gives other settings data and so another checksum,
    // which is how a test makes a stored stamp outdated.
    void StoreDeviceSettings(int32_t value) {
        Printer printer(m_queue);
        AttributeBytesRawList list;
        list.AddAttributeBytes(AttributeBytesFeatureId(42), AttributeBytesIntegerValue(value, true));
        ASSERT_TRUE(DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list));
    }
    // The user's port-qualified cache, as the auto-configuration reader writes it.
    void WriteAutoConfig(const ByteBuffer& reply) {
        // Queue and port have to match what SetUp creates: AddQueue puts Office on LPT1: unless
        // told otherwise, and the port is part of the cache key.
        DataCache cache(CKString(u"Office"), KovraUtilities::ConvertPortNameToRegistryKey(CKString(u"LPT1:")),
                        0u, true);
        cache.SetCachedValue(CKString(DataSourceProvider::kAutoConfigValue), reply);
    }
    plat::PrinterHandle m_queue = nullptr;
};

}  // namespace

// Validity has three answers: 1 valid, 0 outdated, -1 unknown. With no device settings there is no
// checksum to seed a stamp, yet the nuggets are still stored and read back.
TEST_F(ProviderCaches, WithoutDeviceSettingsNoStampAndValidityStaysUnknown) {
    Provider p;
    p.SaveInfoNuggets(m_queue, Bytes({1, 2, 3}));
    ByteBuffer back;
    p.GetInfoNuggets(m_queue, back);
    EXPECT_EQ(back, Bytes({1, 2, 3}));
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), -1);
    uint32_t stamp = 0;
    EXPECT_FALSE(p.ComputeStamp(m_queue, stamp));
}

TEST_F(ProviderCaches, StampFollowsAutoConfigAndIsShared) {
    StoreDeviceSettings(1);
    WriteAutoConfig(Bytes({0xA0, 0xA1}));
    Provider p;
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), -1);  // no nuggets yet
    p.SaveInfoNuggets(m_queue, Bytes({1}));
    p.SaveDataModelState(m_queue, Bytes({2}));
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), 1);
    EXPECT_EQ(p.IsDataModelStateCacheValid(m_queue), 1);

    // The stamp is the CRC of "KAutoConfig" seeded with the settings' checksum.
    ByteBuffer settings;
    uint32_t checksum = 0;
    Printer printer(m_queue);
    ASSERT_TRUE(DeviceSettingsManager(printer).GetDeviceSettingsDataFromStorage(settings, checksum));
    const uint8_t reply[] = {0xA0, 0xA1};
    uint32_t stamp = 0;
    ASSERT_TRUE(p.ComputeStamp(m_queue, stamp));
    EXPECT_EQ(stamp, Crc32::GetCrc(reply, 2, checksum));

    // One changed byte, 0xA1 to 0xA2, gives another CRC than the stored stamp, so the answer turns
    // from 1 to 0.
    WriteAutoConfig(Bytes({0xA0, 0xA2}));  // the device answered otherwise
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), 0);
    // The same nugget bytes again: saving renews the stamp, and that alone makes the cache valid.
    p.SaveInfoNuggets(m_queue, Bytes({1}));
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), 1);
    StoreDeviceSettings(2);  // other installable options
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), 0);

    p.DeleteDataModelState(m_queue);  // takes the shared stamp with it
    EXPECT_EQ(p.IsInfoNuggetsCacheValid(m_queue), -1);
}

TEST_F(ProviderCaches, AFirstDeleteAddressesThePortQualifiedCache) {
    // Each call runs on a temporary provider, so no state carries over and the delete has to find
    // the port's cache by itself.
    Provider(false).SaveInfoNuggets(m_queue, Bytes({5}));
    Provider(false).DeleteInfoNuggets(m_queue);  // the first operation of this provider
    ByteBuffer back;
    Provider(false).GetInfoNuggets(m_queue, back);
    EXPECT_TRUE(back.empty());
}

TEST_F(ProviderCaches, SpoolerSavesUserCopiesAndFindsThemValid) {
    // No auto-configuration is written here, and the stamp still exists: the device settings are
    // enough for one.
    StoreDeviceSettings(1);
    Provider spooler(true);
    spooler.SaveInfoNuggets(m_queue, Bytes({7, 7}));
    ASSERT_EQ(spooler.IsInfoNuggetsCacheValid(m_queue), 1);

    Provider user(false);
    ByteBuffer before;
    user.GetInfoNuggets(m_queue, before);
    EXPECT_TRUE(before.empty());  // the user's own cache is apart from the machine's
    user.CopyInfoNuggetsToCurrentUser(m_queue);
    ByteBuffer after;
    user.GetInfoNuggets(m_queue, after);
    EXPECT_EQ(after, Bytes({7, 7}));
    // -1 here would mean the bytes were copied without a stamp; 1 needs a stored stamp that
    // matches the settings.
    EXPECT_EQ(user.IsInfoNuggetsCacheValid(m_queue), 1);
}
