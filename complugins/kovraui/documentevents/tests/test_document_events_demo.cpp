// The document events on the demo queue, whose workflow and data model are
// real: the devmode handed out at CREATEDCPRE and RESETDCPRE is bound to the
// data sources and carries the layout's platform settings; STARTDOC makes
// the application's saved-settings manager and, in a new remote session,
// cleans up after printers that are gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "complugins/CapabilityCachePreparer.h"
#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/documentevents/JobSetUp.h"
#include "complugins/kovraui/tests/DemoQueue.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "host/tests/host_run_support.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/spooler/DocumentEvents.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/DevMode.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/PrintJob.h"
#include "toolbox/env/User.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr char16_t kDemoQueue[] = u"Kovra Demo Printer";

class DemoQueueEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new plat::ScopedKovraRoot;
        plugintest::MakeDemoQueues(*s_root, s_devmode);
    }
    static void TearDownTestSuite() {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override {
        plat::SetSpoolerAdministratorOverride(true);
        plat::PrinterDefaults all;
        all.desiredAccess = plat::PRINTER_ALL_ACCESS;
        ASSERT_EQ(plat::OpenPrinter(kDemoQueue, &m_queue, &all), plat::ERROR_SUCCESS);
        m_dc = plat::CreateDCW(kDemoQueue);
        m_store = coredriver::JobDataStore::AttachTo(m_dc);
        m_ui = plugintest::NewPlugin();
    }
    void TearDown() override {
        if (m_ui)
            m_ui->Release();
        plat::DeleteDC(m_dc);
        plat::ClosePrinter(m_queue);
        plat::SetSpoolerAdministratorOverride(false);
    }
    int32_t Send(int32_t event, uint32_t inSize = 0, void* in = nullptr, uint32_t outSize = 0, void* out = nullptr) {
        int32_t result = 77;
        EXPECT_EQ(m_ui->DocumentEvent(m_queue, m_dc, event, inSize, in, outSize, out, &result), S_OK) << event;
        return result;
    }
    // The queue's default devmode (the core driver's private part, then
    // the plug-in's block) with the job's settings as persistent attributes.
    devmodetest::Devmode JobDevmode(const AttributeBytesRawList& settings) {
        devmodetest::Devmode d;
        d.bytes = s_devmode;
        uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(d.data(), d.size());
        if (!block) {
            ADD_FAILURE() << "the demo devmode has no block of the plug-in";
            return d;
        }
        d.blockOffset = block ? size_t(block - d.data()) : 0;
        devmodetest::WritePersistentAttributes(d, settings);
        return d;
    }
    uint16_t CorePrivateWord(const uint8_t* devmode, size_t offset) {
        const uint8_t* p = devmode + plat::DevModeLayout::kFullSize + offset;
        return uint16_t(p[0] | p[1] << 8);
    }

    static inline plat::ScopedKovraRoot* s_root = nullptr;
    static inline std::vector<uint8_t> s_devmode;
    plat::PrinterHandle m_queue = nullptr;
    HDC m_dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> m_store;
    KovraUI* m_ui = nullptr;
};

// Unsets an environment variable for a scope, then puts it back.
class ScopedUnset {
public:
    explicit ScopedUnset(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) {
            m_had = true;
            m_value = v;
        }
        unsetenv(name);
    }
    ~ScopedUnset() {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

AttributeBytesRawList Layout(int32_t pagesPerSheet, bool booklet) {
    AttributeBytesRawList raw;
    if (pagesPerSheet)
        raw.AddAttributeBytes(AttributeBytesFeatureId(215),
                              AttributeBytesOptionValue(AttributeBytesValueId(pagesPerSheet), true));
    if (booklet)
        raw.AddAttributeBytes(AttributeBytesFeatureId(216), AttributeBytesBooleanValue(true, true));
    return raw;
}

}  // namespace

