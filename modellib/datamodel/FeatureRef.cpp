/*
 * Gives typed handles to one feature of the data model, for reading, writing, defaulting, copying
 * and observing it. The constructor fixes the feature path and checks that its syntax fits the
 * kind of the handle. A typed read asks the current settings first; when these do not hold the
 * setting, it takes the default settings' value, and failing that a fallback of the type, in
 * several types drawn from the capabilities. Writes pass a lambda to RunChange, which hands it the
 * settings to change. Handles keep no value of their own, so what they answer follows the
 * settings, defaults and capabilities at the time of the call.
 */
#include "modellib/datamodel/FeatureRef.h"

#include <algorithm>
#include <ctime>
#include <typeinfo>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/ListOfValues.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"

using AVK = AttributeValueKinds;

namespace {

// Short names for the two answers that mean the settings hold the setting. The third state,
// E_ABSENT, is what sends a read to the default.
constexpr int32_t kSpecified = IFeatureRefSettings::E_SPECIFIED;
constexpr int32_t kUnspecified = IFeatureRefSettings::E_UNSPECIFIED;

// Tests for the two known answers rather than for E_ABSENT, so a further answer code would count
// as absent and lead to the default.
bool IsPresent(int32_t answer) noexcept
{
    return answer == kSpecified || answer == kUnspecified;
}

// What a getter answers: a setting present in the current settings is
// specified or not; an absent one takes the default, unspecified.
template <class FetchDefault>
bool AnswerOrDefault(int32_t answer, FetchDefault fetchDefault)
{
    // A held but unspecified setting ends here too: the getter returns false, and the out value
    // stays as the settings left it, without a look at the default.
    if (IsPresent(answer))
        return answer == kSpecified;
    // Run for its effect on the caller's out value; the specified state of the default is dropped.
    // With an absent setting and a specified default of 5, the caller gets 5 and the answer false.
    fetchDefault();
    return false;
}

// The default when it is of the kind, else null.
template <class Value>
const Value* OfKind(const AttributeValue* value, AVK::AttributeValueEnum kind) noexcept
{
    // The kind test is what makes the downcast valid. Value and kind are separate arguments, so
    // the caller must pass a matching pair; the compiler does not check it.
    if (value && value->GetAttributeValueType() == kind)
        return static_cast<const Value*>(value);
    // Null stands both for no default and for a default of another kind. Getters that treat the
    // two differently test the default pointer themselves.
    return nullptr;
}

// Item 0 of a list-of-values default whose items are of the kind; specified
// when both the list and the item are.
template <class Value>
const Value* FirstItemOfKind(const AttributeValue* value, AVK::AttributeValueEnum kind, bool& specified)
{
    // Rules out null and scalar defaults before the cast, so getters may call this right after
    // OfKind has failed.
    if (!value || value->GetAttributeValueType() != AVK::AVTE_LISTOFVALUES)
        return nullptr;
    const auto& list = static_cast<const ListOfValues&>(*value);
    // The size test must come before the access to index 0, since a list default may be empty.
    if (!list.AcceptsElementType(kind) || list.GetSize() == 0)
        return nullptr;
    // Points into the list, so the returned pointer is good for as long as the caller keeps the
    // default it passed in.
    const AttributeValue& item = list.GetAttributeValueByIndex(0);
    if (item.GetAttributeValueType() != kind)
        return nullptr;
    // Written on success alone; the callers start the flag at false. A specified item in an
    // unspecified list gives false.
    specified = list.IsSpecified() && item.IsSpecified();
    return static_cast<const Value*>(&item);
}

// An option default that names a value (not a feature).
bool OptionValueId(const OptionValue& option, ValueId& out)
{
    // On false, out is left untouched, and the caller goes on to its next source.
    if (option.GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return false;
    out = option.GetValueIdValueStaticCast();
    return true;
}

// Sets the state while the concrete type is still known, then gives ownership to the caller as the
// base type. The Get...DefaultAttributeValue methods use it to carry the state returned by
// GetDefaultValue into the new value object.
template <class Value>
std::unique_ptr<AttributeValue> WithSpecifiedState(std::unique_ptr<Value> value, bool specified)
{
    value->SetIsSpecified(specified);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------

FeatureRef::FeatureRef(const FeatureRefComponents& components, const FeatureIdWithContext& feature,
                       FeatureRefEnum kind)
    : m_oComponents(components), m_oFeature(feature)
{
    // Comes before the leaf and its item are read, so that both are taken from the completed path.
    m_oFeature.EnsureParentListOfValuesHaveItemIds();
    SettingIdWithContext::ItemIdPtr item;
    const FeatureId& leaf = m_oFeature.GetFeatureId(item);
    // A wildcard has no vocabulary entry; it is addressed as an option.
    if (leaf.IsWildcard()) {
        // An option handle on a wildcard is complete at this point. The return must stay ahead of
        // the syntax queries below, which need the vocabulary entry.
        if (kind != FEATURE_REF_OPTION_FEATURE)
            KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
        return;
    }
    // For a list feature whose path names no item, the kind asked for decides what is addressed.
    // Suppose GetSyntax gives AVTE_INTEGER and GetUniqueSyntax gives AVTE_LISTOFVALUES: a list
    // handle addresses the list itself, and an integer handle addresses item 0. If the path
    // already names an item, that item is kept.
    AVK::AttributeValueEnum syntax = leaf.GetSyntax();
    bool addressFirstItem = false;
    if (leaf.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && !item) {
        if (kind == FEATURE_REF_LIST_OF_VALUES)
            syntax = AVK::AVTE_LISTOFVALUES;
        else
            addressFirstItem = true;
    }
    // Compares kinds before the path is extended. A list feature opened with neither the list kind
    // nor the kind its syntax maps to ends here with the exception, and no handle comes into
    // being.
    if (GetFeatureRefTypeForSyntax(syntax) != kind)
        KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
    // Left to the end because it changes the path that leaf was read from; leaf must not be used
    // after it.
    if (addressFirstItem)
        m_oFeature.PushListOfValuesItemId(ListOfValuesItemId(0));
}

// Takes over the feature path alone. The components stay those the handle was built with, so after
// an assignment it reads and writes the other handle's feature through its own settings and
// services.
FeatureRef& FeatureRef::operator=(const FeatureRef& other)
{
    if (this != &other)
        m_oFeature = other.m_oFeature;
    return *this;
}

// The switch has no default label, which lets compilers warn when an enumerator is added without a
// name here. A number outside the enumeration falls through to the last return.
CKString FeatureRef::GetDebugDisplayString(FeatureRefEnum kind)
{
    switch (kind) {
    case FEATURE_REF_LIST_OF_FEATURES: return CKString(u"FEATURE_REF_LIST_OF_FEATURES");
    case FEATURE_REF_LIST_OF_VALUES: return CKString(u"FEATURE_REF_LIST_OF_VALUES");
    case FEATURE_REF_OPTION_FEATURE: return CKString(u"FEATURE_REF_OPTION_FEATURE");
    case FEATURE_REF_INTEGER_FEATURE: return CKString(u"FEATURE_REF_INTEGER_FEATURE");
    case FEATURE_REF_DIMENSION_FEATURE: return CKString(u"FEATURE_REF_DIMENSION_FEATURE");
    case FEATURE_REF_STRING_FEATURE: return CKString(u"FEATURE_REF_STRING_FEATURE");
    case FEATURE_REF_RESOLUTION_FEATURE: return CKString(u"FEATURE_REF_RESOLUTION_FEATURE");
    case FEATURE_REF_RANGE_FEATURE: return CKString(u"FEATURE_REF_RANGE_FEATURE");
    case FEATURE_REF_RANGE_OF_DIMENSION_FEATURE: return CKString(u"FEATURE_REF_RANGE_OF_DIMENSION_FEATURE");
    case FEATURE_REF_BOOLEAN_FEATURE: return CKString(u"FEATURE_REF_BOOLEAN_FEATURE");
    case FEATURE_REF_BYTES_FEATURE: return CKString(u"FEATURE_REF_BYTES_FEATURE");
    case FEATURE_REF_DATETIME_FEATURE: return CKString(u"FEATURE_REF_DATETIME_FEATURE");
    }
    return CKString(u"UNKNOWN!");
}

// The constructor compares this result with the kind asked for, so the table decides which handle
// class may open a feature. A syntax without a case of its own counts as an option, AVTE_OPTION
// included; a new syntax kind therefore needs a case here before a handle of another kind can open
// it.
FeatureRef::FeatureRefEnum FeatureRef::GetFeatureRefTypeForSyntax(AVK::AttributeValueEnum syntax) noexcept
{
    switch (syntax) {
    case AVK::AVTE_LISTOFATTRIBUTES: return FEATURE_REF_LIST_OF_FEATURES;
    case AVK::AVTE_LISTOFVALUES: return FEATURE_REF_LIST_OF_VALUES;
    case AVK::AVTE_INTEGER: return FEATURE_REF_INTEGER_FEATURE;
    case AVK::AVTE_DIMENSION: return FEATURE_REF_DIMENSION_FEATURE;
    case AVK::AVTE_STRING: return FEATURE_REF_STRING_FEATURE;
    case AVK::AVTE_RESOLUTION: return FEATURE_REF_RESOLUTION_FEATURE;
    case AVK::AVTE_RANGEOFINTEGER: return FEATURE_REF_RANGE_FEATURE;
    case AVK::AVTE_RANGEOFDIMENSION: return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE;
    case AVK::AVTE_BOOLEAN: return FEATURE_REF_BOOLEAN_FEATURE;
    case AVK::AVTE_BYTES: return FEATURE_REF_BYTES_FEATURE;
    case AVK::AVTE_DATETIME: return FEATURE_REF_DATETIME_FEATURE;
    default: return FEATURE_REF_OPTION_FEATURE;
    }
}

SettingsInstanceId FeatureRef::GetSettingsInstanceId() const
{
    return GetCurrentSettingsRef().GetSettingsInstanceId();
}

bool FeatureRef::IsSpecified() const
{
    return GetCurrentSettingsRef().IsSpecified(m_oFeature);
}

// Judges the stored default alone. The fallbacks the typed getters make up, such as 0 or a lower
// bound, do not count, and with no default the answer is false.
bool FeatureRef::IsDefaultSpecified() const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    return def && def->IsSpecified();
}

// Where the default was found is not passed on. The caller owns the result and must keep it alive
// while it uses pointers got from OfKind or FirstItemOfKind; null means there is no default.
std::unique_ptr<AttributeValue> FeatureRef::LookUpDefault() const
{
    DefaultSettingsEnum foundIn = DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<FeatureIdWithContext> foundAt;
    return GetDefaultSettingsRef().GetDefaultAttributeValue(m_oFeature, foundIn, foundAt);
}

std::unique_ptr<TransactionRef> FeatureRef::OpenTransaction() const
{
    return GetFeatureServices().GetOpenTransactionRef();
}

void FeatureRef::NotifyObservers() const
{
    GetFeatureServices().NotifyObservers();
}

const IStateInfoManager* FeatureRef::GetStateInfoManagerPtr() const
{
    return GetFeatureServices().GetStateInfoManagerPtr();
}

// The typed getters ask this before they build a capability view for their fallback value.
bool FeatureRef::IsFeatureSupported() const
{
    return GetCapabilitiesRef().IsSupported(m_oFeature, true, true);
}

// The second argument is ignored. The value of the setting is not passed along, just its state.
void FeatureRef::SetIsSpecified(bool specified, bool) const
{
    RunChange([&](IFeatureRefSettings& settings) { settings.SetIsSpecified(m_oFeature, specified); });
}

// Tells three states apart where IsSpecified tells two: specified, unspecified and absent. The
// result suits SetIsSpecifiedUnlessHeld as its held argument.
int32_t FeatureRef::GetHeldSpecifiedState() const
{
    IFeatureRefSettings& settings = GetCurrentSettingsRef();
    // An exact type compare, which also makes the static cast valid. An adapter class derived from
    // SettingsFeatureRefAdapter does not match and takes the path below.
    if (typeid(settings) == typeid(SettingsFeatureRefAdapter))
        return static_cast<const SettingsFeatureRefAdapter&>(settings).GetSettings().GetHeldSpecifiedState(m_oFeature);
    // Other adapters answer yes or no, so a no cannot be split into unspecified and absent.
    // Reporting absent is the cautious choice: SetIsSpecifiedUnlessHeld finds no match and
    // performs the write.
    return settings.IsSpecified(m_oFeature) ? kSpecified : IFeatureRefSettings::E_ABSENT;
}

namespace {

// The store of the handle's settings where a write that changes nothing
// would leave no trace now (see FeatureRef::SetIsSpecifiedUnlessHeld).
const Settings* StoreForTracelessWrite(IFeatureRefSettings& settings, FeatureServices& services)
{
    // The store's own adapter only (a type compare: this runs per write).
    if (typeid(settings) != typeid(SettingsFeatureRefAdapter))
        return nullptr;
    const Settings& store = static_cast<const SettingsFeatureRefAdapter&>(settings).GetSettings();
    // Either condition is enough to require the real write: the store may have a deferred value
    // change to report, or an empty change frame would itself have an effect.
    if (store.MayReportDeferredValueChange() || !services.WouldEmptyChangeFrameLeaveNoTrace())
        return nullptr;
    // The pointer serves as a yes for SetIsSpecifiedUnlessHeld and as the store to question for
    // SetIsSpecifiedIfChanging.
    return &store;
}

} // namespace

// Spares a write when the caller already knows the state. The held argument must still be current,
// since it is not read again here. With specified true, held kSpecified can skip the write, while
// kUnspecified and E_ABSENT lead to it.
void FeatureRef::SetIsSpecifiedUnlessHeld(bool specified, int32_t held) const
{
    // The plain compare comes first, so the store and the services are questioned just when the
    // states agree. Equal states alone do not allow the skip; the write must also be one that
    // would leave no trace.
    if (held == (specified ? kSpecified : kUnspecified) &&
        StoreForTracelessWrite(GetCurrentSettingsRef(), GetFeatureServices()))
        return;
    SetIsSpecified(specified);
}

// The variant for callers without a held state: it asks the store itself, and does so just when a
// write without change would leave no trace. In the other cases it writes even if the state is the
// same.
void FeatureRef::SetIsSpecifiedIfChanging(bool specified) const
{
    if (const Settings* store = StoreForTracelessWrite(GetCurrentSettingsRef(), GetFeatureServices()))
        if (store->HoldsOwnSpecifiedState(m_oFeature, specified))
            return;
    SetIsSpecified(specified);
}

// Writes the stored default, not the fallback the typed getters would make up.
void FeatureRef::SetToDefaultValue() const
{
    RunChange([&](IFeatureRefSettings& settings) {
        // Looked up inside the change, so the value is the default as it stands when the change
        // runs. With no default, SetValueOrClear receives null.
        std::unique_ptr<AttributeValue> def = LookUpDefault();
        settings.SetValueOrClear(m_oFeature, def.get(), true);
    });
}

// The source lends its feature path and nothing else. Both value and target belong to the settings
// this handle works on, even when the source was built with other components.
void FeatureRef::CopyFrom(const FeatureRef& source) const
{
    RunChange([&](IFeatureRefSettings& settings) { settings.CopyValue(source.m_oFeature, m_oFeature); });
}

// Avoids a change when the copy would make no logical difference. As in CopyFrom, both values come
// from this handle's settings.
void FeatureRef::CopyFromIfValuesLogicallyDiffer(const FeatureRef& source) const
{
    const IFeatureRefSettings& settings = GetCurrentSettingsRef();
    std::unique_ptr<AttributeValue> mine;
    std::unique_ptr<AttributeValue> theirs;
    const bool mineSpecified = settings.GetAttributeValueCopy(m_oFeature, mine) == kSpecified;
    const bool theirsSpecified = settings.GetAttributeValueCopy(source.m_oFeature, theirs) == kSpecified;
    // Two settings that are not specified count as equal whatever values they carry, so nothing is
    // copied.
    if (!mineSpecified && !theirsSpecified)
        return;
    // The null tests must precede IsEqual, which dereferences both. A difference in state is
    // enough for a copy, and so is a missing value on either side. Specified 3 against specified 3
    // copies nothing; specified 3 against unspecified 3 copies.
    if (mineSpecified != theirsSpecified || !mine || !theirs || !mine->IsEqual(*theirs))
        CopyFrom(source);
}

// The settings instance comes from the caller and is not taken from GetSettingsInstanceId. The
// registration is made for this handle's feature path, so UnregisterObserver should get the same
// observer, instance and priority on a handle for the same feature.
void FeatureRef::RegisterObserver(IObserver& observer, const SettingsInstanceId& instance, unsigned priority) const
{
    GetFeatureServices().RegisterObserver(observer, instance, m_oFeature, priority);
}

void FeatureRef::UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance, unsigned priority) const
{
    GetFeatureServices().UnregisterObserver(observer, instance, m_oFeature, priority);
}

// ---- Boolean ---------------------------------------------------------------

std::unique_ptr<BooleanCapability> BooleanFeatureRef::GetBooleanCapabilities() const
{
    return MakeCapabilityView<BooleanCapability>();
}

// The pattern of the typed getters: the settings fill the out value and answer with a state, and
// the default overwrites the value when the setting is absent. The result tells whether the
// current settings specify the setting, so false can still come with a usable value.
bool BooleanFeatureRef::GetValue(bool& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetBooleanValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

bool BooleanFeatureRef::GetDefaultValue(bool& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<BooleanValue>(def.get(), AVK::AVTE_BOOLEAN)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    // Reached with no default and with a default of another kind alike. The value is set in both
    // cases, so callers may read it after a false.
    value = false;
    return false;
}

// Wraps the result of GetDefaultValue, fallback included, so the caller gets an object even when
// no default is stored. A fallback is marked unspecified.
std::unique_ptr<AttributeValue> BooleanFeatureRef::GetDefaultAttributeValue() const
{
    bool value = false;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<BooleanValue>(value), specified);
}

void BooleanFeatureRef::SetValue(bool value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetBooleanValue(GetFeatureIdWithContextRef(), value); });
}

