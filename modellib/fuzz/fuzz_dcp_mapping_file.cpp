// libFuzzer target for a repository's "Kovra_Product_Mapping.xml":
// arbitrary bytes looked up for a device id.
//
// Seeds: modellib/fuzz/corpus/fuzz_dcp_mapping_file/.

#include <cstddef>
#include <cstdint>

#include "modellib/deviceinterface/DCPUpdateHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CKString id =
        DCPUpdateHandler::FindProductIdInMappingDocument(ByteBuffer(data, size), CKString(u"1.3.6.1.4.1.99.1"));
    (void)id;
    return 0;
}
