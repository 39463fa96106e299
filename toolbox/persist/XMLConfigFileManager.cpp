#include "toolbox/persist/XMLConfigFileManager.h"

#include <algorithm>
#include <exception>

#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/SimpleFile.h"

// ====================================================================== shared reading rules

namespace XmlConfigFileReader {

namespace {

bool IsWindowsFormPath(const CKString& path) {
    if (path.Find(u'\\') >= 0) return true;
    return path.GetLength() >= 2 && path[1] == u':';
}

bool Breach(CKString& error, const CKString& text) {
    error = text;
    return false;
}

}  // namespace

CKString JoinPath(const CKString& folder, const CKString& fileName) {
    if (folder.IsEmpty()) return fileName;
    const char16_t separator = IsWindowsFormPath(folder) ? u'\\' : u'/';
    CKString path = folder;
    const char16_t last = path[path.GetLength() - 1];
    if (last != u'\\' && last != u'/') path += separator;
    path += fileName;
    return path;
}

bool ParseDocument(const ByteBuffer& bytes, const char16_t* rootName, const char16_t* version, XmlDomElement& root,
                   CKString& error) {
    root = XmlDomElement();
    MicrosoftXmlParser parser(u"XMLConfigFileParser", false);
    if (!parser.parse(bytes)) {
        CKString detail = parser.GetParseError().message;
        return Breach(error, CKString(u"not well-formed XML: ") + detail);
    }
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    XmlDomElement element = document ? document->getDocumentElement() : XmlDomElement();
    if (!element.isValid()) return Breach(error, u"no document element");
    if (element.getNodeName() != rootName)
        return Breach(error, CKString(u"the document element is not <") + rootName + u">");
    CKString found;
    if (!element.GetAttribute(u"version", found)) return Breach(error, u"the document element has no version");
    if (found != version) return Breach(error, CKString(u"unsupported version \"") + found.Left(32) + u"\"");
    root = element;  // the handle keeps the document alive
    return true;
}

bool LoadDocument(const CKString& path, uint32_t maximumBytes, const char16_t* rootName, const char16_t* version,
                  XmlDomElement& root, CKString& error) {
    root = XmlDomElement();
    ByteBuffer bytes;
    try {
        SimpleFile file(path);
        if (!file.FileExists()) return Breach(error, CKString(u"not found: ") + path);
        file.ReadTheFile(bytes, maximumBytes);
    } catch (const KovraException& e) {
        return Breach(error, CKString(u"cannot be read (") + e.GetMessage() + u")");
    }
    if (bytes.empty()) return Breach(error, u"empty file");
    return ParseDocument(bytes, rootName, version, root, error);
}

bool GetChildElements(const XmlDomNode& node, size_t maximumCount, std::vector<XmlDomNode>& out, CKString& error) {
    out.clear();
    for (XmlDomNode child = node.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        switch (child.getNodeType()) {
        case XMLDOM_NODE_ELEMENT:
            if (out.size() >= maximumCount) {
                out.clear();
                CKString text;
                text.Format(u"more than %u elements inside <%s>", static_cast<uint32_t>(maximumCount),
                            node.getNodeName());
                return Breach(error, text);
            }
            out.push_back(child);
            break;
        case XMLDOM_NODE_COMMENT:
        case XMLDOM_NODE_PROCESSING_INSTRUCTION:
            break;
        case XMLDOM_NODE_TEXT:
            if (child.getNodeValue().IsBlank()) break;
            [[fallthrough]];
        default:
            out.clear();
            return Breach(error, CKString(u"unexpected content inside <") + node.getNodeName() + u">");
        }
    }
    return true;
}

bool GetChildElements(const XmlDomNode& node, const char16_t* childName, size_t maximumCount,
                      std::vector<XmlDomNode>& out, CKString& error) {
    if (!GetChildElements(node, maximumCount, out, error)) return false;
    for (const XmlDomNode& child : out) {
        if (child.getNodeName() != childName) {
            const CKString text = CKString(u"unknown element <") + child.getNodeName().Left(64) + u"> in <" +
                                  node.getNodeName() + u">";
            out.clear();
            return Breach(error, text);
        }
    }
    return true;
}

bool GetTextAttribute(const XmlDomNode& element, const char16_t* name, bool required, bool nonEmpty,
                      bool noControls, int maximumLength, CKString& out, CKString& error) {
    out.Empty();
    CKString value;
    // The message names the attribute and its element; built on a breach only.
    const auto breach = [&](const char16_t* what) {
        return Breach(error, CKString(u"attribute \"") + name + u"\" of <" + element.getNodeName() + u">" + what);
    };
    if (!element.GetAttribute(name, value)) {
        if (required) return breach(u" is missing");
        return true;
    }
    if (value.GetLength() > maximumLength) return breach(u" is too long");
    if (nonEmpty && value.IsEmpty()) return breach(u" is empty");
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == 0 || (noControls && value[i] < 0x20)) return breach(u" holds a control character");
    }
    out = value;
    return true;
}

