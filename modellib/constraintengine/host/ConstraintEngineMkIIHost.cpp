/*
 * Connects a constraint engine to the data model: it answers the engine's questions from the
 * capabilities and current settings, writes results back and turns notifications into constraint
 * runs. Nothing is processed until SetConstraintEngine has set an engine and made the first
 * registrations. The first value change of a cycle reaches an armed wildcard observation, which is
 * taken off again while a change of a private notifier feature is posted. Deliveries of that
 * notifier run the constraints for their priority, and the one at read-only priority begins the
 * next cycle and arms the wildcard again. Changes behind cached states come in separately, at the
 * cache-dirty priority. Registrations are noted in m_registrations and m_stateObservations, which
 * keep them single and let the destructor undo them.
 */
#include "modellib/constraintengine/host/ConstraintEngineMkIIHost.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/host/PriorityFeatureList.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// The feature whose state change PostNotifier posts. Observing it at some priority is how the host
// gets called back at that priority.
FeatureIdWithContext Notifier()
{
    return FeatureIdWithContext(FeatureId(FEATURE_KDRV_PRIV_MKII_NOTIFIER));
}

FeatureIdWithContext Wildcard()
{
    return FeatureIdWithContext(FeatureId(FEATURE_ANY));
}

// What a per-feature state outside lists observes of its setting, in the
// order of registration (all at OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY).
using StateObservation = DataModelFeatureServices::InstanceAndChange;
// The order matters beyond registration: m_stateObservations keeps, for each setting, how many
// pairs were made, and the destructor hands that count back with this table. A count of 3 stands
// for the first three rows.
constexpr StateObservation kStateObservations[] = {
    {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_VALUE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_REQUIRED_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED},
    {SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED},
};

// The table above as a checked group: checked once, for every state's registrations.
const DataModelFeatureServices::CheckedPairs& CheckedStateObservations()
{
    // A function-local static is built on the first call, once even when several threads arrive
    // together.
    static const DataModelFeatureServices::CheckedPairs checked(kStateObservations, std::size(kStateObservations));
    return checked;
}

// The branches of ProcessNotification that do work run inside this context,
// one per place.
#define KOVRA_HOST_CONTEXT(variable)                                                              \
    ExecutionContextLifetime variable(KOVRA_CONTEXT_OF_PLACE(                                     \
        ECIE_PROCESS_CONSTRAINTS, __FILE__, u"ConstraintEngineMkIIHost::ProcessNotification", __LINE__))

