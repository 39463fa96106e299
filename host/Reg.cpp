/*
 * Reads and changes registry keys and values from the command line. RunRegCommand parses the key
 * into a KeyName and the optional value name and data, then either hands over to Query or makes
 * the change itself. EncodeData turns the text of -d into a value's bytes, and DataText turns
 * stored bytes back into text; both rely on the same type table. Arguments are checked and encoded
 * before the registry is touched, and changes to machine keys run under the system's identity when
 * the caller is the spooler's administrator. Registry errors end in Fail, which prints the reason
 * and gives exit code 1.
 */
#include "host/Reg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Queues.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

namespace host {

namespace {

void PrintRegUsage(FILE* to) {
    std::fputs(
        "usage: host reg query KEY [VALUE]\n"
        "       host reg add KEY [VALUE] [-t TYPE] [-d DATA]\n"
        "       host reg delete KEY [VALUE]\n"
        "\n"
        "Reads and changes the registry of the stand-in print system. KEY starts\n"
        "with its hive: HKLM (HKEY_LOCAL_MACHINE), HKCU (HKEY_CURRENT_USER) or HKU\n"
        "(HKEY_USERS), e.g. \"HKLM\\Software\\Kovra\\utility\\discovery\". VALUE \"\" is the\n"
        "key's default value.\n"
        "\n"
        "  query   the key's values and subkeys, or the one VALUE\n"
        "  add     makes the key (and those above it); with VALUE, sets it\n"
        "  delete  deletes VALUE, or without it the key and everything below it\n"
        "  -t TYPE REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ (DATA's strings\n"
        "          separated by \"\\0\"), REG_DWORD, REG_QWORD (decimal or 0x...), REG_BINARY\n"
        "          (hexadecimal digits)\n"
        "  -d DATA the value's data (default: empty)\n"
        "\n"
        "Machine keys (HKLM, HKU) are changed by the administrator only: uid 0 or\n"
        "the owner of the store.\n"
        "\n"
        "Exit codes: 0 done, 1 no such key or value, or refused, 2 bad command line.\n",
        to);
}

// Filled by ParseKeyName. An empty path stands for the hive itself, which can be queried but not
// deleted.
struct KeyName {
    plat::HKEY hive = plat::kNullKey;
    std::string hiveName;  // in full
    std::u16string path;   // below the hive
};

// Splits at the first backslash: "HKLM\Software\Kovra" gives the hive "HKLM" and the path
// "Software\Kovra". Without a backslash the whole text is the hive and the path is empty. Short
// and long hive names are accepted in any case; for an unknown hive the answer is false and `out`
// is left as it was.
bool ParseKeyName(const std::string& text, KeyName& out) {
    const size_t slash = text.find('\\');
    const std::string hive = text.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    const struct {
        const char* shortName;
        const char* longName;
        plat::HKEY key;
    } hives[] = {{"HKLM", "HKEY_LOCAL_MACHINE", plat::HKEY_LOCAL_MACHINE},
                 {"HKCU", "HKEY_CURRENT_USER", plat::HKEY_CURRENT_USER},
                 {"HKU", "HKEY_USERS", plat::HKEY_USERS}};
    for (const auto& h : hives) {
        const std::u16string given = plat::Utf8ToUtf16(hive);
        if (plat::EqualsNoCase(given, plat::Utf8ToUtf16(h.shortName)) ||
            plat::EqualsNoCase(given, plat::Utf8ToUtf16(h.longName))) {
            out.hive = h.key;
            out.hiveName = h.longName;
            out.path = plat::Utf8ToUtf16(rest);
            return true;
        }
    }
    return false;
}

// Uses the hive's long name whichever form was typed, so "hklm\Software" is shown as
// "HKEY_LOCAL_MACHINE\Software".
std::string FullName(const KeyName& key) {
    return key.path.empty() ? key.hiveName : key.hiveName + "\\" + plat::Utf16ToUtf8(key.path);
}

// Read in both directions: TypeName looks up the name for a number, and RunRegCommand the number
// for a name. REG_NONE is here for display only, as -t skips that row.
const struct {
    const char* name;
    uint32_t type;
} kTypes[] = {{"REG_SZ", plat::REG_SZ},       {"REG_EXPAND_SZ", plat::REG_EXPAND_SZ},
              {"REG_MULTI_SZ", plat::REG_MULTI_SZ}, {"REG_DWORD", plat::REG_DWORD},
              {"REG_QWORD", plat::REG_QWORD}, {"REG_BINARY", plat::REG_BINARY},
              {"REG_NONE", plat::REG_NONE}};

std::string TypeName(uint32_t type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    // A type outside the table still gets a readable name: 99 becomes "REG_99".
    return "REG_" + std::to_string(type);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        // The high half of the byte comes first, so 0x3F gives "3F". EncodeData reads digit pairs
        // in the same order.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

// The data as the platform's tool shows it.
std::string DataText(uint32_t type, const std::vector<uint8_t>& data) {
    char number[32];
    switch (type) {
    case plat::REG_SZ:
    case plat::REG_EXPAND_SZ: return plat::Utf16ToUtf8(plat::RegDecodeString(data.data(), data.size()));
    case plat::REG_MULTI_SZ: {
        std::string out;
        // The strings are joined by a backslash and a zero, two visible characters, which is also
        // the separator EncodeData splits at: "a" and "b" are shown as a\0b.
        for (const std::u16string& s : plat::RegDecodeMultiString(data.data(), data.size()))
            out += (out.empty() ? "" : "\\0") + plat::Utf16ToUtf8(s);
        return out;
    }
    case plat::REG_DWORD: {
        uint32_t v = 0;
        // Data that the decoder refuses as a number leaves the switch and is shown as hexadecimal
        // bytes instead; the QWORD case does the same.
        if (!plat::RegDecodeDword(data.data(), data.size(), v)) break;
        std::snprintf(number, sizeof number, "0x%x", v);
        return number;
    }
    case plat::REG_QWORD: {
        uint64_t v = 0;
        if (!plat::RegDecodeQword(data.data(), data.size(), v)) break;
        std::snprintf(number, sizeof number, "0x%llx", static_cast<unsigned long long>(v));
        return number;
    }
    default: break;
    }
    return Hex(data);
}

// The data of -d for the type; nullopt (with the reason) when it does not fit.
std::optional<std::vector<uint8_t>> EncodeData(uint32_t type, const std::string& text, std::string& why) {
    switch (type) {
    case plat::REG_SZ:
    case plat::REG_EXPAND_SZ: return plat::RegEncodeString(plat::Utf8ToUtf16(text));
    case plat::REG_MULTI_SZ: {
        std::vector<std::u16string> parts;
        size_t from = 0;
        // Looks for the two characters backslash and zero, since a command-line argument can't
        // contain a real NUL. For a\0b the separator is at 1, so "a" is stored, `from` becomes 3,
        // and the last round stores "b". Empty text gives a list of one empty string.
        for (;;) {
            const size_t sep = text.find("\\0", from);
            parts.push_back(plat::Utf8ToUtf16(text.substr(from, sep == std::string::npos ? std::string::npos : sep - from)));
            if (sep == std::string::npos) break;
            from = sep + 2;
        }
        return plat::RegEncodeMultiString(parts);
    }
    case plat::REG_DWORD:
    case plat::REG_QWORD: {
        // Missing or empty data counts as 0.
        const std::string digits = text.empty() ? "0" : text;
        // strtoull sets errno on overflow but doesn't clear it on success, so an old ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        char* end = nullptr;
        // Base 0 lets the prefix choose the base: "16" and "0x10" both give 16.
        const unsigned long long v = std::strtoull(digits.c_str(), &end, 0);
        const bool dword = type == plat::REG_DWORD;
        // strtoull accepts "-1" and wraps it to the largest value without an error, hence the look
        // at the first character. The last test keeps a DWORD within 32 bits: 4294967296 is
        // refused here but fits a QWORD.
        if (*end || errno == ERANGE || digits[0] == '-' || (dword && v > 0xFFFFFFFFull)) {
            why = "\"" + text + "\" is not a number for " + TypeName(type) + (dword ? " (0 to 4294967295)" : "");
            return std::nullopt;
        }
        return dword ? plat::RegEncodeDword(static_cast<uint32_t>(v)) : plat::RegEncodeQword(v);
    }
    case plat::REG_BINARY: {
        std::vector<uint8_t> bytes;
        // Each byte takes two digits, so "ABC" is refused before any conversion. Empty text passes
        // and gives a value of no bytes.
        if (text.size() % 2) {
            why = "\"" + text + "\" is not hexadecimal bytes (an even number of digits)";
            return std::nullopt;
        }
        for (size_t i = 0; i < text.size(); i += 2) {
            char* end = nullptr;
            const std::string pair = text.substr(i, 2);
            const unsigned long b = std::strtoul(pair.c_str(), &end, 16);
            // strtoul stops at a character that isn't a digit, which *end shows, but it also
            // accepts a leading sign or space: "+A" would pass as 0x0A without the second test.
            if (*end || pair.find_first_of("+- ") != std::string::npos) {
                why = "\"" + text + "\" is not hexadecimal bytes";
                return std::nullopt;
            }
            bytes.push_back(static_cast<uint8_t>(b));
        }
        return bytes;
    }
    default: break;
    }
    why = "unknown type";
    return std::nullopt;
}

// Owns one registry key and closes it at the end of the scope, so the early returns in Query and
// RunRegCommand need no cleanup. Use an object for one open call only: a second one through put()
// would overwrite the first key without closing it.
class OpenKey {
public:
    ~OpenKey() {
        if (m_key != plat::kNullKey) plat::RegCloseKey(m_key);
    }
    plat::HKEY* put() { return &m_key; }
    plat::HKEY get() const { return m_key; }

private:
    plat::HKEY m_key = plat::kNullKey;
};

// Returns 1 in every case, so callers can return its result directly. `machine` only adds the hint
// about the administrator to a refused access; Query passes false because it doesn't change
// anything.
int Fail(const std::string& what, const std::string& name, uint32_t rc, bool machine) {
    std::string text = ErrorText(rc);
    if (rc == plat::ERROR_ACCESS_DENIED && machine) text += " (machine settings are the administrator's)";
    std::fprintf(stderr, "host reg %s: %s: %s\n", what.c_str(), name.c_str(), text.c_str());
    return 1;
}

int Query(const KeyName& key, const std::optional<std::u16string>& value) {
    OpenKey k;
    const std::string name = FullName(key);
    if (const uint32_t rc = plat::RegOpenKeyEx(key.hive, key.path, 0, plat::KEY_READ, k.put()); rc != plat::ERROR_SUCCESS)
        return Fail("query", name, rc, false);
    std::vector<std::u16string> values;
    // A single named value is put in the same list that a full enumeration fills, so one loop
    // prints both cases.
    if (value) {
        values.push_back(*value);
    } else if (const uint32_t rc = plat::RegEnumValueNames(k.get(), values); rc != plat::ERROR_SUCCESS) {
        return Fail("query", name, rc, false);
    }
    std::printf("%s\n", name.c_str());
    for (const std::u16string& v : values) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (const uint32_t rc = plat::RegQueryValue(k.get(), v, &type, &data); rc != plat::ERROR_SUCCESS)
            return Fail("query", name + " \"" + plat::Utf16ToUtf8(v) + "\"", rc, false);
        // The default value has an empty name and is printed as "(Default)".
        std::printf("    %s    %s    %s\n", v.empty() ? "(Default)" : plat::Utf16ToUtf8(v).c_str(),
                    TypeName(type).c_str(), DataText(type, data).c_str());
    }
    // Subkeys are listed only when the whole key was asked for.
    if (!value) {
        std::vector<std::u16string> subkeys;
        if (const uint32_t rc = plat::RegEnumKeyNames(k.get(), subkeys); rc != plat::ERROR_SUCCESS)
            return Fail("query", name, rc, false);
        if (!subkeys.empty()) std::printf("\n");
        for (const std::u16string& s : subkeys) std::printf("%s\\%s\n", name.c_str(), plat::Utf16ToUtf8(s).c_str());
    }
    return 0;
}

}  // namespace

int RunRegCommand(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        PrintRegUsage(stdout);
        return 0;
    }
    if (argc < 2) {
        PrintRegUsage(stderr);
        return 2;
    }
    const std::string verb = argv[1];
    if (verb != "query" && verb != "add" && verb != "delete")
        return UsageFault("reg", "unknown sub-command \"" + verb + "\" (query, add, delete)", PrintRegUsage);
    const std::string what = "reg " + verb;
    enum { kType, kData };
    std::vector<Option> options;
    // Only add knows -t and -d; for query and delete the option list stays empty.
    if (verb == "add") options = {{kType, "type", 't', "a value type"}, {kData, "data", 'd', "data", true}};
    CommandLine line;
    // A result of 0 or more is a finished exit code. The 2 leaves room for KEY and VALUE.
    if (const int rc = ParseCommandLine(what.c_str(), argc - 1, argv + 1, options, PrintRegUsage, line, 2); rc >= 0)
        return rc;
    if (line.operands.empty()) return UsageFault(what.c_str(), "which key?", PrintRegUsage);
    KeyName key;
    if (!ParseKeyName(line.operands[0], key))
        return UsageFault(what.c_str(), "\"" + line.operands[0] + "\" does not start with HKLM, HKCU or HKU",
                          PrintRegUsage);
    // Keeps a VALUE that wasn't given apart from an empty one. For delete the difference is large:
    // with "" only the key's default value goes, without VALUE the key and everything below it.
    std::optional<std::u16string> value;
    if (line.operands.size() > 1) value = plat::Utf8ToUtf16(line.operands[1]);
    // Leaves before the switch of identity further down, so reading runs with the caller's own
    // rights.
    if (verb == "query") return Query(key, value);

