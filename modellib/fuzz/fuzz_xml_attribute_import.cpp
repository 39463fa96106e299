// libFuzzer target for the XML element grammar: arbitrary bytes imported as
// a job-ticket-like document (the ticket template and root, no categories)
// into a small settings instance built once per process. A document may be
// refused, but only with KpifParseException; whatever imports must export
// again, and the exported document must import again.
//
// Seeds: modellib/fuzz/corpus/fuzz_xml_attribute_import/ (laid-out and
// compact exports of demo settings, a document with unsupported attributes).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Builds a new filter on each call, because both users, the translator's base constructor and
// AllFilters, hand over ownership through a unique_ptr. E_EXCLUDE_UNSPECIFIED keeps attributes
// without a specified value out.
std::unique_ptr<AttributeFilter> AllSpecified()
{
    return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE,
                                                        AttributeFilter::E_EXCLUDE_UNSPECIFIED);
}

// Ignores all three arguments, so whichever participation, context or feature choice is asked for,
// the answer is the same filter that the translator itself was built with.
class AllFilters : public IAttributeFilterCreator {
public:
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return AllSpecified();
    }
};

// Binds the XML translator base class to one Settings instance: imports write into it and exports
// read from it. The overrides supply the target, the context lookup, the template and the document
// type.
class Translator : public AttributeTranslatorForXml {
public:
    // The base class is constructed before m_rSettings is bound, so no argument passed to it may
    // depend on that member.
    Translator(Settings& settings, IAttributeFilterCreator& creator, const FeaturePolicies& policies,
               TranslatorUpgradeServices& upgrade)
        : AttributeTranslatorForXml(AllSpecified(), creator, policies, upgrade, nullptr, true), m_rSettings(settings)
    {
    }

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override
    {
        // The settings' own top-level attribute list is the starting point, and it is passed for
        // both list arguments of the import state.
        ListOfAttributes& root = GetListOfAttributesFromSettings(m_rSettings);
        return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rSettings, root, root);
    }
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool map,
                                                                        bool) override
    {
        // Child contexts come from the same settings that receive the import; the unnamed last
        // flag has no effect here.
        return m_rSettings.CreateChildSettingId(parent, id, map);
    }
    void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const override
    {
        // The walk starts at the top-level list with an empty feature context and uses the filter
        // given at construction.
        ExportAttributeList(m_rSettings, GetListOfAttributesFromSettings(m_rSettings), GetFilter(),
                            FeatureIdWithContext(), document, root, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                            E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, true, true);
    }
    void GetXmlValidationDetails(bool& validate, CKString& location) const override
    {
        // With validation off, no schema is needed and the location stays empty.
        validate = false;
        location = CKString();
    }
    void GetXmlTemplate(ByteBuffer& out) const override { XmlDocumentTemplates::GetKpifTemplate(out); }
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_KPIF; }
    // No node counts as a category, whatever its name.
    bool IsDocumentCategory(const XmlDomNode&) const override { return false; }
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override
    {
        return std::make_unique<KpifDomDocument>(std::move(document), layout);
    }

private:
    // Not owned: the settings must outlive the translator.
    Settings& m_rSettings;
};

// Owns the services that every Settings instance and translator here refers to. Members are
// constructed in declaration order, so events must stay above upgrade, which is built from it.
struct SmallModel {
    FeaturePolicies policies{DM_MODE_DOC_AND_DEVICE};
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    TranslatorUpgradeServices upgrade{events};
    AllFilters filters;

    // The context receives references or pointers to members of this model, so the model must
    // outlive the settings it returns.
    std::unique_ptr<Settings> Fresh()
    {
        return std::make_unique<Settings>(SettingsContext(SettingsInstanceId(SETTINGS_TEMP), changes, events,
                                                          &filters, nullptr, nullptr, &policies, nullptr, false,
                                                          IOECONTEXT_INCLUSIVE, true, false, 0));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built at the first input and kept for the whole process; only the settings are made anew, so
    // values imported from one input do not reach the next.
    static SmallModel model;
    std::unique_ptr<Settings> settings = model.Fresh();
    Translator translator(*settings, model.filters, model.policies, model.upgrade);
    // Only KpifParseException counts as a refusal. Any other exception leaves the function and
    // ends the run as a finding.
    try {
        translator.ImportFromBuffer(ByteBuffer(data, size), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                    AttributeTranslator::E_ACTION_REPLACE);
    } catch (const KpifParseException&) {
        return 0;
    }
    // From here on nothing is caught: once a document has been accepted, even a KpifParseException
    // from the export or the second import is a finding.
    ByteBuffer exported;
    translator.ExportToBuffer(exported, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    // An empty second instance makes the import below depend on the exported bytes alone, not on
    // values left by the first.
    std::unique_ptr<Settings> again = model.Fresh();
    Translator reader(*again, model.filters, model.policies, model.upgrade);
    // The check is that this import returns without throwing; the two settings are not compared.
    reader.ImportFromBuffer(exported, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE);
    return 0;
}
