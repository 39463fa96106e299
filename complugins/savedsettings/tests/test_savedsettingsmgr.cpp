// Named settings of a printer: the per-user list in the user's registry,
// the shared list in the queue's printer data, what a second user sees,
// names refused, and secrets kept out of what the whole queue reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "complugins/tests/QueueFixture.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "platform/win/Identity.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"

using namespace sat;

namespace {

// These numbers serve twice: they tell the manager which store to use, and they are the data-model
// features whose options are the stored names.
constexpr int32_t kUser = SavedSettingsMgr::kUserNamedSettings;
constexpr int32_t kShared = SavedSettingsMgr::kSharedNamedSettings;
constexpr int kSecrets[] = {847, 853, 1019};  // pass codes and the originating user's password

// The length comes from the string object, so zero bytes inside the text are kept.
ByteBuffer Text(const std::string& text) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Searches the raw bytes, independent of any record structure, for text in the one-byte form in
// which FillSecrets writes it.
bool Contains(const ByteBuffer& haystack, const std::string& needle) {
    const std::string all(reinterpret_cast<const char*>(haystack.data()), haystack.size());
    return all.find(needle) != std::string::npos;
}

// Top-level feature numbers of a stored container.
std::vector<int32_t> FeaturesIn(const ByteBuffer& stored) {
    // Only records of the data-model name space are collected; others in the container are passed
    // over.
    AttributeBytesRawList records;
    PersistentAttributes(stored, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    std::vector<int32_t> out;
    // GetNextAttributeBytes also moves the iterator on, so it must be called exactly once in each
    // round.
    for (AttributeBytesListIterator it = records.GetIterator(); records.IsValid(it);) {
        const AttributeBytesId& id = records.GetNextAttributeBytes(it).GetAttributeBytesId();
        // The type has to be checked before the cast below, since the list may hold ids that are
        // not features and the static_cast itself checks nothing.
        if (id.GetAttributeBytesIdType() == E_ABID_FEATURE)
            out.push_back(static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber());
    }
    return out;
}

// Sets up an installed queue "Office", a device with a few features, and a manager and model
// joined by populating the model from both. Tests change the model's current settings, let the
// manager store or load them, and read the model again to see the effect.
class SavedSettings : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        RecordedRules().clear();
        // The recording engine has to be in place before Build makes the model. The previous
        // factory is kept so that TearDown can put it back.
        m_previousFactory = SetDataModelConstraintEngineFactory(&MakeRecordingEngine);
        queue = AddQueue(u"Office", {});
        // Must come before a manager is constructed: with an incomplete installation it has
        // context 0 and refuses to store anything.
        PrintDriver::SetInstallationState(queue, SavedSettingsMgr::kInstallationComplete);
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // Feature 46 is the sides setting and 706 the job sheets; the other three are the
            // secrets of kSecrets, which hold bytes and so get no options.
            SupportAtRoot(caps, {46, 706, 847, 853, 1019});
            Options(caps, Path({46}), {5420, 5421, 5422});
            Options(caps, Path({706}), {9585, 9587});
            // The device's defaults are one-sided (5420) and 9587 for the job sheets. Tests that
            // store or load something first move away from these values, so that a change is
            // visible.
            integrator.GetDefaultSettings().GetOptionFeature(Path({46})).SetValue(ValueId(Va(5420)), true, false);
            integrator.GetDefaultSettings().GetOptionFeature(Path({706})).SetValue(ValueId(Va(9587)), true, false);
        };
        Build(false);
    }
    // A new manager (for the document property sheets when documentUi) and model.
    void Build(bool documentUi) {
        // The old model goes first, because it was populated from the manager that the next line
        // replaces.
        model.reset();
        manager = std::make_unique<SavedSettingsMgr>(CKString(u"WORD.EXE"), queue, 1, documentUi);
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        // The sources are plain pointers and stay owned by the fixture. The device comes before
        // the manager, so its features are integrated ahead of what the manager adds.
        std::vector<DataSource*> sources{&device, manager.get()};
        model->PopulateFromSourceData(sources, false);
    }
    // Takes things down in reverse: the model, then its manager, then the engine factory, and last
    // the queue that the base fixture looks after.
    void TearDown() override {
        model.reset();
        manager.reset();
        SetDataModelConstraintEngineFactory(m_previousFactory);
        RecordedRules().clear();
        QueueFixture::TearDown();
    }

    // Asks the model each time rather than keeping a reference, since Build replaces the model
    // during a test.
    Settings& Current() { return model->GetCurrentSettingsRef(); }
    // 5420 is one-sided, 5421 two-sided on the long edge and 5422 two-sided on the short edge.
    // Most tests use these three as the mark by which one stored setting is told from another.
    void SetSides(int value) { Current().SetOptionValue(Path({46}), ValueId(Va(value)), true); }
    int Sides() {
        ValueId v;
        Current().GetOptionValue(Path({46}), v);
        return v.GetValueEnum();
    }
    // Each secret has its own text, so a failing search names the one that got through.
    void FillSecrets() {
        Current().SetBytesValue(Path({847}), Text("acct-4711"));
        Current().SetBytesValue(Path({853}), Text("bill-0815"));
        Current().SetBytesValue(Path({1019}), Text("pw-secret"));
    }
    // Reads the stored bytes without applying them to the model. A deleted share reads as empty.
    ByteBuffer SharedBytes(const char16_t* name) {
        return manager->ReadNamedSetting(CKString(name), kShared);
    }

    DataModelConstraintEngineFactory m_previousFactory = nullptr;
    plat::PrinterHandle queue = nullptr;
    ProductStringLoader loader;
    DeviceSource device;
    std::unique_ptr<SavedSettingsMgr> manager;
    // Members are destroyed in reverse order of declaration, so the model declared last goes
    // before its two sources.
    std::unique_ptr<DataModelManager> model;
};

using Names = std::vector<CKString>;

}  // namespace

