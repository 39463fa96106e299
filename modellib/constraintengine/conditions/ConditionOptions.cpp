/*
 * Keeps the optional settings of simple and complex conditions, each in a shared cell of its own,
 * where a null pointer means that the setting was never given. Merging, comparing, hashing and
 * dumping work on the cells and so can tell an absent setting from one given its default value;
 * the GetInterpreted getters hide that difference by filling in the default. Assigning
 * ConditionOptions or setting its treatment of unspecified values must also report to FeatureInfo,
 * since conditions cache answers that depend on these options.
 */
#include "modellib/constraintengine/conditions/ConditionOptions.h"

#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/datamodel/ListOfValues.h"

namespace {

// A cell of its own keeps "not given" apart from "given the default". In a merge, a left side that
// states the default explicitly wins, while an absent one gives way to the right side.
template <class E>
SharedPtr<E> Cell(E value)
{
    return SharedPtr<E>(new E(value));
}

// Left wins: a new copy of this side's value, else of the other's.
template <class E>
SharedPtr<E> Combine(const SharedPtr<E>& left, const SharedPtr<E>& right)
{
    if (left)
        return Cell(*left);
    if (right)
        return Cell(*right);
    return SharedPtr<E>();
}

// Two absent cells are the same. An absent cell differs from a present one, even if that holds the
// very default the getter would supply.
template <class E>
bool SameCell(const SharedPtr<E>& a, const SharedPtr<E>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// Absent orders before present; present values by number.
template <class E>
int CompareCell(const SharedPtr<E>& a, const SharedPtr<E>& b)
{
    // Absent against present gives 0 - 1 = -1, the reverse gives 1, and two absent cells give 0.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

}  // namespace

ConditionOptions::ConditionOptions() = default;
// Each of the one-argument constructors fills a single member and leaves the others null. Several
// settings are combined with operator|, as in ConditionOptions(USE_UNSPECIFIED) |
// ConditionOptions(5), which also prefers the integer 5.
ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedEnum value) : m_pUnspecified(Cell(value)) {}
ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum value)
    : m_pUnspecifiedInSpecialPages(Cell(value))
{
}
ConditionOptions::ConditionOptions(TreatmentOfUnsupportedFeatureEnum value) : m_pUnsupportedFeature(Cell(value)) {}
ConditionOptions::ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum value)
    : m_pOnlyUnsupportedValues(Cell(value))
{
}
ConditionOptions::ConditionOptions(FeatureRelationBehaviorEnum value) : m_pFeatureRelation(Cell(value)) {}
ConditionOptions::ConditionOptions(TreatmentOfMixedSizeValueEnum value) : m_pMixedSize(Cell(value)) {}
ConditionOptions::ConditionOptions(DataModelIds::tagValueEnum value)
    : m_pPreferredValue(new OptionValue(ValueId(value)))
{
}
ConditionOptions::ConditionOptions(const ValueId& value) : m_pPreferredValue(new OptionValue(value)) {}
ConditionOptions::ConditionOptions(int value) : m_pPreferredValue(new IntegerValue(value)) {}
ConditionOptions::ConditionOptions(const Dimension& value) : m_pPreferredValue(new DimensionValue(value)) {}
ConditionOptions::ConditionOptions(const CKString& value) : m_pPreferredValue(new StringValue(value)) {}
ConditionOptions::ConditionOptions(bool value) : m_pPreferredValue(new BooleanValue(value)) {}

ConditionOptions::ConditionOptions(const ValSet& values)
{
    // The raw pointer keeps the list type needed for adding. The member takes ownership before the
    // loop, so the list is released if an addition throws.
    ListOfValues* list = new ListOfValues(AttributeValue::AVTE_OPTION);
    m_pPreferredValue = ValuePtr(list);
    // An empty set leaves an empty list, not a null pointer: the options then count as having a
    // preferred value, and it wins as the left side of operator|.
    for (const ValueId& value : values.GetValues())
        list->AddAttributeValueCopy(OptionValue(value));
}

// The copy shares the cells. That works because a setting is changed by replacing its cell, not by
// writing into it; code that wrote through a cell would alter each copy.
ConditionOptions::ConditionOptions(const ConditionOptions& other) = default;
// Written out by hand because of the notification at the end; a new member has to be added to this
// list too, or assignment would leave it unchanged.
ConditionOptions& ConditionOptions::operator=(const ConditionOptions& other)
{
    m_pPreferredValue = other.m_pPreferredValue;
    m_pUnspecified = other.m_pUnspecified;
    m_pUnspecifiedInSpecialPages = other.m_pUnspecifiedInSpecialPages;
    m_pUnsupportedFeature = other.m_pUnsupportedFeature;
    m_pOnlyUnsupportedValues = other.m_pOnlyUnsupportedValues;
    m_pFeatureRelation = other.m_pFeatureRelation;
    m_pMixedSize = other.m_pMixedSize;
    // The conditions keep answers derived from their options.
    FeatureInfo::NoteCapabilityChange();
    return *this;
}
ConditionOptions::~ConditionOptions() = default;

