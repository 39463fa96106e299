// The upgrade of imported data: its registrations, each upgrade from the old
// feature and value to the new ones in the current and in the default
// settings, the colour upgrade by driver version and controller family, the
// scaling upgrade, old trays, and an attribute-bytes import of old-form
// records reaching the handler through the upgrade services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/handlers/UpgradeImportedDataHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"

using namespace sat;

namespace {

// ---- registrations --------------------------------------------------------------------

// "<instance> [f/f] <priority>" per upgrade registration; anything else is
// logged with a leading '!'.
class UpgradeRecorder : public DataModelObserverInterfaces {
public:
    // One list for all calls, in the order they come in, so that comparing it checks the sequence
    // as well as the content.
    std::vector<std::string> log;

    // Joins the feature numbers from the outermost inwards: features 1 and 803 give "[1/803]". The
    // slash is added once more than the bracket is in the text. The cast requires the path's
    // entries to be feature ids; an item id in a list is not shown.
    static std::string PathText(const SettingIdWithContext& path)
    {
        std::string out = "[";
        for (const auto& entry : path)
            out += (out.size() > 1 ? "/" : "") +
                   std::to_string(static_cast<const FeatureId&>(*entry).GetFeatureEnum());
        return out + "]";
    }
    // The mark carries no details. One such entry is enough to make the log differ from the
    // expected list.
    void Other() { log.push_back("!"); }
    void RegisterObserver(IObserver&, const EventId&, unsigned) override { Other(); }
    void RegisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, const FeatureChangeId&,
                          unsigned) override
    {
        Other();
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override
    {
        Other();
    }
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override { Other(); }
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, const FeatureChangeId&,
                            unsigned) override
    {
        Other();
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&, unsigned) override
    {
        Other();
    }
    // Left out of the log: an event passed on here does not count as a registration.
    void ProcessEvent(const EventNotification&) override {}
    // The one call the test expects. Instance 23003 with path 1/803 and priority 26007 is logged
    // as "23003 [1/803] 26007".
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                                 unsigned priority) override
    {
        log.push_back(std::to_string(i.GetSettingsEnum()) + " " + PathText(p) + " " + std::to_string(priority));
    }
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                   unsigned) override
    {
        Other();
    }
    void RegisterForUpgradeEvent(IObserver&, unsigned) override { Other(); }
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override { Other(); }
    // The debugger and mass-set calls below are accepted silently, so the handler may make them
    // without failing the test.
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}
};

TEST(UpgradeImportedDataRegistrations, SeventeenPathsForDefaultsThenCurrentNeverWithdrawn)
{
    // The sequence is part of the expectation, because the logs are compared element by element. A
    // path added to the handler has to be added here at the same position.
    const std::vector<std::string> paths = {
        "[1/803]", "[1/210/193]", "[9]",   "[115]", "[143]", "[673]", "[47]",  "[54]",  "[37]",
        "[697/699]", "[857/692]", "[691]", "[840]", "[48]",  "[219]", "[751]", "[980]",
    };
    std::vector<std::string> expected;
    // The instance is the outer loop: the seventeen paths for 23003 come first, then the same
    // seventeen for 23002, which makes 34 entries.
    for (const char* instance : {"23003", "23002"})
        for (const std::string& p : paths)
            expected.push_back(std::string(instance) + " " + p + " 26007");

    // All four calls write to one recorder, so the test fixes the combined log but not which of
    // the two register calls makes which entry. The unregister calls must add nothing, as a
    // withdrawal would be logged as "!".
    UpgradeImportedDataHandler handler;
    UpgradeRecorder recorder;
    handler.RegisterForIntegrateSourceDataChanges(recorder);
    handler.UnregisterForIntegrateSourceDataChanges(recorder);
    handler.RegisterForCurrentSettingsChanges(recorder);
    handler.UnregisterForCurrentSettingsChanges(recorder);
    EXPECT_EQ(recorder.log, expected);
}

// ---- the upgrades on a model ------------------------------------------------------------

constexpr int kUnspecified = 5001;

class UpgradeTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The callback assigned after it runs during population,
        // so it sees the offer flags as they are when Build is called.
        ModelFixture::SetUp();
        device.integrate = [this](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // The old features are declared next to the new ones, because the tests have to write
            // the old value before the upgrade can read it.
            SupportAtRoot(caps, {FEATURE_KDRV_BANNER_SHEET, FEATURE_JOB_SHEETS, FEATURE_KDRV_DRAFT_MODE,
                                 FEATURE_TONER_SAVER, FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT,
                                 FEATURE_KDRV_COLOR_TRAPPING, FEATURE_TRAPPING, FEATURE_KDRV_FINISHING_BINDING_EDGE,
                                 FEATURE_FEED_ORIENTATION, FEATURE_KDRV_MS_COLOR_MODE, FEATURE_COLOR_EFFECTS_TYPE,
                                 FEATURE_KDRV_COLOR_OUTPUT_CORRECTION, FEATURE_COLOR_ADJUSTMENT_SET,
                                 FEATURE_KDRV_FIT_FORCE_TO_PAGE, FEATURE_KDRV_HONOR_OUTPUT_SIZE,
                                 FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED, FEATURE_MEDIA_COL,
                                 FEATURE_KDRV_EFFECTIVE_COL, FEATURE_JOB_SAVE_DISPOSITION});
            // When it is not offered, the feature is removed explicitly, so that a declaration
            // made elsewhere does not leave it in place.
            if (offerFitToNewSize)
                SupportAtRoot(caps, {FEATURE_KDRV_FIT_TO_NEW_SIZE});
            else
                caps.RemoveFeatureCapability(Path({FEATURE_KDRV_FIT_TO_NEW_SIZE}));
            // job-save-disposition needs its members declared level by level: save-info and
            // save-disposition here, and save-context one level further down.
            caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_JOB_SAVE_DISPOSITION}),
                                                      std::vector<FeatureId>{FeatureId(FEATURE_SAVE_INFO),
                                                                             FeatureId(FEATURE_SAVE_DISPOSITION)},
                                                      true);
            // save-context has a flag of its own, so a test can withhold it while save-disposition
            // stays offered.
            if (offerSaveContext)
                caps.AddListOfFeaturesSupportedCapability(
                    Path({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_INFO}), FeatureId(FEATURE_SAVE_CONTEXT), true);
        };
    }
    // Separate from SetUp so that a test can change the offer flags first.
    void Build() { Populate({&handler}); }

    // Current settings come from the services, default settings from the model. Any instance other
    // than the current one ends up with the defaults.
    ListOfFeaturesRef SettingsOf(SettingsEnum instance)
    {
        return instance == SETTINGS_CURRENT ? Services().GetFeatures() : model->GetDefaultSettings();
    }
    // A cast to a reference throws std::bad_cast if the services have another type, so a wrong
    // set-up ends the test here and not at a null pointer.
    TranslatorUpgradeServices& Upgrades()
    {
        return dynamic_cast<TranslatorUpgradeServices&>(Services().GetUpgradeServicesRef());
    }
    // Reports the paths as imported into the instance and delivers the bundle.
    void Imported(SettingsEnum instance, const std::vector<FeatureIdWithContext>& paths)
    {
        // Only paths are passed, no values: the caller has to store the old values in the settings
        // beforehand. Each path is copied, so the caller's vector need not live on.
        std::vector<SharedPtr<SettingIdWithContext>> list;
        for (const FeatureIdWithContext& p : paths)
            list.emplace_back(new FeatureIdWithContext(p));
        // Adding only queues the paths; the observers run on the notify call. Paths given together
        // therefore arrive together, which the colour and scaling upgrades depend on, as they look
        // at which other features were imported.
        Upgrades().AddUpgradeNotification(SettingsInstanceId(instance), list);
        Upgrades().NotifyUpgradeObservers();
    }
    // The version record of the data being imported.
    void SourceVersion(uint16_t major, uint16_t minor, int family, bool withVersion = true)
    {
        // The controller family is recorded in every case, even when the version is left out.
        AttributeBytesRawList raw;
        raw.AddAttributeBytes(AttributeBytes(std::make_unique<AttributeBytesFeatureId>(FEATURE_KDRV_PRINTER_CONTROLLER_FAMILY),
                                             AttributeBytesOptionValue(AttributeBytesValueId(family), true)));
        // Record 594 packs major and minor into one integer, the major in the upper 16 bits: 5091
        // and 9 give 5091 * 65536 + 9 = 333643785. Record 595 stays 0. Without these two, a source
        // record exists but its version is unknown, which is a different case from having no
        // record at all.
        if (withVersion) {
            raw.AddAttributeBytes(AttributeBytes(std::make_unique<AttributeBytesFeatureId>(594),
                                                 AttributeBytesIntegerValue((int32_t(major) << 16) | minor, true)));
            raw.AddAttributeBytes(
                AttributeBytes(std::make_unique<AttributeBytesFeatureId>(595), AttributeBytesIntegerValue(0, true)));
        }
        AttributeBytesIndexedList indexed(raw);
        // Stays in the upgrade services until replaced, so a test with several cases has to set it
        // anew before each import.
        Upgrades().SetSourceDriverVersionAttributes(DriverVersionAttributes(indexed));
    }
    int ValueAt(SettingsEnum instance, const FeatureIdWithContext& path)
    {
        return SettingsOf(instance).GetOptionFeature(path).GetValue().GetValueEnum();
    }
    // With specified false the value is stored but marked as not chosen. The tests use this with
    // the unspecified value to put a feature back to its starting state.
    void Set(SettingsEnum instance, const FeatureIdWithContext& path, int value, bool specified = true)
    {
        SettingsOf(instance).GetOptionFeature(path).SetValue(ValueId(Va(value)), specified, false);
    }

    // A member, so that the same handler serves the test from Build to the end.
    UpgradeImportedDataHandler handler;
    // Both flags are read while the model is populated; changing them after Build has no effect on
    // it.
    bool offerFitToNewSize = true;
    bool offerSaveContext = true;
};