// The feature of a key's leaf setting when that is a feature (2 for the root).
bool LeafFeature(const SettingIdWithContext& setting, tagFeatureEnum& feature)
{
    // The root is answered before its leaf is looked at, so callers get FEATURE_JOB_LEVEL for it
    // without a type check.
    if (setting.IsFeatJob()) {
        feature = FEATURE_JOB_LEVEL;
        return true;
    }
    const SettingId& leaf = setting.GetSetting();
    // The type must be tested before the cast below. A leaf such as a list item id gives false and
    // leaves the output as the caller set it.
    if (leaf.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    feature = static_cast<const FeatureId&>(leaf).GetFeatureEnum();
    return true;
}

bool IsListKind(const AttributeValue& value)
{
    return value.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES;
}

// Tells the explicit option VALUE_UNSPECIFIED from a value whose IsSpecified flag is off: the two
// are separate conditions, and callers test both. Each cast follows a check of the kind it relies
// on.
bool IsUnspecifiedOption(const AttributeValue& value)
{
    if (value.GetAttributeValueType() != AVK::AVTE_OPTION)
        return false;
    const AttributeId& id = static_cast<const OptionValue&>(value).GetValue();
    return id.GetAttributeIdType() == AttributeId::E_VALUE_ID &&
           static_cast<const ValueId&>(id).GetValueEnum() == VALUE_UNSPECIFIED;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.
// ---------------------------------------------------------------------------
ConstraintEngineMkIIHost::ConstraintEngineMkIIHost(DataModelManager& services,
                                                   FeatureChangeObserverManager& featureChanges)
    : m_rServices(services), m_rCapabilities(services.GetCapabilitiesRef()), m_rFeatureChanges(featureChanges)
{
    // The base gets the same manager that BeginMassSet and EndMassSet work on.
    SetRunMassSetChanges(&m_rFeatureChanges);
}

namespace {

// The feature-change subjects that the last specialisation on this thread
// added: a further model of a product adds as many. Only room depends on it.
thread_local size_t t_uSubjectsOfLastSpecialisation = 0;
// The room the feature-change registry of the last model whose engine went
// on this thread had grown to: its specialisation and the rest of its life
// (the population adds more subjects after the specialisation).
thread_local size_t t_uFeatureChangeRoomOfLastModel = 0;

}  // namespace

// Undoes what Register, RegisterEvent and RegisterStateObservations made, unless the whole model
// is going. The room is recorded before that early return, so both ways of ending leave it for the
// next model.
ConstraintEngineMkIIHost::~ConstraintEngineMkIIHost()
{
    // The next model on this thread makes this room at once.
    t_uFeatureChangeRoomOfLastModel = m_rServices.GetFeatureChangeSubjectRoom();
    // The engine (and with it this host) goes before the model's observer
    // managers: leave none of them holding an observation of a dead host.
    // When the whole model goes, the managers go right after and never
    // deliver to a dead observer's refs: the registrations stay to them.
    if (m_rServices.IsBeingDestroyed())
        return;
    // RegisterEvent fills in the event and Register does not, so a nonzero event decides which of
    // the two unregister calls fits. Each call has its own try block, so one failure does not keep
    // the rest from being undone.
    for (const Registration& r : m_registrations) {
        try {
            if (r.event)
                m_rServices.UnregisterObserver(*this, EventId(static_cast<EventEnum>(r.event)), r.priority);
            else
                m_rServices.UnregisterObserver(*this, SettingsInstanceId(static_cast<SettingsEnum>(r.instance)),
                                               r.setting, FeatureChangeId(static_cast<FeatureChangeEnum>(r.change)),
                                               r.priority);
        } catch (...) {
            // A destructor reports nothing; the observer's refs die with it.
        }
    }
    m_registrations.clear();
    // The count passed with the table limits the undoing to the pairs that were really made, which
    // can be fewer than the full table when a registration threw.
    for (const auto& [setting, made] : m_stateObservations) {
        try {
            // Every one made is tried, whatever fails before it.
            m_rServices.UnregisterObservers(*this, *setting, kStateObservations, made,
                                            OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
        } catch (...) {
            // As above.
        }
    }
    m_stateObservations.clear();
    m_stateObservationCount = 0;
}

// Mixes in each field that RegistrationEqual compares, so equal registrations hash alike. The
// multiplication after each xor makes the order count: instance 1 with change 2 takes another path
// than instance 2 with change 1. The closing shift folds high bits into the low ones. A field
// added to the comparison can be left out here at the cost of more collisions, but not the other
// way round.
size_t ConstraintEngineMkIIHost::RegistrationHash::operator()(const Registration& r) const noexcept
{
    uint64_t h = static_cast<uint32_t>(r.event);
    for (const uint64_t part : {static_cast<uint64_t>(static_cast<uint32_t>(r.instance)),
                                static_cast<uint64_t>(static_cast<uint32_t>(r.change)), static_cast<uint64_t>(r.priority),
                                static_cast<uint64_t>(r.setting.GetNumberOfEntries()),
                                static_cast<uint64_t>(r.setting.GetSettingIdWithContextChecksum())})
        h = (h ^ part) * 0x100000001b3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// The hash sees just the length and checksum of the setting; the full comparison here decides, so
// two settings with the same checksum remain two registrations.
bool ConstraintEngineMkIIHost::RegistrationEqual::operator()(const Registration& a,
                                                             const Registration& b) const noexcept
{
    return a.event == b.event && a.instance == b.instance && a.change == b.change && a.priority == b.priority &&
           a.setting.IsEqual(b.setting);
}

// Asks the services on each call, unlike the Check methods further down, which use the reference
// taken at construction.
CapabilitiesManager& ConstraintEngineMkIIHost::Caps() const
{
    return m_rServices.GetCapabilitiesRef();
}

Settings& ConstraintEngineMkIIHost::Current() const
{
    return m_rServices.GetCurrentSettingsRef();
}

// ---------------------------------------------------------------------------
// Questions.
// ---------------------------------------------------------------------------
bool ConstraintEngineMkIIHost::AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature)
{
    return m_rServices.AreConstraintsInvolvingFeatureAllowed(feature);
}

bool ConstraintEngineMkIIHost::IsNonStatusFeature(const FeatureId& feature)
{
    return !Caps().IsStatusFeature(feature);
}

// Answers yes for whatever it is given; no feature is held back from constraints at this point.
bool ConstraintEngineMkIIHost::IsFeatureConstrainable(const FeatureIdWithContext&)
{
    return true;
}

bool ConstraintEngineMkIIHost::IsFeatureSupported(const FeatureIdWithContext& feature)
{
    return Caps().IsSupported(feature, true, true);
}

bool ConstraintEngineMkIIHost::IsFeatureRequired(const FeatureIdWithContext& feature)
{
    return Caps().IsRequiredFeature(feature, true);
}

// The stamp pairs the manager's address with its change count, so equal counts of two different
// managers still make different stamps.
bool ConstraintEngineMkIIHost::GetCapabilitiesStamp(CapabilitiesStamp& stamp)
{
    const CapabilitiesManager& caps = Caps();
    stamp.source = &caps;
    stamp.changes = caps.GetCapabilitiesChangeCount();
    return true;
}

bool ConstraintEngineMkIIHost::IsFeatureUserDefinable(const FeatureIdWithContext& feature)
{
    return Caps().IsFeatureUserDefinableInParent(feature, true);
}

bool ConstraintEngineMkIIHost::IsFeatureFixed(const FeatureIdWithContext& feature)
{
    return Caps().IsReadOnlyFeature(feature, true);
}

bool ConstraintEngineMkIIHost::IsFeatureStateOnly(const FeatureIdWithContext& feature)
{
    return m_rServices.IsFeatureStateOnly(feature);
}

bool ConstraintEngineMkIIHost::IsFeatureImmutable(const FeatureIdWithContext& feature)
{
    return Caps().IsImmutable(feature);
}

bool ConstraintEngineMkIIHost::IsCurrentValueSpecified(const SettingIdWithContext& setting)
{
    return Current().IsSpecified(setting);
}

uint32_t ConstraintEngineMkIIHost::GetNumberOfCurrentListItems(const SettingIdWithContext& setting)
{
    return Current().GetNumberOfListItems(setting);
}

// Three outcomes must be kept apart: a null pointer when the setting is absent, a value with its
// specified flag off when it is present but unspecified, and a specified value otherwise.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetCurrentValue(const SettingIdWithContext& setting)
{
    Settings& current = Current();
    const SettingId& leaf = setting.GetSetting();
    // The job root is excluded first. A leaf that is an item id names one entry of the list, so it
    // takes the general path below instead of fetching the whole list.
    if (!setting.IsFeatJob() && leaf.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES &&
        leaf.GetSyntax() == AVK::AVTE_OPTION &&
        setting.GetLeafAttributeId().GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
        // A list of options named without an item: the list itself.
        std::vector<ValueId> values;
        const int code = current.GetVectorOfValues(setting, values);
        if (code == Settings::E_ABSENT)
            return SharedPtr<AttributeValue>();
        // The shared pointer owns the list from the next line on, so an exception while items are
        // added frees it; the raw pointer just gives access to the list's own methods.
        auto* list = new ListOfValues(AVK::AVTE_OPTION);
        SharedPtr<AttributeValue> out(list);
        for (const ValueId& v : values)
            list->AddAttributeValue(std::make_unique<OptionValue>(v));
        // The flag comes from the return code and not from the contents: an empty list can be
        // specified, and a filled one unspecified.
        list->SetIsSpecified(code == Settings::E_SPECIFIED);
        return out;
    }
    int code = Settings::E_ABSENT;
    std::unique_ptr<AttributeValue> value = current.GetAttributeValueCopy(setting, code);
    if (!value || code == Settings::E_ABSENT)
        return SharedPtr<AttributeValue>();
    // This changes the copy that is handed out; the stored setting keeps its state.
    if (code == Settings::E_PRESENT_BUT_UNSPECIFIED)
        value->SetIsSpecified(false);
    return SharedPtr<AttributeValue>(value.release());
}

// Gives null both when the services have no handle for the feature and when the handle has no
// default.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetDefaultValue(const FeatureIdWithContext& feature)
{
    std::unique_ptr<FeatureRef> handle = m_rServices.GetFeature(feature);
    if (!handle)
        return SharedPtr<AttributeValue>();
    std::unique_ptr<AttributeValue> value = handle->GetDefaultAttributeValue();
    return SharedPtr<AttributeValue>(value.release());
}

// Gives a default back only where marking it as specified changes something. Null means there is
// no default, it is specified already, or it is the option VALUE_UNSPECIFIED, which would make no
// sense as a specified value.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetUnspecifiedDefaultAsSpecified(const FeatureIdWithContext& feature)
{
    SharedPtr<AttributeValue> value = GetDefaultValue(feature);
    if (!value || value->IsSpecified() || IsUnspecifiedOption(*value))
        return SharedPtr<AttributeValue>();
    // The flag is set on a clone, so the value that GetDefaultValue returned is left as it was.
    std::unique_ptr<AttributeValue> copy = value->Clone();
    copy->SetIsSpecified(true);
    return SharedPtr<AttributeValue>(copy.release());
}

void ConstraintEngineMkIIHost::GetAllContextsForFeature(const FeatureId& feature,
                                                        std::vector<FeatureIdWithContext>& contexts)
{
    m_rServices.GetAllContextsForFeature(feature, contexts);
}

std::vector<ValueId> ConstraintEngineMkIIHost::GetSupportedOptions(const FeatureIdWithContext& feature)
{
    std::vector<ValueId> values;
    Caps().GetOptions(feature, values);
    return values;
}

// Appends the ranges of the feature that the key names, using the first integer range or list of
// ranges among its capability types. A range of 1 to 99 adds {1, 99}. Callers can count on at
// least one entry, since a feature without ranges, the job root and a leaf that is no feature all
// end with the full 32-bit range.
void ConstraintEngineMkIIHost::GetIntegerRanges(const SettingIdWithContext& setting,
                                                std::vector<RangeOfInteger>& ranges)
{
    const FeatureIdWithContext feature(setting);
    tagFeatureEnum leaf = FEATURE_JOB_LEVEL;
    if (LeafFeature(setting, leaf) && leaf != FEATURE_JOB_LEVEL) {
        for (CapabilityTypeEnum type : CapabilityId::GetCapabilityTypes(FeatureId(leaf))) {
            if (type == CAPTYPE_INT_RANGE) {
                int32_t lower = 0;
                int32_t upper = 0;
                Caps().GetIntegerRange(feature, lower, upper);
                // Both bounds start at zero, so 0 and 0 also stands for no answer and is not
                // added. The fallback below then applies. A range of 0 to 5 is kept, as one
                // nonzero bound is enough.
                if (lower != 0 || upper != 0)
                    ranges.emplace_back(lower, upper);
                break;
            }
            if (type == CAPTYPE_LIST_OF_RANGES) {
                Caps().GetListOfRanges(feature, ranges, nullptr);
                break;
            }
        }
    }
    // The test looks at the whole vector, so entries that the caller passed in also keep the full
    // range from being added.
    if (ranges.empty())
        ranges.emplace_back(INT32_MIN, INT32_MAX);
}

// Reads the range and replaces it by a wide one when it is effectively empty, so that the caller
// does not take an unset range for a real limit.
void ConstraintEngineMkIIHost::GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower,
                                                 Dimension& upper)
{
    Caps().GetDimensionRange(feature, lower, upper);
    const Dimension none;
    // Both bounds must match a default-built Dimension, compared in millimetres with a tolerance.
    // If just one of them differs, both stay as they were read.
    if (Dimension::IsEquivalent(lower, none, Dimension::UNITS_MMS, 0, 0.499999) &&
        Dimension::IsEquivalent(upper, none, Dimension::UNITS_MMS, 0, 0.499999)) {
        lower = Dimension(-1000.0, Dimension::UNITS_MMS);
        upper = Dimension(1000.0, Dimension::UNITS_MMS);
    }
}

// The deferral covers the current settings; changes of the capabilities are outside it.
std::unique_ptr<DeferSettingsNotifications> ConstraintEngineMkIIHost::GetDeferSettingsNotificationsAutoPtr()
{
    return m_rServices.GetDeferSettingsNotificationsAutoPtr(SettingsInstanceId(SETTINGS_CURRENT));
}

// ---------------------------------------------------------------------------
// Writes of the constraints' results.
// ---------------------------------------------------------------------------
void ConstraintEngineMkIIHost::NoteConstraintWrite(const SettingIdWithContext& setting, uint32_t constraint)
{
    // A constraint number of 0 marks a write that is not to be noted. Once the limit is reached
    // the earliest entries stay and further ones are dropped, which bounds the memory a long run
    // can take. Callers note before they write, so an entry is there even if the write then
    // throws.
    if (constraint != 0 && m_aWrites.size() < kMaxConstraintWrites)
        m_aWrites.push_back({setting.GetSetting().GetUniqueName(), constraint});
}

// Chooses between clearing and storing by the value and by the syntax of the setting. The write is
// noted first, and observers are notified last, when the settings already hold the result.
void ConstraintEngineMkIIHost::SetCurrentValue(const SettingIdWithContext& setting, const AttributeValue& value,
                                               uint32_t constraint)
{
    NoteConstraintWrite(setting, constraint);
    Settings& current = Current();
    const AVK::AttributeValueEnum syntax =
        setting.IsFeatJob() ? AVK::AVTE_LISTOFATTRIBUTES : setting.GetSetting().GetUniqueSyntax();
    // VALUE_UNSPECIFIED given to a setting that does not hold an option, such as a number, means
    // to unspecify it. For an option setting it is an ordinary value and goes on to the branches
    // below. The job root counts as a list of attributes here because it is not asked for its
    // syntax.
    if (IsUnspecifiedOption(value) && syntax != AVK::AVTE_OPTION) {
        current.SetIsSpecified(setting, false);
    } else if (!value.IsSpecified() || (IsListKind(value) && value.IsList() && value.GetListValue().IsEmpty())) {
        // A list is cleared by deleting its items, whether the value is an unspecified list or a
        // specified but empty one. Other kinds just lose their specified flag and are not
        // overwritten.
        if (IsListKind(value))
            current.DeleteAllListItems(setting);
        else
            current.SetIsSpecified(setting, false);
    } else {
        // The settings receive a shallow clone, as the value belongs to the caller.
        current.SetValue(setting, value.ShallowClone());
    }
    m_rServices.NotifyObservers();
}

// With notify off the change waits for a later notification; RemoveFeature uses this so that
// observers are not called between its two steps.
void ConstraintEngineMkIIHost::SetCurrentValueSpecified(const SettingIdWithContext& setting, bool specified,
                                                        uint32_t constraint, bool notify)
{
    NoteConstraintWrite(setting, constraint);
    Current().SetIsSpecified(setting, specified);
    if (notify)
        m_rServices.NotifyObservers();
}

void ConstraintEngineMkIIHost::SetCurrentOptions(const SettingIdWithContext& setting,
                                                 const std::vector<ValueId>& options, bool replace, uint32_t constraint)
{
    NoteConstraintWrite(setting, constraint);
    Settings& current = Current();
    // VALUE_UNSPECIFIED as the sole option of a replacement clears the specified flag and leaves
    // the options list alone. Together with other options, or when merging, it is passed on like
    // any option.
    if (replace && options.size() == 1 && options[0] == ValueId(VALUE_UNSPECIFIED)) {
        current.SetIsSpecified(setting, false);
    } else {
        if (replace)
            current.SetOptionsList(setting, options);
        else
            current.MergeOptionsList(setting, options);
        // Set after the list is written and whatever its size: replacing with no options at all
        // leaves an empty list that is specified.
        current.SetIsSpecified(setting, true);
    }
    m_rServices.NotifyObservers();
}

// Sets the engine before registering, since ProcessNotification drops whatever arrives without
// one. Calling it again adds no second registration, because Register and RegisterEvent both skip
// what is noted already.
void ConstraintEngineMkIIHost::SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& engine)
{
    SetEngine(engine);
    Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED, OBSERVER_PRIORITY_FEATURE_READ_ONLY);
    Arm();
    RegisterEvent(EVENT_SETTINGS_LIST_ITEMS_DELETED, OBSERVER_PRIORITY_EVENT_DEFAULT);
    RegisterEvent(EVENT_SETTINGS_LIST_ITEMS_REORDERED, OBSERVER_PRIORITY_EVENT_DEFAULT);
    RegisterEvent(EVENT_DRIVER_UI_LOAD, OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    RegisterEvent(EVENT_DRIVER_UI_DEFAULT_ALL, OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    RegisterEvent(EVENT_PRE_IMPORT_KPIF, OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    // Loading and default-all are observed at a second priority too, so ClearPrevious runs on both
    // deliveries of each. An import needs no such pair, as it has one event before it and another
    // after it.
    RegisterEvent(EVENT_DRIVER_UI_LOAD, OBSERVER_PRIORITY_EVENT_DELAYED);
    RegisterEvent(EVENT_DRIVER_UI_DEFAULT_ALL, OBSERVER_PRIORITY_EVENT_DELAYED);
    RegisterEvent(EVENT_POST_IMPORT_KPIF, OBSERVER_PRIORITY_EVENT_DELAYED);
}

SharedPtr<FeatureInfo> ConstraintEngineMkIIHost::GetFeatureInfoOutsideSpecialPage(const SettingIdWithContext& setting)
{
    return FindJobLevelFeatureInfo(setting);
}

// Picks one of three ways: no registration, a single wildcarded one for members of a list of
// attributes, or the eight observations of the table for a plain setting.
void ConstraintEngineMkIIHost::RegisterFeatureInfoForChanges(FeatureInfo& state)
{
    const FeatureIdWithContext& setting = state.GetFeatureIdWithContext();
    // Item ids inside the key become wildcards in the branch below, so keys that differ in those
    // numbers would ask for the same observation again.
    if (setting.ContainsNonZeroListOfValuesItemId())
        return;
    // One registration for any instance and any change stands in for the table here.
    // ProcessCacheDirtyBundle sorts out the changes it does not need.
    if (setting.ContainsListOfValuesOfListOfAttributes()) {
        FeatureIdWithContext wildcarded;
        GetListMemberObservationKey(setting, wildcarded);
        Register(SETTINGS_ANY, wildcarded, FEAT_CHANGE_ANY, OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
        return;
    }
    RegisterStateObservations(setting);
}

// Builds the key under which a list member is observed for whichever items its parent lists have.
// With A a list of values, both A, item 3, B and A, B become A, wildcard, B. An item id at the
// very end is kept: A, item 3, B, item 2 becomes A, wildcard, B, item 2.
void ConstraintEngineMkIIHost::GetListMemberObservationKey(const SettingIdWithContext& setting,
                                                           FeatureIdWithContext& out)
{
    using Key = SettingIdWithContext;
    const Key::ComparisonKeyVector& keys = setting.GetComparisonKeys();
    uint32_t end = keys.size();
    // Tested for size first, so an empty key does not read before the start of the array.
    const bool leafIsItem = end > 0 && Key::IsItemKey(keys[end - 1]);
    if (leafIsItem)
        --end;
    // A key of features and item ids (every state's key as a rule) is made
    // in one pass; any other entry takes the steps one by one.
    bool plain = true;
    for (uint32_t i = 0; i < end && plain; ++i)
        plain = Key::IsItemKey(keys[i]) || Key::IsFeatureKey(keys[i]);
    if (!plain) {
        // The leaf's item id is taken off before the two steps that follow, so neither turns it
        // into a wildcard, and is put back last.
        SettingIdWithContext::ItemIdPtr leafItem;
        std::unique_ptr<SettingIdWithContext> withoutLeaf = setting.GetWithoutLeafListOfValuesItemId(leafItem);
        withoutLeaf->EnsureParentListOfValuesHaveItemIds();
        withoutLeaf->GetCopyWithWildcardedListOfValueItemIds(out);
        if (leafItem)
            out.PushListOfValuesItemId(leafItem);
        return;
    }
    // Without the leaf's item id: every item id becomes the wildcard
    // feature, and so does the item id a list of values lacks where a
    // further entry follows it (as EnsureParentListOfValuesHaveItemIds would
    // insert); the leaf's item id goes back at the end as it was.
    const tagFeatureEnum wildcard = Key::FeatureOfKey(Key::kWildcardFeatureComparisonKey);
    // The output may hold an earlier key; entries are pushed below, so it has to start empty.
    out.Clear();
    // Set while the last entry pushed was a list of values whose item id has not come yet. An item
    // key settles it with its own wildcard; a feature key first gets the missing wildcard put
    // before it. Without the reset in either case a list would get two wildcards.
    bool pending = false;
    for (uint32_t i = 0; i < end; ++i) {
        const uint64_t key = keys[i];
        if (Key::IsItemKey(key)) {
            pending = false;
            out.PushFeatureNumber(wildcard);
            continue;
        }
        if (pending) {
            out.PushFeatureNumber(wildcard);
            pending = false;
        }
        const tagFeatureEnum feature = Key::FeatureOfKey(key);
        out.PushFeatureNumber(feature);
        // The last feature is left out by the bound on i, so no wildcard is put after the end of
        // the key. FEATURE_ANY is a wildcard itself and is not asked for a syntax. The cast holds
        // because this point is reached with feature keys alone.
        if (i + 1 < end && feature != FEATURE_ANY &&
            static_cast<const FeatureId&>(*Key::InternedEntry(key)).GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES)
            pending = true;
    }
    if (leafIsItem)
        out.PushListOfValuesItemId(ListOfValuesItemId(Key::ItemIndexOfKey(keys[keys.size() - 1])));
}

// Makes the table's observations for one setting and notes how many succeeded. If the third
// registration were to throw, the entry stays with a count of 2, and the destructor takes back
// exactly those two.
void ConstraintEngineMkIIHost::RegisterStateObservations(const FeatureIdWithContext& setting)
{
    // States that share a setting share its observations, so a second request ends here.
    if (m_stateObservations.find(setting) != m_stateObservations.end())
        return;
    // One reference is made on first use and serves the observations of all states, instead of one
    // for each setting.
    if (!m_stateObservationRef)
        m_stateObservationRef = GetObserverRef(OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
    // The copy of the setting that the map and the registrations share.
    const auto it =
        m_stateObservations.emplace(SharedPtr<SettingIdWithContext>(setting.Clone().release()), 0u).first;
    // The element stays where it is while the map grows.
    unsigned& made = it->second;
    // A failed registration leaves the ones before it made, as each is
    // noted when it succeeds.
    struct CountMade {
        // The destructor of this small guard also runs when RegisterObservers throws, so the total
        // includes a partly made group. It holds a reference to the count, and so reads the final
        // value.
        const unsigned& made;
        size_t& total;
        ~CountMade() { total += made; }
    } count{made, m_stateObservationCount};
    // Most of these subjects are never sent: each waits in the registry's
    // pending record of the setting until something looks it up.
    m_rServices.RegisterObservers(m_stateObservationRef, it->first, CheckedStateObservations(), made, true);
}

// Registers before posting, so that the posted change finds its observer. Passing false for
// registerFirst presumes that the priority is registered already.
void ConstraintEngineMkIIHost::RequestNotificationAtPriority(unsigned priority, bool registerFirst)
{
    if (registerFirst)
        Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED, priority);
    PostNotifier();
}

void ConstraintEngineMkIIHost::PostFeatureChange(const SharedPtr<SettingIdWithContext>& setting,
                                                 const FeatureChangeId& change)
{
    // A value change is posted for the current settings, and every other kind of change for the
    // capabilities.
    const SettingsEnum instance =
        change.GetFeatureChangeEnum() == FEAT_CHANGE_VALUE_CHANGED ? SETTINGS_CURRENT : SETTINGS_CAPABILITIES;
    m_rFeatureChanges.AddFeatureChangeNotification(SettingsInstanceId(instance), setting, change);
}

void ConstraintEngineMkIIHost::RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                                            const std::vector<RangeOfInteger>& ranges)
{
    Caps().RemoveListOfRangesCapability(feature, ranges);
}

void ConstraintEngineMkIIHost::RemoveOptionsCapability(const FeatureIdWithContext& feature,
                                                       const std::vector<ValueId>& options)
{
    Caps().RemoveOptionsCapability(feature, options);
}

// The current value is unspecified while the feature's capability still exists, then the
// capability goes. The constraint number 0 keeps this write out of the noted ones.
void ConstraintEngineMkIIHost::RemoveFeature(const FeatureIdWithContext& feature)
{
    SetCurrentValueSpecified(feature, false, 0, false);
    Caps().RemoveFeatureCapability(feature);
}

void ConstraintEngineMkIIHost::AddToParentsRequiredFeatures(const SettingIdWithContext& setting)
{
    Caps().AddToParentsRequiredFeatures(setting);
}

void ConstraintEngineMkIIHost::AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                                           const Dimension& upper)
{
    Caps().AddDimensionRangeCapability(feature, lower, upper);
}

void ConstraintEngineMkIIHost::AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower,
                                                         int32_t upper)
{
    Caps().AddIntegerRangeCapability(feature, lower, upper);
}

// Must run before EndSpecialisation, which measures the growth from the count taken here. The
// thread's two hints affect how much room is reserved and nothing else.
void ConstraintEngineMkIIHost::BeginSpecialisation()
{
    // The subjects that take room in the registry (a pending one takes none).
    m_uSubjectsBeforeSpecialisation = m_rServices.GetNumberOfLinkedFeatureChangeSubjects();
    // The room the last whole model needed first (the population goes on to
    // add subjects), then whatever more this specialisation is likely to add.
    m_rServices.ReserveFeatureChangeRoom(t_uFeatureChangeRoomOfLastModel);
    m_rServices.ReserveFeatureChangeSubjects(t_uSubjectsOfLastSpecialisation);
}

void ConstraintEngineMkIIHost::EndSpecialisation()
{
    // With 1200 subjects before and 1500 now, 300 is kept as the hint for the next specialisation.
    // If the number fell, 0 is kept, as the unsigned subtraction would wrap round to a huge
    // reservation.
    const size_t subjects = m_rServices.GetNumberOfLinkedFeatureChangeSubjects();
    t_uSubjectsOfLastSpecialisation =
        subjects > m_uSubjectsBeforeSpecialisation ? subjects - m_uSubjectsBeforeSpecialisation : 0;
}

void ConstraintEngineMkIIHost::ProvidePriorityFeatures(ConstraintEngineMkII& engine)
{
    PriorityFeatureList::ProvidePriorityFeatures(engine);
}

// Puts the same question as IsFeatureRequired, but to the capabilities reference held since
// construction, which saves the way through the services. The two Check methods after it do
// likewise.
bool ConstraintEngineMkIIHost::CheckFeatureRequired(const FeatureIdWithContext& feature)
{
    return m_rCapabilities.IsRequiredFeature(feature, true);
}

bool ConstraintEngineMkIIHost::CheckFeatureFixed(const FeatureIdWithContext& feature)
{
    return m_rCapabilities.IsReadOnlyFeature(feature, true);
}

bool ConstraintEngineMkIIHost::CheckFeatureImmutable(const FeatureIdWithContext& feature)
{
    return m_rCapabilities.IsImmutable(feature);
}

// The model's mass set (DataModelFeatureServices) on its feature-change
// manager, which the host was given, at first hand: one brackets every
// constraint run.
void ConstraintEngineMkIIHost::BeginMassSet()
{
    // Has to be matched by EndMassSet, which turns notification on again.
    m_rFeatureChanges.DisableObserverNotification();
}

void ConstraintEngineMkIIHost::EndMassSet()
{
    // Enabled first, because NotifyObservers is meant to deliver what gathered during the bracket,
    // and notification must be on for that.
    m_rFeatureChanges.EnableObserverNotification();
    m_rFeatureChanges.NotifyObservers();
}

// ---------------------------------------------------------------------------
// Context roots.
// ---------------------------------------------------------------------------
int ConstraintEngineMkIIHost::GetRootKindOfFeature(tagFeatureEnum feature) noexcept
{
    // A result of 0 or more marks a feature as a context root, and -1 marks any other, which is
    // how the callers test it. FindSettingInEnclosingContext also compares two kinds with
    // less-than, so their numeric order carries meaning.
    switch (feature) {
    case FEATURE_JOB_LEVEL:
    case FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL:
        return E_ROOT_KIND_JOB;
    case FEATURE_COVER_FRONT:
    case FEATURE_COVER_BACK:
    case FEATURE_PAGE_OVERRIDES:
    case FEATURE_INSERT_SHEET:
        return E_ROOT_KIND_SPECIAL_PAGE;
    default:
        return -1;
    }
}

// Finds the nearest root above a setting. The walk starts at the parent, so a feature below
// FEATURE_COVER_FRONT gives FEATURE_COVER_FRONT, while FEATURE_COVER_FRONT directly below the job
// gives FEATURE_JOB_LEVEL. The job itself skips the walk, and job level is also the answer when no
// root is met.
tagFeatureEnum ConstraintEngineMkIIHost::GetContextRootFeature(const SettingIdWithContext& setting, int& rootKind)
{
    tagFeatureEnum answer = FEATURE_JOB_LEVEL;
    tagFeatureEnum own = FEATURE_ANY;
    if (!(LeafFeature(setting, own) && own == FEATURE_JOB_LEVEL)) {
        for (std::unique_ptr<SettingIdWithContext> parent = setting.GetSettingParent(); parent;
             parent = parent->GetSettingParent()) {
            tagFeatureEnum feature = FEATURE_ANY;
            // A parent whose leaf is an item id is not a feature, so it is passed over and the
            // walk goes on outward.
            if (LeafFeature(*parent, feature) && GetRootKindOfFeature(feature) >= 0) {
                answer = feature;
                break;
            }
            if (parent->IsFeatJob())
                break;
        }
    }
    rootKind = GetRootKindOfFeature(answer);
    return answer;
}

// Lists the features of a setting from the innermost outward, each with its item id if it has one,
// and leaves out the context it stops at. For PAGE_OVERRIDES, A, B below the job, toRoot gives B,
// A; without toRoot the walk passes the page override and gives B, A, PAGE_OVERRIDES. The job root
// gives an empty chain.
std::vector<ConstraintEngineMkIIHost::Level> ConstraintEngineMkIIHost::CollectChain(const FeatureIdWithContext& setting,
                                                                                    bool toRoot)
{
    std::vector<Level> chain;
    FeatureIdWithContext at(setting);
    while (!at.IsFeatJob()) {
        SettingIdWithContext::ItemIdPtr item;
        const SettingId& leaf = at.GetSetting(item);
        if (leaf.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            break;
        Level level;
        level.feature = static_cast<const FeatureId&>(leaf);
        if (item) {
            level.hasItem = true;
            level.item = *item;
        }
        chain.push_back(level);
        std::unique_ptr<FeatureIdWithContext> context = at.GetContext();
        if (!context || context->IsFeatJob())
            break;
        const tagFeatureEnum contextFeature = context->GetFeatureId().GetFeatureEnum();
        // With toRoot any context root ends the walk. Without it, a wildcard context does, and the
        // features below that wildcard form the chain to be placed elsewhere.
        if (toRoot ? GetRootKindOfFeature(contextFeature) >= 0 : contextFeature == FEATURE_ANY)
            break;
        at = *context;
    }
    return chain;
}

// Chains run from the inside out, so they are pushed in reverse: B, A onto a base gives base, A,
// B. An empty chain gives a plain copy of the base.
std::unique_ptr<FeatureIdWithContext> ConstraintEngineMkIIHost::Append(const SettingIdWithContext& base,
                                                                       const std::vector<Level>& chain)
{
    auto result = std::make_unique<FeatureIdWithContext>(base);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it->hasItem)
            result->PushSetting(it->feature, it->item);
        else
            result->PushSetting(it->feature);
    }
    return result;
}

