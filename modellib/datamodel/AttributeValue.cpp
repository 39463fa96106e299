/*
 * Implements the typed values a setting can hold: an option that wraps an identifier, and scalar
 * kinds such as integers, lengths, ranges, bytes and times. Code that knows just the base class
 * uses IsEqual, Assign and LessThan, which look at the kind number before they cast down. The
 * SetValue methods open a ChangeBracket, store the data and then set the specified flag through
 * SetIsSpecified, so that both fall within one change. The scalar kinds get their three comparison
 * and assignment methods from one macro, which relies on the DataEqual and DataLess overloads
 * declared ahead of its expansions.
 */
#include "modellib/datamodel/AttributeValue.h"

#include <climits>

#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/Transactor.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"

namespace {

// One rounding mode for the number parsing and formatting done here, so that text read in and text
// written out round alike.
constexpr double kRounding = Number::kdRoundHalfAwayFromZero;

const char16_t* TrueFalse(bool value) noexcept
{
    return value ? u"true" : u"false";
}

} // namespace

// ---------------------------------------------------------------------------
// AttributeValue
// ---------------------------------------------------------------------------

void AttributeValue::BeginChange()
{
    // A value without a parent transactor can still be changed; the notification is then simply
    // skipped.
    if (m_pParentTransactor)
        m_pParentTransactor->BeginChange();
}

void AttributeValue::EndChange()
{
    // Must pair with BeginChange. The setters leave that to a ChangeBracket on the stack, which
    // also covers early returns and exceptions.
    if (m_pParentTransactor)
        m_pParentTransactor->EndChange();
}

void AttributeValue::SetIsSpecified(bool specified)
{
    // Only raising the flag can be refused, and the refusal is silent: the caller sees no error
    // and the flag keeps its former state. Clearing the flag skips the test. The test stands
    // before the bracket, so a refused call announces no change.
    if (specified && !OkToSetToSpecified())
        return;
    ChangeBracket bracket(*this);
    m_bIsSpecified = specified;
}

CKString AttributeValue::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"%s is %s", GetDebugDisplayString(m_eAttributeValueType),
                                        m_bIsSpecified ? u"Specified" : u"Unspecified");
}

ListValue& AttributeValue::GetListValue()
{
    // The kind number is the sole evidence that the object is a ListValue. The static_cast below
    // checks nothing at run time, so this test has to come first.
    if (!IsList())
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<ListValue&>(*this);
}

const ListValue& AttributeValue::GetListValue() const
{
    if (!IsList())
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<const ListValue&>(*this);
}

CKString AttributeValue::IntegerToCpssString(int32_t value)
{
    return Number(value).GetStringValue(0, kRounding, false, false, true);
}

CKString AttributeValue::DimensionToCpssString(const Dimension& value)
{
    // Lengths are written as whole hundredths of a millimetre, so 210 mm is counted as 21000 and
    // anything finer is rounded away.
    return value.GetStringValue(Dimension::UNITS_100THS_OF_MMS, 0, kRounding, false, true);
}

