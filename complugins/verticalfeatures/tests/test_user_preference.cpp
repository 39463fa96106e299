// User preferences in the printer's data model: the features listed per
// controller family, the stored preferences pushed into the current
// settings (units, named-paper bits, the name preferences), and the writes
// on OK/Apply (each changed value once, nothing without write access); the
// stored pass codes at model build and in a document's attribute list.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Identity.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"

using namespace DataModelIds;
using U = UserPreferenceVerticalFeature;

namespace {

using vertical::Path;

// The pass codes a device takes: each kind with its length bounds and
// characters (no bounds: the kind is not supported).
struct PasscodeKinds {
    int secureMin = -1, secureMax = -1;
    int savedMin = -1, savedMax = -1;
};

// The printer's own part of the model: its controller family and paper, and
// the pass-code features it takes.
class PrinterSource : public DataSource {
public:
    explicit PrinterSource(int32_t family, PasscodeKinds kinds = {}) : m_family(family), m_kinds(kinds) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> job{vertical::Feature(285), vertical::Feature(162)};
        if (m_kinds.secureMin >= 0) {
            job.push_back(vertical::Feature(638));
            caps.AddIntegerRangeCapability(Path({638}), m_kinds.secureMin, m_kinds.secureMax);
            caps.AddSupportedCharactersCapability(Path({638}), CKString(u"0123456789"));
        }
        if (m_kinds.savedMin >= 0) {
            job.push_back(vertical::Feature(202));
            caps.AddListOfFeaturesSupportedCapability(Path({202}), {vertical::Feature(203)}, true);
            caps.AddListOfFeaturesSupportedCapability(Path({202, 203}), {vertical::Feature(640)}, true);
            caps.AddIntegerRangeCapability(Path({202, 203, 640}), m_kinds.savedMin, m_kinds.savedMax);
            caps.AddSupportedCharactersCapability(Path({202, 203, 640}), CKString(u"0123456789"));
        }
        caps.AddListOfFeaturesSupportedCapability(Path({2}), job, true);
        job.push_back(vertical::Feature(926));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), job, true);
        caps.AddOptionsCapability(Path({285}), {vertical::Value(8430), vertical::Value(8432)}, true);
        integrator.GetDefaultSettings().GetOptionFeature(Path({285})).SetValue(vertical::Value(m_family), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int32_t m_family;
    PasscodeKinds m_kinds;
};

User Driver() { return User(CKString(u"PrinterDriver")); }
const CKString kKey(u"UserPreferenceVerticalFeature");

void StoreLong(const char16_t* name, int32_t value) {
    Driver().StoreUserDataLongInRegistry(kKey, CKString(name), false, value, true);
}
void StoreText(const char16_t* name, const char16_t* value) {
    Driver().StoreUserDataStringInRegistry(kKey, CKString(name), false, CKString(value), true);
}
int32_t StoredLong(const char16_t* name) {
    return Driver().GetUserDataLongFromRegistry(kKey, CKString(name), -12345, true);
}

struct Model {
    explicit Model(int32_t family, bool lowIntegrity = false, PasscodeKinds kinds = {})
        : printer(family, kinds), feature(MakeFeature(family, lowIntegrity)),
          manager(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&printer, feature.get()};
        manager.PopulateFromSourceData(sources, false);
    }
    static std::unique_ptr<U> MakeFeature(int32_t family, bool lowIntegrity) {
        if (!lowIntegrity)
            return std::make_unique<U>(family);
        const plat::ScopedThreadIdentity low(static_cast<uint32_t>(::getuid()), true);
        return std::make_unique<U>(family);
    }
    std::vector<int> Supported() {
        std::vector<FeatureId> features;
        manager.GetCapabilitiesRef()
            .GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, true, false)
            .GetVectorOfFeatures(features);
        std::vector<int> out;
        for (const FeatureId& f : features)
            out.push_back(f.GetFeatureEnum());
        return out;
    }
    int Option(const FeatureIdWithContext& f) { return manager.GetOptionFeature(f).GetValue().GetValueEnum(); }
    bool Flag(int f) {
        bool on = false;
        manager.GetBooleanFeature(Path({f})).GetValue(on);
        return on;
    }
    std::string Text(int f) {
        CKString text;
        manager.GetStringFeature(Path({f})).GetValue(text);
        return text.ToUtf8();
    }
    std::string Bytes(const FeatureIdWithContext& f) {
        ByteBuffer value;
        manager.GetBytesFeature(f).GetValue(value);
        return std::string(value.data(), value.data() + value.size());
    }
    void Confirm(EventEnum event = EVENT_DRIVER_UI_MAIN_APPLY) {
        manager.GetFeatureServices().ProcessEvent(EventNotification(EventId(event)));
    }

    ProductStringLoader loader;
    PrinterSource printer;
    std::unique_ptr<U> feature;
    DataModelManager manager;
};

