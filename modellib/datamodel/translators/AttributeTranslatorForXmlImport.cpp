#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

#include "toolbox/core/KovraException.h"

void AttributeTranslatorForXml::ImportFromBuffer(const ByteBuffer&, SourceOfTranslatorDataEnum,
                                                 ImportListOfValuesActionEnum, size_t)
{
    KOVRA_THROW_KPIF(2, "");
}

void AttributeTranslatorForXml::ImportFile(const CKString&, SourceOfTranslatorDataEnum, ImportListOfValuesActionEnum,
                                           size_t)
{
    KOVRA_THROW_KPIF(2, "");
}

void AttributeTranslatorForXml::ImportDomTreeIntoDestinations(XmlDomDocument&, XmlDomNode&,
                                                              const DriverVersionAttributes&,
                                                              SourceOfTranslatorDataEnum,
                                                              ImportListOfValuesActionEnum, ImportState&)
{
}

DriverVersionAttributes AttributeTranslatorForXml::CollectVersionInformationFromDomTree(XmlDomDocument&,
                                                                                         XmlDomNode&)
{
    return DriverVersionAttributes(GetKindOfDriverData());
}

void AttributeTranslatorForXml::ImportDomTree(const AttributeFilter&, SourceOfTranslatorDataEnum,
                                              ImportListOfValuesActionEnum, CpssContextConversionBehaviorEnum,
                                              SingleSettingsImportState&, const SettingIdWithContext&,
                                              XmlDomDocument&, XmlDomNode&, bool, bool, bool, ListValue&)
{
    KOVRA_THROW_KPIF(2, "");
}

void AttributeTranslatorForXml::ImportDomNodeInstance(const AttributeFilter&, SourceOfTranslatorDataEnum,
                                                      ImportListOfValuesActionEnum,
                                                      CpssContextConversionBehaviorEnum, SingleSettingsImportState&,
                                                      const SettingIdWithContext&, XmlDomDocument&, XmlDomNode&,
                                                      bool, bool, bool, bool, uint32_t, ListValue&)
{
    KOVRA_THROW_KPIF(5, "");
}
