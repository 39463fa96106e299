// User preferences in the printer's data model: the features listed per
// controller family, the stored preferences pushed into the current
// settings (units, named-paper bits, the name preferences), and the writes
// on OK/Apply (each changed value once, nothing without write access).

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
#include "toolbox/env/User.h"

using namespace DataModelIds;
using U = UserPreferenceVerticalFeature;

namespace {

using vertical::Path;

// The printer's own part of the model: its controller family and paper.
class PrinterSource : public DataSource {
public:
    explicit PrinterSource(int32_t family) : m_family(family) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(Path({2}), {vertical::Feature(285), vertical::Feature(162)}, true);
        caps.AddOptionsCapability(Path({285}), {vertical::Value(8430), vertical::Value(8432)}, true);
        integrator.GetDefaultSettings().GetOptionFeature(Path({285})).SetValue(vertical::Value(m_family), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int32_t m_family;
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
    explicit Model(int32_t family, bool lowIntegrity = false)
        : printer(family), feature(MakeFeature(family, lowIntegrity)),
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