// Path to a member of the first item of a list. The list feature is pushed together with item id
// 0, the member after it without one; Path alone, as used elsewhere here, names features without
// an item.
FeatureIdWithContext ItemZero(tagFeatureEnum list, tagFeatureEnum member)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(list), ListOfValuesItemId(0));
    path.PushFeature(FeatureId(member));
    return path;
}

TEST_F(UpgradeTest, EachOldFeatureAndValueBecomesTheNewOnesInCurrentAndDefaultSettings)
{
    const FeatureIdWithContext saveContext = Path({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_INFO, FEATURE_SAVE_CONTEXT});
    const FeatureIdWithContext saveDisposition = Path({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_DISPOSITION});
    // One old value and one place to look at afterwards. An old value that changes two features
    // needs two rows: 8070 is listed once for save-context (8785) and once for save-disposition
    // (5531). Where old and target are the same path, the value is replaced in place, as with the
    // binding edge going from 9835 to 9841.
    struct Case {
        FeatureIdWithContext old;
        int oldValue;
        FeatureIdWithContext target;
        int expected;  // 0: left as it was
    } cases[] = {
        {Path({FEATURE_KDRV_BANNER_SHEET}), 5431, Path({FEATURE_JOB_SHEETS}), 9587},
        {Path({FEATURE_KDRV_BANNER_SHEET}), 5430, Path({FEATURE_JOB_SHEETS}), 9585},
        {Path({FEATURE_KDRV_DRAFT_MODE}), 8391, Path({FEATURE_TONER_SAVER}), 7060},
        {Path({FEATURE_KDRV_DRAFT_MODE}), 8390, Path({FEATURE_TONER_SAVER}), 7061},
        {Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}), 8071, saveContext, 8786},
        {Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}), 8072, saveDisposition, 5532},
        {Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}), 8070, saveContext, 8785},
        {Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}), 8070, saveDisposition, 5531},
        {Path({FEATURE_KDRV_BLACK_ENHANCEMENT_COL_DEPRECATED, FEATURE_BLACK_ENHANCEMENT_LEVEL}), 9545,
         ItemZero(FEATURE_BLACK_ENHANCEMENT_COL, FEATURE_BLACK_ENHANCEMENT_LEVEL), 9545},
        {Path({FEATURE_KDRV_EDGE_ENHANCEMENT_COL_DEPRECATED, FEATURE_ENHANCEMENT_LEVEL}), 9566,
         ItemZero(FEATURE_EDGE_ENHANCEMENT_COL, FEATURE_ENHANCEMENT_LEVEL), 9566},
        {Path({FEATURE_KDRV_COLOR_TRAPPING}), 9560, Path({FEATURE_TRAPPING}), 6000},
        {Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9835, Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9841},
        {Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9836, Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9842},
        {Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9837, Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9843},
        {Path({FEATURE_FEED_ORIENTATION}), 5442, Path({FEATURE_FEED_ORIENTATION}), 5440},
        // Values without a mapping change nothing.
        {Path({FEATURE_FEED_ORIENTATION}), 5440, Path({FEATURE_FEED_ORIENTATION}), 5440},
        {Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9842, Path({FEATURE_KDRV_FINISHING_BINDING_EDGE}), 9842},
    };
    Build();
    // The same cases run on both instances, since the handler must write to the instance the data
    // was imported into.
    for (SettingsEnum instance : {SETTINGS_CURRENT, SETTINGS_DEFAULT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << instance << " " << c.old.GetSetting().GetFeatureEnum() << "="
                                              << c.oldValue);
            // The target is cleared before the old value is set. The order matters for rows whose
            // old and target paths are equal: the other way round, the clearing would wipe out the
            // value to be upgraded.
            Set(instance, c.target, kUnspecified, false);
            Set(instance, c.old, c.oldValue);
            Imported(instance, {c.old});
            EXPECT_EQ(ValueAt(instance, c.target), c.expected);
        }
    }
    // The other instance is left alone.
    Set(SETTINGS_DEFAULT, Path({FEATURE_JOB_SHEETS}), kUnspecified, false);
    // 5431 turns job-sheets into 9587 in the current settings. The default settings were just
    // cleared, so any value found there would have come from this import.
    Set(SETTINGS_CURRENT, Path({FEATURE_KDRV_BANNER_SHEET}), 5431);
    Imported(SETTINGS_CURRENT, {Path({FEATURE_KDRV_BANNER_SHEET})});
    EXPECT_EQ(ValueAt(SETTINGS_DEFAULT, Path({FEATURE_JOB_SHEETS})), kUnspecified);
}

