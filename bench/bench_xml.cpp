// Parsing a print-ticket-like document of about 50 KB through
// MicrosoftXmlParser against libxml2 called directly (same bytes, network
// off). The wrapper adds its safety callbacks, the removal of white-space
// text nodes and the document bookkeeping; the summary line gives the time
// ratio (wrapper / libxml2).

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

namespace {

std::string MakeTicket() {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<psf:PrintTicket xmlns:psf=\"http://schemas.example.com/2003/08/printing/printschemaframework\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:psk=\"http://schemas.example.com/2003/08/printing/printschemakeywords\" "
        "xmlns:ns0000=\"http://schemas.example.com/kovra/printing/keywords\" version=\"1\">\r\n";
    for (int i = 0; s.size() < 50 * 1024; ++i) {
        const std::string n = std::to_string(i);
        s += "  <psf:Feature name=\"ns0000:Feature" + n + "\">\r\n"
             "    <psf:Option name=\"ns0000:Option" + n + "\">\r\n"
             "      <psf:ScoredProperty name=\"psk:MediaSizeWidth\">\r\n"
             "        <psf:Value xsi:type=\"xsd:integer\">" + std::to_string(210000 + i) + "</psf:Value>\r\n"
             "      </psf:ScoredProperty>\r\n"
             "      <psf:ScoredProperty name=\"psk:MediaSizeHeight\">\r\n"
             "        <psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeHeight\"/>\r\n"
             "      </psf:ScoredProperty>\r\n"
             "    </psf:Option>\r\n"
             "  </psf:Feature>\r\n"
             "  <psf:ParameterInit name=\"ns0000:Param" + n + "\">\r\n"
             "    <psf:Value xsi:type=\"xsd:string\">text &amp; value " + n + "</psf:Value>\r\n"
             "  </psf:ParameterInit>\r\n";
    }
    s += "</psf:PrintTicket>\r\n";
    return s;
}

const std::string& Ticket() {
    static const std::string ticket = MakeTicket();
    return ticket;
}

double g_wrapper = 0, g_libxml = 0;

template <class F>
double Run(benchmark::State& state, F f) {
    const double seconds = benchsupport::SecondsPerIteration(state, f);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Ticket().size()));
    return seconds;
}

void Wrapper_Parse(benchmark::State& state) {
    const std::string& text = Ticket();
    g_wrapper = Run(state, [&] {
        MicrosoftXmlParser parser(u"bench", false);
        bool ok = parser.parse(text.data(), text.size());
        if (!ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(ok);
    });
}

void Libxml2_Parse(benchmark::State& state) {
    const std::string& text = Ticket();
    g_libxml = Run(state, [&] {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    });
}

// Both parses in turn within each iteration, so that both see the same
// machine load; the ratio printed at the end comes from here.
double g_interleavedWrapper = 0, g_interleavedLibxml = 0;
void Interleaved(benchmark::State& state) {
    const std::string& text = Ticket();
    double wrapper = 0, libxml = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            MicrosoftXmlParser parser(u"bench", false);
            benchmark::DoNotOptimize(parser.parse(text.data(), text.size()));
        }
        auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
        auto t2 = std::chrono::steady_clock::now();
        wrapper += std::chrono::duration<double>(t1 - t0).count();
        libxml += std::chrono::duration<double>(t2 - t1).count();
    }
    g_interleavedWrapper = wrapper;
    g_interleavedLibxml = libxml;
    state.counters["ratio"] = libxml > 0 ? wrapper / libxml : 0;
}

BENCHMARK(Wrapper_Parse);
BENCHMARK(Libxml2_Parse);
BENCHMARK(Interleaved);

}  // namespace

int main(int argc, char** argv) {
    xmlInitParser();
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    if (g_libxml > 0)
        std::printf("separate runs: %.1f us vs %.1f us\n", g_wrapper * 1e6, g_libxml * 1e6);
    if (g_interleavedLibxml > 0)
        std::printf("ratio MicrosoftXmlParser::parse/xmlReadMemory (%zu bytes, interleaved): %.2f\n", Ticket().size(),
                    g_interleavedWrapper / g_interleavedLibxml);
    return 0;
}
