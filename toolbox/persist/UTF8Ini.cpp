#include "toolbox/persist/UTF8Ini.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/Text.h"
#include "platform/win/WinError.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// An INI file is a handful of kilobytes; anything far larger is not one.
constexpr uint32_t kMaximumIniFileSize = 64u * 1024u * 1024u;

CriticalResource& WriteLock() {
    static CriticalResource resource(u"UTF8Ini");
    return resource;
}

// The read-modify-write of a file is locked across processes too: an
// exclusive flock on the folder that holds the file (the file itself is
// replaced by every write, so a lock on it would not hold). The lock goes
// with the process if it dies. Without the folder no lock is taken (the
// write then fails or makes the folder itself).
class FolderLock {
public:
    explicit FolderLock(const CKString& file) {
        std::string linux;
        if (SimpleFile::ConvertToLinuxPath(file, linux) != plat::ERROR_SUCCESS) return;
        const size_t slash = linux.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : linux.substr(0, slash);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

bool IsBlankChar(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

struct IniDocument {
    enum class Encoding { Utf8, Utf8WithBom, Utf16Le };
    Encoding encoding = Encoding::Utf8;
    bool crlf = true;
    std::vector<std::u16string> lines;

    void Parse(const ByteBuffer& raw) {
        const uint8_t* p = raw.data();
        size_t n = raw.size();
        std::u16string text;
        if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            encoding = Encoding::Utf8WithBom;
            text = plat::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(p + 3), n - 3));
        } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
            encoding = Encoding::Utf16Le;
            for (size_t i = 2; i + 1 < n; i += 2)
                text.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
        } else if (IsValidUtf8(p, n)) {
            text = plat::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(p), n));
        } else {
            // Not UTF-8: the ANSI code page; rewritten in UTF-8.
            text = CKString(reinterpret_cast<const char*>(p), static_cast<int>(n)).ToU16String();
        }
        lines.clear();
        bool sawEnding = false;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(u'\n', start);
            const bool terminated = end != std::u16string::npos;
            if (!terminated)
                end = text.size();
            std::u16string line = text.substr(start, end - start);
            const bool hasCr = !line.empty() && line.back() == u'\r';
            if (hasCr)
                line.pop_back();
            if (terminated && !sawEnding) {
                crlf = hasCr;
                sawEnding = true;
            }
            lines.push_back(std::move(line));
            start = end + 1;
        }
    }

    ByteBuffer Serialize() const {
        std::u16string text;
        const char16_t* ending = crlf ? u"\r\n" : u"\n";
        for (const auto& line : lines) {
            text += line;
            text += ending;
        }
        ByteBuffer out;
        switch (encoding) {
        case Encoding::Utf16Le:
            out.appendByte(0xFF).appendByte(0xFE);
            for (char16_t c : text)
                out.appendWord(static_cast<uint16_t>(c));
            break;
        case Encoding::Utf8WithBom:
            out.appendByte(0xEF).appendByte(0xBB).appendByte(0xBF);
            [[fallthrough]];
        case Encoding::Utf8: {
            const std::string utf8 = plat::Utf16ToUtf8(text);
            out.appendLpbyte(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
            break;
        }
        }
        return out;
    }

    // The name of a section header line, or false.
    static bool SectionName(const std::u16string& line, std::u16string_view& name) {
        const std::u16string_view t = Trim(line);
        if (t.empty() || t.front() != u'[')
            return false;
        std::u16string_view inner = t.substr(1);
        const size_t close = inner.find(u']');
        if (close != std::u16string_view::npos)
            inner = inner.substr(0, close);
        name = Trim(inner);
        return true;
    }

    // The key and value of an entry line, or false for blank, comment and
    // header lines.
    static bool Entry(const std::u16string& line, std::u16string_view& key, std::u16string_view& value) {
        const std::u16string_view t = Trim(line);
        if (t.empty() || t.front() == u';' || t.front() == u'[')
            return false;
        const size_t eq = t.find(u'=');
        if (eq == std::u16string_view::npos) {
            key = t;
            value = {};
        } else {
            key = Trim(t.substr(0, eq));
            value = Trim(t.substr(eq + 1));
        }
        return true;
    }

    // The line range [begin, end) of a section's body; false when absent.
    bool FindSection(std::u16string_view section, size_t& header, size_t& begin, size_t& end) const {
        std::u16string_view name;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (SectionName(lines[i], name) && plat::EqualsNoCase(name, section)) {
                header = i;
                begin = i + 1;
                end = begin;
                while (end < lines.size() && !SectionName(lines[end], name))
                    ++end;
                return true;
            }
        }
        return false;
    }

    bool FindKey(size_t begin, size_t end, std::u16string_view key, size_t& index, std::u16string_view& value) const {
        std::u16string_view k;
        for (size_t i = begin; i < end; ++i) {
            if (Entry(lines[i], k, value) && plat::EqualsNoCase(k, key)) {
                index = i;
                return true;
            }
        }
        return false;
    }
};

