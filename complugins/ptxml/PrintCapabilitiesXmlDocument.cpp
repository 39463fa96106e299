/*
 * Builds the feature, option, property and parameter-definition nodes of a print capabilities
 * document on top of the element and namespace helpers of PrintSchemaXmlDocument. The public
 * methods return an HRESULT and do their work inside ptxml::Guarded, while the private builders
 * return nodes directly and throw when a namespace prefix cannot be had. Parameter definitions are
 * made in three stages: StartParameterDef, the value properties of the particular type, then
 * FinishParameterDef. Looking up a prefix may add a namespace declaration to the root, so the root
 * can change even if the new node is never appended.
 */
#include "complugins/ptxml/PrintCapabilitiesXmlDocument.h"

#include <stdexcept>

namespace {

// Formats a number as plain decimal text for an integer value element, so -5 becomes "-5".
CKString Decimal(int32_t n) {
    CKString text;
    text.Format(u"%d", n);
    return text;
}

}  // namespace

// The name must already carry its prefix, while xsdType is the bare type name that
// CreateValueElement qualifies: "psf:MinValue" with "integer" gives a value typed xsd:integer
// under the usual prefixes.
XmlDomElement PrintCapabilitiesXmlDocument::CreateProperty(const CKString& qname, const char16_t* xsdType,
                                                           const CKString& value) {
    XmlDomElement property = CreateFrameworkElement(u"Property");
    property.setAttribute(u"name", qname);
    property.appendChild(CreateValueElement(xsdType, value));
    return property;
}

// Makes the property without a value, for callers that fill it themselves. The output is reset
// first, so an empty name or a missing prefix leaves an invalid element rather than an old one.
HRESULT PrintCapabilitiesXmlDocument::CreateKeywordsProperty(const CKString& name, XmlDomElement& property) {
    return ptxml::Guarded([&]() -> HRESULT {
        property = XmlDomElement();
        CKString psk;
        const HRESULT hr = GetKeywordsNsPrefix(psk);
        if (FAILED(hr))
            return hr;
        if (name.IsEmpty())
            return E_INVALIDARG;
        property = CreateFrameworkElement(u"Property");
        property.setAttribute(u"name", MakeQName(psk, name));
        return S_OK;
    });
}

HRESULT PrintCapabilitiesXmlDocument::AppendChildIntegerProperty(XmlDomElement& element, const CKString& name,
                                                                 int32_t value) {
    return ptxml::Guarded([&]() -> HRESULT {
        CKString psk;
        const HRESULT hr = GetKeywordsNsPrefix(psk);
        if (FAILED(hr))
            return hr;
        // Checked before the property is built, since an invalid element has nowhere to hang it
        // and a property without a name could not be found again.
        if (!element.isValid() || name.IsEmpty())
            return E_INVALIDARG;
        CKString text;
        text.Format(u"%d", value);
        // The property is complete, value included, before it is attached; an append that yields
        // no valid node is reported as E_FAIL.
        return element.appendChild(CreateProperty(MakeQName(psk, name), u"integer", text)).isValid() ? S_OK : E_FAIL;
    });
}

// Throws on a missing prefix because its return value is the node itself; callers here run it
// inside ptxml::Guarded.
XmlDomElement PrintCapabilitiesXmlDocument::CreateDisplayName(const CKString& displayName) {
    CKString psk;
    if (FAILED(GetKeywordsNsPrefix(psk)))
        throw std::runtime_error("no keywords namespace");
    return CreateProperty(MakeQName(psk, u"DisplayName"), u"string", displayName);
}

// The prefix may belong to the public or the private namespace, and an empty one gives an
// unprefixed name. The display name property is in the keywords namespace in either case.
HRESULT PrintCapabilitiesXmlDocument::CreateFeature(const CKString& prefix, const CKString& name,
                                                    const CKString& displayName, XmlDomElement& feature) {
    return ptxml::Guarded([&]() -> HRESULT {
        feature = XmlDomElement();
        if (name.IsEmpty())
            return E_INVALIDARG;
        // Built in a local and handed out last, so a failure on the way leaves feature invalid
        // instead of half built.
        XmlDomElement made = CreateFrameworkElement(u"Feature");
        made.setAttribute(u"name", MakeQName(prefix, name));
        if (!displayName.IsEmpty())
            made.appendChild(CreateDisplayName(displayName));
        feature = made;
        return S_OK;
    });
}