TEST_F(SavedSettings, SaveListLoadAndDeleteOfPerUserSettings) {
    EXPECT_TRUE(manager->ListUserNamedSettings().empty());
    // The two settings are stored with different sides, so that each load below has to change the
    // value to pass.
    SetSides(5421);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Duplex"), kUser));
    SetSides(5420);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Simplex"), kUser));
    Names listed = manager->ListUserNamedSettings();
    // Sorted, so that the test does not depend on the order in which the store lists its names.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{CKString(u"Duplex"), CKString(u"Simplex")}));
    EXPECT_TRUE(manager->ListSharedNamedSettings().empty());

    EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"Duplex"), kUser));
    EXPECT_EQ(Sides(), 5421);
    EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"Simplex"), kUser));
    EXPECT_EQ(Sides(), 5420);
    // A name that isn't stored loads nothing, per user and shared.
    EXPECT_FALSE(manager->LoadNamedSetting(CKString(u"Missing"), kUser));
    // Duplex exists per user but not as a share: the two stores are looked up separately, with no
    // fallback from one to the other.
    EXPECT_FALSE(manager->LoadNamedSetting(CKString(u"Duplex"), kShared));
    EXPECT_EQ(Sides(), 5420);

    EXPECT_TRUE(manager->DeleteNamedSetting(CKString(u"Duplex"), kUser));
    // A second delete of the same name reports false, because there is nothing left to remove.
    EXPECT_FALSE(manager->DeleteNamedSetting(CKString(u"Duplex"), kUser));
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{CKString(u"Simplex")}));
    EXPECT_FALSE(manager->LoadNamedSetting(CKString(u"Duplex"), kUser));

    // A new manager (a new process) reads what the first one stored.
    SetSides(5422);
    manager.reset(new SavedSettingsMgr(CKString(u"WORD.EXE"), queue, 1, true));
    // This manager was not a source when the model was populated, so it is handed the model's
    // feature services here before it loads into them.
    manager->UpdateCurrentSettings(model->GetFeatureServices());
    EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"Simplex"), kUser));
    // The sides were 5422 before the load, so 5420 can only come from the stored setting.
    EXPECT_EQ(Sides(), 5420);
}

TEST_F(SavedSettings, NamesThatCannotBeStoreNamesAreRefused) {
    // Control characters, the backslash and the empty name are refused. The length limit lies
    // between 255 characters, which pass, and 256, which do not; commas, slashes and blanks are
    // allowed.
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {
        {u"", false},
        {u"a\\b", false},
        {u"tab\there", false},
        {u"line\nbreak", false},
        {std::u16string(256, u'x'), false},
        {std::u16string(255, u'x'), true},
        {u"Brochure, 2-up / colour", true},
    };
    for (const auto& c : cases) {
        const CKString name(c.name.c_str());
        EXPECT_EQ(SavedSettingsMgr::IsValidSettingName(name), c.valid) << c.name.size();
        // Saving must apply the same rule as IsValidSettingName, in both stores.
        EXPECT_EQ(manager->SaveNamedSetting(name, kUser), c.valid) << c.name.size();
        EXPECT_EQ(manager->SaveNamedSetting(name, kShared), c.valid) << c.name.size();
        // This fails only if a refused name is accepted as the new one; for valid names either
        // result passes.
        EXPECT_FALSE(manager->RenameNamedSetting(CKString(u"Brochure, 2-up / colour"), name, kUser) && !c.valid);
    }
    // Two of the seven names are valid, the one of 255 characters and the brochure, so each store
    // ends up with two entries.
    EXPECT_EQ(manager->ListUserNamedSettings().size(), 2u);
    EXPECT_EQ(manager->ListSharedNamedSettings().size(), 2u);
}

TEST_F(SavedSettings, DamagedStoredBytesRaiseAClearErrorAndChangeNothing) {
    SetSides(5421);
    // Writes into the manager's own key directly, because SaveNamedSetting could not produce such
    // bytes.
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, manager->GetNamedSettingsKeyPath(), 0x2001F);
    // The first value ends after two bytes. The second has a zero byte at index 3, so its length
    // of 24 is given explicitly; otherwise the string would end after three bytes.
    for (const std::string& bytes : {std::string("KP"), std::string("KP\x01\x00garbage-garbage-garbage", 24)}) {
        key.SetBytesValue(CKString(u"Damaged"), Text(bytes));
        EXPECT_THROW(manager->LoadNamedSetting(CKString(u"Damaged"), kUser), KovraException);
        // The exception must come before any value is applied, so the sides set at the start are
        // still there.
        EXPECT_EQ(Sides(), 5421);
    }
}

TEST_F(SavedSettings, SharingCopiesWithoutSecretsAndASecondUserSeesOnlyTheShare) {
    // The secrets have to be set before the save, so that there is something for sharing to leave
    // out.
    FillSecrets();
    SetSides(5422);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Team"), kUser));
    // The user's own copy keeps all three secrets. This also shows that their absence from the
    // shares below comes from filtering and not from their never having been stored.
    const std::vector<int32_t> own = FeaturesIn(manager->ReadNamedSetting(CKString(u"Team"), kUser));
    for (int f : kSecrets)
        EXPECT_NE(std::count(own.begin(), own.end(), f), 0) << f;

    // Sharing a name the user has not stored reports false.
    EXPECT_FALSE(manager->ShareNamedSetting(CKString(u"Nobody")));
    ASSERT_TRUE(manager->ShareNamedSetting(CKString(u"Team")));
    // Saving straight into the shared store is a second way in, and it has to drop the secrets
    // just as sharing does.
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Direct"), kShared));
    for (const char16_t* name : {u"Team", u"Direct"}) {
        const ByteBuffer shared = SharedBytes(name);
        const std::vector<int32_t> features = FeaturesIn(shared);
        // An ordinary feature must still be present, so an empty container would not pass as one
        // free of secrets.
        EXPECT_NE(std::count(features.begin(), features.end(), 46), 0);
        for (int f : kSecrets)
            EXPECT_EQ(std::count(features.begin(), features.end(), f), 0) << f;
        // The records alone are not enough: the raw bytes are searched too, in case a secret sits
        // somewhere other than in its own feature.
        for (const char* plain : {"acct-4711", "bill-0815", "pw-secret"})
            EXPECT_FALSE(Contains(shared, plain)) << plain;
    }
    // The user keeps the own copy.
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{CKString(u"Team")}));

    // Switched off before the second user opens the printer, so that the handle comes without
    // write access to the queue's data.
    plat::SetSpoolerAdministratorOverride(false);
    {
        // The other identity lasts until the end of this block; the checks after it run as the
        // first user again.
        plat::ScopedThreadIdentity other(4242);
        Printer handle;
        ASSERT_NE(handle.CreateGreatestAccessHandleAllowed(CKString(u"Office")), nullptr);
        SavedSettingsMgr second(CKString(u"WORD.EXE"), handle.GetPrinterHandle(), 1, true);
        // The first user's Team is not visible here. Constructing a manager for the property
        // sheets does not by itself add the eco preset either, so the list is empty.
        EXPECT_TRUE(second.ListUserNamedSettings().empty());
        Names shared = second.ListSharedNamedSettings();
        std::sort(shared.begin(), shared.end());
        EXPECT_EQ(shared, (Names{CKString(u"Direct"), CKString(u"Team")}));
        // Without write access to the queue's data the shared list stays.
        EXPECT_FALSE(second.DeleteNamedSetting(CKString(u"Team"), kShared));
        EXPECT_FALSE(second.UnshareNamedSetting(CKString(u"Team")));
        EXPECT_FALSE(second.RenameNamedSetting(CKString(u"Team"), CKString(u"Mine"), kShared));
        // Unsharing would copy the setting into the user's list. A refused one must not leave such
        // a copy behind.
        EXPECT_TRUE(second.ListUserNamedSettings().empty());
    }
    plat::SetSpoolerAdministratorOverride(true);
    // Read again by the first user, which shows that the three refused calls left both shares
    // under their names.
    Names shared = manager->ListSharedNamedSettings();
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, (Names{CKString(u"Direct"), CKString(u"Team")}));
}

