/*
 * Builds version-information blocks as byte vectors, keeps them in a process-wide map by resolved
 * Linux path, and reads values back out of such blocks. Encoding nests OpenNode and CloseNode
 * calls: a parent stays open while its children are appended, so its length can be filled in once
 * they are known. Reading goes the other way: VerQueryValue walks from the root to the named node
 * through ReadNode and FindChild, and the convenience queries decode the bytes it returns. The map
 * is shared between threads under g_lock; queries work on the caller's copy of a block and take no
 * lock.
 */
#include "platform/os/FileVersion.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"

namespace plat {

namespace {

std::mutex g_lock;
// The map is made on first use, so a registration from another file's static initializer finds it
// ready. Callers hold g_lock for as long as they use the reference.
std::map<std::string, std::vector<uint8_t>>& Registered() {
    static std::map<std::string, std::vector<uint8_t>> map;
    return map;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
void Set16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Align(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

// A node with its value; children are appended by the caller, which then
// closes the node (sets its length).
size_t OpenNode(std::vector<uint8_t>& out, std::u16string_view key, uint16_t type, const std::vector<uint8_t>& value,
                uint16_t valueLength) {
    // Padding goes in before a node rather than after it, so a node's length leaves out the gap to
    // its next sibling. The returned start is an offset because appending may move the vector's
    // storage.
    Align(out);
    const size_t start = out.size();
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, type);
    for (char16_t c : key)
        Put16(out, c);
    Put16(out, 0);
    Align(out);
    out.insert(out.end(), value.begin(), value.end());
    return start;
}
void CloseNode(std::vector<uint8_t>& out, size_t start) {
    Set16(out, start, static_cast<uint16_t>(out.size() - start));
}

// For 0x0409 and code page 1200 (0x04B0) this gives "040904B0".
std::u16string HexKey(uint16_t language, uint16_t codePage) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04X%04X", language, codePage);
    return Utf8ToUtf16(text);
}

// All offsets count from the start of the block, not of the node. valueBytes is valueLength
// converted to bytes.
struct Node {
    size_t start = 0;
    size_t length = 0;
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::u16string key;
    size_t valueStart = 0;
    size_t valueBytes = 0;
    size_t childrenStart = 0;
};

// Reads the node at `at` within [0, limit).
bool ReadNode(const uint8_t* block, size_t limit, size_t at, Node& node) {
    if (at + 6 > limit)
        return false;
    node.start = at;
    node.length = Get16(block + at);
    node.valueLength = Get16(block + at + 2);
    node.type = Get16(block + at + 4);
    // The three header fields take 6 bytes. Refusing a smaller length also guarantees that
    // FindChild moves forward with each sibling.
    if (node.length < 6 || at + node.length > limit)
        return false;
    const size_t end = at + node.length;
    size_t p = at + 6;
    node.key.clear();
    while (true) {
        if (p + 2 > end)
            return false;
        const char16_t c = Get16(block + p);
        p += 2;
        if (c == 0)
            break;
        node.key.push_back(c);
    }
    p = (p + 3) & ~size_t(3);
    node.valueStart = p;
    // Text nodes count their value in UTF-16 units, binary nodes in bytes.
    node.valueBytes = node.type == 1 ? size_t(node.valueLength) * 2 : node.valueLength;
    // A node without a value may end before the padding, so p may lie past its end; that matters
    // just when there are bytes to read. Comparing with end - p avoids a sum that could wrap.
    if (node.valueBytes > 0 && (p > end || node.valueBytes > end - p))
        return false;
    node.childrenStart = (p + node.valueBytes + 3) & ~size_t(3);
    return true;
}

// Siblings are read with the parent's end as the limit, so a child that claims to reach beyond its
// parent ends the search. The first matching key wins.
bool FindChild(const uint8_t* block, const Node& parent, std::u16string_view key, Node& child) {
    const size_t end = parent.start + parent.length;
    size_t at = parent.childrenStart;
    while (at < end) {
        Node node;
        if (!ReadNode(block, end, at, node))
            return false;
        if (EqualsNoCase(node.key, key)) {
            child = node;
            return true;
        }
        // A node at 40 with length 30 ends at 70, and its next sibling starts at 72.
        at = (at + node.length + 3) & ~size_t(3);
    }
    return false;
}

}  // namespace

std::vector<uint8_t> EncodeVersionBlock(const FileVersionRecord& record) {
    std::vector<uint8_t> fixed;
    Put32(fixed, kFixedFileInfoSignature);
    Put32(fixed, 0x00010000);
    Put32(fixed, static_cast<uint32_t>(record.fileVersion >> 32));
    Put32(fixed, static_cast<uint32_t>(record.fileVersion));
    Put32(fixed, static_cast<uint32_t>(record.productVersion >> 32));
    Put32(fixed, static_cast<uint32_t>(record.productVersion));
    Put32(fixed, 0x3F);
    Put32(fixed, record.fileFlags);
    Put32(fixed, record.fileOs);
    Put32(fixed, record.fileType);
    Put32(fixed, 0);
    Put32(fixed, 0);
    Put32(fixed, 0);
    std::vector<uint8_t> out;
    const size_t root = OpenNode(out, u"VS_VERSION_INFO", 0, fixed, static_cast<uint16_t>(fixed.size()));
    if (!record.stringTables.empty()) {
        const size_t sfi = OpenNode(out, u"StringFileInfo", 1, {}, 0);
        for (const VersionStringTable& table : record.stringTables) {
            const size_t t = OpenNode(out, HexKey(table.language, table.codePage), 1, {}, 0);
            for (const auto& [name, text] : table.strings) {
                // The value length counts the terminator: "abc" is stored as 4, which ReadNode
                // turns into 8 bytes.
                const size_t s = OpenNode(out, name, 1, RegEncodeString(text), static_cast<uint16_t>(text.size() + 1));
                CloseNode(out, s);
            }
            CloseNode(out, t);
        }
        CloseNode(out, sfi);
    }
    if (!record.translations.empty()) {
        const size_t vfi = OpenNode(out, u"VarFileInfo", 1, {}, 0);
        std::vector<uint8_t> array;
        for (const auto& [language, codePage] : record.translations) {
            // Language before code page puts the language in the low half when the pair is read as
            // one 32-bit value: 0x0409 and 0x04B0 read as 0x04B00409.
            Put16(array, language);
            Put16(array, codePage);
        }
        const size_t var = OpenNode(out, u"Translation", 0, array, static_cast<uint16_t>(array.size()));
        CloseNode(out, var);
        CloseNode(out, vfi);
    }
    CloseNode(out, root);
    return out;
}

bool VerQueryValue(const uint8_t* block, size_t size, std::u16string_view subBlock, std::vector<uint8_t>& value) {
    value.clear();
    if (!block || size < 6)
        return false;
    Node node;
    if (!ReadNode(block, size, 0, node) || !EqualsNoCase(node.key, u"VS_VERSION_INFO"))
        return false;
    // Each part between backslashes descends one level. "\" or an empty path has no parts and
    // stays at the root, whose value is the fixed record.
    size_t pos = 0;
    while (pos < subBlock.size()) {
        while (pos < subBlock.size() && subBlock[pos] == u'\\')
            ++pos;
        if (pos >= subBlock.size())
            break;
        size_t end = subBlock.find(u'\\', pos);
        if (end == std::u16string_view::npos)
            end = subBlock.size();
        Node child;
        if (!FindChild(block, node, subBlock.substr(pos, end - pos), child))
            return false;
        node = child;
        pos = end;
    }
    // A node that just groups children, such as "StringFileInfo", has no value and answers false.
    if (node.valueBytes == 0)
        return false;
    value.assign(block + node.valueStart, block + node.valueStart + node.valueBytes);
    return true;
}

bool VerQueryFixedFileInfo(const std::vector<uint8_t>& block, uint64_t& fileVersion, uint64_t& productVersion) {
    std::vector<uint8_t> value;
    // The size is checked before the signature, since the reads below reach up to byte 23 of the
    // record.
    if (!VerQueryValue(block.data(), block.size(), u"\\", value) || value.size() < kFixedFileInfoSize ||
        Get32(value.data()) != kFixedFileInfoSignature)
        return false;
    fileVersion = (static_cast<uint64_t>(Get32(value.data() + 8)) << 32) | Get32(value.data() + 12);
    productVersion = (static_cast<uint64_t>(Get32(value.data() + 16)) << 32) | Get32(value.data() + 20);
    return true;
}

bool VerQueryTranslations(const std::vector<uint8_t>& block, std::vector<uint32_t>& translations) {
    translations.clear();
    std::vector<uint8_t> value;
    if (!VerQueryValue(block.data(), block.size(), u"\\VarFileInfo\\Translation", value) || value.size() < 4)
        return false;
    for (size_t i = 0; i + 4 <= value.size(); i += 4)
        translations.push_back(Get32(value.data() + i));
    return true;
}

bool VerQueryString(const std::vector<uint8_t>& block, std::u16string_view subBlock, std::u16string& text) {
    text.clear();
    std::vector<uint8_t> value;
    if (!VerQueryValue(block.data(), block.size(), subBlock, value))
        return false;
    text = RegDecodeString(value.data(), value.size());
    return true;
}

void RegisterFileVersion(const std::string& linuxPath, const FileVersionRecord& record) {
    char resolved[PATH_MAX];
    // A file that doesn't exist yet can't be resolved, so its path is used as given. Lookups use
    // the resolved path, so such a path must already be in that form to be found later.
    const std::string key = realpath(linuxPath.c_str(), resolved) ? std::string(resolved) : linuxPath;
    std::lock_guard<std::mutex> lock(g_lock);
    Registered()[key] = EncodeVersionBlock(record);
}

void UnregisterFileVersion(const std::string& linuxPath) {
    char resolved[PATH_MAX];
    const std::string key = realpath(linuxPath.c_str(), resolved) ? std::string(resolved) : linuxPath;
    std::lock_guard<std::mutex> lock(g_lock);
    Registered().erase(key);
}

uint32_t GetFileVersionInfoOfLinuxPath(const std::string& linuxPath, std::vector<uint8_t>& block) {
    block.clear();
    // The file must exist even when a block is registered for its path; otherwise the answer is
    // "not found".
    struct stat st {};
    if (stat(linuxPath.c_str(), &st) != 0)
        return ERROR_FILE_NOT_FOUND;
    char resolved[PATH_MAX];
    if (!realpath(linuxPath.c_str(), resolved))
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Registered().find(resolved);
    if (found == Registered().end())
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    // Copied while the lock is held, so a later registration can't change the caller's block.
    block = found->second;
    return ERROR_SUCCESS;
}

uint32_t GetFileVersionInfo(std::u16string_view path, std::vector<uint8_t>& block) {
    block.clear();
    std::string linuxPath;
    if (const uint32_t e = MapPathForFiles(path, linuxPath); e != ERROR_SUCCESS)
        return e == ERROR_INVALID_NAME ? e : ERROR_PATH_NOT_FOUND;
    return GetFileVersionInfoOfLinuxPath(linuxPath, block);
}

}  // namespace plat
