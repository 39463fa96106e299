/*
 * Builds the world an engine test runs in and gives the engine a host that answers from plain maps
 * and sets. A client change goes through a feature handle into the settings, is queued with the
 * observer manager and comes back to TestHost::ProcessNotification, which passes it on to the base
 * host and its engine. Constraint results return through the host's Set methods, which write the
 * same settings and notify again, so engine writes and client writes travel one path. Model must
 * outlive the host, because the host withdraws its registrations from the model's services on
 * destruction. EngineFixture ties the three together and expects rules first, then Start, then
 * changes.
 */
#pragma once
// A small data model for the engine tests: real current settings,
// transactions, observer managers and feature services (the data model's
// own stand-ins), and an in-memory engine host over them whose capabilities
// (supported options, integer ranges, required and immutable features,
// defaults) the test sets.
//
// The host keeps the notification cycle of the real one: armed, the first
// value change of a cycle reaches it at priority 0, which disarms it and asks
// for 26009; 26005 turns a bundle's changes into scheduled states; each
// requested constraint priority runs its states; 26009 ends the first pass;
// 26021 starts the next cycle and re-arms. Its registrations are withdrawn
// when it is destroyed.

#include <gtest/gtest.h>
#include <functional>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/engine/OptionFeatureInfo.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"

// GoogleTest finds this overload by argument-dependent lookup, so it stands outside enginetest,
// next to the global ValueId type. A failed comparison then prints the enum number instead of raw
// bytes.
inline void PrintTo(const ValueId& v, std::ostream* os)
{
    *os << "value " << static_cast<int32_t>(v.GetValueEnum());
}

namespace enginetest {

using namespace DataModelIds;
using AVK = AttributeValueKinds;

// Makes a key of one level: the feature is pushed onto an empty context, so it addresses a
// top-level setting.
inline FeatureIdWithContext Key(int32_t feature)
{
    FeatureIdWithContext key;
    key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
    return key;
}

// The first `count` top-level option features of the vocabulary (option
// syntax, not a parent, not a list, not private).
inline std::vector<int32_t> FindOptionFeatures(size_t count)
{
    // May hold fewer than count entries when the vocabulary runs out first, so a caller that
    // indexes the result should check its size.
    std::vector<int32_t> out;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        // Numbers for which the id or one of its queries throws are passed over, so a gap in the
        // enum does not end the scan.
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            if (id.GetUniqueSyntax() == AVK::AVTE_OPTION && id.GetSyntax() == AVK::AVTE_OPTION &&
                !id.IsParentFeature() && !FeatureId::IsMediaCollectionMember(static_cast<tagFeatureEnum>(f)))
                out.push_back(f);
        } catch (...) {
        }
    }
    return out;
}

// Same scan as FindOptionFeatures for a syntax of the caller's choice. Both syntaxes must match
// because a list of options reports AVTE_OPTION as its syntax but AVTE_LISTOFVALUES as its unique
// syntax; testing one alone would let such lists in.
inline std::vector<int32_t> FindFeaturesOfSyntax(AVK::AttributeValueEnum syntax, size_t count)
{
    std::vector<int32_t> out;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && out.size() < count; ++f) {
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            if (id.GetUniqueSyntax() == syntax && id.GetSyntax() == syntax && !id.IsParentFeature() &&
                !FeatureId::IsMediaCollectionMember(static_cast<tagFeatureEnum>(f)))
                out.push_back(f);
        } catch (...) {
        }
    }
    return out;
}

// The value of the name for the feature (made at run time when missing).
inline ValueId V(int32_t feature, const char16_t* name)
{
    return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
}

class TestHost;

// The parts of the data model.
struct Model {
    // Members are constructed in declaration order and destroyed in reverse, and later ones take
    // the addresses of earlier ones. Settings stays last so that the managers, defaults and
    // policies it is given exist before it and outlive it.
    Model();
    ~Model();