// Reads a leading decimal integer and never fails. Leading white space and one sign are skipped,
// and reading stops at the first character that is not a digit: " -12abc" gives -12, "7.9" gives
// 7, and empty text or "abc" gives 0. Numbers out of range end at the nearest int32_t limit.
int32_t AttributeValue::DecimalTextToInt(const CKString& text) noexcept
{
    std::u16string_view view = text.View();
    size_t i = 0;
    while (i < view.size() && (view[i] == u' ' || view[i] == u'\t' || view[i] == u'\n' || view[i] == u'\r' ||
                               view[i] == u'\v' || view[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < view.size() && (view[i] == u'+' || view[i] == u'-')) {
        negative = view[i] == u'-';
        ++i;
    }
    // Accumulates in 64 bits. Because the value is cut back after each digit, it is at most
    // 2147483648 before the next multiplication, so even a very long digit string cannot overflow.
    int64_t value = 0;
    for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i) {
        value = value * 10 + (view[i] - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;  // saturate; keeps INT32_MIN reachable
    }
    // The sign is applied before the upper clamp. "-2147483648" reaches 2147483648 in the loop and
    // becomes INT32_MIN here, whereas the same digits without the sign are lowered to INT32_MAX
    // below.
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// OptionValue
// ---------------------------------------------------------------------------

OptionValue::AttributeIdPtr OptionValue::MakeUnspecifiedId()
{
    // Having no choice is expressed by a real ValueId rather than by a null pointer, which lets
    // the other methods dereference m_pValue without a test.
    return AttributeIdPtr(new ValueId(DataModelIds::VALUE_UNSPECIFIED));
}

bool OptionValue::IsValUnspecified(const AttributeId& id) noexcept
{
    // The kind is tested before the cast, since the option may hold a FeatureId. An identifier of
    // another kind therefore never counts as unspecified.
    return id.GetAttributeIdType() == AttributeId::E_VALUE_ID &&
           static_cast<const ValueId&>(id).GetValueEnum() == DataModelIds::VALUE_UNSPECIFIED;
}

OptionValue::OptionValue() : AttributeValue(AVTE_OPTION, false), m_pValue(MakeUnspecifiedId()) {}

// The SharedPtr takes each identifier over straight from release(): should
// no control block be had, it deletes the identifier itself.
OptionValue::OptionValue(std::unique_ptr<AttributeId> id)
    : AttributeValue(AVTE_OPTION, false), m_pValue(id ? AttributeIdPtr(id.release()) : MakeUnspecifiedId())
{
    // Derives the flag from the identifier, so a null argument and an explicit VALUE_UNSPECIFIED
    // give the same unspecified option. The constructors store the flag directly; SetIsSpecified
    // would consult OkToSetToSpecified and open a change bracket.
    StoreIsSpecified(!IsValUnspecified(*m_pValue));
}

// Keeps the pointer it is given instead of cloning the identifier, unlike the constructor from a
// reference. A null pointer is replaced by the unspecified id.
OptionValue::OptionValue(const AttributeIdPtr& id)
    : AttributeValue(AVTE_OPTION, false), m_pValue(id ? id : MakeUnspecifiedId())
{
    StoreIsSpecified(!IsValUnspecified(*m_pValue));
}

// Clones the argument, so the caller's identifier may be a temporary or go away afterwards.
OptionValue::OptionValue(const AttributeId& id)
    : AttributeValue(AVTE_OPTION, false), m_pValue(id.Clone().release())
{
    StoreIsSpecified(!IsValUnspecified(*m_pValue));
}

// Clones the identifier so that the two options do not hold the same object. The flag comes with
// the base part and is not derived again, because an option may be unspecified while still holding
// a real choice.
OptionValue::OptionValue(const OptionValue& other)
    : AttributeValue(other), m_pValue(other.m_pValue->Clone().release())
{
}

OptionValue& OptionValue::operator=(const OptionValue& other)
{
    if (this != &other) {
        // The clone is made before the bracket opens. If cloning throws, this option is unchanged
        // and no change has been announced.
        AttributeIdPtr fresh(other.m_pValue->Clone().release());
        ChangeBracket bracket(*this);
        // Copies the source's flag as it is, without the OkToSetToSpecified test that
        // SetIsSpecified would make.
        StoreIsSpecified(other.IsSpecified());
        m_pValue = fresh;
    }
    return *this;
}

std::unique_ptr<AttributeValue> OptionValue::Clone() const
{
    return std::make_unique<OptionValue>(*this);
}

bool OptionValue::operator==(const OptionValue& other) const
{
    // Two options with the same identifier differ when only one of them is specified.
    return IsSpecified() == other.IsSpecified() && m_pValue->IsEqual(*other.m_pValue);
}

bool OptionValue::IsEqual(const AttributeValue& other) const
{
    return other.GetAttributeValueType() == AVTE_OPTION && *this == static_cast<const OptionValue&>(other);
}

bool OptionValue::Assign(const AttributeValue& other)
{
    // A value of another kind is refused without changing this one. The result is the only sign of
    // that, so callers need to look at it.
    if (other.GetAttributeValueType() != AVTE_OPTION)
        return false;
    *this = static_cast<const OptionValue&>(other);
    return true;
}

bool OptionValue::LessThan(const AttributeValue& other) const
{
    // Values of different kinds are ordered by the base class; the identifiers are compared only
    // when both sides are options.
    if (other.GetAttributeValueType() != AVTE_OPTION)
        return AttributeValue::operator<(other);
    return *this < static_cast<const OptionValue&>(other);
}

CKString OptionValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: %s", AttributeValue::GetDumpDisplayString(verbose),
                                        m_pValue->GetDumpDisplayString(verbose));
}

void OptionValue::SetValue(std::unique_ptr<AttributeId> id)
{
    // Takes ownership before the bracket opens, so a failed allocation leaves the old choice in
    // place. Null means "make it unspecified".
    AttributeIdPtr fresh = id ? AttributeIdPtr(id.release()) : MakeUnspecifiedId();
    ChangeBracket bracket(*this);
    m_pValue = fresh;
    // Runs after the new identifier is stored, because the flag is computed from it.
    // SetIsSpecified opens a bracket of its own, so brackets nest here. Should it refuse to raise
    // the flag, the new identifier stays stored all the same.
    SetIsSpecified(!IsValUnspecified(*m_pValue));
}

// Returns a reference into the identifier held now. SetValue and assignment replace that object,
// so do not keep the reference across a change; the SharedPtr variant is meant for longer use.
const ValueId& OptionValue::GetValueIdValue() const
{
    if (m_pValue->GetAttributeIdType() != AttributeId::E_VALUE_ID)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<const ValueId&>(*m_pValue);
}

SharedPtr<const ValueId> OptionValue::GetValueIdValueAsSharedPtr() const
{
    if (m_pValue->GetAttributeIdType() != AttributeId::E_VALUE_ID)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    // Hands out a new ValueId rather than m_pValue itself, so a later change of this option does
    // not affect what the caller holds.
    return SharedPtr<const ValueId>(new ValueId(static_cast<const ValueId&>(*m_pValue)));
}

// The counterpart of GetValueIdValue for options whose choice is a feature. The reference has the
// same limited lifetime, and any other kind of identifier throws.
const FeatureId& OptionValue::GetFeatureIdValue() const
{
    if (m_pValue->GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return static_cast<const FeatureId&>(*m_pValue);
}

SharedPtr<const FeatureId> OptionValue::GetFeatureIdValueAsSharedPtr() const
{
    if (m_pValue->GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    return SharedPtr<const FeatureId>(new FeatureId(static_cast<const FeatureId&>(*m_pValue)));
}

// The tag argument selects the variant that makes no kind test here. Use it only where the option
// is known to hold a ValueId; otherwise call the overload without an argument, which throws on a
// mismatch.
SharedPtr<const ValueId> OptionValue::GetValueIdValueAsSharedPtr(SharedPtrStaticCastEnum) const
{
    return SharedPtr<const ValueId>(new ValueId(GetValueIdValueStaticCast()));
}

// Requires that the option is known to hold a FeatureId, as no kind test is made here.
SharedPtr<const FeatureId> OptionValue::GetFeatureIdValueAsSharedPtr(SharedPtrStaticCastEnum) const
{
    return SharedPtr<const FeatureId>(new FeatureId(GetFeatureIdValueStaticCast()));
}

ValueId OptionValue::GetValueIdValueIncludeUnspecified() const
{
    // The kind is tested before the flag, so an option holding a feature throws even when it is
    // unspecified.
    if (m_pValue->GetAttributeIdType() != AttributeId::E_VALUE_ID)
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    // Clearing the flag with SetIsSpecified(false) leaves the old identifier in m_pValue. This
    // test hides such a leftover and reports VALUE_UNSPECIFIED in its place.
    if (!IsSpecified())
        return ValueId(DataModelIds::VALUE_UNSPECIFIED);
    return static_cast<const ValueId&>(*m_pValue);
}

// ---------------------------------------------------------------------------
// The scalar kinds. Each follows one pattern: IsEqual compares kind, flag and
// data; Assign copies flag and data inside one change bracket; LessThan
// orders other kinds by number and its own kind by the data.
// ---------------------------------------------------------------------------

#define KOVRA_SCALAR_VALUE_COMMON(Class, Kind)                                        \
    bool Class::IsEqual(const AttributeValue& other) const                            \
    {                                                                                 \
        return IsSameKindAndFlag(other) && DataEqual(*this, static_cast<const Class&>(other)); \
    }                                                                                 \
    bool Class::Assign(const AttributeValue& other)                                   \
    {                                                                                 \
        if (other.GetAttributeValueType() != Kind)                                    \
            return false;                                                             \
        if (this != &other) {                                                         \
            ChangeBracket bracket(*this);                                             \
            /* the flag and the data; the kind and the parent stay */              \
            *this = static_cast<const Class&>(other);                                 \
        }                                                                             \
        return true;                                                                  \
    }                                                                                 \
    bool Class::LessThan(const AttributeValue& other) const                           \
    {                                                                                 \
        if (other.GetAttributeValueType() != Kind)                                    \
            return AttributeValue::operator<(other);                                  \
        return DataLess(*this, static_cast<const Class&>(other));                     \
    }

namespace {

// IntegerValue
bool DataEqual(const IntegerValue& a, const IntegerValue& b) { return a.GetValue() == b.GetValue(); }
bool DataLess(const IntegerValue& a, const IntegerValue& b) { return a.GetValue() < b.GetValue(); }
// DimensionValue
bool DataEqual(const DimensionValue& a, const DimensionValue& b) { return a.GetValue() == b.GetValue(); }
bool DataLess(const DimensionValue& a, const DimensionValue& b) { return a.GetValue() < b.GetValue(); }
// StringValue
bool DataEqual(const StringValue& a, const StringValue& b) { return a.GetValue().Compare(b.GetValue()) == 0; }
bool DataLess(const StringValue& a, const StringValue& b) { return a.GetValue().Compare(b.GetValue()) < 0; }
// BooleanValue
bool DataEqual(const BooleanValue& a, const BooleanValue& b) { return a.GetValue() == b.GetValue(); }
// False sorts before true; two equal values give false both ways, as a strict order requires.
bool DataLess(const BooleanValue& a, const BooleanValue& b) { return !a.GetValue() && b.GetValue(); }
// RangeOfIntegerValue
bool DataEqual(const RangeOfIntegerValue& a, const RangeOfIntegerValue& b)
{
    return a.GetLowerBound() == b.GetLowerBound() && a.GetUpperBound() == b.GetUpperBound();
}
bool DataLess(const RangeOfIntegerValue& a, const RangeOfIntegerValue& b)
{
    // The lower bound decides and the upper bound breaks ties: (1, 5) comes before (1, 9), and
    // both come before (2, 3).
    if (a.GetLowerBound() != b.GetLowerBound())
        return a.GetLowerBound() < b.GetLowerBound();
    return a.GetUpperBound() < b.GetUpperBound();
}
// Two lengths, the first deciding unless equal.
bool DimensionPairLess(const Dimension& a1, const Dimension& a2, const Dimension& b1, const Dimension& b2)
{
    // When the first lengths are equal the second pair decides. If a1 is greater, the result must
    // be false whatever the second lengths are.
    if (a1 < b1)
        return true;
    if (a1 == b1)
        return a2 < b2;
    return false;
}
// RangeOfDimensionValue
bool DataEqual(const RangeOfDimensionValue& a, const RangeOfDimensionValue& b)
{
    return a.GetLowerBound() == b.GetLowerBound() && a.GetUpperBound() == b.GetUpperBound();
}
bool DataLess(const RangeOfDimensionValue& a, const RangeOfDimensionValue& b)
{
    // The same order as for integer ranges, lower bound first and then upper bound.
    return DimensionPairLess(a.GetLowerBound(), a.GetUpperBound(), b.GetLowerBound(), b.GetUpperBound());
}
// ResolutionValue: the units take part in equality, not in the order.
bool DataEqual(const ResolutionValue& a, const ResolutionValue& b)
{
    return a.GetCrossFeedValue() == b.GetCrossFeedValue() && a.GetFeedValue() == b.GetFeedValue() &&
           a.GetUnits() == b.GetUnits();
}
bool DataLess(const ResolutionValue& a, const ResolutionValue& b)
{
    // Cross feed decides first and feed second: 300 by 600 comes before 600 by 300. Resolutions
    // that differ only in their units are unequal, yet neither sorts before the other.
    if (a.GetCrossFeedValue() != b.GetCrossFeedValue())
        return a.GetCrossFeedValue() < b.GetCrossFeedValue();
    return a.GetFeedValue() < b.GetFeedValue();
}
// BytesValue
bool DataEqual(const BytesValue& a, const BytesValue& b) { return a.GetValue() == b.GetValue(); }
bool DataLess(const BytesValue& a, const BytesValue& b) { return a.GetValue() < b.GetValue(); }
// DateTimeValue
bool DataEqual(const DateTimeValue& a, const DateTimeValue& b) { return a.GetValue() == b.GetValue(); }
bool DataLess(const DateTimeValue& a, const DateTimeValue& b) { return a.GetValue() < b.GetValue(); }
// PageSizeValue
bool DataEqual(const PageSizeValue& a, const PageSizeValue& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetLength() == b.GetLength();
}
bool DataLess(const PageSizeValue& a, const PageSizeValue& b)
{
    // Sorts by width and then by length, so pages of equal width are ordered from short to long.
    return DimensionPairLess(a.GetWidth(), a.GetLength(), b.GetWidth(), b.GetLength());
}

} // namespace

// Overload resolution picks the DataEqual and DataLess for each class, so a new scalar kind needs
// both functions above and a line here. The generated LessThan looks at the data alone, while
// IsEqual also wants equal flags: a specified 5 and an unspecified 5 are unequal, but neither is
// less. Assign opens no bracket when a value is assigned to itself.
KOVRA_SCALAR_VALUE_COMMON(IntegerValue, AVTE_INTEGER)
KOVRA_SCALAR_VALUE_COMMON(DimensionValue, AVTE_DIMENSION)
KOVRA_SCALAR_VALUE_COMMON(StringValue, AVTE_STRING)
KOVRA_SCALAR_VALUE_COMMON(BooleanValue, AVTE_BOOLEAN)
KOVRA_SCALAR_VALUE_COMMON(RangeOfIntegerValue, AVTE_RANGEOFINTEGER)
KOVRA_SCALAR_VALUE_COMMON(RangeOfDimensionValue, AVTE_RANGEOFDIMENSION)
KOVRA_SCALAR_VALUE_COMMON(ResolutionValue, AVTE_RESOLUTION)
KOVRA_SCALAR_VALUE_COMMON(BytesValue, AVTE_BYTES)
KOVRA_SCALAR_VALUE_COMMON(DateTimeValue, AVTE_DATETIME)
KOVRA_SCALAR_VALUE_COMMON(PageSizeValue, AVTE_PAGESIZE)
#undef KOVRA_SCALAR_VALUE_COMMON

// ---- IntegerValue ---------------------------------------------------------

IntegerValue::IntegerValue(const CKString& text)
    : AttributeValue(AVTE_INTEGER, true), m_iValue(Number(text).GetIntValue(kRounding)) {}

void IntegerValue::SetValue(int32_t value)
{
    // The bracket lives until the method returns, so the number and the flag change within one
    // bracket. The other scalar setters follow the same pattern.
    ChangeBracket bracket(*this);
    m_iValue = value;
    // If OkToSetToSpecified refuses, the flag stays as it was although the new number is already
    // stored.
    SetIsSpecified(true);
}

CKString IntegerValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: %ld", AttributeValue::GetDumpDisplayString(verbose), m_iValue);
}

// ---- DimensionValue -------------------------------------------------------

DimensionValue::DimensionValue(const CKString& number, Dimension::UnitsEnum units)
    : AttributeValue(AVTE_DIMENSION, true), m_oValue(Number(number), units) {}

void DimensionValue::SetValue(const Dimension& value)
{
    ChangeBracket bracket(*this);
    m_oValue = value;
    SetIsSpecified(true);
}

CKString DimensionValue::GetDumpDisplayString(bool verbose) const
{
    // The base part supplies kind and flag and the Dimension describes itself, so the verbose
    // switch has to be passed on to both.
    return KovraUtilities::formatString(u"%s: %s", AttributeValue::GetDumpDisplayString(verbose),
                                        m_oValue.GetDumpDisplayString(verbose));
}

// ---- StringValue ----------------------------------------------------------

void StringValue::SetValue(const CKString& value)
{
    ChangeBracket bracket(*this);
    m_sValue = value;
    SetIsSpecified(true);
}

CKString StringValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: '%s'", AttributeValue::GetDumpDisplayString(verbose), m_sValue);
}

// ---- BooleanValue ---------------------------------------------------------

BooleanValue::BooleanValue(const CKString& text)
    : AttributeValue(AVTE_BOOLEAN, true),
      m_bValue(text == u"true" || text == u"TRUE" || text == u"1" || text == u"yes") {}

void BooleanValue::SetValue(bool value)
{
    ChangeBracket bracket(*this);
    m_bValue = value;
    SetIsSpecified(true);
}

CKString BooleanValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: %s", AttributeValue::GetDumpDisplayString(verbose), TrueFalse(m_bValue));
}

