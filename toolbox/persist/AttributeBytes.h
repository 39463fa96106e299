#pragma once
// Attribute-bytes records and lists.
//
// AttributeBytes is one record: an identifier (owned) and a value (owned).
// AttributeBytesList is the common interface of the two lists:
//   - AttributeBytesRawList keeps records in the order they were added and
//     is the list that is stored (GetAttributeBytesRawListState) and read
//     back (the ByteBuffer constructor);
//   - AttributeBytesIndexedList keeps one record per identifier, ordered by
//     identifier, and answers typed questions about them.
// The stored form is described in docs/formats.md, "Attribute bytes". Every
// reader checks every length, count and the nesting depth against the bytes
// present and throws (ExceptionIndexOutOfBounds when the bytes end early,
// ExceptionUnhandledSyntax for any other malformed content); nothing is read
// past the end of the buffer.
//
// Copies of lists and records are deep: no storage is shared between two
// lists unless a caller shares a record on purpose through
// AddAttributeBytes(SharedPtr). Records in a list are never changed in
// place; replacing a value replaces the record.
//
// THREADING: a list and its records are used on one thread at a time
// (SharedPtr counts are not atomic).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"

class AttributeBytes;
using AttributeBytesSharedPtr = SharedPtr<AttributeBytes>;
// The records of a list: most lists are short, so their storage comes from
// the thread's pools (a long list's from the general allocator).
using AttributeBytesRecordVector = std::vector<AttributeBytesSharedPtr, PooledAllocator<AttributeBytesSharedPtr>>;