    settingstest::TestFilterCreator filters;
    settingstest::TestNotifier listNotifier;
    settingstest::TestDefaults storeDefaults;
    settingstest::TestPolicies policies;
    servicestest::PlainCapabilities capabilities;
    servicestest::NoDefaults defaults;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    servicestest::PartsFeatureServices services;
    // Only the address of services is passed here; its parts are still unset and are filled in by
    // the constructor body.
    TransactionManager transactions{&services, &featureChanges, 1};
    FeatureIdWithContext jobLevel;
    // Needs transactions, policies and jobLevel, so it is declared after all three. The jobLevel
    // key is left empty, which makes this the transactor for the whole job.
    SharedPtr<Transactor> root{new Transactor(&transactions, &policies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, &filters, &listNotifier,
                                      &storeDefaults, &policies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false, 0)};
};

inline Model::Model()
{
    // The wiring that needs every member to exist. The pointers handed out here refer to members
    // of this object, so they hold only as long as this Model stays where it is.
    transactions.SetRootTransactor(root);
    settings.SetParentTransactor(root.get());
    services.parts.current = &settings;
    services.parts.transactions = &transactions;
    services.parts.featureChanges = &featureChanges;
    services.parts.events = &events;
    services.parts.policies = &policies;
    services.parts.capabilities = &capabilities;
    services.parts.defaults = &defaults;
}

inline Model::~Model() = default;

class TestHost : public IConstraintEngineMkIIHost, public IObserver {
public:
    // Keeps a reference to the model and registers nothing yet; registrations begin in
    // SetConstraintEngine.
    explicit TestHost(Model& model) : m_model(model) {}
    ~TestHost() override
    {
        // The engine dies before the observer managers: withdraw every registration.
        for (const Registration& r : m_registrations)
            m_model.services.UnregisterObserver(*this, SettingsInstanceId(r.instance), r.setting,
                                                FeatureChangeId(r.change), r.priority);
    }

    // ---- what the test sets -----------------------------------------------------
    std::map<int32_t, std::vector<ValueId>> options;
    // These maps and sets are keyed by feature number alone, so the same feature in two contexts
    // shares one entry. A missing integer range entry means the full int32 range.
    std::map<int32_t, std::vector<RangeOfInteger>> integerRanges;
    std::map<int32_t, std::pair<Dimension, Dimension>> dimensionRanges;
    // Holds factories rather than values, so a test can hand out a fresh object on every question
    // or compute the default at that moment.
    std::map<int32_t, std::function<SharedPtr<AttributeValue>()>> defaultValues;
    // A feature in none of these sets is supported, constrainable, changeable and optional. The
    // immutable set answers both the fixed and the immutable question, so the two cannot differ in
    // a test.
    std::set<int32_t> required, immutable, unsupported, userDefinable, notConstrainable, status;
    std::vector<FeatureIdWithContext> priorityFeatures;
    // Counters.
    int massSetDepth = 0;
    // Deepest nesting seen, kept after the sets are closed again; a value of 1 means no mass set
    // was opened inside another.
    int maxMassSetDepth = 0;
    int massSets = 0;  // every constraint run that is carried out opens one
    // Entries are appended before the settings are touched, so the order is that in which the
    // writes were asked for, including writes that leave the value as it was.
    std::vector<std::pair<int32_t, uint32_t>> writes;  // (feature, constraint number)
    // Only requests that also register are recorded; a repeated priority appears once per request,
    // although it is registered once.
    std::vector<unsigned> requestedPriorities;
    int cycles = 0;
    // Sampled when a cycle closes, so runs of a cycle that is still open are not included yet.
    uint32_t maxRunCount = 0;  // the most runs of one constraint in a cycle (skipped runs count too)

