// The XML attribute translator through a small job-ticket-like subclass:
// the element grammar of every value kind (exact element text and the round
// trip), the order of entries, the tray renaming, a MERGE import of a
// laid-out document, the import edge cases, failures with their codes (and
// the settings an earlier import left), the limits on created values, PJL
// embedding of a hostile job name, goldens and the file export.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/translators/tests/test_xml_translator_support.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace settingstest;
using xmltest::TicketTranslator;
using AVK = AttributeValueKinds;

namespace {

// Both conversions pass the length along with the pointer, so a zero byte inside a document
// neither ends the copy early nor shortens the comparison.
std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }
ByteBuffer Bytes(const std::string& s) { return ByteBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    // Only the exact value 1 turns on the rewrite. The function then returns before any
    // comparison, so a run in that mode says nothing about whether the export still matches. Both
    // streams are binary so that the CR LF line ends of the export reach the file and come back
    // unchanged.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    std::ifstream in(DataPath(name), std::ios::binary);
    // A fatal assertion ends only this helper, not the test that called it. With a missing golden
    // file the test is marked as failed and goes on with its next statement.
    ASSERT_TRUE(in.good()) << name;
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, golden) << name;
}

// Short form for a path made of feature enums only. Paths that step into a list entry are written
// with Key and Item in the tests.
FeatureIdWithContext Path(std::initializer_list<int32_t> path) { return Key(path); }

// Fixture with two settings objects: tests fill the inherited one, export it and import into
// other. Both work with the same filters and policies objects, so a difference after a round trip
// comes from the document and not from different filtering. Each helper makes its own translator,
// so no translator state passes from one call to the next; tests that inspect a translator
// afterwards build one themselves.
class XmlTranslatorTest : public SettingsFixture {
protected:
    // The null pointer after the policies is the place where the version test passes its upgrade
    // services, so other has none. Filters and policies go in by address and have to outlive
    // other; as base class members they do.
    XmlTranslatorTest()
        : upgrade(events),
          other(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies, nullptr,
                                false, IOECONTEXT_EXCLUSIVE, true, false, 0))
    {
    }

    // Starts from an empty buffer because ExportToBuffer adds to what the buffer already holds,
    // and under PJL that content also decides whether the first line gets a prefix.
    std::string Export(Settings& from, bool layout = false,
                       AttributeTranslatorForXml::XmlEncodingEnum encoding = AttributeTranslatorForXml::E_RAW_XML_OUTPUT)
    {
        TicketTranslator translator(from, filters, policies, upgrade);
        ByteBuffer out;
        translator.ExportToBuffer(out, encoding, layout);
        return Text(out);
    }
    // Lets exceptions through, so a document that cannot be parsed fails the calling test. Use
    // ImportCode where the failure itself is expected.
    void Import(Settings& into, const std::string& xml,
                AttributeTranslator::ImportListOfValuesActionEnum action = AttributeTranslator::E_ACTION_REPLACE,
                bool featureNamesFirst = true)
    {
        TicketTranslator translator(into, filters, policies, upgrade, featureNamesFirst);
        translator.ImportFromBuffer(Bytes(xml), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
    }
    // A document of the given elements inside the ticket root.
    static std::string Doc(const std::string& body)
    {
        // The body goes in as it stands, without escaping, so callers write markup characters as
        // entities themselves. The root carries only a version and there is no document type line:
        // import gets by without the extra attributes that the exporter writes.
        return "<?xml version=\"1.0\"?>\r\n<kpif version=\"1.0\">" + body + "</kpif>";
    }
    // The compact export's body (between the root's tags).
    std::string Body(Settings& from)
    {
        // Searching with the blank after the root's name finds the start tag, not the document
        // type line, which also contains the name but without the opening bracket directly before
        // it. If the root has no separate closing tag, as with a self-closed empty root, the
        // marker returned at the end matches none of the expected bodies.
        const std::string xml = Export(from);
        const size_t open = xml.find("<kpif ");
        const size_t start = xml.find('>', open) + 1;
        const size_t end = xml.rfind("</kpif>");
        // Checked after start was computed, which is harmless: with no root tag the search for the
        // bracket also gives npos, and adding 1 wraps start to 0. The substring is taken only once
        // both tags are known to be there in the right order.
        if (open == std::string::npos || end == std::string::npos || end < start)
            return "<empty/>";
        return xml.substr(start, end - start);
    }
    // Turns the outcome into a number: 0 for a document that was read, otherwise the parse code.
    // Other exception types are not caught and fail the test. A cap of 0 leaves the translator's
    // default maximum in force, which the oversized document in the bad-document test relies on.
    uint16_t ImportCode(Settings& into, const std::string& xml, size_t cap = 0)
    {
        TicketTranslator translator(into, filters, policies, upgrade);
        try {
            translator.ImportFromBuffer(Bytes(xml), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                        AttributeTranslator::E_ACTION_REPLACE, cap);
        } catch (const KpifParseException& e) {
            return e.GetParseCode();
        }
        return 0;
    }

    TranslatorUpgradeServices upgrade;
    Settings other;
};

// Takes the items over: they are moved one by one into the list, which the caller then owns. The
// kind is given separately and not derived from the items, so it is fixed even before the first
// item is added.
std::unique_ptr<ListOfValues> ListOf(AVK::AttributeValueEnum kind, std::vector<std::unique_ptr<AttributeValue>> items)
{
    auto list = std::make_unique<ListOfValues>(kind);
    for (auto& item : items)
        list->AddAttributeValue(std::move(item));
    return list;
}

// Keeps the order and the duplicates of the names given. The enum list case depends on that, since
// it passes 20 twice and out of order to see what the exporter does with it.
std::vector<std::unique_ptr<AttributeValue>> Options(tagFeatureEnum feature, std::initializer_list<const char16_t*> names)
{
    std::vector<std::unique_ptr<AttributeValue>> out;
    for (const char16_t* name : names)
        out.push_back(std::make_unique<OptionValue>(ValueId(FeatureId(feature), CKString(name))));
    return out;
}

// ---- the grammar, kind by kind ---------------------------------------------------

