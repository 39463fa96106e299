// Features, values and capabilities made at run time.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DynamicAttributeRegistry.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using AV = AttributeValueKinds;

// Access to the private number generators.
class FeatureIdTestAccess {
public:
    // A false argument draws from the public counter until that range is used up and then from the
    // private one; a true argument goes straight to the private counter.
    static tagFeatureEnum Generate(bool bPrivate) { return FeatureId::GenerateUniqueFeatureEnum(bPrivate); }
};

namespace {

// A name no other test uses.
CKString UniqueName(const char16_t* stem)
{
    // One counter serves every stem, so two calls with the same stem still give different names.
    // fetch_add returns the old value, so the first name ends in 0. The dictionaries outlive a
    // single test, and a repeated name would be refused as a duplicate.
    static std::atomic<int> s_counter{0};
    CKString name;
    name.Format(u"test-%s-%ld", stem, s_counter.fetch_add(1));
    return name;
}

// Fixes the flags most tests do not care about and leaves the rest as defaults. FEATURE_ANY asks
// for a generated number, while another number is taken as a request and refused if it is in use.
// ECPSS_UNKNOWN_SYNTAX leaves the CPSS syntax to be derived from the attribute syntax.
FeatureId MakeFeature(const CKString& name, AV::AttributeValueEnum syntax,
                      ParentTypeEnum parentType = E_NOT_A_PARENT, const FeatureIdList& sameValues = FeatureIdList(),
                      tagFeatureEnum requested = FEATURE_ANY,
                      CpssSyntax cpss = CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX),
                      CpssDefinedFlagEnum defined = E_IS_CPSS_DEFINED)
{
    return FeatureId::CreateNewFeature(name, syntax, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, defined, E_REQUIRED_NEVER,
                                       E_IMMUTABLE_MAYBE, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
                                       E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
                                       E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
                                       E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY,
                                       parentType, E_DOES_NOT_HAVE_XXX_DEFAULT, sameValues, cpss, requested, nullptr);
}

// The result is a set, so a comparison does not depend on the order of the entries. A feature
// without values gives an empty set and its entries are not asked for.
std::set<CKString> ValueNamesOf(const FeatureId& feature)
{
    std::set<CKString> names;
    ValueDictionary& dictionary = ValueId::GetValueDictionaryInstance();
    if (!dictionary.HasValuesForFeature(feature.GetFeatureEnum()))
        return names;
    for (const ValueDictionaryEntry* entry : dictionary.GetEntriesForFeature(feature.GetFeatureEnum()))
        names.insert(entry->GetName());
    return names;
}

TEST(DynamicFeatures, PublicNumbersThenPrivateOnes)
{
    // The counters are static and shared by every feature made in this process, so both are saved
    // here and put back at the end. The checks in between are EXPECT, not ASSERT, so a failed one
    // does not skip the restore.
    const int32_t savedPublic = FeatureId::m_sfeNextAvailableFeatureEnum.load();
    const int32_t savedPrivate = FeatureId::m_sfeNextAvailablePrivateFeatureEnum.load();
    FeatureId::m_sfeNextAvailableFeatureEnum = 1052;
    FeatureId::m_sfeNextAvailablePrivateFeatureEnum = 2418;
    EXPECT_EQ(FeatureIdTestAccess::Generate(false), 1052);
    // 946 calls use up 1053 to 1998. With the first call, which gave 1052, that makes 947 numbers,
    // so the next one is 1999, the last public number.
    for (int i = 2; i < 948; ++i)
        FeatureIdTestAccess::Generate(false);
    EXPECT_EQ(FeatureIdTestAccess::Generate(false), 1999);     // the 948th
    EXPECT_EQ(FeatureIdTestAccess::Generate(false), 2418);     // the 949th: the first private number
    EXPECT_EQ(FeatureIdTestAccess::Generate(false), 2419);
    // Numbers that spill over from the public range and numbers asked for as private come from the
    // same counter, so 2420 follows 2418 and 2419 without a gap or a repeat.
    EXPECT_EQ(FeatureIdTestAccess::Generate(true), 2420);
    // The numbers handed out here were never given to a feature.
    FeatureId::m_sfeNextAvailableFeatureEnum = savedPublic;
    FeatureId::m_sfeNextAvailablePrivateFeatureEnum = savedPrivate;
}