    // ---- host questions ------------------------------------------------------------
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& f) override
    {
        return !notConstrainable.count(Enum(f));
    }
    bool IsNonStatusFeature(const FeatureId& f) override { return !status.count(f.GetFeatureEnum()); }
    bool IsFeatureConstrainable(const FeatureIdWithContext&) override { return true; }
    bool IsFeatureSupported(const FeatureIdWithContext& f) override { return !unsupported.count(Enum(f)); }
    // The job level itself counts as required without being listed in the set.
    bool IsFeatureRequired(const FeatureIdWithContext& f) override { return f.IsFeatJob() || required.count(Enum(f)); }
    bool IsFeatureUserDefinable(const FeatureIdWithContext& f) override { return userDefinable.count(Enum(f)) != 0; }
    bool IsFeatureFixed(const FeatureIdWithContext& f) override { return immutable.count(Enum(f)) != 0; }
    bool IsFeatureStateOnly(const FeatureIdWithContext&) override { return false; }
    bool IsFeatureImmutable(const FeatureIdWithContext& f) override { return immutable.count(Enum(f)) != 0; }
    bool IsCurrentValueSpecified(const SettingIdWithContext& s) override { return m_model.settings.IsSpecified(s); }
    std::map<int32_t, uint32_t> listCounts;  // stands in for the settings' count when set
    uint32_t GetNumberOfCurrentListItems(const SettingIdWithContext& s) override
    {
        auto it = listCounts.find(s.GetSetting().GetFeatureEnum());
        return it != listCounts.end() ? it->second : m_model.settings.GetNumberOfListItems(s);
    }
    // Has three outcomes: null when the setting is absent, a value marked unspecified when it is
    // present without a specified value, and a specified value otherwise. Callers must therefore
    // test for null before looking at the value.
    SharedPtr<AttributeValue> GetCurrentValue(const SettingIdWithContext& s) override
    {
        const SettingId& setting = s.GetSetting();
        if (setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && setting.GetSyntax() == AVK::AVTE_OPTION &&
            s.GetLeafAttributeId().GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
            // The list itself, not its first item.
            std::vector<ValueId> values;
            const int code = m_model.settings.GetVectorOfValues(s, values);
            if (code == Settings::E_ABSENT)
                return SharedPtr<AttributeValue>();
            // The raw pointer is handed to the returned SharedPtr below, which becomes its owner.
            auto list = new ListOfValues(AVK::AVTE_OPTION);
            for (const ValueId& v : values)
                list->AddAttributeValue(std::make_unique<OptionValue>(v));
            // The list carries the settings' own verdict, so a present but unspecified list is
            // returned as an object and not as null.
            list->SetIsSpecified(code == Settings::E_SPECIFIED);
            return SharedPtr<AttributeValue>(list);
        }
        int code = Settings::E_ABSENT;
        std::unique_ptr<AttributeValue> v = m_model.settings.GetAttributeValueCopy(s, code);
        if (!v || code == Settings::E_ABSENT)
            return SharedPtr<AttributeValue>();
        if (code == Settings::E_PRESENT_BUT_UNSPECIFIED)
            v->SetIsSpecified(false);
        return SharedPtr<AttributeValue>(v.release());
    }
    SharedPtr<AttributeValue> GetDefaultValue(const FeatureIdWithContext& f) override
    {
        auto it = defaultValues.find(Enum(f));
        // Null means that the test set no default for the feature.
        return it == defaultValues.end() ? SharedPtr<AttributeValue>() : it->second();
    }
    SharedPtr<AttributeValue> GetUnspecifiedDefaultAsSpecified(const FeatureIdWithContext&) override
    {
        return SharedPtr<AttributeValue>();
    }
    // What GetAllContextsForFeature answers for a feature (nothing unless
    // set), and what runs after every answer.
    std::map<int32_t, std::vector<FeatureIdWithContext>> featureContexts;
    std::function<void(int32_t)> afterContextsAnswer;
    void GetAllContextsForFeature(const FeatureId& f, std::vector<FeatureIdWithContext>& contexts) override
    {
        // Drops what the caller's vector held, so a feature without an entry yields an empty
        // answer and not an old one.
        contexts.clear();
        if (auto it = featureContexts.find(f.GetFeatureEnum()); it != featureContexts.end())
            contexts = it->second;
        // Runs after the answer is filled in, which lets a test act in the middle of the engine's
        // work on the contexts.
        if (afterContextsAnswer)
            afterContextsAnswer(f.GetFeatureEnum());
    }
    std::vector<ValueId> GetSupportedOptions(const FeatureIdWithContext& f) override
    {
        auto it = options.find(Enum(f));
        return it == options.end() ? std::vector<ValueId>() : it->second;
    }
    void GetIntegerRanges(const SettingIdWithContext& s, std::vector<RangeOfInteger>& ranges) override
    {
        auto it = integerRanges.find(s.GetSetting().GetFeatureEnum());
        if (it != integerRanges.end())
            ranges = it->second;
        // Keeps the result from being empty: a missing entry or an entry with no ranges turns into
        // INT32_MIN to INT32_MAX, meaning no limit. An entry of 1 to 10 is returned as it is.
        if (ranges.empty())
            ranges.emplace_back(INT32_MIN, INT32_MAX);
    }
    void GetDimensionRange(const FeatureIdWithContext& f, Dimension& lower, Dimension& upper) override
    {
        // No entry, or an entry whose two ends both match a default-constructed Dimension within
        // the tolerance, counts as no limit and yields -1000 mm to 1000 mm. If only one end
        // matches, the entry is used as set.
        auto it = dimensionRanges.find(Enum(f));
        if (it == dimensionRanges.end() ||
            (Dimension::IsEquivalent(it->second.first, Dimension(), Dimension::UNITS_MMS, 0, 0.499999) &&
             Dimension::IsEquivalent(it->second.second, Dimension(), Dimension::UNITS_MMS, 0, 0.499999))) {
            lower = Dimension(-1000.0, Dimension::UNITS_MMS);
            upper = Dimension(1000.0, Dimension::UNITS_MMS);
            return;
        }
        lower = it->second.first;
        upper = it->second.second;
    }
    std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr() override
    {
        return m_model.services.GetDeferSettingsNotificationsAutoPtr(SettingsInstanceId(SETTINGS_CURRENT));
    }
    void SetCurrentValue(const SettingIdWithContext& s, const AttributeValue& value, uint32_t number) override
    {
        writes.emplace_back(s.GetSetting().GetFeatureEnum(), number);
        // The type test comes first so that the cast runs only on an option value. The
        // IncludeUnspecified getter is used because VALUE_UNSPECIFIED is the very value being
        // looked for.
        const bool marker = value.GetAttributeValueType() == AVK::AVTE_OPTION &&
                            static_cast<const OptionValue&>(value).GetValueIdValueIncludeUnspecified() ==
                                ValueId(VALUE_UNSPECIFIED);
        // The marker and an unspecified value both mean clearing the setting. A list is cleared by
        // deleting its items, anything else by resetting its specified flag, which leaves the
        // setting in place.
        if (marker || !value.IsSpecified()) {
            if (value.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES)
                m_model.settings.DeleteAllListItems(s);
            else
                m_model.settings.SetIsSpecified(s, false);
        } else {
            // The caller keeps its value, so the settings get a clone of their own.
            m_model.settings.SetValue(s, value.ShallowClone());
        }
        // Asks the services to deliver the change that the write queued, so the engine can react
        // to its own writes as it does to a client's.
        m_model.services.NotifyObservers();
    }
    void SetCurrentValueSpecified(const SettingIdWithContext& s, bool specified, uint32_t number, bool notify) override
    {
        writes.emplace_back(s.GetSetting().GetFeatureEnum(), number);
        const SettingId& setting = s.GetSetting();
        // Lists of attributes and single list items are excluded: they carry a specified flag of
        // their own and take the other branch.
        if (!specified && setting.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES &&
            setting.GetSyntax() != AVK::AVTE_LISTOFATTRIBUTES &&
            s.GetLeafAttributeId().GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            m_model.settings.DeleteAllListItems(s);  // a list of values without items is unspecified
        else
            m_model.settings.SetIsSpecified(s, specified);
        // With notify false the change stays queued until something else notifies, which lets a
        // caller group several changes.
        if (notify)
            m_model.services.NotifyObservers();
    }
    void SetCurrentOptions(const SettingIdWithContext& s, const std::vector<ValueId>& values, bool replace,
                           uint32_t number) override
    {
        writes.emplace_back(s.GetSetting().GetFeatureEnum(), number);
        // A single VALUE_UNSPECIFIED is an order to empty the list only when replacing. For
        // example, {VALUE_UNSPECIFIED} with replace deletes all items, while two real values with
        // replace become the whole list.
        if (replace && values.size() == 1 && values[0] == ValueId(VALUE_UNSPECIFIED))
            m_model.settings.DeleteAllListItems(s);
        else if (replace)
            m_model.settings.SetOptionsList(s, values);
        else
            m_model.settings.MergeOptionsList(s, values);
        m_model.services.NotifyObservers();
    }
    void SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& engine) override
    {
        // The engine is stored first, since a notification can arrive as soon as the registrations
        // below exist and its handling needs the engine. The read-only registration stays until
        // destruction, whereas the one made by Arm is withdrawn at the first change of each cycle.
        SetEngine(engine);
        Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED, OBSERVER_PRIORITY_FEATURE_READ_ONLY);
        Arm();
    }
    SharedPtr<FeatureInfo> GetFeatureInfoOutsideSpecialPage(const SettingIdWithContext& s) override
    {
        return FindJobLevelFeatureInfo(s);
    }
    void RegisterFeatureInfoForChanges(FeatureInfo& state) override
    {
        // States of single list items with a nonzero id are not registered for changes.
        if (state.GetFeatureIdWithContext().ContainsNonZeroListOfValuesItemId())
            return;
        Register(SETTINGS_CURRENT, state.GetFeatureIdWithContext(), FEAT_CHANGE_VALUE_CHANGED,
                 OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
    }
    void RequestNotificationAtPriority(unsigned priority, bool registerFirst) override
    {
        // With registerFirst the host becomes an observer at the priority before the notifier is
        // posted, so that the posted change finds it there; ProcessNotification then runs that
        // priority's constraints. Without it the notifier is only posted, for registrations that
        // already exist.
        if (registerFirst) {
            requestedPriorities.push_back(priority);
            Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED, priority);
        }
        PostNotifier();
    }
    void PostFeatureChange(const SharedPtr<SettingIdWithContext>& s, const FeatureChangeId& change) override
    {
        // Value changes belong to the current settings; every other kind of change is posted
        // against the capabilities instance.
        m_model.featureChanges.AddFeatureChangeNotification(
            SettingsInstanceId(change.GetFeatureChangeEnum() == FEAT_CHANGE_VALUE_CHANGED ? SETTINGS_CURRENT
                                                                                        : SETTINGS_CAPABILITIES),
            s, change);
    }
    void RemoveListOfRangesCapability(const FeatureIdWithContext& f, const std::vector<RangeOfInteger>&) override
    {
        CapabilityChanged(f);
    }
    void RemoveOptionsCapability(const FeatureIdWithContext& f, const std::vector<ValueId>& removed) override
    {
        // Creates an empty list for a feature that had none. Every copy of a removed value goes,
        // and the map is updated before the change is reported, so that whoever asks again gets
        // the reduced list.
        auto& list = options[Enum(f)];
        for (const ValueId& v : removed)
            list.erase(std::remove(list.begin(), list.end(), v), list.end());
        CapabilityChanged(f);
    }
    void RemoveFeature(const FeatureIdWithContext& f) override
    {
        // The value is cleared while the feature still counts as supported, and the capability
        // change is reported last, when both facts hold. This write is not added to writes.
        m_model.settings.SetIsSpecified(f, false);
        unsupported.insert(Enum(f));
        CapabilityChanged(f);
    }
    void AddToParentsRequiredFeatures(const SettingIdWithContext& s) override
    {
        required.insert(s.GetSetting().GetFeatureEnum());
        CapabilityChanged(FeatureIdWithContext(s));
    }
    void AddDimensionRangeCapability(const FeatureIdWithContext& f, const Dimension& lower, const Dimension& upper) override
    {
        // Replaces the stored range instead of combining with it: after 1 to 10 and then 3 to 5,
        // the entry is 3 to 5. The integer variant below works the same way.
        dimensionRanges[Enum(f)] = {lower, upper};
        CapabilityChanged(f);
    }
    void AddIntegerRangeCapability(const FeatureIdWithContext& f, int32_t lower, int32_t upper) override
    {
        integerRanges[Enum(f)] = {RangeOfInteger(lower, upper)};
        CapabilityChanged(f);
    }
    void ProvidePriorityFeatures(ConstraintEngineMkII& engine) override { engine.RegisterPriorityFeatures(priorityFeatures); }
    void FindSettingInEnclosingContext(std::unique_ptr<FeatureIdWithContext>& result, const SettingIdWithContext&,
                                       const FeatureIdWithContext& setting, bool& movedOutward, bool) override
    {
        // No enclosing context is searched; the answer is the setting itself, reported as not
        // moved.
        result = setting.CloneFeature();
        movedOutward = false;
    }
    bool CheckFeatureRequired(const FeatureIdWithContext& f) override { return IsFeatureRequired(f); }
    bool CheckFeatureFixed(const FeatureIdWithContext& f) override { return IsFeatureFixed(f); }
    bool CheckFeatureImmutable(const FeatureIdWithContext& f) override { return IsFeatureImmutable(f); }
    tagFeatureEnum GetContextRootFeature(const SettingIdWithContext&, int& rootKind) override
    {
        rootKind = 0;
        return FEATURE_JOB_LEVEL;
    }
    void RebaseSetting(std::unique_ptr<SettingIdWithContext>& result, const SettingIdWithContext& newRoot,
                       const FeatureIdWithContext& setting) override
    {
        // The new key is complete before result is overwritten, so newRoot or setting may refer to
        // the object that result holds.
        auto r = std::make_unique<FeatureIdWithContext>(newRoot);
        r->PushSettingIdWithContext(setting);
        result = std::move(r);
    }
    void BeginMassSet() override
    {
        ++massSets;
        // Depth is raised inside the comparison, so the first set records 1 and one opened within
        // it records 2. EndMassSet must follow each call, or later sets look nested.
        maxMassSetDepth = std::max(maxMassSetDepth, ++massSetDepth);
        m_model.services.BeginMassSet();
    }
    void EndMassSet() override
    {
        --massSetDepth;
        m_model.services.EndMassSet();
    }

    // ---- IObserver: the notification cycle ------------------------------------------
    void ProcessNotification(const INotification& notification, unsigned priority) override
    {
        // Handled before the bundle cast, since this priority needs only the fact that something
        // changed. Withdrawing the wildcard keeps further changes of the cycle from coming here,
        // and the new registration precedes the post so that the posted notifier reaches it.
        if (priority == OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION) {
            Unregister(SETTINGS_CURRENT, Wildcard(), FEAT_CHANGE_VALUE_CHANGED, 0);
            Register(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED,
                     OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
            PostNotifier();
            return;
        }
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        if (!bundle)
            return;
        if (priority == OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY) {
            std::vector<SharedPtr<SettingIdWithContext>> changed;
            // Only changes of the current settings count; capability changes in the same bundle
            // are left out. Each key is cloned because the notification belongs to the bundle.
            for (const auto& n : bundle->GetNotificationSet()) {
                const auto* fc = dynamic_cast<const FeatureChangeNotification*>(n.get());
                if (fc && fc->GetSettingsInstanceId() == SettingsInstanceId(SETTINGS_CURRENT))
                    changed.push_back(SharedPtr<SettingIdWithContext>(fc->GetSettingIdWithContext().Clone().release()));
            }
            // All changes of the bundle are passed on in one call, so constraints that depend on
            // several of them are considered together.
            if (!changed.empty())
                ProcessChangedSettings(changed);
            // Posted even when nothing was collected, so that the cycle moves on to the priorities
            // that follow.
            PostNotifier();
            return;
        }
        if (priority == OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE) {
            // A one-shot registration: it is made anew by the first change of the next cycle.
            Unregister(SETTINGS_CURRENT, Notifier(), FEAT_CHANGE_STATE_CHANGED, priority);
            ClearFirstCycleFlag();
            return;
        }
        // What remains are the constraint priorities and the end of the cycle. Both react to the
        // notifier feature alone, so other changes in the bundle are skipped.
        for (const auto& n : bundle->GetNotificationSet()) {
            const auto* fc = dynamic_cast<const FeatureChangeNotification*>(n.get());
            if (!fc || fc->GetSettingIdWithContext().GetSetting().GetFeatureEnum() != FEATURE_KDRV_PRIV_MKII_NOTIFIER)
                continue;
            if (priority == OBSERVER_PRIORITY_FEATURE_READ_ONLY) {
                ++cycles;
                // The run count is read before BeginNotificationCycle so that it describes the
                // cycle just ended. Arming comes last, making the next value change the first of
                // the new cycle.
                maxRunCount = std::max(maxRunCount, GetEngine()->GetHighestRunCountInCycle());
                BeginNotificationCycle();
                Arm();
            } else {
                RunConstraintsForPriority(priority);
            }
        }
    }

    // Lets a test check that repeated cycles do not pile up registrations.
    size_t GetNumberOfRegistrations() const { return m_registrations.size(); }

private:
    // Holds all four arguments of a registration, because withdrawing it takes the same four.
    struct Registration {
        SettingsEnum instance;
        FeatureIdWithContext setting;
        FeatureChangeEnum change;
        unsigned priority;
    };
    static int32_t Enum(const SettingIdWithContext& f) { return f.GetSetting().GetFeatureEnum(); }
    static FeatureIdWithContext Notifier() { return Key(FEATURE_KDRV_PRIV_MKII_NOTIFIER); }
    static FeatureIdWithContext Wildcard() { return FeatureIdWithContext(FeatureId(FEATURE_ANY)); }
    void Arm() { Register(SETTINGS_CURRENT, Wildcard(), FEAT_CHANGE_VALUE_CHANGED, 0); }
    // A registration that already exists is left alone, so Arm or a repeated priority request
    // cannot lead to double delivery.
    void Register(SettingsEnum instance, const FeatureIdWithContext& setting, FeatureChangeEnum change, unsigned priority)
    {
        for (const Registration& r : m_registrations)
            if (r.instance == instance && r.change == change && r.priority == priority && r.setting == setting)
                return;
        m_model.services.RegisterObserver(*this, SettingsInstanceId(instance), setting, FeatureChangeId(change),
                                          priority);
        m_registrations.push_back({instance, setting, change, priority});
    }
    void Unregister(SettingsEnum instance, const FeatureIdWithContext& setting, FeatureChangeEnum change,
                    unsigned priority)
    {
        m_model.services.UnregisterObserver(*this, SettingsInstanceId(instance), setting, FeatureChangeId(change),
                                            priority);
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
            if (it->instance == instance && it->change == change && it->priority == priority && it->setting == setting) {
                // Leaving the loop right after the erase is required, as the iterator is no longer
                // valid; Register admits no duplicates, so one match is all there can be.
                m_registrations.erase(it);
                break;
            }
    }
    void PostNotifier()
    {
        m_model.featureChanges.AddFeatureChangeNotification(
            SettingsInstanceId(SETTINGS_CURRENT), SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Notifier())),
            FeatureChangeId(FEAT_CHANGE_STATE_CHANGED));
    }
    // The base host treats a changed capability like a changed setting. Callers update their map
    // or set first, so that the answers are already the new ones.
    void CapabilityChanged(const FeatureIdWithContext& f) { ProcessChangedSetting(f); }

    Model& m_model;
    std::vector<Registration> m_registrations;
};