// ---- Bytes -----------------------------------------------------------------

std::unique_ptr<StringCapability> BytesFeatureRef::GetStringCapabilities() const
{
    return MakeCapabilityView<StringCapability>();
}

bool BytesFeatureRef::GetValue(ByteBuffer& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetBytesValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

bool BytesFeatureRef::GetDefaultValue(ByteBuffer& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<BytesValue>(def.get(), AVK::AVTE_BYTES)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    // Clears what the caller passed in; without a bytes default, the result is an empty buffer,
    // unspecified.
    value = ByteBuffer();
    return false;
}

std::unique_ptr<AttributeValue> BytesFeatureRef::GetDefaultAttributeValue() const
{
    ByteBuffer value;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<BytesValue>(value), specified);
}

void BytesFeatureRef::SetValue(const ByteBuffer& value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetBytesValue(GetFeatureIdWithContextRef(), value); });
}

// ---- DateTime --------------------------------------------------------------

std::unique_ptr<BooleanCapability> DateTimeFeatureRef::GetBooleanCapabilities() const
{
    return MakeCapabilityView<BooleanCapability>();
}

bool DateTimeFeatureRef::GetValue(UtcTime& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetDateTimeValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

// Without a date default, the fallback depends on the clock and the local time zone, so the same
// call can give another value on another day.
bool DateTimeFeatureRef::GetDefaultValue(UtcTime& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<DateTimeValue>(def.get(), AVK::AVTE_DATETIME)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    // Today at local midnight.
    struct tm local = UtcTime().GetTimeInCurrentTimeZone();
    local.tm_sec = 0;
    local.tm_min = 0;
    local.tm_hour = 0;
    // Minus one makes the conversion work out whether daylight saving applies at midnight. The
    // flag copied from the current time may be wrong for it: if clocks went forward at 02:00 and
    // it is now 15:00, midnight still had standard time, and the old flag would shift the result
    // by an hour.
    local.tm_isdst = -1;
    value = UtcTime(UtcTime::ThreadSafe_mktime64(local));
    return false;
}

std::unique_ptr<AttributeValue> DateTimeFeatureRef::GetDefaultAttributeValue() const
{
    UtcTime value;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<DateTimeValue>(value), specified);
}

