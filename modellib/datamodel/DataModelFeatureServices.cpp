/*
 * Joins the managers of the feature model behind one object: calls about observers, upgrades,
 * transactions and policies are passed on to the manager in charge, reached through an accessor.
 * Feature handles are built over a FeatureRefComponents bundle, made on first use and then kept,
 * one for the current settings and one for each other Settings object asked for. Changes made
 * between BeginMassSet and EndMassSet reach the observers at the end; SetToDefaultValues does the
 * same inside a transaction. The functions at the end turn enum values into names for debug
 * output.
 */
#include "modellib/datamodel/DataModelFeatureServices.h"

#include <iterator>
#include <vector>

#include "modellib/datamodel/DefaultValueSetterForFeatureRef.h"

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TransactionManager.h"
#include "modellib/datamodel/UpgradeServices.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "modellib/datamodel/handlers/FeatureContextTracker.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using AVK = AttributeValueKinds;

namespace {

// Clones the setting into shared ownership, so that a registration does not depend on how long the
// caller's object lives. The release hands the clone from the unique pointer to the shared one,
// which then has to delete it.
SharedPtr<SettingIdWithContext> SharedSetting(const SettingIdWithContext& setting)
{
    return SharedPtr<SettingIdWithContext>(setting.Clone().release());
}

}  // namespace

DataModelFeatureServices::DataModelFeatureServices() = default;
DataModelFeatureServices::~DataModelFeatureServices() = default;

void DataModelFeatureServices::RegisterObserver(IObserver& observer, const EventId& event, unsigned priority)
{
    GetEventObserverManagerRef().RegisterObserver(observer, EventObserverSubject(event), priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, const EventId& event, unsigned priority)
{
    // The subject is built afresh from the event, as in RegisterObserver, so a caller has to give
    // the same observer, event and priority with which it registered.
    GetEventObserverManagerRef().UnregisterObserver(observer, EventObserverSubject(event), priority);
}

void DataModelFeatureServices::ProcessEvent(const EventNotification& notification)
{
    GetEventObserverManagerRef().SendNotification(notification);
}

void DataModelFeatureServices::RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                const SettingIdWithContext& setting, const FeatureChangeId& change,
                                                unsigned priority)
{
    GetFeatureChangeObserverManagerRef().RegisterObserver(observer, instance, SharedSetting(setting), change, priority);
}

void DataModelFeatureServices::RegisterObservers(IObserver& observer, const SettingIdWithContext& setting,
                                                 const InstanceAndChange* pairs, size_t count, unsigned priority,
                                                 unsigned& made)
{
    // Leaves before the setting is cloned and before the observer is asked for its reference, so
    // an empty list costs nothing and leaves made untouched.
    if (count == 0)
        return;
    FeatureChangeObserverManager& manager = GetFeatureChangeObserverManagerRef();
    // One clone and one observer reference serve the whole list: with 10 pairs the setting is
    // copied once, where 10 calls of RegisterObserver would copy it 10 times.
    const SharedPtr<SettingIdWithContext> shared = SharedSetting(setting);
    const SharedPtr<ObserverRef> ref = observer.GetObserverRef(priority);
    manager.RegisterObservers(ref, shared, pairs, count, made);
}

// For callers that already hold the shared setting and the observer reference, and can so use them
// again for several lists. Nothing is cloned here; the priority is not a parameter because it went
// into the reference when GetObserverRef made it.
void DataModelFeatureServices::RegisterObservers(const SharedPtr<ObserverRef>& ref,
                                                 const SharedPtr<SettingIdWithContext>& setting,
                                                 const InstanceAndChange* pairs, size_t count, unsigned& made,
                                                 bool leavePending)
{
    if (count == 0)
        return;
    GetFeatureChangeObserverManagerRef().RegisterObservers(ref, setting, pairs, count, made, leavePending);
}

void DataModelFeatureServices::RegisterObservers(const SharedPtr<ObserverRef>& ref,
                                                 const SharedPtr<SettingIdWithContext>& setting,
                                                 const CheckedPairs& group, unsigned& made, bool leavePending)
{
    // As in the overloads that take an array, an empty group returns without reaching the manager
    // and without changing made.
    if (group.GetCount() == 0)
        return;
    GetFeatureChangeObserverManagerRef().RegisterObservers(ref, setting, group, made, leavePending);
}