// One model, one host, one engine; rules are added before Start.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
    {
        // The engine's SharedPtr owns the host; the raw pointer kept here is for the test's
        // convenience and is usable only while the engine lives.
        host = new TestHost(model);
        engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host));
    }
    // Releases the engine, and with it its hold on the host, while model is still whole, because
    // the host's destructor calls into the model's services.
    ~EngineFixture() override { engine.reset(); }

    using Options = ConstraintMkIIOptions;
    // The returned definition is shared with the engine, so a test can compare it with what the
    // engine reports.
    SharedPtr<ConstraintMkIIDefinition> Add(const Condition& trigger, const Condition& target, const Options& options)
    {
        SharedPtr<ConstraintMkIIDefinition> d(new ConstraintMkIIDefinition(trigger, target, options));
        engine->AddConstraintDefinition(d);
        return d;
    }
    static Condition Is(int32_t feature, const ValueId& value, tagComparisonEnum cmp = EQUAL_TO)
    {
        return Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(feature)), cmp, value);
    }
    // Initialize runs before the transactions are recorded, so whatever it writes is in place
    // before the first client change.
    void Start()
    {
        engine->Initialize();
        model.services.RecordTransactions();
    }
    // A client's change through a feature handle (its own transaction).
    void Set(int32_t feature, const ValueId& value)
    {
        model.services.GetOptionFeature(Key(feature)).SetValue(value);
    }
    void SetInt(int32_t feature, int32_t value) { model.services.GetIntegerFeature(Key(feature)).SetValue(value); }
    ValueId Get(int32_t feature)
    {
        // An absent setting and a present but unspecified one both read as VALUE_UNSPECIFIED;
        // tests that must tell them apart have to ask the settings directly.
        ValueId v(VALUE_UNSPECIFIED);
        if (model.settings.GetOptionValue(Key(feature), v) != Settings::E_SPECIFIED)
            return ValueId(VALUE_UNSPECIFIED);
        return v;
    }
    int32_t GetInt(int32_t feature)
    {
        // An unlikely start value, so that a read which delivers nothing stands out in a failed
        // expectation. The return code is not looked at, so unlike Get this does not tell
        // specified from unspecified.
        int32_t v = -12345;
        model.settings.GetIntegerValue(Key(feature), v);
        return v;
    }
    SharedPtr<FeatureInfo> State(int32_t feature) { return host->GetFeatureInfo(Key(feature), false); }
    // The cast is unchecked: use it only for features whose state is an OptionFeatureInfo.
    OptionFeatureInfo& Option(int32_t feature) { return static_cast<OptionFeatureInfo&>(*State(feature)); }
    // The values of an option feature that its constraints currently disable.
    std::vector<ValueId> DisabledValues(int32_t feature)
    {
        // A value counts as disabled as soon as one constraint is listed against it. For three
        // supported values with 0, 1 and 2 entries in disabledBy, the last two are returned.
        std::vector<ValueId> out;
        for (auto& [id, s] : Option(feature).GetSupportedValueStates())
            if (!s.disabledBy.empty())
                out.push_back(id);
        return out;
    }

    // Declared before engine, so it is constructed first and destroyed last.
    Model model;
    TestHost* host = nullptr;
    std::unique_ptr<ConstraintEngineMkII> engine;
};

}  // namespace enginetest
