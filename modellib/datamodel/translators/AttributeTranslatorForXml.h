#pragma once
// AttributeTranslatorForXml: the translator between a settings store and the
// XML documents of the system (the job ticket, the capability document and
// the context-based-restrictions response are its subclasses). It holds the
// element grammar the three documents share, the export of settings into a
// DOM tree, a byte buffer or a file, and the import walk that reads such a
// document back.
//
// The element grammar
//   Every attribute is one element. Its name is the feature's or the
//   capability's unique name ("value" for a list item; "tray-feed-allowable"
//   is written "tray-feed-supported" and "input-tray-allowable"
//   "input-tray-supported" everywhere, and read back under the allowable
//   name only inside "input-trays-col"). The attribute "syntax" names the
//   CPSS syntax of the value (case-sensitive: "Integer" names none and the
//   element is skipped on import); text and name values add
//   xml:space="preserve". Content by kind:
//     option, integer, string, boolean, bytes, date-time: one text node
//       (the value's CPSS text form; hexadecimal for bytes);
//     dimension: syntax "integer", the length in hundredths of a mm;
//     range of integers or dimensions: "lower-bound" and "upper-bound"
//       children of syntax "integer";
//     resolution: "cross-feed", "feed-direction" and "units" children;
//     list of values ("1setOf"): one "value" child per item;
//     list of attributes ("collection"): one named child per member.
//   The entries of a list are written in the order of
//   SortedXmlOutputAttributeComparator ("kdrv-job" first, then by CPSS
//   name; a feature's capabilities before the feature; equal entries once).
//
// Failures reach callers only as KpifParseException (empty message):
//   22 no parser could be made; 6 anything that fails while a document is
//   built or written; 2 a document that does not parse, is larger than the
//   size cap, or fails outside one element; 5 a failure inside one element;
//   25 a document without a root element. The subclasses add their own
//   codes (7 and 26 for categories). What was imported before a failure
//   stays in the settings.
//
// Outside documents are untrusted: the parser loads no DTD, entity or
// network resource and refuses entity declarations; a document larger than
// the cap the caller passes (the translator's default when 0: 4 MB, 16 MB
// for capability documents) is refused with code 2 before it is parsed; one
// import creates at most kuMaxCreatedValuesPerImport new option values by
// name, each name at most kuMaxCreatedValueNameLength UTF-16 units long;
// elements beyond are skipped and counted (GetLastImportSkippedByLimits), and
// so are lists nested deeper than kiMaxImportListDepth.
//
// Documents are never logged or dumped here; ExportFile creates its file
// readable and writable by its owner only (0600): tickets carry passwords
// and pass codes in the form the device needs.
//
// THREADING: the thread that owns the settings.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlDom.h"

class Attribute;
class AttributeId;
class AttributeValue;
class FeaturePolicies;
class IAttributeFilterCreator;
class KovraDomDocument;
class ListValue;
class MicrosoftXmlParser;
class SettingId;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

// The order in which the entries of one list are written. Throws
// ExceptionInappropriateAttributeId for ids that cannot be ranked (value ids).
class SortedXmlOutputAttributeComparator {
public:
    // Whether a goes before b.
    static bool LessThan(const Attribute& a, const Attribute& b);
    bool operator()(const Attribute* a, const Attribute* b) const { return LessThan(*a, *b); }
};

class AttributeTranslatorForXml : public AttributeTranslator {
public:
    enum XmlEncodingEnum : int32_t {
        E_RAW_XML_OUTPUT = 1,
        E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT = 2,
    };
    enum CpssContextConversionBehaviorEnum : int32_t {
        E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS = 1,
        E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT = 2,
        E_CONVERT_XXX_CONTEXT_ON_IMPORT = 3,
        E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT = 4,
    };
    enum ExpandInsertsAndExceptionsEnum : int32_t {
        E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION = 9,
        E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS = 10,
    };
    // 1: parse without validation (the export template); 2: validate as
    // the subclass says (import).
    enum ValidationEnum : int32_t {
        E_PARSE_WITHOUT_VALIDATION = 1,
        E_VALIDATE_AS_SUBCLASS_SAYS = 2,
    };

