// The LAN fax at print time and in the model, against their anchors in the
// same run:
// - cutting the cover-sheet page out of a 4 MB printed PostScript file
//   (coversheet::ExtractPage) against memcpy of the same bytes; goal: at
//   most 3x;
// - building the data model of a fax-capable printer (the fax capabilities
//   and rules included) against libcups2 opening, marking and checking a
//   generated PPD of as many options and constraints; goal: at most 1x. The
//   share of the fax step (the same model without the fax feature) is
//   printed for information, and so is the share in it of one write to the
//   printer's per-user cache in the registry (every fax build stores the
//   personal phone-book path there once, as a value change of the model).

#include <cups/ppd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "complugins/lanfax/CoverSheetPage.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "complugins/tests/RecordingRules.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/DataCache.h"

namespace {

using vertical::Path;

std::string g_printed;
std::string g_ppd;
size_t g_options = 0;
size_t g_rules = 0;

void MakePrintedFile() {
    g_printed = "%!PS-Adobe-3.0\r%%BeginProlog\r";
    while (g_printed.size() < (4u << 20))
        g_printed += " 1200 3400 kM 1210 3400 kL 1215 3410 1220 3420 1230 3430 -xc kC\n";
    g_printed += "%%EnDKvRLaNfAx\r%%EOF\r";
}

// A fax-capable device: job types with fax and the print features the fax
// rules force.
class Device : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        const std::vector<std::pair<int, std::vector<int>>> features = {
            {36, {7890, 7894}}, {231, {7362, 7363}}, {8, {5020, 5023}},    {470, {5020, 5023}}, {147, {6360, 6361}},
            {52, {5470, 5001}}, {311, {8010, 8011}}, {46, {5420, 5421}},   {6, {5410, 5411}},   {706, {9585, 9586}},
            {9, {5971, 5970}},  {139, {6380}},       {115, {5971}},        {150, {7061}},       {193, {7165}}};
        std::vector<FeatureId> root = {vertical::Feature(332)};
        for (const auto& [f, values] : features)
            root.push_back(vertical::Feature(f));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddListOfFeaturesSupportedCapability(Path({332}), {vertical::Feature(348)}, true);
        caps.AddOptionsCapability(Path({332, 348}), {vertical::Value(8110), vertical::Value(8111)}, false);
        for (const auto& [f, values] : features) {
            std::vector<ValueId> ids;
            for (int v : values)
                ids.push_back(vertical::Value(v));
            caps.AddOptionsCapability(Path({f}), ids, false);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Fixture {
    plat::ScopedKovraRoot root;
    plat::PrinterHandle queue = nullptr;
    ProductStringLoader loader;
    Device device;
};
Fixture* g_fixture = nullptr;

LanFaxVerticalFeature::ProductFacts Facts() {
    LanFaxVerticalFeature::ProductFacts f;
    f.controllerFamily = LanFaxVerticalFeature::kFamilyWintrell;
    f.productId = CKString(u"PT99");
    f.pdlFlags = 0x280;
    return f;
}

void BuildModel(bool withFax) {
    LanFaxVerticalFeature fax;
    fax.SetPrinterContext(g_fixture->queue, nullptr, true, false);
    fax.SetProductFacts(Facts());
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), g_fixture->loader, nullptr, false, false);
    std::vector<DataSource*> sources{&g_fixture->device};
    if (withFax)
        sources.push_back(&fax);
    model.PopulateFromSourceData(sources, false);
    benchmark::DoNotOptimize(&model);
}

// The model's size: its features with capabilities and the fax rules.
void MeasureModel() {
    LanFaxVerticalFeature fax;
    fax.SetPrinterContext(g_fixture->queue, nullptr, true, false);
    fax.SetProductFacts(Facts());
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), g_fixture->loader, nullptr, false, false);
    std::vector<DataSource*> sources{&g_fixture->device, &fax};
    model.PopulateFromSourceData(sources, false);
    // A PPD option per feature of the model that offers values, at the
    // top or in the fax collections.
    g_options = 0;
    for (int f = 1; f < 12000; ++f)
        for (const FeatureIdWithContext& path :
             {Path({f}), Path({332, f}), Path({332, 363, f}), Path({363, f})}) {
            std::vector<ValueId> values;
            try {
                if (model.GetCapabilitiesIntegrator().GetOptions(path, values) && !values.empty()) {
                    ++g_options;
                    break;
                }
            } catch (const KovraException&) {
                break;  // not a feature of the vocabulary
            }
        }
    LanFaxVerticalFeature rules;
    rules.SetPrinterContext(g_fixture->queue, nullptr, true, false);
    rules.SetProductFacts(Facts());
    complugintest::RecordingRules recording(model);
    rules.IntegrateSourceData(recording);
    rules.AddFaxConstraints();
    g_rules = recording.recorder.Entries().size();
}

