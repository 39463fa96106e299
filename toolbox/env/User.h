#pragma once
// User: the person (or service account) on whose behalf the code runs:
// names, domain, administrator tests, logon time, the standard per-user
// folders, the per-user registry tree under "Software\Kovra\" and the
// low-integrity areas.
//
// Registry tree. The root is HKEY_LOCAL_MACHINE inside the spooler and
// HKEY_CURRENT_USER elsewhere (or the root given); paths are
// "Software\Kovra\" + component + "\" (+ "V5.0\" when versioned) + sub-key.
// With the low-integrity choice, versioned paths lead into the current
// user's low-integrity key below HKLM "Software\Kovra\PrinterDriver\V5.0\Low".
// Every registry operation runs with the client's impersonation dropped
// when it writes the machine hive inside the spooler; registry failures are
// swallowed (readers answer their defaults) except by the enumerations,
// which throw ExceptionUserFailure.
//
// Low-integrity folders. The base folder is the common application-data
// folder + "\Kovra\PrinterDriver\V5.0\Low\"; every user has a folder of its
// own below it, named by the user's SID text. The base folder may be
// written by all users (with the sticky bit, so nobody can remove another's
// entries); each user's own folder is readable and writable by that user
// only, and a link or a foreign folder found in its place is never used:
// the path queries then answer an empty text.

#include <cstdint>
#include <vector>

#include "platform/registry/Registry.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

using PrinterHandle = void*;

class User {
public:
    explicit User(const CKString& component);
    User(plat::HKEY root, const CKString& component);
    virtual ~User();

    void SetHKEY(plat::HKEY root) noexcept { m_hRootKey = m_hDefaultRootKey = root; }
    plat::HKEY GetHKEY() const noexcept { return m_hRootKey; }
    void SetUseLowIntegrityAccessibleRegistryKey(bool use) noexcept;
    void SetRegComponent(const CKString& component) { m_csComponent = component; }
    const CKString& GetRegComponent() const noexcept { return m_csComponent; }

    // ---- registry paths
    static CKString GetUserBasePathFromRegistry(bool versioned);
    // The low-integrity folder (with its trailing backslash) and HKLM key
    // that installation creates, below which every user gets their own.
    static CKString GetBaseLowIntegrityFolderPathCreatedAtInstall();
    static void GetBaseLowIntegrityRegKeyNameCreatedAtInstall(plat::HKEY& root, CKString& path);
    CKString GetCurrentUserBasePath(bool versioned) const;
    CKString BuildRegistryPath(const CKString& subKey, bool versioned) const;
    static CKString GetCurrentUsersLowIntegrityRegKeyName();
    static CKString GetSpoolersLowIntegrityRegKeyName();
    static bool GetCurrentUsersRegKeyNameForPrinter(PrinterHandle printer, const CKString& printerName,
                                                    plat::HKEY& root, CKString& key);
    static bool GetCurrentUsersRegKeyForPtPcCache(PrinterHandle printer, const CKString& printerName,
                                                  plat::HKEY& root, CKString& key);
    static bool GetCurrentUsersRegKeyForDevmode1stLevelCache(PrinterHandle printer, const CKString& printerName,
                                                             plat::HKEY& root, CKString& key);
    static bool GetCurrentUsersRegKeyForDevmodeMergeCache(PrinterHandle printer, const CKString& printerName,
                                                          plat::HKEY& root, CKString& key);
    static CKString GetPtPcCacheEntriesRegSubKeyName() { return u"Entries"; }
    static CKString GetDevmode1stLevelCacheEntriesRegSubKeyName() { return u"1stLevel"; }
    static CKString GetDevmodeMergeCacheEntriesRegSubKeyName() { return u"2ndLevel"; }

    // ---- low-integrity folders
    // The current user's folder (with its trailing backslash); with create,
    // the base folder and the user's private folder are made. Empty when the
    // user's folder can't be used safely.
    static CKString GetCurrentUsersLowIntegrityFolderPath(bool create);
    // The print-ticket cache folder; error is 0, or -1 when the folder
    // can't be had (the result is then empty).
    static CKString GetCurrentUsersFolderPathForPtPcCache(PrinterHandle printer, const CKString& printerName,
                                                          bool create, int32_t& error, const CKString& baseFolder);
    static CKString GetCurrentUsersDevmodeMergeCacheFileName(const CKString& printerKey, const CKString& userName,
                                                             const CKString& subFolder, const CKString& further,
                                                             bool create);
    static bool CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    static bool CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();