enum class LoadResult { Loaded, Missing, Failed };

LoadResult Load(const CKString& file, IniDocument& doc) {
    try {
        SimpleFile simple(file, 0);
        if (!simple.FileExists())
            return LoadResult::Missing;
        ByteBuffer raw;
        simple.ReadTheFile(raw, kMaximumIniFileSize);
        doc.Parse(raw);
        return LoadResult::Loaded;
    } catch (const KovraException&) {
        return LoadResult::Failed;
    }
}

std::u16string_view Unquote(std::u16string_view found) {
    if (found.size() >= 2 && (found.front() == u'"' || found.front() == u'\'') && found.back() == found.front())
        found = found.substr(1, found.size() - 2);
    return found;
}

bool Find(const CKString& section, const CKString& key, const CKString& file, std::u16string& value) {
    IniDocument doc;
    if (Load(file, doc) != LoadResult::Loaded)
        return false;
    size_t header, begin, end, index;
    std::u16string_view found;
    if (!doc.FindSection(Trim(section.View()), header, begin, end) ||
        !doc.FindKey(begin, end, Trim(key.View()), index, found))
        return false;
    value.assign(Unquote(found));
    return true;
}

bool HasLineBreak(std::u16string_view s) {
    return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}

}  // namespace

int32_t UTF8Ini::GetPrivateProfileIntW(const CKString& section, const CKString& key, int32_t defaultValue,
                                       const CKString& file) {
    std::u16string value;
    if (!Find(section, key, file, value))
        return defaultValue;
    return ParseProfileInt(value, defaultValue);
}

int32_t UTF8Ini::ParseProfileInt(std::u16string_view v, int32_t defaultValue) noexcept {
    if (v.empty())
        return defaultValue;
    while (!v.empty() && IsBlankChar(v.front()))
        v.remove_prefix(1);
    bool negative = false;
    if (!v.empty() && (v.front() == u'-' || v.front() == u'+')) {
        negative = v.front() == u'-';
        v.remove_prefix(1);
    }
    uint32_t number = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10u + static_cast<uint32_t>(c - u'0');
    }
    return static_cast<int32_t>(negative ? 0u - number : number);
}

CKString UTF8Ini::GetPrivateProfileStringW(const CKString& section, const CKString& key, const CKString& defaultValue,
                                           const CKString& file) {
    std::u16string value;
    if (!Find(section, key, file, value))
        return defaultValue;
    return CKString(std::u16string_view(value));
}

bool UTF8Ini::GetPrivateProfileSectionW(const CKString& section, std::vector<CKString>& lines, const CKString& file) {
    lines.clear();
    IniDocument doc;
    if (Load(file, doc) != LoadResult::Loaded)
        return false;
    size_t header, begin, end;
    if (!doc.FindSection(Trim(section.View()), header, begin, end))
        return false;
    std::u16string_view key, value;
    for (size_t i = begin; i < end; ++i) {
        if (!IniDocument::Entry(doc.lines[i], key, value))
            continue;
        std::u16string line(key);
        if (doc.lines[i].find(u'=') != std::u16string::npos) {
            line += u'=';
            line += value;
        }
        lines.emplace_back(std::u16string_view(line));
    }
    return true;
}

bool UTF8Ini::ReadAllSections(const CKString& file, std::vector<Section>& sections) {
    sections.clear();
    IniDocument doc;
    if (Load(file, doc) != LoadResult::Loaded)
        return false;
    std::u16string_view name, key, value;
    for (const std::u16string& line : doc.lines) {
        if (IniDocument::SectionName(line, name)) {
            sections.push_back(Section{CKString(name), {}});
        } else if (!sections.empty() && IniDocument::Entry(line, key, value)) {
            sections.back().entries.emplace_back(CKString(key), CKString(Unquote(value)));
        }
    }
    return true;
}

