// The capability-document translator: the sections each kind of contents
// writes, the laid-out document of a driver export (golden), a device
// document imported with and without full population and the changes it
// reports, the get-jobs and get-printer-attributes prescans, and documents
// that are refused without losing what an earlier import brought.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

// The directory comes from a macro the build must define as a string literal, since it is
// converted to std::string here.
std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// Reads in binary mode so that line ends arrive unchanged, which the golden comparison and the
// cut-off documents depend on. A file that cannot be opened records a failure and yields an empty
// string, and the test runs on with that.
std::string ReadText(const char* name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteBuffer Bytes(const std::string& text)
{
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    // The value must be exactly "1"; with "0" or "true" the comparison still runs. A rewriting run
    // returns before the comparison, so it says nothing about whether the output was right.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadText(name)) << name;
}

ValueId Value(tagFeatureEnum feature, const char16_t* name) { return ValueId(FeatureId(feature), CKString(name)); }
FeatureIdWithContext At(tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); }

// The names of the element children of the document's root.
std::vector<std::string> Sections(const ByteBuffer& document)
{
    MicrosoftXmlParser parser(CKString(u"sections"), false);
    // A document that is not well formed throws here, so the callers also check that what was
    // exported can be parsed at all.
    parser.parseOrThrow(document);
    std::vector<std::string> out;
    const XmlDomElement root = parser.getDocument()->getDocumentElement();
    // Skips nodes that are not elements. The blank the template leaves after the root's start tag
    // would otherwise turn up as a section.
    for (XmlDomNode n = root.getFirstChild(); n.isValid(); n = n.getNextSibling())
        if (n.isElement())
            out.push_back(n.getNodeName().ToUtf8());
    return out;
}

// Holds the one model that the translators from Make read and write. GoogleTest builds a new
// fixture for each test, so tests do not see each other's imports, but several Make calls within
// one test share the model and a later import meets what an earlier one left.
class KcapTest : public ::testing::Test {
protected:
    CapsModel model;

    // The defaults describe a translator with no operation, no requested names and no full
    // population. Tests that need a second model cannot use this, because it is tied to the
    // fixture's model, and construct a KcapTranslator by hand with the same argument order.
    std::unique_ptr<KcapTranslator> Make(KcapContentsOfInterestEnum contents,
                                         KcapFullyPopulateOnImportEnum populate = EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                                         ValueId operation = ValueId(VALUE_UNSPECIFIED),
                                         std::vector<CKString> names = {})
    {
        return std::make_unique<KcapTranslator>(
            contents, names, operation, populate, model.upgrades, nullptr, model.filters, model.caps,
            model.Capabilities(), model.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
            model.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
            model.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *model.current);
    }
    Settings& Printer() { return model.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER); }

    // A device with two sides, copies and media types, and values in every
    // settings store.
    void FillModel()
    {
        CapabilitiesManager& caps = model.caps;
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), std::vector<FeatureId>{F(u"copies"), F(u"media-type"), F(u"sides")}, true);
        caps.AddOptionsCapability(At(FEATURE_SIDES),
                                  {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
                                  false);
        caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 999);
        // Empty lists and empty strings are written: the device offers no
        // media type yet, and the default job name is empty.
        model.Capabilities().SetOptionsList(CapabilityIdWithContext(At(FEATURE_MEDIA_TYPE), CAPTYPE_SUPPORTED_VALUES),
                                            {});
        // The stores get different values on purpose of telling them apart: copies is 1 in the
        // standard defaults and 3 in the current settings, while the printer defaults get no
        // copies at all. The get-jobs test relies on both the 3 and the gap.
        model.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(At(FEATURE_COPIES), 1);
        model.defaults->GetSettings(DEFAULT_SETTINGS_STANDARD).SetStringValue(At(FEATURE_JOB_NAME), CKString());
        model.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)
            .SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"one-sided"), true);
        Printer().SetOptionValue(At(FEATURE_MEDIA_TYPE), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        model.current->SetIntegerValue(At(FEATURE_COPIES), 3);
    }

    // The context's own supported features (no inheritance).
    std::vector<int32_t> SupportedAt(const FeatureIdWithContext& context)
    {
        std::vector<FeatureId> features;
        model.caps.GetSupportedFeaturesReference(context, nullptr, nullptr, false, false, false)
            .GetVectorOfFeatures(features);
        return Numbers(features);
    }
    bool HoldsCapability(const FeatureIdWithContext& feature, CapabilityTypeEnum type)
    {
        // Starts from E_ABSENT and looks at the code alone; the returned copy is dropped. Any code
        // other than E_ABSENT counts as held, whatever the value is.
        int code = Settings::E_ABSENT;
        model.Capabilities().GetAttributeValueCopy(CapabilityIdWithContext(feature, type), code);
        return code != Settings::E_ABSENT;
    }
    // Imports the same device file with the same replace action each time. Differences between
    // tests that use it therefore come from how the translator was made or from what the model
    // held before.
    void ImportDevice(KcapTranslator& translator)
    {
        translator.ImportFromBuffer(Bytes(ReadText("kcap_device.xml")),
                                    AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                    AttributeTranslator::E_ACTION_REPLACE);
    }
};

