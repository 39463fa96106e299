/*
 * Reads feature choices, parameter values and an embedded DEVMODE out of a print ticket, and
 * builds parameter, feature and option elements for one. The readers walk the children of the root
 * or of a feature and settle on the first match. Inside Guarded, outputs are reset before other
 * work, so an early failure does not leave an earlier result behind. The builders answer elements
 * that are not yet in the tree; the caller places them, for example with InsertAsFirstChildOfRoot.
 * Asking for a namespace prefix can declare it on the root, so even a lookup may change the
 * document.
 */
#include "complugins/ptxml/PrintTicketXmlDocument.h"

#include "platform/win/DevMode.h"
#include "toolbox/core/KBase64.h"

// Looks the feature up in the public keywords namespace, under whatever prefix the document binds
// to it. If that prefix cannot be had, the outputs stay as the caller passed them.
HRESULT PrintTicketXmlDocument::GetFeatureOption(const CKString& featureName, CKString& optionName,
                                                 CKString& optionPrefix) {
    CKString psk;
    HRESULT hr = GetKeywordsNsPrefix(psk);
    if (FAILED(hr))
        return hr;
    return GetFeatureOption(psk, featureName, optionName, optionPrefix);
}

// Answers from the first psf:Option of the feature and ignores later ones. S_FALSE means that
// option exists but has no name; kHrNotFound covers a missing feature, a feature without options
// and an undeclared prefix.
HRESULT PrintTicketXmlDocument::GetFeatureOption(const CKString& featurePrefix, const CKString& featureName,
                                                 CKString& optionName, CKString& optionPrefix) {
    return ptxml::Guarded([&]() -> HRESULT {
        optionName.Empty();
        optionPrefix.Empty();
        XmlDomElement feature;
        HRESULT hr = GetFeatureNode(featurePrefix, featureName, feature);
        if (hr != S_OK)
            return kHrNotFound;
        for (XmlDomNode child = feature.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            if (!IsFrameworkElement(child, u"Option"))
                continue;
            CKString qname;
            if (!child.GetAttribute(u"name", qname) || qname.IsEmpty())
                return S_FALSE;
            CKString uri, local;
            if (!ResolveNameAttribute(child, uri, local))
                return kHrNotFound;  // a prefix that names nothing
            // The prefix is kept as the document spells it: "ns1:A4" gives "ns1" and "A4", while a
            // name without a colon gives an empty prefix.
            const int colon = qname.Find(u':');
            optionPrefix = colon < 0 ? CKString() : qname.Left(colon);
            optionName = local;
            return S_OK;
        }
        return kHrNotFound;
    });
}

// Compares the bound URI rather than the prefix text, since a document may bind the keywords
// namespace to another prefix.
bool PrintTicketXmlDocument::IsKeywordsPrefix(const CKString& prefix) const {
    CKString uri;
    return PrefixToUri(prefix, uri) && uri == ptxml::kPrintSchemaKeywordsUri;
}

// Reads the property from the feature's first psf:Option, not from the feature itself. Any result
// other than S_OK on the way becomes kHrNotFound, so callers have one code to test for absence.
HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(const CKString& featureName, const CKString& propertyName,
                                                       int32_t& value) {
    return ptxml::Guarded([&]() -> HRESULT {
        value = 0;
        CKString psk;
        XmlDomElement feature;
        if (FAILED(GetKeywordsNsPrefix(psk)) || GetFeatureNode(psk, featureName, feature) != S_OK)
            return kHrNotFound;
        for (XmlDomNode child = feature.getFirstChild(); child.isValid(); child = child.getNextSibling())
            if (IsFrameworkElement(child, u"Option"))
                return GetChildScoredPropertyValueAsInteger(XmlDomElement(child), propertyName, value) == S_OK
                           ? S_OK
                           : kHrNotFound;
        return kHrNotFound;
    });
}

// Absence is S_FALSE here, not kHrNotFound, and that includes an undeclared prefix. S_OK hands out
// the node in the tree, so a change made through value changes the ticket.
HRESULT PrintTicketXmlDocument::GetParameterInitValueNodeIfExists(const CKString& prefix, const CKString& name,
                                                                  XmlDomElement& value) {
    return ptxml::Guarded([&]() -> HRESULT {
        value = XmlDomElement();
        CKString uri;
        if (!PrefixToUri(prefix, uri))
            return S_FALSE;
        std::vector<XmlDomElement> found = FindNamedChildren(GetRootElement(), u"ParameterInit", uri, name);
        if (found.empty())
            return S_FALSE;
        // Only the first parameter of that name is searched; if it has no psf:Value, a later
        // duplicate is not tried.
        for (XmlDomNode child = found.front().getFirstChild(); child.isValid(); child = child.getNextSibling())
            if (IsFrameworkElement(child, u"Value")) {
                value = XmlDomElement(child);
                return S_OK;
            }
        return S_FALSE;
    });
}

HRESULT PrintTicketXmlDocument::CreateStringParameterInit(const CKString& prefix, const CKString& name,
                                                          const CKString& text, XmlDomElement& parameter) {
    return ptxml::Guarded([&]() -> HRESULT {
        parameter = XmlDomElement();
        if (name.IsEmpty())
            return E_INVALIDARG;
        XmlDomElement made = CreateFrameworkElement(u"ParameterInit");
        made.setAttribute(u"name", MakeQName(prefix, name));
        made.appendChild(CreateValueElement(u"string", text));
        // Assigned only once the element is complete, so an exception while building leaves
        // parameter invalid.
        parameter = made;
        return S_OK;
    });
}

