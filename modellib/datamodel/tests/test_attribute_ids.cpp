// Identifiers: wildcards, order, checksums, text forms, debug names.

#include <gtest/gtest.h>

#include <set>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

const FeatureId kAny;
const FeatureId kSides(FEATURE_SIDES);

TEST(AttributeIds, FeatureWildcards)
{
    EXPECT_EQ(kAny.GetFeatureEnum(), 1);
    EXPECT_TRUE(kAny.IsWildcard());
    EXPECT_TRUE(kAny.ContainsWildcard());
    EXPECT_TRUE(kAny.IsEqualWithWildcards(kSides));
    EXPECT_TRUE(kSides.IsEqualWithWildcards(kAny));
    const FeatureId five(tagFeatureEnum(5));
    EXPECT_TRUE(five.IsEqualWithWildcardsOnlyOnRight(kAny));
    EXPECT_FALSE(kAny.IsEqualWithWildcardsOnlyOnRight(five));
    EXPECT_FALSE(kSides.IsEqualWithWildcards(ValueId(VALUE_ANY)));
}

TEST(AttributeIds, CapabilityWildcardsMatchPartByPart)
{
    const CapabilityId anyType(tagFeatureEnum(7), CAPTYPE_ANY);
    EXPECT_TRUE(anyType.ContainsWildcard());
    EXPECT_FALSE(anyType.IsWildcard());
    EXPECT_TRUE(CapabilityId().IsWildcard());
    EXPECT_TRUE(anyType.IsEqualWithWildcards(CapabilityId(tagFeatureEnum(7), CAPTYPE_SUPPORTED_VALUES)));
    EXPECT_FALSE(anyType.IsEqualWithWildcards(CapabilityId(tagFeatureEnum(8), CAPTYPE_SUPPORTED_VALUES)));
    EXPECT_TRUE(CapabilityId(tagFeatureEnum(7), CAPTYPE_SUPPORTED_VALUES).IsEqualWithWildcardsOnlyOnRight(anyType));
    EXPECT_FALSE(anyType.IsEqualWithWildcardsOnlyOnRight(CapabilityId(tagFeatureEnum(7), CAPTYPE_SUPPORTED_VALUES)));
}

TEST(AttributeIds, OrderAcrossAndWithinKinds)
{
    const FeatureId three(tagFeatureEnum(3));
    const ValueId one(tagValueEnum(1));
    EXPECT_TRUE(three.LessThan(one));
    EXPECT_FALSE(one.LessThan(three));
    const CapabilityId capability(tagFeatureEnum(1), CAPTYPE_ANY);
    const ListOfValuesItemId item(0);
    EXPECT_TRUE(FeatureId(tagFeatureEnum(3000)).LessThan(capability));
    EXPECT_TRUE(capability.LessThan(item));
    EXPECT_TRUE(item.LessThan(one));
    EXPECT_TRUE(CapabilityId(tagFeatureEnum(5), CAPTYPE_IS_SUPPORTED).LessThan(CapabilityId(tagFeatureEnum(6), CAPTYPE_ANY)));
    EXPECT_TRUE(CapabilityId(tagFeatureEnum(5), CAPTYPE_ANY).LessThan(CapabilityId(tagFeatureEnum(5), CAPTYPE_INT_RANGE)));
    AttributeIdPointerLessThanComparator less;
    EXPECT_TRUE(less(&three, &one));
}

TEST(AttributeIds, ChecksumValues)
{
    EXPECT_EQ(CapabilityId(tagFeatureEnum(3), CAPTYPE_SUPPORTED_FEATURES).GetValueForChecksum(), 24004u * 65536u + 3u);
    EXPECT_EQ(ListOfValuesItemId(5).GetValueForChecksum(), 5u * 4096u);
    EXPECT_EQ(kSides.GetValueForChecksum(), 46u);
    EXPECT_EQ(ValueId(tagValueEnum(6430)).GetValueForChecksum(), 6430u);
}

TEST(AttributeIds, TextForms)
{
    EXPECT_EQ(ValueId().GetAsCpssString(), CKString());
    EXPECT_EQ(ListOfValuesItemId(7).GetAsCpssString(), CKString(u"value"));
    EXPECT_EQ(kSides.GetAsCpssString(), CKString(u"sides"));
    EXPECT_EQ(ValueId(tagValueEnum(6430)).GetAsCpssString(), CKString(u"na-letter"));
    // The wildcard value first writes nothing, so no separator leads.
    EXPECT_EQ(ValueId::GetCpssDisplayStringForValueList({ValueId(), ValueId(tagValueEnum(6430))}), CKString(u"na-letter"));
    EXPECT_EQ(FeatureId::GetCpssDisplayStringForFeatureList({kSides, FeatureId(tagFeatureEnum(210))}),
              CKString(u"sides, media-col"));
    EXPECT_EQ(FeatureId::GetVectorOfFeaturesDumpDisplayString({kSides, kAny}), CKString(u"Feat=46 (0x2e), Feat=1 (0x1)"));
}

