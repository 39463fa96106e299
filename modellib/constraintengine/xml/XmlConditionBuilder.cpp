/*
 * Gathers the parts of one condition read from XML and turns them into a Condition. The value
 * setters store their value and, apart from the media size ranges, note its kind in m_iKind;
 * CreateCondition then switches on that kind. The feature must be set before keyword, integer and
 * range values, because its syntax and enum decide how they are stored. Creating a condition may
 * add "unspecified" to the collected values or options, so a builder needs a Reset before it is
 * used for the next condition.
 */
#include "modellib/constraintengine/xml/XmlConditionBuilder.h"

#include <iterator>
#include <string_view>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/xml/XmlConstraintVocabulary.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

namespace V = XmlConstraintVocabulary;

namespace {

// No row of the comparison keywords' table.
constexpr int32_t kNoOperation = -1;

// Plain integers for lengths count hundredths of a millimetre: 21000 gives a Dimension of 210 mm.
Dimension HundredthsOfMillimetres(int32_t value)
{
    return Dimension(static_cast<double>(value), Dimension::UNITS_100THS_OF_MMS);
}

// A feature whose syntax look-up throws is given the kNoKind syntax instead, so the failure does
// not end the building of the condition. Its integers and ranges then stay plain numbers, since
// kNoKind is not the dimension syntax.
CpssSyntax SyntaxOf(const FeatureId& feature)
{
    try {
        return feature.GetCpssSyntax();
    } catch (const KovraException&) {
        return CpssSyntax(CpssSyntax::CpssSyntaxEnum(XmlConditionBuilder::kNoKind));
    }
}

}  // namespace

// The two handlers are only passed on to the media size conditions. A null budget means that
// values made at run time are neither counted nor limited. The count lives in the budget object,
// so builders given the same one draw on it together.
XmlConditionBuilder::XmlConditionBuilder(IConstraintsIntegratorMkII& integrator,
                                         MediaSizeRangeConditionHandler& rangeHandler,
                                         MediaSizeTypeConditionHandler& typeHandler, XmlRuntimeValueBudget* budget)
    : m_rIntegrator(integrator), m_rRangeHandler(rangeHandler), m_rTypeHandler(typeHandler), m_pBudget(budget),
      m_oFeature(DataModelIds::FEATURE_ANY), m_iOperation(kNoOperation), m_oComparedFeature(DataModelIds::FEATURE_ANY)
{
}

// Brings the builder back to its defaults for the next condition. The value memo, the budget's
// count and m_iLastOperation stay, as they serve more than one condition.
void XmlConditionBuilder::Reset()
{
    m_oFeature = FeatureId(DataModelIds::FEATURE_ANY);
    m_aContexts.clear();
    m_iOperation = kNoOperation;
    m_aUiStates.clear();
    m_iKind = kNoKind;
    m_aKeywordValues.clear();
    m_iInteger = 0;
    m_bBoolean = true;
    m_oComparedFeature = FeatureId(DataModelIds::FEATURE_ANY);
    m_aComparedContexts.clear();
    m_aPageSizeTypes.clear();
    // These members are reset only when their bit is set. A setter that writes one of them without
    // setting its bit would leak the value into the next condition.
    if (m_uTouched) {
        if (m_uTouched & kTouchedDimension)
            m_oDimension = Dimension();
        // One bit stands for all four ranges. A leftover X or Y range would matter even without a
        // kind, because CreateCondition reads it as a media size range.
        if (m_uTouched & kTouchedRanges) {
            m_oRange = RangeOfInteger();
            m_oRangeOfDimension = RangeOfDimension();
            m_oXRange = RangeOfInteger();
            m_oYRange = RangeOfInteger();
        }
        if (m_uTouched & kTouchedText)
            m_sText = CKString();
        if (m_uTouched & kTouchedOptions)
            m_oOptions = ConditionOptions();
        if (m_uTouched & kTouchedSkipReason)
            m_sSkipReason = CKString();
        m_uTouched = 0;
    }
}

XmlConditionBuilder::~XmlConditionBuilder() = default;

// The first reason is kept until Reset and later ones are dropped: a value that is too long,
// followed by one over the budget, reports the length.
void XmlConditionBuilder::SetSkipReason(const CKString& reason)
{
    if (m_sSkipReason.IsEmpty()) {
        m_sSkipReason = reason;
        m_uTouched |= kTouchedSkipReason;
    }
}

