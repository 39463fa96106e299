// The job-ticket translator over a populated model: categories and client
// defaults, the laid-out demo ticket (raw and PJL) against its goldens, the
// round trip into a fresh model, features without a category, hostile
// names and the masking of secrets.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "toolbox/core/KovraException.h"

using namespace sat;

namespace {

// Tests KpifTranslator by exporting a populated model as raw XML or PJL text and checking that
// text against golden files, by substring searches and by importing it again. PopulateDemo has to
// come before SetDemoSettings, because it installs the device callback and populates the model
// that the settings are written into. Export then reads those settings through a translator made
// for one feature group. The category and masking tables call static functions and need no model.
// The integers below are feature ids, which the tests turn into paths and value ids.
constexpr int kCopies = 43, kSides = 46, kJobName = 78, kColorEffects = 115, kMediaType = 175, kMediaCol = 210,
              kJobPassword = 638, kJobPasswordEncryption = 639, kPrintKpif = 286, kClientDefaults = 753;

using Kpif = AttributeTranslatorForXml;

// Both conversions pass the length explicitly, so a zero byte inside the data is kept and no
// terminator is relied on.
std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }
ByteBuffer Bytes(const std::string& s) { return ByteBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// Binary mode keeps the CR LF pairs of the golden files as they are. A missing file records a
// failure and yields an empty string, so the caller's comparison still runs.
std::string ReadGolden(const char* name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    // The pointer is tested before a std::string is built from it, since constructing one from
    // null is undefined. Only the exact value 1 switches to writing, and such a run compares
    // nothing, so it says nothing about whether the text is right.
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadGolden(name)) << name;
}

// The document inside PJL comment lines; empty when a line lacks the prefix.
std::string StripPjl(const std::string& pjl)
{
    // Ten characters with the trailing blank. For "@PJL KCPT <a>\r\n" at position 0 the line end
    // is found at 13, and 13 - 0 - 10 leaves the three characters of <a>.
    const std::string prefix = "@PJL KCPT ";
    std::string xml;
    size_t at = 0;
    while (at < pjl.size()) {
        if (pjl.compare(at, prefix.size(), prefix) != 0)
            return std::string();
        // A last line without CR LF also makes the result empty, so an export cut off in the
        // middle of a line cannot pass as a complete document.
        const size_t end = pjl.find("\r\n", at);
        if (end == std::string::npos)
            return std::string();
        xml += pjl.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 2;
        // The line break goes back only between lines, not after the last one. "@PJL KCPT
        // <a>\r\n@PJL KCPT </a>\r\n" becomes "<a>\r\n</a>", the shape in which the raw layout is
        // compared.
        if (at < pjl.size())
            xml += "\r\n";
    }
    return xml;
}

// Gives 0 when xmllint accepts the text and -1 when the temporary file could not be created or
// completely written. Otherwise it is the status of std::system, which is also nonzero when the
// tool cannot be run.
int Xmllint(const std::string& xml)
{
    // An array and not a pointer to a literal, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/kovra-kpif-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return -1;
    const ssize_t n = ::write(fd, xml.data(), xml.size());
    ::close(fd);
    int rc = -1;
    // A short write skips the tool, so a truncated file is never judged in place of the document.
    // With --nonet xmllint fetches nothing over the network.
    if (n == static_cast<ssize_t>(xml.size()))
        rc = std::system((std::string("xmllint --noout --nonet ") + path + " 2>/dev/null").c_str());
    ::unlink(path);
    return rc;
}

// The keyword is looked up within one feature, so the feature passed here must be the one the
// value is later set on.
ValueId Named(int feature, const char16_t* name)
{
    return ValueId::GetValueIdForStringValue(FeatureId(Fe(feature)), CKString(name));
}