// Merges member by member, not as a whole. If the left side gives only the treatment of
// unspecified and the right side gives that and a mixed-size treatment, the result has the left's
// first setting and the right's second.
ConditionOptions ConditionOptions::operator|(const ConditionOptions& other) const
{
    ConditionOptions result;
    // The preferred value is cloned, and release() hands the clone to the result's shared pointer,
    // so the result has a value object separate from both operands.
    if (m_pPreferredValue)
        result.m_pPreferredValue = ValuePtr(m_pPreferredValue->ShallowClone().release());
    else if (other.m_pPreferredValue)
        result.m_pPreferredValue = ValuePtr(other.m_pPreferredValue->ShallowClone().release());
    result.m_pUnspecified = Combine(m_pUnspecified, other.m_pUnspecified);
    result.m_pUnspecifiedInSpecialPages = Combine(m_pUnspecifiedInSpecialPages, other.m_pUnspecifiedInSpecialPages);
    result.m_pUnsupportedFeature = Combine(m_pUnsupportedFeature, other.m_pUnsupportedFeature);
    result.m_pOnlyUnsupportedValues = Combine(m_pOnlyUnsupportedValues, other.m_pOnlyUnsupportedValues);
    result.m_pFeatureRelation = Combine(m_pFeatureRelation, other.m_pFeatureRelation);
    result.m_pMixedSize = Combine(m_pMixedSize, other.m_pMixedSize);
    return result;
}

bool ConditionOptions::operator==(const ConditionOptions& other) const
{
    if (this == &other)
        return true;
    // Preferred values are compared by content, and only when both sides have one. Preferring 5
    // against preferring 7 is unequal; 5 against no preference leaves the answer to the three
    // settings below.
    if (m_pPreferredValue && other.m_pPreferredValue && !m_pPreferredValue->IsEqual(*other.m_pPreferredValue))
        return false;
    return SameCell(m_pUnspecified, other.m_pUnspecified) &&
           SameCell(m_pUnspecifiedInSpecialPages, other.m_pUnspecifiedInSpecialPages) &&
           SameCell(m_pUnsupportedFeature, other.m_pUnsupportedFeature);
}

bool ConditionOptions::operator<(const ConditionOptions& other) const
{
    // Over the members that equality compares, so that equal options never
    // order (a preferred value takes no part: equality ignores one-sided ones).
    int c = CompareCell(m_pUnspecified, other.m_pUnspecified);
    // A later setting counts only while the earlier ones tie, so the first difference decides the
    // order.
    if (c == 0)
        c = CompareCell(m_pUnspecifiedInSpecialPages, other.m_pUnspecifiedInSpecialPages);
    if (c == 0)
        c = CompareCell(m_pUnsupportedFeature, other.m_pUnsupportedFeature);
    return c < 0;
}

// The caller owns the returned object; its cells are still shared with this one.
ConditionOptions* ConditionOptions::Clone() const { return new ConditionOptions(*this); }

// Stricter than operator==: it covers all seven members and is the test that matches
// GetMembersHash.
bool ConditionOptions::HasSameMembers(const ConditionOptions& other) const noexcept
{
    // The preferred value is compared by address. A plain copy shares the pointer and matches; a
    // result of operator| holds a clone and does not, even with equal content.
    return m_pPreferredValue.get() == other.m_pPreferredValue.get() && SameCell(m_pUnspecified, other.m_pUnspecified) &&
           SameCell(m_pUnspecifiedInSpecialPages, other.m_pUnspecifiedInSpecialPages) &&
           SameCell(m_pUnsupportedFeature, other.m_pUnsupportedFeature) &&
           SameCell(m_pOnlyUnsupportedValues, other.m_pOnlyUnsupportedValues) &&
           SameCell(m_pFeatureRelation, other.m_pFeatureRelation) && SameCell(m_pMixedSize, other.m_pMixedSize);
}

