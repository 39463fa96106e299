#pragma once
// What the media coherence handlers share: the handler shape (a data
// source and an observer that keeps the model's references), feature paths
// by number, the context and media-path relevance tests, the ordered set of
// changed paths and the walk over a notification bundle.
//
// THREADING: the thread that owns the data model, inside notification
// delivery or the manager's population phases.

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <typeinfo>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

namespace coherence {

using namespace DataModelIds;

// The changed paths of one delivery, each held once, in the keys' order.
using PathSet = std::set<FeatureIdWithContext, SettingIdWithContextLessThanComparator>;

inline FeatureId Feat(int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

// The path of the features, outer first (the job root for none); feature 1
// at the head is the wildcard that matches the path under any context.
inline FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(Feat(f));
    return path;
}
inline FeatureIdWithContext Under(const FeatureIdWithContext& base, std::initializer_list<int> features)
{
    FeatureIdWithContext path(base);
    for (int f : features)
        path.PushFeature(Feat(f));
    return path;
}
// The position of the path's own setting among its entries (-1 for none).
inline int32_t LeafIndex(const FeatureIdWithContext& path)
{
    const SettingIdWithContext::ComparisonKeyVector& keys = path.GetComparisonKeys();
    int32_t leaf = static_cast<int32_t>(keys.size()) - 1;
    while (leaf >= 0 && !SettingIdWithContext::IsSettingKey(keys[leaf]))
        --leaf;
    return leaf;
}
// The path less its last feature (the job root for a top-level feature).
inline FeatureIdWithContext Owner(const FeatureIdWithContext& path)
{
    if (path.IsFeatJob())
        return path;
    // A single feature has no context to copy.
    if (path.GetNumberOfEntries() == 1)
        return FeatureIdWithContext();
    return path.GetContextValue();
}
// The setting's own feature (2, the job root, for the root itself), read
// from the path's entries.
inline int Leaf(const FeatureIdWithContext& path)
{
    const int32_t leaf = LeafIndex(path);
    if (leaf < 0)
        return FEATURE_JOB_LEVEL;
    const uint64_t key = path.GetComparisonKeys()[leaf];
    if (!SettingIdWithContext::IsFeatureKey(key))
        return FEATURE_JOB_LEVEL;
    return static_cast<int>(SettingIdWithContext::FeatureOfKey(key));
}
// The feature stands among the context features in front of the path's own
// feature.
inline bool ContextContains(const FeatureIdWithContext& path, int feature)
{
    if (path.GetNumberOfEntries() <= 1)
        return false;
    const int32_t leaf = LeafIndex(path);
    // No context: the path's owner is the job root.
    if (leaf <= 0)
        return false;
    // The job root is contained in every context.
    if (feature == FEATURE_JOB_LEVEL)
        return true;
    const uint64_t wanted = SettingIdWithContext::FeatureKey(static_cast<tagFeatureEnum>(feature));
    const SettingIdWithContext::ComparisonKeyVector& keys = path.GetComparisonKeys();
    for (int32_t i = 0; i < leaf; ++i)
        if (keys[i] == wanted)
            return true;
    return false;
}

inline ValueId Val(int feature, const char16_t* name) { return ValueId(Feat(feature), CKString(name)); }
// Values of the vocabulary's own that the size handlers compare with on
// every change, looked up by name once: their numbers are the same on every
// thread.
inline const ValueId& MixedSizesValue()
{
    static const ValueId value = Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"Mixed_Sizes");
    return value;
}
inline const ValueId& AutoScaleValue()
{
    static const ValueId value = Val(FEATURE_KDRV_FIT_FORCE_TO_PAGE, u"auto-scale");
    return value;
}
inline bool Is(const ValueId& value, int feature, const char16_t* name)
{
    return value == Val(feature, name);
}
inline bool IsUnspecified(const ValueId& value)
{
    return value.GetValueEnum() == VALUE_UNSPECIFIED || value.GetValueEnum() == VALUE_ANY;
}

