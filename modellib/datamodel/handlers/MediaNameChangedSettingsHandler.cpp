// Media name, media collection and media key of one context kept in step.

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "modellib/datamodel/ListFeatureRefs.h"

using namespace coherence;

namespace {

// The context whose media description a changed path belongs to: the
// media key sits one level deeper, inside the media collection.
FeatureIdWithContext GroupContext(const FeatureIdWithContext& path)
{
    const FeatureIdWithContext owner = Owner(path);
    if (Leaf(path) == FEATURE_MEDIA_KEY && Leaf(owner) == FEATURE_MEDIA_COL)
        return Owner(owner);
    return owner;
}

// The value written as a specified value; no value makes the setting
// unspecified.
void Assign(const OptionFeatureRef& target, const ValueId& value)
{
    if (IsUnspecified(value))
        target.SetIsSpecified(false, false);
    else
        target.SetValue(value, true, false);
}

// A feature reference made by its maker on first use.
template <class Ref, class Make>
class FirstUse {
public:
    explicit FirstUse(Make make) : m_make(std::move(make)) {}
    const Ref& operator()()
    {
        if (!m_ref)
            m_ref.emplace(m_make());
        return *m_ref;
    }

private:
    Make m_make;
    std::optional<Ref> m_ref;
};
template <class Make>
FirstUse<std::invoke_result_t<Make>, Make> OnFirstUse(Make make)
{
    return FirstUse<std::invoke_result_t<Make>, Make>(std::move(make));
}

bool IsSpecifiedCollection(FeatureServices& services, const FeatureIdWithContext& collection)
{
    if (collection.IsFeatJob())
        return true;
    return services.GetListOfFeatures(collection).IsSpecified();
}

}  // namespace

std::shared_ptr<MediaNameChangedSettingsHandler> CreateMediaNameChangedSettingsHandler()
{
    return std::make_shared<MediaNameChangedSettingsHandler>();
}

void MediaNameChangedSettingsHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    for (const FeatureIdWithContext& path :
         {Path({FEATURE_ANY, FEATURE_MEDIA_COL}), Path({FEATURE_ANY, FEATURE_MEDIA}),
          Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}),
          Path({FEATURE_ANY, FEATURE_KDRV_USE_MEDIA_BY_NAME}),
          Path({FEATURE_ANY, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME})})
        observers.RegisterObserver(*this, current, path, changed, OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaNameChangedSettingsHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (!m_pFeatureServices)
        return;
    PathSet changed;
    // The support answer of the group last asked about: the changes of one
    // group usually arrive together, and the first group's answer still
    // holds when the pass starts (nothing is written before it).
    std::optional<FeatureIdWithContext> askedGroup;
    bool askedSupported = false;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path || !IsMediaPathRelevant(*path))
            return;
        switch (Leaf(*path)) {
        case FEATURE_MEDIA:
        case FEATURE_MEDIA_KEY:
        case FEATURE_MEDIA_COL:
        case FEATURE_KDRV_USE_MEDIA_BY_NAME:
        case FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME: break;
        default: return;
        }
        FeatureIdWithContext group = GroupContext(*path);
        if (!askedGroup || !askedGroup->IsEqual(group)) {
            askedSupported =
                m_pFeatureServices->IsFeatureSupported(Under(group, {FEATURE_KDRV_USE_MEDIA_BY_NAME}), true);
            askedGroup.emplace(std::move(group));
        }
        if (askedSupported)
            changed.insert(*path);
    });
    if (changed.empty())
        return;
    // The answer is the first group's when the last group asked about is it.
    const bool known = askedGroup && askedGroup->IsEqual(GroupContext(*changed.begin()));
    if (changed.size() == 1 && Leaf(*changed.begin()) == FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME && known) {
        NameOnlyPass(*changed.begin(), askedSupported);
        return;
    }
    WorkPass(changed, known ? &askedSupported : nullptr);
}

// A pass over the name of one group alone (the usual echo of this handler's
// own name write): the pass's name branch without its set-up. A name the
// target already holds as a specified value is not written again.
void MediaNameChangedSettingsHandler::NameOnlyPass(const FeatureIdWithContext& pathN, bool byNameSupported)
{
    FeatureServices& services = *m_pFeatureServices;
    m_bMediaSupported = Supported(Path({FEATURE_MEDIA}));
    const FeatureIdWithContext o = GroupContext(pathN);
    if (!m_bMediaSupported || !IsSpecifiedCollection(services, o))
        return;
    bool b = false;
    if (byNameSupported)
        services.GetBooleanFeature(Under(o, {FEATURE_KDRV_USE_MEDIA_BY_NAME})).GetValue(b);
    const OptionFeatureRef target =
        services.GetOptionFeature(b ? Under(o, {FEATURE_MEDIA}) : Under(o, {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}));
    const ValueId value = services.GetOptionFeature(pathN).GetValue();
    if (!IsUnspecified(value) && target.GetValue() == value)
        return;
    ScopedMassSet massSet(services);
    Assign(target, value);
    massSet.End();
}