TEST_F(SavedSettings, ADeletedShareIsFourZeroBytesAndIsNotListed) {
    SetSides(5421);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Gone"), kShared));
    ASSERT_TRUE(manager->DeleteNamedSetting(CKString(u"Gone"), kShared));
    // The manager reads the four zero bytes as an empty setting, although the value still exists
    // in the printer data.
    EXPECT_EQ(SharedBytes(u"Gone").size(), 0u);
    const CKString key = manager->GetSharedNamedSettingsKeyName();
    uint8_t raw[8] = {};
    uint32_t type = 0, needed = 0;
    // Goes past the manager to the stored value. The buffer has eight bytes, so a longer value
    // would show in the size that comes back.
    ASSERT_TRUE(Printer::GetPrinterDataExMandatoryWrapper(queue, key, CKString(u"Gone"), &type, raw, sizeof raw, &needed));
    EXPECT_EQ(needed, 4u);
    EXPECT_TRUE(manager->ListSharedNamedSettings().empty());
    EXPECT_FALSE(manager->LoadNamedSetting(CKString(u"Gone"), kShared));
    // Four bytes that are not all zero are an entry like any other.
    const uint8_t four[4] = {0, 0, 0, 1};
    Printer::SetPrinterDataExMandatoryWrapper(queue, key, CKString(u"Odd"), 3, four, 4);
    EXPECT_EQ(manager->ListSharedNamedSettings(), (Names{CKString(u"Odd")}));
}

TEST_F(SavedSettings, UnshareReplacesTheUsersSettingOfTheSameName) {
    SetSides(5421);
    // The names differ only in case and the stored sides differ, 5421 here and 5422 in the share,
    // so the test can tell which of the two survives.
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"team"), kUser));
    SetSides(5422);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Team"), kShared));
    EXPECT_FALSE(manager->UnshareNamedSetting(CKString(u"Nobody")));
    ASSERT_TRUE(manager->UnshareNamedSetting(CKString(u"Team")));
    EXPECT_TRUE(manager->ListSharedNamedSettings().empty());
    // One entry remains, in the spelling of the share: "team" was replaced and not kept beside
    // "Team".
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{CKString(u"Team")}));
    SetSides(5420);
    EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"Team"), kUser));
    // 5422 is the share's value. It was neither the user's 5421 nor the 5420 set just before the
    // load.
    EXPECT_EQ(Sides(), 5422);

    // Sharing replaces a shared setting of the same name, ignoring case.
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"TEAM"), kShared));
    ASSERT_TRUE(manager->ShareNamedSetting(CKString(u"Team")));
    // The entry "TEAM" is gone and the list shows the spelling of the user's setting that was
    // shared.
    EXPECT_EQ(manager->ListSharedNamedSettings(), (Names{CKString(u"Team")}));
}

TEST_F(SavedSettings, RenameRefusesAnotherSettingsNameBeforeAnyChange) {
    // The same steps run on both stores. Each round deletes its two settings at the end, because
    // the names are used again in the next.
    for (int32_t feature : {kUser, kShared}) {
        SetSides(5421);
        ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Old"), feature));
        SetSides(5422);
        ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Other"), feature));
        auto list = [&] {
            Names names = feature == kUser ? manager->ListUserNamedSettings() : manager->ListSharedNamedSettings();
            std::sort(names.begin(), names.end());
            return names;
        };
        // A new name equal to the old one succeeds and changes nothing; it must not count as a
        // clash with itself.
        EXPECT_TRUE(manager->RenameNamedSetting(CKString(u"Old"), CKString(u"Old"), feature));
        // "OTHER" is taken by "Other", since names are compared without regard to case.
        EXPECT_FALSE(manager->RenameNamedSetting(CKString(u"Old"), CKString(u"OTHER"), feature));
        EXPECT_FALSE(manager->RenameNamedSetting(CKString(u"Missing"), CKString(u"New"), feature));
        EXPECT_EQ(list(), (Names{CKString(u"Old"), CKString(u"Other")}));
        EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"Other"), feature));
        // Other still loads its own 5422, so the refused rename did not write the bytes of Old
        // over it.
        EXPECT_EQ(Sides(), 5422);

        ASSERT_TRUE(manager->RenameNamedSetting(CKString(u"Old"), CKString(u"New"), feature));
        EXPECT_EQ(list(), (Names{CKString(u"New"), CKString(u"Other")}));
        EXPECT_TRUE(manager->LoadNamedSetting(CKString(u"New"), feature));
        // New brings back the 5421 that was stored as Old: a rename moves the content unchanged.
        EXPECT_EQ(Sides(), 5421);
        EXPECT_FALSE(manager->LoadNamedSetting(CKString(u"Old"), feature));
        EXPECT_TRUE(manager->DeleteNamedSetting(CKString(u"New"), feature));
        EXPECT_TRUE(manager->DeleteNamedSetting(CKString(u"Other"), feature));
    }
}

TEST_F(SavedSettings, ChangingANamedSettingDropsTheApplicationsCachedEntryOnly) {
    // Opened with the queue's name and the manager's own seed, so that it reaches the same entries
    // that the manager drops.
    DataCache cache(CKString(u"Office"), SavedSettingsMgr::kApplicationDataCacheSeed, true);
    const CKString app(u"WORD.EXE"), other(u"CALC.EXE");
    ASSERT_TRUE(cache.SetCachedValue(other, Text("another application's")));
    SetSides(5421);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"A"), kUser));
    // The order matters, as each step works on what the one before left: A becomes B, B is shared,
    // unsharing puts it back with the user, and the last step deletes it.
    const struct {
        const char* what;
        std::function<bool()> run;
    } steps[] = {
        {"rename", [&] { return manager->RenameNamedSetting(CKString(u"A"), CKString(u"B"), kUser); }},
        {"share", [&] { return manager->ShareNamedSetting(CKString(u"B")); }},
        {"unshare", [&] { return manager->UnshareNamedSetting(CKString(u"B")); }},
        {"delete", [&] { return manager->DeleteNamedSetting(CKString(u"B"), kUser); }},
    };
    for (const auto& step : steps) {
        // The entry is stored anew before each step, because the step before has just dropped it.
        ASSERT_TRUE(cache.SetCachedValue(app, Text("the application's devmode")));
        EXPECT_TRUE(step.run()) << step.what;
        EXPECT_FALSE(cache.DoesCacheExist(app)) << step.what;
    }
    // A refused change leaves the entry; no change touches another's.
    ASSERT_TRUE(cache.SetCachedValue(app, Text("the application's devmode")));
    EXPECT_FALSE(manager->DeleteNamedSetting(CKString(u"B"), kUser));
    EXPECT_FALSE(manager->RenameNamedSetting(CKString(u"Missing"), CKString(u"C"), kUser));
    // Both calls above failed, so nothing was changed and the application's entry is still valid.
    EXPECT_TRUE(cache.DoesCacheExist(app));
    EXPECT_TRUE(cache.DoesCacheExist(other));
}

