// Device compatibility pack updates: packs made with gcab at test time,
// served by the HTTPS test peer or found in a repository folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "modellib/deviceinterface/tests/dcp_pack_support.h"
#include "netio/http/KHttp.h"
#include "netio/http/tests/HttpTestServer.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/tests/test_productdata_support.h"

using dcp_test::MakePack;
using dcp_test::Manifest;
using kovra_test::HttpTestServer;
using productdata_test::Linux;

namespace {

namespace fs = std::filesystem;

// Drives compatibility-pack updates from name and version rules up to complete installs. The
// DcpNames tests call the handler's static functions alone; the fixture tests work on a queue of
// product PX01 and the ProductData built from it. A test first supplies a source, which is a
// manifest base URL in the settings, manifest bytes handed over directly, or a repository folder.
// It then makes a handler, lets it collect or install packs, and judges the outcome by the pack
// list, the public pack folder, the printer's stored version value or the last request the server
// saw.
class DcpTest : public ::testing::Test {
protected:
    // Declared before product so that it is destroyed after it: members go in reverse order, and
    // the product data refer to a queue that root made.
    productdata_test::ProductDataRoot root;
    plat::PrinterHandle queue = nullptr;
    std::unique_ptr<ProductData> product;

    void SetUp() override
    {
        root.InstallDriver();
        queue = root.AddQueue(u"Q", u"PX01", u"Kovra PX 100");
        // Built from the queue's handle, so the queue must have been added first.
        product = std::make_unique<ProductData>(queue, CKString(), ProductData::eModelTypeQueueProductId);
        KHttp::SetPortsForTesting(0, 0);
    }

    // Writes to the machine-wide settings key, creating it when needed. Tests call it before they
    // make the handler that is to work with the value.
    void SetSetting(const char16_t* name, const std::string& value)
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, DCPUpdateHandler::kSettingsKey,
                                                         plat::KEY_ALL_ACCESS);
        key.SetStringValue(name, CKString::FromUtf8(value));
    }

    std::string PublicFolder() { return Linux(product->GetPublicDCPFolderPath(false)); }
    // MakePack writes DCPVersion.txt without a line end, so the whole file has to equal the
    // version text.
    bool Installed(const std::string& version)
    {
        return kovra_test::ReadFile(PublicFolder() + "/V5.0/PX01/DCPVersion.txt") == version;
    }
};

TEST(DcpNames, VersionsAndPackNames)
{
    struct V {
        const char16_t *older, *newer;
        bool isNewer;
    };
    for (const V& v : {V{u"1.5.0.0", u"1.6.0.0", true}, V{u"1.5.0.0", u"2.0.0.0", false},
                       V{u"1.0.0.1", u"1.0.0.2", true}, V{u"1.0.0.2", u"1.0.0.2", false},
                       V{u"1.0.0", u"1.0.0.5", false}, V{u"1.0.0.1", u"1.0.1", false}, V{u"", u"1.0.0.1", false},
                       V{u"1.0.0.1", u"1.0.0.x", false}, V{u"2.1.0.0", u"2.1.0.10", true}}) {
        SCOPED_TRACE(CKString(v.older).ToUtf8() + " -> " + CKString(v.newer).ToUtf8());
        EXPECT_EQ(DCPUpdateHandler::IsVersionNewer(CKString(v.older), CKString(v.newer)), v.isNewer);
    }
    struct N {
        const char16_t* name;
        bool ok;
    };
    // The accepted form is product, platform and version joined by underscores, then .cab in
    // either case. Path separators, a missing version, a letter in the version, and a blank or
    // empty product each turn a name down.
    for (const N& n : {N{u"PX01_3.2_1.0.0.2.cab", true}, N{u"px01_3.2_1.0.0.2.CAB", true},
                       N{u"PX01_3.2_1.0.0.2", false}, N{u"../PX01_3.2_1.0.0.2.cab", false},
                       N{u"PX01_3.2_1.0.0.2\\..\\x.cab", false}, N{u"PX01_3.2.cab", false},
                       N{u"PX01_3.2_1.0_x.cab", false}, N{u"P X_3.2_1.0.0.1.cab", false}, N{u"_3.2_1.cab", false}}) {
        SCOPED_TRACE(CKString(n.name).ToUtf8());
        EXPECT_EQ(DCPUpdateHandler::IsPackFileName(CKString(n.name)), n.ok);
    }
    EXPECT_EQ(DCPUpdateHandler::GetProdIdFromFileName(CKString(u"PX01_3.2_1.0.0.2.cab")), CKString(u"PX01"));
    // A name without underscores has no platform part, and the result is empty text rather than
    // the product.
    EXPECT_EQ(DCPUpdateHandler::GetPlatformFromFileName(CKString(u"PX01")), CKString());
    EXPECT_EQ(DCPUpdateHandler::GetDCPVersionFromFileName(CKString(u"PX01_3.2_1.0.0.2.cab")), CKString(u"1.0.0.2"));
}

