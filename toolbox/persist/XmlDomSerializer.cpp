// The saved form of XML documents (described in XmlDom.h). Written here and
// not by libxml2's writer because the bytes are fixed: "\r\n" after each
// top-level node and nothing added inside the document element, "<a/>" for
// empty elements, carriage returns in text written as they are (as
// references only in documents that escape line breaks in text).
//
// XML 1.0 allows no control character but tab, line feed and carriage
// return, neither as it stands nor as a reference: the others are left out
// of text, attribute values, CDATA sections and comments, so that every
// document written here is well-formed and reads back.

#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolbox/persist/XmlDomInternal.h"

namespace xmldom_detail {
namespace {

void AppendRaw(std::string& out, const xmlChar* s) {
    if (s) out.append(C(s));
}

// A control character that XML 1.0 forbids.
bool IsForbiddenControl(unsigned char c) noexcept { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Appends text without the forbidden control characters.
void AppendAllowed(std::string& out, const char* s, size_t length) {
    const char* end = s + length;
    while (s < end) {
        const char* run = s;
        while (s < end && !IsForbiddenControl(static_cast<unsigned char>(*s))) ++s;
        out.append(run, size_t(s - run));
        if (s < end) ++s;
    }
}

void AppendAllowed(std::string& out, const xmlChar* s) {
    if (s) AppendAllowed(out, C(s), std::strlen(C(s)));
}

void AppendCharacterReference(std::string& out, unsigned value) {
    out += "&#";
    out += std::to_string(value);
    out += ';';
}

// Whether a text node has the form of layout: white space only, every line
// break a CR LF pair.
bool IsLayoutText(const xmlChar* text) noexcept {
    for (const xmlChar* p = text; p && *p; ++p) {
        if (*p == ' ' || *p == '\t') continue;
        if (*p == '\r' && p[1] == '\n') {
            ++p;
            continue;
        }
        return false;
    }
    return true;
}

// Escapes UTF-8 text; attribute values also escape quotes and CR/LF/tab;
// with lineBreaks, text escapes CR and LF too.
void AppendEscaped(std::string& out, const xmlChar* text, bool attribute, bool lineBreaks = false) {
    if (!text) return;
    const unsigned char* p = text;
    const unsigned char* run = p;
    for (; *p; ++p) {
        unsigned char c = *p;
        const char* replacement = nullptr;
        unsigned reference = 0;
        switch (c) {
        case '&': replacement = "&amp;"; break;
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '"':
            if (attribute) replacement = "&quot;";
            break;
        case '\r':
        case '\n':
            if (attribute || lineBreaks) reference = c;
            break;
        case '\t':
            if (attribute) reference = c;
            break;
        default:
            if (IsForbiddenControl(c)) replacement = "";  // left out
            break;
        }
        if (!replacement && !reference) continue;
        out.append(reinterpret_cast<const char*>(run), size_t(p - run));
        if (replacement)
            out += replacement;
        else
            AppendCharacterReference(out, reference);
        run = p + 1;
    }
    out.append(reinterpret_cast<const char*>(run), size_t(p - run));
}

void AppendQualifiedName(std::string& out, xmlNodePtr node) {
    if (node->ns && node->ns->prefix) {
        AppendRaw(out, node->ns->prefix);
        out += ':';
    }
    AppendRaw(out, node->name);
}

void AppendAttributes(std::string& out, xmlNodePtr element) {
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        out += " xmlns";
        if (ns->prefix) {
            out += ':';
            AppendRaw(out, ns->prefix);
        }
        out += "=\"";
        AppendEscaped(out, ns->href, true);
        out += '"';
    }
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        out += ' ';
        AppendQualifiedName(out, reinterpret_cast<xmlNodePtr>(attr));
        out += "=\"";
        for (xmlNodePtr child = attr->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE) AppendEscaped(out, child->content, true);
            else if (child->type == XML_ENTITY_REF_NODE) {
                out += '&';
                AppendRaw(out, child->name);
                out += ';';
            }
        }
        out += '"';
    }
}

void AppendCData(std::string& out, const xmlChar* content) {
    out += "<![CDATA[";
    if (content) {
        const char* s = C(content);
        while (const char* end = std::strstr(s, "]]>")) {
            AppendAllowed(out, s, size_t(end - s) + 2);  // up to and including "]]"
            out += "]]><![CDATA[";
            s = end + 2;                                 // ">" starts the next section
        }
        AppendAllowed(out, s, std::strlen(s));
    }
    out += "]]>";
}

void AppendQuotedId(std::string& out, const xmlChar* id) {
    const char quote = std::strchr(C(id), '"') ? '\'' : '"';
    out += ' ';
    out += quote;
    AppendRaw(out, id);
    out += quote;
}

