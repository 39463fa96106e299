/*
 * Answers capability questions about status features from the values present in one settings
 * instance, and turns changes of those values into capability change reports. GetStatusSettings
 * picks that instance by m_bCurrentReady and the value queries read through it, so
 * UseCurrentSettingsForStatus redirects them together. Changes arrive as a set of settings;
 * StatusFeatureNotifier sorts them into feature sets by parent, and the report then walks that
 * cache. The destructor goes back to the default and current settings, so both must outlive the
 * manager.
 */
#include "modellib/datamodel/manager/StatusFeatureManager.h"

#include <climits>

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DefaultSettings.h"

using namespace DataModelIds;

void StatusFeatureNotifier::operator()(const SharedPtr<SettingIdWithContext>& setting) const
{
    // The type test has to come before the cast below, which holds only for a setting that names a
    // feature.
    if (setting->GetAttributeIdType() != AttributeId::E_FEATURE_ID || setting->IsFeatJob())
        return;
    const FeatureId& feature = static_cast<const FeatureId&>(setting->GetSetting());
    if (!m_rPolicies.IsStatusFeature(feature))
        return;
    // Without a parent, parentWithoutItems stays empty and stands for the root. Dropping the item
    // ids gives changes in two items of one list the same key, so their features gather in one
    // set.
    const std::unique_ptr<SettingIdWithContext> parent = setting->GetSettingParent();
    FeatureIdWithContext parentWithoutItems;
    if (parent)
        parent->GetCopyWithoutListOfValueItemIds(parentWithoutItems);
    SharedFeatureIdSet one;
    one.Insert(feature);
    m_rParents.AddFeatures(parentWithoutItems, one);
}

StatusFeatureManager::StatusFeatureManager(const FeaturePolicies& policies, IListOfFeaturesNotifier* notifier,
                                           Settings& capabilitySettings, DefaultSettings& defaults, Settings& current)
    : m_pPolicies(&policies), m_pNotifier(notifier), m_pCapabilitySettings(&capabilitySettings),
      m_pDefaults(&defaults), m_pCurrent(&current)
{
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).GetSettingsNotificationManager().SetStatusFeatureManager(this);
    defaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).GetSettingsNotificationManager().SetStatusFeatureManager(this);
}

StatusFeatureManager::~StatusFeatureManager()
{
    // No settings instance may keep a pointer to a manager that is gone.
    const auto withdraw = [this](Settings& settings) {
        SettingsNotificationManager& manager = settings.GetSettingsNotificationManager();
        // Another manager may have taken the place since, so only a pointer to this one is
        // cleared. The current settings are likewise left alone if UseCurrentSettingsForStatus
        // never ran.
        if (manager.GetStatusFeatureManager() == this)
            manager.SetStatusFeatureManager(nullptr);
    };
    withdraw(m_pDefaults->GetSettings(DEFAULT_SETTINGS_STANDARD));
    withdraw(m_pDefaults->GetSettings(DEFAULT_SETTINGS_OVERRIDDEN));
    withdraw(*m_pCurrent);
}

void StatusFeatureManager::UseCurrentSettingsForStatus()
{
    // Nothing sets this flag back. It has to change together with the pointers below, because
    // IsStatusProviderFor answers from the flag while the settings instances go by their pointers.
    m_bCurrentReady = true;
    m_pCurrent->GetSettingsNotificationManager().SetStatusFeatureManager(this);
    m_pDefaults->GetSettings(DEFAULT_SETTINGS_STANDARD).GetSettingsNotificationManager().SetStatusFeatureManager(nullptr);
    m_pDefaults->GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).GetSettingsNotificationManager().SetStatusFeatureManager(
        nullptr);
}

const Settings& StatusFeatureManager::GetStatusSettings() const
{
    if (m_bCurrentReady)
        return *m_pCurrent;
    // The cast selects the const overload of GetSettings. The active kind is asked for on each
    // call, not kept here.
    return static_cast<const DefaultSettings&>(*m_pDefaults).GetSettings(DEFAULT_SETTINGS_ACTIVE);
}

bool StatusFeatureManager::IsStatusValueSpecified(const SettingIdWithContext& setting) const
{
    return GetStatusSettings().IsSpecified(setting);
}

bool StatusFeatureManager::IsStatusValueSpecified(const FeatureIdWithContext& context, const FeatureId& feature) const
{
    return IsStatusValueSpecified(FeatureIdWithContext(context, feature));
}

void StatusFeatureManager::ForEachStatusValue(const FeatureIdWithContext& collection,
                                              FeatureIdSharedPtrSet& members) const
{
    GetStatusSettings().ForEachCollectionMember(collection, members);
}

SharedFeatureIdSet StatusFeatureManager::GetSupportedStatusFeatures(const FeatureIdWithContext& collection) const
{
    FeatureIdSharedPtrSet members;
    ForEachStatusValue(collection, members);
    SharedFeatureIdSet set;
    for (const SharedFeatureIdPtr& member : members)
        set.Insert(member);
    return set;
}