namespace {

template <class E>
size_t MixCell(size_t hash, const SharedPtr<E>& cell) noexcept
{
    // Adding 1 separates a present enumerator numbered 0, which mixes in 1, from an absent cell,
    // which mixes in 0.
    const size_t value = cell ? static_cast<size_t>(static_cast<int64_t>(*cell)) + 1 : 0;
    return (hash ^ value) * 0x100000001b3ull;
}

}  // namespace

// For one salt, options that pass HasSameMembers give the same hash. A member added to one of the
// two functions must be added to the other as well, or at least never to the hash alone.
size_t ConditionOptions::GetMembersHash(uint32_t salt) const noexcept
{
    size_t hash = (0xcbf29ce484222325ull ^ salt) * 0x100000001b3ull;
    // The address is hashed, not the content, to agree with HasSameMembers. The result therefore
    // has meaning only within this process and while the value object lives.
    hash = (hash ^ reinterpret_cast<uintptr_t>(m_pPreferredValue.get())) * 0x100000001b3ull;
    hash = MixCell(hash, m_pUnspecified);
    hash = MixCell(hash, m_pUnspecifiedInSpecialPages);
    hash = MixCell(hash, m_pUnsupportedFeature);
    hash = MixCell(hash, m_pOnlyUnsupportedValues);
    hash = MixCell(hash, m_pFeatureRelation);
    return MixCell(hash, m_pMixedSize);
}

// Null when no preference was given: unlike the interpreted getters, this one has no default to
// fall back on.
ConditionOptions::ConstValuePtr ConditionOptions::GetPreferredAlternateValue() const { return m_pPreferredValue; }

// This getter and the five after it are where the defaults are defined. Changing one changes the
// behaviour of each condition that left the setting out.
ConditionOptions::TreatmentOfUnspecifiedEnum ConditionOptions::GetInterpretedTreatmentOfUnspecified() const noexcept
{
    return m_pUnspecified ? *m_pUnspecified : AND_VALUE_IS_NOT_UNSPECIFIED;
}
ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum
ConditionOptions::GetInterpretedTreatmentOfUnspecifiedInSpecialPages() const noexcept
{
    return m_pUnspecifiedInSpecialPages ? *m_pUnspecifiedInSpecialPages : USE_JOB_LEVEL_VALUE;
}
ConditionOptions::TreatmentOfUnsupportedFeatureEnum
ConditionOptions::GetInterpretedTreatmentOfUnsupportedFeature() const noexcept
{
    return m_pUnsupportedFeature ? *m_pUnsupportedFeature : CONDITION_INVALID_IF_FEATURE_UNSUPPORTED;
}
ConditionOptions::TreatmentIfOnlyInvolvesUnsupportedValuesEnum
ConditionOptions::GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const noexcept
{
    return m_pOnlyUnsupportedValues ? *m_pOnlyUnsupportedValues : CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED;
}
ConditionOptions::FeatureRelationBehaviorEnum ConditionOptions::GetInterpretedFeatureRelationBehavior() const noexcept
{
    return m_pFeatureRelation ? *m_pFeatureRelation : FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE;
}
ConditionOptions::TreatmentOfMixedSizeValueEnum
ConditionOptions::GetInterpretedTreatmentOfMixedSizeValueEnum() const noexcept
{
    return m_pMixedSize ? *m_pMixedSize : MIXED_SIZE_VALUE_1;
}

void ConditionOptions::SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum value)
{
    // A new cell replaces the old one, so copies that share the old cell keep their value.
    m_pUnspecified = Cell(value);
    FeatureInfo::NoteCapabilityChange();
}