bool GetBooleanAttribute(const XmlDomNode& element, const char16_t* name, bool defaultValue, bool& out,
                         CKString& error) {
    out = defaultValue;
    CKString value;
    if (!element.GetAttribute(name, value)) return true;
    if (value == u"true" || value == u"1") {
        out = true;
    } else if (value == u"false" || value == u"0") {
        out = false;
    } else {
        return Breach(error, CKString(u"attribute \"") + name + u"\" of <" + element.getNodeName() +
                                 u"> is not true or false");
    }
    return true;
}

}  // namespace XmlConfigFileReader

// ====================================================================== the common configuration file

namespace {

namespace R = XmlConfigFileReader;

constexpr uint8_t kDataMagic[4] = {0x4B, 0x43, 0x43, 0x44};  // "KCCD"
constexpr uint16_t kDataVersion = 1;
constexpr size_t kDataHeaderSize = 12;

bool FeatureNameLess(const CommonConfigurationRecord& a, const CommonConfigurationRecord& b) {
    return a.m_featureName.Compare(b.m_featureName) < 0;
}

bool ReadSection(const XmlDomNode& element, const char16_t* nameAttribute, CommonConfigurationSection& section,
                 CKString& error) {
    if (!R::GetTextAttribute(element, nameAttribute, true, true, true, XMLConfigFileManager::kMaximumNameLength,
                             section.m_name, error))
        return false;
    std::vector<XmlDomNode> children;
    if (!R::GetChildElements(element, u"Feature", XMLConfigFileManager::kMaximumRecordsPerSection, children, error))
        return false;
    section.m_records.reserve(children.size());
    for (const XmlDomNode& child : children) {
        CommonConfigurationRecord record;
        bool marked = false;
        if (!R::GetTextAttribute(child, u"name", true, true, true, XMLConfigFileManager::kMaximumNameLength,
                                 record.m_featureName, error) ||
            !R::GetTextAttribute(child, u"value", true, false, false, XMLConfigFileManager::kMaximumValueLength,
                                 record.m_valueName, error) ||
            !R::GetTextAttribute(child, u"enforcement", false, false, true,
                                 XMLConfigFileManager::kMaximumEnforcementLength, record.m_enforcement, error) ||
            !R::GetBooleanAttribute(child, u"marked", false, marked, error))
            return false;
        record.m_flags = marked ? CommonConfigurationRecord::kFlagMarked : 0;
        for (const CommonConfigurationRecord& earlier : section.m_records) {
            if (earlier.m_featureName == record.m_featureName) {
                error = CKString(u"feature \"") + record.m_featureName + u"\" appears twice in one section";
                return false;
            }
        }
        section.m_records.push_back(std::move(record));
    }
    return true;
}

bool HasSectionNamed(const std::vector<CommonConfigurationSection>& sections, const CKString& name) {
    for (const CommonConfigurationSection& s : sections)
        if (s.m_name.CompareNoCase(name) == 0) return true;
    return false;
}

bool ReadFileFromRoot(const XmlDomElement& root, CommonConfigurationFile& out, CKString& error) {
    std::vector<XmlDomNode> children;
    if (!R::GetChildElements(root, XMLConfigFileManager::kMaximumSections, children, error)) return false;
    for (const XmlDomNode& child : children) {
        const CKString name = child.getNodeName();
        const bool isDriver = name == u"Driver";
        if (!isDriver && name != u"Printer") {
            error = CKString(u"unknown element <") + name.Left(64) + u"> in <CommonConfiguration>";
            return false;
        }
        CommonConfigurationSection section;
        if (!ReadSection(child, isDriver ? u"name" : u"key", section, error)) return false;
        std::vector<CommonConfigurationSection>& list = isDriver ? out.m_driverSections : out.m_printerSections;
        if (HasSectionNamed(list, section.m_name)) {
            error = CKString(isDriver ? u"two sections for driver \"" : u"two sections for printer \"") +
                    section.m_name + u"\"";
            return false;
        }
        list.push_back(std::move(section));
    }
    return true;
}

const CommonConfigurationSection* FindSection(const std::vector<CommonConfigurationSection>& sections,
                                              const CKString& name) {
    if (name.IsEmpty()) return nullptr;
    for (const CommonConfigurationSection& s : sections)
        if (s.m_name.CompareNoCase(name) == 0) return &s;
    return nullptr;
}

void WriteText(ByteBufferWriter& writer, const CKString& text) {
    writer.writeDword(static_cast<uint32_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i) writer.writeWord(text[i]);
}

bool ReadText(ByteBufferReader& reader, uint32_t maximumLength, bool nonEmpty, CKString& out) {
    const uint32_t length = reader.readDword();
    if (length > maximumLength || (nonEmpty && length == 0)) return false;
    if (reader.remaining() / 2 < length) return false;
    std::u16string units(length, u'\0');
    for (uint32_t i = 0; i < length; ++i) {
        units[i] = static_cast<char16_t>(reader.readWord());
        if (units[i] == 0) return false;
    }
    out = CKString(std::u16string_view(units));
    return true;
}

}  // namespace

