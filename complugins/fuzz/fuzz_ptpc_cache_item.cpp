// libFuzzer target for the print-ticket provider's cache items: the files
// lie in a folder other programs of the user can write. The input is a
// cache file (the CRC-checked, compressed form); what it holds is checked as
// the provider checks it: as a devmode that may replace a caller's, and as
// document text loaded into a caller's document.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "complugins/KDevmode.h"
#include "complugins/ptpcprovider/PtPcCacheItems.h"
#include "complugins/ptxml/PrintSchemaXmlDocument.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/SimpleFileWithCompression.h"

namespace {
constexpr uint32_t kMaximumItemSize = 11534336;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_ptpc_cache_item_" + std::to_string(::getpid()) + ".tmp";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ByteBuffer item;
    try {
        SimpleFileWithCompression(CKString::FromUtf8(path)).ReadTheFile(item, kMaximumItemSize);
    } catch (const KovraException&) {
        return 0;
    }
    if (ptpc::IsUsableDevmodeItem(item, item.size())) {
        ByteBuffer copy = item;
        KDevmode devmode(copy.getLpbyte(), copy.size(), false);
        devmode.GetAttributeBytesIndexedListRef();
    }
    ptxml::ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    if (ptpc::LoadXmlItemIntoDocument(item, doc.get())) {
        PrintSchemaXmlDocument document(doc.get());
        document.CheckDocumentBounds();
    }
    return 0;
}