struct GrammarCase {
    const char* label;
    std::function<void(Settings&)> set;
    // Empty for the date-time case, which is compared by its beginning only.
    std::string element;  // the exact text of the exported element
    // The path whose value is compared after the round trip. An empty path marks the capability
    // case, because a capability cannot be named by a feature path and has its own branch in the
    // loop.
    FeatureIdWithContext check;
};

// Each case runs the same circle: set a value in settings, export, compare the element text
// exactly, import that text into other and compare the values. The text check catches a changed
// grammar even if reader and writer changed together, which a round trip alone would not notice.
TEST_F(XmlTranslatorTest, EveryValueKindHasItsElementFormAndReadsBack)
{
    const std::vector<GrammarCase> cases = {
        {"integer", [](Settings& s) { s.SetIntegerValue(Path({FEATURE_COPIES}), 3); },
         "<copies syntax=\"integer\">3</copies>", Path({FEATURE_COPIES})},
        {"keyword option", [this](Settings& s) { s.SetOptionValue(Path({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true); },
         "<sides syntax=\"keyword\">two-sided-long-edge</sides>", Path({FEATURE_SIDES})},
        {"name keeps white space", [](Settings& s) { s.SetStringValue(Path({FEATURE_JOB_NAME}), CKString(u" Q4 report ")); },
         "<job-name syntax=\"name\" xml:space=\"preserve\"> Q4 report </job-name>", Path({FEATURE_JOB_NAME})},
        {"text", [](Settings& s) { s.SetStringValue(Path({FEATURE_JOB_MESSAGE_TO_OPERATOR}), CKString(u"a & <b>")); },
         "<job-message-to-operator syntax=\"text\" xml:space=\"preserve\">a &amp; &lt;b&gt;</job-message-to-operator>",
         Path({FEATURE_JOB_MESSAGE_TO_OPERATOR})},
        {"boolean", [](Settings& s) { s.SetBooleanValue(Path({FEATURE_KDRV_BOOKLET}), true); },
         "<kdrv-booklet syntax=\"boolean\">true</kdrv-booklet>", Path({FEATURE_KDRV_BOOKLET})},
        {"resolution", [](Settings& s) { s.SetResolutionValue(Path({FEATURE_PRINTER_RESOLUTION}), 600, 1200, ResolutionValue::UNITS_DPI); },
         "<printer-resolution syntax=\"resolution\"><cross-feed syntax=\"integer\">600</cross-feed>"
         "<feed-direction syntax=\"integer\">1200</feed-direction><units syntax=\"integer\">3</units>"
         "</printer-resolution>",
         Path({FEATURE_PRINTER_RESOLUTION})},
        {"bytes", [](Settings& s) {
             // The last byte is zero on purpose and the size is given, so the value is not cut
             // like a C string. Three bytes give six upper-case hex digits, two for each byte with
             // the leading zero kept: 01, AB, 00.
             const uint8_t raw[] = {0x01, 0xAB, 0x00};
             s.SetBytesValue(Path({FEATURE_JOB_PASSWORD}), ByteBuffer(raw, sizeof raw));
         },
         "<job-password syntax=\"octetString\">01AB00</job-password>", Path({FEATURE_JOB_PASSWORD})},
        {"dimension in hundredths of a mm", [](Settings& s) {
             // 210.0 mm times 100 gives the 21000 in the element. The path has three levels, so
             // the expected text also shows the two enclosing collections being written around the
             // number.
             s.SetDimensionValue(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                 Dimension(210.0, Dimension::UNITS_MMS));
         },
         "<media-col syntax=\"collection\"><media-size syntax=\"collection\">"
         "<x-dimension syntax=\"integer\">21000</x-dimension></media-size></media-col>",
         Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION})},
        {"list of ranges", [](Settings& s) {
             // The second range starts and ends at 9: a single page still gets both bounds and is
             // not shortened to one number.
             std::vector<std::unique_ptr<AttributeValue>> ranges;
             ranges.push_back(std::make_unique<RangeOfIntegerValue>(1, 5));
             ranges.push_back(std::make_unique<RangeOfIntegerValue>(9, 9));
             s.SetValue(Path({FEATURE_PAGE_RANGES}), ListOf(AVK::AVTE_RANGEOFINTEGER, std::move(ranges)));
         },
         "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">1</lower-bound>"
         "<upper-bound syntax=\"integer\">5</upper-bound></value><value syntax=\"rangeOfInteger\">"
         "<lower-bound syntax=\"integer\">9</lower-bound><upper-bound syntax=\"integer\">9</upper-bound></value>"
         "</page-ranges>",
         Path({FEATURE_PAGE_RANGES})},
        {"range of dimensions (a capability)", [](Settings& s) {
             // The capability is written under the name of its feature with the ending -supported.
             // Its bounds use the same scale as a plain dimension: 100.0 mm becomes 10000 and
             // 200.0 mm becomes 20000.
             s.SetRangeOfDimensionValue(CapabilityIdWithContext(Path({FEATURE_X_DIMENSION}), CAPTYPE_DIMENSION_RANGE),
                                        Dimension(100.0, Dimension::UNITS_MMS), Dimension(200.0, Dimension::UNITS_MMS));
         },
         "<x-dimension-supported syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">10000</lower-bound>"
         "<upper-bound syntax=\"integer\">20000</upper-bound></x-dimension-supported>",
         FeatureIdWithContext()},
        {"date-time", [](Settings& s) { s.SetDateTimeValue(Path({FEATURE_DATE_TIME_AT_CREATION}), UtcTime(1767225600)); },
         "", Path({FEATURE_DATE_TIME_AT_CREATION})},
        {"enum list, duplicates once, numeric order", [](Settings& s) {
             // Set as 20, 3, 20, 7 and written as 3, 7, 20. Sorting the names as text would have
             // put 20 before 3, so the expected element proves the numeric order as well as the
             // dropped duplicate.
             s.SetValue(Path({FEATURE_FINISHINGS}), ListOf(AVK::AVTE_OPTION, Options(FEATURE_FINISHINGS, {u"20", u"3", u"20", u"7"})));
         },
         "<finishings syntax=\"1setOf\"><value syntax=\"enum\">3</value><value syntax=\"enum\">7</value>"
         "<value syntax=\"enum\">20</value></finishings>",
         Path({FEATURE_FINISHINGS})},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.label);
        Settings& source = settings;
        // The cases share both settings objects. Without emptying them, the body would also hold
        // the elements of the cases before and the exact comparison would fail.
        source.GetRootListOfAttributes().DeleteAllAttributes();
        c.set(source);
        const std::string body = Body(source);
        // 1767225600 seconds after the epoch is midnight UTC on 1 January 2026. Only the date part
        // and the T are compared, by a search pinned to position 0; the rest of the value is
        // covered by the round trip below.
        if (!c.element.empty())
            EXPECT_EQ(body, c.element);
        else
            EXPECT_EQ(body.rfind("<date-time-at-creation syntax=\"dateTime\">2026-01-01T", 0), 0u) << body;

        Settings& target = other;
        target.GetRootListOfAttributes().DeleteAllAttributes();
        Import(target, Doc(body));
        // The capability is read through its own id. Comparing lower and upper as Dimension values
        // checks that the integers were turned back into lengths in the right unit, and the
        // continue skips the lookup by path, which has nothing to look up here.
        if (c.check.GetNumberOfEntries() == 0) {
            const CapabilityIdWithContext capability(Path({FEATURE_X_DIMENSION}), CAPTYPE_DIMENSION_RANGE);
            Dimension lower, upper;
            ASSERT_EQ(target.GetRangeOfDimensionValue(capability, lower, upper), Settings::E_SPECIFIED);
            EXPECT_EQ(lower, Dimension(100.0, Dimension::UNITS_MMS));
            EXPECT_EQ(upper, Dimension(200.0, Dimension::UNITS_MMS));
            continue;
        }
        int code = 0;
        std::unique_ptr<AttributeValue> want = source.GetAttributeValueCopy(c.check, code);
        std::unique_ptr<AttributeValue> got = target.GetAttributeValueCopy(c.check, code);
        ASSERT_TRUE(want && got);
        // The source was set with four entries and the document holds three, so the two lists are
        // not expected to be equal. The number of entries read back is checked instead.
        if (std::string(c.label).rfind("enum list", 0) == 0) {
            // The duplicate was written once.
            EXPECT_EQ(target.GetNumberOfListItems(c.check), 3u);
        } else {
            EXPECT_TRUE(want->IsEqual(*got)) << want->GetDumpDisplayString(true).ToUtf8() << " / "
                                             << got->GetDumpDisplayString(true).ToUtf8();
        }
    }
}

