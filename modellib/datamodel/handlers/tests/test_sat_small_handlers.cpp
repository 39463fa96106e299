// The small handlers: job notification with its per-user registry values,
// fit-to-new-size, toner saver without product data, the model defaults,
// media-size cloning, finisher profiles and the LAN-fax pass-code query (with a device that
// never answers).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "modellib/datamodel/handlers/DFAFinisherProfileHandler.h"
#include "modellib/datamodel/handlers/FeatureCloningHandler.h"
#include "modellib/datamodel/handlers/FitToNewSizeCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/JobNotificationHandler.h"
#include "modellib/datamodel/handlers/LanFaxPasscodeHandler.h"
#include "modellib/datamodel/handlers/TonerSaverHandler.h"
#include "modellib/datamodel/handlers/Velmorant6344DefaultTuvrelModelHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "toolbox/env/User.h"

using namespace sat;

namespace {

// ModelFixture::TearDown resets the model before the members of this class are destroyed, so root
// outlives the model that a test built.
class SmallHandlersTest : public ModelFixture {
protected:
    plat::ScopedKovraRoot root;
};

// ---- job notification -------------------------------------------------------------

constexpr int kJobNotification = 1043, kCompleted = 974, kOther = 975, kTone = 976, kHelpLink = 977;

TEST_F(SmallHandlersTest, JobNotificationOptionsStartFromTheRegistryAndAreStoredBack)
{
    // The lambda stays in the fixture and runs again at the second Populate below. Both models
    // therefore get the same device data, and a difference between them has to come from what was
    // stored in between.
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        // The device reports feature 1043 alone; support for the four features checked below does
        // not come from it.
        SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {kJobNotification});
        Options(integrator.GetCapabilitiesIntegrator(), Path({kJobNotification}), {11001, 11002});
    };
    {
        JobNotificationHandler handler;
        Populate({&handler});
        for (int f : {kCompleted, kOther, kTone, kHelpLink})
            EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({f}))) << f;
        EXPECT_EQ(OptionsOf(Caps(), Path({kCompleted})), (std::vector<int>{10302, 10303}));
        // Populate empties the recorded list first, so the three rules belong to this model and
        // not to an earlier one.
        EXPECT_EQ(RecordedRules().size(), 3u);
        // No registry values: all enabled.
        EXPECT_EQ(Services().GetOptionFeature(Path({kCompleted})).GetValue().GetValueEnum(), 10302);
        EXPECT_EQ(Services().GetOptionFeature(Path({kTone})).GetValue().GetValueEnum(), 10306);
        EXPECT_EQ(Services().GetOptionFeature(Path({kHelpLink})).GetValue().GetValueEnum(), 10308);

        // Stored only while notification is on.
        Services().GetOptionFeature(Path({kJobNotification})).SetValue(ValueId(Va(11002)), true, false);
        // 11002 is the off value and 11001 the on value; the handler's answer follows the current
        // setting at once.
        EXPECT_FALSE(handler.IsNotificationOn());
        // This choice is made while notification is off, so it must not reach the registry: the
        // read below still gives true.
        Services().GetOptionFeature(Path({kOther})).SetValue(ValueId(Va(10305)), true, false);
        const User user(CKString(u"PrinterDriver"));
        EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(CKString(u"JobTracker"), CKString(u"NotifyOnOtherJobs"), true,
                                                        true));
        Services().GetOptionFeature(Path({kJobNotification})).SetValue(ValueId(Va(11001)), true, false);
        EXPECT_TRUE(handler.IsNotificationOn());
        // The same kind of choice with notification on. 10302 counts as true and 10303 as false,
        // so NotifyOnCompletedJobs now gives false.
        Services().GetOptionFeature(Path({kCompleted})).SetValue(ValueId(Va(10303)), true, false);
        EXPECT_FALSE(user.GetUserDataBooleanFromRegistry(CKString(u"JobTracker"), CKString(u"NotifyOnCompletedJobs"),
                                                         true, true));
    }
    // The next model starts from the stored choice.
    JobNotificationHandler next;
    // Populate destroys the first model and its settings with it, so the 10303 read next has to
    // come from the registry.
    Populate({&next});
    EXPECT_EQ(Services().GetOptionFeature(Path({kCompleted})).GetValue().GetValueEnum(), 10303);
    // 10305 was chosen while notification was off and not stored, so the new model is back at
    // 10304. The tone option was not touched and keeps its first value, 10306.
    EXPECT_EQ(Services().GetOptionFeature(Path({kOther})).GetValue().GetValueEnum(), 10304);
    EXPECT_EQ(Services().GetOptionFeature(Path({kTone})).GetValue().GetValueEnum(), 10306);
}

