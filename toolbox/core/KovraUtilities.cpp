#include "toolbox/core/KovraUtilities.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KBase64.h"
#include "toolbox/core/KCharCase.h"
#include "toolbox/core/KovraException.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"

// ---------------------------------------------------------------- formatting

CKString KovraUtilities::FormatStringArgs(const char16_t* format, const KFormatArg* args, size_t count) {
    CKString s;
    s.FormatArgs(format, args, count);
    return s;
}

CKString KovraUtilities::FormatStringArgs(const char* format, const KFormatArg* args, size_t count) {
    CKString s;
    s.FormatArgs(format, args, count);
    return s;
}

const CKString& KovraUtilities::EmptyMessageText() noexcept {
    static const CKString text(
        u"A message argument was supplied, but the resulting string is empty. "
        u"The message format could not be applied to its arguments.");
    return text;
}

namespace {

template <class Ch>
CKString SafeFormat(const Ch* format, const KFormatArg* args, size_t count) noexcept {
    if ((!format || !*format) && count == 0) return CKString();
    try {
        CKString s;
        s.FormatArgs(format, args, count);
        if (s.IsEmpty() && count != 0) return KovraUtilities::EmptyMessageText();
        return s;
    } catch (...) {
        return KovraUtilities::EmptyMessageText();
    }
}

}  // namespace

CKString KovraUtilities::SafeFormatStringArgs(const char16_t* format, const KFormatArg* args, size_t count) noexcept {
    return SafeFormat(format, args, count);
}

CKString KovraUtilities::SafeFormatStringArgs(const char* format, const KFormatArg* args, size_t count) noexcept {
    return SafeFormat(format, args, count);
}

// ---------------------------------------------------------------- Base64

namespace {

bool Base64Length(size_t count, uint32_t flags, size_t& length) noexcept {
    return KBase64::EncodedLength(count, !(flags & KovraUtilities::BASE64_FLAG_NOPAD),
                                  (flags & KovraUtilities::BASE64_FLAG_NOCRLF) ? 0 : KovraUtilities::kBase64LineLength,
                                  length);
}

}  // namespace

int KovraUtilities::Base64EncodeGetRequiredLength(int count, uint32_t flags) {
    if (count < 0) KOVRA_THROW(ExceptionInvalidArgument, "Negative byte count %d", count);
    size_t length = 0;
    if (count > INT_MAX / 4 || !Base64Length(size_t(count), flags, length) || length > size_t(INT_MAX))
        KOVRA_THROW(ExceptionInvalidArgument, "Byte count %d is too large to encode", count);
    return int(length);
}

bool KovraUtilities::Base64Encode(const uint8_t* bytes, int count, char16_t* out, int* inOutLength, uint32_t flags) {
    if (!inOutLength || count < 0 || (!bytes && count > 0)) return false;
    int needed = Base64EncodeGetRequiredLength(count, flags);
    if (!out || *inOutLength < needed) {
        *inOutLength = needed;
        return false;
    }
    size_t written = KBase64::EncodeTo(bytes, size_t(count), !(flags & BASE64_FLAG_NOPAD),
                                       (flags & BASE64_FLAG_NOCRLF) ? 0 : size_t(kBase64LineLength), out);
    *inOutLength = int(written);
    return true;
}

int KovraUtilities::Base64DecodeGetRequiredLength(int length) noexcept {
    if (length <= 0) return 0;
    return int((int64_t(length) * 3 + 3) / 4);
}