class KpifModel : public ModelFixture {
protected:
    // The demo device: a handful of job-template and operation attributes,
    // a media type inside media-col and a job password; with clientDefaults
    // the device also takes copies as a client default.
    void PopulateDemo(bool clientDefaults = false)
    {
        // The flag is captured by value because the callback stays stored in the device after this
        // method has returned.
        device.integrate = [clientDefaults](SourceDataIntegratorInterfaces& integrator) {
            ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
            SupportAtRoot(caps, {kCopies, kSides, kJobName, kColorEffects, kMediaCol, kJobPassword,
                                 kJobPasswordEncryption});
            // The media type is listed below media-col and not at the root, so its settings are
            // reached by the two-step path {kMediaCol, kMediaType}.
            caps.AddListOfFeaturesSupportedCapability(Path({kMediaCol}), std::vector<FeatureId>{FeatureId(Fe(kMediaType))},
                                                      true);
            if (clientDefaults) {
                // Copies is then listed twice, at the root and inside the client defaults. Its
                // setting still lives at the root path; only the place where the export writes it
                // changes.
                SupportAtRoot(caps, {kClientDefaults});
                caps.AddListOfFeaturesSupportedCapability(Path({kClientDefaults}),
                                                          std::vector<FeatureId>{FeatureId(Fe(kCopies))}, true);
            }
        };
        // Has to follow the assignment above, as population is what makes use of the callback.
        Populate({});
    }

    // The job name is a parameter so that a test can pass an empty or a hostile one while the
    // other settings stay the same.
    void SetDemoSettings(const CKString& jobName = CKString(u"Quarterly report"))
    {
        Services().GetStringFeature(Path({kJobName})).SetValue(jobName);
        Services().GetIntegerFeature(Path({kCopies})).SetValue(2);
        Services().GetOptionFeature(Path({kSides})).SetValue(Named(kSides, u"two-sided-long-edge"), true, false);
        Services().GetOptionFeature(Path({kColorEffects}))
            .SetValue(Named(kColorEffects, u"monochrome-grayscale"), true, false);
        Services().GetOptionFeature(Path({kMediaCol, kMediaType})).SetValue(Named(kMediaType, u"stationery"), true, false);
        // The last byte is zero so that treating the password as a C string would show: all four
        // bytes must arrive, which gives eight hex digits in the ticket.
        const uint8_t secret[] = {0x5e, 0xc2, 0x37, 0x00};
        Services().GetBytesFeature(Path({kJobPassword})).SetValue(ByteBuffer(secret, sizeof secret));
        Services()
            .GetOptionFeature(Path({kJobPasswordEncryption}))
            .SetValue(Named(kJobPasswordEncryption, u"md5"), true, false);
    }

    // Takes a new translator from the services on each call, so two exports in one test share the
    // model's settings but no translator.
    std::string Export(bool layout, Kpif::XmlEncodingEnum encoding = Kpif::E_RAW_XML_OUTPUT,
                       DataModelIds::FeaturesParticipatingInFormatEnum format = DataModelIds::FPE_KPIF_FILE_FEATURES)
    {
        ByteBuffer out;
        Services().GetKpifTranslator(format)->ExportToBuffer(out, encoding, layout);
        return Text(out);
    }
};