void DataModelFeatureServices::ReserveFeatureChangeSubjects(size_t count)
{
    GetFeatureChangeObserverManagerRef().ReserveExactSubjects(count);
}

size_t DataModelFeatureServices::GetNumberOfFeatureChangeSubjects()
{
    return GetFeatureChangeObserverManagerRef().GetNumberOfExactSubjects();
}

size_t DataModelFeatureServices::GetNumberOfLinkedFeatureChangeSubjects()
{
    return GetFeatureChangeObserverManagerRef().GetNumberOfLinkedExactSubjects();
}

size_t DataModelFeatureServices::GetFeatureChangeSubjectRoom()
{
    return GetFeatureChangeObserverManagerRef().GetExactSubjectRoom();
}

void DataModelFeatureServices::ReserveFeatureChangeRoom(size_t count)
{
    GetFeatureChangeObserverManagerRef().ReserveExactRoom(count);
}

void DataModelFeatureServices::UnregisterObservers(IObserver& observer, const SettingIdWithContext& setting,
                                                   const InstanceAndChange* pairs, size_t count, unsigned priority)
{
    // The caller's setting goes through by reference, without the clone that registration makes.
    // An empty list is not filtered out here; the manager receives the count of 0.
    GetFeatureChangeObserverManagerRef().UnregisterObservers(observer, setting, pairs, count, priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                  const SettingIdWithContext& setting, const FeatureChangeId& change,
                                                  unsigned priority)
{
    // Unregistration only compares the setting: the caller's serves, uncopied.
    GetFeatureChangeObserverManagerRef().UnregisterObserver(
        observer, instance, SharedPtr<SettingIdWithContext>(const_cast<SettingIdWithContext*>(&setting), false), change,
        priority);
}

void DataModelFeatureServices::RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                const SettingIdWithContext& setting, unsigned priority)
{
    // Fixes the change id that callers get when they name none. The matching UnregisterObserver
    // overload fills in the same id; the two must stay alike, or a registration made here would be
    // looked up under another change.
    RegisterObserver(observer, instance, setting, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                     priority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                  const SettingIdWithContext& setting, unsigned priority)
{
    UnregisterObserver(observer, instance, setting, DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
                       priority);
}

void DataModelFeatureServices::WithdrawObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                const SettingIdWithContext& setting, const FeatureChangeId& change,
                                                unsigned priority)
{
    GetFeatureChangeObserverManagerRef().WithdrawObserver(observer, instance, setting, change, priority);
}

void DataModelFeatureServices::RestoreObserver(IObserver& observer, const SettingsInstanceId& instance,
                                               const SettingIdWithContext& setting, const FeatureChangeId& change,
                                               unsigned priority)
{
    GetFeatureChangeObserverManagerRef().RestoreObserver(observer, instance, setting, change, priority);
}

void DataModelFeatureServices::RegisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                       const SettingIdWithContext& setting, unsigned priority)
{
    // Upgrade observers are kept by the upgrade services, apart from the feature change observers.
    // UnregisterObserver goes to a different manager, so a registration made here is to be ended
    // with UnregisterUpgradeObserver.
    GetUpgradeServicesRef().RegisterUpgradeObserver(observer, instance, setting, priority);
}

void DataModelFeatureServices::UnregisterUpgradeObserver(IObserver& observer, const SettingsInstanceId& instance,
                                                         const SettingIdWithContext& setting, unsigned priority)
{
    GetUpgradeServicesRef().UnregisterUpgradeObserver(observer, instance, setting, priority);
}

void DataModelFeatureServices::RegisterForUpgradeEvent(IObserver& observer, unsigned priority)
{
    GetUpgradeServicesRef().RegisterForUpgradeEvent(observer, priority);
}

void DataModelFeatureServices::UnregisterForUpgradeEvent(IObserver& observer, unsigned priority)
{
    GetUpgradeServicesRef().UnregisterForUpgradeEvent(observer, priority);
}

// Has to be paired with EndMassSet on every path, an exception included, or observers stay
// switched off. Code that can throw in between is better served by a scope object, as
// SetToDefaultValues does with ObserverNotificationPause.
void DataModelFeatureServices::BeginMassSet()
{
    GetFeatureChangeObserverManagerRef().DisableObserverNotification();
}