namespace AttributeBytesFormat {
// Lists may nest this many levels below the outermost list.
constexpr unsigned kMaxListNesting = 16;
// The smallest stored record (a feature id and a boolean value), used to
// bound counts before anything is allocated for them.
constexpr size_t kMinRecordBytes = 8;
// The header of a raw list's stored state: "AB", version, reserved 0.
constexpr uint8_t kRawListMagic0 = 0x41;  // 'A'
constexpr uint8_t kRawListMagic1 = 0x42;  // 'B'
constexpr uint8_t kRawListVersion = 1;
// The value flag bits; every other bit is reserved and must be 0.
constexpr uint8_t kValueFlagSpecified = 0x01;

// Writes stored forms straight into a ByteBuffer: room is made once per
// record (and per text or block), the fields are then stored through a
// pointer, with a switch on the type numbers (no virtual call per record).
// The buffer is cut to what was written when the writer goes away.
class Writer {
public:
    explicit Writer(ByteBuffer& out) : m_bytes(out.bytes()), m_used(m_bytes.size()) {}
    // A writer over a scratch buffer: it writes from the start and leaves
    // the buffer's size as it is (its room serves the next writer without
    // being filled again); Used tells how many bytes were written.
    struct Scratch {};
    Writer(ByteBuffer& scratch, Scratch) : m_bytes(scratch.bytes()), m_used(0), m_bKeepRoom(true) {}
    ~Writer() {
        if (!m_bKeepRoom) m_bytes.resize(m_used);
    }
    size_t Used() const noexcept { return m_used; }
    const uint8_t* Data() const noexcept { return m_bytes.data(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void WriteRecord(const AttributeBytes& record, unsigned depth);
    void WriteId(const AttributeBytesId& id);
    void WriteValue(const AttributeBytesValue& value, unsigned depth);
    void WriteListBody(const AttributeBytesList& list, unsigned depth);
    void WriteText(std::u16string_view units);
    void WriteBytes(const uint8_t* bytes, size_t n);
    void WriteDword(uint32_t v) { Done(Put(Room(4), v)); }

    // Records are written from their stored forms, with the nesting limit
    // checked; a writer that builds a record's stored form checks nothing.
    void SetCheckNesting(bool check) noexcept { m_bCheckNesting = check; }

    // Room for n more bytes at the end (the vector grows geometrically):
    // the place to store them. Done tells where the stored bytes end. The
    // fields are stored through a local pointer, which nothing else aliases.
    uint8_t* Room(size_t n) {
        if (m_bytes.size() - m_used < n) Grow(n);
        return m_bytes.data() + m_used;
    }
    void Done(uint8_t* end) { m_used = static_cast<size_t>(end - m_bytes.data()); }
    // The byte at an offset of what was written (valid until more room is
    // made), and the end of what was written moved back to an offset.
    uint8_t* At(size_t offset) noexcept { return m_bytes.data() + offset; }
    void CutTo(size_t used) noexcept { m_used = used; }

    template <class T>
    static uint8_t* Put(uint8_t* p, T v) {
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
        return p + sizeof(T);
    }
    static uint8_t* PutDimension(uint8_t* p, const Dimension& d);

private:
    void Grow(size_t n);
    // The fixed part of a record: an identifier without text (7 bytes) and
    // a value's type, flags and every field but texts, blocks and lists.
    static constexpr size_t kMaxFixedRecordBytes = 7 + 2 + 2 * 9;
    std::vector<uint8_t>& m_bytes;
    size_t m_used;
    bool m_bCheckNesting = true;
    bool m_bKeepRoom = false;
};

// A list body: count (u32) and the records.
void WriteListBody(ByteBuffer& out, const AttributeBytesList& list, unsigned depth);
void ReadListBody(ByteBufferReader& in, AttributeBytesRawList& out, unsigned depth);
// The same, keeping a record of `previous` (the records the list held, by
// position) where the bytes are exactly its stored form.
void ReadListBody(ByteBufferReader& in, AttributeBytesRawList& out, unsigned depth,
                  const AttributeBytesRecordVector* previous);
}  // namespace AttributeBytesFormat

class AttributeBytes {
public:
    KOVRA_POOLED_ALLOCATION
    // A null id or value throws ExceptionInvalidArgumentNullPointer.
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, const AttributeBytesValue& value);
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value);
    AttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    // A record made to go into a list value only: its own stored form is
    // never made (the record of the list writes it from its fields, once),
    // so that a nested value is not written twice. Storing it alone writes
    // the same bytes from the fields.
    struct WithoutStoredForm {};
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value,
                   WithoutStoredForm);
    // The same with a copy of the id (one of a single number is kept in the
    // record itself, without a block of its own).
    AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value);
    AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value, WithoutStoredForm);
    AttributeBytes(const AttributeBytes& other);
    AttributeBytes(AttributeBytes&& other) noexcept = default;
    AttributeBytes& operator=(const AttributeBytes& other);
    AttributeBytes& operator=(AttributeBytes&& other) noexcept = default;
    ~AttributeBytes();

    const AttributeBytesId& GetAttributeBytesId() const noexcept { return *m_pId; }
    const AttributeBytesValue& GetAttributeBytesValue() const noexcept { return *m_pValue; }

    bool IsEqual(const AttributeBytes& other) const;
    friend bool operator==(const AttributeBytes& a, const AttributeBytes& b) { return a.IsEqual(b); }
    friend bool operator!=(const AttributeBytes& a, const AttributeBytes& b) { return !a.IsEqual(b); }

    // The stored record: identifier, then value. `depth` is the nesting of
    // the list that holds the record (0 for the outermost list).
    void PersistToByteStream(ByteBuffer& out, unsigned depth = 0) const;
    static AttributeBytes CreateFromByteStream(ByteBufferReader& in, unsigned depth = 0);

    // "<id> = <value>[ (unspecified)]", nested lists indented below. A
    // record that the secret-record test names shows kSecretMask for its
    // value (and nothing of a list below it).
    CKString GetDumpDisplayString(int indent = 0) const;

    // Tells the records that hold secrets (pass codes, passwords); installed
    // by the data-model library, which knows the features. Not installed,
    // every value is shown.
    using SecretRecordTest = bool (*)(const AttributeBytesId& id);
    static void SetSecretRecordTest(SecretRecordTest test) noexcept;
    static constexpr char16_t kSecretMask[] = u"********";

    // The record's stored form (identifier and value) and the number of
    // list levels inside its value. A record never changes, so the form is
    // made once, when the record is made (from the bytes it was read from,
    // when it was read), and storing a list copies these bytes. A record
    // made WithoutStoredForm holds none (size 0; its nesting is kept).
    bool HasStoredForm() const noexcept { return m_oStored.Size() != 0; }
    const uint8_t* GetStoredBytes() const noexcept { return m_oStored.Data(); }
    size_t GetStoredSize() const noexcept { return m_oStored.Size(); }
    unsigned GetListNesting() const noexcept { return m_oStored.Nesting(); }
    // Stored forms up to this size are kept in the record itself.
    static constexpr size_t kInlineStoredSize = 43;

    // Hands a new record (null gives an empty pointer) to its first
    // SharedPtr: the control block is kept inside the record, so that record
    // and block are one allocation. Every record made by the lists and
    // their readers is shared this way, once.
    static AttributeBytesSharedPtr Share(AttributeBytes* record) noexcept {
        if (!record) return AttributeBytesSharedPtr();
        return AttributeBytesSharedPtr::OwningEmbedded(record, record->m_oBlock);
    }

