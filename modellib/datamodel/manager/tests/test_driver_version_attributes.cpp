// Driver-version attributes: which features belong to the identity block of
// each kind of driver data, the requested-attribute ids, reading the block
// from settings and attribute bytes, deep copies, and the display of each
// kind byte for byte (golden files; the job password never shows).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

// Opens the file in binary so the bytes arrive unchanged. If the file can't be opened, nothing is
// streamed and the result is an empty string, so a missing golden file shows up as a mismatch
// against any text that isn't empty.
std::string Golden(const std::string& name)
{
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares with the golden file; KOVRA_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const CKString& text, const std::string& name)
{
    const std::string utf8 = text.ToUtf8();
    // The first character of the variable decides: "1" writes, while an unset or empty variable,
    // or "true", leaves the comparison on. A writing run returns before the comparison, so it says
    // nothing about whether the text is right.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary) << utf8;
        return;
    }
    EXPECT_EQ(utf8, Golden(name)) << name;
}

FeatureIdWithContext N(int32_t number)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(number)));
}

// Key of two levels, FEATURE_CONTEXT outside and the member inside, so InContext(611) isn't the
// same key as N(611).
FeatureIdWithContext InContext(int32_t member)
{
    return FeatureIdWithContext(N(FEATURE_CONTEXT), FeatureId(static_cast<tagFeatureEnum>(member)));
}

// Stores the texts as plain string values without a lookup, so a name the vocabulary doesn't know,
// such as "no-such-name", can be put in a list.
void Strings(Settings& settings, const FeatureIdWithContext& id, std::initializer_list<const char16_t*> texts)
{
    std::vector<SharedPtr<AttributeValue>> values;
    for (const char16_t* t : texts)
        values.emplace_back(new StringValue(CKString(t)));
    settings.SetListOfValues(id, values, false, nullptr);
}

// Unlike Strings, turns each name into a value id first, looked up under the feature of the key,
// so the list holds option values rather than text.
void Options(Settings& settings, const FeatureIdWithContext& id, std::initializer_list<const char16_t*> names)
{
    std::vector<SharedPtr<AttributeValue>> values;
    for (const char16_t* n : names)
        values.emplace_back(new OptionValue(ValueId::GetValueIdForStringValue(id.GetFeatureId(), CKString(n))));
    settings.SetListOfValues(id, values, false, nullptr);
}

// Every member of the block, the job password included.
void FillIdentity(Settings& s)
{
    s.SetOptionValue(N(231), ValueId(tagValueEnum(7363)), true);
    s.SetOptionValue(N(253), ValueId(tagValueEnum(7451)), true);
    s.SetOptionValue(N(650), ValueId(tagValueEnum(9406)), true);
    s.SetOptionValue(N(285), ValueId(tagValueEnum(8430)), true);
    s.SetOptionValue(N(607), ValueId(tagValueEnum(8725)), true);
    s.SetOptionValue(N(623), ValueId(tagValueEnum(8828)), true);
    s.SetStringValue(N(624), CKString(u"5.0.0.0"));
    s.SetStringValue(N(629), CKString(u"5.0.1.0"));
    s.SetStringValue(N(543), CKString(u"UID-0042"));
    s.SetStringValue(N(542), CKString(u"model-7"));
    s.SetStringValue(N(596), CKString(u"KX"));
    s.SetStringValue(N(620), CKString(u"Office-1"));
    s.SetStringValue(N(621), CKString(u"Maker Office 1"));
    // Three different names, alice and bob at the top level and carol inside the context, show
    // which key a getter reads: GetUserNameW must give carol.
    s.SetStringValue(N(278), CKString(u"alice"));
    s.SetStringValue(N(82), CKString(u"bob"));
    s.SetOptionValue(N(657), ValueId(tagValueEnum(9930)), true);
    s.SetStringValue(InContext(611), CKString(u"carol"));
    s.SetStringValue(InContext(916), CKString(u"SALES"));
    Options(s, InContext(612), {u"word", u"excel"});
    s.SetOptionValue(N(236), ValueId(tagValueEnum(8633)), true);
    s.SetOptionValue(N(639), ValueId::GetValueIdForStringValue(F(u"job-password-encryption"), CKString(u"none")),
                     true);
    s.SetOptionValue(N(864), ValueId(tagValueEnum(9910)), true);
    s.SetOptionValue(N(635), ValueId(tagValueEnum(8786)), true);
    s.SetIntegerValue(N(839), 12);
    s.SetIntegerValue(N(861), 50);
    // The display test searches the output for these six characters as text. Another password here
    // needs the same change there, or that search would look for the wrong text.
    s.SetBytesValue(N(FEATURE_JOB_PASSWORD), ByteBuffer(std::vector<uint8_t>{'s', '3', 'c', 'r', 'e', 't'}));
    s.SetBooleanValue(N(862), true);
    // A constant instead of the clock, so the displayed text doesn't change from run to run.
    s.SetDateTimeValue(N(836), UtcTime(int64_t(1767225600)));
    // Four requested names against one unsupported: "all" and "no-such-name" are dropped, which
    // leaves media-info and sides as strings; sides is also in 937, which leaves one id. The
    // settings test expects these counts of 2 and 1.
    Strings(s, N(863), {u"all", u"media-info", u"no-such-name", u"sides"});
    Strings(s, N(937), {u"sides"});
    s.SetIntegerValue(N(656), -60);
    s.SetIntegerValue(N(544), 3);
    s.SetIntegerValue(N(250), 45);
    // The version in two halves of two 16-bit words each: 0x00050000 gives 5 and 0, 0x00000000
    // gives 0 and 0, so the block reads as 5.0.0.0. Both halves must be set; a low half of zero is
    // not the same as an absent one.
    s.SetIntegerValue(N(594), 0x00050000);
    s.SetIntegerValue(N(595), 0x00000000);
}

} // namespace