TEST(DynamicFeatures, NewFeatureEntersTheDictionaryWithItsProperties)
{
    const CKString name = UniqueName(u"option");
    const CKString display(u"Shown");
    // Calls CreateNewFeature directly because MakeFeature fixes these flags. Nearly all of them
    // differ here from what MakeFeature passes, so a property that was dropped or swapped on its
    // way into the dictionary shows up below.
    const FeatureId made = FeatureId::CreateNewFeature(
        name, AV::AVTE_OPTION, DM_MODE_DEVICE, E_CAPSOURCE_DEVICE, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE,
        E_IMMUTABLE_NEVER, E_IS_STATUS, E_KPIF_PRINT_ONLY, E_IS_CODE_DRIVEN, E_DEVMODE_SAVE_ONLY,
        E_SAVED_SETTINGS_LOAD_ONLY, E_DEFAULT_SETTINGS_SAVE_ONLY, E_DRIVER_DEFAULTS_FULL_PARTICIPATION,
        E_STOCK_LIST_ANY, E_CAPABILITIES_FULLY_VALIDATED, E_IS_STATE_ONLY, E_NOT_A_PARENT,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), FEATURE_ANY,
        &display);
    EXPECT_TRUE(made.IsDynamicallyGeneratedAttributeId());
    // A lookup by name must lead back to the same feature, which shows that the name index was
    // extended along with the entry.
    EXPECT_EQ(FeatureId(name), made);
    EXPECT_EQ(made.GetDisplayString(), display);
    EXPECT_EQ(made.GetMode(), DM_MODE_DEVICE);
    EXPECT_EQ(made.GetKpifParticipationEnum(), E_KPIF_PRINT_ONLY);
    EXPECT_EQ(made.GetStockListParticipateEnum(), E_STOCK_LIST_ANY);
    EXPECT_EQ(made.GetStateOnlyFlagEnum(), E_IS_STATE_ONLY);
    EXPECT_EQ(made.GetCpssSyntax(), CpssSyntax(CpssSyntax::ECPSS_KEYWORD));  // from the option syntax
}

