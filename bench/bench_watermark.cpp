// Watermark bitmaps for PCL printers: the halftone of a job read from the
// product's definitions file on a thread that has not seen it (against
// libxml2 reading the file alone), then from the thread's cache (against a
// memcpy of the matrix); and the watermark of each printer language, for
// information.

#include <libxml/parser.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "complugins/PclHalftone.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "renderingutilities/WatermarkPdl.h"

namespace {

// WriteFiles sets both paths, and the benchmarks only read them afterwards, so WriteFiles has to
// run before any benchmark does.
std::string g_halftones;
std::string g_definitions;

void WriteFiles(const std::string& folder) {
    g_halftones = folder + "/halftones.xml";
    std::string matrix;
    // The matrix gets 256 entries, 16 lines of 16, each from 1 to 255 and never 0: i = 0 gives 1,
    // i = 1 gives 38, and i = 7 gives 1 + 259 % 255 = 5. As 37 and 255 share no factor, the values
    // do not repeat until i = 255, which gives 1 again.
    for (int i = 0; i < 256; ++i)
        matrix += std::to_string(1 + (i * 37) % 255) + (i % 16 == 15 ? ",\n" : ", ");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anything reads it. HalftoneSizeX times HalftoneSizeY must match the
    // matrix above: 16 x 16 = 256.
    std::ofstream(g_halftones) << "<?xml version=\"1.0\"?><Halftones><HalftoneSettings>"
                                  "<UseFaxHalftones>Yes</UseFaxHalftones></HalftoneSettings><PCL6><ms-normal>"
                                  "<HalftoneSet><kdrv-job-type>fax</kdrv-job-type><HalftoneSizeX>4</HalftoneSizeX>"
                                  "<HalftoneSizeY>4</HalftoneSizeY><HalftoneArray>1</HalftoneArray></HalftoneSet>"
                                  "<HalftoneSet><kdrv-job-type>any</kdrv-job-type><HalftoneSizeX>16</HalftoneSizeX>"
                                  "<HalftoneSizeY>16</HalftoneSizeY><HalftoneArray>{"
                               << matrix << "}</HalftoneArray></HalftoneSet></ms-normal></PCL6></Halftones>\n";
    g_definitions = folder + "/KvrWmV5.ini";
    Add3PreExistingWm(CKString(std::u16string_view(plat::Utf8ToUtf16(g_definitions))));
}

HalftoneJob Job() {
    HalftoneJob job;
    job.productId = CKString(u"BNCH");
    job.pdlFlags = 0x40;
    job.monochrome = true;
    job.definitionsPath = CKString(g_halftones.c_str());
    return job;
}

// The buffers are new on each call, so filling them from empty is part of the time in both the
// cold and the cached run.
void Render(const HalftoneJob& job) {
    ByteBuffer halftone, trc;
    SIZE size{};
    PclHalftone::RenderBitmapWithHalftone(job, halftone, size, trc, false);
    benchmark::DoNotOptimize(halftone.data());
}

void BM_HalftoneCold(benchmark::State& state) {
    const HalftoneJob job = Job();
    // The cache belongs to a thread, so a new thread per call makes each one read the file again.
    // Starting and joining the thread is timed too, and the join keeps the captured job alive for
    // as long as it is used.
    benchsupport::Time(state, "halftone from the file, new thread", [&] { std::thread([&] { Render(job); }).join(); });
}

void BM_XmlReadFile(benchmark::State& state) {
    benchsupport::Time(state, "libxml2 xmlReadFile of the file", [] {
        xmlDocPtr doc = xmlReadFile(g_halftones.c_str(), nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    });
}

void BM_HalftoneCached(benchmark::State& state) {
    const HalftoneJob job = Job();
    // One render outside the timing fills this thread's cache, so that the file read does not
    // count in the cached figure.
    Render(job);
    benchsupport::Time(state, "halftone from the thread's cache", [&] { Render(job); });
}

void BM_MemcpyMatrix(benchmark::State& state) {
    std::vector<uint8_t> matrix(256, 7);
    benchsupport::Time(state, "memcpy of the matrix", [&] {
        // The copy makes its own buffer each time, as Render does, so the base line holds an
        // allocation as well as the move of 256 bytes.
        ByteBuffer copy(std::vector<uint8_t>(matrix.begin(), matrix.end()));
        benchmark::DoNotOptimize(copy.data());
    });
}

void Generate(uint32_t flags, uint32_t pdl) {
    const CKString path(std::u16string_view(plat::Utf8ToUtf16(g_definitions)));
    uint8_t* list = Gen5kGenerateWmPDL(nullptr, nullptr, 0, CKString(u"Bench"), path, 2, 100, flags, pdl, SIZE{0, 0},
                                       ByteBuffer(), ByteBuffer(), nullptr, true);
    benchmark::DoNotOptimize(list);
    // The list is given back within the timed call; otherwise each iteration would leave one
    // behind.
    Gen5kGenerateWmPDLCleanup(list);
}

void BM_WatermarkPs(benchmark::State& state) {
    benchsupport::Time(state, "watermark, PostScript", [] { Generate(wmpdl::kFlagPostScript, wmpdl::kPdlPostScript); });
}
void BM_WatermarkPcl5(benchmark::State& state) {
    benchsupport::Time(state, "watermark, PCL 5", [] { Generate(0, wmpdl::kPdlPcl5); });
}
void BM_WatermarkPclXl(benchmark::State& state) {
    benchsupport::Time(state, "watermark, PCL XL", [] { Generate(0, wmpdl::kPdlPclXl); });
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first so that it outlives the benchmarks, which read their files from its folder.
    plat::ScopedKovraRoot root;
    WriteFiles(root.Path());
    benchmark::RegisterBenchmark("BM_HalftoneCold", BM_HalftoneCold);
    benchmark::RegisterBenchmark("BM_XmlReadFile", BM_XmlReadFile);
    benchmark::RegisterBenchmark("BM_HalftoneCached", BM_HalftoneCached);
    benchmark::RegisterBenchmark("BM_MemcpyMatrix", BM_MemcpyMatrix);
    benchmark::RegisterBenchmark("BM_WatermarkPs", BM_WatermarkPs);
    benchmark::RegisterBenchmark("BM_WatermarkPcl5", BM_WatermarkPcl5);
    benchmark::RegisterBenchmark("BM_WatermarkPclXl", BM_WatermarkPclXl);
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // The names must match the labels given to benchsupport::Time letter for letter, since the
    // ratio is looked up by them.
    benchsupport::PrintRatio("halftone from the file, new thread", "libxml2 xmlReadFile of the file", 1, 1.5);
    benchsupport::PrintRatio("halftone from the thread's cache", "memcpy of the matrix", 1, 4.0);
    benchsupport::PrintRatio("watermark, PostScript", "memcpy of the matrix", 1, 0);
    benchsupport::PrintRatio("watermark, PCL 5", "memcpy of the matrix", 1, 0);
    benchsupport::PrintRatio("watermark, PCL XL", "memcpy of the matrix", 1, 0);
    return 0;
}
