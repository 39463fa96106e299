#pragma once
// ConstraintEngineMkIIHost: the constraint engine's window on one data model.
//
// The engine and its per-feature states never touch the model directly:
// current values, defaults, capabilities, feature policies, observer
// registrations and mass sets all go through this host, which answers every
// question through the model's feature services at the moment it is asked
// (nothing is cached here).
//
// It is also an observer of its own model. Armed (after SetConstraintEngine
// and again after each cycle) it is registered for value changes of every
// current setting at priority 0 and for its private notifier feature
// ("kdrv-priv-mkii-notifier", 2221) at 26021. The first value change of a
// cycle disarms it and asks for 26009; at 26005 the changes of a bundle
// become scheduled per-feature states; each constraint priority that a
// state was scheduled at is called back through a change of the notifier
// and runs its constraints; 26009 ends the user's own changes (first-cycle
// flag cleared); 26021 opens the next cycle and re-arms. Events clear the
// states' previous values (21006, 21011, 21122, 21123) or re-key the states
// of list items (21065 deleted, 21066 reordered).
//
// Ownership: the engine owns its host (SharedPtr); the host refers to the
// engine through the non-owning pointer that the engine hands over while it
// initialises. The data model outlives both, but its observer managers must
// not keep calling a dead host: the host withdraws every registration it
// made when it is destroyed.
//
// THREADING: the thread that owns the data model; nothing here locks.

#include <cstdint>
#include <set>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/PooledAllocation.h"

class CapabilitiesManager;
class DataModelManager;
class FeatureChangeObserverManager;
class Settings;

class ConstraintEngineMkIIHost : public IConstraintEngineMkIIHost, public IObserver {
public:
    // Root kinds of GetContextRootFeature: the job and the named-paper
    // editor are kind 0, covers, exception pages and inserts kind 1.
    enum RootKindEnum : int { E_ROOT_KIND_JOB = 0, E_ROOT_KIND_SPECIAL_PAGE = 1 };

    // The model's feature services (the data-model manager, whose parts the
    // host reads) and its feature-change observer manager (the one the
    // model's mass sets pause), both outliving the host.
    ConstraintEngineMkIIHost(DataModelManager& services, FeatureChangeObserverManager& featureChanges);
    // Withdraws every registration still held.
    ~ConstraintEngineMkIIHost() override;