// Appends one value, tried in this order: the "unspecified" keyword, the memo, the vocabulary, and
// last a value made at run time. When a limit refuses the value, nothing is appended but the kind
// is already keyword, so only the skip reason tells that the condition lacks a value.
void XmlConditionBuilder::AddKeywordValue(const CKString& name)
{
    (void)m_rIntegrator;
    m_iKind = CpssSyntax::ECPSS_KEYWORD;
    if (name.Compare(V::kUnspecified) == 0) {
        m_aKeywordValues.push_back(DataModelIds::VALUE_UNSPECIFIED);
        return;
    }
    DataModelIds::tagValueEnum known;
    // The memo is asked by feature as well as name, because the same name is looked up separately
    // for each feature.
    if (m_pValueMemo && m_pValueMemo->Find(m_oFeature.GetFeatureEnum(), name, known)) {
        m_aKeywordValues.push_back(known);
        return;
    }
    // One look-up answers both whether the vocabulary knows the value and
    // which it is.
    const ValueDictionaryEntry* entry =
        ValueId::GetValueDictionaryInstance().FindEntryByName(m_oFeature.GetFeatureEnum(), name.View());
    const bool exists = entry != nullptr;
    if (!exists) {
        // A value only the run time knows: made within the document's budget.
        if (m_pBudget) {
            // A name of exactly the maximum length still passes.
            if (name.GetLength() > m_pBudget->maximumNameLength) {
                SetSkipReason(KovraUtilities::formatString(u"keyword value of %d characters is longer than %d",
                                                           name.GetLength(), m_pBudget->maximumNameLength));
                return;
            }
            // With maximumValues at 2, the values made at counts 0 and 1 pass and the third is
            // refused.
            if (m_pBudget->made >= m_pBudget->maximumValues) {
                SetSkipReason(KovraUtilities::formatString(u"more than %u keyword values made at run time",
                                                           m_pBudget->maximumValues));
                return;
            }
            // Counted before the value is made, so an attempt that throws uses up budget too.
            ++m_pBudget->made;
        }
    }
    m_aKeywordValues.push_back(exists ? entry->GetValueEnum()
                                      : ValueId::GetValueIdForStringValue(m_oFeature, name).GetValueEnum());
    // Only values found in the vocabulary are remembered; a repeated run-time value goes through
    // the look-up again.
    if (exists && m_pValueMemo)
        m_pValueMemo->Keep(m_oFeature.GetFeatureEnum(), name, m_aKeywordValues.back());
}

bool XmlConditionBuilder::IsDimensionFeature() const
{
    return SyntaxOf(m_oFeature) == CpssSyntax(CpssSyntax::ECPSS_DIMENSION);
}

// For a dimension feature the number becomes a length and the kind changes with it, so
// CreateCondition compares Dimensions and m_iInteger is left alone.
void XmlConditionBuilder::SetIntegerValue(int32_t value)
{
    if (IsDimensionFeature()) {
        m_oDimension = HundredthsOfMillimetres(value);
        m_uTouched |= kTouchedDimension;
        m_iKind = CpssSyntax::ECPSS_DIMENSION;
        return;
    }
    m_iInteger = value;
    m_iKind = CpssSyntax::ECPSS_INTEGER;
}

void XmlConditionBuilder::SetBooleanValue(bool value)
{
    m_bBoolean = value;
    m_iKind = CpssSyntax::ECPSS_BOOLEAN;
}

void XmlConditionBuilder::SetTextValue(const CKString& value)
{
    m_sText = value;
    m_uTouched |= kTouchedText;
    m_iKind = CpssSyntax::ECPSS_TEXT;
}

void XmlConditionBuilder::SetDimensionValue(const Dimension& value)
{
    m_oDimension = value;
    m_uTouched |= kTouchedDimension;
    m_iKind = CpssSyntax::ECPSS_DIMENSION;
}

void XmlConditionBuilder::SetRangeValue(const RangeOfInteger& value)
{
    // Set before the branch because the same bit covers both the integer range and the dimension
    // range.
    m_uTouched |= kTouchedRanges;
    if (IsDimensionFeature()) {
        m_oRangeOfDimension =
            RangeOfDimension(HundredthsOfMillimetres(value.GetLowerBound()), HundredthsOfMillimetres(value.GetUpperBound()));
        m_iKind = CpssSyntax::ECPSS_RANGEOFDIMENSION;
        return;
    }
    m_oRange = value;
    m_iKind = CpssSyntax::ECPSS_RANGE;
}