TEST_F(SmallHandlersTest, WithoutJobNotificationOnlyTheHelpLinkIsOffered)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        // The device source comes first in Populate, so the handler finds a set from which these
        // features are already gone. If it still offered kCompleted, the check below would see it.
        integrator.GetCapabilitiesIntegrator().RemoveFeatureCapability(Path({kJobNotification}));
        for (int f : {kCompleted, kOther, kTone})
            integrator.GetCapabilitiesIntegrator().RemoveFeatureCapability(Path({f}));
    };
    JobNotificationHandler handler;
    Populate({&handler});
    EXPECT_FALSE(HandlerSupport::IsPathSupported(Caps(), Path({kCompleted})));
    EXPECT_EQ(OptionsOf(Caps(), Path({kHelpLink})), (std::vector<int>{10308, 10309}));
    EXPECT_EQ(Services().GetOptionFeature(Path({kHelpLink})).GetValue().GetValueEnum(), 10308);
    // The three rules of the test above go with notification; the help link alone adds none.
    EXPECT_TRUE(RecordedRules().empty());
}

// ---- fit to new size ------------------------------------------------------------------

constexpr int kFit = 980, kEffectiveCol = 477, kMediaCol = 210, kMediaSizeOption = 168;
constexpr int kLetter = 6430, kA4 = 6436, kMixed = 6732;

TEST_F(SmallHandlersTest, FitToNewSizeIsOfferedWithAllThreeLayoutFeaturesAndFollowsTheMediaSize)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        // 215, 216 and 217 are the three layout features that have to be present together; the
        // next test leaves out 216 and gets no offer.
        SupportAtRoot(caps, {215, 216, 217, kEffectiveCol, kMediaCol});
        caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}), FeatureId(Fe(kMediaSizeOption)), true);
        // The sizes are declared at the job's own path 210/168, while the values below are set at
        // 477/210/168.
        Options(caps, Path({kMediaCol, kMediaSizeOption}), {kLetter, kA4, kMixed});
    };
    FitToNewSizeCapabilitiesHandler handler;
    Populate({&handler});
    ASSERT_TRUE(handler.IsOffered());
    EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({kFit})));
    EXPECT_EQ(RecordedRules().size(), 4u);

    const OptionFeatureRef fit = Services().GetOptionFeature(Path({kFit}));
    const OptionFeatureRef size = Services().GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaSizeOption}));
    // Size starts at Letter, so the A4 read back from it must have come from setting fit.
    size.SetValue(ValueId(Va(kLetter)), true, false);
    fit.SetValue(ValueId(Va(kA4)), true, false);
    EXPECT_EQ(size.GetValue().GetValueEnum(), kA4);
    size.SetValue(ValueId(Va(kLetter)), true, false);
    EXPECT_EQ(fit.GetValue().GetValueEnum(), kLetter);
    // Fit does not take over the mixed size: it becomes unspecified instead of keeping Letter.
    size.SetValue(ValueId(Va(kMixed)), true, false);
    EXPECT_EQ(fit.GetValue().GetValueEnum(), VALUE_UNSPECIFIED);
    // An unspecified fit-to-new-size is never set from the media size.
    size.SetValue(ValueId(Va(kA4)), true, false);
    EXPECT_EQ(fit.GetValue().GetValueEnum(), VALUE_UNSPECIFIED);
}

