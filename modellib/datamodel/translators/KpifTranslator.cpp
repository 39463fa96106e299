/*
 * Writes the attributes of a Settings object into the XML job ticket, grouped by category element,
 * and prepares the state for reading a ticket back. During an export GetUpdatedContextForAttribute
 * drops the features directly below the job that have no category, and GetParentNode chooses the
 * element the others go into. Both decisions rest on the same two name lists and on the client
 * default features taken from the capabilities in the constructor, so they have to be changed
 * together. The export flag and the record of dropped names are mutable members shared between
 * these steps. MaskSecrets stands apart: it works on the bytes of a finished document and uses no
 * translator state.
 */
#include "modellib/datamodel/translators/KpifTranslator.h"

#include <cctype>
#include <iterator>
#include <string>
#include <unordered_set>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// The operation attributes (category 3), in the ticket's own order.
const char16_t* const kOperationAttributes[] = {
    u"job-name", u"document-name", u"document-format", u"document-uri", u"compression", u"job-k-octets",
    u"job-impressions", u"requesting-user-name", u"job-media-sheets", u"job-password", u"job-password-encryption",
    u"printer-uri", u"document-color", u"creator-name-attributes", u"creator-name-pdl",
    u"creator-version-attributes", u"creator-version-pdl", u"job-pages", u"file-name", u"job-id-from-client",
    u"job-originating-user-name", u"job-originating-user-domain", u"job-originating-user-encryption",
    u"host-address-col", u"job-originating-user-password", u"job-originating-user-password-encryption",
};

