// Upgrade services: registrations by settings instance, delivery at once
// and in bundles before the upgrade event, and the source version record
// of an import, also when an observer throws.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/tests/test_settings_support.h"

using namespace settingstest;

namespace {

// Appends "<name>:<feature>" per imported setting and "<name>:event" per event.
class LoggingObserver : public IObserver {
public:
    // Observers given the same log write into one sequence, which lets a test check the order
    // between observers and not just within one.
    LoggingObserver(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        auto add = [this](const INotification& n) {
            if (const auto* fc = dynamic_cast<const FeatureChangeNotification*>(&n))
                m_log.push_back(m_name + ":" +
                                std::to_string(fc->GetSettingIdWithContext().GetSetting().GetFeatureEnum()));
            else if (dynamic_cast<const EventNotification*>(&n))
                m_log.push_back(m_name + ":event");
        };
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification))
            for (const auto& n : bundle->GetNotificationSet())
                add(*n);
        else
            add(notification);
        // Thrown after logging, so the log already holds what was delivered by the failing call.
        if (throwOnDelivery)
            throw std::runtime_error("observer failed");
    }
    bool throwOnDelivery = false;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Observers are locals of the test body and are gone before services is destroyed, so each test
// unregisters those that were accepted.
class UpgradeServicesTest : public ::testing::Test {
protected:
    UpgradeServicesTest() : events(CKString(u"DataModelEventObserverManager")), services(events) {}

    std::vector<SharedPtr<SettingIdWithContext>> Imported(std::initializer_list<int32_t> features)
    {
        std::vector<SharedPtr<SettingIdWithContext>> out;
        for (int32_t f : features)
            out.emplace_back(new FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(f))));
        return out;
    }

    // Declared before services, whose constructor takes it.
    EventObserverManager events;
    TranslatorUpgradeServices services;
    std::vector<std::string> log;
    const FeatureIdWithContext any{FeatureId()};
};

} // namespace

// The last registration argument selects the delivery: the observer registered with 0 is served
// inside AddUpgradeNotification, the one with 26010 waits for NotifyUpgradeObservers.
TEST_F(UpgradeServicesTest, AtOnceThenBundlesThenEvent)
{
    LoggingObserver atOnce(log, "now");
    LoggingObserver bundled(log, "later");
    LoggingObserver eventObserver(log, "ev");
    services.RegisterUpgradeObserver(atOnce, SETTINGS_CURRENT, any, 0);
    services.RegisterUpgradeObserver(bundled, SETTINGS_CURRENT, any, 26010);
    services.RegisterForUpgradeEvent(eventObserver, 26010);
    EXPECT_TRUE(services.HasObservers());

    services.GetSourceDriverVersionAttributes(KIND_OF_DRIVER_DATA_KPIF);
    services.AddUpgradeNotification(SETTINGS_CURRENT, Imported({FEATURE_COPIES, FEATURE_JOB_NAME}));
    // Checked before NotifyUpgradeObservers, which proves that the waiting observer has received
    // nothing yet.
    EXPECT_EQ(log, (std::vector<std::string>{"now:43", "now:78"}));
    services.NotifyUpgradeObservers();
    // Two entries at once, two from the bundle and one event. The assertion stops the test on a
    // shorter log, where begin() + 4 could pass the end.
    ASSERT_EQ(log.size(), 5u);
    // One bundle (in the bundle's own order), then the event.
    std::sort(log.begin() + 2, log.begin() + 4);
    // Only indexes 2 and 3 were sorted, so the event's place is still tested. Had it come first,
    // "ev:event" would stand at index 2 and the comparison would fail.
    EXPECT_EQ(log, (std::vector<std::string>{"now:43", "now:78", "later:43", "later:78", "ev:event"}));
    // Has to precede the next GetSourceDriverVersionAttributes call, which puts a record in place
    // again.
    EXPECT_FALSE(services.GetSharedSourceDriverVersionAttributes());
    // The next import gets a fresh record of the kind it asks for.
    EXPECT_EQ(services.GetSourceDriverVersionAttributes(KIND_OF_DRIVER_DATA_CBRS).GetKindOfDriverData(),
              KIND_OF_DRIVER_DATA_CBRS);

    // Each call repeats the arguments of its registration, and HasObservers turns false once the
    // three are gone.
    services.UnregisterUpgradeObserver(atOnce, SETTINGS_CURRENT, any, 0);
    services.UnregisterUpgradeObserver(bundled, SETTINGS_CURRENT, any, 26010);
    services.UnregisterForUpgradeEvent(eventObserver, 26010);
    EXPECT_FALSE(services.HasObservers());
}

// A registration for SETTINGS_CAPABILITIES is not kept, as HasObservers shows at once, so there is
// nothing to unregister at the end. Queuing and notifying for that instance must still run without
// error.
TEST_F(UpgradeServicesTest, OtherInstancesAreIgnored)
{
    LoggingObserver observer(log, "cap");
    services.RegisterUpgradeObserver(observer, SETTINGS_CAPABILITIES, any, 0);
    EXPECT_FALSE(services.HasObservers());
    services.AddUpgradeNotification(SETTINGS_CAPABILITIES, Imported({FEATURE_COPIES}));
    services.NotifyUpgradeObservers();
    EXPECT_TRUE(log.empty());
}

// Covers both places where an observer can throw. In each the exception must reach the caller and
// the source version record must be gone afterwards, or the next import would find the old one.
TEST_F(UpgradeServicesTest, ThrowingObserverStillEndsTheImport)
{
    LoggingObserver bundled(log, "later");
    bundled.throwOnDelivery = true;
    services.RegisterUpgradeObserver(bundled, SETTINGS_DEFAULT, any, 26010);
    // Sets a record first, so that the null check after the throw shows it was cleared and not
    // merely absent.
    services.SetSourceDriverVersionAttributes(DriverVersionAttributes(KIND_OF_DRIVER_DATA_KPIF));
    services.AddUpgradeNotification(SETTINGS_DEFAULT, Imported({FEATURE_COPIES}));
    EXPECT_THROW(services.NotifyUpgradeObservers(), std::runtime_error);
    EXPECT_FALSE(services.GetSharedSourceDriverVersionAttributes());
    // Removed before the second half, so that the exception expected there can only come from the
    // other observer.
    services.UnregisterUpgradeObserver(bundled, SETTINGS_DEFAULT, any, 26010);

    // An observer served at once that throws while the notifications are queued.
    LoggingObserver atOnce(log, "now");
    atOnce.throwOnDelivery = true;
    services.RegisterUpgradeObserver(atOnce, SETTINGS_CBRS, any, 0);
    services.SetSourceDriverVersionAttributes(DriverVersionAttributes(KIND_OF_DRIVER_DATA_CBRS));
    // Registered with 0, this observer throws out of the queuing call itself.
    // NotifyUpgradeObservers is not reached, so AddUpgradeNotification has to drop the record on
    // its own.
    EXPECT_THROW(services.AddUpgradeNotification(SETTINGS_CBRS, Imported({FEATURE_JOB_NAME})), std::runtime_error);
    EXPECT_FALSE(services.GetSharedSourceDriverVersionAttributes());
    services.UnregisterUpgradeObserver(atOnce, SETTINGS_CBRS, any, 0);
}
