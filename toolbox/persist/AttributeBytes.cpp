/*
 * Stores attribute records (an id with a value) as bytes, reads them back, and keeps them in raw
 * lists, which hold them in the order given, or indexed lists, which sort them by id. Most records
 * carry their own stored form, so writing a list is largely copying bytes, and reading a list
 * again can keep records whose bytes are unchanged. A list may also hold its records as one
 * undecoded block until somebody needs them. Values can be lists themselves, so a depth is passed
 * down through reading and writing and checked against kMaxListNesting.
 */
#include "toolbox/persist/AttributeBytes.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"

// ---- list bodies --------------------------------------------------------------

namespace AttributeBytesFormat {

// Makes room for n more bytes after m_used, at least doubling so that many small writes cause few
// resizes. With 250 bytes used in a buffer of 256, asking for 20 needs 270 and gives 512; an empty
// buffer starts at 256. The resize may move the bytes, so pointers taken before it must not be
// used afterwards.
void Writer::Grow(size_t n) {
    const size_t want = m_used + n;
    m_bytes.resize(std::max(want, std::max<size_t>(m_bytes.size() * 2, 256)));
}

// Stores the number of UTF-16 units in four bytes, then two bytes for each unit, low byte first.
// The text "A4" becomes 02 00 00 00 41 00 34 00. On a little-endian machine the units already lie
// that way in memory and are copied as one block.
void Writer::WriteText(std::u16string_view units) {
    // The count field has 32 bits; a longer text would be stored with a cut count and the reader
    // would lose its place.
    if (units.size() > UINT32_MAX) KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a text of more than 4 G units");
    uint8_t* p = Put(Room(4 + units.size() * 2), static_cast<uint32_t>(units.size()));
    if constexpr (std::endian::native == std::endian::little) {
        if (!units.empty()) std::memcpy(p, units.data(), units.size() * 2);
        p += units.size() * 2;
    } else {
        for (char16_t u : units) p = Put(p, static_cast<uint16_t>(u));
    }
    Done(p);
}

void Writer::WriteBytes(const uint8_t* bytes, size_t n) {
    if (n > UINT32_MAX) KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a data block of more than 4 GB");
    uint8_t* p = Put(Room(4 + n), static_cast<uint32_t>(n));
    // An empty block may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n != 0) std::memcpy(p, bytes, n);
    Done(p + n);
}

uint8_t* Writer::PutDimension(uint8_t* p, const Dimension& d) {
    // The value is asked for in the dimension's own units, and the units follow in one byte, so a
    // dimension takes nine bytes: eight for the bit pattern of the double and one for the units.
    const double value = d.GetValue(d.GetUnits()).GetDoubleValue();
    p = Put(p, std::bit_cast<uint64_t>(value));
    *p++ = static_cast<uint8_t>(d.GetUnits());
    return p;
}

// Writes the type byte and then what that type needs. A feature id takes five bytes, the type and
// a 32-bit number. The longest form of fixed size is the capability id with 1 + 4 + 2 = 7 bytes,
// which is the room asked for; ids that hold a name ask for more through WriteText.
void Writer::WriteId(const AttributeBytesId& id) {
    const AttributeBytesIdTypeEnum type = id.GetIdType();
    uint8_t* p = Room(7);
    *p++ = static_cast<uint8_t>(type);
    switch (type) {
        case E_ABID_FEATURE:
            p = Put(p, static_cast<uint32_t>(static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber()));
            break;
        case E_ABID_VALUE:
            p = Put(p, static_cast<uint32_t>(static_cast<const AttributeBytesValueId&>(id).GetValueNumber()));
            break;
        case E_ABID_LIST_OF_VALUES_ITEM:
            p = Put(p, static_cast<const AttributeBytesListOfValuesItemId&>(id).GetIndex());
            break;
        case E_ABID_NAME_SPACES:
            p = Put(p, static_cast<uint32_t>(static_cast<const AttributeBytesNameSpacesId&>(id).GetNameSpaceId()));
            break;
        case E_ABID_CAPABILITY: {
            const auto& c = static_cast<const AttributeBytesCapabilityId&>(id);
            p = Put(p, static_cast<uint32_t>(c.GetFeatureNumber()));
            p = Put(p, c.GetCapabilityType());
            break;
        }
        case E_ABID_NEW_FEATURE:
            // The type byte has to be accounted for before WriteText runs, since that starts
            // writing at m_used and may move the buffer. From here on p is out of date. The other
            // cases that hand over to another write method follow the same rule.
            Done(p);
            WriteText(static_cast<const AttributeBytesNewFeatureId&>(id).GetFeatureName().View());
            return;
        case E_ABID_NEW_VALUE:
            Done(p);
            WriteText(static_cast<const AttributeBytesNewValueId&>(id).GetValueName().View());
            return;
        case E_ABID_NEW_CAPABILITY: {
            const auto& c = static_cast<const AttributeBytesNewCapabilityId&>(id);
            Done(p);
            WriteText(c.GetFeatureName().View());
            // The capability type comes after the name here, so it needs room of its own: the name
            // may have used up what was reserved at the top.
            Done(Put(Room(2), c.GetCapabilityType()));
            return;
        }
    }
    Done(p);
}

// Writes the type byte, a flag byte that tells whether the value is specified, and then the
// payload. Payloads of fixed size go into the room reserved at the top; options, texts, data
// blocks and lists close that part with Done and go on through another method. The depth is the
// number of lists that already surround this value.
void Writer::WriteValue(const AttributeBytesValue& value, unsigned depth) {
    const AttributeBytesValueTypeEnum type = value.GetValueType();
    uint8_t* p = Room(kMaxFixedRecordBytes);
    *p++ = static_cast<uint8_t>(type);
    *p++ = value.IsSpecified() ? kValueFlagSpecified : 0;
    switch (type) {
        case E_ABVT_OPTION:
            Done(p);
            WriteId(static_cast<const AttributeBytesOptionValue&>(value).GetValue());
            return;
        case E_ABVT_INTEGER:
            p = Put(p, static_cast<uint32_t>(static_cast<const AttributeBytesIntegerValue&>(value).GetValue()));
            break;
        case E_ABVT_STRING:
            Done(p);
            WriteText(static_cast<const AttributeBytesStringValue&>(value).GetValue().View());
            return;
        case E_ABVT_BOOLEAN:
            *p++ = static_cast<const AttributeBytesBooleanValue&>(value).GetValue() ? 1 : 0;
            break;
        case E_ABVT_RANGE: {
            const auto& r = static_cast<const AttributeBytesRangeValue&>(value);
            p = Put(p, static_cast<uint32_t>(r.GetLowerBound()));
            p = Put(p, static_cast<uint32_t>(r.GetUpperBound()));
            break;
        }
        case E_ABVT_RANGE_OF_DIMENSION: {
            // Two dimensions of nine bytes each after the two leading bytes, 20 bytes in all.
            const auto& r = static_cast<const AttributeBytesRangeOfDimensionValue&>(value);
            p = PutDimension(p, r.GetLowerBound());
            p = PutDimension(p, r.GetUpperBound());
            break;
        }
        case E_ABVT_DIMENSION:
            p = PutDimension(p, static_cast<const AttributeBytesDimensionValue&>(value).GetValue());
            break;
        case E_ABVT_RESOLUTION: {
            const auto& r = static_cast<const AttributeBytesResolutionValue&>(value);
            p = Put(p, static_cast<uint32_t>(r.GetXResolution()));
            p = Put(p, static_cast<uint32_t>(r.GetYResolution()));
            p = Put(p, r.GetUnits());
            break;
        }
        case E_ABVT_DATA_BLOB: {
            Done(p);
            const ByteBuffer& b = static_cast<const AttributeBytesDataBlobValue&>(value).GetValue();
            WriteBytes(b.data(), b.size());
            return;
        }
        case E_ABVT_LIST: {
            // At a depth of kMaxListNesting the value already lies inside as many lists as are
            // allowed, so one more is refused. MakeStoredForm switches this test off.
            if (m_bCheckNesting && depth >= kMaxListNesting) {
                KOVRA_THROW(ExceptionUnhandledSyntax,
                            u"attribute bytes: lists nested deeper than %lu levels cannot be stored",
                            static_cast<uint32_t>(kMaxListNesting));
            }
            const auto& l = static_cast<const AttributeBytesListValue&>(value);
            *p++ = l.GetKindOfList();
            Done(p);
            // The nested list is a complete body with its own record count, one level deeper. It
            // carries no total length, so a reader finds its end by reading the records.
            WriteListBody(l.GetList(), depth + 1);
            return;
        }
        case E_ABVT_DATE_TIME: {
            const UtcTime& t = static_cast<const AttributeBytesDateTimeValue&>(value).GetValue();
            p = Put(p, static_cast<uint64_t>(t.GetSecondsSinceEpoch()));
            *p++ = t.HasOriginalTimeZoneOffset() ? 1 : 0;
            // The offset is written even when there is none, as 0 with the flag before it at 0.
            // The value thus has one size, 2 + 8 + 1 + 4 = 15 bytes, and a real offset of 0 can
            // still be told from a missing one.
            p = Put(p, static_cast<uint32_t>(t.HasOriginalTimeZoneOffset() ? t.GetOriginalTimeZoneOffset() : 0));
            break;
        }
    }
    Done(p);
}

void Writer::WriteRecord(const AttributeBytes& record, unsigned depth) {
    // The bytes kept in a record were made without regard to where the record would end up, so the
    // limit is applied here. A record whose list holds another list has a nesting of 2; written at
    // depth 1 it reaches level 3.
    if (m_bCheckNesting && depth + record.GetListNesting() > kMaxListNesting) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: lists nested deeper than %lu levels cannot be stored",
                    static_cast<uint32_t>(kMaxListNesting));
    }
    const size_t n = record.GetStoredSize();
    if (n == 0) {
        // No stored form kept: the record is written from its fields.
        WriteId(record.GetAttributeBytesId());
        WriteValue(record.GetAttributeBytesValue(), depth);
        return;
    }
    if (n <= AttributeBytes::kInlineStoredSize) {
        // A copy of fixed size (a few moves) of the bytes kept in the record.
        uint8_t* p = Room(AttributeBytes::kInlineStoredSize);
        std::memcpy(p, record.GetStoredBytes(), AttributeBytes::kInlineStoredSize);
        // Just n of the copied bytes count. The next write starts right after them and overwrites
        // the surplus.
        Done(p + n);
        return;
    }
    uint8_t* p = Room(n);
    std::memcpy(p, record.GetStoredBytes(), n);
    Done(p + n);
}