TEST_F(DemoQueueEvents, NewDevmodeIsBoundToTheModelAndCarriesTheLayout) {
    // The demo queue's driver keeps booklet and pages per sheet in word 24
    // of its private part (6: booklet); dmDuplex 3 is short-edge.
    struct Case {
        const char* name;
        int32_t event;
        int32_t pagesPerSheet;
        bool booklet;
        int16_t duplex, collate;
        uint16_t layoutWord;
    };
    const Case cases[] = {
        {"booklet at CREATEDCPRE", docevent::kCreateDcPre, 0, true, 3, 1, 6},
        {"4-up at CREATEDCPRE", docevent::kCreateDcPre, 7242, false, 1, 0, 2},
        {"booklet at RESETDCPRE", docevent::kResetDcPre, 0, true, 3, 1, 6},
        // The devmodes' blocks again: the layout reads each block's own list.
        {"4-up again at CREATEDCPRE", docevent::kCreateDcPre, 7242, false, 1, 0, 2},
        {"booklet again at CREATEDCPRE", docevent::kCreateDcPre, 0, true, 3, 1, 6},
    };
    for (const Case& c : cases) {
        devmodetest::Devmode application = JobDevmode(Layout(c.pagesPerSheet, c.booklet));
        plat::DevModeView app = application.view();
        app.SetShort(plat::DevModeLayout::kDuplex, 1);
        app.SetShort(plat::DevModeLayout::kCollate, 0);
        app.SetShort(plat::DevModeLayout::kDefaultSource, 999);  // a bin the printer does not have
        uint8_t* handed = nullptr;
        uint8_t* pointer = application.data();
        DOCEVENT_CREATEDCPRE pre{nullptr, kDemoQueue, application.data(), 0};
        if (c.event == docevent::kCreateDcPre)
            ASSERT_EQ(Send(c.event, sizeof(pre), &pre, sizeof(handed), &handed), 1) << c.name;
        else
            ASSERT_EQ(Send(c.event, sizeof(pointer), &pointer, sizeof(handed), &handed), 1) << c.name;
        ASSERT_NE(handed, nullptr) << c.name;
        const plat::DevModeView view(handed, plat::DevModeLayout::kFullSize);
        const size_t total = size_t(view.Size()) + view.DriverExtra();
        ASSERT_EQ(total, application.size()) << c.name;
        // Bound to the model: an unknown default source becomes the form's.
        EXPECT_EQ(view.Short(plat::DevModeLayout::kDefaultSource), 15) << c.name;
        KDevmode k(handed, total, false);
        const ByteBuffer* source = k.GetAttribute(11);
        ASSERT_NE(source, nullptr) << c.name;
        EXPECT_EQ(source->data()[0], 15) << c.name;
        // The layout's platform settings.
        EXPECT_EQ(view.Short(plat::DevModeLayout::kDuplex), c.duplex) << c.name;
        EXPECT_EQ(view.Short(plat::DevModeLayout::kCollate), c.collate) << c.name;
        EXPECT_EQ(CorePrivateWord(handed, 24), c.layoutWord) << c.name;
        // The application's devmode is the application's.
        EXPECT_EQ(app.Short(plat::DevModeLayout::kDuplex), 1) << c.name;
        EXPECT_EQ(app.Short(plat::DevModeLayout::kDefaultSource), 999) << c.name;
        const int32_t post = c.event == docevent::kCreateDcPre ? docevent::kCreateDcPost : docevent::kResetDcPost;
        EXPECT_EQ(Send(post, sizeof(handed), &handed), 1) << c.name;
    }
}

TEST_F(DemoQueueEvents, StartDocMakesTheApplicationsSavedSettings) {
    // The saved-settings manager of an installed queue records that the
    // queue supports named settings.
    PrintDriver::SetInstallationState(m_queue, PrintDriver::kInstallCompleted);
    struct Case {
        const char* name;
        bool keptFromSavedSettings;  // attribute 6
        bool made;
    };
    for (Case c : {Case{"application's settings", false, true}, Case{"kept from them", true, false}}) {
        plat::DeletePrinterDataEx(m_queue, u"PrinterDriverData", u"NamedSettingsSupported");
        devmodetest::Devmode d = JobDevmode(Layout(0, false));
        {
            KDevmode k(d.data(), d.size(), false);
            ASSERT_TRUE(k.SetStringAttribute(2, CKString(u"WINWORD.EXE")));
            if (c.keptFromSavedSettings) {
                const uint8_t one[4] = {1, 0, 0, 0};
                ASSERT_TRUE(k.SetAttribute(6, ByteBuffer(one, sizeof one)));
            }
            ASSERT_TRUE(k.WriteAttributesToOemBlock(false));
        }
        VirtualizedPDevJobDataMgr(m_dc, m_queue, 0u)
            .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(d.data(), d.size()));
        EXPECT_EQ(Send(docevent::kStartDoc), 1) << c.name;
        uint32_t type = 0, needed = 0;
        const uint32_t rc = plat::GetPrinterDataEx(m_queue, u"PrinterDriverData", u"NamedSettingsSupported", &type,
                                                   nullptr, 0, &needed);
        EXPECT_EQ(rc != plat::ERROR_FILE_NOT_FOUND, c.made) << c.name;
    }
}