TEST_F(SmallHandlersTest, FitToNewSizeIsNotOfferedWithoutBooklet)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {215, 217});
        // One missing feature of the three is enough to withhold the offer, as 215 and 217 stay
        // supported here.
        caps.RemoveFeatureCapability(Path({216}));
        // With kFit taken out by the device, support for it after Populate would have to be the
        // handler's work.
        caps.RemoveFeatureCapability(Path({kFit}));
    };
    FitToNewSizeCapabilitiesHandler handler;
    Populate({&handler});
    EXPECT_FALSE(handler.IsOffered());
    EXPECT_FALSE(HandlerSupport::IsPathSupported(Caps(), Path({kFit})));
    EXPECT_TRUE(RecordedRules().empty());
}

// ---- toner saver ---------------------------------------------------------------------------

TEST_F(SmallHandlersTest, TonerSaverWithoutProductDataDoesNothing)
{
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {150, 31, 231});
    };
    // The test keeps ownership. Populate borrows the raw pointer, just as it takes the addresses
    // of local handlers elsewhere.
    std::unique_ptr<TonerSaverHandler> handler = CreateTonerSaverHandler(nullptr);
    Populate({handler.get()});
    EXPECT_TRUE(RecordedRules().empty());
    const OptionFeatureRef graphics = Services().GetOptionFeature(Path({31}));
    // Whether feature 31 has a value at the start does not matter, so its state is remembered and
    // compared: the two settings below must not change it.
    const bool before = graphics.IsSpecified();
    Services().GetOptionFeature(Path({231})).SetValue(ValueId(Va(7361)), true, false);
    Services().GetOptionFeature(Path({150})).SetValue(ValueId(Va(7060)), true, false);
    EXPECT_EQ(graphics.IsSpecified(), before);
}

// ---- model defaults ---------------------------------------------------------------------------

TEST(ModelHandler, WhichModelsRegister)
{
    // A name is matched by a part inside it, not by its first word: "Other Velmorant 6344 X" is
    // handled. The part must be complete, so "Velmorant 634" and "ZEVRIM T274" without " series"
    // are refused, as is an empty name.
    struct Case {
        const char16_t* name;
        bool handled;
    } cases[] = {
        {u"Kovra Velmorant 6344M", true}, {u"Kovra Velmorant 6344MU", true}, {u"ZEVRIM T274 series", true},
        {u"Other Velmorant 6344 X", true}, {u"Kovra Velmorant 634", false}, {u"ZEVRIM T274", false}, {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Velmorant6344DefaultTuvrelModelHandler::IsHandledModel(CKString(c.name)), c.handled);
}

TEST_F(SmallHandlersTest, TheModuleDefaultIsSetOnceForTheKnownModels)
{
    const FeatureIdWithContext module = Path({926, 269});
    const FeatureIdWithContext trays = Path({926, 262});
    // Captures module by reference although the lambda stays in the fixture after the test body
    // ends. It is called through Populate, while module is alive; a later call would find a dead
    // reference.
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {926});
        caps.AddListOfFeaturesSupportedCapability(Path({926}), std::vector<FeatureId>{FeatureId(Fe(269)), FeatureId(Fe(262))},
                                                  true);
        // The device leaves the module default unspecified, so the 7884 found later is written by
        // the handler.
        integrator.GetDefaultSettings().GetOptionFeature(module).SetValue(ValueId(Va(VALUE_UNSPECIFIED)), true, false);
    };
    Velmorant6344DefaultTuvrelModelHandler handler(CKString(u"Kovra Velmorant 6344MU"));
    Populate({&handler});
    // The handler has set its defaults during Populate and has already withdrawn, which is what
    // lets the change to 7883 below stand.
    EXPECT_FALSE(handler.IsRegistered());
    ListOfFeaturesRef defaults = model->GetDefaultSettings();
    EXPECT_EQ(defaults.GetOptionFeature(module).GetValue().GetValueEnum(), 7884);
    EXPECT_EQ(defaults.GetOptionFeature(trays).GetValue().GetValueEnum(), 9423);

    // A later reset of the default is kept: the handler acted once.
    defaults.GetOptionFeature(module).SetValue(ValueId(Va(7883)), true, false);
    EXPECT_EQ(model->GetDefaultSettings().GetOptionFeature(module).GetValue().GetValueEnum(), 7883);

    // A model of the line without a row of its own acts once and changes nothing.
    Velmorant6344DefaultTuvrelModelHandler other(CKString(u"Xxxxx Velmorant 6344 Y"));
    // Populate builds a new model in which the device source writes the unspecified default again;
    // nothing of the first model's 7883 is left.
    Populate({&other});
    EXPECT_FALSE(other.IsRegistered());
    // Read through the new model, because defaults was taken from the first one, which Populate
    // has replaced. Unspecified here means that the second handler wrote nothing.
    EXPECT_EQ(model->GetDefaultSettings().GetOptionFeature(module).GetValue().GetValueEnum(), VALUE_UNSPECIFIED);
}

