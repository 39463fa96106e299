// The driver settings object on the demo queues: sessions and their checks,
// results owned by the object, Apply by session kind, keywords, product
// queries and pack updates.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "complugins/settingshelper/tests/HelperFixture.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Identity.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"

using namespace helpertest;

namespace {

constexpr uint32_t kOtherUid = 4242;

std::vector<uint8_t> StoredDevmode(uint32_t level) {
    plat::PrinterHandle h = nullptr;
    EXPECT_EQ(plat::OpenPrinter(kDemoQueue, &h), plat::ERROR_SUCCESS);
    plat::PrinterInfo info;
    plat::GetPrinter(h, level, info);
    plat::ClosePrinter(h);
    return info.devMode;
}

}  // namespace

TEST(SettingsHelperObject, VersionRecordInterfacesAndReservedSlots) {
    const int32_t live = KovraPrintDriverApiHandler::GetLiveObjectCount();
    {
        IKovraDriverSettingsHelper* other = CreateKovraPrintDriverApiHandler();
        EXPECT_EQ(KovraPrintDriverApiHandler::GetLiveObjectCount(), live + 1);
        EXPECT_EQ(other->AddRef(), 2u);
        EXPECT_EQ(KovraPrintDriverApiHandler::GetLiveObjectCount(), live + 2);
        EXPECT_EQ(other->Release(), 1u);
        EXPECT_EQ(other->Release(), 0u);
        EXPECT_EQ(KovraPrintDriverApiHandler::GetLiveObjectCount(), live);
    }
    HelperPtr h = MakeHelper();
    const uint16_t* record = nullptr;
    ASSERT_EQ(h->GetVersionInfo(&record), S_OK);
    std::ifstream golden(std::string(KOVRA_TEST_DATA_DIR) + "/version_record.bin", std::ios::binary);
    const std::vector<uint8_t> expected{std::istreambuf_iterator<char>(golden), {}};
    ASSERT_EQ(expected.size(), 30u);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 15; ++i) {
        bytes.push_back(static_cast<uint8_t>(record[i] & 0xFF));
        bytes.push_back(static_cast<uint8_t>(record[i] >> 8));
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(h->GetVersionInfo(nullptr), E_POINTER);

    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(h->QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(h->QueryInterface(IID_IKovraDriverSettingsHelper, &p), S_OK);
    EXPECT_EQ(p, h.get());
    EXPECT_EQ(h->Release(), 1u);
    EXPECT_EQ(h->ReservedOperation(nullptr), E_NOTIMPL);
    EXPECT_EQ(h->ReservedSlot01(), E_NOTIMPL);
    EXPECT_EQ(h->ReservedSlot23(), E_NOTIMPL);

    // The keyword list: the plain keywords, helpers and aliases, then the
    // 29 installable options; the two hidden aliases are not in it.
    const auto& list = static_cast<KovraPrintDriverApiHandler*>(h.get())->GetKeywordList();
    ASSERT_EQ(list.size(), 23u + 29u);
    EXPECT_EQ(list.front(), u"kdrv-ms-copies");
    EXPECT_EQ(list[22], u"installable-options.alias");
    EXPECT_EQ(list[23], u"installable-ascii-job-ticket.alias");
    EXPECT_EQ(list[39], u"installable-job-accounting-fdi-option.alias");
    EXPECT_EQ(list.back(), u"installable-tri-fold.alias");
    for (const CKString& k : list)
        EXPECT_TRUE(k != u"secure-print-bypass.alias" && k != u"job-mode-override.alias");
}

// Before a session: reads answer "no session", changes "read-only", the two
// listings an empty array.
TEST(SettingsHelperObject, ErrorCodesBeforeASession) {
    HelperPtr h = MakeHelper();
    const char16_t* s = nullptr;
    bool b = false, spec = false;
    int32_t i = 0, j = 0;
    KovraStringArray a = nullptr;
    struct Case {
        const char* what;
        HRESULT got;
        HRESULT expected;
    } cases[] = {
        {"get", h->GetStringOrKeywordValue(u"sides", &s, &spec), E_KVR_NO_SESSION},
        {"get int", h->GetIntValue(u"copies", &i, &spec), E_KVR_NO_SESSION},
        {"get bool", h->GetBooleanValue(u"x", &b, &spec), E_KVR_NO_SESSION},
        {"supported", h->IsFeatureSupported(u"sides", &b), E_KVR_NO_SESSION},
        {"values", h->GetSupportedKeywordValues(u"sides", &a, &i), E_KVR_NO_SESSION},
        {"range", h->GetSupportedIntValues(u"copies", &i, &j), E_KVR_NO_SESSION},
        {"model", h->GetPrinterModelFromSysObjectId(u"1.3.6", &s), E_KVR_NO_SESSION},
        {"pdls", h->GetSupportedPDLsFromModel(u"m", &a, &i), E_KVR_NO_SESSION},
        {"set", h->SetStringOrKeywordValue(u"sides", u"one-sided"), E_KVR_READ_ONLY},
        {"set int", h->SetIntValue(u"copies", 2), E_KVR_READ_ONLY},
        {"set bool", h->SetBooleanValue(u"x", true), E_KVR_READ_ONLY},
        {"unspecify", h->UnspecifyAttribute(u"sides"), E_KVR_READ_ONLY},
        {"apply", h->Apply(), E_KVR_READ_ONLY},
        {"restore", h->RestoreDefaults(), E_KVR_READ_ONLY},
        {"mass set", h->BeginMassSet(), E_KVR_NO_SESSION},
        {"dcps", h->UpdateDCPs(u"/x"), E_KVR_NEEDS_PROPERTIES},
        // null pointers: E_POINTER, but E_FAIL for integers, booleans, unspecify
        {"get null", h->GetStringOrKeywordValue(u"sides", nullptr, &spec), E_POINTER},
        {"get int null", h->GetIntValue(u"copies", nullptr, &spec), E_FAIL},
        {"get bool null", h->GetBooleanValue(nullptr, &b, &spec), E_FAIL},
        {"range null", h->GetSupportedIntValues(u"copies", nullptr, &j), E_FAIL},
        {"session null", h->CreatePrintingPreferencesSessionObject(kAccessReadWrite, nullptr), E_POINTER},
        {"devmode null", h->CreateDevmodeSessionObject(kAccessReadWrite, kDemoQueue, nullptr), E_POINTER},
        {"controller null", h->GetPrinterControllerFromModel(nullptr, &s), E_POINTER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(c.got), static_cast<uint32_t>(c.expected)) << c.what;
    EXPECT_EQ(h->GetSupportedFeatures(u"k", &a, &i), S_OK);
    EXPECT_EQ(i, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(h->GetSupportedStaplingFinishers(u"k", &a, &i), S_OK);
    EXPECT_EQ(i, 0);
}

TEST_F(DemoQueues, SessionChecksInOrder) {
    // A refused access code leaves the object read-only and without session.
    HelperPtr h = MakeHelper();
    EXPECT_EQ(h->CreatePrintingPreferencesSessionObject(12345, kDemoQueue), E_KVR_ACCESS_CODE);
    EXPECT_EQ(h->Apply(), E_KVR_READ_ONLY);
    // An unknown queue: E_FAIL, no session, and the object can open another.
    EXPECT_EQ(h->CreatePrintingPreferencesSessionObject(kAccessReadWrite, u"No Such Queue"), E_FAIL);
    bool b = false;
    EXPECT_EQ(h->IsFeatureSupported(u"sides", &b), E_KVR_NO_SESSION);
    EXPECT_EQ(h->CreatePrintingPreferencesSessionObject(kAccessReadWriteAlt, kDemoQueue), S_OK);
    EXPECT_EQ(h->IsFeatureSupported(u"sides", &b), S_OK);
    EXPECT_TRUE(b);
    // The one session stays as it was opened.
    EXPECT_EQ(h->CreatePrintingDefaultsSessionObject(kAccessReadOnly, kDemoQueue), E_FAIL);
    EXPECT_FALSE(static_cast<KovraPrintDriverApiHandler*>(h.get())->IsReadOnly());
    EXPECT_EQ(static_cast<KovraPrintDriverApiHandler*>(h.get())->GetSessionKind(),
              KovraPrintDriverApiHandler::kPreferences);

    // Read-only: reads work, every change is refused.
    HelperPtr ro = Session(1, kDemoQueue, kAccessReadOnly);
    const char16_t* v = nullptr;
    bool spec = false;
    EXPECT_EQ(ro->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &v, &spec), S_OK);
    EXPECT_EQ(U8(v), "bidi-communication-auto");
    EXPECT_EQ(ro->SetStringOrKeywordValue(u"kdrv-device-bidi-communication", u"bidi-communication-off"),
              E_KVR_READ_ONLY);
    EXPECT_EQ(ro->UnspecifyAttribute(u"sides"), E_KVR_READ_ONLY);
    EXPECT_EQ(ro->RestoreDefaults(), E_KVR_READ_ONLY);
    EXPECT_EQ(ro->Apply(), E_KVR_READ_ONLY);
}

TEST_F(DemoQueues, StringsAndArraysOwnedByTheObject) {
    HelperPtr h = Session(1);
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    bool spec = false;
    ASSERT_EQ(h->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &first, &spec), S_OK);
    ASSERT_EQ(h->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &second, &spec), S_OK);
    EXPECT_EQ(first, second);  // one text, one string

    KovraStringArray a1 = nullptr, a2 = nullptr, other = nullptr;
    int32_t n1 = 0, n2 = 0, n3 = 0;
    ASSERT_EQ(h->GetSupportedKeywordValues(u"kdrv-device-bidi-communication", &a1, &n1), S_OK);
    EXPECT_EQ(Strings(a1, n1), (std::vector<std::string>{"bidi-communication-off", "bidi-communication-manual",
                                                          "bidi-communication-auto"}));
    EXPECT_EQ(a1[n1], nullptr);
    ASSERT_EQ(h->GetSupportedFeatures(u"features", &other, &n3), S_OK);
    const std::vector<std::string> features = Strings(other, n3);
    ASSERT_EQ(h->GetSupportedKeywordValues(u"kdrv-device-bidi-communication", &a2, &n2), S_OK);
    EXPECT_EQ(n2, n1);
    // Another key freed nothing: the listing of the features is still whole.
    EXPECT_EQ(Strings(other, n3), features);
    EXPECT_EQ(U8(first), "bidi-communication-auto");
}