// The job-template attributes (category 2); "ouput-device" and
// "color-depth-yyy" are the names the devices use.
const char16_t* const kJobTemplateAttributes[] = {
    u"job-priority", u"job-hold-until", u"job-sheets", u"multiple-document-handling", u"copies", u"finishings",
    u"page-ranges", u"sides", u"number-up", u"orientation-requested", u"media", u"printer-resolution",
    u"print-quality", u"output-bin", u"cover-back", u"cover-front", u"imposition-template", u"insert-sheet",
    u"job-account-id", u"job-accounting-sheets", u"job-error-sheet", u"job-message-to-operator",
    u"job-recipient-name", u"job-save-disposition", u"job-sheets-col", u"job-sheet-message", u"media-col",
    u"page-delivery", u"page-order-received", u"separator-sheets", u"sheet-collate", u"x-image-auto-center",
    u"x-image-shift", u"x-side1-image-shift", u"x-side2-image-shift", u"y-image-auto-center", u"y-image-shift",
    u"y-side1-image-shift", u"y-side2-image-shift", u"document-overrides", u"page-overrides", u"pages-per-subset",
    u"black-overprint", u"adjust-cyan-red", u"adjust-magenta-green", u"adjust-yellow-blue", u"adjust-contrast",
    u"adjust-lightness", u"adjust-saturation", u"color-destination-profile-back", u"color-destination-profile-front",
    u"color-effects-type", u"color-emulation", u"force-front-side", u"print-from-saved-attributes", u"trapping",
    u"rendering-intent-graphics", u"rendering-intent-images", u"rendering-intent-text", u"source-cmy-graphics",
    u"undefined-source-cmy-graphics", u"source-cmy-images", u"undefined-source-cmy-images", u"source-cmy-text",
    u"undefined-source-cmy-text", u"source-cmyk-graphics", u"undefined-source-cmyk-graphics", u"source-cmyk-images",
    u"undefined-source-cmyk-images", u"source-cmyk-text", u"undefined-source-cmyk-text", u"source-gray-graphics",
    u"undefined-source-gray-graphics", u"source-gray-images", u"undefined-source-gray-images", u"source-gray-text",
    u"undefined-source-gray-text", u"source-rgb-graphics", u"undefined-source-rgb-graphics", u"source-rgb-images",
    u"undefined-source-rgb-images", u"source-rgb-text", u"undefined-source-rgb-text", u"trc", u"trc-type",
    u"trc-name", u"trc-cyan-data", u"trc-magenta-data", u"trc-yellow-data", u"trc-black-data",
    u"bleed-edge-printing", u"finishings-col", u"finishing-template", u"stitching", u"stitching-reference-edge",
    u"stitching-offset", u"stitching-locations", u"anti-aliasing", u"opi-image-insertion", u"opi-image-pre-scan",
    u"resource-pre-scan", u"lead-edge-conditioning", u"print-document-uri", u"resource-cleanup",
    u"font-name-requested", u"font-size-requested", u"job-accounting-user-id", u"proof-print", u"color-depth-yyy",
    u"job-hold-until-time", u"feed-orientation", u"media-input-tray-check", u"presentation-direction",
    u"x-image-position", u"y-image-position", u"page-rotation", u"highlight-colorant", u"highlight-map-color",
    u"highlight-map", u"highlight-colorant-mismatch", u"job-phone-number", u"halftone-text", u"halftone-graphics",
    u"halftone-images", u"trap-width-slow", u"trap-width-fast", u"pdl-init-file", u"lcds-tape-characteristics",
    u"resample-method", u"sample-set", u"sample-sheet", u"toner-saver", u"job-retention-period",
    u"job-history-period", u"job-accounting-data", u"adjust-bw-darkness-mode", u"adjust-bw-darkness-value",
    u"job-offset", u"forms-col", u"form-save", u"imposition-gutter-creep-x", u"imposition-gutter-creep-y",
    u"imposition-creep-policy", u"imposition-gutter-dimension-x", u"imposition-gutter-dimension-y",
    u"imposition-mark-front", u"imposition-number-up-x", u"imposition-number-up-y", u"imposition-rotate-policy",
    u"imposition-rotate-policy-order", u"imposition-scale", u"imposition-size-policy",
    u"imposition-source-orientation", u"imposition-source-page-dimension-col", u"pcl-paper-source-col",
    u"highlight-map-color-custom-col", u"job-copies", u"job-cover-back", u"job-cover-front", u"job-finishings",
    u"job-finishings-col", u"ouput-device", u"print-content-optimize", u"pantone-path-activation",
    u"edge-enhancement-disable", u"interleaved-sheets-col", u"pad-printing", u"aie-color-balance", u"aie-contrast",
    u"aie-exposure", u"aie-noise-reduction", u"aie-red-eye", u"aie-saturation", u"aie-shadow-detail",
    u"aie-sharpness", u"aie-type", u"optimized-object-data-caching", u"parallel-rip", u"spot-color-mapping",
    u"color-separated-file-behavior", u"job-print-with-saved-jobs", u"media-mismatch-size-policy",
    u"media-mismatch-property-policy", u"undefined-spot-color-images", u"undefined-spot-color-graphics",
    u"undefined-spot-color-text", u"print-settings", u"color-adjustment-set", u"adjust-custom-color-col",
    u"natural-language-adjustment-col", u"embedded-profiles", u"rgb-monochrome-grayline-mapping",
    u"client-default-attributes-col", u"print-quality-level", u"print-optimization-mixed-color-bw",
    u"booklet-square-fold-type", u"booklet-trim-type", u"booklet-trim-width", u"line-thickening", u"fax-out-col",
    u"spot-color-trc-control", u"output-gloss", u"output-gloss-col", u"job-account-info", u"job-account-general-id",
    u"job-account-group-id", u"job-account-id-source", u"imposition-col", u"subset-delimiter-source",
    u"line-thickening-threshold", u"job-accounting-user-passcode", u"job-accounting-user-passcode-encryption",
    u"job-billing-id", u"job-billing-passcode", u"job-billing-passcode-encryption", u"edge-enhancement-col",
    u"black-enhancement-col", u"pre-cut-tabs-image-shift", u"document-reading-orientation",
    u"hold-for-authentication", u"grain-compensation", u"image-enhancement", u"wrap-cover-col",
    u"vivid-color-enhancement", u"skip-blank-page",
};

using NameSet = std::unordered_set<std::u16string>;

// The names are copied into the set, and a name listed twice is held once.
NameSet MakeSet(const char16_t* const* names, size_t count)
{
    NameSet set;
    for (size_t i = 0; i < count; ++i)
        set.insert(names[i]);
    return set;
}

const NameSet& OperationNames()
{
    // Built on the first call and kept until the program ends. The length comes from the array
    // itself, so a name added to the array needs no other change here.
    static const NameSet set = MakeSet(kOperationAttributes, std::size(kOperationAttributes));
    return set;
}

