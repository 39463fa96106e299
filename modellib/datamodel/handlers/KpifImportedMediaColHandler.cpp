// A media name imported from a job ticket chooses the media by name.

#include "modellib/datamodel/handlers/KpifImportedMediaColHandler.h"

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ListFeatureRefs.h"

using namespace coherence;

namespace {

const FeatureIdWithContext& MediaEverywhere()
{
    static const FeatureIdWithContext path = Path({FEATURE_ANY, FEATURE_MEDIA});
    return path;
}

}  // namespace

std::shared_ptr<KpifImportedMediaColHandler> CreateKpifImportedMediaColHandler()
{
    return std::make_shared<KpifImportedMediaColHandler>();
}

void KpifImportedMediaColHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    m_pObservers = &observers;
}

void KpifImportedMediaColHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    m_pObservers = &observers;
    observers.RegisterObserver(*this, EventId(EVENT_PRE_IMPORT_KPIF), OBSERVER_PRIORITY_EVENT_DEFAULT);
    observers.RegisterObserver(*this, EventId(EVENT_POST_IMPORT_KPIF), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void KpifImportedMediaColHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        if (!m_pObservers)
            return;
        const SettingsInstanceId current(SETTINGS_CURRENT);
        const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
        const EventEnum id = event->GetEventId().GetEventEnum();
        // One registration at most: a second pre-import event (an import
        // that never sent its post-import event) does not register again.
        if (id == EVENT_PRE_IMPORT_KPIF && !m_bFollowingMedia) {
            m_pObservers->RegisterObserver(*this, current, MediaEverywhere(), changed,
                                           OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
            m_bFollowingMedia = true;
        } else if (id == EVENT_POST_IMPORT_KPIF && m_bFollowingMedia) {
            m_pObservers->UnregisterObserver(*this, current, MediaEverywhere(), changed,
                                             OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
            m_bFollowingMedia = false;
        }
        return;
    }
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path || Leaf(*path) != FEATURE_MEDIA || !services.GetOptionFeature(*path).IsSpecified())
            return;
        const FeatureIdWithContext owner = Owner(*path);
        services.GetBooleanFeature(Under(owner, {FEATURE_KDRV_USE_MEDIA_BY_NAME})).SetValue(true);
        services.GetListOfFeatures(Under(owner, {FEATURE_MEDIA_COL})).SetIsSpecified(false, false);
    });
}