void DateTimeFeatureRef::SetValue(const UtcTime& value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetDateTimeValue(GetFeatureIdWithContextRef(), value); });
}

// ---- Dimension -------------------------------------------------------------

std::unique_ptr<RangeOfDimensionCapability> DimensionFeatureRef::GetRangeOfDimensionCapabilities() const
{
    return MakeCapabilityView<RangeOfDimensionCapability>();
}

bool DimensionFeatureRef::GetValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetDimensionValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

bool DimensionFeatureRef::GetDefaultValue(Dimension& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<DimensionValue>(def.get(), AVK::AVTE_DIMENSION)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    // Set before the capabilities are asked, so it remains the answer for an unsupported feature
    // and for a default of another kind.
    value = Dimension();
    // The range is consulted just when there is no default at all. Its lower bound becomes the
    // value and the upper one is thrown away: a range of 100 mm to 300 mm gives 100 mm.
    if (!def && IsFeatureSupported()) {
        Dimension upper;
        GetRangeOfDimensionCapabilities()->GetRangeValues(value, upper);
    }
    return false;
}

std::unique_ptr<AttributeValue> DimensionFeatureRef::GetDefaultAttributeValue() const
{
    Dimension value;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<DimensionValue>(value), specified);
}

void DimensionFeatureRef::SetValue(const Dimension& value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetDimensionValue(GetFeatureIdWithContextRef(), value); });
}