TEST(AttributeIds, CapabilityTypeTexts)
{
    struct Case {
        CapabilityTypeEnum type;
        const char16_t* debugName;
        const char16_t* text;
    };
    const Case cases[] = {
        {CAPTYPE_ANY, u"CAPTYPE_ANY", u"any"},
        {CAPTYPE_INT_RANGE, u"CAPTYPE_INT_RANGE", u"range"},
        {CAPTYPE_DIMENSION_RANGE, u"CAPTYPE_DIMENSION_RANGE", u"dimension-range"},
        {CAPTYPE_SUPPORTED_FEATURES, u"CAPTYPE_SUPPORTED_FEATURES", u"features"},
        {CAPTYPE_SUPPORTED_VALUES, u"CAPTYPE_SUPPORTED_VALUES", u"values"},
        {CAPTYPE_SUPPORTED_CHARS, u"CAPTYPE_SUPPORTED_CHARS", u"characters"},
        {CAPTYPE_REQUIRED_FEATURES, u"CAPTYPE_REQUIRED_FEATURES", u"required"},
        {CAPTYPE_USER_DEFINABLE, u"CAPTYPE_USER_DEFINABLE", u"user-definable"},
        {CAPTYPE_IS_SUPPORTED, u"CAPTYPE_IS_SUPPORTED", u"is-supported"},
        {CAPTYPE_LIST_OF_RANGES, u"CAPTYPE_LIST_OF_RANGES", u"list-of-ranges"},
        {CAPTYPE_FEATURE_STATE, u"CAPTYPE_FEATURE_STATE", nullptr},
        {CAPTYPE_OPTION_STATE, u"CAPTYPE_OPTION_STATE", nullptr},
        {CAPTYPE_UNSPECIFIED_STATE, u"CAPTYPE_UNSPECIFIED_STATE", nullptr},
        {CapabilityTypeEnum(24014), u"UNKNOWN!", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CapabilityId::GetCapTypeDebugDisplayString(c.type), CKString(c.debugName));
        EXPECT_EQ(CapabilityId::GetCapabilityTypeString(c.type), CKString(c.text ? c.text : u"UNKNOWN!"));
        if (c.text) {
            EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CKString(c.text)), c.type);
        }
    }
    EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CKString(u"Values")), CAPTYPE_SUPPORTED_FEATURES);
    EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CKString()), CAPTYPE_SUPPORTED_FEATURES);
}

TEST(AttributeIds, DebugNamesOfKindsAndProperties)
{
    EXPECT_EQ(AttributeId::GetDebugDisplayString(AttributeId::E_FEATURE_ID), CKString(u"Feature"));
    EXPECT_EQ(AttributeId::GetDebugDisplayString(AttributeId::E_CAPABILITY_ID), CKString(u"Capability"));
    EXPECT_EQ(ListOfValuesItemId().GetTypeDebugDisplayString(), CKString(u"ItemId"));
    EXPECT_EQ(ValueId().GetTypeDebugDisplayString(), CKString(u"ValueId"));
    EXPECT_EQ(AttributeId::GetDebugDisplayString(AttributeId::AttributeIdEnum(5)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForMode(DM_MODE_DOC_AND_DEVICE), CKString(u"DM_MODE_DOC_AND_DEVICE"));
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForKpifCapable(E_KPIF_PRINT_EXPORT_AND_IMPORT),
              CKString(u"E_KPIF_PRINT_EXPORT_AND_IMPORT"));
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForParentType(ParentTypeEnum(135)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForDefaultName(E_HAS_XXX_DEFAULT), CKString(u"E_HAS_XXX_DEFAULT"));
    EXPECT_EQ(AttributeValueKinds::GetDebugDisplayString(AttributeValueKinds::AVTE_DATETIME), CKString(u"AVTE_DATETIME"));
    EXPECT_EQ(AttributeValueKinds::GetDebugDisplayString(AttributeValueKinds::AttributeValueEnum(15)), CKString(u"UNKNOWN!"));
}