TEST_F(DemoQueueEvents, RemoteSessionCleansUpAfterGonePrintersOncePerSession) {
    const CKString base(u"Software\\Kovra\\PrinterDriver\\");
    const CKString orphan = base + u"V5.0\\Gone Printer\\PrinterPorts";
    auto plantOrphan = [&] { RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, orphan, plat::KEY_ALL_ACCESS); };
    auto orphanThere = [&] {
        RegistryKey k;
        return RegistryKey::OpenRegistryKey(k, plat::HKEY_CURRENT_USER, orphan, plat::KEY_READ);
    };
    auto lastSession = [&] {
        RegistryKey k = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, base, plat::KEY_ALL_ACCESS);
        return k.GetLongValue(CKString(u"GC_TS_Session"), -1);
    };
    // This process's session is remote when it names an SSH connection.
    const ScopedUnset client("SSH_CLIENT"), connection("SSH_CONNECTION");

    // At the console: nothing is removed.
    plantOrphan();
    EXPECT_EQ(Send(docevent::kStartDoc), 1);
    EXPECT_TRUE(orphanThere());
    EXPECT_EQ(lastSession(), -1);

    // The first document of a remote session removes it and notes the session.
    setenv("SSH_CONNECTION", "127.0.0.1 50000 127.0.0.1 22", 1);
    EXPECT_EQ(Send(docevent::kStartDoc), 1);
    EXPECT_FALSE(orphanThere());
    EXPECT_EQ(lastSession(), OperatingSystem::GetTerminalServicesSessionId());
    RegistryKey live;
    EXPECT_TRUE(RegistryKey::OpenRegistryKey(live, plat::HKEY_CURRENT_USER, base + u"V5.0", plat::KEY_READ));

    // Later documents of the same session leave things be.
    plantOrphan();
    EXPECT_EQ(Send(docevent::kStartDoc), 1);
    EXPECT_TRUE(orphanThere());
}

TEST_F(DemoQueueEvents, CreateDcPreEmptiesTheMergeCacheOnlyWithoutCapabilityCaches) {
    // What the merge cache holds was merged with the queue's capabilities:
    // when no cache holds them any more, a new device context starts the
    // merge cache afresh. The cache preparer alone makes them (the staple
    // group of this stapling model included), as after the driver's first
    // merge on the queue.
    auto dropCapabilityCaches = [&] {
        MSDeviceCapabilities events;
        events.Initialize(m_queue, false, 0, 1, false);
        events.SetPrinterEvent(3);
    };
    auto capabilityCachesReady = [&] {
        MSDeviceCapabilities probe;
        probe.Initialize(m_queue, false, 0, 1, false);
        return probe.LoadCapabilityCaches(false, false) >= 0;
    };
    enum class Prepared { Nothing, Preparer, MergeThenPreparer };
    struct Case {
        const char* name;
        Prepared prepared;
        bool capabilityCaches;
        bool mergeCacheKept;
    };
    for (Case c : {Case{"merge, then the preparer", Prepared::MergeThenPreparer, true, true},
                   Case{"the preparer alone", Prepared::Preparer, true, true},
                   Case{"no capability caches", Prepared::Nothing, false, false}}) {
        dropCapabilityCaches();
        CapabilityCachePreparer::ForgetBuild(CKString(kDemoQueue));
        devmodetest::Devmode d = JobDevmode(Layout(0, false));
        if (c.prepared == Prepared::MergeThenPreparer) {
            devmodetest::Devmode in = d, out = d;
            OEMDMPARAM param = plugintest::MergeParam(m_queue, in, out);
            ASSERT_EQ(m_ui->DevMode(OEMDM_MERGE, &param), S_OK);
        }
        if (c.prepared != Prepared::Nothing)
            Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(m_queue, nullptr);
        ASSERT_EQ(capabilityCachesReady(), c.capabilityCaches) << c.name;
        DevmodeMergeCache(m_queue).WriteDevmodeToCache(0x1234, 0x5678, d.data(), d.size());
        uint8_t* handed = nullptr;
        DOCEVENT_CREATEDCPRE pre{nullptr, kDemoQueue, d.data(), 0};
        ASSERT_EQ(Send(docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(handed), &handed), 1) << c.name;
        EXPECT_NE(handed, nullptr) << c.name;
        std::vector<uint8_t> cached;
        EXPECT_EQ(DevmodeMergeCache(m_queue).TryToGetAppIndependentMergedDevmodeFromCache(0x1234, d.size(), cached),
                  c.mergeCacheKept)
            << c.name;
        EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(handed), &handed), 1) << c.name;
    }
}