// Writes the record count and then the records back to back. Short stored forms are copied in the
// loop itself; anything else goes through WriteRecord, which can grow the buffer, write from the
// fields or refuse the nesting.
void Writer::WriteListBody(const AttributeBytesList& list, unsigned depth) {
    const AttributeBytesRecordVector& records = list.Records();
    if (records.size() > UINT32_MAX) KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: too many records");
    // Room for typical records at once; texts and nested lists make more.
    uint8_t* p = Put(Room(4 + records.size() * 24), static_cast<uint32_t>(records.size()));
    // The cursor and the end stay in locals while short records are copied.
    const uint8_t* end = m_bytes.data() + m_bytes.size();
    constexpr size_t kInline = AttributeBytes::kInlineStoredSize;
    // How many levels of lists a record may still bring along at this depth: the whole limit at
    // depth 0, one less for each level down. Below the limit it stays 0, so that the unsigned
    // subtraction cannot wrap.
    const unsigned nestingLeft = depth <= kMaxListNesting ? kMaxListNesting - depth : 0;
    for (const AttributeBytesSharedPtr& record : records) {
        const AttributeBytes& r = *record;
        const size_t n = r.GetStoredSize();
        // The room is compared with kInline and not with n, because the copy moves kInline bytes
        // whatever the record's size. A record nested too deeply fails this test too, and
        // WriteRecord then throws for it.
        if (n != 0 && n <= kInline && static_cast<size_t>(end - p) >= kInline &&
            (!m_bCheckNesting || r.GetListNesting() <= nestingLeft)) {
            std::memcpy(p, r.GetStoredBytes(), kInline);
            p += n;
            continue;
        }
        // WriteRecord works from m_used, so the bytes copied so far must be accounted for first.
        // Afterwards both locals are read again, as the buffer may have moved or grown.
        Done(p);
        WriteRecord(r, depth);
        p = m_bytes.data() + m_used;
        end = m_bytes.data() + m_bytes.size();
    }
    Done(p);
}

void WriteListBody(ByteBuffer& out, const AttributeBytesList& list, unsigned depth) {
    Writer w(out);
    w.WriteListBody(list, depth);
}

}  // namespace AttributeBytesFormat

