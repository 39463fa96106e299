/*
 * Keeps the driver's per-user data in the registry and in low-integrity folders, and answers
 * questions about the calling thread's user. Single values are written through Store and read
 * through Read, which both settle the thread's identity before they build the path and touch the
 * key. Read keeps recent keys and answers per thread, valid only while the registry change stamp
 * stands still, so Store needs no cache handling of its own. The low-integrity switch changes both
 * root and path, so it has to be set before the calls it should affect.
 */
#include "toolbox/env/User.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/OsVersion.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/security/Security.h"
#include "platform/win/Identity.h"
#include "platform/win/UserNames.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/KFolder.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ResourceAccessControl.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr char16_t kLowKey[] = u"Software\\Kovra\\PrinterDriver\\V5.0\\Low";
constexpr char16_t kLowFolderTail[] = u"\\Kovra\\PrinterDriver\\V5.0\\Low\\";
constexpr uint32_t kLowFolderRights = 0x1301DF;
constexpr uint32_t kLowKeyRights = 0xC003001Fu;

CKString Sid(const char16_t* sid) { return CKString(sid); }

}  // namespace

plat::HKEY User::RootByContext() {
    return KovraUtilities::GetRegistryHiveByContext();
}

// The root is kept twice: m_hRootKey is the one in use, and m_hDefaultRootKey is what switching
// low integrity off returns to.
User::User(const CKString& component)
    : m_hRootKey(RootByContext()), m_hDefaultRootKey(m_hRootKey), m_csComponent(component) {}

User::User(plat::HKEY root, const CKString& component)
    : m_hRootKey(root), m_hDefaultRootKey(root), m_csComponent(component) {}

User::~User() = default;

// This moves only the root. The path follows in BuildRegistryPath, and there only for versioned
// calls; an unversioned call made with the switch on uses the ordinary component path under
// HKEY_LOCAL_MACHINE.
void User::SetUseLowIntegrityAccessibleRegistryKey(bool use) noexcept {
    m_bUseLowIntegrity = use;
    m_hRootKey = use ? plat::HKEY_LOCAL_MACHINE : m_hDefaultRootKey;
}

// ====================================================================== paths

CKString User::GetUserBasePathFromRegistry(bool versioned) {
    return versioned ? CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") : CKString(u"Software\\Kovra\\PrinterDriver\\");
}

CKString User::GetCurrentUserBasePath(bool versioned) const {
    CKString path = CKString(u"Software\\Kovra\\") + m_csComponent + u"\\";
    if (versioned)
        path += u"V5.0\\";
    return path;
}

namespace {

// Text as a "%s" of it shows: up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text) noexcept {
    // Without a NUL, find returns npos and substr then yields the whole text.
    return text.substr(0, text.find(u'\0'));
}

}  // namespace

// The base path and the sub-key joined in one buffer; each part ends at its
// first NUL, as when they are formatted together.
CKString User::BuildRegistryPath(const CKString& subKey, bool versioned) const {
    const std::u16string_view sub = UpToNul(subKey.View());
    std::u16string path;
    // The low-integrity base is the current user's own key and leaves the component out, so
    // objects with different components share the same sub-keys there.
    if (m_bUseLowIntegrity && versioned) {
        const CKString low = GetCurrentUsersLowIntegrityRegKeyName();
        const std::u16string_view base = UpToNul(low.View());
        path.reserve(base.size() + sub.size());
        path.append(base);
    } else {
        // For component "ABC" and sub-key "Fax" the versioned result is
        // Software\Kovra\ABC\V5.0\Fax, and the unversioned one is Software\Kovra\ABC\Fax. The base
        // brings its own trailing backslash, so the sub-key is given without a leading one.
        constexpr std::u16string_view kHead = u"Software\\Kovra\\";
        const std::u16string_view component = m_csComponent.View();
        const std::u16string_view name = UpToNul(component);
        const std::u16string_view tail = versioned ? u"\\V5.0\\" : u"\\";
        path.reserve(kHead.size() + name.size() + tail.size() + sub.size());
        path.append(kHead).append(name);
        // A NUL in the component's name ends the base path there.
        if (name.size() == component.size())
            path.append(tail);
    }
    path.append(sub);
    return CKString(std::u16string_view(path));
}

