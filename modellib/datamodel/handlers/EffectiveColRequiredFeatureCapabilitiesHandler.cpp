// Required media type and size option carried into the effective collection.

#include "modellib/datamodel/handlers/EffectiveColRequiredFeatureCapabilitiesHandler.h"

#include <vector>

#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "toolbox/env/OperatingSystem.h"

using namespace coherence;

std::shared_ptr<EffectiveColRequiredFeatureCapabilitiesHandler> CreateEffectiveColRequiredFeatureCapabilitiesHandler(
    ApplicationFeatureServicesBase* application)
{
    // The pointer is kept without ownership and may be null: ProcessNotification then skips the
    // defaults.
    return std::make_shared<EffectiveColRequiredFeatureCapabilitiesHandler>(application);
}

void EffectiveColRequiredFeatureCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& observers)
{
    // Matches the two features only directly inside a media collection, which is what lets
    // ProcessNotification find the context by going up exactly two levels.
    for (int feature : {FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_TYPE})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                   Path({FEATURE_ANY, FEATURE_MEDIA_COL, feature}),
                                   FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED),
                                   OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

// Writes the size option and both dimensions together so that they describe the same size. The
// dimensions are found through the option's owner: for media-col / size option they are media-col
// / media-size / x and y.
void EffectiveColRequiredFeatureCapabilitiesHandler::SetDefaultSize(ListOfFeaturesRef& defaults,
                                                                    const FeatureIdWithContext& sizeOption,
                                                                    const ValueId& size, const Dimension& width,
                                                                    const Dimension& length)
{
    const FeatureIdWithContext mediaSize = Under(Owner(sizeOption), {FEATURE_MEDIA_SIZE});
    defaults.GetOptionFeature(sizeOption).SetValue(size, true, false);
    defaults.GetDimensionFeature(Under(mediaSize, {FEATURE_X_DIMENSION})).SetValue(width);
    defaults.GetDimensionFeature(Under(mediaSize, {FEATURE_Y_DIMENSION})).SetValue(length);
}

void EffectiveColRequiredFeatureCapabilitiesHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps)
        return;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        // Paths within an effective collection are this handler's own output and are skipped, so
        // it does not feed itself. The flag is read from the capabilities, so a change that leaves
        // the feature not required does nothing, and no flag is withdrawn.
        if (!path || ContextContains(*path, FEATURE_KDRV_EFFECTIVE_COL) || !caps->IsFeatureRequired(*path, true))
            return;
        // Strips the feature and then the media collection: X / media-col / media-type gives X,
        // and a job-level path gives the empty context.
        const FeatureIdWithContext x = Owner(Owner(*path));
        const FeatureIdWithContext effective = Under(x, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL});
        const int feature = Leaf(*path);
        // The type needs only its flag carried over; no default value is chosen for it.
        if (feature == FEATURE_MEDIA_TYPE) {
            caps->AddListOfFeaturesRequiredCapability(effective, Feat(FEATURE_MEDIA_TYPE), true);
            return;
        }
        if (feature != FEATURE_KDRV_MEDIA_SIZE_OPTION)
            return;
        // Only a context that ends in the wrap cover collection gets the larger size; the job and
        // other contexts get the letter or A4 one.
        const bool wrapCover = Leaf(x) == FEATURE_WRAP_COVER_COL;
        OperatingSystem os;
        const bool english = os.UseEnglishPaperSizes();
        const ValueId size = Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, wrapCover ? (english ? u"ledger" : u"iso-a3")
                                                                           : (english ? u"na-letter" : u"iso-a4"));
        // The defaults need the page-size lookup and the integrator. Without either, or when the
        // size has no entry, they are left out, but the required flags below are still set.
        if (m_pApplication && m_pIntegrator) {
            const PageSize entry = m_pApplication->GetPageSizeForValue(size);
            if (entry.HasEntry()) {
                ListOfFeaturesRef defaults = m_pIntegrator->GetSupplementalDefaultSettings();
                // The defaults may keep a feature under a different path; a null result means the
                // path is used as it stands.
                const std::unique_ptr<FeatureIdWithContext> own = defaults.GetAppropriateFeatureForDefaults(*path);
                SetDefaultSize(defaults, own ? *own : *path, size, entry.GetWidth(), entry.GetLength());
                // The effective collection of the same context X (the job's own
                // for a job-level X), so that a cover's default never lands in
                // the job's effective collection.
                FeatureIdWithContext base;
                if (!x.IsFeatJob()) {
                    // This maps the context, not the size option path as above, because the
                    // effective path is built anew from it. For a cover without a mapping, the
                    // target is cover / effective-col / media-col / size option.
                    const std::unique_ptr<FeatureIdWithContext> own = defaults.GetAppropriateFeatureForDefaults(x);
                    base = own ? *own : x;
                }
                // Uses the same entry as the first call, so the media collection and its effective
                // counterpart get the same default option and dimensions.
                SetDefaultSize(defaults,
                               Under(base, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                               size, entry.GetWidth(), entry.GetLength());
            }
        }
        // The media size is marked required together with its option, though only the option's
        // change was reported. Any defaults have been written by this point.
        caps->AddListOfFeaturesRequiredCapability(
            effective, std::vector<FeatureId>{Feat(FEATURE_KDRV_MEDIA_SIZE_OPTION), Feat(FEATURE_MEDIA_SIZE)}, true);
    });
}