// Reads records keeping the bytes each was read from as its stored form.
struct AttributeBytesRecordReader {
    // Remembers where the record starts; once id and value are read, the bytes in between become
    // the record's stored form without being written again. The three common id types are built on
    // the stack, other types come from CreateFromByteStream. With no input left the first byte is
    // not looked at, since it would lie past the end.
    static AttributeBytesSharedPtr Read(ByteBufferReader& in, unsigned depth) {
        const uint8_t* begin = in.current();
        // The ids of one number are read in place: the record keeps a copy.
        if (in.remaining() != 0) {
            switch (*begin) {
                case E_ABID_FEATURE:
                    in.readByte();
                    return WithId(AttributeBytesFeatureId(in.readLong()), in, depth, begin);
                case E_ABID_VALUE:
                    in.readByte();
                    return WithId(AttributeBytesValueId(in.readLong()), in, depth, begin);
                case E_ABID_LIST_OF_VALUES_ITEM:
                    in.readByte();
                    return WithId(AttributeBytesListOfValuesItemId(in.readDword()), in, depth, begin);
                default:
                    break;
            }
        }
        std::unique_ptr<AttributeBytesId> id = AttributeBytesId::CreateFromByteStream(in);
        std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::CreateFromByteStream(in, depth);
        return AttributeBytes::Share(new AttributeBytes(std::move(id), std::move(value), begin,
                                                        static_cast<size_t>(in.current() - begin)));
    }
    static AttributeBytesSharedPtr WithId(const AttributeBytesId& id, ByteBufferReader& in, unsigned depth,
                                          const uint8_t* begin) {
        std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::CreateFromByteStream(in, depth);
        return AttributeBytes::Share(
            new AttributeBytes(id, std::move(value), begin, static_cast<size_t>(in.current() - begin)));
    }
    // A list holds its records either as one stored block or in m_vRecords, so the block is
    // settled before the vector is handed out for changing.
    static AttributeBytesRecordVector& RecordsOf(AttributeBytesList& list) {
        list.Settle();
        return list.m_vRecords;
    }
};

void AttributeBytesFormat::ReadListBody(ByteBufferReader& in, AttributeBytesRawList& out, unsigned depth) {
    ReadListBody(in, out, depth, nullptr);
}

// Reads a count and that many records and appends them to `out`. When `previous` is given, its
// records are taken over wherever the bytes at the same index match. If a record is refused
// midway, the ones before it are already in `out`, so callers that need all or nothing pass a
// temporary list.
void AttributeBytesFormat::ReadListBody(ByteBufferReader& in, AttributeBytesRawList& out, unsigned depth,
                                        const AttributeBytesRecordVector* previous) {
    const size_t at = in.position();
    const uint32_t count = in.readDword();
    // Tested before anything is reserved, so that a huge count in a short input cannot ask for
    // memory to match. Dividing the remaining bytes avoids the overflow that multiplying the count
    // could bring.
    if (count > in.remaining() / kMinRecordBytes) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: %lu records at offset %I64u, only %I64u bytes left",
                    count, static_cast<uint64_t>(at), static_cast<uint64_t>(in.remaining()));
    }
    AttributeBytesRecordVector& records = AttributeBytesRecordReader::RecordsOf(out);
    records.reserve(records.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        // A list read again mostly holds what it held: when the bytes at
        // this place are exactly the stored form of the record that was at
        // this place, reading them would make that very record again (the
        // form is self-delimiting and records never change), so it is kept.
        if (previous && i < previous->size()) {
            const AttributeBytesSharedPtr& before = (*previous)[i];
            const size_t n = before->GetStoredSize();
            // A size of 0 means that no stored form is kept, so there is nothing to compare. The
            // length is tested before memcmp so that the comparison stays inside the input. The
            // nesting is tested because the record may have been accepted at a smaller depth; if
            // it is too deep here, it is read in the ordinary way.
            if (n != 0 && n <= in.remaining() && depth + before->GetListNesting() <= kMaxListNesting &&
                std::memcmp(in.current(), before->GetStoredBytes(), n) == 0) {
                records.push_back(before);
                in.skip(n);
                continue;
            }
        }
        records.push_back(AttributeBytesRecordReader::Read(in, depth));
    }
}

// ---- AttributeBytes -----------------------------------------------------------

AttributeBytes::StoredForm::StoredForm(const uint8_t* bytes, size_t size, unsigned nesting)
    : m_uSize(static_cast<uint32_t>(size)), m_uNesting(static_cast<uint8_t>(std::min(nesting, 255u))) {
    // The size was already narrowed to 32 bits above; throwing here keeps a cut size from ever
    // being used.
    if (size > UINT32_MAX) KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a record of more than 4 GB");
    // Up to kInline bytes lie in the object itself. Beyond that m_abBytes holds the address of a
    // pooled block instead, and m_uSize alone tells which of the two it is.
    if (size <= kInline) {
        if (size != 0) std::memcpy(m_abBytes, bytes, size);
        return;
    }
    // Larger forms come from the thread's pools (up to their largest size).
    auto* heap = static_cast<uint8_t*>(UtilitiesDllPerThreadStorage::AllocatePooledBlock(size));
    std::memcpy(heap, bytes, size);
    // The address is stored as plain bytes, because m_abBytes is a byte array and not a pointer;
    // Heap reads it back the same way.
    std::memcpy(m_abBytes, &heap, sizeof(heap));
}

// Fills a form that is still empty. The quick path copies kInline bytes whatever the size, so the
// source must have that many readable bytes, which is what `room` states. For a record of 9 bytes
// in a buffer of 256, kInline bytes are copied and the size is set to 9. This path frees nothing,
// so a form that holds a block must not come here.
void AttributeBytes::StoredForm::Fill(const uint8_t* bytes, size_t size, size_t room, unsigned nesting) {
    if (size > kInline || room < kInline) {
        *this = StoredForm(bytes, size, nesting);
        return;
    }
    std::memcpy(m_abBytes, bytes, kInline);
    m_uSize = static_cast<uint32_t>(size);
    SetNestingOnly(nesting);
}

AttributeBytes::StoredForm::StoredForm(StoredForm&& other) noexcept
    : m_uSize(other.m_uSize), m_uNesting(other.m_uNesting) {
    // Moves either the bytes themselves or the address of the block, without needing to know
    // which. Setting the other size to 0 makes this object the one owner of the block.
    std::memcpy(m_abBytes, other.m_abBytes, kInline);
    other.m_uSize = 0;
}

AttributeBytes::StoredForm& AttributeBytes::StoredForm::operator=(const StoredForm& other) {
    if (this != &other) {
        // The copy is made first and may throw; by then nothing here has changed. The move after
        // it cannot throw.
        StoredForm copy(other);
        *this = std::move(copy);
    }
    return *this;
}

AttributeBytes::StoredForm& AttributeBytes::StoredForm::operator=(StoredForm&& other) noexcept {
    if (this != &other) {
        // The own block has to go back to the pool before its address is overwritten. Without the
        // test for self-assignment this would give away the block that is about to be taken over.
        Free();
        m_uSize = other.m_uSize;
        m_uNesting = other.m_uNesting;
        std::memcpy(m_abBytes, other.m_abBytes, kInline);
        other.m_uSize = 0;
    }
    return *this;
}

