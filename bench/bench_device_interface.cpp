// The device interface's integration and the finisher database, each
// against a library doing the comparable work in the same run:
// - IntegrateSourceData (the driver features with their options and
//   defaults, the 36 common rules, the common rule sets) on a populated
//   model, against libcups2 ppdOpenFile + ppdMarkDefaults on a PPD with as
//   many options as the integration adds features. Goal: at most 0.25.
// - The finisher database built from the built-in document, against
//   libxml2 parsing the same document alone. Goal: at most 1.5.
// - Construction on a queue of a demo product beside a loopback simulator
//   of its device (detection, product data, validity, the readers in the
//   modes of bidi 2), against net-snmp reading the same two objects
//   (sysObjectID, then the four identification objects in one request)
//   with snmp_sess_synch_response. Goal: at most 1.5.
// libcups2 and libxml2 are opened at run time; without one its anchor is
// skipped. Medians of the repetitions.

#include <dlfcn.h>
#include <unistd.h>


#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_netsnmp.h"
#include "bench/bench_support.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/FinisherDatabase.h"
#include "netio/common/NetioPorts.h"
// Defined ahead of the include so that the header sees this value. The agent in this file gets its
// records as inline text, so the path is not meant to exist.
#define KOVRA_SNMP_TEST_DATA "/nonexistent"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/paths/Paths.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataDemo.h"

using benchsupport::Keep;
using benchsupport::KeptMedian;

namespace {

// Each goal is an upper limit for our median divided by the anchor's, so smaller is better. With
// 0.25, an anchor of 400 us allows our side 100 us.
constexpr double kIntegrationGoal = 0.25;
constexpr double kFinisherGoal = 1.5;
constexpr double kConstructionGoal = 1.5;
// The features the integration adds or sets (driver, identity, job
// identification, company, admin defaults): the PPD gets as many options.
constexpr int kIntegratedFeatures = 24;

// Only IntegrateSourceData and the clearing of the recorded rules are timed; building and
// populating the model happen before the clock starts. The model is not rebuilt between
// iterations, so every iteration after the first integrates into a model that has already been
// through it.
void BM_IntegrateSourceData(benchmark::State& state)
{
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    // The factory is a global setting. It is swapped before the model is built and put back only
    // after the inner scope has destroyed the model, so the model never lives under another
    // factory.
    const DataModelConstraintEngineFactory previous = SetDataModelConstraintEngineFactory(&sat::MakeRecordingEngine);
    {
        DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
        // No address, no queue handle and no product data are passed here, unlike in the
        // construction benchmark below, which supplies all three.
        DeviceInterface di(CKString(u"B"), CKString(), nullptr, 0, 2, nullptr, nullptr, CKString(u"public"),
                           CKString(u"private"), false);
        std::vector<DataSource*> sources{&di};
        model.PopulateFromSourceData(sources, false);
        const double seconds = benchsupport::SecondsPerIteration(state, [&] {
            // Without this the list of recorded rules would carry over from one iteration to the
            // next, and later iterations would append to an ever longer list.
            sat::RecordedRules().clear();
            di.IntegrateSourceData(model);
        });
        Keep(state, "integrate_source_data", seconds);
    }
    sat::RecordedRules().clear();
    SetDataModelConstraintEngineFactory(previous);
}
BENCHMARK(BM_IntegrateSourceData)->Repetitions(5)->ReportAggregatesOnly(true);

// The entry points are looked up by name, with the PPD handle passed around as an opaque void*.
// Members are initialised in the order of declaration, so library has to stay first: the pointers
// below it read it. If the library does not open, all three stay null and Usable() is false.
struct Cups {
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    void* (*ppdOpenFile)(const char*) =
        library ? reinterpret_cast<void* (*)(const char*)>(dlsym(library, "ppdOpenFile")) : nullptr;
    void (*ppdMarkDefaults)(void*) =
        library ? reinterpret_cast<void (*)(void*)>(dlsym(library, "ppdMarkDefaults")) : nullptr;
    void (*ppdClose)(void*) = library ? reinterpret_cast<void (*)(void*)>(dlsym(library, "ppdClose")) : nullptr;
    bool Usable() const { return ppdOpenFile && ppdMarkDefaults && ppdClose; }
};

// Returns the path of the temporary file, which the caller has to unlink. Each option offers the
// choices A, B and C with A as default.
std::string WritePpd()
{
    std::ostringstream out;
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
           "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*NickName: \"Bench\"\n*ShortNickName: \"Bench\"\n"
           "*PSVersion: \"(3010.000) 0\"\n";
    for (int i = 0; i < kIntegratedFeatures; ++i) {
        out << "*OpenUI *Opt" << i << "/Option " << i << ": PickOne\n*DefaultOpt" << i << ": A\n";
        for (const char* c : {"A", "B", "C"})
            out << "*Opt" << i << " " << c << "/" << c << ": \"\"\n";
        out << "*CloseUI: *Opt" << i << "\n";
    }
    // Links each option to the next, wrapping at the end: i = 23 pairs Opt23 B with Opt0 C. From i
    // = 24 on the pairs start over, so the last 12 lines repeat the first 12. Since all defaults
    // are A, marking the defaults meets no B and C conflict.
    for (int i = 0; i < 36; ++i)
        out << "*UIConstraints: *Opt" << (i % kIntegratedFeatures) << " B *Opt" << ((i + 1) % kIntegratedFeatures)
            << " C\n";
    return benchsupport::WriteTempFile(out.str(), "/tmp/bench-di-XXXXXX");
}

void BM_PpdOpenAndMarkDefaults(benchmark::State& state)
{
    // Static, so the library is opened in the first run and the cost of loading it stays out of
    // the timed part.
    static Cups cups;
    const std::string path = WritePpd();
    if (!cups.Usable() || path.empty()) {
        state.SkipWithError("libcups2 or the PPD is not available");
        return;
    }
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        void* ppd = cups.ppdOpenFile(path.c_str());
        cups.ppdMarkDefaults(ppd);
        cups.ppdClose(ppd);
    });
    // The file has to stay until here because each iteration opens it anew.
    unlink(path.c_str());
    Keep(state, "ppd_open_mark_defaults", seconds);
}
BENCHMARK(BM_PpdOpenAndMarkDefaults)->Repetitions(5)->ReportAggregatesOnly(true);