const NameSet& JobTemplateNames()
{
    static const NameSet set = MakeSet(kJobTemplateAttributes, std::size(kJobTemplateAttributes));
    return set;
}

// The path of the one feature that holds the client defaults, used both to ask whether the device
// supports it and to list what is inside it. As a local static it is built on first use and does
// not depend on the order in which statics of other source files are set up.
const FeatureIdWithContext& ClientDefaultPath()
{
    static const FeatureIdWithContext path{FeatureId(FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL)};
    return path;
}

// Trim changes the string it is called on, so it works on a copy and the caller's text stays as it
// was.
CKString Trimmed(const CKString& text)
{
    CKString copy(text);
    copy.Trim();
    return copy;
}

// An element named after a feature whose value is never shown (passwords
// and pass codes; the encryption keywords beside them are not secret).
bool IsSecretElementName(const std::string& name)
{
    // MaskSecrets cuts the name out of raw text, so it may be empty, as it is for an end tag, or a
    // long run of characters that is no name at all. The limit counts UTF-8 bytes, and such names
    // are not looked up.
    if (name.empty() || name.size() > 128)
        return false;
    const CKString feature = CKString::FromUtf8(name);
    // The existence test stands first so that a FeatureId is made only from a name that is known.
    return FeatureId::DoesFeatureIdExist(feature) &&
           SecretSettings::IsMaskedFeature(FeatureId(feature).GetFeatureEnum());
}

}  // namespace

// The capabilities and the settings are kept by reference and must outlive the translator. The
// client default features are fetched once, here, so a later change in what the device supports
// needs a new translator.
KpifTranslator::KpifTranslator(const ICapabilitiesIntegrator& capabilities, IAttributeFilterCreator& filterCreator,
                               const FeaturePolicies& featurePolicies, TranslatorUpgradeServices& upgradeServices,
                               SpecialPagesServices* specialPages, const CKString& dataFilesRootPath,
                               std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : AttributeTranslatorForXml(std::move(filter), filterCreator, featurePolicies, upgradeServices, specialPages,
                                true),
      m_rCapabilities(capabilities),
      m_sDtdFolder(dataFilesRootPath + CKString(u"\\DTDs\\")),
      m_rSettings(settings)
{
    // Asked of the root's own list of supported features: the cached
    // support test of a path directly below the root answers true for any
    // feature.
    if (HandlerSupport::IsPathSupported(capabilities, ClientDefaultPath())) {
        // Set together with the feature list below. While it is false, IsClientDefault answers
        // false for every feature and CreateKovraDomDocument prepares no element.
        m_bClientDefaults = true;
        m_oClientDefaultFeatures = capabilities.GetSupportedFeatures(ClientDefaultPath(), true);
    }
}

KpifTranslator::~KpifTranslator() = default;

// The job-template list is asked first and would win for a name in both lists. "copies" gives the
// job-template category, "job-name" the operation category, and "Copies" none, as the names are
// compared exactly.
KpifTranslator::eKpifCategory KpifTranslator::GetKPIFCategory(const CKString& name)
{
    const std::u16string key(name.c_str());
    if (JobTemplateNames().count(key) != 0)
        return E_KPIF_CATEGORY_JOB_TEMPLATE;
    if (OperationNames().count(key) != 0)
        return E_KPIF_CATEGORY_OPERATION;
    return E_KPIF_CATEGORY_NONE;
}

bool KpifTranslator::IsClientDefault(const FeatureId& feature) const
{
    return m_bClientDefaults && m_oClientDefaultFeatures.IsFeatureIdInAnySet(feature);
}

// Has to accept just what GetParentNode can place. A feature let through here without a branch
// there would end the export with an exception instead of being left out. The job root is accepted
// without a category because GetParentNode puts it directly below the document's root.
bool KpifTranslator::HasCategory(const FeatureId& feature) const
{
    return feature.GetFeatureEnum() == FEATURE_KDRV_JOB || IsClientDefault(feature) ||
           GetKPIFCategory(feature.GetUniqueName()) != E_KPIF_CATEGORY_NONE;
}

// The state is tied to the translator's own settings and their root list, the same ones
// ExportToDomDocument reads from.
std::unique_ptr<ImportState> KpifTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter)
{
    ListOfAttributes& root = GetListOfAttributesFromSettings(m_rSettings);
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rSettings, root, root);
}

