// The HTTP readers of installable options and device capabilities against
// the HTTPS peer: the query, the answer cached without its creation time
// (and the devmode caches marked dirty only when the bytes change), the one
// retry of the initialise flag, the capability documents' cache bytes, the
// product that never asks, and the answer imported while the real model is
// built.

#include <gtest/gtest.h>

#include <string>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/deviceinterface/readers/AutoConfigKBDS.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/DataCache.h"

using namespace readertest;

namespace {

// Gives either reader fixed product facts in place of those of a real queue. Set product before
// Initialize, as the last reader test does with PTLK.
template <class Base>
class WithFacts : public Base {
public:
    WithFacts() : Base(nullptr) {}
    CKString product = u"DM01";
    typename Base::ProductFacts ReadProductFacts() override
    {
        typename Base::ProductFacts facts;
        facts.kbdsSupport = u"yes";
        facts.productId = product;
        return facts;
    }
};
using TestAutoConfigKBDS = WithFacts<AutoConfigKBDS>;
using TestDevCapsKBDS = WithFacts<DeviceCapabilitiesKBDS>;

// Uses the stored size, so zero bytes inside the buffer do not cut the text short.
std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Sends the readers to the local TLS server. The other port leads to a peer that accepts and stays
// silent, so a request that strays there gets no answer. The ports are set for the whole process
// and are put back in TearDown.
class KbdsReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovra_test::TrustTestCa();
        server.Start("127.0.0.3", kovra_test::HttpTestServer::Tls::Trusted);
        KHttp::SetPortsForTesting(unused.Port(), server.Port());
    }
    void TearDown() override { KHttp::SetPortsForTesting(0, 0); }
    // The user's "PtPcCachesDirty" flag of the queue (cleared by the call).
    bool TakeDirtyFlag()
    {
        // A missing user key or registry path counts as not dirty. Deleting the value after
        // reading it means the next call reports only marks made since.
        plat::HKEY hive = plat::kNullKey;
        CKString path;
        if (!User::GetCurrentUsersRegKeyNameForPrinter(root.Queue(), CKString(), hive, path))
            return false;
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, hive, path, plat::KEY_ALL_ACCESS))
            return false;
        const bool dirty = key.GetLongValue(CKString(u"PtPcCachesDirty"), 0) != 0;
        key.DeleteValue(CKString(u"PtPcCachesDirty"));
        return dirty;
    }
    std::string CachedText(const char16_t* name, uint32_t seed)
    {
        // Queue name, port path and seed together have to match those the reader used, or the
        // lookup misses its entry. The tests see a missing entry as an empty string.
        DataCache cache(CKString(u"Reader Queue"), plat::kNullKey, CKString(u"PrinterPorts\\127.0.0.3"), seed, false);
        ByteBuffer bytes;
        cache.GetCachedBytesValue(CKString(name), bytes);
        return Text(bytes);
    }
    ReaderRoot root;
    SilentTcpPeer unused{"127.0.0.3"};
    kovra_test::HttpTestServer server;
};

// Runs two readers over answers that differ only in their creation time and compares the cache and
// the dirty flag after each.
TEST_F(KbdsReadersTest, AnswerCachedWithoutItsCreationTimeAndCachesMarkedOnlyOnChange)
{
    const std::string body = "<current-settings><printer-location syntax=\"text\">Annex</printer-location>"
                             "</current-settings>\n";
    server.SetRoute("/get-printer-attributes", 200, DeviceAnswer("2026-12-31T10:00:00", body));
    {
        // The answer is cached once a model has taken it.
        TestAutoConfigKBDS reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_4, CKString(u"127.0.0.3"), root.product.get(), false);
        // Building the model with the reader as a source is what takes the answer, and the pump
        // lets the control thread finish. The inner block then destroys the reader before the
        // cache is read.
        Model model({&reader});
        ASSERT_TRUE(PumpUntil(reader, [&] { return !reader.IsControlThreadRunning(); }));
        // The blank at the end of the expected text is the one that closes the target in the HTTP
        // request line, so the check also proves that nothing follows the last attribute.
        EXPECT_NE(server.LastRequest().find(
                      "&requested-attributes=installable-options-actual-col,web-link-system,web-link-support,"
                      "web-link-support-branding,job-accounting-required,finishing-template-supported "),
                  std::string::npos);
    }
    const std::string cached = CachedText(u"KBDSCaps", AutoConfigKBDS::kCacheSeed);
    EXPECT_EQ(cached.find("date-time-at-creation"), std::string::npos);
    EXPECT_NE(cached.find("<printer-location syntax=\"text\">Annex</printer-location>"), std::string::npos);
    // This call also clears the flag, which the second half relies on when it expects no mark.
    EXPECT_TRUE(TakeDirtyFlag());

    // Only the creation time differs: same bytes, nothing marked.
    server.SetRoute("/get-printer-attributes", 200, DeviceAnswer("2027-01-01T00:00:00.5", body));
    {
        TestAutoConfigKBDS reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.3"), root.product.get(), false);
    }
    EXPECT_EQ(CachedText(u"KBDSCaps", AutoConfigKBDS::kCacheSeed), cached);
    EXPECT_FALSE(TakeDirtyFlag());
}

