// The "kcap" ticket: the capability document of a queue's model.
//
// The export writes the driver contents (capabilities, default settings,
// supplemental defaults), laid out unless --layout flat; it prints the
// sections with the number of attributes in each (no values: defaults may
// carry pass codes).
//
// The import reads a device's capability document (capabilities and
// printer defaults) into the fresh model with full population of the
// capabilities, prints what the model then holds and the command lists the
// settings. A document larger than 4 MB, one that is not well-formed XML
// (the message names the line and column), one that declares entities, one
// whose root is not "kcap" or one that fails while it is read is refused
// with exit code 3; nothing is saved either way.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/TicketFormats.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace DataModelIds;

namespace host {

namespace {

bool Flat(const TicketOptions& options, std::string& error)
{
    if (options.pjl) {
        error = "the kcap format has no PJL form";
        return false;
    }
    if (!options.layout.empty() && options.layout != "flat" && options.layout != "indented") {
        error = "the kcap format has the layouts \"indented\" (the default) and \"flat\", not \"" + options.layout +
                "\"";
        return false;
    }
    return options.layout == "flat";
}

// The sections of a document and how many attributes each holds.
std::string DescribeSections(const ByteBuffer& document)
{
    MicrosoftXmlParser parser(CKString(u"host ticket"), false);
    if (!parser.parse(document))
        return std::string();
    std::string out;
    const XmlDomElement root = parser.getDocument()->getDocumentElement();
    for (XmlDomNode section = root.getFirstChild(); section.isValid(); section = section.getNextSibling())
        if (section.isElement())
            out += "  " + section.getNodeName().ToUtf8() + ": " +
                   std::to_string(section.GetNumberOfElementNodes()) + " attributes\n";
    return out;
}

int ExportKcap(TicketModel& model, const TicketOptions& options, TicketExportResult& out, std::string& error)
{
    const bool flat = Flat(options, error);
    if (!error.empty())
        return kTicketUsage;
    try {
        ByteBuffer document;
        model.manager.GetKcapTranslator(EKCAP_DRIVER)
            ->ExportToBuffer(document, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, !flat);
        out.bytes.assign(document.data(), document.data() + document.size());
        out.summary = "capability document, " + std::to_string(out.bytes.size()) + " bytes\n" +
                      DescribeSections(document);
        return kTicketOk;
    } catch (const KpifParseException& e) {
        error = "the capabilities cannot be written (code " + std::to_string(e.GetParseCode()) + ")";
        return kTicketFailed;
    }
}

// Why the translator refused a document.
std::string Reason(uint16_t code)
{
    switch (code) {
    case 2:
        return "not a capability document that can be read";
    case 5:
        return "an attribute of the document cannot be read";
    case 22:
        return "no XML parser is available";
    case 25:
        return "no \"kcap\" root element";
    default:
        return "refused (code " + std::to_string(code) + ")";
    }
}

// Refuses what the parser refuses, with its line and column, before the
// model is touched.
bool CheckDocument(const ByteBuffer& document, std::string& error)
{
    if (document.size() > AttributeTranslatorForXml::kMaximumCapabilityDocumentSize) {
        error = "larger than 4 MB (" + std::to_string(document.size()) + " bytes)";
        return false;
    }
    MicrosoftXmlParser parser(CKString(u"host ticket"), false);
    if (!parser.parse(document)) {
        const XmlParseError& fault = parser.GetParseError();
        if (fault.refusedUnsafeContent)
            error = "declares or uses entities (refused): " + fault.message.ToUtf8();
        else if (document.size() == 0)
            error = "empty";
        else
            error = "not well-formed XML: " + fault.message.ToUtf8();
        return false;
    }
    const CKString root = parser.getDocument()->getDocumentElement().getNodeName();
    if (root != u"kcap") {
        error = "not a capability document (line 1: the root element is \"" + root.ToUtf8() + "\", not \"kcap\")";
        return false;
    }
    return true;
}

FeatureIdWithContext PathOf(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

// The output collection ("kdrv-effective-col" / "media-col") is the
// driver's own and a device's document never carries it; the media
// handlers derive it from the job's media collection while the model is
// built, and no longer listen once it is. After the document has replaced
// the capabilities, the output collection is made supported again with the
// features the document's media collection has; its size option stays the
// clone of the job's.
void DeriveOutputCollection(CapabilitiesManager& capabilities)
{
    const FeatureIdWithContext job = PathOf({FEATURE_MEDIA_COL});
    if (!capabilities.IsSupported(job, false, false))
        return;
    std::vector<FeatureId> offered;
    capabilities.GetSupportedFeaturesReference(job, nullptr, nullptr, false, false, false).GetVectorOfFeatures(offered);
    const auto has = [](const std::vector<FeatureId>& features, tagFeatureEnum feature) {
        return std::find(features.begin(), features.end(), FeatureId(feature)) != features.end();
    };
    std::vector<FeatureId> members;
    if (has(offered, FEATURE_MEDIA_SIZE) || has(offered, FEATURE_KDRV_MEDIA_SIZE_OPTION))
        members = {FeatureId(FEATURE_MEDIA_SIZE), FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                   FeatureId(FEATURE_KDRV_MEDIA_SIZE_UNITS)};
    if (has(offered, FEATURE_MEDIA_TYPE))
        members.emplace_back(FEATURE_MEDIA_TYPE);
    if (members.empty())
        return;
    const FeatureIdWithContext output = PathOf({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL});
    capabilities.AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_KDRV_EFFECTIVE_COL)}, true);
    capabilities.AddListOfFeaturesSupportedCapability(PathOf({FEATURE_KDRV_EFFECTIVE_COL}),
                                                      std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL)}, true);
    capabilities.AddListOfFeaturesSupportedCapability(output, members, true);
    capabilities.AddListOfFeaturesSupportedCapability(
        PathOf({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}),
        std::vector<FeatureId>{FeatureId(FEATURE_X_DIMENSION), FeatureId(FEATURE_Y_DIMENSION)}, true);
    std::vector<ValueId> types;
    if (capabilities.GetOptions(PathOf({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), types) && !types.empty())
        capabilities.AddOptionsCapability(PathOf({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
                                          types, false);
}

int ImportKcap(TicketModel& model, const TicketOptions& options, const TicketInput& input, std::string& error)
{
    Flat(options, error);
    if (!error.empty())
        return kTicketUsage;
    const ByteBuffer document(input.bytes.data(), input.bytes.size());
    if (!CheckDocument(document, error))
        return kTicketBadInput;
    DataModelManager& manager = model.manager;
    try {
        std::unique_ptr<KcapTranslator> translator = manager.CreateKcapTranslator(
            EKCAP_PRINTER, {}, ValueId(VALUE_UNSPECIFIED), DEFAULT_SETTINGS_ACTIVE, EKCAP_FULLY_POPULATE_ON_IMPORT);
        translator->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                     AttributeTranslator::E_ACTION_REPLACE);
        DeriveOutputCollection(manager.GetCapabilitiesRef());
        if (const uint32_t skipped = translator->GetLastImportSkippedByLimits())
            std::fprintf(stderr, "host ticket: \"%s\": %u elements naming new values skipped (limits)\n",
                         input.name.c_str(), skipped);
    } catch (const KpifParseException& e) {
        error = Reason(e.GetParseCode());
        return kTicketBadInput;
    }
    std::vector<FeatureId> supported;
    manager.GetCapabilitiesRef()
        .GetSupportedFeaturesReference(FeatureIdWithContext(), nullptr, nullptr, false, false, false)
        .GetVectorOfFeatures(supported);
    const Settings& printer = manager.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_PRINTER);
    std::string names;
    for (const FeatureId& feature : supported)
        names += (names.empty() ? "" : " ") + feature.GetUniqueName().ToUtf8();
    std::printf("capabilities: %zu features supported at the job level: %s\n", supported.size(), names.c_str());
    std::printf("capabilities: %u capability settings at the job level; printer defaults: %u settings\n",
                manager.GetCapabilitiesRef().GetCapabilitiesSettings().GetRootListOfAttributes().GetSize(),
                printer.GetRootListOfAttributes().GetSize());
    return kTicketOk;
}

const TicketFormatRow kKcap{"kcap", "the capability document (capabilities and defaults; import: a device's document)",
                            ExportKcap, ImportKcap};

}  // namespace

}  // namespace host