bool KovraUtilities::Base64Decode(const char16_t* text, int length, uint8_t* out, int* inOutLength) {
    if (!inOutLength) return false;
    if (length < 0 || (!text && length > 0)) {
        *inOutLength = 0;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!KBase64::Decode(text, size_t(length), bytes)) {
        *inOutLength = 0;
        return false;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        *inOutLength = 0;
        return false;
    }
    if (bytes.empty()) {
        *inOutLength = 0;
        return true;
    }
    if (!out || *inOutLength < 0 || size_t(*inOutLength) < bytes.size()) {
        *inOutLength = int(bytes.size());
        return false;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    *inOutLength = int(bytes.size());
    return true;
}

// ---------------------------------------------------------------- parsing

namespace {
bool IsDecimalDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
}  // namespace

bool KovraUtilities::WalkBufferToParseWholeDecimalNumber(const char16_t*& text, int& remaining,
                                                         NegativeNumbersEnum negative, int32_t& value) {
    if (!text || remaining <= 0) return false;
    const char16_t* p = text;
    int left = remaining;
    bool minus = false;
    if (*p == u'+' || (*p == u'-' && negative == eNegativeAllowed)) {
        minus = *p == u'-';
        ++p;
        --left;
    }
    if (left <= 0 || !IsDecimalDigit(*p)) return false;
    // Accumulate the magnitude; the most negative value is one larger.
    const int64_t limit = minus ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t v = 0;
    while (left > 0 && IsDecimalDigit(*p)) {
        v = v * 10 + (*p - u'0');
        if (v > limit) return false;
        ++p;
        --left;
    }
    value = int32_t(minus ? -v : v);
    text = p;
    remaining = left;
    return true;
}

void KovraUtilities::parseCharacterSeparatedStrings(std::vector<CKString>& out, const CKString& text,
                                                    char16_t separator, bool trimWhiteSpace, bool skipEmptyPieces) {
    out.clear();
    for (CKString& piece : text.Tokenize(separator)) {
        if (trimWhiteSpace) piece.Trim();
        if (skipEmptyPieces && piece.IsEmpty()) continue;
        out.push_back(std::move(piece));
    }
}

int KovraUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(const uint8_t* bytes, size_t length,
                                                                           const char* pattern,
                                                                           const char* replacement, ByteBuffer& out) {
    if (!bytes || length == 0) return 0;
    const size_t patternLength = pattern ? std::strlen(pattern) : 0;
    if (patternLength == 0 || patternLength > length) {
        out.appendLpbyte(bytes, length);
        return 0;
    }
    const size_t replacementLength = replacement ? std::strlen(replacement) : 0;
    const auto* pat = reinterpret_cast<const uint8_t*>(pattern);
    const auto* rep = reinterpret_cast<const uint8_t*>(replacement);
    std::vector<uint8_t>& dest = out.bytes();
    int count = 0;
    const uint8_t* const end = bytes + length;
    const uint8_t* at = bytes;
    const uint8_t* copied = bytes;
    // Candidates are found by their first byte (memchr), then compared whole.
    while (static_cast<size_t>(end - at) >= patternLength) {
        const auto* hit =
            static_cast<const uint8_t*>(std::memchr(at, pat[0], static_cast<size_t>(end - at) - patternLength + 1));
        if (!hit) break;
        if (std::memcmp(hit, pat, patternLength) != 0) {
            at = hit + 1;
            continue;
        }
        dest.insert(dest.end(), copied, hit);
        if (replacementLength) dest.insert(dest.end(), rep, rep + replacementLength);
        at = hit + patternLength;
        copied = at;
        ++count;
    }
    dest.insert(dest.end(), copied, end);
    return count;
}

// ---------------------------------------------------------------- registry keys

bool KovraUtilities::IsHiddenGuidPrinterName(const CKString& printerName) noexcept {
    std::u16string_view name = printerName.View();
    const size_t slash = name.rfind(u'\\');
    if (slash != std::u16string_view::npos) name = name.substr(slash + 1);
    // Only the braced form: ParseGuid also takes the bare 36 characters.
    GUID guid;
    return name.size() == 38 && plat::ParseGuid(name, guid);
}

CKString KovraUtilities::ConvertPrinterNameToRegistryKey(const CKString& printerName, void* printerHandle) {
    // A hidden printer that the system names by a GUID is keyed by the UNC
    // name of its directory-service data ("DsSpooler", "UNCName"): the part
    // before its first '.' and the part from its last '\' on.
    CKString name = printerName;
    if (printerHandle && !plat::IsNullOrInvalidPrinterHandle(printerHandle) &&
        IsHiddenGuidPrinterName(printerName)) {
        uint32_t type = plat::REG_NONE;
        std::vector<uint8_t> data;
        if (plat::GetPrinterDataEx(printerHandle, plat::kDsSpoolerKey, u"UNCName", &type, &data) ==
                plat::ERROR_SUCCESS &&
            type == plat::REG_SZ) {
            const std::u16string unc = plat::RegDecodeString(data.data(), data.size());
            const size_t dot = unc.find(u'.');
            const size_t slash = unc.rfind(u'\\');
            if (!unc.empty() && dot != std::u16string::npos && slash != std::u16string::npos && slash > dot)
                name = CKString(std::u16string_view(unc.substr(0, dot) + unc.substr(slash)));
            else if (!unc.empty())
                name = CKString(std::u16string_view(unc));
        }
    }

    int comma = name.Find(u',');
    if (comma >= 0) name = name.Left(comma);

    std::u16string out;
    out.reserve(size_t(name.GetLength()) + 8);
    for (char16_t c : name.View()) {
        switch (c) {
            case u'\\': out.push_back(u'`'); break;
            case u'/': out.push_back(u','); break;
            case u':': out.append(u"&CN&"); break;
            case u'*': out.append(u"&AS&"); break;
            case u'?': out.append(u"&QM&"); break;
            case u'"': out.append(u"&DQ&"); break;
            case u'<': out.append(u"&LT&"); break;
            case u'>': out.append(u"&GT&"); break;
            case u'|': out.append(u"&PI&"); break;
            default: out.push_back(c); break;
        }
    }
    if (!out.empty()) {
        if (out.back() == u' ') {
            out.pop_back();
            out.append(u"&SP&");
        } else if (out.back() == u'.') {
            out.pop_back();
            out.append(u"&DT&");
        }
    }
    return CKString(std::u16string_view(out));
}

CKString KovraUtilities::ConvertPortNameToRegistryKey(const CKString& portName) {
    CKString key(u"PrinterPorts");
    if (portName.IsEmpty()) return key;
    CKString port = portName;
    int comma = port.Find(u',');
    if (comma >= 0) port = port.Left(comma);
    port.Replace(u'\\', u'/');
    key += u'\\';
    key += port;
    return key;
}

CKString KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(const CKString& printerName,
                                                                  const CKString& portName, void* printerHandle) {
    if (printerName.IsEmpty() && portName.IsEmpty()) return CKString();
    CKString nameKey = ConvertPrinterNameToRegistryKey(printerName, printerHandle);
    CKString portKey = ConvertPortNameToRegistryKey(portName);
    if (nameKey.IsEmpty()) return portKey;
    nameKey += u'\\';
    nameKey += portKey;
    return nameKey;
}

// ---------------------------------------------------------------- process

namespace {

plat::PrintExecutionContext ProcessRole() noexcept {
    plat::PrintExecutionData data;
    plat::GetPrintExecutionData(data);
    return data.context;
}

bool IsSpoolerRole(plat::PrintExecutionContext role) noexcept {
    return role == plat::PrintExecutionContext::SpoolerService ||
           role == plat::PrintExecutionContext::SpoolerIsolationHost;
}

}  // namespace

plat::HKEY KovraUtilities::GetRegistryHiveByContext() {
    return IsSpoolerRole(ProcessRole()) ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER;
}

bool KovraUtilities::MayBeANonInteractiveProcess() noexcept {
    const plat::PrintExecutionContext role = ProcessRole();
    if (IsSpoolerRole(role) || role == plat::PrintExecutionContext::FilterPipeline) return true;
    return !KovraException::IsDisplayAllowed();
}

// ---------------------------------------------------------------- files

CKString KovraUtilities::GetDisplayableFileVersion(uint64_t version) {
    return formatString(u"%ld.%ld.%ld.%ld", uint32_t(version >> 48), uint32_t((version >> 32) & 0xFFFF),
                        uint32_t((version >> 16) & 0xFFFF), uint32_t(version & 0xFFFF));
}

namespace {

int LastSeparator(const CKString& path) noexcept {
    return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
}

}  // namespace

CKString KovraUtilities::getFileNameFromFullPath(const CKString& path) {
    int at = LastSeparator(path);
    return at < 0 ? path : path.Mid(at + 1);
}

CKString KovraUtilities::getPathFromFileName(const CKString& path) {
    int at = LastSeparator(path);
    return at < 0 ? CKString() : path.Left(at + 1);
}

CKString KovraUtilities::GetNameWithoutExtension(const CKString& name) {
    int dot = name.ReverseFind(u'.');
    // A '.' in a folder name is no extension.
    if (dot < 0 || dot < LastSeparator(name)) return name;
    return name.Left(dot);
}

CKString KovraUtilities::GetNameWithoutExtensionOrSpaces(const CKString& name) {
    CKString s = GetNameWithoutExtension(name);
    s.Remove(u' ');
    return s;
}

CKString KovraUtilities::getModuleName(const void* address) {
    if (!address) {
        std::string buffer(4096, '\0');
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0 || size_t(n) >= buffer.size()) return CKString();
        buffer.resize(size_t(n));
        return CKString::FromUtf8(buffer);
    }
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return CKString();
    std::string file = info.dli_fname;
    if (file[0] != '/') {
        // The main program is reported by the name it was started with.
        char resolved[PATH_MAX];
        if (::realpath(file.c_str(), resolved)) file = resolved;
    }
    return CKString::FromUtf8(file);
}