HRESULT PrintCapabilitiesXmlDocument::CreatePickOneFeature(const CKString& name, const CKString& displayName,
                                                           XmlDomElement& feature) {
    return ptxml::Guarded([&]() -> HRESULT {
        CKString psk, psf;
        // Both prefixes are fetched before the feature is made, so a missing one ends the call
        // with no new feature in the output.
        HRESULT hr = GetKeywordsNsPrefix(psk);
        if (SUCCEEDED(hr))
            hr = GetNsPrefix(eMsPtNsPrintSchemaFramework, psf);
        if (SUCCEEDED(hr))
            hr = CreateFeature(psk, name, displayName, feature);
        if (FAILED(hr))
            return hr;
        // Added after CreateFeature, so the selection type follows the display name. The property
        // name is in the framework namespace but its value is a keyword: psf:SelectionType holds
        // psk:PickOne.
        feature.appendChild(CreateProperty(MakeQName(psf, u"SelectionType"), u"QName", MakeQName(psk, u"PickOne")));
        return S_OK;
    });
}

// An empty name is allowed here, unlike in CreateFeature. The option name takes the caller's
// prefix, but the constrained value is qualified with the public keywords prefix, so a private
// option can still carry a public constraint such as psk:None.
HRESULT PrintCapabilitiesXmlDocument::CreateOption(const CKString& name, const CKString& prefix,
                                                   const CKString& displayName, const CKString& constrained,
                                                   XmlDomElement& option) {
    return ptxml::Guarded([&]() -> HRESULT {
        option = XmlDomElement();
        CKString psk;
        HRESULT hr = GetKeywordsNsPrefix(psk);
        if (FAILED(hr))
            return hr;
        XmlDomElement made = CreateFrameworkElement(u"Option");
        if (!name.IsEmpty())
            made.setAttribute(u"name", MakeQName(prefix, name));
        if (!constrained.IsEmpty())
            made.setAttribute(u"constrained", MakeQName(psk, constrained));
        if (!displayName.IsEmpty())
            made.appendChild(CreateDisplayName(displayName));
        option = made;
        return S_OK;
    });
}

// The option is created before the feature is checked: with an invalid feature the call returns
// E_INVALIDARG and option holds a node that is attached nowhere. On success option refers to the
// appended node, so the caller can go on adding properties to it.
HRESULT PrintCapabilitiesXmlDocument::CreateAndAppendOption(XmlDomElement& feature, const CKString& name,
                                                            const CKString& prefix, const CKString& displayName,
                                                            const CKString& constrained, XmlDomElement& option) {
    HRESULT hr = CreateOption(name, prefix, displayName, constrained, option);
    if (FAILED(hr))
        return hr;
    return ptxml::Guarded([&]() -> HRESULT {
        if (!feature.isValid())
            return E_INVALIDARG;
        feature.appendChild(option);
        return S_OK;
    });
}

// Opens a definition with its data type, which must precede the value properties. dataType is a
// bare XML Schema type name and becomes the QName value, for example xsd:integer.
XmlDomElement PrintCapabilitiesXmlDocument::StartParameterDef(const CKString& prefix, const CKString& name,
                                                              const char16_t* dataType) {
    CKString psf, xsd;
    if (FAILED(GetNsPrefix(eMsPtNsPrintSchemaFramework, psf)) || FAILED(GetNsPrefix(eMsPtNsXmlSchema, xsd)))
        throw std::runtime_error("no namespaces");
    XmlDomElement parameter = CreateFrameworkElement(u"ParameterDef");
    parameter.setAttribute(u"name", MakeQName(prefix, name));
    parameter.appendChild(CreateProperty(MakeQName(psf, u"DataType"), u"QName", MakeQName(xsd, dataType)));
    return parameter;
}