void User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(plat::HKEY& root, CKString& path) {
    root = plat::HKEY_LOCAL_MACHINE;
    path = kLowKey;
}

// The last part depends on the owner of the calling thread, so the result can differ before and
// after a change of impersonation. The trailing backslash lets callers append a sub-key directly.
CKString User::GetCurrentUsersLowIntegrityRegKeyName() {
    return CKString(kLowKey) + u"\\" + ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner() + u"\\";
}

CKString User::GetSpoolersLowIntegrityRegKeyName() {
    return CKString(kLowKey) + u"\\" + ResourceAccessControl::GetRegKeyNameForSystemAccounts() + u"\\";
}

bool User::GetCurrentUsersRegKeyNameForPrinter(PrinterHandle printer, const CKString& printerName, plat::HKEY& root,
                                               CKString& key) {
    CKString name = printerName;
    // The printer handle is asked for its name only when the caller gave none. On failure root and
    // key are left as they were, and the cache variants below pass the false on before they append
    // anything.
    if (name.IsEmpty() && !Printer::GetPrinterName(printer, name))
        return false;
    root = plat::HKEY_LOCAL_MACHINE;
    key = GetCurrentUsersLowIntegrityRegKeyName() + KovraUtilities::ConvertPrinterNameToRegistryKey(name, printer);
    return true;
}

bool User::GetCurrentUsersRegKeyForPtPcCache(PrinterHandle printer, const CKString& printerName, plat::HKEY& root,
                                             CKString& key) {
    if (!GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, key))
        return false;
    key += u"\\PtPcCache";
    return true;
}

bool User::GetCurrentUsersRegKeyForDevmode1stLevelCache(PrinterHandle printer, const CKString& printerName,
                                                        plat::HKEY& root, CKString& key) {
    // The first-level cache lives in the printer's key itself; its entries
    // are the sub-key "1stLevel".
    return GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, key);
}

bool User::GetCurrentUsersRegKeyForDevmodeMergeCache(PrinterHandle printer, const CKString& printerName,
                                                     plat::HKEY& root, CKString& key) {
    if (!GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, key))
        return false;
    key += u"\\MergedDms";
    return true;
}

// ====================================================================== low-integrity folders

CKString User::GetBaseLowIntegrityFolderPathCreatedAtInstall() {
    std::u16string common;
    plat::GetShellFolderPath(plat::CSIDL_COMMON_APPDATA, common);
    return CKString(common) + kLowFolderTail;
}

bool User::CreateBaseLowIntegrityFolderPathAndSetAccessControl() {
    // Clears what an earlier call left behind, so an old error code is not mistaken for one from
    // this attempt.
    plat::SetLastError(plat::ERROR_SUCCESS);
    const CKString base = GetBaseLowIntegrityFolderPathCreatedAtInstall();
    if (!OperatingSystem::CreateDirectoryW(base))
        return false;
    FileAccessControl access(base, true);
    CKString users, networkService, everyone;
    bool ok = true;
    // The account is looked up by SID because group names are localised on Windows. If the lookup
    // fails, the rights call is skipped and the step counts as failed.
    ok = ResourceAccessControl::GetTrusteeNameFromStringSid(Sid(plat::kSidUsers), users) &&
         access.ChangeAccessRightsAndIntegrityLevel(kLowFolderRights, ResourceAccessControl::GRANT_ACCESS,
                                                    ResourceAccessControl::kLowIntegrityRid, users) &&
         ok;
    // The earlier result stands last in the condition, so this step is tried even if the one
    // before it failed. One failure is still enough to make the final answer false.
    ok = ResourceAccessControl::GetTrusteeNameFromStringSid(Sid(plat::kSidNetworkService), networkService) &&
         access.ChangeAccessRightsAndIntegrityLevel(kLowFolderRights, ResourceAccessControl::GRANT_ACCESS,
                                                    ResourceAccessControl::kLowIntegrityRid, networkService) &&
         ok;
    ok = ResourceAccessControl::GetTrusteeNameFromStringSid(Sid(plat::kSidEveryone), everyone) &&
         access.DenyAccessRights(0x20, everyone) && ok;
    return ok;
}

