#include "modellib/datamodel/handlers/FeatureContextTracker.h"

#include <algorithm>
#include <memory>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;

namespace {

bool IsWildcardFeature(const FeatureId& feature) { return feature.GetFeatureEnum() == FEATURE_ANY; }

FeatureIdWithContext Zeroed(const FeatureIdWithContext& path)
{
    FeatureIdWithContext out;
    path.GetCopyWithZeroedListOfValueItemIds(out);
    return out;
}

// One attribute on the way down a walk of a settings store. Its setting id
// is made when first asked for (from its parent's, as the store names its
// children), so that a walk that looks only for capabilities makes the ids
// of the capabilities and of their ancestors, not of every value and item.
struct WalkStep {
    WalkStep(const Settings& store, const WalkStep* parent, const AttributeId* attribute)
        : settings(store), up(parent), id(attribute)
    {
    }

    const Settings& settings;
    const WalkStep* up;
    const AttributeId* id;
    mutable std::unique_ptr<SettingIdWithContext> made;
    mutable bool tried = false;

    // Null where the store names no child (nothing below it is named either).
    const SettingIdWithContext* Id() const
    {
        if (!tried) {
            tried = true;
            if (!up) {
                made = std::make_unique<FeatureIdWithContext>();
            } else if (const SettingIdWithContext* parent = up->Id()) {
                made = settings.CreateChildSettingId(*parent, *id, false);
            }
        }
        return made.get();
    }
};

// Hands every stored capability below the list, of the one feature or of
// all (only null), to found, with its setting id: the ids that collecting
// every setting id of the store would give for capabilities, one per
// stored capability. A capability is handed over once everything below it
// is walked, so that found may take its id.
template <class Found>
void WalkCapabilities(const WalkStep& step, const ListValue& list, const FeatureId* only, Found& found)
{
    auto visit = [&](const Attribute* attribute) {
        if (!attribute)
            return;
        const AttributeId& id = attribute->GetAttributeId();
        const AttributeValue* value = attribute->GetValuePtr();
        const bool capability = id.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID;
        const bool nested = value && value->IsList();
        // Most attributes walked are plain values (the items of option
        // lists and the like): nothing is made for them.
        if (!capability && !nested)
            return;
        const WalkStep child{step.settings, &step, &id};
        const bool wanted =
            capability && (!only || static_cast<const CapabilityId&>(id).GetFeatureEnum() == only->GetFeatureEnum()) &&
            child.Id();
        if (nested)
            WalkCapabilities(child, static_cast<const ListValue&>(*value), only, found);
        if (wanted)
            found(child.made);
    };
    // The two kinds of list the store holds are read in their own order
    // (the order their iterators give) without an iterator made on the heap.
    switch (list.GetAttributeValueType()) {
    case AttributeValueKinds::AVTE_LISTOFVALUES:
        for (const auto& item : static_cast<const ListOfValues&>(list).GetItems())
            visit(item.get());
        return;
    case AttributeValueKinds::AVTE_LISTOFATTRIBUTES:
        for (const auto& entry : static_cast<const ListOfAttributes&>(list).GetTable())
            visit(entry.second.get());
        return;
    default:
        break;
    }
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it))
        visit(list.GetAttributeAtIterator(*it));
}

// The path of a stored capability of the feature whose setting id is `id`:
// the capability's context with the feature in the capability's place.
FeatureIdWithContext CapabilityPath(const SettingIdWithContext& id, int32_t leafFeature)
{
    FeatureIdWithContext path;
    const uint32_t n = id.GetNumberOfEntries();
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const AttributeId& entry = id.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            path.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(entry));
        else if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            path.PushFeature(static_cast<const FeatureId&>(entry));
        else
            path.PushFeature(FeatureId(static_cast<const SettingId&>(entry).GetFeatureEnum()));
    }
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(leafFeature)));
    return path;
}

}  // namespace