TEST_F(UpgradeTest, EnhancementLevelsAreCopiedEvenWhenUnspecified)
{
    Build();
    const FeatureIdWithContext old = Path({FEATURE_KDRV_BLACK_ENHANCEMENT_COL_DEPRECATED, FEATURE_BLACK_ENHANCEMENT_LEVEL});
    const FeatureIdWithContext level = ItemZero(FEATURE_BLACK_ENHANCEMENT_COL, FEATURE_BLACK_ENHANCEMENT_LEVEL);
    // The target starts with a chosen level, so that an upgrade skipping unspecified values would
    // leave 9546 behind and be noticed.
    Set(SETTINGS_CURRENT, level, 9546);
    Set(SETTINGS_CURRENT, old, kUnspecified, false);
    Imported(SETTINGS_CURRENT, {old});
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, level), kUnspecified);
    // The specified mark has to be copied along with the value; an unspecified value marked as
    // chosen would fail here.
    EXPECT_FALSE(Services().GetFeatures().GetOptionFeature(level).IsSpecified());
}

TEST_F(UpgradeTest, SavedJobSetsOnlyWhatIsOffered)
{
    // Set before Build, which reads it while populating.
    offerSaveContext = false;
    Build();
    const FeatureIdWithContext saveContext = Path({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_INFO, FEATURE_SAVE_CONTEXT});
    // With everything offered, 8070 writes both save-context and save-disposition. Here the first
    // has to be skipped without holding back the second.
    Set(SETTINGS_CURRENT, Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}), 8070);
    Imported(SETTINGS_CURRENT, {Path({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT})});
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, saveContext), kUnspecified);
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_DISPOSITION})), 5531);
}

// ---- colour ---------------------------------------------------------------------------------

constexpr int kColor = 5970, kMono = 5971, kCorrMono = 6018, kCorrAuto = 6019, kLumtar = 8432, kOtherFamily = 8431;

