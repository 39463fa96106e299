// The templates of the job ticket, the capability document and the
// restrictions document (see XmlDocumentTemplates.h).

#include "modellib/datamodel/translators/XmlDocumentTemplates.h"

#include <cstring>

namespace XmlDocumentTemplates {

// Holds three fixed XML documents as string literals and copies one of them into the caller's
// buffer. The three Get functions differ only in the literal they hand to the shared helper Fill.
const char kKpifTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE kpif SYSTEM \"kpif-v02076.dtd\">\r\n"
    "<kpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"></kpif>";

const char kKcapTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<kcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\"> </kcap>";

const char kCbrTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"> </GetPrintContextBasedRestrictionsResponse>";

namespace {
void Fill(ByteBuffer& out, const char* text)
{
    // The length is counted up to the terminating zero on each call, so an edited template needs
    // no size kept in step here, but a zero byte inside a literal would cut the document short.
    out.setWithLpbyte(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}
}  // namespace

void GetKpifTemplate(ByteBuffer& out) { Fill(out, kKpifTemplate); }
void GetKcapTemplate(ByteBuffer& out) { Fill(out, kKcapTemplate); }
void GetCbrTemplate(ByteBuffer& out) { Fill(out, kCbrTemplate); }

}  // namespace XmlDocumentTemplates