// Drops the setting's own root and puts the rest below the new one. PAGE_OVERRIDES, A, B moved to
// FEATURE_COVER_FRONT becomes FEATURE_COVER_FRONT, A, B.
void ConstraintEngineMkIIHost::RebaseSetting(std::unique_ptr<SettingIdWithContext>& result,
                                             const SettingIdWithContext& newRoot, const FeatureIdWithContext& setting)
{
    result = Append(newRoot, CollectChain(setting, true));
}

// Looks outward from one setting for the nearest context root under which another is supported. If
// none fits, the result stays null, and movedOutward may still be true because it records roots
// that were refused.
void ConstraintEngineMkIIHost::FindSettingInEnclosingContext(std::unique_ptr<FeatureIdWithContext>& result,
                                                             const SettingIdWithContext& from,
                                                             const FeatureIdWithContext& setting, bool& movedOutward,
                                                             bool takeFirst)
{
    result.reset();
    movedOutward = false;
    const std::vector<Level> chain = CollectChain(setting, false);
    if (!chain.empty() && chain.back().feature.GetFeatureEnum() == FEATURE_JOB_LEVEL) {
        // Given from the root: it stays where it is.
        result = setting.CloneFeature();
        int settingKind = 0;
        int fromKind = 0;
        GetContextRootFeature(setting, settingKind);
        GetContextRootFeature(from, fromKind);
        // No search took place on this path, so the flag is worked out from the kinds of the two
        // roots.
        movedOutward = settingKind < fromKind;
        return;
    }
    // The walk begins at the parent, so the starting setting is not itself tried as a root.
    for (std::unique_ptr<SettingIdWithContext> parent = from.GetSettingParent(); parent;
         parent = parent->GetSettingParent()) {
        tagFeatureEnum feature = FEATURE_ANY;
        if (LeafFeature(*parent, feature) && GetRootKindOfFeature(feature) >= 0) {
            std::unique_ptr<FeatureIdWithContext> candidate = Append(*parent, chain);
            // With takeFirst the nearest root wins without a question about support, and
            // movedOutward stays false.
            if (takeFirst || IsFeatureSupported(*candidate)) {
                result = std::move(candidate);
                return;
            }
            // Set once a nearer root was refused. If the setting is unsupported below
            // FEATURE_COVER_FRONT but supported at job level, the job-level key is returned with
            // this flag true.
            movedOutward = true;
        }
        if (parent->IsFeatJob())
            break;
    }
}