bool User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl() {
    plat::SetLastError(plat::ERROR_SUCCESS);
    plat::HKEY root = plat::kNullKey;
    CKString path;
    GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, path);
    uint32_t error = 0;
    try {
        // The handle serves only to make sure that the key exists. It is released at the end of
        // the try block, before the access rights are changed by path.
        std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(root, path, plat::KEY_ALL_ACCESS, error);
        if (!key || !key->IsKeyValid())
            return false;
    } catch (const KovraException&) {
        return false;
    }
    RegistryAccessControl access(root, path, false);
    CKString users, networkService;
    bool ok = ResourceAccessControl::GetTrusteeNameFromStringSid(Sid(plat::kSidUsers), users) &&
              access.ChangeAccessRightsAndIntegrityLevel(kLowKeyRights, ResourceAccessControl::GRANT_ACCESS,
                                                         ResourceAccessControl::kLowIntegrityRid, users);
    // As with the folder, ok comes last so that the second account gets its rights even when the
    // first one failed.
    ok = ResourceAccessControl::GetTrusteeNameFromStringSid(Sid(plat::kSidNetworkService), networkService) &&
         access.ChangeAccessRightsAndIntegrityLevel(kLowKeyRights, ResourceAccessControl::GRANT_ACCESS,
                                                    ResourceAccessControl::kLowIntegrityRid, networkService) &&
         ok;
    return ok;
}

CKString User::GetCurrentUsersLowIntegrityFolderPath(bool create) {
    const CKString base = GetBaseLowIntegrityFolderPathCreatedAtInstall();
    // Any answer other than 1 counts as missing, so the shared base and its access rights are set
    // up before the user's own folder is made inside it.
    if (create && KFolder::DoesFolderExist(base.c_str()) != 1)
        CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    const CKString own = base + ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner() + u"\\";
    if (create) {
        // When creating, the private folder must be in place or the caller gets an empty path.
        // Without create, a folder that does not exist is no error: its path is returned all the
        // same.
        if (plat::EnsurePrivateDirectory(own.View()) != plat::ERROR_SUCCESS)
            return CKString();
    } else if (KFolder::DoesFolderExist(own.c_str()) == 1) {
        // An existing folder must be the user's own, never a planted link.
        uint32_t attributes = 0;
        // The path built above ends in a backslash, so Left removes exactly that character before
        // the attributes are asked for. Unreadable attributes are treated like a link and give an
        // empty path.
        if (plat::GetFileAttributes(own.Left(own.GetLength() - 1).View(), attributes) != plat::ERROR_SUCCESS ||
            (attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT))
            return CKString();
    }
    return own;
}

CKString User::GetCurrentUsersFolderPathForPtPcCache(PrinterHandle printer, const CKString& printerName, bool create,
                                                     int32_t& error, const CKString& baseFolder) {
    error = 0;
    CKString base = baseFolder;
    // A caller's base folder takes the place of the user's low-integrity folder and is used as
    // given, apart from the closing backslash. With base C:\Temp and a converted printer name P
    // the result is C:\Temp\P\ptpc\.
    if (!base.IsEmpty())
        OperatingSystem::MakeSurePathEndsWithBackslash(base);
    else
        base = GetCurrentUsersLowIntegrityFolderPath(create);
    CKString name = printerName;
    if (base.IsEmpty() || (name.IsEmpty() && !Printer::GetPrinterName(printer, name))) {
        // No base folder or no printer name: error is -1 and the path is empty.
        error = -1;
        return CKString();
    }
    const CKString folder = base + KovraUtilities::ConvertPrinterNameToRegistryKey(name, printer) + u"\\ptpc\\";
    // If the folder cannot be made, the path is still returned with error set to -1, so callers
    // must test error and not just look for an empty path.
    if (create && !OperatingSystem::CreateDirectoryW(folder))
        error = -1;
    return folder;
}