// ---- order of entries -------------------------------------------------------------

Attribute Feature(tagFeatureEnum feature) { return Attribute(FeatureId(feature), IntegerValue(1)); }
Attribute Capability(tagFeatureEnum feature, CapabilityTypeEnum type)
{
    return Attribute(CapabilityId(feature, type), IntegerValue(1));
}
// Index and value are given separately so that a case can set them against each other. An entry at
// index 3 that must sort before one at index 0 shows that the value decides and not the position.
Attribute ItemOf(uint32_t index, const AttributeValue& value) { return Attribute(ListOfValuesItemId(index), value); }
OptionValue Option(tagFeatureEnum feature, const char16_t* name) { return OptionValue(ValueId(FeatureId(feature), CKString(name))); }

// The order matters for more than looks: the exported text is compared byte by byte in other
// tests, and entries that the comparator calls equal are written once.
TEST(SortedXmlOutputAttributeComparatorTest, OrdersJobFirstCapabilitiesBeforeTheirFeatureAndItemsByValue)
{
    struct Case {
        const char* label;
        Attribute a;
        Attribute b;
        // If less and greater are both false, the two attributes are equivalent. A container
        // sorted by this comparator then keeps only one of them, which is how duplicate keywords
        // and integers drop out while strings, ordered by index, stay.
        bool less;     // a before b
        bool greater;  // b before a
    };
    // Some pairs are chosen so that a simpler rule gives the opposite answer. As text, 13 would
    // come before 7; by value, the string a would come before z; by index, the integer 9 at 0
    // would come before the 2 at 1.
    const Case cases[] = {
        {"kdrv-job first", Feature(FEATURE_KDRV_JOB), Feature(FEATURE_COPIES), true, false},
        {"features by name", Feature(FEATURE_COPIES), Feature(FEATURE_SIDES), true, false},
        {"same feature equal", Feature(FEATURE_SIDES), Feature(FEATURE_SIDES), false, false},
        {"capability before its feature", Capability(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES), Feature(FEATURE_SIDES),
         true, false},
        {"capability of another feature by name", Capability(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES),
         Feature(FEATURE_COPIES), false, true},
        {"24004 before 24007", Capability(FEATURE_SIDES, CAPTYPE_SUPPORTED_FEATURES),
         Capability(FEATURE_SIDES, CAPTYPE_REQUIRED_FEATURES), true, false},
        {"24008 before the other types", Capability(FEATURE_SIDES, CAPTYPE_USER_DEFINABLE),
         Capability(FEATURE_SIDES, CAPTYPE_INT_RANGE), true, false},
        {"other types by number", Capability(FEATURE_SIDES, CAPTYPE_INT_RANGE),
         Capability(FEATURE_SIDES, CAPTYPE_SUPPORTED_VALUES), true, false},
        {"unspecified first", ItemOf(5, OptionValue()), ItemOf(0, Option(FEATURE_FINISHINGS, u"3")), true, false},
        {"enum names as numbers", ItemOf(0, Option(FEATURE_FINISHINGS, u"7")), ItemOf(1, Option(FEATURE_FINISHINGS, u"13")),
         true, false},
        {"keywords by name", ItemOf(3, Option(FEATURE_SIDES, u"one-sided")),
         ItemOf(0, Option(FEATURE_SIDES, u"two-sided-long-edge")), true, false},
        {"the same keyword once", ItemOf(0, Option(FEATURE_SIDES, u"one-sided")), ItemOf(1, Option(FEATURE_SIDES, u"one-sided")),
         false, false},
        {"strings by index", ItemOf(0, StringValue(CKString(u"z"))), ItemOf(1, StringValue(CKString(u"a"))), true, false},
        {"integers by value", ItemOf(0, IntegerValue(9)), ItemOf(1, IntegerValue(2)), false, true},
        {"equal integers once", ItemOf(0, IntegerValue(2)), ItemOf(1, IntegerValue(2)), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.a, c.b), c.less);
        // The swapped call checks the other half of the ordering. A comparator that answered true
        // both ways would not be a strict weak ordering, and sorted containers have undefined
        // behaviour with such a one.
        EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.b, c.a), c.greater);
    }
    // The id here is a value id, which is neither a feature, a capability nor a list entry. The
    // comparator has no rule for it and throws, even when an attribute is compared with itself.
    const Attribute value(ValueId(VALUE_UNSPECIFIED), IntegerValue(1));
    EXPECT_THROW(SortedXmlOutputAttributeComparator::LessThan(value, value), ExceptionInappropriateAttributeId);
}

