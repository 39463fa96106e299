/*
 * Finds the contexts of a feature by scanning the stored capability keys and rewriting each
 * matching key so that the feature stands where the capability stood. The root context comes from
 * those keys or from the integrator's supported features. The supported query runs the same scan
 * and then drops what the integrator rejects, so both share one order and one duplicate rule.
 * BindCapabilities has to come first, because unbound queries give an empty vector.
 */
#include "modellib/datamodel/manager/FeatureContextTracker.h"

#include <algorithm>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"

FeatureContextTracker::FeatureContextTracker(FeatureChangeObserverManager& featureChangeObserverManager)
    : m_rFeatureChangeObserverManager(featureChangeObserverManager)
{
    (void)m_rFeatureChangeObserverManager;
}

FeatureContextTracker::~FeatureContextTracker() = default;

void FeatureContextTracker::BindCapabilities(const Settings* capabilitySettings,
                                             const ICapabilitiesIntegrator* capabilities) noexcept
{
    // Both pointers are borrowed, so what they point to must stay alive until the next binding or
    // the last query.
    m_pCapabilitySettings = capabilitySettings;
    m_pCapabilities = capabilities;
}

void FeatureContextTracker::GetAllContextsForFeature(const FeatureId& feature,
                                                     std::vector<FeatureIdWithContext>& contexts) const
{
    contexts.clear();
    if (!m_pCapabilitySettings || !m_pCapabilities)
        return;
    const FeatureIdWithContext root(feature);
    SetOfSettingIds ids;
    m_pCapabilitySettings->CollectSettingIds(FeatureIdWithContext(), m_pCapabilitySettings->GetRootListOfAttributes(),
                                             ids);
    auto add = [&contexts](const FeatureIdWithContext& context) {
        // Two capabilities of one feature in the same context rewrite to the same key, which is
        // kept once.
        if (std::find(contexts.begin(), contexts.end(), context) == contexts.end())
            contexts.push_back(context);
    };
    for (const SharedPtr<SettingIdWithContext>& id : ids) {
        // An empty key has no leaf, and n - 1 would wrap around to 4294967295.
        const uint32_t n = id->GetNumberOfEntries();
        if (n == 0)
            continue;
        const AttributeId& leaf = id->GetEntry(n - 1);
        // The type is tested before the cast, which is valid only for a capability leaf.
        if (leaf.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID ||
            static_cast<const CapabilityId&>(leaf).GetFeatureEnum() != feature.GetFeatureEnum())
            continue;
        // The capability's context with the feature in the capability's place.
        FeatureIdWithContext context;
        // Copies every entry but the leaf: with n = 3, entries 0 and 1 are copied and the feature
        // becomes the third. With n = 1 nothing is copied, which yields the root context.
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const AttributeId& entry = id->GetEntry(i);
            if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                context.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(entry));
            else if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
                context.PushFeature(static_cast<const FeatureId&>(entry));
            else
                context.PushFeature(FeatureId(static_cast<const SettingId&>(entry).GetFeatureEnum()));
        }
        context.PushFeature(feature);
        add(context);
    }
    if (std::find(contexts.begin(), contexts.end(), root) == contexts.end()) {
        const SharedFeatureIdIndexedSets rootFeatures =
            m_pCapabilities->GetSupportedFeatures(FeatureIdWithContext(), true);
        if (rootFeatures.IsFeatureIdInAnySet(feature))
            contexts.insert(contexts.begin(), root);
    }
    // Sorting comes last because the root was put in front without regard to key order.
    std::sort(contexts.begin(), contexts.end(),
              [](const FeatureIdWithContext& a, const FeatureIdWithContext& b) { return a.LessThan(b); });
}

void FeatureContextTracker::GetAllSupportedContextsForFeature(const FeatureId& feature,
                                                              std::vector<FeatureIdWithContext>& contexts) const
{
    GetAllContextsForFeature(feature, contexts);
    if (!m_pCapabilities)
        return;
    // The remaining contexts keep their relative order, so no second sort is needed.
    contexts.erase(std::remove_if(contexts.begin(), contexts.end(),
                                  [this](const FeatureIdWithContext& context) {
                                      return !m_pCapabilities->IsSupported(context, true, true);
                                  }),
                   contexts.end());
}
