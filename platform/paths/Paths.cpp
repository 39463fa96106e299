#include "platform/paths/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win/Identity.h"
#include "platform/win/Text.h"
#include "platform/win/UserNames.h"
#include "platform/win/WinError.h"

namespace plat {

bool IsInvalidNameChar(char16_t c) noexcept {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

std::u16string_view StripTrailingDotsAndSpaces(std::u16string_view name) noexcept {
    size_t keep = name.size();
    while (keep > 0 && (name[keep - 1] == u'.' || name[keep - 1] == u' '))
        --keep;
    return name.substr(0, keep);
}

namespace {

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    AccountEntry account;
    if (FindUserById(static_cast<uint32_t>(geteuid()), account) && !account.home.empty() && account.home[0] == '/')
        return account.home;
    return "/tmp";
}

std::string MakeAbsolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE)
            return "/" + path;
        cwd.resize(cwd.size() * 2);
    }
    std::string base = cwd.data();
    if (base.back() != '/')
        base.push_back('/');
    return base + path;
}

// Splits the part after the drive into components, resolving "." and "..".
uint32_t NormalizeComponents(std::u16string_view rest, std::vector<std::u16string>& out) {
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find(u'\\', pos);
        if (end == std::u16string_view::npos)
            end = rest.size();
        std::u16string_view comp = rest.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty() || comp == u".")
            continue;
        if (comp == u"..") {
            if (out.empty())
                return ERROR_BAD_PATHNAME;
            out.pop_back();
            continue;
        }
        for (char16_t c : comp)
            if (IsInvalidNameChar(c))
                return ERROR_INVALID_NAME;
        const std::u16string_view kept = StripTrailingDotsAndSpaces(comp);
        if (kept.empty())
            return ERROR_INVALID_NAME;
        out.emplace_back(kept);
    }
    return ERROR_SUCCESS;
}

// The entry of folder whose name equals name without regard to case; the
// exact name wins.
std::string ResolveComponent(const std::string& folder, const std::string& name) {
    struct stat st{};
    const std::string exact = folder + "/" + name;
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return name;
    const std::u16string wanted = Utf8ToUtf16(name);
    std::string match = name;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (EqualsNoCase(Utf8ToUtf16(candidate), wanted)) {
            match = candidate;
            break;
        }
    }
    closedir(dir);
    return match;
}

std::u16string SanitizedUserName() {
    std::u16string name = KeptUserNameOfUid(GetThreadUid());
    for (char16_t& c : name)
        if (IsInvalidNameChar(c) || c == u'\\' || c == u'/')
            c = u'_';
    if (name.empty() || name == u"." || name == u"..")
        name = u"user";
    return name;
}