// ---- Integer ---------------------------------------------------------------

std::unique_ptr<RangeCapability> IntegerFeatureRef::GetRangeCapabilities() const
{
    return MakeCapabilityView<RangeCapability>();
}

bool IntegerFeatureRef::GetValue(int32_t& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetIntegerValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

// Tries three sources in turn: an integer default, item 0 of a list default, and the supported
// range. The first two pass on their specified state; the last gives an unspecified value.
bool IntegerFeatureRef::GetDefaultValue(int32_t& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<IntegerValue>(def.get(), AVK::AVTE_INTEGER)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    bool specified = false;
    if (const auto* item = FirstItemOfKind<IntegerValue>(def.get(), AVK::AVTE_INTEGER, specified)) {
        value = item->GetValue();
        return specified;
    }
    value = 0;
    // Unlike the dimension fallback, this also runs when a default exists but is of another kind.
    if (IsFeatureSupported()) {
        const RangeOfInteger span = GetRangeCapabilities()->GetLargestAndSmallestRangeValues();
        // Prefers 0 when it lies within the outer bounds, else takes the lower one: -10 to 10
        // gives 0, 5 to 20 gives 5, and -20 to -5 gives -20.
        value = (span.GetLowerBound() <= 0 && span.GetUpperBound() >= 0) ? 0 : span.GetLowerBound();
    }
    return false;
}

// Reads the integer as thousandths of a millimetre, so 25400 becomes 25.4 mm. The conversion is
// done whatever the result, because an absent setting still delivers its default number.
bool IntegerFeatureRef::GetDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const
{
    int32_t number = 0;
    const bool result = GetValue(number, assert);
    value = ThousandthsOfMillimetres(number);
    return result;
}

bool IntegerFeatureRef::GetDefaultDimensionValue(Dimension& value, UnsupportedFeatureAssertEnum assert) const
{
    int32_t number = 0;
    const bool result = GetDefaultValue(number, assert);
    value = ThousandthsOfMillimetres(number);
    return result;
}

std::unique_ptr<AttributeValue> IntegerFeatureRef::GetDefaultAttributeValue() const
{
    int32_t value = 0;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<IntegerValue>(value), specified);
}

