// Loading of XML documents over libxml2, with everything that could reach
// outside the given bytes switched off (see MicrosoftXmlParser.h).

#include "toolbox/persist/MicrosoftXmlParser.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/FileDescriptorIo.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/XmlDomInternal.h"

namespace xmldom_detail {
namespace {

// The parse running on this thread (libxml2 parses synchronously, so there
// is at most one).
struct ParseState {
    // Points to the caller's error object. It has to be set before t_parse points to this state,
    // because the callbacks use it without a null check.
    XmlParseError* error = nullptr;
    // A refusal also sets failed. It is kept apart so that later libxml2 errors do not overwrite
    // its message.
    bool refused = false;
    bool failed = false;
};
// The error callbacks receive no pointer to the state, so they reach it through this variable.
// Null means that no parse runs on the thread.
thread_local ParseState* t_parse = nullptr;

// Keeps the first error of level XML_ERR_ERROR or higher; warnings and follow-up errors are
// ignored. It is noexcept because libxml2, which is C code, calls it and no exception may pass
// through its frames.
void RecordError(KOVRA_XML_ERROR e) noexcept {
    ParseState* state = t_parse;
    if (!state || !e || e->level < XML_ERR_ERROR || state->failed) return;
    state->failed = true;
    if (state->refused) return;  // the refusal is the detail
    try {
        XmlParseError& err = *state->error;
        err.parserErrorNumber = e->code;
        err.line = e->line;
        // For parser errors libxml2 puts the column in int2.
        err.column = e->int2;
        std::string message = e->message ? e->message : "";
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        CKString text;
        text.Format(u"line %d, column %d: %s", int(e->line), int(e->int2), CKString::FromUtf8(message));
        err.message = text;
    } catch (...) {
        // The failure itself is recorded; only its text is lost.
    }
}

void OnStructuredError(void*, KOVRA_XML_ERROR e) { RecordError(e); }
// Swallows the text that libxml2 would otherwise print to stderr.
void OnGenericError(void*, const char*, ...) {}

// Records the first refusal and stops the parser. Unlike RecordError it does not test failed, so a
// refusal replaces the details of an ordinary error recorded before it.
void Refuse(void* ctx, const char16_t* what, const xmlChar* name) noexcept {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ParseState* state = t_parse;
    if (state && !state->refused) {
        state->refused = true;
        state->failed = true;
        XmlParseError& err = *state->error;
        err.refusedUnsafeContent = true;
        // Zero marks that the failure did not come from libxml2; ParseDocument leaves it at zero
        // when refusedUnsafeContent is set.
        err.parserErrorNumber = 0;
        err.line = ctxt && ctxt->input ? ctxt->input->line : 0;
        err.column = ctxt && ctxt->input ? ctxt->input->col : 0;
        try {
            CKString text;
            text.Format(u"line %d, column %d: %s '%s' refused", int(err.line), int(err.column), what, ToCK(name));
            err.message = text;
        } catch (...) {
        }
    }
    // Runs for repeated refusals too, and without a parse state, so parsing ends in each case.
    if (ctxt) xmlStopParser(ctxt);
}

// SAX callbacks that keep the parser inside the given bytes.
void OnEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    // The declaration alone is enough for a refusal, even if the entity is never used.
    Refuse(ctx, u"entity declaration", name);
}
void OnUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
    Refuse(ctx, u"entity declaration", name);
}
void OnReference(void* ctx, const xmlChar* name) { Refuse(ctx, u"entity reference", name); }
// Only the predefined entities (lt, gt, amp, quot, apos) are found; any other name gives null.
xmlEntityPtr OnGetEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }
xmlEntityPtr OnGetParameterEntity(void*, const xmlChar*) { return nullptr; }
xmlParserInputPtr OnResolveEntity(void* ctx, const xmlChar*, const xmlChar* systemId) {
    Refuse(ctx, u"external resource", systemId);
    // Null gives libxml2 no input to read in place of the resource.
    return nullptr;
}
// Doing nothing means that a document type naming an external DTD is tolerated but the DTD is not
// loaded.
void OnExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What the XML declaration at the start of the bytes says. The declaration
// is ASCII; for UTF-16 input its low bytes are taken.
XmlDeclaration SniffDeclaration(const unsigned char* p, size_t n, bool isUtf8Text) {
    // Returned with present unset when no complete declaration is found.
    XmlDeclaration decl;
    std::string head;
    size_t i = 0;
    int step = 1, offset = 0;
    if (!isUtf8Text) {
        // step is the size of a code unit and offset the place of its low byte: 0 for
        // little-endian, 1 for big-endian. Without a byte-order mark the order is told from the
        // zero bytes around "<?".
        if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) { i = 2; step = 2; offset = 0; }
        else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) { i = 2; step = 2; offset = 1; }
        else if (n >= 4 && p[0] == '<' && p[1] == 0 && p[2] == '?' && p[3] == 0) { step = 2; offset = 0; }
        else if (n >= 4 && p[0] == 0 && p[1] == '<' && p[2] == 0 && p[3] == '?') { step = 2; offset = 1; }
    }
    if (step == 1 && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
    // The guard makes sure a whole code unit is left before its bytes are read. 512 characters
    // bound the search for the closing "?>".
    for (; i + size_t(step) - 1 < n && head.size() < 512; i += size_t(step)) {
        unsigned char c = p[i + size_t(offset)];
        // A non-zero high byte means a character outside the declaration's range, so the scan
        // ends.
        if (step == 2 && p[i + size_t(1 - offset)] != 0) break;
        head += char(c);
        if (head.size() >= 2 && head.compare(head.size() - 2, 2, "?>") == 0) break;
    }
    // The blank after "<?xml" keeps a processing instruction such as "<?xml-stylesheet" from being
    // taken for the declaration.
    if (head.size() < 7 || head.compare(0, 5, "<?xml") != 0 || !IsBlank(head[5])) return decl;
    if (head.compare(head.size() - 2, 2, "?>") != 0) return decl;
    decl.present = true;
    // Pseudo-attributes: name = 'value' | "value".
    size_t at = 5;
    // Leaves out the closing "?>", so it does not become part of a name or value.
    const size_t end = head.size() - 2;
    while (at < end) {
        while (at < end && IsBlank(head[at])) ++at;
        size_t nameStart = at;
        while (at < end && head[at] != '=' && !IsBlank(head[at])) ++at;
        std::string name = head.substr(nameStart, at - nameStart);
        while (at < end && IsBlank(head[at])) ++at;
        // A malformed part ends the loop, but the values found before it are kept.
        if (at >= end || head[at] != '=') break;
        ++at;
        while (at < end && IsBlank(head[at])) ++at;
        if (at >= end || (head[at] != '"' && head[at] != '\'')) break;
        // The value runs to the same quote character that opened it, so version='1.0' yields the
        // name version and the value 1.0.
        char quote = head[at++];
        size_t valueStart = at;
        while (at < end && head[at] != quote) ++at;
        std::string value = head.substr(valueStart, at - valueStart);
        if (at < end) ++at;
        if (name == "version") decl.version = value;
        else if (name == "encoding") decl.encoding = value;
        else if (name == "standalone") decl.standalone = value;
    }
    return decl;
}