void DataModelFeatureServices::EndMassSet()
{
    // Notification is switched on before the pending changes are sent. In the other order
    // NotifyObservers would run while the manager is still disabled.
    GetFeatureChangeObserverManagerRef().EnableObserverNotification();
    NotifyObservers();
}

void DataModelFeatureServices::NotifyObservers()
{
    GetFeatureChangeObserverManagerRef().NotifyObservers();
}

bool DataModelFeatureServices::IsFeatureSupported(const FeatureIdWithContext& feature, bool useCache)
{
    // The one flag fills two parameters of IsSupported, so callers of this method cannot choose
    // them separately.
    return GetCapabilitiesRef().IsSupported(feature, useCache, useCache);
}

bool DataModelFeatureServices::IsFeatureStateOnly(const FeatureIdWithContext& feature) const
{
    return GetFeaturePoliciesRef().IsStateOnlyFeature(feature);
}

const FeatureRefComponents& DataModelFeatureServices::GetFeatureRefComponents()
{
    // The second and later calls return the same bundle. It is tested, and not the adapter,
    // because it is assigned first and is what gets returned.
    if (!m_pFeatureRefComponents) {
        // The adapter stays in a local until the bundle exists. If building the bundle throws,
        // neither member has changed and the next call starts again from nothing.
        auto adapter = std::make_unique<SettingsFeatureRefAdapter>(GetCurrentSettingsRef());
        m_pFeatureRefComponents = std::make_unique<FeatureRefComponents>(
            *this, *adapter, GetFeaturePoliciesRef(), GetCapabilitiesRef(), GetDefaultSettingsRef());
        // Moving the pointer does not move the adapter itself, so the reference passed to the
        // bundle above stays good for as long as this member keeps the object.
        m_pCurrentSettingsAdapter = std::move(adapter);
    }
    return *m_pFeatureRefComponents;
}

ListOfFeaturesRef DataModelFeatureServices::GetFeatures(const FeatureId& feature)
{
    // The handle is rooted in a path of exactly one feature, with no outer context.
    FeatureIdWithContext root;
    root.PushFeature(feature);
    return ListOfFeaturesRef(GetFeatureRefComponents(), root);
}

ListOfFeaturesRef DataModelFeatureServices::GetFeatures()
{
    return GetFeatures(FeatureId(DataModelIds::FEATURE_JOB_LEVEL));
}

std::unique_ptr<FeatureRef> DataModelFeatureServices::GetFeature(const FeatureIdWithContext& feature)
{
    // Returns the handle through its base class, so the caller need not know the feature's syntax
    // beforehand. The typed getters below return a concrete handle by value and throw when the
    // syntax does not fit.
    return ListOfFeaturesRef::MakeFeatureRefBySyntax(GetFeatureRefComponents(), feature);
}

