/*
 * Answers questions about the system and does the file, folder and module work for its callers,
 * mostly by passing calls on to the plat layer. Version, locale and theme answers are worked out
 * once and then kept in members, some of them shared by the whole process. Module loading goes
 * through LoadModule, which admits a library only after LoadTrustedModule has checked its location
 * and permissions, and which keeps one held handle with a use count that the unload methods bring
 * down. The folder deletions walk a tree without entering links.
 */
#include "toolbox/env/OperatingSystem.h"

#include <dlfcn.h>
#include <link.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <strings.h>

#include "platform/os/FileVersion.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/OsVersion.h"
#include "platform/paths/Paths.h"
#include "platform/security/Security.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/RegistryKey.h"

OperatingSystem::OperatingSystemType OperatingSystem::m_eOS = OperatingSystem::OS_UNKNOWN;
OperatingSystem::TriValueType OperatingSystem::m_b64bitOS = OperatingSystem::TRI_UNKNOWN;
bool OperatingSystem::m_bInProtectedModeProcess = false;
// The lock before the path it guards.
StaticLibCriticalResource OperatingSystem::m_StaticLibCriticalResource;
// Doubles as the mark that IsIeProtectedModeProcess has its answer: while it is empty, the answer
// has not been sought.
CKString OperatingSystem::m_csDLLPath;

namespace {

// The value is above the int32_t maximum, so it is written as unsigned and cast to compare equal
// with a signed result code.
constexpr int32_t kE_NOTIMPL = static_cast<int32_t>(0x80004001u);

// A domain controller has a product type of its own and must be counted as a server explicitly.
bool IsServerProduct(const plat::OsVersionInfo& v) {
    return v.productType == plat::VER_NT_SERVER || v.productType == plat::VER_NT_DOMAIN_CONTROLLER;
}

bool IsVersionAtLeast(const plat::OsVersionInfo& v, uint32_t major, uint32_t minor) {
    // The minor number matters only when the major numbers are equal: 6.0 is at least 5.2 although
    // 0 is less than 2.
    if (v.majorVersion != major)
        return v.majorVersion > major;
    return v.minorVersion >= minor;
}

// The number the leading decimal digits among the first maxUnits units of
// the text make; 0 without any.
uint32_t LeadingDecimalNumber(std::u16string_view text, size_t maxUnits) {
    // maxUnits also keeps the sum in range: the callers pass at most 6, so it can't exceed 999999.
    // "49x" gives 49.
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && i < maxUnits; ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<uint32_t>(c - u'0');
    }
    return value;
}

std::string ToLinuxPath(const CKString& path, bool* ok) {
    std::string linux;
    *ok = plat::MapPathForFiles(path.View(), linux) == plat::ERROR_SUCCESS;
    return linux;
}

// Empty when the path has no Windows form; callers pass that on as "no name".
CKString ToWindowsPath(const std::string& linuxPath) {
    std::u16string windows;
    if (plat::MapLinuxPath(linuxPath, windows) != plat::ERROR_SUCCESS)
        return CKString();
    return CKString(windows);
}

