// The vocabulary facts that the rule sets, the constraint engine and the
// feature handles build on, read through the identifiers and this thread's
// dictionaries: numbers and names, list features, repeated value names,
// properties, and the context paths made from them.

#include <gtest/gtest.h>

#include <algorithm>

#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Takes each pair both ways, from number to name and from name back to an equal id, so a row that
// is renamed or renumbered fails here.
TEST(VocabularyServices, FeatureNumbersAndNames)
{
    const struct {
        int32_t number;
        const char16_t* name;
    } cases[] = {
        {2, u"kdrv-job"}, {46, u"sides"}, {139, u"output-bin"}, {144, u"finishings"},
        {147, u"job-offset"}, {175, u"media-type"}, {193, u"input-tray"}, {210, u"media-col"},
        {125, u"undefined-source-rgb-text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const FeatureId byNumber{tagFeatureEnum(c.number)};
        EXPECT_EQ(byNumber.GetUniqueName(), CKString(c.name));
        EXPECT_EQ(FeatureId(CKString(c.name)), byNumber);
        EXPECT_TRUE(FeatureId::DoesFeatureIdExist(CKString(c.name)));
        EXPECT_TRUE(FeatureId::DoesFeatureIdExist(tagFeatureEnum(c.number)));
    }
    // FEATURE_ANY has no entry of its own, although an id made from it can stand in a context path
    // as the wildcard.
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(FEATURE_ANY));
    EXPECT_EQ(FeatureId(tagFeatureEnum(125)).GetRequiredPolicyEnum(), E_REQUIRED_MAYBE);
    // The numbers themselves are pinned, so an enumerator inserted before these three, which would
    // shift them, does not go unnoticed.
    EXPECT_EQ(int32_t(E_REQUIRED_ALWAYS), 21);
    EXPECT_EQ(int32_t(E_REQUIRED_NEVER), 22);
    EXPECT_EQ(int32_t(E_REQUIRED_MAYBE), 23);
    // The generated vocabulary ends at 2417 and 11034.
    EXPECT_TRUE(FeatureId::DoesFeatureIdExist(tagFeatureEnum(2417)));
    // Asks the calling thread's dictionary, so a value added there under the number 11035 would
    // make this fail.
    EXPECT_FALSE(ValueId::DoesValueIdExist(tagValueEnum(11035)));
    EXPECT_TRUE(ValueId::DoesValueIdExist(tagValueEnum(11034)));
}

TEST(VocabularyServices, ListFeaturesAndTheirSyntaxes)
{
    // List features answer 11 as their unique syntax and the kind of their
    // items as their syntax; items registered under the name "value".
    for (tagFeatureEnum list : {FEATURE_FINISHINGS, FEATURE_JOB_OFFSET}) {
        const FeatureId feature(list);
        SCOPED_TRACE(feature.GetUniqueName().ToUtf8());
        EXPECT_EQ(feature.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
        // The kind of item differs between the two lists, so the check is just that the list kind
        // itself does not come back here.
        EXPECT_NE(feature.GetSyntax(), AttributeValue::AVTE_LISTOFVALUES);
        EXPECT_EQ(feature.GetFeatureLeafName(), CKString(u"value"));
    }
    // A feature that is not a list answers the same kind to both questions.
    EXPECT_EQ(FeatureId(FEATURE_SIDES).GetUniqueSyntax(), AttributeValue::AVTE_OPTION);
    EXPECT_EQ(FeatureId(FEATURE_SIDES).GetSyntax(), AttributeValue::AVTE_OPTION);
    // media-col: a managed context parent with its "-context" companion.
    const FeatureId mediaCol(FEATURE_MEDIA_COL);
    EXPECT_TRUE(mediaCol.IsParentFeature());
    EXPECT_TRUE(mediaCol.IsContextParentFeature());
    EXPECT_FALSE(mediaCol.IsCpssContextFeature());
    // The result is null for a feature without a companion, as for sides below, so it is checked
    // with a fatal assertion before it is used. From the companion the way back has to end at
    // media-col again.
    const std::unique_ptr<FeatureId> context = mediaCol.TryToGetCorrespondingContextFeature();
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->IsCpssContextFeature());
    EXPECT_EQ(context->GetParentTypeEnum(), E_CPSS_XXX_CONTEXT_PARENT);
    const std::unique_ptr<FeatureId> back = context->TryToGetParentFeatureCorrespondingToThisContextFeature();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, mediaCol);
    EXPECT_FALSE(FeatureId(FEATURE_SIDES).TryToGetCorrespondingContextFeature());
}

TEST(VocabularyServices, ValuesAreFoundAmongTheirFeaturesValues)
{
    // Named values of output-bin; a name that two features own under two
    // numbers gives each feature its own value.
    EXPECT_EQ(ValueId(FeatureId(FEATURE_OUTPUT_BIN), CKString(u"top")).GetValueEnum(), 6381);
    EXPECT_EQ(ValueId(FeatureId(FEATURE_OUTPUT_BIN), CKString(u"stacker")).GetValueEnum(), 6386);
    // A value is found by its feature and name together, so the same "use-ready" leads to two
    // different numbers.
    const ValueId mediaReady(FeatureId(FEATURE_MEDIA_TYPE), CKString(u"use-ready"));
    const ValueId trayReady(FeatureId(FEATURE_INPUT_TRAY), CKString(u"use-ready"));
    EXPECT_NE(mediaReady.GetValueEnum(), trayReady.GetValueEnum());
    EXPECT_TRUE(mediaReady.IsAssociatedWithThisFeature(FeatureId(FEATURE_MEDIA_TYPE)));
    EXPECT_TRUE(trayReady.IsAssociatedWithThisFeature(FeatureId(FEATURE_INPUT_TRAY)));
    EXPECT_EQ(ValueId(tagValueEnum(6732)).GetValueName(), CKString(u"Mixed_Sizes"));
    // VALUE_ANY does have an entry with a name, unlike FEATURE_ANY.
    EXPECT_EQ(ValueId(VALUE_ANY).GetValueName(), CKString(u"unspecified"));
    EXPECT_EQ(ValueId(tagValueEnum(6381)).GetValueForChecksum(), 6381u);
    // "top" is a value of output-bin, but a name counts under its owners alone, so for sides it is
    // unknown.
    EXPECT_FALSE(ValueId::DoesValueIdExist(FeatureId(FEATURE_SIDES), CKString(u"top")));
    EXPECT_THROW(ValueId(FeatureId(FEATURE_SIDES), CKString(u"top")), ExceptionUnknownKeyRequest);
}