// Returns null for a number without a name, and AppendName relies on that to leave it out. A new
// enumerator needs its own case here to appear in dumps.
const char16_t* ConditionOptions::GetDebugName(TreatmentOfUnspecifiedEnum value) noexcept
{
    switch (value) {
    case OR_VALUE_IS_UNSPECIFIED: return u"OR_VALUE_IS_UNSPECIFIED";
    case AND_VALUE_IS_NOT_UNSPECIFIED: return u"AND_VALUE_IS_NOT_UNSPECIFIED";
    }
    return nullptr;
}
const char16_t* ConditionOptions::GetDebugName(TreatmentOfUnspecifiedInSpecialPagesEnum value) noexcept
{
    switch (value) {
    case USE_JOB_LEVEL_VALUE: return u"USE_JOB_LEVEL_VALUE";
    case USE_UNSPECIFIED: return u"USE_UNSPECIFIED";
    }
    return nullptr;
}
const char16_t* ConditionOptions::GetDebugName(TreatmentOfUnsupportedFeatureEnum value) noexcept
{
    switch (value) {
    case CONDITION_INVALID_IF_FEATURE_UNSUPPORTED: return u"CONDITION_INVALID_IF_FEATURE_UNSUPPORTED";
    case CONDITION_TRUE_IF_FEATURE_UNSUPPORTED: return u"CONDITION_TRUE_IF_FEATURE_UNSUPPORTED";
    case CONDITION_FALSE_IF_FEATURE_UNSUPPORTED: return u"CONDITION_FALSE_IF_FEATURE_UNSUPPORTED";
    }
    return nullptr;
}
const char16_t* ConditionOptions::GetDebugName(TreatmentIfOnlyInvolvesUnsupportedValuesEnum value) noexcept
{
    switch (value) {
    case CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED: return u"CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED";
    case CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED: return u"CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED";
    case CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED: return u"CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED";
    }
    return nullptr;
}
const char16_t* ConditionOptions::GetDebugName(FeatureRelationBehaviorEnum value) noexcept
{
    switch (value) {
    case FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE: return u"FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE";
    case FEATURE_RELATION_PREFER_SET_LEFT_FEATURE: return u"FEATURE_RELATION_PREFER_SET_LEFT_FEATURE";
    case FEATURE_RELATION_ONLY_SET_LEFT_FEATURE: return u"FEATURE_RELATION_ONLY_SET_LEFT_FEATURE";
    }
    return nullptr;
}

namespace {
// Adds the name and a separator; an absent cell adds nothing, so the dump shows only settings
// actually given, not defaults.
template <class E>
void AppendName(CKString& text, const SharedPtr<E>& cell)
{
    if (!cell)
        return;
    if (const char16_t* name = ConditionOptions::GetDebugName(*cell)) {
        text += CKString(name);
        text += CKString(u", ");
    }
}
}  // namespace

// With only USE_UNSPECIFIED given, the text is "Condition Options: USE_UNSPECIFIED, ", including
// the closing separator.
CKString ConditionOptions::GetDumpDisplayString(bool) const
{
    CKString body;
    if (m_pPreferredValue) {
        body += m_pPreferredValue->GetDumpDisplayString(false);
        body += CKString(u", ");
    }
    AppendName(body, m_pUnspecified);
    AppendName(body, m_pUnspecifiedInSpecialPages);
    AppendName(body, m_pUnsupportedFeature);
    AppendName(body, m_pOnlyUnsupportedValues);
    AppendName(body, m_pFeatureRelation);
    // Building the body first lets options with nothing to show yield an empty string instead of a
    // bare heading.
    if (body.IsEmpty())
        return CKString();
    CKString text(u"Condition Options: ");
    text += body;
    return text;
}

// ---- ComplexConditionOptions -------------------------------------------------

ComplexConditionOptions::ComplexConditionOptions() = default;
ComplexConditionOptions::ComplexConditionOptions(ChangePreferenceEnum preference)
    : m_pPreference(new ChangePreferenceEnum(preference))
{
}
ComplexConditionOptions::ComplexConditionOptions(const ComplexConditionOptions& other) = default;
// Assignment shares the preference cell and, unlike that of ConditionOptions, sends no
// notification.
ComplexConditionOptions& ComplexConditionOptions::operator=(const ComplexConditionOptions& other) = default;
ComplexConditionOptions::~ComplexConditionOptions() = default;

// Compares what was given, not what it means: no preference and an explicit CHANGE_LOWEST_PRIORITY
// are unequal, though GetChangePreferenceEnum answers the same for both.
bool ComplexConditionOptions::operator==(const ComplexConditionOptions& other) const
{
    return SameCell(m_pPreference, other.m_pPreference);
}

ComplexConditionOptions::ChangePreferenceEnum ComplexConditionOptions::GetChangePreferenceEnum() const noexcept
{
    return m_pPreference ? *m_pPreference : CHANGE_LOWEST_PRIORITY;
}

// With no preference given, the short form is empty and the verbose form reads "Complex Condition
// Options: CHANGE_LOWEST_PRIORITY (Implicit)". A given preference is shown in both forms, without
// the suffix.
CKString ComplexConditionOptions::GetDumpDisplayString(bool verbose) const
{
    if (!verbose && !m_pPreference)
        return CKString();
    CKString text(u"Complex Condition Options: ");
    text += CKString(GetChangePreferenceEnum() == CHANGE_ALL ? u"CHANGE_ALL" : u"CHANGE_LOWEST_PRIORITY");
    if (!m_pPreference)
        text += CKString(u" (Implicit)");
    return text;
}