// ---- RangeOfIntegerValue --------------------------------------------------

RangeOfIntegerValue::RangeOfIntegerValue(int32_t lower, int32_t upper) noexcept
    : AttributeValue(AVTE_RANGEOFINTEGER, true), m_iLower(lower), m_iUpper(upper)
{
    // Callers may give the bounds in either order; (9, 3) is stored as (3, 9).
    Normalise();
}

// Each bound is read by DecimalTextToInt, unlike the text constructor of IntegerValue, which
// parses through Number and rounds. A bound of "7.9" thus becomes 7, and text without leading
// digits becomes 0. The constructor delegated to then puts the bounds in order.
RangeOfIntegerValue::RangeOfIntegerValue(const CKString& lower, const CKString& upper)
    : RangeOfIntegerValue(DecimalTextToInt(lower), DecimalTextToInt(upper)) {}

void RangeOfIntegerValue::Normalise() noexcept
{
    // Keeps the invariant that the lower bound is not above the upper one. Equality and ordering
    // compare bound by bound, so without it (3, 9) and (9, 3) would count as different ranges.
    if (m_iUpper < m_iLower)
        std::swap(m_iLower, m_iUpper);
}

void RangeOfIntegerValue::SetValue(int32_t lower, int32_t upper)
{
    ChangeBracket bracket(*this);
    m_iLower = lower;
    m_iUpper = upper;
    SetIsSpecified(true);
    // Swaps while the bracket is still open, so the bounds are in order by the time the change
    // ends.
    Normalise();
}