FeatureContextTracker::FeatureContextTracker(FeatureChangeObserverManager& featureChangeObserverManager)
    : m_rFeatureChangeObserverManager(featureChangeObserverManager)
{
    (void)m_rFeatureChangeObserverManager;
}

FeatureContextTracker::~FeatureContextTracker() = default;

void FeatureContextTracker::BindCapabilities(const Settings* capabilitySettings,
                                             const ICapabilitiesIntegrator* capabilities) noexcept
{
    m_pCapabilitySettings = capabilitySettings;
    m_pCapabilities = capabilities;
    m_oHeldAllContexts.clear();
}

CKString FeatureContextTracker::GetDumpDisplayString(bool) const { return CKString(u"FeatureContextTracker"); }

void FeatureContextTracker::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
    // Every context: never withdrawn.
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                        FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                                        FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
                                        OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FeatureContextTracker::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    m_pCapabilities = &integratorInterfaces.GetCapabilitiesIntegrator();
    m_oHeldAllContexts.clear();
}

void FeatureContextTracker::UpdateCurrentSettings(FeatureServices& featureServices)
{
    m_pFeatureServices = &featureServices;
    m_oHeldAllContexts.clear();
}

// ---------------------------------------------------------------------------
// Notifications.
// ---------------------------------------------------------------------------
void FeatureContextTracker::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    // What the contexts were may change with any of these.
    m_oHeldAllContexts.clear();
    std::vector<FeatureIdWithContext> refresh;
    for (const SharedPtr<Notification>& item : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get());
        if (!change)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (instance == SETTINGS_CAPABILITIES) {
            if (change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED ||
                setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
                continue;
            ProcessSupportedFeaturesChanged(FeatureIdWithContext(setting), refresh);
        } else if (instance == SETTINGS_CURRENT) {
            if (setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
                refresh.push_back(FeatureIdWithContext(setting));
        }
    }
    for (const FeatureIdWithContext& path : refresh)
        RefreshConcreteContexts(path);
}

void FeatureContextTracker::ProcessSupportedFeaturesChanged(const FeatureIdWithContext& path,
                                                            std::vector<FeatureIdWithContext>& refresh)
{
    // The context: the path itself or its nearest context-parent ancestor.
    // The job level (the empty path) is a context of its own.
    FeatureIdWithContext g(path);
    while (!g.IsFeatJob() && !g.GetFeatureId().IsContextParentFeature())
        g = *g.GetContext();

    if (m_oContexts.find(g) == m_oContexts.end()) {
        if (!g.IsFeatJob() && g.GetFeatureId().GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES) {
            // A list of collections: its concrete contexts are its items.
            if (g.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
                SettingIdWithContext::ItemIdPtr item;
                g = FeatureIdWithContext(*g.GetWithoutLeafListOfValuesItemId(item));
            }
            if (m_pObserverInterfaces)
                m_pObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), g,
                                                        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                        OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
            m_oContexts.emplace(g, PathSet());
            refresh.push_back(g);
        } else {
            m_oContexts.emplace(g, PathSet{g});
        }
    }
    if (!m_pCapabilities)
        return;
    const SharedFeatureIdIndexedSets supported = m_pCapabilities->GetSupportedFeatures(g, true);
    for (auto& [feature, contexts] : m_oSupportedContextsByFeature) {
        if (supported.IsFeatureIdInAnySet(FeatureId(static_cast<tagFeatureEnum>(feature))))
            contexts.insert(g);
        else
            contexts.erase(g);
    }
}

