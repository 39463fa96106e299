#pragma once
// The generated capability table: 1,341 rows, one per capability of the
// 900 features that have capabilities.
//
// The rows are constant data. The builder CapDictionary::AddAllEntries runs
// the fifteen row functions AddEntries01 to AddEntries15 in this order; each
// hands its rows, in table order, to the sink it was given (the capability
// dictionary fills itself through such a sink). Nothing here allocates.
//
// A row has one of two shapes:
//  - capability row: the entry's identity is the capability (feature number,
//    capability type) itself and its name is the capability's name;
//  - item row: the entry stands for one element of a list-valued capability;
//    its identity is item 0 of a list nested under the capability (feature
//    number, capability type) under the capability's name, and the entry's
//    own name is kCapabilityItemRowName ("value").
// For both shapes CapabilityTableRow::name is the capability's name.

#include "modellib/vocabulary/CapabilityTableIds.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class CapabilityRowShape : uint8_t {
    E_CAPABILITY_ROW,
    E_ITEM_ROW,
};

struct CapabilityTableRow {
    VocabularyIds::FeatureEnum featureEnum;
    VocabularyIds::CapabilityTypeEnum capabilityType;
    VocabularyIds::AttributeValueEnum valueKind;   // of the capability, or of one element for an item row
    VocabularyIds::CpssSyntaxEnum cpssSyntax;
    VocabularyIds::CpssDefinedFlagEnum cpssDefinedFlag;
    CapabilityRowShape shape;
    const char* name;                               // the capability's name (narrow, ASCII)
};

// The entry name of every item row.
inline constexpr const char kCapabilityItemRowName[] = "value";

inline constexpr std::size_t kCapabilityTableRowCount = 1341;
inline constexpr std::size_t kCapabilityTableRowFunctionCount = 15;

// Receives the rows of the table one by one, in table order.
class CapabilityRowSink {
public:
    virtual ~CapabilityRowSink() = default;
    virtual void AddCapabilityRow(const CapabilityTableRow& row) = 0;
};

// The holder through which the row functions reach whatever they fill. It
// does not own the sink.
class CapDictionary {
public:
    explicit CapDictionary(CapabilityRowSink& sink) noexcept : m_sink(&sink) {}
    virtual ~CapDictionary() = default;

    CapDictionary(const CapDictionary&) = delete;
    CapDictionary& operator=(const CapDictionary&) = delete;

    // Runs AddEntries01 to AddEntries15, in this order.
    void AddAllEntries();

    void AddEntries01();   // rows 1 to 91
    void AddEntries02();   // rows 92 to 182
    void AddEntries03();   // rows 183 to 273
    void AddEntries04();   // rows 274 to 364
    void AddEntries05();   // rows 365 to 455
    void AddEntries06();   // rows 456 to 546
    void AddEntries07();   // rows 547 to 637
    void AddEntries08();   // rows 638 to 728
    void AddEntries09();   // rows 729 to 819
    void AddEntries10();   // rows 820 to 910
    void AddEntries11();   // rows 911 to 1001
    void AddEntries12();   // rows 1002 to 1092
    void AddEntries13();   // rows 1093 to 1183
    void AddEntries14();   // rows 1184 to 1274
    void AddEntries15();   // rows 1275 to 1341

private:
    void AddRows(std::span<const CapabilityTableRow> rows);

    CapabilityRowSink* m_sink;
};

// Direct, read-only access to the rows of each row function.
struct CapabilityTableChunk {
    const char* functionName;          // "AddEntries01" ...
    const CapabilityTableRow* rows;
    uint32_t rowCount;
    uint32_t firstRowNumber;           // 1-based number of the chunk's first row in the table
};

// The fifteen row functions' rows, in the order the builder runs them.
std::span<const CapabilityTableChunk> GetCapabilityTableChunks() noexcept;