// What the root supports after the device file is imported. It is compared as a vector, so the
// order of the features counts as well as their presence. It is filled during static
// initialisation, so F has to work before main starts.
const std::vector<int32_t> kDeviceRootFeatures = {F(u"booklet-making").GetFeatureEnum(), F(u"copies").GetFeatureEnum(),
                                                  F(u"media-col").GetFeatureEnum(), F(u"media-type").GetFeatureEnum(),
                                                  F(u"sides").GetFeatureEnum()};

} // namespace

TEST(KcapNames, DebugNamesAndSections)
{
    EXPECT_EQ(KcapTranslator::GetDebugDisplayString(EKCAP_DRIVER), CKString(u"EKCAP_DRIVER"));
    EXPECT_EQ(KcapTranslator::GetDebugDisplayString(EKCAP_KSDF), CKString(u"EKCAP_KSDF"));
    // The numbers cast here and below stand for no named enumerator. The lookup must answer them
    // with a fixed text, since it is also used to print unexpected values in failure messages.
    EXPECT_EQ(KcapTranslator::GetDebugDisplayString(static_cast<KcapContentsOfInterestEnum>(9)), CKString(u"UNKNOWN!"));
    EXPECT_EQ(KcapTranslator::GetDebugDisplayStringForFullyPopulatePolicy(EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT),
              CKString(u"EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT"));
    EXPECT_EQ(KcapTranslator::GetDebugDisplayStringForFullyPopulatePolicy(static_cast<KcapFullyPopulateOnImportEnum>(1)),
              CKString(u"UNKNOWN!"));
    EXPECT_EQ(KcapTranslator::GetDebugDisplayString(AttributeTranslatorForXml::E_RAW_XML_OUTPUT),
              CKString(u"E_RAW_XML_OUTPUT"));
    EXPECT_EQ(KcapTranslator::GetSectionElementName(5), CKString(u"printer-defaults"));
    // An index without a section gives an empty name and does not throw.
    EXPECT_TRUE(KcapTranslator::GetSectionElementName(7).IsEmpty());
}

