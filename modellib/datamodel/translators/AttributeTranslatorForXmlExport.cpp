#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "toolbox/core/KovraException.h"

bool SortedXmlOutputAttributeComparator::LessThan(const Attribute&, const Attribute&)
{
    return false;
}

void AttributeTranslatorForXml::ExportToBuffer(ByteBuffer&, XmlEncodingEnum, bool) const
{
    KOVRA_THROW_KPIF(6, "");
}

void AttributeTranslatorForXml::ExportFile(const CKString&, XmlEncodingEnum, bool) const
{
    KOVRA_THROW_KPIF(6, "");
}

void AttributeTranslatorForXml::ExportAttributeList(const Settings&, const ListValue&, const AttributeFilter&,
                                                    const SettingIdWithContext&, KovraDomDocument&, XmlDomElement&,
                                                    CpssContextConversionBehaviorEnum,
                                                    ExpandInsertsAndExceptionsEnum, bool, bool) const
{
    KOVRA_THROW_KPIF(6, "");
}

XmlDomElement AttributeTranslatorForXml::CreateElementNodeForAttribute(const XmlDomDocument&, const AttributeId&,
                                                                       const SettingId&, const AttributeValue&,
                                                                       CpssSyntax&) const
{
    KOVRA_THROW_KPIF(6, "");
}
