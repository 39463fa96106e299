#pragma once
// What the provider accepts of an item read from its cache: the files lie in
// a folder other programs of the user can write, so an item is checked
// before it reaches a caller.

#include <cstdint>
#include <string_view>

#include "platform/com/ComMemory.h"
#include "platform/com/XmlDomDocument2.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/ByteBuffer.h"

namespace ptpc {

// A cached devmode replaces the caller's only when it is a whole devmode
// (dmSize of 220 or more) whose dmSize + dmDriverExtra is exactly its length
// and the caller's devmode's total size.
inline bool IsUsableDevmodeItem(const ByteBuffer& item, size_t callerTotal) noexcept {
    if (item.empty() || item.size() != callerTotal)
        return false;
    const plat::DevModeView view(const_cast<uint8_t*>(item.data()), item.size());
    return view.IsFullSize() && size_t(view.Size()) + view.DriverExtra() == item.size();
}

// A cached document (UTF-16 code units) loaded into the caller's document;
// false for an odd byte count or text the document refuses.
inline bool LoadXmlItemIntoDocument(const ByteBuffer& text, IXMLDOMDocument2* document) {
    if (!document || text.size() % 2 != 0)
        return false;
    std::u16string units(text.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(text.data()[2 * i] | (text.data()[2 * i + 1] << 8));
    plat::ScopedBstr bstr{std::u16string_view(units)};
    VARIANT_BOOL ok = VARIANT_FALSE;
    return SUCCEEDED(document->loadXML(bstr.get(), &ok)) && ok == VARIANT_TRUE;
}

}  // namespace ptpc
