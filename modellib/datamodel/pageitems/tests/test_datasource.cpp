// The special-pages data source: its registrations, the capabilities it
// adds when a special-page collection becomes supported, the summary flags
// and the upgrade of imported lists.

#include <gtest/gtest.h>

#include <tuple>

#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/pageitems/PageItemsDataSource.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"

using namespace sptest;

namespace {

// Every registration call, as text: "+R 23004 199 22007 26018" (R feature
// change, U upgrade; + register, - unregister).
class RecordingObserverInterfaces : public DataModelObserverInterfaces {
public:
    // Holds the calls in the order they were made, so a test can compare the whole sequence and
    // notice an extra, missing or reordered registration. Tests clear it between steps to look at
    // one step alone.
    std::vector<std::string> calls;

    // Joins the entries of a path with "/", so a path of 200 and 808 gives "200/808". An empty
    // path gives an empty text, which is why lines recorded for it show two spaces in a row, as in
    // "supported  416 t".
    static std::string PathText(const SettingIdWithContext& path)
    {
        std::string text;
        for (int32_t e : settingstest::Entries(path))
            text += (text.empty() ? "" : "/") + std::to_string(e);
        return text;
    }
    // The text keeps a fixed order: what, instance, path, change, priority. The expected lists
    // below depend on this order and on the single spaces between the parts.
    void Add(const char* what, const SettingsInstanceId& instance, const SettingIdWithContext& path,
             int32_t change, unsigned priority)
    {
        calls.push_back(std::string(what) + " " + std::to_string(instance.GetSettingsEnum()) + " " + PathText(path) +
                        " " + std::to_string(change) + " " + std::to_string(priority));
    }
    // Event registrations leave only a marker without their arguments. That is enough to make an
    // exact comparison fail if the source ever registers for a plain event.
    void RegisterObserver(IObserver&, const EventId&, unsigned) override { calls.push_back("+E"); }
    void RegisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s,
                          const FeatureChangeId& c, unsigned p) override
    {
        Add("+R", i, s, c.GetFeatureChangeEnum(), p);
    }
    // This overload has no change id, so 0 is recorded in its place and the line keeps the same
    // number of parts.
    void RegisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s, unsigned p) override
    {
        Add("+R", i, s, 0, p);
    }
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override { calls.push_back("-E"); }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s,
                            const FeatureChangeId& c, unsigned p) override
    {
        Add("-R", i, s, c.GetFeatureChangeEnum(), p);
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s, unsigned p) override
    {
        Add("-R", i, s, 0, p);
    }
    // Nothing is delivered through this class; it only records who registers for what. Tests that
    // need a delivery use Deliver or the real services.
    void ProcessEvent(const EventNotification&) override {}
    // Upgrade registrations carry no change id either, hence the 0 in lines such as "+U 23003 199
    // 0 26007".
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s,
                                 unsigned p) override
    {
        Add("+U", i, s, 0, p);
    }
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& s,
                                   unsigned p) override
    {
        Add("-U", i, s, 0, p);
    }
    void RegisterForUpgradeEvent(IObserver&, unsigned) override { calls.push_back("+UE"); }
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override { calls.push_back("-UE"); }
    // Debugger and mass-set calls are left out of the record on purpose of the comparison: a
    // source that makes them still matches the expected lists.
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}
};

// Capabilities by leaf feature, recording every write as text.
class RecordingCapabilities : public SpecialPagesCapabilitiesIntegrator {
public:
    // Leaf features that IsSupported answers with true. A test fills this before it delivers the
    // notification, because the source's reaction depends on the answer.
    std::set<int32_t> supported;
    // Lowest and highest value by leaf feature. A feature without an entry has no range, and
    // GetIntegerRange then returns false.
    std::map<int32_t, std::pair<int32_t, int32_t>> ranges;
    std::vector<std::string> writes;

