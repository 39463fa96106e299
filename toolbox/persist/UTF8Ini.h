#pragma once
// UTF8Ini: the platform's private-profile (INI file) functions over files in
// UTF-8.
//
// File. UTF-8, with or without a byte-order mark (kept as found); a file
// with a UTF-16LE byte-order mark is read and rewritten as UTF-16LE; a file
// that is not valid UTF-8 is read as the ANSI code page (Windows-1252) and
// rewritten in UTF-8. Lines end in CR-LF (a file that uses bare LF keeps
// them). New files are UTF-8 without a byte-order mark. Paths are taken as
// SimpleFile takes them (Windows or Linux form).
//
// Syntax. "[section]" lines open sections; "key=value" lines hold entries;
// lines that begin with ';' are comments. Section and key names are
// compared without regard to case and trimmed of spaces and tabs; values are
// trimmed, and a value enclosed in matching quotes (" or ') is read without
// them. Lines before the first section, comments and unknown lines are kept
// when the file is rewritten.
//
// Writing. Every write reads the file, changes it and replaces it
// atomically (SimpleFile::WriteTheFile), so the file is never left half
// written; the writes of one process are serialised. Writes answer false
// instead of throwing: a file that cannot be read or replaced, or names or
// values that would break the file's syntax (a line break in any of them, a
// ']' in a section name, a '=' in a key or a key that begins with ';' or
// '[') are refused.
//
// Structures. WritePrivateProfileStructW stores a byte block as two upper
// case hex digits a byte followed by a one-byte checksum (the sum of the
// bytes modulo 256), as the platform does; GetPrivateProfileStructW accepts
// a value only when it holds exactly the requested size and its checksum
// matches.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class UTF8Ini {
public:
    // The value as a decimal number (leading spaces, a sign, then digits;
    // reading stops at the first other character, no digits give 0). A
    // missing file, section or key, or an empty value, gives the default.
    static int32_t GetPrivateProfileIntW(const CKString& section, const CKString& key, int32_t defaultValue,
                                         const CKString& file);

    // A value read as GetPrivateProfileIntW reads it; the default for an
    // empty value.
    static int32_t ParseProfileInt(std::u16string_view value, int32_t defaultValue) noexcept;

    // The value, or the default when the file, section or key is missing.
    static CKString GetPrivateProfileStringW(const CKString& section, const CKString& key,
                                             const CKString& defaultValue, const CKString& file);

    // The "key=value" lines of a section (comments left out), in file order;
    // false when the file or section is missing.
    static bool GetPrivateProfileSectionW(const CKString& section, std::vector<CKString>& lines, const CKString& file);

    // Every section of the file in file order, each with its entries in file
    // order (keys trimmed, values as GetPrivateProfileStringW gives them);
    // a section or key repeated in the file appears again (lookups take the
    // first). False when the file is missing or cannot be read.
    struct Section {
        CKString name;
        std::vector<std::pair<CKString, CKString>> entries;
    };
    static bool ReadAllSections(const CKString& file, std::vector<Section>& sections);

    // Writes the value of a key, creating the file, section and key as
    // needed. A null value removes the key; a null key removes the whole
    // section.
    static bool WritePrivateProfileStringW(const CKString& section, const char16_t* key, const char16_t* value,
                                           const CKString& file);

    // Writes the value as decimal text.
    static bool WritePrivateProfileInt(const CKString& section, const CKString& key, int32_t value,
                                       const CKString& file);

    // Byte blocks in the structure form (see above). A null data pointer
    // removes the key.
    static bool WritePrivateProfileStructW(const CKString& section, const CKString& key, const void* data,
                                           uint32_t size, const CKString& file);
    static bool WritePrivateProfileStructW(const CKString& section, const CKString& key, const ByteBuffer& data,
                                           const CKString& file);
    // Fills size bytes of data; false (data untouched) when the key is
    // missing or its value is not a valid structure of that size.
    static bool GetPrivateProfileStructW(const CKString& section, const CKString& key, void* data, uint32_t size,
                                         const CKString& file);
    static bool GetPrivateProfileStructW(const CKString& section, const CKString& key, ByteBuffer& data,
                                         uint32_t size, const CKString& file);
};