void AppendDocumentType(std::string& out, xmlDtdPtr dtd) {
    out += "<!DOCTYPE ";
    AppendRaw(out, dtd->name);
    if (dtd->ExternalID) {
        out += " PUBLIC";
        AppendQuotedId(out, dtd->ExternalID);
        if (dtd->SystemID) AppendQuotedId(out, dtd->SystemID);
    } else if (dtd->SystemID) {
        out += " SYSTEM";
        AppendQuotedId(out, dtd->SystemID);
    }
    if (dtd->children) {
        out += " [\r\n";
        xmlBufferPtr buffer = xmlBufferCreate();
        if (buffer) {
            for (xmlNodePtr decl = dtd->children; decl; decl = decl->next) {
                xmlBufferEmpty(buffer);
                xmlNodeDump(buffer, dtd->doc, decl, 0, 0);
                std::string text(C(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                if (text.empty()) continue;
                size_t at = 0;
                while ((at = text.find('\n', at)) != std::string::npos) {
                    text.insert(at, 1, '\r');
                    at += 2;
                }
                out += text;
                out += "\r\n";
            }
            xmlBufferFree(buffer);
        }
        out += ']';
    }
    out += '>';
}

// Writes a node that has no children to descend into, or the start of an
// element; answers whether the element's children follow.
bool AppendStart(std::string& out, xmlNodePtr node, bool escapeLineBreaks) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
        out += '<';
        AppendQualifiedName(out, node);
        AppendAttributes(out, node);
        if (!node->children) {
            out += "/>";
            return false;
        }
        out += '>';
        return true;
    case XML_TEXT_NODE:
        AppendEscaped(out, node->content, false, escapeLineBreaks && !IsLayoutText(node->content));
        return false;
    case XML_CDATA_SECTION_NODE:
        AppendCData(out, node->content);
        return false;
    case XML_COMMENT_NODE:
        out += "<!--";
        AppendAllowed(out, node->content);
        out += "-->";
        return false;
    case XML_PI_NODE:
        out += "<?";
        AppendRaw(out, node->name);
        if (node->content && *node->content) {
            out += ' ';
            AppendRaw(out, node->content);
        }
        out += "?>";
        return false;
    case XML_ENTITY_REF_NODE:
        out += '&';
        AppendRaw(out, node->name);
        out += ';';
        return false;
    case XML_DTD_NODE:
        AppendDocumentType(out, reinterpret_cast<xmlDtdPtr>(node));
        return false;
    default:
        return false;
    }
}

void AppendEnd(std::string& out, xmlNodePtr element) {
    out += "</";
    AppendQualifiedName(out, element);
    out += '>';
}

// The saved form of a node and everything below it, without recursion.
void AppendSubtree(std::string& out, xmlNodePtr top, bool escapeLineBreaks) {
    xmlNodePtr node = top;
    for (;;) {
        if (AppendStart(out, node, escapeLineBreaks)) {
            node = node->children;
            continue;
        }
        while (node != top && !node->next) {
            node = node->parent;
            AppendEnd(out, node);
        }
        if (node == top) return;
        node = node->next;
    }
}

void AppendIndent(std::string& out, int depth) {
    out += "\r\n";
    out.append(size_t(depth), '\t');
}

// The indented form: element-only content goes one child a line, mixed
// content stays as it is; white-space-only text is left out.
void AppendLegible(std::string& out, xmlNodePtr node, int depth, bool escapeLineBreaks) {
    if (node->type != XML_ELEMENT_NODE) {
        AppendStart(out, node, escapeLineBreaks);
        return;
    }
    bool hasChildren = false, mixed = false;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (IsWhiteSpaceText(c)) continue;
        hasChildren = true;
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE || c->type == XML_ENTITY_REF_NODE)
            mixed = true;
    }
    out += '<';
    AppendQualifiedName(out, node);
    AppendAttributes(out, node);
    if (!hasChildren) {
        out += "/>";
        return;
    }
    out += '>';
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (mixed) {
            if (c->type == XML_ELEMENT_NODE) AppendLegible(out, c, depth + 1, escapeLineBreaks);
            else AppendStart(out, c, escapeLineBreaks);
            continue;
        }
        if (IsWhiteSpaceText(c)) continue;
        AppendIndent(out, depth + 1);
        AppendLegible(out, c, depth + 1, escapeLineBreaks);
    }
    if (!mixed) AppendIndent(out, depth);
    AppendEnd(out, node);
}

bool NamesUtf8(const std::string& encoding) {
    std::string lower;
    for (char c : encoding) lower += char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return lower == "utf-8" || lower == "utf8";
}

}  // namespace

void SerializeNode(xmlNodePtr node, std::string& out, bool escapeLineBreaks) {
    if (!node) return;
    if (node->type == XML_ATTRIBUTE_NODE) {
        AppendQualifiedName(out, node);
        out += "=\"";
        AppendEscaped(out, X(AttributeValue(reinterpret_cast<xmlAttrPtr>(node))), true);
        out += '"';
        return;
    }
    AppendSubtree(out, node, escapeLineBreaks);
}

void SerializeDocument(const DocHolder& holder, SaveMode mode, std::string& out) {
    const XmlDeclaration& decl = holder.declaration;
    if (decl.present) {
        out += "<?xml version=\"";
        out += decl.version.empty() ? std::string("1.0") : decl.version;
        out += '"';
        if (!decl.encoding.empty() && mode != SaveMode::SavedAsText) {
            out += " encoding=\"";
            out += NamesUtf8(decl.encoding) ? decl.encoding : std::string("UTF-8");
            out += '"';
        }
        if (!decl.standalone.empty()) {
            out += " standalone=\"";
            out += decl.standalone;
            out += '"';
        }
        out += "?>\r\n";
    }
    if (!holder.doc) return;
    for (xmlNodePtr c = holder.doc->children; c; c = c->next) {
        if (mode == SaveMode::Legible)
            AppendLegible(out, c, 0, holder.escapeLineBreaksInText);
        else
            AppendSubtree(out, c, holder.escapeLineBreaksInText);
        out += "\r\n";
    }
}

}  // namespace xmldom_detail