CKString RangeOfIntegerValue::GetAsCpssString() const
{
    return KovraUtilities::formatString(u"%ldx%ld", m_iLower, m_iUpper);
}

CKString RangeOfIntegerValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: (%ld, %ld)", AttributeValue::GetDumpDisplayString(verbose), m_iLower,
                                        m_iUpper);
}

// ---- RangeOfDimensionValue ------------------------------------------------

RangeOfDimensionValue::RangeOfDimensionValue(const Dimension& lower, const Dimension& upper)
    : AttributeValue(AVTE_RANGEOFDIMENSION, true), m_oLower(lower), m_oUpper(upper)
{
    Normalise();
}

// Both texts are read as numbers in the same unit, and the constructor delegated to orders them as
// lengths.
RangeOfDimensionValue::RangeOfDimensionValue(const CKString& lower, const CKString& upper, Dimension::UnitsEnum units)
    : RangeOfDimensionValue(Dimension(Number(lower), units), Dimension(Number(upper), units)) {}

void RangeOfDimensionValue::Normalise()
{
    // The same invariant as for integer ranges, decided by the comparison of Dimension. Equal
    // bounds are left alone and give a range of a single length.
    if (m_oUpper < m_oLower)
        std::swap(m_oLower, m_oUpper);
}

void RangeOfDimensionValue::SetValue(const Dimension& lower, const Dimension& upper)
{
    ChangeBracket bracket(*this);
    m_oLower = lower;
    m_oUpper = upper;
    SetIsSpecified(true);
    // As in the integer range, the bounds are put in order before the bracket closes.
    Normalise();
}

