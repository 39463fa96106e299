#pragma once
// CapabilitiesManager: what the device and the product support, for one
// data model: the features under each context, the required and the
// user-definable ones, and the options, ranges, resolutions, lists of
// ranges, characters and yes/no capabilities of each feature. Data sources
// write through ICapabilitiesIntegrator; handles, translators, the
// validation, the engine host and the handlers read back.
//
// A capability that is not stored for the exact context asked about is
// inherited from a more general one (CapabilityContextWalker). With copying
// of inherited capabilities on, a capability found by inheritance is also
// stored at the context that asked.
//
// The object is also the model's FeaturePolicies (the required, read-only
// and job-ticket questions answered with the capabilities) and the
// IListOfFeaturesNotifier of its capabilities settings, through which every
// change of a feature list is reported (22007 supported, 22008 required,
// 22009 user-definable).
//
// Status features are answered by the status feature manager, which the
// data-model manager hands in once it exists (SetStatusFeatureManager);
// until then they read as absent.
//
// Features and values made at run time from device data are capped in
// count and name length (kMaxRunTimeNameLength, kMaxRunTimeFeatures,
// kMaxRunTimeValues, process-wide, as the vocabulary is): beyond the caps a
// name is skipped and reported through the debug facility.
//
// The media handler (GetMediaHandler, GetPageSizes) and the attribute-bytes
// translator over the capabilities join with the feature handlers and the
// translators.
//
// THREADING: the thread that owns the data model; nothing is locked but the
// process-wide counters of run-time names.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/IListOfFeaturesNotifier.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/SharedPtr.h"

class CapabilitiesHelper;
class DataModelFeatureServices;
class Settings;
class StatusFeatureManager;
class SupportedFeatureNotificationManager;

// The more general contexts of a context, in the order in which they are
// tried. Built from P, the setting parent of a capability (or the feature
// context itself for a default): its leaf, unless a context parent, is kept
// as L and pushed onto every candidate; P is cut back to its last context
// parent, and the subsets of its components are walked:
//   the whole list; without one component (the last first, never the
//   first); for five components the six three-component subsets {0,1,2},
//   {0,1,3}, {0,2,3}, {0,1,4}, {0,2,4}, {0,3,4}; the pairs {0,j}; {0}
//   alone (more than two); then the first component is dropped for good and
//   the walk starts again; last, L at the root.
// Each subset yields itself (not the very first, which is P) and, for each
// position from the last, the subset with that component replaced by its
// corresponding context feature (CPSS context features elsewhere replaced
// by their parent features). A context without any context parent has no
// candidates. Repeated candidates are given once.
class CapabilityContextWalker {
public:
    struct Candidate {
        FeatureIdWithContext context;
        // Made from the first, whole list of components.
        bool exact;
    };

    // keepLeaf: the leaf is kept aside even when it is a context parent
    // (the walk of a feature's defaults, which ends with the feature alone).
    explicit CapabilityContextWalker(const SettingIdWithContext& parent, bool keepLeaf = false);

    const std::vector<Candidate>& GetCandidates() const noexcept { return m_pRemembered ? *m_pRemembered : m_vCandidates; }
    // The component subsets in walk order (indexes into the working list
    // of each round, the round's list given by the number dropped before).
    struct Subset {
        uint32_t dropped;
        std::vector<uint32_t> indexes;
    };
    static std::vector<Subset> GetSubsetOrder(uint32_t components);

private:
    void Walk(const SettingIdWithContext& parent, bool keepLeaf);
    void AddCandidate(const FeatureIdWithContext& context, bool exact);

    std::vector<Candidate> m_vCandidates;
    // The thread's earlier walk from the same place, when it has one.
    std::shared_ptr<const std::vector<Candidate>> m_pRemembered;
};