private:
    // The record's id: one of a single number is kept in the record.
    using HeldId = AttributeBytesHeldId;

    // Bytes kept in the object up to kInline, else on the heap.
    class StoredForm {
    public:
        StoredForm() noexcept = default;
        StoredForm(const uint8_t* bytes, size_t size, unsigned nesting);
        StoredForm(const StoredForm& other) : StoredForm(other.Data(), other.Size(), other.Nesting()) {}
        StoredForm(StoredForm&& other) noexcept;
        StoredForm& operator=(const StoredForm& other);
        StoredForm& operator=(StoredForm&& other) noexcept;
        ~StoredForm() { Free(); }
        // Fills an empty form (one just made) in place. `room` bytes may be
        // read at `bytes` (at least `size`): a short form is then copied as
        // one block of the inline size.
        void Fill(const uint8_t* bytes, size_t size, size_t room, unsigned nesting);
        // The nesting of a form that keeps no bytes.
        void SetNestingOnly(unsigned nesting) noexcept { m_uNesting = static_cast<uint8_t>(nesting < 255u ? nesting : 255u); }
        const uint8_t* Data() const noexcept { return m_uSize <= kInline ? m_abBytes : Heap(); }
        size_t Size() const noexcept { return m_uSize; }
        unsigned Nesting() const noexcept { return m_uNesting; }

    private:
        static constexpr size_t kInline = kInlineStoredSize;
        uint8_t* Heap() const noexcept;
        void Free() noexcept;
        uint32_t m_uSize = 0;
        uint8_t m_uNesting = 0;
        uint8_t m_abBytes[kInline] = {};  // the heap pointer when larger
    };
    // Reads the record starting at `in`, keeping its bytes.
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value,
                   const uint8_t* stored, size_t storedSize);
    AttributeBytes(const AttributeBytesId& id, std::unique_ptr<AttributeBytesValue> value, const uint8_t* stored,
                   size_t storedSize);
    friend struct AttributeBytesRecordReader;
    void MakeStoredForm();
    static unsigned ListNestingOf(const AttributeBytesValue& value) noexcept;

    HeldId m_pId;
    std::unique_ptr<AttributeBytesValue> m_pValue;
    StoredForm m_oStored;
    // The room of the control block of Share (a copy of the record has its own).
    SharedPtrEmbeddedBlock m_oBlock;
};

// A position in a list, advanced by GetNextAttributeBytes. It stays usable
// while the list is not changed.
class AttributeBytesListIterator {
public:
    AttributeBytesListIterator() noexcept = default;
    size_t GetPosition() const noexcept { return m_uPosition; }

private:
    friend class AttributeBytesList;
    size_t m_uPosition = 0;
};

class AttributeBytesIndexedList;

