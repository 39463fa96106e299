#pragma once
// KpifTranslator: the settings of one Settings instance to and from the XML
// job ticket (KPIF), which also travels inside print jobs as PJL comment
// lines.
//
// The document: the 146-byte template (declaration, the document type
// "kpif" with the system identifier "kpif-v02076.dtd", never resolved, and
// the root <kpif version="1.0" cpss-version="2.07" xml:lang="en-US">),
// one tab of indentation a level when laid out, CR LF line breaks. Below
// the root, every top-level attribute goes into its category element:
//   "kpif-operation-attributes"  the 26 operation attributes (category 3);
//   "job-template-attributes"    the 225 job-template attributes (category 2);
//   "client-default-attributes-col" inside "job-template-attributes": the
//       features the device lists inside client-default-attributes-col
//       (taken from the capabilities when the translator is made).
// Nested attributes stay inside their parent's element. Empty lists and
// empty strings are not written.
//
// A top-level feature that has no category (not in either list and not a
// client default, e.g. a feature the device reports at the top that the
// ticket does not know) is left out and reported through the debug
// facility; the rest of the ticket is written. The job root "kdrv-job"
// has no category and is written directly below the root.
//
// Secrets: the ticket carries "job-password", "job-originating-user-
// password", "job-accounting-user-passcode" and "job-billing-passcode"
// (octet strings, with their "*-encryption" keywords) in the form the
// device needs. The translator never logs a document; MaskSecrets gives the
// copy of a document that may be shown.
//
// THREADING: the thread that owns the settings.

#include <memory>
#include <vector>

#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

class ICapabilitiesIntegrator;

class KpifTranslator : public AttributeTranslatorForXml {
public:
    enum eKpifCategory : int32_t {
        E_KPIF_CATEGORY_NONE = 1,
        E_KPIF_CATEGORY_JOB_TEMPLATE = 2,
        E_KPIF_CATEGORY_OPERATION = 3,
    };

    static constexpr const char16_t* kOperationCategory = u"kpif-operation-attributes";
    static constexpr const char16_t* kJobTemplateCategory = u"job-template-attributes";
    static constexpr const char16_t* kClientDefaultCategory = u"client-default-attributes-col";
    static constexpr const char16_t* kDtdFileName = u"kpif-v02076.dtd";

    // specialPages may be null: exception pages and inserts are then
    // written as stored.
    KpifTranslator(const ICapabilitiesIntegrator& capabilities, IAttributeFilterCreator& filterCreator,
                   const FeaturePolicies& featurePolicies, TranslatorUpgradeServices& upgradeServices,
                   SpecialPagesServices* specialPages, const CKString& dataFilesRootPath,
                   std::unique_ptr<AttributeFilter> filter, Settings& settings);
    ~KpifTranslator() override;

    // The category of a top-level attribute name (exact, case-sensitive).
    static eKpifCategory GetKPIFCategory(const CKString& name);
    const ICapabilitiesIntegrator& GetCapabilities() const noexcept { return m_rCapabilities; }
    bool HasClientDefaults() const noexcept { return m_bClientDefaults; }
    const SharedFeatureIdIndexedSets& GetClientDefaultFeatures() const noexcept { return m_oClientDefaultFeatures; }
    // Top-level features the last export left out for want of a category,
    // and their names in the order met.
    uint32_t GetLastExportLeftOut() const noexcept { return m_uLeftOut; }
    const std::vector<CKString>& GetLastExportLeftOutNames() const noexcept { return m_aLeftOutNames; }

    // A copy of a ticket (raw or PJL lines) in which the content of every
    // element named after a password or pass-code feature (SecretSettings)
    // is replaced by "********", for display.
    static ByteBuffer MaskSecrets(const ByteBuffer& document);

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool flag) override;
    void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const override;
    void GetXmlValidationDetails(bool& validate, CKString& location) const override;
    void GetXmlTemplate(ByteBuffer& out) const override;
    DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const override;
    bool IsDocumentCategory(const XmlDomNode& node) const override;
    bool AllowEmptyListsToBeExported() const override { return false; }
    bool AllowEmptyStringValuesToBeExported() const override { return false; }
    // A job ticket is small: at most 1 MB.
    size_t GetMaximumDocumentSize() const override { return kMaximumJobTicketDocumentSize; }
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override;
    XmlDomElement GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                const AttributeId& id) const override;
    void PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&, const DriverVersionAttributes&,
                                      ImportState&) override
    {
    }

private:
    bool IsClientDefault(const FeatureId& feature) const;
    // Whether a top-level feature has a place in the ticket.
    bool HasCategory(const FeatureId& feature) const;

    const ICapabilitiesIntegrator& m_rCapabilities;
    CKString m_sDtdFolder;
    Settings& m_rSettings;
    bool m_bClientDefaults = false;
    SharedFeatureIdIndexedSets m_oClientDefaultFeatures;
    // Set for the length of an export: the category test applies to what
    // is written, not to what is read.
    mutable bool m_bExporting = false;
    mutable uint32_t m_uLeftOut = 0;
    mutable std::vector<CKString> m_aLeftOutNames;
};
