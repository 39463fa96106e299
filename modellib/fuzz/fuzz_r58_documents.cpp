// libFuzzer target for the R58 documents and cache bytes: the custom paper
// types document, the permissions document and the "KR58CustomTypes"
// cache give bounded results; what the cache unpacker takes packs back
// into no more bytes.
//
// Seeds: modellib/fuzz/corpus/fuzz_r58_documents/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/R58Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, size);
    std::vector<CKString> names;
    if (R58CustomType::ParseDocument(bytes, names) && names.size() > R58CustomType::kMaximumNames)
        std::abort();
    bool permission = false;
    R58ColorPin::ParsePermissions(bytes, permission);
    if (R58CustomType::UnpackNames(bytes, names) && R58CustomType::PackNames(names).size() > size)
        std::abort();
    return 0;
}