std::unique_ptr<SettingIdWithContext> KpifTranslator::GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                                    const AttributeId& id,
                                                                                    bool mapCpssContext, bool)
{
    // All three conditions are needed. Without the export flag, features without a category would
    // also be refused when a ticket is read; without the test for the job as parent, members of a
    // collection such as "media-col" would be dropped, since their names need not be in the lists.
    // Identifiers of another type are not tested, which also makes the cast below valid.
    if (m_bExporting && id.GetAttributeIdType() == AttributeId::E_FEATURE_ID && FeatureIdWithContext(parent).IsFeatJob()) {
        const auto& feature = static_cast<const FeatureId&>(id);
        if (!HasCategory(feature)) {
            // Left out rather than failing the whole ticket: the device
            // still gets the job's accounting and secure-print data.
            ++m_uLeftOut;
            m_aLeftOutNames.push_back(feature.GetUniqueName());
            DebugMessageManager::Output(DebugMessageCategoryHelper::kPrintTicket,
                                        CKString(u"KpifTranslator: no ticket category for \"") +
                                            feature.GetUniqueName() + CKString(u"\"; not written"));
            // A null result stands for an attribute that is left out; the count and the name list
            // above grow together, so they agree after an export.
            return nullptr;
        }
    }
    return m_rSettings.CreateChildSettingId(parent, id, mapCpssContext);
}

// Although const, it changes the mutable export members, so two exports of one translator must not
// overlap.
void KpifTranslator::ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_KPIF_TRANSLATOR, __FILE__,
                                                               u"KpifTranslator::ExportToDomDocument", __LINE__,
                                                               false, CKString()));
    // The destructor clears the flag on an exception too; if it stayed set, a later import would
    // lose the features without a category. It sets false rather than the earlier value, so an
    // export started inside another would end the category test for the outer one.
    struct Exporting {
        bool& flag;
        explicit Exporting(bool& f) : flag(f) { flag = true; }
        ~Exporting() { flag = false; }
    } exporting(m_bExporting);
    // Cleared before the list is walked, so that the two getters speak of one export alone. After
    // an export that throws they hold what was left out up to that point.
    m_uLeftOut = 0;
    m_aLeftOutNames.clear();
    ExportAttributeList(m_rSettings, GetListOfAttributesFromSettings(m_rSettings), GetFilter(), FeatureIdWithContext(),
                        document, root, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS,
                        true, true);
}

void KpifTranslator::GetXmlValidationDetails(bool& validate, CKString& location) const
{
    validate = false;
    // The folder already ends in a backslash, so a data root of "C:\Data" gives
    // "C:\Data\DTDs\kpif-v02076.dtd". The location is filled in even though validation is switched
    // off.
    location = m_sDtdFolder + CKString(kDtdFileName);
}

void KpifTranslator::GetXmlTemplate(ByteBuffer& out) const { XmlDocumentTemplates::GetKpifTemplate(out); }

KindOfDriverDataEnum KpifTranslator::GetKindOfDriverData() const { return KIND_OF_DRIVER_DATA_KPIF; }

// The counterpart of GetParentNode: it recognises the three elements that method creates.
// "client-default-attributes-col" is also a name in the job-template list, but here it counts as a
// category wherever it stands. Text nodes, such as those of the layout, answer false.
bool KpifTranslator::IsDocumentCategory(const XmlDomNode& node) const
{
    if (!node.isElement())
        return false;
    const CKString name = Trimmed(node.getNodeName());
    return name == CKString(kOperationCategory) || name == CKString(kJobTemplateCategory) ||
           name == CKString(kClientDefaultCategory);
}

std::unique_ptr<KovraDomDocument> KpifTranslator::CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                         bool layout) const
{
    // Without client defaults GetParentNode does not ask for that category, so there is nothing to
    // prepare.
    if (!m_bClientDefaults)
        return std::make_unique<KpifDomDocument>(std::move(document), layout);
    const FeatureId feature(FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL);
    const ListOfAttributes empty;
    CpssSyntax syntax(CpssSyntax::ECPSS_KEYWORD);
    KovraDomDocument::PreparedElements prepared;
    // The element has to be made while document still holds the DOM document, as the move below
    // empties the pointer; for the same reason document must not be null. It is stored under the
    // category's name, where TakeOrCreateElement finds it when GetParentNode first asks for that
    // category. If no client default is written, it is not appended to the tree.
    prepared.emplace(CKString(kClientDefaultCategory),
                     CreateElementNodeForAttribute(*document, feature, feature, empty, syntax));
    return std::make_unique<KpifDomDocument>(std::move(document), layout, std::move(prepared));
}