TEST(DcpNames, VersionDataFormat)
{
    // PX01 is given first, but the map sorts its keys, so AB12 is the first pair written.
    const std::map<CKString, CKString> pairs{{CKString(u"PX01"), CKString(u"1.0.0.1")},
                                             {CKString(u"AB12"), CKString(u"2.0.0.0")}};
    const ByteBuffer bytes = DCPUpdateHandler::SerializeVersionData(100, pairs);
    // int32 100, int32 2, then "AB12" (8 bytes) and its version first: key order.
    ASSERT_GE(bytes.size(), 12u);
    // The small values sit in the first byte of their four, which pins the numbers to low byte
    // first.
    EXPECT_EQ(bytes.data()[0], 100);
    EXPECT_EQ(bytes.data()[4], 2);
    // The length counts bytes, not characters: four UTF-16 units of two bytes make 8. It takes two
    // bytes itself, so the text begins at offset 10.
    EXPECT_EQ(bytes.data()[8], 8);
    EXPECT_EQ(bytes.data()[10], 'A');
    int32_t format = 0;
    std::map<CKString, CKString> back;
    ASSERT_TRUE(DCPUpdateHandler::ParseVersionData(bytes, format, back));
    EXPECT_EQ(format, 100);
    EXPECT_EQ(back, pairs);
    // Damage: cut short, a count the bytes cannot hold, an odd text length.
    for (size_t cut : {size_t(2), size_t(9), bytes.size() - 1}) {
        // Cut at 2, the format word is incomplete; cut at 9, the first text's length is split; the
        // last cut loses only the final byte.
        ByteBuffer shorter(bytes.data(), cut);
        EXPECT_FALSE(DCPUpdateHandler::ParseVersionData(shorter, format, back)) << cut;
        // On the first pass the map still holds the pairs parsed above, so this shows that a
        // failed parse clears its output.
        EXPECT_TRUE(back.empty());
    }
    ByteBuffer huge = bytes;
    // Bytes 5 and 6 stay 0, so the count becomes 0x7F0000FF, or 2130706687. It is positive, so a
    // test for negative counts alone would let it through.
    huge.bytes()[4] = 0xFF;
    huge.bytes()[7] = 0x7F;
    EXPECT_FALSE(DCPUpdateHandler::ParseVersionData(huge, format, back));
    // For a format other than 100 only the four-byte format word is written and the pairs are
    // dropped; parsing accepts that short record.
    ByteBuffer other = DCPUpdateHandler::SerializeVersionData(99, pairs);
    EXPECT_EQ(other.size(), 4u);
    ASSERT_TRUE(DCPUpdateHandler::ParseVersionData(other, format, back));
    EXPECT_EQ(format, 99);
}