TEST_F(UpgradeTest, ColourFollowsTheEffectsOnlyForOlderDriversOutsideTheLumtarFamily)
{
    const FeatureIdWithContext mode = Path({FEATURE_KDRV_MS_COLOR_MODE});
    const FeatureIdWithContext effects = Path({FEATURE_COLOR_EFFECTS_TYPE});
    const FeatureIdWithContext correction = Path({FEATURE_KDRV_COLOR_OUTPUT_CORRECTION});
    const FeatureIdWithContext adjustment = Path({FEATURE_COLOR_ADJUSTMENT_SET});
    // The first three values are the state before the import. adjustmentImported adds the
    // adjustment's path to the imported ones, without giving it a value.
    struct Case {
        const char* name;
        uint16_t major, minor;
        bool withVersion;
        int family;
        int modeValue, effectsValue, correctionValue;
        bool adjustmentImported;
        int expected;  // correction and adjustment set afterwards; 0: unchanged
    } cases[] = {
        {"grey", 5091, 9, true, kOtherFamily, kUnspecified, kMono, kUnspecified, false, kCorrMono},
        {"grey mode", 4000, 0, true, kOtherFamily, kMono, kMono, kCorrAuto, false, kCorrMono},
        {"colour", 5091, 0, true, kOtherFamily, kColor, kColor, kUnspecified, false, kCorrAuto},
        {"colour, mode open", 5091, 0, true, kOtherFamily, kUnspecified, kColor, kCorrAuto, false, kCorrAuto},
        {"5092.0.0.0", 5092, 0, true, kOtherFamily, kUnspecified, kMono, kUnspecified, false, 0},
        {"unknown version", 0, 0, false, kOtherFamily, kUnspecified, kMono, kUnspecified, false, 0},
        {"lumtar", 5091, 0, true, kLumtar, kUnspecified, kMono, kUnspecified, false, 0},
        {"adjustment imported too", 5091, 0, true, kOtherFamily, kUnspecified, kMono, kUnspecified, true, 0},
        {"mode disagrees", 5091, 0, true, kOtherFamily, kColor, kMono, kUnspecified, false, 0},
        {"correction chosen", 5091, 0, true, kOtherFamily, kUnspecified, kMono, kCorrMono, false, 0},
    };
    Build();
    for (SettingsEnum instance : {SETTINGS_CURRENT, SETTINGS_DEFAULT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << instance << " " << c.name);
            // The cases share one model, so all four features are written again each time;
            // otherwise the result of one case would be the starting state of the next.
            Set(instance, mode, c.modeValue, c.modeValue != kUnspecified);
            Set(instance, effects, c.effectsValue);
            Set(instance, correction, c.correctionValue, c.correctionValue != kUnspecified);
            Set(instance, adjustment, kUnspecified, false);
            // Has to precede Imported, because the handler decides by version and family when the
            // notification reaches it.
            SourceVersion(c.major, c.minor, c.family, c.withVersion);
            // Effects and mode are reported in every case, even when the mode is unspecified.
            std::vector<FeatureIdWithContext> imported{effects, mode};
            if (c.adjustmentImported)
                imported.push_back(adjustment);
            Imported(instance, imported);
            // On an upgrade both features get the same value. Otherwise the correction keeps what
            // the case gave it: in "correction chosen" it stays 6018, while the adjustment stays
            // unspecified.
            EXPECT_EQ(ValueAt(instance, correction), c.expected ? c.expected : c.correctionValue);
            EXPECT_EQ(ValueAt(instance, adjustment), c.expected ? c.expected : kUnspecified);
        }
    }
}

TEST_F(UpgradeTest, ColourNeedsTheImportedEffectsAtTheJobLevelAndAVersionRecord)
{
    Build();
    const FeatureIdWithContext correction = Path({FEATURE_KDRV_COLOR_OUTPUT_CORRECTION});
    // This value stays in place for both halves of the test, so each time it is not the effects
    // that hold the upgrade back.
    Set(SETTINGS_CURRENT, Path({FEATURE_COLOR_EFFECTS_TYPE}), kMono);
    // No record of the source: nothing.
    Imported(SETTINGS_CURRENT, {Path({FEATURE_COLOR_EFFECTS_TYPE})});
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, correction), kUnspecified);
    // The effects below another parent are not the job's.
    SourceVersion(5000, 0, kOtherFamily);
    // Version and family would now allow the upgrade and the job's own effects are still mono.
    // Only the reported path, below cover-front, keeps it from running.
    Imported(SETTINGS_CURRENT, {Path({FEATURE_COVER_FRONT, FEATURE_COLOR_EFFECTS_TYPE})});
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, correction), kUnspecified);
}