// Each typed getter tests the syntax itself, so that the exception names it.
#define KOVRA_TYPED_FEATURE_GETTER(Getter, Handle, Syntax)                        \
    Handle DataModelFeatureServices::Getter(const FeatureIdWithContext& feature)  \
    {                                                                             \
        if (!feature.GetFeatureId().IsValidSyntax(AVK::Syntax))                   \
            KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");                  \
        return Handle(GetFeatureRefComponents(), feature);                        \
    }

// In each of these the test comes before the handle is built and before GetFeatureRefComponents,
// so a wrong call creates nothing. GetIntegerFeature, for example, throws
// ExceptionFeatureIsOfADifferentType for a feature that does not accept AVTE_INTEGER.
KOVRA_TYPED_FEATURE_GETTER(GetListOfFeatures, ListOfFeaturesRef, AVTE_LISTOFATTRIBUTES)
KOVRA_TYPED_FEATURE_GETTER(GetBooleanFeature, BooleanFeatureRef, AVTE_BOOLEAN)
KOVRA_TYPED_FEATURE_GETTER(GetIntegerFeature, IntegerFeatureRef, AVTE_INTEGER)
KOVRA_TYPED_FEATURE_GETTER(GetDimensionFeature, DimensionFeatureRef, AVTE_DIMENSION)
KOVRA_TYPED_FEATURE_GETTER(GetOptionFeature, OptionFeatureRef, AVTE_OPTION)
KOVRA_TYPED_FEATURE_GETTER(GetRangeFeature, RangeFeatureRef, AVTE_RANGEOFINTEGER)
KOVRA_TYPED_FEATURE_GETTER(GetRangeOfDimensionFeature, RangeOfDimensionFeatureRef, AVTE_RANGEOFDIMENSION)
KOVRA_TYPED_FEATURE_GETTER(GetResolutionFeature, ResolutionFeatureRef, AVTE_RESOLUTION)
KOVRA_TYPED_FEATURE_GETTER(GetBytesFeature, BytesFeatureRef, AVTE_BYTES)
KOVRA_TYPED_FEATURE_GETTER(GetDateTimeFeature, DateTimeFeatureRef, AVTE_DATETIME)
KOVRA_TYPED_FEATURE_GETTER(GetStringFeature, StringFeatureRef, AVTE_STRING)

#undef KOVRA_TYPED_FEATURE_GETTER

ListOfValuesRef DataModelFeatureServices::GetListOfValues(const FeatureIdWithContext& feature)
{
    // The context must address the list itself, not one of its items.
    const SettingId& setting = feature.GetSetting();
    // Both conditions raise the same exception, so a catcher cannot tell a setting that is no list
    // from a path that ends at something other than the list.
    if (setting.GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES ||
        !feature.GetLeafAttributeId().IsEqual(setting))
        KOVRA_THROW(ExceptionFeatureIsOfADifferentType, "");
    return ListOfValuesRef(GetFeatureRefComponents(), feature);
}

// Rewrites a feature path one component at a time, keeping the order, with list components
// replaced by their context feature where they have one. For a path A, L, B, where L is a list
// with the context feature C, the result is A, C, B. The caller owns the result, and the feature
// passed in is not changed.
std::unique_ptr<FeatureIdWithContext> DataModelFeatureServices::GetAppropriateFeatureForDefaults(
    const FeatureIdWithContext& feature) const
{
    std::vector<FeatureIdWithContext> components;
    feature.GetComponents(components);
    // With no components there is nothing to rewrite, and the loop would return an empty path; the
    // caller gets a copy of the feature instead.
    if (components.empty())
        return feature.CloneFeature();
    auto result = std::make_unique<FeatureIdWithContext>();
    for (const FeatureIdWithContext& component : components) {
        const FeatureId& leaf = component.GetFeatureId();
        if (leaf.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES) {
            // A list without a context feature is no error: it falls through to the push below and
            // is taken over as it stands.
            if (std::unique_ptr<FeatureId> context = leaf.TryToGetCorrespondingContextFeature()) {
                result->PushFeature(*context);
                continue;
            }
        }
        // The whole component is pushed, not just its feature id, so whatever else it carries goes
        // into the result.
        result->PushSettingIdWithContext(component);
    }
    return result;
}

void DataModelFeatureServices::SetToDefaultValues(const SetOfSettingIds& settings,
                                                  DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                  DataModelIds::IncludeOrExcludeFeaturesEnum features)
{
    // Declared first, this context is destroyed last, and so still covers the closing of the
    // transaction when an exception unwinds the method.
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SET_TO_DEFAULT_VALUES, __FILE__,
                                                               u"DataModelFeatureServices::SetToDefaultValues",
                                                               __LINE__, false, CKString()));
    // Opened before the pause below. Locals are destroyed in reverse order, so on a failure
    // notification is switched on again first and the transaction ends after that.
    std::unique_ptr<TransactionRef> transaction = GetOpenTransactionRef();
    // The mass set (as BeginMassSet); it ends also when a reset fails, so
    // that later changes are delivered again; the transaction then closes
    // with undo.
    ObserverNotificationPause massSet(GetFeatureChangeObserverManagerRef());
    // The filter may come back null. No setting is reset then, but the remaining steps still run:
    // the pause ends, observers are notified and the transaction is closed.
    std::unique_ptr<AttributeFilter> filter = CreateAttributeFilter(participation, contexts, features);
    if (filter) {
        // The setter gets the filter by reference, so the filter must outlive it; the inner block
        // sees to that. ForEach then applies the setter to the settings in the set.
        DefaultValueSetterForFeatureRef setter(*this, *filter);
        settings.ForEach(setter);
    }
    // Comes after the last reset and before notification is switched on, so no observer is called
    // between the two.
    ClearPrevious();
    {
        // The inner block limits this second context to the sending; it is gone again before the
        // transaction is closed.
        ExecutionContextLifetime sending(new BasicExecutionContext(
            ECIE_SEND_NOTIFICATIONS_AFTER_SET_TO_DEFAULT_VALUES, __FILE__,
            u"DataModelFeatureServices::SetToDefaultValues", __LINE__, false, CKString()));
        // As EndMassSet.
        massSet.End();
        // Delivery takes place while the transaction is still open. An exception that leaves this
        // call skips Close(true), although the resets themselves had succeeded.
        NotifyObservers();
    }
    // Reached only when the resets and the delivery have gone through without an exception, which
    // is why success can be stated as a plain true.
    transaction->Close(true);
}

