// libFuzzer target for the attribute-bytes readers: raw lists, namespace
// containers, persistent attribute containers and compressed buffers read
// from arbitrary bytes. The first byte picks the reader, the rest is its
// input. A reader may refuse its input with a KovraException; anything it
// accepts must store again and read back equal.
//
// Build: see toolbox/fuzz/CMakeLists.txt. Run with a scratch folder first
// (libFuzzer adds the units it finds to the first folder it is given):
//   mkdir -p /tmp/ab-corpus && fuzz_attributebytes -max_len=8192 /tmp/ab-corpus toolbox/fuzz/corpus

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void RawList(const uint8_t* p, size_t n) {
    AttributeBytesRawList list;
    list.SetAttributeBytesRawListState(p, n);
    ByteBuffer again;
    list.GetAttributeBytesRawListState(again);
    Require(again == ByteBuffer(p, n));
    // The typed readers walk whatever was read.
    AttributeBytesIndexedList indexed(list);
    for (AttributeBytesListIterator it = indexed.GetIterator(); indexed.IsValid(it);) {
        const AttributeBytes& r = indexed.GetNextAttributeBytes(it);
        CKString name;
        indexed.GetOptionValueOrNewId(r.GetAttributeBytesId(), name, nullptr);
        AttributeBytesIndexedList col;
        indexed.GetCollection(r.GetAttributeBytesId(), col);
        Dimension w, l;
        indexed.GetPaperSizeValues(r.GetAttributeBytesId(), w, l);
    }
    Require(!list.GetDumpDisplayString().IsEmpty() || list.IsEmpty());
    // Read again into a list that holds records (some kept, by their bytes):
    // the same answer as a fresh read, or the same refusal.
    static AttributeBytesRawList s_previous;
    AttributeBytesRawList fresh(ByteBuffer(p, n));
    s_previous.SetAttributeBytesRawListState(p, n);
    Require(s_previous == fresh);
    ByteBuffer third;
    s_previous.GetAttributeBytesRawListState(third);
    Require(third == ByteBuffer(p, n));
}

void NameSpaces(const uint8_t* p, size_t n) {
    AttributeBytesNameSpaces ns;
    ns.SetAttributeBytesNameSpacesState(p, n);
    ByteBuffer again;
    ns.GetAttributeBytesNameSpacesState(again);
    Require(again == ByteBuffer(p, n));
}

void Persistent(const ByteBuffer& state) {
    DriverVersion writer;
    PersistentAttributes pa(state, false, &writer);
    ByteBuffer again;
    pa.GetPersistentAttributesState(again);
    PersistentAttributes back(again, false, nullptr);
    Require(back.GetAttributeBytesNameSpaces() == pa.GetAttributeBytesNameSpaces());
    Require(back.GetDriverVersion() == writer);
}

void Compressed(const uint8_t* p, size_t n) {
    ByteBuffer out;
    CabCompressedBuffer::UncompressBuffer(p, n, out);
    Require(out.size() == CabCompressedBuffer::GetStatedOriginalSize(p, n));
}

// Wraps the input as a valid container so that the namespace reader is
// reached through PersistentAttributes.
void WrappedNameSpaces(const uint8_t* p, size_t n) {
    ByteBuffer compressed;
    CabCompressedBuffer::CompressBuffer(p, n, compressed, 1);
    ByteBuffer state;
    state.appendByte(PersistentAttributes::kMagic0).appendByte(PersistentAttributes::kMagic1);
    state.appendByte(PersistentAttributes::kVersion).appendByte(PersistentAttributes::kFlagCompressed);
    state.appendDword(0x00010002).appendDword(0x00030004).appendDword(static_cast<uint32_t>(compressed.size()));
    state.append(compressed);
    Persistent(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    try {
        switch (data[0] % 5) {
            case 0: RawList(p, n); break;
            case 1: NameSpaces(p, n); break;
            case 2: Persistent(ByteBuffer(p, n)); break;
            case 3: Compressed(p, n); break;
            default: WrappedNameSpaces(p, n); break;
        }
    } catch (const KovraException&) {
        // Refused input: the expected outcome for most bytes.
    }
    return 0;
}
