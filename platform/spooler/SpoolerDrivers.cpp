// Driver records, their files in the driver directory, and the reading of a
// setup information file for the print UI's "install driver" action.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/spooler/SpoolerStore.h"
#include "platform/win/Text.h"

namespace plat::spooler_detail {

namespace {

struct Environment {
    const char16_t* name;
    const char16_t* folder;
    const char16_t* infDecoration;
};
constexpr Environment kEnvironments[] = {
    {kEnvironmentX64, u"x64", u"ntamd64"},
    {kEnvironmentX86, u"W32X86", u"ntx86"},
    {kEnvironmentIa64, u"IA64", u"ntia64"},
};

const Environment* FindEnvironment(std::u16string_view name) {
    if (name.empty()) return &kEnvironments[0];
    for (const Environment& e : kEnvironments)
        if (EqualsNoCase(name, e.name)) return &e;
    return nullptr;
}

std::u16string DriversPath(const Environment& env) {
    return PrintRootPath() + u"\\Environments\\" + env.name + u"\\Drivers\\Version-3";
}

bool IsValidDriverName(std::u16string_view name) {
    if (name.empty() || name.size() > 260) return false;
    for (char16_t c : name)
        if (c < 0x20 || c == u'\\' || c == u',') return false;
    return true;
}

// The part after the last separator, and whether there was a folder part.
std::u16string FileNamePart(std::u16string_view path, bool* hadFolder = nullptr) {
    const size_t sep = path.find_last_of(u"\\/");
    if (hadFolder) *hadFolder = sep != std::u16string_view::npos;
    return std::u16string(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

std::u16string VersionFolder(const Environment& env) {
    return GetKnownFolderPath(KnownFolder::SpoolDrivers) + u"\\" + env.folder + u"\\3";
}

bool SourceToLinux(std::u16string_view source, std::string& out) {
    if (!source.empty() && source.front() == u'/') {
        out = Utf16ToUtf8(source);
        return true;
    }
    return MapWindowsPath(source, out) == ERROR_SUCCESS;
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies into folder/name through a new file renamed into place, so that a
// link planted under the destination's name is replaced, never followed.
uint32_t CopyIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ERROR_FILE_NOT_FOUND;
    struct stat st{};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return ERROR_FILE_NOT_FOUND;
    }
    std::string temp = folder + "/." + name + ".XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int out = mkstemp(pattern.data());
    if (out < 0) {
        close(in);
        return ERROR_WRITE_FAULT;
    }
    temp = pattern.data();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof(buffer));
        if (got == 0) break;
        if (got < 0) {
            ok = false;
            break;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t w = write(out, buffer + done, size_t(got - done));
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    if (fchmod(out, 0644) != 0) ok = false;
    if (close(out) != 0) ok = false;
    if (!ok || rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) {
        unlink(temp.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// Puts one file of a record in place; name receives its file name.
uint32_t PlaceFile(std::u16string_view source, const std::string& folder, uint32_t flags, std::u16string& name) {
    bool hadFolder = false;
    name = FileNamePart(source, &hadFolder);
    if (!IsPlainFileName(name)) return ERROR_INVALID_PARAMETER;
    const std::string target = folder + "/" + Utf16ToUtf8(name);
    const bool copy = (flags & (APD_COPY_ALL_FILES | APD_COPY_NEW_FILES)) != 0 && hadFolder;
    if (!copy) return IsRegularFile(target) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    std::string from;
    if (!SourceToLinux(source, from)) return ERROR_INVALID_NAME;
    char* realFrom = realpath(from.c_str(), nullptr);
    char* realTarget = realpath(target.c_str(), nullptr);
    const bool same = realFrom && realTarget && std::strcmp(realFrom, realTarget) == 0;
    std::free(realFrom);
    std::free(realTarget);
    if (same) return ERROR_SUCCESS;
    if ((flags & APD_COPY_NEW_FILES) && !(flags & APD_COPY_ALL_FILES) && IsRegularFile(target)) {
        struct stat a{}, b{};
        if (stat(from.c_str(), &a) == 0 && lstat(target.c_str(), &b) == 0 && b.st_mtime >= a.st_mtime)
            return ERROR_SUCCESS;
    }
    return CopyIntoFolder(from, folder, Utf16ToUtf8(name));
}

// The stored name of a driver (the case it was installed with).
bool CanonicalDriverName(HKEY drivers, std::u16string_view name, std::u16string& out) {
    std::vector<std::u16string> names;
    if (RegEnumKeyNames(drivers, names) != ERROR_SUCCESS) return false;
    for (const std::u16string& n : names) {
        if (EqualsNoCase(n, name)) {
            out = n;
            return true;
        }
    }
    return false;
}

bool IsDriverLevel(uint32_t level) { return level >= 1 && level <= 8 && level != 7; }

}  // namespace

bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name.size() > 255 || name == u"." || name == u"..") return false;
    for (char16_t c : name) {
        if (c < 0x20) return false;
        switch (c) {
            case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
                return false;
            default: break;
        }
    }
    return name.back() != u'.' && name.back() != u' ';
}

std::optional<std::u16string> DriverDirectoryOf(std::u16string_view environment) {
    const Environment* env = FindEnvironment(environment);
    if (!env) return std::nullopt;
    return GetKnownFolderPath(KnownFolder::SpoolDrivers) + u"\\" + env->folder;
}

bool FindDriver(std::u16string_view environment, std::u16string_view name, DriverInfo& out) {
    return ReadDriverRecord(environment, name, 3, out) == ERROR_SUCCESS;
}

namespace {

// Reads the record stored under its canonical name in the open drivers key.
uint32_t ReadDriverKey(HKEY drivers, const Environment& env, const std::u16string& canonical, uint32_t level,
                       DriverInfo& out) {
    RegKey key;
    if (RegOpenKeyEx(drivers, canonical, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    const HKEY k = key.get();

    // A record whose values don't have their types, or whose file names
    // aren't plain names, is damaged.
    for (const char16_t* v : {u"Driver", u"Data File", u"Configuration File"})
        if (ProbeValue(k, v, REG_SZ) != 1) return ERROR_INVALID_DATA;
    for (const char16_t* v : {u"Help File", u"Monitor", u"Datatype", u"Manufacturer", u"OEM URL", u"HardwareID",
                              u"Provider", u"Print Processor", u"VendorSetup", u"InfPath"})
        if (ProbeValue(k, v, REG_SZ) < 0) return ERROR_INVALID_DATA;
    for (const char16_t* v : {u"Dependent Files", u"Previous Names", u"Color Profiles", u"CoreDependencies"})
        if (ProbeValue(k, v, REG_MULTI_SZ) < 0) return ERROR_INVALID_DATA;
    for (const char16_t* v : {u"Version", u"Attributes", u"ConfigVersion", u"DriverFileVersion",
                              u"PrinterDriverAttributes"})
        if (ProbeValue(k, v, REG_DWORD) < 0) return ERROR_INVALID_DATA;
    for (const char16_t* v : {u"DriverDate", u"DriverVersion", u"MinInboxDriverVerDate",
                              u"MinInboxDriverVerVersion"})
        if (ProbeValue(k, v, REG_QWORD) < 0) return ERROR_INVALID_DATA;

    const std::u16string folder = VersionFolder(env) + u"\\";
    auto file = [&](const char16_t* value, bool required, std::u16string& target) {
        const std::u16string n = ReadString(k, value).value_or(u"");
        if (n.empty()) return !required;
        if (!IsPlainFileName(n)) return false;
        target = folder + n;
        return true;
    };
    DriverInfo info;
    info.name = canonical;
    info.version = ReadDword(k, u"Version").value_or(3);
    info.environment = env.name;
    if (!file(u"Driver", true, info.driverPath) || !file(u"Data File", true, info.dataFile) ||
        !file(u"Configuration File", true, info.configFile) || !file(u"Help File", false, info.helpFile))
        return ERROR_INVALID_DATA;
    for (const std::u16string& d : ReadMulti(k, u"Dependent Files").value_or(std::vector<std::u16string>())) {
        if (!IsPlainFileName(d)) return ERROR_INVALID_DATA;
        info.dependentFiles.push_back(folder + d);
    }
    // The short levels hand out none of the values below but the three
    // words of level 5: the record is checked in full above, the rest of
    // it is read only for the levels that show it.
    if (level == 1 || level == 2 || level == 5) {
        out = DriverInfo();
        out.name = info.name;
        if (level == 1) return ERROR_SUCCESS;
        out.version = info.version;
        out.environment = info.environment;
        out.driverPath = std::move(info.driverPath);
        out.dataFile = std::move(info.dataFile);
        out.configFile = std::move(info.configFile);
        if (level == 5) {
            out.driverAttributes = ReadDword(k, u"Attributes").value_or(0);
            out.configVersion = ReadDword(k, u"ConfigVersion").value_or(0);
            out.driverFileVersion = ReadDword(k, u"DriverFileVersion").value_or(0);
        }
        return ERROR_SUCCESS;
    }
    info.monitorName = ReadString(k, u"Monitor").value_or(u"");
    info.defaultDataType = ReadString(k, u"Datatype").value_or(u"");
    info.previousNames = ReadMulti(k, u"Previous Names").value_or(std::vector<std::u16string>());
    info.driverAttributes = ReadDword(k, u"Attributes").value_or(0);
    info.configVersion = ReadDword(k, u"ConfigVersion").value_or(0);
    info.driverFileVersion = ReadDword(k, u"DriverFileVersion").value_or(0);
    info.driverDate = ReadQword(k, u"DriverDate").value_or(0);
    info.driverVersion = ReadQword(k, u"DriverVersion").value_or(0);
    info.manufacturer = ReadString(k, u"Manufacturer").value_or(u"");
    info.oemUrl = ReadString(k, u"OEM URL").value_or(u"");
    info.hardwareId = ReadString(k, u"HardwareID").value_or(u"");
    info.provider = ReadString(k, u"Provider").value_or(u"");
    info.printProcessor = ReadString(k, u"Print Processor").value_or(u"");
    info.vendorSetup = ReadString(k, u"VendorSetup").value_or(u"");
    info.colorProfiles = ReadMulti(k, u"Color Profiles").value_or(std::vector<std::u16string>());
    info.infPath = ReadString(k, u"InfPath").value_or(u"");
    info.printerDriverAttributes = ReadDword(k, u"PrinterDriverAttributes").value_or(0);
    info.coreDriverDependencies = ReadMulti(k, u"CoreDependencies").value_or(std::vector<std::u16string>());
    info.minInboxDriverVerDate = ReadQword(k, u"MinInboxDriverVerDate").value_or(0);
    info.minInboxDriverVerVersion = ReadQword(k, u"MinInboxDriverVerVersion").value_or(0);

    // Only the fields of the level asked for.
    out = DriverInfo();
    out.name = info.name;
    if (level == 1) return ERROR_SUCCESS;
    out.version = info.version;
    out.environment = info.environment;
    out.driverPath = info.driverPath;
    out.dataFile = info.dataFile;
    out.configFile = info.configFile;
    if (level == 2) return ERROR_SUCCESS;
    if (level == 5) {
        out.driverAttributes = info.driverAttributes;
        out.configVersion = info.configVersion;
        out.driverFileVersion = info.driverFileVersion;
        return ERROR_SUCCESS;
    }
    out.helpFile = info.helpFile;
    out.dependentFiles = info.dependentFiles;
    out.monitorName = info.monitorName;
    out.defaultDataType = info.defaultDataType;
    if (level == 3) return ERROR_SUCCESS;
    out.previousNames = info.previousNames;
    if (level == 4) return ERROR_SUCCESS;
    out.driverDate = info.driverDate;
    out.driverVersion = info.driverVersion;
    out.manufacturer = info.manufacturer;
    out.oemUrl = info.oemUrl;
    out.hardwareId = info.hardwareId;
    out.provider = info.provider;
    if (level == 6) return ERROR_SUCCESS;
    out.printProcessor = info.printProcessor;
    out.vendorSetup = info.vendorSetup;
    out.colorProfiles = info.colorProfiles;
    out.infPath = info.infPath;
    out.printerDriverAttributes = info.printerDriverAttributes;
    out.coreDriverDependencies = info.coreDriverDependencies;
    out.minInboxDriverVerDate = info.minInboxDriverVerDate;
    out.minInboxDriverVerVersion = info.minInboxDriverVerVersion;
    return ERROR_SUCCESS;
}

}  // namespace

uint32_t ReadDriverRecord(std::u16string_view environment, std::u16string_view name, uint32_t level,
                          DriverInfo& out) {
    const Environment* env = FindEnvironment(environment);
    if (!env) return ERROR_INVALID_ENVIRONMENT;
    if (!IsDriverLevel(level)) return ERROR_INVALID_LEVEL;
    if (!IsValidDriverName(name)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    RegKey drivers;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, DriversPath(*env), 0, KEY_READ, drivers.put()) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    std::u16string canonical;
    if (!CanonicalDriverName(drivers.get(), name, canonical)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    return ReadDriverKey(drivers.get(), *env, canonical, level, out);
}

uint32_t ListDriverRecords(std::u16string_view environment, uint32_t level, std::vector<DriverInfo>& out) {
    out.clear();
    const Environment* env = FindEnvironment(environment);
    if (!env) return ERROR_INVALID_ENVIRONMENT;
    if (!IsDriverLevel(level)) return ERROR_INVALID_LEVEL;
    RegKey drivers;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, DriversPath(*env), 0, KEY_READ, drivers.put()) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    std::vector<std::u16string> names;
    RegEnumKeyNames(drivers.get(), names);
    for (const std::u16string& n : names) {
        if (!IsValidDriverName(n)) continue;
        DriverInfo info;
        // A damaged record is left out of the list; asking for it by name
        // reports the damage.
        if (ReadDriverKey(drivers.get(), *env, n, level, info) == ERROR_SUCCESS) out.push_back(std::move(info));
    }
    return ERROR_SUCCESS;
}

uint32_t StoreDriverRecord(uint32_t level, const DriverInfo& info, uint32_t flags) {
    const Environment* env = FindEnvironment(info.environment);
    if (!env) return ERROR_INVALID_ENVIRONMENT;
    if (!IsValidDriverName(info.name)) return ERROR_INVALID_PARAMETER;
    if (info.version != 3) return ERROR_INVALID_PARAMETER;
    if (info.driverPath.empty() || info.dataFile.empty() || info.configFile.empty()) return ERROR_INVALID_PARAMETER;

    std::string folder;
    if (MapWindowsPath(VersionFolder(*env), folder) != ERROR_SUCCESS || !EnsureDirectory(folder, 0755))
        return ERROR_PATH_NOT_FOUND;
    std::u16string driverFile, dataFile, configFile, helpFile;
    uint32_t rc = PlaceFile(info.driverPath, folder, flags, driverFile);
    if (rc == ERROR_SUCCESS) rc = PlaceFile(info.dataFile, folder, flags, dataFile);
    if (rc == ERROR_SUCCESS) rc = PlaceFile(info.configFile, folder, flags, configFile);
    if (rc == ERROR_SUCCESS && level >= 3 && !info.helpFile.empty()) rc = PlaceFile(info.helpFile, folder, flags, helpFile);
    std::vector<std::u16string> dependents;
    if (level >= 3) {
        for (const std::u16string& d : info.dependentFiles) {
            if (rc != ERROR_SUCCESS) break;
            if (d.empty()) continue;
            std::u16string n;
            rc = PlaceFile(d, folder, flags, n);
            dependents.push_back(n);
        }
    }
    if (rc != ERROR_SUCCESS) return rc;

    RegKey drivers;
    rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, DriversPath(*env), 0, KEY_ALL_ACCESS, drivers.put());
    if (rc != ERROR_SUCCESS) return rc;
    std::u16string existing;
    if (CanonicalDriverName(drivers.get(), info.name, existing)) RegDeleteTree(drivers.get(), existing);
    RegKey key;
    rc = RegCreateKeyEx(drivers.get(), info.name, 0, KEY_ALL_ACCESS, key.put());
    if (rc != ERROR_SUCCESS) return rc;
    const HKEY k = key.get();
    WriteDword(k, u"Version", 3);
    WriteString(k, u"Driver", driverFile);
    WriteString(k, u"Data File", dataFile);
    WriteString(k, u"Configuration File", configFile);
    if (level >= 3) {
        WriteString(k, u"Help File", helpFile);
        WriteMulti(k, u"Dependent Files", dependents);
        WriteString(k, u"Monitor", info.monitorName);
        WriteString(k, u"Datatype", info.defaultDataType);
    }
    if (level >= 4) WriteMulti(k, u"Previous Names", info.previousNames);
    if (level >= 6) {
        WriteQword(k, u"DriverDate", info.driverDate);
        WriteQword(k, u"DriverVersion", info.driverVersion);
        WriteString(k, u"Manufacturer", info.manufacturer);
        WriteString(k, u"OEM URL", info.oemUrl);
        WriteString(k, u"HardwareID", info.hardwareId);
        WriteString(k, u"Provider", info.provider);
    }
    if (level >= 8) {
        WriteString(k, u"Print Processor", info.printProcessor);
        WriteString(k, u"VendorSetup", info.vendorSetup);
        WriteMulti(k, u"Color Profiles", info.colorProfiles);
        WriteString(k, u"InfPath", info.infPath);
        WriteDword(k, u"PrinterDriverAttributes", info.printerDriverAttributes);
        WriteMulti(k, u"CoreDependencies", info.coreDriverDependencies);
        WriteQword(k, u"MinInboxDriverVerDate", info.minInboxDriverVerDate);
        WriteQword(k, u"MinInboxDriverVerVersion", info.minInboxDriverVerVersion);
    }
    WriteDword(k, u"Attributes", info.driverAttributes);
    return ERROR_SUCCESS;
}

uint32_t RemoveDriverRecord(std::u16string_view environment, std::u16string_view name) {
    const Environment* env = FindEnvironment(environment);
    if (!env) return ERROR_INVALID_ENVIRONMENT;
    RegKey drivers;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, DriversPath(*env), 0, KEY_ALL_ACCESS, drivers.put()) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    std::u16string canonical;
    if (!CanonicalDriverName(drivers.get(), name, canonical)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    const bool inUse = env == &kEnvironments[0] && AnyQueue([&](HKEY queue) {
        return EqualsNoCase(ReadString(queue, u"Printer Driver").value_or(u""), canonical);
    });
    if (inUse) return ERROR_PRINTER_DRIVER_IN_USE;
    return RegDeleteTree(drivers.get(), canonical);
}

// ====================================================================== setup information files

namespace {

constexpr size_t kMaxInfBytes = 4u * 1024 * 1024;
constexpr size_t kMaxInfLines = 200000;
constexpr size_t kMaxInfFiles = 2000;

struct InfLine {
    std::u16string key;    // empty for a line without '='
    std::u16string value;  // the whole line for a line without '='
};

using InfSections = std::map<std::u16string, std::vector<InfLine>>;  // by folded name

std::u16string Trim(std::u16string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
    return std::u16string(s.substr(a, b - a));
}

std::u16string Unquote(std::u16string_view s) {
    std::u16string t = Trim(s);
    if (t.size() >= 2 && t.front() == u'"' && t.back() == u'"') t = t.substr(1, t.size() - 2);
    return t;
}

// Splits at commas outside quotes.
std::vector<std::u16string> SplitFields(std::u16string_view s) {
    std::vector<std::u16string> out;
    std::u16string cur;
    bool quoted = false;
    for (char16_t c : s) {
        if (c == u'"') quoted = !quoted;
        if (c == u',' && !quoted) {
            out.push_back(Unquote(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(Unquote(cur));
    return out;
}

bool DecodeInf(const std::vector<uint8_t>& bytes, std::u16string& text) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        return true;
    }
    size_t start = (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
    for (size_t i = start; i < bytes.size(); ++i)
        if (bytes[i] == 0) return false;
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start));
    return true;
}

bool ParseInf(const std::u16string& text, InfSections& sections) {
    std::vector<InfLine>* current = nullptr;
    size_t lines = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (++lines > kMaxInfLines) return false;
        // Comments start at a ';' outside quotes.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == u'"') quoted = !quoted;
            if (line[i] == u';' && !quoted) {
                line.resize(i);
                break;
            }
        }
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        line = Trim(line);
        if (line.empty()) continue;
        if (line.front() == u'[') {
            const size_t close = line.find(u']');
            if (close == std::u16string::npos) return false;
            current = &sections[FoldCase(Trim(std::u16string_view(line).substr(1, close - 1)))];
            continue;
        }
        if (!current) continue;
        InfLine entry;
        quoted = false;
        size_t eq = std::u16string::npos;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == u'"') quoted = !quoted;
            if (line[i] == u'=' && !quoted) {
                eq = i;
                break;
            }
        }
        if (eq == std::u16string::npos) {
            entry.value = line;
        } else {
            entry.key = Trim(std::u16string_view(line).substr(0, eq));
            entry.value = Trim(std::u16string_view(line).substr(eq + 1));
        }
        current->push_back(std::move(entry));
        if (pos > text.size()) break;
    }
    return true;
}

// %token% from [Strings]; %% is a percent sign; an unknown token stays.
std::u16string Substitute(std::u16string_view s, const InfSections& sections) {
    auto strings = sections.find(u"STRINGS");
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') {
            out.push_back(s[i]);
            continue;
        }
        const size_t close = s.find(u'%', i + 1);
        if (close == std::u16string_view::npos) {
            out.append(s.substr(i));
            break;
        }
        const std::u16string_view token = s.substr(i + 1, close - i - 1);
        if (token.empty()) {
            out.push_back(u'%');
        } else {
            bool found = false;
            if (strings != sections.end()) {
                for (const InfLine& l : strings->second) {
                    if (EqualsNoCase(Unquote(l.key), token)) {
                        out += Unquote(l.value);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) out.append(s.substr(i, close - i + 1));
        }
        i = close;
    }
    return out;
}

const std::vector<InfLine>* Section(const InfSections& sections, std::u16string_view name) {
    auto it = sections.find(FoldCase(Trim(name)));
    return it == sections.end() ? nullptr : &it->second;
}

std::u16string ValueOf(const std::vector<InfLine>& section, std::u16string_view key, const InfSections& all) {
    for (const InfLine& l : section)
        if (EqualsNoCase(l.key, key)) return Substitute(l.value, all);
    return {};
}

// Finds the file in the folder without regard to case.
bool FindInFolder(const std::string& folder, const std::u16string& name, std::string& path) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (EqualsNoCase(Utf8ToUtf16(e->d_name), name)) {
            path = folder + "/" + e->d_name;
            found = IsRegularFile(path);
            if (found) break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

uint32_t ReadDriverFromInf(std::u16string_view infPath, std::u16string_view modelName,
                           std::u16string_view environment, DriverInfo& info) {
    const Environment* env = FindEnvironment(environment);
    if (!env) return ERROR_INVALID_ENVIRONMENT;
    if (!IsValidDriverName(modelName)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    std::string linuxInf;
    if (!SourceToLinux(infPath, linuxInf)) return ERROR_INVALID_NAME;
    const int fd = open(linuxInf.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ERROR_FILE_NOT_FOUND;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxInfBytes) {
        close(fd);
        return st.st_size > 0 && size_t(st.st_size) > kMaxInfBytes ? ERROR_INVALID_DATA : ERROR_FILE_NOT_FOUND;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    close(fd);
    if (got != bytes.size()) return ERROR_READ_FAULT;
    std::u16string text;
    InfSections sections;
    if (!DecodeInf(bytes, text) || !ParseInf(text, sections)) return ERROR_INVALID_DATA;

    const size_t slash = linuxInf.rfind('/');
    const std::string sourceFolder = slash == std::string::npos ? std::string(".") : linuxInf.substr(0, slash);

    // [Manufacturer]: name = models section [, decorations]
    const std::vector<InfLine>* manufacturers = Section(sections, u"Manufacturer");
    if (!manufacturers) return ERROR_INVALID_DATA;
    std::u16string installSection, hardwareId, manufacturer;
    for (const InfLine& m : *manufacturers) {
        const std::vector<std::u16string> fields = SplitFields(Substitute(m.value, sections));
        if (fields.empty() || fields[0].empty()) continue;
        std::vector<std::u16string> candidates;
        for (size_t i = 1; i < fields.size(); ++i) {
            const std::u16string deco = FoldCase(fields[i]);
            if (deco.rfind(FoldCase(env->infDecoration), 0) == 0) candidates.push_back(fields[0] + u"." + fields[i]);
        }
        candidates.push_back(fields[0]);
        for (const std::u16string& c : candidates) {
            const std::vector<InfLine>* models = Section(sections, c);
            if (!models) continue;
            for (const InfLine& line : *models) {
                if (!EqualsNoCase(Unquote(Substitute(line.key, sections)), modelName)) continue;
                const std::vector<std::u16string> target = SplitFields(Substitute(line.value, sections));
                if (target.empty() || target[0].empty()) return ERROR_INVALID_DATA;
                installSection = target[0];
                if (target.size() > 1) hardwareId = target[1];
                manufacturer = Unquote(Substitute(m.key, sections));
                break;
            }
            if (!installSection.empty()) break;
        }
        if (!installSection.empty()) break;
    }
    if (installSection.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;

    const std::vector<InfLine>* install = nullptr;
    for (const std::u16string& c : {installSection + u"." + env->infDecoration, installSection + u".NT", installSection}) {
        install = Section(sections, c);
        if (install) break;
    }
    if (!install) return ERROR_INVALID_DATA;

    // The install section's keys, and those of the section DataSection names.
    std::vector<InfLine> keys(*install);
    const std::u16string dataSection = ValueOf(*install, u"DataSection", sections);
    if (!dataSection.empty()) {
        const std::vector<InfLine>* extra = Section(sections, dataSection);
        if (!extra) return ERROR_INVALID_DATA;
        keys.insert(keys.end(), extra->begin(), extra->end());
    }
    const std::u16string driverFile = Unquote(ValueOf(keys, u"DriverFile", sections));
    const std::u16string configFile = Unquote(ValueOf(keys, u"ConfigFile", sections));
    const std::u16string dataFile = Unquote(ValueOf(keys, u"DataFile", sections));
    const std::u16string helpFile = Unquote(ValueOf(keys, u"HelpFile", sections));
    if (driverFile.empty() || configFile.empty() || dataFile.empty()) return ERROR_INVALID_DATA;

    std::vector<std::u16string> files;
    for (const InfLine& l : keys) {
        if (!EqualsNoCase(l.key, u"CopyFiles")) continue;
        for (const std::u16string& item : SplitFields(Substitute(l.value, sections))) {
            if (item.empty()) continue;
            if (item.front() == u'@') {
                files.push_back(Trim(std::u16string_view(item).substr(1)));
                continue;
            }
            const std::vector<InfLine>* list = Section(sections, item);
            if (!list) return ERROR_INVALID_DATA;
            for (const InfLine& f : *list) {
                const std::u16string entry = f.key.empty() ? f.value : f.key;
                files.push_back(SplitFields(Substitute(entry, sections))[0]);
            }
        }
        if (files.size() > kMaxInfFiles) return ERROR_INVALID_DATA;
    }
    for (const std::u16string& f : {driverFile, configFile, dataFile, helpFile})
        if (!f.empty() && std::find_if(files.begin(), files.end(), [&](const std::u16string& x) {
                              return EqualsNoCase(x, f);
                          }) == files.end())
            files.push_back(f);

    info = DriverInfo();
    info.version = 3;
    info.name = std::u16string(modelName);
    info.environment = env->name;
    std::vector<std::u16string> dependents;
    for (const std::u16string& f : files) {
        if (!IsPlainFileName(f)) return ERROR_INVALID_DATA;
        std::string path;
        if (!FindInFolder(sourceFolder, f, path)) return ERROR_FILE_NOT_FOUND;
        const std::u16string source = Utf8ToUtf16(path);
        if (EqualsNoCase(f, driverFile))
            info.driverPath = source;
        else if (EqualsNoCase(f, configFile))
            info.configFile = source;
        else if (EqualsNoCase(f, dataFile))
            info.dataFile = source;
        else if (EqualsNoCase(f, helpFile))
            info.helpFile = source;
        else if (std::find(dependents.begin(), dependents.end(), source) == dependents.end())
            dependents.push_back(source);
    }
    info.dependentFiles = dependents;
    const std::u16string monitor = ValueOf(keys, u"LanguageMonitor", sections);
    if (!monitor.empty()) info.monitorName = SplitFields(Unquote(monitor))[0];
    info.defaultDataType = Unquote(ValueOf(keys, u"DefaultDataType", sections));
    info.manufacturer = manufacturer;
    info.hardwareId = hardwareId;
    if (const std::vector<InfLine>* version = Section(sections, u"Version"))
        info.provider = Unquote(ValueOf(*version, u"Provider", sections));
    std::u16string windowsInf;
    if (MapLinuxPath(linuxInf.front() == '/' ? linuxInf : std::string(), windowsInf) == ERROR_SUCCESS)
        info.infPath = windowsInf;
    return ERROR_SUCCESS;
}

}  // namespace plat::spooler_detail