TEST(SavedSettingsRules, WhichCommonConfigurationEntriesApply) {
    // context, enforcement, presence mask, active kind, document UI, configuration current, force:
    // constrained, applied to defaults, applied to current settings
    const struct {
        // Context 0 is the administrator's, 1 the user's, 2 and 3 are the application's.
        // Enforcement is 0 for a plain entry, 1 for an enforced default and 2 for an enforced
        // setting. In the mask, bit 1 stands for stored administrator's defaults and bit 2 for
        // stored user defaults.
        int32_t context, enforcement, mask, kind;
        // In contexts 2 and 3 a configuration that is already current is not applied again to the
        // settings unless forced. For {3, 1, 3, 1} the result is true while not current, false
        // once current, and true again with force.
        bool documentUi, current, force;
        // One expected result for each of the three functions checked below. Force does not
        // override everything: {2, 0, 2, 1} with force is still refused, because a plain entry
        // gives way to stored user defaults.
        bool constrained, defaults, settings;
    } cases[] = {
        // The administrator's context takes every entry.
        {0, 0, 3, 2, true, true, false, true, true, true},
        // User defaults: constraints for enforced entries; defaults only from the standard kind;
        // a plain entry only while the user has no defaults of the own.
        {1, 0, 0, 1, true, false, false, false, true, true},
        {1, 0, 1, 2, true, false, false, false, false, true},
        {1, 0, 2, 1, true, false, false, false, true, false},
        {1, 0, 3, 1, true, true, false, false, true, false},
        {1, 1, 3, 2, true, true, false, true, false, true},
        {1, 2, 2, 1, false, true, false, true, true, true},
        // Application defaults: constraints for enforced settings only.
        {2, 2, 3, 1, true, true, false, true, false, true},
        {2, 2, 3, 1, false, true, false, true, true, true},
        {2, 2, 3, 2, true, true, false, true, true, true},
        {3, 1, 3, 1, true, false, false, false, true, true},
        {3, 1, 3, 1, true, true, false, false, true, false},
        {3, 1, 3, 1, true, true, true, false, true, true},
        {2, 0, 1, 1, true, false, false, false, true, true},
        {2, 0, 1, 1, true, true, false, false, true, false},
        {2, 0, 1, 1, true, true, true, false, true, true},
        {2, 0, 2, 1, true, false, true, false, false, false},
        // Unknown contexts take nothing.
        {4, 2, 0, 1, false, false, true, false, false, false},
        {-1, 2, 0, 1, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // The rows have no names, so a failure prints all the inputs to identify its row.
        SCOPED_TRACE(testing::Message() << "context " << c.context << " enforcement " << c.enforcement << " mask "
                                        << c.mask << " kind " << c.kind << " ui " << c.documentUi << " current "
                                        << c.current << " force " << c.force);
        // Depends on context and enforcement alone. An enforced default (1) constrains in contexts
        // 0 and 1, an enforced setting (2) also in 2 and 3, as {2, 1} and {2, 2} would differ.
        EXPECT_EQ(SavedSettingsMgr::IsEntryConstrained(c.context, c.enforcement), c.constrained);
        // The document UI matters in application contexts: for an enforced setting with mask 3 and
        // kind 1 the defaults are left alone in the property sheets and changed outside them.
        EXPECT_EQ(SavedSettingsMgr::IsEntryAppliedToDefaults(c.context, c.kind, c.enforcement, c.mask, c.documentUi),
                  c.defaults);
        EXPECT_EQ(SavedSettingsMgr::IsEntryAppliedToCurrentSettings(c.context, c.enforcement, c.mask, c.current,
                                                                    c.force),
                  c.settings);
    }
}

TEST_F(SavedSettings, DefaultsStoresAndThePresenceMask) {
    EXPECT_EQ(manager->GetPresenceMask(), 0);
    EXPECT_FALSE(manager->DoStoredSettingsExist());
    // The hash with nothing stored, kept to show further down that storing something changes it.
    const uint32_t emptyHash = manager->GetStoredSettingsHash();

    FillSecrets();
    SetSides(5421);
    ASSERT_TRUE(manager->SaveAdminDefaults());
    EXPECT_EQ(manager->GetPresenceMask(), 1);
    ASSERT_TRUE(manager->SaveUserDefaultsByPrinter());
    // The mask is a sum of bits: 1 for the administrator's defaults plus 2 for the user's gives 3.
    EXPECT_EQ(manager->GetPresenceMask(), 3);
    // Application defaults have no bit in the mask: a new manager below still reads 3 after this
    // save.
    ASSERT_TRUE(manager->SaveAsApplicationDefaults());
    EXPECT_TRUE(manager->DoStoredSettingsExist());
    EXPECT_NE(manager->GetStoredSettingsHash(), emptyHash);

    // The queue's defaults, read by every user, hold no secret.
    const std::vector<int32_t> admin = FeaturesIn(manager->GetAdminDefaults());
    // The ordinary feature is still there, so the filtering removes the secrets and not the whole
    // content.
    EXPECT_NE(std::count(admin.begin(), admin.end(), 46), 0);
    for (int f : kSecrets)
        EXPECT_EQ(std::count(admin.begin(), admin.end(), f), 0) << f;
    for (const char* plain : {"acct-4711", "bill-0815", "pw-secret"})
        EXPECT_FALSE(Contains(manager->GetAdminDefaults(), plain)) << plain;

    // A new manager reads both defaults back.
    SavedSettingsMgr again(CKString(u"WORD.EXE"), queue, 1, true);
    EXPECT_EQ(again.GetPresenceMask(), 3);
    EXPECT_EQ(again.GetAdminDefaults(), manager->GetAdminDefaults());
    EXPECT_EQ(again.GetUserDefaults(), manager->GetUserDefaults());
    // The second workflow reads neither.
    EXPECT_EQ(SavedSettingsMgr(CKString(u"WORD.EXE"), queue, 2, true).GetPresenceMask(), 0);

    // Application defaults load only in the application contexts, once.
    SetSides(5420);
    // Context 1 is the user's, so the load is refused and the sides keep the 5420 that was just
    // set.
    manager->SetDriverDefaultsContext(1);
    EXPECT_FALSE(manager->LoadApplicationDefaults());
    EXPECT_EQ(Sides(), 5420);
    manager->SetDriverDefaultsContext(3);
    EXPECT_TRUE(manager->LoadApplicationDefaults());
    // 5421 was current when the application defaults were saved.
    EXPECT_EQ(Sides(), 5421);
    // Once the stored settings are marked as current, a further load is refused, so that it cannot
    // overwrite later changes.
    manager->SetStoredSettingsCurrent();
    EXPECT_FALSE(manager->LoadApplicationDefaults());

    // Without an application name nothing is stored or loaded.
    SavedSettingsMgr nameless(CKString(), queue, 1, true);
    // The settings are supplied all the same, so that the refusals below come from the missing
    // name and not from missing settings.
    nameless.UpdateCurrentSettings(model->GetFeatureServices());
    nameless.SetDriverDefaultsContext(2);
    EXPECT_FALSE(nameless.SaveAsApplicationDefaults());
    EXPECT_FALSE(nameless.LoadApplicationDefaults());
    EXPECT_FALSE(nameless.DoStoredSettingsExist());
}

TEST_F(SavedSettings, AnIncompleteInstallationHasContextZeroAndNoStores) {
    // The state is read when a manager is constructed, so it is changed before the new one is
    // made.
    PrintDriver::SetInstallationState(queue, 1);
    SavedSettingsMgr incomplete(CKString(u"WORD.EXE"), queue, 1, true);
    EXPECT_EQ(incomplete.GetDriverDefaultsContext(), 0);
    EXPECT_TRUE(incomplete.GetProductIdentifier().IsEmpty());
    EXPECT_EQ(incomplete.GetPresenceMask(), 0);
    // With settings at hand, the refused save below comes from the state of the installation
    // alone.
    incomplete.UpdateCurrentSettings(model->GetFeatureServices());
    EXPECT_FALSE(incomplete.SaveNamedSetting(CKString(u"Any"), kUser));
}

TEST_F(SavedSettings, NamedSettingsAreValuesOfTheirFeatures) {
    ICapabilitiesIntegrator& caps = model->GetCapabilitiesIntegrator();
    auto option = [&](int feature) {
        ValueId v;
        Current().GetOptionValue(Path({feature}), v);
        return v.GetValueEnum();
    };
    // The per-user feature begins with one option, 7280, which stands for the defaults; the shared
    // one has no such entry and begins empty.
    EXPECT_EQ(OptionsOf(caps, Path({kUser})), (std::vector<int>{7280}));
    EXPECT_TRUE(OptionsOf(caps, Path({kShared})).empty());
    EXPECT_EQ(OptionsOf(caps, Path({797})), (std::vector<int>{9775, 9776, 9777, 9778}));
    EXPECT_EQ(option(566), manager->AreNamedSettingsSupported() ? 8705 : 8706);

    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Draft"), kUser));
    // The lookup ignores case. It returns 5001 for an unknown name, so that value must not come
    // back here.
    const int draft = manager->FindNamedSettingValue(CKString(u"draft"), kUser).GetValueEnum();
    ASSERT_NE(draft, 5001);
    EXPECT_EQ(OptionsOf(caps, Path({kUser})), (std::vector<int>{7280, draft}));
    // Saving a setting also selects it.
    EXPECT_EQ(option(kUser), draft);
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Team"), kShared));
    const int team = manager->FindNamedSettingValue(CKString(u"Team"), kShared).GetValueEnum();
    EXPECT_EQ(option(kShared), team);
    // There is one selection across both features: selecting the share sets the per-user feature
    // to 5001, which means none.
    EXPECT_EQ(option(kUser), 5001);

    // A rename keeps the selection on the renamed value; a delete goes back to the defaults.
    SetSides(5421);
    manager->SetOptionFeatureValue(ValueId(Va(draft)), kUser);
    ASSERT_TRUE(manager->RenameNamedSetting(CKString(u"Draft"), CKString(u"Proof"), kUser));
    // The number is looked up again under the new name, so the test does not assume that a renamed
    // setting keeps its old one.
    const int proof = manager->FindNamedSettingValue(CKString(u"Proof"), kUser).GetValueEnum();
    EXPECT_EQ(manager->FindNamedSettingValue(CKString(u"Draft"), kUser).GetValueEnum(), 5001);
    EXPECT_EQ(OptionsOf(caps, Path({kUser})), (std::vector<int>{7280, proof}));
    EXPECT_EQ(option(kUser), proof);
    ASSERT_TRUE(manager->DeleteNamedSetting(CKString(u"Proof"), kUser));
    EXPECT_EQ(OptionsOf(caps, Path({kUser})), (std::vector<int>{7280}));
    // The deleted setting was the selected one, so the selection returns to the entry for the
    // defaults and does not point to an option that is gone.
    EXPECT_EQ(option(kUser), 7280);

    // Sharing the selected setting selects the share and loads it.
    ASSERT_TRUE(manager->SaveNamedSetting(CKString(u"Mine"), kUser));
    SetSides(5420);
    ASSERT_TRUE(manager->ShareNamedSetting(CKString(u"Mine")));
    const int mine = manager->FindNamedSettingValue(CKString(u"Mine"), kShared).GetValueEnum();
    EXPECT_EQ(option(kShared), mine);
    // The 5420 set before sharing is gone, which shows that the share was loaded and not merely
    // selected.
    EXPECT_EQ(Sides(), 5421);

    // A new model lists what is stored.
    Build(false);
    ICapabilitiesIntegrator& again = model->GetCapabilitiesIntegrator();
    // The per-user feature has 7280 and Mine, the shared one Team and Mine. The numbers are not
    // compared with those of the old model.
    EXPECT_EQ(OptionsOf(again, Path({kUser})).size(), 2u);
    EXPECT_EQ(OptionsOf(again, Path({kShared})).size(), 2u);
    EXPECT_NE(manager->FindNamedSettingValue(CKString(u"Team"), kShared).GetValueEnum(), 5001);
    EXPECT_NE(manager->FindNamedSettingValue(CKString(u"Mine"), kUser).GetValueEnum(), 5001);
}

TEST_F(SavedSettings, TheEcoPresetIsMadeOnceEmptyAndFilledOnFirstLoad) {
    // The model from SetUp was built without the property sheets and has no preset, so both are
    // made anew with them.
    Build(true);
    const CKString eco = SavedSettingsMgr::GetEcoPresetName();
    ASSERT_EQ(eco, CKString(u"Eco Print"));
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{eco}));
    bool found = false;
    // An empty result alone could also mean a missing name. The found flag tells a setting that
    // exists without content from one that does not exist.
    EXPECT_TRUE(manager->ReadNamedSetting(eco, kUser, &found).empty());
    EXPECT_TRUE(found);

    // Deleted by the user, it stays deleted.
    ASSERT_TRUE(manager->DeleteNamedSetting(eco, kUser));
    Build(true);
    EXPECT_TRUE(manager->ListUserNamedSettings().empty());

    // Made again for a user who never had it: the first load fills it with
    // the defaults, two-sided and without job sheets.
    RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, manager->GetNamedSettingsKeyPath(), 0x2001F)
        .DeleteKey(CKString(u"Think Green"));
    // With the "Think Green" entry removed from the user's key, the manager no longer takes the
    // preset as already made and creates it again.
    Build(true);
    ASSERT_EQ(manager->ListUserNamedSettings(), (Names{eco}));
    // Both values differ from what the preset should give, 5421 and 9585, so the load has to
    // change each of them.
    SetSides(5422);
    Current().SetOptionValue(Path({706}), ValueId(Va(9587)), true);
    ASSERT_TRUE(manager->LoadNamedSetting(eco, kUser));
    EXPECT_EQ(Sides(), 5421);
    ValueId sheets;
    Current().GetOptionValue(Path({706}), sheets);
    EXPECT_EQ(sheets.GetValueEnum(), 9585);
    // The first load has also written the result to the store, which was empty before.
    EXPECT_FALSE(manager->ReadNamedSetting(eco, kUser).empty());
    SetSides(5420);
    ASSERT_TRUE(manager->LoadNamedSetting(eco, kUser));
    // This second load reads the stored content and gives the same two-sided value.
    EXPECT_EQ(Sides(), 5421);
}