void FeatureContextTracker::RefreshConcreteContexts(const FeatureIdWithContext& path)
{
    if (!m_pFeatureServices)
        return;
    const FeatureIdWithContext z = Zeroed(path);
    auto found = m_oContexts.find(z);
    if (found == m_oContexts.end())
        return;
    const FeatureIdWithContext key = found->first;
    for (auto it = found; it != m_oContexts.end() && it->first.StartsWith(key); ++it) {
        const FeatureIdWithContext& k = it->first;
        PathSet& concrete = it->second;
        // Lists nested in list items keep what they have.
        if (k.GetNumberOfListOfValuesOfListOfAttributes() >= 2)
            continue;
        FeatureIdWithContext list;
        FeatureIdWithContext inside;
        SettingIdWithContext::ItemIdPtr item;
        k.SplitAtListOfValuesOfListOfAttributes(0, list, inside, item);
        if (list.IsFeatJob())
            continue;
        const size_t n = m_pFeatureServices->GetListOfValues(list).GetNumItems();
        for (size_t i = concrete.size(); i < n; ++i) {
            FeatureIdWithContext one(list);
            one.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(i)));
            one.PushSettingIdWithContext(inside);
            concrete.insert(one);
        }
        if (concrete.size() > n) {
            auto from = concrete.begin();
            std::advance(from, static_cast<std::ptrdiff_t>(n));
            concrete.erase(from, concrete.end());
        }
    }
}

// ---------------------------------------------------------------------------
// Questions.
// ---------------------------------------------------------------------------
const FeatureContextTracker::PathSet& FeatureContextTracker::SupportedSetOf(const FeatureId& feature)
{
    const int key = feature.GetFeatureEnum();
    auto found = m_oSupportedContextsByFeature.find(key);
    if (found != m_oSupportedContextsByFeature.end())
        return found->second;
    PathSet& contexts = m_oSupportedContextsByFeature[key];
    // Asked once per feature for every context, most of which no state of
    // the feature lives in: these answers stay out of the capabilities'
    // cache of supported answers (a state asks for its own path itself); the
    // contexts' own support is taken from it and kept there.
    if (m_pCapabilities)
        for (const auto& entry : m_oContexts) {
            const FeatureIdWithContext& r = entry.first;
            if (!r.Contains(feature) && m_pCapabilities->IsFeatureSupportedInParent(r, feature, false, true))
                contexts.insert(r);
        }
    return contexts;
}

void FeatureContextTracker::GetSupportedContextsOf(const FeatureId& feature,
                                                   std::vector<FeatureIdWithContext>& contexts)
{
    contexts.clear();
    if (IsWildcardFeature(feature)) {
        for (const auto& entry : m_oContexts)
            contexts.push_back(entry.first);
        return;
    }
    for (const FeatureIdWithContext& r : SupportedSetOf(feature))
        contexts.push_back(Zeroed(r));
}

void FeatureContextTracker::GetConcreteContextsOf(const FeatureId& feature,
                                                  std::vector<FeatureIdWithContext>& contexts)
{
    contexts.clear();
    if (IsWildcardFeature(feature)) {
        for (const auto& entry : m_oContexts)
            contexts.insert(contexts.end(), entry.second.begin(), entry.second.end());
        return;
    }
    for (const FeatureIdWithContext& r : SupportedSetOf(feature)) {
        auto found = m_oContexts.find(r);
        if (found != m_oContexts.end())
            contexts.insert(contexts.end(), found->second.begin(), found->second.end());
    }
}

void FeatureContextTracker::GetAllContextsForFeature(const FeatureId& feature,
                                                     std::vector<FeatureIdWithContext>& contexts)
{
    if (m_bHoldCapabilityPaths) {
        auto held = m_oHeldAllContexts.find(feature.GetFeatureEnum());
        if (held != m_oHeldAllContexts.end()) {
            contexts = held->second;
            return;
        }
    }
    GetConcreteContextsOf(feature, contexts);
    if (!IsWildcardFeature(feature)) {
        for (FeatureIdWithContext& context : contexts)
            context.PushFeature(feature);
        CollectCapabilityPaths(feature, contexts);
        SortUnique(contexts);
    }
    if (m_bHoldCapabilityPaths)
        m_oHeldAllContexts[feature.GetFeatureEnum()] = contexts;
}