    // Joins the feature numbers with commas and no spaces, so a list stays one word in the
    // recorded line: "417,935".
    static std::string Features(const std::vector<FeatureId>& features)
    {
        std::string text;
        for (const FeatureId& f : features)
            text += (text.empty() ? "" : ",") + std::to_string(f.GetFeatureEnum());
        return text;
    }
    // Only the last feature of the path counts; the context before it and both flags are ignored.
    // A feature in the set is therefore supported under whatever path it is asked for.
    bool IsSupported(const FeatureIdWithContext& f, bool, bool) const override
    {
        return supported.count(f.GetFeatureId().GetFeatureEnum()) > 0;
    }
    void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& p, const std::vector<FeatureId>& f,
                                              bool flag) override
    {
        // The closing "t" or "f" is the flag as passed in, so the expected texts check the flag as
        // well as the features.
        writes.push_back("supported " + RecordingObserverInterfaces::PathText(p) + " " + Features(f) +
                         (flag ? " t" : " f"));
    }
    void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& p, const FeatureId& f, bool flag) override
    {
        writes.push_back("required " + RecordingObserverInterfaces::PathText(p) + " " + Features({f}) +
                         (flag ? " t" : " f"));
    }
    void AddOptionsCapability(const FeatureIdWithContext& p, const std::vector<ValueId>& values, bool merge) override
    {
        std::string text = "options " + RecordingObserverInterfaces::PathText(p);
        for (const ValueId& v : values)
            text += " " + v.GetAsCpssString().ToUtf8();
        writes.push_back(text + (merge ? " t" : " f"));
    }
    bool GetIntegerRange(const FeatureIdWithContext& f, int32_t& lo, int32_t& hi) const override
    {
        auto it = ranges.find(f.GetFeatureId().GetFeatureEnum());
        // Without an entry the outputs stay untouched and the caller has to supply its own limits.
        // The inserts test sees this as a written range of 0 to 9999999.
        if (it == ranges.end())
            return false;
        lo = it->second.first;
        hi = it->second.second;
        return true;
    }
    void AddIntegerRangeCapability(const FeatureIdWithContext& f, int32_t lo, int32_t hi) override
    {
        writes.push_back("range " + RecordingObserverInterfaces::PathText(f) + " " + std::to_string(lo) + " " +
                         std::to_string(hi));
    }
};

// The fixture is both the model and the integrator the source talks to, so calls from the source
// come back to the accessors below. The inherited settings and services play the current settings;
// a second set of services, transactions and settings, built here, plays the default settings.
// Both sets share the inherited change and event notifiers.
class DataSourceTest : public SpecialPagesModel, public SpecialPagesIntegratorInterfaces {
protected:
    DataSourceTest()
    {
        // The root transactor has to be known to the transaction manager and be the parent of the
        // settings before a test writes a default value. The services parts are plain pointers to
        // members, which are all constructed by the time this body runs.
        defaultTransactions.SetRootTransactor(defaultRoot);
        defaultSettings.SetParentTransactor(defaultRoot.get());
        defaultServices.parts.current = &defaultSettings;
        defaultServices.parts.transactions = &defaultTransactions;
        defaultServices.parts.featureChanges = &featureChanges;
        defaultServices.parts.events = &events;
        defaultServices.parts.policies = &policies;
        defaultServices.parts.capabilities = &capabilities;
        defaultServices.parts.defaults = &defaults;
        defaultServices.parts.filters = &filters;
        services.parts.upgrades = &upgrades;
        // The source was constructed with an empty resolver, so this call is what gives it the
        // integrator. It comes last, after the parts that the accessors hand out have been wired.
        source.KeepIntegratorInterfaces(*this);
    }

