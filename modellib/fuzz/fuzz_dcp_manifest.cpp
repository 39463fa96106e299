// libFuzzer target for the compatibility-pack manifest: arbitrary bytes as
// the downloaded manifest, parsed for a device id and for every product.
// Every pack taken must be an https URL ending in a pack name of the proper
// form.
//
// Seeds: modellib/fuzz/corpus/fuzz_dcp_manifest/.

#include <cstddef>
#include <cstdint>

#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "toolbox/env/ProductData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProductData product;  // transient: nothing installed
    DCPUpdateHandler handler(CKString(u"1.3.6.1.4.1.99.1"), product);
    handler.SetManifestForTesting(ByteBuffer(data, size));
    for (const char16_t* device : {u"1.3.6.1.4.1.99.1", u""}) {
        bool found = false;
        handler.ParseDCPManifest(found, CKString(device));
        for (const CKString& url : handler.GetPacks()) {
            const int slash = url.ReverseFind(u'/');
            if (url.Left(8).CompareNoCase(u"https://") != 0 ||
                !DCPUpdateHandler::IsPackFileName(url.Mid(slash + 1)))
                __builtin_trap();
        }
    }
    return 0;
}