bool IsPerUser(KnownFolder folder) {
    switch (folder) {
    case KnownFolder::Profile:
    case KnownFolder::Documents:
    case KnownFolder::Desktop:
    case KnownFolder::AppData:
    case KnownFolder::LocalAppData:
    case KnownFolder::Temp:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string GetKovraRoot() {
    const char* root = std::getenv("KOVRA_ROOT");
    if (root && *root)
        return StripTrailingSlashes(MakeAbsolute(root));
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return StripTrailingSlashes(dataHome) + "/kovra";
    return StripTrailingSlashes(HomeFolder()) + "/.local/share/kovra";
}

bool EnsureDirectory(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !EnsureDirectory(path.substr(0, slash), mode))
        return false;
    if (mkdir(path.c_str(), mode) == 0)
        return true;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t MapWindowsPath(std::u16string_view windowsPath, std::string& linuxPath) {
    linuxPath.clear();
    std::u16string path(windowsPath);
    for (char16_t& c : path)
        if (c == u'/')
            c = u'\\';
    std::u16string_view view = path;
    if (view.substr(0, 4) == u"\\\\?\\") {
        view.remove_prefix(4);
        if (EqualsNoCase(view.substr(0, 4), u"UNC\\"))
            return ERROR_BAD_NETPATH;
    }
    if (view.empty())
        return ERROR_INVALID_NAME;
    if (view.substr(0, 2) == u"\\\\")
        return ERROR_BAD_NETPATH;

    enum { Relative, Drive } kind = Relative;
    char16_t drive = u'c';
    if (view.size() >= 2 && view[1] == u':') {
        const char16_t letter = view[0];
        if (!((letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z')))
            return ERROR_INVALID_NAME;
        drive = static_cast<char16_t>(letter | 0x20);
        view.remove_prefix(2);
        if (!view.empty() && view[0] != u'\\')
            return ERROR_INVALID_NAME;  // drive-relative paths have no meaning here
        kind = Drive;
    } else if (view[0] == u'\\') {
        kind = Drive;  // root of the current drive, which is always C:
    }

    std::vector<std::u16string> comps;
    if (const uint32_t rc = NormalizeComponents(view, comps); rc != ERROR_SUCCESS)
        return rc;

    if (kind == Relative) {
        if (comps.empty()) {
            linuxPath = ".";
            return ERROR_SUCCESS;
        }
        for (size_t i = 0; i < comps.size(); ++i) {
            if (i)
                linuxPath.push_back('/');
            linuxPath += Utf16ToUtf8(comps[i]);
        }
        return ERROR_SUCCESS;
    }

    if (drive == u'z') {
        linuxPath = "/";
        for (size_t i = 0; i < comps.size(); ++i) {
            if (i)
                linuxPath.push_back('/');
            linuxPath += Utf16ToUtf8(comps[i]);
        }
        return ERROR_SUCCESS;
    }

    std::string current = GetKovraRoot() + "/drive_" + static_cast<char>(drive);
    bool exists = true;
    for (const std::u16string& comp : comps) {
        std::string name = Utf16ToUtf8(comp);
        if (exists) {
            name = ResolveComponent(current, name);
            struct stat st{};
            exists = lstat((current + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        current += "/" + name;
    }
    linuxPath = current;
    return ERROR_SUCCESS;
}

uint32_t MapLinuxPath(std::string_view linuxPath, std::u16string& windowsPath) {
    windowsPath.clear();
    if (linuxPath.empty() || linuxPath[0] != '/')
        return ERROR_INVALID_NAME;
    auto split = [](std::string_view path, std::vector<std::string>& out) -> uint32_t {
        size_t pos = 0;
        while (pos <= path.size()) {
            size_t end = path.find('/', pos);
            if (end == std::string_view::npos)
                end = path.size();
            std::string_view comp = path.substr(pos, end - pos);
            pos = end + 1;
            if (comp.empty() || comp == ".")
                continue;
            if (comp == "..") {
                if (out.empty())
                    return ERROR_BAD_PATHNAME;
                out.pop_back();
                continue;
            }
            out.emplace_back(comp);
        }
        return ERROR_SUCCESS;
    };
    std::vector<std::string> comps;
    if (const uint32_t rc = split(linuxPath, comps); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> rootComps;
    split(GetKovraRoot(), rootComps);

    char16_t drive = u'Z';
    size_t first = 0;
    if (comps.size() > rootComps.size() && std::equal(rootComps.begin(), rootComps.end(), comps.begin())) {
        const std::string& folder = comps[rootComps.size()];
        if (folder.size() == 7 && folder.compare(0, 6, "drive_") == 0 && folder[6] >= 'a' && folder[6] <= 'y') {
            drive = static_cast<char16_t>(folder[6] - 'a' + 'A');
            first = rootComps.size() + 1;
        }
    }
    windowsPath = drive;
    windowsPath += u":\\";
    for (size_t i = first; i < comps.size(); ++i) {
        const std::u16string comp = Utf8ToUtf16(comps[i]);
        for (char16_t c : comp)
            if (IsInvalidNameChar(c) || c == u'\\') {
                windowsPath.clear();
                return ERROR_INVALID_NAME;
            }
        if (i > first)
            windowsPath += u'\\';
        windowsPath += comp;
    }
    return ERROR_SUCCESS;
}

std::u16string GetKnownFolderPath(KnownFolder folder, bool create) {
    std::u16string path;
    switch (folder) {
    case KnownFolder::Windows: path = u"C:\\Windows"; break;
    case KnownFolder::System: path = u"C:\\Windows\\System32"; break;
    case KnownFolder::Fonts: path = u"C:\\Windows\\Fonts"; break;
    case KnownFolder::SpoolDrivers: path = u"C:\\Windows\\System32\\spool\\drivers"; break;
    case KnownFolder::ProgramFiles: path = u"C:\\Program Files"; break;
    case KnownFolder::ProgramFilesX86: path = u"C:\\Program Files (x86)"; break;
    case KnownFolder::CommonAppData: path = u"C:\\ProgramData"; break;
    case KnownFolder::CommonDocuments: path = u"C:\\Users\\Public\\Documents"; break;
    default: {
        path = u"C:\\Users\\" + SanitizedUserName();
        switch (folder) {
        case KnownFolder::Documents: path += u"\\Documents"; break;
        case KnownFolder::Desktop: path += u"\\Desktop"; break;
        case KnownFolder::AppData: path += u"\\AppData\\Roaming"; break;
        case KnownFolder::LocalAppData: path += u"\\AppData\\Local"; break;
        case KnownFolder::Temp: path += u"\\AppData\\Local\\Temp"; break;
        default: break;
        }
    }
    }
    if (create) {
        std::string linux;
        if (MapWindowsPath(path, linux) == ERROR_SUCCESS) {
            if (IsPerUser(folder)) {
                // The profile folder itself is private; its parents are not.
                std::u16string profile = u"C:\\Users\\" + SanitizedUserName();
                std::string profileLinux;
                if (MapWindowsPath(profile, profileLinux) == ERROR_SUCCESS) {
                    const size_t slash = profileLinux.find_last_of('/');
                    EnsureDirectory(profileLinux.substr(0, slash), 0755);
                    EnsureDirectory(profileLinux, 0700);
                }
                EnsureDirectory(linux, 0700);
            } else {
                EnsureDirectory(linux, 0755);
            }
        }
    }
    return path;
}

uint32_t GetShellFolderPath(int csidl, std::u16string& windowsPath) {
    const bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
    KnownFolder folder;
    switch (csidl & 0xFF) {
    case CSIDL_DESKTOPDIRECTORY: folder = KnownFolder::Desktop; break;
    case CSIDL_PERSONAL: folder = KnownFolder::Documents; break;
    case CSIDL_FONTS: folder = KnownFolder::Fonts; break;
    case CSIDL_APPDATA: folder = KnownFolder::AppData; break;
    case CSIDL_LOCAL_APPDATA: folder = KnownFolder::LocalAppData; break;
    case CSIDL_COMMON_APPDATA: folder = KnownFolder::CommonAppData; break;
    case CSIDL_WINDOWS: folder = KnownFolder::Windows; break;
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86: folder = KnownFolder::System; break;
    case CSIDL_PROGRAM_FILES: folder = KnownFolder::ProgramFiles; break;
    case CSIDL_PROFILE: folder = KnownFolder::Profile; break;
    case CSIDL_PROGRAM_FILESX86: folder = KnownFolder::ProgramFilesX86; break;
    case CSIDL_COMMON_DOCUMENTS: folder = KnownFolder::CommonDocuments; break;
    default: windowsPath.clear(); return ERROR_INVALID_PARAMETER;
    }
    windowsPath = GetKnownFolderPath(folder, create);
    return ERROR_SUCCESS;
}

std::u16string GetTempPath() { return GetKnownFolderPath(KnownFolder::Temp, true) + u"\\"; }

}  // namespace plat
