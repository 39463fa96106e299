#pragma once
// KovraUtilities: text formatting, Base64, registry-key names of printers and
// ports, file-name helpers and small parsers shared by every library.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

class ByteBuffer;

namespace plat {
enum class HKEY : uintptr_t;
}

class KovraUtilities {
public:
    // ------------------------------------------------------------ formatting
    // printf-style formatting with the platform's semantics (KFormat.h).
    // Throws KFormatError for a malformed format or mismatched arguments.
    template <class... A>
    static CKString formatString(const char16_t* format, const A&... args) {
        const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
        return FormatStringArgs(format, list, sizeof...(A));
    }
    template <class... A>
    static CKString formatString(const char* format, const A&... args) {
        const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
        return FormatStringArgs(format, list, sizeof...(A));
    }
    static CKString FormatStringArgs(const char16_t* format, const KFormatArg* args, size_t count);
    static CKString FormatStringArgs(const char* format, const KFormatArg* args, size_t count);

    // Formatting that never fails: a format that cannot be applied to its
    // arguments, or that yields an empty text although arguments were given,
    // gives EmptyMessageText(). An empty (or null) format without arguments
    // gives the empty string.
    template <class... A>
    static CKString SafeFormatString(const char16_t* format, const A&... args) noexcept {
        const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
        return SafeFormatStringArgs(format, list, sizeof...(A));
    }
    template <class... A>
    static CKString SafeFormatString(const char* format, const A&... args) noexcept {
        const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
        return SafeFormatStringArgs(format, list, sizeof...(A));
    }
    static CKString SafeFormatStringArgs(const char16_t* format, const KFormatArg* args, size_t count) noexcept;
    static CKString SafeFormatStringArgs(const char* format, const KFormatArg* args, size_t count) noexcept;
    // The fixed text that replaces a message that cannot be formatted.
    static const CKString& EmptyMessageText() noexcept;

    // ------------------------------------------------------------ Base64
    enum : uint32_t {
        BASE64_FLAG_NONE = 0,     // '=' padding, CR LF after every 76 characters
        BASE64_FLAG_NOPAD = 1,    // no '=' padding
        BASE64_FLAG_NOCRLF = 2,   // one line
    };
    static constexpr int kBase64LineLength = 76;

    // Encodes count bytes into out, which holds *inOutLength characters (no
    // terminator is written). On success *inOutLength is the number written;
    // when the buffer is too small the answer is false and *inOutLength the
    // number needed.
    static bool Base64Encode(const uint8_t* bytes, int count, char16_t* out, int* inOutLength,
                             uint32_t flags = BASE64_FLAG_NONE);
    // Characters the encoder needs; ExceptionInvalidArgument for a negative
    // count or one whose encoding does not fit in an int.
    static int Base64EncodeGetRequiredLength(int count, uint32_t flags = BASE64_FLAG_NONE);
    // Decodes length characters (white space skipped, padding optional) into
    // out, which holds *inOutLength bytes. false for text that is no Base64
    // (*inOutLength 0) or a buffer too small (*inOutLength the bytes needed).
    static bool Base64Decode(const char16_t* text, int length, uint8_t* out, int* inOutLength);
    static int Base64DecodeGetRequiredLength(int length) noexcept;

    // ------------------------------------------------------------ parsing
    enum NegativeNumbersEnum { eNegativeNotAllowed = 0, eNegativeAllowed = 2 };
    // Reads an optional '+' (or '-' with eNegativeAllowed) and the longest
    // run of decimal digits at text, advancing text and lowering remaining
    // past them. false, with text and remaining untouched, when no digit
    // follows, nothing is left, or the number does not fit in 32 bits.
    static bool WalkBufferToParseWholeDecimalNumber(const char16_t*& text, int& remaining,
                                                    NegativeNumbersEnum negative, int32_t& value);

    // Splits text at separator into out (cleared first); trimWhiteSpace trims
    // every piece, skipEmptyPieces drops the pieces left empty.
    static void parseCharacterSeparatedStrings(std::vector<CKString>& out, const CKString& text, char16_t separator,
                                               bool trimWhiteSpace, bool skipEmptyPieces);

    // Appends bytes to out with every occurrence of pattern (Windows-1252
    // text) replaced by replacement; answers the number of replacements.
    static int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(const uint8_t* bytes, size_t length,
                                                                      const char* pattern, const char* replacement,
                                                                      ByteBuffer& out);

    // ------------------------------------------------------------ registry keys
    // A printer name as one registry key name: the part from the first ','
    // on is dropped and the characters a key name cannot hold are replaced.
    // A hidden printer with a valid handle is keyed by the UNC name of its
    // directory-service data instead: the part before its first '.' and the
    // part from its last '\' on.
    static CKString ConvertPrinterNameToRegistryKey(const CKString& printerName, void* printerHandle = nullptr);
    // Whether the name's last component is a GUID
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (a queue the system hides).
    static bool IsHiddenGuidPrinterName(const CKString& printerName) noexcept;
    // "PrinterPorts", then for a port "\" and the port up to its first ','
    // with '\' turned into '/'.
    static CKString ConvertPortNameToRegistryKey(const CKString& portName);
    static CKString CombinePrinterNameAndPortIntoRegistryKey(const CKString& printerName, const CKString& portName,
                                                             void* printerHandle = nullptr);

    // ------------------------------------------------------------ process
    // The hive of the settings this process keeps: HKEY_LOCAL_MACHINE inside
    // the spooler (or its isolation host), HKEY_CURRENT_USER elsewhere.
    static plat::HKEY GetRegistryHiveByContext();
    // True when the process may have no interactive user (the spooler, the
    // filter pipeline, a service without terminal or display): callers then
    // show no prompt or message box.
    static bool MayBeANonInteractiveProcess() noexcept;

    // ------------------------------------------------------------ files
    // "a.b.c.d" of the four 16-bit parts, most significant first.
    static CKString GetDisplayableFileVersion(uint64_t version);
    // The part after the last '\' or '/' (the whole text without one).
    static CKString getFileNameFromFullPath(const CKString& path);
    // The folder of a path with its trailing separator (empty without one).
    static CKString getPathFromFileName(const CKString& path);
    // The name before the last '.' of its final component.
    static CKString GetNameWithoutExtension(const CKString& name);
    static CKString GetNameWithoutExtensionOrSpaces(const CKString& name);
    // The full file name of the module holding address (null: the process's
    // executable); empty on failure. getModulePath: its folder with the
    // trailing separator.
    static CKString getModuleName(const void* address = nullptr);
    static CKString getModulePath(const void* address = nullptr);

    // The system's text for a Windows error code; removeLineBreak drops the
    // trailing CR LF the system's texts end with.
    static CKString FormatLastErrorDisplayString(uint32_t errorCode, bool removeLineBreak);
};
