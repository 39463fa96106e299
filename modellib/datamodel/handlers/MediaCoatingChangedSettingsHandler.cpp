// Coating features of one media collection kept in step.

#include "modellib/datamodel/handlers/MediaCoatingChangedSettingsHandler.h"

#include <vector>

#include "modellib/datamodel/CapabilityViews.h"

using namespace coherence;

namespace {

constexpr int kCoatingFeatures[] = {FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_KDRV_MEDIA_COATING,
                                    FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING};

FeatureIdWithContext Registration(int feature) { return Path({FEATURE_ANY, FEATURE_MEDIA_COL, feature}); }

void Assign(const OptionFeatureRef& target, const ValueId& value)
{
    if (IsUnspecified(value))
        target.SetIsSpecified(false, false);
    else
        target.SetValue(value, true, false);
}

}  // namespace

std::shared_ptr<MediaCoatingChangedSettingsHandler> CreateMediaCoatingChangedSettingsHandler()
{
    return std::make_shared<MediaCoatingChangedSettingsHandler>();
}

void MediaCoatingChangedSettingsHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    for (int feature : kCoatingFeatures)
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Registration(feature),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaCoatingChangedSettingsHandler::UpdateCurrentSettings(FeatureServices& services)
{
    m_pFeatureServices = &services;
    std::vector<FeatureIdWithContext> contexts;
    services.GetAllContextsForFeature(Feat(FEATURE_MEDIA_TYPE), contexts);
    if (contexts.empty())
        return;
    const std::unique_ptr<OptionCapability> capability =
        services.GetOptionFeature(contexts.front()).GetOptionCapabilities();
    if (capability) {
        for (const char16_t* name :
             {u"cardstock-lightweight-glossy", u"cardstock-lightweight-glossy-reloaded", u"cardstock-glossy",
              u"cardstock-glossy-reloaded", u"cardstock-heavyweight-glossy", u"cardstock-heavyweight-glossy-reloaded"})
            if (capability->ValueIsSupported(Val(FEATURE_MEDIA_TYPE, name)))
                return;
    }
    services.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Registration(FEATURE_MEDIA_FRONT_COATING),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaCoatingChangedSettingsHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (!m_pFeatureServices)
        return;
    PathSet changed;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path || !IsMediaPathRelevant(*path))
            return;
        for (int feature : kCoatingFeatures)
            if (Leaf(*path) == feature) {
                changed.insert(*path);
                return;
            }
    });
    if (!changed.empty())
        WorkPass(changed);
}

void MediaCoatingChangedSettingsHandler::WorkPass(PathSet& changed)
{
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    while (!changed.empty()) {
        const FeatureIdWithContext first = *changed.begin();
        const FeatureIdWithContext o = Owner(first);
        const FeatureIdWithContext pathS = Under(o, {FEATURE_KDRV_MEDIA_SIDES_COATED});
        const FeatureIdWithContext pathT = Under(o, {FEATURE_KDRV_MEDIA_COATING});
        const FeatureIdWithContext pathF = Under(o, {FEATURE_MEDIA_FRONT_COATING});
        const FeatureIdWithContext pathR = Under(o, {FEATURE_MEDIA_BACK_COATING});
        const bool s = changed.count(pathS) != 0, t = changed.count(pathT) != 0, f = changed.count(pathF) != 0,
                   r = changed.count(pathR) != 0;
        for (const FeatureIdWithContext* p : {&first, &pathS, &pathT, &pathF, &pathR})
            changed.erase(*p);

        const OptionFeatureRef sides = services.GetOptionFeature(pathS);
        const OptionFeatureRef coating = services.GetOptionFeature(pathT);
        const OptionFeatureRef front = services.GetOptionFeature(pathF);
        const OptionFeatureRef back = services.GetOptionFeature(pathR);
        if (IsUnspecified(coating.GetValue())) {
            if (!(services.IsFeatureSupported(pathS, true) && services.IsFeatureSupported(pathT, true) &&
                  services.IsFeatureSupported(pathF, true) && services.IsFeatureSupported(pathR, true)))
                continue;
            coating.SetValue(Val(FEATURE_KDRV_MEDIA_COATING, u"glossy"), true, false);
        }
        const ValueId none = Val(FEATURE_MEDIA_BACK_COATING, u"none");
        if (s) {
            const ValueId v = sides.GetValue();
            if (IsUnspecified(v)) {
                front.SetIsSpecified(false, false);
                back.SetIsSpecified(false, false);
            } else if (Is(v, FEATURE_KDRV_MEDIA_SIDES_COATED, u"uncoated")) {
                front.SetValue(Val(FEATURE_MEDIA_FRONT_COATING, u"none"), true, false);
                back.SetValue(none, true, false);
            } else if (Is(v, FEATURE_KDRV_MEDIA_SIDES_COATED, u"one-sided")) {
                Assign(front, coating.GetValue());
                back.SetValue(none, true, false);
            } else if (Is(v, FEATURE_KDRV_MEDIA_SIDES_COATED, u"two-sided")) {
                Assign(front, coating.GetValue());
                Assign(back, coating.GetValue());
            }
        } else if (t) {
            const ValueId v = sides.GetValue();
            const bool two = Is(v, FEATURE_KDRV_MEDIA_SIDES_COATED, u"two-sided");
            if (two || Is(v, FEATURE_KDRV_MEDIA_SIDES_COATED, u"one-sided")) {
                Assign(front, coating.GetValue());
                if (two)
                    Assign(back, coating.GetValue());
            }
        } else if (f || r) {
            const ValueId v = front.GetValue();
            if (IsUnspecified(v)) {
                sides.SetIsSpecified(false, false);
            } else if (Is(v, FEATURE_MEDIA_FRONT_COATING, u"none")) {
                sides.SetValue(Val(FEATURE_KDRV_MEDIA_SIDES_COATED, u"uncoated"), true, false);
            } else {
                const bool backNone = back.GetValue() == none;
                sides.SetValue(Val(FEATURE_KDRV_MEDIA_SIDES_COATED, backNone ? u"one-sided" : u"two-sided"), true,
                               false);
                coating.SetValue(v, true, false);
            }
        }
    }
    massSet.End();
}
