// The print-ticket provider of the demo queue, in one run:
// - a print ticket into a devmode on a warm data model with the devmode cache
//   off, against libcups parsing and marking the same settings on a PPD that
//   has them (goal <= 10x);
// - a devmode into a print ticket answered from the cache, against the same
//   anchor (goal <= 5x);
// - the print capabilities with the capabilities cache off, against libxml2
//   building the same document and writing it out (goal <= 4x);
// - the print capabilities from the cache, against libxml2 reading the
//   document's text (goal <= 2x).

#include <cups/cups.h>
#include <cups/ppd.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_demo_queue.h"
#include "bench/bench_cups_options.h"
#include "bench/bench_support.h"
#include "complugins/ptpcprovider/KovraPtProvider.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "platform/spooler/Spooler.h"

namespace {

constexpr char16_t kQueue[] = u"Kovra Demo Printer";

// The settings of the ticket, and the same number of options for libcups.
const std::string kTicket =
    "<psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:TwoSidedLongEdge\"/></psf:Feature>"
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>"
    "<psf:Feature name=\"psk:JobCollateAllDocuments\"><psf:Option name=\"psk:Collated\"/></psf:Feature>"
    "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>"
    "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value></psf:ParameterInit>"
    "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option><psf:ScoredProperty name=\"psk:PagesPerSheet\">"
    "<psf:Value xsi:type=\"xsd:integer\">2</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"
    "</psf:PrintTicket>";
// Has to equal the settings in kTicket: five Feature elements (duplex, orientation, collation,
// media size, pages per sheet) and one ParameterInit (copies) make 6. A setting added to the
// ticket alone would leave the libcups side with less work.
constexpr size_t kSettings = 6;

// Assigned in SetUp and used without a null check by the provider benchmarks, so SetUp has to
// succeed before any of them runs.
KovraPtProvider* g_provider = nullptr;
// The initialized devmode that the benchmarks copy from; conversions write into copies, so each
// one starts from the same bytes.
std::vector<uint8_t> g_devmode;
// g_ppd is the path of the temporary PPD, not its text. g_capabilities is the provider's own
// finished document in UTF-8, so both libxml2 benchmarks work on exactly the content the provider
// produced.
std::string g_ppd, g_options, g_capabilities;

// Converts the text to a BSTR and parses it into a new DOM document. Called inside a timed lambda,
// that conversion and parse count towards the measured time.
ptxml::ComPtr<IXMLDOMDocument2> Document(const std::string& text) {
    ptxml::ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    plat::ScopedBstr bstr(CKString::FromUtf8(text).View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(bstr.get(), &ok);
    return doc;
}

// Only the root element: CompletePrintCapabilities fills in the document it is given, so every
// call needs a fresh one made from this text.
const std::string kEmptyCapabilities =
    "<psf:PrintCapabilities version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"/>";

// Builds the state the benchmarks share, in dependency order: queue, bound provider, devmode, warm
// model, capabilities text, PPD. It stops at the first failure, and main then exits with 1 before
// measuring.
bool SetUp() {
    plat::PrinterHandle printer = nullptr;
    if (!benchsupport::EnsureDemoQueue(kQueue) || plat::OpenPrinter(kQueue, &printer) != plat::ERROR_SUCCESS)
        return false;
    // Kept as the concrete class because the benchmarks reach the cache limits through GetCache.
    g_provider = static_cast<KovraPtProvider*>(CreateKovraPtProvider());
    int32_t options = 0, count = 0;
    BSTR* namespaces = nullptr;
    if (FAILED(g_provider->BindPrinter(printer, 1, &options, &count, &namespaces)))
        return false;
    // The caller owns both the strings and the array holding them. The strings go first, since the
    // loop reads their pointers out of the array.
    for (int32_t i = 0; i < count; ++i)
        SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);
    // InitializeFullSize gets a bare pointer without a length, so the buffer must already have
    // kFullSize bytes.
    g_devmode.assign(plat::DevModeLayout::kFullSize, 0);
    plat::DevModeView::InitializeFullSize(g_devmode.data(), 0);
    // Warm: the model is built by the first conversion.
    auto ticket = Document(kTicket);
    // The warm-up conversion writes its result here, which keeps g_devmode at its initial
    // settings.
    std::vector<uint8_t> scratch = g_devmode;
    if (FAILED(g_provider->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(scratch.size()),
                                                       scratch.data(), 0, nullptr)))
        return false;
    auto caps = Document(kEmptyCapabilities);
    if (FAILED(g_provider->CompletePrintCapabilities(nullptr, caps.get())))
        return false;
    plat::ScopedBstr xml;
    caps->get_xml(xml.receive());
    g_capabilities = CKString(xml.view()).ToUtf8();
    g_ppd = benchsupport::WriteTempFile(benchsupport::OptionsPpdText(kSettings, g_options),
                                        "/tmp/bench_ptprovider_XXXXXX");
    // WriteTempFile gives an empty path when the file could not be made, and empty capabilities
    // would leave libxml2 nothing to parse.
    return !g_ppd.empty() && !g_capabilities.empty();
}

void BM_TicketToDevmode(benchmark::State& state) {
    // The same ticket and devmode come back in every iteration; with room for entries, the cache
    // could answer and no conversion would be measured.
    g_provider->GetCache().SetMaxCacheEntriesForType(PtPcProviderCache::eItemTypeDevmode, 0);
    auto ticket = Document(kTicket);
    std::vector<uint8_t> devmode = g_devmode;
    benchsupport::Time(state, "ticket_to_devmode", [&] {
        // Undoes the previous iteration's conversion. The sizes are equal, so the assignment
        // reuses the vector's storage and adds a copy but no allocation to the time.
        devmode = g_devmode;
        benchmark::DoNotOptimize(g_provider->ConvertPrintTicketToDevMode(
            ticket.get(), static_cast<uint32_t>(devmode.size()), devmode.data(), 0, nullptr));
    });
    // The provider is shared by all benchmarks, and the devmode-to-ticket one that follows needs
    // room in this cache.
    g_provider->GetCache().SetMaxCacheEntriesForType(PtPcProviderCache::eItemTypeDevmode, 20);
}