TEST_F(DemoQueues, KeywordsAndTheirErrors) {
    HelperPtr h = Session(1);
    const char16_t* v = reinterpret_cast<const char16_t*>(u"x");
    bool spec = false, b = false;
    const std::u16string longKeyword(1025, u'a');
    struct Case {
        const char16_t* keyword;
        HRESULT get;
    } cases[] = {
        {u"no-such-feature", E_KVR_KEYWORD},
        {u"sides/no-such-feature", E_KVR_KEYWORD},
        {u"some.helper", E_KVR_KEYWORD},
        {u"kdrv\tsides", E_KVR_KEYWORD},
        {longKeyword.c_str(), E_KVR_KEYWORD},
        {u"kdrv-job-billing-id", E_KVR_PROTECTED},
        {u"finishings-col/job-password", E_KVR_PROTECTED},
        {u"accounting-user-id.helper", E_KVR_PROTECTED},
        {u"override-secure-print-pin-and-set-job-type.helper", E_KVR_PROTECTED},
        {u"installable-options.alias", E_KVR_KIND},
        {u"kdrv-ms-copies", E_KVR_KIND},
    };
    for (const Case& c : cases) {
        v = u"x";
        EXPECT_EQ(static_cast<uint32_t>(h->GetStringOrKeywordValue(c.keyword, &v, &spec)),
                  static_cast<uint32_t>(c.get))
            << U8(c.keyword);
        EXPECT_EQ(v, nullptr) << U8(c.keyword);
    }
    // A protected value can still be set and unspecified.
    EXPECT_NE(h->UnspecifyAttribute(u"accounting-user-id.helper"), E_KVR_KEYWORD);
    EXPECT_EQ(h->SetStringOrKeywordValue(u"kdrv-device-bidi-communication", u"no-such-value"), E_KVR_UNKNOWN_VALUE);
    EXPECT_EQ(h->SetStringOrKeywordValue(u"kdrv-device-bidi-communication", std::u16string(4097, u'a').c_str()),
              E_KVR_UNKNOWN_VALUE);
    EXPECT_EQ(h->SetStringOrKeywordValue(u"kdrv-device-bidi-communication", u"bidi-communication-off"), S_OK);
    ASSERT_EQ(h->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &v, &spec), S_OK);
    EXPECT_EQ(U8(v), "bidi-communication-off");
    EXPECT_TRUE(spec);
    EXPECT_EQ(h->UnspecifyAttribute(u"stapling.helper"), E_FAIL);
    EXPECT_EQ(h->UnspecifyAttribute(u"kdrv-device-bidi-communication"), S_OK);
    ASSERT_EQ(h->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &v, &spec), S_OK);
    EXPECT_FALSE(spec);
    EXPECT_EQ(h->GetBooleanValue(u"no-such-feature", &b, &spec), E_KVR_KEYWORD);
    int32_t low = 0, high = 0;
    EXPECT_EQ(h->GetSupportedIntValues(u"stapling.helper", &low, &high), E_KVR_KIND);

    // "none" stands for the unspecified size and reads back specified.
    EXPECT_EQ(h->SetStringOrKeywordValue(u"fit-to-new-size.alias", u"none"), S_OK);
    ASSERT_EQ(h->GetStringOrKeywordValue(u"fit-to-new-size.alias", &v, &spec), S_OK);
    EXPECT_EQ(U8(v), "none");
    EXPECT_TRUE(spec);
}