    // Size caps of imported documents: what the readers take in a few
    // seconds and a few hundred MB (docs/formats.md).
    static constexpr size_t kDefaultMaximumDocumentSize = 4u * 1024u * 1024u;
    static constexpr size_t kMaximumCapabilityDocumentSize = 4u * 1024u * 1024u;
    static constexpr size_t kMaximumJobTicketDocumentSize = 1024u * 1024u;
    // New option values created by name in one import, and the longest name.
    static constexpr uint32_t kuMaxCreatedValuesPerImport = 256;
    static constexpr uint32_t kuMaxCreatedValueNameLength = 255;
    // Lists nested deeper than this in an imported document are skipped
    // (the vocabulary nests a few levels; the walk recurses once a level).
    static constexpr int32_t kiMaxImportListDepth = 64;

    ~AttributeTranslatorForXml() override;
    AttributeTranslatorForXml(const AttributeTranslatorForXml&) = delete;
    AttributeTranslatorForXml& operator=(const AttributeTranslatorForXml&) = delete;

    // The whole document, appended to what buffer already holds (nothing is
    // appended when the export fails).
    void ExportToBuffer(ByteBuffer& buffer, XmlEncodingEnum encoding, bool layout) const;
    // The same as the whole content of a file (replaced; created 0600).
    void ExportFile(const CKString& path, XmlEncodingEnum encoding, bool layout) const;
    // maximumSize: the largest document accepted; 0 = GetMaximumDocumentSize().
    void ImportFromBuffer(const ByteBuffer& buffer, SourceOfTranslatorDataEnum source,
                          ImportListOfValuesActionEnum action, size_t maximumSize = 0);
    void ImportFile(const CKString& path, SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                    size_t maximumSize = 0);

    using AttributeTranslator::GetDebugDisplayString;
    // "E_RAW_XML_OUTPUT" and so on; "UNKNOWN!" for any other value.
    static CKString GetDebugDisplayString(XmlEncodingEnum encoding);
    static CKString GetDebugDisplayString(ExpandInsertsAndExceptionsEnum expansion);
    static CKString GetDebugDisplayStringForCpssContextConversionBehavior(CpssContextConversionBehaviorEnum behavior);

