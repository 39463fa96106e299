#pragma once
// PersistentAttributes: the persistent attribute container, the stored form
// of a set of attribute-bytes namespaces as printer data and devmodes keep
// it (docs/formats.md, "Attribute bytes", persistent attribute container):
//
//   16-byte header: "KP", format version 1, flags (1: payload compressed),
//                   driver version high (u32), low (u32), payload length (u32)
//   payload:        the compressed-buffer state (CabCompressedBuffer) of the
//                   namespaces container's stored state
//
// Reading checks the header, the payload length against the bytes present,
// the compressed buffer (footer, CRC) and the namespaces it holds; damaged
// bytes throw ExceptionIndexOutOfBounds or ExceptionUnhandledSyntax.

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"

class PersistentAttributes {
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint8_t kMagic0 = 0x4B;  // 'K'
    static constexpr uint8_t kMagic1 = 0x50;  // 'P'
    static constexpr uint8_t kVersion = 1;
    static constexpr uint8_t kFlagCompressed = 0x01;

    // The namespaces the system itself uses.
    static const AttributeBytesNameSpacesId skoDataModelDocPropNameSpace;     // 1
    static const AttributeBytesNameSpacesId skoDataModelDevicePropNameSpace;  // 2
    static const AttributeBytesNameSpacesId skoMsDeviceCapabilitiesNameSpace; // 3
    static const AttributeBytesNameSpacesId& GetDataModelDocPropNameSpaceId() noexcept;
    static const AttributeBytesNameSpacesId& GetDataModelDevicePropNameSpaceId() noexcept;
    static const AttributeBytesNameSpacesId& GetMsDeviceCapabilitiesNameSpaceId() noexcept;

    // An empty container written by the running build.
    PersistentAttributes();
    // A copy of the namespaces, written by the running build.
    explicit PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces);
    // Reads a stored container. `writerVersion`, when given, receives the
    // driver version that wrote it. With `upgrade` the container is taken
    // over by the running build: its driver version becomes the running
    // build's, so that the next stored state carries it; without it the
    // stored version is kept.
    PersistentAttributes(const ByteBuffer& state, bool upgrade, DriverVersion* writerVersion);

    const AttributeBytesNameSpaces& GetAttributeBytesNameSpaces() const noexcept { return m_oNameSpaces; }
    AttributeBytesNameSpaces& GetAttributeBytesNameSpaces() noexcept { return m_oNameSpaces; }
    // Replaces `out` with a copy of the namespace's list (empty when the
    // namespace is absent); answers whether it was there.
    bool GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id, AttributeBytesRawList& out) const;
    void SetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id, const AttributeBytesRawList& list);

    // The driver version stored in (or to be stored with) the container.
    const DriverVersion& GetDriverVersion() const noexcept { return m_oDriverVersion; }

    // The stored container: header, then the compressed namespaces.
    void GetPersistentAttributesState(ByteBuffer& out) const;

private:
    AttributeBytesNameSpaces m_oNameSpaces;
    DriverVersion m_oDriverVersion;
};