void DataModelFeatureServices::RecordTransactions()
{
    GetTransactionManagerRef().RecordTransactions();
}

bool DataModelFeatureServices::CanUndo() const
{
    // The cast lets this const query use the same accessor as the methods that are not const.
    return const_cast<DataModelFeatureServices*>(this)->GetTransactionManagerRef().CanUndo();
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenTransactionRef()
{
    // The caller owns the transaction and must keep the pointer in a variable while it makes its
    // changes: a discarded result is destroyed at once. The flag is what tells this plain form
    // from the group form below, which passes true.
    return std::make_unique<TransactionRef>(GetTransactionManagerRef(), false);
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenGroupTransactionRef()
{
    return std::make_unique<TransactionRef>(GetTransactionManagerRef(), true);
}

void DataModelFeatureServices::UndoLastTransaction()
{
    GetTransactionManagerRef().UndoLastTransaction();
}

std::unique_ptr<AttributeValue> DataModelFeatureServices::GetFeatureDefaultAttributeValue(
    const FeatureIdWithContext& feature)
{
    // The handle is a temporary that lives until the end of this statement; the value is returned
    // with ownership of its own and does not need it.
    return GetFeature(feature)->GetDefaultAttributeValue();
}

std::unique_ptr<DeferSettingsNotifications> DataModelFeatureServices::GetDeferSettingsNotificationsAutoPtr(
    const SettingsInstanceId& instance)
{
    // Instances other than the current settings give null, so callers must be ready for an empty
    // pointer. That is no failure: nothing is deferred for them.
    if (instance != SettingsInstanceId(DataModelIds::SETTINGS_CURRENT))
        return nullptr;
    // The object is tied to the notification manager of the current settings. The caller decides
    // by its lifetime how long it is in force, so the result has to be kept, not dropped.
    return std::make_unique<DeferSettingsNotifications>(GetCurrentSettingsRef().GetSettingsNotificationManager());
}

std::unique_ptr<DisableSettingsNotifications> DataModelFeatureServices::GetDisableSettingsNotificationsAutoPtr(
    const SettingsInstanceId& instance)
{
    // The same rule as for deferring: null for an instance other than the current settings, and an
    // object the caller has to hold for it.
    if (instance != SettingsInstanceId(DataModelIds::SETTINGS_CURRENT))
        return nullptr;
    return std::make_unique<DisableSettingsNotifications>(GetCurrentSettingsRef().GetSettingsNotificationManager());
}

// The counterpart of GetFeatureRefComponents for a given Settings object. Only the adapter
// differs; policies, capabilities and default settings are the same ones that the current settings
// use.
const FeatureRefComponents& DataModelFeatureServices::GetFeatureRefComponentsFor(Settings& settings)
{
    // The address of the object is the key, so two Settings with equal contents get separate
    // entries. For a new address the subscript inserts an empty pair, which is filled below.
    auto& entry = m_mapOtherSettings[&settings];
    // The second half is tested because it is made last. If its construction throws, the entry
    // remains with a null second half, and the next call builds both halves again.
    if (!entry.second) {
        entry.first = std::make_unique<SettingsFeatureRefAdapter>(settings);
        entry.second = std::make_unique<FeatureRefComponents>(*this, *entry.first, GetFeaturePoliciesRef(),
                                                              GetCapabilitiesRef(), GetDefaultSettingsRef());
    }
    // Refers to the object the entry owns on the heap, not to the entry, so the reference does not
    // depend on where the container keeps its entries.
    return *entry.second;
}

ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(const FeatureId& feature, Settings& settings)
{
    return ListOfFeaturesRef(GetFeatureRefComponentsFor(settings), FeatureIdWithContext(feature));
}

ListOfFeaturesRef DataModelFeatureServices::GetFeaturesFromSettings(Settings& settings)
{
    // The same starting feature as GetFeatures() uses for the current settings, so both give the
    // same view on different settings.
    return GetFeaturesFromSettings(FeatureId(DataModelIds::FEATURE_JOB_LEVEL), settings);
}

void DataModelFeatureServices::GetAllContextsForFeature(const FeatureId& feature,
                                                        std::vector<FeatureIdWithContext>& contexts)
{
    GetFeatureContextTrackerRef().GetAllContextsForFeature(feature, contexts);
}

void DataModelFeatureServices::GetAllSupportedContextsForFeature(const FeatureId& feature,
                                                                 std::vector<FeatureIdWithContext>& contexts)
{
    GetFeatureContextTrackerRef().GetAllSupportedContextsForFeature(feature, contexts);
}

bool DataModelFeatureServices::AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) const
{
    return GetFeaturePoliciesRef().AreConstraintsInvolvingFeatureAllowed(feature);
}

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings(EnforceRequiredFeaturesEnum enforce)
{
    // Names the reason for the changes while the validation runs. The defaults variant below
    // differs in this id and in the settings it passes; the work is done by the same method.
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION, __FILE__,
        u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings", __LINE__, false, CKString()));
    ExecuteCapabilitiesValidationOnSettings(GetCurrentSettingsRef(), SettingsValidator::E_VALIDATE_SETTINGS, enforce);
}

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults(EnforceRequiredFeaturesEnum enforce)
{
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION, __FILE__,
        u"DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults", __LINE__, false, CKString()));
    // Validates just the active set of defaults; other kinds that GetSettings can return are not
    // touched.
    ExecuteCapabilitiesValidationOnSettings(GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE),
                                            SettingsValidator::E_VALIDATE_SETTINGS, enforce);
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslator(
    std::unique_ptr<AttributeFilter> filter)
{
    // Ownership of the filter passes to the translator, so the caller's pointer is empty
    // afterwards. The settings are passed by reference and remain with this object.
    return std::make_unique<AttributeBytesListTranslator>(std::move(filter), GetCurrentSettingsRef());
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslator(
    DataModelIds::FeaturesParticipatingInFormatEnum participation, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum features)
{
    return GetAttributeBytesListTranslator(CreateAttributeFilter(participation, contexts, features));
}

std::unique_ptr<KpifTranslator> DataModelFeatureServices::GetKpifTranslator(
    DataModelIds::FeaturesParticipatingInFormatEnum participation)
{
    // Contexts are fixed to exclusive and features to inclusive here, so the caller chooses just
    // the participation. The translators for default settings below use inclusive for both.
    return std::make_unique<KpifTranslator>(
        GetCapabilitiesRef(), *this, GetFeaturePoliciesRef(), GetTranslatorUpgradeServicesRef(), nullptr,
        GetDataFilesRootPath(),
        CreateAttributeFilter(participation, DataModelIds::IOECONTEXT_EXCLUSIVE, DataModelIds::IOEFE_INCLUSIVE),
        GetCurrentSettingsRef());
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaultSettings(
    DataModelIds::FeaturesParticipatingInFormatEnum participation, DefaultSettingsEnum kind)
{
    std::unique_ptr<AttributeFilter> filter =
        CreateAttributeFilter(participation, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
    // Works on the default settings of the given kind instead of the current settings; the
    // translator is otherwise the same class as above.
    return std::make_unique<AttributeBytesListTranslator>(std::move(filter), GetDefaultSettingsRef().GetSettings(kind));
}

std::unique_ptr<AttributeBytesListTranslator> DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaults(
    DataModelIds::FeaturesParticipatingInFormatEnum participation)
{
    return GetAttributeBytesListTranslatorForDefaultSettings(participation, DEFAULT_SETTINGS_ACTIVE);
}

void DataModelFeatureServices::AssignCurrentSettingsToThisSettings(
    Settings& target, DataModelIds::FeaturesParticipatingInFormatEnum participation,
    DataModelIds::IncludeOrExcludeContextsEnum contexts, DataModelIds::IncludeOrExcludeFeaturesEnum features)
{
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_ASSIGN_CURRENT_SETTINGS_TO_OTHER_SETTINGS, __FILE__,
        u"DataModelFeatureServices::AssignCurrentSettingsToThisSettings", __LINE__, false, CKString()));
    // The importer is built around the target, and the source is named later in ImportSettings.
    // Exchanging the two would overwrite the current settings. The filter decides which features
    // take part.
    SettingsImporter importer(CreateAttributeFilter(participation, contexts, features), target);
    importer.ImportSettings(GetCurrentSettingsRef(), AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE, false);
}

CKString FeatureServices::GetDebugDisplayStringForParticipatingFeatures(int32_t participation)
{
    // The position in this array stands for the distance from FPE_ALL_FEATURES, so the names must
    // follow the enumerators without gaps. Nothing here checks that at compile time: an enumerator
    // added in the middle without its name would shift the later names by one.
    static const char16_t* const kNames[] = {
        u"FPE_ALL_FEATURES",
        u"FPE_ALL_SAVED_SETTINGS_FEATURES",
        u"FPE_SAVED_SETTINGS_DOCUMENT_FEATURES",
        u"FPE_SAVED_SETTINGS_DEVICE_FEATURES",
        u"FPE_SAVED_SETTINGS_FEATURES",
        u"FPE_ALL_DEFAULT_SETTINGS_FEATURES",
        u"FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES",
        u"FPE_DEFAULT_SETTINGS_DEVICE_FEATURES",
        u"FPE_DEFAULT_SETTINGS_FEATURES",
        u"FPE_ALL_DRIVER_DEFAULTS_FEATURES",
        u"FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES",
        u"FPE_DRIVER_DEFAULTS_DEVICE_FEATURES",
        u"FPE_DRIVER_DEFAULTS_FEATURES",
        u"FPE_DEVCAP_FEATURES",
        u"FPE_DEVDEFAULTS_FEATURES",
        u"FPE_DEVMODE_FEATURES",
        u"FPE_KPIF_FILE_FEATURES",
        u"FPE_KPIF_PRINT_FEATURES",
        u"FPE_CBR_FEATURES",
        u"FPE_GET_JOBS_FEATURES",
        u"FPE_CUSTOM_FEATURES",
        u"FPE_USER_PREFERENCE_FEATURES",
        u"FPE_DEVICE_FEATURES",
        u"FPE_USER_STOCK_LIST_FEATURES",
        u"FPE_PRINTER_STOCK_LIST_FEATURES",
        u"FPE_SETTINGS_VALIDATION_FEATURES",
        u"FPE_USED_BACKGROUND_FORM_FEATURES",
        u"FPE_FAX_PRINT_FEATURES",
        u"FPE_DRIVER_VERSION_FEATURES",
    };
    // FPE_ALL_FEATURES itself gives index 0; a value 2 above it gives index 2,
    // "FPE_SAVED_SETTINGS_DOCUMENT_FEATURES".
    const int32_t index = participation - DataModelIds::FPE_ALL_FEATURES;
    // With 29 names the valid indexes are 0 to 28; -1 and 29 both end in "UNKNOWN!". The size is
    // cast to a signed type so that the comparison is made between signed numbers.
    if (index < 0 || index >= static_cast<int32_t>(std::size(kNames)))
        return CKString(u"UNKNOWN!");
    return CKString(kNames[index]);
}

// Takes a plain integer, not the enum, so a value without an enumerator can be shown as well. The
// switch does not rely on the enumerators being consecutive, as the array above does.
CKString FeatureServices::GetDebugDisplayStringForFilterMeaning(int32_t features)
{
    switch (features) {
    case DataModelIds::IOEFE_INCLUSIVE:
        return CKString(u"IOEFE_INCLUSIVE");
    case DataModelIds::IOEFE_EXCLUSIVE:
        return CKString(u"IOEFE_EXCLUSIVE");
    default:
        return CKString(u"UNKNOWN!");
    }
}

CKString FeatureServices::GetDebugDisplayStringForContextFilter(int32_t contexts)
{
    switch (contexts) {
    case DataModelIds::IOECONTEXT_INCLUSIVE:
        return CKString(u"IOECONTEXT_INCLUSIVE");
    case DataModelIds::IOECONTEXT_EXCLUSIVE:
        return CKString(u"IOECONTEXT_EXCLUSIVE");
    // A name is returned here too, so code that writes debug output needs no check of its own.
    default:
        return CKString(u"UNKNOWN!");
    }
}
