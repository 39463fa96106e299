// The start-document work of a job on a printer with job accounting and
// secure print and LDAP print, every step answering from stored values (the
// remembered accounting ids within the suspend window, the stored pass code,
// the kept directory identity that never expires), against
// what a CUPS filter does with the same fields: libcups2's cupsParseOptions
// and cupsEncodeOptions2 of them plus a plat::GetJob/plat::SetJob pair.
// Two rows, each with a goal of at most 2x: a repeated start (the same job
// started again, its parameter text already the plug-in's) and a first start
// (the job's parameter text put back to what it held when it was added,
// outside the timed part, before every start, as for a new job). Then the
// pass-code store loading 100 entries, for information.

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "complugins/KDevmode.h"
#include "complugins/kovraui/documentevents/StartDocPost.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

plat::PrinterHandle g_queue = nullptr;
uint32_t g_jobId = 0;
std::u16string g_newJobParameters;  // the job's parameter text as it was added
std::vector<uint8_t> g_devmode;

AttributeBytesFeatureId F(int32_t f) { return AttributeBytesFeatureId(f); }
AttributeBytesOptionValue O(int32_t v) { return AttributeBytesOptionValue(AttributeBytesValueId(v), true); }

void SetUpQueue(const std::string& folder) {
    plat::SetSpoolerAdministratorOverride(true);
    const std::u16string s = plat::Utf8ToUtf16(folder) + u"/";
    for (const char* f : {"unidrv.dll", "unidrvui.dll", "KVRTEST.GPD"})
        std::ofstream(folder + "/" + f) << f;
    plat::DriverInfo d;
    d.name = u"Kovra Bench Driver";
    d.driverPath = s + u"unidrv.dll";
    d.configFile = s + u"unidrvui.dll";
    d.dataFile = s + u"KVRTEST.GPD";
    plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES);
    plat::PrinterInfo q;
    q.printerName = u"Bench";
    q.driverName = d.name;
    q.portName = u"LPT1:";
    plat::AddPrinter(q, &g_queue);
    plat::AddJob(g_queue, &g_jobId, nullptr);
    plat::JobInfo added;
    plat::GetJob(g_queue, g_jobId, 2, added);
    g_newJobParameters = added.parameters;

    // Accounting standard, prompt every job, ids remembered, a long suspend window.
    AttributeBytesRawList installed;
    installed.AddAttributeBytes(F(239), O(JobAccountingVerticalFeature::kSystemStandard));
    AttributeBytesRawList settings;
    settings.AddAttributeBytes(F(926), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes,
                                                               installed, true));
    settings.AddAttributeBytes(F(240), O(JobAccountingVerticalFeature::kPromptEveryJob));
    settings.AddAttributeBytes(F(241), O(JobAccountingVerticalFeature::kSaveIdsOn));
    settings.AddAttributeBytes(F(733), AttributeBytesIntegerValue(1000, true));
    settings.AddAttributeBytes(F(746), AttributeBytesBooleanValue(true, true));
    Printer printer(g_queue);
    DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(settings);
    JobAccountingVerticalFeature accounting;
    accounting.SetPrinterContext(g_queue, nullptr, nullptr);
    accounting.SaveLastUsedIds(CKString(u"alice"), CKString(u"sales"), 1, CKString(u"b1"), CKString(u"1111"),
                               CKString(u"2222"));
    accounting.SetAccountingTimeStamp(static_cast<uint32_t>(std::time(nullptr)));
    UserPreferenceVerticalFeature(0).StorePasscode(CKString(u"4711"), PasscodeRules(nullptr, g_queue));

    // A secure-print job's devmode: the core driver's 16 bytes (their size
    // where the core driver keeps it), then the plug-in's block.
    constexpr uint16_t kCore = 16;
    const uint16_t extra = static_cast<uint16_t>(kCore + KDevmode::kBlockSize);
    g_devmode.assign(plat::DevModeLayout::kFullSize + extra, 0);
    plat::DevModeView::InitializeFullSize(g_devmode.data(), extra);
    uint8_t* priv = g_devmode.data() + plat::DevModeLayout::kFullSize;
    priv[KDevmode::kUnidrvCandidateOffset] = kCore;
    KDevmode::ClearOemDevmode(priv + kCore);
    AttributeBytesRawList doc;
    doc.AddAttributeBytes(F(36), O(7891));
    // LDAP print on, the identity never expiring, and the directory's settings.
    using Ldap = LDAPPrintVerticalFeature;
    doc.AddAttributeBytes(F(Ldap::kLdapPrint), AttributeBytesBooleanValue(true, true));
    doc.AddAttributeBytes(F(Ldap::kPasswordExpiration), O(Ldap::kExpireNever));
    AttributeBytesRawList directory;
    directory.AddAttributeBytes(F(Ldap::kPrimaryHost), AttributeBytesStringValue(CKString(u"ldap.example.test"), true));
    directory.AddAttributeBytes(F(Ldap::kSearchRoot), AttributeBytesStringValue(CKString(u"dc=example,dc=test"), true));
    directory.AddAttributeBytes(F(Ldap::kLoginName), AttributeBytesStringValue(CKString(u"uid"), true));
    directory.AddAttributeBytes(F(Ldap::kEmailAddress), AttributeBytesStringValue(CKString(u"mail"), true));
    doc.AddAttributeBytes(F(Ldap::kServerCollection),
                          AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, directory, true));
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc);
    ByteBuffer state;
    PersistentAttributes(ns).GetPersistentAttributesState(state);
    KDevmode writer(g_devmode.data(), g_devmode.size(), false);
    if (!writer.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state) || !writer.WriteAttributesToOemBlock(false))
        std::fprintf(stderr, "bench_startdoc_identity: the job's settings do not fit its devmode\n");

    // The identity kept from an earlier job under these settings.
    LdapPrintSettings ldapSettings;
    if (!Ldap::ReadSettings(writer, ldapSettings))
        std::fprintf(stderr, "bench_startdoc_identity: the devmode's directory settings do not read back\n");
    Ldap identity;
    identity.SetUserName(CKString(u"alice"));
    identity.SetAuthenticated(Ldap::SettingsChecksum(ldapSettings, Ldap::AuthenticationMode(0)));
    identity.SaveIdentity();
}