TEST_F(KcapTest, EachContentsWritesItsSectionsInOrder)
{
    FillModel();
    // A printer and a user stock entry, for the stock contents.
    for (bool user : {false, true}) {
        FeatureIdWithContext entry;
        // A user entry differs from a printer entry by one leading feature; the rest of the path
        // is the same. The search for kdrv-user-paper-col further down depends on that.
        if (user)
            entry.PushFeature(FeatureId(FEATURE_KDRV_USER_PAPER_COL));
        entry.PushFeature(FeatureId(FEATURE_MEDIA_COL_DATABASE));
        entry.PushListOfValuesItemId(ListOfValuesItemId(0));
        entry.PushFeature(FeatureId(FEATURE_MEDIA_COL));
        entry.PushFeature(FeatureId(FEATURE_MEDIA_TYPE));
        // The two lists get different media types, so the exported text shows which list it came
        // from.
        model.current->SetOptionValue(entry, Value(FEATURE_MEDIA_TYPE, user ? u"labels" : u"stationery"), true);
    }

    // The section names are compared in order. The last row uses a number that is no named
    // contents and expects the same sections as EKCAP_KSDF, so an unknown value falls back and is
    // not refused.
    const struct {
        KcapContentsOfInterestEnum contents;
        std::vector<std::string> sections;
    } cases[] = {
        {EKCAP_DRIVER, {"capabilities-attributes", "default-settings-attributes", "supplemental-defaults"}},
        {EKCAP_PRINTER, {"capabilities-attributes", "printer-defaults"}},
        {EKCAP_PRINTER_STOCKS, {"current-settings"}},
        {EKCAP_USER_STOCKS, {"current-settings"}},
        {EKCAP_KSDF, {"capabilities-attributes", "current-settings"}},
        {static_cast<KcapContentsOfInterestEnum>(17), {"capabilities-attributes", "current-settings"}},
    };
    for (const auto& c : cases) {
        ByteBuffer out;
        Make(c.contents)->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        EXPECT_EQ(Sections(out), c.sections) << KcapTranslator::GetDebugDisplayString(c.contents).ToUtf8();
    }
    // The stock contents write their own stock list and nothing else of the
    // current settings.
    for (bool user : {false, true}) {
        ByteBuffer stocks;
        Make(user ? EKCAP_USER_STOCKS : EKCAP_PRINTER_STOCKS)
            ->ExportToBuffer(stocks, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        const std::string text = Text(stocks);
        EXPECT_NE(text.find("<media-col-database"), std::string::npos) << user;
        // Comparing the search result with the flag checks both directions at once: the element
        // must be there for the user stocks and missing for the printer stocks.
        EXPECT_EQ(text.find("<kdrv-user-paper-col") != std::string::npos, user) << text;
        // The angle brackets tie the match to the whole text of an element, so a name or attribute
        // containing the word does not count.
        EXPECT_NE(text.find(user ? ">labels<" : ">stationery<"), std::string::npos) << text;
        EXPECT_EQ(text.find(user ? ">stationery<" : ">labels<"), std::string::npos) << text;
        // FillModel set copies to 3 in the current settings, so its absence shows that the export
        // leaves out settings outside the stock list.
        EXPECT_EQ(text.find("<copies"), std::string::npos) << text;
    }
}

TEST_F(KcapTest, DriverDocumentIsLaidOutAsDocumented)
{
    FillModel();
    // The same translator writes both the laid-out and the flat document, so the second export
    // also shows that the first left nothing behind in it.
    auto translator = Make(EKCAP_DRIVER);
    ByteBuffer laid;
    translator->ExportToBuffer(laid, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    ExpectGolden(Text(laid), "kcap_translator_driver_layout.xml");
    // The export appends; without layout the root keeps the template's
    // single blank and nothing else is indented.
    ByteBuffer flat = Bytes("x");
    // The buffer already holds one byte. It must still come first afterwards, with the document
    // following it.
    translator->ExportToBuffer(flat, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string text = Text(flat);
    // Stops the test here if next to nothing was written, because the search for double blanks
    // below would pass on an empty document.
    ASSERT_GT(text.size(), 100u);
    EXPECT_EQ(text.substr(0, 1), "x");
    // Two blanks in a row would be a sign of indentation. This works as long as none of the values
    // from FillModel contain a double blank themselves.
    EXPECT_EQ(text.find("  "), std::string::npos);
    EXPECT_NE(text.find("xml:lang=\"en-US\"> <capabilities-attributes>"), std::string::npos);
    // Read back into a second model, the document gives the same document.
    CapsModel other;
    KcapTranslator back(EKCAP_DRIVER, {}, ValueId(VALUE_UNSPECIFIED), EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                        other.upgrades, nullptr, other.filters, other.caps, other.Capabilities(),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *other.current);
    // The document was written by this translator, so it is read as internal data of the current
    // version. The other tests import as external data that may be old.
    back.ImportFromBuffer(laid, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                          AttributeTranslator::E_ACTION_REPLACE);
    ByteBuffer again;
    back.ExportToBuffer(again, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    // Comparing the whole laid-out text catches a value that is lost, moved to another section or
    // written in another order.
    EXPECT_EQ(Text(again), Text(laid));
}

TEST_F(KcapTest, DeviceDocumentWithFullPopulationCompletesTheContexts)
{
    ChangeRecorder recorder;
    // One shared context built on a default FeatureId serves for both registering and
    // unregistering, so the two calls name the same registration.
    const SharedPtr<SettingIdWithContext> everywhere(new FeatureIdWithContext(FeatureId()));
    model.changes.RegisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), everywhere, FeatureChangeId(),
                                   0);
    ImportDevice(*Make(EKCAP_PRINTER, EKCAP_FULLY_POPULATE_ON_IMPORT));
    // The recorder is a local variable and is destroyed before the fixture's model, so it is taken
    // off the notifier while it still exists. The arguments repeat those of the registration.
    model.changes.UnregisterObserver(recorder, SettingsInstanceId(SETTINGS_CAPABILITIES), everywhere,
                                     FeatureChangeId(), 0);

    EXPECT_EQ(SupportedAt(FeatureIdWithContext()), kDeviceRootFeatures);
    // booklet-making inside media-col takes the list of the root's
    // booklet-making, and its fold type the values of the fold type there.
    const FeatureIdWithContext nested = Ctx({u"media-col", u"booklet-making"});
    EXPECT_EQ(SupportedAt(nested), (std::vector<int32_t>{F(u"booklet-fold-type").GetFeatureEnum()}));
    EXPECT_TRUE(HoldsCapability(Ctx({u"media-col", u"booklet-making", u"booklet-fold-type"}), CAPTYPE_SUPPORTED_VALUES));
    // The printer defaults came in too.
    int32_t copies = 0;
    // FillModel is not called in this test, so the 2 can come from the imported document alone.
    EXPECT_EQ(Printer().GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 2);

    // A set drops repeats, so a kind reported ten times still counts as 1. The loop asks whether
    // each of the six kinds came at least once; how often, in what order and which other kinds
    // came is left open.
    std::set<int32_t> kinds;
    for (const auto& seen : recorder.seen)
        kinds.insert(seen.change);
    for (int32_t kind : {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED, FEAT_CHANGE_USER_DEFINABLE_CHANGED,
                         FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
                         FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST_F(KcapTest, WithoutFullPopulationOnlyTheDocumentsContextsExist)
{
    // What the capabilities held before stays where the document says
    // nothing, and no context is completed.
    model.caps.AddIntegerRangeCapability(At(FEATURE_JOB_NAME), 1, 10);
    // The range on job-name set above is a marker that the device document does not mention.
    // Importing without full population must leave it alone, while the root's feature list still
    // becomes that of the document.
    ImportDevice(*Make(EKCAP_PRINTER));
    EXPECT_EQ(SupportedAt(FeatureIdWithContext()), kDeviceRootFeatures);
    // The counterpart of the previous test: the same file gives this context one feature with full
    // population and none without.
    EXPECT_TRUE(SupportedAt(Ctx({u"media-col", u"booklet-making"})).empty());
    EXPECT_FALSE(HoldsCapability(Ctx({u"media-col", u"booklet-making", u"booklet-fold-type"}), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(HoldsCapability(At(FEATURE_JOB_NAME), CAPTYPE_INT_RANGE));

    // With full population the document replaces the capabilities.
    ImportDevice(*Make(EKCAP_PRINTER, EKCAP_FULLY_POPULATE_ON_IMPORT));
    EXPECT_FALSE(HoldsCapability(At(FEATURE_JOB_NAME), CAPTYPE_INT_RANGE));
}

TEST_F(KcapTest, GetJobsAnswerFillsOnlyTheJobsOfTheCurrentSettings)
{
    FillModel();
    // Full population is asked for on purpose of showing that the operation wins: for a get-jobs
    // answer the capabilities stay as FillModel left them.
    auto translator = Make(EKCAP_PRINTER, EKCAP_FULLY_POPULATE_ON_IMPORT,
                           ValueId(static_cast<tagValueEnum>(KcapTranslator::kOperationGetJobs)), {CKString(u"job-id")});
    translator->ImportFromBuffer(Bytes(ReadText("kcap_get_jobs.xml")),
                                 AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
    // The capabilities and printer defaults of the document are not read.
    std::vector<int32_t> root = SupportedAt(FeatureIdWithContext());
    // Sorting takes the stored order out of the comparison. The expected list has to be written in
    // ascending feature number for this to match.
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<int32_t>{FEATURE_COPIES, FEATURE_SIDES, FEATURE_MEDIA_TYPE}));
    int32_t copies = 0;
    // FillModel puts no copies into the printer defaults, so a value here would have to come from
    // the document.
    EXPECT_EQ(Printer().GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_ABSENT);
    // The root's printer-uri and the requested job attribute come in; the
    // root's copies and the job attribute not asked for do not.
    ValueId uri;
    EXPECT_EQ(model.current->GetOptionValue(At(FEATURE_PRINTER_URI), uri), Settings::E_SPECIFIED);
    EXPECT_EQ(uri.GetValueName(), CKString(u"ipp://127.0.0.1/ipp/print"));
    EXPECT_EQ(model.current->GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 3);
    FeatureIdWithContext job = At(FEATURE_JOB_OBJECT_ATTRIBUTES);
    // Jobs are list items under the job attributes, and index 0 is the first job of the answer.
    // Both member contexts start as copies of this path and differ in their last feature.
    job.PushListOfValuesItemId(ListOfValuesItemId(0));
    FeatureIdWithContext id = job, name = job;
    id.PushFeature(FeatureId(static_cast<tagFeatureEnum>(867)));
    name.PushFeature(FeatureId(FEATURE_JOB_NAME));
    int32_t jobId = 0;
    EXPECT_EQ(model.current->GetIntegerValue(id, jobId), Settings::E_SPECIFIED);
    EXPECT_EQ(jobId, 12);
    CKString jobName;
    // Checks that no value is specified and accepts any other code, so it does not depend on which
    // one an unset job name gives.
    EXPECT_NE(model.current->GetStringValue(name, jobName), Settings::E_SPECIFIED);
}

TEST_F(KcapTest, GetPrinterAttributesAnswerTakesWhatWasAskedFor)
{
    FillModel();
    // Returns the upper end alone. FillModel sets 999 and the document brings 50, so the result
    // tells whether the capability was imported.
    const auto range = [&] {
        int32_t lower = 0, upper = 0;
        model.caps.GetIntegerRange(At(FEATURE_COPIES), lower, upper);
        return upper;
    };
    // FillModel gives sides two values, so a result of 2 means that the document's own list was
    // not taken over.
    const auto sidesSupported = [&] {
        std::vector<ValueId> values;
        model.caps.GetOptions(At(FEATURE_SIDES), values);
        return values.size();
    };
    ValueId sides;
    // The document names the operation and the attributes asked for.
    Make(EKCAP_KSDF)->ImportFromBuffer(Bytes(ReadText("kcap_get_printer_attributes.xml")),
                                       AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                       AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(range(), 50);
    EXPECT_EQ(sidesSupported(), 2u);  // not asked for
    EXPECT_EQ(model.current->GetOptionValue(At(FEATURE_SIDES), sides), Settings::E_SPECIFIED);
    EXPECT_EQ(sides, Value(FEATURE_SIDES, u"two-sided-long-edge"));
    int32_t copies = 0;
    model.current->GetIntegerValue(At(FEATURE_COPIES), copies);
    // The 3 is from FillModel. Copies as a capability was replaced above, while copies as a
    // current setting stays, so the two are selected separately.
    EXPECT_EQ(copies, 3);  // not asked for

    // Only a capability asked for (the translator's names win over the
    // document's): the current settings are not read at all.
    model.current->SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"one-sided"), true);
    model.caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 999);
    Make(EKCAP_KSDF, EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
         ValueId(static_cast<tagValueEnum>(KcapTranslator::kOperationGetPrinterAttributes)),
         {CKString(u"copies-supported")})
        ->ImportFromBuffer(Bytes(ReadText("kcap_get_printer_attributes.xml")),
                           AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                           AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(range(), 50);
    EXPECT_EQ(model.current->GetOptionValue(At(FEATURE_SIDES), sides), Settings::E_SPECIFIED);
    // The document brings two-sided-long-edge, as the first half showed, so one-sided proves that
    // the current settings were passed over.
    EXPECT_EQ(sides, Value(FEATURE_SIDES, u"one-sided"));
}

TEST_F(KcapTest, RefusedDocumentsKeepWhatAnEarlierImportBrought)
{
    auto translator = Make(EKCAP_PRINTER, EKCAP_FULLY_POPULATE_ON_IMPORT);
    ImportDevice(*translator);
    const std::string device = ReadText("kcap_device.xml");
    std::string oversized = device;
    // Adds as many blanks as the size limit allows in total, on top of the device text, so the
    // result is over the limit however long the file is.
    oversized.insert(oversized.size() - 9, AttributeTranslatorForXml::kMaximumCapabilityDocumentSize, ' ');
    // Each row names the parse code expected. Empty input and a well-formed document with another
    // root give 25; text that is not XML, a document type with an entity, a truncated file and an
    // oversized one give 2. Callers can tell the two groups apart, so the codes are part of what
    // is tested.
    const struct {
        const char* what;
        std::string bytes;
        uint16_t code;
    } cases[] = {
        {"not XML", "capabilities: all of them", 2},
        {"empty", "", 25},
        {"entity in the document type",
         "<?xml version=\"1.0\"?><!DOCTYPE kcap [<!ENTITY e \"x\">]><kcap><capabilities-attributes>&e;"
         "</capabilities-attributes></kcap>",
         2},
        {"truncated", device.substr(0, device.size() / 2), 2},
        {"another root", "<?xml version=\"1.0\"?><kpif version=\"1.0\"><current-settings/></kpif>", 25},
        {"larger than 4 MB", oversized, 2},
    };
    // All rows go through the translator that did the successful import. A refusal must therefore
    // leave both the model and the translator fit for the next document.
    for (const auto& c : cases) {
        try {
            translator->ImportFromBuffer(Bytes(c.bytes), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
            // Reached when the import did not throw. It records the failure and the loop goes on
            // to the next row. An exception of another type is not caught below and fails the
            // whole test.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const KpifParseException& e) {
            EXPECT_EQ(e.GetParseCode(), c.code) << c.what;
        }
        EXPECT_EQ(SupportedAt(FeatureIdWithContext()), kDeviceRootFeatures) << c.what;
        // The first check covers what the document stated, this one what full population added to
        // it. A refused import that had already cleared the completed contexts would give 0 here.
        EXPECT_EQ(SupportedAt(Ctx({u"media-col", u"booklet-making"})).size(), 1u) << c.what;
    }
}

TEST_F(KcapTest, CapabilitiesOfCollectionMembersTravelThroughTheirContextFeature)
{
    // Stored under media-col, written under media-col-context, read back
    // under media-col.
    const FeatureIdWithContext type = Ctx({u"media-col", u"media-type"});
    // The support lists are declared level by level, media-col at the root and media-type within
    // media-col, before the member gets its values.
    model.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), std::vector<FeatureId>{F(u"media-col")},
                                                    true);
    model.caps.AddListOfFeaturesSupportedCapability(At(FEATURE_MEDIA_COL), std::vector<FeatureId>{F(u"media-type")},
                                                    true);
    model.caps.AddOptionsCapability(type, {Value(FEATURE_MEDIA_TYPE, u"labels"), Value(FEATURE_MEDIA_TYPE, u"stationery")},
                                    false);
    ByteBuffer document;
    Make(EKCAP_DRIVER)->ExportToBuffer(document, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    EXPECT_NE(Text(document).find("<media-col-context syntax=\"collection\">"), std::string::npos) << Text(document);

    CapsModel other;
    KcapTranslator back(EKCAP_DRIVER, {}, ValueId(VALUE_UNSPECIFIED), EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                        other.upgrades, nullptr, other.filters, other.caps, other.Capabilities(),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *other.current);
    // Here the document is read as external data, unlike in the driver layout test, so the way
    // back from media-col-context is covered for input from outside.
    back.ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                          AttributeTranslator::E_ACTION_REPLACE);
    int code = Settings::E_ABSENT;
    // Looks the values up under the media-col path in a model that started without them, so they
    // can only have been moved there by the import.
    other.Capabilities().GetAttributeValueCopy(CapabilityIdWithContext(type, CAPTYPE_SUPPORTED_VALUES), code);
    EXPECT_EQ(code, Settings::E_SPECIFIED);
    ByteBuffer again;
    back.ExportToBuffer(again, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    EXPECT_EQ(Text(again), Text(document));
}

// The current settings of a document are read without the context
// features: a device's state document holding one (here the media
// collection's context) imports the rest and round-trips without it.
TEST_F(KcapTest, CurrentSettingsRoundTripWithoutContextFeatures)
{
    FillModel();
    ByteBuffer exported;
    Make(EKCAP_KSDF)->ExportToBuffer(exported, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    std::string text = Text(exported);
    // The extra element goes in just before the end tag and becomes the last child of the current
    // settings.
    const size_t end = text.find("</current-settings>");
    // Ends the test if the tag is missing, since inserting at npos would throw std::out_of_range.
    ASSERT_NE(end, std::string::npos) << text;
    text.insert(end, "<media-col-context syntax=\"collection\"><media-type syntax=\"keyword\">labels</media-type>"
                     "</media-col-context>");

    CapsModel other;
    KcapTranslator back(EKCAP_KSDF, {}, ValueId(VALUE_UNSPECIFIED), EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                        other.upgrades, nullptr, other.filters, other.caps, other.Capabilities(),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                        other.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *other.current);
    back.ImportFromBuffer(Bytes(text), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                          AttributeTranslator::E_ACTION_REPLACE);
    int32_t copies = 0;
    // The 3 was exported from the first model, so the unwanted element did not make the import
    // drop the settings next to it.
    EXPECT_EQ(other.current->GetIntegerValue(At(FEATURE_COPIES), copies), Settings::E_SPECIFIED);
    EXPECT_EQ(copies, 3);
    ByteBuffer again;
    back.ExportToBuffer(again, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    EXPECT_EQ(Text(again).find("media-col-context"), std::string::npos) << Text(again);
    // Compared with the export as it was before the insertion, not with the edited text. The
    // context feature must be gone and everything else unchanged.
    EXPECT_EQ(Text(again), Text(exported));
}
