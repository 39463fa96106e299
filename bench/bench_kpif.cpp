// The XML job ticket against libxml2 on the same bytes:
//   (a) ImportFromBuffer of a ticket of about 50 KB into a data model's
//       current settings, against xmlReadMemory plus a walk over every node
//       of the tree (the least any reader of the ticket does); goal <= 3.
//   (b) ExportToBuffer of the imported settings as PJL comment lines (the
//       form inside print jobs), against xmlDocDumpMemory of the tree that
//       libxml2 parsed from the same document (an equal tree serialised);
//       goal <= 3: the export builds the tree from the settings (element
//       grammar, entry order, categories) as well as writing it.
// Both sides of each pair run in turn inside one iteration, so that both see
// the same machine load; the ratio lines come from the medians.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

class TicketDevice : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (tagFeatureEnum f : {FEATURE_COPIES, FEATURE_SIDES, FEATURE_JOB_NAME, FEATURE_COLOR_EFFECTS_TYPE,
                                 FEATURE_MEDIA_COL, FEATURE_PAGE_RANGES, FEATURE_FINISHINGS})
            root.emplace_back(f);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_COL)),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE)}, true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// A laid-out ticket of about 50 KB: the demo attributes and a long list of
// page ranges.
std::string MakeTicket()
{
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE kpif SYSTEM \"kpif-v02076.dtd\">\r\n"
        "<kpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">\r\n"
        "\t<job-template-attributes>\r\n"
        "\t\t<color-effects-type syntax=\"keyword\">monochrome-grayscale</color-effects-type>\r\n"
        "\t\t<copies syntax=\"integer\">2</copies>\r\n"
        "\t\t<media-col syntax=\"collection\">\r\n"
        "\t\t\t<media-type syntax=\"keyword\">stationery</media-type>\r\n"
        "\t\t</media-col>\r\n"
        "\t\t<page-ranges syntax=\"1setOf\">\r\n";
    for (int i = 0; s.size() < 50 * 1024 - 400; ++i)
        s += "\t\t\t<value syntax=\"rangeOfInteger\">\r\n\t\t\t\t<lower-bound syntax=\"integer\">" +
             std::to_string(2 * i + 1) + "</lower-bound>\r\n\t\t\t\t<upper-bound syntax=\"integer\">" +
             std::to_string(2 * i + 2) + "</upper-bound>\r\n\t\t\t</value>\r\n";
    s += "\t\t</page-ranges>\r\n"
         "\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>\r\n"
         "\t</job-template-attributes>\r\n"
         "\t<kpif-operation-attributes>\r\n"
         "\t\t<job-name syntax=\"name\" xml:space=\"preserve\">Quarterly report</job-name>\r\n"
         "\t</kpif-operation-attributes>\r\n"
         "</kpif>";
    return s;
}

const std::string& Ticket()
{
    static const std::string ticket = MakeTicket();
    return ticket;
}

struct Model {
    ProductStringLoader loader;
    TicketDevice device;
    DataModelManager manager{DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false};
    Model()
    {
        std::vector<DataSource*> sources{&device};
        manager.PopulateFromSourceData(sources, false);
    }
    std::unique_ptr<KpifTranslator> Translator()
    {
        return manager.GetFeatureServices().GetKpifTranslator(FPE_KPIF_FILE_FEATURES);
    }
};

Model& TheModel()
{
    static Model model;
    return model;
}

size_t Walk(xmlNodePtr node)
{
    size_t n = 0;
    for (xmlNodePtr c = node; c; c = c->next) {
        ++n;
        for (xmlAttrPtr a = c->properties; a; a = a->next)
            n += a->children && a->children->content ? 1 : 0;
        if (c->content)
            n += xmlStrlen(c->content) > 0 ? 1 : 0;
        n += Walk(c->children);
    }
    return n;
}

void Record(const char* name, double seconds, benchmark::State& state)
{
    if (state.iterations())
        benchsupport::Record(name, seconds / double(state.iterations()), static_cast<int64_t>(state.iterations()));
}

void Import(benchmark::State& state)
{
    Model& model = TheModel();
    const ByteBuffer bytes(reinterpret_cast<const uint8_t*>(Ticket().data()), Ticket().size());
    double ours = 0, base = 0;
    for (auto _ : state) {
        // One translator a ticket, as the callers make them; its making
        // (filter, client-default capabilities) is not part of the import.
        const std::unique_ptr<KpifTranslator> translator = model.Translator();
        const auto t0 = std::chrono::steady_clock::now();
        translator->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                     AttributeTranslator::E_ACTION_REPLACE);
        const auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadMemory(Ticket().data(), int(Ticket().size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        base += std::chrono::duration<double>(t2 - t1).count();
    }
    Record("import", ours, state);
    Record("libxml2 read and walk", base, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Ticket().size()));
}

void Export(benchmark::State& state)
{
    Model& model = TheModel();
    const ByteBuffer bytes(reinterpret_cast<const uint8_t*>(Ticket().data()), Ticket().size());
    model.Translator()->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
    ByteBuffer raw;
    model.Translator()->ExportToBuffer(raw, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    xmlDocPtr tree =
        xmlReadMemory(reinterpret_cast<const char*>(raw.data()), int(raw.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!tree) {
        state.SkipWithError("the export does not parse");
        return;
    }
    double ours = 0, base = 0;
    size_t size = 0;
    for (auto _ : state) {
        const std::unique_ptr<KpifTranslator> translator = model.Translator();
        const auto t0 = std::chrono::steady_clock::now();
        ByteBuffer out;
        translator->ExportToBuffer(out, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT,
                                           true);
        size = out.size();
        const auto t1 = std::chrono::steady_clock::now();
        xmlChar* text = nullptr;
        int length = 0;
        xmlDocDumpMemory(tree, &text, &length);
        benchmark::DoNotOptimize(length);
        xmlFree(text);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        base += std::chrono::duration<double>(t2 - t1).count();
    }
    xmlFreeDoc(tree);
    Record("export", ours, state);
    Record("libxml2 dump", base, state);
    state.counters["bytes"] = double(size);
}

BENCHMARK(Import)->Unit(benchmark::kMicrosecond);
BENCHMARK(Export)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    xmlInitParser();
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    std::printf("ticket: %zu bytes\n", Ticket().size());
    benchsupport::PrintRatio("KpifTranslator::ImportFromBuffer / xmlReadMemory + walk", "import",
                             "libxml2 read and walk", benchsupport::Goal::AtMost, 3.0, 0);
    benchsupport::PrintRatio("KpifTranslator::ExportToBuffer (PJL) / xmlDocDumpMemory", "export", "libxml2 dump",
                             benchsupport::Goal::AtMost, 3.0, 0);
    return 0;
}
