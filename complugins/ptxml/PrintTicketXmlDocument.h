#pragma once
// PrintTicketXmlDocument: the readers and builders of a print ticket.
//
//   feature-option pair: <psf:Feature name="F"><psf:Option name="O"/></psf:Feature>
//   string parameter:    <psf:ParameterInit name="P:N"><psf:Value xsi:type="xsd:string">T</psf:Value></psf:ParameterInit>
//
// Feature names passed without a prefix are in the public keywords
// namespace; the overloads with a prefix take any declared namespace.

#include "complugins/ptxml/PrintSchemaXmlDocument.h"
#include "toolbox/core/ByteBuffer.h"

class PrintTicketXmlDocument : public PrintSchemaXmlDocument {
public:
    using PrintSchemaXmlDocument::PrintSchemaXmlDocument;

    // The option of the feature: its local name and the prefix as written
    // (empty name and S_FALSE for an option without a name); kHrNotFound
    // when the feature or its option is absent.
    HRESULT GetFeatureOption(const CKString& featureName, CKString& optionName, CKString& optionPrefix);
    HRESULT GetFeatureOption(const CKString& featurePrefix, const CKString& featureName, CKString& optionName,
                             CKString& optionPrefix);
    // Whether the option read by GetFeatureOption (by its prefix) is in the
    // public keywords namespace.
    bool IsKeywordsPrefix(const CKString& prefix) const;
    // The integer of the scored property of the feature's option; 0 (S_OK)
    // on success, kHrNotFound otherwise.
    HRESULT GetScoredPropertyValue(const CKString& featureName, const CKString& propertyName, int32_t& value);
    // The psf:Value element of the root's parameter init; S_FALSE when absent.
    HRESULT GetParameterInitValueNodeIfExists(const CKString& prefix, const CKString& name, XmlDomElement& value);
    HRESULT CreateStringParameterInit(const CKString& prefix, const CKString& name, const CKString& text,
                                      XmlDomElement& parameter);
    HRESULT CreateIntegerParameterInit(const CKString& prefix, const CKString& name, int32_t number,
                                       XmlDomElement& parameter);
    // A new pair, not in the tree; the flags choose the public keywords or the
    // private namespace for each name.
    HRESULT CreateFeatureOptionPair(bool featureIsPublic, const CKString& featureName, bool optionIsPublic,
                                    const CKString& optionName, XmlDomElement& feature, XmlDomElement& option);
    // The devmode an earlier conversion embedded in the ticket: the Base64
    // text of the root's "PageDevmodeSnapshot" parameter init (in whichever
    // namespace the writer used). kHrNotFound when absent; E_FAIL for text
    // longer than kMaximumSnapshotChars, text that is no Base64, or bytes
    // that are no full-size devmode (dmSize of 220 or more, dmSize +
    // dmDriverExtra within them). The devmode keeps its stated total size.
    static constexpr size_t kMaximumSnapshotChars = 4 * ((2 * 65535 + 2) / 3);
    HRESULT GetDevmodeFromPrintTicket(ByteBuffer& devmode);
    // Inserts node as the first child of the root.
    HRESULT InsertAsFirstChildOfRoot(const XmlDomNode& node);
};