void IntegerFeatureRef::SetValue(int32_t value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetIntegerValue(GetFeatureIdWithContextRef(), value); });
}

// The inverse of GetDimensionValue, with rounding to whole thousandths; halves move away from
// zero. 25.4005 mm is 25400.5 thousandths, is stored as 25401 and reads back as 25.401 mm.
void IntegerFeatureRef::SetDimensionValue(const Dimension& value) const
{
    SetValue(value.GetValue(Dimension::UNITS_1000THS_OF_MMS).GetIntValue(Number::kdRoundHalfAwayFromZero));
}

// ---- Option ----------------------------------------------------------------

std::unique_ptr<OptionCapability> OptionFeatureRef::GetOptionCapabilities() const
{
    return MakeCapabilityView<OptionCapability>();
}

// Matches by enumerator against the listed options, without building a capability view. A feature
// that lists no options gives false.
bool OptionFeatureRef::IsValueOffered(const ValueId& value) const
{
    // The feature the capability view lists its options of.
    const std::unique_ptr<FeatureIdWithContext> own = GetFeatureIdWithContextRef().GetFeatureWithoutCpssContextSettings();
    std::vector<ValueId> values;
    // The result of GetFeatureWithoutCpssContextSettings may be null, in which case the handle's
    // own path is used.
    GetCapabilitiesRef().GetOptions(own ? *own : GetFeatureIdWithContextRef(), values);
    return std::any_of(values.begin(), values.end(),
                       [&value](const ValueId& v) { return v.GetValueEnum() == value.GetValueEnum(); });
}

