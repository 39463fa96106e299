// The translator of the restrictions response (see CbrTranslator.h).

#include "modellib/datamodel/cbrs/CbrTranslator.h"

#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "toolbox/core/KovraException.h"

// Ties the generic XML attribute translator to one settings object: import and export both work on
// the top attribute list of m_rTarget, and the remaining overrides give the base class its fixed
// answers. The target is kept as a reference and the filter is handed over, so the settings must
// outlive the translator while the filter belongs to it.
CbrTranslator::CbrTranslator(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                             const FeaturePolicies& featurePolicies, TranslatorUpgradeServices& upgradeServices,
                             Settings& target)
    : AttributeTranslatorForXml(std::move(filter), filterCreator, featurePolicies, upgradeServices, nullptr, true),
      m_rTarget(target)
{
}

CbrTranslator::~CbrTranslator() = default;

std::unique_ptr<ImportState> CbrTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter)
{
    // The target's own list serves as both list arguments, so no copy stands between an import and
    // the settings in use.
    ListOfAttributes& root = GetListOfAttributesFromSettings(m_rTarget);
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rTarget, root, root);
}

std::unique_ptr<SettingIdWithContext> CbrTranslator::GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                                   const AttributeId& id,
                                                                                   bool mapCpssContext, bool)
{
    // The target makes the child id, so the context matches the settings being filled; the last
    // flag has no effect here.
    return m_rTarget.CreateChildSettingId(parent, id, mapCpssContext);
}

void CbrTranslator::ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const
{
    ExportAttributeList(m_rTarget, GetListOfAttributesFromSettings(m_rTarget), GetFilter(), FeatureIdWithContext(),
                        document, root, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION,
                        true, true);
}

void CbrTranslator::GetXmlValidationDetails(bool& validate, CKString& location) const
{
    // Both outputs are assigned, so nothing a caller left in them survives.
    validate = false;
    location = CKString();
}

void CbrTranslator::GetXmlTemplate(ByteBuffer& out) const
{
    XmlDocumentTemplates::GetCbrTemplate(out);
}

DataModelIds::KindOfDriverDataEnum CbrTranslator::GetKindOfDriverData() const
{
    return DataModelIds::KIND_OF_DRIVER_DATA_CBRS;
}

bool CbrTranslator::IsDocumentCategory(const XmlDomNode&) const
{
    return false;
}

std::unique_ptr<KovraDomDocument> CbrTranslator::CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                        bool layout) const
{
    // Ownership of the parsed document moves into the wrapper.
    return std::make_unique<KpifDomDocument>(std::move(document), layout);
}

void CbrTranslator::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode& root, const DriverVersionAttributes&,
                                                 ImportState&)
{
    // The node type is tested first, so the name is compared only for an element.
    if (!root.isElement() || root.getBaseName() != CKString(kRootElementName))
        KOVRA_THROW_KPIF(25, "");
}