// Puts the job's parameter text back to what it held when it was added.
void ResetJobParameters() {
    plat::JobInfo info;
    plat::GetJob(g_queue, g_jobId, 2, info);
    info.parameters = g_newJobParameters;
    plat::SetJob(g_queue, g_jobId, 2, &info, 0);
}

// A repeated start (firstStart false) or a first start on the job
// (firstStart true: its parameter text put back before each, untimed).
void StartDocument(benchmark::State& state, bool firstStart) {
    HDC dc = plat::CreateDCW(u"Bench");
    auto store = coredriver::JobDataStore::AttachTo(dc);
    KDevmode devmode(g_devmode.data(), g_devmode.size(), false);
    const auto run = [&] {
        StartDocumentJob job;
        job.printer = g_queue;
        job.deviceContext = dc;
        job.jobId = g_jobId;
        job.interactive = true;
        job.devmode = &devmode;
        PluginStartDocumentSteps steps;
        return StartDocumentRunner().Run(job, steps);
    };
    // Every step answers, LDAP print among them, or the figure means nothing.
    ResetJobParameters();
    const StartDocumentRunner::Result first = run();
    const bool ldapAnswered =
        std::any_of(first.steps.begin(), first.steps.end(),
                    [](const auto& step) { return std::string(step.first) == "LDAP print" && step.second; });
    if (first.outcome != StartDocumentRunner::Outcome::kPrinted || !ldapAnswered) {
        state.SkipWithError(first.refusedBy ? first.refusedBy : "LDAP print did not answer");
        plat::DeleteDC(dc);
        return;
    }
    if (!firstStart) {
        benchsupport::Time(state, "start-document work from stored values (repeated start)", [&] {
            const auto result = run();
            benchmark::DoNotOptimize(result.outcome);
        });
    } else {
        // The job's text must change at its first start, or this row is the
        // repeated one.
        plat::JobInfo written;
        plat::GetJob(g_queue, g_jobId, 2, written);
        if (written.parameters == g_newJobParameters) {
            state.SkipWithError("the start left the job's parameter text as it was");
            plat::DeleteDC(dc);
            return;
        }
        std::chrono::steady_clock::duration timed{};
        for (auto _ : state) {
            ResetJobParameters();
            const auto begin = std::chrono::steady_clock::now();
            const auto result = run();
            timed += std::chrono::steady_clock::now() - begin;
            benchmark::DoNotOptimize(result.outcome);
        }
        if (state.iterations())
            benchsupport::Record("start-document work from stored values (first start)",
                                 std::chrono::duration<double>(timed).count() / double(state.iterations()),
                                 static_cast<int64_t>(state.iterations()));
    }
    plat::DeleteDC(dc);
}