// ---- scaling ------------------------------------------------------------------------------------

TEST_F(UpgradeTest, ScalingRunsWhenFitToPageAndHonorSizeCameWithoutFitToNewSize)
{
    const FeatureIdWithContext force = Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE});
    const FeatureIdWithContext honor = Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE});
    const FeatureIdWithContext fit = Path({FEATURE_KDRV_FIT_TO_NEW_SIZE});
    // The output size is read from the effective settings, not from media-col at the top level.
    const FeatureIdWithContext size = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    constexpr int kAutoScale = 7260, kNoScale = 7261, kHonor = 9685, kHonorNot = 9686, kA4 = 6436, kLetter = 6430;
    // Both auto-scale and honoured output size are needed to keep scaling. If either is off, the
    // result is no-scale and an unspecified fit size, even when a size had been chosen. If both
    // are on, the fit size is filled from the output size only when none was set.
    struct Case {
        const char* name;
        int forceValue, honorValue, fitValue;  // fit kUnspecified: not set
        bool fitImported;
        int expectedForce, expectedFit;
    } cases[] = {
        {"takes the output size", kAutoScale, kHonor, kUnspecified, false, kAutoScale, kA4},
        {"keeps a chosen size", kAutoScale, kHonor, kLetter, false, kAutoScale, kLetter},
        {"not honoured", kAutoScale, kHonorNot, kLetter, false, kNoScale, kUnspecified},
        {"no auto-scale", kNoScale, kHonor, kLetter, false, kNoScale, kUnspecified},
        {"fit-to-new-size imported", kAutoScale, kHonorNot, kLetter, true, kAutoScale, kLetter},
    };
    Build();
    for (SettingsEnum instance : {SETTINGS_CURRENT, SETTINGS_DEFAULT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << instance << " " << c.name);
            // The output size is A4 throughout and the chosen size is Letter, so the result tells
            // which of the two was used.
            Set(instance, size, kA4);
            Set(instance, force, c.forceValue);
            Set(instance, honor, c.honorValue);
            Set(instance, fit, c.fitValue, c.fitValue != kUnspecified);
            // Force and honour are reported together in every case. Reporting the fit size as well
            // means that the source already knew it, and the upgrade then leaves all values alone,
            // even with 9686.
            std::vector<FeatureIdWithContext> imported{force, honor};
            if (c.fitImported)
                imported.push_back(fit);
            Imported(instance, imported);
            // The value is written unspecified where the text says so: compare the value stored.
            ValueId v;
            // This form of GetValue fills v with the stored value, whereas ValueAt uses the form
            // that returns it.
            SettingsOf(instance).GetOptionFeature(force).GetValue(v);
            EXPECT_EQ(v.GetValueEnum(), c.expectedForce);
            SettingsOf(instance).GetOptionFeature(fit).GetValue(v);
            EXPECT_EQ(v.GetValueEnum(), c.expectedFit);
        }
    }
}

TEST_F(UpgradeTest, ScalingNeedsFitToNewSizeOffered)
{
    // Has to come before Build, which then removes the feature from the capabilities.
    offerFitToNewSize = false;
    Build();
    Set(SETTINGS_CURRENT, Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE}), 7260);
    // 9686 would change 7260 to 7261 if the upgrade ran, so an unchanged 7260 shows that it did
    // not.
    Set(SETTINGS_CURRENT, Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE}), 9686);
    Imported(SETTINGS_CURRENT, {Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE}), Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE})});
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE})), 7260);
}

// ---- trays --------------------------------------------------------------------------------------------