TEST_F(DemoQueueEvents, AGdiJobPrintsAndStartsTheTrackerForItsQueue) {
    // A whole job as an application and the render side run it: the job
    // asks for document tracking, which the demo device supports.
    std::vector<std::vector<CKString>> launched;
    docevents::SetTrackerLauncherForTests([&](const CKString&, const std::vector<CKString>& arguments) {
        launched.push_back(arguments);
        return true;
    });
    uint32_t jobId = 0;
    ASSERT_EQ(plat::AddJob(m_queue, &jobId, nullptr), plat::ERROR_SUCCESS);
    plat::JobInfo job;
    ASSERT_EQ(plat::GetJob(m_queue, jobId, 1, job), plat::ERROR_SUCCESS);
    job.document = u"Quarterly letter";
    ASSERT_EQ(plat::SetJob(m_queue, jobId, 1, &job, 0), plat::ERROR_SUCCESS);
    AttributeBytesRawList settings = Layout(0, false);
    settings.AddAttributeBytes(AttributeBytesFeatureId(974),
                               AttributeBytesOptionValue(AttributeBytesValueId(10302), true));
    devmodetest::Devmode application = JobDevmode(settings);
    uint8_t* handed = nullptr;
    DOCEVENT_CREATEDCPRE pre{nullptr, kDemoQueue, application.data(), 0};
    ASSERT_EQ(Send(docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(handed), &handed), 1);
    ASSERT_NE(handed, nullptr);
    const plat::DevModeView view(handed, plat::DevModeLayout::kFullSize);
    VirtualizedPDevJobDataMgr(m_dc, m_queue, 0u)
        .SetBinaryValue(vertical::item::kDocumentDevmode,
                        ByteBuffer(handed, size_t(view.Size()) + view.DriverExtra()));
    EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(handed), &handed), 1);
    DOCINFOW info{int32_t(sizeof(DOCINFOW)), u"Letter", nullptr, nullptr, 0};
    EXPECT_EQ(Send(docevent::kStartDoc, sizeof(info), &info), 1);
    // Twice: each start of the document decides on its own, on the job as
    // it is then (renamed, with an entry of another writer, in between).
    const char16_t* const documents[] = {u"Quarterly letter", u"Annual letter"};
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_EQ(plat::GetJob(m_queue, jobId, 2, job), plat::ERROR_SUCCESS);
            job.document = documents[round];
            job.parameters += u"S900=other;";
            ASSERT_EQ(plat::SetJob(m_queue, jobId, 2, &job, 0), plat::ERROR_SUCCESS);
        }
        char report[1024] = {};
        EXPECT_EQ(Send(docevent::kStartDocPost, sizeof(jobId), &jobId, sizeof report, report), 1);
        const std::string text(report);
        ASSERT_GE(text.size(), 8u) << text;
        EXPECT_EQ(text.substr(text.size() - 8), "printed\n") << text;
        ASSERT_EQ(launched.size(), size_t(round + 1));
        ASSERT_FALSE(launched.back().empty());
        const std::vector<CKString>& arguments = launched.back();
        EXPECT_EQ(arguments.front(), CKString(kDemoQueue));
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), CKString(documents[round])), arguments.end());
        // The job's key, from its submission time.
        CKString user;
        User::GetCurrentUserName(user);
        const CKString key = PrintJob().GetTuvrelPrintJobIDkey(m_queue, jobId, user);
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), key), arguments.end()) << key.ToUtf8();
        EXPECT_EQ(arguments.back(), CKString(u"127.0.0.1"));
        // The steps' client job data joined the job's own list.
        plat::JobInfo written;
        ASSERT_EQ(plat::GetJob(m_queue, jobId, 2, written), plat::ERROR_SUCCESS);
        EXPECT_EQ(written.document, documents[round]);
        EXPECT_NE(written.parameters.find(u"S31="), std::u16string::npos) << round;
        EXPECT_EQ(written.parameters.find(u"S900=other;") != std::u16string::npos, round == 1);
    }
    EXPECT_EQ(Send(docevent::kEndDoc), 1);
    EXPECT_EQ(Send(docevent::kEndDocPost), 1);
    EXPECT_EQ(Send(docevent::kDeleteDc), 1);
    docevents::SetTrackerLauncherForTests(nullptr);
}