CKString User::GetCurrentUsersDevmodeMergeCacheFileName(const CKString& printerKey, const CKString&,
                                                        const CKString& subFolder, const CKString&, bool create) {
    CKString base;
    // A sub-folder name selects a folder directly under the shared base; otherwise the user's own
    // folder is used, and that one is created even when create is false. The create flag governs
    // only the 2ndLevelDm folder below.
    if (!subFolder.IsEmpty())
        base = GetBaseLowIntegrityFolderPathCreatedAtInstall() + subFolder + u"\\";
    else
        base = GetCurrentUsersLowIntegrityFolderPath(true);
    if (base.IsEmpty())
        return CKString();
    const CKString folder = base + printerKey + u"\\2ndLevelDm\\";
    if (create)
        OperatingSystem::CreateDirectoryW(folder);
    // The hash is taken from the printer key alone, so the same key leads back to the same file
    // name.
    return KovraUtilities::formatString(u"%sl2c_%x.tmp", folder, Hash32::GetHash32(printerKey));
}

// ====================================================================== folders

CKString User::GetPersonalFolderPath(int32_t csidl) const {
    std::u16string path;
    // A failed lookup and an empty answer both fall back to the Windows directory, whereas
    // GetUserProfileDirectory throws when it finds no path.
    if (plat::GetShellFolderPath(csidl, path) == plat::ERROR_SUCCESS && !path.empty())
        return CKString(path);
    return OperatingSystem::GetWindowsDirectoryW();
}

CKString User::GetUserProfileDirectory() const {
    const std::u16string path = plat::GetKnownFolderPath(plat::KnownFolder::Profile);
    if (path.empty())
        KOVRA_THROW(ExceptionUserFailure, "");
    return CKString(path);
}

CKString User::GetTempFolderPath() { return OperatingSystem::GetTempPathW(); }

CKString User::GetTempFileNameW() const {
    OperatingSystem os;
    return os.GetTempFileNameW(GetTempFolderPath(), u"NGTMP", 0);
}

// ====================================================================== identity

bool User::GetCurrentUserName(CKString& name) {
    // The uid is the thread's, so under impersonation this names the impersonated user and not the
    // account of the process.
    const std::u16string login = plat::KeptUserNameOfUid(plat::GetThreadUid());
    if (login.empty())
        return false;
    name = CKString(login);
    return true;
}

CKString User::GetUserNameW() {
    CKString name;
    GetCurrentUserName(name);
    return name;
}

bool User::GetCurrentUsersDomain(CKString& domain) {
    // The machine's own name is given as the domain, whoever the user is.
    const std::u16string machine = plat::GetComputerName();
    if (machine.empty())
        return false;
    domain = CKString(machine);
    return true;
}

CKString User::CutCanonicalNameAtFirstSlash(const CKString& canonical) {
    // The search starts at index 1, so a slash in first place does not count as the end of the
    // name. Without a slash the whole text is returned.
    const int slash = canonical.Find(u'/', 1);
    return slash < 0 ? canonical : canonical.Left(slash);
}

bool User::GetFullyQualifyDomainName(CKString& name) {
    // The canonical name of a user is "<DNS domain>/Users/<login>"; the
    // DNS domain is the part of the host's full name after its first dot.
    const CKString host(plat::GetFullComputerName());
    const int dot = host.Find(u'.');
    // A host name without a dot, or with its first dot at the very end, has no domain part; name
    // is then left untouched.
    if (dot < 0 || dot + 1 >= host.GetLength())
        return false;
    // For host pc.example.test this builds "example.test/Users/" plus the login, and the cut at
    // the first slash leaves "example.test". The login therefore never shows in the result.
    const CKString canonical = host.Mid(dot + 1) + u"/Users/" + GetUserNameW();
    name = CutCanonicalNameAtFirstSlash(canonical);
    return true;
}

CKString User::GetFullComputerName() { return CKString(plat::GetFullComputerName()); }

