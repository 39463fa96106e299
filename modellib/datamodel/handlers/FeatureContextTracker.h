#pragma once
// FeatureContextTracker: knows in which contexts each feature of a data
// model occurs, and in which of them it is supported. An observer and a data
// source of the model (it integrates nothing of its own).
//
// A context is a feature path whose leaf is a context-parent feature (a
// collection, or a list of collections whose items carry their own
// settings). The tracker learns the contexts from the capabilities'
// supported-features notifications (22010, every context) and keeps, per
// context in its generic form, the concrete contexts that exist now: one per
// item of a list of collections in the current settings, followed through
// every value change of that list once the current settings are handed over.
// For every feature asked about it keeps the generic contexts in which the
// feature is supported, kept current by the same notifications.
//
// The answers give the feature's own paths (context + feature), the form
// the model's handlers and the capabilities' aliases consume; they also hold
// every path where a capability of the feature is stored, so that questions
// asked during integration, before the capability notifications are
// delivered, are answered in full. Asked about the wildcard feature, the
// tracker lists the contexts themselves.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureChangeObserverManager;
class ICapabilitiesIntegrator;
class Settings;

class FeatureContextTracker : public IObserver, public DataSource {
public:
    explicit FeatureContextTracker(FeatureChangeObserverManager& featureChangeObserverManager);
    ~FeatureContextTracker() override;

    // The capabilities to read (the manager binds them when it creates its
    // capabilities manager); unbound, only the learnt contexts are known.
    void BindCapabilities(const Settings* capabilitySettings, const ICapabilitiesIntegrator* capabilities) noexcept;

    // ---- IObserver ----
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetDumpDisplayString(bool verbose) const override;
    void Dump(bool) const override {}

    // ---- DataSource ----
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }

    // Fill (after emptying) the vector, in key order, without duplicates:
    // every path of the feature in a concrete context where it is supported
    // (and wherever a capability of it is stored).
    void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts);
    // The same over the generic contexts (list items zeroed), each
    // supported.
    void GetAllSupportedContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts);

    // The learnt state, as contexts (not feature paths): the generic contexts
    // where the feature is supported, and their concrete contexts. The
    // wildcard feature lists every generic, or every concrete, context.
    void GetSupportedContextsOf(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts);
    void GetConcreteContextsOf(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts);

    // While held, the paths where capabilities are stored are read from the
    // capabilities once, for every feature at a time, and kept: for a span
    // in which the capabilities do not change (the constraint engine's
    // initialisation asks for every feature of every rule). Releasing forgets
    // them. While held, GetAllContextsForFeature also keeps each feature's
    // answer until a notification, a new binding or the release.
    void HoldCapabilityPaths(bool hold);

private:
    struct PathLess {
        bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const { return a.LessThan(b); }
    };
    using PathSet = std::set<FeatureIdWithContext, PathLess>;

    const PathSet& SupportedSetOf(const FeatureId& feature);
    void ProcessSupportedFeaturesChanged(const FeatureIdWithContext& path, std::vector<FeatureIdWithContext>& refresh);
    void RefreshConcreteContexts(const FeatureIdWithContext& path);
    // The paths of the feature where a capability of it is stored.
    void CollectCapabilityPaths(const FeatureId& feature, std::vector<FeatureIdWithContext>& paths) const;
    static void SortUnique(std::vector<FeatureIdWithContext>& paths);

    FeatureChangeObserverManager& m_rFeatureChangeObserverManager;
    std::map<int, PathSet> m_oSupportedContextsByFeature;
    std::map<FeatureIdWithContext, PathSet, PathLess> m_oContexts;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    const ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    const Settings* m_pCapabilitySettings = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    bool m_bHoldCapabilityPaths = false;
    mutable bool m_bHeldPathsRead = false;
    // While held: the setting id of every stored capability with its
    // feature, in order of the feature (read once).
    using HeldCapabilityId = std::pair<int32_t, std::unique_ptr<SettingIdWithContext>>;
    mutable std::vector<HeldCapabilityId> m_aHeldCapabilityIds;
    std::map<int, std::vector<FeatureIdWithContext>> m_oHeldAllContexts;
};