HRESULT PrintTicketXmlDocument::CreateIntegerParameterInit(const CKString& prefix, const CKString& name,
                                                           int32_t number, XmlDomElement& parameter) {
    return ptxml::Guarded([&]() -> HRESULT {
        parameter = XmlDomElement();
        if (name.IsEmpty())
            return E_INVALIDARG;
        CKString text;
        text.Format(u"%d", number);
        XmlDomElement made = CreateFrameworkElement(u"ParameterInit");
        made.setAttribute(u"name", MakeQName(prefix, name));
        made.appendChild(CreateValueElement(u"integer", text));
        parameter = made;
        return S_OK;
    });
}

// Builds a feature holding one option, each named in the public or the user keywords namespace by
// its own flag. Adding feature to the tree brings option along.
HRESULT PrintTicketXmlDocument::CreateFeatureOptionPair(bool featureIsPublic, const CKString& featureName,
                                                        bool optionIsPublic, const CKString& optionName,
                                                        XmlDomElement& feature, XmlDomElement& option) {
    return ptxml::Guarded([&]() -> HRESULT {
        feature = XmlDomElement();
        option = XmlDomElement();
        if (featureName.IsEmpty())
            return E_INVALIDARG;
        CKString psk, kk;
        HRESULT hr = GetKeywordsNsPrefix(psk);
        // The user keywords prefix is requested only when a name needs it, because the request may
        // add a declaration to the root.
        if (SUCCEEDED(hr) && (!featureIsPublic || !optionIsPublic))
            hr = GetUserKeywordsNsPrefix(kk);
        if (FAILED(hr))
            return hr;
        XmlDomElement f = CreateFrameworkElement(u"Feature");
        f.setAttribute(u"name", MakeQName(featureIsPublic ? psk : kk, featureName));
        XmlDomElement o = CreateFrameworkElement(u"Option");
        // An empty optionName is allowed and gives an option without a name attribute, which
        // GetFeatureOption reports as S_FALSE.
        if (!optionName.IsEmpty())
            o.setAttribute(u"name", MakeQName(optionIsPublic ? psk : kk, optionName));
        f.appendChild(o);
        feature = f;
        // Taken from the feature after the append, so that later edits through option reach the
        // feature's own child.
        option = XmlDomElement(f.getLastChild());
        return S_OK;
    });
}

// Decodes the Base64 snapshot parameter into devmode. kHrNotFound means the ticket carries no
// snapshot; E_FAIL means it has one that cannot be used. In both cases devmode stays empty.
HRESULT PrintTicketXmlDocument::GetDevmodeFromPrintTicket(ByteBuffer& devmode) {
    return ptxml::Guarded([&]() -> HRESULT {
        devmode.clear();
        CKString uri, local;
        XmlDomNode value;
        for (XmlDomNode child = GetRootElement().getFirstChild(); child.isValid() && !value.isValid();
             child = child.getNextSibling()) {
            // The prefix must be declared, but only the local name is compared, so a snapshot in
            // any namespace matches.
            if (!IsFrameworkElement(child, u"ParameterInit") || !ResolveNameAttribute(child, uri, local) ||
                local != u"PageDevmodeSnapshot")
                continue;
            for (XmlDomNode v = child.getFirstChild(); v.isValid(); v = v.getNextSibling())
                if (IsFrameworkElement(v, u"Value")) {
                    value = v;
                    break;
                }
            // A snapshot without a psf:Value ends the search as an error instead of passing on to
            // a later one.
            if (!value.isValid())
                return E_FAIL;
        }
        if (!value.isValid())
            return kHrNotFound;
        const CKString text = value.GetTextValue();
        // Checked before decoding, so the length of the text bounds the memory the decoder needs.
        if (static_cast<size_t>(text.GetLength()) > kMaximumSnapshotChars)
            return E_FAIL;
        std::vector<uint8_t> bytes;
        if (!KBase64::Decode(text.View().data(), text.View().size(), bytes))
            return E_FAIL;
        plat::DevModeView view(bytes.data(), bytes.size());
        if (!view.IsFullSize())
            return E_FAIL;
        // The length comes from the structure's own size fields, which is why IsFullSize has to
        // pass first. With a size of 220 and 1000 driver bytes, 1220 bytes are copied and anything
        // decoded after them is dropped.
        const size_t total = size_t(view.Size()) + view.DriverExtra();
        devmode.setWithLpbyte(bytes.data(), total);
        return S_OK;
    });
}

// Gets the node to the front using appendChild alone: it goes in last, then the earlier children
// are moved behind it one by one. With children A, B and new node N, the order runs A B N, then B
// N A, then N A B, where the loop meets N and stops. The earlier children keep their relative
// order.
HRESULT PrintTicketXmlDocument::InsertAsFirstChildOfRoot(const XmlDomNode& node) {
    return ptxml::Guarded([&]() -> HRESULT {
        XmlDomElement root = GetRootElement();
        if (!root.isValid() || !node.isValid())
            return E_INVALIDARG;
        XmlDomNode first = root.getFirstChild();
        XmlDomNode added = root.appendChild(node);
        // Move the earlier children behind the new one.
        for (XmlDomNode child = first; child.isValid() && !(child == added);) {
            // Read before the move, because once child is last it has no next sibling and the loop
            // would end early.
            XmlDomNode next = child.getNextSibling();
            root.appendChild(child);
            child = next;
        }
        return S_OK;
    });
}
