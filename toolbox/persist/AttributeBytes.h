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
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"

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

// A list body: count (u32) and the records.
void WriteListBody(ByteBuffer& out, const AttributeBytesList& list, unsigned depth);
void ReadListBody(ByteBufferReader& in, AttributeBytesRawList& out, unsigned depth);
}  // namespace AttributeBytesFormat

class AttributeBytes {
public:
    // A null id or value throws ExceptionInvalidArgumentNullPointer.
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, const AttributeBytesValue& value);
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value);
    AttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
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

    // "<id> = <value>[ (unspecified)]", nested lists indented below.
    CKString GetDumpDisplayString(int indent = 0) const;

private:
    std::unique_ptr<AttributeBytesId> m_pId;
    std::unique_ptr<AttributeBytesValue> m_pValue;
};

using AttributeBytesSharedPtr = SharedPtr<AttributeBytes>;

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

    size_t GetNumberOfAttributeBytes() const noexcept { return m_vRecords.size(); }
    // Replaces the contents with copies of the other list's records, in its
    // iteration order.
    void ImportFromOtherList(const AttributeBytesList& other);
    CKString GetDumpDisplayString(int indent = 0) const;

    // Same records in the same order (raw or indexed alike).
    bool IsEqual(const AttributeBytesList& other) const;
    friend bool operator==(const AttributeBytesList& a, const AttributeBytesList& b) { return a.IsEqual(b); }
    friend bool operator!=(const AttributeBytesList& a, const AttributeBytesList& b) { return !a.IsEqual(b); }

protected:
    AttributeBytesList() = default;
    AttributeBytesList(const AttributeBytesList& other);
    AttributeBytesList(AttributeBytesList&& other) noexcept = default;
    AttributeBytesList& operator=(const AttributeBytesList& other);
    AttributeBytesList& operator=(AttributeBytesList&& other) noexcept = default;

    static AttributeBytesSharedPtr CopyRecord(const AttributeBytes& record);
    static std::vector<AttributeBytesSharedPtr>& RecordsOf(AttributeBytesList& list) noexcept { return list.m_vRecords; }
    std::vector<AttributeBytesSharedPtr> m_vRecords;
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