// ---- cloning --------------------------------------------------------------------------------------

TEST_F(SmallHandlersTest, MediaSizeOptionsElsewhereReadTheJobsMediaSize)
{
    // The output collection's media-size option, two levels below the root
    // collection, is cloned when its support is reported, through the
    // wildcard registration alone; the one inside fax-out-col is reported
    // too and left alone. The nested lists are declared before the job's
    // own media-col list: a nested list made later starts as a copy of that
    // one, and the copied features are not reported as newly supported.
    const FeatureIdWithContext elsewhere = Path({kEffectiveCol, kMediaCol, kMediaSizeOption});
    const FeatureIdWithContext fax = Path({332, kMediaCol, kMediaSizeOption});
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kEffectiveCol, kMediaCol, 332});
        // The nested collections 477/210 and 332/210 are created first, as the order described
        // above demands.
        for (const FeatureIdWithContext& parent : {Path({kEffectiveCol}), Path({332})})
            caps.AddListOfFeaturesSupportedCapability(parent, FeatureId(Fe(kMediaCol)), true);
        // The job's own 210 stands last. Moved to the front, it would turn the nested lists into
        // copies, and their media-size options would not be reported.
        for (const FeatureIdWithContext& parent :
             {Path({kEffectiveCol, kMediaCol}), Path({332, kMediaCol}), Path({kMediaCol})})
            caps.AddListOfFeaturesSupportedCapability(parent, FeatureId(Fe(kMediaSizeOption)), true);
        // Sizes are given to the job's own option alone, so the list read at 477/210/168 further
        // down has to come through the alias.
        Options(caps, Path({kMediaCol, kMediaSizeOption}), {kLetter, kA4});
    };
    FeatureCloningHandler handler;
    Populate({&handler});
    // The job's own media size was reported and is never aliased to itself.
    EXPECT_EQ(handler.GetClonedFeatures().count(Path({kMediaCol, kMediaSizeOption})), 0u);
    EXPECT_TRUE(FeatureCloningHandler::IsMasterFeature(Path({kMediaCol, kMediaSizeOption})));
    EXPECT_EQ(handler.GetClonedFeatures().count(fax), 0u);
    ASSERT_EQ(handler.GetClonedFeatures().count(elsewhere), 1u);
    FeatureIdWithContext target;
    // ASSERT rather than EXPECT, because target has nothing worth comparing unless the alias was
    // found.
    ASSERT_TRUE(Caps().GetCapabilitiesAlias(elsewhere, target));
    EXPECT_EQ(target, Path({kMediaCol, kMediaSizeOption}));
    // The alias reaches other features of the collection too, not just the option: 477/210/164/172
    // leads to 210/164/172, though the device declared neither.
    ASSERT_TRUE(Caps().GetCapabilitiesAlias(Path({kEffectiveCol, kMediaCol, 164, 172}), target));
    EXPECT_EQ(target, Path({kMediaCol, 164, 172}));
    EXPECT_EQ(OptionsOf(Caps(), elsewhere), (std::vector<int>{kLetter, kA4}));
    const size_t before = handler.GetClonedFeatures().size();
    // Cloning a path a second time has no effect on the set, since the path is already in it.
    handler.BeginCloning(elsewhere);
    EXPECT_EQ(handler.GetClonedFeatures().size(), before);
    EXPECT_TRUE(FeatureCloningHandler::IsFaxFeature(fax));
    EXPECT_FALSE(FeatureCloningHandler::IsFaxFeature(elsewhere));
}