CKString XMLConfigFileManager::GetDriverDataFilePath(const CKString& fileName) {
    try {
        if (PrintDriver::GetPrinterDriverDirectoryRoot().IsEmpty()) return CKString();
        return XmlConfigFileReader::JoinPath(PrintDriver::GetKovraDriverDataFilePath(), fileName);
    } catch (const KovraException&) {
        return CKString();
    }
}

bool XMLConfigFileManager::ParseCommonConfigurationFile(const ByteBuffer& bytes, CommonConfigurationFile& out,
                                                        CKString* error) {
    return R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            return R::ParseDocument(bytes, u"CommonConfiguration", kFormatVersion, root, reason);
        },
        ReadFileFromRoot, out, u"common configuration", error);
}

bool XMLConfigFileManager::ReadCommonConfigurationFile(const CKString& path, CommonConfigurationFile& out,
                                                       CKString* error) {
    return R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            return R::LoadDocument(path, kMaximumFileSize, u"CommonConfiguration", kFormatVersion, root, reason);
        },
        ReadFileFromRoot, out, u"common configuration", error);
}

std::vector<CommonConfigurationRecord> XMLConfigFileManager::SelectApplicableRecords(
    const CommonConfigurationFile& file, const CKString& driverName, const CKString& printerKeyName,
    bool includePrinterSection) {
    std::vector<CommonConfigurationRecord> result;
    if (const CommonConfigurationSection* driver = FindSection(file.m_driverSections, driverName))
        result = driver->m_records;
    if (includePrinterSection) {
        if (const CommonConfigurationSection* printer = FindSection(file.m_printerSections, printerKeyName)) {
            for (const CommonConfigurationRecord& record : printer->m_records) {
                auto same = std::find_if(result.begin(), result.end(), [&](const CommonConfigurationRecord& r) {
                    return r.m_featureName == record.m_featureName;
                });
                if (same != result.end())
                    *same = record;
                else
                    result.push_back(record);
            }
        }
    }
    std::sort(result.begin(), result.end(), FeatureNameLess);
    return result;
}

namespace {

// The applicable records of the common configuration file at path (none
// when the path is empty).
bool GetCommonConfigurationRecordsFromFile(const CKString& path, std::vector<CommonConfigurationRecord>& out,
                                           const CKString& driverName, const CKString& printerKeyName,
                                           bool includePrinterSection) {
    out.clear();
    if (path.IsEmpty()) return false;
    CommonConfigurationFile file;
    if (!XMLConfigFileManager::ReadCommonConfigurationFile(path, file)) return false;
    out = XMLConfigFileManager::SelectApplicableRecords(file, driverName, printerKeyName, includePrinterSection);
    return !out.empty();
}

}  // namespace

