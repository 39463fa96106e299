// The engine host's own answers over a real data model: ranges and their
// stand-ins, the writes of constraint results, defaults, context roots,
// rebasing and the search in enclosing contexts, the registrations of the
// notification cycle and the events that make the states forget.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/host/ConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum f : features)
        key.PushFeature(FeatureId(f));
    return key;
}
ValueId Value(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId(FeatureId(feature), CKString(name));
}
std::string Text(const SettingIdWithContext& key)
{
    std::string out;
    for (const auto& entry : key) {
        if (!out.empty())
            out += "/";
        if (entry->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            out += "#" + std::to_string(static_cast<const ListOfValuesItemId&>(*entry).GetItemIndex());
        else
            out += static_cast<const FeatureId&>(*entry).GetUniqueName().ToUtf8();
    }
    return out;
}

const FeatureIdWithContext kRoot;
const FeatureIdWithContext kMedia = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});

// Media type in the media collection, sides, copies 1..99 (default left
// unspecified) and the ms-copies feature without any capability.
class AnswersSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            kRoot, std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL), FeatureId(FEATURE_SIDES), FeatureId(FEATURE_COPIES),
                                          FeatureId(FEATURE_KDRV_MS_COPIES)},
            true);
        caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_MEDIA_COL}),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE)}, true);
        caps.AddOptionsCapability(kMedia,
                                  {Value(FEATURE_MEDIA_TYPE, u"stationery"), Value(FEATURE_MEDIA_TYPE, u"transparency")},
                                  false);
        caps.AddOptionsCapability(Path({FEATURE_SIDES}),
                                  {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        caps.AddIntegerRangeCapability(Path({FEATURE_COPIES}), 1, 99);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        standard.SetOptionValue(kMedia, Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        standard.SetOptionValue(Path({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        standard.SetIntegerValue(Path({FEATURE_COPIES}), 5);
        standard.SetIsSpecified(Path({FEATURE_COPIES}), false);
        if (!document.empty())
            integrator.ImportXmlConstraints(ByteBuffer(reinterpret_cast<const uint8_t*>(document.data()), document.size()));
        else
            integrator.GetConstraintsIntegrator();
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    std::string document;
};

const std::string kRule =
    "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n"
    "<inter-attribute-relationship relationship-type=\"restriction\">"
    "<if><attribute attribute-name=\"media-type\"><context>media-col</context></attribute>"
    "<operation test-value=\"equal-to\"><value syntax=\"keyword\">transparency</value></operation></if>"
    "<then><attribute attribute-name=\"sides\"/>"
    "<operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided</value></operation></then>"
    "<relationship-options capability-removal=\"prevent\"/>"
    "</inter-attribute-relationship>\n</inter-attribute-relationships>\n";

class HostAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&source};
        model->PopulateFromSourceData(sources, false);
        auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(model->GetConstraintEnginePtr());
        ASSERT_NE(engine, nullptr);
        host = &engine->GetHost();
    }
    ValueId Sides()
    {
        ValueId v(VALUE_UNSPECIFIED);
        model->GetCurrentSettingsRef().GetOptionValue(Path({FEATURE_SIDES}), v);
        return v;
    }
    void SetMedia(const char16_t* name)
    {
        model->GetOptionFeature(kMedia).SetValue(Value(FEATURE_MEDIA_TYPE, name));
    }

    ProductStringLoader loader;
    AnswersSource source;
    std::unique_ptr<DataModelManager> model;
    ConstraintEngineMkIIHost* host = nullptr;
};

}  // namespace

TEST_F(HostAnswersTest, RangesAndTheirStandIns)
{
    std::vector<RangeOfInteger> ranges;
    host->GetIntegerRanges(Path({FEATURE_COPIES}), ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].GetLowerBound(), 1);
    EXPECT_EQ(ranges[0].GetUpperBound(), 99);

    // No capability, and a range of 0..0, both read as the full range.
    ranges.clear();
    host->GetIntegerRanges(Path({FEATURE_KDRV_MS_COPIES}), ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].GetLowerBound(), INT32_MIN);
    EXPECT_EQ(ranges[0].GetUpperBound(), INT32_MAX);
    model->GetCapabilitiesRef().AddIntegerRangeCapability(Path({FEATURE_KDRV_MS_COPIES}), 0, 0);
    ranges.clear();
    host->GetIntegerRanges(Path({FEATURE_KDRV_MS_COPIES}), ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].GetLowerBound(), INT32_MIN);

    Dimension lower, upper;
    host->GetDimensionRange(Path({FEATURE_X_DIMENSION}), lower, upper);
    EXPECT_DOUBLE_EQ(lower.GetDoubleValue(Dimension::UNITS_MMS, 0.0), -1000.0);
    EXPECT_DOUBLE_EQ(upper.GetDoubleValue(Dimension::UNITS_MMS, 0.0), 1000.0);
    host->AddDimensionRangeCapability(Path({FEATURE_X_DIMENSION}), Dimension(10.0, Dimension::UNITS_MMS),
                                      Dimension(20.0, Dimension::UNITS_MMS));
    host->GetDimensionRange(Path({FEATURE_X_DIMENSION}), lower, upper);
    EXPECT_DOUBLE_EQ(lower.GetDoubleValue(Dimension::UNITS_MMS, 0.0), 10.0);
    EXPECT_DOUBLE_EQ(upper.GetDoubleValue(Dimension::UNITS_MMS, 0.0), 20.0);
}

