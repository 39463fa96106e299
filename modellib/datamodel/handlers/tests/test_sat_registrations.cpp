// Registrations of the handlers, against a recording set of observer
// interfaces: instance, path, change kind and priority, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/handlers/DFAFinisherProfileHandler.h"
#include "modellib/datamodel/handlers/FeatureCloningHandler.h"
#include "modellib/datamodel/handlers/FitToNewSizeCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/ImageOverlayHandler.h"
#include "modellib/datamodel/handlers/JobTypeHandler.h"
#include "modellib/datamodel/handlers/LanFaxPasscodeHandler.h"
#include "modellib/datamodel/handlers/MediaWeightHandler.h"
#include "modellib/datamodel/handlers/PerfectBindingHandler.h"
#include "modellib/datamodel/handlers/ResolutionHandler.h"
#include "modellib/datamodel/handlers/TonerSaverHandler.h"
#include "modellib/datamodel/handlers/Velmorant6344DefaultTuvrelModelHandler.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

// "+23004 [1/168] 22007 26002": sign (+ register, - withdraw, u upgrade),
// instance, features of the path, kind (0 for every change), priority.
class RecordingInterfaces : public DataModelObserverInterfaces {
public:
    // One line per recorded call, in call order. The tests compare whole lists, so an extra,
    // missing or reordered registration fails them.
    std::vector<std::string> log;

    // Joins the feature numbers of a path with slashes: features 1 and 168 give "[1/168]", and a
    // path without features, such as the root, gives "[]".
    static std::string PathText(const SettingIdWithContext& path)
    {
        std::string out = "[";
        bool first = true;
        for (const auto& entry : path) {
            // The id type is tested before the static_cast below, which is valid only for feature
            // ids; other entries leave no trace in the text.
            if (entry->GetAttributeIdType() != AttributeId::E_FEATURE_ID)
                continue;
            out += (first ? "" : "/") + std::to_string(static_cast<const FeatureId&>(*entry).GetFeatureEnum());
            // Cleared only once a feature has been written, so a skipped leading entry does not
            // cause a leading slash.
            first = false;
        }
        return out + "]";
    }
    // Shared formatter of the recording overrides. '+', 23004, path 1/168, kind 22007 and priority
    // 26002 become "+23004 [1/168] 22007 26002".
    void Note(char sign, const SettingsInstanceId& i, const SettingIdWithContext& p, int kind, unsigned priority)
    {
        log.push_back(std::string(1, sign) + std::to_string(i.GetSettingsEnum()) + " " + PathText(p) + " " +
                      std::to_string(kind) + " " + std::to_string(priority));
    }
    // Event registrations are dropped, here and in the matching withdrawal, so an empty log means
    // no feature registrations, not that the handler registered for nothing.
    void RegisterObserver(IObserver&, const EventId&, unsigned) override {}
    void RegisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                          const FeatureChangeId& c, unsigned priority) override
    {
        Note('+', i, p, c.GetFeatureChangeEnum(), priority);
    }
    void RegisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                          unsigned priority) override
    {
        // This overload carries no change kind, so 0 fills the column and keeps the line layout
        // the same.
        Note('+', i, p, 0, priority);
    }
    void UnregisterObserver(IObserver&, const EventId&, unsigned) override {}
    void UnregisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                            const FeatureChangeId& c, unsigned priority) override
    {
        Note('-', i, p, c.GetFeatureChangeEnum(), priority);
    }
    void UnregisterObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                            unsigned priority) override
    {
        Note('-', i, p, 0, priority);
    }
    void ProcessEvent(const EventNotification&) override {}
    // Logged with its own sign, because the instance, path and priority alone would look like an
    // ordinary registration for every change.
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId& i, const SettingIdWithContext& p,
                                 unsigned priority) override
    {
        Note('u', i, p, 0, priority);
    }
    // Unlike the registration, the withdrawal of an upgrade observer leaves no line, so no
    // expectation can rely on seeing one.
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                   unsigned) override
    {
    }
    void RegisterForUpgradeEvent(IObserver&, unsigned) override {}
    void UnregisterForUpgradeEvent(IObserver&, unsigned) override {}
    void RegisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId&, const SettingIdWithContext&) override {}
    // Bundles are ignored: nothing is held back, and each line is logged at the moment of its
    // call.
    void BeginMassSet() override {}
    void EndMassSet() override {}
};

using Lines = std::vector<std::string>;

// Uses a fresh recorder for each call, so the result holds this registration step alone. The
// recorder ends with the function, and the caller gets a copy of the log.
Lines Integrate(DataSource& source)
{
    RecordingInterfaces r;
    source.RegisterForIntegrateSourceDataChanges(r);
    return r.log;
}
// Counterpart of Integrate for the current settings. Handlers may also withdraw earlier
// registrations in this step, which then appear as '-' lines.
Lines Current(DataSource& source)
{
    RecordingInterfaces r;
    source.RegisterForCurrentSettingsChanges(r);
    return r.log;
}