bool User::GetCurrentUserLogonTime(FileTime* time) const {
    if (!time)
        return false;
    *time = 0;
    CKString current;
    if (!GetCurrentUserName(current))
        return false;
    std::vector<plat::LogonSession> sessions;
    if (plat::EnumerateLogonSessions(sessions) != plat::ERROR_SUCCESS)
        return false;
    for (const plat::LogonSession& session : sessions) {
        if (session.sid.empty() || session.userName.empty())
            continue;
        const uint32_t type = session.logonType;
        // Windows logon types for people at a desktop: 2 interactive, 10 remote interactive, 11
        // cached interactive and 12 cached remote interactive. Service, batch and network logons
        // are passed over.
        if (type != 2 && type != 10 && type != 11 && type != 12)
            continue;
        // Sessions are matched by user name, and the first match in enumeration order wins.
        // Without a match the time stays 0 and the answer is false.
        if (CKString(session.userName) == current) {
            *time = session.logonTime;
            return true;
        }
    }
    return false;
}

bool User::IsThreadRunningAsAdmin() const {
    bool member = false;
    // The effective token is the impersonated one when the thread impersonates. A failed check
    // throws, so false always means "not a member".
    if (plat::CheckTokenMembership(plat::GetEffectiveToken(), plat::kSidAdministrators, member) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionUserFailure, "");
    return member;
}

bool User::IsUserAdmin() const {
    const plat::Token token = plat::GetProcessToken();
    bool member = false;
    if (plat::CheckTokenMembership(plat::GetEffectiveToken(), plat::kSidAdministrators, member) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionUserFailure, "");
    if (member)
        return true;
    // Linked tokens came with User Account Control in Windows Vista, major version 6. On older
    // systems the membership test above is already the final answer.
    if (plat::GetOsVersion().majorVersion < 6)
        return false;
    plat::Token linked;
    // Under User Account Control an administrator normally runs with a filtered token, and the
    // full one is linked to it. Testing the linked token therefore recognises an administrator
    // whose process is not elevated. The link is taken from the process token, while the first
    // test used the thread's effective one.
    const uint32_t result = plat::GetLinkedToken(token, linked);
    if (result == plat::ERROR_SUCCESS) {
        if (plat::CheckTokenMembership(linked, plat::kSidAdministrators, member) != plat::ERROR_SUCCESS)
            KOVRA_THROW(ExceptionUserFailure, "");
        return member;
    }
    // These two results are taken to mean that there is no second token to examine, so the user is
    // no administrator. Any other error throws.
    if (result == plat::ERROR_NO_SUCH_LOGON_SESSION || result == plat::ERROR_PRIVILEGE_NOT_HELD)
        return false;
    KOVRA_THROW(ExceptionUserFailure, "");
}

// ====================================================================== per-user data

template <class F>
void User::Store(plat::HKEY root, const CKString& subKey, bool versioned, F&& write) const {
    // Declared outside the try block so that it lives through both the key creation and the write.
    // Only the machine hive asks it to drop the impersonation.
    RevertToPrinterSelfWrapper revert;
    if (root == plat::HKEY_LOCAL_MACHINE)
        revert.RemoveImpersonationTokenOnlyIfInSpooler();
    try {
        uint32_t error = 0;
        std::unique_ptr<RegistryKey> key =
            RegistryKey::CreateRegistryKey(root, BuildRegistryPath(subKey, versioned), plat::KEY_WRITE, error);
        // Storing is best effort: with no valid key the write is skipped, and a registry request
        // exception ends here, so callers get no sign of either.
        if (key && key->IsKeyValid())
            write(*key);
    } catch (const ExceptionRegistryRequest&) {
    }
}

namespace {

// The keys this thread last opened for reading, all under one registry
// change stamp: while the stamp holds, nothing that opening the path again
// would answer can have changed (no key made, removed or renamed, no other
// identity on the thread), so the kept handle reads what a fresh one would.
// They are closed when the stamp moves on, and when the thread ends.
struct KeptReadKeys {
    struct Entry {
        plat::HKEY root;
        std::u16string path;
        RegistryKey key;
    };
    // Limits the open handles a thread holds. Once eight keys are kept, further ones are opened
    // for a single read and closed again, until a new stamp empties the list.
    static constexpr size_t kMaxEntries = 8;
    uint64_t stamp = 0;
    std::vector<Entry> entries;