    // Elements the last import skipped for the limits on created values.
    uint32_t GetLastImportSkippedByLimits() const noexcept { return m_uSkippedByLimits; }
    SpecialPagesServices* GetSpecialPagesServices() const noexcept { return m_pSpecialPages; }
    bool IsFeatureNamesFirst() const noexcept { return m_bFeatureNamesFirst; }

protected:
    // specialPages may be null: lists of exception pages and inserts are
    // then written as they are stored.
    AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                              const FeaturePolicies& featurePolicies, TranslatorUpgradeServices& upgradeServices,
                              SpecialPagesServices* specialPages, bool featureNamesFirst);

    // ---- virtual operations, continuing those of AttributeTranslator ------
    // 5: fills the root element, normally through ExportAttributeList.
    virtual void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const = 0;
    // 6: what the parser is given on import.
    virtual void GetXmlValidationDetails(bool& validate, CKString& location) const = 0;
    // 7: the bytes of the empty document (declaration and root element).
    virtual void GetXmlTemplate(ByteBuffer& out) const = 0;
    // 8: the kind of driver data the version information describes.
    virtual DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const = 0;
    // 9: whether an element only groups attributes (import descends into it).
    virtual bool IsDocumentCategory(const XmlDomNode& node) const = 0;
    // 10, 11.
    virtual bool AllowEmptyListsToBeExported() const { return true; }
    virtual bool AllowEmptyStringValuesToBeExported() const { return true; }
    // 12: the document wrapper of the subclass.
    virtual std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                     bool layout) const = 0;
    // 13: the element under which an attribute's element goes; the given
    // parent here.
    virtual XmlDomElement GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                        const AttributeId& id) const;
    // 14: does nothing here.
    virtual void PrescanDomTreeToTailorImport(XmlDomDocument& document, XmlDomNode& root,
                                              const DriverVersionAttributes& version, ImportState& state);
    // 15: the walk into the state's single settings store.
    virtual void ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                               const DriverVersionAttributes& version,
                                               SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                               ImportState& state);
    // 16: the default size cap of ImportFromBuffer and ImportFile.
    virtual size_t GetMaximumDocumentSize() const { return kDefaultMaximumDocumentSize; }

    // ---- helpers of the subclasses ----------------------------------------
    // Writes the entries of list under parent (top-level: the entries are
    // direct members of the document's root list; closeCategories: the
    // wrapper closes its category elements at the end).
    void ExportAttributeList(const Settings& settings, const ListValue& list, const AttributeFilter& filter,
                             const SettingIdWithContext& context, KovraDomDocument& document,
                             XmlDomElement& parent, CpssContextConversionBehaviorEnum conversion,
                             ExpandInsertsAndExceptionsEnum expansion, bool topLevel, bool closeCategories) const;
    // The element of one attribute (name, "syntax", xml:space) without
    // content, and the syntax chosen for it.
    XmlDomElement CreateElementNodeForAttribute(const XmlDomDocument& document, const AttributeId& id,
                                                const SettingId& setting, const AttributeValue& value,
                                                CpssSyntax& syntax) const;
    // A parser: with 1 no validation (and the template's own white space
    // kept), with 2 the subclass's validation details. Code 22 when none
    // can be made.
    std::unique_ptr<MicrosoftXmlParser> CreateParser(ValidationEnum validation) const;

    // The version information of a document (read through a scratch
    // settings store of instance 23008).
    DriverVersionAttributes CollectVersionInformationFromDomTree(XmlDomDocument& document, XmlDomNode& root);
    // Walks the element children of element into list (categories are
    // descended into, elements with a "syntax" attribute imported, anything
    // else ignored). oldCountsUnspecified / newCountsUnspecified: the
    // specified-state flags of the list (the state's root-unspecified flag
    // at the root); isListOfFeatures: list is a list of features.
    void ImportDomTree(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                       ImportListOfValuesActionEnum action, CpssContextConversionBehaviorEnum conversion,
                       SingleSettingsImportState& state, const SettingIdWithContext& context,
                       XmlDomDocument& document, XmlDomNode& element, bool oldCountsUnspecified,
                       bool newCountsUnspecified, bool isListOfFeatures, ListValue& list);
    // One element with a "syntax" attribute into list.
    void ImportDomNodeInstance(const AttributeFilter& filter, SourceOfTranslatorDataEnum source,
                               ImportListOfValuesActionEnum action, CpssContextConversionBehaviorEnum conversion,
                               SingleSettingsImportState& state, const SettingIdWithContext& context,
                               XmlDomDocument& document, XmlDomNode& element, bool oldCountsUnspecified,
                               bool newCountsUnspecified, bool isListOfFeatures, bool singleSourceItem,
                               uint32_t itemCountBefore, ListValue& list);

    IAttributeFilterCreator& GetFilterCreator() const noexcept { return m_rFilterCreator; }
    const FeaturePolicies& GetFeaturePolicies() const noexcept { return m_rFeaturePolicies; }
    TranslatorUpgradeServices& GetUpgradeServices() const noexcept { return m_rUpgradeServices; }

private:
    // The private steps of export and of import.
    class ExportSteps;
    class ImportSteps;

    IAttributeFilterCreator& m_rFilterCreator;
    const FeaturePolicies& m_rFeaturePolicies;
    TranslatorUpgradeServices& m_rUpgradeServices;
    SpecialPagesServices* m_pSpecialPages;
    bool m_bFeatureNamesFirst;
    uint32_t m_uCreatedValues = 0;
    uint32_t m_uSkippedByLimits = 0;
    int32_t m_iImportDepth = 0;
};
