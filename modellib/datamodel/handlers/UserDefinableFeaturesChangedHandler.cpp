// The combined media name takes user-defined values wherever "media" does.

#include "modellib/datamodel/handlers/UserDefinableFeaturesChangedHandler.h"

using namespace coherence;

std::shared_ptr<UserDefinableFeaturesChangedHandler> CreateUserDefinableFeaturesChangedHandler()
{
    return std::make_shared<UserDefinableFeaturesChangedHandler>();
}

void UserDefinableFeaturesChangedHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({FEATURE_ANY}),
                               FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED),
                               OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void UserDefinableFeaturesChangedHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps)
        return;
    ForEachChange(notification, [&](const FeatureChangeNotification& change, const FeatureIdWithContext* path) {
        FeatureIdWithContext p;
        if (path) {
            p = *path;
            switch (Leaf(p)) {
            case FEATURE_MEDIA_SIZE:
            case FEATURE_MEDIA_COL:
            case FEATURE_KDRV_EFFECTIVE_COL:
            case FEATURE_KDRV_APPLICATION_COL: return;
            default: break;
            }
        } else if (!change.GetSettingIdWithContext().IsFeatJob()) {
            return;
        }
        if (caps->IsFeatureUserDefinable(p, Feat(FEATURE_MEDIA), true))
            caps->AddListOfFeaturesSupportingUserDefinedValuesCapability(p, Feat(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME),
                                                                         true);
    });
}
