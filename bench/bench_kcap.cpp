// The capability-document import of a large device document: the capability
// translator's ImportFromBuffer with full population (parse, version
// information, the walk into the capabilities and the printer defaults, the
// completion of every context) against libxml2's xmlReadMemory of the same
// bytes (network off), in the same run.
//
// The document is generated from the vocabulary: every option feature with
// a supported-values capability and at least two values of its own (several
// hundred), each listed at the job level with its values, and a handful of
// collections whose supported lists name a share of them, so that the full
// population fills those contexts by copying.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "modellib/vocabulary/ValueTable.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

struct DeviceDocument {
    std::string text;
    size_t features = 0;
    size_t collections = 0;
};

std::string Name(const CKString& s) { return s.ToUtf8(); }

DeviceDocument MakeDocument()
{
    // The values of each feature, from the value table.
    std::map<int32_t, std::vector<std::string>> values;
    for (const ValueTableChunk& chunk : GetValueTableChunks())
        for (uint32_t i = 0; i < chunk.rowCount; ++i) {
            const ValueTableRow& row = chunk.rows[i];
            if (row.valueEnum == VocabularyIds::kUnspecifiedValueEnum || !row.owners)
                continue;
            for (VocabularyIds::FeatureEnum owner : row.owners->Features())
                values[owner].push_back(row.name);
        }
    std::vector<FeatureId> options;
    std::vector<FeatureId> collections;
    for (int32_t n = 3; n < 4000; ++n) {
        const auto f = static_cast<tagFeatureEnum>(n);
        if (!FeatureId::DoesFeatureIdExist(f))
            continue;
        const FeatureId feature(f);
        if (feature.GetSyntax() == AttributeValueKinds::AVTE_OPTION &&
            CapabilityId::DoesCapabilityIdExist(feature, CAPTYPE_SUPPORTED_VALUES) && values[n].size() >= 2)
            options.push_back(feature);
        else if (feature.GetSyntax() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES &&
                 CapabilityId::DoesCapabilityIdExist(feature, CAPTYPE_SUPPORTED_FEATURES) && collections.size() < 6)
            collections.push_back(feature);
    }
    DeviceDocument doc;
    doc.features = options.size();
    doc.collections = collections.size();
    std::string& s = doc.text;
    s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kcap cpss-version=\"2.07\" version=\"3.0\" "
        "xml:lang=\"en-US\">\r\n  <capabilities-attributes>\r\n";
    const auto list = [&s](const std::string& element, const std::vector<std::string>& items) {
        s += "    <" + element + " syntax=\"1setOf\">\r\n";
        for (const std::string& item : items)
            s += "      <value syntax=\"keyword\">" + item + "</value>\r\n";
        s += "    </" + element + ">\r\n";
    };
    std::vector<std::string> root;
    for (const FeatureId& f : options)
        root.push_back(Name(f.GetUniqueName()));
    for (const FeatureId& c : collections)
        root.push_back(Name(c.GetUniqueName()));
    list(Name(CapabilityId(FEATURE_KDRV_JOB, CAPTYPE_SUPPORTED_FEATURES).GetUniqueName()), root);
    for (const FeatureId& f : options) {
        std::vector<std::string> names = values[f.GetFeatureEnum()];
        if (names.size() > 12)
            names.resize(12);
        list(Name(CapabilityId(f.GetFeatureEnum(), CAPTYPE_SUPPORTED_VALUES).GetUniqueName()), names);
    }
    // Each collection supports a different eighth of the option features
    // (and the next collection), all of which the population fills in.
    for (size_t c = 0; c < collections.size(); ++c) {
        std::vector<std::string> members;
        for (size_t i = c; i < options.size(); i += 8)
            members.push_back(Name(options[i].GetUniqueName()));
        if (c + 1 < collections.size())
            members.push_back(Name(collections[c + 1].GetUniqueName()));
        list(Name(CapabilityId(collections[c].GetFeatureEnum(), CAPTYPE_SUPPORTED_FEATURES).GetUniqueName()),
             members);
    }
    s += "  </capabilities-attributes>\r\n  <printer-defaults>\r\n";
    for (size_t i = 0; i < options.size(); i += 4)
        s += "    <" + Name(options[i].GetUniqueName()) + " syntax=\"keyword\">" +
             values[options[i].GetFeatureEnum()].front() + "</" + Name(options[i].GetUniqueName()) + ">\r\n";
    s += "  </printer-defaults>\r\n</kcap>\r\n";
    return doc;
}

const DeviceDocument& Document()
{
    static const DeviceDocument doc = MakeDocument();
    return doc;
}

DataModelManager& Model()
{
    static ProductStringLoader loader;
    static std::unique_ptr<DataModelManager> model = [] {
        auto m = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr, false, false);
        std::vector<DataSource*> sources;
        m->PopulateFromSourceData(sources, false);
        return m;
    }();
    return *model;
}

bool ImportOnce(const ByteBuffer& bytes)
{
    try {
        Model().GetKcapTranslator(EKCAP_PRINTER)->ImportFromBuffer(
            bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_ACTION_REPLACE);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

bool ParseOnce(const std::string& text)
{
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    const bool ok = doc != nullptr;
    xmlFreeDoc(doc);
    return ok;
}

// Both in turn within each iteration, so that both see the same machine load.
void Interleaved(benchmark::State& state)
{
    const std::string& text = Document().text;
    const ByteBuffer bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    double ours = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!ImportOnce(bytes))
            state.SkipWithError("import failed");
        const auto t1 = std::chrono::steady_clock::now();
        if (!ParseOnce(text))
            state.SkipWithError("parse failed");
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        base += std::chrono::duration<double>(t2 - t1).count();
    }
    if (state.iterations()) {
        benchsupport::Record("kcap import", ours / double(state.iterations()), static_cast<int64_t>(state.iterations()));
        benchsupport::Record("xmlReadMemory", base / double(state.iterations()),
                             static_cast<int64_t>(state.iterations()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    xmlInitParser();
    const DeviceDocument& doc = Document();
    std::printf("device document: %zu bytes, %zu option features, %zu collections\n", doc.text.size(), doc.features,
                doc.collections);
    if (!ImportOnce(ByteBuffer(reinterpret_cast<const uint8_t*>(doc.text.data()), doc.text.size()))) {
        std::fprintf(stderr, "the generated document does not import\n");
        return 1;
    }
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // The goal: building the capabilities (settings, lists of features,
    // change reports, the completion of the contexts) costs at most ten
    // times the bare parse of the same bytes.
    benchsupport::PrintRatio("KcapTranslator::ImportFromBuffer (full population) / xmlReadMemory", "kcap import",
                             "xmlReadMemory", benchsupport::Goal::AtMost, 10.0, 0);
    return 0;
}