// ---------------------------------------------------------------------------
// The common configuration in the model, and the saved-settings events of the
// property sheets.

#include <filesystem>
#include <fstream>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/PrintDriver.h"

namespace {

// Writes the common configuration file of the queue's driver.
void WriteCommonConfiguration(const std::string& features) {
    std::string folder;
    // A failed assertion here leaves only this helper; the calling test records the failure and
    // goes on.
    ASSERT_EQ(plat::MapWindowsPath(PrintDriver::GetKovraDriverDataFilePath().View(), folder), 0u);
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the next manager reads it.
    std::ofstream(std::filesystem::path(folder) / "KCommonConfig.xml")
        << "<CommonConfiguration version=\"1\"><Driver name=\"Kovra Test Office\">" << features
        << "</Driver></CommonConfiguration>";
}

// An empty enforcement leaves the attribute out altogether. Nothing is escaped, so the arguments
// must not contain quotes or other XML markup characters.
std::string Feature(const char* name, const char* value, const char* enforcement) {
    return std::string("<Feature name=\"") + name + "\" value=\"" + value + "\"" +
           (*enforcement ? std::string(" enforcement=\"") + enforcement + "\"" : std::string()) + "/>";
}

// Turns the recorded rules into text in the order in which they were recorded, so comparisons with
// a list check the order as well.
std::vector<std::string> RuleTexts() {
    std::vector<std::string> out;
    for (const SharedPtr<ConstraintMkIIDefinition>& rule : RecordedRules())
        out.push_back("when " + RuleSets::DescribeCondition(rule->GetTriggerCondition()) + " then " +
                      RuleSets::DescribeCondition(rule->GetTargetCondition()) + " options " +
                      RuleSets::DescribeRuleOptions(rule->GetConstraintOptions()));
    return out;
}

// Counts the events of one id the model delivers.
struct EventCounter : IObserver {
    int count = 0;
    // Counts whatever it is told about; the registration in BuildIn limits that to one event.
    void ProcessNotification(const INotification&, unsigned) override { ++count; }
};

// Extends the fixture with a choice of context, with helpers that post the events of the property
// sheets, and with a count of the loaded events. A test writes the configuration if it needs one,
// calls BuildIn, posts events and then looks at the stores and the model.
class SavedSettingsEvents : public SavedSettings {
protected:
    void SetUp() override {
        SavedSettings::SetUp();
        // The base SetUp has already built a model with the old device description. This one takes
        // effect with the next model, so tests call BuildIn before they use the added features.
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            // 215 is the page layout and 231 the feature on which the expected rules depend as
            // their condition.
            SupportAtRoot(caps, {46, 706, 215, 231});
            Options(caps, Path({46}), {5420, 5421, 5422});
            Options(caps, Path({706}), {9585, 9587});
            Options(caps, Path({215}), {7240, 7241, 7242});
            Options(caps, Path({231}), {5001});
            integrator.GetDefaultSettings().GetOptionFeature(Path({46})).SetValue(ValueId(Va(5420)), true, false);
            integrator.GetDefaultSettings().GetOptionFeature(Path({706})).SetValue(ValueId(Va(9587)), true, false);
            integrator.GetDefaultSettings().GetOptionFeature(Path({215})).SetValue(ValueId(Va(7240)), true, false);
        };
    }
    // A manager in the context and its model.
    void BuildIn(int32_t context, bool documentUi = false) {
        model.reset();
        // Without this, rules from an earlier build would be counted with those of the new one.
        RecordedRules().clear();
        manager = std::make_unique<SavedSettingsMgr>(CKString(u"WORD.EXE"), queue, 1, documentUi);
        manager->SetDriverDefaultsContext(context);
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, manager.get()};
        model->PopulateFromSourceData(sources, false);
        // The count starts again for each model, and the observer has to be registered each time
        // because the registration belonged to the old model.
        loaded.count = 0;
        model->RegisterObserver(loaded, EventId(EVENT_SAVED_SETTINGS_LOADED), OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
    int Option(int32_t feature) {
        ValueId v;
        Current().GetOptionValue(Path({feature}), v);
        return v.GetValueEnum();
    }
    // Reads the model's default settings, where Option reads the current ones.
    int Default(int32_t feature) {
        return model->GetDefaultSettings().GetOptionFeature(Path({feature})).GetValue().GetValueEnum();
    }
    void Post(int32_t event) { model->ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(event)))); }
    // The parameter points to a variable of the caller whose type depends on the event: a name as
    // CKString to add, rename or share, a value number as int32_t to load, or null.
    void PostFor(int32_t event, int32_t feature, void* param) {
        model->ProcessEvent(EventWithFeatureNotification(EventId(static_cast<EventEnum>(event)), Path({feature}), param));
    }
    // The model keeps referring to this counter, so it must live at least as long. The inherited
    // TearDown destroys the model first.
    EventCounter loaded;
};

}  // namespace