TEST_F(DemoQueues, IntegerRangeUpperBoundAccepted) {
    HelperPtr h = Session(1);
    int32_t low = 0, high = 0, value = 0;
    bool spec = false;
    ASSERT_EQ(h->GetSupportedIntValues(u"kdrv-ms-copies", &low, &high), S_OK);
    ASSERT_LT(low, high);
    EXPECT_EQ(h->SetIntValue(u"kdrv-ms-copies", high), S_OK);
    ASSERT_EQ(h->GetIntValue(u"kdrv-ms-copies", &value, &spec), S_OK);
    EXPECT_EQ(value, high);
    if (high < INT32_MAX) {
        EXPECT_EQ(h->SetIntValue(u"kdrv-ms-copies", high + 1), E_KVR_RANGE);
    }
    if (low > INT32_MIN) {
        EXPECT_EQ(h->SetIntValue(u"kdrv-ms-copies", low - 1), E_KVR_RANGE);
    }
    EXPECT_EQ(h->SetIntValue(u"kdrv-device-bidi-communication", 1), E_KVR_KIND);
}

// Every alias and helper names a feature of the vocabulary: its support test
// never fails to convert.
TEST_F(DemoQueues, VirtualKeywordsResolveToVocabularyFeatures) {
    HelperPtr h = Session(1);
    auto* object = static_cast<KovraPrintDriverApiHandler*>(h.get());
    std::vector<CKString> keywords = object->GetKeywordList();
    keywords.emplace_back(u"secure-print-bypass.alias");
    keywords.emplace_back(u"job-mode-override.alias");
    for (const CKString& k : keywords) {
        bool b = false;
        const HRESULT hr = h->IsFeatureSupported(k.c_str(), &b);
        // The vocabulary has no centre output bin option.
        if (k == u"installable-output-bin-center.alias") {
            EXPECT_EQ(hr, E_KVR_KEYWORD);
            continue;
        }
        EXPECT_TRUE(hr == S_OK || hr == E_KVR_UNSUPPORTED) << k.ToUtf8() << " " << std::hex << hr;
    }
    bool b = true;
    EXPECT_EQ(h->IsFeatureSupported(u"no-such.alias", &b), E_KVR_KEYWORD);
    EXPECT_FALSE(b);
    // The listing follows the keyword list's order, without the hidden two.
    KovraStringArray a = nullptr;
    int32_t n = 0;
    ASSERT_EQ(h->GetSupportedFeatures(u"all", &a, &n), S_OK);
    const std::vector<std::string> listed = Strings(a, n);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "kdrv-ms-copies");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "secure-print-bypass.alias"), 0);
    size_t at = 0;
    for (const std::string& l : listed) {
        while (at < object->GetKeywordList().size() && object->GetKeywordList()[at].ToUtf8() != l)
            ++at;
        EXPECT_LT(at, object->GetKeywordList().size()) << l << " out of order";
    }
}