TEST(DriverVersionAttributes, FeaturesOfTheBlockByKind)
{
    struct Case {
        int32_t feature;
        std::vector<int32_t> kinds;  // of 1 to 7
    };
    // Twelve features against seven kinds make 84 checks, and kinds left out of a list are checked
    // too: 836 lists 1, 4 and 5, so 2, 3, 6 and 7 must answer false. Kind 1 stands in each list
    // that isn't empty; 151 must be refused for all seven.
    const Case cases[] = {
        {623, {1, 2, 3, 4, 5, 6, 7}}, {624, {1, 2, 3, 4, 5, 6, 7}}, {231, {1, 2, 6}}, {595, {1, 2, 6}},
        {628, {1, 2, 3, 6}},          {913, {1, 2, 3, 6}},          {620, {1, 2, 4, 5}}, {836, {1, 4, 5}},
        {611, {1, 4}},                {638, {1, 5}},                {937, {1, 5}},       {151, {}},
    };
    for (const Case& c : cases)
        for (int32_t kind = 1; kind <= 7; ++kind) {
            const bool expected = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(DriverVersionAttributes::IsDriverVersionAttributeFeature(
                          FeatureId(static_cast<tagFeatureEnum>(c.feature)), KindOfDriverDataEnum(kind)),
                      expected)
                << c.feature << " kind " << kind;
        }
    // Only feature ids: a capability of an identity feature is none.
    EXPECT_FALSE(DriverVersionAttributes::IsDriverVersionAttributeFeature(
        CapabilityId(tagFeatureEnum(623), CAPTYPE_SUPPORTED_VALUES), KIND_OF_DRIVER_DATA_ANY));
    // The outermost feature decides; list items alone stand for feature 2.
    EXPECT_TRUE(DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(
        InContext(611), KIND_OF_DRIVER_DATA_CBRS));
    EXPECT_FALSE(DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(
        Ctx({u"cover-front", u"printer-name"}), KIND_OF_DRIVER_DATA_ANY));
}

TEST(DriverVersionAttributes, RequestedAttributeIds)
{
    std::vector<CKString> requested{CKString(u"all"),        CKString(u"media-info"),
                                    CKString(u"job-template"), CKString(u"sides"),
                                    CKString(u"bogus"),      CKString(u"booklet-fold-type-supported"),
                                    CKString(u"printer-description")};
    // Being unsupported keeps a name out of the ids, but not out of the requested strings: sides
    // and bogus stay in the list below although they give no id.
    const std::vector<CKString> unsupported{CKString(u"sides"), CKString(u"bogus")};
    // The call also rewrites requested in place, so that list can't be const. Seven names go in
    // and four stay, in their old order: all, job-template and printer-description are gone.
    const auto ids = DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(requested, unsupported);
    EXPECT_EQ(requested, (std::vector<CKString>{CKString(u"media-info"), CKString(u"sides"), CKString(u"bogus"),
                                                CKString(u"booklet-fold-type-supported")}));
    // Must be fatal, because the next lines index ids[0] and ids[1]. The two ids are media-info, a
    // plain feature, and booklet-fold-type-supported, which names a capability.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0]->GetAttributeIdType(), AttributeId::E_FEATURE_ID);
    EXPECT_EQ(ids[1]->GetAttributeIdType(), AttributeId::E_CAPABILITY_ID);
}