// The collection kind stands for a comparison with another feature, whose contexts are held apart
// in m_aComparedContexts.
void XmlConditionBuilder::SetComparedFeature(const FeatureId& feature)
{
    m_oComparedFeature = feature;
    m_iKind = CpssSyntax::ECPSS_COLLECTION;
}

// Sets no kind: CreateCondition recognises these ranges by their differing from a default range,
// and only while no other setter has given a kind.
void XmlConditionBuilder::SetMediaSizeRanges(const RangeOfInteger& x, const RangeOfInteger& y)
{
    m_oXRange = x;
    m_oYRange = y;
    m_uTouched |= kTouchedRanges;
}

namespace {

// The comparison keywords, each with the comparison it makes and what it
// adds of "unspecified".
enum class Unspecified { kNothing, kOrAbsent, kAndPresent };
struct OperationRow {
    std::u16string_view keyword;
    DataModelIds::tagComparisonEnum comparison;
    Unspecified unspecified;
};
// The rows for absent and present add nothing of their own, because CreateCondition compares them
// with VALUE_UNSPECIFIED directly.
constexpr OperationRow kOperations[] = {
    {V::kEqualTo, DataModelIds::EQUAL_TO, Unspecified::kNothing},
    {V::kNotEqualTo, DataModelIds::NOT_EQUAL_TO, Unspecified::kNothing},
    {V::kAbsentOrEqualTo, DataModelIds::EQUAL_TO, Unspecified::kOrAbsent},
    {V::kPresentAndNotEqualTo, DataModelIds::NOT_EQUAL_TO, Unspecified::kAndPresent},
    {V::kLessThan, DataModelIds::LESS_THAN, Unspecified::kNothing},
    {V::kGreaterThan, DataModelIds::GREATER_THAN, Unspecified::kNothing},
    {V::kLessThanOrEqualTo, DataModelIds::LESS_THAN_OR_EQUAL_TO, Unspecified::kNothing},
    {V::kGreaterThanOrEqualTo, DataModelIds::GREATER_THAN_OR_EQUAL_TO, Unspecified::kNothing},
    {V::kEqualToInverseOf, DataModelIds::EQUAL_TO_INVERSE_OF, Unspecified::kNothing},
    {V::kNotEqualToInverseOf, DataModelIds::NOT_EQUAL_TO_INVERSE_OF, Unspecified::kNothing},
    {V::kContains, DataModelIds::CONTAINS, Unspecified::kNothing},
    {V::kDoesNotContain, DataModelIds::DOES_NOT_CONTAIN, Unspecified::kNothing},
    {V::kAbsent, DataModelIds::EQUAL_TO, Unspecified::kNothing},
    {V::kPresent, DataModelIds::NOT_EQUAL_TO, Unspecified::kNothing},
};
// Positions in the table above, counted from 0. A row inserted before them shifts both, which the
// assertions below turn into a build error.
constexpr int32_t kAbsentRow = 12;
constexpr int32_t kPresentRow = 13;
static_assert(kOperations[kAbsentRow].keyword == std::u16string_view(V::kAbsent));
static_assert(kOperations[kPresentRow].keyword == std::u16string_view(V::kPresent));

// Matches the whole keyword exactly; an unknown one gives kNoOperation, which GetComparison later
// treats as EQUAL_TO.
int32_t OperationRowOf(const CKString& keyword) noexcept
{
    const std::u16string_view text = keyword.View();
    for (int32_t row = 0; row < static_cast<int32_t>(std::size(kOperations)); ++row)
        if (kOperations[row].keyword == text)
            return row;
    return kNoOperation;
}

}  // namespace

void XmlConditionBuilder::SetOperation(const CKString& keyword)
{
    // A document's conditions mostly repeat the operation before.
    if (m_iLastOperation != kNoOperation && kOperations[m_iLastOperation].keyword == keyword.View()) {
        m_iOperation = m_iLastOperation;
        return;
    }
    m_iOperation = OperationRowOf(keyword);
    // An unknown keyword is stored here as well, which is why the test above checks for
    // kNoOperation before it indexes the table.
    m_iLastOperation = m_iOperation;
}