    // Returns the recorder rather than the capabilities given to defaultServices, so that what the
    // source writes ends up in written.writes.
    SpecialPagesCapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return written; }
    ListOfFeaturesRef GetDefaultSettings() override { return defaultServices.GetFeatures(); }
    // Goes through a pointer so that a test can switch between upgrade services with and without a
    // version record while the source stays the same.
    UpgradeServices& GetUpgradeServices() override { return *activeUpgrades; }
    // Only the default settings are served here; any other instance gets null. Tests that import
    // into the current settings enter them in services.others instead.
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& instance) override
    {
        if (instance.GetSettingsEnum() != SETTINGS_DEFAULT)
            return nullptr;
        return std::make_unique<SpecialPagesServices>(defaultServices.GetFeatureRefComponents(), defaultSettings);
    }

    // Calls the source directly with a bundle of one notification and a path of one feature, past
    // the observer manager. No registration is needed, and the effect can be checked as soon as
    // the call returns.
    void Deliver(SettingsEnum instance, tagFeatureEnum feature, FeatureChangeEnum change)
    {
        NotificationBundle bundle;
        bundle.AddNotification(FeatureChangeNotification(
            instance, SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key({feature}))), change));
        source.ProcessNotification(bundle, OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    // Returns the state of the value and puts the value itself in the second argument. Callers set
    // that argument to true beforehand, so that a false afterwards must have come from the
    // settings.
    int Defaulted(int32_t feature, bool& value)
    {
        return defaultSettings.GetBooleanValue(Key({feature}), value);
    }
    // Writes two entries that differ in nothing but their pages: entry 0 gets page 1 and entry 1
    // gets page 2. An upgrade merges them, so the number of entries afterwards, 1 or 2, tells
    // whether it ran.
    void WriteDuplicateExceptions(Settings& target)
    {
        for (uint32_t e = 0; e < 2; ++e)
            target.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(e), FEATURE_PAGES}),
                                 {RangeOfInteger(static_cast<int32_t>(e + 1), static_cast<int32_t>(e + 1))});
    }

    RecordingCapabilities written;
    // The order of these members matters. The transaction manager takes the address of the
    // services, and the root transactor takes the address of the manager, so each must be declared
    // after what it points to.
    servicestest::PartsFeatureServices defaultServices;
    TransactionManager defaultTransactions{&defaultServices, &featureChanges, 1};
    SharedPtr<Transactor> defaultRoot{new Transactor(&defaultTransactions, &policies, &jobLevel)};
    // Uses the notifiers of the inherited model, so changes of the default settings are reported
    // in the same place as those of the current settings.
    Settings defaultSettings{SettingsContext(SETTINGS_DEFAULT, featureChanges, events, &filters, &listNotifier,
                                             &storeDefaults, &policies, nullptr, true, IOECONTEXT_EXCLUSIVE, true,
                                             false, 0)};
    TranslatorUpgradeServices upgrades{events};
    // Holds no version record of imported data.
    TranslatorUpgradeServices withoutSource{events};
    // Googletest builds a new fixture for each test, so a switch made in one test does not carry
    // over to the next.
    TranslatorUpgradeServices* activeUpgrades = &upgrades;
    DriverVersion importedVersion;
    bool versionReadable = false;
    // Declared last, so it is destroyed before the members above that it works with. The version
    // reader captures the fixture and looks at importedVersion and versionReadable when it is
    // called, so a test can change both after the source has been built.
    SpecialPagesDataSource source{SpecialPagesDataSource::IntegratorResolver(),
                                  [this](const DriverVersionAttributes&, DriverVersion& version) {
                                      // The version is filled in even when the result is false. A
                                      // case with an unreadable version thus shows that the source
                                      // goes by the result and not by the number.
                                      version = importedVersion;
                                      return versionReadable;
                                  }};
};