class AttributeBytesList {
public:
    // A list held by a list value comes from the pools with its record.
    KOVRA_POOLED_ALLOCATION
    virtual ~AttributeBytesList();
    virtual bool IsEmpty() const noexcept;
    virtual bool LengthIsExactlyOne() const noexcept;
    virtual AttributeBytesListIterator GetIterator() const noexcept;
    virtual bool IsValid(const AttributeBytesListIterator& it) const noexcept;
    // The record at the position, which then moves on; throws
    // ExceptionIteratorOutOfBounds when the iterator is not valid.
    virtual const AttributeBytes& GetNextAttributeBytes(AttributeBytesListIterator& it) const;
    // Adds a record (the raw list appends, the indexed list replaces the
    // record of the same identifier). The SharedPtr form shares the record;
    // a null record throws ExceptionInvalidArgumentNullPointer.
    virtual void AddAttributeBytes(const AttributeBytesSharedPtr& record) = 0;
    virtual void AddAttributeBytes(const AttributeBytes& record) = 0;
    virtual void DeleteAllAttributeBytes() noexcept;
    // Writes GetDumpDisplayString to the debug messages (dump category).
    virtual void Dump() const;
    virtual AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& it) const;

    size_t GetNumberOfAttributeBytes() const noexcept { return m_pStored ? m_pStored->count : m_vRecords.size(); }
    // The records in iteration order (made now from the stored records of
    // a raw list that holds them so, see SetStoredRecords).
    const AttributeBytesRecordVector& Records() const {
        if (m_pStored) MakeStoredRecords();
        return m_vRecords;
    }
    // Replaces the contents with copies of the other list's records, in its
    // iteration order.
    void ImportFromOtherList(const AttributeBytesList& other);
    CKString GetDumpDisplayString(int indent = 0) const;

    // Same records in the same order (raw or indexed alike).
    bool IsEqual(const AttributeBytesList& other) const;
    friend bool operator==(const AttributeBytesList& a, const AttributeBytesList& b) { return a.IsEqual(b); }
    friend bool operator!=(const AttributeBytesList& a, const AttributeBytesList& b) { return !a.IsEqual(b); }

protected:
    friend struct AttributeBytesRecordReader;
    AttributeBytesList() = default;
    AttributeBytesList(const AttributeBytesList& other);
    AttributeBytesList(AttributeBytesList&& other) noexcept = default;
    AttributeBytesList& operator=(const AttributeBytesList& other);
    AttributeBytesList& operator=(AttributeBytesList&& other) noexcept = default;

    static AttributeBytesSharedPtr CopyRecord(const AttributeBytes& record);
    static AttributeBytesRecordVector& RecordsOf(AttributeBytesList& list) {
        if (list.m_pStored) list.MakeStoredRecords();
        return list.m_vRecords;
    }
    // Records kept in their stored form only (a list body: the count and
    // the records) until a caller reads one: then all are made from the
    // bytes, in their order, and the bytes dropped. While they are kept the
    // record vector is empty. Only a raw list keeps them. The bytes follow
    // the header in one block.
    struct StoredRecords {
        uint32_t count;
        size_t size;
        const uint8_t* Body() const noexcept { return reinterpret_cast<const uint8_t*>(this + 1); }
        static StoredRecords* Make(const uint8_t* body, size_t size);
    };
    struct FreeStoredRecords {
        void operator()(StoredRecords* stored) const noexcept;
    };
    void MakeStoredRecords() const;
    // Before a change: the stored records made first.
    void Settle() {
        if (m_pStored) MakeStoredRecords();
    }
    mutable AttributeBytesRecordVector m_vRecords;
    mutable std::unique_ptr<StoredRecords, FreeStoredRecords> m_pStored;
};

class AttributeBytesRawList : public AttributeBytesList {
public:
    AttributeBytesRawList() = default;
    // Reads a stored state (see GetAttributeBytesRawListState).
    explicit AttributeBytesRawList(const ByteBuffer& state);
    AttributeBytesRawList(const AttributeBytesRawList& other) = default;
    AttributeBytesRawList(AttributeBytesRawList&& other) noexcept = default;
    AttributeBytesRawList& operator=(const AttributeBytesRawList& other) = default;
    AttributeBytesRawList& operator=(AttributeBytesRawList&& other) noexcept = default;
    ~AttributeBytesRawList() override;

