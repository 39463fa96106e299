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
    // The loop ends on size, not on a count: it stops once the text has reached 51,200 bytes, so
    // the ticket comes out slightly larger, by part of the last round and the closing tag. The
    // counter goes into the names and values, so the rounds differ from each other.
    for (int i = 0; s.size() < 50 * 1024; ++i) {
        const std::string n = std::to_string(i);
        // The line ends and indentation between the elements become white-space text nodes, which
        // gives the wrapper's removal step real work, and the &amp; below makes both parsers
        // decode an entity.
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

// Built on the first call and then shared, so that all the benchmarks parse the same bytes and
// building the text is not repeated.
const std::string& Ticket() {
    static const std::string ticket = MakeTicket();
    return ticket;
}

template <class F>
void Run(benchmark::State& state, const char* name, F f) {
    benchsupport::Time(state, name, f);
    // This comes after Time because the iteration count is final only when the timed loop has
    // ended. 1,000 iterations of a 51,300-byte ticket would count as 51.3 million bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Ticket().size()));
}

void Wrapper_Parse(benchmark::State& state) {
    const std::string& text = Ticket();
    Run(state, "wrapper", [&] {
        // The parser is made and destroyed within the timed body, so its set-up and clean-up
        // count, just as xmlFreeDoc counts on the libxml2 side.
        MicrosoftXmlParser parser(u"bench", false);
        bool ok = parser.parse(text.data(), text.size());
        if (!ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(ok);
    });
}

void Libxml2_Parse(benchmark::State& state) {
    const std::string& text = Ticket();
    Run(state, "libxml2", [&] {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
        // xmlFreeDoc accepts null, so a failed parse needs no branch of its own here.
        xmlFreeDoc(doc);
    });
}

// Both parses in turn within each iteration, so that both see the same
// machine load; the ratio printed at the end comes from here.
void Interleaved(benchmark::State& state) {
    const std::string& text = Ticket();
    double wrapper = 0, libxml = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            MicrosoftXmlParser parser(u"bench", false);
            benchmark::DoNotOptimize(parser.parse(text.data(), text.size()));
        }
        // Read after the inner block has closed, so the wrapper's destructor falls into its own
        // share and not into libxml2's.
        auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
        auto t2 = std::chrono::steady_clock::now();
        wrapper += std::chrono::duration<double>(t1 - t0).count();
        libxml += std::chrono::duration<double>(t2 - t1).count();
    }
    // With no iterations run there is no mean to take, and the divisions below would be by zero.
    if (state.iterations()) {
        benchsupport::Record("interleaved wrapper", wrapper / double(state.iterations()),
                             static_cast<int64_t>(state.iterations()));
        benchsupport::Record("interleaved libxml2", libxml / double(state.iterations()),
                             static_cast<int64_t>(state.iterations()));
    }
    // Above 1 the wrapper is the slower one: 3 ms against 2 ms in total gives 1.5. Without any
    // libxml2 time it reports 0 instead of dividing by zero.
    state.counters["ratio"] = libxml > 0 ? wrapper / libxml : 0;
}

BENCHMARK(Wrapper_Parse);
BENCHMARK(Libxml2_Parse);
BENCHMARK(Interleaved);

}  // namespace

int main(int argc, char** argv) {
    // Sets up libxml2's global state beforehand, so that the first parse measured does not pay for
    // it.
    xmlInitParser();
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    std::printf("ticket: %zu bytes\n", Ticket().size());
    // The goal: the wrapper's safety and bookkeeping cost at most half again
    // libxml2's own parse; the interleaved runs see the same machine load.
    benchsupport::PrintRatio("MicrosoftXmlParser::parse / xmlReadMemory (interleaved)", "interleaved wrapper",
                             "interleaved libxml2", benchsupport::Goal::AtMost, 1.5, 0);
    // Printed without a goal, since the two separate runs may have met different machine load.
    benchsupport::PrintRatio("MicrosoftXmlParser::parse / xmlReadMemory (separate runs)", "wrapper", "libxml2",
                             benchsupport::Goal::None, 0, 0);
    return 0;
}