// Takes out the text nodes that hold white space only, except where
// xml:space="preserve" is in effect (or everywhere with keep). Answers false
// when the tree holds an entity reference (the document is refused then).
bool StripWhiteSpaceText(xmlNodePtr top, bool keep) {
    // Walks the tree with an explicit stack instead of recursion, so deep nesting does not use up
    // the call stack. The stack holds one flag for each level entered: whether white space is
    // preserved there.
    std::vector<char> preserveStack;
    xmlNodePtr node = top;
    for (;;) {
        if (node->type == XML_ENTITY_REF_NODE) return false;
        if (node->type == XML_ELEMENT_NODE) {
            // An element starts with its parent's setting and its own xml:space may change it
            // either way, so the nearest one counts.
            bool preserve = preserveStack.empty() ? false : preserveStack.back() != 0;
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                for (xmlNodePtr c = a->children; c; c = c->next)
                    if (c->type == XML_ENTITY_REF_NODE) return false;
                // The namespace is compared as well, so a plain attribute named "space" has no
                // effect.
                if (a->ns && xmlStrEqual(a->name, BAD_CAST "space") && xmlStrEqual(a->ns->href, XML_XML_NAMESPACE)) {
                    const std::string v = AttributeValue(a);
                    if (v == "preserve") preserve = true;
                    else if (v == "default") preserve = false;
                }
            }
            // The children are filtered before the walk goes down, so it does not step onto a
            // freed node. A lone space between two inline elements is removed too unless it is
            // preserved.
            if (!preserve && !keep) {
                for (xmlNodePtr c = node->children; c;) {
                    // Read before the node is freed, because its next pointer is gone afterwards.
                    xmlNodePtr next = c->next;
                    if (IsWhiteSpaceText(c)) {
                        xmlUnlinkNode(c);
                        xmlFreeNode(c);
                    }
                    c = next;
                }
            }
            if (node->children) {
                // Pushed only when the walk really goes down, which matches the one pop for each
                // climb below.
                preserveStack.push_back(preserve ? 1 : 0);
                node = node->children;
                continue;
            }
        }
        // Climbs until a node has a following sibling. Stopping at top keeps the walk out of top's
        // own siblings.
        while (node != top && !node->next) {
            node = node->parent;
            preserveStack.pop_back();
        }
        if (node == top) return true;
        node = node->next;
    }
}