class UserPreferenceModel : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_root;
};

bool Contains(const std::vector<int>& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); }

}  // namespace

TEST_F(UserPreferenceModel, NamePreferencesOnlyForTheirFamilyAndStoredValuesReachTheModel) {
    {
        // Nothing stored: "Unit" 7490 is not pushed, so the model keeps its
        // locale default; absent "NamedPaperOptions" (4) clears both options.
        Model m(8430);
        const std::vector<int> supported = m.Supported();
        for (int f : {237, 50, 438, 439, 440, 441, 442, 571, 580, 590, 591, 982, 983})
            EXPECT_TRUE(Contains(supported, f)) << f;
        for (int f : {473, 472, 471})
            EXPECT_FALSE(Contains(supported, f)) << f;
        const int unit = OperatingSystem().IsMetricCountry() ? 7491 : 7492;
        EXPECT_EQ(m.Option(Path({237})), unit);
        EXPECT_EQ(m.Option(Path({50})), 8121);
        EXPECT_FALSE(m.Flag(982));
        EXPECT_FALSE(m.Flag(983));
        EXPECT_EQ(m.Text(441), User::GetUserNameW().ToUtf8());
        EXPECT_EQ(m.Text(442), "<Name of document>");
    }
    StoreLong(u"Unit", 7491);
    StoreLong(u"PSPassThrough", 8120);
    StoreLong(u"RefreshRate", 30);
    StoreLong(u"NamedPaperColumns", 0x405);
    StoreLong(u"NamedPaperOptions", 2);
    StoreLong(u"NamedPaperList", 8711);
    StoreLong(u"JobNameFlag", 2);
    StoreText(u"JobName", u"Quarterly report");
    StoreLong(u"SenderNameFlag", 2);
    StoreText(u"SenderName", u"never used at build");
    StoreLong(u"RecipientNameFlag", 0);
    Model m(8432);
    EXPECT_TRUE(Contains(m.Supported(), 473));
    EXPECT_EQ(m.Option(Path({237})), 7491);
    EXPECT_EQ(m.Option(Path({50})), 8120);
    int32_t rate = 0;
    m.manager.GetIntegerFeature(Path({571})).GetValue(rate);
    EXPECT_EQ(rate, 30);
    // 0x405: size, type and comment only.
    std::vector<int> on;
    for (int f = 580; f <= 590; ++f)
        if (m.Flag(f))
            on.push_back(f);
    EXPECT_EQ(on, (std::vector<int>{580, 581, 590}));
    EXPECT_FALSE(m.Flag(982));
    EXPECT_TRUE(m.Flag(983));
    EXPECT_EQ(m.Option(Path({591})), 8711);
    EXPECT_EQ(m.Option(Path({575})), 8711);
    // Job name from the stored text; sender mode 2 leaves the sender alone;
    // recipient mode 0 still takes the login name.
    EXPECT_EQ(m.Text(78), "Quarterly report");
    EXPECT_FALSE(m.Flag(438));
    EXPECT_TRUE(m.Flag(473));
    EXPECT_NE(m.Text(82), "never used at build");
    EXPECT_FALSE(m.Flag(439));
    EXPECT_TRUE(m.Flag(472));
    EXPECT_EQ(m.Text(83), User::GetUserNameW().ToUtf8());
    EXPECT_TRUE(m.Flag(440));
    EXPECT_FALSE(m.Flag(471));
}

TEST_F(UserPreferenceModel, ApplyWritesEachChangedValueOnce) {
    Model m(8432);
    m.manager.GetOptionFeature(Path({237})).SetValue(vertical::Value(7491), true, false);
    m.manager.GetBooleanFeature(Path({581})).SetValue(true);
    m.manager.GetStringFeature(Path({78})).SetValue(CKString(u"Minutes"));
    m.manager.GetBooleanFeature(Path({473})).SetValue(true);
    m.manager.GetBooleanFeature(Path({438})).SetValue(false);
    m.Confirm();
    EXPECT_EQ(StoredLong(u"Unit"), 7491);
    EXPECT_EQ(StoredLong(u"NamedPaperColumns"), 0x4);
    EXPECT_EQ(StoredLong(u"JobNameFlag"), 2);
    EXPECT_EQ(Driver().GetUserDataStringFromRegistry(kKey, CKString(u"JobName"), CKString(), true).ToUtf8(),
              "Minutes");
    // Unchanged since: the second Apply does not write "Unit" again.
    Driver().DeleteUserDataInRegistry(kKey, CKString(u"Unit"), true);
    m.Confirm(EVENT_DRIVER_UI_MAIN_OK);
    EXPECT_EQ(StoredLong(u"Unit"), -12345);
    // With the preference on, a job name typed gives way to the stored one.
    m.manager.GetStringFeature(Path({78})).SetValue(CKString(u"Agenda"));
    EXPECT_EQ(m.Text(78), "Minutes");
    // The job name switched off: mode 0 and the text removed.
    m.manager.GetBooleanFeature(Path({473})).SetValue(false);
    m.Confirm();
    EXPECT_EQ(StoredLong(u"JobNameFlag"), 0);
    EXPECT_EQ(Driver().GetUserDataStringFromRegistry(kKey, CKString(u"JobName"), CKString(u"(none)"), true).ToUtf8(),
              "(none)");
}