    // The kept key of that path, or null; drops every kept key when the
    // stamp is not the one they were opened under.
    const RegistryKey* Find(uint64_t now, plat::HKEY root, std::u16string_view path) {
        // Clearing destroys the RegistryKey objects, so pointers returned by earlier calls are
        // invalid from here on.
        if (now != stamp) {
            entries.clear();
            stamp = now;
            return nullptr;
        }
        for (const Entry& e : entries)
            if (e.root == root && e.path == path)
                return &e.key;
        return nullptr;
    }
};
// One set per thread, so no lock is needed and no handle is shared between threads.
thread_local KeptReadKeys t_keptReadKeys;

// The answers this thread's reads gave last, for each reader, value and
// default, all under one registry change stamp: while it holds, reading
// again would answer the same (nothing written by anyone, no other identity
// on the thread). Dropped when the stamp moves on.
template <class T>
struct KeptReadValues {
    struct Entry {
        // Tells apart readers that share a value type. The boolean reader 'b' and the existence
        // test 'e' both keep bool; without this field, a stored false could be returned as "does
        // not exist".
        char kind;
        plat::HKEY root;
        bool lowIntegrity;
        bool versioned;
        std::u16string component;
        std::u16string subKey;
        std::u16string name;
        // Part of the match, because a missing value is answered with the caller's default: a read
        // with default 5 must not answer a later one with default 7.
        T defaultValue;
        T value;
    };
    // A full list takes no new entries and evicts none; it starts afresh when the stamp moves.
    static constexpr size_t kMaxEntries = 32;
    uint64_t stamp = 0;
    std::vector<Entry> entries;

    const T* Find(uint64_t now, char kind, plat::HKEY root, bool lowIntegrity, bool versioned,
                  std::u16string_view component, std::u16string_view subKey, std::u16string_view name,
                  const T& defaultValue) {
        if (now != stamp) {
            entries.clear();
            stamp = now;
            return nullptr;
        }
        for (const Entry& e : entries)
            if (e.kind == kind && e.root == root && e.lowIntegrity == lowIntegrity && e.versioned == versioned &&
                e.name == name && e.subKey == subKey && e.component == component && e.defaultValue == defaultValue)
                return &e.value;
        return nullptr;
    }
};
template <class T>
thread_local KeptReadValues<T> t_keptReadValues;

}  // namespace

// Tries the cheapest source first: a kept answer, then a kept open key, then a newly opened key.
// Whatever is found on the way is kept for the next call, provided that the stamp has not moved in
// the meantime.
template <class T, class F>
T User::Read(char kind, plat::HKEY root, const CKString& subKey, const CKString& name, bool versioned,
             const T& defaultValue, F&& read) const {
    RevertToPrinterSelfWrapper revert;
    if (root == plat::HKEY_LOCAL_MACHINE)
        revert.RemoveImpersonationTokenOnlyIfInSpooler();
    try {
        // Taken as the read is made, after the identity is settled.
        const uint64_t stamp = plat::RegChangeStamp();
        // The path depends on the user's SID only for a low-integrity key.
        const bool low = m_bUseLowIntegrity && versioned;
        KeptReadValues<T>& values = t_keptReadValues<T>;
        // A stamp of 0 turns both caches off for this call: nothing is looked up and nothing is
        // kept.
        if (stamp != 0) {
            if (const T* value = values.Find(stamp, kind, root, low, versioned, m_csComponent.View(), subKey.View(),
                                             name.View(), defaultValue))
                return *value;
        }
        // Built only after the value list has missed, so a repeated read spares the path and, for
        // low integrity, the lookup of the thread owner's key name.
        const CKString path = BuildRegistryPath(subKey, versioned);
        KeptReadKeys& kept = t_keptReadKeys;
        const RegistryKey* key = stamp != 0 ? kept.Find(stamp, root, path.View()) : nullptr;
        // Owns the handle when the key is not kept. It has to outlive the read below, because key
        // may point at it.
        RegistryKey opened;
        if (!key) {
            if (!RegistryKey::OpenRegistryKey(opened, root, path, plat::KEY_READ)) {
                // No key: the default, which the same read answers again
                // while nothing changed (a key made moves the stamp).
                if (stamp != 0 && values.entries.size() < KeptReadValues<T>::kMaxEntries &&
                    plat::RegChangeStamp() == stamp)
                    values.entries.push_back(typename KeptReadValues<T>::Entry{
                        kind, root, low, versioned, std::u16string(m_csComponent.View()),
                        std::u16string(subKey.View()), std::u16string(name.View()), defaultValue, defaultValue});
                return defaultValue;
            }
            key = &opened;
            // Kept only when nothing changed while it was opened.
            if (stamp != 0 && kept.entries.size() < KeptReadKeys::kMaxEntries && plat::RegChangeStamp() == stamp) {
                // Find has already brought the list to this stamp, so the new entry belongs with
                // those beside it.
                kept.entries.push_back(KeptReadKeys::Entry{root, std::u16string(path.View()), std::move(opened)});
                // The handle has moved out of opened, so key must point at the kept entry. The
                // pointer is taken after push_back, which may relocate the entries.
                key = &kept.entries.back().key;
            }
        }
        T value = read(*key);
        // Kept only when nothing changed while it was read.
        if (stamp != 0 && values.entries.size() < KeptReadValues<T>::kMaxEntries && plat::RegChangeStamp() == stamp)
            values.entries.push_back(typename KeptReadValues<T>::Entry{
                kind, root, low, versioned, std::u16string(m_csComponent.View()), std::u16string(subKey.View()),
                std::u16string(name.View()), defaultValue, value});
        return value;
    } catch (const ExceptionRegistryRequest&) {
        // A failed read gives the default but is not kept, so the next call tries the registry
        // again.
        return defaultValue;
    }
}