TEST_F(SavedSettingsEvents, EnforcedEntriesBecomeDefaultsAndRulesByContext) {
    WriteCommonConfiguration(Feature("2-SidedPrinting", "TwoSidedLongEdge", "EnforcedSetting") +
                             Feature("ImagesPerPage", "2", "EnforcedDefault"));
    const std::string printing =
        "when kdrv-driver-pdl(231) \u2260 unspecified(5001) [CONDITION_TRUE_IF_FEATURE_UNSUPPORTED] then ";
    // Enforcing the long edge still leaves both two-sided values open in the rule; the exact
    // choice of 5421 is made by the default.
    const std::string sidesRule = printing +
                                  "sides(46) = {two-sided-long-edge(5421), two-sided-short-edge(5422)} options "
                                  "CT_INTERATTRIBUTE_DEFAULT_RESTRICTION, CRE_PREVENT_CAPABILITY_REMOVAL, "
                                  "InfoBtnMsgResId: 4128";
    const std::string layoutRule = printing + "kdrv-page-layout(215) = 2-up(7241) options InfoBtnMsgResId: 4128";
    // An enforced setting is a rule in every context, an enforced default
    // only in the administrator's and the user's; both become defaults.
    for (int32_t context : {0, 1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "context " << context);
        BuildIn(context);
        // ImagesPerPage is just an enforced default, so its rule appears in contexts 0 and 1. The
        // sides come from an enforced setting and give a rule in all four.
        if (context < 2)
            EXPECT_EQ(RuleTexts(), (std::vector<std::string>{sidesRule, layoutRule}));
        else
            EXPECT_EQ(RuleTexts(), (std::vector<std::string>{sidesRule}));
        EXPECT_EQ(Default(46), 5421);
        EXPECT_EQ(Default(215), 7241);
    }
    // A configured default put back when the defaults change.
    BuildIn(0);
    model->GetDefaultSettings().GetOptionFeature(Path({46})).SetValue(ValueId(Va(5422)), true, false);
    // The change to 5422 is undone at once: the manager watches the defaults and puts the
    // configured 5421 back.
    EXPECT_EQ(Default(46), 5421);

    // One-sided printing enforced: no rule, the default only.
    WriteCommonConfiguration(Feature("2-SidedPrinting", "OneSided", "EnforcedSetting"));
    BuildIn(1);
    EXPECT_TRUE(RuleTexts().empty());
    EXPECT_EQ(Default(46), 5420);
}

