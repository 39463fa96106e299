// The loader of the feature table and the text forms of its property values.

#include "modellib/vocabulary/FeatureTable.h"

#include "modellib/vocabulary/FeatureTableRows.h"

using namespace DataModelIds;

namespace {

// Index 0 holds chunk 1. Each span takes its length from the array's type, so no row count is
// repeated here. An entry left out would become an empty span, which the row total below would
// expose.
constexpr std::span<const FeatureTableRow> kChunks[FeatureTableIds::kFeatureTableChunkCount] = {
    kFeatureRows01, kFeatureRows02, kFeatureRows03, kFeatureRows04, kFeatureRows05,
    kFeatureRows06, kFeatureRows07, kFeatureRows08, kFeatureRows09, kFeatureRows10,
    kFeatureRows11, kFeatureRows12, kFeatureRows13, kFeatureRows14, kFeatureRows15,
};

// Adds up the span lengths during compilation; it never runs as part of loading.
constexpr std::size_t CountRows()
{
    std::size_t rows = 0;
    for (const auto& chunk : kChunks) {
        rows += chunk.size();
    }
    return rows;
}
// Adding or removing a row stops the build until kFeatureTableRowCount is changed too. Only the
// total is checked, so two chunks in the wrong order would pass.
static_assert(CountRows() == FeatureTableIds::kFeatureTableRowCount);

// One number with its text. The plain int32_t lets a single lookup serve all the property
// enumerations, whose underlying type is int32_t.
struct NamedValue {
    int32_t value;
    const char* name;
};

// Searches from the front and returns the first match; N is deduced from the array, so no length
// can be passed wrongly. With kModeNames, 2 gives "DM_MODE_DEVICE" and 4 falls through to
// "UNKNOWN!". The result is never null and points to a string literal, so callers must not free
// it.
template <std::size_t N>
const char* NameOf(const NamedValue (&names)[N], int32_t value)
{
    for (const NamedValue& entry : names) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return "UNKNOWN!";
}

// Builds the number and the text from the same token, so a renamed enumerator cannot keep its old
// text. The short names resolve through the using directive for DataModelIds above.
#define KOVRA_NAMED(e) {e, #e}

// An enumerator added to a property enumeration must be added to its table here as well; nothing
// checks this at compile time, and the missing one would be shown as "UNKNOWN!".
constexpr NamedValue kModeNames[] = {
    KOVRA_NAMED(DM_MODE_DOCUMENT), KOVRA_NAMED(DM_MODE_DEVICE), KOVRA_NAMED(DM_MODE_DOC_AND_DEVICE)};
constexpr NamedValue kCapabilitySourceNames[] = {
    KOVRA_NAMED(E_CAPSOURCE_DEVICE), KOVRA_NAMED(E_CAPSOURCE_OTHER)};
constexpr NamedValue kCpssDefinedNames[] = {
    KOVRA_NAMED(E_IS_CPSS_DEFINED), KOVRA_NAMED(E_NOT_CPSS_DEFINED)};
constexpr NamedValue kRequiredNames[] = {
    KOVRA_NAMED(E_REQUIRED_ALWAYS), KOVRA_NAMED(E_REQUIRED_NEVER), KOVRA_NAMED(E_REQUIRED_MAYBE)};
constexpr NamedValue kImmutableNames[] = {
    KOVRA_NAMED(E_IMMUTABLE_NEVER), KOVRA_NAMED(E_IMMUTABLE_ALWAYS), KOVRA_NAMED(E_IMMUTABLE_MAYBE)};
constexpr NamedValue kStatusNames[] = {KOVRA_NAMED(E_IS_STATUS), KOVRA_NAMED(E_NOT_STATUS)};
// The order of entries has no effect on the result, since the lookup compares numbers and does not
// index by position.
constexpr NamedValue kKpifNames[] = {
    KOVRA_NAMED(E_KPIF_NO_PARTICIPATION),      KOVRA_NAMED(E_KPIF_PRINT_ONLY),
    KOVRA_NAMED(E_KPIF_EXPORT_ONLY),           KOVRA_NAMED(E_KPIF_IMPORT_ONLY),
    KOVRA_NAMED(E_KPIF_PRINT_AND_EXPORT_ONLY), KOVRA_NAMED(E_KPIF_PRINT_AND_IMPORT_ONLY),
    KOVRA_NAMED(E_KPIF_EXPORT_AND_IMPORT_ONLY), KOVRA_NAMED(E_KPIF_PRINT_EXPORT_AND_IMPORT)};
constexpr NamedValue kCodeDrivenNames[] = {KOVRA_NAMED(E_IS_CODE_DRIVEN), KOVRA_NAMED(E_NOT_CODE_DRIVEN)};
constexpr NamedValue kDevmodeNames[] = {
    KOVRA_NAMED(E_DEVMODE_SAVE_AND_LOAD), KOVRA_NAMED(E_DEVMODE_NO_PARTICIPATION),
    KOVRA_NAMED(E_DEVMODE_SAVE_ONLY), KOVRA_NAMED(E_DEVMODE_LOAD_ONLY)};
constexpr NamedValue kSavedSettingsNames[] = {
    KOVRA_NAMED(E_SAVED_SETTINGS_SAVE_AND_LOAD), KOVRA_NAMED(E_SAVED_SETTINGS_NO_PARTICIPATION),
    KOVRA_NAMED(E_SAVED_SETTINGS_SAVE_ONLY), KOVRA_NAMED(E_SAVED_SETTINGS_LOAD_ONLY)};
constexpr NamedValue kDefaultSettingsNames[] = {
    KOVRA_NAMED(E_DEFAULT_SETTINGS_SAVE_AND_LOAD), KOVRA_NAMED(E_DEFAULT_SETTINGS_NO_PARTICIPATION),
    KOVRA_NAMED(E_DEFAULT_SETTINGS_SAVE_ONLY), KOVRA_NAMED(E_DEFAULT_SETTINGS_LOAD_ONLY)};
constexpr NamedValue kDriverDefaultsNames[] = {
    KOVRA_NAMED(E_DRIVER_DEFAULTS_FULL_PARTICIPATION), KOVRA_NAMED(E_DRIVER_DEFAULTS_NO_PARTICIPATION)};
constexpr NamedValue kStockListNames[] = {
    KOVRA_NAMED(E_STOCK_LIST_NO_PARTICIPATION), KOVRA_NAMED(E_STOCK_LIST_USER_ONLY),
    KOVRA_NAMED(E_STOCK_LIST_PRINTER_ONLY),     KOVRA_NAMED(E_STOCK_LIST_ANY),
    KOVRA_NAMED(E_STOCK_LIST_ANY_IF_PARENT),    KOVRA_NAMED(E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER)};
// These names are the whole diagnostic text, prefix included: 194 gives
// "E_CAPABILITIES_ONLY_CHILDREN_VALIDATED".
constexpr NamedValue kCapabilitiesValidationNames[] = {
    KOVRA_NAMED(E_CAPABILITIES_NOT_VALIDATED),
    KOVRA_NAMED(E_CAPABILITIES_FULLY_VALIDATED),
    KOVRA_NAMED(E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL),
    KOVRA_NAMED(E_CAPABILITIES_ONLY_CHILDREN_VALIDATED),
    KOVRA_NAMED(E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED)};
constexpr NamedValue kStateOnlyNames[] = {KOVRA_NAMED(E_NOT_STATE_ONLY), KOVRA_NAMED(E_IS_STATE_ONLY)};
constexpr NamedValue kParentTypeNames[] = {
    KOVRA_NAMED(E_NOT_A_PARENT), KOVRA_NAMED(E_UNMANAGED_CONTEXT_PARENT),
    KOVRA_NAMED(E_MANAGED_CONTEXT_PARENT), KOVRA_NAMED(E_CPSS_XXX_CONTEXT_PARENT)};
constexpr NamedValue kXxxDefaultNames[] = {
    KOVRA_NAMED(E_DOES_NOT_HAVE_XXX_DEFAULT), KOVRA_NAMED(E_HAS_XXX_DEFAULT)};

#undef KOVRA_NAMED

} // namespace