TEST_F(UserPreferenceModel, WithoutWriteAccessNothingIsWritten) {
    Model m(8432, true);
    EXPECT_FALSE(m.feature->MayWrite());
    m.manager.GetOptionFeature(Path({237})).SetValue(vertical::Value(7492), true, false);
    m.manager.GetBooleanFeature(Path({580})).SetValue(true);
    m.Confirm(EVENT_DRIVER_UI_MAIN_OK);
    for (const char16_t* name : {u"Unit", u"NamedPaperColumns", u"NamedPaperList", u"JobNameFlag"})
        EXPECT_EQ(StoredLong(name), -12345) << CKString(name).ToUtf8();
}

namespace {

// The older per-family values the store takes its codes from at first use.
// `family` is the values' suffix: "Qel" kdrv-lumtar (8432), "Tu" 8430.
void StoreFamilyCodes(const char16_t* secure, const char16_t* saved, const std::u16string& family = u"Qel") {
    if (secure)
        Driver().StoreUserDataBytesInRegistry(kKey, CKString(u"Passcode" + family), false,
                                              DataEncrypter::EncryptString(CKString(secure)), true);
    if (saved)
        Driver().StoreUserDataBytesInRegistry(kKey, CKString(u"SavedJobPasscode" + family), false,
                                              DataEncrypter::EncryptString(CKString(saved)), true);
}

FeatureIdWithContext SavePassword() {
    FeatureIdWithContext saveInfo = Path({202, 203});
    saveInfo.PushListOfValuesItemId(ListOfValuesItemId(0));
    return FeatureIdWithContext(saveInfo, vertical::Feature(640));
}

}  // namespace

TEST_F(UserPreferenceModel, StoredPasscodesReachTheModelByMode) {
    // One code is stored (the printer's entry serves both kinds); each kind
    // takes it only where its own rules accept it. A top-level job-password
    // always counts as supported in the model; save-password only when the
    // device lists it.
    StoreFamilyCodes(u"1234", nullptr);
    struct Row {
        PasscodeKinds kinds;
        int mode;
        const char* jobPassword;
        const char* savePassword;  // null: not supported
    };
    const Row rows[] = {
        {{4, 4, -1, -1}, 2, "1234", nullptr},
        {{4, 8, 4, 8}, 4, "1234", "1234"},
        // Different rules: each kind its own code, never the two joined.
        {{4, 4, 4, 8}, 5, "1234", "1234"},
        {{4, 4, 6, 8}, 5, "1234", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Model m(8432, false, row.kinds);
        EXPECT_EQ(m.feature->GetPasscodeMode(), row.mode);
        EXPECT_EQ(m.Bytes(Path({638})), row.jobPassword);
        // Not specified before the build: still not specified.
        EXPECT_FALSE(m.manager.GetBytesFeature(Path({638})).IsSpecified());
        if (row.savePassword) {
            EXPECT_EQ(m.Bytes(SavePassword()), row.savePassword);
            ByteBuffer defaults;
            m.manager.GetBytesFeature(SavePassword()).GetDefaultValue(defaults);
            EXPECT_EQ(std::string(defaults.data(), defaults.data() + defaults.size()), row.savePassword);
        }
    }
}

TEST_F(UserPreferenceModel, NoStoredPasscodeLeavesTheFeaturesEmpty) {
    // A stored code the rules refuse (5 digits for exactly 4) counts as none.
    StoreFamilyCodes(u"12345", nullptr);
    Model m(8432, false, {4, 4, 6, 8});
    EXPECT_EQ(m.feature->GetPasscodeMode(), 5);
    EXPECT_EQ(m.Bytes(Path({638})), "");
    EXPECT_EQ(m.Bytes(SavePassword()), "");
}

namespace {

// A document's attribute list with the job type, both pass codes (the saved
// one inside job-save-disposition > save-info > item 0) and the name features.
AttributeBytesIndexedList DocumentAttributes(int32_t jobType) {
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(jobType), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(638), AttributeBytesDataBlobValue(ByteBuffer(), true));
    AttributeBytesRawList item, saveInfo, disposition;
    item.AddAttributeBytes(AttributeBytesFeatureId(640), AttributeBytesDataBlobValue(ByteBuffer(), true));
    saveInfo.AddAttributeBytes(AttributeBytesListOfValuesItemId(0),
                               AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, item, true));
    disposition.AddAttributeBytes(AttributeBytesFeatureId(203),
                                  AttributeBytesListValue(AttributeBytesListValue::kKindOfListValues, saveInfo, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(202),
                           AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, disposition, true));
    for (int f : {78, 82, 83})
        list.AddAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesStringValue(CKString(u"typed"), true));
    for (int f : {438, 439, 440})
        list.AddAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesBooleanValue(false, true));
    return list;
}

