// The supported-feature notification manager over a stand-in environment
// (settings, policies and capabilities answered from small tables).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "modellib/datamodel/tests/test_notify_support.h"

using namespace DataModelIds;
using notifytest::Delivery;
using notifytest::F;
using notifytest::FindListOfCollectionsFeature;
using notifytest::Key;
using notifytest::RecordingObserver;

namespace {

// Refuses feature 26 and accepts the rest. Accepts does not look at the include-all flag, so a
// manager that wants to honour the flag has to ask IsIncludeAll itself.
class StandInFilter : public SupportedFeatureFilter {
public:
    explicit StandInFilter(bool includeAll) : m_bIncludeAll(includeAll) {}
    bool IsIncludeAll() const override { return m_bIncludeAll; }
    bool Accepts(const SettingIdWithContext& setting, bool) const override
    {
        return setting.GetSetting().GetFeatureEnum() != kRefused;
    }
    static constexpr int32_t kRefused = 26;

private:
    bool m_bIncludeAll;
};

// Context parents are features 21 and 23; everything else is a plain feature.
class StandInEnvironment : public SupportedFeatureNotificationEnvironment {
public:
    StandInEnvironment(FeatureChangeObserverManager& changes) : m_changes(changes) {}

    // Keyed by the settings enum. An instance without an entry has no settings, and the look-up
    // answers null for it.
    std::map<int32_t, std::unique_ptr<SettingsNotificationManager>> settings;
    // Compared by value and without regard to the instance: a key listed here counts as specified
    // in every settings instance.
    std::vector<SharedPtr<SettingIdWithContext>> specified;
    uint32_t listItems = 0;
    SharedFeatureIdIndexedSets supportedFeatures;
    std::unique_ptr<ListValue> storedList;
    // Handed out through the last argument of GetListValue, next to the stored list.
    bool storedSpecified = true;
    std::unique_ptr<ListOfAttributes> root;
    // Gains one set per ReportValuesChanged call, so its size also tells how often the manager
    // reported.
    std::vector<SetOfSettingIds> reportedValues;
    SupportedFeatureNotificationManager* attachedToSettings = nullptr;
    SupportedFeatureNotificationManager* attachedToCapabilities = nullptr;