TEST(Registrations, ResolutionHandler)
{
    ResolutionHandler h;
    // The root path [] stands with kinds 22010 and 22011, whereas the resolution 94 and its option
    // 470 are watched for 22003 on two instances, with priority 26003 on 23004 and 26007 on 23003.
    EXPECT_EQ(Integrate(h), (Lines{"+23004 [] 22010 26002", "+23004 [] 22011 26002", "+23004 [94] 22003 26003",
                                   "+23004 [470] 22003 26003", "+23003 [94] 22003 26007", "+23003 [470] 22003 26007"}));
    EXPECT_EQ(Current(h), (Lines{"+23002 [94] 22003 26007", "+23002 [470] 22003 26007"}));
    RecordingInterfaces r;
    h.UnregisterForCurrentSettingsChanges(r);
    // The four lines mirror the 23004 registrations from the integrate step, in the same order and
    // with the same priorities; the 23003 and 23002 ones are not withdrawn here.
    EXPECT_EQ(r.log, (Lines{"-23004 [] 22010 26002", "-23004 [] 22011 26002", "-23004 [94] 22003 26003",
                            "-23004 [470] 22003 26003"}));
}

TEST(Registrations, JobTypeHandler)
{
    JobTypeHandler h;
    EXPECT_EQ(Integrate(h), (Lines{"u23003 [39] 0 26007", "u23003 [40] 0 26007", "u23003 [41] 0 26007",
                                   "u23003 [332/341] 0 26007", "u23003 [332/342] 0 26007", "u23003 [332/343] 0 26007",
                                   "u23003 [332/344] 0 26007", "+23003 [827] 22003 26007",
                                   "+23003 [332/827] 22003 26007"}));
    const Lines current = Current(h);
    // Nineteen lines are expected. The check is an ASSERT because the indexes below, up to 18,
    // would run past the end of a shorter list.
    ASSERT_EQ(current.size(), 7u + 2u + 10u);
    // Index 9 follows the first 7 + 2 lines and so starts the group of ten; 13 is its fifth line
    // and 18 its last. The other sixteen lines are covered by the count only.
    EXPECT_EQ(current[9], "+23002 [638] 22003 26018");
    EXPECT_EQ(current[13], "+23002 [202/203/839] 22003 26018");
    EXPECT_EQ(current[18], "+23002 [204] 22003 26018");
}

TEST(Registrations, FeatureSupportChangesAt22007)
{
    FeatureCloningHandler cloning;
    EXPECT_EQ(Integrate(cloning), (Lines{"+23004 [1/168] 22007 26002"}));
    FitToNewSizeCapabilitiesHandler fit;
    EXPECT_EQ(Integrate(fit), (Lines{"+23004 [210/168] 22007 26002"}));
    EXPECT_TRUE(Current(fit).empty());  // not offered: nothing for the current settings
    DFAFinisherProfileHandler finisher;
    // The same path is registered twice, once for each change kind, since a registration names a
    // single kind.
    EXPECT_EQ(Integrate(finisher), (Lines{"+23004 [209/146] 22007 26002", "+23004 [209/146] 22003 26002"}));
    // The null application is enough here, as registering must work without it.
    PerfectBindingHandler binding(nullptr);
    EXPECT_EQ(Integrate(binding), (Lines{"+23004 [209/984/988] 22007 26007"}));
    // The finished size is watched as the whole collection 988, with no separate lines for the
    // trim width 990 and height 991 inside it. The trim size appears under its settings path
    // 992/999.
    EXPECT_EQ(Current(binding),
              (Lines{"+23002 [992/999] 22003 26007", "+23002 [209/984/986] 22003 26007", "+23002 [209/984/988] 22003 26007",
                     "+23002 [997] 22003 26007", "+23002 [998] 22003 26007"}));
    ProductStringLoader loader;
    MediaWeightHandler weight(&loader);
    EXPECT_TRUE(Integrate(weight).empty());
    // Kind 0 means that this handler hears of every change to 543, not just of one kind.
    EXPECT_EQ(Current(weight), (Lines{"+23002 [543] 0 26002"}));
}

TEST(Registrations, ProductDependentHandlers)
{
    // The name given at construction decides: this one leads to a registration, while the other
    // below leaves the log empty.
    Velmorant6344DefaultTuvrelModelHandler model(CKString(u"Kovra Velmorant 6344M"));
    EXPECT_EQ(Integrate(model), (Lines{"+23003 [926/269] 22003 26018"}));
    Velmorant6344DefaultTuvrelModelHandler other(CKString(u"Other"));
    EXPECT_TRUE(Integrate(other).empty());
    // The two fax handlers differ in their first string alone, so that string decides whether
    // anything is registered. The trailing 0 is the priority, not the kind.
    LanFaxPasscodeHandler fax(CKString(u"RSKL"), CKString(), nullptr);
    EXPECT_EQ(Integrate(fax), (Lines{"+23003 [1048] 22003 0"}));
    LanFaxPasscodeHandler notFax(CKString(u"RZKF"), CKString(), nullptr);
    EXPECT_TRUE(Integrate(notFax).empty());
    TonerSaverHandler toner(nullptr);
    EXPECT_TRUE(Integrate(toner).empty());
    ImageOverlayHandler overlay;
    EXPECT_EQ(Integrate(overlay), (Lines{"+23003 [1/451] 22003 26007"}));
    // Moving on to the current settings first withdraws the 23003 registration made while
    // integrating, then adds four on 23002, among them one for the same path's neighbour 1/452.
    EXPECT_EQ(Current(overlay), (Lines{"-23003 [1/451] 22003 26007", "+23002 [1/446/448] 22003 26007",
                                       "+23002 [1/452] 22003 26007", "+23002 [1/210/193] 22003 26007",
                                       "+23002 [1/477/210/175] 22003 26007"}));
}

}  // namespace
