// The "kpif" ticket: the XML job ticket of the current settings (the
// features a ticket file takes), raw or as PJL comment lines (--pjl), the
// form it has inside print jobs, compact or laid out with one tab a level
// (--layout indented).
//
// The export's bytes are the document itself; what it prints for the user
// is the document with every password and pass code masked. The import
// takes a ticket with or without its PJL lines ("@PJL KCPT " lines; other
// PJL lines and the universal exit are passed over), checks it before it
// touches the model (size, well-formedness, no entity declarations, the
// root "kpif") and reads it into the fresh model; a refusal names the line
// and column where the document stopped making sense.

#include <cstdio>
#include <string>
#include <vector>

#include "host/TicketFormats.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace DataModelIds;

namespace host {

namespace {

constexpr const char* kPjlPrefix = "@PJL KCPT ";

std::unique_ptr<KpifTranslator> Translator(TicketModel& model)
{
    return model.manager.GetFeatureServices().GetKpifTranslator(FPE_KPIF_FILE_FEATURES);
}

// "" and "compact" lay nothing out; "indented" one element a line.
bool LayoutOf(const TicketOptions& options, bool& layout, std::string& error)
{
    if (options.layout.empty() || options.layout == "compact") {
        layout = false;
        return true;
    }
    if (options.layout == "indented") {
        layout = true;
        return true;
    }
    error = "unknown layout \"" + options.layout + "\" (the kpif layouts: compact, indented)";
    return false;
}

std::string Text(const ByteBuffer& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int ExportKpif(TicketModel& model, const TicketOptions& options, TicketExportResult& out, std::string& error)
{
    bool layout = false;
    if (!LayoutOf(options, layout, error))
        return kTicketUsage;
    ByteBuffer document;
    std::unique_ptr<KpifTranslator> translator = Translator(model);
    try {
        translator->ExportToBuffer(document,
                                          options.pjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT
                                                      : AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
                                          layout);
    } catch (const KpifParseException& e) {
        error = "the settings cannot be written as a job ticket (code " + std::to_string(e.GetParseCode()) + ")";
        return kTicketFailed;
    }
    out.bytes.assign(document.data(), document.data() + document.size());
    // A job setting that a ticket has no place for is not written: the user
    // is told which, so that a ticket that lacks a setting is no surprise.
    // The driver's own bookkeeping ("kdrv-" features, "operations") never
    // goes into tickets and is not named.
    std::vector<std::string> leftOut;
    for (const CKString& name : translator->GetLastExportLeftOutNames()) {
        const std::string text = name.ToUtf8();
        if (text.rfind("kdrv-", 0) != 0 && text != "operations")
            leftOut.push_back(text);
    }
    for (const std::string& name : leftOut)
        std::fprintf(stderr, "host ticket: %s is left out: a job ticket has no place for it\n", name.c_str());
    out.summary = "kpif job ticket, " + std::to_string(out.bytes.size()) + " bytes" +
                  (options.pjl ? ", PJL lines" : "") + (layout ? ", indented" : "") +
                  (leftOut.empty() ? std::string()
                                   : ", " + std::to_string(leftOut.size()) +
                                         (leftOut.size() == 1 ? " feature" : " features") + " left out") +
                  "\n";
    std::string shown = Text(KpifTranslator::MaskSecrets(document));
    if (!shown.empty() && shown.back() != '\n')
        shown += "\n";
    out.summary += shown;
    return kTicketOk;
}

// The document inside PJL lines: the text after each "@PJL KCPT " joined by
// CR LF; other lines (PJL commands, the universal exit) are not part of it.
// False when the input holds PJL lines but no ticket line.
bool StripPjl(const std::vector<uint8_t>& bytes, std::string& xml)
{
    const std::string in(bytes.begin(), bytes.end());
    const std::string prefix(kPjlPrefix);
    bool first = true;
    size_t at = 0;
    while (at < in.size()) {
        size_t end = in.find('\n', at);
        if (end == std::string::npos)
            end = in.size();
        std::string line = in.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The universal exit may stand before the first PJL line.
        const size_t pjl = line.find("@PJL");
        if (pjl != std::string::npos && line.compare(pjl, prefix.size(), prefix) == 0) {
            if (!first)
                xml += "\r\n";
            xml += line.substr(pjl + prefix.size());
            first = false;
        }
        at = end + 1;
    }
    return !first;
}

bool LooksLikePjl(const std::vector<uint8_t>& bytes)
{
    const std::string head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 64)));
    const size_t pjl = head.find("@PJL");
    return pjl != std::string::npos && head.find('<') > pjl;
}

int ImportKpif(TicketModel& model, const TicketOptions& options, const TicketInput& input, std::string& error)
{
    const size_t cap = AttributeTranslatorForXml::kMaximumJobTicketDocumentSize;
    if (input.bytes.size() > cap) {
        error = "larger than a job ticket may be (" + std::to_string(input.bytes.size()) + " bytes, at most " +
                std::to_string(cap) + ")";
        return kTicketBadInput;
    }
    std::string xml;
    if (options.pjl || LooksLikePjl(input.bytes)) {
        if (!StripPjl(input.bytes, xml)) {
            error = "PJL without a job ticket (no \"@PJL KCPT \" line)";
            return kTicketBadInput;
        }
    } else {
        xml.assign(input.bytes.begin(), input.bytes.end());
    }
    const ByteBuffer document(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());

    // Checked before the model is touched: a refusal changes nothing.
    MicrosoftXmlParser parser(CKString(u"host ticket"), false);
    if (!parser.parse(document)) {
        const XmlParseError& fault = parser.GetParseError();
        if (fault.refusedUnsafeContent)
            error = "refused: the document declares or uses entities (line " + std::to_string(fault.line) + ")";
        else if (fault.code == MicrosoftXmlParser::kParseCodeEmptyDocument)
            error = "not a job ticket: no document element";
        else
            error = "not a well-formed job ticket (" + fault.message.ToUtf8() + ")";
        return kTicketBadInput;
    }
    const std::unique_ptr<XmlDomDocument> parsed = parser.getDocument();
    const XmlDomElement root = parsed ? parsed->getDocumentElement() : XmlDomElement();
    if (!root.isValid() || root.getNodeName() != CKString(u"kpif")) {
        error = "not a job ticket: the document element is <" + (root.isValid() ? root.getNodeName().ToUtf8() : "") +
                ">, not <kpif> (line 1)";
        return kTicketBadInput;
    }
    try {
        // One transaction and one bundle of changes, as a user's change: the
        // model's handlers and rules see what the ticket brought and answer
        // it (a size into its collections, a value a rule rules out).
        std::unique_ptr<TransactionRef> transaction = model.manager.GetOpenTransactionRef();
        ScopedMassSet massSet(model.manager);
        Translator(model)->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                            AttributeTranslator::E_ACTION_REPLACE);
        massSet.End();
        transaction->Close(true);
    } catch (const KpifParseException& e) {
        error = "the job ticket cannot be read (code " + std::to_string(e.GetParseCode()) + ")";
        return kTicketBadInput;
    }
    return kTicketOk;
}

const TicketFormatRow kKpif{"kpif", "the XML job ticket of the print job (--pjl: as PJL lines; --layout indented)",
                            ExportKpif, ImportKpif};

}  // namespace

}  // namespace host
