// The restrictions translator: its fixed document parts, the export of the
// restrictions settings and reading that export back.

#include <gtest/gtest.h>

#include <string>

#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/cbrs/CbrList.h"
#include "modellib/datamodel/cbrs/CbrTranslator.h"
#include "modellib/datamodel/cbrs/tests/test_cbr_support.h"
#include "toolbox/core/KovraException.h"

using namespace cbrtest;

namespace {

// The length is passed explicitly because the buffer need not end in a zero byte.
std::string Text(const ByteBuffer& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class CbrTranslatorTest : public CbrSettingsFixture {
protected:
    // The translator reads from and writes to the settings passed here, so they must live as long
    // as it is used. Each call gives a new translator, so no state passes from an export to a
    // later import.
    std::unique_ptr<CbrTranslator> Translator(Settings& target)
    {
        return std::make_unique<CbrTranslator>(filters.CreateAttributeFilter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE,
                                                                             IOEFE_INCLUSIVE),
                                               filters, policies, upgrade, target);
    }
    // As a fixture member this lasts for the whole test body, longer than the translators created
    // there.
    TranslatorUpgradeServices upgrade{events};
};

}  // namespace

TEST_F(CbrTranslatorTest, FixedPartsOfTheDocument)
{
    auto translator = Translator(settings);
    ByteBuffer bytes;
    translator->GetXmlTemplate(bytes);
    // The comparison is exact, so even the single space between the tags counts.
    EXPECT_EQ(Text(bytes),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
              "cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"> </GetPrintContextBasedRestrictionsResponse>");
    // Both variables start with the opposite of the expected result, which shows that the call
    // really overwrites them.
    bool validate = true;
    CKString location(u"schema.xsd");
    translator->GetXmlValidationDetails(validate, location);
    EXPECT_FALSE(validate);
    EXPECT_TRUE(location.IsEmpty());
    EXPECT_EQ(translator->GetKindOfDriverData(), KIND_OF_DRIVER_DATA_CBRS);
    EXPECT_FALSE(translator->AllowEmptyStringValuesToBeExported());
}

TEST_F(CbrTranslatorTest, ExportDropsEmptyStringsAndReadsBack)
{
    AddUserContext(0, u"alice");  // with an empty user domain
    AddCollections(0);
    // Goes in after the collections, since the key for the sides lies inside the restricted
    // collection.
    RestrictValues(0, FEATURE_SIDES, {Value(FEATURE_SIDES, u"two-sided-long-edge")});
    ByteBuffer exported;
    Translator(settings)->ExportToBuffer(exported, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string xml = Text(exported);
    EXPECT_NE(xml.find("<GetPrintContextBasedRestrictionsResponse"), std::string::npos);
    EXPECT_NE(xml.find(">alice</user-name>"), std::string::npos) << xml;
    // The domain was stored as an empty string, so its element must be absent altogether, not
    // merely empty.
    EXPECT_EQ(xml.find("user-domain"), std::string::npos) << xml;

    // Read into fresh restrictions settings: the same restriction (the
    // empty domain, not written, comes back as absent: that item is invalid
    // until a domain is given).
    Settings copy(settings);
    // The copy starts with the restriction of the original. Without this deletion the count of one
    // below would hold even if the import had done nothing.
    copy.DeleteAllListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS}));
    Translator(copy)->ImportFromBuffer(exported, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                       AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(copy.GetNumberOfListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS})), 1u);
    CKString user;
    // E_SPECIFIED shows that the name was really set by the import, not just that some text came
    // back.
    EXPECT_EQ(copy.GetStringValue(ItemKey(0, {FEATURE_CONTEXT, FEATURE_USER_NAME}), user), Settings::E_SPECIFIED);
    EXPECT_EQ(user, CKString(u"alice"));
    // Reads the restriction through the list class instead of by key, so the imported collection
    // must also have the structure that class expects. The assertion guards the dereference after
    // it.
    auto restricted = CbrRestrictedFeatureList::Read(ItemKey(0), copy);
    ASSERT_TRUE(restricted);
    EXPECT_EQ(restricted->GetFeature().GetFeatureEnum(), FEATURE_SIDES);
}