    SettingsNotificationManager* GetSettingsOfInstance(const SettingsInstanceId& instance) override
    {
        auto it = settings.find(instance.GetSettingsEnum());
        return it == settings.end() ? nullptr : it->second.get();
    }
    void SetSupportedFeatureNotificationManagerOfSettings(const SettingsInstanceId&,
                                                          SupportedFeatureNotificationManager* m) override
    {
        // Keeps the latest manager for whichever instance was named; null therefore means that no
        // attach call has come through with a manager.
        attachedToSettings = m;
    }
    bool IsSpecified(const SettingIdWithContext& setting, const SettingsInstanceId&) override
    {
        return std::any_of(specified.begin(), specified.end(), [&](const auto& s) { return s->IsEqual(setting); });
    }
    uint32_t GetNumberOfListItems(const SettingIdWithContext&, const SettingsInstanceId&) override { return listItems; }
    const ListValue* GetListValue(const SettingIdWithContext&, const SettingsInstanceId&, bool& own) override
    {
        own = storedSpecified;
        return storedList.get();
    }
    const ListValue* GetRootListOfAttributes(const SettingsInstanceId&) override { return root.get(); }
    std::unique_ptr<SettingIdWithContext> CreateChildSettingId(const SettingIdWithContext& parent,
                                                               const AttributeId& item,
                                                               const SettingsInstanceId&) override
    {
        // Works on a copy, so the parent key stays as it was. Only a feature id adds a level; for
        // another kind of item, such as a list item id, the result equals the parent.
        std::unique_ptr<SettingIdWithContext> child = parent.Clone();
        if (item.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            child->PushSetting(static_cast<const FeatureId&>(item));
        return child;
    }
    void ReportValuesChanged(const SetOfSettingIds& s, const SettingsInstanceId&) override
    {
        reportedValues.push_back(s);
    }
    std::unique_ptr<SupportedFeatureFilter> CreateAttributeFilter(const SettingsInstanceId&) override
    {
        return std::make_unique<StandInFilter>(false);
    }
    // Shared by the four parent questions below, so managed parents, context parents and parent
    // features are the same two numbers here.
    static bool IsParent(int32_t f) { return f == 21 || f == 23; }
    bool IsManagedParent(const FeatureIdWithContext& f) override { return IsParent(f.GetFeatureId().GetFeatureEnum()); }
    bool IsContextParent(const FeatureIdWithContext& f) override { return IsParent(f.GetFeatureId().GetFeatureEnum()); }
    bool IsContextParentFeature(const FeatureId& f) override { return IsParent(f.GetFeatureEnum()); }
    bool IsCpssContextFeature(const FeatureId& f) override { return f.GetFeatureEnum() == 27; }
    bool IsParentFeature(const FeatureId& f) override { return IsParent(f.GetFeatureEnum()); }
    void SetSupportedFeatureNotificationManagerOfCapabilities(SupportedFeatureNotificationManager* m) override
    {
        // The first manager stays: a later call, with null as well, changes nothing once one is
        // attached.
        if (!attachedToCapabilities)
            attachedToCapabilities = m;
    }
    bool IsSupported(const SettingIdWithContext&) override { return true; }
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext&) override { return supportedFeatures; }
    SharedFeatureIdIndexedSets GetSupportedFeaturesReference(const FeatureIdWithContext& parent) override
    {
        // Only the job level has supported features here; for a deeper parent the answer is an
        // empty set.
        return parent.IsFeatJob() ? supportedFeatures : SharedFeatureIdIndexedSets();
    }
    void RegisterObserver(IObserver& o, const SettingsInstanceId& i, const SettingIdWithContext& s,
                          const FeatureChangeId& c, unsigned p) override
    {
        // The key arrives as a reference, so a heap copy is made for the shared pointer to own.
        m_changes.RegisterObserver(o, i, SharedPtr<SettingIdWithContext>(s.Clone().release()), c, p);
    }
    void UnregisterObserver(IObserver& o, const SettingsInstanceId& i, const SettingIdWithContext& s,
                            const FeatureChangeId& c, unsigned p) override
    {
        // This is a fresh copy again, not the pointer used when registering, so the change manager
        // has to match the registration by the key's value.
        m_changes.UnregisterObserver(o, i, SharedPtr<SettingIdWithContext>(s.Clone().release()), c, p);
    }

private:
    FeatureChangeObserverManager& m_changes;
};

class NotifySupportedFeatures : public ::testing::Test {
protected:
    // The order of these members matters: the environment refers to the change manager, the
    // manager to the environment and the watcher to the log. Each is built after what it refers to
    // and destroyed before it.
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    StandInEnvironment environment{changes};
    SupportedFeatureNotificationManager manager{environment};
    std::vector<Delivery> log;
    RecordingObserver watcher{log};