CKString RangeOfDimensionValue::GetAsCpssString() const
{
    // Each bound is converted to hundredths of a millimetre on its own, so a range from 100 mm to
    // 200 mm is written with 10000 before the "x" and 20000 after it. The lower bound comes first
    // because of Normalise.
    return KovraUtilities::formatString(u"%sx%s", DimensionToCpssString(m_oLower), DimensionToCpssString(m_oUpper));
}

CKString RangeOfDimensionValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: (%s, %s)", AttributeValue::GetDumpDisplayString(verbose),
                                        m_oLower.GetDumpDisplayString(verbose),
                                        m_oUpper.GetDumpDisplayString(verbose));
}

// ---- ResolutionValue ------------------------------------------------------

ResolutionValue::ResolutionValue(const CKString& crossFeed, const CKString& feed, const CKString& units)
    : AttributeValue(AVTE_RESOLUTION, true), m_iCrossFeed(DecimalTextToInt(crossFeed)),
      m_iFeed(DecimalTextToInt(feed)), m_iUnits(DecimalTextToInt(units) == UNITS_DPCM ? UNITS_DPCM : UNITS_DPI) {}

CKString ResolutionValue::GetAsCpssString() const
{
    // Cross feed comes first, then feed, then the units as their enum number. Changing the numbers
    // of the units enum would therefore change this text.
    return KovraUtilities::formatString(u"%ldx%ldx%ld", m_iCrossFeed, m_iFeed, m_iUnits);
}

