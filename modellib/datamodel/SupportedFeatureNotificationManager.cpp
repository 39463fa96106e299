/*
 * Turns import bundles, capability changes and explicit synchronization requests into
 * value-changed reports for child settings. An import bundle is reduced to its context parents per
 * settings instance, whose supported children are then collected and reported in one go. A
 * capability change is applied to the instances in m_vManaged, so an instance must be added there
 * before it gets such reports. Synchronization walks the stored tree with two collectors that call
 * each other and reports supported features the tree lacks. Where lists of values are involved,
 * ids are first formed for item 0 and then rewritten to the index of each further item.
 */
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"

#include <algorithm>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

using namespace DataModelIds;

// The environment is held by reference, so it must outlive this object.
SupportedFeatureNotificationManager::SupportedFeatureNotificationManager(
    SupportedFeatureNotificationEnvironment& environment)
    : m_environment(environment)
{
}

SupportedFeatureNotificationManager::~SupportedFeatureNotificationManager() = default;

CKString SupportedFeatureNotificationManager::GetObserverClassNameHeirarchy() const
{
    return CKString(u"SupportedFeatureNotificationManager : IObserver");
}

// Gatekeeper for the other methods: any instance but the current and default settings yields null
// without asking the environment. The environment may also answer null, so callers must test the
// result.
SettingsNotificationManager* SupportedFeatureNotificationManager::GetSettingsOfInstance(
    const SettingsInstanceId& instance)
{
    if (instance != SETTINGS_CURRENT && instance != SETTINGS_DEFAULT)
        return nullptr;
    return m_environment.GetSettingsOfInstance(instance);
}

void SupportedFeatureNotificationManager::AttachToSettings(const SettingsInstanceId& instance)
{
    if (GetSettingsOfInstance(instance))
        m_environment.SetSupportedFeatureNotificationManagerOfSettings(instance, this);
}

// Puts this manager in place at the capabilities and makes the instance a target of
// SupportedFeaturesHaveChanged. The list is not checked for duplicates: an instance added twice
// would have its changes reported twice.
void SupportedFeatureNotificationManager::AddManagedSettingsInstance(const SettingsInstanceId& instance)
{
    m_environment.SetSupportedFeatureNotificationManagerOfCapabilities(this);
    m_vManaged.push_back(instance);
}

// Reacts to bundles only; a notification that arrives on its own is ignored. Parents are grouped
// by instance first, so each instance gets one pass with one filter and one combined report,
// however many changes the bundle holds.
void SupportedFeatureNotificationManager::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    std::map<SettingsInstanceId, SetOfSettingIds> parents;
    for (const SharedPtr<Notification>& n : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
        // The id type has to be tested before the static_cast below, which is valid only for
        // feature ids.
        if (!change || change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const auto& setting = static_cast<const FeatureIdWithContext&>(change->GetSettingIdWithContext());
        if (!m_environment.IsManagedParent(setting) || !m_environment.IsContextParent(setting))
            continue;
        // The removed item id is not needed afterwards. The later pass covers every item of the
        // list, so it does not matter which item raised the change.
        SettingIdWithContext::ItemIdPtr item;
        std::unique_ptr<SettingIdWithContext> parent = setting.GetWithoutLeafListOfValuesItemId(item);
        parent->EnsureParentListOfValuesHaveItemIds();
        parents[change->GetSettingsInstanceId()].InsertSetting(SharedPtr<SettingIdWithContext>(parent.release()));
    }
    for (const auto& entry : parents)
        ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(entry.first, entry.second);
}

void SupportedFeatureNotificationManager::ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(
    const SettingsInstanceId& instance, const SetOfSettingIds& parents)
{
    SettingsNotificationManager* settings = GetSettingsOfInstance(instance);
    if (!settings)
        return;
    ExecutionContextLifetime context(KOVRA_CONTEXT_OF_PLACE(
        ECIE_IMPORT_SETTINGS_NOTIFY_SECOND_PASS, __FILE__,
        u"SupportedFeatureNotificationManager::ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents", __LINE__));
    // One filter serves all parents of the instance. Without a filter no parent is processed and
    // nothing is reported.
    const std::unique_ptr<SupportedFeatureFilter> filter = m_environment.CreateAttributeFilter(instance);
    SetOfSettingIds result;
    for (const SharedPtr<SettingIdWithContext>& parent : parents) {
        bool ownAndSpecified = false;
        const ListValue* list = m_environment.GetListValue(*parent, instance, ownAndSpecified);
        if (!list || !filter)
            continue;
        bool isListOfValues = false;
        CollectSupportedChildSettings(*parent, ownAndSpecified, *list, *filter, result, isListOfValues);
    }
    // Children of all parents are gathered before this single report. While notifications are
    // disabled, the collected set is simply dropped.
    if (!result.IsEmpty() && settings->AreNotificationsEnabled())
        settings->ReportChanges(result, FEAT_CHANGE_VALUE_CHANGED);
}