    void AddAttributeBytes(const AttributeBytesSharedPtr& record) override;
    void AddAttributeBytes(const AttributeBytes& record) override;
    void AddAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    // Shares the record, placed after the records whose ids are not greater
    // than its id: records added in any order end in id order (equal ids in
    // the order they came), and one added in order is appended.
    void AddAttributeBytesInIdOrder(const AttributeBytesSharedPtr& record);
    // Room for this many records in all, so that adding them moves none.
    void Reserve(size_t count) {
        Settle();
        m_vRecords.reserve(count);
    }
    // Replaces the contents with a copy of a list body (the count, then the
    // records) in its stored form, as AttributeBytesFormat::Writer writes
    // it, none of its lists nested deeper than kMaxListNesting. Storing the
    // list copies the bytes; the records are made from them when a caller
    // first reads one (bytes that are not such a body throw then, as reading
    // a stored state would). Fewer than 4 bytes throw ExceptionIndexOutOfBounds.
    void SetStoredRecords(const uint8_t* body, size_t size);

    // Replaces the contents with copies of the indexed list's records (in identifier order).
    void ImportFromIndexedList(const AttributeBytesIndexedList& list);

    // The stored state: header "AB", version 1, reserved 0, then the list body.
    void GetAttributeBytesRawListState(ByteBuffer& out) const;
    // Replaces the contents with the records of a stored state. On failure
    // the list is left empty and the exception passes on.
    void SetAttributeBytesRawListState(const ByteBuffer& state);
    void SetAttributeBytesRawListState(const uint8_t* bytes, size_t length);
};

class AttributeBytesIndexedList : public AttributeBytesList {
public:
    // The value number answered for an absent option ("unspecified").
    static constexpr int32_t kiUnspecifiedValue = 5001;

    // Turns a value name that the vocabulary may lack into a value number of
    // the option's feature, creating a run-time value when needed. Installed
    // by the data-model library; not installed, new value names answer 5001.
    using NewValueIdResolver = int32_t (*)(const AttributeBytesId& featureId, const CKString& valueName);
    static void SetNewValueIdResolver(NewValueIdResolver resolver) noexcept;
    static NewValueIdResolver GetNewValueIdResolver() noexcept;

    AttributeBytesIndexedList() = default;
    explicit AttributeBytesIndexedList(const AttributeBytesRawList& raw) { ImportFromRawList(raw); }
    // Takes the records of a list that is going away, without copying them.
    explicit AttributeBytesIndexedList(AttributeBytesRawList&& raw) { ImportFromRawList(std::move(raw)); }
    AttributeBytesIndexedList(const AttributeBytesIndexedList& other) = default;
    AttributeBytesIndexedList(AttributeBytesIndexedList&& other) noexcept = default;
    AttributeBytesIndexedList& operator=(const AttributeBytesIndexedList& other) = default;
    AttributeBytesIndexedList& operator=(AttributeBytesIndexedList&& other) noexcept = default;
    ~AttributeBytesIndexedList() override;

    void AddAttributeBytes(const AttributeBytesSharedPtr& record) override;
    void AddAttributeBytes(const AttributeBytes& record) override;
    void AddAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    // Stores the value under the id, replacing the record there.
    void SetAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    // Removes the record of the id; false when there was none.
    bool DeleteAttributeBytes(const AttributeBytesId& id);

    // Replaces the contents with copies of the raw list's records; when an
    // identifier occurs more than once the last record wins.
    void ImportFromRawList(const AttributeBytesRawList& raw);
    // The same, taking the records over (records are never changed in place,
    // so sharing them with a list that may still be used is safe); `raw` is
    // left empty.
    void ImportFromRawList(AttributeBytesRawList&& raw);

    // The record of the id, or null; the list keeps ownership.
    const AttributeBytes* GetAttributeBytesPtr(const AttributeBytesId& id) const;
    const AttributeBytesValue* GetAttributeBytesValuePtr(const AttributeBytesId& id) const;

