#include "toolbox/persist/CustomMediaTypesSourceManager.h"

#include "toolbox/persist/XMLConfigFileManager.h"

namespace {

namespace R = XmlConfigFileReader;

bool ReadTypes(const XmlDomElement& root, std::vector<CustomMediaType>& out, CKString& error) {
    std::vector<XmlDomNode> children;
    if (!R::GetChildElements(root, u"MediaType", CustomMediaTypesSourceManager::kMaximumTypes, children, error)) return false;
    out.reserve(children.size());
    for (const XmlDomNode& child : children) {
        CustomMediaType type;
        if (!R::GetTextAttribute(child, u"name", true, true, true, CustomMediaTypesSourceManager::kMaximumNameLength,
                                 type.m_name, error) ||
            !R::GetTextAttribute(child, u"display", true, true, true,
                                 CustomMediaTypesSourceManager::kMaximumDisplayTextLength, type.m_displayText,
                                 error) ||
            !R::GetBooleanAttribute(child, u"visible", true, type.m_visible, error) ||
            !R::GetBooleanAttribute(child, u"retain", true, type.m_retain, error))
            return false;
        // The recently used lists keep "name|display".
        if (type.m_name.Find(u'|') >= 0 || type.m_displayText.Find(u'|') >= 0) {
            error = CKString(u"media type \"") + type.m_name + u"\" holds \"|\"";
            return false;
        }
        if (type.m_name.IsBlank() || type.m_displayText.IsBlank()) {
            error = u"a media type with a blank name or display text";
            return false;
        }
        for (const CustomMediaType& earlier : out) {
            if (earlier.m_name == type.m_name) {
                error = CKString(u"media type \"") + type.m_name + u"\" appears twice";
                return false;
            }
        }
        out.push_back(std::move(type));
    }
    return true;
}

}  // namespace

CKString CustomMediaTypesSourceManager::ResolveSourcePath(const CKString& source, const CKString& baseFolder) {
    CKString path = source;
    path.Trim();
    if (path.IsEmpty() || path.GetLength() > kMaximumSourceLength) return CKString();
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] < 0x20) return CKString();
    const bool linuxAbsolute = path[0] == u'/';
    const bool windowsAbsolute =
        (path.GetLength() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) || path[0] == u'\\';
    if (linuxAbsolute || windowsAbsolute) return path;
    // A bare file name in the base folder.
    if (path.FindOneOf(u"\\/:") >= 0 || path == u"." || path == u"..") return CKString();
    if (baseFolder.IsEmpty()) return XMLConfigFileManager::GetDriverDataFilePath(path);
    return R::JoinPath(baseFolder, path);
}

bool CustomMediaTypesSourceManager::ParseCustomMediaTypes(const ByteBuffer& bytes, std::vector<CustomMediaType>& out,
                                                          CKString* error) {
    return R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            if (bytes.size() > kMaximumFileSize) {
                reason = u"the file is too large";
                return false;
            }
            return R::ParseDocument(bytes, u"CustomMediaTypes", kFormatVersion, root, reason);
        },
        ReadTypes, out, u"custom media types", error);
}

CustomMediaTypesSourceManager::CustomMediaTypesSourceManager(const CKString& source, const CKString& baseFolder)
    : m_source(source) {
    const CKString path = ResolveSourcePath(source, baseFolder);
    if (path.IsEmpty()) {
        m_error = u"custom media types: the source names no file";
        return;
    }
    std::vector<CustomMediaType> types;
    const bool ok = R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            return R::LoadDocument(path, kMaximumFileSize, u"CustomMediaTypes", kFormatVersion, root, reason);
        },
        ReadTypes, types, u"custom media types", &m_error);
    if (!ok) return;
    m_types = std::move(types);
    for (const CustomMediaType& type : m_types)
        if (type.m_visible) m_visibleTypes.push_back(type);
    m_usable = true;
}

CustomMediaTypesSourceManager::~CustomMediaTypesSourceManager() = default;