// The database is created and destroyed inside the timed body, so each iteration parses into an
// empty one. The length is taken beforehand, as in the libxml2 run, so neither side pays for
// strlen.
void BM_FinisherDatabase(benchmark::State& state)
{
    const char* document = FinisherDatabase::GetBuiltInDocument();
    const size_t length = std::strlen(document);
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        FinisherDatabase db;
        db.ParseandBuildFinisherDBEntries(document, length);
        // Using the count as a result keeps the compiler from dropping the work that leads to it.
        benchmark::DoNotOptimize(db.getFinisherCount());
    });
    Keep(state, "finisher_database", seconds);
}
BENCHMARK(BM_FinisherDatabase)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Libxml2Parse(benchmark::State& state)
{
    static void* library = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    using Read = void* (*)(const char*, int, const char*, const char*, int);
    using Free = void (*)(void*);
    const Read readMemory = library ? reinterpret_cast<Read>(dlsym(library, "xmlReadMemory")) : nullptr;
    const Free freeDoc = library ? reinterpret_cast<Free>(dlsym(library, "xmlFreeDoc")) : nullptr;
    if (!readMemory || !freeDoc) {
        state.SkipWithError("libxml2 is not available");
        return;
    }
    const char* document = FinisherDatabase::GetBuiltInDocument();
    const int length = int(std::strlen(document));
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        // The document is freed within the same iteration, so the anchor's time covers building
        // and releasing the tree, as ours covers building and destroying the database.
        void* doc = readMemory(document, length, "finisher.xml", nullptr, 0x800 /* XML_PARSE_NONET */);
        freeDoc(doc);
    });
    Keep(state, "libxml2_parse", seconds);
}
BENCHMARK(BM_Libxml2Parse)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- construction

constexpr const char* kAgentAddress = "127.0.0.72";

snmppeers::SnmpsimAgent& Agent()
{
    // Started on the first call and shared by the construction benchmark and its anchor, so both
    // talk to the same simulator. Each record reads "OID|tag|value", where tag 6 is an object
    // identifier and tag 4 an octet string. The records are filed under the community "public",
    // which the DeviceInterface below is given too.
    static snmppeers::SnmpsimAgent agent(
        kAgentAddress, {{"public", "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.53900.1.7055\n"
                                   "1.3.6.1.2.1.1.4.0|4|ops\n1.3.6.1.2.1.1.5.0|4|front-desk\n"
                                   "1.3.6.1.2.1.1.6.0|4|Hall\n1.3.6.1.2.1.25.3.2.1.3.1|4|Kovra Demo 7055\n"}});
    return agent;
}