// Not a plain getter: for the two keywords that combine a comparison with "unspecified" it also
// extends the values or options. Call it once per condition and before reading either; a second
// call would add "unspecified" again.
DataModelIds::tagComparisonEnum XmlConditionBuilder::GetComparison()
{
    if (m_iOperation == kNoOperation)
        return DataModelIds::EQUAL_TO;
    const OperationRow& row = kOperations[m_iOperation];
    if (row.unspecified != Unspecified::kNothing) {
        const bool orAbsent = row.unspecified == Unspecified::kOrAbsent;
        // "Absent or equal to" with the keyword value A gives EQUAL_TO over A and
        // VALUE_UNSPECIFIED. With the integer 5 the value stays 5 and the option
        // OR_VALUE_IS_UNSPECIFIED is added.
        if (m_iKind == CpssSyntax::ECPSS_KEYWORD)
            m_aKeywordValues.push_back(DataModelIds::VALUE_UNSPECIFIED);
        else
            AddConditionOptions(ConditionOptions(orAbsent ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                                          : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    }
    return row.comparison;
}

// Without contexts the feature stands alone; otherwise the contexts are joined into one set that
// is marked as included.
ConstrainableFeature XmlConditionBuilder::CreateConstrainableFeature(
    const FeatureId& feature, const std::vector<FeatureIdWithContext>& contexts) const
{
    if (contexts.empty())
        return ConstrainableFeature(feature);
    ContextSet set;
    for (const FeatureIdWithContext& context : contexts)
        set.Add(context);
    return ConstrainableFeature(feature, set, DataModelIds::SET_INCLUDE);
}

// Without parts nothing can be shared, so the flag is dropped.
Condition XmlConditionBuilder::CreateCondition()
{
    bool shared = false;
    return CreateCondition(nullptr, shared);
}

Condition XmlConditionBuilder::CreateCondition(XmlPatternParts& parts, bool& shared)
{
    return CreateCondition(&parts, shared);
}

// Does the work for both public forms; parts may be null. The flag shared becomes true only where
// the condition is put together from objects that parts hands out, which happens for a single
// keyword value; every other return leaves it false.
Condition XmlConditionBuilder::CreateCondition(XmlPatternParts* parts, bool& shared)
{
    shared = false;
    if (parts && m_aContexts.empty() && m_iKind == CpssSyntax::ECPSS_KEYWORD) {
        // The common form, a keyword test of a feature at job level, as the
        // keyword case below makes it.
        const auto comparison = GetComparison();
        const CpssSyntax syntax = SyntaxOf(m_oFeature);
        // The count is taken after GetComparison, so one value plus an added "unspecified" makes
        // two and goes to the ValSet below. Features that hold a set of keywords or enums use a
        // ValSet even for one value.
        if (m_aKeywordValues.size() == 1 && syntax != CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD) &&
            syntax != CpssSyntax(CpssSyntax::ECPSS_1SETOF_ENUM)) {
            shared = true;
            return Condition(SharedPtr<IConditionMkII>(new SingleValueCondition(
                parts->FeatureAtJobLevel(m_oFeature), comparison, parts->OptionValueOf(m_aKeywordValues.front()),
                (m_uTouched & kTouchedOptions) ? parts->Options(m_oOptions) : parts->DefaultOptions())));
        }
        // Also reached with no values at all, for instance when the only one was refused by the
        // budget; the set is then empty.
        ValSet values;
        for (DataModelIds::tagValueEnum value : m_aKeywordValues)
            values.Add(ValueId(value));
        return Condition(ConstrainableFeature(m_oFeature), comparison, values, m_oOptions);
    }
    const ConstrainableFeature feature = CreateConstrainableFeature(m_oFeature, m_aContexts);
    // Each case fetches the comparison in a statement of its own, because that call may change
    // m_oOptions and C++ does not fix the order in which arguments are evaluated.
    switch (m_iKind) {
    case CpssSyntax::ECPSS_INTEGER: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, static_cast<int>(m_iInteger), m_oOptions);
    }
    case CpssSyntax::ECPSS_BOOLEAN: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, m_bBoolean, m_oOptions);
    }
    // Reached when there are contexts or no parts. Keep its choice between single value and set in
    // step with the short form above.
    case CpssSyntax::ECPSS_KEYWORD: {
        const auto comparison = GetComparison();
        const CpssSyntax syntax = SyntaxOf(m_oFeature);
        if (m_aKeywordValues.size() == 1 && syntax != CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD) &&
            syntax != CpssSyntax(CpssSyntax::ECPSS_1SETOF_ENUM)) {
            if (!parts)
                return Condition(feature, comparison, m_aKeywordValues.front(), m_oOptions);
            shared = true;
            return Condition(SharedPtr<IConditionMkII>(
                new SingleValueCondition(parts->Feature(feature), comparison,
                                         parts->OptionValueOf(m_aKeywordValues.front()), parts->Options(m_oOptions))));
        }
        ValSet values;
        for (DataModelIds::tagValueEnum value : m_aKeywordValues)
            values.Add(ValueId(value));
        return Condition(feature, comparison, values, m_oOptions);
    }
    case CpssSyntax::ECPSS_TEXT: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, m_sText, m_oOptions);
    }
    case CpssSyntax::ECPSS_RANGE: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, m_oRange, m_oOptions);
    }
    case CpssSyntax::ECPSS_DIMENSION: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, m_oDimension, m_oOptions);
    }
    case CpssSyntax::ECPSS_RANGEOFDIMENSION: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, m_oRangeOfDimension, m_oOptions);
    }
    case CpssSyntax::ECPSS_COLLECTION: {
        const auto comparison = GetComparison();
        return Condition(feature, comparison, CreateConstrainableFeature(m_oComparedFeature, m_aComparedContexts),
                         m_oOptions);
    }
    // No value was given, so the operation, then the size ranges, then the page size types decide,
    // in that order.
    case kNoKind: {
        // Absent becomes EQUAL_TO and present NOT_EQUAL_TO, both against VALUE_UNSPECIFIED.
        if (m_iOperation == kAbsentRow || m_iOperation == kPresentRow) {
            const auto comparison = GetComparison();
            return Condition(feature, comparison, DataModelIds::VALUE_UNSPECIFIED, m_oOptions);
        }
        // One range that differs from the default is enough; the other then goes in with its
        // default bounds.
        if (m_oXRange != RangeOfInteger() || m_oYRange != RangeOfInteger()) {
            const auto comparison = GetComparison();
            return Condition(SharedPtr<IConditionMkII>(new MediaSizeRangeCondition(
                feature, comparison, HundredthsOfMillimetres(m_oXRange.GetLowerBound()),
                HundredthsOfMillimetres(m_oXRange.GetUpperBound()), HundredthsOfMillimetres(m_oYRange.GetLowerBound()),
                HundredthsOfMillimetres(m_oYRange.GetUpperBound()), m_rRangeHandler, m_oOptions,
                IConditionMkII::MEDIA_SIZE_RANGE_CONDITION)));
        }
        if (!m_aPageSizeTypes.empty()) {
            const auto comparison = GetComparison();
            return Condition(SharedPtr<IConditionMkII>(new MediaSizeTypeCondition(
                feature, comparison, m_aPageSizeTypes, m_rTypeHandler, m_oOptions,
                IConditionMkII::MEDIA_SIZE_TYPE_CONDITION)));
        }
        // With nothing to compare, the caller gets a default-constructed Condition, not an
        // exception.
        return Condition();
    }
    default: return Condition();
    }
}