TEST(VocabularyServices, ContextPathsOfRules)
{
    // The job level adds no step: built from feature 2 is the empty path.
    EXPECT_EQ(FeatureIdWithContext(FeatureId(FEATURE_KDRV_JOB)), FeatureIdWithContext());
    // The empty path still answers with the job feature, so callers get a feature id even when no
    // step was pushed.
    EXPECT_EQ(FeatureIdWithContext().GetFeatureId().GetFeatureEnum(), FEATURE_KDRV_JOB);
    FeatureIdWithContext built{FeatureId(FEATURE_KDRV_JOB)};
    // PushFeature can be chained and adds at the inner end. The job feature the path started from
    // is not counted, which leaves two entries.
    built.PushFeature(FeatureId(FEATURE_MEDIA_COL)).PushFeature(FeatureId(FEATURE_INPUT_TRAY));
    EXPECT_EQ(built.GetNumberOfEntries(), 2u);
    EXPECT_EQ(built.GetFeatureId(), FeatureId(FEATURE_INPUT_TRAY));
    // The context is the path without its last step, so media-col/input-tray gives media-col.
    EXPECT_EQ(*built.GetContext(), FeatureIdWithContext(FeatureId(FEATURE_MEDIA_COL)));

    // 262 in the context of 926; the context is 926 alone.
    FeatureIdWithContext path{FeatureId(tagFeatureEnum(926))};
    path.PushFeature(FeatureId(tagFeatureEnum(262)));
    EXPECT_EQ(path.GetFeatureId().GetFeatureEnum(), 262);
    EXPECT_EQ(*path.GetContext(), FeatureIdWithContext(FeatureId(tagFeatureEnum(926))));
    EXPECT_TRUE(path.Contains(FeatureId(tagFeatureEnum(926))));
    // The job feature was not pushed, yet each path counts as lying within it.
    EXPECT_TRUE(path.Contains(FeatureId(FEATURE_KDRV_JOB)));
    EXPECT_FALSE(path.Contains(FeatureId(FEATURE_SIDES)));

    // A wildcard path matches other features in the wildcard's place only.
    FeatureIdWithContext wildcard{FeatureId(FEATURE_ANY)};
    wildcard.PushFeature(FeatureId(FEATURE_INPUT_TRAY));
    EXPECT_TRUE(wildcard.ContainsWildcards());
    // The wildcard stands against media-col and the last steps are equal, so the paths match here.
    // IsEqual compares the wildcard as a feature of its own and says no.
    EXPECT_TRUE(wildcard.IsEqualWithWildcards(built));
    EXPECT_FALSE(wildcard.IsEqual(built));
    EXPECT_FALSE(path.ContainsWildcards());
    // With no wildcard on either side, 926 and 262 would have to equal media-col and input-tray
    // step by step.
    EXPECT_FALSE(path.IsEqualWithWildcards(built));

    // The text form of the same path.
    FeatureIdWithContext parsed;
    // The path comes back through the second argument and the result tells whether the text could
    // be read. Steps are written from the outside in with a slash between them, without the job
    // level.
    ASSERT_TRUE(AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(CKString(u"media-col/input-tray"),
                                                                                        parsed));
    EXPECT_EQ(parsed, built);
}

TEST(VocabularyServices, CapabilityLookUps)
{
    const CapabilityId sidesValues(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES);
    EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(FeatureId(FEATURE_SIDES), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(CKString(u"sides-supported")));
    EXPECT_EQ(CapabilityId(CKString(u"sides-supported")), sidesValues);
    // As with list features, the unique syntax says list and the syntax gives the kind of one
    // item.
    EXPECT_EQ(sidesValues.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
    EXPECT_EQ(sidesValues.GetSyntax(), AttributeValue::AVTE_OPTION);
    const std::vector<CapabilityTypeEnum> types = CapabilityId::GetCapabilityTypes(FeatureId(FEATURE_SIDES));
    EXPECT_NE(std::find(types.begin(), types.end(), CAPTYPE_SUPPORTED_VALUES), types.end());
    EXPECT_FALSE(CapabilityId::DoesCapabilityIdExist(FeatureId(FEATURE_SIDES), CAPTYPE_DIMENSION_RANGE));
    // Two calls for the same pair return the same object, not equal copies.
    EXPECT_EQ(&CapabilityId::GetConstantCapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES),
              &CapabilityId::GetConstantCapabilityId(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES));
    // The order goes by feature number first and then by type, with CAPTYPE_ANY before the
    // supported values. The values capability of 46 thus lies between 46 with CAPTYPE_ANY and 47
    // with CAPTYPE_ANY, which can serve as bounds for one feature in a sorted container.
    EXPECT_TRUE(CapabilityId(FEATURE_SIDES, CAPTYPE_ANY) < sidesValues);
    EXPECT_TRUE(sidesValues < CapabilityId(tagFeatureEnum(47), CAPTYPE_ANY));
}

} // namespace