// Whether the bytes hold nothing but a byte-order mark, an XML declaration
// and white space (zero bytes of UTF-16 count as nothing).
bool HoldsNoContent(const unsigned char* p, size_t n) {
    // ParseDocument asks this after a failed parse, to tell an empty document from a malformed
    // one.
    size_t i = 0;
    auto skipIgnorable = [&] {
        while (i < n && (p[i] == 0 || p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) ++i;
    };
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
    else if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) i = 2;
    skipIgnorable();
    // "<?xml" in UTF-8 or UTF-16: compare the non-zero bytes.
    std::string head;
    size_t j = i;
    for (; j < n && head.size() < 512; ++j) {
        // Skipping zero bytes lets one comparison serve UTF-8 and both UTF-16 orders.
        if (p[j] == 0) continue;
        head += char(p[j]);
        if (head.size() >= 2 && head.compare(head.size() - 2, 2, "?>") == 0) break;
    }
    if (head.compare(0, 5, "<?xml") == 0 && head.size() >= 2 && head.compare(head.size() - 2, 2, "?>") == 0) {
        // j stands on the ">" here. In little-endian UTF-16 the zero byte after it is passed over
        // by skipIgnorable.
        i = j + 1;
        skipIgnorable();
    }
    // Without a complete declaration i still stands on the first byte of content, so the answer is
    // false unless the input has ended.
    return i >= n;
}

// Whether some element of the bytes has more than `limit` attributes
// (counted as "=" outside quoted values in a start tag; namespace
// declarations count too). Linear in the bytes; reads UTF-8 and UTF-16 of
// either order (by its byte-order mark or its first character "<"), code
// unit by code unit. Comments, CDATA sections, processing instructions and
// the document type declaration are skipped.
bool HasElementWithTooManyAttributes(const unsigned char* p, size_t n, size_t limit) {
    // Width 1 also fits UTF-8, because the bytes of its multi-byte characters are all 0x80 or
    // higher and cannot equal the ASCII marks searched for.
    size_t width = 1, start = 0;
    bool bigEndian = false;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) width = 2, start = 2;
    else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) width = 2, start = 2, bigEndian = true;
    else if (n >= 2 && p[0] == '<' && p[1] == 0) width = 2;
    else if (n >= 2 && p[0] == 0 && p[1] == '<') width = 2, bigEndian = true;
    // An odd last byte of UTF-16 input is left out, so at() does not read past the end.
    const size_t units = (n - start) / width;
    auto at = [&](size_t i) -> unsigned {
        const unsigned char* u = p + start + i * width;
        if (width == 1) return u[0];
        return bigEndian ? (unsigned(u[0]) << 8 | u[1]) : (unsigned(u[1]) << 8 | u[0]);
    };
    auto startsWith = [&](size_t i, const char* text) {
        for (; *text; ++text, ++i)
            if (i >= units || at(i) != static_cast<unsigned char>(*text)) return false;
        return true;
    };
    // The index just past the next occurrence of text from i (units when none).
    auto past = [&](size_t i, const char* text) {
        const size_t length = std::strlen(text);
        for (; i < units; ++i)
            if (at(i) == static_cast<unsigned char>(text[0]) && startsWith(i, text)) return i + length;
        // An unclosed construct moves the position to the end, which also ends the outer loop.
        return units;
    };
    size_t i = 0;
    while (i < units) {
        if (at(i) != '<') {
            ++i;
            continue;
        }
        // Comments and CDATA sections are tested before the plain "<!", which would otherwise take
        // them for a document type declaration.
        if (startsWith(i, "<!--")) {
            // The search starts behind the opening mark, so the dashes of "<!-->" do not also
            // close the comment.
            i = past(i + 4, "-->");
        } else if (startsWith(i, "<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (startsWith(i, "<?")) {
            i = past(i + 2, "?>");
        } else if (startsWith(i, "<!")) {
            // The document type declaration, with its internal subset.
            unsigned quote = 0;
            int depth = 0;
            for (++i; i < units; ++i) {
                const unsigned c = at(i);
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    // i stays on the ">", which the outer loop then passes over as ordinary text.
                    break;
                }
            }
        } else {
            // A start or end tag.
            size_t count = 0;
            unsigned quote = 0;
            for (++i; i < units; ++i) {
                const unsigned c = at(i);
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    // With a limit of 2, the attributes a="1" b="x=y" count as 2 because the
                    // quoted "=" is skipped; a third attribute gives true.
                    if (++count > limit) return true;
                } else if (c == '>') {
                    break;
                }
            }
        }
    }
    return false;
}

