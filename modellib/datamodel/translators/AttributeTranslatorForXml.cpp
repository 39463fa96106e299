/*
 * Builds the shared base of the XML translators: it stores the collaborators that export and
 * import use, supplies default hooks that subclasses may override, turns enum values into debug
 * text, and makes the XML parser. CreateParser is the one step here with real control flow. It
 * asks the subclass for validation details through a virtual call and lets failures out in a
 * single exception type.
 */
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

// Only the filter changes hands, moving into the base class. The three services bound by reference
// and the special pages pointer are borrowed, so they must outlive the translator.
AttributeTranslatorForXml::AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> filter,
                                                     IAttributeFilterCreator& filterCreator,
                                                     const FeaturePolicies& featurePolicies,
                                                     TranslatorUpgradeServices& upgradeServices,
                                                     SpecialPagesServices* specialPages, bool featureNamesFirst)
    : AttributeTranslator(std::move(filter)), m_rFilterCreator(filterCreator), m_rFeaturePolicies(featurePolicies),
      m_rUpgradeServices(upgradeServices), m_pSpecialPages(specialPages), m_bFeatureNamesFirst(featureNamesFirst)
{
}

AttributeTranslatorForXml::~AttributeTranslatorForXml() = default;

CKString AttributeTranslatorForXml::GetDebugDisplayString(XmlEncodingEnum encoding)
{
    switch (encoding) {
    case E_RAW_XML_OUTPUT:
        return CKString(u"E_RAW_XML_OUTPUT");
    case E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT:
        return CKString(u"E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT");
    }
    // Reached by a number cast to the enum that matches no enumerator, such as 3.
    return CKString(u"UNKNOWN!");
}

CKString AttributeTranslatorForXml::GetDebugDisplayString(ExpandInsertsAndExceptionsEnum expansion)
{
    switch (expansion) {
    case E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION:
        return CKString(u"E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION");
    case E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS:
        return CKString(u"E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS");
    }
    return CKString(u"UNKNOWN!");
}

CKString AttributeTranslatorForXml::GetDebugDisplayStringForCpssContextConversionBehavior(
    CpssContextConversionBehaviorEnum behavior)
{
    switch (behavior) {
    case E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS:
        return CKString(u"E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS");
    case E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT:
        return CKString(u"E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT");
    case E_CONVERT_XXX_CONTEXT_ON_IMPORT:
        return CKString(u"E_CONVERT_XXX_CONTEXT_ON_IMPORT");
    case E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT:
        return CKString(u"E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT");
    }
    return CKString(u"UNKNOWN!");
}

// The default ignores the document, the level and the id, so each element lands directly under the
// parent it was given. An override can redirect it to another element.
XmlDomElement AttributeTranslatorForXml::GetParentNode(KovraDomDocument&, XmlDomElement& parent, bool,
                                                       const AttributeId&) const
{
    return parent;
}

void AttributeTranslatorForXml::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&,
                                                             const DriverVersionAttributes&, ImportState&)
{
}

std::unique_ptr<MicrosoftXmlParser> AttributeTranslatorForXml::CreateParser(ValidationEnum validation) const
{
    try {
        // Stays false for E_PARSE_WITHOUT_VALIDATION, since the subclass is not asked then.
        bool validate = false;
        CKString location;
        // With value 2 the subclass decides on validation and keepWhiteSpace becomes false; with
        // value 1 validation stays off and keepWhiteSpace becomes true.
        if (validation == E_VALIDATE_AS_SUBCLASS_SAYS)
            GetXmlValidationDetails(validate, location);
        // The export template keeps its own white space (the blank inside
        // the capability root); imported documents drop white-space-only
        // text, so laid-out documents read like compact ones.
        const bool keepWhiteSpace = validation == E_PARSE_WITHOUT_VALIDATION;
        return std::make_unique<MicrosoftXmlParser>(CKString(u"AttributeTranslatorForXml"), validate, keepWhiteSpace);
    } catch (const KpifParseException&) {
        // Rethrown unchanged so that its own code survives; the handler below would replace it
        // with the no-parser code.
        throw;
    } catch (...) {
        // Covers everything else thrown in the block, including a failed allocation or an
        // exception from the subclass's GetXmlValidationDetails.
        KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeNoParser, "");
    }
}