TEST_F(DcpTest, DownloadsOverHttpsInstallsOnceAndRecordsTheVersion)
{
    // The test server's certificate must be trusted before the handler connects, or the downloads
    // below would fail.
    kovra_test::TrustTestCa();
    HttpTestServer server;
    server.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    const std::string packs = kovra_test::MakeTempDir("kovra-packs");
    const std::string cab = MakePack(packs, "1.0.0.2");
    const std::string base = server.BaseUrl(true);
    server.SetRoute("/packs/PX01_3.2_1.0.0.2.cab", 200, kovra_test::ReadFile(cab), "application/octet-stream");
    server.SetRoute("/dcp/3.2_manifest.xml", 200, Manifest(base + "/packs/PX01_3.2_1.0.0.2.cab", "1.0.0.2"));
    SetSetting(DCPUpdateHandler::kManifestBaseValue, base + "/dcp/");

    // The device id lies below 1.3.6.1.4.1.99, the object id Manifest uses by default, so the
    // entry applies to it.
    DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1"), *product);
    EXPECT_EQ(handler.GetManifestURL().ToUtf8(), base + "/dcp/3.2_manifest.xml");
    EXPECT_FALSE(handler.HasRepository());
    ASSERT_TRUE(handler.CheckForAndInstallDCPUpdates(false, nullptr));
    EXPECT_TRUE(Installed("1.0.0.2"));

    Printer printer(queue, false);
    int32_t format = 0;
    std::map<CKString, CKString> pairs;
    ASSERT_TRUE(DCPUpdateHandler::ReadStoredVersionData(printer, format, pairs));
    EXPECT_EQ(format, 100);
    EXPECT_EQ(pairs.count(CKString(u"PX01")), 1u);

    // Once per user, printer and device: the second automatic run asks nothing.
    server.ForgetLastRequest();
    // A fresh handler for the same device shows that the memory of the first run outlives the
    // handler object.
    DCPUpdateHandler again(CKString(u"1.3.6.1.4.1.99.1"), *product);
    EXPECT_FALSE(again.CheckForAndInstallDCPUpdates(false, nullptr));
    EXPECT_TRUE(server.LastRequest().empty());
    // Another device of the same printer is checked (and finds the pack current).
    DCPUpdateHandler other(CKString(u"1.3.6.1.4.1.99.7"), *product);
    // The result is left aside because the pack is already current; the request seen by the server
    // proves that the check ran.
    other.CheckForAndInstallDCPUpdates(false, nullptr);
    EXPECT_FALSE(server.LastRequest().empty());
    fs::remove_all(packs);
}

TEST_F(DcpTest, PlainHttpIsNeverUsed)
{
    kovra_test::TrustTestCa();
    HttpTestServer plain;
    plain.Start("127.0.0.1", HttpTestServer::Tls::None);
    const std::string packs = kovra_test::MakeTempDir("kovra-packs");
    const std::string cab = MakePack(packs, "1.0.0.2");
    // The plain server offers a complete manifest and pack, so the refusals below come from the
    // protocol and not from missing content.
    plain.SetRoute("/packs/", 200, kovra_test::ReadFile(cab), "application/octet-stream");
    plain.SetRoute("/dcp/3.2_manifest.xml", 200,
                   Manifest(plain.BaseUrl(false) + "/packs/PX01_3.2_1.0.0.2.cab", "1.0.0.2"));

    // A plain HTTP base URL is no setting: nothing is downloaded.
    SetSetting(DCPUpdateHandler::kManifestBaseValue, plain.BaseUrl(false) + "/dcp/");
    DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1"), *product);
    // The setting is dropped when the URL is formed, which is why the server sees no request at
    // all.
    EXPECT_TRUE(handler.GetManifestURL().IsEmpty());
    EXPECT_FALSE(handler.CheckForAndInstallDCPUpdates(true, nullptr));
    EXPECT_TRUE(plain.LastRequest().empty());

    // An https URL on a server that speaks plain HTTP fails, even when the
    // host is remembered as a plain HTTP host.
    {
        // The entry is named by host and port and must exist before the handler runs, so that a
        // download relying on it would have its chance to fall back.
        RegistryKey memory = RegistryKey::CreateRegistryKey(
            KovraUtilities::GetRegistryHiveByContext(),
            User::GetUserBasePathFromRegistry(true) + KHttp::kDownloadProtocolsKey, plat::KEY_ALL_ACCESS);
        memory.SetLongValue(plain.HostWithPort(), 0);
    }
    SetSetting(DCPUpdateHandler::kManifestBaseValue, "https://" + plain.HostWithPort().ToUtf8() + "/dcp/");
    DCPUpdateHandler remembered(CKString(u"1.3.6.1.4.1.99.1"), *product);
    EXPECT_FALSE(remembered.CheckForAndInstallDCPUpdates(true, nullptr));
    // The message tells a download that was tried and failed from the case above, where none was
    // begun.
    EXPECT_EQ(remembered.GetLastMessageId(), DCPUpdateHandler::eMsgDownloadFailed);
    EXPECT_FALSE(Installed("1.0.0.2"));
    fs::remove_all(packs);
}

