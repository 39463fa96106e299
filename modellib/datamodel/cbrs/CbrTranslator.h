#pragma once
// CbrTranslator: the XML translator of the device's context-based
// restrictions response (root element
// "GetPrintContextBasedRestrictionsResponse"). It reads the response into
// the restrictions settings instance (SETTINGS_CBRS) that the restriction
// services own; everything after that reads the restrictions from those
// settings, never from the XML. The element grammar is that of
// AttributeTranslatorForXml.
//
// The document, as the rest of the restriction code reads it:
//   context-based-restrictions    list of collections, one per restriction:
//     context                     user-name, user-domain, applications,
//                                 applications-all-but, job-creation-times
//                                 (days-of-week, day-time-periods)
//     restricted                  capability attributes of what is restricted
//     restricted-all-but          must be present and empty
//     any other member            the preferred value of that feature
//   web-link-user-restrictions    a text for the user
//   the response's version information (kind 4, with its creation time)
//
// The response comes from the network: the base translator's guards hold
// (no DTD, entity or network access; a 4 MB cap; at most 256 new names
// made as values in one import, each at most 255 units, which bounds the
// application names a response can add). The document is never validated
// against a schema; a document with another root element is refused.
//
// THREADING: the thread that owns the restrictions settings.

#include <memory>

#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

class CbrTranslator : public AttributeTranslatorForXml {
public:
    static constexpr char16_t kRootElementName[] = u"GetPrintContextBasedRestrictionsResponse";

    // Made by the restriction services with the restrictions filter
    // (FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE).
    CbrTranslator(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                  const FeaturePolicies& featurePolicies, TranslatorUpgradeServices& upgradeServices,
                  Settings& target);
    ~CbrTranslator() override;

    Settings& GetTarget() const noexcept { return m_rTarget; }

    // The document's fixed parts (public for the services and their tests).
    void GetXmlValidationDetails(bool& validate, CKString& location) const override;
    void GetXmlTemplate(ByteBuffer& out) const override;
    DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const override;
    bool IsDocumentCategory(const XmlDomNode& node) const override;
    bool AllowEmptyStringValuesToBeExported() const override { return false; }

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool) override;
    void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const override;
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override;
    // A document whose root is not the restrictions response is refused
    // (code 25) before anything is imported: another document read into
    // the restrictions settings would replace them with nothing.
    void PrescanDomTreeToTailorImport(XmlDomDocument& document, XmlDomNode& root,
                                      const DriverVersionAttributes& version, ImportState& state) override;

private:
    Settings& m_rTarget;
};