TEST(DriverVersionAttributes, ReadFromSettingsAndCopiedDeeply)
{
    CapsModel model;
    FillIdentity(*model.current);
    const DriverVersionAttributes read(*model.current, KIND_OF_DRIVER_DATA_KSDF);
    EXPECT_EQ(read.GetKindOfDriverData(), KIND_OF_DRIVER_DATA_KSDF);
    EXPECT_EQ(read.GetDriverPdl(), ValueId(tagValueEnum(7363)));
    EXPECT_EQ(read.GetUserNameW(), CKString(u"carol"));
    EXPECT_EQ(read.GetCbrApplicationsAsStrings().size(), 2u);
    bool present = false;
    EXPECT_EQ(read.GetJobLimitOpAttr(present), 50);
    EXPECT_TRUE(present);
    EXPECT_TRUE(read.GetJobPasswordSupplied(present));
    EXPECT_TRUE(present);
    EXPECT_EQ(read.GetDriverVersion(present), DriverVersion(5, 0, 0, 0));
    EXPECT_TRUE(present);
    EXPECT_EQ(read.GetRequestedAttributesAsStrings().size(), 2u);  // "all" and the unknown name dropped
    EXPECT_EQ(read.GetRequestedAttributes().size(), 1u);          // "sides" is unsupported

    // The target starts with another kind and no values, then takes over the block by assignment;
    // the copy constructor below copies that result. Comparing the display of the last object with
    // the first covers both ways of copying.
    DriverVersionAttributes copy(KIND_OF_DRIVER_DATA_ANY);
    copy = read;
    EXPECT_EQ(copy.GetJobLimitOpAttr(present), 50);
    const DriverVersionAttributes second(copy);
    EXPECT_EQ(second.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ANY),
              read.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ANY));

    // Without the low half there is no driver version.
    CapsModel partial;
    partial.current->SetIntegerValue(N(594), 0x00050000);
    const DriverVersionAttributes half(*partial.current, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES);
    // The returned version is ignored, because the flag alone tells that it is incomplete. The
    // flag was true at its last check, so the getter has to clear it itself.
    half.GetDriverVersion(present);
    EXPECT_FALSE(present);
    const CKString text = half.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ANY);
    EXPECT_NE(text.Find(CKString(u"Driver Version:\t<Unspecified>"), 0), -1);
    EXPECT_NE(text.Find(CKString(u" <-- *DIFFERENT*"), 0), -1);
}

TEST(DriverVersionAttributes, ReadFromAttributeBytes)
{
    AttributeBytesIndexedList list;
    list.AddAttributeBytes(AttributeBytesFeatureId(231), AttributeBytesOptionValue(AttributeBytesValueId(7362), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(624), AttributeBytesStringValue(CKString(u"4.2"), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(250), AttributeBytesIntegerValue(30, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(594), AttributeBytesIntegerValue(0x00050000, true));
    list.AddAttributeBytes(AttributeBytesFeatureId(595), AttributeBytesIntegerValue(0x00000000, true));
    // 620 belongs to kinds 1, 2, 4 and 5 in the table of the first test, but not to kind 6, the
    // list. The text is therefore passed over and GetPrinterName stays empty.
    list.AddAttributeBytes(AttributeBytesFeatureId(620), AttributeBytesStringValue(CKString(u"not read"), true));
    const DriverVersionAttributes read(list);
    EXPECT_EQ(read.GetKindOfDriverData(), KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST);
    EXPECT_EQ(read.GetDriverPdl(), ValueId(tagValueEnum(7362)));
    EXPECT_EQ(read.GetCreatorVersionAttributes(), CKString(u"4.2"));
    EXPECT_TRUE(read.GetPrinterName().IsEmpty());
    bool present = false;
    EXPECT_EQ(read.GetDevCapabilityPrintRatePpm(present), 30);
    EXPECT_TRUE(present);
    read.GetPrinterModelVersion(present);
    EXPECT_FALSE(present);
    // Holds as long as the build constant equals the version in the halves above, 5.0.0.0. When
    // the constant moves on, the values for 594 and 595 must move with it.
    EXPECT_EQ(read.GetDriverVersion(present), gkoCurrentBuildDriverVersion);
    EXPECT_TRUE(present);
}

TEST(DriverVersionAttributes, DisplayOfEachKind)
{
    CapsModel model;
    FillIdentity(*model.current);
    const DriverVersionAttributes read(*model.current, KIND_OF_DRIVER_DATA_ANY);
    const struct {
        KindOfDriverDataEnum kind;
        const char* file;
    } kinds[] = {
        {KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, "display_kind2.txt"},
        {KIND_OF_DRIVER_DATA_KPIF, "display_kind3.txt"},
        {KIND_OF_DRIVER_DATA_CBRS, "display_kind4.txt"},
        {KIND_OF_DRIVER_DATA_KSDF, "display_kind5.txt"},
        {KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST, "display_kind6.txt"},
    };
    for (const auto& k : kinds) {
        const CKString text = read.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, k.kind);
        // In a writing run this returns without comparing, yet the password check after it still
        // runs, so a golden file written with the password in it fails the test.
        ExpectGolden(text, k.file);
        // Only whether a password was given shows, never the password.
        EXPECT_EQ(text.Find(CKString(u"s3cret"), 0), -1);
    }
    // Kind 1 on an object of kind 1 is laid out as kind 2.
    EXPECT_EQ(read.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ANY),
              read.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES));
    // An empty block.
    ExpectGolden(DriverVersionAttributes(KIND_OF_DRIVER_DATA_KSDF)
                     .GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_DEFAULT, KIND_OF_DRIVER_DATA_ANY),
                 "display_empty_kind5.txt");
}