std::string Blob(const AttributeBytesIndexedList& list, int f) {
    const ByteBuffer b = list.GetDataBlobValue(AttributeBytesFeatureId(f));
    return std::string(b.data(), b.data() + b.size());
}

std::string SavedBlob(const AttributeBytesIndexedList& list) {
    AttributeBytesIndexedList disposition, saveInfo, item;
    EXPECT_TRUE(list.GetCollection(AttributeBytesFeatureId(202), disposition));
    EXPECT_TRUE(disposition.GetCollection(AttributeBytesFeatureId(203), saveInfo));
    EXPECT_TRUE(saveInfo.GetCollectionByIndex(0, item));
    return Blob(item, 640);
}

}  // namespace

TEST_F(UserPreferenceModel, DocumentAttributesTakeTheStoredCodesByJobType) {
    // Without saved rules the one stored code serves both kinds.
    StoreFamilyCodes(u"1234", nullptr, u"Tu");
    struct Row {
        int jobType;
        const char* jobPassword;
        const char* savePassword;
    };
    // secure-print, save, personal-saved-print, saved-print, fax.
    const Row rows[] = {{7891, "1234", ""},
                        {7895, "", "1234"},
                        {7898, "", "1234"},
                        {7900, "", "1234"},
                        {7894, "", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.jobType);
        AttributeBytesIndexedList list = DocumentAttributes(row.jobType);
        U feature(8430);
        EXPECT_FALSE(feature.BuildUserPreferenceAttributes(list, nullptr, nullptr));
        EXPECT_EQ(Blob(list, 638), row.jobPassword);
        EXPECT_EQ(SavedBlob(list), row.savePassword);
        // The backup code for every job type; the names untouched outside
        // the kdrv-lumtar family.
        EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(965)).ToUtf8(), "1234");
        EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(78)).ToUtf8(), "typed");
    }
    // No code stored: the backup is written empty; a missing job-password is
    // not added.
    Driver().DeleteUserDataInRegistry(kKey, CKString(u"PasscodeTu"), true);
    Driver().DeleteUserDataInRegistry(kKey, CKString(u"PasscodeDatabase"), true);
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(7891), true));
    U feature(8430);
    feature.BuildUserPreferenceAttributes(list, nullptr, nullptr);
    bool found = false;
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(965), &found).ToUtf8(), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(list.GetAttributeBytesPtr(AttributeBytesFeatureId(638)), nullptr);
}

TEST_F(UserPreferenceModel, DocumentAttributesTakeTheNamePreferencesStoredNow) {
    U feature(8432);
    AttributeBytesIndexedList list = DocumentAttributes(7894);
    // All modes 0: nothing written.
    EXPECT_FALSE(feature.BuildUserPreferenceAttributes(list, nullptr, nullptr));
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(78)).ToUtf8(), "typed");
    EXPECT_FALSE(list.GetBooleanValue(AttributeBytesFeatureId(438)));
    // Stored after the feature was made: read at the call.
    StoreLong(u"JobNameFlag", 1);
    StoreText(u"JobName", u"Budget");
    StoreLong(u"RecipientNameFlag", 2);
    StoreText(u"RecipientName", u"Front desk");
    EXPECT_TRUE(feature.BuildUserPreferenceAttributes(list, nullptr, nullptr));
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(78)).ToUtf8(), "Budget");
    EXPECT_TRUE(list.GetBooleanValue(AttributeBytesFeatureId(438)));
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(82)).ToUtf8(), "typed");
    EXPECT_FALSE(list.GetBooleanValue(AttributeBytesFeatureId(439)));
    EXPECT_EQ(list.GetStringValue(AttributeBytesFeatureId(83)).ToUtf8(), "Front desk");
    EXPECT_FALSE(list.GetBooleanValue(AttributeBytesFeatureId(440)));
}
