// The import side of the XML attribute translator: parsing, the version
// information of a document, the walk over its elements and the conversion
// of each element into an attribute (see AttributeTranslatorForXml.h).

#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

#include <sys/stat.h>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/SimpleFile.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// Tests the four characters XML itself counts as white space. Other Unicode blanks, such as a
// no-break space, are content and survive a Trim.
bool IsXmlWhiteSpace(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Narrows a begin/end window from both sides and copies only what is left. For text of blanks
// alone, begin runs up to end, the second loop does nothing and Mid is asked for zero characters.
CKString Trim(const CKString& text)
{
    int32_t begin = 0;
    int32_t end = text.GetLength();
    while (begin < end && IsXmlWhiteSpace(text.GetAt(begin)))
        ++begin;
    while (end > begin && IsXmlWhiteSpace(text.GetAt(end - 1)))
        --end;
    // Nothing to cut: the text goes back as it came, without a call to Mid.
    if (begin == 0 && end == text.GetLength())
        return text;
    return text.Mid(begin, end - begin);
}

// The text of the node's first child when that is text (or CDATA); empty
// otherwise (no child, an element, a comment).
CKString FirstChildText(const XmlDomNode& node)
{
    const XmlDomNode first = node.getFirstChild();
    // Only the first child counts. In "ab", a comment, "cd" the result is "ab"; with the comment
    // first it is empty.
    if (!first.isText() && first.getNodeType() != XMLDOM_NODE_CDATA_SECTION)
        return CKString();
    return first.getNodeValue();
}

// The result of GetAttribute is dropped, so callers cannot tell a missing attribute from an empty
// one. ImportDomTree, which has to know, calls GetAttribute itself.
CKString AttributeText(const XmlDomNode& node, const CKString& name)
{
    CKString value;
    node.GetAttribute(name, value);
    return value;
}

// Names and values every element of a ticket is tested against, made once
// rather than for each element.
const CKString& SyntaxName()
{
    // A function-local static is built on the first call, once even with several threads, and the
    // reference returned stays valid until the program ends.
    static const CKString name(u"syntax");
    return name;
}

const CKString& XmlSpaceName()
{
    static const CKString name(u"xml:space");
    return name;
}

const CKString& PreserveText()
{
    static const CKString text(u"preserve");
    return text;
}

const CKString& CollectionSyntax()
{
    static const CKString text(u"collection");
    return text;
}

// True for the capabilities whose entries are names of features rather than values.
// ConvertToOptionAttributeId looks such entries up in the feature vocabulary.
bool IsListOfFeaturesCapability(const SettingId& setting)
{
    // Must come first: the static_cast below is valid only for an id that really is a
    // CapabilityId.
    if (setting.GetAttributeIdType() != AttributeId::E_CAPABILITY_ID)
        return false;
    const CapabilityTypeEnum type = static_cast<const CapabilityId&>(setting).GetCapabilityTypeEnum();
    return type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE;
}

// Text that begins like a number (blanks, a sign, then a digit or a
// decimal point and a digit).
bool BeginsWithNumber(const CKString& text)
{
    int32_t i = 0;
    const int32_t n = text.GetLength();
    while (i < n && IsXmlWhiteSpace(text.GetAt(i)))
        ++i;
    // At most one sign is passed over, so "-5" counts as a number and "--5" does not.
    if (i < n && (text.GetAt(i) == u'-' || text.GetAt(i) == u'+'))
        ++i;
    if (i < n && text.GetAt(i) >= u'0' && text.GetAt(i) <= u'9')
        return true;
    // A comma serves as decimal mark as well as a point: ".5" and "-,5" pass. A lone "." fails on
    // i + 1 < n, which also keeps GetAt(i + 1) inside the text.
    return i + 1 < n && (text.GetAt(i) == u'.' || text.GetAt(i) == u',') && text.GetAt(i + 1) >= u'0' &&
           text.GetAt(i + 1) <= u'9';
}

bool IsContextOf(const SettingIdWithContext& context, tagFeatureEnum feature)
{
    // A context without entries is that of the document's root; it has no setting to ask for, so
    // the test has to come before GetSetting.
    if (context.GetNumberOfEntries() == 0)
        return false;
    // GetSetting gives the setting the context ends in, so this asks about the direct parent of an
    // element and not about ancestors further up.
    const SettingId& setting = context.GetSetting();
    return setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID && setting.GetFeatureEnum() == feature;
}

// A new element of that name and syntax between element and its children.
void InsertBetween(XmlDomDocument& document, XmlDomNode& element, const char16_t* name, const char16_t* syntax)
{
    // With name "value" and syntax "collection", an element x holding a and b becomes x holding
    // one value element, which holds a and b. The element keeps its own name and attributes;
    // callers change its syntax where that is needed.
    std::unique_ptr<XmlDomElement> inserted = document.createElement(CKString(name));
    inserted->setAttribute(CKString(u"syntax"), CKString(syntax));
    element.insertNodeBetweenThisAndItsChildren(*inserted);
}

}  // namespace