TEST(DynamicFeatures, ExistingNameIsRefusedBeforeAnythingChanges)
{
    // The counter is read before the refused calls. If a number were drawn before the name was
    // checked, the counter would have moved by the time it is compared again.
    const int32_t before = FeatureId::m_sfeNextAvailableFeatureEnum.load();
    const size_t entries = FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries();
    EXPECT_THROW(MakeFeature(CKString(u"sides"), AV::AVTE_OPTION), ExceptionDuplicateDictionaryIndexEntry);
    // Here the name is new and the requested number is the one taken, since FEATURE_SIDES already
    // belongs to a feature. A clash of names and a clash of numbers raise the same exception.
    EXPECT_THROW(MakeFeature(UniqueName(u"taken-number"), AV::AVTE_OPTION, E_NOT_A_PARENT, FeatureIdList(), FEATURE_SIDES),
                 ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(FeatureId::m_sfeNextAvailableFeatureEnum.load(), before);
    EXPECT_EQ(FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries(), entries);
}

TEST(DynamicFeatures, ParentFeatureGetsAContextFeature)
{
    // One row per parent type. contextFlag is read just for rows with contextMade set, because the
    // loop moves on before that check for the others.
    struct Case {
        const char16_t* stem;
        ParentTypeEnum parentType;
        bool contextMade;
        CpssDefinedFlagEnum contextFlag;
    };
    // MakeFeature marks all four parents E_IS_CPSS_DEFINED, yet the managed row expects
    // E_NOT_CPSS_DEFINED on its context feature. The flag is therefore not simply copied from the
    // parent.
    const Case cases[] = {
        {u"col", E_UNMANAGED_CONTEXT_PARENT, true, E_IS_CPSS_DEFINED},
        {u"kdrv-col", E_MANAGED_CONTEXT_PARENT, true, E_NOT_CPSS_DEFINED},
        {u"ctx", E_CPSS_XXX_CONTEXT_PARENT, false, E_IS_CPSS_DEFINED},
        {u"plain", E_NOT_A_PARENT, false, E_IS_CPSS_DEFINED},
    };
    for (const Case& c : cases) {
        const CKString name = UniqueName(c.stem);
        // Taken inside the loop because each pass adds entries of its own: two for a parent with a
        // context feature, one otherwise.
        const size_t before = FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries();
        const FeatureId parent = MakeFeature(name, AV::AVTE_LISTOFATTRIBUTES, c.parentType);
        const CKString contextName = name + u"-context";
        EXPECT_EQ(FeatureId::DoesFeatureIdExist(contextName), c.contextMade) << name.ToUtf8();
        EXPECT_EQ(FeatureId::GetFeatureDictionaryInstance().GetNumberOfEntries(), before + (c.contextMade ? 2 : 1));
        if (!c.contextMade)
            continue;
        const FeatureId context(contextName);
        EXPECT_EQ(context.GetSyntax(), AV::AVTE_LISTOFATTRIBUTES);
        // The context feature gets the parent type of the third row, which makes no further
        // context feature. Creation therefore stops after one level and does not go on to a name
        // ending in "-context-context".
        EXPECT_EQ(context.GetParentTypeEnum(), E_CPSS_XXX_CONTEXT_PARENT);
        EXPECT_EQ(context.GetCpssDefinedFlagEnum(), c.contextFlag);
        EXPECT_EQ(context.GetCpssSyntax(), CpssSyntax(CpssSyntax::ECPSS_COLLECTION));
        // The participation depends on the parent's number. One below 2000, in the public range
        // that ends at 1999, gives save and load; a private one gives none. Which branch applies
        // here depends on how many numbers were used before, so both are allowed for.
        EXPECT_EQ(context.GetDefaultSettingsParticipationEnum(), parent.GetFeatureEnum() < 2000
                                                                     ? E_DEFAULT_SETTINGS_SAVE_AND_LOAD
                                                                     : E_DEFAULT_SETTINGS_NO_PARTICIPATION);
        // The two features must find each other in both directions, from parent to context and
        // back.
        EXPECT_EQ(*parent.TryToGetCorrespondingContextFeature(), context);
        EXPECT_EQ(*context.TryToGetParentFeatureCorrespondingToThisContextFeature(), parent);
    }
}

// The registry's numbering rules, with requested numbers only (no generated
// number is used up). A feature number serves one name; a value number serves
// one name under any number of features.
TEST(DynamicRegistry, RequestedNumbersFollowTheSameNameRule)
{
    using R = DynamicAttributeRegistry;
    const CKString a = UniqueName(u"reg-a");
    const CKString b = UniqueName(u"reg-b");
    // These two numbers must be free when the test starts: a number recorded for another name
    // would make the very first request throw.
    const auto f1 = static_cast<tagFeatureEnum>(900001);
    const auto f2 = static_cast<tagFeatureEnum>(900002);
    EXPECT_EQ(R::NumberFeature(a, f1, false), f1);
    EXPECT_EQ(R::NumberFeature(a, f1, false), f1);          // its own number again
    EXPECT_EQ(R::NumberFeature(a, FEATURE_ANY, false), f1);  // the recorded number
    // A name keeps the number it got first, so f2 is refused for it although f2 itself is free.
    EXPECT_THROW(R::NumberFeature(a, f2, false), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_THROW(R::NumberFeature(b, f1, false), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(R::FindFeatureNumber(a), f1);
    // The refused request for b left nothing behind, and 0 is the answer for a name without a
    // number.
    EXPECT_EQ(R::FindFeatureNumber(b), 0);

    // The same 900001 was given to a feature above. Features and values are numbered separately,
    // so it is still free as a value number.
    const auto v1 = static_cast<tagValueEnum>(900001);
    const auto v2 = static_cast<tagValueEnum>(900002);
    EXPECT_EQ(R::NumberValue(f1, a, v1), v1);
    EXPECT_EQ(R::NumberValue(f1, a, VALUE_ANY), v1);
    EXPECT_THROW(R::NumberValue(f1, a, v2), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(R::NumberValue(f2, a, v1), v1);  // the same name under another feature
    // The pair of f2 and b has no number yet, but v1 already stands for the name a. A value number
    // is tied to its name across features, not to one feature.
    EXPECT_THROW(R::NumberValue(f2, b, v1), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(R::FindValueNumber(f2, a), v1);
    EXPECT_EQ(R::FindValueNumber(f2, b), 0);
    // The earlier refusal does not block b: it can still be numbered, here under f1, once the
    // requested number is unused.
    EXPECT_EQ(R::NumberValue(f1, b, static_cast<tagValueEnum>(900003)), 900003);  // a free number
}

TEST(DynamicValues, MadeForOptionFeaturesOnly)
{
    const FeatureId integerFeature(tagFeatureEnum(43));  // copies
    // A string is turned into a new value for option features. For a feature of another syntax the
    // request throws, and no value is made.
    EXPECT_THROW(ValueId::GetValueIdForStringValue(integerFeature, CKString(u"many")), ExceptionUnknownKeyRequest);

    const FeatureId option = MakeFeature(UniqueName(u"paper"), AV::AVTE_OPTION);
    const ValueId made = ValueId::GetValueIdForStringValue(option, CKString(u"thick"));
    // A lower bound and not an exact number, because values made earlier in the same process have
    // already moved the counter on.
    EXPECT_GE(made.GetValueEnum(), 11035);
    EXPECT_TRUE(made.IsDynamicallyGeneratedAttributeId());
    // The second request finds the value made by the first, so asking twice does not create a
    // duplicate.
    EXPECT_EQ(ValueId::GetValueIdForStringValue(option, CKString(u"thick")), made);
    EXPECT_EQ(made.GetValueName(), CKString(u"thick"));
    EXPECT_EQ(made.GetSyntax(), AV::AVTE_OPTION);
    EXPECT_TRUE(made.IsAssociatedWithThisFeature(option));
    // Passing a display string for an existing value returns that same value and updates its text.
    // The handle taken earlier shows the new text as well.
    EXPECT_EQ(ValueId::GetValueIdForStringValue(option, CKString(u"thick"), CKString(u"Thick paper")), made);
    EXPECT_EQ(made.GetDisplayString(), CKString(u"Thick paper"));

    // The name is new for this feature, but the number already stands for "thick".
    EXPECT_THROW(ValueId::CreateNewValue(option, CKString(u"other"), made.GetValueEnum()),
                 ExceptionDuplicateDictionaryIndexEntry);
    // CreateNewValue insists on making something new: a name the feature already has is an error,
    // where GetValueIdForStringValue would return the existing value.
    EXPECT_THROW(ValueId::CreateNewValue(option, CKString(u"thick"), VALUE_ANY), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_THROW(ValueId::CreateNewValue(FeatureId(FEATURE_SIDES), CKString(u"x"), tagValueEnum(6430)),
                 ExceptionDuplicateDictionaryIndexEntry);
}

TEST(DynamicValues, SharingGivesBothFeaturesTheUnion)
{
    const FeatureId first = MakeFeature(UniqueName(u"first"), AV::AVTE_OPTION);
    const FeatureId second = MakeFeature(UniqueName(u"second"), AV::AVTE_OPTION);
    ValueId::CreateNewValue(first, CKString(u"a"), VALUE_ANY);
    ValueId::CreateNewValue(first, CKString(u"b"), VALUE_ANY);
    // The two sets have no name in common, {a, b} and {c}, so the union can appear on both sides
    // just if values travel in both directions.
    ValueId::CreateNewValue(second, CKString(u"c"), VALUE_ANY);
    ValueId::ShareValuesBetweenTheseFeatures(first, second);
    const std::set<CKString> all = {CKString(u"a"), CKString(u"b"), CKString(u"c")};
    EXPECT_EQ(ValueNamesOf(first), all);
    EXPECT_EQ(ValueNamesOf(second), all);
    // Sharing a second time must add no index nodes. The names alone would not show it, because
    // ValueNamesOf folds duplicates together.
    const size_t nodes = ValueId::GetValueDictionaryInstance().GetValueFeatureEnumIndex().GetNumberOfIndexedEntries();
    ValueId::ShareValuesBetweenTheseFeatures(first, second);
    EXPECT_EQ(ValueId::GetValueDictionaryInstance().GetValueFeatureEnumIndex().GetNumberOfIndexedEntries(), nodes);
    EXPECT_EQ(ValueId(second, CKString(u"a")), ValueId(first, CKString(u"a")));
}

TEST(DynamicValues, FeatureMadeWithSameValuesOffersThem)
{
    const FeatureId first = MakeFeature(UniqueName(u"source"), AV::AVTE_OPTION);
    ValueId::CreateNewValue(first, CKString(u"red"), VALUE_ANY);
    const FeatureId second = MakeFeature(UniqueName(u"follower"), AV::AVTE_OPTION, E_NOT_A_PARENT, FeatureIdList(first));
    EXPECT_TRUE(second.GetFeaturesWithSameValues().IsFeatureInList(first));
    // The link is symmetrical: the older feature lists the follower too, although just the
    // follower's creation named the other one.
    EXPECT_TRUE(first.GetFeaturesWithSameValues().IsFeatureInList(second));
    EXPECT_EQ(ValueNamesOf(second), std::set<CKString>{CKString(u"red")});
    // A value made later for the follower is offered by both.
    const ValueId blue = ValueId::CreateNewValue(second, CKString(u"blue"), VALUE_ANY);
    EXPECT_TRUE(blue.IsAssociatedWithThisFeature(first));
}

TEST(DynamicCapabilities, StandardCapabilitiesOfNewFeatures)
{
    CapabilityDictionary& dictionary = CapabilityId::GetCapabilityDictionaryInstance();
    // Name index first, so that it must follow the additions.
    dictionary.GetCapabilityNameIndex();

    const CKString optionName = UniqueName(u"tray");
    const FeatureId option = MakeFeature(optionName, AV::AVTE_OPTION);
    CapabilityId::EnsureCapabilityIdsExistForFeature(option);
    // An option feature gets exactly one standard capability, its list of supported values.
    EXPECT_EQ(CapabilityId::GetCapabilityTypes(option), std::vector<CapabilityTypeEnum>{CAPTYPE_SUPPORTED_VALUES});
    const CapabilityId values(option.GetFeatureEnum(), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(values.GetUniqueName(), optionName + u"-supported");
    EXPECT_EQ(values.GetCapabilityDictionaryEntry().GetName(), CKString(u"value"));
    // The capability's value is a list, and its nested attribute is addressed as item 0 of that
    // list.
    EXPECT_TRUE(values.GetNestedAttributeId().GetAttributeId().IsEqual(ListOfValuesItemId(0)));
    EXPECT_EQ(values.GetCpssSyntax(), CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD));
    // A lookup by unique name goes through the name index that was built before this entry
    // existed, so it succeeds just if the index was extended with it.
    EXPECT_EQ(CapabilityId(optionName + u"-supported"), values);

    const CKString stringName = UniqueName(u"label");
    const FeatureId text = MakeFeature(stringName, AV::AVTE_STRING, E_NOT_A_PARENT, FeatureIdList(), FEATURE_ANY,
                                       CpssSyntax(CpssSyntax::ECPSS_TEXT), E_NOT_CPSS_DEFINED);
    // A string feature gets two capabilities, one for the characters and one for the integer
    // range. The count would give away a third one of a type not asked about below.
    const size_t before = dictionary.GetNumberOfEntries();
    CapabilityId::EnsureCapabilityIdsExistForFeature(text);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), before + 2);
    EXPECT_FALSE(CapabilityId::DoesCapabilityIdExist(text, CAPTYPE_IS_SUPPORTED));
    EXPECT_EQ(CapabilityId(text.GetFeatureEnum(), CAPTYPE_SUPPORTED_CHARS).GetUniqueName(),
              stringName + u"-characters-supported");
    // The integer range takes the plain "-supported" suffix, the same one the option's value list
    // uses, while the character set has a longer suffix that keeps the two names apart.
    EXPECT_EQ(CapabilityId(text.GetFeatureEnum(), CAPTYPE_INT_RANGE).GetUniqueName(), stringName + u"-supported");
    CapabilityId::EnsureCapabilityIdsExistForFeature(text);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), before + 2);

    // A feature whose own name ends in "-supported" gets no capabilities, although its syntax is
    // option like the first one. Otherwise names ending in "-supported-supported" would appear.
    const FeatureId supported = MakeFeature(UniqueName(u"x") + u"-supported", AV::AVTE_OPTION);
    CapabilityId::EnsureCapabilityIdsExistForFeature(supported);
    EXPECT_TRUE(CapabilityId::GetCapabilityTypes(supported).empty());
}

TEST(DynamicCapabilities, DumpLineOfAMissingCapability)
{
    const CKString name = UniqueName(u"dump");
    const FeatureId feature = MakeFeature(name, AV::AVTE_INTEGER);
    std::vector<CKString> lines;
    // With a vector passed in, a missing capability is written out as one line of text and not
    // added to the dictionary, as the last check of this test confirms.
    CapabilityId::GetCapabilityDictionaryInstance().EnsureCapabilityIdExists(
        feature, CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CpssSyntax(CpssSyntax::ECPSS_RANGE), false,
        E_IS_CPSS_DEFINED, false, &lines);
    ASSERT_EQ(lines.size(), 1u);
    // The quoted name with its comma is padded to 46 characters. For a name like test-dump-7 the
    // text is 1 + 11 + 8 = 20 characters long, so 26 blanks follow. The name may have at most 37
    // characters, or the count of blanks would go below zero.
    CKString quoted = CKString(u"\"") + name + u"-range\",";
    quoted += CKString(u' ', 46 - quoted.GetLength());
    // The first column holds a bare comma and 32 blanks, so no constant for the feature appears in
    // the line. The blanks inside the literals are part of the expected layout and must not be
    // tidied up.
    const CKString expected = CKString(u"             ADD_BASIC_CAP_ENTRY( ") + CKString(u",") + CKString(u' ', 32) +
                              u" CAPTYPE_INT_RANGE,          " + quoted + u" AVTE_RANGEOFINTEGER,    " +
                              u"ECPSS_RANGE,                   E_IS_CPSS_DEFINED );";
    EXPECT_EQ(lines[0].ToUtf8(), expected.ToUtf8());
    EXPECT_FALSE(CapabilityId::DoesCapabilityIdExist(feature, CAPTYPE_INT_RANGE));
}

} // namespace