TEST_F(SavedSettingsEvents, OkAndApplyStoreTheDefaultsOfTheContext) {
    // context: what OK stores (administrator's, user's defaults); the
    // user's context comes last, as its store stays.
    struct Case {
        int32_t context;
        bool admin, user;
    } cases[] = {{0, true, false}, {2, false, false}, {3, false, false}, {1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "context " << c.context);
        // Removes what an earlier round stored for the administrator, so that the check below sees
        // the work of this round alone.
        Printer::DeletePrinterDataEx(queue, CKString(u"PrinterDriverData"), CKString(u"AdminDocDefaults"));
        BuildIn(c.context);
        SetSides(5422);
        Post(EVENT_DRIVER_UI_MAIN_OK);
        // OK stores but does not announce, as opposed to Apply further down.
        EXPECT_EQ(loaded.count, 0);
        // A fresh manager reads from the stores, so the result does not rest on what the first one
        // holds in memory.
        SavedSettingsMgr reader(CKString(u"WORD.EXE"), queue, 1, false);
        EXPECT_EQ(!reader.GetAdminDefaults().empty(), c.admin);
        EXPECT_EQ(!reader.GetUserDefaults().empty(), c.user);
        Post(EVENT_DRIVER_UI_MAIN_APPLY);
        EXPECT_EQ(loaded.count, 1) << "Apply always announces the settings";
    }
}

TEST_F(SavedSettingsEvents, RestoreDefaultsInTheUsersContextPrefersTheAdministrators) {
    BuildIn(0);
    SetSides(5422);
    // Stores 5422 for the administrator, a value that differs both from the device's default 5420
    // and from the 5421 set before each restore.
    ASSERT_TRUE(manager->SaveAdminDefaults());
    BuildIn(1);
    ASSERT_FALSE(manager->GetAdminDefaults().empty());
    SetSides(5421);
    Post(EVENT_DRIVER_UI_DEFAULT_ALL);
    EXPECT_EQ(Sides(), 5422) << "the administrator's defaults";
    // The administrator's defaults are still stored, but in the administrator's own context a
    // restore goes back past them to 5420.
    BuildIn(0);
    SetSides(5421);
    Post(EVENT_DRIVER_UI_DEFAULT_ALL);
    EXPECT_EQ(Sides(), 5420) << "the driver's standard defaults";
}

TEST_F(SavedSettingsEvents, NamedSettingEventsOfThePropertySheet) {
    // Built for the property sheets, which is why Eco Print shows up in the per-user lists below.
    BuildIn(1, true);
    CKString name(u"Duplex");
    SetSides(5421);
    // Adding stores the current settings under the name, selects the new entry and announces once.
    PostFor(EVENT_DRIVER_UI_ADD, kUser, &name);
    EXPECT_EQ(loaded.count, 1);
    const ValueId duplex = manager->FindNamedSettingValue(name, kUser);
    ASSERT_NE(duplex.GetValueEnum(), VALUE_ANY);
    EXPECT_EQ(Option(kUser), duplex.GetValueEnum());

    // A load by value number, then the defaults by their value.
    SetSides(5420);
    int32_t value = duplex.GetValueEnum();
    PostFor(EVENT_DRIVER_UI_LOAD, kUser, &value);
    EXPECT_EQ(Sides(), 5421);
    // Loading a per-user setting clears the selection among the shares.
    EXPECT_EQ(Option(kShared), VALUE_ANY);
    EXPECT_EQ(loaded.count, 2);
    PostFor(EVENT_DRIVER_UI_LOAD, kUser, nullptr);
    EXPECT_EQ(loaded.count, 2) << "a load without a value does nothing";
    // 7280 is the defaults entry and not a stored setting; loading it takes the sides from 5421
    // back to 5420.
    int32_t defaults = 7280;
    PostFor(EVENT_DRIVER_UI_LOAD, kUser, &defaults);
    EXPECT_EQ(Sides(), 5420);

    // Rename the selected setting, share it, then remove it without a name.
    SetSides(5421);
    // The defaults were selected last. Duplex is loaded again because the rename event carries
    // only the new name and works on the selected setting.
    PostFor(EVENT_DRIVER_UI_LOAD, kUser, &value);
    CKString renamed(u"Two-sided");
    PostFor(EVENT_DRIVER_UI_MODIFY, kUser, &renamed);
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{CKString(u"Eco Print"), renamed}));
    // The share and unshare events come with feature 2232 and name the setting by their parameter.
    PostFor(EVENT_SHARE_SAVED_SETTING, 2232, &renamed);
    EXPECT_EQ(manager->ListSharedNamedSettings(), (Names{renamed}));
    SetSides(5420);
    int32_t share = manager->FindNamedSettingValue(renamed, kShared).GetValueEnum();
    PostFor(EVENT_DRIVER_UI_LOAD, kShared, &share);
    EXPECT_EQ(Sides(), 5421) << "the shared setting by its value number";
    EXPECT_EQ(Option(kUser), VALUE_ANY);
    // Loading the share has moved the selection away from the user's list. It is put back here,
    // since the removal without a name takes the selected setting.
    const int32_t selected = manager->FindNamedSettingValue(renamed, kUser).GetValueEnum();
    Current().SetOptionValue(Path({kUser}), ValueId(Va(selected)), true);
    PostFor(EVENT_DRIVER_UI_REMOVE, kUser, nullptr);
    EXPECT_EQ(manager->ListUserNamedSettings(), (Names{CKString(u"Eco Print")}));
    // With its selected entry removed, the per-user feature falls back to the defaults entry.
    EXPECT_EQ(Option(kUser), 7280);
    PostFor(EVENT_UNSHARE_SAVED_SETTING, 2232, &renamed);
    EXPECT_TRUE(manager->ListSharedNamedSettings().empty());
}