bool OptionFeatureRef::GetValue(ValueId& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

// The short form for callers that want a held and specified value or nothing. It does not turn to
// the default: an absent and an unspecified setting both give VALUE_UNSPECIFIED.
ValueId OptionFeatureRef::GetValue() const
{
    ValueId value;
    if (GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), value) == kSpecified)
        return value;
    return ValueId(DataModelIds::VALUE_UNSPECIFIED);
}

bool OptionFeatureRef::GetDefaultValue(ValueId& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<OptionValue>(def.get(), AVK::AVTE_OPTION)) {
        // An option default that names a feature is no use as a value, so control drops through to
        // the later sources; value is still untouched then.
        if (OptionValueId(*v, value))
            return v->IsSpecified();
    }
    bool specified = false;
    if (const auto* item = FirstItemOfKind<OptionValue>(def.get(), AVK::AVTE_OPTION, specified)) {
        if (OptionValueId(*item, value))
            return specified;
    }
    // Must come before FirstListedOption, which leaves value alone when it finds nothing.
    value = ValueId(DataModelIds::VALUE_UNSPECIFIED);
    if (IsFeatureSupported())
        FirstListedOption(value);
    return false;
}

bool OptionFeatureRef::FirstListedOption(ValueId& value) const
{
    // The first entry GetOptionCapabilities() would list, without the
    // policies and the user-definable answer the view also gathers: the
    // options of the feature without its context settings, as many as
    // there are value states when a state manager gives them.
    const std::unique_ptr<FeatureIdWithContext> own = GetFeatureIdWithContextRef().GetFeatureWithoutCpssContextSettings();
    // A reference into own or into the handle, so own has to live until the end of the method.
    const FeatureIdWithContext& feature = own ? *own : GetFeatureIdWithContextRef();
    std::vector<ValueId> values;
    GetCapabilitiesRef().GetOptions(feature, values);
    if (values.empty())
        return false;
    const IStateInfoManager* stateInfo = GetStateInfoManagerPtr();
    // The state manager is consulted for features whose unique syntax is an option. An option
    // handle on item 0 of a list keeps AVTE_LISTOFVALUES as its unique syntax and skips this
    // check.
    if (stateInfo && feature.GetFeatureId().GetUniqueSyntax() == AVK::AVTE_OPTION) {
        std::vector<InterpretedState> states;
        CKString infoButtonMessage;
        CKString cbrButtonMessage;
        // Just the number of states matters here: none means that no option is listed. The two
        // messages are required by the call and dropped.
        stateInfo->GetValueInterpretedStates(feature, values, states, true, infoButtonMessage, cbrButtonMessage);
        if (states.empty())
            return false;
    }
    value = values.front();
    return true;
}

// Gives the stored default alone, with no fallback to the listed options, so it can answer
// VALUE_UNSPECIFIED where the overload with an out value finds a first option. The state is not
// considered: the value of an unspecified default is returned as well.
ValueId OptionFeatureRef::GetDefaultValue() const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    ValueId value(DataModelIds::VALUE_UNSPECIFIED);
    bool specified = false;
    if (const auto* v = OfKind<OptionValue>(def.get(), AVK::AVTE_OPTION)) {
        if (OptionValueId(*v, value))
            return value;
    } else if (const auto* item = FirstItemOfKind<OptionValue>(def.get(), AVK::AVTE_OPTION, specified)) {
        if (OptionValueId(*item, value))
            return value;
    }
    return ValueId(DataModelIds::VALUE_UNSPECIFIED);
}