TEST_F(CbrTranslatorTest, HostileDocumentsAreParseErrors)
{
    // The inputs fail for different reasons: no markup at all, a document type with an entity, an
    // end in the middle of a tag, well-formed XML for another kind of document, and a text of
    // 4194311 bytes, which is 4 MiB of spaces plus seven characters of tags.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "restrictions"},
        {"entity declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><GetPrintContextBasedRestrictionsResponse>&e;"
         "</GetPrintContextBasedRestrictionsResponse>"},
        {"truncated", "<?xml version=\"1.0\"?><GetPrintContextBasedRestrictionsResponse><context-based-restr"},
        {"wrong root", "<?xml version=\"1.0\"?><kpif version=\"1.0\"><sides syntax=\"keyword\">one-sided</sides></kpif>"},
        {"oversized", "<a>" + std::string(4 * 1024 * 1024, ' ') + "</a>"},
    };
    // Gives the settings one item to lose. The imports ask for a replacement, so a count that is
    // still one afterwards shows that the failed import did not clear the list first.
    AddUserContext(0, u"alice");
    AddCollections(0);
    for (const auto& [name, text] : cases) {
        // Adds the case name to failure messages, as the checks are the same for all inputs.
        SCOPED_TRACE(name);
        const ByteBuffer bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // The same settings serve all cases, so an item lost or added by one input would also show
        // up in the cases after it.
        EXPECT_THROW(Translator(settings)->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                                            AttributeTranslator::E_ACTION_REPLACE),
                     KpifParseException);
        // What the settings held stays.
        EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_CONTEXT_BASED_RESTRICTIONS})), 1u);
    }
}

TEST_F(CbrTranslatorTest, ApplicationNamesOneResponseMayCreateAreCapped)
{
    // 300 new application names, one of them longer than 255 units: at
    // most 256 become values, the rest are skipped and counted.
    std::string apps;
    // The names are all different, so none can be absorbed as a duplicate: 299 numbered ones and,
    // at index 7, one of 300 characters that exceeds the length limit.
    for (int i = 0; i < 300; ++i)
        apps += "<value syntax=\"keyword\">" + (i == 7 ? std::string(300, 'x') : "capped-app-" + std::to_string(i)) +
                "</value>";
    const std::string xml =
        "<?xml version=\"1.0\"?><GetPrintContextBasedRestrictionsResponse><context-based-restrictions "
        "syntax=\"1setOf\"><value syntax=\"collection\"><context syntax=\"collection\"><applications "
        "syntax=\"1setOf\">" + apps + "</applications></context></value></context-based-restrictions>"
        "</GetPrintContextBasedRestrictionsResponse>";
    // The import goes into a copy, and the translator is kept in a variable because its count of
    // skipped names is read after the import.
    Settings target(settings);
    auto translator = Translator(target);
    translator->ImportFromBuffer(ByteBuffer(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                                 AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
    std::vector<ValueId> values;
    // The document holds a single restriction, which becomes item 0.
    target.GetVectorOfValues(ItemKey(0, {FEATURE_CONTEXT, FEATURE_APPLICATIONS}), values);
    EXPECT_LE(values.size(), size_t(AttributeTranslatorForXml::kuMaxCreatedValuesPerImport));
    // The lower bound keeps the test from passing when the import drops the whole list.
    EXPECT_GE(values.size(), 200u);
    // With a cap of 256, at least 300 - 256 = 44 names must be reported as skipped. The check is a
    // minimum because the overlong name may add to the count.
    EXPECT_GE(translator->GetLastImportSkippedByLimits(), 300u - AttributeTranslatorForXml::kuMaxCreatedValuesPerImport);
    // Checks the length limit on the stored names themselves, so the overlong name may not get in
    // unshortened.
    for (const ValueId& v : values)
        EXPECT_LE(v.GetValueName().GetLength(), 255);
}