// The private steps of one element's conversion.
class AttributeTranslatorForXml::ImportSteps {
public:
    // Null stands for a name that has no place here, and the caller then skips the element with
    // all it contains.
    static std::unique_ptr<AttributeId> ConvertToAttributeId(const AttributeTranslatorForXml& self,
                                                             const ListValue& list, const CKString& name,
                                                             CpssContextConversionBehaviorEnum conversion);
    // Not const on the translator, because making a new value counts against the limits of the
    // import.
    static std::unique_ptr<AttributeId> ConvertToOptionAttributeId(AttributeTranslatorForXml& self,
                                                                   const SettingId& setting, const CKString& text);
    static AVK::AttributeValueEnum ConvertToAttributeValueSyntax(const SettingId& setting, const CKString& syntax);
    // Null means the element is skipped. The kind goes in and out: an integer whose text names a
    // known value comes back as an option.
    static std::unique_ptr<AttributeValue> ConvertToAttributeValue(AttributeTranslatorForXml& self,
                                                                   const SettingIdWithContext& setting,
                                                                   const CKString& syntax,
                                                                   AVK::AttributeValueEnum& kind, CKString text);
    // The texts of the named children (a later child of one name replaces an
    // earlier one; the names not asked for are ignored).
    static void GetIntegerNameValuePairs(const XmlDomNode& element, std::initializer_list<const char16_t*> names,
                                         std::vector<CKString>& values);
};

// ---- whole documents -------------------------------------------------------------

void AttributeTranslatorForXml::ImportFromBuffer(const ByteBuffer& buffer, SourceOfTranslatorDataEnum source,
                                                 ImportListOfValuesActionEnum action, size_t maximumSize)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML, __FILE__,
                                                               u"AttributeTranslatorForXml::ImportFromBuffer",
                                                               __LINE__, false, CKString()));
    // These counters belong to one import, so a translator used again starts with its full
    // allowance of run-time values and at depth zero.
    m_uCreatedValues = 0;
    m_uSkippedByLimits = 0;
    m_iImportDepth = 0;
    // Whatever goes wrong from here on reaches the caller as a parse exception; the handlers at
    // the end see to that, also for the invalid-argument exception thrown below.
    try {
        // A maximumSize of 0 asks for the translator's own limit. A buffer of exactly the cap is
        // still accepted.
        const size_t cap = maximumSize != 0 ? maximumSize : GetMaximumDocumentSize();
        if (buffer.size() > cap)
            KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeErrorDuringParse, "");
        // The state gets a clone of the filter, so the import does not work on the translator's
        // own one.
        std::unique_ptr<ImportState> state = CreateImportState(GetFilter().Clone());
        if (!state)
            KOVRA_THROW(ExceptionInvalidArgument, "");
        std::unique_ptr<MicrosoftXmlParser> parser = CreateParser(E_VALIDATE_AS_SUBCLASS_SAYS);
        parser->parseOrThrow(buffer);
        std::unique_ptr<XmlDomDocument> document = parser->getDocument();
        XmlDomElement root = document->getDocumentElement();
        if (!root.isValid())
            KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeEmptyDocument, "");
        // Has to run before the import proper, since both the prescan and the walk are given the
        // version. It works on the same tree and may change it: the list of unsupported attributes
        // and the wrapped collections it adds are there for the second walk.
        const DriverVersionAttributes version = CollectVersionInformationFromDomTree(*document, root);
        // The values the version pass made count against the limit; what it
        // skipped is counted again, where it matters, by the import itself.
        m_uSkippedByLimits = 0;
        {
            ExecutionContextLifetime parsing(new BasicExecutionContext(
                ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML_PARSING, __FILE__, u"AttributeTranslatorForXml::ImportFromBuffer",
                __LINE__, true, CKString()));
            // These three calls share one state and their order matters: the tree is looked over,
            // then the destination is made ready, and only then are values written into it.
            PrescanDomTreeToTailorImport(*document, root, version, *state);
            PrepareDestinationForImport(source, action, *state);
            ImportDomTreeIntoDestinations(*document, root, version, source, action, *state);
        }
        // Reached only when the whole walk ended without an exception; after a throw no changes
        // are reported from here.
        ReportImportChanges(*state);
    } catch (const KpifParseException&) {
        // Rethrown as it is, so that the caller sees the original parse code, such as the one for
        // an empty document.
        throw;
    } catch (...) {
        KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeErrorDuringParse, "");
    }
}

// Reads the file under the size cap and leaves the rest to ImportFromBuffer. Failures to read come
// out as the same parse exception as a document that cannot be parsed.
void AttributeTranslatorForXml::ImportFile(const CKString& path, SourceOfTranslatorDataEnum source,
                                           ImportListOfValuesActionEnum action, size_t maximumSize)
{
    const size_t cap = maximumSize != 0 ? maximumSize : GetMaximumDocumentSize();
    SimpleFile file(path);
    // A file over the cap is refused before it is read.
    struct stat st {};
    // This is only an early way out. When there is no Linux path or stat fails, the import goes
    // on, and the limit given to ReadTheFile decides.
    if (!file.GetLinuxPath().empty() && ::stat(file.GetLinuxPath().c_str(), &st) == 0 &&
        static_cast<uint64_t>(st.st_size) > cap)
        KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeErrorDuringParse, "");
    ByteBuffer bytes;
    try {
        file.ReadTheFile(bytes, static_cast<uint32_t>(cap));
    } catch (const ExceptionReadFile&) {
        // Grew over the cap while it was read, or could not be read whole.
        KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeErrorDuringParse, "");
    }
    // Outside the try, so exceptions of the import itself pass unchanged. The resolved cap is
    // handed on, which makes both size checks use the same number.
    ImportFromBuffer(bytes, source, action, cap);
}