// The result means something just while m_uSize is above kInline; otherwise these bytes belong to
// the record.
uint8_t* AttributeBytes::StoredForm::Heap() const noexcept {
    uint8_t* heap = nullptr;
    std::memcpy(&heap, m_abBytes, sizeof(heap));
    return heap;
}

void AttributeBytes::StoredForm::Free() noexcept {
    // The pool is given the same size the block was asked for with, so m_uSize must not change
    // while a block is held. Setting it to 0 afterwards makes a second call do nothing.
    if (m_uSize > kInline) UtilitiesDllPerThreadStorage::ReturnPooledBlock(Heap(), m_uSize);
    m_uSize = 0;
}

// Counts the levels of lists in a value: 0 for a plain value, 1 for a list without lists in it, 2
// for a list that holds such a list. Each record already knows its own nesting, so one level is
// looked at and not the whole tree.
unsigned AttributeBytes::ListNestingOf(const AttributeBytesValue& value) noexcept {
    if (value.GetValueType() != E_ABVT_LIST) return 0;
    unsigned inner = 0;
    for (const AttributeBytesSharedPtr& r : static_cast<const AttributeBytesListValue&>(value).GetList().Records())
        inner = std::max(inner, r->GetListNesting());
    return inner + 1;
}

void AttributeBytes::MakeStoredForm() {
    const unsigned nesting = ListNestingOf(*m_pValue);
    // Written into the thread's scratch buffer (its room is kept from one
    // record to the next) and copied into the record: no allocation for a
    // record that fits inline. Writing copies nested records' stored forms
    // and never makes one, so the buffer is never in use twice.
    thread_local ByteBuffer scratch;
    AttributeBytesFormat::Writer w(scratch, AttributeBytesFormat::Writer::Scratch{});
    // A record may be built deeper than can be stored; it is refused when it is written with the
    // test on, not when it is made. This also makes the depth of 0 passed below harmless.
    w.SetCheckNesting(false);
    w.WriteId(*m_pId);
    w.WriteValue(*m_pValue, 0);
    // The record's form is empty yet: it is filled in place (the scratch
    // buffer's room lies beyond what was written).
    m_oStored.Fill(w.Data(), w.Used(), scratch.size(), nesting);
}

// Takes over the bytes the record was read from, which must be exactly the stored form of this id
// and value, since later writes copy them unchecked. The nesting is taken from *m_pValue, so the
// value must not be null, and m_pValue has to be declared before m_oStored.
AttributeBytes::AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value,
                               const uint8_t* stored, size_t storedSize)
    : m_pId(id), m_pValue(std::move(value)), m_oStored(stored, storedSize, ListNestingOf(*m_pValue)) {}

// Takes ownership of the value and writes the stored form once, here, so that each later write of
// the record is a copy of bytes.
AttributeBytes::AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value)
    : m_pId(id), m_pValue(std::move(value)) {
    if (!m_pValue) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytes: no value");
    MakeStoredForm();
}

AttributeBytes::AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value,
                               WithoutStoredForm)
    : m_pId(id), m_pValue(std::move(value)) {
    if (!m_pValue) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytes: no value");
    // The nesting is noted although no bytes are kept, because WriteRecord and ListNestingOf of an
    // enclosing value depend on it. The stored size stays 0, and WriteRecord then writes the
    // record from its fields.
    m_oStored.SetNestingOnly(ListNestingOf(*m_pValue));
}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value,
                               const uint8_t* stored, size_t storedSize)
    : m_pId(std::move(id)), m_pValue(std::move(value)), m_oStored(stored, storedSize, ListNestingOf(*m_pValue)) {}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, const AttributeBytesValue& value)
    : m_pId(std::move(id)), m_pValue(value.Clone()) {
    // Tested before MakeStoredForm, which reads through the id.
    if (!m_pId) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytes: no id");
    MakeStoredForm();
}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value)
    : m_pId(std::move(id)), m_pValue(std::move(value)) {
    if (!m_pId || !m_pValue) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytes: no id or no value");
    MakeStoredForm();
}

AttributeBytes::AttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value)
    : m_pId(id), m_pValue(value.Clone()) {
    MakeStoredForm();
}

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value,
                               WithoutStoredForm)
    : m_pId(std::move(id)), m_pValue(std::move(value)) {
    if (!m_pId || !m_pValue) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytes: no id or no value");
    m_oStored.SetNestingOnly(ListNestingOf(*m_pValue));
}

// The value is cloned and the stored bytes are copied along with it, so the new record needs no
// writing of its own.
AttributeBytes::AttributeBytes(const AttributeBytes& other)
    : m_pId(other.m_pId), m_pValue(other.m_pValue->Clone()), m_oStored(other.m_oStored) {}

AttributeBytes& AttributeBytes::operator=(const AttributeBytes& other) {
    if (this != &other) {
        // Id, value and stored form are all copied before any member changes. If a copy throws,
        // this record keeps its old parts, and they still belong together.
        HeldId id(other.m_pId);
        auto value = other.m_pValue->Clone();
        StoredForm stored(other.m_oStored);
        m_pId = std::move(id);
        m_pValue = std::move(value);
        m_oStored = std::move(stored);
    }
    return *this;
}

AttributeBytes::~AttributeBytes() = default;

// Compares id and value and not the stored bytes, so a record without a stored form can equal one
// that has it.
bool AttributeBytes::IsEqual(const AttributeBytes& other) const {
    return m_pId->IsEqual(*other.m_pId) && m_pValue->IsEqual(*other.m_pValue);
}

void AttributeBytes::PersistToByteStream(ByteBuffer& out, unsigned depth) const {
    AttributeBytesFormat::Writer w(out);
    w.WriteRecord(*this, depth);
}

AttributeBytes AttributeBytes::CreateFromByteStream(ByteBufferReader& in, unsigned depth) {
    // The start is remembered so that the bytes up to the reader's place after the value become
    // the stored form.
    const uint8_t* begin = in.current();
    std::unique_ptr<AttributeBytesId> id = AttributeBytesId::CreateFromByteStream(in);
    std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::CreateFromByteStream(in, depth);
    return AttributeBytes(std::move(id), std::move(value), begin, static_cast<size_t>(in.current() - begin));
}

namespace {
// One test for the whole process, atomic because one thread may set it while another is writing a
// dump. While it is null, values are not masked.
std::atomic<AttributeBytes::SecretRecordTest> g_secretRecordTest{nullptr};
}

