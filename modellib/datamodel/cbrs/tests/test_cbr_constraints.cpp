// Constraint rules built from restrictions: the context trigger, the
// records split between trigger and target, and the extra passes of the
// colour and tray restrictions.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/cbrs/CbrList.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "toolbox/core/KovraException.h"

using namespace cbrtest;

namespace {

// Drives restrictions from settings to finished constraint rules and compares the rules as text. A
// test writes items into the fixture's settings, Build turns them into a list for a fixed
// application and time, and CreateConstraints passes its rules to the recording integrator, whose
// definitions Rules() describes. In that text the trigger stands left of the arrow and the target
// right, features and values are numbers, and "@" names a context feature. Settings, definitions
// and events pile up within a test, so a second round has to clear them first.
ValueId V(int32_t v) { return ValueId(static_cast<tagValueEnum>(v)); }

// The vocabulary without the user-interface tray feature.
class ServicesWithoutUiTray : public CbrConstraintServices {
public:
    using CbrConstraintServices::CbrConstraintServices;
    // Hides one feature and leaves the rest to the real vocabulary, which cuts the tray
    // restriction from six rules to two.
    bool IsFeatureInVocabulary(const FeatureId& f) const override
    {
        return f.GetFeatureEnum() != FEATURE_KDRV_PRIV_UI_TRAY && CbrConstraintServices::IsFeatureInVocabulary(f);
    }
};

class CbrConstraints : public CbrSettingsFixture {
protected:
    std::shared_ptr<CbrList> Build()
    {
        // Day 1 is Monday and the clock offset is 0, so a Monday window is open for the built list
        // and a Saturday window is closed.
        return CbrList::Build(FeatureIdWithContext(), settings, 0, Value(FEATURE_APPLICATIONS, u"winword"),
                              LocalTime(1, 10, 0));
    }
    // One item for a user restricting the values of one feature.
    void AddItem(uint32_t i, tagFeatureEnum feature, const std::vector<ValueId>& values)
    {
        AddUserContext(i, u"alice");
        AddCollections(i);
        RestrictValues(i, feature, values);
    }
    std::vector<std::string> Rules() const
    {
        // Keeps the order in which the integrator received the definitions, so the comparisons
        // below also check the order of the passes.
        std::vector<std::string> out;
        for (const auto& d : integrator.definitions)
            out.push_back(Describe(*d));
        return out;
    }
    RecordingIntegrator integrator;
    EventRecorder observers;
};

}  // namespace

TEST_F(CbrConstraints, ComparisonsAndConditions)
{
    EXPECT_EQ(CbrConstraintServices::FlipComparison(EQUAL_TO, true), NOT_EQUAL_TO);
    EXPECT_EQ(CbrConstraintServices::FlipComparison(NOT_EQUAL_TO, true), EQUAL_TO);
    // Flipping does not undo itself here: LESS_THAN becomes EQUAL_TO, and a second flip would give
    // NOT_EQUAL_TO.
    EXPECT_EQ(CbrConstraintServices::FlipComparison(LESS_THAN, true), EQUAL_TO);
    EXPECT_EQ(CbrConstraintServices::FlipComparison(NOT_EQUAL_TO, false), NOT_EQUAL_TO);

    // The job level means the job and every special page; another context is
    // the feature inside that context.
    const Condition job = CbrConstraintServices::CreateValueCondition(FeatureIdWithContext(), FeatureId(FEATURE_SIDES),
                                                                      EQUAL_TO, {V(5001)}, ConditionOptions());
    // The description of a job-level condition shows no context ("46={5001}"), so the context set
    // has to be checked on the object itself.
    const auto* simple = dynamic_cast<const SimpleCondition*>(job.GetICondition());
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(*simple->GetConstrainableFeature()->GetContextSet() == ContextSet::AnyJobOrSpecialPage());
    FeatureIdWithContext separator;
    separator.PushFeature(FeatureId(FEATURE_KDRV_SEPARATOR_COL));
    const Condition inSeparator = CbrConstraintServices::CreateValueCondition(
        separator, FeatureId(FEATURE_INPUT_TRAY), NOT_EQUAL_TO, {V(7153)}, ConditionOptions());
    EXPECT_EQ(Describe(*inSeparator.GetICondition()), "193@420!={7153}");

    // An empty accumulator takes the first condition unchanged, without a placeholder term; only
    // the second call produces a conjunction.
    Condition accumulator;
    CbrConstraintServices::AndCondition(accumulator, job);
    EXPECT_TRUE(accumulator == job);
    CbrConstraintServices::AndCondition(accumulator, inSeparator);
    EXPECT_EQ(Describe(*accumulator.GetICondition()), "46={5001} & 193@420!={7153}");
}