std::string MakePpd() {
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                       "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FAX.PPD\"\n*Manufacturer: \"Bench\"\n"
                       "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
                       "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n"
                       "*CloseUI: *PageSize\n";
    for (size_t f = 0; f < g_options; ++f) {
        const std::string name = "Opt" + std::to_string(f);
        text += "*OpenUI *" + name + "/" + name + ": PickOne\n*Default" + name + ": V0\n";
        for (int v = 0; v < 3; ++v)
            text += "*" + name + " V" + std::to_string(v) + "/V" + std::to_string(v) + ": \"\"\n";
        text += "*CloseUI: *" + name + "\n";
    }
    for (size_t r = 0; r < g_rules; ++r)
        text += "*UIConstraints: *Opt" + std::to_string(r % g_options) + " V1 *Opt" +
                std::to_string((r * 7 + 1) % g_options) + " V2\n";
    return benchsupport::WriteTempFile(text, "/tmp/kovra-bench-fax-XXXXXX");
}

void BM_ExtractPage(benchmark::State& state) {
    ByteBuffer out;
    benchsupport::Time(state, "cover-sheet page cut out of 4 MB", [&] {
        coversheet::ExtractPage(reinterpret_cast<const uint8_t*>(g_printed.data()), g_printed.size(), 0x200, nullptr,
                                0, 7170, 7201, out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<char> copy(g_printed.size());
    benchsupport::Time(state, "memcpy of 4 MB", [&] {
        std::memcpy(copy.data(), g_printed.data(), g_printed.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
}

void BM_ModelWithFax(benchmark::State& state) {
    benchsupport::Time(state, "fax model build", [] { BuildModel(true); });
}

void BM_ModelWithoutFax(benchmark::State& state) {
    benchsupport::Time(state, "model build without the fax step", [] { BuildModel(false); });
}

// One write of a text to the bench printer's per-printer fax cache (a value
// of its own, beside the phone-book path): the store commit a fax build pays.
void BM_CacheWrite(benchmark::State& state) {
    const CKString printer(u"Bench Fax");
    const CKString text(u"C:\\Users\\bench\\Documents\\default.kpb");
    benchsupport::Time(state, "one text written to the printer's fax cache", [&] {
        DataCache cache(printer, LanFaxVerticalFeature::PreferencesKeyFor(printer), 0xFFFFFFFFu, true);
        benchmark::DoNotOptimize(cache.SetCachedValue(CKString(u"KvrBenchPhase"), text));
    });
}

void BM_Ppd(benchmark::State& state) {
    benchsupport::Time(state, "libcups2 ppdOpenFile, ppdMarkDefaults, ppdConflicts", [] {
        ppd_file_t* ppd = ppdOpenFile(g_ppd.c_str());
        ppdMarkDefaults(ppd);
        benchmark::DoNotOptimize(ppdConflicts(ppd));
        ppdClose(ppd);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Fixture fixture;
    g_fixture = &fixture;
    plat::SetSpoolerAdministratorOverride(true);
    plat::DriverInfo d;
    d.name = u"Kovra Bench Fax";
    d.driverPath = u"unidrv.dll";
    d.configFile = u"unidrvui.dll";
    d.dataFile = u"KVR.GPD";
    plat::AddPrinterDriverEx(u"", 3, d, 0);
    plat::PrinterInfo q;
    q.printerName = u"Bench Fax";
    q.driverName = d.name;
    q.portName = u"LPT1:";
    plat::AddPrinter(q, &fixture.queue);
    MakePrintedFile();
    MeasureModel();
    g_ppd = MakePpd();
    benchmark::RegisterBenchmark("BM_ExtractPage", BM_ExtractPage);
    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy);
    benchmark::RegisterBenchmark("BM_ModelWithFax", BM_ModelWithFax);
    benchmark::RegisterBenchmark("BM_ModelWithoutFax", BM_ModelWithoutFax);
    benchmark::RegisterBenchmark("BM_CacheWrite", BM_CacheWrite);
    benchmark::RegisterBenchmark("BM_Ppd", BM_Ppd);
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    std::printf("model: %zu features with capabilities, %zu fax rules; PPD of as many options and constraints\n",
                g_options, g_rules);
    benchsupport::PrintRatio("cover-sheet page cut out of 4 MB", "memcpy of 4 MB", 1, 3.0);
    benchsupport::PrintRatio("fax model build", "libcups2 ppdOpenFile, ppdMarkDefaults, ppdConflicts", 1, 1.0);
    const double with = benchsupport::Median("fax model build"), without = benchsupport::Median("model build without the fax step");
    if (with > 0)
        std::printf("share of the fax step in the model build: %.0f%%\n", 100.0 * (with - without) / with);
    const double write = benchsupport::Median("one text written to the printer's fax cache");
    if (with > without && write > 0)
        std::printf("share of one printer-cache write in the fax step: %.0f%%\n", 100.0 * write / (with - without));
    std::remove(g_ppd.c_str());
    return 0;
}