CKString ResolutionValue::GetDumpDisplayString(bool verbose) const
{
    // Units other than the two named ones give an empty name, so the dump still works for them.
    const char16_t* units = m_iUnits == UNITS_DPI ? u"UNITS_DPI" : m_iUnits == UNITS_DPCM ? u"UNITS_DPCM" : u"";
    return KovraUtilities::formatString(u"%s: (%ld, %ld, %s)", AttributeValue::GetDumpDisplayString(verbose),
                                        m_iFeed, m_iCrossFeed, units);
}

// ---- BytesValue -----------------------------------------------------------

BytesValue::BytesValue(const CKString& hexText) : AttributeValue(AVTE_BYTES, true)
{
    ByteBuffer::ConvertHexBinaryStringToByteBuffer(hexText, m_oValue, true);
}

void BytesValue::SetValue(const ByteBuffer& value)
{
    ChangeBracket bracket(*this);
    m_oValue = value;
    SetIsSpecified(true);
}

CKString BytesValue::GetAsCpssString() const
{
    // Writes the bytes as hexadecimal text, the same form that the text constructor reads.
    return ByteBuffer::ConvertByteBufferToHexBinaryString(m_oValue);
}

CKString BytesValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: '%s'", AttributeValue::GetDumpDisplayString(verbose),
                                        ByteBuffer::ConvertByteBufferToHexBinaryString(m_oValue));
}