TEST(AttributeIds, DumpTexts)
{
    EXPECT_EQ(kSides.GetDumpDisplayString(false), CKString(u"Feat=46 (0x2e)"));
    EXPECT_EQ(kSides.GetDumpDisplayString(true), CKString(u"Feat='sides' 46 (0x2e)"));
    EXPECT_EQ(kAny.GetDumpDisplayString(true), CKString(u"Feat='any' 1 (0x1)"));
    EXPECT_EQ(FeatureId(FEATURE_JOB_LEVEL).GetDumpDisplayString(true), CKString(u"Feat='job-level' 2 (0x2)"));
    const CapabilityId capability(tagFeatureEnum(151), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(capability.GetDumpDisplayString(false),
              CKString(u"Cap=151 (0x97) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)"));
    EXPECT_EQ(capability.GetDumpDisplayString(true),
              CKString(u"Cap='adjust-bw-darkness-mode-supported' 151 (0x97) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)"));
    EXPECT_EQ(CapabilityId(FEATURE_SIDES, CAPTYPE_DIMENSION_RANGE).GetDumpDisplayString(true),
              CKString(u"Cap=Feat='sides' 46 (0x2e) & CAPTYPE_DIMENSION_RANGE (24003 / 0x5dc3)"));
    EXPECT_EQ(ValueId(tagValueEnum(6430)).GetDumpDisplayString(false), CKString(u"6430 (0x191e)"));
    EXPECT_EQ(ValueId(tagValueEnum(6430)).GetDumpDisplayString(true), CKString(u"'na-letter' 6430 (0x191e)"));
    EXPECT_EQ(ListOfValuesItemId(3).GetDumpDisplayString(false), CKString(u"ListOfValuesItemId 3"));
}

TEST(AttributeIds, SettingPropertiesComeFromTheEntry)
{
    EXPECT_EQ(kSides.GetSyntax(), AttributeValueKinds::AVTE_OPTION);
    EXPECT_EQ(kSides.GetUniqueSyntax(), AttributeValueKinds::AVTE_OPTION);
    EXPECT_TRUE(kSides.IsValidSyntax(AttributeValueKinds::AVTE_OPTION));
    EXPECT_EQ(kSides.GetCpssSyntax(), CpssSyntax(CpssSyntax::ECPSS_KEYWORD));
    EXPECT_TRUE(kSides.GetAttributeId().IsEqual(kSides));
    EXPECT_TRUE(kSides.AreDynamicallyGeneratedValuesAllowed());
    EXPECT_FALSE(kSides.IsDynamicallyGeneratedAttributeId());
    EXPECT_TRUE(FeatureId(tagFeatureEnum(2001)).IsDynamicallyGeneratedAttributeId());
    EXPECT_TRUE(ValueId(tagValueEnum(11035)).IsDynamicallyGeneratedAttributeId());
    EXPECT_FALSE(ValueId(tagValueEnum(11034)).IsDynamicallyGeneratedAttributeId());

    // media-col (210) is a parent feature with a context feature.
    const FeatureId mediaCol(tagFeatureEnum(210));
    EXPECT_TRUE(mediaCol.IsParentFeature());
    EXPECT_EQ(mediaCol.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature(), CKString(u"media-col-context"));
    auto context = mediaCol.TryToGetCorrespondingContextFeature();
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->IsCpssContextFeature());
    auto parent = context->TryToGetParentFeatureCorrespondingToThisContextFeature();
    ASSERT_TRUE(parent);
    EXPECT_EQ(*parent, mediaCol);
    EXPECT_FALSE(kSides.TryToGetCorrespondingContextFeature());

    // adjust-bw-darkness-mode (151) has a name for defaults.
    const FeatureId withDefault(tagFeatureEnum(151));
    EXPECT_EQ(withDefault.GetXxxDefaultFlagEnum(), E_HAS_XXX_DEFAULT);
    EXPECT_EQ(withDefault.GetUniqueNameForDefaults(), CKString(u"adjust-bw-darkness-mode-default"));
    EXPECT_EQ(FeatureId(CKString(u"adjust-bw-darkness-mode-default")), withDefault);
    const FeatureId withoutDefault(tagFeatureEnum(724));
    EXPECT_EQ(withoutDefault.GetXxxDefaultFlagEnum(), E_DOES_NOT_HAVE_XXX_DEFAULT);
    EXPECT_EQ(withoutDefault.GetUniqueNameForDefaults(), CKString(u"adjust-custom-color-col-context"));
}

