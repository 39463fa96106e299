/*
 * Converts a set of attribute namespaces to and from one flat byte container. Reading runs from
 * the header checks through decompression to the namespaces' own state, and
 * GetPersistentAttributesState runs the same path backwards, so the two must change together. The
 * driver version travels in the header, outside the compressed payload, and the list accessors
 * simply pass through to the namespaces member.
 */
#include "toolbox/persist/PersistentAttributes.h"

#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"

// constinit forces these ids to be initialised at compile time, so static initialisers in other
// source files can use them whatever order they run in.
constinit const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDocPropNameSpace(1);
constinit const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDevicePropNameSpace(2);
constinit const AttributeBytesNameSpacesId PersistentAttributes::skoMsDeviceCapabilitiesNameSpace(3);

const AttributeBytesNameSpacesId& PersistentAttributes::GetDataModelDocPropNameSpaceId() noexcept {
    return skoDataModelDocPropNameSpace;
}
const AttributeBytesNameSpacesId& PersistentAttributes::GetDataModelDevicePropNameSpaceId() noexcept {
    return skoDataModelDevicePropNameSpace;
}
const AttributeBytesNameSpacesId& PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId() noexcept {
    return skoMsDeviceCapabilitiesNameSpace;
}

PersistentAttributes::PersistentAttributes() : m_oDriverVersion(gkoCurrentBuildDriverVersion) {}

PersistentAttributes::PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces)
    : m_oNameSpaces(nameSpaces), m_oDriverVersion(gkoCurrentBuildDriverVersion) {}

PersistentAttributes::PersistentAttributes(const ByteBuffer& state, bool upgrade, DriverVersion* writerVersion) {
    ByteBufferReader in(state);
    // Must precede the reads below: four single bytes and three dwords take exactly these 16
    // bytes.
    if (state.size() < kHeaderSize) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"persistent attributes: %I64u bytes cannot hold the header",
                    static_cast<uint64_t>(state.size()));
    }
    const uint8_t m0 = in.readByte();
    const uint8_t m1 = in.readByte();
    const uint8_t version = in.readByte();
    const uint8_t flags = in.readByte();
    if (m0 != kMagic0 || m1 != kMagic1) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"persistent attributes: not a container (header %02lX %02lX)",
                    static_cast<uint32_t>(m0), static_cast<uint32_t>(m1));
    }
    // Flags are compared as a whole value, so a clear compression bit or any additional bit is
    // refused.
    if (version != kVersion || flags != kFlagCompressed) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"persistent attributes: format version %lu with flags 0x%02lX is not known",
                    static_cast<uint32_t>(version), static_cast<uint32_t>(flags));
    }
    const uint32_t high = in.readDword();
    const uint32_t low = in.readDword();
    const uint32_t payloadLength = in.readDword();
    // The match is exact, so trailing bytes fail as well as truncation: with 100 stated, a state
    // of 117 bytes leaves 101 after the header and throws.
    if (payloadLength != in.remaining()) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"persistent attributes: payload of %lu bytes stated, %I64u present",
                    payloadLength, static_cast<uint64_t>(in.remaining()));
    }
    ByteBuffer plain;
    CabCompressedBuffer::UncompressBuffer(in.current(), payloadLength, plain);
    m_oNameSpaces.SetAttributeBytesNameSpacesState(plain);
    const DriverVersion stored(high, low);
    // Assigned only once the payload has been unpacked and loaded, so a throw before this point
    // leaves the caller's variable unchanged. It receives the stored version even when upgrade
    // replaces the member.
    if (writerVersion) *writerVersion = stored;
    m_oDriverVersion = upgrade ? gkoCurrentBuildDriverVersion : stored;
}

bool PersistentAttributes::GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id,
                                                             AttributeBytesRawList& out) const {
    return m_oNameSpaces.GetNameSpaceAttributes(id, out);
}

// Leaves m_oDriverVersion alone: a container read without upgrade is still written under its
// stored version after edits.
void PersistentAttributes::SetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id,
                                                             const AttributeBytesRawList& list) {
    m_oNameSpaces.SetNameSpaceAttributes(id, list);
}

void PersistentAttributes::GetPersistentAttributesState(ByteBuffer& out) const {
    ByteBuffer plain;
    m_oNameSpaces.GetAttributeBytesNameSpacesState(plain);
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), compressed, -1);
    // Cleared only after compression has returned, so an exception from the steps above leaves the
    // caller's buffer as it was.
    out.clear();
    out.bytes().reserve(kHeaderSize + compressed.size());
    out.appendByte(kMagic0);
    out.appendByte(kMagic1);
    out.appendByte(kVersion);
    out.appendByte(kFlagCompressed);
    out.appendDword(m_oDriverVersion.GetHigh());
    out.appendDword(m_oDriverVersion.GetLow());
    // Counts compressed bytes, not plain ones, because the reading constructor compares it with
    // what follows the header.
    out.appendDword(static_cast<uint32_t>(compressed.size()));
    out.append(compressed);
}