// Walks through the two slots in the order of use and compares the exact calls. The second slot
// builds on the first, since it takes back registrations that the first one made.
TEST_F(DataSourceTest, RegistrationsOfEachSlot)
{
    RecordingObserverInterfaces observers;
    source.RegisterForIntegrateSourceDataChanges(observers);
    EXPECT_EQ(observers.calls, (std::vector<std::string>{
                                   "+R 23004 199 22007 26018", "+R 23004 200 22007 26018", "+R 23004 197 22007 26018",
                                   "+R 23004 198 22007 26018", "+U 23003 199 0 26007", "+U 23003 200 0 26007",
                                   "+U 23003 197 0 26007", "+U 23003 198 0 26007"}));
    observers.calls.clear();
    source.UnregisterForIntegrateSourceDataChanges(observers);
    // Unregistering this slot makes no calls. Its registrations for 199 and 200 on instance 23004
    // are taken back only by the next step, and those for 197 and 198 stay.
    EXPECT_TRUE(observers.calls.empty());
    source.RegisterForCurrentSettingsChanges(observers);
    EXPECT_EQ(observers.calls,
              (std::vector<std::string>{"-R 23004 199 22007 26018", "-R 23004 200 22007 26018",
                                        "+R 23002 199 22003 26007", "+R 23002 200 22003 26007",
                                        "+U 23002 199 0 26007", "+U 23002 200 0 26007"}));
    observers.calls.clear();
    source.UnregisterForCurrentSettingsChanges(observers);
    // This slot does not take back its registrations either, so a test that registers on real
    // services has to remove them by itself.
    EXPECT_TRUE(observers.calls.empty());
}

TEST_F(DataSourceTest, ExceptionsSupportAddsTheirFlagOnce)
{
    written.supported = {FEATURE_PAGE_OVERRIDES};
    Deliver(SETTINGS_CAPABILITIES, FEATURE_PAGE_OVERRIDES, FEAT_CHANGE_SUPPORTED_CHANGED);
    EXPECT_TRUE(source.AreExceptionsSupported());
    // The two spaces stand for an empty path: the feature is added at the top level and not below
    // another one.
    EXPECT_EQ(written.writes, (std::vector<std::string>{"supported  416 t"}));
    bool flag = true;
    EXPECT_EQ(Defaulted(FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS, flag), Settings::E_SPECIFIED);
    EXPECT_FALSE(flag);
    written.writes.clear();
    // The same notification again writes nothing, because the source remembers that exceptions are
    // supported already.
    Deliver(SETTINGS_CAPABILITIES, FEATURE_PAGE_OVERRIDES, FEAT_CHANGE_SUPPORTED_CHANGED);
    EXPECT_TRUE(written.writes.empty());
    // Not for another settings instance.
    Deliver(SETTINGS_CURRENT, FEATURE_INSERT_SHEET, FEAT_CHANGE_SUPPORTED_CHANGED);
    EXPECT_FALSE(source.AreInsertsSupported());
}

TEST_F(DataSourceTest, InsertsSupportAddsThePageListWithItsRange)
{
    written.supported = {FEATURE_INSERT_SHEET};
    Deliver(SETTINGS_CAPABILITIES, FEATURE_INSERT_SHEET, FEAT_CHANGE_SUPPORTED_CHANGED);
    // The writes go from the outside in: top-level features, the list item 808 below 200, the
    // members of that item, and last the range of member 810. No range has been set in the
    // recorder, so the limits are 0 and 9999999.
    EXPECT_EQ(written.writes, (std::vector<std::string>{"supported  417,935 t", "supported 200 808 t",
                                                        "supported 200/808 190,189,810 f", "range 200/808/810 0 9999999"}));
    written.writes.clear();
    DataSourceTest::written.ranges[FEATURE_INSERT_AFTER_PAGE_NUMBER] = {1, 500};
    // A second source is needed because the first one has already dealt with the support of
    // inserts and would not add the capabilities again.
    SpecialPagesDataSource other;
    other.KeepIntegratorInterfaces(*this);
    // The bundle is built by hand since Deliver addresses the fixture's own source only.
    NotificationBundle bundle;
    bundle.AddNotification(FeatureChangeNotification(
        SETTINGS_CAPABILITIES, SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key({FEATURE_INSERT_SHEET}))),
        FEAT_CHANGE_SUPPORTED_CHANGED));
    other.ProcessNotification(bundle, 0);
    // The range is now known, so its 1 and 500 are written in place of the wide limits.
    EXPECT_EQ(written.writes.back(), "range 200/808/810 1 500");
    bool flag = true;
    EXPECT_EQ(Defaulted(FEATURE_KDRV_INSERT_BEFORE_ONE, flag), Settings::E_SPECIFIED);
    EXPECT_FALSE(flag);
}