// ---------------------------------------------------------------------------
// Observations.
// ---------------------------------------------------------------------------
void ConstraintEngineMkIIHost::Register(SettingsEnum instance, const SettingIdWithContext& setting,
                                        FeatureChangeEnum change, unsigned priority)
{
    Registration r;
    r.instance = instance;
    r.setting = FeatureIdWithContext(setting);
    r.change = change;
    r.priority = priority;
    // One walk of the set: noted first, taken back when the registration fails.
    const auto [it, inserted] = m_registrations.insert(std::move(r));
    // A registration already noted is not made again, so a single Unregister is enough to end it
    // however often it was asked for.
    if (!inserted)
        return;
    try {
        m_rServices.RegisterObserver(*this, SettingsInstanceId(instance), setting, FeatureChangeId(change), priority);
    } catch (...) {
        m_registrations.erase(it);
        throw;
    }
}

void ConstraintEngineMkIIHost::Unregister(SettingsEnum instance, const SettingIdWithContext& setting,
                                          FeatureChangeEnum change, unsigned priority)
{
    Registration r;
    r.instance = instance;
    r.setting = FeatureIdWithContext(setting);
    r.change = change;
    r.priority = priority;
    auto it = m_registrations.find(r);
    // Something that was not registered through this host is ignored, so callers need not check
    // first.
    if (it == m_registrations.end())
        return;
    // The arguments passed on below are the caller's and not the erased element's, so they outlast
    // this step.
    m_registrations.erase(it);
    m_rServices.UnregisterObserver(*this, SettingsInstanceId(instance), setting, FeatureChangeId(change), priority);
}