std::unique_ptr<AttributeValue> OptionFeatureRef::GetDefaultAttributeValue() const
{
    ValueId value;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<OptionValue>(value), specified);
}

// Value and state go into one change, so there is no moment with the new value and the old state.
// The last argument is ignored.
void OptionFeatureRef::SetValue(const ValueId& value, bool specified, bool) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetOptionValue(GetFeatureIdWithContextRef(), value, specified); });
}

// Turns the text into a value id through the capabilities of this feature, writes that id as the
// lookup gave it, and returns it so that the caller can see what was set.
ValueId OptionFeatureRef::SetValue(const CKString& text, bool specified) const
{
    const ValueId value = GetCapabilitiesRef().GetValueIdForStringValue(GetFeatureIdRef(), text);
    SetValue(value, specified, false);
    return value;
}

// ---- Range -----------------------------------------------------------------

std::unique_ptr<RangeCapability> RangeFeatureRef::GetRangeCapabilities() const
{
    return MakeCapabilityView<RangeCapability>();
}

bool RangeFeatureRef::GetValue(int32_t& lower, int32_t& upper, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetRangeValue(GetFeatureIdWithContextRef(), lower, upper),
                           [&] { GetDefaultValue(lower, upper, assert); });
}

// Follows the order of the integer getter: own default, item 0 of a list, capabilities. Both
// bounds come from the same source.
bool RangeFeatureRef::GetDefaultValue(int32_t& lower, int32_t& upper, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<RangeOfIntegerValue>(def.get(), AVK::AVTE_RANGEOFINTEGER)) {
        lower = v->GetLowerBound();
        upper = v->GetUpperBound();
        return v->IsSpecified();
    }
    bool specified = false;
    if (const auto* item = FirstItemOfKind<RangeOfIntegerValue>(def.get(), AVK::AVTE_RANGEOFINTEGER, specified)) {
        lower = item->GetLowerBound();
        upper = item->GetUpperBound();
        return specified;
    }
    lower = 0;
    upper = 0;
    // Here the fallback is the whole supported range, not a single point: for a capability range
    // of 1 to 99, lower is 1 and upper is 99. An unsupported feature keeps 0 and 0.
    if (IsFeatureSupported())
        GetRangeCapabilities()->GetRangeValues(lower, upper);
    return false;
}

std::unique_ptr<AttributeValue> RangeFeatureRef::GetDefaultAttributeValue() const
{
    int32_t lower = 0;
    int32_t upper = 0;
    const bool specified = GetDefaultValue(lower, upper, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<RangeOfIntegerValue>(lower, upper), specified);
}

void RangeFeatureRef::SetValue(int32_t lower, int32_t upper) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetRangeValue(GetFeatureIdWithContextRef(), lower, upper); });
}

// ---- RangeOfDimension ------------------------------------------------------

std::unique_ptr<RangeOfDimensionCapability> RangeOfDimensionFeatureRef::GetRangeOfDimensionCapabilities() const
{
    return MakeCapabilityView<RangeOfDimensionCapability>();
}

bool RangeOfDimensionFeatureRef::GetValue(Dimension& lower, Dimension& upper,
                                          UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetRangeOfDimensionValue(GetFeatureIdWithContextRef(), lower, upper),
                           [&] { GetDefaultValue(lower, upper, assert); });
}

// A default of another kind gives two default-constructed dimensions. The capabilities are asked
// just when there is no default, and then both bounds are taken.
bool RangeOfDimensionFeatureRef::GetDefaultValue(Dimension& lower, Dimension& upper,
                                                 UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<RangeOfDimensionValue>(def.get(), AVK::AVTE_RANGEOFDIMENSION)) {
        lower = v->GetLowerBound();
        upper = v->GetUpperBound();
        return v->IsSpecified();
    }
    lower = Dimension();
    upper = Dimension();
    if (!def && IsFeatureSupported())
        GetRangeOfDimensionCapabilities()->GetRangeValues(lower, upper);
    return false;
}

std::unique_ptr<AttributeValue> RangeOfDimensionFeatureRef::GetDefaultAttributeValue() const
{
    Dimension lower;
    Dimension upper;
    const bool specified = GetDefaultValue(lower, upper, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<RangeOfDimensionValue>(lower, upper), specified);
}

void RangeOfDimensionFeatureRef::SetValue(const Dimension& lower, const Dimension& upper) const
{
    RunChange(
        [&](IFeatureRefSettings& s) { s.SetRangeOfDimensionValue(GetFeatureIdWithContextRef(), lower, upper); });
}

// ---- Resolution ------------------------------------------------------------