TEST(KpifCategories, NamesAreComparedExactly)
{
    struct Case {
        const char16_t* name;
        KpifTranslator::eKpifCategory category;
    };
    // The lookup neither folds case nor trims: "Job-name" and " job-name" have no category
    // although "job-name" has one. The spelling "ouput-device" is the one with a category and
    // "output-device" has none, so tidying that name in the lookup would change which elements are
    // written. "media-type" has none of its own, as it travels inside media-col.
    const Case cases[] = {
        {u"color-effects-type", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"job-name", KpifTranslator::E_KPIF_CATEGORY_OPERATION},
        {u"media-col", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"kdrv-job", KpifTranslator::E_KPIF_CATEGORY_NONE},
        {u"media-type", KpifTranslator::E_KPIF_CATEGORY_NONE},
        {u"Job-name", KpifTranslator::E_KPIF_CATEGORY_NONE},
        {u" job-name", KpifTranslator::E_KPIF_CATEGORY_NONE},
        {u"job-originating-user-password-encryption", KpifTranslator::E_KPIF_CATEGORY_OPERATION},
        {u"job-billing-passcode", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"ouput-device", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"output-device", KpifTranslator::E_KPIF_CATEGORY_NONE},
        {u"color-depth-yyy", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"skip-blank-page", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
        {u"client-default-attributes-col", KpifTranslator::E_KPIF_CATEGORY_JOB_TEMPLATE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KpifTranslator::GetKPIFCategory(CKString(c.name)), c.category) << CKString(c.name).ToUtf8();
}

TEST(KpifMasking, SecretElementsAreMaskedWhereverTheyStand)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The mask is eight asterisks whatever the length, so "41" and "4142" look alike afterwards.
    // Names are matched whole: job-password-encryption begins like a secret's name but keeps its
    // value. An empty element stays as it is and must not cause the copies after it to be masked.
    // A secret with no closing tag is masked to the end of the text, and a lone "<" at the end is
    // passed through.
    const Case cases[] = {
        {"<a><job-password syntax=\"octetString\">41</job-password></a>",
         "<a><job-password syntax=\"octetString\">********</job-password></a>"},
        {"<save-info><save-password syntax=\"octetString\">4142</save-password></save-info>",
         "<save-info><save-password syntax=\"octetString\">********</save-password></save-info>"},
        {"<job-password-encryption syntax=\"keyword\">md5</job-password-encryption>",
         "<job-password-encryption syntax=\"keyword\">md5</job-password-encryption>"},
        {"<job-billing-passcode syntax=\"octetString\"/><copies>2</copies>",
         "<job-billing-passcode syntax=\"octetString\"/><copies>2</copies>"},
        {"@PJL KCPT <job-accounting-user-passcode syntax=\"octetString\">31</job-accounting-user-passcode>\r\n",
         "@PJL KCPT <job-accounting-user-passcode syntax=\"octetString\">********</job-accounting-user-passcode>\r\n"},
        {"<job-originating-user-password syntax=\"octetString\">4142",
         "<job-originating-user-password syntax=\"octetString\">********"},
        {"<no-such-feature>x</no-such-feature><", "<no-such-feature>x</no-such-feature><"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(KpifTranslator::MaskSecrets(Bytes(c.in))), c.out);
}

// Pins three forms of one ticket: laid out, laid out in PJL comments, and flat.
TEST_F(KpifModel, DemoTicketMatchesItsGoldensAndXmllintAcceptsIt)
{
    PopulateDemo();
    SetDemoSettings();
    const std::string layout = Export(true);
    ExpectGolden(layout, "kpif_translator_demo_layout.xml");
    const std::string pjl = Export(true, Kpif::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT);
    ExpectGolden(pjl, "kpif_translator_demo_layout.pjl");
    ExpectGolden(Export(false), "kpif_translator_demo_flat.xml");
    const std::string stripped = StripPjl(pjl);
    // The PJL form may differ from the raw layout only by its prefixes and the final line break.
    // Since both texts are equal here, the xmllint run on the stripped one holds for the raw one
    // too.
    EXPECT_EQ(stripped, layout);
    EXPECT_EQ(Xmllint(stripped), 0);
}

// Takes the PJL route on purpose: what is imported is the stripped text, so the prefixes must not
// have damaged the document.
TEST_F(KpifModel, TheStrippedExportImportsIntoAFreshModelAsTheSameSettings)
{
    PopulateDemo();
    SetDemoSettings();
    const std::string first = Export(true);
    const std::string stripped = StripPjl(Export(true, Kpif::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT));

    // Populating again drops the settings made above; otherwise the values checked below could be
    // left over from SetDemoSettings and not come from the import.
    PopulateDemo();
    Services().GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES)
        ->ImportFromBuffer(Bytes(stripped), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                           AttributeTranslator::E_ACTION_REPLACE);
    // Starts at a value other than the expected 2, so a read that leaves it untouched is noticed.
    int copies = 0;
    EXPECT_TRUE(Services().GetIntegerFeature(Path({kCopies})).GetValue(copies));
    EXPECT_EQ(copies, 2);
    ValueId media;
    EXPECT_TRUE(Services().GetOptionFeature(Path({kMediaCol, kMediaType})).GetValue(media));
    EXPECT_EQ(media, Named(kMediaType, u"stationery"));
    // Comparing whole exports covers the settings not read one by one above, among them the job
    // name, the sides and the password bytes.
    EXPECT_EQ(Export(true), first);
}

TEST_F(KpifModel, ClientDefaultsGoInsideTheJobTemplateCategory)
{
    PopulateDemo(true);
    SetDemoSettings();
    const std::string doc = Export(true);
    ExpectGolden(doc, "kpif_translator_client_defaults.xml");
    // The tabs are part of the check: the collection stands two levels deep and its member three,
    // which places both below a category element.
    const size_t category = doc.find("\t\t<client-default-attributes-col syntax=\"collection\">\r\n"
                                     "\t\t\t<copies syntax=\"integer\">2</copies>\r\n\t\t</client-default-attributes-col>\r\n");
    ASSERT_NE(category, std::string::npos) << doc;
    // The opening tag has to lie before the collection and the closing tag behind it, so together
    // the two comparisons prove that it is inside.
    EXPECT_LT(doc.find("<job-template-attributes>"), category);
    EXPECT_GT(doc.find("</job-template-attributes>"), category);
    // Equal first and last positions mean a single occurrence. Both would also be equal if there
    // were none, but the assertion above has already found one.
    EXPECT_EQ(doc.find("<copies"), doc.rfind("<copies")) << "copies written once, as a client default";
    // The nested media type stays in its collection, which has a category.
    EXPECT_NE(doc.find("<media-col syntax=\"collection\">\r\n\t\t\t<media-type syntax=\"keyword\">stationery"),
              std::string::npos)
        << doc;
}

TEST_F(KpifModel, ThePrintedTicketHoldsWhatTheDeviceTakesInsideThePrintTicketFeature)
{
    PopulateDemo();
    SetDemoSettings();
    // Added after population, directly on the model's capabilities. The list below kPrintKpif then
    // decides what the print format writes, although the settings hold a value for every demo
    // feature.
    SupportAtRoot(Caps(), {kPrintKpif});
    Caps().AddListOfFeaturesSupportedCapability(
        Path({kPrintKpif}), std::vector<FeatureId>{FeatureId(Fe(kCopies)), FeatureId(Fe(kJobName))}, true);
    const std::string doc = Export(false, Kpif::E_RAW_XML_OUTPUT, DataModelIds::FPE_KPIF_PRINT_FEATURES);
    EXPECT_NE(doc.find("<copies syntax=\"integer\">2</copies>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<job-name"), std::string::npos) << doc;
    // These have values and are supported at the root, yet are not in the list. The search text
    // "<job-password" also catches job-password-encryption, which begins the same way.
    for (const char* absent : {"<sides", "<media-col", "<job-password", "<color-effects-type"})
        EXPECT_EQ(doc.find(absent), std::string::npos) << absent;
}

TEST_F(KpifModel, ATopLevelFeatureWithoutCategoryIsLeftOutAndTheRestWritten)
{
    PopulateDemo();
    SetDemoSettings();
    SupportAtRoot(Caps(), {kPrintKpif});
    // Given a value, so that the settings really hold something without a category for the export
    // to drop.
    Services().GetBooleanFeature(Path({kPrintKpif})).SetValue(true);
    ByteBuffer out;
    // Every feature takes part, so the filter lets the boolean through.
    std::unique_ptr<KpifTranslator> translator = Services().GetKpifTranslator(DataModelIds::FPE_ALL_FEATURES);
    // The translator is kept in a variable because the count of left-out features is asked from
    // the same object after its export.
    ASSERT_NO_THROW(translator->ExportToBuffer(out, Kpif::E_RAW_XML_OUTPUT, true));
    const std::string doc = Text(out);
    EXPECT_EQ(doc.find("kdrv-print-kpif"), std::string::npos);
    // A lower bound, since with all features taking part others without a category may be dropped
    // as well. The searches below show that dropping one does not end the document early.
    EXPECT_GE(translator->GetLastExportLeftOut(), 1u);
    EXPECT_NE(doc.find("<job-password syntax=\"octetString\">"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<job-name"), std::string::npos);
}

// Walks the root capabilities and not a fixed list, so a feature added to the demo device is
// checked without touching this test. It passes with a category of its own or as a member of the
// client defaults, because either gives it a place in the document.
TEST_F(KpifModel, EveryTicketFeatureTheDeviceSupportsAtTheTopHasACategory)
{
    PopulateDemo(true);
    const FeaturePolicies policies(DM_MODE_DOC_AND_DEVICE);
    const std::unique_ptr<KpifTranslator> translator = Services().GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES);
    // A default-constructed context stands for the root of the capabilities.
    const SharedFeatureIdIndexedSets root = Caps().GetSupportedFeatures(FeatureIdWithContext(), false);
    size_t checked = 0;
    for (uint32_t i = 0; i < root.GetNumSharedFeatureIdSets(); ++i)
        for (const SharedFeatureIdPtr& feature : root.GetSharedFeatureIdSetRef(i).GetSet()) {
            // Features that the policy keeps out of tickets need no category and are not counted.
            if (!policies.IsExportKpifCapable(FeatureIdWithContext(*feature)))
                continue;
            ++checked;
            EXPECT_TRUE(KpifTranslator::GetKPIFCategory(feature->GetUniqueName()) !=
                            KpifTranslator::E_KPIF_CATEGORY_NONE ||
                        translator->GetClientDefaultFeatures().IsFeatureIdInAnySet(*feature))
                << feature->GetUniqueName().ToUtf8();
        }
    // Without this the test would pass when the policy or the capabilities let nothing through.
    EXPECT_GT(checked, 0u);
}

TEST_F(KpifModel, EmptyStringsAreNotWrittenAndLineBreaksInNamesCannotStartPjlLines)
{
    PopulateDemo();
    SetDemoSettings(CKString());
    // Searches for the bare name, so an empty element would be found as well as a filled one.
    EXPECT_EQ(Export(false).find("job-name"), std::string::npos);

    // The name carries both a bare LF and a CR LF. Written as they are, each would end the comment
    // line and leave the text behind it as a PJL command of its own.
    SetDemoSettings(CKString(u"report\n@PJL SET COPIES=999\r\n@PJL ENTER LANGUAGE=PCL"));
    const std::string pjl = Export(true, Kpif::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT);
    size_t at = 0;
    // Steps to the character after each LF. The LF that ends the text has no line after it and is
    // skipped; every other one must be followed by the ten-character prefix.
    while ((at = pjl.find("\n", at)) != std::string::npos) {
        ++at;
        if (at < pjl.size()) {
            EXPECT_EQ(pjl.compare(at, 10, "@PJL KCPT "), 0) << pjl.substr(at, 40);
        }
    }
    // The breaks survive as character references: LF becomes &#10; and CR LF becomes &#13;&#10;,
    // so the name stays on one line without losing anything.
    EXPECT_NE(pjl.find("report&#10;@PJL SET COPIES=999&#13;&#10;@PJL ENTER"), std::string::npos) << pjl;
}

TEST_F(KpifModel, SecretsKeepTheirWireFormAndAreMaskedForDisplay)
{
    PopulateDemo();
    SetDemoSettings();
    const std::string doc = Export(false);
    // The ticket itself carries the real bytes as upper-case hex. Masking is a separate step on
    // the finished text and must not find its way into the export.
    EXPECT_NE(doc.find("<job-password syntax=\"octetString\">5EC23700</job-password>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<job-password-encryption syntax=\"keyword\">md5</job-password-encryption>"), std::string::npos);
    const std::string masked = Text(KpifTranslator::MaskSecrets(Bytes(doc)));
    EXPECT_EQ(masked.find("5EC23700"), std::string::npos);
    EXPECT_NE(masked.find("<job-password syntax=\"octetString\">********</job-password>"), std::string::npos);
    EXPECT_NE(masked.find("md5"), std::string::npos);
    // PJL lines and a truncated document are masked too.
    const std::string pjl = Text(KpifTranslator::MaskSecrets(Bytes(Export(false, Kpif::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT))));
    EXPECT_EQ(pjl.find("5EC23700"), std::string::npos);
    // Keeps the first four of the eight digits and drops the rest with the closing tag, so half a
    // secret at the end of the text has to be masked too.
    const std::string cut = doc.substr(0, doc.find("5EC23700") + 4);
    EXPECT_EQ(Text(KpifTranslator::MaskSecrets(Bytes(cut))).find("5EC2"), std::string::npos);

    char folder[] = "/tmp/kovra-kpif-file-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/ticket.xml";
    Services().GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES)
        ->ExportFile(CKString::FromUtf8(path), Kpif::E_RAW_XML_OUTPUT, false);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file holds the password in the clear, so only its owner may read or write it. The mask
    // 0777 removes the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unlink(path.c_str());
    ::rmdir(folder);
}

TEST_F(KpifModel, ImportDescendsIntoCategoriesWhateverTheBlanksAroundTheirNames)
{
    struct Case {
        const char* name;
        const char* document;
        int copies;
    };
    // In the first case blanks stand in the category tags and around the number, and the value is
    // still 3. In the second the copies inside the collection land in the plain copies setting,
    // although this device does not list client defaults. In the third the grouping element is
    // unknown, so the 5 is ignored and the 1 set beforehand remains.
    const Case cases[] = {
        {"blanks around the category name",
         "<kpif version=\"1.0\"><job-template-attributes ><copies syntax=\"integer\"> 3 </copies>"
         "</job-template-attributes ></kpif>",
         3},
        {"inside client defaults",
         "<kpif><job-template-attributes><client-default-attributes-col syntax=\"collection\">"
         "<copies syntax=\"integer\">4</copies></client-default-attributes-col></job-template-attributes></kpif>",
         4},
        {"an unknown grouping element is not a category",
         "<kpif><job-attributes><copies syntax=\"integer\">5</copies></job-attributes></kpif>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopulateDemo();
        // A known starting value, together with the merge action, tells "nothing imported" apart
        // from a real import: no document contains 1.
        Services().GetIntegerFeature(Path({kCopies})).SetValue(1);
        Services().GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES)
            ->ImportFromBuffer(Bytes(c.document), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_MERGE);
        int copies = 0;
        Services().GetIntegerFeature(Path({kCopies})).GetValue(copies);
        EXPECT_EQ(copies, c.copies);
    }
}

// Three ways to be unreadable: no XML, a document type with an entity, and an end in the middle of
// a tag. Each has to be reported by the same exception type and code, so callers can handle them
// alike.
TEST_F(KpifModel, HostileDocumentsFailWithTheParseCode)
{
    const char* const documents[] = {
        "not xml at all",
        "<?xml version=\"1.0\"?><!DOCTYPE kpif [<!ENTITY x \"y\">]><kpif>&x;</kpif>",
        "<kpif><job-template-attributes><copies syntax=\"integer\">2</cop",
    };
    PopulateDemo();
    for (const char* document : documents) {
        try {
            Services().GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES)
                ->ImportFromBuffer(Bytes(document), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                   AttributeTranslator::E_ACTION_REPLACE);
            // Reached only when the import returns normally, which would mean that the document
            // was accepted. An exception of another type is not caught here and fails the test
            // through the framework.
            ADD_FAILURE() << document;
        } catch (const KpifParseException& e) {
            EXPECT_EQ(e.GetParseCode(), 2) << document;
        }
    }
}

}  // namespace