// ---- version information ---------------------------------------------------------

DriverVersionAttributes AttributeTranslatorForXml::CollectVersionInformationFromDomTree(XmlDomDocument& document,
                                                                                         XmlDomNode& root)
{
    // Runs the ordinary walk with a filter for version features into temporary settings, then
    // builds the result from those. The destination of the import is not touched.
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_IMPORT_DRIVER_VERSION_ATTRIBUTES_FROM_XML, __FILE__,
        u"AttributeTranslatorForXml::CollectVersionInformationFromDomTree", __LINE__, false, CKString()));
    const KindOfDriverDataEnum kind = GetKindOfDriverData();
    std::unique_ptr<AttributeFilter> filter =
        m_rFilterCreator.CreateAttributeFilter(FPE_DRIVER_VERSION_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Without a filter there is nothing to select by; the result then carries only the kind of
    // driver data.
    if (!filter)
        return DriverVersionAttributes(kind);
    // The creator is not told the kind of driver data, so a version filter is built anew with it,
    // taking over the policies and both rules. A filter of another type is used as it was made.
    if (dynamic_cast<DriverVersionAttributeFilter*>(filter.get())) {
        // The same filter for this kind of driver data.
        auto forKind = std::make_unique<DriverVersionAttributeFilter>(filter->GetFeaturePolicies(), kind,
                                                                      filter->GetContextsRule(),
                                                                      filter->GetFeaturesRule());
        // The constructor does not take this setting, so it has to be copied before the original
        // filter is replaced on the next line.
        forKind->SetUnspecifiedValuesClass(filter->GetUnspecifiedValuesClass());
        filter = std::move(forKind);
    }

    // The temporary settings get observer managers of their own, so they do not use those of the
    // destination. Both are declared before scratch and are therefore destroyed after it, which
    // matters because its context refers to them.
    FeatureChangeObserverManager featureChanges(CKString(u"AttributeTranslatorForXml FCOM for Version Info"));
    EventObserverManager events(CKString(u"AttributeTranslatorForXml EventOM for Version Info"));
    Settings scratch(SettingsContext(SettingsInstanceId(SETTINGS_TEMP), featureChanges, events, &m_rFilterCreator,
                                     nullptr, nullptr, &m_rFeaturePolicies, &m_rUpgradeServices, true,
                                     IOECONTEXT_INCLUSIVE, true, false, 0));
    ListOfAttributes& scratchRoot = GetListOfAttributesFromSettings(scratch);
    SingleSettingsImportState state(this, std::move(filter), scratch, scratchRoot, scratchRoot);

    // The attributes a device reported unsupported become readable as
    // "kdrv-unsupported-requested-attributes".
    if (XmlDomNodePtr unsupported = root.FindNamedChildElementNodeRecursive(CKString(u"unsupported-attributes"), 0)) {
        const CKString requestedName = FeatureId(FEATURE_REQUESTED_ATTRIBUTES).GetUniqueName();
        XmlDomNodePtr requested = unsupported->FindNamedChildElementNodeRecursive(requestedName, 0);
        // An empty list of requested attributes adds nothing to the tree, not even an empty
        // element.
        if (requested && requested->hasChildNodes()) {
            std::unique_ptr<XmlDomElement> list =
                document.createElement(FeatureId(FEATURE_KDRV_UNSUPPORTED_REQUESTED_ATTRIBUTES).GetUniqueName());
            list->setAttribute(CKString(u"syntax"), CpssSyntax::GetSyntaxString(CpssSyntax::ECPSS_1SETOF));
            // Only elements are taken over, and as deep copies. Appending the child itself would
            // move it out of its old parent, and getNextSibling would then go on in the new list
            // instead of the old one.
            for (XmlDomNode child = requested->getFirstChild(); child.isValid(); child = child.getNextSibling())
                if (child.isElement())
                    list->appendChild(child.cloneNode(true));
            // Appended as the last child of the root, where the walk below meets it like any other
            // attribute of the document.
            root.appendChild(*list);
        }
    }

    // The filter was moved into the state above, so from here on it has to be reached through the
    // state.
    const AttributeFilter& stateFilter = state.GetFilter();
    // Marked as internal data of the current version, so the walk does not note these settings as
    // imported for an upgrade. The default-made context stands for the root.
    ImportDomTree(stateFilter, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                  state, FeatureIdWithContext(), document, root, state.IsRootUnspecified(), state.IsRootUnspecified(),
                  false, scratchRoot);
    // Built while the temporary settings still exist; they are gone once the function has
    // returned.
    return DriverVersionAttributes(scratch, kind);
}

// ---- the walk --------------------------------------------------------------------

