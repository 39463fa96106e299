// The data-model manager's capability-document translators: they work on
// the model's own capabilities and settings stores (the manager's
// declarations stand in DataModelManager.h).

#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"

#include "modellib/datamodel/TransactionRef.h"
#include "toolbox/core/ExecutionContext.h"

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

void DataModelManager::ExportKcapFile(const CKString& path, KcapContentsOfInterestEnum contents,
                                      DefaultSettingsEnum kind)
{
    CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED), kind,
                         EKCAP_FULLY_POPULATE_ON_IMPORT)
        ->ExportFile(path, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
}

void DataModelManager::ImportKcapFile(const CKString& path, KcapContentsOfInterestEnum contents,
                                      AttributeTranslator::ImportListOfValuesActionEnum action, DefaultSettingsEnum kind,
                                      KcapFullyPopulateOnImportEnum fullyPopulate)
{
    CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED), kind,
                         fullyPopulate)
        ->ImportFile(path, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

void DataModelManager::ExportKcapXmlToRegistryKey(RegistryKey& key, const CKString& valueName,
                                                  KcapContentsOfInterestEnum contents, DefaultSettingsEnum kind)
{
    ByteBuffer document;
    CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED), kind,
                         EKCAP_FULLY_POPULATE_ON_IMPORT)
        ->ExportToBuffer(document, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    key.SetBytesValue(valueName, document);
}

void DataModelManager::ImportKcapXmlFromRegistryKey(const RegistryKey& key, const CKString& valueName,
                                                    KcapContentsOfInterestEnum contents,
                                                    AttributeTranslator::ImportListOfValuesActionEnum action,
                                                    DefaultSettingsEnum kind,
                                                    KcapFullyPopulateOnImportEnum fullyPopulate)
{
    if (!key.DoesValueExist(valueName))
        return;
    CreateKcapTranslator(contents, std::vector<CKString>(), ValueId(DataModelIds::VALUE_UNSPECIFIED), kind,
                         fullyPopulate)
        ->ImportFromBuffer(key.GetBytesValue(valueName), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                           action);
}

void DataModelManager::ImportKsdfDocument(const ByteBuffer& document, const std::vector<CKString>& requestedAttributes,
                                          const ValueId& operation, AttributeTranslator::SourceOfTranslatorDataEnum source,
                                          AttributeTranslator::ImportListOfValuesActionEnum action)
{
    // The context's message names what was asked, each name followed by a blank.
    CKString asked;
    for (const CKString& name : requestedAttributes) {
        asked += name;
        asked += u" ";
    }
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_IMPORT_KSDF, __FILE__,
                                                               u"DataModelManager::ImportKsdfDocument", __LINE__,
                                                               false, asked));
    std::unique_ptr<TransactionRef> transaction = GetOpenTransactionRef();
    std::unique_ptr<KcapTranslator> translator = CreateKcapTranslator(
        EKCAP_KSDF, requestedAttributes, operation, DEFAULT_SETTINGS_ACTIVE, EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
    translator->ImportFromBuffer(document, source, action);
}