    // ---- IConstraintEngineMkIIHost ---------------------------------------------
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& feature) override;
    bool IsNonStatusFeature(const FeatureId& feature) override;
    bool IsFeatureConstrainable(const FeatureIdWithContext& feature) override;
    bool IsFeatureSupported(const FeatureIdWithContext& feature) override;
    bool IsFeatureRequired(const FeatureIdWithContext& feature) override;
    bool GetCapabilitiesStamp(CapabilitiesStamp& stamp) override;
    bool IsFeatureUserDefinable(const FeatureIdWithContext& feature) override;
    bool IsFeatureFixed(const FeatureIdWithContext& feature) override;
    bool IsFeatureStateOnly(const FeatureIdWithContext& feature) override;
    bool IsFeatureImmutable(const FeatureIdWithContext& feature) override;
    bool IsCurrentValueSpecified(const SettingIdWithContext& setting) override;
    uint32_t GetNumberOfCurrentListItems(const SettingIdWithContext& setting) override;
    SharedPtr<AttributeValue> GetCurrentValue(const SettingIdWithContext& setting) override;
    SharedPtr<AttributeValue> GetDefaultValue(const FeatureIdWithContext& feature) override;
    SharedPtr<AttributeValue> GetUnspecifiedDefaultAsSpecified(const FeatureIdWithContext& feature) override;
    void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) override;
    std::vector<ValueId> GetSupportedOptions(const FeatureIdWithContext& feature) override;
    void GetIntegerRanges(const SettingIdWithContext& setting, std::vector<RangeOfInteger>& ranges) override;
    void GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower, Dimension& upper) override;
    std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr() override;
    void SetCurrentValue(const SettingIdWithContext& setting, const AttributeValue& value,
                         uint32_t constraintNumber) override;
    void SetCurrentValueSpecified(const SettingIdWithContext& setting, bool specified, uint32_t constraintNumber,
                                  bool notify) override;
    void SetCurrentOptions(const SettingIdWithContext& setting, const std::vector<ValueId>& options, bool replace,
                           uint32_t constraintNumber) override;
    void SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& engine) override;

    // Which constraint wrote which setting (by the feature's unique name), in
    // the order written, for telling the user the rule that acted; kept until
    // ClearConstraintWrites, at most kMaxConstraintWrites.
    struct ConstraintWrite {
        CKString feature;
        uint32_t constraint = 0;
    };
    static constexpr size_t kMaxConstraintWrites = 4096;
    const std::vector<ConstraintWrite>& GetConstraintWrites() const noexcept { return m_aWrites; }
    void ClearConstraintWrites() noexcept { m_aWrites.clear(); }
    SharedPtr<FeatureInfo> GetFeatureInfoOutsideSpecialPage(const SettingIdWithContext& setting) override;
    void RegisterFeatureInfoForChanges(FeatureInfo& state) override;
    void RequestNotificationAtPriority(unsigned priority, bool registerFirst) override;
    void PostFeatureChange(const SharedPtr<SettingIdWithContext>& setting, const FeatureChangeId& change) override;
    void RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                      const std::vector<RangeOfInteger>& ranges) override;
    void RemoveOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& options) override;
    void RemoveFeature(const FeatureIdWithContext& feature) override;
    void AddToParentsRequiredFeatures(const SettingIdWithContext& setting) override;
    void AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                     const Dimension& upper) override;
    void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) override;
    // The fixed list of PriorityFeatureList, numbered by the engine.
    void ProvidePriorityFeatures(ConstraintEngineMkII& engine) override;
    // Room in the feature-change registry for as many subjects as the last
    // specialisation on this thread added to its model's.
    void BeginSpecialisation() override;
    void EndSpecialisation() override;
    // The setting placed under the nearest context root enclosing `from`
    // (with takeFirst, the first candidate; otherwise the first supported
    // one); a setting given from the root (feature 2 outermost) stays as it
    // is. movedOutward tells that the result lies outside from's own root.
    void FindSettingInEnclosingContext(std::unique_ptr<FeatureIdWithContext>& result,
                                       const SettingIdWithContext& from, const FeatureIdWithContext& setting,
                                       bool& movedOutward, bool takeFirst) override;
    bool CheckFeatureRequired(const FeatureIdWithContext& feature) override;
    bool CheckFeatureFixed(const FeatureIdWithContext& feature) override;
    bool CheckFeatureImmutable(const FeatureIdWithContext& feature) override;
    // The nearest enclosing context root of the setting (2 when none).
    DataModelIds::tagFeatureEnum GetContextRootFeature(const SettingIdWithContext& setting, int& rootKind) override;
    // The setting's levels below its own context root, placed under newRoot.
    void RebaseSetting(std::unique_ptr<SettingIdWithContext>& result, const SettingIdWithContext& newRoot,
                       const FeatureIdWithContext& setting) override;
    // Final: the runs of constraints may hold the mass set open from run
    // to run (GetRunMassSetChanges), which only these two make safe.
    void BeginMassSet() final;
    void EndMassSet() final;

    // ---- IObserver --------------------------------------------------------------
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;

    // The root kind of a feature: 0 for 2 and 597, 1 for 197-200, -1 for
    // every other feature (no context root).
    static int GetRootKindOfFeature(DataModelIds::tagFeatureEnum feature) noexcept;
    // What the host observes of a state's setting inside a list of
    // collections: the setting without the item id of its leaf, each item
    // id and each one that a list of values lacks before a further entry
    // as the wildcard feature, and the leaf's item id after it again.
    static void GetListMemberObservationKey(const SettingIdWithContext& setting, FeatureIdWithContext& out);
    // The observations held (for diagnostics and tests).
    size_t GetNumberOfRegistrations() const noexcept { return m_registrations.size() + m_stateObservationCount; }
    bool IsArmed() const;