    // ---- folders
    CKString GetPersonalFolderPath(int32_t csidl) const;
    CKString GetUserApplicationDirectory() const { return GetPersonalFolderPath(0x1A); }
    CKString GetPersonalFolder() const { return GetPersonalFolderPath(0x05); }
    CKString GetUserProfileDirectory() const;
    static CKString GetTempFolderPath();
    CKString GetTempFileNameW() const;

    // ---- identity and rights
    static bool GetCurrentUserName(CKString& name);
    static CKString GetUserNameW();
    static CKString GetUserName() { return GetUserNameW(); }
    static bool GetCurrentUsersDomain(CKString& domain);
    static bool GetFullyQualifyDomainName(CKString& name);
    // The part of a canonical name ("domain/Users/name") before its first
    // "/" after the first character.
    static CKString CutCanonicalNameAtFirstSlash(const CKString& canonical);
    static CKString GetFullComputerName();
    bool GetCurrentUserLogonTime(FileTime* time) const;
    bool IsThreadRunningAsAdmin() const;
    bool IsUserAdmin() const;

    // ---- per-user data (the flag argument of the stores has no effect)
    void StoreUserDataStringInRegistry(const CKString& subKey, const CKString& name, bool flag, const CKString& value,
                                       bool versioned);
    void StoreUserDataLongInRegistry(const CKString& subKey, const CKString& name, bool flag, int32_t value,
                                     bool versioned);
    void StoreUserDataBooleanInRegistry(const CKString& subKey, const CKString& name, bool flag, bool value,
                                        bool versioned);
    void StoreUserDataBytesInRegistry(const CKString& subKey, const CKString& name, bool flag, const ByteBuffer& value,
                                      bool versioned);
    void StoreDataStringInHklmRegistry(const CKString& subKey, const CKString& name, bool flag, const CKString& value,
                                       bool versioned);
    void StoreDataLongInHklmRegistry(const CKString& subKey, const CKString& name, bool flag, int32_t value,
                                     bool versioned);
    CKString GetUserDataStringFromRegistry(const CKString& subKey, const CKString& name, const CKString& defaultValue,
                                           bool versioned) const;
    int32_t GetUserDataLongFromRegistry(const CKString& subKey, const CKString& name, int32_t defaultValue,
                                        bool versioned) const;
    bool GetUserDataBooleanFromRegistry(const CKString& subKey, const CKString& name, bool defaultValue,
                                        bool versioned) const;
    ByteBuffer GetUserDataBytesFromRegistry(const CKString& subKey, const CKString& name,
                                            const ByteBuffer& defaultValue, bool versioned) const;
    CKString GetDataStringFromHklmRegistry(const CKString& subKey, const CKString& name, const CKString& defaultValue,
                                           bool versioned) const;
    int32_t GetDataLongFromHklmRegistry(const CKString& subKey, const CKString& name, int32_t defaultValue,
                                        bool versioned) const;
    bool DoesUserDataExistInRegistry(const CKString& subKey, const CKString& name, bool versioned) const;
    void DeleteUserDataInRegistry(const CKString& subKey, const CKString& name, bool versioned);
    void DeleteUserKeyInRegistry(const CKString& subKey, bool versioned);
    void EnumUserKeyNames(const CKString& subKey, std::vector<CKString>& names, bool versioned) const;
    void EnumUserValueNames(const CKString& subKey, std::vector<CKString>& names, bool versioned) const;

private:
    static plat::HKEY RootByContext();
    template <class F>
    void Store(plat::HKEY root, const CKString& subKey, bool versioned, F&& write) const;
    // kind names the reader (one letter per reading member), name the value.
    template <class T, class F>
    T Read(char kind, plat::HKEY root, const CKString& subKey, const CKString& name, bool versioned,
           const T& defaultValue, F&& read) const;

    plat::HKEY m_hRootKey;
    plat::HKEY m_hDefaultRootKey;
    CKString m_csComponent;
    bool m_bUseLowIntegrity = false;
};