TEST_F(SavedSettings, AnInstalledQueueRecordsThatItSupportsNamedSettings) {
    // Whatever is stored, the flag ends as the DWORD 1 wherever the handle
    // may write the queue's data, and named settings are supported exactly
    // there; a flag already stored as the DWORD 1 is not written again.
    const CKString key(u"PrinterDriverData"), flag(u"NamedSettingsSupported");
    struct Case {
        const char* name;
        uint32_t storedType;  // 0: nothing stored
        std::vector<uint8_t> stored;
        // The access asked for when the handle is opened. It alone decides about support: a stored
        // flag with a handle that may not write still gives false.
        uint32_t access;
        bool supported;
        // For a flag that is missing at the end, the type is 0 and the bytes are empty.
        uint32_t endType;
        std::vector<uint8_t> end;
    };
    // The DWORD 1 as stored, with its lowest byte first. Type and length count as well: the same
    // four bytes as binary, or five bytes beginning with them, are replaced.
    const std::vector<uint8_t> one = {1, 0, 0, 0};
    const Case cases[] = {
        {"nothing stored", 0, {}, plat::PRINTER_ALL_ACCESS, true, plat::REG_DWORD, one},
        {"the DWORD 1 stored", plat::REG_DWORD, one, plat::PRINTER_ALL_ACCESS, true, plat::REG_DWORD, one},
        {"the DWORD 0 stored", plat::REG_DWORD, {0, 0, 0, 0}, plat::PRINTER_ALL_ACCESS, true, plat::REG_DWORD, one},
        {"the same bytes as binary", plat::REG_BINARY, one, plat::PRINTER_ALL_ACCESS, true, plat::REG_DWORD, one},
        {"a longer value", plat::REG_DWORD, {1, 0, 0, 0, 0}, plat::PRINTER_ALL_ACCESS, true, plat::REG_DWORD, one},
        {"the DWORD 1 stored, a handle that may not write", plat::REG_DWORD, one, plat::PRINTER_ACCESS_USE, false,
         plat::REG_DWORD, one},
        {"nothing stored, a handle that may not write", 0, {}, plat::PRINTER_ACCESS_USE, false, 0, {}},
    };
    for (const Case& c : cases) {
        // Clears what the fixture's manager or the row before has left. The result is not checked,
        // as the value may be missing already.
        plat::DeletePrinterDataEx(queue, key.ToU16String(), flag.ToU16String());
        if (c.storedType) {
            ASSERT_EQ(plat::SetPrinterDataEx(queue, key.ToU16String(), flag.ToU16String(), c.storedType,
                                             c.stored.data(), uint32_t(c.stored.size())),
                      plat::ERROR_SUCCESS)
                << c.name;
        }
        plat::PrinterDefaults defaults;
        defaults.desiredAccess = c.access;
        plat::PrinterHandle handle = nullptr;
        ASSERT_EQ(plat::OpenPrinter(u"Office", &handle, &defaults), plat::ERROR_SUCCESS) << c.name;
        bool supported = false;
        {
            // The flag is handled while the manager is constructed. The inner block ends its life
            // before the handle it was given is closed.
            SavedSettingsMgr made(CKString(u"WORD.EXE"), handle, 1, false);
            supported = made.AreNamedSettingsSupported();
        }
        plat::ClosePrinter(handle);
        EXPECT_EQ(supported, c.supported) << c.name;
        uint32_t type = 0;
        std::vector<uint8_t> end;
        // Reads through the fixture's handle, so the check does not depend on the row's access.
        const uint32_t rc = plat::GetPrinterDataEx(queue, key.ToU16String(), flag.ToU16String(), &type, &end);
        EXPECT_EQ(rc == plat::ERROR_SUCCESS ? type : 0u, c.endType) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
}

TEST_F(SavedSettings, AMirroredQueueGetsItsCopyOfTheNamedSettingsFlagOnEveryInstalledStart) {
    // The mirror takes a copy of each write of the queue's data: with the
    // flag stored already, the copy is still made.
    const CKString key(u"PrinterDriverData"), flag(u"NamedSettingsSupported");
    const uint8_t one[4] = {1, 0, 0, 0};
    // Stored before mirroring is switched on, so the manager later finds the flag already right in
    // the queue's data.
    ASSERT_EQ(plat::SetPrinterDataEx(queue, key.ToU16String(), flag.ToU16String(), plat::REG_DWORD, one, 4),
              plat::ERROR_SUCCESS);
    ASSERT_TRUE(Printer::SetFlagToEnablePrinterDriverDataMirroring(queue, true));
    const CKString mirror = Printer::GetRegPathForMirroredPrinterData(queue);
    ASSERT_TRUE(Printer::IsPrinterDataMirrored(mirror));
    plat::HKEY key_ = plat::kNullKey;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, mirror.ToU16String(), 0, plat::KEY_ALL_ACCESS, &key_),
              plat::ERROR_SUCCESS);
    // Removes any copy of the flag from the mirror, so that the one found at the end can only have
    // come from the manager made next.
    plat::RegDeleteValue(key_, flag.ToU16String());
    plat::RegCloseKey(key_);
    SavedSettingsMgr made(CKString(u"WORD.EXE"), queue, 1, false);
    EXPECT_TRUE(made.AreNamedSettingsSupported());
    RegistryKey copy;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(copy, plat::HKEY_LOCAL_MACHINE, mirror, plat::KEY_READ));
    // The fallback is 0, so a missing copy would fail the comparison with 1.
    EXPECT_EQ(copy.GetLongValue(flag, 0), 1);
    Printer::SetFlagToEnablePrinterDriverDataMirroring(queue, false);
}
