/*
 * Runs the XML attribute translator against one Settings object, which is both the source of an
 * export and the destination of an import. The base class keeps control: it calls the overrides
 * here for the template, the document wrapper, the import state and the walk in each direction.
 * The public switches are read when an override runs, so a test sets them before it starts the
 * export or import they are meant for. An import leaves a copy of its version information behind.
 */
#pragma once
// A small job-ticket-like subclass of the XML attribute translator for the
// tests: the ticket template, one tab a level, one category element
// ("group"), a filter that takes every specified setting, and the version
// information of the last import kept for the test to read.

#include <memory>

#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"

namespace xmltest {

using namespace DataModelIds;

inline std::unique_ptr<AttributeFilter> All()
{
    return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE,
                                                        AttributeFilter::E_EXCLUDE_UNSPECIFIED);
}

// A job-ticket-like document: the ticket template, one tab a level, the
// category element "group" (import descends into it).
class TicketTranslator : public AttributeTranslatorForXml {
public:
    // The settings are held by reference and must outlive the translator. The filter from All()
    // goes to the base class, and the export gets it back through GetFilter().
    TicketTranslator(Settings& settings, IAttributeFilterCreator& creator, const FeaturePolicies& policies,
                     TranslatorUpgradeServices& upgrade, bool featureNamesFirst = true,
                     SpecialPagesServices* specialPages = nullptr)
        : AttributeTranslatorForXml(All(), creator, policies, upgrade, specialPages, featureNamesFirst),
          m_rSettings(settings)
    {
    }
    bool allowEmptyLists = true;
    bool allowEmptyStrings = true;
    // Reaches the export alone; the import code here does not read it.
    ExpandInsertsAndExceptionsEnum expansion = E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS;
    // Conversions of context features on export and on import.
    CpssContextConversionBehaviorEnum conversion = E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS;
    // The version information of the last import.
    std::unique_ptr<DriverVersionAttributes> lastVersion;

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override
    {
        // One list serves as both list arguments of the state, and it comes from the same settings
        // that the export reads, so importing changes what the next export writes.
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
                            FeatureIdWithContext(), document, root, conversion, expansion, true, true);
    }
    // The base walk, with the conversions of this translator.
    void ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                       const DriverVersionAttributes& version, SourceOfTranslatorDataEnum source,
                                       ImportListOfValuesActionEnum action, ImportState& state) override
    {
        // Without conversions the base class does the whole walk; the branch below takes its place
        // so that the conversion value can be passed on.
        if (conversion == E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS) {
            AttributeTranslatorForXml::ImportDomTreeIntoDestinations(document, root, version, source, action, state);
            return;
        }
        // The cast holds because CreateImportState makes this type; a state of another type would
        // be undefined behaviour here.
        auto& single = static_cast<SingleSettingsImportState&>(state);
        ImportDomTree(single.GetFilter(), source, action, conversion, single, single.GetRootContext(), document, root,
                      single.IsRootUnspecified(), single.IsRootUnspecified(), false, single.GetListToPrepare());
        // This branch does not reach the base implementation, so it has to do the closing steps
        // itself.
        UnspecifyTheseParents(source, action, single);
        FinishImport(single);
    }
    void GetXmlValidationDetails(bool& validate, CKString& location) const override
    {
        validate = false;
        location = CKString();
    }
    void GetXmlTemplate(ByteBuffer& out) const override { XmlDocumentTemplates::GetKpifTemplate(out); }
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_KPIF; }
    void PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&, const DriverVersionAttributes& version,
                                      ImportState&) override
    {
        // The version arrives by reference, so a copy is kept that can still be read after the
        // import; the next import replaces it.
        lastVersion = std::make_unique<DriverVersionAttributes>(version);
    }
    bool IsDocumentCategory(const XmlDomNode& node) const override { return node.getNodeName() == CKString(u"group"); }
    bool AllowEmptyListsToBeExported() const override { return allowEmptyLists; }
    bool AllowEmptyStringValuesToBeExported() const override { return allowEmptyStrings; }
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override
    {
        // The wrapper takes over ownership of the document.
        return std::make_unique<KpifDomDocument>(std::move(document), layout);
    }

private:
    Settings& m_rSettings;
};

}  // namespace xmltest