// ---- LAN-fax pass code ------------------------------------------------------------------------------

// A device client whose answer the test controls; "never" blocks until the
// test lets it go.
struct FakeDevice {
    bool ready = true;
    bool required = true;
    bool never = false;
    std::mutex lock;
    std::condition_variable released;
    // Guarded by lock and set in TearDown. Being a lasting flag, it also frees a query that starts
    // to wait after the notification was sent.
    bool release = false;
    // Atomic, since the query raises the count and the test reads it, and a blocked query cannot
    // be on the test's own thread.
    std::atomic<int> queries{0};
    // address and encrypted hold what the handler last passed to the client factory.
    CKString address;
    bool encrypted = false;
};

// Shares ownership of the device, so a query still blocked when the fixture goes away keeps the
// mutex and the condition variable alive.
class FakeClient : public PasscodeQueryClient {
public:
    explicit FakeClient(std::shared_ptr<FakeDevice> device) : m_device(std::move(device)) {}
    bool IsReady() override { return m_device->ready; }
    bool IsPasswordRequired() override
    {
        // Counted before the wait, so a query that does not return is still seen as one query.
        ++m_device->queries;
        if (m_device->never) {
            std::unique_lock<std::mutex> hold(m_device->lock);
            // The predicate is checked before waiting and after each wakeup, so an early release
            // is not missed and a spurious wakeup does not end the wait.
            m_device->released.wait(hold, [this] { return m_device->release; });
        }
        return m_device->required;
    }

private:
    std::shared_ptr<FakeDevice> m_device;
};

class PasscodeTest : public SmallHandlersTest {
protected:
    void SetUp() override
    {
        SmallHandlersTest::SetUp();
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {1048});
            Options(integrator.GetCapabilitiesIntegrator(), Path({1048}), {11022, 11023});
            // The default starts at 11022, so a later 11023 shows that the handler changed it.
            integrator.GetDefaultSettings().GetOptionFeature(Path({1048})).SetValue(ValueId(Va(11022)), true, false);
        };
    }
    // Frees a query that may still be blocked; otherwise its thread would wait for ever. The
    // handler, a local of the test body, is destroyed before this runs, so its destructor must not
    // wait for the query without a limit.
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> hold(fake->lock);
            fake->release = true;
        }
        fake->released.notify_all();
        SmallHandlersTest::TearDown();
    }
    LanFaxPasscodeHandler::ClientFactory Factory()
    {
        // The lambda holds a copy of the pointer instead of this, so the factory does not depend
        // on the fixture being alive.
        std::shared_ptr<FakeDevice> shared = fake;
        return [shared](const CKString& address, bool encrypt) {
            shared->address = address;
            shared->encrypted = encrypt;
            return std::make_shared<FakeClient>(shared);
        };
    }
    int DefaultPasscode() { return model->GetDefaultSettings().GetOptionFeature(Path({1048})).GetValue().GetValueEnum(); }
    std::shared_ptr<FakeDevice> fake = std::make_shared<FakeDevice>();
};

TEST_F(PasscodeTest, TheDeviceDecidesTheDefault)
{
    // 11022 needs a device that is ready and says that a code is required. In the third case
    // required is true as well, but the device is not ready, so the result is 11023.
    struct Case {
        bool ready;
        bool required;
        int expected;
    } cases[] = {{true, true, 11022}, {true, false, 11023}, {false, true, 11023}};
    for (const Case& c : cases) {
        fake->ready = c.ready;
        fake->required = c.required;
        // A new handler and, through Populate, a new model for each case, because a handler is no
        // longer registered after its first answer.
        LanFaxPasscodeHandler handler(CKString(u"RZKE"), CKString(u"127.0.0.1"), Factory());
        Populate({&handler});
        EXPECT_EQ(DefaultPasscode(), c.expected);
        EXPECT_FALSE(handler.IsRegistered());
        EXPECT_TRUE(fake->encrypted);
        EXPECT_EQ(fake->address, CKString(u"127.0.0.1"));
    }
}

