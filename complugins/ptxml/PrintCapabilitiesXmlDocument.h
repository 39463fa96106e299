#pragma once
// PrintCapabilitiesXmlDocument: the builders of a print capabilities
// document. New nodes are made in the document but not put in the tree;
// callers append them (AppendChildToRootNode, appendChild).
//
//   feature:  <psf:Feature name="P:N"><psf:Property name="psk:DisplayName">
//             <psf:Value xsi:type="xsd:string">D</psf:Value></psf:Property>...
//   pick-one: the same with <psf:Property name="psf:SelectionType">
//             <psf:Value xsi:type="xsd:QName">psk:PickOne</psf:Value></psf:Property>
//   option:   <psf:Option name="P:N" constrained="psk:None"> with a display
//             name; an empty name writes no name, an empty display name no
//             display name, an empty constrained value no attribute.
//   parameter definitions: psf:DataType, psf:DefaultValue, psf:MinValue /
//             psf:MinLength, psf:MaxValue / psf:MaxLength, psf:Multiple,
//             psf:Mandatory (psk:<mandatory>), psf:UnitType and the display
//             name, in this order.

#include "complugins/ptxml/PrintSchemaXmlDocument.h"

class PrintCapabilitiesXmlDocument : public PrintSchemaXmlDocument {
public:
    using PrintSchemaXmlDocument::PrintSchemaXmlDocument;

    HRESULT CreateFeature(const CKString& prefix, const CKString& name, const CKString& displayName,
                          XmlDomElement& feature);
    // A public (keywords namespace) feature with the pick-one selection type.
    HRESULT CreatePickOneFeature(const CKString& name, const CKString& displayName, XmlDomElement& feature);
    HRESULT CreateOption(const CKString& name, const CKString& prefix, const CKString& displayName,
                         const CKString& constrained, XmlDomElement& option);
    HRESULT CreateAndAppendOption(XmlDomElement& feature, const CKString& name, const CKString& prefix,
                                  const CKString& displayName, const CKString& constrained, XmlDomElement& option);
    HRESULT CreateIntegerParameterDef(const CKString& prefix, const CKString& name, const CKString& mandatory,
                                      const CKString& displayName, int32_t defaultValue, int32_t minValue,
                                      int32_t maxValue, int32_t multiple, const CKString& unitType,
                                      XmlDomElement& parameter);
    HRESULT CreateStringParameterDef(const CKString& prefix, const CKString& name, const CKString& mandatory,
                                     const CKString& displayName, const CKString& defaultValue, int32_t minLength,
                                     int32_t maxLength, const CKString& unitType, XmlDomElement& parameter);

    // <psf:Property name="psk:NAME"/>, not in the tree.
    HRESULT CreateKeywordsProperty(const CKString& name, XmlDomElement& property);
    // <psf:Property name="psk:NAME"><psf:Value xsi:type="xsd:integer">N</psf:Value></psf:Property>
    // appended to element.
    HRESULT AppendChildIntegerProperty(XmlDomElement& element, const CKString& name, int32_t value);

private:
    XmlDomElement CreateProperty(const CKString& qname, const char16_t* xsdType, const CKString& value);
    XmlDomElement CreateDisplayName(const CKString& displayName);
    XmlDomElement StartParameterDef(const CKString& prefix, const CKString& name, const char16_t* dataType);
    void FinishParameterDef(XmlDomElement& parameter, const CKString& mandatory, const CKString& unitType,
                            const CKString& displayName);
};