void BM_StartDocument(benchmark::State& state) { StartDocument(state, false); }
void BM_FirstStartDocument(benchmark::State& state) { StartDocument(state, true); }

void BM_CupsOptions(benchmark::State& state) {
    const char* text = "job-account-id=sales job-accounting-user-id=alice job-billing-id=b1 "
                       "job-accounting-user-passcode=1111 job-billing-passcode=2222 job-account-type=1 "
                       "job-password=4711 job-originating-host-name=bench job-originating-domain=example.com "
                       "job-originating-user-domain=example.com";
    benchsupport::Time(state, "cupsParseOptions + cupsEncodeOptions2 + GetJob/SetJob", [&] {
        cups_option_t* options = nullptr;
        const int count = cupsParseOptions(text, 0, &options);
        ipp_t* request = ippNew();
        cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
        plat::JobInfo info;
        plat::GetJob(g_queue, g_jobId, 2, info);
        info.parameters = u"S13=alice;S14=sales;S25=b1;L15=1;S26=1111;S27=2222;S30=4711;";
        plat::SetJob(g_queue, g_jobId, 2, &info, 0);
        ippDelete(request);
        cupsFreeOptions(count, options);
    });
}

void BM_PasscodeLoad(benchmark::State& state) {
    std::vector<PasscodeRecord> entries;
    for (int i = 1; i <= 100; ++i)
        entries.push_back({i, CKString(u"Entry"), DataEncrypter::EncryptString(CKString(u"123456"))});
    User(CKString(u"PrinterDriver"))
        .StoreUserDataBytesInRegistry(CKString(u"UserPreferenceVerticalFeature"), CKString(u"PasscodeDatabase"), false,
                                      PasscodeDatabase::EncodeEntries(entries), true);
    benchsupport::Time(state, "pass-code store load, 100 entries", [&] {
        PasscodeDatabase store(nullptr, g_queue);
        benchmark::DoNotOptimize(store.GetEntries().size());
    });
}

}  // namespace

int main(int argc, char** argv) {
    plat::ScopedKovraRoot root;
    const std::string staging = root.Path() + "/staging";
    std::filesystem::create_directories(staging);
    SetUpQueue(staging);
    benchmark::RegisterBenchmark("BM_StartDocument", BM_StartDocument);
    benchmark::RegisterBenchmark("BM_FirstStartDocument", BM_FirstStartDocument);
    benchmark::RegisterBenchmark("BM_CupsOptions", BM_CupsOptions);
    benchmark::RegisterBenchmark("BM_PasscodeLoad", BM_PasscodeLoad);
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    benchsupport::PrintRatio("start-document work from stored values (repeated start)",
                             "cupsParseOptions + cupsEncodeOptions2 + GetJob/SetJob", 1, 2.0);
    benchsupport::PrintRatio("start-document work from stored values (first start)",
                             "cupsParseOptions + cupsEncodeOptions2 + GetJob/SetJob", 1, 2.0);
    benchsupport::PrintRatio("pass-code store load, 100 entries",
                             "cupsParseOptions + cupsEncodeOptions2 + GetJob/SetJob", 1, 0);
    plat::ClosePrinter(g_queue);
    return 0;
}