// The code is overwritten each time but the first message stays, so a precise text from the
// callbacks survives the general ones set later.
void SetFailure(XmlParseError& error, uint16_t code, const char16_t* message) {
    error.code = code;
    if (error.message.IsEmpty()) error.message = message;
}

}  // namespace

void EnsureLibxmlInitialised() {
    static std::once_flag once;
    // Guards against several threads making their first parse at the same time.
    std::call_once(once, [] { xmlInitParser(); });
}

// Saves libxml2's error handlers with their contexts and installs the quiet ones; the destructor
// puts them back, so other users of the library in the process keep their own.
QuietLibxmlScope::QuietLibxmlScope() noexcept
    : m_generic(xmlGenericError),
      m_genericContext(xmlGenericErrorContext),
      m_structured(xmlStructuredError),
      m_structuredContext(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, &OnGenericError);
    xmlSetStructuredErrorFunc(nullptr, &OnStructuredError);
}

QuietLibxmlScope::~QuietLibxmlScope() {
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

std::shared_ptr<DocHolder> ParseDocument(const unsigned char* bytes, size_t length, bool ignoreDeclaredEncoding,
                                         XmlParseError& error, bool keepWhiteSpaceText) {
    // Clears what an earlier parse left, since SetFailure would otherwise keep the old message.
    error = XmlParseError();
    if (!bytes || length == 0) {
        SetFailure(error, MicrosoftXmlParser::kParseCodeEmptyDocument, u"the document is empty");
        return nullptr;
    }
    // Has to come before the cast of length to int further down.
    if (length > MicrosoftXmlParser::kMaximumDocumentSize) {
        SetFailure(error, MicrosoftXmlParser::kParseCodeErrorDuringParse, u"the document is too large");
        return nullptr;
    }
    if (HasElementWithTooManyAttributes(bytes, length, MicrosoftXmlParser::kMaximumAttributesPerElement)) {
        SetFailure(error, MicrosoftXmlParser::kParseCodeErrorDuringParse, u"an element has too many attributes");
        return nullptr;
    }
    EnsureLibxmlInitialised();

    ParseState state;
    state.error = &error;
    struct ThreadParse {
        explicit ThreadParse(ParseState* s) : previous(t_parse) { t_parse = s; }
        // Runs on every return, so t_parse does not keep pointing to the local state. Restoring
        // the previous value instead of null leaves an outer parse intact.
        ~ThreadParse() { t_parse = previous; }
        ParseState* previous;
    } current(&state);
    QuietLibxmlScope quiet;

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(reinterpret_cast<const char*>(bytes), int(length));
    if (!ctxt || !ctxt->sax) {
        if (ctxt) xmlFreeParserCtxt(ctxt);
        SetFailure(error, MicrosoftXmlParser::kParseCodeNoParser, u"no XML parser could be made");
        return nullptr;
    }
    // No network, no DTD loading, no entity substitution, no DTD default
    // attributes, no validation, no XInclude, default size limits.
    int options = XML_PARSE_NONET;
    if (ignoreDeclaredEncoding) options |= XML_PARSE_IGNORE_ENC;
    // The options are applied before the handlers and fields below are set, because this call
    // writes to some of the same parser settings.
    xmlCtxtUseOptions(ctxt, options);
    xmlSAXHandlerPtr sax = ctxt->sax;
    sax->entityDecl = &OnEntityDecl;
    sax->unparsedEntityDecl = &OnUnparsedEntityDecl;
    sax->reference = &OnReference;
    sax->getEntity = &OnGetEntity;
    sax->getParameterEntity = &OnGetParameterEntity;
    sax->resolveEntity = &OnResolveEntity;
    sax->externalSubset = &OnExternalSubset;
    sax->serror = &OnStructuredError;
    ctxt->replaceEntities = 0;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    // Goes with XML_PARSE_IGNORE_ENC: the bytes are UTF-8 already, whatever encoding their
    // declaration names.
    if (ignoreDeclaredEncoding) xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);

    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    // The tree is owned by this function from here on: it is freed on failure or passed to the
    // holder on success.
    ctxt->myDoc = nullptr;
    // These values are read before the context is freed. Broken namespace use counts as malformed
    // too.
    const bool wellFormed = ctxt->wellFormed && ctxt->nsWellFormed;
    const int errNo = ctxt->errNo;
    xmlFreeParserCtxt(ctxt);

    // The state is tested as well, because an error can be reported while wellFormed stays set.
    bool ok = doc && wellFormed && !state.failed && !state.refused;
    if (ok && !xmlDocGetRootElement(doc)) ok = false;
    // Goes over all top-level nodes, since comments and processing instructions may stand beside
    // the root element. After an earlier failure it starts at null and does nothing.
    for (xmlNodePtr top = ok ? doc->children : nullptr; top; top = top->next) {
        if (top->type == XML_ENTITY_REF_NODE || (top->type == XML_ELEMENT_NODE && !StripWhiteSpaceText(top, keepWhiteSpaceText))) {
            ok = false;
            error.refusedUnsafeContent = true;
            SetFailure(error, MicrosoftXmlParser::kParseCodeErrorDuringParse, u"entity reference refused");
            break;
        }
    }
    if (!ok) {
        if (doc) xmlFreeDoc(doc);
        // The code is chosen in order: no content, then a document without a root element and
        // without any error, then everything else as malformed.
        if (HoldsNoContent(bytes, length))
            SetFailure(error, MicrosoftXmlParser::kParseCodeEmptyDocument, u"the document is empty");
        else if (error.parserErrorNumber == 0 && !error.refusedUnsafeContent && errNo == XML_ERR_OK && doc)
            SetFailure(error, MicrosoftXmlParser::kParseCodeEmptyDocument, u"the document has no document element");
        else
            SetFailure(error, MicrosoftXmlParser::kParseCodeErrorDuringParse, u"the document is not well formed");
        // Gives libxml2's own number when no callback recorded one. A refusal keeps its zero.
        if (error.parserErrorNumber == 0 && !error.refusedUnsafeContent) error.parserErrorNumber = errNo;
        return nullptr;
    }

    auto holder = std::make_shared<DocHolder>(doc);
    // Read from the original bytes, so it tells what the declaration says, which need not be the
    // encoding used for the parse.
    holder->declaration = SniffDeclaration(bytes, length, ignoreDeclaredEncoding);
    return holder;
}

}  // namespace xmldom_detail