// Builds the ids of the supported children that the filter lets through and adds them to result,
// which may already hold those of other parents. For a list of values the children are repeated
// for each stored item, so an empty list adds nothing.
void SupportedFeatureNotificationManager::CollectSupportedChildSettings(const SettingIdWithContext& parent,
                                                                        bool parentSpecified, const ListValue& list,
                                                                        const SupportedFeatureFilter& filter,
                                                                        SetOfSettingIds& result,
                                                                        bool& isListOfValues)
{
    // Set ahead of the early returns, so the caller gets a valid answer even when no child is
    // collected.
    isListOfValues = list.GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFVALUES;
    // The order of the tests matters: the cast in the last one relies on the id type having been
    // checked just before.
    if (!parentSpecified || parent.GetAttributeIdType() != AttributeId::E_FEATURE_ID ||
        !m_environment.IsContextParentFeature(static_cast<const FeatureIdWithContext&>(parent).GetFeatureId()))
        return;
    std::unique_ptr<SettingIdWithContext> copy = parent.Clone();
    copy->EnsureParentListOfValuesHaveItemIds();
    if (!m_environment.IsSupported(*copy))
        return;
    const SharedFeatureIdIndexedSets supported = m_environment.GetSupportedFeatures(*copy);
    // Taken before the item id is pushed, so it names the list itself. The index changer below
    // needs this prefix to know which index to replace.
    const std::unique_ptr<SettingIdWithContext> listPrefix = copy->Clone();

    SetOfSettingIds collection;
    if (isListOfValues) {
        // Children are formed below item 0. The item itself is also collected, without asking the
        // filter.
        copy->PushListOfValuesItemId(ListOfValuesItemId(0));
        collection.InsertSetting(*copy);
    }
    for (uint32_t s = 0; s < supported.GetNumSharedFeatureIdSets(); ++s) {
        for (const auto& feature : supported.GetSharedFeatureIdSetRef(s).GetSet()) {
            std::unique_ptr<SettingIdWithContext> child = copy->Clone();
            child->PushSetting(*feature);
            // The second argument is true for a feature that is not itself a parent.
            if (filter.IsIncludeAll() || filter.Accepts(*child, !m_environment.IsParentFeature(*feature)))
                collection.InsertSetting(SharedPtr<SettingIdWithContext>(child.release()));
        }
    }
    if (!isListOfValues) {
        result.InsertSettings(collection);
        return;
    }
    // With 3 stored items and 2 accepted features, collection holds 3 ids (item 0 and its two
    // children). Item 0 takes them as they are, items 1 and 2 get rewritten copies, and result
    // gains 9 ids.
    for (uint32_t i = 0; i < list.GetSize(); ++i) {
        // A fresh copy for each item keeps collection at item 0, the state from which every
        // rewrite starts.
        SetOfSettingIds items(collection);
        if (i > 0) {
            SettingIdWithContextIndexChanger changer(*listPrefix, i, false);
            items.ForEachAndRebuild(changer);
        }
        result.InsertSettings(items);
    }
}

// Applies one capability change to every managed instance that has settings with notifications
// enabled. Newly supported children are reported before the pending notifications of unsupported
// ones are revoked.
void SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged(const SettingIdWithContext& parent,
                                                                       const SetOfSettingIds& supported,
                                                                       const SetOfSettingIds& unsupported)
{
    ExecutionContextLifetime context(
        KOVRA_CONTEXT_OF_PLACE(ECIE_FEATURE_VALUE_CHANGES_DUE_TO_SUPPORTED_FEATURE_CHANGES, __FILE__,
                               u"SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged", __LINE__));
    for (const SettingsInstanceId& instance : m_vManaged) {
        SettingsNotificationManager* settings = GetSettingsOfInstance(instance);
        if (!settings || !settings->AreNotificationsEnabled())
            continue;
        // Children of a parent that is not specified in this instance are left alone; the job
        // level is exempt from that test.
        if (!parent.IsFeatJob() && !m_environment.IsSpecified(parent, instance))
            continue;
        // A parent inside lists of values stands for one place per stored item, so its changes are
        // spread over the items. The copies are needed because the passed sets are const and must
        // stay unchanged for the next instance.
        if (parent.GetNumberOfListOfValuesOfListOfAttributes() > 0) {
            SetOfSettingIds supportedCopy(supported);
            SetOfSettingIds unsupportedCopy(unsupported);
            supportedCopy.EnsureParentListOfValuesHaveItemIds();
            unsupportedCopy.EnsureParentListOfValuesHaveItemIds();
            ReportSupportedChangesForListItems(*settings, instance, parent, supportedCopy, unsupportedCopy, 0);
            continue;
        }
        if (!supported.IsEmpty())
            settings->ReportChanges(supported, FEAT_CHANGE_VALUE_CHANGED);
        if (!unsupported.IsEmpty())
            settings->RevokeNotifications(unsupported, FEAT_CHANGE_VALUE_CHANGED);
    }
}