    uint32_t type = plat::REG_SZ;
    // When -t is repeated, the last one counts. Without it the type stays REG_SZ.
    if (const std::string* t = line.Last(kType)) {
        bool known = false;
        for (const auto& row : kTypes)
            if (plat::EqualsNoCase(plat::Utf8ToUtf16(*t), plat::Utf8ToUtf16(row.name)) && row.type != plat::REG_NONE) {
                type = row.type;
                known = true;
            }
        if (!known)
            return UsageFault(what.c_str(),
                              "unknown type \"" + *t +
                                  "\" (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY)",
                              PrintRegUsage);
    }
    if ((line.Has(kType) || line.Has(kData)) && !value)
        return UsageFault(what.c_str(), "-t and -d are for a VALUE", PrintRegUsage);
    std::vector<uint8_t> data;
    if (value) {
        std::string why;
        // Encoded before the key is opened or created, so data that doesn't fit its type leaves no
        // new key behind.
        const std::optional<std::vector<uint8_t>> encoded = EncodeData(type, line.Has(kData) ? *line.Last(kData) : "", why);
        if (!encoded) return UsageFault(what.c_str(), why, PrintRegUsage);
        data = *encoded;
    }

    // The administrator changes machine keys with the system's own account,
    // as the spooler does; anybody else with the user's, which the machine's
    // keys refuse.
    const bool machine = key.hive != plat::HKEY_CURRENT_USER;
    // Declared at function level so that the identity, once set, covers the registry calls below
    // up to the return. It stays empty for HKCU, where the change has to reach the caller's own
    // hive.
    std::optional<plat::ScopedThreadIdentity> asSystem;
    if (machine && plat::IsSpoolerAdministrator()) asSystem.emplace(0);
    const std::string name = FullName(key);
    if (verb == "add") {
        OpenKey k;
        // Opens the key if it exists and makes it otherwise. Without VALUE that is the whole job.
        uint32_t rc = plat::RegCreateKeyEx(key.hive, key.path, 0, plat::KEY_ALL_ACCESS, k.put());
        if (rc == plat::ERROR_SUCCESS && value)
            rc = plat::RegSetValueEx(k.get(), *value, type, data.data(), static_cast<uint32_t>(data.size()));
        return rc == plat::ERROR_SUCCESS ? 0 : Fail("add", name, rc, machine);
    }
    if (value) {
        OpenKey k;
        // Opens without creating, so deleting a value below a key that doesn't exist reports an
        // error and doesn't make the key.
        uint32_t rc = plat::RegOpenKeyEx(key.hive, key.path, 0, plat::KEY_ALL_ACCESS, k.put());
        if (rc == plat::ERROR_SUCCESS) rc = plat::RegDeleteValue(k.get(), *value);
        return rc == plat::ERROR_SUCCESS ? 0 : Fail("delete", name + " \"" + plat::Utf16ToUtf8(*value) + "\"", rc, machine);
    }
    // With an empty path the call below would be aimed at the contents of the whole hive.
    if (key.path.empty())
        return UsageFault(what.c_str(), "a hive itself can't be deleted", PrintRegUsage);
    const uint32_t rc = plat::RegDeleteTree(key.hive, key.path);
    return rc == plat::ERROR_SUCCESS ? 0 : Fail("delete", name, rc, machine);
}

}  // namespace host