void AttributeBytes::SetSecretRecordTest(SecretRecordTest test) noexcept {
    g_secretRecordTest.store(test);
}

CKString AttributeBytes::GetDumpDisplayString(int indent) const {
    CKString text(u' ', indent * 2);
    text += m_pId->GetDumpDisplayString();
    text += u" = ";
    // Loaded once, so that the pointer tested is the pointer called. A secret record returns
    // before its value is turned into text, and the contents of a secret list are left out as
    // well.
    if (const SecretRecordTest secret = g_secretRecordTest.load(); secret && secret(*m_pId)) {
        text += kSecretMask;
        if (!m_pValue->IsSpecified()) text += u" (unspecified)";
        return text;
    }
    text += m_pValue->GetDumpDisplayString();
    if (!m_pValue->IsSpecified()) text += u" (unspecified)";
    // The records of a nested list follow on their own lines, indented by two more spaces than
    // this one.
    if (m_pValue->IsList()) {
        text += u"\r\n";
        text += static_cast<const AttributeBytesListValue&>(*m_pValue).GetList().GetDumpDisplayString(indent + 1);
    }
    return text;
}

// ---- AttributeBytesList -------------------------------------------------------

AttributeBytesList::~AttributeBytesList() = default;

AttributeBytesList::AttributeBytesList(const AttributeBytesList& other) {
    if (other.m_pStored) {
        // Records kept in their stored form are copied as bytes.
        m_pStored.reset(StoredRecords::Make(other.m_pStored->Body(), other.m_pStored->size));
        return;
    }
    m_vRecords.reserve(other.m_vRecords.size());
    // Each record is copied and not shared, so the two lists have no record in common afterwards.
    for (const AttributeBytesSharedPtr& r : other.m_vRecords) m_vRecords.push_back(CopyRecord(*r));
}

AttributeBytesList& AttributeBytesList::operator=(const AttributeBytesList& other) {
    if (this != &other) {
        if (other.m_pStored) {
            // The new block is made before the old records are cleared, so a failed allocation
            // leaves this list as it was. The path below does the same with its vector.
            std::unique_ptr<StoredRecords, FreeStoredRecords> stored(
                StoredRecords::Make(other.m_pStored->Body(), other.m_pStored->size));
            m_vRecords.clear();
            m_pStored = std::move(stored);
            return *this;
        }
        AttributeBytesRecordVector copy;
        copy.reserve(other.m_vRecords.size());
        for (const AttributeBytesSharedPtr& r : other.m_vRecords) copy.push_back(CopyRecord(*r));
        m_vRecords.swap(copy);
        // A block left here would take precedence over the records just copied, as the readers
        // look at m_pStored first.
        m_pStored.reset();
    }
    return *this;
}

// Puts a small header and the list body into one allocation, the body right behind the header. The
// record count is read from the first four bytes, low byte first, so 03 01 00 00 means 259
// records. It can then be known without decoding a record, and a body shorter than four bytes is
// refused.
AttributeBytesList::StoredRecords* AttributeBytesList::StoredRecords::Make(const uint8_t* body, size_t size) {
    if (size < 4) KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a list body of %I64u bytes", static_cast<uint64_t>(size));
    auto* stored = static_cast<StoredRecords*>(::operator new(sizeof(StoredRecords) + size));
    stored->size = size;
    stored->count = static_cast<uint32_t>(body[0]) | static_cast<uint32_t>(body[1]) << 8 |
                    static_cast<uint32_t>(body[2]) << 16 | static_cast<uint32_t>(body[3]) << 24;
    std::memcpy(stored + 1, body, size);
    return stored;
}

// Matches the plain ::operator new in Make, which runs no constructor.
void AttributeBytesList::FreeStoredRecords::operator()(StoredRecords* stored) const noexcept { ::operator delete(stored); }

// Turns the undecoded block into records the first time they are needed. It is const because the
// contents stay the same, yet it changes the members, so a first read through a const list does
// modify the object. If the block cannot be read it throws and the block stays, so the next read
// throws again.
void AttributeBytesList::MakeStoredRecords() const {
    // Read as a stored state's records are: each keeps its bytes as its
    // stored form. The bytes are dropped only once every record is made.
    const StoredRecords& stored = *m_pStored;
    ByteBufferReader in(stored.Body(), stored.size);
    AttributeBytesRawList records;
    AttributeBytesFormat::ReadListBody(in, records, 0, nullptr);
    if (!in.atEnd()) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: %I64u bytes after the list",
                    static_cast<uint64_t>(in.remaining()));
    }
    m_vRecords.swap(records.m_vRecords);
    m_pStored.reset();
}

AttributeBytesSharedPtr AttributeBytesList::CopyRecord(const AttributeBytes& record) {
    return AttributeBytes::Share(new AttributeBytes(record));
}

bool AttributeBytesList::IsEmpty() const noexcept { return GetNumberOfAttributeBytes() == 0; }

bool AttributeBytesList::LengthIsExactlyOne() const noexcept { return GetNumberOfAttributeBytes() == 1; }

// An iterator is a bare position with no tie to a list. Inserting or deleting a record before that
// position makes it stand for a different record.
AttributeBytesListIterator AttributeBytesList::GetIterator() const noexcept { return AttributeBytesListIterator(); }

bool AttributeBytesList::IsValid(const AttributeBytesListIterator& it) const noexcept {
    return it.m_uPosition < GetNumberOfAttributeBytes();
}

// Answers the record at the position and moves on. The reference points into the record held by
// the list, so it is good for as long as that record lives.
const AttributeBytes& AttributeBytesList::GetNextAttributeBytes(AttributeBytesListIterator& it) const {
    if (m_pStored) MakeStoredRecords();
    if (!IsValid(it)) {
        KOVRA_THROW(ExceptionIteratorOutOfBounds, u"attribute bytes: position %I64u of %I64u records",
                    static_cast<uint64_t>(it.m_uPosition), static_cast<uint64_t>(m_vRecords.size()));
    }
    return *m_vRecords[it.m_uPosition++];
}

// Unlike the reference above, the shared pointer keeps the record alive when the list drops it.
AttributeBytesSharedPtr AttributeBytesList::GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& it) const {
    if (m_pStored) MakeStoredRecords();
    if (!IsValid(it)) {
        KOVRA_THROW(ExceptionIteratorOutOfBounds, u"attribute bytes: position %I64u of %I64u records",
                    static_cast<uint64_t>(it.m_uPosition), static_cast<uint64_t>(m_vRecords.size()));
    }
    return m_vRecords[it.m_uPosition++];
}