TEST_F(DemoQueues, ProductQueries) {
    HelperPtr h = Session(1);
    const char16_t* s = reinterpret_cast<const char16_t*>(u"x");
    KovraStringArray a = nullptr;
    int32_t n = 0;
    EXPECT_EQ(h->GetPrinterControllerFromSysObjectId(u"no-dots", &s), E_KVR_SYSOBJECTID);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(h->GetPrinterModelFromSysObjectId(u"1.2.3.4.5", &s), E_KVR_NO_ANSWER);
    EXPECT_EQ(h->GetPrinterControllerFromModel(u"No Such Model", &s), E_KVR_NO_CONTROLLER);
    EXPECT_EQ(h->GetSupportedModelsFromController(u"no-such-controller", &a, &n), E_KVR_NO_CONTROLLER);

    ASSERT_EQ(h->GetPrinterControllerFromModel(u"Kovra H10 Copier-Printer", &s), S_OK);
    const std::string controller = U8(s);
    EXPECT_EQ(controller.rfind("kdrv-", 0), 0u) << controller;
    ASSERT_EQ(h->GetSupportedModelsFromController(CKString::FromUtf8(controller).c_str(), &a, &n), S_OK);
    const std::vector<std::string> models = Strings(a, n);
    EXPECT_NE(std::find(models.begin(), models.end(), "Kovra H10 Copier-Printer"), models.end());

    ASSERT_EQ(h->GetSysObjectIdsFromPrinterModel(u"Kovra Demo 4020", &a, &n), S_OK);
    ASSERT_GT(n, 0);
    const std::u16string oid = CKString(a[0]).ToU16String();
    ASSERT_EQ(h->GetPrinterModelFromSysObjectId(oid.c_str(), &s), S_OK);
    EXPECT_EQ(U8(s), "Kovra Demo 4020");
    EXPECT_EQ(U8(oid.c_str()), "1.3.6.1.4.1.53900.1.4020");
    ASSERT_EQ(h->GetSupportedPDLsFromSysObjectId(oid.c_str(), &a, &n), S_OK);
    for (const std::string& pdl : Strings(a, n))
        EXPECT_EQ(pdl.rfind("pdl-", 0), 0u) << pdl;
    EXPECT_EQ(h->GetSupportedPDLsFromModel(u"No Such Model", &a, &n), E_KVR_SYSOBJECTID);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(a, nullptr);
}