void User::StoreUserDataStringInRegistry(const CKString& subKey, const CKString& name, bool, const CKString& value,
                                         bool versioned) {
    // The unnamed bool parameter is ignored. The lambda may capture by reference because Store
    // runs it before returning; the other Store callers work the same way.
    Store(m_hRootKey, subKey, versioned, [&](const RegistryKey& key) { key.SetStringValue(name, value); });
}

void User::StoreUserDataLongInRegistry(const CKString& subKey, const CKString& name, bool, int32_t value,
                                       bool versioned) {
    Store(m_hRootKey, subKey, versioned, [&](const RegistryKey& key) { key.SetLongValue(name, value); });
}

void User::StoreUserDataBooleanInRegistry(const CKString& subKey, const CKString& name, bool, bool value,
                                          bool versioned) {
    Store(m_hRootKey, subKey, versioned, [&](const RegistryKey& key) { key.SetBooleanValue(name, value); });
}

void User::StoreUserDataBytesInRegistry(const CKString& subKey, const CKString& name, bool, const ByteBuffer& value,
                                        bool versioned) {
    Store(m_hRootKey, subKey, versioned, [&](const RegistryKey& key) { key.SetBytesValue(name, value); });
}

void User::StoreDataStringInHklmRegistry(const CKString& subKey, const CKString& name, bool, const CKString& value,
                                         bool versioned) {
    // The root is fixed here, but the path still comes from BuildRegistryPath, so with low
    // integrity on, a versioned call lands in the current user's low-integrity key.
    Store(plat::HKEY_LOCAL_MACHINE, subKey, versioned, [&](const RegistryKey& key) { key.SetStringValue(name, value); });
}

void User::StoreDataLongInHklmRegistry(const CKString& subKey, const CKString& name, bool, int32_t value,
                                       bool versioned) {
    Store(plat::HKEY_LOCAL_MACHINE, subKey, versioned, [&](const RegistryKey& key) { key.SetLongValue(name, value); });
}

CKString User::GetUserDataStringFromRegistry(const CKString& subKey, const CKString& name,
                                             const CKString& defaultValue, bool versioned) const {
    // The default is passed twice: Read returns it when the key is missing or the request fails,
    // and GetStringValue gets it for the value itself.
    return Read('s', m_hRootKey, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetStringValue(name, defaultValue); });
}

