// libFuzzer target for a product's halftone definitions file and the number
// lists inside it: arbitrary bytes as the file for a few jobs, and as a
// list into a buffer whose size the first byte gives. A halftone handed out
// matches its size; a TRC is 256 bytes or the caller's.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "complugins/PclHalftone.h"
#include "toolbox/core/KovraException.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0) {
        std::u16string text;
        for (size_t i = 1; i < size; ++i)
            text.push_back(static_cast<char16_t>(data[i]));
        ByteBuffer list(std::vector<uint8_t>(data[0], 0xAA));
        PclHalftone::ParseByteList(CKString(std::u16string_view(text)), list);
        Require(list.size() == data[0]);
    }

    static const std::string path = "/tmp/fuzz_halftones." + std::to_string(::getpid()) + ".xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    for (uint64_t pdl : {uint64_t(0x40), uint64_t(0x80)}) {
        for (int32_t jobType : {7890, PclHalftone::kJobTypeFax}) {
            HalftoneJob job;
            job.productId = CKString(u"PQ30");
            job.pdlFlags = pdl;
            job.ratedSpeed = 45;
            job.jobType = jobType;
            job.applicationName = CKString(u"Writer.exe");
            ByteBuffer halftone, trc(std::vector<uint8_t>{1});
            SIZE out{5, 5};
            try {
                PclHalftone::PrepareHalftoneRendering(halftone, CKString(path.c_str()), job, out, trc);
            } catch (const KovraException&) {
                continue;
            }
            Require(halftone.size() == static_cast<size_t>(out.cx) * static_cast<size_t>(out.cy));
            Require(trc.size() == 1 || trc.size() == 256);
        }
    }
    return 0;
}