void AttributeBytesList::DeleteAllAttributeBytes() noexcept {
    m_vRecords.clear();
    m_pStored.reset();
}

void AttributeBytesList::Dump() const {
    // Asked first so that the text, which can be long, is not built when nobody receives it.
    if (!DebugMessageManager::IsCategoryEnabled(DebugMessageCategoryHelper::kDump)) return;
    DebugMessageManager::Output(DebugMessageCategoryHelper::kDump, GetDumpDisplayString());
}

// Copies every record before this list is emptied, since `other` may be a list inside one of this
// list's own records and would vanish with them. The records are then added through
// AddAttributeBytes, so each kind of list places them by its own rule: a raw list appends, an
// indexed list sorts and replaces.
void AttributeBytesList::ImportFromOtherList(const AttributeBytesList& other) {
    if (&other == this) return;
    AttributeBytesRecordVector copies;
    copies.reserve(other.GetNumberOfAttributeBytes());
    for (AttributeBytesListIterator it = other.GetIterator(); other.IsValid(it);)
        copies.push_back(CopyRecord(other.GetNextAttributeBytes(it)));
    DeleteAllAttributeBytes();
    for (const AttributeBytesSharedPtr& r : copies) AddAttributeBytes(r);
}

CKString AttributeBytesList::GetDumpDisplayString(int indent) const {
    CKString text;
    for (const AttributeBytesSharedPtr& r : Records()) {
        text += r->GetDumpDisplayString(indent);
        text += u"\r\n";
    }
    return text;
}

// Compares record by record, so the order counts: the same records in another order make a
// different raw list. The counts are compared first and can settle the question without decoding a
// stored block.
bool AttributeBytesList::IsEqual(const AttributeBytesList& other) const {
    if (GetNumberOfAttributeBytes() != other.GetNumberOfAttributeBytes()) return false;
    if (m_pStored) MakeStoredRecords();
    if (other.m_pStored) other.MakeStoredRecords();
    for (size_t i = 0; i < m_vRecords.size(); ++i)
        if (!m_vRecords[i]->IsEqual(*other.m_vRecords[i])) return false;
    return true;
}

// ---- AttributeBytesRawList ----------------------------------------------------

AttributeBytesRawList::AttributeBytesRawList(const ByteBuffer& state) { SetAttributeBytesRawListState(state); }

AttributeBytesRawList::~AttributeBytesRawList() = default;

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytesSharedPtr& record) {
    if (!record) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytesRawList: null record");
    Settle();
    // The pointer is stored as it is, so the record is shared with the caller. The overload that
    // takes a reference stores a copy.
    m_vRecords.push_back(record);
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytes& record) {
    Settle();
    m_vRecords.push_back(CopyRecord(record));
}

void AttributeBytesRawList::AddAttributeBytesInIdOrder(const AttributeBytesSharedPtr& record) {
    if (!record) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytesRawList: null record");
    Settle();
    const AttributeBytesId& id = record->GetAttributeBytesId();
    // After every record whose id is not greater: equal ids keep the order
    // they came in, and a record in order (the common case) is appended.
    // Two feature ids (the common case) compare by their numbers alone.
    const auto less = [&id](const AttributeBytesId& other) {
        if (id.GetIdType() == E_ABID_FEATURE && other.GetIdType() == E_ABID_FEATURE)
            return static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber() <
                   static_cast<const AttributeBytesFeatureId&>(other).GetFeatureNumber();
        return id.LessThan(other);
    };
    // Walks back from the end and stops at the first record whose id is not greater. Adding 3 to
    // the ids 1, 3, 3, 5 passes the 5 and lands behind the second 3. This finds the right place
    // provided the list is in order already.
    auto at = m_vRecords.end();
    while (at != m_vRecords.begin() && less((*(at - 1))->GetAttributeBytesId())) --at;
    if (at == m_vRecords.end())
        m_vRecords.push_back(record);
    else
        m_vRecords.insert(at, record);
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value) {
    Settle();
    m_vRecords.push_back(AttributeBytes::Share(new AttributeBytes(id, value)));
}

// Takes a list body, the count and the records without the four header bytes, and keeps it
// undecoded. Apart from its minimum length the body is not checked here; a broken one is refused
// when its records are first needed. The block is made before the old records go, so a refusal
// here leaves the list unchanged.
void AttributeBytesRawList::SetStoredRecords(const uint8_t* body, size_t size) {
    std::unique_ptr<StoredRecords, FreeStoredRecords> stored(StoredRecords::Make(body, size));
    m_vRecords.clear();
    m_pStored = std::move(stored);
}

void AttributeBytesRawList::ImportFromIndexedList(const AttributeBytesIndexedList& list) { ImportFromOtherList(list); }

void AttributeBytesRawList::GetAttributeBytesRawListState(ByteBuffer& out) const {
    // Written straight into the caller's buffer (its capacity is kept); a
    // list that cannot be stored leaves it empty.
    out.clear();
    try {
        AttributeBytesFormat::Writer w(out);
        uint8_t* p = w.Room(4);
        p[0] = AttributeBytesFormat::kRawListMagic0;
        p[1] = AttributeBytesFormat::kRawListMagic1;
        p[2] = AttributeBytesFormat::kRawListVersion;
        p[3] = 0;
        w.Done(p + 4);
        if (m_pStored) {
            // Records kept in their stored form: the count and the bytes.
            const size_t n = m_pStored->size;
            uint8_t* q = w.Room(n);
            // The block already begins with the record count, so it is the whole list body and no
            // record has to be made for it.
            std::memcpy(q, m_pStored->Body(), n);
            w.Done(q + n);
        } else {
            w.WriteListBody(*this, 0);
        }
    } catch (...) {
        out.clear();
        throw;
    }
}

void AttributeBytesRawList::SetAttributeBytesRawListState(const ByteBuffer& state) {
    SetAttributeBytesRawListState(state.data(), state.size());
}

void AttributeBytesRawList::SetAttributeBytesRawListState(const uint8_t* bytes, size_t length) {
    // The records held so far may serve again (see ReadListBody); the list
    // itself is empty from here on until the new records are all read.
    m_pStored.reset();
    AttributeBytesRecordVector previous;
    // If the new state is refused, the old records are released with this vector and the list
    // stays empty.
    previous.swap(m_vRecords);
    ByteBufferReader in(bytes, length);
    const uint8_t m0 = in.readByte();
    const uint8_t m1 = in.readByte();
    if (m0 != AttributeBytesFormat::kRawListMagic0 || m1 != AttributeBytesFormat::kRawListMagic1) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: not an attribute list (header %02lX %02lX)",
                    static_cast<uint32_t>(m0), static_cast<uint32_t>(m1));
    }
    const uint8_t version = in.readByte();
    const uint8_t reserved = in.readByte();
    if (version != AttributeBytesFormat::kRawListVersion || reserved != 0) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: list format version %lu.%lu is not known",
                    static_cast<uint32_t>(version), static_cast<uint32_t>(reserved));
    }
    // Records are collected in a list of their own and swapped in at the end, so a refusal midway
    // leaves no half-read list behind.
    AttributeBytesRawList records;
    AttributeBytesFormat::ReadListBody(in, records, 0, &previous);
    // A count smaller than the records that follow would otherwise drop the rest without a word.
    if (!in.atEnd()) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: %I64u bytes after the list",
                    static_cast<uint64_t>(in.remaining()));
    }
    m_vRecords.swap(records.m_vRecords);
}