class CapabilitiesManager : public ICapabilitiesIntegrator,
                            public FeaturePolicies,
                            public IListOfFeaturesNotifier,
                            public IObserver {
public:
    // Caps on names made at run time from device data.
    static constexpr uint32_t kMaxRunTimeNameLength = 255;
    static constexpr int32_t kMaxRunTimeFeatures = 2048;
    static constexpr int32_t kMaxRunTimeValues = 8192;

    CapabilitiesManager(DataModelFeatureServices& services, DataModelIds::DataModelModeEnum mode, bool readOnly,
                        FeatureChangeObserverManager& featureChangeManager, EventObserverManager& eventManager);
    // Withdraws the registrations made for alias targets.
    ~CapabilitiesManager() override;
    CapabilitiesManager(const CapabilitiesManager&) = delete;
    CapabilitiesManager& operator=(const CapabilitiesManager&) = delete;

    // ---- ICapabilitiesIntegrator -------------------------------------------------
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting,
                                                    bool includeStatusFeatures) const override;
    // The members of a list read without inheritance are held until the
    // capabilities change; status features are asked every time.
    bool IsFeatureInSupportedFeatures(const SettingIdWithContext& setting, const FeatureId& feature,
                                      bool includeStatusFeatures) const override;
    ListOfFeaturesSettingsReference GetUserDefinableFeatures(const FeatureIdWithContext& collection) const override;
    bool GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const override;
    bool GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower, Dimension& upper) const override;
    void GetResolutions(const FeatureIdWithContext& feature, std::vector<Resolution>& resolutions,
                        bool* found) const override;
    void GetListOfRanges(const FeatureIdWithContext& feature, std::vector<RangeOfInteger>& ranges,
                         bool* found) const override;
    bool GetOptions(const FeatureIdWithContext& feature, std::vector<ValueId>& values) const override;
    ListOfValuesSettingsReference GetOptions(const FeatureIdWithContext& feature, bool* found) const override;
    CKString GetSupportedCharacters(const FeatureIdWithContext& feature, bool* found) const override;
    bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(const FeatureIdWithContext& feature,
                                                                   bool* found) const override;
    void GetFeaturesWithCapabilities(std::vector<FeatureId>& features) const override;
    void GetAllSupportedContextsForFeature(const FeatureId& feature,
                                           std::vector<FeatureIdWithContext>& contexts) const override;
    bool IsFeatureRequired(const SettingIdWithContext& setting, bool flag) const override;
    bool IsFeatureUserDefinable(const FeatureIdWithContext& collection, const FeatureId& feature,
                                bool flag) const override;
    bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& feature, bool flag) const override;
    void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection, const FeatureId& feature,
                                              bool merge) override;
    bool AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection,
                                              const std::vector<FeatureId>& features, bool merge) override;
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection, const FeatureId& feature,
                                             bool merge) override;
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection,
                                             const std::vector<FeatureId>& features, bool merge) override;
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext& collection,
                                                                const FeatureId& feature, bool merge) override;
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext& collection,
                                                                const std::vector<FeatureId>& features,
                                                                bool merge) override;
    void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) override;
    void AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                     const Dimension& upper) override;
    void AddResolutionsCapability(const FeatureIdWithContext& feature, const std::vector<Resolution>& resolutions,
                                  bool merge) override;
    void AddListOfRangesCapability(const FeatureIdWithContext& feature, const std::vector<RangeOfInteger>& ranges,
                                   bool merge) override;
    void AddOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                              bool merge) override;
    void AddSupportedCharactersCapability(const FeatureIdWithContext& feature, const CKString& characters) override;
    void AddIsSupportedCapability(const FeatureIdWithContext& feature, bool supported) override;
    void RemoveOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values) override;
    void RemoveResolutionsCapability(const FeatureIdWithContext& feature,
                                     const std::vector<Resolution>& resolutions) override;
    void RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                      const std::vector<RangeOfInteger>& ranges) override;
    void RemoveFeatureCapability(const FeatureIdWithContext& feature) override;
    void AddCapabilitiesAlias(const FeatureIdWithContext& alias, const FeatureIdWithContext& target) override;
    void RemoveCapabilitiesAlias(const FeatureIdWithContext& alias) override;
    bool GetCapabilitiesAlias(const SettingIdWithContext& alias, FeatureIdWithContext& target) const override;
    void CopyListOfAttributesCapabilities(const FeatureIdWithContext& source,
                                          const FeatureIdWithContext& destination) override;
    void CopyOptionCapabilities(const FeatureIdWithContext& source, const FeatureIdWithContext& destination) override;
    void CopyRangeOfIntegerCapabilities(const FeatureIdWithContext& source,
                                        const FeatureIdWithContext& destination) override;
    void CopyRangeOfDimensionCapabilities(const FeatureIdWithContext& source,
                                          const FeatureIdWithContext& destination) override;
    void CopySupportedCharactersCapabilities(const FeatureIdWithContext& source,
                                             const FeatureIdWithContext& destination) override;
    void CopyIsSupportedCapabilities(const FeatureIdWithContext& source,
                                     const FeatureIdWithContext& destination) override;
    FeatureId GetOrCreateFeature(const CKString& name, AttributeValueKinds::AttributeValueEnum syntax,
                                 const CpssSyntax& cpssSyntax, DataModelIds::DataModelModeEnum mode,
                                 bool addToRoot) override;
    void GetOrCreateIntegerFeatures(const std::vector<IntegerFeatureRequest>& features,
                                    DataModelIds::DataModelModeEnum mode, bool addToRoot) override;
    FeatureId GetOrCreateIntegerFeature(const CKString& name, DataModelIds::tagFeatureEnum number,
                                        DataModelIds::DataModelModeEnum mode, bool addToRoot) override;
    FeatureId GetOrCreateFeatureWithPolicies(
        const CKString& name, DataModelIds::tagFeatureEnum number, AttributeValueKinds::AttributeValueEnum syntax,
        DataModelIds::DriverDefaultsParticipationEnum driverDefaults, const CpssSyntax& cpssSyntax,
        DataModelIds::RequiredPolicyEnum required, DataModelIds::ImmutablePolicyEnum immutable,
        DataModelIds::CodeDrivenFlagEnum codeDriven, DataModelIds::DevmodeParticipationEnum devmode,
        DataModelIds::SavedSettingsParticipationEnum savedSettings,
        DataModelIds::DefaultSettingsParticipationEnum defaultSettings,
        DataModelIds::StockListParticipateEnum stockList, DataModelIds::CapabilitiesValidationPolicyEnum validation,
        DataModelIds::ParentTypeEnum parentType, DataModelIds::XxxDefaultFlagEnum xxxDefault,
        const FeatureIdList& featuresWithSameValues, DataModelIds::DataModelModeEnum mode,
        const CKString* displayName) override;
    ValueId GetOrCreateValue(const FeatureId& feature, const CKString& name, DataModelIds::tagValueEnum number,
                             const CKString* displayString) override;
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text,
                                     const CKString& displayText) const override;
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const override;
    void ChangeValueDisplayString(const ValueId& value, const CKString& displayString) override;
    ListOfFeaturesSettingsReference GetRequiredFeatures(const FeatureIdWithContext& collection) const override;
    bool IsFeatureSupportedInParent(const FeatureIdWithContext& parent, const FeatureId& feature, bool useCache,
                                    bool cacheForAncestors) const override;
    bool IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const override;

    // ---- FeaturePolicies: the answers with capabilities ---------------------------
    bool IsRequiredFeature(const SettingIdWithContext& setting, bool flag) const override;
    bool IsReadOnlyFeature(const FeatureIdWithContext& feature, bool flag) const override;
    bool IsExportKpifCapableFeature(const FeatureIdWithContext& feature) const override;
    bool IsImportKpifCapableFeature(const FeatureIdWithContext& feature) const override;
    bool IsPrintedKpifCapableFeature(const FeatureIdWithContext& feature) const override;

    // ---- IListOfFeaturesNotifier --------------------------------------------------
    void ClearSupportedAnswers() override;
    void CollectListOfFeaturesChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                      const SharedFeatureIdSet& removed, ChangeMap& changes, bool quiet) override;
    void ReportListOfFeaturesChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                     const SharedFeatureIdSet& removed, bool quiet) override;

    // ---- IObserver: the feature lists of an alias target changed -----------------
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;

    // ---- further operations -------------------------------------------------------
    // The supported-features list of a context (empty unless the feature is
    // a collection or feature 286), with or without inheritance and copying;
    // with includeStatus the supported status features are added at index 1.
    ListOfFeaturesSettingsReference GetSupportedFeaturesReference(const FeatureIdWithContext& context, bool* inherited,
                                                                  bool* copied, bool includeStatus,
                                                                  bool useInheritance, bool copy) const;
    // The supported members of the context that are required. The answer is
    // held until the capabilities change and shared by the callers until
    // then: they read it, never change it.
    SharedPtr<std::vector<SharedPtr<const FeatureId>>> GetRequiredChildFeatures(
        const FeatureIdWithContext& context) const;
    // Contexts whose required members are held (for diagnostics and tests).
    uint32_t GetNumberOfHeldRequiredChildren() const noexcept
    {
        return m_uHeldRequiredChildrenChangeCount == m_uListsChangeCount
                   ? static_cast<uint32_t>(m_oHeldRequiredChildren.size())
                   : 0;
    }
    // Merges the setting's feature into its parent's required list.
    void AddToParentsRequiredFeatures(const SettingIdWithContext& setting);
    // The first manager given stays; null withdraws it.
    void SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* manager);
    void EnableCopyingOfInheritedCapabilities() noexcept { m_bCopyInherited = true; }
    bool IsCopyingOfInheritedCapabilitiesEnabled() const noexcept { return m_bCopyInherited; }
    // Forwarded to the status feature manager (false without one).
    bool AreStatusFeaturesHeldIn(DataModelIds::SettingsEnum instance, DefaultSettingsEnum kind) const;
    void SetStatusFeatureManager(StatusFeatureManager* manager) noexcept { m_pStatusFeatureManager = manager; }
    StatusFeatureManager* GetStatusFeatureManagerPtr() const noexcept { return m_pStatusFeatureManager; }

    // The capabilities settings (23004), made on first use.
    Settings& GetCapabilitiesSettings() const;
    // Entries of the supported-answer cache (for diagnostics and tests).
    uint32_t GetNumberOfCachedSupportedAnswers() const noexcept
    {
        return static_cast<uint32_t>(m_oSupportedAnswers.size());
    }
    bool GetCachedSupportedAnswer(const SettingIdWithContext& context, bool& answer) const;
    // Moves on at every change of the capabilities that this manager makes
    // or is told about (writers, list-change reports, ClearSupportedAnswers):
    // what was read before a change is read again after it.
    uint64_t GetCapabilitiesChangeCount() const noexcept { return m_uChangeCount; }
    // The capabilities manager that `capabilities` is, when its change count
    // covers its answers for `feature`: a capabilities manager itself (no
    // other integrator) and no status feature (the status feature manager
    // answers those, without the count). Null otherwise: ask every time.
    static const CapabilitiesManager* CountingManagerFor(const ICapabilitiesIntegrator* capabilities,
                                                         const FeatureIdWithContext& feature);
    // Contexts whose supported-features list is held for membership tests
    // (for diagnostics and tests).
    uint32_t GetNumberOfHeldSupportedLists() const;
    // Whether the supported-features list of the collection is held, so
    // that the next membership test answers without reading the store.
    bool IsSupportedListHeld(const FeatureIdWithContext& collection) const;
    bool IsReadOnly() const noexcept { return m_bReadOnly; }
    uint32_t GetNumberOfAliases() const noexcept { return static_cast<uint32_t>(m_oAliases.size()); }

    // The one inheritance search: the code (1, 2, 3) of the value found for
    // the capability context of the feature, and whether it was inherited
    // and copied.
    int FindCapability(CapabilitiesHelper& helper, const FeatureIdWithContext& feature,
                       const SettingIdWithContext& capability, bool copy, bool* inherited, bool* copied) const;