// Apply writes where the session was opened.
TEST_F(DemoQueues, ApplyByKind) {
    const std::vector<uint8_t> globalBefore = StoredDevmode(8);
    {
        HelperPtr h = Session(1);
        ASSERT_EQ(h->SetStringOrKeywordValue(u"kdrv-device-bidi-communication", u"bidi-communication-manual"),
                  S_OK);
        ASSERT_EQ(h->Apply(), S_OK);
    }
    const std::vector<uint8_t> user = StoredDevmode(9);
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(StoredDevmode(8), globalBefore);  // the global default is untouched

    // A devmode session changes the caller's buffer in place only.
    std::vector<uint8_t> mine = user;
    {
        HelperPtr h = MakeHelper();
        ASSERT_EQ(h->CreateDevmodeSessionObject(kAccessReadWrite, kDemoQueue, mine.data()), S_OK);
        ASSERT_EQ(h->SetStringOrKeywordValue(u"kdrv-intelligent-rotation", u"intelligent-rotation-disable"), S_OK);
        ASSERT_EQ(h->Apply(), S_OK);
    }
    EXPECT_NE(mine, user);
    EXPECT_EQ(StoredDevmode(9), user);
}

// Another user: the printer-properties session opens for use only, so Apply
// and UpdateDCPs are refused and nothing is written; the global default
// cannot be stored either. The administrator's session can.
TEST_F(DemoQueues, OrdinaryUserCannotStorePrinterData) {
    {
        plat::SetSpoolerAdministratorOverride(false);
        plat::ScopedThreadIdentity user(kOtherUid);
        HelperPtr props = Session(3);
        EXPECT_EQ(props->Apply(), E_ACCESSDENIED);
        EXPECT_EQ(props->UpdateDCPs(u"/nowhere"), E_ACCESSDENIED);
        HelperPtr defaults = Session(2);
        EXPECT_EQ(defaults->Apply(), E_ACCESSDENIED);
    }
    plat::SetSpoolerAdministratorOverride(true);
    HelperPtr props = Session(3);
    EXPECT_EQ(props->Apply(), S_OK);
    HelperPtr prefs = Session(1);
    EXPECT_EQ(prefs->UpdateDCPs(u"/nowhere"), E_KVR_NEEDS_PROPERTIES);
}

