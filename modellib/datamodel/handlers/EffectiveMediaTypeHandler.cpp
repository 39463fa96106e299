// Media-type values derived from other media capabilities, and the
// media-type options and defaults of the effective collection.

#include "modellib/datamodel/handlers/EffectiveMediaTypeHandler.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/ListFeatureRefs.h"

#include "modellib/datamodel/handlers/MediaNameCapabilitiesHandler.h"

using namespace coherence;

namespace {

// The context of the media collection the change names; the job root
// for a job-level feature other than "media" and "media-col".
FeatureIdWithContext MediaColContextOf(const FeatureChangeNotification& change, const FeatureIdWithContext& path)
{
    const int leaf = Leaf(path);
    if (leaf != FEATURE_MEDIA && leaf != FEATURE_MEDIA_COL && Owner(path).IsFeatJob())
        return FeatureIdWithContext();
    return MediaNameCapabilitiesHandler::GetMediaColContextFromNotification(&change);
}

}  // namespace

std::shared_ptr<EffectiveMediaTypeHandler> CreateEffectiveMediaTypeHandler()
{
    return std::make_shared<EffectiveMediaTypeHandler>();
}

void EffectiveMediaTypeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    const FeatureChangeId supported(FEAT_CHANGE_SUPPORTED_CHANGED), value(FEAT_CHANGE_VALUE_CHANGED);
    const SettingsInstanceId capabilities(SETTINGS_CAPABILITIES);
    observers.RegisterObserver(*this, capabilities, Path({FEATURE_ANY, FEATURE_MEDIA_COL}), supported,
                               OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    observers.RegisterObserver(*this, capabilities, Path({FEATURE_ANY, FEATURE_MEDIA_TYPE}), supported,
                               OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                               Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), value,
                               OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
    observers.RegisterObserver(*this, capabilities, Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), value,
                               OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void EffectiveMediaTypeHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ICapabilitiesIntegrator* caps = Capabilities();
    if (!caps)
        return;
    ForEachChange(notification, [&](const FeatureChangeNotification& change, const FeatureIdWithContext* path) {
        if (!path)
            return;
        const SettingsEnum instance = change.GetSettingsInstanceId().GetSettingsEnum();
        const FeatureChangeEnum kind = change.GetFeatureChangeId().GetFeatureChangeEnum();
        if (instance == SETTINGS_CAPABILITIES && kind == FEAT_CHANGE_SUPPORTED_CHANGED) {
            const FeatureIdWithContext x = MediaColContextOf(change, *path);
            if (!x.IsFeatJob() &&
                (x.Contains(Feat(FEATURE_KDRV_EFFECTIVE_COL)) || x.Contains(Feat(FEATURE_KDRV_APPLICATION_COL))))
                return;
            const FeatureIdWithContext m = Under(x, {FEATURE_MEDIA_COL});
            const SharedFeatureIdIndexedSets s = caps->GetSupportedFeatures(m, true);
            if (!s.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_TYPE)))
                return;
            const FeatureIdWithContext type = Under(m, {FEATURE_MEDIA_TYPE});
            auto addBack = [&] {
                std::vector<ValueId> current;
                caps->GetOptions(type, current);
                if (!current.empty())
                    caps->AddOptionsCapability(type, current, true);
            };
            if (caps->IsFeatureUserDefinableInParent(type, true) &&
                s.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_ORDER_COUNT))) {
                addBack();
                caps->AddOptionsCapability(type, {Val(FEATURE_MEDIA_TYPE, u"kdrv-ordered-stock")}, true);
            }
            if (s.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_PRE_PRINTED))) {
                addBack();
                std::vector<ValueId> prePrinted;
                caps->GetOptions(Under(m, {FEATURE_MEDIA_PRE_PRINTED}), prePrinted);
                auto holds = [&](const char16_t* name) {
                    return std::find(prePrinted.begin(), prePrinted.end(), Val(FEATURE_MEDIA_PRE_PRINTED, name)) !=
                           prePrinted.end();
                };
                if (holds(u"pre-printed"))
                    caps->AddOptionsCapability(type, {Val(FEATURE_MEDIA_TYPE, u"stationery-pre-printed")}, true);
                if (holds(u"letter-head"))
                    caps->AddOptionsCapability(type, {Val(FEATURE_MEDIA_TYPE, u"stationery-letterhead")}, true);
            }
            if (s.IsFeatureIdInAnySet(Feat(FEATURE_MEDIA_RECYCLED)))
                caps->AddOptionsCapability(type, {Val(FEATURE_MEDIA_TYPE, u"stationery-recycled")}, true);
            return;
        }
        if (Leaf(*path) != FEATURE_MEDIA_TYPE)
            return;
        const FeatureIdWithContext x = Owner(Owner(*path));
        const FeatureIdWithContext effective =
            Under(x, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
        if (instance == SETTINGS_CAPABILITIES && kind == FEAT_CHANGE_VALUE_CHANGED) {
            if (ContextContains(*path, FEATURE_KDRV_EFFECTIVE_COL)) {
                std::vector<ValueId> options;
                caps->GetOptions(*path, options);
                const ValueId stationery2 = Val(FEATURE_MEDIA_TYPE, u"stationery2");
                if (std::find(options.begin(), options.end(), stationery2) != options.end())
                    caps->RemoveOptionsCapability(*path, {stationery2});
            } else {
                caps->CopyOptionCapabilities(*path, effective);
            }
        } else if (instance == SETTINGS_DEFAULT && m_pIntegrator && !ContextContains(*path, FEATURE_KDRV_EFFECTIVE_COL)) {
            ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
            const ValueId value = defaults.GetOptionFeature(*path).GetDefaultValue();
            if (!IsUnspecified(value))
                defaults.GetOptionFeature(effective).SetValue(value, true, false);
        }
    });
}
