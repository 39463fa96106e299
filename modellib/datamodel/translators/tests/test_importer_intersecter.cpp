// The settings importer and the settings intersecter over the framework.

#include <gtest/gtest.h>

#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/SettingsImporter.h"
#include "modellib/datamodel/translators/SettingsIntersecter.h"

using namespace settingstest;

namespace {

constexpr int32_t kValueChanged = FEAT_CHANGE_VALUE_CHANGED;
constexpr int32_t kParentSpecified = FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED;

std::unique_ptr<AttributeFilter> All(int32_t valuesClass = AttributeFilter::E_INCLUDE_UNSPECIFIED)
{
    return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE, valuesClass);
}

class CopyTest : public SettingsFixture {
protected:
    CopyTest()
        : source(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies, nullptr,
                                 false, IOECONTEXT_EXCLUSIVE, true, false, 0))
    {
    }
    Settings source;
};

} // namespace

TEST_F(CopyTest, ImporterClassOneLeavesUnspecifiedSourceSettingsOut)
{
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    source.SetIntegerValue(Key({FEATURE_COPIES}), 9);
    source.SetIsSpecified(Key({FEATURE_COPIES}), false);
    observer.reports.clear();
    SettingsImporter(All(AttributeFilter::E_EXCLUDE_UNSPECIFIED), settings)
        .ImportSettings(source, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                        AttributeTranslator::E_ACTION_REPLACE, false);
    int32_t n = 0;
    // Not copied: the destination keeps its number, unspecified by the preparation.
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 2);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_COPIES}));
}

TEST_F(CopyTest, ImporterWithoutPreparationKeepsWhatTheSourceLacks)
{
    const ValueId a = Value(FEATURE_FINISHINGS, u"staple");
    const ValueId b = Value(FEATURE_FINISHINGS, u"punch");
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {a, b});
    source.SetOptionsList(Key({FEATURE_FINISHINGS}), {b});
    SettingsImporter(All(), settings)
        .ImportSettings(source, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                        AttributeTranslator::E_ACTION_REPLACE, true);
    int32_t n = 0;
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 1);
    // The list the source holds is still replaced.
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_FINISHINGS})), 1u);
}

TEST_F(CopyTest, ImportIntoAnUnspecifiedParentReportsNoParentSpecified)
{
    const FeatureIdWithContext mediaCol = Key({FEATURE_MEDIA_COL});
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                               Dimension(1.0, Dimension::UNITS_INCHES));
    ListOfAttributes content;
    {
        Settings tree(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                      nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
        tree.SetDimensionValue(Key({FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), Dimension(2.0, Dimension::UNITS_INCHES));
        content = tree.GetRootListOfAttributes();
    }
    source.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                             Dimension(1.0, Dimension::UNITS_INCHES));
    // The observed destination counts its parent unspecified: no created or
    // specified parent is reported; the values arrive either way.
    for (Settings* into : {&settings, &source}) {
        const bool rootUnspecified = into == &settings;
        Attribute* media = into->GetRootListOfAttributes().GetAttribute(FeatureId(FEATURE_MEDIA_COL));
        ASSERT_NE(media, nullptr);
        observer.reports.clear();
        SettingsImporter(All(), *into, mediaCol, rootUnspecified, &media->GetValue().GetListValue())
            .ImportSettings(content, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE, false);
        Dimension d;
        EXPECT_EQ(into->GetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), d), 1);
        EXPECT_EQ(d, Dimension(2.0, Dimension::UNITS_INCHES));
        if (into == &settings) {
            EXPECT_EQ(observer.Count(kParentSpecified), 0u);
        }
    }
}

TEST_F(CopyTest, IntersecterKeepsWhatAgreesAndRequiredFeatures)
{
    policies.required.insert(FEATURE_SHEET_COLLATE);
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"same"));
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
    settings.SetOptionValue(Key({FEATURE_SHEET_COLLATE}), Value(FEATURE_SHEET_COLLATE, u"collated"), true);
    source.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"same"));
    source.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    source.SetOptionValue(Key({FEATURE_SHEET_COLLATE}), Value(FEATURE_SHEET_COLLATE, u"uncollated"), true);
    observer.reports.clear();
    SettingsIntersecter(All(), &policies, settings, FeatureIdWithContext(), false, &settings.GetRootListOfAttributes())
        .IntersectSettings(&source.GetRootListOfAttributes(), AttributeTranslator::E_ACTION_MERGE);
    int32_t n = 0;
    CKString text;
    ValueId v;
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 2);        // missing there
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_SIDES}), v), 2);          // differs
    EXPECT_EQ(settings.GetStringValue(Key({FEATURE_JOB_NAME}), text), 1);    // agrees
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_SHEET_COLLATE}), v), 1);  // required
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_COPIES}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_SIDES}));
    EXPECT_FALSE(observer.Saw(kValueChanged, {FEATURE_JOB_NAME}));
    EXPECT_FALSE(observer.Saw(kValueChanged, {FEATURE_SHEET_COLLATE}));

    // Without another list every specified scalar but the required one goes.
    SettingsIntersecter(All(), &policies, settings, FeatureIdWithContext(), false, &settings.GetRootListOfAttributes())
        .IntersectSettings(nullptr, AttributeTranslator::E_ACTION_MERGE);
    EXPECT_EQ(settings.GetStringValue(Key({FEATURE_JOB_NAME}), text), 2);
    EXPECT_EQ(settings.GetOptionValue(Key({FEATURE_SHEET_COLLATE}), v), 1);
}
