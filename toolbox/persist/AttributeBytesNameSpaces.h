#pragma once
// AttributeBytesNameSpaces: raw attribute lists keyed by namespace number
// (AttributeBytesNameSpacesId), kept in ascending namespace order.
//
// Stored state (docs/formats.md, "Attribute bytes"): "NS", version 1,
// reserved 0, the count of namespaces (u32), then for each namespace in
// ascending order its number (i32) and its list body. Reading checks every
// count and length against the bytes present and throws
// ExceptionIndexOutOfBounds or ExceptionUnhandledSyntax for damaged bytes.

#include <cstdint>
#include <map>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"

class AttributeBytesNameSpaces {
public:
    static constexpr uint8_t kMagic0 = 0x4E;  // 'N'
    static constexpr uint8_t kMagic1 = 0x53;  // 'S'
    static constexpr uint8_t kVersion = 1;

    AttributeBytesNameSpaces() = default;
    // Reads a stored state.
    explicit AttributeBytesNameSpaces(const ByteBuffer& state);

    bool Exists(const AttributeBytesNameSpacesId& id) const;
    // Replaces `out` with a copy of the namespace's list; false (and `out`
    // emptied) when the namespace is absent.
    bool GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, AttributeBytesRawList& out) const;
    // The namespace's list, or null.
    const AttributeBytesRawList* GetNameSpaceAttributesPtr(const AttributeBytesNameSpacesId& id) const;
    // Stores (or replaces) a copy of the list as the namespace's list.
    void SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, const AttributeBytesRawList& list);
    bool DeleteNameSpace(const AttributeBytesNameSpacesId& id);
    void DeleteAllNameSpaces() noexcept { m_mapNameSpaces.clear(); }
    size_t GetNumberOfNameSpaces() const noexcept { return m_mapNameSpaces.size(); }
    std::vector<int32_t> GetNameSpaceIds() const;

    void GetAttributeBytesNameSpacesState(ByteBuffer& out) const;
    // Replaces the contents with a stored state; on failure the container is
    // left empty and the exception passes on.
    void SetAttributeBytesNameSpacesState(const ByteBuffer& state);
    void SetAttributeBytesNameSpacesState(const uint8_t* bytes, size_t length);

    friend bool operator==(const AttributeBytesNameSpaces& a, const AttributeBytesNameSpaces& b);
    friend bool operator!=(const AttributeBytesNameSpaces& a, const AttributeBytesNameSpaces& b) { return !(a == b); }

    CKString GetDumpDisplayString() const;

private:
    std::map<int32_t, AttributeBytesRawList> m_mapNameSpaces;
};