TEST_F(HostAnswersTest, QuestionsAgreeWithTheModel)
{
    const std::vector<FeatureIdWithContext> features{kMedia, Path({FEATURE_SIDES}), Path({FEATURE_COPIES}),
                                                     Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}), kRoot};
    for (const FeatureIdWithContext& f : features) {
        SCOPED_TRACE(Text(f));
        EXPECT_EQ(host->CheckFeatureRequired(f), host->IsFeatureRequired(f));
        EXPECT_EQ(host->CheckFeatureFixed(f), host->IsFeatureFixed(f));
        EXPECT_EQ(host->CheckFeatureImmutable(f), host->IsFeatureImmutable(f));
        EXPECT_TRUE(host->IsFeatureConstrainable(f));
    }
    EXPECT_TRUE(host->IsFeatureSupported(Path({FEATURE_SIDES})));
    EXPECT_FALSE(host->IsFeatureSupported(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})));
    EXPECT_TRUE(host->IsFeatureRequired(kRoot));
    EXPECT_EQ(host->GetSupportedOptions(Path({FEATURE_SIDES})),
              (std::vector<ValueId>{Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")}));
    // No options capability: no options.
    EXPECT_TRUE(host->GetSupportedOptions(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})).empty());
    EXPECT_TRUE(host->IsCurrentValueSpecified(Path({FEATURE_SIDES})));
    SharedPtr<AttributeValue> sides = host->GetCurrentValue(Path({FEATURE_SIDES}));
    ASSERT_TRUE(sides);
    EXPECT_EQ(static_cast<const OptionValue&>(*sides).GetValueIdValue(), Value(FEATURE_SIDES, u"two-sided-long-edge"));
    EXPECT_FALSE(host->GetCurrentValue(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR})));
}

TEST_F(HostAnswersTest, DefaultsAndTheUnspecifiedDefaultMadeSpecified)
{
    // A specified default gives nothing; an unspecified one a specified copy.
    EXPECT_FALSE(host->GetUnspecifiedDefaultAsSpecified(Path({FEATURE_SIDES})));
    SharedPtr<AttributeValue> copies = host->GetDefaultValue(Path({FEATURE_COPIES}));
    ASSERT_TRUE(copies);
    EXPECT_FALSE(copies->IsSpecified());
    SharedPtr<AttributeValue> specified = host->GetUnspecifiedDefaultAsSpecified(Path({FEATURE_COPIES}));
    ASSERT_TRUE(specified);
    EXPECT_TRUE(specified->IsSpecified());
    EXPECT_EQ(static_cast<const IntegerValue&>(*specified).GetValue(), 5);
}