// A server that only answers 500 makes every attempt fail, so the request count shows the retries:
// one request without the flag, two with it.
TEST_F(KbdsReadersTest, TheInitialiseFlagAsksOnceMoreAfterAFailure)
{
    server.SetRoute("/get-printer-attributes", 500, "busy");
    for (const bool flag : {false, true}) {
        TestAutoConfigKBDS reader;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.3"), root.product.get(), flag);
        EXPECT_EQ(reader.GetRequestCount(), flag ? 2 : 1);
        EXPECT_FALSE(reader.GetBidiSuccessStatus());
    }
    // Neither failed run may leave the error text in the cache.
    EXPECT_EQ(CachedText(u"KBDSCaps", AutoConfigKBDS::kCacheSeed), "");
}

TEST_F(KbdsReadersTest, CapabilityDocumentsCacheBytesAndTheProductThatNeverAsks)
{
    // Builds the layout by hand: a four-byte length before each document and a zero length as the
    // end mark. Packing the unpacked documents must give the same bytes, end mark included.
    ByteBuffer two;
    for (const std::string& d : {DeviceAnswer("a", ""), DeviceAnswer("b", "<x/>")}) {
        two.appendDword(static_cast<uint32_t>(d.size()));
        two.appendLpbyte(reinterpret_cast<const uint8_t*>(d.data()), d.size());
    }
    two.appendDword(0);
    const auto documents = DeviceCapabilitiesKBDS::UnpackDocuments(two);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(DeviceCapabilitiesKBDS::PackDocuments(documents), two);
    // Damage ends the list but keeps what was read before it. Cutting 40 bytes removes the end
    // mark and the last 36 bytes of the second document, so the first one survives.
    const struct {
        const char* what;
        ByteBuffer bytes;
        size_t documents;
    } rows[] = {
        {"three bytes", ByteBuffer(two.data(), 3), 0},
        {"a length past the end", ByteBuffer(two.data(), two.size() - 40), 1},
        {"zero ends the list", ByteBuffer(4, 0), 0},
        {"a document of another kind", ByteBuffer(std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DeviceCapabilitiesKBDS::UnpackDocuments(row.bytes).size(), row.documents) << row.what;

    // The server is ready to answer, so a download count of 0 for PTLK comes from the reader's own
    // decision. The second reader, with the default product, gets its document from the same
    // route.
    server.SetRoute("/get-printer-attributes", 200, DeviceAnswer("t", ""));
    TestDevCapsKBDS ptlk;
    ptlk.product = u"PTLK";
    ptlk.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.3"), root.product.get(), false);
    EXPECT_FALSE(ptlk.IsBidiAllowed());
    EXPECT_EQ(ptlk.GetDownloadedCount(), 0u);
    TestDevCapsKBDS other;
    other.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.3"), root.product.get(), false);
    EXPECT_EQ(other.GetDownloadedCount(), 1u);
    EXPECT_NE(server.LastRequest().find("&requested-attributes=color-adjustment-set-supported,"), std::string::npos);
}

// The model is built without any pumping, so the value can only have come in while the constructor
// populated it from the reader.
TEST_F(KbdsReadersTest, TheAnswerIsImportedWhileTheModelIsBuilt)
{
    server.SetRoute("/get-printer-attributes", 200,
                    DeviceAnswer("t", "<current-settings><printer-location syntax=\"text\">Annex</printer-location>"
                                      "</current-settings>\n"));
    TestAutoConfigKBDS reader;
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_4, CKString(u"127.0.0.3"), root.product.get(), false);
    Model model({&reader});
    FeatureIdWithContext location;
    location.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(907)));
    CKString text;
    // The cast picks the FeatureServices interface of the manager, through which the single-level
    // path 907 is read as a string.
    static_cast<FeatureServices&>(model.manager).GetStringFeature(location).GetValue(text);
    EXPECT_EQ(text, CKString(u"Annex"));
}

}  // namespace