// Chunk numbers count from 1, to match the numbering of the AddEntries functions.
std::span<const FeatureTableRow> GetFeatureTableChunk(std::size_t chunkNumber)
{
    // The number is unsigned, so 0 has to be caught before the subtraction below, where it would
    // wrap to a huge index. 0 and 16 both give an empty span, which a range loop simply skips.
    if (chunkNumber < 1 || chunkNumber > FeatureTableIds::kFeatureTableChunkCount) {
        return {};
    }
    // Chunk 15 reads kChunks[14], the last element. The returned span refers to constant static
    // rows and stays valid.
    return kChunks[chunkNumber - 1];
}

// Hands over rows one at a time in array order. Nothing is undone if AddEntry throws, so the rows
// before the failing one have already reached the sink.
void FeatDictionary::AddRows(std::span<const FeatureTableRow> rows)
{
    for (const FeatureTableRow& row : rows) {
        m_dictionary.AddEntry(row);
    }
}

// Each function names its array directly and does not go through kChunks, so a change in the chunk
// list has to be made in both places. No record is kept of what was loaded: calling one of these
// twice delivers its rows twice.
void FeatDictionary::AddEntries01() { AddRows(kFeatureRows01); }
void FeatDictionary::AddEntries02() { AddRows(kFeatureRows02); }
void FeatDictionary::AddEntries03() { AddRows(kFeatureRows03); }
void FeatDictionary::AddEntries04() { AddRows(kFeatureRows04); }
void FeatDictionary::AddEntries05() { AddRows(kFeatureRows05); }
void FeatDictionary::AddEntries06() { AddRows(kFeatureRows06); }
void FeatDictionary::AddEntries07() { AddRows(kFeatureRows07); }
void FeatDictionary::AddEntries08() { AddRows(kFeatureRows08); }
void FeatDictionary::AddEntries09() { AddRows(kFeatureRows09); }
void FeatDictionary::AddEntries10() { AddRows(kFeatureRows10); }
void FeatDictionary::AddEntries11() { AddRows(kFeatureRows11); }
void FeatDictionary::AddEntries12() { AddRows(kFeatureRows12); }
void FeatDictionary::AddEntries13() { AddRows(kFeatureRows13); }
void FeatDictionary::AddEntries14() { AddRows(kFeatureRows14); }
void FeatDictionary::AddEntries15() { AddRows(kFeatureRows15); }