TEST_F(DataSourceTest, CoverSupportGivesTheCoverOptions)
{
    written.supported = {FEATURE_COVER_FRONT};
    Deliver(SETTINGS_CAPABILITIES, FEATURE_COVER_FRONT, FEAT_CHANGE_SUPPORTED_CHANGED);
    // With only the front cover supported the options are no cover and front only. The choices
    // that involve a back cover must not appear yet.
    EXPECT_EQ(written.writes,
              (std::vector<std::string>{"supported  272 t", "required  272 t",
                                        "options 272 cover-none cover-front-only t", "supported 197 435,434,436 t",
                                        "supported 198 435,434,436 t"}));
    ValueId option;
    EXPECT_EQ(defaultSettings.GetOptionValue(Key({FEATURE_KDRV_COVER_OPTIONS}), option), Settings::E_SPECIFIED);
    EXPECT_EQ(option.GetAsCpssString(), CKString(u"cover-none"));

    written.writes.clear();
    // Support of the back cover arrives while the front stays supported, so the option list is
    // written anew with all five choices, the mixed ones included.
    written.supported = {FEATURE_COVER_FRONT, FEATURE_COVER_BACK};
    Deliver(SETTINGS_CAPABILITIES, FEATURE_COVER_BACK, FEAT_CHANGE_SUPPORTED_CHANGED);
    // Stops the test before the index below could run past the end. The options are the third
    // write, after "supported" and "required".
    ASSERT_GE(written.writes.size(), 3u);
    EXPECT_EQ(written.writes[2],
              "options 272 cover-none cover-front-only cover-back-only cover-both-same cover-both-different t");
}

TEST_F(DataSourceTest, FlagsFollowTheCurrentSettingsOnly)
{
    written.supported = {FEATURE_PAGE_OVERRIDES, FEATURE_INSERT_SHEET};
    Deliver(SETTINGS_CAPABILITIES, FEATURE_PAGE_OVERRIDES, FEAT_CHANGE_SUPPORTED_CHANGED);
    Deliver(SETTINGS_CAPABILITIES, FEATURE_INSERT_SHEET, FEAT_CHANGE_SUPPORTED_CHANGED);
    // Gives the flags a first value in the current settings. The list is still empty, so the
    // exceptions flag is specified as false.
    source.UpdateCurrentSettings(services);
    bool flag = true;
    EXPECT_EQ(settings.GetBooleanValue(Key({FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS}), flag), Settings::E_SPECIFIED);
    EXPECT_FALSE(flag);

    settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_PAGES}), {RangeOfInteger(2, 2)});
    // The write alone is not relied on here; the change is handed to the source by hand, and the
    // source then looks at the list and sets the flag.
    Deliver(SETTINGS_CURRENT, FEATURE_PAGE_OVERRIDES, FEAT_CHANGE_VALUE_CHANGED);
    settings.GetBooleanValue(Key({FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS}), flag);
    EXPECT_TRUE(flag);

    SpecialPagesServices& sp = services.GetSpecialPagesServices();
    // Position 0 lies before the first page, so this insert should raise the insert-before-one
    // flag as well as the general one.
    sp.AddInserts({0}, 10);
    services.NotifyObservers();
    // A change of the default settings' inserts changes no flag.
    Deliver(SETTINGS_DEFAULT, FEATURE_INSERT_SHEET, FEAT_CHANGE_VALUE_CHANGED);
    settings.GetBooleanValue(Key({FEATURE_KDRV_ONE_OR_MORE_INSERTS}), flag);
    // The variable still held true from the exceptions check, so this false was read from the
    // settings. The current settings do have an insert by now, but the source has not been told of
    // a change in them.
    EXPECT_FALSE(flag);
    Deliver(SETTINGS_CURRENT, FEATURE_INSERT_SHEET, FEAT_CHANGE_VALUE_CHANGED);
    settings.GetBooleanValue(Key({FEATURE_KDRV_ONE_OR_MORE_INSERTS}), flag);
    EXPECT_TRUE(flag);
    bool before = false;
    settings.GetBooleanValue(Key({FEATURE_KDRV_INSERT_BEFORE_ONE}), before);
    EXPECT_TRUE(before);
}