TEST_F(HostAnswersTest, WritesOfConstraintResults)
{
    Settings& current = model->GetCurrentSettingsRef();
    // The unspecified marker on a feature of another syntax: unspecified.
    host->SetCurrentValue(Path({FEATURE_COPIES}), OptionValue(ValueId(VALUE_UNSPECIFIED)), 7);
    EXPECT_FALSE(current.IsSpecified(Path({FEATURE_COPIES})));
    // A specified value is stored.
    host->SetCurrentValue(Path({FEATURE_COPIES}), IntegerValue(12), 7);
    int32_t copies = 0;
    EXPECT_EQ(current.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 12);
    // An unspecified value of its own kind: unspecified, the value kept.
    IntegerValue unspecified(30);
    unspecified.SetIsSpecified(false);
    host->SetCurrentValue(Path({FEATURE_COPIES}), unspecified, 7);
    EXPECT_EQ(current.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_PRESENT_BUT_UNSPECIFIED);
    host->SetCurrentValueSpecified(Path({FEATURE_COPIES}), true, 7, true);
    EXPECT_EQ(current.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 12);

    // Removing a feature: its value unspecified, gone from its parent's list.
    host->RemoveFeature(Path({FEATURE_COPIES}));
    EXPECT_FALSE(current.IsSpecified(Path({FEATURE_COPIES})));
    EXPECT_FALSE(host->IsFeatureSupported(Path({FEATURE_COPIES})));
    // Removing options narrows the capability.
    host->RemoveOptionsCapability(Path({FEATURE_SIDES}), {Value(FEATURE_SIDES, u"one-sided")});
    EXPECT_EQ(host->GetSupportedOptions(Path({FEATURE_SIDES})),
              std::vector<ValueId>{Value(FEATURE_SIDES, u"two-sided-long-edge")});
}

TEST_F(HostAnswersTest, ContextRootsOfSettings)
{
    struct Case {
        FeatureIdWithContext setting;
        tagFeatureEnum root;
        int kind;
    } cases[] = {
        {Path({FEATURE_SIDES}), FEATURE_JOB_LEVEL, 0},
        {kRoot, FEATURE_JOB_LEVEL, 0},
        {Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), FEATURE_COVER_FRONT, 1},
        {Path({FEATURE_INSERT_SHEET, FEATURE_MEDIA_COL}), FEATURE_INSERT_SHEET, 1},
        {Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
         FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL, 0},
        // The nearest root wins.
        {Path({FEATURE_PAGE_OVERRIDES, FEATURE_COVER_BACK, FEATURE_SIDES}), FEATURE_COVER_BACK, 1},
        // A root's own feature is not its own root.
        {Path({FEATURE_COVER_FRONT}), FEATURE_JOB_LEVEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.setting));
        int kind = -5;
        EXPECT_EQ(host->GetContextRootFeature(c.setting, kind), c.root);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(HostAnswersTest, RebasingKeepsTheLevelsBelowTheOwnRoot)
{
    FeatureIdWithContext insert;
    insert.PushFeature(FeatureId(FEATURE_INSERT_SHEET), ListOfValuesItemId(1));
    std::unique_ptr<SettingIdWithContext> result;
    host->RebaseSetting(result, insert, Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
    ASSERT_TRUE(result);
    EXPECT_EQ(Text(*result), "insert-sheet/#1/media-col/media-type");
    host->RebaseSetting(result, Path({FEATURE_COVER_BACK}), kMedia);
    EXPECT_EQ(Text(*result), "cover-back/media-col/media-type");
    // An item id of a level below the root travels along.
    FeatureIdWithContext item;
    item.PushFeature(FeatureId(FEATURE_PAGE_OVERRIDES), ListOfValuesItemId(3));
    item.PushFeature(FeatureId(FEATURE_MEDIA_COL));
    host->RebaseSetting(result, kRoot, item);
    EXPECT_EQ(Text(*result), "media-col");
}

TEST_F(HostAnswersTest, FindingASettingInEnclosingContexts)
{
    const FeatureIdWithContext from = Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    std::unique_ptr<FeatureIdWithContext> result;
    bool moved = true;

    // takeFirst: the nearest enclosing root, supported or not.
    host->FindSettingInEnclosingContext(result, from, Path({FEATURE_SIDES}), moved, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(Text(*result), "cover-front/sides");
    EXPECT_FALSE(moved);

    // Otherwise the first supported one: the cover has no sides, the job has.
    host->FindSettingInEnclosingContext(result, from, Path({FEATURE_SIDES}), moved, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(Text(*result), "sides");
    EXPECT_TRUE(moved);

    // Supported nowhere: nothing, and moved outward.
    host->FindSettingInEnclosingContext(result, from, Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_COLOR}), moved, false);
    EXPECT_FALSE(result);
    EXPECT_TRUE(moved);

    // A setting given from the root stays; seen from the cover it lies
    // outward (root kind 0 below the cover's 1), seen from the job not.
    const FeatureIdWithContext fromRoot = Path({FEATURE_JOB_LEVEL, FEATURE_SIDES});
    host->FindSettingInEnclosingContext(result, from, fromRoot, moved, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, fromRoot);
    EXPECT_TRUE(moved);
    host->FindSettingInEnclosingContext(result, kMedia, fromRoot, moved, false);
    ASSERT_TRUE(result);
    EXPECT_FALSE(moved);
}

TEST_F(HostAnswersTest, RegistrationsOfTheCycle)
{
    // Armed, the notifier at 26021, eight events; two states with their
    // eight observations each at 26005.
    EXPECT_TRUE(host->IsArmed());
    EXPECT_EQ(host->GetNumberOfRegistrations(), 1u + 1u + 8u);
}

TEST_F(HostAnswersTest, UiLoadMakesTheStatesForgetTheirPreviousValues)
{
    source.document = kRule;
    SetUp();
    SetMedia(u"transparency");
    EXPECT_EQ(Sides(), Value(FEATURE_SIDES, u"one-sided"));
    // The previous value (two-sided) is forgotten: plain paper keeps one-sided.
    model->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_LOAD)));
    SetMedia(u"stationery");
    EXPECT_EQ(Sides(), Value(FEATURE_SIDES, u"one-sided"));
}