// Closes a definition: these properties come after the value limits, so call it once and last.
// mandatory is a bare keyword that gets the public prefix here; unitType is written as plain text,
// even when empty.
void PrintCapabilitiesXmlDocument::FinishParameterDef(XmlDomElement& parameter, const CKString& mandatory,
                                                      const CKString& unitType, const CKString& displayName) {
    CKString psf, psk;
    if (FAILED(GetNsPrefix(eMsPtNsPrintSchemaFramework, psf)) || FAILED(GetKeywordsNsPrefix(psk)))
        throw std::runtime_error("no namespaces");
    parameter.appendChild(CreateProperty(MakeQName(psf, u"Mandatory"), u"QName", MakeQName(psk, mandatory)));
    parameter.appendChild(CreateProperty(MakeQName(psf, u"UnitType"), u"string", unitType));
    if (!displayName.IsEmpty())
        parameter.appendChild(CreateDisplayName(displayName));
}

HRESULT PrintCapabilitiesXmlDocument::CreateIntegerParameterDef(const CKString& prefix, const CKString& name,
                                                                const CKString& mandatory,
                                                                const CKString& displayName, int32_t defaultValue,
                                                                int32_t minValue, int32_t maxValue, int32_t multiple,
                                                                const CKString& unitType, XmlDomElement& parameter) {
    return ptxml::Guarded([&]() -> HRESULT {
        parameter = XmlDomElement();
        // Equal limits are accepted, so a range of 5 to 5 allows a single value. The default and
        // the multiple are written as given; keeping them consistent with the limits is up to the
        // caller.
        if (name.IsEmpty() || minValue > maxValue)
            return E_INVALIDARG;
        CKString psf;
        HRESULT hr = GetNsPrefix(eMsPtNsPrintSchemaFramework, psf);
        if (FAILED(hr))
            return hr;
        // The append order below is the order of the properties in the document, with the data
        // type from StartParameterDef ahead of them.
        XmlDomElement made = StartParameterDef(prefix, name, u"integer");
        made.appendChild(CreateProperty(MakeQName(psf, u"DefaultValue"), u"integer", Decimal(defaultValue)));
        made.appendChild(CreateProperty(MakeQName(psf, u"MinValue"), u"integer", Decimal(minValue)));
        made.appendChild(CreateProperty(MakeQName(psf, u"MaxValue"), u"integer", Decimal(maxValue)));
        made.appendChild(CreateProperty(MakeQName(psf, u"Multiple"), u"integer", Decimal(multiple)));
        FinishParameterDef(made, mandatory, unitType, displayName);
        parameter = made;
        return S_OK;
    });
}

// Differs from the integer form in its limits: these count characters, so they are integer values
// although the default is a string, and there is no multiple.
HRESULT PrintCapabilitiesXmlDocument::CreateStringParameterDef(const CKString& prefix, const CKString& name,
                                                               const CKString& mandatory,
                                                               const CKString& displayName,
                                                               const CKString& defaultValue, int32_t minLength,
                                                               int32_t maxLength, const CKString& unitType,
                                                               XmlDomElement& parameter) {
    return ptxml::Guarded([&]() -> HRESULT {
        parameter = XmlDomElement();
        // A minimum of 0 is valid and permits an empty string; the two tests together also rule
        // out a negative maximum.
        if (name.IsEmpty() || minLength < 0 || minLength > maxLength)
            return E_INVALIDARG;
        CKString psf;
        HRESULT hr = GetNsPrefix(eMsPtNsPrintSchemaFramework, psf);
        if (FAILED(hr))
            return hr;
        XmlDomElement made = StartParameterDef(prefix, name, u"string");
        made.appendChild(CreateProperty(MakeQName(psf, u"DefaultValue"), u"string", defaultValue));
        made.appendChild(CreateProperty(MakeQName(psf, u"MinLength"), u"integer", Decimal(minLength)));
        made.appendChild(CreateProperty(MakeQName(psf, u"MaxLength"), u"integer", Decimal(maxLength)));
        FinishParameterDef(made, mandatory, unitType, displayName);
        parameter = made;
        return S_OK;
    });
}