void BM_DevmodeToTicketHit(benchmark::State& state) {
    std::vector<uint8_t> devmode = g_devmode;
    auto first = Document("<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/"
                          "printing/printschemaframework\"/>");
    // Untimed call that puts the answer in the cache; the timed calls repeat it with the same
    // devmode bytes.
    g_provider->ConvertDevModeToPrintTicket(static_cast<uint32_t>(devmode.size()), devmode.data(), 0, nullptr,
                                            first.get());
    benchsupport::Time(state, "devmode_to_ticket_hit", [&] {
        auto ticket = Document("<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/"
                               "2003/08/printing/printschemaframework\"/>");
        benchmark::DoNotOptimize(g_provider->ConvertDevModeToPrintTicket(static_cast<uint32_t>(devmode.size()),
                                                                         devmode.data(), 0, nullptr, ticket.get()));
    });
}

void BM_CupsParseAndMark(benchmark::State& state) {
    benchsupport::TimeCupsParseAndMark(state, "cups_parse_mark", g_ppd, g_options);
}

void BM_CapabilitiesMiss(benchmark::State& state) {
    // As with the devmodes, a limit of 0 makes each iteration build the document anew.
    g_provider->GetCache().SetMaxCacheEntriesForType(PtPcProviderCache::eItemTypePrintCapabilities, 0);
    benchsupport::Time(state, "capabilities_miss", [] {
        auto caps = Document(kEmptyCapabilities);
        benchmark::DoNotOptimize(g_provider->CompletePrintCapabilities(nullptr, caps.get()));
        plat::ScopedBstr xml;
        // Writing out the text is part of the measured work, to match xmlDocDumpMemory in the
        // libxml2 counterpart.
        caps->get_xml(xml.receive());
    });
    g_provider->GetCache().SetMaxCacheEntriesForType(PtPcProviderCache::eItemTypePrintCapabilities, 10);
}

void BM_CapabilitiesHit(benchmark::State& state) {
    auto first = Document(kEmptyCapabilities);
    // Fills the cache again before timing, so a hit does not depend on the entry made in SetUp
    // outliving the limit of 0 set by the miss benchmark.
    g_provider->CompletePrintCapabilities(nullptr, first.get());
    benchsupport::Time(state, "capabilities_hit", [] {
        auto caps = Document(kEmptyCapabilities);
        benchmark::DoNotOptimize(g_provider->CompletePrintCapabilities(nullptr, caps.get()));
    });
}

// libxml2 making the same document node by node (a deep copy of the parsed
// result into a new document) and writing it out.
void BM_LibxmlBuildAndDump(benchmark::State& state) {
    // Parsed once outside the timing; the iterations only read this tree and copy from it.
    xmlDocPtr source = xmlReadMemory(g_capabilities.data(), static_cast<int>(g_capabilities.size()), nullptr, nullptr,
                                     XML_PARSE_NONET);
    if (!source) {
        state.SkipWithError("the capabilities do not parse");
        return;
    }
    benchsupport::Time(state, "libxml_build_dump", [source] {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        // The final 1 asks for a recursive copy with attributes, namespaces and children. The new
        // document takes over the copied root, so xmlFreeDoc releases the whole tree.
        xmlDocSetRootElement(doc, xmlDocCopyNode(xmlDocGetRootElement(source), doc, 1));
        xmlChar* text = nullptr;
        int size = 0;
        // libxml2 allocates the output buffer, which has to go back through xmlFree.
        xmlDocDumpMemory(doc, &text, &size);
        benchmark::DoNotOptimize(size);
        xmlFree(text);
        xmlFreeDoc(doc);
    });
    xmlFreeDoc(source);
}

void BM_LibxmlRead(benchmark::State& state) {
    benchsupport::Time(state, "libxml_read", [] {
        xmlDocPtr doc = xmlReadMemory(g_capabilities.data(), static_cast<int>(g_capabilities.size()), nullptr,
                                      nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    });
}

// Benchmarks run in the order registered here. Each miss benchmark restores its cache limit at its
// end, before the hit benchmark that relies on it.
BENCHMARK(BM_TicketToDevmode)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DevmodeToTicketHit)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CupsParseAndMark)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapabilitiesMiss)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapabilitiesHit)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibxmlBuildAndDump)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibxmlRead)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::g_program = "bench_ptprovider";
    if (!SetUp()) {
        std::fprintf(stderr, "bench_ptprovider: the demo queue's provider could not be set up\n");
        return 1;
    }
    std::printf("%zu settings; capabilities of %zu characters\n", kSettings, g_capabilities.size());
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // The names must match the strings the benchmarks record their times under. With a goal of 10,
    // a conversion of 300 us against 40 us for libcups gives 7.5 and meets it.
    benchsupport::PrintRatio("ticket_to_devmode", "cups_parse_mark", 0, 10.0);
    benchsupport::PrintRatio("devmode_to_ticket_hit", "cups_parse_mark", 0, 5.0);
    benchsupport::PrintRatio("capabilities_miss", "libxml_build_dump", 0, 4.0);
    benchsupport::PrintRatio("capabilities_hit", "libxml_read", 0, 2.0);
    // The PPD must stay on disk until the runs are over, because BM_CupsParseAndMark works from
    // its path.
    std::remove(g_ppd.c_str());
    return 0;
}