// Here the registration is noted after it succeeded, so a throw leaves nothing to take back. The
// priority is part of the key, and the same event can therefore be registered at several
// priorities.
void ConstraintEngineMkIIHost::RegisterEvent(EventEnum event, unsigned priority)
{
    Registration r;
    r.event = event;
    r.priority = priority;
    if (m_registrations.count(r))
        return;
    m_rServices.RegisterObserver(*this, EventId(event), priority);
    m_registrations.insert(std::move(r));
}

// Observes value changes of any feature in the current settings. It serves once per cycle: the
// first change unregisters it in ProcessNotification, and ProcessNotifierBundle calls Arm again
// when a cycle begins.
void ConstraintEngineMkIIHost::Arm()
{
    Register(SETTINGS_CURRENT, Wildcard(), FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

// The key built here must agree field by field with what Arm registers; a change to one alone
// would make this answer false while the observation exists.
bool ConstraintEngineMkIIHost::IsArmed() const
{
    Registration r;
    r.instance = SETTINGS_CURRENT;
    r.setting = Wildcard();
    r.change = FEAT_CHANGE_VALUE_CHANGED;
    r.priority = OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION;
    return m_registrations.count(r) != 0;
}

// While posts are held, any number of calls leave just one flag behind, which the guard in
// ProcessCacheDirtyBundle settles.
void ConstraintEngineMkIIHost::PostNotifier()
{
    if (m_bHoldNotifierPosts) {
        m_bNotifierPostOwed = true;
        return;
    }
    m_rFeatureChanges.AddFeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                                   SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Notifier())),
                                                   FeatureChangeId(FEAT_CHANGE_STATE_CHANGED));
}