TEST_F(CbrConstraints, OneRestrictionOneRuleWithItsRequest)
{
    AddItem(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
    auto list = Build();
    ASSERT_EQ(list->GetSize(), 1u);
    CbrConstraintServices services(integrator, nullptr);
    EXPECT_EQ(list->GetCbrInstance(0)->CreateConstraints(services, &observers, false), 1);
    const int32_t twoSided = Value(FEATURE_SIDES, u"two-sided-long-edge").GetValueEnum();
    EXPECT_EQ(Rules(), (std::vector<std::string>{"625=true => 46!={" + std::to_string(twoSided) + "}"}));

    const ConstraintMkIIOptions& options = integrator.definitions[0]->GetConstraintOptions();
    EXPECT_EQ(options.GetConstraintType(), ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
    EXPECT_EQ(options.GetAllowOrPreventCapabilityRemovalEnum(), ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    // The request stands for the instance and keeps it alive.
    {
        // This pointer shares ownership of the request, which keeps the instance alive, so it must
        // be gone before the expiry checks below; hence the inner scope.
        const SharedPtr<IConstraintMsgRequest> request = options.GetConstraintMsgRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(CbrInstanceRequest::InstanceOf(*request), list->GetCbrInstance(0).get());
        EXPECT_TRUE(list->GetCbrInstance(0)->IsEqual(*request));
    }
    // A weak pointer observes without owning. Once the list is reset, the request inside the
    // recorded definition is what holds the instance, and clearing the definitions must release
    // it. The options reference points into that definition and is not used afterwards.
    std::weak_ptr<CbrInstance> weak = list->GetCbrInstance(0);
    list.reset();
    EXPECT_FALSE(weak.expired());
    integrator.definitions.clear();
    EXPECT_TRUE(weak.expired());
}

TEST_F(CbrConstraints, RecordsSplitBetweenTriggerAndTarget)
{
    // job-password and sides listed as job-creation features: the job type
    // may not be secure print, and sides must stay unspecified; the first
    // record joins the trigger, the last one is the target.
    AddUserContext(0, u"alice");
    AddCollections(0);
    RestrictFeatures(0, FEATURE_KDRV_JOB, {FeatureId(FEATURE_JOB_PASSWORD), FeatureId(FEATURE_SIDES)});
    // The window covers the build time, so the instance is active and yields a rule. It also adds
    // 626=true to the trigger, a term missing from the rules of items that have only a user.
    AddWindow(0, 0, {kMonday}, {});
    auto list = Build();
    ASSERT_EQ(list->GetSize(), 1u);
    CbrConstraintServices services(integrator, nullptr);
    list->GetCbrInstance(0)->CreateConstraints(services, &observers, false);
    EXPECT_EQ(Rules(), (std::vector<std::string>{"625=true & 626=true & 36={7891} => 46={5001}"}));
}

TEST_F(CbrConstraints, PassesPerRestriction)
{
    // The built count is what CreateConstraints returns, kept apart from the rules because a dry
    // run still reports 2 while recording no definition and raising no event.
    struct Case {
        const char* name;
        tagFeatureEnum feature;
        std::vector<int32_t> values;
        bool uiTrayKnown;
        bool dryRun;
        std::vector<std::string> rules;
        size_t events;
        int32_t built;
    };
    // One restricted value can need several rules: tray 7153 gives two rules on feature 193 and
    // four on 2087, six in all. Several values do not multiply them: 7151 and 7165 share one set
    // in each rule, so two rules remain when the 2087 passes drop out.
    const std::vector<Case> cases = {
        {"colour", FEATURE_COLOR_EFFECTS_TYPE, {5970}, true, false,
         {"625=true => 115!={5970}", "625=true => 673={6018}"}, 1, 2},
        {"colour dry run", FEATURE_COLOR_EFFECTS_TYPE, {5970}, true, true, {}, 0, 2},
        {"tray", FEATURE_MEDIA, {7153}, true, false,
         {"625=true => 193!={7153}", "625=true => 193@420!={7153}", "625=true => 2087!={10406,10415}",
          "625=true => 2087@420!={10406,10415}", "625=true => 2087@197!={10406,10415}",
          "625=true => 2087@198!={10406,10415}"},
         0, 6},
        {"tray without ui trays", FEATURE_MEDIA, {7151, 7165}, false, false,
         {"625=true => 193!={7151,7165}", "625=true => 193@420!={7151,7165}"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture. Without these resets Rules() would still list the previous
        // case's rules, the event count would run on, and item 0 would be written over an existing
        // one.
        integrator.definitions.clear();
        observers.events.clear();
        settings.DeleteAllListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS}));
        std::vector<ValueId> values;
        for (int32_t v : c.values)
            values.push_back(V(v));
        AddItem(0, c.feature, values);
        auto list = Build();
        ASSERT_EQ(list->GetSize(), 1u);
        std::unique_ptr<CbrConstraintServices> services =
            c.uiTrayKnown ? std::make_unique<CbrConstraintServices>(integrator, nullptr)
                          : std::make_unique<ServicesWithoutUiTray>(integrator, nullptr);
        EXPECT_EQ(list->GetCbrInstance(0)->CreateConstraints(*services, &observers, c.dryRun), c.built);
        EXPECT_EQ(Rules(), c.rules);
        EXPECT_EQ(observers.events.size(), c.events);
        // Cases that expect no event have no first element to look at.
        if (c.events) {
            EXPECT_EQ(observers.events[0], EVENT_COLOR_RESTRICTED);
        }
    }
}

TEST_F(CbrConstraints, InactiveOrUnsharedInstancesBuildNothing)
{
    AddItem(0, FEATURE_SIDES, {V(5001)});
    AddWindow(0, 0, {kSaturday}, {});  // not Monday 10:00
    auto list = Build();
    // A closed window does not keep the item out of the list; the instance exists, and
    // CreateConstraints is what returns 0 for it.
    ASSERT_EQ(list->GetSize(), 1u);
    CbrConstraintServices services(integrator, nullptr);
    EXPECT_EQ(list->GetCbrInstance(0)->CreateConstraints(services, &observers, false), 0);
    EXPECT_TRUE(integrator.definitions.empty());

    // The new item has no window and is therefore active, so the exception below comes from
    // ownership and not from inactivity.
    settings.DeleteAllListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS}));
    AddItem(0, FEATURE_SIDES, {V(5001)});
    // The copy lives on the stack with no shared pointer owning it, so a request could not keep it
    // alive; CreateConstraints throws instead of building a rule. Copying also detaches it from
    // the temporary list, which ends with this statement.
    CbrInstance onStack(*Build()->GetCbrInstance(0));
    EXPECT_THROW(onStack.CreateConstraints(services, &observers, false), ExceptionApplicationFailure);
}