// Uses only the feature and its contexts; the operation, values and options collected so far play
// no part, and the value set is empty.
SharedPtr<IConditionMkII> XmlConditionBuilder::CreateDisableCondition()
{
    return SharedPtr<IConditionMkII>(
        new DisableCondition(CreateConstrainableFeature(m_oFeature, m_aContexts), DataModelIds::SET_INCLUDE, ValSet()));
}

// Adds the behaviour of every recognised state to what options already holds, so several states
// combine. Unknown states are passed over silently.
void XmlConditionBuilder::ApplyUiStatesToOptions(ConstraintMkIIOptions& options) const
{
    struct Row {
        const char16_t* keyword;
        ConstraintMkIIOptions::DisableBehaviorEnum behavior;
    };
    static constexpr Row kRows[] = {
        {V::kDisableControls, ConstraintMkIIOptions::DBE_DISABLE_CONTROLS},
        {V::kDisableNothing, ConstraintMkIIOptions::DBE_DISABLE_NOTHING},
        {V::kHideControls, ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE},
        {V::kClearAndDisableControls, ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR},
        {V::kDisableAllValues, ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY},
    };
    for (const CKString& state : m_aUiStates) {
        for (const Row& row : kRows) {
            if (state.Compare(row.keyword) == 0) {
                options = options | ConstraintMkIIOptions(row.behavior);
                break;
            }
        }
    }
}