private:
    void NoteConstraintWrite(const SettingIdWithContext& setting, uint32_t constraint);
    std::vector<ConstraintWrite> m_aWrites;
    // One observation: a feature change (instance, setting, change id) or,
    // with event set, an event; at a priority.
    struct Registration {
        int32_t event = 0;
        int32_t instance = 0;
        FeatureIdWithContext setting;
        int32_t change = 0;
        unsigned priority = 0;
    };
    // Registrations are told apart by all their fields (the setting entry
    // for entry); a model makes thousands, so they are kept by hash.
    struct RegistrationHash {
        size_t operator()(const Registration& r) const noexcept;
    };
    struct RegistrationEqual {
        bool operator()(const Registration& a, const Registration& b) const noexcept;
    };

    CapabilitiesManager& Caps() const;
    Settings& Current() const;
    void Register(DataModelIds::SettingsEnum instance, const SettingIdWithContext& setting,
                  DataModelIds::FeatureChangeEnum change, unsigned priority);
    void Unregister(DataModelIds::SettingsEnum instance, const SettingIdWithContext& setting,
                    DataModelIds::FeatureChangeEnum change, unsigned priority);
    void RegisterEvent(DataModelIds::EventEnum event, unsigned priority);
    void Arm();
    // Sends the notifier's state change, the call to the host at every
    // priority it waits at; while a cache-dirty bundle is processed, only
    // notes that one is owed (see ProcessCacheDirtyBundle).
    void PostNotifier();
    void ProcessCacheDirtyBundle(const INotification& notification);
    bool m_bHoldNotifierPosts = false;
    bool m_bNotifierPostOwed = false;
    void ProcessEventNotification(const INotification& notification);
    void ProcessNotifierBundle(const INotification& notification, unsigned priority);
    // The levels of the setting from the leaf outward, up to a context root
    // (toRoot) or up to the wildcard feature.
    struct Level {
        FeatureId feature;
        bool hasItem = false;
        ListOfValuesItemId item;
    };
    static std::vector<Level> CollectChain(const FeatureIdWithContext& setting, bool toRoot);
    static std::unique_ptr<FeatureIdWithContext> Append(const SettingIdWithContext& base,
                                                        const std::vector<Level>& chain);

    DataModelManager& m_rServices;
    CapabilitiesManager& m_rCapabilities;
    FeatureChangeObserverManager& m_rFeatureChanges;
    std::unordered_set<Registration, RegistrationHash, RegistrationEqual, PooledAllocator<Registration>> m_registrations;
    // The observations of a per-feature state outside lists (its current
    // value and seven capability changes, kStateObservations), kept once
    // per setting with the number of them made (all, unless a registration
    // failed). No other registration has these changes at that priority.
    // The key is the one copy of the setting that the registrations share
    // (nothing changes it); it is found by the setting's value.
    struct SettingHash {
        using is_transparent = void;
        size_t operator()(const SettingIdWithContext& key) const noexcept
        {
            return (static_cast<size_t>(key.GetNumberOfEntries()) << 32) ^ key.GetSettingIdWithContextChecksum();
        }
        size_t operator()(const SharedPtr<SettingIdWithContext>& key) const noexcept { return (*this)(*key); }
    };
    struct SettingEqual {
        using is_transparent = void;
        static const SettingIdWithContext& Of(const SettingIdWithContext& key) noexcept { return key; }
        static const SettingIdWithContext& Of(const SharedPtr<SettingIdWithContext>& key) noexcept { return *key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept
        {
            return Of(a).IsEqual(Of(b));
        }
    };
    std::unordered_map<SharedPtr<SettingIdWithContext>, unsigned, SettingHash, SettingEqual,
                       PooledAllocator<std::pair<const SharedPtr<SettingIdWithContext>, unsigned>>>
        m_stateObservations;
    // The ref of this host that every state observation shares (made with
    // the first of them).
    SharedPtr<ObserverRef> m_stateObservationRef;
    size_t m_stateObservationCount = 0;
    // The feature-change subjects registered when the specialisation began.
    size_t m_uSubjectsBeforeSpecialisation = 0;
    void RegisterStateObservations(const FeatureIdWithContext& setting);
};