void MediaNameChangedSettingsHandler::WorkPass(PathSet& changed, const bool* firstGroupByNameSupported)
{
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    m_bMediaSupported = Supported(Path({FEATURE_MEDIA}));
    while (!changed.empty()) {
        const FeatureIdWithContext first = *changed.begin();
        const FeatureIdWithContext o = GroupContext(first);
        const FeatureIdWithContext pathC = Under(o, {FEATURE_MEDIA_COL});
        const FeatureIdWithContext pathM = Under(o, {FEATURE_MEDIA});
        const FeatureIdWithContext pathK = Under(o, {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY});
        const FeatureIdWithContext pathU = Under(o, {FEATURE_KDRV_USE_MEDIA_BY_NAME});
        const FeatureIdWithContext pathN = Under(o, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME});
        const bool c = changed.count(pathC) != 0, m = changed.count(pathM) != 0, k = changed.count(pathK) != 0,
                   n = changed.count(pathN) != 0;
        bool u = changed.count(pathU) != 0;
        // Whatever happens to the group, its paths are done with.
        for (const FeatureIdWithContext* p : {&first, &pathC, &pathM, &pathK, &pathU, &pathN})
            changed.erase(*p);

        if (!IsSpecifiedCollection(services, o))
            continue;
        // The references are made when a branch first needs them.
        auto byName = OnFirstUse([&] { return services.GetBooleanFeature(pathU); });
        auto mc = OnFirstUse([&] { return services.GetListOfFeatures(pathC); });
        auto emc = OnFirstUse(
            [&] { return services.GetListOfFeatures(Under(o, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL})); });
        auto media = OnFirstUse([&] { return services.GetOptionFeature(pathM); });
        auto key = OnFirstUse([&] { return services.GetOptionFeature(pathK); });
        auto name = OnFirstUse([&] { return services.GetOptionFeature(pathN); });
        const bool byNameSupported =
            firstGroupByNameSupported ? *firstGroupByNameSupported : services.IsFeatureSupported(pathU, true);
        firstGroupByNameSupported = nullptr;
        if (byNameSupported) {
            // The collection's state matters only to a change of the media,
            // the collection or the key.
            bool s = (m || c || k) && mc().IsSpecified();
            // What this pass already made unspecified is not written again:
            // the second write would find nothing to change.
            bool collectionsCleared = false, mediaCleared = false;
            // The media's value as read by the media branch, while nothing
            // has written the media since.
            std::optional<ValueId> mediaValue;
            if (m) {
                mediaValue = media().GetValue();
                if (!IsUnspecified(*mediaValue) && s) {
                    byName().SetValue(true);
                    mc().SetIsSpecified(false, false);
                    emc().SetIsSpecified(false, false);
                    s = false;
                    collectionsCleared = true;
                }
                u = true;
            }
            if (c) {
                if (s) {
                    byName().SetValue(false);
                    media().SetIsSpecified(false, false);
                    mediaCleared = true;
                    mediaValue.reset();
                }
                u = true;
            }
            bool b = false;
            byName().GetValue(b);
            if (u) {
                if (b) {
                    if (!collectionsCleared) {
                        mc().SetIsSpecified(false, false);
                        emc().SetIsSpecified(false, false);
                    }
                    // A value read back is a specified one: the media
                    // already stands specified and is not written again.
                    const ValueId value = mediaValue ? *mediaValue : media().GetValue();
                    if (m_bMediaSupported)
                        Assign(name(), value);
                } else {
                    if (!mediaCleared)
                        media().SetIsSpecified(false, false);
                    mc().SetIsSpecified(true, false);
                    emc().SetIsSpecified(true, false);
                    if (m_bMediaSupported)
                        Assign(name(), key().GetValue());
                }
            }
            if (m_bMediaSupported) {
                if (k && s)
                    Assign(name(), key().GetValue());
                if (n)
                    Assign(b ? media() : key(), name().GetValue());
            }
        } else if (m_bMediaSupported) {
            if (k)
                Assign(name(), key().GetValue());
            else if (n)
                Assign(key(), name().GetValue());
        }
    }
    massSet.End();
}