// ---- AttributeBytesIndexedList ------------------------------------------------

namespace {
// One resolver for the whole process, null until it is set. GetOptionValueOrNewId asks it for the
// number of a value that is stored by name.
std::atomic<AttributeBytesIndexedList::NewValueIdResolver> g_newValueIdResolver{nullptr};
}

void AttributeBytesIndexedList::SetNewValueIdResolver(NewValueIdResolver resolver) noexcept {
    g_newValueIdResolver.store(resolver);
}

AttributeBytesIndexedList::NewValueIdResolver AttributeBytesIndexedList::GetNewValueIdResolver() noexcept {
    return g_newValueIdResolver.load();
}

AttributeBytesIndexedList::~AttributeBytesIndexedList() = default;

// Binary search for the first place whose id is not less than the given one; the list size when
// all are less. With the feature ids 10, 20, 30, looking for 20 gives 1, and looking for 25 gives
// 2, the place to insert it. The answer does not say whether the id is there, so callers compare
// the record found.
size_t AttributeBytesIndexedList::LowerBound(const AttributeBytesId& id) const {
    size_t lo = 0, hi = m_vRecords.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (m_vRecords[mid]->GetAttributeBytesId().LessThan(id))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Keeps the two rules that the lookups rest on: records sorted by id, and one record for each id.
// A record with a known id replaces the old one in its place.
void AttributeBytesIndexedList::Insert(const AttributeBytesSharedPtr& record) {
    const AttributeBytesId& id = record->GetAttributeBytesId();
    // Records mostly arrive in order (copies of indexed lists, stored lists).
    if (m_vRecords.empty() || m_vRecords.back()->GetAttributeBytesId().LessThan(id)) {
        m_vRecords.push_back(record);
        return;
    }
    const size_t at = LowerBound(id);
    if (at < m_vRecords.size() && m_vRecords[at]->GetAttributeBytesId().IsEqual(id))
        m_vRecords[at] = record;
    else
        m_vRecords.insert(m_vRecords.begin() + static_cast<std::ptrdiff_t>(at), record);
}

void AttributeBytesIndexedList::AddAttributeBytes(const AttributeBytesSharedPtr& record) {
    if (!record) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytesIndexedList: null record");
    Insert(record);
}

void AttributeBytesIndexedList::AddAttributeBytes(const AttributeBytes& record) { Insert(CopyRecord(record)); }

void AttributeBytesIndexedList::AddAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value) {
    Insert(AttributeBytes::Share(new AttributeBytes(id, value)));
}

// Does the same as the add above, because Insert replaces a record that has the same id.
void AttributeBytesIndexedList::SetAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value) {
    Insert(AttributeBytes::Share(new AttributeBytes(id, value)));
}

// Answers false and changes nothing when no record has this id.
bool AttributeBytesIndexedList::DeleteAttributeBytes(const AttributeBytesId& id) {
    const size_t at = LowerBound(id);
    if (at >= m_vRecords.size() || !m_vRecords[at]->GetAttributeBytesId().IsEqual(id)) return false;
    m_vRecords.erase(m_vRecords.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

void AttributeBytesIndexedList::ImportFromRawList(const AttributeBytesRawList& raw) { ImportFromOtherList(raw); }

// Takes the records out of `raw`, which is left empty, without copying them. A raw list may repeat
// an id, and the last one wins: the ids 5, 2, 5 end up as 2 and the second 5.
void AttributeBytesIndexedList::ImportFromRawList(AttributeBytesRawList&& raw) {
    AttributeBytesRecordVector records;
    records.swap(RecordsOf(raw));
    DeleteAllAttributeBytes();
    for (const AttributeBytesSharedPtr& r : records) Insert(r);
}

// The pointer belongs to the list and is good until that record is replaced or deleted. Null when
// the id is missing.
const AttributeBytes* AttributeBytesIndexedList::GetAttributeBytesPtr(const AttributeBytesId& id) const {
    const size_t at = LowerBound(id);
    if (at < m_vRecords.size() && m_vRecords[at]->GetAttributeBytesId().IsEqual(id)) return m_vRecords[at].get();
    return nullptr;
}

const AttributeBytesValue* AttributeBytesIndexedList::GetAttributeBytesValuePtr(const AttributeBytesId& id) const {
    const AttributeBytes* r = GetAttributeBytesPtr(id);
    return r ? &r->GetAttributeBytesValue() : nullptr;
}

namespace {

// The value of the id when it is of kind T, else null; sets `found`.
template <class T>
const T* ValueOfKind(const AttributeBytesIndexedList& list, const AttributeBytesId& id,
                     AttributeBytesValueTypeEnum type, bool* found) {
    const AttributeBytesValue* v = list.GetAttributeBytesValuePtr(id);
    // The type is compared before the cast, which is valid just for that kind. A value of another
    // kind is treated like a missing one. `found` may be null for callers who don't need it.
    const T* typed = (v && v->GetAttributeBytesValueType() == type) ? static_cast<const T*>(v) : nullptr;
    if (found) *found = typed != nullptr;
    return typed;
}

}  // namespace

// An option's value is itself an id; value ids and feature ids are answered by their number. Any
// other kind, such as a value stored by name, counts as not found here.
int32_t AttributeBytesIndexedList::GetOptionValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesOptionValue>(*this, id, E_ABVT_OPTION, found);
    if (v) {
        const AttributeBytesId& option = v->GetValue();
        if (option.GetAttributeBytesIdType() == E_ABID_VALUE)
            return static_cast<const AttributeBytesValueId&>(option).GetValueNumber();
        if (option.GetAttributeBytesIdType() == E_ABID_FEATURE)
            return static_cast<const AttributeBytesFeatureId&>(option).GetFeatureNumber();
    }
    // Has to be cleared again: ValueOfKind set it to true as soon as the record was an option,
    // whatever id that option holds.
    if (found) *found = false;
    return kiUnspecifiedValue;
}

// Tries the name first and falls back to the number. `name` is empty on return unless the option
// was stored by name, and that is how a caller tells the two apart.
int32_t AttributeBytesIndexedList::GetOptionValueOrNewId(const AttributeBytesId& id, CKString& name, bool* found) const {
    name.Empty();
    bool hasName = false;
    CKString newName = GetOptionNewValueName(id, &hasName);
    if (hasName) {
        name = newName;
        if (found) *found = true;
        NewValueIdResolver resolver = GetNewValueIdResolver();
        // Without a resolver the answer is kiUnspecifiedValue while `found` is already true: the
        // option exists, but has just a name and no number.
        return resolver ? resolver(id, newName) : kiUnspecifiedValue;
    }
    return GetOptionValue(id, found);
}

CKString AttributeBytesIndexedList::GetOptionNewValueName(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesOptionValue>(*this, id, E_ABVT_OPTION, found);
    if (v && v->GetValue().GetAttributeBytesIdType() == E_ABID_NEW_VALUE)
        return static_cast<const AttributeBytesNewValueId&>(v->GetValue()).GetValueName();
    // An option that holds a number is no new value, so the true set by ValueOfKind is taken back.
    if (found) *found = false;
    return CKString();
}

// An empty text can be a stored value or mean that there is none; `found` tells which. The same
// goes for the 0, false and default results of the getters below.
CKString AttributeBytesIndexedList::GetStringValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesStringValue>(*this, id, E_ABVT_STRING, found);
    return v ? v->GetValue() : CKString();
}