CKString ConstraintEngineMkIIHost::GetObserverClassNameHeirarchy() const
{
    return CKString(u"ConstraintEngineMkIIHost::IObserver");
}

// The priority of the delivery selects the work, so each priority the host registers at needs a
// matching case or must belong to the notifier handling in the default branch.
void ConstraintEngineMkIIHost::ProcessNotification(const INotification& notification, unsigned priority)
{
    if (!GetEngine())
        return;
    // Noted for each delivery that reaches an engine, before the branches, so it also covers those
    // that return without doing work.
    NoteRunInputsChange();
    switch (priority) {
    case OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION: {
        // The first value change of a cycle: later ones of this cycle come
        // through the states' own registrations at 26005.
        KOVRA_HOST_CONTEXT(context);
        // Taken off first, so that further value changes of this cycle do not start the sequence
        // again. The notifier is then registered before it is posted, as the post is meant for
        // that observer too.
        Unregister(SETTINGS_CURRENT, Wildcard(), FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED,
                 OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
        PostNotifier();
        return;
    }
    case OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY:
        ProcessCacheDirtyBundle(notification);
        return;
    case OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE:
        // Anything but a bundle leaves the registration in place, to be taken off by the bundle
        // when it comes.
        if (!dynamic_cast<const NotificationBundle*>(&notification))
            return;
        {
            KOVRA_HOST_CONTEXT(context);
            // This observation is good for one delivery; the next first value change registers it
            // anew.
            Unregister(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED,
                       OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
            ClearFirstCycleFlag();
        }
        return;
    case OBSERVER_PRIORITY_EVENT_PRIVILEGED:
    case OBSERVER_PRIORITY_EVENT_DEFAULT:
    case OBSERVER_PRIORITY_EVENT_DELAYED:
        ProcessEventNotification(notification);
        return;
    // Takes the read-only priority and those registered through RequestNotificationAtPriority,
    // where the notifier's change is expected.
    default:
        ProcessNotifierBundle(notification, priority);
        return;
    }
}

// Splits the bundle into changes of capabilities and of current settings, processes the first
// group and then the second, and posts the notifier once at the end.
void ConstraintEngineMkIIHost::ProcessCacheDirtyBundle(const INotification& notification)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    KOVRA_HOST_CONTEXT(context);
    // A set, so several changes of one feature are processed once: if its supported and required
    // states both changed, there is one call for it. Current changes are not merged and keep the
    // order of the bundle.
    std::set<FeatureIdWithContext, SettingIdWithContextLessThanComparator> capabilityChanged;
    // The keys of the current settings' changes, read in place: the
    // notifications are held here while they are processed (the bundle
    // itself may lose them meanwhile).
    std::vector<SharedPtr<Notification>> held;
    std::vector<const SettingIdWithContext*> changed;
    for (const auto& n : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
        if (!change)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (instance == SETTINGS_CAPABILITIES) {
            if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
                continue;
            // The wildcarded registrations observe any kind of change, so kinds outside the table
            // can arrive here and are dropped.
            switch (change->GetFeatureChangeId().GetFeatureChangeEnum()) {
            case FEAT_CHANGE_VALUE_CHANGED:
            case FEAT_CHANGE_SUPPORTED_CHANGED:
            case FEAT_CHANGE_REQUIRED_CHANGED:
            case FEAT_CHANGE_USER_DEFINABLE_CHANGED:
            case FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED:
            case FEAT_CHANGE_REQUIRED_FEATURES_CHANGED:
            case FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED:
                capabilityChanged.insert(FeatureIdWithContext(setting));
                break;
            default:
                break;
            }
        } else if (instance == SETTINGS_CURRENT) {
            // Both vectors are filled in step. The shared pointer keeps the notification alive,
            // and with it the setting that the raw pointer refers to.
            held.push_back(n);
            changed.push_back(&setting);
        }
    }
    {
        // Every state scheduled below asks for the notifier's change, and the
        // bundle's end sends it anyway. Only the host observes the notifier,
        // at priorities after this one; the processing below delivers nothing
        // (it reads and invalidates states, schedules them and registers), and
        // a priority it registers is registered before the end's send. The
        // sends on the way would only put the same notification into the same
        // pending bundles again: the one at the end leaves what they left.
        // When the processing throws, a send that was owed is made.
        struct HeldPosts {
            // Members are initialised in the order of declaration, so the host must stay first:
            // the next member reads its flag. That reading also happens before the constructor's
            // body sets the flag, which is what lets the old state be restored.
            ConstraintEngineMkIIHost& host;
            const bool wasHeld = host.m_bHoldNotifierPosts;
            // Compared with the count at the end, this shows whether an exception started inside
            // this scope, even when the method itself was called while another was in flight.
            const int exceptions = std::uncaught_exceptions();
            explicit HeldPosts(ConstraintEngineMkIIHost& h) : host(h) { host.m_bHoldNotifierPosts = true; }
            ~HeldPosts()
            {
                host.m_bHoldNotifierPosts = wasHeld;
                // Inside an outer hold the owed post is left to that outer guard, which is still
                // going to settle it.
                if (wasHeld || !host.m_bNotifierPostOwed)
                    return;
                // Cleared on a normal end too, since the post after this block stands for the owed
                // one.
                host.m_bNotifierPostOwed = false;
                if (std::uncaught_exceptions() > exceptions) {
                    // A destructor that runs during unwinding must not let a second exception out,
                    // as that would end the program.
                    try {
                        host.PostNotifier();
                    } catch (...) {
                    }
                }
            }
        } held(*this);
        for (const FeatureIdWithContext& setting : capabilityChanged)
            ProcessChangedSetting(setting);
        if (!changed.empty()) {
            KOVRA_HOST_CONTEXT(inner);
            ProcessChangedSettings(changed);
        }
    }
    PostNotifier();
}

// Chooses by event id and not by priority, so an event registered at two priorities gets the same
// treatment on both deliveries.
void ConstraintEngineMkIIHost::ProcessEventNotification(const INotification& notification)
{
    const auto* event = dynamic_cast<const EventNotification*>(&notification);
    if (!event)
        return;
    switch (event->GetEventId().GetEventEnum()) {
    case EVENT_DRIVER_UI_DEFAULT_ALL:
    case EVENT_DRIVER_UI_LOAD:
    case EVENT_PRE_IMPORT_KPIF:
    case EVENT_POST_IMPORT_KPIF: {
        KOVRA_HOST_CONTEXT(context);
        ClearPrevious();
        return;
    }
    case EVENT_SETTINGS_LIST_ITEMS_DELETED: {
        // Without the feature or the parameter there is no telling which items are meant, so the
        // event is passed over.
        const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(event);
        if (!withFeature || !withFeature->GetParam())
            return;
        KOVRA_HOST_CONTEXT(context);
        // The parameter carries no type of its own. Whoever sends this event has to pass a vector
        // of ListOfValuesItemId, and for the reordering event below a vector of ItemMove.
        ProcessDeletedListItems(withFeature->GetFeatureIdWithContext(),
                                *static_cast<const std::vector<ListOfValuesItemId>*>(withFeature->GetParam()));
        return;
    }
    case EVENT_SETTINGS_LIST_ITEMS_REORDERED: {
        const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(event);
        if (!withFeature || !withFeature->GetParam())
            return;
        KOVRA_HOST_CONTEXT(context);
        ProcessMovedListItems(withFeature->GetFeatureIdWithContext(),
                              *static_cast<const std::vector<ItemMove>*>(withFeature->GetParam()));
        return;
    }
    default:
        return;
    }
}

// Runs the constraints for the priority at which the notifier's change was delivered, or begins
// the next cycle at read-only priority.
void ConstraintEngineMkIIHost::ProcessNotifierBundle(const INotification& notification, unsigned priority)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (const auto& n : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
        tagFeatureEnum feature = FEATURE_ANY;
        // Bundles can hold changes of other features; those are skipped, so that work is started
        // by the notifier alone.
        if (!change || !LeafFeature(change->GetSettingIdWithContext(), feature) ||
            feature != FEATURE_KDRV_PRIV_MKII_NOTIFIER)
            continue;
        KOVRA_HOST_CONTEXT(context);
        if (priority == OBSERVER_PRIORITY_FEATURE_READ_ONLY) {
            // The new cycle is begun before the wildcard is armed, so the next value change
            // already belongs to it.
            BeginNotificationCycle();
            Arm();
        } else {
            RunConstraintsForPriority(priority);
        }
    }
}