void FeatureContextTracker::GetAllSupportedContextsForFeature(const FeatureId& feature,
                                                              std::vector<FeatureIdWithContext>& contexts)
{
    GetSupportedContextsOf(feature, contexts);
    if (IsWildcardFeature(feature))
        return;
    for (FeatureIdWithContext& context : contexts)
        context.PushFeature(feature);
    std::vector<FeatureIdWithContext> stored;
    CollectCapabilityPaths(feature, stored);
    if (m_pCapabilities)
        for (const FeatureIdWithContext& path : stored)
            if (m_pCapabilities->IsSupported(path, true, true))
                contexts.push_back(path);
    SortUnique(contexts);
}

void FeatureContextTracker::HoldCapabilityPaths(bool hold)
{
    m_bHoldCapabilityPaths = hold;
    m_bHeldPathsRead = false;
    m_aHeldCapabilityIds.clear();
    m_oHeldAllContexts.clear();
}

void FeatureContextTracker::CollectCapabilityPaths(const FeatureId& feature,
                                                   std::vector<FeatureIdWithContext>& paths) const
{
    if (!m_pCapabilitySettings || !m_pCapabilities)
        return;
    // Every stored capability of every feature, or of the one asked for,
    // handed to add with its feature and setting id. The answers are sorted
    // and made unique by every caller: the order in which the store is
    // walked, and a path that two stored capabilities give alike, do not show.
    auto read = [this](const FeatureId* only, auto add) {
        auto found = [&](std::unique_ptr<SettingIdWithContext>& made) {
            const SettingIdWithContext& id = *made;
            const uint32_t n = id.GetNumberOfEntries();
            if (n == 0)
                return;
            const AttributeId& leaf = id.GetEntry(n - 1);
            if (leaf.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID)
                return;
            const int32_t leafFeature = static_cast<const CapabilityId&>(leaf).GetFeatureEnum();
            if (only && leafFeature != only->GetFeatureEnum())
                return;
            add(leafFeature, made);
        };
        const WalkStep root{*m_pCapabilitySettings, nullptr, nullptr};
        WalkCapabilities(root, m_pCapabilitySettings->GetRootListOfAttributes(), only, found);
    };
    if (m_bHoldCapabilityPaths) {
        // The ids are kept, in order of their feature, and only the paths
        // of the features asked for are made of them.
        if (!m_bHeldPathsRead) {
            read(nullptr, [this](int32_t f, std::unique_ptr<SettingIdWithContext>& id) {
                m_aHeldCapabilityIds.emplace_back(f, std::move(id));
            });
            std::sort(m_aHeldCapabilityIds.begin(), m_aHeldCapabilityIds.end(),
                      [](const HeldCapabilityId& a, const HeldCapabilityId& b) { return a.first < b.first; });
            m_bHeldPathsRead = true;
        }
        const int32_t wanted = feature.GetFeatureEnum();
        auto it = std::lower_bound(m_aHeldCapabilityIds.begin(), m_aHeldCapabilityIds.end(), wanted,
                                   [](const HeldCapabilityId& a, int32_t f) { return a.first < f; });
        for (; it != m_aHeldCapabilityIds.end() && it->first == wanted; ++it)
            paths.push_back(CapabilityPath(*it->second, it->first));
    } else {
        read(&feature, [&paths](int32_t f, const std::unique_ptr<SettingIdWithContext>& id) {
            paths.push_back(CapabilityPath(*id, f));
        });
    }
    // A feature of the job level's own list, without a capability of its own.
    if (m_pCapabilities->IsFeatureInSupportedFeatures(FeatureIdWithContext(), feature, true))
        paths.push_back(FeatureIdWithContext(feature));
}

void FeatureContextTracker::SortUnique(std::vector<FeatureIdWithContext>& paths)
{
    std::sort(paths.begin(), paths.end(),
              [](const FeatureIdWithContext& a, const FeatureIdWithContext& b) { return a.LessThan(b); });
    paths.erase(std::unique(paths.begin(), paths.end(),
                            [](const FeatureIdWithContext& a, const FeatureIdWithContext& b) { return a.IsEqual(b); }),
                paths.end());
}