    // ---- typed readers ------------------------------------------------------
    // Each answers the value of the record of `id` when the record exists and
    // holds a value of the reader's kind (its specified flag is not looked
    // at); otherwise the empty value. `found` (when given) tells which.

    // The number of the option: the value number of a value id, the feature
    // number of a feature id. Anything else (no record, another kind, an
    // option named by a new-value name) answers 5001 and not found.
    int32_t GetOptionValue(const AttributeBytesId& id, bool* found = nullptr) const;
    int32_t GetOptionValue(const AttributeBytesId& id, bool& found) const { return GetOptionValue(id, &found); }
    // As GetOptionValue, and an option named by a new-value id gives its
    // name in `name` and the number of the installed resolver (5001 without
    // one) and counts as found. `name` is emptied otherwise.
    int32_t GetOptionValueOrNewId(const AttributeBytesId& id, CKString& name, bool* found = nullptr) const;
    int32_t GetOptionValueOrNewId(const AttributeBytesId& id, CKString& name, bool& found) const {
        return GetOptionValueOrNewId(id, name, &found);
    }
    // The value name of an option named by a new-value id; "" otherwise.
    CKString GetOptionNewValueName(const AttributeBytesId& id, bool* found = nullptr) const;
    CKString GetStringValue(const AttributeBytesId& id, bool* found = nullptr) const;
    int32_t GetIntegerValue(const AttributeBytesId& id, bool* found = nullptr) const;
    bool GetBooleanValue(const AttributeBytesId& id, bool* found = nullptr) const;
    // Both bounds (0 when absent); answers whether the range was found.
    bool GetRangeOfIntegerValue(const AttributeBytesId& id, int32_t& lower, int32_t& upper, bool* found = nullptr) const;
    bool GetRangeOfDimensionValue(const AttributeBytesId& id, Dimension& lower, Dimension& upper,
                                  bool* found = nullptr) const;
    Dimension GetDimensionValue(const AttributeBytesId& id, bool* found = nullptr) const;
    // x, y and the unit number (all 0 when absent); answers whether found.
    bool GetResolutionValue(const AttributeBytesId& id, int32_t& x, int32_t& y, uint16_t& units,
                            bool* found = nullptr) const;
    ByteBuffer GetDataBlobValue(const AttributeBytesId& id, bool* found = nullptr) const;
    // The time, or the epoch (0 seconds) when absent.
    UtcTime GetDateTimeValue(const AttributeBytesId& id, bool* found = nullptr) const;

    // When the id holds a list value, replaces `out` with a copy of its
    // records and answers true; otherwise `out` is emptied and false answered.
    bool GetCollection(const AttributeBytesId& id, AttributeBytesIndexedList& out) const;
    bool GetCollection(const AttributeBytesId& id, AttributeBytesRawList& out) const;
    // The same for the list item of that index.
    bool GetCollectionByIndex(uint32_t index, AttributeBytesIndexedList& out) const;

    // The feature numbers of the two lengths inside a paper-size collection.
    static constexpr int32_t kiXDimensionFeature = 172;  // x-dimension
    static constexpr int32_t kiYDimensionFeature = 173;  // y-dimension
    // Reads the paper-size collection of `id` (for example media-size): its
    // x-dimension as width and y-dimension as length. Each may be a Dimension
    // or an integer (hundredths of a millimetre). Found only when both are
    // there; otherwise width and length are 0.
    bool GetPaperSizeValues(const AttributeBytesId& id, Dimension& width, Dimension& length,
                            bool* found = nullptr) const;
    bool GetPaperSizeValues(const AttributeBytesId& id, Dimension& width, Dimension& length, bool& found) const {
        return GetPaperSizeValues(id, width, length, &found);
    }

private:
    // Position of the first record whose id is not less than `id`.
    size_t LowerBound(const AttributeBytesId& id) const;
    void Insert(const AttributeBytesSharedPtr& record);
};
