#pragma once
// The feature vocabulary of the data model: one constant row per built-in
// feature, 1,275 rows in fifteen chunks, and the loader that hands them, in
// their fixed order, to the feature dictionary being built.
//
// Rows are plain constant data (no construction at run time). A row is one
// of two kinds:
// - a feature row: the entry of the feature `featureEnum`, named `name`;
// - a list-item row: the only entry of a list-valued feature. Its nested id
//   is list item 0 nested under the parent feature `featureEnum`, whose
//   unique name is `name`; the row's own (leaf) name is "value", its syntax
//   is the syntax of one item and its CPSS syntax a one-set-of form.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "modellib/vocabulary/FeatureIds.h"
#include "modellib/vocabulary/FeatureProperties.h"

namespace FeatureTableIds {

enum FeatureRowKind : int32_t {
    E_FEATURE_ROW = 0,
    E_LIST_ITEM_ROW = 1,
};

// The leaf name and display string of every list-item row.
inline constexpr const char* kListItemLeafName = "value";

// Suffix of the name of a CPSS context feature ("media-col-context" belongs
// to "media-col").
inline constexpr const char* kCpssContextFeatureSuffix = "-context";

// Suffix of the second name of a row that has E_HAS_XXX_DEFAULT.
inline constexpr const char* kDefaultNameSuffix = "-default";

inline constexpr std::size_t kFeatureTableChunkCount = 15;
inline constexpr std::size_t kFeatureTableRowCount = 1275;
inline constexpr std::size_t kFeaturePropertyCount = 17;

} // namespace FeatureTableIds

// The seventeen property values of a row, in column order.
struct FeatureTableProperties {
    DataModelIds::DataModelModeEnum mode;
    DataModelIds::CapabilitySourceEnum capabilitySource;
    DataModelIds::CpssDefinedFlagEnum cpssDefined;
    DataModelIds::RequiredPolicyEnum required;
    DataModelIds::ImmutablePolicyEnum immutable;
    DataModelIds::StatusFlagEnum status;
    DataModelIds::KpifParticipationEnum kpif;
    DataModelIds::CodeDrivenFlagEnum codeDriven;
    DataModelIds::DevmodeParticipationEnum devmode;
    DataModelIds::SavedSettingsParticipationEnum savedSettings;
    DataModelIds::DefaultSettingsParticipationEnum defaultSettings;
    DataModelIds::DriverDefaultsParticipationEnum driverDefaults;
    DataModelIds::StockListParticipateEnum stockList;
    DataModelIds::CapabilitiesValidationPolicyEnum capabilitiesValidation;
    DataModelIds::StateOnlyFlagEnum stateOnly;
    DataModelIds::ParentTypeEnum parentType;
    DataModelIds::XxxDefaultFlagEnum xxxDefault;

    // The seventeen values as numbers, in column order.
    constexpr std::array<int32_t, FeatureTableIds::kFeaturePropertyCount> AsNumbers() const
    {
        return {mode, capabilitySource, cpssDefined, required, immutable, status, kpif,
                codeDriven, devmode, savedSettings, defaultSettings, driverDefaults,
                stockList, capabilitiesValidation, stateOnly, parentType, xxxDefault};
    }
};

// Numbers of the features that share their set of values with a row.
struct FeatureTableSameValues {
    const int32_t* members;
    uint32_t count;
};

struct FeatureTableRow {
    // Number of the row's effective feature (for a list-item row, the parent).
    int32_t featureEnum;
    FeatureTableIds::FeatureRowKind kind;
    // The feature's unique name (for a list-item row, the parent's name).
    const char* name;
    FeatureTableIds::AttributeValueCode syntax;
    FeatureTableIds::CpssSyntaxCode cpssSyntax;
    FeatureTableProperties properties;
    FeatureTableSameValues sameValues;

    constexpr DataModelIds::tagFeatureEnum FeatureEnum() const
    {
        return static_cast<DataModelIds::tagFeatureEnum>(featureEnum);
    }
    constexpr bool IsListItemRow() const { return kind == FeatureTableIds::E_LIST_ITEM_ROW; }
    // The unique name under which the row is found.
    constexpr const char* UniqueName() const { return name; }
    // The row's own name: "value" for a list-item row, else the unique name.
    constexpr const char* LeafName() const
    {
        return IsListItemRow() ? FeatureTableIds::kListItemLeafName : name;
    }
    // AVTE_LISTOFVALUES for a list-item row, else the syntax.
    constexpr FeatureTableIds::AttributeValueCode UniqueSyntax() const
    {
        return IsListItemRow() ? FeatureTableIds::AVTE_LISTOFVALUES : syntax;
    }
    constexpr bool HasDefaultName() const
    {
        return properties.xxxDefault != DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT;
    }
    constexpr std::span<const int32_t> SameValues() const
    {
        return sameValues.count == 0 ? std::span<const int32_t>()
                                     : std::span<const int32_t>(sameValues.members, sameValues.count);
    }
};

// The rows of one chunk (1 to 15), in load order; empty for another number.
std::span<const FeatureTableRow> GetFeatureTableChunk(std::size_t chunkNumber);

// Receives the rows of the feature table one at a time, in load order. The
// feature dictionary implements it: it builds its entry from the row and adds
// it. An exception from AddEntry stops the loading and passes to the caller.
class FeatureTableSink {
public:
    virtual ~FeatureTableSink() = default;
    virtual void AddEntry(const FeatureTableRow& row) = 0;
};

// Loads the feature table into the dictionary it is bound to. Used only for
// one call of AddAllEntries while a feature dictionary is built; it owns
// nothing and keeps nothing.
class FeatDictionary {
public:
    explicit FeatDictionary(FeatureTableSink& dictionary) : m_dictionary(dictionary) {}
    virtual ~FeatDictionary() = default;

    FeatDictionary(const FeatDictionary&) = delete;
    FeatDictionary& operator=(const FeatDictionary&) = delete;

    // AddEntries01 to AddEntries15, each once, in that order. Adds nothing
    // itself and catches nothing: after a failing chunk no further chunk runs.
    void AddAllEntries();

    // Each adds the rows of its chunk, in table order.
    void AddEntries01();
    void AddEntries02();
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

private:
    void AddRows(std::span<const FeatureTableRow> rows);

    FeatureTableSink& m_dictionary;
};

// Calls visit(row) for every row of the table, in load order.
template <class Visitor>
void ForEachFeatureTableRow(Visitor&& visit)
{
    for (std::size_t chunk = 1; chunk <= FeatureTableIds::kFeatureTableChunkCount; ++chunk) {
        for (const FeatureTableRow& row : GetFeatureTableChunk(chunk)) {
            visit(row);
        }
    }
}