int32_t User::GetUserDataLongFromRegistry(const CKString& subKey, const CKString& name, int32_t defaultValue,
                                          bool versioned) const {
    return Read('l', m_hRootKey, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetLongValue(name, defaultValue); });
}

bool User::GetUserDataBooleanFromRegistry(const CKString& subKey, const CKString& name, bool defaultValue,
                                          bool versioned) const {
    return Read('b', m_hRootKey, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetBooleanValue(name, defaultValue); });
}

ByteBuffer User::GetUserDataBytesFromRegistry(const CKString& subKey, const CKString& name,
                                              const ByteBuffer& defaultValue, bool versioned) const {
    return Read('y', m_hRootKey, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetBytesValue(name, defaultValue); });
}

CKString User::GetDataStringFromHklmRegistry(const CKString& subKey, const CKString& name,
                                             const CKString& defaultValue, bool versioned) const {
    // Shares the kind 's' with the user reader; the root stored in each entry keeps their answers
    // apart.
    return Read('s', plat::HKEY_LOCAL_MACHINE, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetStringValue(name, defaultValue); });
}

int32_t User::GetDataLongFromHklmRegistry(const CKString& subKey, const CKString& name, int32_t defaultValue,
                                          bool versioned) const {
    return Read('l', plat::HKEY_LOCAL_MACHINE, subKey, name, versioned, defaultValue,
                [&](const RegistryKey& key) { return key.GetLongValue(name, defaultValue); });
}

bool User::DoesUserDataExistInRegistry(const CKString& subKey, const CKString& name, bool versioned) const {
    // A missing key and a failed request both answer false, just like a missing value.
    return Read('e', m_hRootKey, subKey, name, versioned, false,
                [&](const RegistryKey& key) { return key.DoesValueExist(name); });
}

void User::DeleteUserDataInRegistry(const CKString& subKey, const CKString& name, bool versioned) {
    // Deleting goes through Store as well, so it gets the same identity handling and its failures
    // are equally silent.
    Store(m_hRootKey, subKey, versioned, [&](const RegistryKey& key) { key.DeleteValue(name); });
}

void User::DeleteUserKeyInRegistry(const CKString& subKey, bool versioned) {
    RevertToPrinterSelfWrapper revert;
    if (m_hRootKey == plat::HKEY_LOCAL_MACHINE)
        revert.RemoveImpersonationTokenOnlyIfInSpooler();
    // An empty sub-key leaves just the base path, such as Software\Kovra\ABC\V5.0\, so the call is
    // then aimed at everything stored for the component. The result is not passed on.
    plat::RegDeleteTree(m_hRootKey, BuildRegistryPath(subKey, versioned).View());
}

void User::EnumUserKeyNames(const CKString& subKey, std::vector<CKString>& names, bool versioned) const {
    // Emptied first, so a key that cannot be opened yields an empty list and not the caller's old
    // names.
    names.clear();
    RevertToPrinterSelfWrapper revert;
    if (m_hRootKey == plat::HKEY_LOCAL_MACHINE)
        revert.RemoveImpersonationTokenOnlyIfInSpooler();
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, m_hRootKey, BuildRegistryPath(subKey, versioned), plat::KEY_READ))
            key.EnumKeyNames(names);
    } catch (const ExceptionRegistryRequest&) {
        // Unlike Read, which hides a failed request behind the default, the enumerations report it
        // to the caller as ExceptionUserFailure.
        KOVRA_THROW(ExceptionUserFailure, "");
    }
}

void User::EnumUserValueNames(const CKString& subKey, std::vector<CKString>& names, bool versioned) const {
    names.clear();
    RevertToPrinterSelfWrapper revert;
    if (m_hRootKey == plat::HKEY_LOCAL_MACHINE)
        revert.RemoveImpersonationTokenOnlyIfInSpooler();
    try {
        // Opened anew on each call: the enumerations use neither of the per-thread caches.
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, m_hRootKey, BuildRegistryPath(subKey, versioned), plat::KEY_READ))
            key.EnumValueNames(names);
    } catch (const ExceptionRegistryRequest&) {
        KOVRA_THROW(ExceptionUserFailure, "");
    }
}