bool XMLConfigFileManager::GetCommonConfigurationRecordsInFolder(const CKString& folder,
                                                                 std::vector<CommonConfigurationRecord>& out,
                                                                 const CKString& driverName,
                                                                 const CKString& printerKeyName,
                                                                 bool includePrinterSection) {
    const CKString path = folder.IsEmpty() ? CKString() : R::JoinPath(folder, kCommonConfigurationFileName);
    return GetCommonConfigurationRecordsFromFile(path, out, driverName, printerKeyName, includePrinterSection);
}

bool XMLConfigFileManager::GetCommonConfigurationRecords(std::vector<CommonConfigurationRecord>& out,
                                                         const CKString& driverName, const CKString& printerKeyName,
                                                         bool includePrinterSection) {
    const CKString path = GetDriverDataFilePath(kCommonConfigurationFileName);
    return GetCommonConfigurationRecordsFromFile(path, out, driverName, printerKeyName, includePrinterSection);
}

bool XMLConfigFileManager::GetCommonConfigurationDataInFolder(const CKString& folder, ByteBuffer& out,
                                                              const CKString& driverName,
                                                              const CKString& printerKeyName,
                                                              bool includePrinterSection) {
    out.clear();
    std::vector<CommonConfigurationRecord> records;
    if (!GetCommonConfigurationRecordsInFolder(folder, records, driverName, printerKeyName, includePrinterSection))
        return false;
    SerializeCommonConfigurationRecords(std::move(records), out);
    return true;
}

bool XMLConfigFileManager::GetCommonConfigurationData(ByteBuffer& out, const CKString& driverName,
                                                      const CKString& printerKeyName, bool includePrinterSection) {
    out.clear();
    std::vector<CommonConfigurationRecord> records;
    if (!GetCommonConfigurationRecords(records, driverName, printerKeyName, includePrinterSection)) return false;
    SerializeCommonConfigurationRecords(std::move(records), out);
    return true;
}

void XMLConfigFileManager::SerializeCommonConfigurationRecords(std::vector<CommonConfigurationRecord> records,
                                                               ByteBuffer& out) {
    std::stable_sort(records.begin(), records.end(), FeatureNameLess);
    out.clear();
    ByteBufferWriter writer(out);
    writer.writeBytes(kDataMagic, sizeof kDataMagic);
    writer.writeWord(kDataVersion);
    writer.writeWord(0);
    writer.writeDword(static_cast<uint32_t>(records.size()));
    for (const CommonConfigurationRecord& record : records) {
        writer.writeDword(record.m_flags);
        WriteText(writer, record.m_featureName);
        WriteText(writer, record.m_valueName);
        WriteText(writer, record.m_enforcement);
    }
}

bool XMLConfigFileManager::ParseCommonConfigurationData(const ByteBuffer& data,
                                                        std::vector<CommonConfigurationRecord>& out) {
    out.clear();
    if (data.size() < kDataHeaderSize || !std::equal(kDataMagic, kDataMagic + 4, data.data())) return false;
    std::vector<CommonConfigurationRecord> records;
    try {
        ByteBufferReader reader(data);
        reader.skip(4);
        if (reader.readWord() != kDataVersion || reader.readWord() != 0) return false;
        const uint32_t count = reader.readDword();
        if (count > kMaximumDataRecords) return false;
        // Every record takes at least 16 bytes.
        if (reader.remaining() / 16 < count) return false;
        records.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            CommonConfigurationRecord record;
            record.m_flags = reader.readDword();
            if (!ReadText(reader, kMaximumNameLength, true, record.m_featureName) ||
                !ReadText(reader, kMaximumValueLength, false, record.m_valueName) ||
                !ReadText(reader, kMaximumEnforcementLength, false, record.m_enforcement))
                return false;
            // Canonical order: strictly ascending feature names.
            if (!records.empty() && records.back().m_featureName.Compare(record.m_featureName) >= 0) return false;
            records.push_back(std::move(record));
        }
        if (!reader.atEnd()) return false;
    } catch (const KovraException&) {
        return false;
    }
    out = std::move(records);
    return true;
}
