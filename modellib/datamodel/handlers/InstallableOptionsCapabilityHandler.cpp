// Media capabilities narrowed by the installed device options.

#include "modellib/datamodel/handlers/InstallableOptionsCapabilityHandler.h"

#include <algorithm>
#include <vector>

using namespace coherence;

namespace {

// One observer registration: the feature's id under the installable options collection, and the
// priority its changes are delivered at.
struct Registration {
    int feature;
    unsigned priority;
};
// Registering and unregistering both walk this table, so a row added here is taken off again with
// the same path and priority. The inserter unit is the one row at the feature-sync priority.
constexpr Registration kRegistrations[] = {
    {FEATURE_INSTALLABLE_INSERTER_UNIT_ACTUAL, OBSERVER_PRIORITY_FEATURE_SYNC},
    {FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {FEATURE_INSTALLABLE_PRODUCTIVITY_PACK_ACTUAL, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
};

FeatureIdWithContext Installed(int feature) { return Path({FEATURE_INSTALLABLE_OPTIONS_ACTUAL_COL, feature}); }

}  // namespace

std::shared_ptr<InstallableOptionsCapabilityHandler> CreateInstallableOptionsCapabilityHandler()
{
    return std::make_shared<InstallableOptionsCapabilityHandler>();
}

void InstallableOptionsCapabilityHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    for (const Registration& r : kRegistrations)
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Installed(r.feature), r.priority);
}

void InstallableOptionsCapabilityHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // Passes the same instance, path and priority per row as the registration did.
    for (const Registration& r : kRegistrations)
        observers.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Installed(r.feature), r.priority);
}

// Takes each changed option by itself: reads its value, then withdraws or narrows capabilities
// according to which option it is. A return inside the lambda ends the work for that one change,
// and the other changes of the delivery still get their turn.
void InstallableOptionsCapabilityHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps || !m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path)
            return;
        const int feature = Leaf(*path);
        const ValueId value = services.GetOptionFeature(*path).GetValue();
        std::vector<FeatureIdWithContext> contexts;
        if (feature == FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL) {
            // Both conditions must hold. The pack condition is a support test on its path, while
            // the delivery unit must have one of the two named values.
            if (!Supported(Installed(FEATURE_INSTALLABLE_PRODUCTIVITY_PACK_ACTUAL)) ||
                !(Is(value, feature, u"professional-mff") || Is(value, feature, u"professional-plus-mff")))
                return;
            // The contexts are gathered into a vector before anything is removed, so the removals
            // below do not disturb the loop. The sides-coated feature serves as the marker:
            // wherever it is supported, all four coating features go from the same owner.
            caps->GetAllSupportedContextsForFeature(Feat(FEATURE_KDRV_MEDIA_SIDES_COATED), contexts);
            for (const FeatureIdWithContext& found : contexts) {
                const FeatureIdWithContext base = Owner(found);
                for (int f : {FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING,
                              FEATURE_KDRV_MEDIA_COATING})
                    caps->RemoveFeatureCapability(Under(base, {f}));
            }
        } else if (feature == FEATURE_INSTALLABLE_PRODUCTIVITY_PACK_ACTUAL) {
            // Every value other than not-installed counts as an installed pack.
            if (Is(value, feature, u"not-installed"))
                return;
            // Here "media" marks the owners to visit. It is removed itself, together with the key,
            // the description and the by-name features beside it.
            caps->GetAllSupportedContextsForFeature(Feat(FEATURE_MEDIA), contexts);
            for (const FeatureIdWithContext& found : contexts) {
                const FeatureIdWithContext base = Owner(found);
                caps->RemoveFeatureCapability(Under(base, {FEATURE_MEDIA}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_MEDIA_COL, FEATURE_MEDIA_DESCRIPTION}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_KDRV_USE_MEDIA_BY_NAME}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN}));
            }
        } else if (feature == FEATURE_INSTALLABLE_PRINT_ENGINE_ACTUAL) {
            if (!Is(value, feature, u"single"))
                return;
            // The lower bound that was read is passed back unchanged with 470 mm as the upper one:
            // a range of 98 to 488 mm is handed over as 98 to 470 mm. Without a range to read,
            // nothing is added.
            const FeatureIdWithContext x = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
            Dimension lower, upper;
            if (caps->GetDimensionRange(x, lower, upper))
                caps->AddDimensionRangeCapability(x, lower, Dimension(470.0, Dimension::UNITS_MMS));
        } else if (feature == FEATURE_INSTALLABLE_INSERTER_UNIT_ACTUAL) {
            std::vector<ValueId> options;
            // The insert sheet's media options tell whether this device can have a post-fuser
            // inserter. If that value is not among them, the change has no effect on capabilities.
            caps->GetOptions(Path({FEATURE_INSERT_SHEET, FEATURE_MEDIA}), options);
            if (std::find(options.begin(), options.end(), Val(FEATURE_MEDIA, u"post-fuser-inserter")) == options.end())
                return;
            // The flag is set here and not cleared again, so one sighting of not-installed also
            // governs later changes, including one to an installed inserter.
            if (Supported(Installed(FEATURE_INSTALLABLE_INSERTER_UNIT_ACTUAL)) && Is(value, feature, u"not-installed"))
                m_bInserterNotInstalled = true;
            caps->GetAllSupportedContextsForFeature(Feat(FEATURE_KDRV_USE_MEDIA_BY_NAME), contexts);
            for (const FeatureIdWithContext& found : contexts) {
                const FeatureIdWithContext base = Owner(found);
                // Media by name goes only from owners without "media". The test has to come before
                // the removal of "media" below, which could change its answer for the same owner.
                if (!Supported(Under(base, {FEATURE_MEDIA})))
                    caps->RemoveFeatureCapability(Under(base, {FEATURE_KDRV_USE_MEDIA_BY_NAME}));
                caps->RemoveFeatureCapability(Under(base, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}));
                // Once the flag is set, "media" stays in each context; until then it is removed
                // along with the name features.
                if (!m_bInserterNotInstalled)
                    caps->RemoveFeatureCapability(Under(base, {FEATURE_MEDIA}));
            }
        }
    });
}