std::unique_ptr<ResolutionCapability> ResolutionFeatureRef::GetResolutionCapabilities() const
{
    return MakeCapabilityView<ResolutionCapability>();
}

bool ResolutionFeatureRef::GetValue(int32_t& crossFeed, int32_t& feed, int32_t& units,
                                    UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(
        GetCurrentSettingsRef().GetResolutionValue(GetFeatureIdWithContextRef(), crossFeed, feed, units),
        [&] { GetDefaultValue(crossFeed, feed, units, assert); });
}

// Goes through the overload with three numbers, so both forms share one rule for absent settings.
// The numbers start at zero and are combined even when the result is false.
bool ResolutionFeatureRef::GetValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const
{
    int32_t crossFeed = 0, feed = 0, units = 0;
    const bool result = GetValue(crossFeed, feed, units, assert);
    value = Resolution(crossFeed, feed, units);
    return result;
}

bool ResolutionFeatureRef::GetDefaultValue(int32_t& crossFeed, int32_t& feed, int32_t& units,
                                           UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<ResolutionValue>(def.get(), AVK::AVTE_RESOLUTION)) {
        crossFeed = v->GetCrossFeedValue();
        feed = v->GetFeedValue();
        units = v->GetUnits();
        return v->IsSpecified();
    }
    // Stays the answer when the feature is unsupported, lists no resolution, or has a default of
    // another kind.
    Resolution fallback(0, 0, 0);
    if (!def && IsFeatureSupported()) {
        std::unique_ptr<ResolutionCapability> resolutions = GetResolutionCapabilities();
        // Index 0 exists just when the list has an entry, hence the count is tested first.
        if (resolutions->GetNumberOfValues() > 0)
            fallback = resolutions->GetResolutionByIndex(0);
    }
    crossFeed = fallback.GetCrossFeedValue();
    feed = fallback.GetFeedValue();
    units = fallback.GetUnits();
    return false;
}

bool ResolutionFeatureRef::GetDefaultValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const
{
    int32_t crossFeed = 0, feed = 0, units = 0;
    const bool result = GetDefaultValue(crossFeed, feed, units, assert);
    value = Resolution(crossFeed, feed, units);
    return result;
}

std::unique_ptr<AttributeValue> ResolutionFeatureRef::GetDefaultAttributeValue() const
{
    int32_t crossFeed = 0, feed = 0, units = 0;
    const bool specified = GetDefaultValue(crossFeed, feed, units, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<ResolutionValue>(crossFeed, feed, units), specified);
}

void ResolutionFeatureRef::SetValue(const Resolution& value) const
{
    // Picks the overload with three numbers, so both forms write through the same single change.
    SetValue(value.GetCrossFeedValue(), value.GetFeedValue(), value.GetUnits());
}

void ResolutionFeatureRef::SetValue(int32_t crossFeed, int32_t feed, int32_t units) const
{
    RunChange([&](IFeatureRefSettings& s) {
        s.SetResolutionValue(GetFeatureIdWithContextRef(), crossFeed, feed, units);
    });
}

// ---- String ----------------------------------------------------------------

std::unique_ptr<StringCapability> StringFeatureRef::GetStringCapabilities() const
{
    return MakeCapabilityView<StringCapability>();
}

bool StringFeatureRef::GetValue(CKString& value, UnsupportedFeatureAssertEnum assert) const
{
    return AnswerOrDefault(GetCurrentSettingsRef().GetStringValue(GetFeatureIdWithContextRef(), value),
                           [&] { GetDefaultValue(value, assert); });
}

bool StringFeatureRef::GetDefaultValue(CKString& value, UnsupportedFeatureAssertEnum) const
{
    std::unique_ptr<AttributeValue> def = LookUpDefault();
    if (const auto* v = OfKind<StringValue>(def.get(), AVK::AVTE_STRING)) {
        value = v->GetValue();
        return v->IsSpecified();
    }
    // Text has no fallback from the capabilities: without a string default, the caller's value is
    // replaced by an empty string.
    value = CKString();
    return false;
}

std::unique_ptr<AttributeValue> StringFeatureRef::GetDefaultAttributeValue() const
{
    CKString value;
    const bool specified = GetDefaultValue(value, E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    return WithSpecifiedState(std::make_unique<StringValue>(value), specified);
}

void StringFeatureRef::SetValue(const CKString& value) const
{
    RunChange([&](IFeatureRefSettings& s) { s.SetStringValue(GetFeatureIdWithContextRef(), value); });
}

// For callers that need the wider service interface. The cast is to a reference, so services of
// another type raise std::bad_cast instead of giving null; call it just on handles whose services
// are DataModelFeatureServices.
DataModelFeatureServices& FeatureRef::GetDataModelFeatureServicesRef() const
{
    return dynamic_cast<DataModelFeatureServices&>(GetFeatureServices());
}