// A queue of our driver with the product data of the family D demo model.
plat::PrinterHandle MakeDemoQueue()
{
    // The order matters: the directory and driver files come first, then the driver, then the
    // queue that names the driver, and last the product data tied to the queue's handle. A null
    // result makes the benchmark skip itself.
    std::u16string folder;
    plat::GetPrinterDriverDirectory(u"", u"", 1, folder);
    std::string linux;
    plat::MapWindowsPath(folder + u"\\3", linux);
    plat::EnsureDirectory(linux, 0755);
    // Opening the temporary stream creates the file, and it is closed again at the end of the
    // statement, leaving it empty.
    for (const char* f : {"kdm01uvl.gpd", "kvrdrv.dll", "uiplug.dll", "modellib.dll"})
        std::ofstream(linux + "/" + f) << "";
    plat::SetSpoolerAdministratorOverride(true);
    plat::DriverInfo driver;
    driver.name = u"Kovra Demo Driver";
    driver.environment = plat::kEnvironmentX64;
    driver.driverPath = u"kvrdrv.dll";
    driver.dataFile = u"kdm01uvl.gpd";
    driver.configFile = u"uiplug.dll";
    driver.dependentFiles = {u"modellib.dll"};
    plat::AddPrinterDriverEx(u"", 3, driver, 0);
    plat::PrinterInfo info;
    info.printerName = u"Bench Device";
    info.portName = u"LPT1:";
    info.driverName = driver.name;
    plat::PrinterHandle queue = nullptr;
    plat::AddPrinter(info, &queue);
    if (!ProductDataDemo::InstallDemoProductDataForQueue(queue, CKString(u"Kovra Demo 7055")))
        return nullptr;
    return queue;
}

void BM_DeviceInterfaceConstruction(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the product data that was read from the
    // queue created under it.
    plat::ScopedKovraRoot root;
    const plat::PrinterHandle queue = MakeDemoQueue();
    if (queue == nullptr || Agent().Port() == 0) {
        state.SkipWithError("the demo queue or the simulator is not available");
        return;
    }
    // Has to be set before the first construction, because DeviceInterface is given an address but
    // no port. It is set back to 0 after the timed part so that later benchmarks do not inherit
    // it.
    NetioPorts::SetSnmpPortOverride(Agent().Port());
    ProductData product(queue, CKString(), ProductData::eModelTypeQueueModelId);
    bool valid = true;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        DeviceInterface di(CKString(u"Bench Device"), CKString::FromUtf8(kAgentAddress), queue, 2, 2, &product,
                           nullptr, CKString(u"public"), CKString(u"private"), false);
        // One failed identification in any iteration is enough to mark the whole run as an error.
        valid = valid && di.IsValid();
    });
    NetioPorts::SetSnmpPortOverride(0);
    if (!valid)
        state.SkipWithError("the device was not identified");
    Keep(state, "device_interface_construction", seconds);
}
// Real time is used because much of the work is waiting for answers from the simulator, which CPU
// time would not show.
BENCHMARK(BM_DeviceInterfaceConstruction)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Sends all names in a single GET and reports whether an answer without an error status came back.
// The request PDU passes to net-snmp with the call, while the response belongs to this function
// and is freed here.
bool SynchGet(void* session, const std::vector<const char*>& names)
{
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (const char* text : names) {
        oid name[MAX_OID_LEN];
        // read_objid takes the capacity through this variable and returns the number of arcs in
        // it, so it has to be reset for every name.
        size_t length = MAX_OID_LEN;
        read_objid(text, name, &length);
        snmp_add_null_var(pdu, name, length);
    }
    netsnmp_pdu* response = nullptr;
    const int status = snmp_sess_synch_response(session, pdu, &response);
    const bool ok = status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR;
    if (response)
        snmp_free_pdu(response);
    return ok;
}

void BM_NetSnmpIdentification(benchmark::State& state)
{
    const std::string peer = std::string("udp:") + kAgentAddress + ":" + std::to_string(Agent().Port());
    bool ok = true;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        void* session = benchsupport::OpenNetSnmpSession(peer);
        // The && chain stops at the first failure, and once ok is false later iterations send
        // nothing; the run is then reported as an error.
        ok = ok && session && SynchGet(session, {".1.3.6.1.2.1.1.2.0"}) &&
             SynchGet(session, {".1.3.6.1.2.1.1.5.0", ".1.3.6.1.2.1.25.3.2.1.3.1", ".1.3.6.1.2.1.1.6.0",
                                ".1.3.6.1.2.1.1.4.0"});
        if (session)
            snmp_sess_close(session);
    });
    if (!ok)
        state.SkipWithError("net-snmp reads failed");
    Keep(state, "net_snmp_identification", seconds);
}
BENCHMARK(BM_NetSnmpIdentification)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The net-snmp library has to be initialised before a benchmark opens a session.
    init_snmp("kovra-bench");
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const auto verdict = [](const char* ours, const char* anchor, double goal) {
        const double a = KeptMedian(ours), b = KeptMedian(anchor);
        // Prints nothing unless both medians are positive, which also keeps the division away from
        // zero. The medians are in seconds and are shown in nanoseconds.
        if (a > 0 && b > 0)
            benchsupport::PrintVerdict(std::string(ours) + " / " + anchor, a / b, a * 1e9, b * 1e9, 0,
                                       benchsupport::Goal::AtMost, goal);
    };
    verdict("integrate_source_data", "ppd_open_mark_defaults", kIntegrationGoal);
    verdict("finisher_database", "libxml2_parse", kFinisherGoal);
    verdict("device_interface_construction", "net_snmp_identification", kConstructionGoal);
    return 0;
}