// Handles one nesting level of lists per call and recurses until the innermost, where it reports.
// With 2 outer items holding 3 inner items each, the innermost branch runs 6 times. An empty list
// at any level ends that branch without a report. The level must be below the number of list
// levels in parent, which the caller ensures by starting at 0 only when there is at least one.
void SupportedFeatureNotificationManager::ReportSupportedChangesForListItems(
    SettingsNotificationManager& settings, const SettingsInstanceId& instance, const SettingIdWithContext& parent,
    const SetOfSettingIds& supported, const SetOfSettingIds& unsupported, uint32_t level)
{
    const uint32_t levels = parent.GetNumberOfListOfValuesOfListOfAttributes();
    FeatureIdWithContext before, after;
    SettingIdWithContext::ItemIdPtr item;
    parent.SplitAtListOfValuesOfListOfAttributes(level, before, after, item);
    // Counted below the prefix of this level, which already carries the outer index chosen by the
    // caller, so inner lists may differ in length from one outer item to the next.
    const uint32_t count = m_environment.GetNumberOfListItems(before, instance);
    for (uint32_t i = 0; i < count; ++i) {
        SetOfSettingIds supportedAtItem(supported);
        SetOfSettingIds unsupportedAtItem(unsupported);
        std::unique_ptr<SettingIdWithContext> parentAtItem = parent.Clone();
        // The ids passed in serve unchanged for the first item of the outermost level; in all
        // other cases the index at this level is rewritten.
        if (level > 0 || i > 0) {
            SettingIdWithContextIndexChanger changer(before, i, false);
            supportedAtItem.ForEachAndRebuild(changer);
            unsupportedAtItem.ForEachAndRebuild(changer);
            // The changer works on a shared pointer, so the parent passes through one and is
            // cloned back. It must get the same index as the two sets, or the next level would
            // count the items of the wrong list.
            SharedPtr<SettingIdWithContext> p(parentAtItem.release());
            changer(p);
            parentAtItem = p->Clone();
        }
        if (level + 1 >= levels) {
            if (!supportedAtItem.IsEmpty())
                settings.ReportChanges(supportedAtItem, FEAT_CHANGE_VALUE_CHANGED);
            if (!unsupportedAtItem.IsEmpty())
                settings.RevokeNotifications(unsupportedAtItem, FEAT_CHANGE_VALUE_CHANGED);
        } else {
            ReportSupportedChangesForListItems(settings, instance, *parentAtItem, supportedAtItem, unsupportedAtItem,
                                               level + 1);
        }
    }
}

void SupportedFeatureNotificationManager::SynchronizeSettingsInstance(const SettingsInstanceId& instance)
{
    if (!GetSettingsOfInstance(instance))
        return;
    const ListValue* root = m_environment.GetRootListOfAttributes(instance);
    if (!root)
        return;
    // The default-constructed id serves as both context and parent of the root list.
    const FeatureIdWithContext jobLevel;
    SetOfSettingIds result;
    CollectUnsetSupportedFeatures(instance, jobLevel, jobLevel, *root, !root->IsSpecified(), result);
    if (!result.IsEmpty())
        m_environment.ReportValuesChanged(result, instance);
}