TEST_F(UpgradeTest, AnOldTrayMovesToItsParentsMediaColKeepingItsSpecifiedState)
{
    constexpr int kTray1 = 7153, kTray2 = 7154;
    Build();
    for (SettingsEnum instance : {SETTINGS_CURRENT, SETTINGS_DEFAULT}) {
        SCOPED_TRACE(instance);
        // The new place depends on where the old tray stood: at the top level it becomes
        // media-col/input-tray, below cover-front it becomes cover-front/media-col/input-tray.
        const FeatureIdWithContext atRoot = Path({FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED});
        const FeatureIdWithContext inCover = Path({FEATURE_COVER_FRONT, FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED});
        const FeatureIdWithContext coverTray = Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY});
        // Two different trays, so that a value written below the wrong parent would be noticed.
        Set(instance, atRoot, kTray1);
        Set(instance, inCover, kTray2);
        // Both paths travel in one bundle, so the handler has to deal with more than one tray per
        // notification.
        Imported(instance, {atRoot, inCover});
        EXPECT_EQ(ValueAt(instance, Path({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY})), kTray1);
        EXPECT_EQ(ValueAt(instance, coverTray), kTray2);
        // An unspecified old tray leaves the new one unspecified.
        Set(instance, inCover, kTray1, false);
        // The cover's new tray was specified as 7154 by the step before, so the upgrade has to
        // clear an existing choice and not merely leave it alone.
        Imported(instance, {inCover});
        EXPECT_FALSE(SettingsOf(instance).GetOptionFeature(coverTray).IsSpecified());
        // The new tray under media-col is followed, but not upgraded.
        Set(instance, Path({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY}), kTray2);
        // The old tray at the top level still holds 7153. Had this path started the tray upgrade
        // again, 7154 would have been overwritten with it.
        Imported(instance, {Path({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY})});
        EXPECT_EQ(ValueAt(instance, Path({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY})), kTray2);
    }
}

// ---- end to end through the attribute-bytes translator ----------------------------------------------

std::unique_ptr<AttributeBytesId> Record(int32_t feature) { return std::make_unique<AttributeBytesFeatureId>(feature); }
// An option value in the form the translator imports: feature and value go in as plain numbers,
// with no model involved.
AttributeBytes OptionRecord(int32_t feature, int32_t value)
{
    return AttributeBytes(Record(feature), AttributeBytesOptionValue(AttributeBytesValueId(value), true));
}

TEST_F(UpgradeTest, AnImportOfOldRecordsIsUpgradedThroughTheUpgradeServices)
{
    Build();
    // Old-form data as a driver would have stored it. No settings are written directly in this
    // test, so the values checked at the end come from these records.
    AttributeBytesRawList raw;
    // input-tray at the top is the old tray without a parent.
    raw.AddAttributeBytes(OptionRecord(FEATURE_INPUT_TRAY, 7153));
    raw.AddAttributeBytes(OptionRecord(FEATURE_KDRV_BANNER_SHEET, 5431));
    // Meets the conditions of the colour upgrade together with the records after it: mono effects,
    // no mode to disagree, a family other than 8432 and version 5000, which is below 5092. Record
    // 594 holds 5000 * 65536 = 327680000.
    raw.AddAttributeBytes(OptionRecord(FEATURE_COLOR_EFFECTS_TYPE, kMono));
    raw.AddAttributeBytes(OptionRecord(FEATURE_KDRV_PRINTER_CONTROLLER_FAMILY, kOtherFamily));
    raw.AddAttributeBytes(AttributeBytes(Record(594), AttributeBytesIntegerValue(int32_t(5000) << 16, true)));
    raw.AddAttributeBytes(AttributeBytes(Record(595), AttributeBytesIntegerValue(0, true)));

    std::unique_ptr<AttributeBytesListTranslator> translator =
        Services().GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // The flag says that the data may be of an old version. The fixture's helpers are not used
    // here, so the import itself has to record the source version, report the imported paths and
    // notify the handler, all before it returns.
    translator->ImportSettings(raw, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);

    // One result for each kind of upgrade involved: a tray moved to a new parent, a value mapped
    // to another feature, and the colour pair that depends on the version.
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY})), 7153);
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_JOB_SHEETS})), 9587);
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_KDRV_COLOR_OUTPUT_CORRECTION})), kCorrMono);
    EXPECT_EQ(ValueAt(SETTINGS_CURRENT, Path({FEATURE_COLOR_ADJUSTMENT_SET})), kCorrMono);
    // The version record of the import is gone afterwards.
    EXPECT_FALSE(Upgrades().GetSharedSourceDriverVersionAttributes());
}

}  // namespace
