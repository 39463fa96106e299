#pragma once
// Version information of files: the platform's version-information block
// (VS_VERSIONINFO) and its queries.
//
// Linux files carry no version resource. A file has a version block when one
// was registered for it (RegisterFileVersion: our own libraries register
// theirs when they are loaded); every other file answers
// ERROR_RESOURCE_TYPE_NOT_FOUND, as a file without a version resource does.
// Registrations are by the file's resolved Linux path; the file need not
// exist when it is registered.
//
// Block layout (written field by field, little-endian, 32-bit aligned): each
// node is length, value length, type (0 binary, 1 text), a UTF-16 key with
// its terminator, padding, the value, padding and the child nodes. The root
// "VS_VERSION_INFO" holds the 52-byte fixed record (VS_FIXEDFILEINFO,
// signature 0xFEEF04BD); its children are "StringFileInfo" with one table a
// translation ("040904B0": language and code page in hexadecimal) holding
// the named texts, and "VarFileInfo" with "Translation", an array of 32-bit
// values (language in the low 16 bits, code page in the high 16 bits).
// Queries read a block as untrusted data: a length that doesn't fit answers
// "not found".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

inline constexpr uint32_t ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr uint32_t ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr size_t kFixedFileInfoSize = 52;

struct VersionStringTable {
    uint16_t language = 0x0409;
    uint16_t codePage = 1200;
    std::vector<std::pair<std::u16string, std::u16string>> strings;  // name, text
};

struct FileVersionRecord {
    uint64_t fileVersion = 0;     // four 16-bit parts, most significant first
    uint64_t productVersion = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOs = 0x00040004;  // VOS_NT_WINDOWS32
    uint32_t fileType = 2;         // VFT_DLL
    std::vector<VersionStringTable> stringTables;
    std::vector<std::pair<uint16_t, uint16_t>> translations;  // language, code page
};

std::vector<uint8_t> EncodeVersionBlock(const FileVersionRecord& record);

// VerQueryValue: "\" the fixed record, "\VarFileInfo\Translation" the
// translation array, "\StringFileInfo\<table>\<name>" a text (UTF-16 bytes
// with the terminator). Keys compare without regard to case.
bool VerQueryValue(const uint8_t* block, size_t size, std::u16string_view subBlock, std::vector<uint8_t>& value);
// Convenience forms of the above.
bool VerQueryFixedFileInfo(const std::vector<uint8_t>& block, uint64_t& fileVersion, uint64_t& productVersion);
bool VerQueryTranslations(const std::vector<uint8_t>& block, std::vector<uint32_t>& translations);
bool VerQueryString(const std::vector<uint8_t>& block, std::u16string_view subBlock, std::u16string& text);

void RegisterFileVersion(const std::string& linuxPath, const FileVersionRecord& record);
void UnregisterFileVersion(const std::string& linuxPath);

// GetFileVersionInfoSize + GetFileVersionInfo of a Windows-form path.
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a missing file,
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version block.
uint32_t GetFileVersionInfo(std::u16string_view path, std::vector<uint8_t>& block);
// The same for a Linux path.
uint32_t GetFileVersionInfoOfLinuxPath(const std::string& linuxPath, std::vector<uint8_t>& block);

}  // namespace plat