    void SetUp() override
    {
        // Both instances report into the same change manager, so one watcher sees them all.
        // SETTINGS_TEMP gets no entry, which lets tests use it as the instance without settings.
        environment.settings[SETTINGS_CURRENT] =
            std::make_unique<SettingsNotificationManager>(SETTINGS_CURRENT, &changes, nullptr);
        environment.settings[SETTINGS_DEFAULT] =
            std::make_unique<SettingsNotificationManager>(SETTINGS_DEFAULT, &changes, nullptr);
        // Listens to any feature of any instance, but only for changed values. Notifications of a
        // created parent, which some tests add themselves, therefore do not show up in the log.
        changes.RegisterObserver(watcher, SETTINGS_ANY, Key(FEATURE_ANY), FEAT_CHANGE_VALUE_CHANGED,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
        // The default children, 24 and 25; tests that need others extend or replace this set.
        SharedFeatureIdSet set;
        set.Insert(FeatureId(F(24)));
        set.Insert(FeatureId(F(25)));
        environment.supportedFeatures = SharedFeatureIdIndexedSets(set);
    }
    std::vector<std::pair<int32_t, int64_t>> Delivered()
    {
        // Pending notifications reach the observers only through this call, so a test sees nothing
        // in the log before it.
        changes.NotifyObservers();
        std::vector<std::pair<int32_t, int64_t>> out;
        for (const Delivery& d : log)
            for (size_t i = 0; i < d.features.size(); ++i)
                out.emplace_back(d.features[i], d.items[i]);
        // Sorting makes the expected lists independent of delivery order and of bundling: 24
        // delivered for items 2, 0 and 1 compares as {24, 0}, {24, 1}, {24, 2}.
        std::sort(out.begin(), out.end());
        // Without this the next call would return the earlier deliveries again.
        log.clear();
        return out;
    }
};

TEST_F(NotifySupportedFeatures, AttachingAndManagingInstances)
{
    // There are no settings for this instance, so the manager must not hand itself over.
    manager.AttachToSettings(SETTINGS_TEMP);
    EXPECT_EQ(environment.attachedToSettings, nullptr);
    manager.AttachToSettings(SETTINGS_DEFAULT);
    EXPECT_EQ(environment.attachedToSettings, &manager);
    manager.AddManagedSettingsInstance(SETTINGS_DEFAULT);
    manager.AddManagedSettingsInstance(SETTINGS_CURRENT);
    EXPECT_EQ(environment.attachedToCapabilities, &manager);
    EXPECT_EQ(manager.GetManagedSettingsInstances().size(), 2u);
}

TEST_F(NotifySupportedFeatures, ChangesReachOnlySpecifiedParentsOfEnabledInstances)
{
    manager.AddManagedSettingsInstance(SETTINGS_CURRENT);
    manager.AddManagedSettingsInstance(SETTINGS_DEFAULT);
    // The environment calls a parent specified for both instances alike, so the single delivery
    // expected further down rests on this switch and not on the parent look-up.
    environment.settings[SETTINGS_DEFAULT]->DisableNotifications(true);
    SetOfSettingIds supported, unsupported;
    supported.InsertSetting(*Key(F(21), F(24)));
    // The parent is not specified: nothing.
    manager.SupportedFeaturesHaveChanged(*Key(F(21)), supported, unsupported);
    EXPECT_TRUE(Delivered().empty());

    environment.specified.push_back(Key(F(21)));
    manager.SupportedFeaturesHaveChanged(*Key(F(21)), supported, unsupported);
    EXPECT_EQ(Delivered(), (std::vector<std::pair<int32_t, int64_t>>{{24, -1}}));  // once: defaults are disabled

    // The newly unsupported child's pending notification is withdrawn.
    environment.settings[SETTINGS_CURRENT]->ReportChange(*Key(F(21), F(25)), FEAT_CHANGE_VALUE_CHANGED);
    // The change of feature 25 is still pending here. A call of Delivered in between would send it
    // out and leave nothing to withdraw.
    SetOfSettingIds none, gone;
    gone.InsertSetting(*Key(F(21), F(25)));
    manager.SupportedFeaturesHaveChanged(*Key(F(21)), none, gone);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(NotifySupportedFeatures, ParentInsideAListOfCollectionsIsReportedForEveryItem)
{
    const tagFeatureEnum list = FindListOfCollectionsFeature();
    // FEATURE_ANY means the vocabulary search found no such list, and the keys below would make no
    // sense.
    ASSERT_NE(list, FEATURE_ANY);
    manager.AddManagedSettingsInstance(SETTINGS_CURRENT);
    // The key names item 0 only. With three items in the list the manager has to repeat the report
    // for the indexes 0, 1 and 2.
    auto* parentKey = new FeatureIdWithContext(FeatureId(list), ListOfValuesItemId(0));
    parentKey->PushFeature(FeatureId(F(21)));
    const SharedPtr<SettingIdWithContext> parent(parentKey);
    environment.specified.push_back(parent);
    environment.listItems = 3;
    SetOfSettingIds supported, unsupported;
    // The child is the complete path: list, item 0, parent 21, feature 24.
    std::unique_ptr<SettingIdWithContext> child = parent->Clone();
    child->PushSetting(FeatureId(F(24)));
    supported.InsertSetting(*child);
    manager.SupportedFeaturesHaveChanged(*parent, supported, unsupported);
    EXPECT_EQ(Delivered(), (std::vector<std::pair<int32_t, int64_t>>{{24, 0}, {24, 1}, {24, 2}}));
}

TEST_F(NotifySupportedFeatures, CollectingChildrenOfAParent)
{
    ListOfAttributes collection;
    SetOfSettingIds result;
    // Starts as true so that the false expected below proves the call has written it, even though
    // the parent is unspecified.
    bool listOfValues = true;
    const StandInFilter filter(false);
    // Unspecified: nothing, but the kind is still answered.
    manager.CollectSupportedChildSettings(*Key(F(21)), false, collection, filter, result, listOfValues);
    EXPECT_FALSE(listOfValues);
    EXPECT_TRUE(result.IsEmpty());
    // The type of the collection passed in decides the flag: a ListOfAttributes gives false, a
    // ListOfValues true.
    ListOfValues items;
    manager.CollectSupportedChildSettings(*Key(F(21)), false, items, filter, result, listOfValues);
    EXPECT_TRUE(listOfValues);
    EXPECT_TRUE(result.IsEmpty());

    // A filter that refuses one child.
    environment.supportedFeatures.GetSharedFeatureIdSetRef(0).Insert(FeatureId(F(StandInFilter::kRefused)));
    manager.CollectSupportedChildSettings(*Key(F(21)), true, collection, filter, result, listOfValues);
    // The supported set now holds 24, 25 and 26. The filter refuses 26, which leaves two.
    EXPECT_EQ(result.GetSize(), 2u);
    EXPECT_TRUE(result.Contains(*Key(F(21), F(24))));
    SetOfSettingIds all;
    manager.CollectSupportedChildSettings(*Key(F(21)), true, collection, StandInFilter(true), all, listOfValues);
    // The include-all filter would still refuse 26 if asked, so a count of three shows that the
    // flag takes precedence.
    EXPECT_EQ(all.GetSize(), 3u);
    // Not a context parent: nothing.
    SetOfSettingIds plain;
    // The last feature of the key decides: 24 is no context parent, although it lies inside 23,
    // which is one.
    manager.CollectSupportedChildSettings(*Key(F(23), F(24)), true, collection, filter, plain, listOfValues);
    EXPECT_TRUE(plain.IsEmpty());
}

TEST_F(NotifySupportedFeatures, ImportRegistersForParentCreationAt26016)
{
    std::vector<SharedPtr<SettingIdWithContext>> values;
    // An empty list means that the parent holds no children yet, so both supported features count
    // as new.
    environment.storedList = std::make_unique<ListOfAttributes>();
    // A raw copy owned by this test and deleted further down; each notification gets its own
    // clone, because its shared pointer takes ownership.
    const auto* parentKey = static_cast<FeatureIdWithContext*>(Key(F(21))->Clone().release());
    // Outside an import nothing reaches the manager.
    changes.AddFeatureChangeNotification(SETTINGS_CURRENT, SharedPtr<SettingIdWithContext>(parentKey->Clone().release()),
                                         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    EXPECT_TRUE(Delivered().empty());

    manager.SetupBeforeTranslatorImport(SETTINGS_CURRENT, StandInFilter(false));
    EXPECT_TRUE(manager.IsImportRunning());
    changes.AddFeatureChangeNotification(SETTINGS_CURRENT, SharedPtr<SettingIdWithContext>(parentKey->Clone().release()),
                                         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    // Delivered calls NotifyObservers once, so the changes of 24 and 25 have to come out of the
    // same round as the parent's creation that causes them.
    EXPECT_EQ(Delivered(), (std::vector<std::pair<int32_t, int64_t>>{{24, -1}, {25, -1}}));
    // Ends the registration made by the setup call. The same parent notification afterwards has to
    // stay without effect.
    manager.CleanUpAfterTranslatorImport(SETTINGS_CURRENT, StandInFilter(false));
    EXPECT_FALSE(manager.IsImportRunning());
    changes.AddFeatureChangeNotification(SETTINGS_CURRENT, SharedPtr<SettingIdWithContext>(parentKey->Clone().release()),
                                         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    EXPECT_TRUE(Delivered().empty());
    delete parentKey;

    // An include-all filter: no registration.
    manager.SetupBeforeTranslatorImport(SETTINGS_CURRENT, StandInFilter(true));
    EXPECT_FALSE(manager.IsImportRunning());
}

TEST_F(NotifySupportedFeatures, SynchronizingReportsMissingSupportedFeatures)
{
    environment.root = std::make_unique<ListOfAttributes>();
    // Of the supported features 24 and 25 the root holds 24, so only 25 is missing. The 27 held as
    // well is not in the supported set and must not appear in the report.
    environment.root->AddOrReplaceAttribute(FeatureId(F(24)), std::make_unique<IntegerValue>(1));
    environment.root->AddOrReplaceAttribute(FeatureId(F(27)), std::make_unique<IntegerValue>(1));
    manager.SynchronizeSettingsInstance(SETTINGS_TEMP);  // no settings
    EXPECT_TRUE(environment.reportedValues.empty());
    manager.SynchronizeSettingsInstance(SETTINGS_CURRENT);
    // Still one entry: the call for the instance without settings has added none.
    ASSERT_EQ(environment.reportedValues.size(), 1u);
    EXPECT_EQ(environment.reportedValues[0].GetSize(), 1u);
    EXPECT_TRUE(environment.reportedValues[0].Contains(*Key(F(25))));
}

} // namespace

namespace {

// The features at the root in the order given, the supported ones of the
// job level, and the ones the synchronisation reports as missing (a CPSS
// context feature held is never counted as present).
struct SynchronizeCase {
    // The order is part of the case: the attributes are added to the root in this sequence, and a
    // number may occur twice.
    std::vector<int32_t> held;
    // Compared as a set, so the order is free, but a number must not be repeated because the count
    // is checked too.
    std::vector<int32_t> reported;
};

} // namespace

TEST_F(NotifySupportedFeatures, SynchronizingSkipsEveryHeldFeatureInAnyOrder)
{
    SharedFeatureIdSet set;
    for (int32_t f : {24, 25, 27, 28, 30})
        set.Insert(FeatureId(F(f)));
    // Replaces the set made in SetUp.
    environment.supportedFeatures = SharedFeatureIdIndexedSets(set);
    // In the second case every supported feature is held, yet 27 is reported, since holding it
    // does not count. The third holds 28 twice; the second one replaces the first, and again only
    // 27 is left.
    const SynchronizeCase cases[] = {
        {{30, 24}, {25, 27, 28}},
        {{30, 28, 27, 25, 24}, {27}},
        {{28, 30, 25, 24, 28}, {27}},
        {{25}, {24, 27, 28, 30}},
    };
    for (const SynchronizeCase& c : cases) {
        // A new root for each case, so that nothing held in the former one hides a missing
        // feature.
        environment.root = std::make_unique<ListOfAttributes>();
        for (int32_t f : c.held)
            environment.root->AddOrReplaceAttribute(FeatureId(F(f)), std::make_unique<IntegerValue>(1));
        // Makes entry 0 below the report of this case.
        environment.reportedValues.clear();
        manager.SynchronizeSettingsInstance(SETTINGS_CURRENT);
        ASSERT_EQ(environment.reportedValues.size(), 1u) << ::testing::PrintToString(c.held);
        const SetOfSettingIds& reported = environment.reportedValues[0];
        // The equal count together with the look-ups below shows that nothing beyond the expected
        // features was reported.
        EXPECT_EQ(reported.GetSize(), c.reported.size()) << ::testing::PrintToString(c.held);
        for (int32_t f : c.reported)
            EXPECT_TRUE(reported.Contains(*Key(F(f)))) << f << " after " << ::testing::PrintToString(c.held);
    }
}
