// libFuzzer target for the printer stock file name made from a device
// address (filled from device answers or by users): the bytes, read as
// UTF-16LE, are the address. Whatever the address, the name is empty or a
// file directly inside the stock folder: "<folder>\KvrPrinterStocks_" and a
// tail of [0-9A-Za-z:_-] only, ending in ".kcp".
//
// Seeds: modellib/fuzz/corpus/fuzz_named_paper_stock_path/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modellib/datamodel/namedpaper/NamedPaperServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string address;
    for (size_t i = 0; i + 1 < size; i += 2)
        address.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    static const std::u16string folder = u"C:\\Users\\u\\AppData\\Roaming\\Kovra";
    const CKString path = NamedPaperServices::MakePrinterStocksPath(CKString(folder), CKString(address));
    if (path.IsEmpty())
        return 0;
    const std::u16string text(path.View());
    const std::u16string head = folder + u"\\KvrPrinterStocks_";
    const std::u16string tail = u".kcp";
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    for (size_t i = head.size(); i < text.size() - tail.size(); ++i) {
        const char16_t c = text[i];
        const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             c == u':' || c == u'_' || c == u'-';
        if (!allowed)
            std::abort();
    }
    return 0;
}
