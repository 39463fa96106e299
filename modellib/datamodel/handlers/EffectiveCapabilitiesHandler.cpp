// The effective collection made supported wherever a media collection is.

#include "modellib/datamodel/handlers/EffectiveCapabilitiesHandler.h"

#include <vector>

#include "modellib/datamodel/handlers/MediaNameCapabilitiesHandler.h"

using namespace coherence;

namespace {

// The context of the media collection the change names; the job root
// for a job-level feature other than "media" and "media-col".
FeatureIdWithContext MediaColContextOf(const FeatureChangeNotification& change, const FeatureIdWithContext& path)
{
    // A job-level media type, for example, has the job as its owner and gives the empty context,
    // to which the caller appends the media collection. The two media features are excluded here
    // and, like deeper paths, have their context worked out by the shared helper.
    const int leaf = Leaf(path);
    if (leaf != FEATURE_MEDIA && leaf != FEATURE_MEDIA_COL && Owner(path).IsFeatJob())
        return FeatureIdWithContext();
    return MediaNameCapabilitiesHandler::GetMediaColContextFromNotification(&change);
}

}  // namespace

std::shared_ptr<EffectiveCapabilitiesHandler> CreateEffectiveCapabilitiesHandler()
{
    return std::make_shared<EffectiveCapabilitiesHandler>();
}

void EffectiveCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    // The leading wildcard matches these features in different contexts. The size option and the
    // type are watched as well as the collection, so that one becoming supported later still
    // reaches the effective collection.
    for (int feature : {FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_TYPE})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({FEATURE_ANY, feature}),
                                   FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                   OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

// Each capability is added only after a check that it is lacking, so handling the same context
// again, for instance once for the collection and once for its type, adds nothing twice. Keep that
// check with any new addition.
void EffectiveCapabilitiesHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps)
        return;
    // A return inside the lambda ends the handling of one change only; the remaining changes are
    // still visited.
    ForEachChange(notification, [&](const FeatureChangeNotification& change, const FeatureIdWithContext* path) {
        if (!path)
            return;
        const FeatureIdWithContext x = MediaColContextOf(change, *path);
        // The effective and application collections are this handler's own
        // output: never extended again, whether the path names them or the
        // context features their capabilities are kept under.
        if (!x.IsFeatJob() &&
            (x.Contains(Feat(FEATURE_KDRV_EFFECTIVE_COL)) || x.Contains(Feat(FEATURE_KDRV_APPLICATION_COL)) ||
             x.Contains(Feat(FEATURE_KDRV_EFFECTIVE_COL_CONTEXT)) ||
             x.Contains(Feat(FEATURE_KDRV_APPLICATION_COL_CONTEXT))))
            return;
        const FeatureIdWithContext m = Under(x, {FEATURE_MEDIA_COL});
        // Either the collection or its media type is enough. A size option change in a context
        // with neither creates no effective collection.
        if (!Supported(m) && !Supported(Under(m, {FEATURE_MEDIA_TYPE})))
            return;
        // Support is built from the outside in: the effective collection in the context, the media
        // collection in it, then the size and type features, and last the dimensions.
        const FeatureIdWithContext e = Under(x, {FEATURE_KDRV_EFFECTIVE_COL});
        if (!Supported(e))
            caps->AddListOfFeaturesSupportedCapability(x, Feat(FEATURE_KDRV_EFFECTIVE_COL), true);
        if (!caps->IsFeatureSupportedInParent(e, Feat(FEATURE_MEDIA_COL), true, true))
            caps->AddListOfFeaturesSupportedCapability(e, Feat(FEATURE_MEDIA_COL), true);
        const FeatureIdWithContext em = Under(e, {FEATURE_MEDIA_COL});
        const SharedFeatureIdIndexedSets inEffective = caps->GetSupportedFeatures(em, false);
        const SharedFeatureIdIndexedSets inMedia = caps->GetSupportedFeatures(m, false);
        std::vector<FeatureId> add;
        // Media size alone decides for all three size features; the option and the units are not
        // looked up in the source collection. If the source has size and type and the effective
        // collection has only size, the list becomes option, units and type.
        if (inMedia.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_SIZE)))
            for (int f : {FEATURE_MEDIA_SIZE, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_KDRV_MEDIA_SIZE_UNITS})
                if (!inEffective.IsFeatureIdInAnySet(Feat(f)))
                    add.push_back(Feat(f));
        if (inMedia.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_TYPE)) &&
            !inEffective.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_TYPE)))
            add.push_back(Feat(FEATURE_MEDIA_TYPE));
        if (!add.empty())
            caps->AddListOfFeaturesSupportedCapability(em, add, true);
        const FeatureIdWithContext es = Under(em, {FEATURE_MEDIA_SIZE});
        // Checked apart from the list above, so a media size that was already supported still gets
        // a dimension it lacks. With only the x dimension present, just the y dimension is added.
        const SharedFeatureIdIndexedSets inSize = caps->GetSupportedFeatures(es, false);
        std::vector<FeatureId> dims;
        for (int f : {FEATURE_X_DIMENSION, FEATURE_Y_DIMENSION})
            if (!inSize.IsFeatureIdInAnySet(Feat(f)))
                dims.push_back(Feat(f));
        if (!dims.empty())
            caps->AddListOfFeaturesSupportedCapability(es, dims, true);
    });
}