void AttributeTranslatorForXml::ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                                              const DriverVersionAttributes& version,
                                                              SourceOfTranslatorDataEnum source,
                                                              ImportListOfValuesActionEnum action, ImportState& state)
{
    // Only a state with one destination is handled here; with another kind of state nothing is
    // imported.
    auto* single = dynamic_cast<SingleSettingsImportState*>(&state);
    if (!single)
        return;
    Settings& destination = single->GetDestination();
    // Upgrade services are optional. Where they are present, they learn the version of the source
    // before the walk brings in any setting.
    if (auto* upgrade = dynamic_cast<TranslatorUpgradeServices*>(destination.GetSettingsContext().GetUpgradeServices()))
        upgrade->SetSourceDriverVersionAttributes(version);
    ImportDomTree(single->GetFilter(), source, action, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, *single,
                  single->GetRootContext(), document, root, single->IsRootUnspecified(), single->IsRootUnspecified(),
                  false, single->GetListToPrepare());
    // Has to follow the walk: ImportDomTree takes every parent it finds out of the state's parent
    // map, and before that the found ones would still be in it.
    UnspecifyTheseParents(source, action, *single);
    FinishImport(*single);
}

// Imports the child elements of one element into one list. It hands each to ImportDomNodeInstance,
// which calls back here when the child is itself a list, so the two together walk the whole tree.
// Context and list always belong to the same level.
void AttributeTranslatorForXml::ImportDomTree(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                                              ImportListOfValuesActionEnum action,
                                              CpssContextConversionBehaviorEnum conversion,
                                              SingleSettingsImportState& state, const SettingIdWithContext& context,
                                              XmlDomDocument& document, XmlDomNode& element,
                                              bool oldCountsUnspecified, bool newCountsUnspecified,
                                              bool isListOfFeatures, ListValue& list)
{
    // Every list level is one level of recursion: a hostile document may
    // nest as deep as the parser allows.
    struct DepthGuard {
        int32_t& depth;
        explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
        // Runs on every way out, exceptions included, so the depth is right again for the next
        // sibling.
        ~DepthGuard() { --depth; }
    } guard(m_iImportDepth);
    // A level equal to the limit is still imported. Beyond it the element's children are left out
    // and counted, and the import goes on with what follows. Document categories use up a level
    // too, as they also recurse.
    if (m_iImportDepth > kiMaxImportListDepth) {
        ++m_uSkippedByLimits;
        return;
    }
    // Filled in by the call below and passed to the children in place of this call's own flags, so
    // each child is judged by the state of the list that holds it.
    bool wasUnspecified = false;
    bool isUnspecified = false;
    ProcessListValueSpecifiedState(state, context, list, true, oldCountsUnspecified, newCountsUnspecified,
                                   wasUnspecified, isUnspecified);
    const bool singleSourceItem = element.getChildNodeCount() == 1;
    // Taken before the loop because the list grows with each child added.
    // GetOrCreateChildAttributeList gets it along with the list, so the items present at the start
    // can be told from those this element brought.
    const uint32_t itemCountBefore = list.GetSize();
    // A child may have an element inserted below it during its import. Its own place among its
    // siblings does not change, so stepping on from it stays valid.
    for (XmlDomNode child = element.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!child.isElement())
            continue;
        if (IsDocumentCategory(child)) {
            // A category only groups attributes. It is walked with the same context and the same
            // list, so what it contains lands beside its siblings. It gets the flags as they came
            // in, since the nested call works out the list's state itself.
            ImportDomTree(filter, source, action, conversion, state, context, document, child, oldCountsUnspecified,
                          newCountsUnspecified, false, list);
            continue;
        }
        CKString syntax;
        // An element without a syntax attribute is no attribute of the model and is passed over
        // together with everything below it.
        if (!child.GetAttribute(SyntaxName(), syntax))
            continue;
        ImportDomNodeInstance(filter, source, action, conversion, state, context, document, child, wasUnspecified,
                              isUnspecified, isListOfFeatures, singleSourceItem, itemCountBefore, list);
    }
    // The parent was found in the document.
    // Most imports hold no managed context parent: no key to build then.
    if (!state.GetParentMap().empty())
        state.GetParentMap().erase(SharedPtr<SettingIdWithContext>(const_cast<SettingIdWithContext*>(&context), false));
}