TEST_F(PasscodeTest, ADeviceThatNeverAnswersGivesDisableInBoundedTime)
{
    // required stays true, so the 11023 expected below comes from the time limit and not from an
    // answer.
    fake->never = true;
    LanFaxPasscodeHandler handler(CKString(u"RSKL"), CKString(u"127.0.0.1"), Factory());
    // The handler may take 200 ms and the test allows 10 s, fifty times as much, so a slow machine
    // does not make it fail.
    handler.SetQueryTimeLimit(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    Populate({&handler});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(DefaultPasscode(), 11023);
    // One query, with no second try after the time limit.
    EXPECT_EQ(fake->queries.load(), 1);
}

TEST_F(PasscodeTest, OtherProductsNeverAsk)
{
    // With a product code other than the RZKE and RSKL used above, the client is not asked and the
    // device's default 11022 stays.
    LanFaxPasscodeHandler handler(CKString(u"ABCD"), CKString(u"127.0.0.1"), Factory());
    Populate({&handler});
    EXPECT_FALSE(handler.IsRegistered());
    EXPECT_EQ(fake->queries.load(), 0);
    EXPECT_EQ(DefaultPasscode(), 11022);
}

}  // namespace

// ---- finisher profiles ---------------------------------------------------------------------

namespace {

TEST_F(SmallHandlersTest, FinisherProfilesFollowTheTemplatesOfAConnectedDevice)
{
    // constexpr makes these usable in the lambdas below, which capture nothing.
    constexpr int kFinishings = 209, kTemplate = 146, kConnection = 421, kProfiles = 979;
    device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        SupportAtRoot(caps, {kFinishings, kConnection});
        caps.AddListOfFeaturesSupportedCapability(Path({kFinishings}), FeatureId(Fe(kTemplate)), true);
    };
    // The connection goes into the current settings, not the defaults, and is written by the
    // device source during Populate.
    device.update = [](FeatureServices& services) {
        services.GetOptionFeature(Path({kConnection})).SetValue(ValueId(Va(8201)), true, false);
    };
    DFAFinisherProfileHandler handler;
    Populate({&handler});
    EXPECT_TRUE(HandlerSupport::IsPathSupported(Caps(), Path({kProfiles})));
    // User-definable, since a template can carry a name that has no predefined value, such as
    // saddle-a below.
    EXPECT_TRUE(Caps().IsFeatureUserDefinable(FeatureIdWithContext(), FeatureId(Fe(kProfiles)), true));

    // The device reports its templates: one a device name, one new.
    const ValueId made = Caps().GetOrCreateValue(FeatureId(Fe(kTemplate)), CKString(u"saddle-a"), VALUE_ANY, nullptr);
    // The templates arrive after the model is built, so the handler has to react to the change in
    // the capabilities; reading them once in Populate would not be enough.
    Caps().AddOptionsCapability(Path({kFinishings, kTemplate}), {ValueId(Va(7796)), made}, false);
    const ListOfValuesRef profiles = Services().GetListOfValues(Path({kProfiles}));
    ASSERT_EQ(profiles.GetNumItems(), 2u);
    // Value 7796 becomes the profile name office-finisher, while saddle-a keeps its name. The
    // order of the templates is kept.
    EXPECT_EQ(profiles.GetOptionFeature(0u).GetValue().GetValueName(), CKString(u"office-finisher"));
    const ValueId second = profiles.GetOptionFeature(1u).GetValue();
    EXPECT_EQ(second.GetValueName(), CKString(u"saddle-a"));
    // The name is the template's, and made was created for feature 146, yet the value in the list
    // has to belong to feature 979.
    EXPECT_TRUE(second.IsAssociatedWithThisFeature(FeatureId(Fe(kProfiles))));
}

}  // namespace
