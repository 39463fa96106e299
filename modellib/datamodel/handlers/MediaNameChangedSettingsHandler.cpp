// Media name, media collection and media key of one context kept in step.

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"

#include <typeinfo>
#include <utility>

#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelManager.h"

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

bool IsSpecifiedCollection(FeatureServices& services, const FeatureIdWithContext& collection)
{
    if (collection.IsFeatJob())
        return true;
    return services.GetListOfFeatures(collection).IsSpecified();
}

}  // namespace

MediaGroupRefs::MediaGroupRefs(FeatureServices& s, FeatureIdWithContext context)
    : services(s), o(std::move(context)), pathC(Under(o, {FEATURE_MEDIA_COL})), pathM(Under(o, {FEATURE_MEDIA})),
      pathK(Under(o, {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY})), pathU(Under(o, {FEATURE_KDRV_USE_MEDIA_BY_NAME})),
      pathN(Under(o, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}))
{
}

namespace {

// The reference in slot, made by make when first asked for.
template <class Ref, class Make>
const Ref& Made(std::optional<Ref>& slot, Make make)
{
    if (!slot)
        slot.emplace(make());
    return *slot;
}

}  // namespace

const BooleanFeatureRef& MediaGroupRefs::ByName()
{
    return Made(m_byName, [this] { return services.GetBooleanFeature(pathU); });
}
const ListOfFeaturesRef& MediaGroupRefs::Collection()
{
    return Made(m_collection, [this] { return services.GetListOfFeatures(pathC); });
}
const ListOfFeaturesRef& MediaGroupRefs::EffectiveCollection()
{
    return Made(m_effective,
                [this] { return services.GetListOfFeatures(Under(o, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL})); });
}
const OptionFeatureRef& MediaGroupRefs::Media()
{
    return Made(m_media, [this] { return services.GetOptionFeature(pathM); });
}
const OptionFeatureRef& MediaGroupRefs::Key()
{
    return Made(m_key, [this] { return services.GetOptionFeature(pathK); });
}
const OptionFeatureRef& MediaGroupRefs::Name()
{
    return Made(m_name, [this] { return services.GetOptionFeature(pathN); });
}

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
    // One change of the job's group (the user's media change, the echo of
    // this handler's own name write) goes to the group's pass without the
    // walk's set-up.
    if (m_pJobRefs) {
        const INotification* single = &notification;
        if (const auto* bundle = ExactOrDynamicCast<NotificationBundle>(&notification))
            single = bundle->GetNotificationSet().size() == 1 ? bundle->GetNotificationSet().begin()->get() : nullptr;
        const auto* change = single ? ExactOrDynamicCast<FeatureChangeNotification>(single) : nullptr;
        const SettingIdWithContext* key = change ? &change->GetSettingIdWithContext() : nullptr;
        if (key && key->GetAttributeIdType() == AttributeId::E_FEATURE_ID && typeid(*key) == typeid(FeatureIdWithContext)) {
            MediaGroupRefs& g = *m_pJobRefs;
            const bool n = key->IsEqual(g.pathN), m = !n && key->IsEqual(g.pathM),
                       c = !n && !m && key->IsEqual(g.pathC), k = !n && !m && !c && key->IsEqual(g.pathK),
                       u = !n && !m && !c && !k && key->IsEqual(g.pathU);
            if (n || m || c || k || u) {
                // A change the group's by-name switch is not supported for
                // starts no pass.
                if (!JobByNameSupported())
                    return;
                if (n) {
                    m_bMediaSupported = JobMediaSupported();
                    NameOnlyPassOf(g, true);
                    return;
                }
                ScopedMassSet massSet(*m_pFeatureServices);
                m_bMediaSupported = JobMediaSupported();
                GroupPass(g, c, m, k, false, u, true);
                massSet.End();
                return;
            }
        }
    }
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
            // The job group's by-name path is kept with its references.
            askedSupported = group.IsFeatJob() && m_pJobRefs
                                 ? JobByNameSupported()
                                 : m_pFeatureServices->IsFeatureSupported(
                                       Under(group, {FEATURE_KDRV_USE_MEDIA_BY_NAME}), true);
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
    m_bMediaSupported = JobMediaSupported();
    std::optional<MediaGroupRefs> local;
    NameOnlyPassOf(RefsOf(GroupContext(pathN), local), byNameSupported);
}

void MediaNameChangedSettingsHandler::NameOnlyPassOf(MediaGroupRefs& g, bool byNameSupported)
{
    FeatureServices& services = *m_pFeatureServices;
    if (!m_bMediaSupported || !IsSpecifiedCollection(services, g.o))
        return;
    bool b = false;
    if (byNameSupported)
        g.ByName().GetValue(b);
    const OptionFeatureRef& target = b ? g.Media() : g.Key();
    const ValueId value = g.Name().GetValue();
    if (!IsUnspecified(value) && target.GetValue() == value)
        return;
    ScopedMassSet massSet(services);
    Assign(target, value);
    massSet.End();
}

const FeatureIdWithContext& MediaNameChangedSettingsHandler::MediaPath()
{
    if (!m_pMediaPath)
        m_pMediaPath = std::make_unique<FeatureIdWithContext>(Path({FEATURE_MEDIA}));
    return *m_pMediaPath;
}