// Turns one element into an attribute of the list. The name gives an id, the id and the parent's
// context give the setting, and setting and syntax together give the kind of value. Then either a
// single value is stored or a list is filled by walking on. A plain return at any step skips this
// element only; its siblings are still imported.
void AttributeTranslatorForXml::ImportDomNodeInstance(const AttributeFilter& filter,
                                                      SourceOfTranslatorDataEnum source,
                                                      ImportListOfValuesActionEnum action,
                                                      CpssContextConversionBehaviorEnum conversion,
                                                      SingleSettingsImportState& state,
                                                      const SettingIdWithContext& context, XmlDomDocument& document,
                                                      XmlDomNode& element, bool oldCountsUnspecified,
                                                      bool newCountsUnspecified, bool isListOfFeatures,
                                                      bool singleSourceItem, uint32_t itemCountBefore,
                                                      ListValue& list)
{
    // The steps recurse through ImportDomTree, so an exception from deep down passes one such try
    // for each list level. Once it is a parse exception, the outer levels let it through
    // unchanged.
    try {
        // 1. The name; the allowable trays are written as supported ones.
        CKString name = Trim(element.getNodeName());
        // Inside the input trays collection these two names would otherwise be looked up as they
        // stand; they are replaced before the lookup by the features that hold the allowable
        // trays.
        if (IsContextOf(context, FEATURE_INPUT_TRAYS_COL)) {
            if (name == CKString(u"tray-feed-supported"))
                name = FeatureId(FEATURE_TRAY_FEED_ALLOWABLE).GetUniqueName();
            else if (name == CKString(u"input-tray-supported"))
                name = FeatureId(FEATURE_INPUT_TRAY_ALLOWABLE).GetUniqueName();
        }
        // 2.
        std::unique_ptr<AttributeId> id = ImportSteps::ConvertToAttributeId(*this, list, name, conversion);
        // Null for an unknown or empty name, and for a "value" element whose parent is not a list
        // of values.
        if (!id)
            return;
        // 3.
        CKString syntax = Trim(AttributeText(element, SyntaxName()));
        std::unique_ptr<SettingIdWithContext> child = GetUpdatedContextForAttribute(context, *id, true, false);
        if (!child)
            return;
        // A reference into child, which therefore has to live until the end of this function.
        const SettingId& setting = child->GetSetting();
        const bool isItem = id->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
        // 4. A collection of a list-of-values feature is the list's one
        // entry; the items of media-col-database hold a media collection.
        if (syntax == CollectionSyntax() && id->GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
            static_cast<const FeatureId&>(*id).GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES) {
            // The element says so itself from now on: the tree is walked
            // twice (version information, then the destination), and the
            // second walk must not wrap the entry again.
            syntax = CpssSyntax::GetSyntaxString(CpssSyntax::ECPSS_1SETOF);
            // Example: a collection with members a and b, for a feature that holds a list of
            // values, becomes a 1setOf with one value element of syntax collection around a and b.
            // The local syntax was changed as well, so the kind found below is a list of values.
            InsertBetween(document, element, u"value", u"collection");
            XmlDomElement(element).setAttribute(CKString(u"syntax"), syntax);
        } else if (isItem && IsContextOf(context, FEATURE_MEDIA_COL_DATABASE)) {
            const CKString mediaCol = FeatureId(FEATURE_MEDIA_COL).GetUniqueName();
            // The item is left alone only when the media collection is its one child element. With
            // further elements beside it the item still gets a collection around all of them.
            const XmlDomNodePtr nested = element.FindNamedChildElementNode(mediaCol);
            // A document that nests the collection already (or a tree this
            // import has walked before) is read as it is.
            if (!(nested && element.GetNumberOfElementNodes() == 1))
                InsertBetween(document, element, mediaCol.c_str(), u"collection");
        }
        // 5.
        AVK::AttributeValueEnum kind = ImportSteps::ConvertToAttributeValueSyntax(setting, syntax);
        // No kind of value fits the syntax string, so the element is skipped.
        if (kind == AVK::AVTE_UNSPECIFIED)
            return;
        const bool isList = kind == AVK::AVTE_LISTOFVALUES || kind == AVK::AVTE_LISTOFATTRIBUTES;
        // A list only where the setting holds one, and the other way round.
        const AVK::AttributeValueEnum held = isItem ? setting.GetSyntax() : setting.GetUniqueSyntax();
        // An item is compared by GetSyntax, the kind of the entries, and other settings by
        // GetUniqueSyntax, the kind of the whole. A plain integer written for a feature that holds
        // a list of values is skipped here, as is a collection where the setting holds a list of
        // values and step 4 did not wrap it.
        const bool heldIsList = held == AVK::AVTE_LISTOFVALUES || held == AVK::AVTE_LISTOFATTRIBUTES;
        if (isList != heldIsList || (isList && kind != held))
            return;
        // 6.
        if (!filter.IsTakeAll() &&
            ((conversion == E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS && !filter.PassesContextRuleForName(*id)) ||
             !filter.IsIncludedOnImport(*child, isList)))
            return;
        // Only data that may be old, going to a destination with upgrade services, needs a record
        // of which settings the document really contained. It is made after the filter, so
        // settings left out do not appear in it.
        if (source == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION &&
            dynamic_cast<TranslatorUpgradeServices*>(state.GetDestination().GetSettingsContext().GetUpgradeServices()))
            state.Imported().InsertSetting(*child);

        if (!isList) {
            std::unique_ptr<AttributeValue> value;
            if (kind == AVK::AVTE_RANGEOFINTEGER || kind == AVK::AVTE_RANGEOFDIMENSION) {
                std::vector<CKString> bounds;
                // One slot for each name, in the order asked for. A bound missing from the
                // document leaves an empty text in its slot, so both indexes below are valid in
                // any case.
                ImportSteps::GetIntegerNameValuePairs(element, {u"lower-bound", u"upper-bound"}, bounds);
                if (kind == AVK::AVTE_RANGEOFINTEGER)
                    value = std::make_unique<RangeOfIntegerValue>(bounds[0], bounds[1]);
                else
                    value = std::make_unique<RangeOfDimensionValue>(bounds[0], bounds[1], Dimension::UNITS_100THS_OF_MMS);
            } else if (kind == AVK::AVTE_RESOLUTION) {
                std::vector<CKString> parts;
                ImportSteps::GetIntegerNameValuePairs(element, {u"cross-feed", u"feed-direction", u"units"}, parts);
                value = std::make_unique<ResolutionValue>(parts[0], parts[1], parts[2]);
            } else {
                // 7.
                CKString text;
                // An option can hold one value only, so a range is reduced to its lower bound: 3
                // to 7 gives "3". Without a lower-bound element the text stays empty.
                if (kind == AVK::AVTE_OPTION && syntax == CKString(u"rangeOfInteger")) {
                    if (XmlDomNodePtr lower = element.FindNamedChildElementNode(CKString(u"lower-bound")))
                        text = FirstChildText(*lower);
                } else {
                    text = FirstChildText(element);
                }
                // Only the element's own xml:space is looked at; the attribute on an ancestor has
                // no effect here.
                if (AttributeText(element, XmlSpaceName()) != PreserveText())
                    text = Trim(text);
                value = ImportSteps::ConvertToAttributeValue(*this, *child, syntax, kind, text);
            }
            // Happens for a new value name over the limits, or for an unknown name in a list of
            // features. Just this value is dropped.
            if (!value)
                return;
            // The id and the value are moved away here; child stays with this function and is
            // passed by reference.
            ImportNewAttribute(action, state, context, list, *child, oldCountsUnspecified, newCountsUnspecified,
                               isListOfFeatures, std::move(id), std::move(value));
            return;
        }

        // 8. Lists.
        bool found = false;
        // The pointer is kept in a local variable so that the list it refers to stays alive while
        // childList is in use below.
        SharedPtr<ListValue> existing = GetOrCreateChildAttributeList(list, itemCountBefore, *id, kind, action,
                                                                      singleSourceItem, found, false);
        ListValue* childList = found ? existing.get() : nullptr;
        // The list already there is of the other kind. It is left as it is, and the element is
        // skipped.
        if (childList && childList->GetAttributeValueType() != kind)
            return;
        // A new list is filled first and added to its parent only afterwards. If the walk throws,
        // it is freed here and the parent never holds a half-filled list.
        std::unique_ptr<ListValue> created;
        if (!childList) {
            if (kind == AVK::AVTE_LISTOFATTRIBUTES)
                created = std::make_unique<ListOfAttributes>();
            else
                created = std::make_unique<ListOfValues>(setting.GetSyntax());
            childList = created.get();
        }
        // Done for old and new lists alike, before any entry is read, because the answer is passed
        // down with the walk.
        const bool listOfFeatures = PrepareToImportListOfFeatures(state, *child, *childList);
        // Only a list that was there before can hold old content. Clearing or preparing it has to
        // happen before the walk below puts the new entries in.
        if (found) {
            if (kind == AVK::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
                PrepareToReplaceListOfValues(state, *child, *childList, listOfFeatures);
            if (filter.IsManagedAndContextParent(*child))
                PrepareAttributeListForImport(filter, source, action, state, *child, *childList, false, true);
        }
        // The same element again, now as the parent: its children are imported into childList,
        // with child as their context.
        ImportDomTree(filter, source, action, conversion, state, *child, document, element, oldCountsUnspecified,
                      newCountsUnspecified, listOfFeatures, *childList);
        // The parent now holds an imported list, so it can no longer count as unspecified.
        if (found && !list.IsSpecified())
            list.SetIsSpecified(true);
        if (created) {
            const bool intoValues = list.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES;
            // The list's state is known only after the walk. An entry of a list of values gets no
            // change record of its own here; the change is recorded below for the list that
            // contains it.
            if (childList->IsSpecified() && !newCountsUnspecified && state.PassesRecordingTest(*child)) {
                if (!intoValues)
                    state.RecordValueChanged(*child);
                state.ParentSpecified().InsertSetting(*child);
            }
            // Ownership passes from the list pointer to one of the base type that Attribute takes.
            // The object stays the same, only its owner changes.
            std::unique_ptr<AttributeValue> owned(created.release());
            list.AddAttribute(std::make_unique<Attribute>(std::move(id), std::move(owned)));
            if (intoValues)
                state.RecordValueChanged(context);
        }
        // The counterpart of PrepareToImportListOfFeatures, run once all entries are in and a new
        // list has been added to its parent.
        if (listOfFeatures)
            DoPostProcessingForImportOfListOfFeatures(state, *child);
    } catch (const KpifParseException&) {
        throw;
    } catch (...) {
        // Any other exception from a conversion or from storing a value becomes a parse exception,
        // so callers of the walk have one type to deal with.
        KOVRA_THROW_KPIF(5, "");
    }
}

// ---- conversions -----------------------------------------------------------------

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ImportSteps::ConvertToAttributeId(
    const AttributeTranslatorForXml& self, const ListValue& list, const CKString& name,
    CpssContextConversionBehaviorEnum conversion)
{
    // The name "value" is reserved for the entries of a list and is never looked up in the
    // vocabularies.
    if (name == CKString(u"value")) {
        if (list.GetAttributeValueType() != AVK::AVTE_LISTOFVALUES)
            return nullptr;
        // The id is the next free position: in a list that holds two items the new one gets 2. It
        // depends on the list's present size, so it has to be made before the item is added.
        return std::make_unique<ListOfValuesItemId>(list.GetSize());
    }
    if (name.IsEmpty())
        return nullptr;
    // A name may exist both as a capability and as a feature. This flag decides which vocabulary
    // is asked first, and the first match wins.
    const bool featuresFirst = self.m_bFeatureNamesFirst;
    if (!featuresFirst && CapabilityId::DoesCapabilityIdExist(name))
        return std::make_unique<CapabilityId>(name);
    if (FeatureId::DoesFeatureIdExist(name)) {
        auto feature = std::make_unique<FeatureId>(name);
        // In these two modes a context feature is stored under the feature it stands for. If no
        // such parent is found, the context feature itself is used.
        if (conversion == E_CONVERT_XXX_CONTEXT_ON_IMPORT ||
            conversion == E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT)
            if (feature->IsCpssContextFeature())
                if (std::unique_ptr<FeatureId> parent = feature->TryToGetParentFeatureCorrespondingToThisContextFeature())
                    return parent;
        return feature;
    }
    if (featuresFirst && CapabilityId::DoesCapabilityIdExist(name))
        return std::make_unique<CapabilityId>(name);
    return nullptr;
}

// The syntax in the document chooses the family of the value, and the setting's own syntax chooses
// within it. The caller checks afterwards whether a list was given where the setting holds one.
AVK::AttributeValueEnum AttributeTranslatorForXml::ImportSteps::ConvertToAttributeValueSyntax(const SettingId& setting,
                                                                                       const CKString& syntax)
{
    const AVK::AttributeValueEnum own = setting.GetSyntax();
    // Starts as unknown because the result of the parse call is not looked at; a syntax left
    // unknown ends in the default branch.
    CpssSyntax::CpssSyntaxEnum parsed = CpssSyntax::ECPSS_UNKNOWN_SYNTAX;
    CpssSyntax::IsValidSyntaxString(syntax, parsed);
    switch (parsed) {
    case CpssSyntax::ECPSS_INTEGER:
        // Written as integer, a value for an option setting stays an option and one for an integer
        // setting an integer. For every other setting, one of dimensions for example, it is read
        // as a dimension.
        return own == AVK::AVTE_INTEGER || own == AVK::AVTE_OPTION ? own : AVK::AVTE_DIMENSION;
    case CpssSyntax::ECPSS_BOOLEAN:
        return AVK::AVTE_BOOLEAN;
    case CpssSyntax::ECPSS_KEYWORD:
    case CpssSyntax::ECPSS_NAME:
    case CpssSyntax::ECPSS_URI:
        return own == AVK::AVTE_OPTION ? AVK::AVTE_OPTION : AVK::AVTE_STRING;
    case CpssSyntax::ECPSS_ENUM:
    case CpssSyntax::ECPSS_MIMEMEDIA:
        return AVK::AVTE_OPTION;
    case CpssSyntax::ECPSS_TEXT:
        return AVK::AVTE_STRING;
    case CpssSyntax::ECPSS_RANGE:
        // An option setting keeps its kind even when the document gives a range; the caller then
        // uses the lower bound as the option's text.
        return own == AVK::AVTE_RANGEOFINTEGER || own == AVK::AVTE_OPTION ? own : AVK::AVTE_RANGEOFDIMENSION;
    case CpssSyntax::ECPSS_RESOLUTION:
        return AVK::AVTE_RESOLUTION;
    case CpssSyntax::ECPSS_OCTETSTRING:
        return AVK::AVTE_BYTES;
    case CpssSyntax::ECPSS_DATETIME:
        return AVK::AVTE_DATETIME;
    case CpssSyntax::ECPSS_COLLECTION:
        return AVK::AVTE_LISTOFATTRIBUTES;
    case CpssSyntax::ECPSS_1SETOF:
        return AVK::AVTE_LISTOFVALUES;
    default:
        // Tells the caller to skip the element.
        return AVK::AVTE_UNSPECIFIED;
    }
}

// Finds the id an option's text stands for: a feature for capabilities that list features,
// otherwise a value of the setting's feature. Null drops the entry.
std::unique_ptr<AttributeId> AttributeTranslatorForXml::ImportSteps::ConvertToOptionAttributeId(AttributeTranslatorForXml& self,
                                                                                         const SettingId& setting,
                                                                                         const CKString& text)
{
    if (IsListOfFeaturesCapability(setting)) {
        // Features are never made at run time, so an unknown name is dropped here, unlike an
        // unknown value further down.
        if (text.IsEmpty() || !FeatureId::DoesFeatureIdExist(text))
            return nullptr;
        return std::make_unique<FeatureId>(text);
    }
    // No text: the value "unspecified".
    if (text.IsEmpty())
        return std::make_unique<ValueId>(VALUE_UNSPECIFIED);
    const FeatureId feature(setting.GetFeatureEnum());
    // Values already in the vocabulary do not count against the limits, however many a document
    // holds.
    if (ValueId::DoesValueIdExist(feature, text))
        return std::make_unique<ValueId>(feature, text);
    // A value the vocabulary does not know: made at run time, within the
    // limits of one import.
    if (static_cast<uint32_t>(text.GetLength()) > kuMaxCreatedValueNameLength ||
        self.m_uCreatedValues >= kuMaxCreatedValuesPerImport) {
        // Counts both reasons, a name that is too long and an allowance used up. The import itself
        // goes on.
        ++self.m_uSkippedByLimits;
        return nullptr;
    }
    // The count runs on from the version pass into the import proper, since only ImportFromBuffer
    // sets it back.
    ++self.m_uCreatedValues;
    return std::make_unique<ValueId>(ValueId::CreateNewValue(feature, text, VALUE_UNSPECIFIED));
}

std::unique_ptr<AttributeValue> AttributeTranslatorForXml::ImportSteps::ConvertToAttributeValue(
    AttributeTranslatorForXml& self, const SettingIdWithContext& setting, const CKString& syntax,
    AVK::AttributeValueEnum& kind, CKString text)
{
    // 1. Numbers in their whole-number form (names are left as they are).
    CpssSyntax::CpssSyntaxEnum parsed = CpssSyntax::ECPSS_UNKNOWN_SYNTAX;
    CpssSyntax::IsValidSyntaxString(syntax, parsed);
    const CpssSyntax::CpssSyntaxEnum simple = CpssSyntax::GetSimpleSyntax(parsed, false);
    // Rounds to a whole number, halves away from zero: "2.5" becomes "3" and "-2.5" becomes "-3".
    // The test for a leading digit is needed because enums and ranges may also carry names, which
    // are no numbers.
    if ((simple == CpssSyntax::ECPSS_INTEGER || simple == CpssSyntax::ECPSS_ENUM ||
         simple == CpssSyntax::ECPSS_RANGE || simple == CpssSyntax::ECPSS_DIMENSION ||
         simple == CpssSyntax::ECPSS_RANGEOFDIMENSION) &&
        BeginsWithNumber(text))
        text = Number(text).GetStringValue(0, Number::kdRoundHalfAwayFromZero, false, false, true);

    const SettingId& id = setting.GetSetting();
    switch (kind) {
    case AVK::AVTE_OPTION: {
        std::unique_ptr<AttributeId> option = ConvertToOptionAttributeId(self, id, text);
        if (!option)
            return nullptr;
        return std::make_unique<OptionValue>(std::move(option));
    }
    case AVK::AVTE_INTEGER: {
        const FeatureId feature(id.GetFeatureEnum());
        // An integer setting may also have named values. Such a text becomes an option, and kind
        // is changed to match. Empty text is not looked up and goes to IntegerValue.
        if (!text.IsEmpty() && ValueId::DoesValueIdExist(feature, text)) {
            kind = AVK::AVTE_OPTION;
            return std::make_unique<OptionValue>(std::make_unique<ValueId>(feature, text));
        }
        return std::make_unique<IntegerValue>(text);
    }
    case AVK::AVTE_DIMENSION:
        // The number is taken as hundredths of a millimetre, so "21000" means 210 mm.
        return std::make_unique<DimensionValue>(text, Dimension::UNITS_100THS_OF_MMS);
    case AVK::AVTE_STRING:
        return std::make_unique<StringValue>(text);
    case AVK::AVTE_BOOLEAN:
        return std::make_unique<BooleanValue>(text);
    case AVK::AVTE_BYTES:
        return std::make_unique<BytesValue>(text);
    case AVK::AVTE_DATETIME:
        return std::make_unique<DateTimeValue>(text);
    default:
        // Ranges, resolutions and lists do not come this way; ImportDomNodeInstance builds them
        // itself.
        return nullptr;
    }
}

// Goes through the children once and puts each text in the slot of its name, so their order in the
// document does not matter. Asked for lower-bound and upper-bound, an element with only an
// upper-bound of 7 gives an empty text and "7".
void AttributeTranslatorForXml::ImportSteps::GetIntegerNameValuePairs(const XmlDomNode& element,
                                                               std::initializer_list<const char16_t*> names,
                                                               std::vector<CKString>& values)
{
    // Clears the vector and gives it one slot per name, so callers can index it without checking
    // its size.
    values.assign(names.size(), CKString());
    for (XmlDomNode child = element.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!child.isElement())
            continue;
        const XmlDomNode first = child.getFirstChild();
        // An element without any content is passed over, so it does not wipe out a text found
        // earlier under the same name.
        if (!first.isValid())
            continue;
        const CKString name = Trim(child.getNodeName());
        size_t index = 0;
        for (const char16_t* wanted : names) {
            if (name == CKString(wanted))
                values[index] = Trim(FirstChildText(child));
            // Advances with the names, matched or not, to keep the slot in step with the position
            // in the list asked for.
            ++index;
        }
    }
}
