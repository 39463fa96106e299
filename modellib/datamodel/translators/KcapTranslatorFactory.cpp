// The data-model manager's capability-document translators: they work on
// the model's own capabilities and settings stores (the manager's
// declarations stand in DataModelManager.h).

#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"

std::unique_ptr<KcapTranslator> DataModelManager::CreateKcapTranslator(KcapContentsOfInterestEnum contents,
                                                                       const std::vector<CKString>& requestedAttributes,
                                                                       const ValueId& operation,
                                                                       DefaultSettingsEnum kind,
                                                                       KcapFullyPopulateOnImportEnum fullyPopulate)
{
    DefaultSettings& defaults = GetPrivateDefaultSettings();
    // The special-pages services join the model with their subsystem; until
    // then exception pages and inserts are written as stored.
    return std::make_unique<KcapTranslator>(contents, requestedAttributes, operation, fullyPopulate,
                                            GetTranslatorUpgradeServicesRef(), nullptr, *this, GetFeaturePoliciesRef(),
                                            GetCapabilitiesManager().GetCapabilitiesSettings(),
                                            defaults.GetSettings(kind),
                                            defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                                            defaults.GetSettings(DEFAULT_SETTINGS_PRINTER), GetCurrentSettingsRef());
}

std::unique_ptr<KcapTranslator> DataModelManager::GetKcapTranslator(KcapContentsOfInterestEnum contents)
{
    return CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED),
                                DEFAULT_SETTINGS_ACTIVE, EKCAP_FULLY_POPULATE_ON_IMPORT);
}
