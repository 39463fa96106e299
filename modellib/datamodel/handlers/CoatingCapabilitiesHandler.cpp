// Sides-coated and coating-kind capabilities from the coating capabilities.

#include "modellib/datamodel/handlers/CoatingCapabilitiesHandler.h"

#include <vector>

using namespace coherence;

std::shared_ptr<CoatingCapabilitiesHandler> CreateCoatingCapabilitiesHandler()
{
    return std::make_shared<CoatingCapabilitiesHandler>();
}

// Follows the media collection of any context, so covers and inserts get their derived
// capabilities in the same way as the job.
void CoatingCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({FEATURE_ANY, FEATURE_MEDIA_COL}),
                               FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void CoatingCapabilitiesHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps)
        return;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        // Changes below the effective and application collections derive nothing here.
        if (!path || ContextContains(*path, FEATURE_KDRV_EFFECTIVE_COL) ||
            ContextContains(*path, FEATURE_KDRV_APPLICATION_COL))
            return;
        // Owner takes off the last level and Under puts the media collection back:
        // cover-back/media-col gives cover-back and then cover-back/media-col again.
        const FeatureIdWithContext mc = Under(Owner(*path), {FEATURE_MEDIA_COL});
        // The sides-coated feature lives in the media collection beside the
        // coatings, where the settings handlers and the device options
        // look for it.
        const FeatureIdWithContext sides = Under(mc, {FEATURE_KDRV_MEDIA_SIDES_COATED});
        // A front coating is what makes both derived features supported. It also brings the two
        // options that need no back coating.
        if (Supported(Under(mc, {FEATURE_MEDIA_FRONT_COATING}))) {
            caps->AddListOfFeaturesSupportedCapability(mc, Feat(FEATURE_KDRV_MEDIA_SIDES_COATED), true);
            caps->AddOptionsCapability(sides,
                                       {Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"uncoated"),
                                        Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"one-sided")},
                                       true);
            caps->AddListOfFeaturesSupportedCapability(mc, Feat(FEATURE_KDRV_MEDIA_COATING), true);
            std::vector<ValueId> front;
            caps->GetOptions(Under(mc, {FEATURE_MEDIA_FRONT_COATING}), front);
            // An empty list is not passed on: the coating kind is then listed as supported, but
            // gets no options from here.
            if (!front.empty())
                caps->AddOptionsCapability(Under(mc, {FEATURE_KDRV_MEDIA_COATING}), front, true);
        }
        // Tested apart from the front coating. A collection with both receives uncoated and
        // one-sided from the call above and two-sided from this one.
        if (Supported(Under(mc, {FEATURE_MEDIA_BACK_COATING})))
            caps->AddOptionsCapability(sides, {Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"two-sided")}, true);
    });
}