// ---- trays, categories, empty values ---------------------------------------------

TEST_F(XmlTranslatorTest, AllowableTraysAreWrittenAsSupportedAndReadBackOnlyInsideTheTrayList)
{
    // The feature sits inside the first entry of the tray list, and that place is what makes the
    // renaming apply.
    const FeatureIdWithContext allowable = Key({FEATURE_INPUT_TRAYS_COL, Item(0), FEATURE_TRAY_FEED_ALLOWABLE});
    settings.SetOptionsList(allowable, {Value(FEATURE_TRAY_FEED_ALLOWABLE, u"stack")});
    const std::string body = Body(settings);
    // Only the start of the body is searched for, with the whole chain of parents in it, so the
    // renamed element is found at its proper place and not just anywhere in the document.
    EXPECT_NE(body.find("<input-trays-col syntax=\"1setOf\"><value syntax=\"collection\"><tray-feed-supported "
                        "syntax=\"1setOf\"><value syntax=\"keyword\">stack</value></tray-feed-supported>"),
              std::string::npos)
        << body;

    // Reading back has to undo the renaming: inside the tray list the -supported name must lead to
    // the allowable feature again and not to a capability.
    Import(other, Doc(body));
    EXPECT_EQ(other.GetNumberOfListItems(allowable), 1u);

    // Elsewhere the name is the capability's own.
    Import(other, Doc("<tray-feed-supported syntax=\"1setOf\"><value syntax=\"keyword\">stack</value></tray-feed-supported>"));
    // At the top level the same element name means the supported values of the tray feed feature.
    // The next check looks at the top-level allowable path only, so the entry that the first
    // import left inside the tray list does not disturb it.
    EXPECT_EQ(other.GetNumberOfListItems(CapabilityIdWithContext(Path({FEATURE_TRAY_FEED}), CAPTYPE_SUPPORTED_VALUES)), 1u);
    EXPECT_EQ(other.GetNumberOfListItems(Path({FEATURE_TRAY_FEED_ALLOWABLE})), 0u);
}

// With the translator's defaults an empty string and an empty list become self-closed elements.
// With both switches off they are left out completely, including the element itself.
TEST_F(XmlTranslatorTest, EmptyListsAndStringsAreWrittenOnlyWhereTheDocumentAllowsThem)
{
    settings.SetStringValue(Path({FEATURE_JOB_NAME}), CKString());
    // The list has no entries but still carries a kind, since the kind belongs to the list.
    settings.SetValue(Path({FEATURE_PAGE_RANGES}), std::make_unique<ListOfValues>(AVK::AVTE_RANGEOFINTEGER));
    settings.SetIntegerValue(Path({FEATURE_COPIES}), 1);
    EXPECT_EQ(Body(settings), "<copies syntax=\"integer\">1</copies><job-name syntax=\"name\" xml:space=\"preserve\"/>"
                              "<page-ranges syntax=\"1setOf\"/>");

    // The switches are set between construction and export. The same settings are exported again,
    // so any difference from the first body comes from the switches.
    TicketTranslator strict(settings, filters, policies, upgrade);
    strict.allowEmptyLists = false;
    strict.allowEmptyStrings = false;
    ByteBuffer out;
    strict.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string xml = Text(out);
    // The element that must remain is checked first: without it the two searches below would also
    // succeed on a document with nothing in it.
    EXPECT_NE(xml.find("<copies"), std::string::npos);
    EXPECT_EQ(xml.find("job-name"), std::string::npos);
    EXPECT_EQ(xml.find("page-ranges"), std::string::npos);
}