// ---- DateTimeValue --------------------------------------------------------

DateTimeValue::DateTimeValue(const CKString& iso8601) : AttributeValue(AVTE_DATETIME, true)
{
    m_oValue.SetWithIso8601String(iso8601, true);
}

void DateTimeValue::SetValue(const UtcTime& value)
{
    ChangeBracket bracket(*this);
    m_oValue = value;
    SetIsSpecified(true);
}

void DateTimeValue::SetValue(const CKString& iso8601)
{
    ChangeBracket bracket(*this);
    // Parses straight into the held time, so the parse has to stay inside the bracket together
    // with the flag.
    m_oValue.SetWithIso8601String(iso8601, true);
    SetIsSpecified(true);
}

CKString DateTimeValue::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(u"%s: '%s'", AttributeValue::GetDumpDisplayString(verbose),
                                        m_oValue.GetDumpDisplayString(verbose));
}

// ---- PageSizeValue --------------------------------------------------------

CKString PageSizeValue::GetAsCpssString() const
{
    // Width comes first and length second, each in whole hundredths of a millimetre: a page of 210
    // mm by 297 mm is written from 21000 and 29700.
    return KovraUtilities::formatString(u"%sx%s", DimensionToCpssString(m_oWidth), DimensionToCpssString(m_oLength));
}

CKString PageSizeValue::GetDumpDisplayString(bool verbose) const
{
    // The dump is meant for reading and uses millimetres. Two decimals match the hundredths used
    // by GetAsCpssString, so both texts show a size to the same precision.
    return KovraUtilities::formatString(u"%s: (%s,%s) in millimeters", AttributeValue::GetDumpDisplayString(verbose),
                                        m_oWidth.GetStringValue(Dimension::UNITS_MMS, 2, kRounding, false, true),
                                        m_oLength.GetStringValue(Dimension::UNITS_MMS, 2, kRounding, false, true));
}