// The model is bound to the thread that built it.
TEST_F(DemoQueues, SecondThreadRefused) {
    HelperPtr h = Session(1);
    bool b = false;
    ASSERT_EQ(h->IsFeatureSupported(u"sides", &b), S_OK);
    HRESULT fromOther = S_OK;
    std::thread other([&] {
        const char16_t* v = nullptr;
        bool spec = false;
        fromOther = h->GetStringOrKeywordValue(u"kdrv-device-bidi-communication", &v, &spec);
    });
    other.join();
    EXPECT_EQ(fromOther, E_KVR_SETUP);
    EXPECT_EQ(h->IsFeatureSupported(u"sides", &b), S_OK);
}

// Packs go to a suite of their own: an installed pack changes the machine's
// product mappings.
class DcpDemoQueues : public DemoQueues {};

// The administrator's printer-properties session installs the newest pack
// of the folder given and records its version for the printer; a folder
// without a pack installs nothing and fails.
TEST_F(DcpDemoQueues, UpdateDCPsInstallsAPackFromTheFolder) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(::testing::TempDir()) / ("kovra-dcp-" + std::to_string(::getpid()));
    const fs::path work = base / "work", repository = base / "repository", empty = base / "empty";
    fs::remove_all(base);
    fs::create_directories(work / "V5.0" / "PX01");
    fs::create_directories(repository);
    fs::create_directories(empty);
    std::ofstream(work / "V5.0" / "PX01" / "px01.map")
        << "Model: Kovra PX 100, 1.3.6.1.4.1.99.1\nFAMPATH: PX01\nDCPVERSION: 1.0.0.2\n";
    std::ofstream(work / "V5.0" / "PX01" / "DCPVersion.txt") << "1.0.0.2";
    for (const char* version : {"1.0.0.1", "1.0.0.2"}) {
        const std::string command = "cd '" + work.string() + "' && gcab -c '" + repository.string() + "/PX01_3.2_" +
                                    version + ".cab' V5.0/PX01/px01.map V5.0/PX01/DCPVersion.txt >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    HelperPtr props = Session(3);
    EXPECT_EQ(props->UpdateDCPs(CKString::FromUtf8(empty.string()).c_str()), E_FAIL);
    ASSERT_EQ(props->UpdateDCPs(CKString::FromUtf8(repository.string()).c_str()), S_OK);
    plat::PrinterHandle queue = nullptr;
    ASSERT_EQ(plat::OpenPrinter(kDemoQueue, &queue), plat::ERROR_SUCCESS);
    {
        Printer printer(queue, false);
        int32_t format = 0;
        std::map<CKString, CKString> versions;
        ASSERT_TRUE(DCPUpdateHandler::ReadStoredVersionData(printer, format, versions));
        EXPECT_EQ(format, DCPUpdateHandler::kVersionDataFormat);
        EXPECT_FALSE(versions.empty());
        // The newer of the two packs is unpacked into the public pack folder.
        ProductData product(queue, CKString(), ProductData::eModelTypeQueueProductId);
        std::string folder;
        ASSERT_EQ(plat::MapWindowsPath(product.GetPublicDCPFolderPath(false).ToU16String(), folder), 0u);
        std::ifstream installed(folder + "/V5.0/PX01/DCPVersion.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), "1.0.0.2");
    }
    plat::ClosePrinter(queue);
    // The same packs again: nothing newer, still a success.
    EXPECT_EQ(props->UpdateDCPs(CKString::FromUtf8(repository.string()).c_str()), S_OK);
    fs::remove_all(base);
}