CKString KovraUtilities::getModulePath(const void* address) { return getPathFromFileName(getModuleName(address)); }

CKString KovraUtilities::FormatLastErrorDisplayString(uint32_t errorCode, bool removeLineBreak) {
    static const struct {
        uint32_t code;
        const char16_t* text;
    } kTexts[] = {
        {0, u"The operation completed successfully."},
        {1, u"Incorrect function."},
        {2, u"The system cannot find the file specified."},
        {3, u"The system cannot find the path specified."},
        {5, u"Access is denied."},
        {6, u"The handle is invalid."},
        {8, u"Not enough memory resources are available to process this command."},
        {14, u"Not enough memory resources are available to complete this operation."},
        {32, u"The process cannot access the file because it is being used by another process."},
        {50, u"The request is not supported."},
        {80, u"The file exists."},
        {87, u"The parameter is incorrect."},
        {112, u"There is not enough space on the disk."},
        {122, u"The data area passed to a system call is too small."},
        {183, u"Cannot create a file when that file already exists."},
        {234, u"More data is available."},
        {259, u"No more data is available."},
        {170, u"The requested resource is in use."},
        {206, u"The filename or extension is too long."},
        {1009, u"The configuration registry database is corrupt."},
        {1011, u"The configuration registry key could not be opened."},
        {1015, u"The registry is corrupted. The structure of one of the files containing registry data is "
               u"corrupted, or the system's memory image of the file is corrupted, or the file could not be "
               u"recovered because the alternate copy or log was absent or corrupted."},
        {1016, u"An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, "
               u"or write out, or flush, one of the files that contain the system's image of the registry."},
        {1168, u"Element not found."},
        {1223, u"The operation was canceled by the user."},
        {1722, u"The RPC server is unavailable."},
        {1796, u"The specified port is unknown."},
        {1797, u"The printer driver is unknown."},
        {1801, u"The printer name is invalid."},
        {1802, u"The printer already exists."},
        {1804, u"The specified datatype is invalid."},
        {1805, u"The environment specified is invalid."},
        {1905, u"The printer has been deleted."},
        {2, nullptr},
    };
    CKString text;
    for (const auto& entry : kTexts) {
        if (!entry.text) break;
        if (entry.code == errorCode) {
            text = entry.text;
            break;
        }
    }
    if (text.IsEmpty()) text.Format(u"Unknown error 0x%08X.", errorCode);
    if (!removeLineBreak) text += u"\r\n";
    return text;
}
