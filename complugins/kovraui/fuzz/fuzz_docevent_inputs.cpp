// libFuzzer target for the inputs of the document events: a property
// collection of the XPS print path (names, types and values taken from the
// bytes; strings NUL-ended inside their own buffers, buffers with their true
// size), read for the job's identity and its print ticket, and a QUERYFILTER
// output whose header claims any count over an output of any size.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "complugins/kovraui/documentevents/DocumentEvents.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    std::u16string Text() {
        std::u16string t;
        const size_t length = Byte() % 24;
        for (size_t i = 0; i < length && n; ++i)
            t.push_back(char16_t(Byte() | (Byte() << 8)));
        return t;
    }
    std::string Bytes() {
        const size_t length = size_t(Byte()) * 16 + Byte();
        std::string b;
        for (size_t i = 0; i < length && n; ++i)
            b.push_back(char(Byte()));
        return b;
    }
};

const char16_t* const kNames[] = {u"JobIdentifier", u"jobname", u"PrintTicket", u"Other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::vector<std::unique_ptr<std::u16string>> texts;
    std::vector<std::unique_ptr<std::string>> buffers;
    std::vector<PrintNamedProperty> properties;
    const size_t count = in.Byte() % 8;
    for (size_t i = 0; i < count; ++i) {
        PrintNamedProperty p{};
        const uint8_t name = in.Byte();
        if (name % 5 == 4) {
            texts.push_back(std::make_unique<std::u16string>(in.Text()));
            p.propertyName = texts.back()->data();
        } else if (name % 5 < 4) {
            p.propertyName = const_cast<char16_t*>(kNames[name % 5]);
        }
        const uint8_t type = in.Byte() % 11;
        p.propertyValue.ePropertyType = static_cast<EPrintPropertyType>(type);
        if (type == kPropertyTypeString) {
            texts.push_back(std::make_unique<std::u16string>(in.Text()));
            p.propertyValue.value.propertyString = in.Byte() & 1 ? texts.back()->data() : nullptr;
        } else if (type == kPropertyTypeBuffer) {
            buffers.push_back(std::make_unique<std::string>(in.Bytes()));
            p.propertyValue.value.propertyBlob.cbBuf = uint32_t(buffers.back()->size());
            p.propertyValue.value.propertyBlob.pBuf = buffers.back()->data();
        } else {
            p.propertyValue.value.propertyInt64 = int64_t(in.Byte()) << 24 | in.Byte();
        }
        properties.push_back(p);
    }
    PrintPropertiesCollection collection{uint32_t(properties.size()), properties.data()};
    (void)docevents::ReadXpsJobIdentity(&collection);
    std::vector<uint8_t> ticket;
    if (docevents::FindPrintTicketBytes(&collection, ticket) && !ticket.empty())
        (void)docevents::DecodePrintTicket(ticket.data(), ticket.size());

    // The filter output: a header with any counts over any room.
    std::vector<uint8_t> filter(in.Byte(), 0);
    for (size_t i = 0; i < filter.size() && i < 16; ++i)
        filter[i] = in.Byte();
    std::vector<uint32_t> aligned((filter.size() + 3) / 4 + 1, 0);
    if (!filter.empty())
        std::memcpy(aligned.data(), filter.data(), filter.size());
    (void)docevents::AnswerQueryFilter(aligned.data(), uint32_t(filter.size()), docevents::kGdiFilter,
                                       uint32_t(std::size(docevents::kGdiFilter)));
    return 0;
}