void FeatDictionary::AddAllEntries()
{
    // The sequence matches kChunks, so a sink receives the rows in the same order in which
    // ForEachFeatureTableRow visits them. Reordering the calls would break that agreement.
    AddEntries01();
    AddEntries02();
    AddEntries03();
    AddEntries04();
    AddEntries05();
    AddEntries06();
    AddEntries07();
    AddEntries08();
    AddEntries09();
    AddEntries10();
    AddEntries11();
    AddEntries12();
    AddEntries13();
    AddEntries14();
    AddEntries15();
}

namespace FeatureTableIds {

// The argument's enumeration type selects the overload, and with it the name table. A plain
// integer does not convert to these enumerations, so a raw number must first be cast to the right
// property type.
const char* GetDebugDisplayString(DataModelModeEnum value) { return NameOf(kModeNames, value); }
const char* GetDebugDisplayString(CapabilitySourceEnum value) { return NameOf(kCapabilitySourceNames, value); }
const char* GetDebugDisplayString(CpssDefinedFlagEnum value) { return NameOf(kCpssDefinedNames, value); }
const char* GetDebugDisplayString(RequiredPolicyEnum value) { return NameOf(kRequiredNames, value); }
const char* GetDebugDisplayString(ImmutablePolicyEnum value) { return NameOf(kImmutableNames, value); }
const char* GetDebugDisplayString(StatusFlagEnum value) { return NameOf(kStatusNames, value); }
const char* GetDebugDisplayString(KpifParticipationEnum value) { return NameOf(kKpifNames, value); }
const char* GetDebugDisplayString(CodeDrivenFlagEnum value) { return NameOf(kCodeDrivenNames, value); }
const char* GetDebugDisplayString(DevmodeParticipationEnum value) { return NameOf(kDevmodeNames, value); }
// The number is looked up only in this property's own table: 83 gives
// "E_SAVED_SETTINGS_SAVE_ONLY", while 93, which belongs to the default settings, would give
// "UNKNOWN!" here.
const char* GetDebugDisplayString(SavedSettingsParticipationEnum value)
{
    return NameOf(kSavedSettingsNames, value);
}
const char* GetDebugDisplayString(DefaultSettingsParticipationEnum value)
{
    return NameOf(kDefaultSettingsNames, value);
}
const char* GetDebugDisplayString(DriverDefaultsParticipationEnum value)
{
    return NameOf(kDriverDefaultsNames, value);
}
const char* GetDebugDisplayString(StockListParticipateEnum value) { return NameOf(kStockListNames, value); }
// A value cast from an unlisted number, such as 196, is accepted and reported as "UNKNOWN!"; the
// lookup does not fail or throw.
const char* GetDebugDisplayString(CapabilitiesValidationPolicyEnum value)
{
    return NameOf(kCapabilitiesValidationNames, value);
}
const char* GetDebugDisplayString(StateOnlyFlagEnum value) { return NameOf(kStateOnlyNames, value); }
const char* GetDebugDisplayString(ParentTypeEnum value) { return NameOf(kParentTypeNames, value); }
// A new property enumeration needs three matching pieces: its declaration in the header, a name
// table above and an overload here.
const char* GetDebugDisplayString(XxxDefaultFlagEnum value) { return NameOf(kXxxDefaultNames, value); }

} // namespace FeatureTableIds