// The same value is written once as it is and once with the conversion, then the converted
// document is read with and without the matching import mode. The two modes are separate settings
// of the translator, so a writer that converts needs a reader that converts back.
TEST_F(XmlTranslatorTest, ContextFeaturesAreWrittenAndReadInPlaceOfTheirParentsWhereTheModeSaysSo)
{
    settings.SetIntegerValue(Key({FEATURE_FINISHINGS_COL, FEATURE_COPIES}), 1);
    const std::string plain = Body(settings);
    // The unconverted form is pinned first, so the later difference can be put down to the
    // conversion mode alone.
    EXPECT_EQ(plain, "<finishings-col syntax=\"collection\"><copies syntax=\"integer\">1</copies></finishings-col>");

    TicketTranslator writer(settings, filters, policies, upgrade);
    writer.conversion = AttributeTranslatorForXml::E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT;
    ByteBuffer out;
    writer.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string converted = Text(out);
    EXPECT_NE(converted.find("<finishings-col-context syntax=\"collection\"><copies syntax=\"integer\">1</copies>"
                             "</finishings-col-context>"),
              std::string::npos)
        << converted;

    // Read with conversion 3 the context feature lands in its parent;
    // without, it is a context feature proper, which this filter (402)
    // leaves out.
    TicketTranslator reader(other, filters, policies, upgrade);
    reader.conversion = AttributeTranslatorForXml::E_CONVERT_XXX_CONTEXT_ON_IMPORT;
    reader.ImportFromBuffer(out, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE);
    int32_t copies = 0;
    EXPECT_EQ(other.GetIntegerValue(Key({FEATURE_FINISHINGS_COL, FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    // The value from the converting import has to go first. If it stayed, the check that the
    // second import puts nothing there would fail on the old value.
    other.GetRootListOfAttributes().DeleteAllAttributes();
    Import(other, converted);
    EXPECT_NE(other.GetIntegerValue(Key({FEATURE_FINISHINGS_COL, FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    // Together with the check before it, this shows that the value was dropped and did not just
    // land in the other of the two collections.
    EXPECT_NE(other.GetIntegerValue(Key({FEATURE_FINISHINGS_COL_CONTEXT, FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
}

// Top-level attributes in two category elements, as the job ticket has them.
class GroupingTranslator : public TicketTranslator {
public:
    using TicketTranslator::TicketTranslator;

protected:
    XmlDomElement GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                const AttributeId& id) const override
    {
        // Nested attributes keep the parent they were given. Only top-level ones are moved into a
        // category, otherwise the cross-feed element, for example, would be torn out of its
        // resolution.
        if (!topLevel)
            return parent;
        // The id type is tested before the cast because a top-level id can also be a capability,
        // for which a cast to FeatureId would not be valid. Such ids fall into the second group.
        const bool first = id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
                           static_cast<const FeatureId&>(id).GetFeatureEnum() == FEATURE_COPIES;
        // Asks for the category by name on each call and gets the existing element from the second
        // call on. That is why the resolution and the sides end up in one group-b and not in two.
        return document.GetOrCreateCategoryElement(parent, CKString(first ? u"group-a" : u"group-b"), 1);
    }
};

// Checks the exact layout text, because the categories come from the subclass while indentation
// and closing lines are the translator's work. Each level adds one tab, a category's closing tag
// stands on its own line, and nothing follows the root's closing tag.
TEST_F(XmlTranslatorTest, CategoryElementsOfTheSubclassAreLaidOutClosedAndDescendedIntoOnImport)
{
    settings.SetIntegerValue(Path({FEATURE_COPIES}), 2);
    settings.SetOptionValue(Path({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
    settings.SetResolutionValue(Path({FEATURE_PRINTER_RESOLUTION}), 600, 600, ResolutionValue::UNITS_DPI);
    GroupingTranslator translator(settings, filters, policies, upgrade);
    ByteBuffer out;
    translator.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    EXPECT_EQ(Text(out), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE kpif SYSTEM \"kpif-v02076.dtd\">\r\n"
                         "<kpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">\r\n"
                         "\t<group-a>\r\n\t\t<copies syntax=\"integer\">2</copies>\r\n\t</group-a>\r\n"
                         "\t<group-b>\r\n\t\t<printer-resolution syntax=\"resolution\">\r\n"
                         "\t\t\t<cross-feed syntax=\"integer\">600</cross-feed>\r\n"
                         "\t\t\t<feed-direction syntax=\"integer\">600</feed-direction>\r\n"
                         "\t\t\t<units syntax=\"integer\">3</units>\r\n\t\t</printer-resolution>\r\n"
                         "\t\t<sides syntax=\"keyword\">one-sided</sides>\r\n\t</group-b>\r\n</kpif>");

    // The import goes through the plain ticket translator, which knows nothing of the groups. The
    // group elements map to no feature, so it looks inside them and puts their children at the top
    // level. Comparing two ungrouped exports then compares the settings themselves.
    Import(other, Text(out));
    EXPECT_EQ(Export(other), Export(settings));
}

// ---- import ------------------------------------------------------------------------

TEST_F(XmlTranslatorTest, MergeOfALaidOutDocumentMergesIntoTheOneExistingCollection)
{
    const FeatureIdWithContext trays = Key({FEATURE_INPUT_TRAYS_COL});
    // Gives other one tray that has sides but no copies. The document brings a tray with copies
    // only, so after a merge the two origins can be told apart.
    other.SetOptionValue(Key({FEATURE_INPUT_TRAYS_COL, Item(0), FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
    ASSERT_EQ(other.GetNumberOfListItems(trays), 1u);
    // The line breaks and tabs matter here: a parser reports them as text between the elements,
    // and they must not be taken for list entries or values.
    Import(other,
           "<?xml version=\"1.0\"?>\r\n<kpif version=\"1.0\">\r\n\t<input-trays-col syntax=\"1setOf\">\r\n"
           "\t\t<value syntax=\"collection\">\r\n\t\t\t<copies syntax=\"integer\">2</copies>\r\n\t\t</value>\r\n"
           "\t</input-trays-col>\r\n</kpif>\r\n",
           AttributeTranslator::E_ACTION_MERGE);
    // Two entries would mean that the tray of the document was appended beside the existing one.
    // Sides and copies are then both read from entry 0, which shows that the old value survived
    // and the new one arrived in the same collection.
    EXPECT_EQ(other.GetNumberOfListItems(trays), 1u);
    ValueId sides;
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_INPUT_TRAYS_COL, Item(0), FEATURE_SIDES}), sides), Settings::E_SPECIFIED);
    EXPECT_EQ(sides, Value(FEATURE_SIDES, u"one-sided"));
    int32_t copies = 0;
    EXPECT_EQ(other.GetIntegerValue(Key({FEATURE_INPUT_TRAYS_COL, Item(0), FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 2);
}

// A table of small bodies, each imported into an emptied settings object and judged by its own
// check. What they have in common is that an element that cannot be used is passed over and does
// not fail the import.
TEST_F(XmlTranslatorTest, ElementsAreReadByTheirSyntaxTextAndSkippedWhenTheyMapToNothing)
{
    struct Case {
        const char* label;
        std::string body;
        std::function<void(Settings&)> check;
    };
    // Gives -1 when the feature is not specified, so a check for -1 means that the element was
    // skipped. No case uses -1 as a real value.
    auto integer = [](Settings& s, const FeatureIdWithContext& key) {
        int32_t v = -1;
        return s.GetIntegerValue(key, v) == Settings::E_SPECIFIED ? v : -1;
    };
    // The state returned by the getter is ignored: a feature that was not set gives the empty
    // string, just as a feature set to empty text would.
    auto text = [](Settings& s, tagFeatureEnum feature) {
        CKString v;
        s.GetStringValue(Path({feature}), v);
        return v.ToUtf8();
    };
    // In the number cases the blanks around 2 are dropped and 2.5 becomes 3. In the text cases the
    // blanks at both ends stay or go with the xml:space attribute, while the one between a and b
    // stays either way.
    const std::vector<Case> cases = {
        {"syntax names are case-sensitive", "<copies syntax=\"Integer\">4</copies>",
         [&](Settings& s) { EXPECT_EQ(integer(s, Path({FEATURE_COPIES})), -1); }},
        {"blanks around a number", "<copies syntax=\" integer \"> 2 </copies>",
         [&](Settings& s) { EXPECT_EQ(integer(s, Path({FEATURE_COPIES})), 2); }},
        {"whole numbers round half away", "<copies syntax=\"integer\">2.5</copies>",
         [&](Settings& s) { EXPECT_EQ(integer(s, Path({FEATURE_COPIES})), 3); }},
        {"preserved text keeps its blanks", "<job-name syntax=\"text\" xml:space=\"preserve\">  a b  </job-name>",
         [&](Settings& s) { EXPECT_EQ(text(s, FEATURE_JOB_NAME), "  a b  "); }},
        {"a name without preserve loses them", "<job-name syntax=\"name\">  a b  </job-name>",
         [&](Settings& s) { EXPECT_EQ(text(s, FEATURE_JOB_NAME), "a b"); }},
        {"a collection of a list feature is its one entry",
         "<input-trays-col syntax=\"collection\"><copies syntax=\"integer\">5</copies></input-trays-col>",
         [&](Settings& s) {
             // The document gives the collection directly, without a value element around it.
             // Because the feature holds a list, the reader wraps the collection as entry 0.
             EXPECT_EQ(s.GetNumberOfListItems(Key({FEATURE_INPUT_TRAYS_COL})), 1u);
             EXPECT_EQ(integer(s, Key({FEATURE_INPUT_TRAYS_COL, Item(0), FEATURE_COPIES})), 5);
         }},
        {"an integer naming a value of an option feature", "<sides syntax=\"integer\">one-sided</sides>",
         [&](Settings& s) {
             // The text is no number although the syntax says integer. For a feature whose values
             // are options the text is looked up as a value name, so the result is the known
             // keyword.
             ValueId v;
             EXPECT_EQ(s.GetOptionValue(Path({FEATURE_SIDES}), v), Settings::E_SPECIFIED);
             EXPECT_EQ(v, Value(FEATURE_SIDES, u"one-sided"));
         }},
        {"an unknown keyword becomes a run-time value", "<sides syntax=\"keyword\">x-sides-from-device</sides>",
         [&](Settings& s) {
             // The name is not in the vocabulary and is created during the import. Such created
             // values count against the limit tested further down.
             ValueId v;
             EXPECT_EQ(s.GetOptionValue(Path({FEATURE_SIDES}), v), Settings::E_SPECIFIED);
             EXPECT_EQ(v.GetValueName().ToUtf8(), "x-sides-from-device");
         }},
        {"unknown names, value in a collection, no syntax, a list for a scalar: skipped, the rest read",
         "<no-such-feature syntax=\"integer\">1</no-such-feature><media-col syntax=\"collection\">"
         "<value syntax=\"integer\">1</value></media-col><job-name>x</job-name>"
         "<copies syntax=\"1setOf\"><value syntax=\"integer\">1</value></copies><kdrv-booklet syntax=\"boolean\">true"
         "</kdrv-booklet>",
         [&](Settings& s) {
             // The good element stands last in the body, so reading it proves that none of the
             // unusable elements before it stopped the import. The checks after it make sure that
             // those left nothing behind, not even a list entry.
             bool booklet = false;
             EXPECT_EQ(s.GetBooleanValue(Path({FEATURE_KDRV_BOOKLET}), booklet), Settings::E_SPECIFIED);
             EXPECT_TRUE(booklet);
             EXPECT_EQ(integer(s, Path({FEATURE_COPIES})), -1);
             EXPECT_EQ(text(s, FEATURE_JOB_NAME), "");
             EXPECT_EQ(s.GetNumberOfListItems(Key({FEATURE_MEDIA_COL})), 0u);
         }},
        {"categories are descended into", "<group><copies syntax=\"integer\">6</copies></group>",
         [&](Settings& s) { EXPECT_EQ(integer(s, Path({FEATURE_COPIES})), 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one target. A value left by an earlier case could satisfy a later check
        // or break one that expects nothing.
        other.GetRootListOfAttributes().DeleteAllAttributes();
        Import(other, Doc(c.body));
        c.check(other);
    }
}

// Two things are read from the document here: the version details that the translator keeps after
// the import, and the version that the destination's upgrade services receive. The first part
// works with a destination that has no such services.
TEST_F(XmlTranslatorTest, TheVersionPassReadsTheAttributesTheDeviceReportedUnsupported)
{
    TicketTranslator translator(other, filters, policies, upgrade);
    translator.ImportFromBuffer(
        Bytes(Doc("<unsupported-attributes syntax=\"collection\"><requested-attributes syntax=\"1setOf\">"
                  "<value syntax=\"keyword\">sides</value><value syntax=\"keyword\">copies</value>"
                  "</requested-attributes></unsupported-attributes>"
                  "<creator-version-attributes syntax=\"text\">4.1</creator-version-attributes>")),
        AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_ACTION_REPLACE);
    // Stops the test if no version information was kept, since the lines below follow the pointer.
    ASSERT_TRUE(translator.lastVersion);
    EXPECT_EQ(filters.formats.back(), FPE_DRIVER_VERSION_FEATURES);
    EXPECT_EQ(translator.lastVersion->GetCreatorVersionAttributes().ToUtf8(), "4.1");
    std::vector<std::string> unsupported;
    // The names come back in document order, sides before copies, and not sorted as the exporter
    // would sort them.
    for (const CKString& name : translator.lastVersion->GetUnsupportedRequestedAttributesAsStrings())
        unsupported.push_back(name.ToUtf8());
    EXPECT_EQ(unsupported, (std::vector<std::string>{"sides", "copies"}));

    // A destination with upgrade services learns which version wrote the document.
    Settings upgradable(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                        &upgrade, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
    // The settings object and its translator share the fixture's one upgrade object, so the result
    // can be read from the fixture afterwards.
    TicketTranslator into(upgradable, filters, policies, upgrade);
    into.ImportFromBuffer(Bytes(Doc("<creator-version-attributes syntax=\"text\">5.0</creator-version-attributes>")),
                          AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_ACTION_REPLACE);
    // The pointer is checked first because it is followed in the next line. The version 5.0
    // differs from the 4.1 above, so a value left from the first document would not pass.
    ASSERT_TRUE(upgrade.GetSharedSourceDriverVersionAttributes());
    EXPECT_EQ(upgrade.GetSharedSourceDriverVersionAttributes()->GetCreatorVersionAttributes().ToUtf8(), "5.0");
}

// Each bad document is tried on settings that already hold a value, to see both the code it gives
// and that it changes nothing.
TEST_F(XmlTranslatorTest, BadDocumentsGiveTheirCodeAndLeaveEarlierImportsInPlace)
{
    Import(other, Doc("<copies syntax=\"integer\">7</copies>"));
    // The number differs from the 7 imported before. If a failing import applied even part of its
    // document, copies would read 9 afterwards.
    const std::string good = Doc("<copies syntax=\"integer\">9</copies>");
    struct Case {
        const char* label;
        std::string bytes;
        size_t cap;
        uint16_t code;
    };
    // The truncated case cuts nine characters, the closing root tag and the last two of the copies
    // tag, so the 9 is complete when the error appears and still must not be applied. The capped
    // case allows one byte less than the document has. An empty document has a code of its own,
    // 25, while the others give 2.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 9), 0, 2},
        {"not XML", "copies=9", 0, 2},
        {"entity declaration", "<?xml version=\"1.0\"?><!DOCTYPE kpif [<!ENTITY n \"9\">]><kpif><copies syntax=\"integer\">"
                               "&n;</copies></kpif>", 0, 2},
        {"over the caller's cap", good, good.size() - 1, 2},
        {"empty", "", 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cap of the table goes straight through; in the rows with 0 the default maximum
        // applies.
        EXPECT_EQ(ImportCode(other, c.bytes, c.cap), c.code);
        int32_t copies = 0;
        EXPECT_EQ(other.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
        EXPECT_EQ(copies, 7);
    }
    // Up to the default cap a document is read.
    EXPECT_EQ(ImportCode(other, good + std::string(1000, ' ')), 0);
    // Blanks after the root element are legal XML, so both documents are well formed and only
    // their size differs. Here the blanks alone fill the default cap, so the document in front of
    // them takes it over by its own length.
    EXPECT_EQ(ImportCode(other, good + std::string(AttributeTranslatorForXml::kDefaultMaximumDocumentSize, ' ')), 2);
}

// Import creates a value for each unknown keyword it accepts, so a document could otherwise make
// it create any number. The test reaches the limit on created values, then the one on nested
// lists, and reads from the translator how much was left out.
TEST_F(XmlTranslatorTest, OneImportCreatesAtMostTheLimitOfNewValuesAndNestsAtMostTheLimitOfLists)
{
    std::string body = "<finishings syntax=\"1setOf\">";
    for (int i = 0; i < 300; ++i)
        body += "<value syntax=\"keyword\">x-limit-" + std::to_string(i) + "</value>";
    // One last entry has a name of 256 characters. It comes after the 300 numbered names and is
    // counted among the skipped entries too.
    body += "<value syntax=\"keyword\">" + std::string(256, 'n') + "</value></finishings>";
    TicketTranslator translator(other, filters, policies, upgrade);
    translator.ImportFromBuffer(Bytes(Doc(body)), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(other.GetNumberOfListItems(Path({FEATURE_FINISHINGS})), AttributeTranslatorForXml::kuMaxCreatedValuesPerImport);
    // There are 301 entries in all. 256 values are created, which leaves 44 of the numbered names
    // and the long one: 300 - 256 + 1 = 45 skipped. The import still succeeds and keeps the
    // entries up to the limit.
    EXPECT_EQ(translator.GetLastImportSkippedByLimits(), 300u - 256u + 1u);
    // Values that exist by then are found again, not created.
    translator.ImportFromBuffer(Bytes(Doc("<finishings syntax=\"1setOf\"><value syntax=\"keyword\">x-limit-0</value>"
                                          "</finishings>")),
                                AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
    // The same translator is used again, so a zero here also shows that the counter starts afresh
    // with each import and does not carry the 45 along.
    EXPECT_EQ(translator.GetLastImportSkippedByLimits(), 0u);

    // Lists nested past the depth limit are skipped; the levels above stay.
    std::string deep;
    const int levels = AttributeTranslatorForXml::kiMaxImportListDepth;
    // Each round opens a tray list and one entry in it, so the lists nest as deep as the limit's
    // number. The second loop closes them in the same number, which keeps the document well
    // formed.
    for (int i = 0; i < levels; ++i)
        deep += "<input-trays-col syntax=\"1setOf\"><value syntax=\"collection\">";
    deep += "<copies syntax=\"integer\">1</copies>";
    for (int i = 0; i < levels; ++i)
        deep += "</value></input-trays-col>";
    // A second copies element follows at the top level. It has another value than the innermost
    // one, so reading 3 shows that the import went on after the part it skipped.
    translator.ImportFromBuffer(Bytes(Doc(deep + "<copies syntax=\"integer\">3</copies>")),
                                AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_GE(translator.GetLastImportSkippedByLimits(), 1u);
    int32_t copies = 0;
    EXPECT_EQ(other.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 3);
    // The outermost list keeps its one entry: only the levels that are too deep are cut off, not
    // the whole structure around them.
    EXPECT_EQ(other.GetNumberOfListItems(Key({FEATURE_INPUT_TRAYS_COL})), 1u);
}

// ---- whole documents ---------------------------------------------------------------

TEST_F(XmlTranslatorTest, HostileJobNameCannotStartAPjlLine)
{
    // The name contains a lone LF, a CR LF pair and a lone CR, two of them directly followed by
    // text that would be a printer command if it began a line.
    settings.SetStringValue(Path({FEATURE_JOB_NAME}), CKString(u"a\n@PJL ENTER LANGUAGE=X\r\n@PJL RESET\rb"));
    const std::string pjl = Export(settings, true, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT);
    size_t start = 0;
    // Walks through the output line by line. A line ends at CR LF, must begin with the ten
    // characters of the comment prefix and may not contain a single CR or LF, which a printer
    // might also take for a line end. The assertion also demands that the last line is terminated.
    while (start < pjl.size()) {
        const size_t end = pjl.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(pjl.compare(start, 10, "@PJL KCPT "), 0) << pjl.substr(start, end - start);
        EXPECT_EQ(pjl.substr(start, end - start).find_first_of("\r\n"), std::string::npos);
        start = end + 2;
    }
    // The breaks are written as character references, LF as number 10 and CR as number 13. The
    // command text itself stays readable but is now in the middle of a comment line.
    EXPECT_NE(pjl.find("a&#10;@PJL ENTER LANGUAGE=X&#13;&#10;@PJL RESET&#13;b"), std::string::npos);

    // Read back, the name is the same.
    std::string xml = Export(settings, true);
    // The references also matter for reading back: an XML parser turns a literal CR LF or CR into
    // LF, and the name would come back changed. Written as references, both characters survive.
    Import(other, xml);
    CKString name;
    other.GetStringValue(Path({FEATURE_JOB_NAME}), name);
    EXPECT_EQ(name.ToUtf8(), "a\n@PJL ENTER LANGUAGE=X\r\n@PJL RESET\rb");
}

// Three goldens fix the laid-out, the PJL and the compact text of the same settings, and the
// laid-out text is then imported and exported again. In golden update mode only the three file
// comparisons are skipped; the other checks still run.
TEST_F(XmlTranslatorTest, LaidOutExportMatchesItsGoldensAndReadsBackToTheSameSettings)
{
    settings.SetIntegerValue(Path({FEATURE_COPIES}), 2);
    settings.SetOptionValue(Path({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    settings.SetStringValue(Path({FEATURE_JOB_NAME}), CKString(u"Demo"));
    // Set as 7, 3, so the goldens show the exporter's numeric order and not the order in which the
    // values were set.
    settings.SetValue(Path({FEATURE_FINISHINGS}), ListOf(AVK::AVTE_OPTION, Options(FEATURE_FINISHINGS, {u"7", u"3"})));
    settings.SetDimensionValue(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                               Dimension(210.0, Dimension::UNITS_MMS));
    settings.SetDimensionValue(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                               Dimension(297.0, Dimension::UNITS_MMS));
    settings.SetResolutionValue(Path({FEATURE_PRINTER_RESOLUTION}), 600, 600, ResolutionValue::UNITS_DPI);

    const std::string layout = Export(settings, true);
    ExpectGolden(layout, "xml_translator_layout.xml");
    ExpectGolden(Export(settings, true, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT),
                 "xml_translator_layout.pjl");
    ExpectGolden(Export(settings, false), "xml_translator_flat.xml");

    // PJL after other lines: no prefix on the first line.
    TicketTranslator translator(settings, filters, policies, upgrade);
    // The buffer already holds a PJL line, and the export has to add to it without changing it.
    // The search pinned to position 0 demands the old line first and the XML declaration directly
    // after it.
    ByteBuffer buffer = Bytes("@PJL SET COPIES=1\r\n");
    translator.ExportToBuffer(buffer, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT, false);
    EXPECT_EQ(Text(buffer).rfind("@PJL SET COPIES=1\r\n<?xml ", 0), 0u) << Text(buffer);

    Import(other, layout);
    // Exporting the imported settings must give the same bytes again, so a value lost or changed
    // on either way shows up even if nobody wrote a check for that feature.
    EXPECT_EQ(Export(other, true), layout);
}

TEST_F(XmlTranslatorTest, FilesAreTheOwnersOnlyAndReadBackWithinTheCap)
{
    char folder[] = "/tmp/xmltranslator.XXXXXX";
    // mkdtemp writes the final name over the six X characters, so folder has to be a writable
    // array and not a pointer to a literal. Each run gets a directory of its own.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/ticket.xml";
    settings.SetIntegerValue(Path({FEATURE_COPIES}), 4);
    TicketTranslator translator(settings, filters, policies, upgrade);
    translator.ExportFile(CKString::FromUtf8(path), AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions. 0600 is read and write for
    // the owner alone; a file created in the ordinary way under the common umask 022 would show
    // 0644.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TicketTranslator reader(other, filters, policies, upgrade);
    reader.ImportFile(CKString::FromUtf8(path), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                      AttributeTranslator::E_ACTION_REPLACE);
    int32_t copies = 0;
    EXPECT_EQ(other.GetIntegerValue(Path({FEATURE_COPIES}), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 4);
    try {
        // The cap is 16 bytes, less than the XML declaration alone, so the file is certainly over
        // it. The code is the same 2 that an oversized buffer gives.
        reader.ImportFile(CKString::FromUtf8(path), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                          AttributeTranslator::E_ACTION_REPLACE, 16);
        ADD_FAILURE() << "no exception";
    } catch (const KpifParseException& e) {
        EXPECT_EQ(e.GetParseCode(), 2);
    }
    // The file goes first, because rmdir removes only an empty directory.
    unlink(path.c_str());
    rmdir(folder);
}

// An export that fails must not leave half a document behind, since the caller's buffer may
// already hold other lines of the job.
TEST_F(XmlTranslatorTest, ValuesWithoutAnElementFormFailTheExportWithCodeSixAndLeaveTheBufferAlone)
{
    settings.SetIntegerValue(Path({FEATURE_COPIES}), 4);
    // Writes past the typed setters straight into the root list, which is how a page size gets
    // under a feature that normally holds an option. The exporter has no element form for that
    // kind.
    settings.GetRootListOfAttributes().AddOrReplaceAttribute(
        FeatureId(FEATURE_SIDES), std::make_unique<PageSizeValue>(Dimension(1.0, Dimension::UNITS_INCHES),
                                                                  Dimension(2.0, Dimension::UNITS_INCHES)));
    TicketTranslator translator(settings, filters, policies, upgrade);
    // Something is put into the buffer beforehand so that a partial append and a cleared buffer
    // would both be noticed at the end. The valid copies value sorts before sides, so the failure
    // does not come at the first attribute.
    ByteBuffer buffer = Bytes("keep");
    try {
        translator.ExportToBuffer(buffer, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT, true);
        // Reached only if the export returns normally. ADD_FAILURE marks the test as failed
        // without throwing, so the check of the buffer still runs.
        ADD_FAILURE() << "no exception";
    } catch (const KpifParseException& e) {
        EXPECT_EQ(e.GetParseCode(), 6);
    }
    EXPECT_EQ(Text(buffer), "keep");
}

}  // namespace