TEST_F(DcpTest, ManifestEntriesAreChosenByDeviceVersionAndName)
{
    DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1.5"), *product);
    struct Case {
        const char* name;
        std::string manifest;
        std::string deviceId;
        size_t packs;
    };
    // Names under .invalid are reserved and never resolve, so the cases depend on parsing alone.
    const std::string ok = "https://dl.invalid/p/PX01_3.2_1.0.0.2.cab";
    // The URL, name and document cases leave the device id empty, which switches off matching by
    // object id. A count of 0 there can only come from the property the case is named for.
    const Case cases[] = {
        {"matching device", Manifest(ok, "1.0.0.2"), "1.3.6.1.4.1.99.1.5", 1},
        {"other device", Manifest(ok, "1.0.0.2", "1.3.6.1.4.1.42"), "1.3.6.1.4.1.99.1.5", 0},
        {"no device id takes every product", Manifest(ok, "1.0.0.2", "1.3.6.1.4.1.42"), "", 1},
        {"plain http pack URL", Manifest("http://dl.invalid/p/PX01_3.2_1.0.0.2.cab", "1.0.0.2"), "", 0},
        {"name with a path", Manifest("https://dl.invalid/p/..%2F..%2Fx.cab", "1.0.0.2"), "", 0},
        {"name of another form", Manifest("https://dl.invalid/p/evil.cab", "1.0.0.2"), "", 0},
        {"not a document", "<Manifest><Product", "", 0},
    };
    // One handler serves all cases, with expected counts 1, 0, 1, 0, 0, 0, 0. Each parse must
    // therefore replace the pack list; packs kept from an earlier case would break the next count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.SetManifestForTesting(ByteBuffer(reinterpret_cast<const uint8_t*>(c.manifest.data()),
                                                 c.manifest.size()));
        bool found = false;
        handler.ParseDCPManifest(found, CKString::FromUtf8(c.deviceId));
        EXPECT_EQ(handler.GetPacks().size(), c.packs);
    }
}

