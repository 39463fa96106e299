// libFuzzer target for the bytes of a "PrintTicket" property: the text the
// document events hand to the ticket conversion (markup start, byte-order
// mark, XML declaration and its encoding, UTF-8 or the ANSI code page).

#include <cstddef>
#include <cstdint>

#include "complugins/kovraui/documentevents/DocumentEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size)
        (void)docevents::DecodePrintTicket(data, size);
    return 0;
}