private:
    friend class CapabilitiesManagerTestAccess;

    // FindCapability past the capability's own place: the walk over the
    // more general contexts.
    int FindInheritedCapability(CapabilitiesHelper& helper, const FeatureIdWithContext& feature,
                                const SettingIdWithContext& capability, bool copy, bool* inherited,
                                bool* copied) const;

    // The supported answers by their keys, held by value (nodes from the
    // thread's pools). Keys that are equal conceptually (entry by entry)
    // are equal exactly, as their comparison keys are: one hashed search
    // by the exact entries finds every answer the key has.
    struct AnswerKeyHash {
        size_t operator()(const FeatureIdWithContext& key) const noexcept
        {
            return key.GetSettingIdWithContextChecksum();
        }
    };
    struct AnswerKeyEqual {
        bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const noexcept
        {
            return a.IsEqual(b);
        }
    };
    // An answer, and the feature dictionary's change count at which its key
    // was last found to be asked by IsSupported itself (no job level, status
    // or CPSS context key; 0 when never): at that count the key would be
    // found so again, and IsSupported answers it at once.
    struct CachedAnswer {
        bool supported = true;
        uint64_t checkedAt = 0;
    };
    using AnswerCache = std::unordered_map<FeatureIdWithContext, CachedAnswer, AnswerKeyHash, AnswerKeyEqual,
                                           PooledAllocator<std::pair<const FeatureIdWithContext, CachedAnswer>>>;

    bool IsStatusContext(const FeatureIdWithContext& feature) const;
    // The target of an alias (copied into target), else the context itself.
    const FeatureIdWithContext& Resolve(const FeatureIdWithContext& feature, FeatureIdWithContext& target) const;
    ListOfFeaturesSettingsReference GetListOfFeatures(const FeatureIdWithContext& collection,
                                                      DataModelIds::CapabilityTypeEnum type, bool useInheritance,
                                                      bool copy, bool* inherited, bool* copied) const;
    // Membership of a list, dflt when the list is absent.
    bool IsFeatureInList(const FeatureIdWithContext& collection, DataModelIds::CapabilityTypeEnum type,
                         const FeatureId& feature, bool useInheritance, bool dflt) const;
    // Membership of the supported-features list of the collection, found
    // with inheritance; dflt when there is no list. The list found is held
    // (its feature numbers) until the capabilities change.
    bool IsFeatureInSupportedList(const FeatureIdWithContext& collection, const FeatureId& feature, bool dflt) const;
    // Membership of the required or user-definable list of the collection,
    // found with inheritance; dflt when there is no list. The list found is
    // held (its feature numbers) until the lists or the feature dictionary
    // change.
    bool IsFeatureInMembersList(const FeatureIdWithContext& collection, DataModelIds::CapabilityTypeEnum type,
                                const FeatureId& feature, bool dflt) const;
    // A change that may touch a list of features (or what lists are found
    // through: aliases, inherited copies, removals): both counts move.
    void NoteCapabilitiesChanged() const noexcept
    {
        ++m_uChangeCount;
        ++m_uListsChangeCount;
        m_uSupportedListsChangedAt = m_uListsChangeCount;
    }
    // A change of the supported-features lists of one feature (wherever
    // they are kept) and of no other list of that kind; both counts move.
    // A supported list is only ever found among the lists of its own
    // feature: the held lists of other features stay as they are.
    void NoteSupportedListChanged(int32_t owner) const;
    // A change that moves both counts and leaves every supported-features
    // list as it was (an inherited list read without copying it).
    void NoteListsChangedOutsideSupported() const noexcept
    {
        ++m_uChangeCount;
        ++m_uListsChangeCount;
    }
    // How the report of one list's change counts: a supported list's own
    // feature alone, else every list.
    void NoteListReport(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                        const SharedFeatureIdSet& removed, bool quiet) const;
    // A change that leaves every list of features in the store as it was: a
    // write of another kind of capability, or a report of status features
    // (their support is the status feature manager's, never held here).
    void NoteCapabilitiesChangedOutsideLists() const noexcept { ++m_uChangeCount; }
    // The report is the status feature manager's (quiet) and names status
    // features only.
    bool IsStatusFeaturesReport(const SharedFeatureIdSet& added, const SharedFeatureIdSet& removed,
                                bool quiet) const;
    // checkedAt: the dictionary count at which IsSupported found the key
    // its own (0: a key held already keeps its count).
    void StoreAnswer(const FeatureIdWithContext& context, bool answer, uint64_t checkedAt = 0) const;
    bool LookUpAnswer(const FeatureIdWithContext& context, bool& answer) const;
    // Empties the cache of supported answers.
    void ForgetAnswers() const;
    void Notify();
    // The changes a list-change report makes known, without counting them.
    void CollectChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                        const SharedFeatureIdSet& removed, ChangeMap& changes, bool quiet);
    // The members of one list's change: the kind of change of the list, the
    // context the members are in and their ids (one object per member, in
    // the order of the feature sets).
    struct ListChangeMembers {
        DataModelIds::FeatureChangeEnum kind = DataModelIds::FEAT_CHANGE_VALUE_CHANGED;
        bool supportedList = false;
        FeatureIdWithContext context;
        std::vector<SharedPtr<SettingIdWithContext>> added;
        std::vector<SharedPtr<SettingIdWithContext>> removed;
    };
    // False when the change makes nothing known (no list of features, or
    // nothing added or removed).
    bool GetListChangeMembers(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                              const SharedFeatureIdSet& removed, ListChangeMembers& members) const;
    // Tells the supported feature notification manager of a supported list's
    // gained and lost members.
    void ReportSupportedMembers(const ListChangeMembers& members, const SetOfSettingIds& supported,
                                const SetOfSettingIds& unsupported, bool quiet);
    // Notify after a change that left every supported-features list as it was.
    void NotifyOutsideSupportedLists();
    // Notify after a write of a capability that is no list of features
    // (options, ranges, resolutions, characters).
    void NotifyOutsideLists();
    void CopyCapabilityType(const FeatureIdWithContext& source, const FeatureIdWithContext& destination,
                            DataModelIds::CapabilityTypeEnum type);
    void RegisterForTarget(const FeatureIdWithContext& target, bool reg);
    void CopyTargetCapabilitiesToAlias(const FeatureIdWithContext& alias, const FeatureIdWithContext& target);
    void CopyAliasCapabilities(const FeatureIdWithContext& alias, const FeatureIdWithContext& target);
    // Whether a run-time name may be added (reports the refusal).
    static bool AcceptRunTimeName(const CKString& name, std::atomic<int32_t>& count, int32_t cap, const char16_t* what);

    DataModelFeatureServices& m_rFeatureServices;
    FeatureChangeObserverManager& m_rFeatureChangeManager;
    EventObserverManager& m_rEventManager;
    mutable std::unique_ptr<Settings> m_pCapabilitiesSettings;
    bool m_bReadOnly;
    std::multimap<FeatureIdWithContext, FeatureIdWithContext> m_oAliases;
    SupportedFeatureNotificationManager* m_pSupportedFeatureNotificationManager = nullptr;
    mutable AnswerCache m_oSupportedAnswers;
    // The supported-features lists read with inheritance, per collection:
    // absent (no list found) or the sorted feature numbers of the list.
    // Looked up by the collection's exact entries (its hash is the key's
    // checksum), as the answers are.
    struct HeldSupportedList {
        bool present = false;
        std::vector<int32_t> features;
        // The lists' change count it was read at.
        uint64_t readAt = 0;
        // The feature whose supported lists these are (ListOwnerNumber).
        int32_t owner = 0;
    };
    mutable std::unordered_map<FeatureIdWithContext, HeldSupportedList, AnswerKeyHash, AnswerKeyEqual,
                               PooledAllocator<std::pair<const FeatureIdWithContext, HeldSupportedList>>>
        m_oHeldSupportedLists;
    // Whether the held list was read after every change that could touch it.
    bool IsHeldListCurrent(const HeldSupportedList& list) const;
    // The sorted feature numbers of the supported-features lists that
    // IsFeatureInSupportedFeatures read without inheritance, per context.
    mutable std::map<FeatureIdWithContext, std::vector<int32_t>, SettingIdWithContextLessThanComparator,
                     PooledAllocator<std::pair<const FeatureIdWithContext, std::vector<int32_t>>>>
        m_oHeldSupportedMembers;
    // The lists' change count that the held members were read at.
    mutable uint64_t m_uHeldMembersChangeCount = 0;
    // Moved also where a reader forgets the answers (const).
    mutable uint64_t m_uChangeCount = 0;
    // Moves with the count above except where every list of features in the
    // store stays as it was (NoteCapabilitiesChangedOutsideLists): the held
    // lists, members and required children below are read at this count.
    mutable uint64_t m_uListsChangeCount = 0;
    // The lists' change count at the last look into the held lists.
    mutable uint64_t m_uHeldListsChangeCount = 0;
    // The lists' change count of the last change that may have touched any
    // supported-features list, and per feature that of the last change of
    // that feature's supported lists.
    mutable uint64_t m_uSupportedListsChangedAt = 0;
    mutable std::unordered_map<int32_t, uint64_t> m_oSupportedListsChangedAt;
    // The latest of the per-feature counts above: a list read at or after
    // it was read after every change of any one feature's lists.
    mutable uint64_t m_uLatestOwnedListsChangeAt = 0;
    // Whether the last supported-features write was of one feature's lists
    // alone (it noted its own change then), for the notice that follows it.
    bool m_bLastSupportedWriteOwned = false;
    // The required or user-definable list this manager is writing.
    const SettingIdWithContext* m_pWritingMembersList = nullptr;
    // The required supported members per context, read at the lists' change
    // count below, with whether the owner had each kind of list then (the
    // vocabulary answers that, asked again on every use).
    struct HeldRequiredChildren {
        bool supportedList = false;
        bool requiredList = false;
        SharedPtr<std::vector<SharedPtr<const FeatureId>>> members;
    };
    mutable std::map<FeatureIdWithContext, HeldRequiredChildren, SettingIdWithContextLessThanComparator,
                     PooledAllocator<std::pair<const FeatureIdWithContext, HeldRequiredChildren>>>
        m_oHeldRequiredChildren;
    mutable uint64_t m_uHeldRequiredChildrenChangeCount = 0;
    // The required (0) and user-definable (1) lists read with inheritance
    // for membership tests, per collection: absent, or the sorted feature
    // numbers of the list, with the feature dictionary's count they were
    // read at; all read at the lists' change count of their map, with
    // copying of inherited capabilities as it was then.
    struct HeldMembersList {
        bool present = false;
        std::vector<int32_t> features;
        uint64_t dictionaryAt = 0;
    };
    struct HeldMembersLists {
        std::unordered_map<FeatureIdWithContext, HeldMembersList, AnswerKeyHash, AnswerKeyEqual,
                           PooledAllocator<std::pair<const FeatureIdWithContext, HeldMembersList>>>
            lists;
        uint64_t readAt = 0;
        bool copying = false;
    };
    mutable HeldMembersLists m_aHeldMembersLists[2];
    bool m_bCopyInherited = false;
    StatusFeatureManager* m_pStatusFeatureManager = nullptr;

    static std::atomic<int32_t> s_iRunTimeFeatures;
    static std::atomic<int32_t> s_iRunTimeValues;
};