// Adds the features that are supported for parent but absent from its list. With supported numbers
// 10, 20 and 30 and present numbers 10 and 30, only 20 is added. Missing features of nested lists
// get into result first, through CollectPresentFeatures.
void SupportedFeatureNotificationManager::CollectUnsetSupportedFeatures(const SettingsInstanceId& instance,
                                                                        const FeatureIdWithContext& context,
                                                                        const SettingIdWithContext& parent,
                                                                        const ListValue& list, bool unspecified,
                                                                        SetOfSettingIds& result)
{
    // Local to this call, so each list of attributes is compared with its own features only.
    PresentFeatures present;
    CollectPresentFeatures(instance, context, parent, list, unspecified, present, result);
    const SharedFeatureIdIndexedSets supported =
        m_environment.GetSupportedFeaturesReference(FeatureIdWithContext(parent));
    for (uint32_t s = 0; s < supported.GetNumSharedFeatureIdSets(); ++s) {
        for (const auto& feature : supported.GetSharedFeatureIdSetRef(s).GetSet()) {
            // Binary search depends on CollectPresentFeatures keeping the numbers sorted.
            if (std::binary_search(present.begin(), present.end(), feature->GetFeatureEnum()))
                continue;
            // Made once, in the set's own key (an equal one already held stays).
            result.InsertSetting(SharedPtr<SettingIdWithContext>(
                context.IsFeatJob() ? new FeatureIdWithContext(*feature) : new FeatureIdWithContext(context, *feature)));
        }
    }
}

// Records which features the list holds and descends into child lists on the way. A nested list of
// attributes starts its own comparison, while any other list is scanned into the same present
// vector.
void SupportedFeatureNotificationManager::CollectPresentFeatures(const SettingsInstanceId& instance,
                                                                 const FeatureIdWithContext& context,
                                                                 const SettingIdWithContext& parent,
                                                                 const ListValue& list, bool unspecified,
                                                                 PresentFeatures& present, SetOfSettingIds& result)
{
    for (uint32_t i = 0; i < list.GetSize(); ++i) {
        const Attribute* item = list.GetAttributeByIndexOrNull(i);
        if (!item)
            continue;
        const AttributeId& id = item->GetAttributeId();
        const bool isFeature = id.GetAttributeIdType() == AttributeId::E_FEATURE_ID;
        // Such a feature is neither descended into nor recorded as present.
        if (isFeature && m_environment.IsCpssContextFeature(static_cast<const FeatureId&>(id)))
            continue;
        const AttributeValue* value = item->GetValuePtr();
        if (value && value->IsList()) {
            const auto* childList = static_cast<const ListValue*>(value);
            std::unique_ptr<SettingIdWithContext> child = m_environment.CreateChildSettingId(parent, id, instance);
            if (child && child->GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
                const auto& childFeature = static_cast<const FeatureIdWithContext&>(*child);
                // Once a list on the path is unspecified, the flag stays true for everything below
                // it.
                const bool u = unspecified || !childList->IsSpecified();
                if (childList->GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES) {
                    const bool contextParent = m_environment.IsContextParent(childFeature);
                    // Skips context parents that are unspecified themselves or lie below something
                    // unspecified. A list that is not a context parent is still entered, and its
                    // missing features are then keyed to the enclosing context.
                    if (!(contextParent && u))
                        CollectUnsetSupportedFeatures(instance, contextParent ? childFeature : context, childFeature,
                                                      *childList, u, result);
                } else {
                    CollectPresentFeatures(instance, context, childFeature, *childList, u, present, result);
                }
            }
        }
        // Presence alone counts: a feature is recorded even when it has no value or its child list
        // was skipped.
        if (isFeature) {
            const int32_t number = static_cast<const FeatureId&>(id).GetFeatureEnum();
            // Keeps the vector sorted and free of duplicates. With 5 and 9 held, 7 goes in before
            // 9, whereas a second 9 finds itself and is not inserted.
            const auto place = std::lower_bound(present.begin(), present.end(), number);
            if (place == present.end() || *place != number)
                present.insert(place, number);
        }
    }
}

// Starts observing parents that are created or specified during the import; ProcessNotification
// receives the results. An include-all filter needs no second pass here, so neither the flag nor
// the observer is set.
void SupportedFeatureNotificationManager::SetupBeforeTranslatorImport(const SettingsInstanceId& instance,
                                                                      const SupportedFeatureFilter& filter)
{
    if (filter.IsIncludeAll())
        return;
    m_bImportRunning = true;
    m_environment.RegisterObserver(*this, instance, FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                                   FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED,
                                   OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS);
}

// Counterpart of SetupBeforeTranslatorImport. It needs the same instance and a filter with the
// same include-all answer, otherwise the registration and the running flag would outlast the
// import.
void SupportedFeatureNotificationManager::CleanUpAfterTranslatorImport(const SettingsInstanceId& instance,
                                                                       const SupportedFeatureFilter& filter)
{
    if (filter.IsIncludeAll())
        return;
    m_bImportRunning = false;
    // The arguments repeat those of the registration; change both calls together.
    m_environment.UnregisterObserver(*this, instance, FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                                     FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED,
                                     OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS);
}
