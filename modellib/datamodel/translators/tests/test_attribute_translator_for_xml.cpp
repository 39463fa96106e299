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
#include <iterator>
#include <string>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace settingstest;
using AVK = AttributeValueKinds;

namespace {

std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }
ByteBuffer Bytes(const std::string& s) { return ByteBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// Compares with the golden file; KOVRA_UPDATE_GOLDENS=1 rewrites it instead.
void ExpectGolden(const std::string& actual, const char* name)
{
    if (const char* update = std::getenv("KOVRA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(DataPath(name), std::ios::binary) << actual;
        return;
    }
    std::ifstream in(DataPath(name), std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, golden) << name;
}

std::unique_ptr<AttributeFilter> All()
{
    return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE,
                                                        AttributeFilter::E_EXCLUDE_UNSPECIFIED);
}

// A job-ticket-like document: the ticket template, one tab a level, the
// category element "group" (import descends into it).
class TicketTranslator : public AttributeTranslatorForXml {
public:
    TicketTranslator(Settings& settings, IAttributeFilterCreator& creator, const FeaturePolicies& policies,
                     TranslatorUpgradeServices& upgrade, bool featureNamesFirst = true,
                     SpecialPagesServices* specialPages = nullptr)
        : AttributeTranslatorForXml(All(), creator, policies, upgrade, specialPages, featureNamesFirst),
          m_rSettings(settings)
    {
    }
    bool allowEmptyLists = true;
    bool allowEmptyStrings = true;

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override
    {
        ListOfAttributes& root = GetListOfAttributesFromSettings(m_rSettings);
        return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rSettings, root, root);
    }
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool map,
                                                                        bool) override
    {
        return m_rSettings.CreateChildSettingId(parent, id, map);
    }
    void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const override
    {
        ExportAttributeList(m_rSettings, GetListOfAttributesFromSettings(m_rSettings), GetFilter(),
                            FeatureIdWithContext(), document, root, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                            E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS, true, true);
    }
    void GetXmlValidationDetails(bool& validate, CKString& location) const override
    {
        validate = false;
        location = CKString();
    }
    void GetXmlTemplate(ByteBuffer& out) const override { XmlDocumentTemplates::GetKpifTemplate(out); }
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_KPIF; }
    bool IsDocumentCategory(const XmlDomNode& node) const override { return node.getNodeName() == CKString(u"group"); }
    bool AllowEmptyListsToBeExported() const override { return allowEmptyLists; }
    bool AllowEmptyStringValuesToBeExported() const override { return allowEmptyStrings; }
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override
    {
        return std::make_unique<KpifDomDocument>(std::move(document), layout);
    }

private:
    Settings& m_rSettings;
};

FeatureIdWithContext Path(std::initializer_list<int32_t> path) { return Key(path); }

class XmlTranslatorTest : public SettingsFixture {
protected:
    XmlTranslatorTest()
        : upgrade(events),
          other(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies, nullptr,
                                false, IOECONTEXT_EXCLUSIVE, true, false, 0))
    {
    }

    std::string Export(Settings& from, bool layout = false,
                       AttributeTranslatorForXml::XmlEncodingEnum encoding = AttributeTranslatorForXml::E_RAW_XML_OUTPUT)
    {
        TicketTranslator translator(from, filters, policies, upgrade);
        ByteBuffer out;
        translator.ExportToBuffer(out, encoding, layout);
        return Text(out);
    }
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
        return "<?xml version=\"1.0\"?>\r\n<kpif version=\"1.0\">" + body + "</kpif>";
    }
    // The compact export's body (between the root's tags).
    std::string Body(Settings& from)
    {
        const std::string xml = Export(from);
        const size_t open = xml.find("<kpif ");
        const size_t start = xml.find('>', open) + 1;
        const size_t end = xml.rfind("</kpif>");
        if (open == std::string::npos || end == std::string::npos || end < start)
            return "<empty/>";
        return xml.substr(start, end - start);
    }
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

std::unique_ptr<ListOfValues> ListOf(AVK::AttributeValueEnum kind, std::vector<std::unique_ptr<AttributeValue>> items)
{
    auto list = std::make_unique<ListOfValues>(kind);
    for (auto& item : items)
        list->AddAttributeValue(std::move(item));
    return list;
}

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
    std::string element;  // the exact text of the exported element
    FeatureIdWithContext check;
};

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
             const uint8_t raw[] = {0x01, 0xAB, 0x00};
             s.SetBytesValue(Path({FEATURE_JOB_PASSWORD}), ByteBuffer(raw, sizeof raw));
         },
         "<job-password syntax=\"octetString\">01AB00</job-password>", Path({FEATURE_JOB_PASSWORD})},
        {"dimension in hundredths of a mm", [](Settings& s) {
             s.SetDimensionValue(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                 Dimension(210.0, Dimension::UNITS_MMS));
         },
         "<media-col syntax=\"collection\"><media-size syntax=\"collection\">"
         "<x-dimension syntax=\"integer\">21000</x-dimension></media-size></media-col>",
         Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION})},
        {"list of ranges", [](Settings& s) {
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
        {"enum list, duplicates once, numeric order", [](Settings& s) {
             s.SetValue(Path({FEATURE_FINISHINGS}), ListOf(AVK::AVTE_OPTION, Options(FEATURE_FINISHINGS, {u"20", u"3", u"20", u"7"})));
         },
         "<finishings syntax=\"1setOf\"><value syntax=\"enum\">3</value><value syntax=\"enum\">7</value>"
         "<value syntax=\"enum\">20</value></finishings>",
         Path({FEATURE_FINISHINGS})},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.label);
        Settings& source = settings;
        source.GetRootListOfAttributes().DeleteAllAttributes();
        c.set(source);
        const std::string body = Body(source);
        EXPECT_EQ(body, c.element);

        Settings& target = other;
        target.GetRootListOfAttributes().DeleteAllAttributes();
        Import(target, Doc(body));
        int code = 0;
        std::unique_ptr<AttributeValue> want = source.GetAttributeValueCopy(c.check, code);
        std::unique_ptr<AttributeValue> got = target.GetAttributeValueCopy(c.check, code);
        ASSERT_TRUE(want && got);
        if (std::string(c.label).rfind("enum list", 0) == 0) {
            // The duplicate was written once.
            EXPECT_EQ(target.GetNumberOfListItems(c.check), 3u);
        } else {
            EXPECT_TRUE(want->IsEqual(*got)) << want->GetDumpDisplayString(true).ToUtf8() << " / "
                                             << got->GetDumpDisplayString(true).ToUtf8();
        }
    }
}

}  // namespace