// The cases sit on the edges of the window. Version 5125.300.0.0 is still upgraded and
// 5125.300.0.1 is not; 5126.0.0.0 to 5129.65535.0.0 are upgraded again, and from 5130.0.0.0 on
// they are not.
TEST_F(DataSourceTest, TheUpgradeWindow)
{
    const DriverVersion current(6000, 1, 2, 3);
    struct Case {
        DriverVersion version;
        bool withoutUpgrade;
    } cases[] = {
        {DriverVersion(5125, 300, 0, 0), false}, {DriverVersion(5125, 300, 0, 1), true},
        {DriverVersion(5125, 9999, 0, 0), true}, {DriverVersion(5126, 0, 0, 0), false},
        {DriverVersion(5129, 65535, 0, 0), false}, {DriverVersion(5130, 0, 0, 0), true},
        {DriverVersion(7000, 0, 0, 0), true},    {DriverVersion(5000, 0, 0, 0), false},
        {current, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialPagesDataSource::IsVersionWithoutUpgrade(c.version, current), c.withoutUpgrade)
            << c.version.GetVersionDisplayString().ToUtf8();
    // An equal version needs no upgrade, however old it is. This needs its own check, because
    // 6000.1.2.3 lies above 5130 and would pass without that rule, while 5000.1.0.0 would not.
    EXPECT_TRUE(SpecialPagesDataSource::IsVersionWithoutUpgrade(DriverVersion(5000, 1, 0, 0), DriverVersion(5000, 1, 0, 0)));
}

TEST_F(DataSourceTest, ImportedListsAreUpgradedByVersion)
{
    source.SaveFeatureServicesReferenceForUpgradeHandling(services);
    // In the first four rows version 5130 alone would mean no upgrade, yet the lists are merged:
    // the version record is absent, of another kind or unreadable, and doubt leads to an upgrade.
    // The last four rows have a readable version, so there the window decides.
    struct Case {
        bool attributes;
        KindOfDriverDataEnum kind;
        bool readable;
        DriverVersion version;
        bool upgraded;
    } cases[] = {
        {false, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, true, DriverVersion(5130, 0, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_ANY, true, DriverVersion(5130, 0, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_KPIF, true, DriverVersion(5130, 0, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, false, DriverVersion(5130, 0, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, true, DriverVersion(5125, 300, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, true, DriverVersion(5125, 300, 0, 1), false},
        {true, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, true, DriverVersion(5126, 0, 0, 0), true},
        {true, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, true, DriverVersion(5130, 0, 0, 0), false},
    };
    // Both instances run through the same cases because the source reaches them by different ways:
    // the default settings through the fixture's temporary services, the current ones through
    // services.others.
    for (SettingsEnum instance : {SETTINGS_DEFAULT, SETTINGS_CURRENT}) {
        Settings& target = instance == SETTINGS_DEFAULT ? defaultSettings : settings;
        services.others[SETTINGS_CURRENT] = &settings;
        for (const Case& c : cases) {
            // The case before left one or two entries behind, which would spoil the count.
            target.DeleteAllListItems(Key({FEATURE_PAGE_OVERRIDES}));
            WriteDuplicateExceptions(target);
            // Attributes once set stay in the upgrades object for later cases. A case without a
            // record therefore needs the separate object that never gets any, above all in the
            // second round.
            activeUpgrades = c.attributes ? &upgrades : &withoutSource;
            // The integrator and the feature services have to name the same upgrade services, or
            // the source could meet two different answers about the import.
            services.parts.upgrades = activeUpgrades;
            if (c.attributes)
                upgrades.SetSourceDriverVersionAttributes(DriverVersionAttributes(c.kind));
            versionReadable = c.readable;
            importedVersion = c.version;
            Deliver(instance, FEATURE_PAGE_OVERRIDES, FEAT_CHANGE_FEATURE_IMPORTED);
            // One entry means the two were merged, two means the list was left as it was.
            EXPECT_EQ(target.GetNumberOfListItems(Key({FEATURE_PAGE_OVERRIDES})), c.upgraded ? 1u : 2u)
                << instance << " " << c.version.GetVersionDisplayString().ToUtf8() << " kind " << c.kind;
        }
    }
    services.NotifyObservers();
}

} // namespace

namespace {

// Through the model's own roads: the registrations of slots 2 and 6 on the
// feature services, an import announced by the upgrade services, and value
// changes of the current settings delivered by the observer manager.
TEST_F(DataSourceTest, RealDeliveryReachesTheDataSource)
{
    // Support has to be in place before the notification is delivered, since the source asks for
    // it while handling the change.
    written.supported = {FEATURE_PAGE_OVERRIDES};
    source.RegisterForIntegrateSourceDataChanges(services);
    featureChanges.AddFeatureChangeNotification(
        SETTINGS_CAPABILITIES, SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key({FEATURE_PAGE_OVERRIDES}))),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED));
    // The change above only waits in the notifier; this call brings it to the observers, and with
    // it to the source.
    services.NotifyObservers();
    EXPECT_TRUE(source.AreExceptionsSupported());

    // Follows the first registration, because it takes back two of the observers registered there.
    source.RegisterForCurrentSettingsChanges(services);
    source.UpdateCurrentSettings(services);
    settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(0), FEATURE_PAGES}), {RangeOfInteger(2, 2)});
    services.NotifyObservers();
    bool flag = false;
    EXPECT_EQ(settings.GetBooleanValue(Key({FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS}), flag), Settings::E_SPECIFIED);
    EXPECT_TRUE(flag);

    // Two equal entries imported by an older driver are merged into one.
    settings.SetRangesList(Key({FEATURE_PAGE_OVERRIDES, Item(1), FEATURE_PAGES}), {RangeOfInteger(5, 5)});
    services.NotifyObservers();
    // Lets the services find the current settings when the source asks for temporary services to
    // upgrade them.
    services.others[SETTINGS_CURRENT] = &settings;
    upgrades.SetSourceDriverVersionAttributes(DriverVersionAttributes(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES));
    versionReadable = true;
    // 5125.100 lies below the 5125.300.0.1 from which lists are left alone, so this import is
    // upgraded.
    importedVersion = DriverVersion(5125, 100, 0, 0);
    upgrades.AddUpgradeNotification(SETTINGS_CURRENT,
                                    {SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key({FEATURE_PAGE_OVERRIDES})))});
    upgrades.NotifyUpgradeObservers();
    // Exactly one set of temporary services was made, so the one announced import was handled
    // once.
    EXPECT_EQ(services.temporaries, 1);
    // Pages 2 and 5 are now two ranges of a single entry.
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_PAGE_OVERRIDES})), 1u);
    services.NotifyObservers();

    source.UnregisterForCurrentSettingsChanges(services);
    // The call above leaves the value-change observers registered, so they are removed here with
    // the same instance, path, change and priority. The services belong to the base class and
    // outlive the source, and must not keep an observer that is gone.
    services.UnregisterObserver(source, SETTINGS_CURRENT, Key({FEATURE_PAGE_OVERRIDES}),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    services.UnregisterObserver(source, SETTINGS_CURRENT, Key({FEATURE_INSERT_SHEET}),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

} // namespace
