#pragma once
// The generated value table: 2,805 rows, one per enumerated option value of
// the data model, each with its number, its owner features, its kind and its
// name.
//
// The rows are constant data. The builder ValDictionary::AddAllEntries runs
// the 23 chunk functions AddEntries01 to AddEntries23 in number order; each
// hands its rows, in the order they are listed (not the order of their
// numbers), to the sink it was given. Nothing here allocates.
//
// Owner lists: in chunks 01 to 17 every row has one owner feature; chunks 18
// to 23 hold value sets that several features share, and every row of one set
// points at the same ValueOwnerList object (compare the pointers to see where
// a set begins). The owners stand in the order in which they are added to the
// list, which is not sorted.

#include "modellib/vocabulary/CapabilityTableIds.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace VocabularyIds {

// The first and last number of the generated table, the first number given
// to a value made at run time, and the one value of "any feature".
inline constexpr ValueEnum kFirstTableValueEnum = 5001;
inline constexpr ValueEnum kLastTableValueEnum = 11034;
inline constexpr ValueEnum kFirstRuntimeValueEnum = 11035;
inline constexpr ValueEnum kUnspecifiedValueEnum = 5001;   // "unspecified", owned by kAnyFeatureEnum alone

} // namespace VocabularyIds

struct ValueOwnerList {
    const VocabularyIds::FeatureEnum* features;    // in the order they are added
    uint32_t featureCount;

    std::span<const VocabularyIds::FeatureEnum> Features() const noexcept { return {features, featureCount}; }
};

struct ValueTableRow {
    VocabularyIds::ValueEnum valueEnum;
    VocabularyIds::AttributeValueEnum kind;        // AVTE_OPTION in every row
    const ValueOwnerList* owners;
    const char* name;                               // narrow, ASCII, stored exactly as spelt
};

inline constexpr std::size_t kValueTableRowCount = 2805;
inline constexpr std::size_t kValueTableChunkCount = 23;

// Receives the rows of the table one by one, in table order.
class ValueRowSink {
public:
    virtual ~ValueRowSink() = default;
    virtual void AddValueRow(const ValueTableRow& row) = 0;
};

// The holder through which the chunk functions reach whatever they fill. It
// does not own the sink.
class ValDictionary {
public:
    explicit ValDictionary(ValueRowSink& sink) noexcept : m_sink(&sink) {}
    virtual ~ValDictionary() = default;

    ValDictionary(const ValDictionary&) = delete;
    ValDictionary& operator=(const ValDictionary&) = delete;

    // Runs AddEntries01 to AddEntries23, in number order.
    void AddAllEntries();

    void AddEntries01();   //  92 rows, one owner each ("unspecified" first)
    void AddEntries02();   //  91 rows, one owner each
    void AddEntries03();
    void AddEntries04();
    void AddEntries05();
    void AddEntries06();
    void AddEntries07();
    void AddEntries08();
    void AddEntries09();
    void AddEntries10();
    void AddEntries11();
    void AddEntries12();
    void AddEntries13();
    void AddEntries14();
    void AddEntries15();
    void AddEntries16();
    void AddEntries17();   //   6 rows, one owner each
    void AddEntries18();   // 160 rows, 8 shared owner lists
    void AddEntries19();   // 296 rows, 1 shared owner list (media types)
    void AddEntries20();   // 657 rows, 6 shared owner lists (media and trays)
    void AddEntries21();   // 120 rows, 14 shared owner lists
    void AddEntries22();   //  97 rows, 6 shared owner lists
    void AddEntries23();   //  12 rows, 3 owner lists

private:
    void AddRows(std::span<const ValueTableRow> rows);

    ValueRowSink* m_sink;
};

// Direct, read-only access to the rows of each chunk function.
struct ValueTableChunk {
    const char* functionName;              // "AddEntries01" ...
    const ValueTableRow* rows;
    uint32_t rowCount;
    const ValueOwnerList* ownerLists;      // the distinct owner lists of the chunk, in order of first use
    uint32_t ownerListCount;
    bool sharedOwnerLists;                 // one list serves a whole run of rows (chunks 18 to 23)
};

// The 23 chunks, in the order the builder runs them.
std::span<const ValueTableChunk> GetValueTableChunks() noexcept;