template <class Ask>
bool MediaNameChangedSettingsHandler::Kept(KeptSupport& kept, const ICapabilitiesIntegrator* caps,
                                           const FeatureIdWithContext& path, Ask ask)
{
    if (caps && kept.source == caps && kept.count == kept.manager->GetCapabilitiesChangeCount())
        return kept.answer;
    // Only answers the capabilities manager's change count covers are kept.
    const CapabilitiesManager* manager = CapabilitiesManager::CountingManagerFor(caps, path);
    if (!manager)
        return ask();
    const uint64_t count = manager->GetCapabilitiesChangeCount();
    const bool answer = ask();
    // An ask that changed the capabilities is asked again next time.
    if (manager->GetCapabilitiesChangeCount() == count)
        kept = KeptSupport{caps, manager, count, answer};
    else
        kept = KeptSupport{};
    return answer;
}

bool MediaNameChangedSettingsHandler::JobMediaSupported()
{
    const FeatureIdWithContext& path = MediaPath();
    return Kept(m_oMediaSupported, Capabilities(), path, [&] { return Supported(path); });
}

bool MediaNameChangedSettingsHandler::JobByNameSupported()
{
    const FeatureIdWithContext& path = m_pJobRefs->pathU;
    FeatureServices& services = *m_pFeatureServices;
    // The services answer with the model manager's capabilities.
    if (!m_bServicesCapsKnown) {
        auto* manager = dynamic_cast<DataModelManager*>(&services);
        m_pServicesCaps = manager ? &manager->GetCapabilitiesRef() : nullptr;
        m_bServicesCapsKnown = true;
    }
    return Kept(m_oJobByNameSupported, m_pServicesCaps, path, [&] { return services.IsFeatureSupported(path, true); });
}

MediaGroupRefs& MediaNameChangedSettingsHandler::RefsOf(FeatureIdWithContext o, std::optional<MediaGroupRefs>& local)
{
    if (!o.IsFeatJob())
        return local.emplace(*m_pFeatureServices, std::move(o));
    if (!m_pJobRefs)
        m_pJobRefs = std::make_unique<MediaGroupRefs>(*m_pFeatureServices, std::move(o));
    return *m_pJobRefs;
}

void MediaNameChangedSettingsHandler::UpdateCurrentSettings(FeatureServices& services)
{
    // Made again from these services (another model's services may sit at
    // the address of the last ones).
    m_pJobRefs.reset();
    m_oMediaSupported = KeptSupport{};
    m_oJobByNameSupported = KeptSupport{};
    m_bServicesCapsKnown = false;
    CoherenceHandler::UpdateCurrentSettings(services);
}

void MediaNameChangedSettingsHandler::WorkPass(PathSet& changed, const bool* firstGroupByNameSupported)
{
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    m_bMediaSupported = JobMediaSupported();
    while (!changed.empty()) {
        const FeatureIdWithContext first = *changed.begin();
        std::optional<MediaGroupRefs> local;
        MediaGroupRefs& g = RefsOf(GroupContext(first), local);
        const bool c = changed.count(g.pathC) != 0, m = changed.count(g.pathM) != 0, k = changed.count(g.pathK) != 0,
                   n = changed.count(g.pathN) != 0;
        bool u = changed.count(g.pathU) != 0;
        // Whatever happens to the group, its paths are done with.
        for (const FeatureIdWithContext* p : {&first, &g.pathC, &g.pathM, &g.pathK, &g.pathU, &g.pathN})
            changed.erase(*p);

        if (!IsSpecifiedCollection(services, g.o))
            continue;
        const bool byNameSupported = firstGroupByNameSupported ? *firstGroupByNameSupported
                                     : &g == m_pJobRefs.get()  ? JobByNameSupported()
                                                               : services.IsFeatureSupported(g.pathU, true);
        firstGroupByNameSupported = nullptr;
        GroupPass(g, c, m, k, n, u, byNameSupported);
    }
    massSet.End();
}

void MediaNameChangedSettingsHandler::GroupPass(MediaGroupRefs& g, bool c, bool m, bool k, bool n, bool u,
                                                bool byNameSupported)
{
    // The references are made when a branch first needs them.
    auto byName = [&g]() -> const BooleanFeatureRef& { return g.ByName(); };
    auto mc = [&g]() -> const ListOfFeaturesRef& { return g.Collection(); };
    auto emc = [&g]() -> const ListOfFeaturesRef& { return g.EffectiveCollection(); };
    auto media = [&g]() -> const OptionFeatureRef& { return g.Media(); };
    auto key = [&g]() -> const OptionFeatureRef& { return g.Key(); };
    auto name = [&g]() -> const OptionFeatureRef& { return g.Name(); };
    if (byNameSupported) {
        // The collection's state matters only to a change of the media,
        // the collection or the key. Its held state, while nothing has
        // written the collection since, spares a write that would find
        // the state asked for.
        int32_t collectionHeld = (m || c || k) ? mc().GetHeldSpecifiedState() : IFeatureRefSettings::E_ABSENT;
        bool s = collectionHeld == IFeatureRefSettings::E_SPECIFIED;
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
                collectionHeld = IFeatureRefSettings::E_ABSENT;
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
                    mc().SetIsSpecifiedUnlessHeld(false, collectionHeld);
                    emc().SetIsSpecifiedIfChanging(false);
                }
                // A value read back is a specified one: the media
                // already stands specified and is not written again.
                const ValueId value = mediaValue ? *mediaValue : media().GetValue();
                if (m_bMediaSupported)
                    Assign(name(), value);
            } else {
                if (!mediaCleared)
                    media().SetIsSpecified(false, false);
                mc().SetIsSpecifiedUnlessHeld(true, collectionHeld);
                emc().SetIsSpecifiedIfChanging(true);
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