TEST_F(HostAnswersTest, CapabilityChangesReachTheStatesAnswers)
{
    source.document = kRule;
    SetUp();
    SharedPtr<FeatureInfo> sides = host->GetFeatureInfo(Path({FEATURE_SIDES}), false);
    ASSERT_TRUE(sides);
    EXPECT_TRUE(sides->IsSupported());
    // The device loses duplex: the state hears of it through its 26005
    // observations of the capabilities and asks afresh.
    model->GetCapabilitiesRef().RemoveFeatureCapability(Path({FEATURE_SIDES}));
    model->NotifyObservers();
    EXPECT_FALSE(sides->IsSupported());
}

// A state's supported values and its required answer share one reading of
// the host's answer while the capabilities stay as they were; once they
// change, both follow, also when the state is asked again before it hears
// of the change.
TEST_F(HostAnswersTest, TheRequiredAnswerFollowsEveryCapabilityChange)
{
    source.document = kRule;
    SetUp();
    SharedPtr<FeatureInfo> media = host->GetFeatureInfo(kMedia, false);
    ASSERT_TRUE(media);
    const SharedPtr<AttributeValue> unspecified(new OptionValue(ValueId(VALUE_UNSPECIFIED)));
    CapabilitiesStamp before;
    ASSERT_TRUE(host->GetCapabilitiesStamp(before));
    ASSERT_EQ(model->GetCapabilitiesRef().IsRequiredFeature(kMedia, true), false);
    media->ResetCapabilityStates();
    EXPECT_TRUE(media->IsValueSupported(unspecified));
    EXPECT_FALSE(media->IsRequired());

    // The media type becomes required; the state is made to ask again at once, before
    // any notification reaches it.
    model->GetCapabilitiesRef().AddToParentsRequiredFeatures(kMedia);
    ASSERT_TRUE(model->GetCapabilitiesRef().IsRequiredFeature(kMedia, true));
    CapabilitiesStamp after;
    ASSERT_TRUE(host->GetCapabilitiesStamp(after));
    EXPECT_FALSE(after == before);
    media->ResetCapabilityStates();
    EXPECT_FALSE(media->IsValueSupported(unspecified));
    EXPECT_TRUE(media->IsRequired());
    // The other order: the required answer first, then the supported values.
    media->ResetCapabilityStates();
    EXPECT_TRUE(media->IsRequired());
    EXPECT_FALSE(media->IsValueSupported(unspecified));
}