// ---------------------------------------------------------------------------
// MicrosoftXmlParser
// ---------------------------------------------------------------------------

using namespace xmldom_detail;

// The validate argument has no effect; ParseDocument switches validation off in each parse.
MicrosoftXmlParser::MicrosoftXmlParser(const CKString& name, bool /*validate*/, bool keepWhiteSpaceText)
    : m_name(name), m_bKeepWhiteSpaceText(keepWhiteSpaceText) {}

MicrosoftXmlParser::~MicrosoftXmlParser() = default;

bool MicrosoftXmlParser::parse(const void* bytes, size_t length) {
    auto holder =
        ParseDocument(static_cast<const unsigned char*>(bytes), length, false, m_error, m_bKeepWhiteSpaceText);
    m_holder = std::move(holder);  // none after a failure: an empty document
    return m_holder != nullptr;
}

bool MicrosoftXmlParser::parse(const ByteBuffer& bytes) { return parse(bytes.data(), bytes.size()); }

namespace {

// Reads a regular file of at most the document size limit. errno-style
// failure: 0 read, else the error of the step that failed; openFailed tells
// which exception the throwing form raises.
int ReadWholeFile(const CKString& path, std::vector<unsigned char>& out, bool& openFailed) {
    // Stays true until the file is open and known to be a regular file. Failures up to there raise
    // ExceptionCreateFileForReading in loadOrThrow, later ones ExceptionReadFile.
    openFailed = true;
    std::string linuxPath;
    if (path.IsEmpty()) return ENOENT;
    // A leading "/" marks a Linux path; anything else is mapped as a Windows path, and a failed
    // mapping counts as a missing file.
    if (path.GetAt(0) == u'/') {
        linuxPath = path.ToUtf8();
    } else if (plat::MapWindowsPath(path.View(), linuxPath) != 0) {
        return ENOENT;
    }
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the check for a regular
    // file then turns the pipe away.
    const FileDescriptorIo::OwnedFd fd(::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // EIO stands in if errno is zero, because a zero answer would mean success.
    if (fd.Get() < 0) return errno ? errno : EIO;
    struct stat st {};
    // Asks the open descriptor, not the path, so the file that is checked is the one that is read.
    if (::fstat(fd.Get(), &st) != 0) return errno ? errno : EIO;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    openFailed = false;
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (st.st_size < 0 || uint64_t(st.st_size) > MicrosoftXmlParser::kMaximumDocumentSize) return EFBIG;
    out.resize(size_t(st.st_size));
    size_t done = 0;
    if (const int e = FileDescriptorIo::ReadAll(fd.Get(), out.data(), out.size(), done); e != 0) return e;
    // Cuts the buffer to the bytes really read, in case there were fewer than the size reported.
    out.resize(done);
    return 0;
}

}  // namespace

bool MicrosoftXmlParser::load(const CKString& path) {
    std::vector<unsigned char> bytes;
    bool openFailed = false;
    if (int e = ReadWholeFile(path, bytes, openFailed); e != 0) {
        m_error = XmlParseError();
        m_error.code = kParseCodeErrorDuringParse;
        CKString text;
        text.Format(u"%s: cannot read the file (%S)", path, std::strerror(e));
        m_error.message = text;
        // Drops the document of an earlier parse, so a failed load does not leave old content
        // behind.
        m_holder.reset();
        return false;
    }
    return parse(bytes.data(), bytes.size());
}

void MicrosoftXmlParser::ThrowParseFailure() const {
    CKString message = m_name.IsEmpty() ? m_error.message : m_name + u": " + m_error.message;
    // The message goes in as an argument, not as the format, because text from the document may
    // hold percent signs.
    KOVRA_THROW_KPIF(m_error.code ? m_error.code : kParseCodeErrorDuringParse, u"%s", message);
}

void MicrosoftXmlParser::parseOrThrow(const void* bytes, size_t length) {
    if (!parse(bytes, length)) ThrowParseFailure();
}

void MicrosoftXmlParser::parseOrThrow(const ByteBuffer& bytes) { parseOrThrow(bytes.data(), bytes.size()); }

void MicrosoftXmlParser::loadOrThrow(const CKString& path) {
    std::vector<unsigned char> bytes;
    bool openFailed = false;
    if (int e = ReadWholeFile(path, bytes, openFailed); e != 0) {
        m_holder.reset();
        if (openFailed) KOVRA_THROW(ExceptionCreateFileForReading, u"%s: %S", path, std::strerror(e));
        KOVRA_THROW(ExceptionReadFile, u"%s: %S", path, std::strerror(e));
    }
    parseOrThrow(bytes.data(), bytes.size());
}

std::unique_ptr<XmlDomDocument> MicrosoftXmlParser::getDocument() const {
    // Before any parse, or after a failed one, an empty holder is made and kept, so later calls
    // use the same one.
    if (!m_holder) m_holder = NewEmptyHolder();
    return XmlDomAccess::Document(m_holder);
}

void MicrosoftXmlParser::convertToXmlStream(XmlOutputCallback& sink) const { getDocument()->convertToXmlStream(sink); }

// Takes off one CR LF or LF CR pair: 4 bytes "ab" CR LF give 2. A single CR or LF at the end
// stays, and of two pairs only the last goes.
size_t MicrosoftXmlParser::LengthWithoutOneTrailingLineBreak(const unsigned char* bytes, size_t length) noexcept {
    if (length >= 2 && ((bytes[length - 2] == '\r' && bytes[length - 1] == '\n') ||
                        (bytes[length - 2] == '\n' && bytes[length - 1] == '\r')))
        return length - 2;
    return length;
}
