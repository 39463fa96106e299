#pragma once
// MicrosoftXmlParser: loads an XML document from bytes or from a file into an
// XmlDomDocument (XmlDom.h) and serialises it into an output sink.
//
// What a document may contain
//   Documents come from devices, files and the network, so loading never
//   reaches outside the bytes given:
//   - no network access, no loading of external DTDs or any other external
//     resource, no XInclude processing;
//   - a document type declaration is accepted (its external subset is
//     neither read nor applied), but a document whose DTD declares any
//     entity (general or parameter, internal or external) is refused, and so
//     is any reference to an entity other than the five predefined ones;
//   - libxml2's default limits apply (nesting depth 256, text nodes up to
//     10 MB); a document over kMaximumDocumentSize bytes is refused, and so
//     is one with an element of more than kMaximumAttributesPerElement
//     attributes (found by a linear scan before libxml2 sees the bytes:
//     its duplicate-attribute check takes time quadratic in their number);
//   - namespace errors (an undeclared prefix) make a document unacceptable,
//     as does any error the parser reports.
//   libxml2's messages never reach standard error; the first one is kept as
//   the failure detail.
//
// Failures
//   parse and load answer false and keep the detail (GetParseError). The
//   throwing forms (parseOrThrow, loadOrThrow) raise KpifParseException with
//   kParseCodeEmptyDocument (25) for an empty document or one without a
//   document element, kParseCodeNoParser (22) when no parser could be made,
//   and kParseCodeErrorDuringParse (2) for every other parse failure;
//   loadOrThrow raises ExceptionCreateFileForReading / ExceptionReadFile when
//   the file cannot be read.
//
// The validate flag is accepted for the callers and not used: documents are
// checked for well-formedness only (no DTD is ever loaded, so none is
// validated against).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XmlDom.h"
#include "toolbox/persist/XmlOutputCallback.h"

class ByteBuffer;

// The failure detail of the last parse.
struct XmlParseError {
    // 0 after a successful parse; otherwise the KpifParseException code.
    uint16_t code = 0;
    // libxml2's error number (0 when the failure was found by the wrapper).
    int32_t parserErrorNumber = 0;
    int32_t line = 0;
    int32_t column = 0;
    // True when the document was refused for an entity declaration or an
    // entity reference.
    bool refusedUnsafeContent = false;
    // "line 3, column 7: Opening and ending tag mismatch: a line 1 and b".
    CKString message;
};

class MicrosoftXmlParser {
public:
    static constexpr uint16_t kParseCodeErrorDuringParse = 2;
    static constexpr uint16_t kParseCodeNoParser = 22;
    static constexpr uint16_t kParseCodeEmptyDocument = 25;
    static constexpr size_t kMaximumDocumentSize = 64u * 1024u * 1024u;
    static constexpr size_t kMaximumAttributesPerElement = 256;

    // name: a diagnostic name shown in failure messages ("ConstraintParser").
    // keepWhiteSpaceText: text nodes of white space only stay in the parsed
    // tree (a template whose own layout must survive); by default they are
    // dropped outside xml:space="preserve" (XmlDom.h).
    MicrosoftXmlParser(const CKString& name, bool validate, bool keepWhiteSpaceText = false);
    virtual ~MicrosoftXmlParser();
    MicrosoftXmlParser(const MicrosoftXmlParser&) = delete;
    MicrosoftXmlParser& operator=(const MicrosoftXmlParser&) = delete;

    // Loads the file at path (a Linux path when it starts with '/', else a
    // Windows path mapped by the platform's path mapping). True when the
    // file was read and holds an acceptable document.
    virtual bool load(const CKString& path);
    bool parse(const CKString& path) { return load(path); }

    // Parses length bytes (encoding from the byte-order mark or the
    // declaration, UTF-8 otherwise). True when the document is acceptable;
    // on failure the parser's document is empty.
    bool parse(const void* bytes, size_t length);
    bool parse(const ByteBuffer& bytes);

    // The same, raising KpifParseException on failure (see above).
    void parseOrThrow(const void* bytes, size_t length);
    void parseOrThrow(const ByteBuffer& bytes);
    void loadOrThrow(const CKString& path);

    const XmlParseError& GetParseError() const noexcept { return m_error; }

    // The parsed document (an empty one before the first successful parse or
    // after a failed one). Every call answers a new owner object over the
    // same document, which the parser keeps too: changes made through it are
    // what convertToXmlStream writes.
    std::unique_ptr<XmlDomDocument> getDocument() const;

    // Serialises the document into the sink (XmlOutputCallback.h).
    void convertToXmlStream(XmlOutputCallback& sink) const;

    const CKString& GetName() const noexcept { return m_name; }

    // The length of bytes without one trailing "\r\n" or "\n\r".
    static size_t LengthWithoutOneTrailingLineBreak(const unsigned char* bytes, size_t length) noexcept;

private:
    [[noreturn]] void ThrowParseFailure() const;

    CKString m_name;
    bool m_bKeepWhiteSpaceText;
    // The document; made empty on first request when none was parsed.
    mutable std::shared_ptr<xmldom_detail::DocHolder> m_holder;
    XmlParseError m_error;
};