// Before the switch, with the overridden defaults active, the default instance answers true for
// the active and overridden kinds and false for the standard one. After the switch only the
// current settings answer true, whatever the kind.
bool StatusFeatureManager::IsStatusProviderFor(const SettingsInstanceId& instance, DefaultSettingsEnum kind) const
{
    if (instance == SettingsInstanceId(SETTINGS_CURRENT))
        return m_bCurrentReady;
    if (instance == SettingsInstanceId(SETTINGS_DEFAULT)) {
        if (kind == DEFAULT_SETTINGS_ACTIVE)
            return !m_bCurrentReady;
        if (kind == DEFAULT_SETTINGS_STANDARD || kind == DEFAULT_SETTINGS_OVERRIDDEN)
            return !m_bCurrentReady && kind == m_pDefaults->GetActiveDefaultsKind();
    }
    return false;
}

void StatusFeatureManager::ReportCapabilitiesChangesForAnyStatusFeatureValueChanges(const SettingsInstanceId&,
                                                                                    const SetOfSettingIds& changed)
{
    ListOfFeaturesSetCache parents(CKString(u"SupportedFeaturesByParentList"));
    StatusFeatureNotifier notifier(*m_pPolicies, parents);
    changed.ForEach(notifier);
    // No status feature was among the changes, so nothing is reported.
    if (parents.GetSize() == 0)
        return;
    for (auto it = parents.Begin(); it != parents.End(); ++it) {
        const SettingIdWithContext& parent = *ListOfFeaturesSetCache::GetKey(it);
        if (parent.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext parentContext(parent);
        const SharedFeatureIdSet& features = ListOfFeaturesSetCache::GetFeatureSet(it);
        // At the top the list is the root's own, the supported features of feature 2.
        const CapabilityIdWithContext list(
            parentContext.IsFeatJob() ? FeatureIdWithContext(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL))
                                      : parentContext,
            CAPTYPE_SUPPORTED_FEATURES);
        // The features are passed as gained and the removed set is empty, even when a value was
        // merely altered. Without a notifier this report is skipped, but the value changes below
        // still go out.
        if (m_pNotifier)
            m_pNotifier->ReportListOfFeaturesChanges(list, features, SharedFeatureIdSet(), true);
        // The change is reported on the capability settings, not on the instance whose value
        // changed, so that observers of capabilities hear of it.
        for (const SharedFeatureIdPtr& feature : features.GetSet())
            m_pCapabilitySettings->GetSettingsNotificationManager().ReportChange(
                FeatureIdWithContext(parentContext, *feature), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
    }
}

void StatusFeatureManager::ReportCapabilitiesChangesForStatusFeatureValueChange(
    const SettingsInstanceId& instance, const SharedPtr<SettingIdWithContext>& changed)
{
    // The first test of StatusFeatureNotifier, without the set and cache.
    if (changed->GetAttributeIdType() != AttributeId::E_FEATURE_ID || changed->IsFeatJob() ||
        !m_pPolicies->IsStatusFeature(static_cast<const FeatureId&>(changed->GetSetting())))
        return;
    // A set of one takes the same path as a bulk change, so both give the same reports.
    SetOfSettingIds one;
    one.InsertSetting(changed);
    ReportCapabilitiesChangesForAnyStatusFeatureValueChanges(instance, one);
}

ListOfValuesSettingsReference StatusFeatureManager::GetSupportedValues(const FeatureIdWithContext& feature,
                                                                       bool* found) const
{
    SetOfAttributeValues values;
    GetStatusSettings().CollectValuesPresent(feature, values);
    // No value present means not found and an empty reference; found may be null when the caller
    // doesn't need to know.
    if (values.empty()) {
        if (found)
            *found = false;
        return ListOfValuesSettingsReference();
    }
    SharedPtr<ListOfValues> list(new ListOfValues());
    for (const SharedPtr<AttributeValue>& value : values)
        list->AddAttributeValueCopy(*value);
    if (found)
        *found = true;
    return ListOfValuesSettingsReference(list, false);
}

bool StatusFeatureManager::GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const
{
    SetOfAttributeValues values;
    GetStatusSettings().CollectValuesPresent(feature, values);
    // The caller's bounds stay untouched when no value is present.
    if (values.empty())
        return false;
    // The bounds start inverted so that the first folded value replaces both. An integer 5 and a
    // range 2 to 9 give 2 to 9; a string of 12 characters and an integer 3 give 0 to 12.
    int32_t low = INT32_MAX;
    int32_t high = INT32_MIN;
    const auto fold = [&low, &high](int64_t lo, int64_t hi) {
        low = static_cast<int32_t>(std::min<int64_t>(low, lo));
        high = static_cast<int32_t>(std::max<int64_t>(high, hi));
    };
    for (const SharedPtr<AttributeValue>& value : values) {
        switch (value->GetAttributeValueType()) {
        case AttributeValue::AVTE_OPTION:
        case AttributeValue::AVTE_STRING:
            // Text counts by its length, so the lower bound drops to 0 as soon as one option or
            // string is present.
            fold(0, value->GetAsCpssString().GetLength());
            break;
        case AttributeValue::AVTE_INTEGER: {
            const int32_t v = static_cast<const IntegerValue&>(*value).GetValue();
            fold(v, v);
            break;
        }
        case AttributeValue::AVTE_RANGEOFINTEGER: {
            const auto& range = static_cast<const RangeOfIntegerValue&>(*value);
            fold(range.GetLowerBound(), range.GetUpperBound());
            break;
        }
        case AttributeValue::AVTE_BYTES:
            fold(0, static_cast<int64_t>(static_cast<const BytesValue&>(*value).GetValue().size()));
            break;
        default:
            break;
        }
    }
    lower = low;
    upper = high;
    return true;
}