TEST_F(DcpTest, RepositoryPacksNewestWinsAndHostileNamesAndMembersAreRefused)
{
    const std::string repo = kovra_test::MakeTempDir("kovra-repo");
    MakePack(repo, "1.0.0.1");
    fs::create_directories(repo + "/sub");
    // The newest pack lies in the sub-folder, so finding it also proves that the search descends.
    // Its extra member is stored as "..\evil.txt"; "zz" and ".." have the same length, so the
    // cabinet's layout is unchanged.
    MakePack(repo + "/sub", "1.0.0.3", "evil.txt");
    MakePack(repo, "1.0.0.2");
    // A name that would leave the folder once its backslashes are read as separators.
    kovra_test::WriteFile(repo + "/PX01_3.2_9.0.0.0\\..\\..\\x.cab", "x");
    // ZZ99 comes first and does not cover the device, so the lookup has to go past it to PX01,
    // whose id 1.3.6.1.4.1.99 is a parent of 1.3.6.1.4.1.99.1.
    kovra_test::WriteFile(repo + "/Kovra_Product_Mapping.xml",
                          "<Products><Product productId=\"ZZ99\"><SystemObjectId>1.3.6.1.4.1.5</SystemObjectId>"
                          "</Product><Product productId=\"PX01\"><SystemObjectId>1.3.6.1.4.1.99"
                          "</SystemObjectId></Product></Products>");
    const CKString folder = CKString::FromUtf8(repo);
    {
        DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1"), *product, &folder);
        EXPECT_EQ(handler.GetProdIdFromMapFile(), CKString(u"PX01"));
        bool found = false;
        ASSERT_TRUE(handler.RecursiveDCPSearch(found, folder, false));
        ASSERT_EQ(handler.GetPacks().size(), 1u);
        // The component-wise newer of the packs replaces the others.
        EXPECT_EQ(DCPUpdateHandler::GetDCPVersionFromFileName(handler.GetPacks()[0]).ToUtf8(), "1.0.0.3");
    }
    {
        // A device no mapping names finds nothing.
        DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.77"), *product, &folder);
        bool found = false;
        EXPECT_FALSE(handler.RecursiveDCPSearch(found, folder, false));
    }
    // The hostile member of the sub-folder's pack: installed without it.
    fs::remove(repo + "/PX01_3.2_1.0.0.1.cab");
    // With both top-level packs gone, the sub-folder's pack is the only one left to install.
    fs::remove(repo + "/PX01_3.2_1.0.0.2.cab");
    DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1"), *product, &folder);
    bool found = false;
    ASSERT_TRUE(handler.RecursiveDCPSearch(found, folder, false));
    ASSERT_EQ(handler.GetPacks().size(), 1u);
    // Refusing one member does not fail the pack: the install reports success and the version
    // record is in place.
    EXPECT_TRUE(handler.InstallDCPs(false, nullptr));
    EXPECT_TRUE(Installed("1.0.0.3"));
    // The stored name "..\evil.txt", taken relative to the public folder, would land in its
    // parent, so that is where the test looks.
    EXPECT_FALSE(fs::exists(fs::path(PublicFolder()).parent_path() / "evil.txt"));
    fs::remove_all(repo);
}

TEST_F(DcpTest, VersionMappingKeepsAnotherFormatAsItsFormatWord)
{
    Printer printer(queue, false);
    ByteBuffer plain = DCPUpdateHandler::SerializeVersionData(99, {});
    // The record is now eight bytes: the format word 99 and four more that the update is expected
    // to drop.
    plain.appendDword(1234);  // whatever else the other format held
    ByteBuffer stored;
    CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), stored, -1);
    // The byte count passed is the dword read from the compressed data, not the buffer's size().
    ASSERT_TRUE(printer.SetPrinterData(CKString(u"KDCPVersionData"), plat::REG_BINARY, stored.data(),
                                       stored.getDword()));
    ASSERT_TRUE(DCPUpdateHandler::UpdateVersionMapping(printer, *product));
    ByteBuffer after;
    ASSERT_TRUE(printer.GetPrinterData(CKString(u"KDCPVersionData"), after));
    ByteBuffer uncompressed;
    CabCompressedBuffer::UncompressBuffer(after, uncompressed);
    // Only the format word survives: eight bytes went in and four come out, with 99 kept rather
    // than raised to 100.
    EXPECT_EQ(uncompressed, DCPUpdateHandler::SerializeVersionData(99, {}));

    // A damaged value is rebuilt as format 100.
    const uint8_t junk[] = {1, 2, 3};
    // Three bytes cannot hold even one dword, so nothing can be recovered from this value.
    ASSERT_TRUE(printer.SetPrinterData(CKString(u"KDCPVersionData"), plat::REG_BINARY, junk, 3));
    ASSERT_TRUE(DCPUpdateHandler::UpdateVersionMapping(printer, *product));
    int32_t format = 0;
    std::map<CKString, CKString> pairs;
    // A successful read shows that the rebuilt value is well formed again, not merely overwritten.
    ASSERT_TRUE(DCPUpdateHandler::ReadStoredVersionData(printer, format, pairs));
    EXPECT_EQ(format, 100);
}

}  // namespace