XmlDomElement KpifTranslator::GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                            const AttributeId& id) const
{
    // Only top-level features are sorted into categories; everything else stays in the element of
    // its parent.
    if (!topLevel || id.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return parent;
    const auto& feature = static_cast<const FeatureId&>(id);
    // Asked before the name lists, so a feature found in both goes to the client defaults. If the
    // device lists "copies" there, it is written to "client-default-attributes-col" inside
    // "job-template-attributes"; otherwise it goes straight into "job-template-attributes".
    if (IsClientDefault(feature)) {
        // The outer category has to exist first because it is the parent of the inner one. Level 2
        // makes the layout place the inner element one unit further in and move its contents when
        // the categories are closed.
        XmlDomElement jobTemplate = document.GetOrCreateCategoryElement(parent, CKString(kJobTemplateCategory), 1);
        return document.GetOrCreateCategoryElement(jobTemplate, CKString(kClientDefaultCategory), 2);
    }
    switch (GetKPIFCategory(feature.GetUniqueName())) {
    case E_KPIF_CATEGORY_JOB_TEMPLATE:
        return document.GetOrCreateCategoryElement(parent, CKString(kJobTemplateCategory), 1);
    case E_KPIF_CATEGORY_OPERATION:
        return document.GetOrCreateCategoryElement(parent, CKString(kOperationCategory), 1);
    default:
        break;
    }
    // The job root stands below the document's root; any other feature
    // without a category was left out before it got here.
    if (feature.GetFeatureEnum() == FEATURE_KDRV_JOB)
        return parent;
    KOVRA_THROW_KPIF(7, "");
}

// Scans the text tag by tag instead of parsing it, so it also handles a document that is cut
// short. Text outside the masked elements is copied unchanged: "<job-password>1234</job-password>"
// becomes "<job-password>********</job-password>" if that feature is a masked one, while
// "<copies>2</copies>" stays as it is.
ByteBuffer KpifTranslator::MaskSecrets(const ByteBuffer& document)
{
    std::string text(reinterpret_cast<const char*>(document.data()), document.size());
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('<', at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        size_t nameEnd = open + 1;
        // The name ends at white space, '>' or '/'. For an end tag such as "</copies>" the scan
        // stops at once and the name is empty, so the tag is copied through. The cast is needed
        // because isspace is undefined for negative values, which bytes above 127 can be where
        // char is signed.
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])) &&
               text[nameEnd] != '>' && text[nameEnd] != '/')
            ++nameEnd;
        const std::string name = text.substr(open + 1, nameEnd - open - 1);
        const size_t tagEnd = text.find('>', nameEnd);
        // An element closed in its own tag has no content to mask, and looking for its end tag
        // would run on into later elements. The index tagEnd - 1 is valid because tagEnd lies at
        // least one place after the '<'.
        if (tagEnd == std::string::npos || !IsSecretElementName(name) || text[tagEnd - 1] == '/') {
            const size_t next = tagEnd == std::string::npos ? text.size() : tagEnd + 1;
            out.append(text, at, next - at);
            // Each pass moves at least past the '<' just found, or to the end of the text, so the
            // loop comes to an end.
            at = next;
            continue;
        }
        // The element's content, up to its end tag (all of the rest in a
        // document cut short), is not shown.
        out.append(text, at, tagEnd + 1 - at);
        // The mask has the same eight characters for any content, so it does not show how long the
        // value is. Child elements inside the content are replaced along with it.
        out += "********";
        // Looks for the end tag in exactly this form. If there is none, nothing after the mask is
        // copied.
        const size_t close = text.find("</" + name + ">", tagEnd);
        if (close == std::string::npos)
            break;
        at = close;
        // The 3 counts "</" and ">": for "job-password", 12 characters long, 15 are copied, and at
        // moves on by the same 15.
        out.append(text, at, name.size() + 3);
        at += name.size() + 3;
    }
    return ByteBuffer(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}