// The real path of a file or folder; empty when it does not exist.
std::string RealPath(const std::string& path) {
    // realpath resolves links and ".." parts, so the path comparisons that follow see where a file
    // really is.
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsBelow(const std::string& path, const std::string& folder) {
    // The character after the prefix must be a slash, otherwise "/opt/library/x.so" would count as
    // below "/opt/lib". The folder itself is not below itself.
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Only the administrator may change it: owned by uid 0, by the owner of the
// Kovra root (the administrator of this print system) or by this process's
// own user (who could change the code it runs anyway), and writable by
// nobody else.
bool OnlyTheAdministratorWrites(const std::string& path) {
    struct stat st{};
    // The permission bits come first: a file that its group or others may write is refused even
    // when root owns it. A path that can't be read is refused as well.
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (st.st_uid == 0 || st.st_uid == ::geteuid()) return true;
    struct stat root{};
    return ::stat(plat::GetKovraRoot().c_str(), &root) == 0 && st.st_uid == root.st_uid;
}

// A module may come from our own library folder or from the driver folder,
// given by its absolute path; the file and every folder from the allowed
// one down to it must be the administrator's alone. Anything else (a bare
// name for the loader's search path, a relative path, a path that leaves
// those folders through a link) is refused.
bool IsTrustedModuleFile(const std::string& file) {
    // Everything below uses the resolved path, so a link inside an allowed folder that leads out
    // of it is judged by its target.
    const std::string real = RealPath(file);
    if (real.empty()) return false;
    std::vector<std::string> allowed;
    // The folder of this library stays where the loader put it for the
    // life of the process: it is looked up once (the look-up walks every
    // loaded module's symbols); the trust checks below run on every load.
    static const std::string own =
        KovraUtilities::getModulePath(reinterpret_cast<const void*>(&ToLinuxPath)).ToUtf8();
    // The module path may come in Linux or in Windows form; a leading slash tells them apart. If
    // it can't be resolved, an empty string is added, and that allows nothing because IsBelow
    // refuses an empty folder.
    if (!own.empty()) {
        bool ok = false;
        const std::string ownLinux = own[0] == '/' ? own : ToLinuxPath(CKString::FromUtf8(own), &ok);
        allowed.push_back(RealPath(ownLinux));
    }
    std::string drivers;
    if (plat::MapWindowsPath(u"C:\\Windows\\System32\\spool\\drivers", drivers) == plat::ERROR_SUCCESS)
        allowed.push_back(RealPath(drivers));
    for (const std::string& folder : allowed) {
        // The first allowed folder that contains the file decides; a failed permission test there
        // refuses the module without trying the next folder.
        if (!IsBelow(real, folder)) continue;
        if (!OnlyTheAdministratorWrites(folder) || !OnlyTheAdministratorWrites(real)) return false;
        // Climbs from the file's folder to just below the allowed one, which was checked above.
        // For "/a/b/c/m.so" under "/a" it tests "/a/b/c" and "/a/b". Anyone who could write to a
        // folder in between could swap the file or a whole subfolder.
        for (std::string at = real.substr(0, real.find_last_of('/')); at.size() > folder.size();
             at = at.substr(0, at.find_last_of('/')))
            if (!OnlyTheAdministratorWrites(at)) return false;
        return true;
    }
    return false;
}

bool IsDot(const std::u16string& name) { return name == u"." || name == u".."; }

CKString Join(const CKString& folder, const std::u16string& name) {
    CKString path = folder;
    OperatingSystem::MakeSurePathEndsWithBackslash(path);
    path += CKString(name);
    return path;
}

// Deletes a folder's matching files and all its subfolders, then the
// folder; never changes the current folder and never follows a link.
bool DeleteByPattern(const CKString& folder, const CKString& pattern, int depth) {
    // Bounds the recursion, so a very deep tree ends in false instead of using up the stack.
    if (depth > 256)
        return false;
    uint32_t attributes = 0;
    // Refuses a missing path, a plain file and a link, so the function doesn't start deleting
    // inside a link's target.
    if (plat::GetFileAttributes(folder.View(), attributes) != plat::ERROR_SUCCESS ||
        !(attributes & plat::FILE_ATTRIBUTE_DIRECTORY) || (attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    bool ok = true;
    std::vector<plat::FindData> entries;
    const CKString base = [&] {
        CKString b = folder;
        OperatingSystem::MakeSurePathEndsWithBackslash(b);
        return b;
    }();
    // First pass: whatever matches the pattern. A matching subfolder is emptied by the same rule,
    // and a link is deleted as an entry without being entered.
    if (plat::FindFiles((base + pattern).View(), entries) == plat::ERROR_SUCCESS) {
        for (const plat::FindData& entry : entries) {
            if (IsDot(entry.name))
                continue;
            const CKString path = Join(folder, entry.name);
            const bool isFolder = (entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) &&
                                  !(entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT);
            if (isFolder) {
                // The call stands before "&& ok" on purpose. The other way round, one earlier
                // failure would make the short circuit skip all later deletions.
                ok = DeleteByPattern(path, pattern, depth + 1) && ok;
            } else {
                // A read-only file can't be deleted on Windows, so its attributes are reset first.
                // A link's attributes are left alone.
                if (!(entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
                    plat::SetFileAttributes(path.View(), plat::FILE_ATTRIBUTE_NORMAL);
                ok = plat::DeleteFile(path.View()) == plat::ERROR_SUCCESS && ok;
            }
        }
    }
    // Second pass: subfolders whose own names don't match the pattern. With "*.tmp", a folder
    // "old" is missed by the first pass and entered here, so the .tmp files in it go too.
    if (plat::FindFiles((base + u"*.*").View(), entries) == plat::ERROR_SUCCESS) {
        for (const plat::FindData& entry : entries) {
            if (IsDot(entry.name) || !(entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) ||
                (entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            ok = DeleteByPattern(Join(folder, entry.name), pattern, depth + 1) && ok;
        }
    }
    CKString target = folder.Left(259);
    OperatingSystem::RemoveTrailingBackslashIfPresent(target);
    // Removing the folder itself counts as well: the result is false if that fails, even when each
    // matching file went.
    return plat::RemoveDirectory(target.View()) == plat::ERROR_SUCCESS && ok;
}

// Returns 1 when done, 0 when the path was refused or something inside couldn't be deleted, and -1
// when only the last step, removing the folder itself, failed. Unlike DeleteByPattern it stops at
// the first failure and leaves the rest in place.
int32_t DeleteRecursively(CKString folder, bool recurse, int depth) {
    if (folder.IsEmpty() || depth > 256)
        return 0;
    OperatingSystem::RemoveTrailingBackslashIfPresent(folder);
    // Keeps a drive root from being emptied: "C:\" has become "C:" by now, which is too short,
    // while "C:\a" with its 4 characters passes.
    if (folder.GetLength() < 4)
        return 0;
    std::vector<plat::FindData> entries;
    const uint32_t found = plat::FindFiles((folder + u"\\*.*").View(), entries);
    if (found != plat::ERROR_SUCCESS && found != plat::ERROR_FILE_NOT_FOUND)
        return 1;  // the enumeration can't start
    bool keptFolder = false;
    for (const plat::FindData& entry : entries) {
        // Skips "." and "..", and with them every other name that starts with a dot.
        if (!entry.name.empty() && entry.name[0] == u'.')
            continue;
        const CKString path = folder + u"\\" + CKString(entry.name);
        const bool isFolder = (entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) &&
                              !(entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT);
        if (isFolder) {
            // Without recurse the files go but subfolders stay. The folder is then not empty, so
            // its removal isn't tried and the result is still 1.
            if (!recurse) {
                keptFolder = true;
                continue;
            }
            // Any answer but 1 from below, including -1, ends the whole deletion with 0.
            if (DeleteRecursively(path, true, depth + 1) != 1)
                return 0;
        } else {
            if (!(entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
                plat::SetFileAttributes(path.View(), plat::FILE_ATTRIBUTE_NORMAL);
            if (plat::DeleteFile(path.View()) != plat::ERROR_SUCCESS)
                return 0;
        }
    }
    if (keptFolder)
        return 1;
    plat::SetFileAttributes(folder.View(), plat::FILE_ATTRIBUTE_NORMAL);
    return plat::RemoveDirectory(folder.View()) == plat::ERROR_SUCCESS ? 1 : -1;
}

}  // namespace

// ====================================================================== lifecycle

OperatingSystem::OperatingSystem() : m_wCodePage(plat::GetACP()), m_wLanguage(plat::GetUserDefaultLangID()) {}

OperatingSystem::~OperatingSystem() {
    // Brings any number of open uses down to one, so the single UnloadModule call closes the
    // handle: 3 becomes 1, then 0. A count of 0 with a handle still held, as ReleaseModule can
    // leave it, is closed by that call too.
    m_uModuleUseCount = m_uModuleUseCount > 0 ? 1 : 0;
    UnloadModule();
}

void OperatingSystem::ResetCachedAnswersForTests() {
    OwnedCriticalResource lock(m_StaticLibCriticalResource);
    m_eOS = OS_UNKNOWN;
    m_b64bitOS = TRI_UNKNOWN;
    m_bInProtectedModeProcess = false;
    // Emptying the path is what makes IsIeProtectedModeProcess ask again.
    m_csDLLPath.Empty();
}

// ====================================================================== version

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(uint32_t major, uint32_t minor) {
    return IsVersionAtLeast(plat::GetOsVersion(), major, minor);
}

bool OperatingSystem::IsOsVersionXPSP3OrLater() {
    const plat::OsVersionInfo v = plat::GetOsVersion();
    if (IsVersionAtLeast(v, 6, 0))
        return true;
    // Version 5.2 is accepted at once for servers only. A 5.2 workstation falls through to the
    // last test and, like 5.1, needs "Service Pack 3" in its service pack text.
    if (IsVersionAtLeast(v, 5, 2) && IsServerProduct(v))
        return true;
    return IsVersionAtLeast(v, 5, 1) && CKString(v.servicePack).Find(u"Service Pack 3") >= 0;
}

bool OperatingSystem::IsServerOS(bool) { return IsServerProduct(plat::GetOsVersion()); }

bool OperatingSystem::Is64BitProcess() {
    if (m_b64bitOS == TRI_UNKNOWN) {
        // Judged by the processor architecture that the version information reports, not by the
        // pointer size of the running code.
        const uint16_t arch = plat::GetOsVersion().processorArchitecture;
        m_b64bitOS = arch == plat::PROCESSOR_ARCHITECTURE_AMD64 || arch == plat::PROCESSOR_ARCHITECTURE_IA64
                         ? TRI_YES
                         : TRI_NO;
    }
    return m_b64bitOS == TRI_YES;
}

OperatingSystem::OperatingSystemType OperatingSystem::GetCurrentOS() {
    if (m_eOS != OS_UNKNOWN)
        return m_eOS;
    // Combinations without a branch keep this value, for example version 4.0, a 32-bit workstation
    // with 5.2, or another platform. It differs from OS_UNKNOWN, so that answer is cached as well.
    OperatingSystemType type = OS_OTHER;
    const plat::OsVersionInfo v = plat::GetOsVersion();
    if (v.platformId == plat::VER_PLATFORM_WIN32_NT) {
        const bool is64 = Is64BitProcess();
        // Only some versions split by product type. 6.1 doesn't, so a server with that version is
        // reported as Windows 7; 6.3 and 10.0 both give OS_NEWER.
        const bool workstation = v.productType == plat::VER_NT_WORKSTATION;
        const uint32_t major = v.majorVersion, minor = v.minorVersion;
        if (major == 5 && minor == 0)
            type = OS_WIN2000;
        else if (major == 5 && minor == 1)
            type = is64 ? OS_WINXP64 : OS_WINXP32;
        else if (major == 5 && minor == 2)
            type = workstation ? (is64 ? OS_WINXP64 : OS_OTHER) : (is64 ? OS_WINSERVER2003_64 : OS_WINSERVER2003_32);
        else if (major == 6 && minor == 0)
            type = workstation ? (is64 ? OS_VISTA64 : OS_VISTA32) : (is64 ? OS_WINSERVER2008_64 : OS_WINSERVER2008_32);
        else if (major == 6 && minor == 1)
            type = is64 ? OS_WIN7_64 : OS_WIN7_32;
        else if (major == 6 && minor == 2)
            type = workstation ? (is64 ? OS_WIN8_64 : OS_WIN8_32) : (is64 ? OS_WINSERVER2012_64 : OS_WINSERVER2012_32);
        else if ((major == 6 && minor >= 3) || major >= 7)
            type = OS_NEWER;
    }
    m_eOS = type;
    return type;
}

CKString OperatingSystem::GetOSEnumAsString(OperatingSystemType type) const {
    // OS_UNKNOWN stands for "the system this runs on". The names below are what IsOSSupported
    // looks for in its lists, so changing one changes which lists match.
    if (type == OS_UNKNOWN)
        type = GetCurrentOS();
    switch (type) {
    case OS_UNKNOWN:
        return u"Unknown";
    case OS_WIN2000:
        return u"Win2000";
    case OS_WINXP32:
        return u"WinXP32";
    case OS_WINXP64:
        return u"WinXP64";
    case OS_WINSERVER2003_32:
        return u"WinServer2003_32";
    case OS_WINSERVER2003_64:
        return u"WinServer2003_64";
    case OS_VISTA32:
        return u"Vista32";
    case OS_VISTA64:
        return u"Vista64";
    case OS_WIN7_32:
        return u"Win7_32";
    case OS_WIN7_64:
        return u"Win7_64";
    case OS_WINSERVER2008_32:
        return u"WinServer2008_32";
    case OS_WINSERVER2008_64:
        return u"WinServer2008_64";
    case OS_WIN8_32:
        return u"Win8_32";
    case OS_WIN8_64:
        return u"Win8_64";
    case OS_WINSERVER2012_32:
        return u"WinServer2012_32";
    case OS_WINSERVER2012_64:
        return u"WinServer2012_64";
    case OS_NEWER:
        return u"Newer";
    default:
        return u"Other";
    }
}

bool OperatingSystem::IsOSSupported(const CKString& list, bool listIsAllowList, OperatingSystemType type) const {
    // A plain text search, so it doesn't matter how the names in the list are separated. With the
    // list "Vista32;Win7_64" on Win7_64, an allow list gives true and a deny list false.
    const bool found = list.Find(GetOSEnumAsString(type)) >= 0;
    return listIsAllowList ? found : !found;
}

CKString OperatingSystem::GetDisplayableOsVersion() {
    const plat::OsVersionInfo v = plat::GetOsVersion();
    const int32_t bits = Is64BitProcess() ? 64 : 32;
    const int32_t major = static_cast<int32_t>(v.majorVersion), minor = static_cast<int32_t>(v.minorVersion);
    if (v.servicePack.empty())
        return KovraUtilities::formatString(u"Windows %d.%d, build %u (%d bit)", major, minor, v.buildNumber, bits);
    return KovraUtilities::formatString(u"Windows %d.%d, build %u (%d bit) with %s", major, minor, v.buildNumber,
                                        bits, CKString(v.servicePack));
}

bool OperatingSystem::CSDVersionContainsString(const CKString& text) {
    return CKString(plat::GetOsVersion().servicePack).Find(text) >= 0;
}

// ====================================================================== locale and display

bool OperatingSystem::UseEnglishPaperSizes() {
    if (m_eEnglishPaperSizes == TRI_UNKNOWN) {
        std::u16string code = u"1";  // a failed read counts as code 1
        std::u16string read;
        if (plat::GetUserDefaultLocaleInfo(plat::LOCALE_ICOUNTRY, read) == plat::ERROR_SUCCESS)
            code = read;
        // Reads at most six digits. "52" and "502" fall into the ranges of the next line and give
        // true, "49" gives false; text without leading digits counts as 0 and gives true.
        const int32_t value = static_cast<int32_t>(LeadingDecimalNumber(code, 6));
        const bool american = (value >= 0 && value <= 2) || (value >= 50 && value <= 59) || (value >= 500 && value <= 599);
        m_eEnglishPaperSizes = american ? TRI_YES : TRI_NO;
    }
    return m_eEnglishPaperSizes == TRI_YES;
}

bool OperatingSystem::IsMetricCountry() {
    if (m_eMetricCountry == TRI_UNKNOWN) {
        std::u16string value;
        bool metric = false;
        if (plat::GetUserDefaultLocaleInfo(plat::LOCALE_IMEASURE, value) == plat::ERROR_SUCCESS) {
            // "0" stands for metric in this locale value. Text that doesn't start with a digit
            // also reads as 0 and so counts as metric.
            metric = LeadingDecimalNumber(value, 2) == 0;
        } else {
            metric = true;  // an empty reading converts to 0
        }
        m_eMetricCountry = metric ? TRI_YES : TRI_NO;
    }
    return m_eMetricCountry == TRI_YES;
}

bool OperatingSystem::IsHighContrastAccessibilityEnabled() {
    // The stand-ins have no display settings: high contrast is off.
    if (m_eHighContrast == TRI_UNKNOWN)
        m_eHighContrast = TRI_NO;
    return m_eHighContrast == TRI_YES;
}

bool OperatingSystem::IsUiThemeEnabled() {
    if (m_eUiTheme != TRI_UNKNOWN)
        return m_eUiTheme == TRI_YES;
    // Stored before the attempt, so a missing library, a missing function or an exception leaves
    // "no" as the lasting answer and the load isn't tried again.
    m_eUiTheme = TRI_NO;
    try {
        const CKString path = GetSystemDirectoryW() + u"\\UxTheme.dll";
        if (FileExists(path)) {
            // A loader of its own leaves the module held by this object alone. Its destructor
            // unloads the library at the end of this block, so the function pointer must not be
            // kept beyond it.
            OperatingSystem loader;
            if (ModuleHandle module = loader.LoadModule(path, false)) {
                using IsThemeActiveFunction = int (*)();
                auto isThemeActive = reinterpret_cast<IsThemeActiveFunction>(dlsym(module, "IsThemeActive"));
                if (isThemeActive && isThemeActive() != 0)
                    m_eUiTheme = TRI_YES;
            }
        }
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(__FILE__), __LINE__,
                                                u"OperatingSystem::IsUiThemeEnabled", nullptr, nullptr, CKString(),
                                                CKString());
    } catch (...) {
        KovraException::DisplayExceptionMessage(false, false, nullptr, CKString(__FILE__), __LINE__,
                                                u"OperatingSystem::IsUiThemeEnabled", nullptr, nullptr, CKString(),
                                                CKString());
    }
    return m_eUiTheme == TRI_YES;
}

bool OperatingSystem::GetInternetExplorerVersion(uint16_t& major, uint16_t& minor, uint16_t& build,
                                                 uint16_t& subBuild) {
    if (!m_bBrowserVersionRead) {
        // Set before the read, so a failed read isn't repeated on each call.
        m_bBrowserVersionRead = true;
        try {
            RegistryKey key;
            if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer\\",
                                             plat::KEY_READ)) {
                const CKString version = key.GetStringValue(u"Version", CKString());
                const std::vector<CKString> parts = version.Tokenize(u'.');
                // "9.0.8112.16421" fills the four numbers in order; a fifth part and later ones
                // are ignored. With fewer parts, those found are still stored, but the method
                // returns false.
                for (size_t i = 0; i < parts.size() && i < 4; ++i)
                    m_wBrowserVersion[i] = static_cast<uint16_t>(LeadingDecimalNumber(parts[i].View(), 6));
                m_bBrowserVersionComplete = parts.size() >= 4;
            }
        } catch (const KovraException&) {
        }
    }
    // The outputs are filled even when the result is false, so callers must look at the return
    // value before relying on them.
    major = m_wBrowserVersion[0];
    minor = m_wBrowserVersion[1];
    build = m_wBrowserVersion[2];
    subBuild = m_wBrowserVersion[3];
    return m_bBrowserVersionComplete;
}

// ====================================================================== sessions and rights

int32_t OperatingSystem::GetTerminalServicesClientProtocol() {
    return static_cast<int32_t>(plat::GetSessionClientProtocol());
}

int32_t OperatingSystem::GetTerminalServicesSessionId() {
    const uint32_t id = plat::GetCurrentSessionId();
    // An id beyond the int32_t range would turn negative in the cast, so it is reported as -1,
    // like having no session.
    return id == plat::kNoSessionId || id > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(id);
}

bool OperatingSystem::IsThreadWithLowPermissions() { return !RegistryKey::DoesThreadHavePermissiontoWriteToHkcu(); }

// Both tests must come out clean: the thread may write to the user's hive, and the process isn't
// in protected mode.
bool OperatingSystem::IsOkToWriteToHkcu() { return !(IsThreadWithLowPermissions() || IsIeProtectedModeProcess()); }

bool OperatingSystem::IsIeProtectedModeProcess() {
    // Held until the answer is stored, so a second thread waits and doesn't read the default false
    // while the library is still being asked.
    OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
    if (!m_csDLLPath.IsEmpty())
        return m_bInProtectedModeProcess;
    // Setting the path marks the question as answered before the load is tried. If the library or
    // its function is missing, false is kept and not sought again.
    m_csDLLPath = KovraUtilities::formatString(u"%s\\%s", GetSystemDirectoryW(), CKString(u"ieframe.dll"));
    m_bInProtectedModeProcess = false;
    OperatingSystem loader;
    if (ModuleHandle module = loader.LoadModule(m_csDLLPath, false)) {
        using Entry = int32_t (*)(int32_t*);
        if (auto entry = reinterpret_cast<Entry>(dlsym(module, "IEIsProtectedModeProcess"))) {
            int32_t answer = 0;
            const int32_t hr = entry(&answer);
            // "Not implemented" leaves the answer at false. For other codes the value written to
            // answer decides, and it starts at 0 in case the function doesn't write it.
            if (hr != kE_NOTIMPL)
                m_bInProtectedModeProcess = answer != 0;
        }
    }
    return m_bInProtectedModeProcess;
}

bool OperatingSystem::IsCitrixCpsvcProcess() {
    OperatingSystem os;
    return os.GetNameOfModule(nullptr, false).CompareNoCase(u"cpsvc.exe") == 0;
}

bool OperatingSystem::SetForegroundWindowAcrossProcesses(WindowHandle, bool) { return false; }

// ====================================================================== modules

std::string OperatingSystem::LinuxModuleFile(const std::string& file) {
    struct stat st {};
    // A file that exists under the exact name wins; otherwise the Linux form of the name is
    // returned without a test that it exists. lstat also accepts a dangling link, which
    // IsTrustedModuleFile then refuses because it can't be resolved.
    if (lstat(file.c_str(), &st) == 0)
        return file;
    return GetLinuxModuleFileName(CKString::FromUtf8(file)).ToUtf8();
}

CKString OperatingSystem::GetLinuxModuleFileName(const CKString& windowsName) {
    const int length = windowsName.GetLength();
    // Only names ending in ".dll", in any case, are changed, and there must be something in front
    // of the ending.
    if (length <= 4 || CKString(windowsName.c_str() + length - 4).CompareNoCase(u".dll") != 0)
        return windowsName;
    int start = length;
    // Finds where the file name begins. For "C:\x\foo.dll" start is 5 and the length 12, so 3
    // characters lie between the folder and the ending, and the result is "C:\x\libfoo.so".
    while (start > 0 && windowsName.GetAt(start - 1) != u'\\' && windowsName.GetAt(start - 1) != u'/')
        --start;
    CKString mapped(windowsName.c_str(), start);
    mapped += u"lib";
    mapped += CKString(windowsName.c_str() + start, length - 4 - start);
    mapped += u".so";
    return mapped;
}

ModuleHandle OperatingSystem::LoadTrustedModule(const CKString& path) {
    if (path.IsEmpty())
        return nullptr;
    // Absolute paths only ("C:\..." or a Linux path), never a name for the
    // loader's search path.
    std::string file;
    // Any other form, such as a bare name or "..\a.dll", leaves file empty and is refused below.
    if (path.GetAt(0) == u'/') {
        file = path.ToUtf8();
    } else if (path.GetLength() > 2 && path.GetAt(1) == u':' && (path.GetAt(2) == u'\\' || path.GetAt(2) == u'/')) {
        bool ok = false;
        file = ToLinuxPath(path, &ok);
        if (!ok)
            file.clear();
    }
    if (!file.empty())
        file = LinuxModuleFile(file);
    // This must come before any dlopen of the file, because loading a library already runs its
    // initialization code.
    if (file.empty() || !IsTrustedModuleFile(file))
        return nullptr;
    // A module of that name already in the process is the one handed out (as
    // the platform's loader does by module name), never a second copy of the
    // same library with globals of its own.
    const std::string name = file.substr(file.rfind('/') + 1);
    // RTLD_NOLOAD loads nothing, but a handle it returns counts as one more reference. Both
    // returns therefore give a handle that needs its own dlclose.
    if (void* loaded = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
        return loaded;
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

ModuleHandle OperatingSystem::LoadModule(const CKString& path, bool throwOnFailure) {
    // Gives up one use of the module held so far. Afterwards m_hModule is null, unless other uses
    // keep it.
    UnloadModule();
    if (throwOnFailure && m_hModule)
        KOVRA_THROW(ExceptionOperatingSystemFailure, "");
    ModuleHandle module = LoadTrustedModule(path);
    // Example: module A is held with count 2 and B is requested without throwing. The count drops
    // to 1, B is loaded and closed again, null is returned, and the count goes back to 2 with A
    // still held.
    if (m_hModule && m_hModule != module) {
        // A module still in use stays loaded with its count; keep the new one apart.
        if (module)
            dlclose(module);
        module = nullptr;
    } else {
        m_hModule = module;
    }
    // Counted even when nothing was loaded, so each call that returns can be paired with one
    // UnloadModule; with no handle held, that call just lowers the count.
    ++m_uModuleUseCount;
    if (!module && throwOnFailure)
        KOVRA_THROW(ExceptionOperatingSystemFailure, "");
    return module;
}

void OperatingSystem::UnloadModule(ModuleHandle module) {
    if (module == m_hModule) {
        if (m_uModuleUseCount > 0)
            --m_uModuleUseCount;
        if (m_uModuleUseCount > 0)
            return;
    }
    // A handle other than the held one has no count here and is closed at once.
    if (module)
        dlclose(module);
}

void OperatingSystem::UnloadModule() {
    // A count of 0 alone isn't enough to leave: after ReleaseModule a handle may still be held
    // with no uses, and it has to be closed here.
    if (m_uModuleUseCount == 0 && !m_hModule)
        return;
    ModuleHandle held = m_hModule;
    if (m_uModuleUseCount > 0)
        --m_uModuleUseCount;
    // Other users still rely on the module, so the handle stays open and stored.
    if (m_uModuleUseCount > 0)
        return;
    if (held)
        dlclose(held);
    m_hModule = nullptr;
}

void OperatingSystem::ReleaseModule() {
    // Gives up a use without closing anything, even at 0. The handle stays until the next
    // UnloadModule or LoadModule, or the destructor.
    if (m_uModuleUseCount > 0)
        --m_uModuleUseCount;
}

ModuleHandle OperatingSystem::GetCurrentModule() {
    // Counts the caller as a user, so each call needs a matching ReleaseModule or UnloadModule;
    // otherwise the count keeps the module from being closed. The count rises even when the
    // returned handle is null.
    ++m_uModuleUseCount;
    return m_hModule;
}

CKString OperatingSystem::GetNameOfModule(ModuleHandle module, bool wholePath) const {
    std::string linuxPath;
    if (!module) {
        linuxPath = KovraUtilities::getModuleName(nullptr).ToUtf8();
    } else {
        link_map* map = nullptr;
        // The loader's link map holds the path under which the library was loaded. On failure
        // linuxPath stays empty, and so does the result.
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            linuxPath = map->l_name;
    }
    if (linuxPath.empty())
        return CKString();
    const CKString name = ToWindowsPath(linuxPath);
    return wholePath ? name : KovraUtilities::getFileNameFromFullPath(name);
}

CKString OperatingSystem::GetModulePath(ModuleHandle module) const {
    const CKString name = GetNameOfModule(module, true);
    const int slash = name.ReverseFind(u'\\');
    // Without a backslash at the end: "C:\a\b.dll" gives "C:\a". A name that has no folder gives
    // an empty path.
    return slash < 0 ? CKString() : name.Left(slash);
}

bool OperatingSystem::ReadVersionBlock(const CKString& path) {
    // Keeps the block of one file, the last one read. A repeated question about the same path, in
    // any case, doesn't go to the disk, so a file replaced in the meantime still shows its old
    // version.
    if (!m_VersionBlock.empty() && m_csVersionBlockPath.CompareNoCase(path) == 0)
        return true;
    // The old block is dropped before the new read, so a failure can't leave one file's data to
    // answer for another.
    m_VersionBlock.clear();
    m_csVersionBlockPath.Empty();
    std::vector<uint8_t> block;
    if (path.IsEmpty() || plat::GetFileVersionInfo(path.View(), block) != plat::ERROR_SUCCESS || block.empty())
        return false;
    m_VersionBlock = std::move(block);
    m_csVersionBlockPath = path;
    return true;
}

const std::vector<uint8_t>* OperatingSystem::GetFileVersionBlock(const CKString& path) {
    // The pointer leads into this object's cache: a later query for another path changes or clears
    // the block, so callers must copy what they want to keep.
    return ReadVersionBlock(path) ? &m_VersionBlock : nullptr;
}

bool OperatingSystem::GetFileVersion(const CKString& path, uint64_t& version) {
    // Set first, so the caller gets 0 and not an old value when there is no version block.
    version = 0;
    if (!ReadVersionBlock(path))
        return false;
    uint64_t product = 0;
    return plat::VerQueryFixedFileInfo(m_VersionBlock, version, product);
}

bool OperatingSystem::GetFileVersion(ModuleHandle module, uint64_t& version) {
    return GetFileVersion(GetNameOfModule(module, true), version);
}

// The cast picks the overload for handles, as a bare nullptr could also be meant for the one that
// takes a path.
bool OperatingSystem::GetFileVersion(uint64_t& version) { return GetFileVersion(ModuleHandle(nullptr), version); }

uint32_t OperatingSystem::GetFileLanguage(const CKString& path) {
    std::vector<uint32_t> translations;
    // Unlike GetFileVersion, this throws when the file has no version data or names no language,
    // because the return value has no room for a failure. With several translations the first one
    // counts.
    if (!ReadVersionBlock(path) || !plat::VerQueryTranslations(m_VersionBlock, translations) || translations.empty())
        KOVRA_THROW(ExceptionOperatingSystemFailure, "");
    return translations.front();
}

uint32_t OperatingSystem::GetFileLanguage(ModuleHandle module) { return GetFileLanguage(GetNameOfModule(module, true)); }

CKString OperatingSystem::GetDisplayableFileVersion(const CKString& path) {
    uint64_t version = 0;
    // A text that can't be confused with a real version such as 0.0.0.0.
    if (!GetFileVersion(path, version))
        return u"??.??.??.??";
    return KovraUtilities::GetDisplayableFileVersion(version);
}

CKString OperatingSystem::GetDisplayableFileVersion(ModuleHandle module) {
    return GetDisplayableFileVersion(GetNameOfModule(module, true));
}

// ====================================================================== files and folders

bool OperatingSystem::FileExists(const CKString& path) const {
    uint32_t attributes = 0;
    // Asks for the attributes only, so a folder counts as existing too.
    return !path.IsEmpty() && plat::GetFileAttributes(path.View(), attributes) == plat::ERROR_SUCCESS;
}

bool OperatingSystem::IsFileInUse(const CKString& path) const { return plat::IsFileInUse(path.View()); }

bool OperatingSystem::GetFileCreationTime(const CKString& path, FileTime* out) {
    plat::FileInformation info;
    // On failure the caller's variable keeps its value; this also holds for the modified time and
    // the size below.
    if (!out || plat::GetFileInformation(path.View(), info) != plat::ERROR_SUCCESS)
        return false;
    *out = info.creationTime;
    return true;
}

bool OperatingSystem::GetFileModifiedTime(const CKString& path, FileTime* out) {
    plat::FileInformation info;
    if (!out || plat::GetFileInformation(path.View(), info) != plat::ERROR_SUCCESS)
        return false;
    *out = info.lastWriteTime;
    return true;
}

bool OperatingSystem::GetFileSize(const CKString& path, uint64_t* out) {
    plat::FileInformation info;
    if (!out || plat::GetFileInformation(path.View(), info) != plat::ERROR_SUCCESS)
        return false;
    *out = info.size;
    return true;
}

bool OperatingSystem::DeleteFileW(const CKString& path) {
    return !path.IsEmpty() && plat::DeleteFile(path.View()) == plat::ERROR_SUCCESS;
}

void OperatingSystem::SetFileReadonlyHidden(const CKString& path, bool set) {
    uint32_t attributes = 0;
    if (plat::GetFileAttributes(path.View(), attributes) != plat::ERROR_SUCCESS)
        return;
    constexpr uint32_t kBoth = plat::FILE_ATTRIBUTE_READONLY | plat::FILE_ATTRIBUTE_HIDDEN;
    // Changes just these two bits and writes the others back as they were read.
    attributes = set ? (attributes | kBoth) : (attributes & ~kBoth);
    plat::SetFileAttributes(path.View(), attributes);
}

bool OperatingSystem::FileIsReadOnly(const CKString& path) const {
    uint32_t attributes = 0;
    return plat::GetFileAttributes(path.View(), attributes) == plat::ERROR_SUCCESS &&
           (attributes & plat::FILE_ATTRIBUTE_READONLY);
}

void OperatingSystem::MakeSurePathEndsWithBackslash(CKString& path) {
    // An empty path stays empty; a lone backslash would turn "no folder" into the root. A forward
    // slash at the end doesn't count as a separator here.
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'\\')
        path += u'\\';
}

void OperatingSystem::RemoveTrailingBackslashIfPresent(CKString& path) {
    // Removes one backslash at most, and "C:\" becomes "C:", so callers that must not touch a
    // drive root need a check of their own.
    if (!path.IsEmpty() && path[path.GetLength() - 1] == u'\\')
        path = path.Left(path.GetLength() - 1);
}

bool OperatingSystem::CreateDirectoryW(const CKString& path) {
    auto createOne = [](const CKString& p) {
        const uint32_t e = plat::CreateDirectory(p.View());
        // A folder that is already there counts as created, which lets the walk below pass through
        // the existing levels.
        return e == plat::ERROR_SUCCESS || e == plat::ERROR_ALREADY_EXISTS;
    };
    if (path.IsEmpty())
        return false;
    // Tries the whole path first; the levels are walked only if that fails, usually because a
    // parent is missing.
    if (createOne(path))
        return true;
    CKString copy = path;
    RemoveTrailingBackslashIfPresent(copy);
    int start = -1;
    const int drive = copy.Find(u":\\");
    if (drive >= 0) {
        // Starts after the drive root, which can't be created. "C:\a\b\c" gives start 3, then
        // creates "C:\a" and "C:\a\b" in the loop and the full path at the end.
        start = drive + 2;
    } else if (copy.GetLength() >= 2 && copy[0] == u'\\' && copy[1] == u'\\') {
        const int serverEnd = copy.Find(u'\\', 2);
        // Skips the server name of a network path: for "\\srv\share\x" the first level tried is
        // "\\srv\share". If no start is found, as with a relative path, only the last step runs.
        start = serverEnd < 0 ? -1 : serverEnd + 1;
    }
    if (start >= 0) {
        for (int pos = copy.Find(u'\\', start); pos >= 0; pos = copy.Find(u'\\', pos + 1))
            if (!createOne(copy.Left(pos)))
                return false;
    }
    return createOne(copy);
}

bool OperatingSystem::DeleteDirectory(const CKString& folder, const CKString& pattern) {
    // Reports success without deleting anything, so these two names can't wipe the current folder
    // or its parent.
    if (folder == u"." || folder == u"..")
        return true;
    if (folder.IsEmpty() || pattern.IsEmpty())
        return false;
    return DeleteByPattern(folder, pattern, 0);
}

int32_t OperatingSystem::DeleteDirectoryRecursively(const CKString& folder, bool recurse) {
    return DeleteRecursively(folder, recurse, 0);
}

bool OperatingSystem::DeleteDirectoryUsingShell(const CKString& path) {
    uint32_t attributes = 0;
    if (path.IsEmpty() || plat::GetFileAttributes(path.View(), attributes) != plat::ERROR_SUCCESS)
        return false;
    // Only a real folder is deleted as a tree. A file or a link goes to the lines below, which
    // remove the entry itself and leave a link's target alone.
    if ((attributes & plat::FILE_ATTRIBUTE_DIRECTORY) && !(attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
        return plat::DeleteDirectoryTree(path.View(), false) == plat::ERROR_SUCCESS;
    plat::SetFileAttributes(path.View(), plat::FILE_ATTRIBUTE_NORMAL);
    return plat::DeleteFile(path.View()) == plat::ERROR_SUCCESS;
}

bool OperatingSystem::CopyFileOrDirectoryUsingShell(const CKString& from, const CKString& to) {
    return !from.IsEmpty() && !to.IsEmpty() && plat::CopyFileOrTree(from.View(), to.View()) == plat::ERROR_SUCCESS;
}

bool OperatingSystem::CopyDirectoryUsingShell(const CKString& from, const CKString& to) {
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    CKString source = from;
    // Avoids a doubled backslash: "C:\a\" and "C:\a" both end up as "C:\a\*.*".
    RemoveTrailingBackslashIfPresent(source);
    return plat::CopyFileOrTree((source + u"\\*.*").View(), to.View()) == plat::ERROR_SUCCESS;
}

bool OperatingSystem::DeleteDirUsingSelfDeletingDll(const CKString& path) {
    if (path.IsEmpty())
        return false;
    const uint32_t result = plat::DeleteDirectoryTree(path.View(), true);
    // A folder that is already gone counts as deleted.
    return result == plat::ERROR_SUCCESS || result == plat::ERROR_FILE_NOT_FOUND;
}

CKString OperatingSystem::GetTempPathW() { return CKString(plat::GetTempPath()); }

CKString OperatingSystem::GetWindowsDirectoryW() { return CKString(plat::GetKnownFolderPath(plat::KnownFolder::Windows)); }

CKString OperatingSystem::GetSystemDirectoryW() { return CKString(plat::GetKnownFolderPath(plat::KnownFolder::System)); }

CKString OperatingSystem::GetCurrentDirectoryW() {
    std::u16string path;
    if (plat::GetCurrentDirectory(path) != plat::ERROR_SUCCESS)
        return CKString();
    return CKString(path);
}

CKString OperatingSystem::GetColorDirectoryPath() { return GetSystemDirectoryW() + u"\\spool\\drivers\\color"; }

CKString OperatingSystem::GetTempFileNameW(const CKString& folder, const CKString& prefix, uint32_t unique) const {
    std::u16string name;
    // An empty result means that no name could be made; callers must test for it before they use
    // it as a path.
    if (plat::GetTempFileName(folder.View(), prefix.View(), unique, name) != plat::ERROR_SUCCESS)
        return CKString();
    return CKString(name);
}

CKString OperatingSystem::GetTempFileNameW(const CKString& prefix, uint32_t unique) const {
    return GetTempFileNameW(GetTempPathW(), prefix, unique);
}
