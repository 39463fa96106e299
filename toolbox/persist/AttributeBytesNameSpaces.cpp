#include "toolbox/persist/AttributeBytesNameSpaces.h"

#include "toolbox/core/KovraException.h"

namespace {
// A namespace entry is at least its number and an empty list's count.
constexpr size_t kMinNameSpaceBytes = 8;
}  // namespace

AttributeBytesNameSpaces::AttributeBytesNameSpaces(const ByteBuffer& state) { SetAttributeBytesNameSpacesState(state); }

bool AttributeBytesNameSpaces::Exists(const AttributeBytesNameSpacesId& id) const {
    return m_mapNameSpaces.count(id.GetNameSpaceId()) != 0;
}

bool AttributeBytesNameSpaces::GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id,
                                                      AttributeBytesRawList& out) const {
    const AttributeBytesRawList* list = GetNameSpaceAttributesPtr(id);
    if (!list) {
        out.DeleteAllAttributeBytes();
        return false;
    }
    out = *list;
    return true;
}

const AttributeBytesRawList* AttributeBytesNameSpaces::GetNameSpaceAttributesPtr(const AttributeBytesNameSpacesId& id) const {
    auto it = m_mapNameSpaces.find(id.GetNameSpaceId());
    return it == m_mapNameSpaces.end() ? nullptr : &it->second;
}

void AttributeBytesNameSpaces::SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id,
                                                      const AttributeBytesRawList& list) {
    AttributeBytesRawList copy(list);
    m_mapNameSpaces[id.GetNameSpaceId()] = std::move(copy);
}

bool AttributeBytesNameSpaces::DeleteNameSpace(const AttributeBytesNameSpacesId& id) {
    return m_mapNameSpaces.erase(id.GetNameSpaceId()) != 0;
}

std::vector<int32_t> AttributeBytesNameSpaces::GetNameSpaceIds() const {
    std::vector<int32_t> ids;
    ids.reserve(m_mapNameSpaces.size());
    for (const auto& [id, list] : m_mapNameSpaces) ids.push_back(id);
    return ids;
}

void AttributeBytesNameSpaces::GetAttributeBytesNameSpacesState(ByteBuffer& out) const {
    ByteBuffer state;
    state.appendByte(kMagic0);
    state.appendByte(kMagic1);
    state.appendByte(kVersion);
    state.appendByte(0);
    state.appendDword(static_cast<uint32_t>(m_mapNameSpaces.size()));
    for (const auto& [id, list] : m_mapNameSpaces) {
        state.appendDword(static_cast<uint32_t>(id));
        AttributeBytesFormat::WriteListBody(state, list, 0);
    }
    out = std::move(state);
}

void AttributeBytesNameSpaces::SetAttributeBytesNameSpacesState(const ByteBuffer& state) {
    SetAttributeBytesNameSpacesState(state.data(), state.size());
}

void AttributeBytesNameSpaces::SetAttributeBytesNameSpacesState(const uint8_t* bytes, size_t length) {
    m_mapNameSpaces.clear();
    ByteBufferReader in(bytes, length);
    const uint8_t m0 = in.readByte();
    const uint8_t m1 = in.readByte();
    if (m0 != kMagic0 || m1 != kMagic1) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: not a namespace container (header %02lX %02lX)",
                    static_cast<uint32_t>(m0), static_cast<uint32_t>(m1));
    }
    const uint8_t version = in.readByte();
    const uint8_t reserved = in.readByte();
    if (version != kVersion || reserved != 0) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: namespace format version %lu.%lu is not known",
                    static_cast<uint32_t>(version), static_cast<uint32_t>(reserved));
    }
    const uint32_t count = in.readDword();
    if (count > in.remaining() / kMinNameSpaceBytes) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: %lu namespaces, only %I64u bytes left", count,
                    static_cast<uint64_t>(in.remaining()));
    }
    std::map<int32_t, AttributeBytesRawList> read;
    bool first = true;
    int32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = in.position();
        const int32_t id = in.readLong();
        if (!first && id <= previous) {
            KOVRA_THROW(ExceptionUnhandledSyntax,
                        u"attribute bytes: namespace %ld at offset %I64u does not follow namespace %ld", id,
                        static_cast<uint64_t>(at), previous);
        }
        AttributeBytesRawList list;
        AttributeBytesFormat::ReadListBody(in, list, 0);
        read.emplace_hint(read.end(), id, std::move(list));
        first = false;
        previous = id;
    }
    if (!in.atEnd()) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: %I64u bytes after the namespaces",
                    static_cast<uint64_t>(in.remaining()));
    }
    m_mapNameSpaces.swap(read);
}

bool operator==(const AttributeBytesNameSpaces& a, const AttributeBytesNameSpaces& b) {
    if (a.m_mapNameSpaces.size() != b.m_mapNameSpaces.size()) return false;
    auto ib = b.m_mapNameSpaces.begin();
    for (const auto& [id, list] : a.m_mapNameSpaces) {
        if (id != ib->first || !list.IsEqual(ib->second)) return false;
        ++ib;
    }
    return true;
}

CKString AttributeBytesNameSpaces::GetDumpDisplayString() const {
    CKString text;
    for (const auto& [id, list] : m_mapNameSpaces) {
        text += KovraUtilities::formatString(u"NameSpace %ld (%I64u records)\r\n", id,
                                             static_cast<uint64_t>(list.GetNumberOfAttributeBytes()));
        text += list.GetDumpDisplayString(1);
    }
    return text;
}