int32_t AttributeBytesIndexedList::GetIntegerValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesIntegerValue>(*this, id, E_ABVT_INTEGER, found);
    return v ? v->GetValue() : 0;
}

bool AttributeBytesIndexedList::GetBooleanValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesBooleanValue>(*this, id, E_ABVT_BOOLEAN, found);
    return v ? v->GetValue() : false;
}

bool AttributeBytesIndexedList::GetRangeOfIntegerValue(const AttributeBytesId& id, int32_t& lower, int32_t& upper,
                                                       bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesRangeValue>(*this, id, E_ABVT_RANGE, found);
    // Both bounds are set even when there is no such range, so the caller is not left with old
    // values.
    lower = v ? v->GetLowerBound() : 0;
    upper = v ? v->GetUpperBound() : 0;
    return v != nullptr;
}

bool AttributeBytesIndexedList::GetRangeOfDimensionValue(const AttributeBytesId& id, Dimension& lower,
                                                         Dimension& upper, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesRangeOfDimensionValue>(*this, id, E_ABVT_RANGE_OF_DIMENSION, found);
    lower = v ? v->GetLowerBound() : Dimension();
    upper = v ? v->GetUpperBound() : Dimension();
    return v != nullptr;
}

Dimension AttributeBytesIndexedList::GetDimensionValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesDimensionValue>(*this, id, E_ABVT_DIMENSION, found);
    return v ? v->GetValue() : Dimension();
}

bool AttributeBytesIndexedList::GetResolutionValue(const AttributeBytesId& id, int32_t& x, int32_t& y, uint16_t& units,
                                                   bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesResolutionValue>(*this, id, E_ABVT_RESOLUTION, found);
    x = v ? v->GetXResolution() : 0;
    y = v ? v->GetYResolution() : 0;
    units = v ? v->GetUnits() : 0;
    return v != nullptr;
}

ByteBuffer AttributeBytesIndexedList::GetDataBlobValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesDataBlobValue>(*this, id, E_ABVT_DATA_BLOB, found);
    return v ? v->GetValue() : ByteBuffer();
}

UtcTime AttributeBytesIndexedList::GetDateTimeValue(const AttributeBytesId& id, bool* found) const {
    const auto* v = ValueOfKind<AttributeBytesDateTimeValue>(*this, id, E_ABVT_DATE_TIME, found);
    return v ? v->GetValue() : UtcTime(int64_t{0});
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesId& id, AttributeBytesIndexedList& out) const {
    // A record that exists but is no list is handled like a missing one: `out` is emptied and
    // false is answered, so no records of an earlier call remain in it.
    const auto* v = ValueOfKind<AttributeBytesListValue>(*this, id, E_ABVT_LIST, nullptr);
    if (!v) {
        out.DeleteAllAttributeBytes();
        return false;
    }
    // ImportFromOtherList copies before it empties `out`, so `out` may be this list.
    out.ImportFromRawList(v->GetList());
    return true;
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesId& id, AttributeBytesRawList& out) const {
    const auto* v = ValueOfKind<AttributeBytesListValue>(*this, id, E_ABVT_LIST, nullptr);
    if (!v) {
        out.DeleteAllAttributeBytes();
        return false;
    }
    v->GetValue(out);
    return true;
}

// The index is part of the item's id and not a position in the list. When item 1 is missing, item
// 2 is still found under 2.
bool AttributeBytesIndexedList::GetCollectionByIndex(uint32_t index, AttributeBytesIndexedList& out) const {
    return GetCollection(AttributeBytesListOfValuesItemId(index), out);
}

// Reads a paper size stored as a list with one record for the width and one for the length. Both
// outputs are reset first and set together at the end, so a size with one side missing gives false
// and two default dimensions.
bool AttributeBytesIndexedList::GetPaperSizeValues(const AttributeBytesId& id, Dimension& width, Dimension& length,
                                                   bool* found) const {
    width = Dimension();
    length = Dimension();
    if (found) *found = false;
    const auto* v = ValueOfKind<AttributeBytesListValue>(*this, id, E_ABVT_LIST, nullptr);
    if (!v) return false;
    // An indexed copy of the collection, so that the sides can be looked up by id in whatever
    // order they were stored.
    AttributeBytesIndexedList size(v->GetList());
    auto lengthOf = [&size](int32_t feature, Dimension& into) {
        const AttributeBytesFeatureId fid(feature);
        bool have = false;
        into = size.GetDimensionValue(fid, &have);
        if (have) return true;
        // A side may be stored as a plain integer instead of a dimension, and then counts
        // hundredths of a millimetre: 21000 by 29700 is 210 by 297 mm.
        const int32_t hundredths = size.GetIntegerValue(fid, &have);
        if (have) into = Dimension(hundredths, Dimension::UNITS_100THS_OF_MMS);
        return have;
    };
    // Collected in locals, so that a width found without a length does not reach the caller.
    Dimension w, l;
    if (!lengthOf(kiXDimensionFeature, w) || !lengthOf(kiYDimensionFeature, l)) return false;
    width = w;
    length = l;
    if (found) *found = true;
    return true;
}