bool UTF8Ini::WritePrivateProfileStringW(const CKString& section, const char16_t* key, const char16_t* value,
                                         const CKString& file) {
    const std::u16string_view sectionName = Trim(section.View());
    if (HasLineBreak(sectionName) || sectionName.find(u']') != std::u16string_view::npos)
        return false;
    std::u16string_view keyName;
    if (key) {
        keyName = Trim(std::u16string_view(key));
        if (keyName.empty() || HasLineBreak(keyName) || keyName.find(u'=') != std::u16string_view::npos ||
            keyName.front() == u';' || keyName.front() == u'[')
            return false;
    }
    std::u16string_view valueText;
    if (value) {
        valueText = std::u16string_view(value);
        if (HasLineBreak(valueText))
            return false;
    }

    OwnedCriticalResource owner(WriteLock(), __FILE__, __LINE__);
    const FolderLock acrossProcesses(file);
    IniDocument doc;
    const LoadResult loaded = Load(file, doc);
    if (loaded == LoadResult::Failed)
        return false;
    if (loaded == LoadResult::Missing && (!key || !value))
        return true;  // nothing to remove

    size_t header = 0, begin = 0, end = 0;
    const bool haveSection = doc.FindSection(sectionName, header, begin, end);
    if (!key) {
        if (!haveSection)
            return true;
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
        size_t index = 0;
        std::u16string_view oldValue;
        const bool haveKey = haveSection && doc.FindKey(begin, end, keyName, index, oldValue);
        if (!value) {
            if (!haveKey)
                return true;
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            std::u16string entry(keyName);
            entry += u'=';
            entry += valueText;
            if (haveKey) {
                // The key keeps the spelling it has in the file.
                std::u16string_view existingKey, existingValue;
                IniDocument::Entry(doc.lines[index], existingKey, existingValue);
                std::u16string replaced(existingKey);
                replaced += u'=';
                replaced += valueText;
                doc.lines[index] = std::move(replaced);
            } else if (haveSection) {
                size_t at = end;
                while (at > begin && Trim(doc.lines[at - 1]).empty())
                    --at;
                doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
            } else {
                std::u16string headerLine = u"[";
                headerLine += sectionName;
                headerLine += u']';
                doc.lines.push_back(std::move(headerLine));
                doc.lines.push_back(std::move(entry));
            }
        }
    }

    try {
        SimpleFile(file, 0).WriteTheFile(doc.Serialize(), eFileAttributeActionKeep);
    } catch (const KovraException&) {
        return false;
    }
    return true;
}

bool UTF8Ini::WritePrivateProfileInt(const CKString& section, const CKString& key, int32_t value,
                                     const CKString& file) {
    const std::u16string text = plat::Utf8ToUtf16(std::to_string(value));
    return WritePrivateProfileStringW(section, key.c_str(), text.c_str(), file);
}

bool UTF8Ini::WritePrivateProfileStructW(const CKString& section, const CKString& key, const void* data,
                                         uint32_t size, const CKString& file) {
    if (!data)
        return WritePrivateProfileStringW(section, key.c_str(), nullptr, file);
    // The bytes, then their sum modulo 256, as upper-case hex.
    ByteBuffer bytes(static_cast<const uint8_t*>(data), size);
    uint8_t checksum = 0;
    for (uint8_t b : bytes.bytes())
        checksum = static_cast<uint8_t>(checksum + b);
    bytes.appendByte(checksum);
    const CKString text = ByteBuffer::ConvertByteBufferToHexBinaryString(bytes);
    return WritePrivateProfileStringW(section, key.c_str(), text.c_str(), file);
}

bool UTF8Ini::WritePrivateProfileStructW(const CKString& section, const CKString& key, const ByteBuffer& data,
                                         const CKString& file) {
    static const uint8_t kNothing = 0;
    return WritePrivateProfileStructW(section, key, data.empty() ? &kNothing : data.data(), data.getDword(), file);
}

bool UTF8Ini::GetPrivateProfileStructW(const CKString& section, const CKString& key, void* data, uint32_t size,
                                       const CKString& file) {
    std::u16string value;
    if (!data || !Find(section, key, file, value))
        return false;
    if (value.size() != (static_cast<size_t>(size) + 1) * 2)
        return false;
    ByteBuffer decoded;
    if (!ByteBuffer::ConvertHexBinaryStringToByteBuffer(CKString(std::u16string_view(value)), decoded))
        return false;
    const std::vector<uint8_t>& bytes = decoded.bytes();
    uint8_t checksum = 0;
    for (uint32_t i = 0; i < size; ++i)
        checksum = static_cast<uint8_t>(checksum + bytes[i]);
    if (checksum != bytes[size])
        return false;
    if (size > 0)
        std::memcpy(data, bytes.data(), size);
    return true;
}

bool UTF8Ini::GetPrivateProfileStructW(const CKString& section, const CKString& key, ByteBuffer& data, uint32_t size,
                                       const CKString& file) {
    ByteBuffer read(size, 0);
    uint8_t dummy = 0;
    if (!GetPrivateProfileStructW(section, key, size ? static_cast<void*>(read.getLpbyte()) : &dummy, size, file))
        return false;
    data = std::move(read);
    return true;
}