// The media paths a size or media handler looks at: nothing under the
// media database, and under the effective collection only its size and
// type features and the collection itself.
inline bool IsMediaPathRelevant(const FeatureIdWithContext& path)
{
    if (path.IsFeatJob())
        return false;
    if (ContextContains(path, FEATURE_MEDIA_COL_DATABASE))
        return false;
    if (ContextContains(path, FEATURE_KDRV_EFFECTIVE_COL)) {
        switch (Leaf(path)) {
        case FEATURE_MEDIA_SIZE:
        case FEATURE_KDRV_MEDIA_SIZE_OPTION:
        case FEATURE_X_DIMENSION:
        case FEATURE_Y_DIMENSION:
        case FEATURE_MEDIA_TYPE:
        case FEATURE_MEDIA_COL: return true;
        default: return false;
        }
    }
    return true;
}

// dynamic_cast with the exact class tried first (a type compare, the
// usual case of the notifications and keys walked per change).
template <class T, class U>
const T* ExactOrDynamicCast(const U* p)
{
    if (p && typeid(*p) == typeid(T))
        return static_cast<const T*>(p);
    return dynamic_cast<const T*>(p);
}

// Calls the function for every feature change of a bundle (or of a single
// change), in bundle order, with its path when the key names a feature.
// fn is called as fn(const FeatureChangeNotification&, const FeatureIdWithContext*).
template <class Fn>
void ForEachChange(const INotification& notification, Fn&& fn)
{
    auto one = [&fn](const FeatureChangeNotification& change) {
        const SettingIdWithContext& key = change.GetSettingIdWithContext();
        if (key.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !key.IsFeatJob()) {
            // A feature key is handed on as it is; another kind of key with
            // feature entries is read through a copy.
            if (const auto* feature = ExactOrDynamicCast<FeatureIdWithContext>(&key)) {
                fn(change, feature);
                return;
            }
            const FeatureIdWithContext path(key);
            fn(change, &path);
        } else {
            fn(change, nullptr);
        }
    };
    if (const auto* bundle = ExactOrDynamicCast<NotificationBundle>(&notification)) {
        for (const SharedPtr<Notification>& item : bundle->GetNotificationSet())
            if (const auto* change = ExactOrDynamicCast<FeatureChangeNotification>(item.get()))
                one(*change);
        return;
    }
    if (const auto* change = ExactOrDynamicCast<FeatureChangeNotification>(&notification))
        one(*change);
}

// The common shape of the handlers: the observer and data-source parts,
// the feature services kept by UpdateCurrentSettings and the integrator
// interfaces kept by IntegrateSourceData.
class CoherenceHandler : public DataSource, public IObserver {
public:
    ~CoherenceHandler() override = default;
    CoherenceHandler(const CoherenceHandler&) = delete;
    CoherenceHandler& operator=(const CoherenceHandler&) = delete;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        m_pIntegrator = &integrator;
        m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
    }
    void UpdateCurrentSettings(FeatureServices& services) override { m_pFeatureServices = &services; }

protected:
    CoherenceHandler() = default;

    // The capabilities kept at integration (null before).
    ICapabilitiesIntegrator* Capabilities() const { return m_pCapabilities; }
    // The support test of the capabilities, both flags true. A feature
    // directly below the job root is looked up in the root's features.
    bool Supported(const FeatureIdWithContext& path) const
    {
        ICapabilitiesIntegrator* caps = Capabilities();
        if (!caps || path.IsFeatJob())
            return caps != nullptr;
        const FeatureIdWithContext owner = Owner(path);
        if (owner.IsFeatJob())
            return caps->IsFeatureSupportedInParent(FeatureIdWithContext(), path.GetFeatureId(), true, true);
        return caps->IsSupported(path, true, true);
    }

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};

}  // namespace coherence