TEST(AttributeIds, CopiesCompareAndClone)
{
    const FeatureId copy(kSides);
    EXPECT_EQ(copy, kSides);
    std::unique_ptr<AttributeId> clone = kSides.Clone();
    EXPECT_TRUE(clone->IsEqual(kSides));
    EXPECT_TRUE(*clone == kSides);   // kinds only
    EXPECT_TRUE(*clone == FeatureId(tagFeatureEnum(3)));
    EXPECT_FALSE(ValueId(tagValueEnum(5)) != ValueId(tagValueEnum(5)));
    EXPECT_TRUE(ValueId(tagValueEnum(5)) != ValueId(tagValueEnum(6)));

    SharedPtr<ListOfValuesItemId> specific(new ListOfValuesItemId(4));
    std::unique_ptr<AttributeId> resolved = ListOfValuesItemId(0).ResolveToSpecificAttributeId(specific);
    EXPECT_TRUE(resolved->IsEqual(ListOfValuesItemId(4)));
    EXPECT_FALSE(specific);
    SharedPtr<ListOfValuesItemId> kept(new ListOfValuesItemId(4));
    EXPECT_TRUE(kSides.ResolveToSpecificAttributeId(kept)->IsEqual(kSides));
    EXPECT_TRUE(kept);
}

// The members kept inside "media-col": exactly these numbers, across the
// whole public and private vocabulary range.
TEST(AttributeIds, MediaCollectionMembers)
{
    const std::set<int32_t> members = {163, 164, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182,
                                       183, 184, 185, 193, 238, 443, 444, 483, 578, 711, 732};
    for (int32_t number = 0; number <= kLastGeneratedPrivateFeatureEnum + 1; ++number) {
        const auto feature = static_cast<tagFeatureEnum>(number);
        const bool member = members.count(number) == 1;
        EXPECT_EQ(FeatureId::IsMediaCollectionMember(feature), member) << number;
        EXPECT_EQ(ListOfFeaturesRef::IsMediaCollectionMember(FeatureId(feature)), member) << number;
    }
    EXPECT_FALSE(FeatureId::IsMediaCollectionMember(FEATURE_MEDIA_COL));
}

TEST(CpssSyntax, ColumnsOfTheTable)
{
    struct Case {
        int32_t code;
        const char16_t* debugName;
        const char16_t* text;
        int32_t leaf;
        int32_t setOf;
        bool space;
    };
    const Case cases[] = {
        {401, u"ECPSS_INTEGER", u"integer", 401, 418, false},
        {402, u"ECPSS_BOOLEAN", u"boolean", 402, 419, false},
        {405, u"ECPSS_TEXT", u"text", 405, 423, true},
        {406, u"ECPSS_NAME", u"name", 406, 421, true},
        {413, u"ECPSS_DIMENSION", u"integer", 413, 429, false},
        {414, u"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger", 414, 430, false},
        {415, u"ECPSS_KEYWORD_OR_NAME", u"", 415, 431, false},
        {417, u"ECPSS_1SETOF", u"1setOf", 417, 419, false},
        {421, u"ECPSS_1SETOF_NAME", u"", 406, 419, true},
        {431, u"ECPSS_1SETOF_KEYWORD_OR_NAME", u"", 415, 419, false},
        {432, u"ECPSS_1SETOF_COLLECTION", u"", 416, 419, false},
        {433, u"UNKNOWN!", u"", 403, 419, false},
        {7, u"UNKNOWN!", u"", 403, 419, false},
    };
    for (const Case& c : cases) {
        const CpssSyntax syntax(static_cast<CpssSyntax::CpssSyntaxEnum>(c.code));
        EXPECT_EQ(syntax.GetDumpDisplayString(false), CKString(c.debugName)) << c.code;
        EXPECT_EQ(syntax.GetSyntaxString(), CKString(c.text)) << c.code;
        EXPECT_EQ(syntax.GetLeafSyntax().GetSyntax(), c.leaf) << c.code;
        EXPECT_EQ(syntax.Get1setOfSyntax().GetSyntax(), c.setOf) << c.code;
        EXPECT_EQ(syntax.RequiresCpssSpacePreserve(), c.space) << c.code;
    }
    EXPECT_EQ(CpssSyntax(CKString(u"integer")).GetSyntax(), CpssSyntax::ECPSS_INTEGER);
    EXPECT_EQ(CpssSyntax(CKString(u"Integer")).GetSyntax(), CpssSyntax::ECPSS_UNKNOWN_SYNTAX);
    EXPECT_EQ(CpssSyntax(CKString(u" integer")).GetSyntax(), CpssSyntax::ECPSS_UNKNOWN_SYNTAX);
    EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(true).GetSyntax(), CpssSyntax::ECPSS_NAME);
    EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(false).GetSyntax(), CpssSyntax::ECPSS_KEYWORD);
}

} // namespace
