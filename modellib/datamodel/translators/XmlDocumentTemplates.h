#pragma once
// The empty documents from which the XML translators build their output:
// the declaration and the root element with its attributes, as US-ASCII
// bytes without a terminating zero. They are parsed keeping their own white
// space (the blank inside the capability and restrictions roots).
//
//   job ticket (146 bytes): the declaration, CR LF, the document type
//     "kpif" with the system identifier "kpif-v02076.dtd" (never resolved),
//     CR LF, <kpif version="1.0" cpss-version="2.07" xml:lang="en-US"></kpif>
//   capability document (103 bytes, one line): the declaration with
//     encoding "utf-8", then
//     <kcap cpss-version="2.07" version="3.0" xml:lang="en-US"> </kcap>
//   restrictions document (230 bytes): the declaration, LF, then the root
//     GetPrintContextBasedRestrictionsResponse with cpss-version="2.06",
//     version="2.0", xml:lang="en-US" and the XML Schema instance namespace
//     under the prefix xsi, holding one blank.

#include "toolbox/core/ByteBuffer.h"

namespace XmlDocumentTemplates {

extern const char kKpifTemplate[];
extern const char kKcapTemplate[];
extern const char kCbrTemplate[];

// Fills out with the template (replacing what it held).
void GetKpifTemplate(ByteBuffer& out);
void GetKcapTemplate(ByteBuffer& out);
void GetCbrTemplate(ByteBuffer& out);

}  // namespace XmlDocumentTemplates
