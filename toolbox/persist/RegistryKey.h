#pragma once
// RegistryKey: one open registry key, with the typed value operations the
// libraries use.
//
// A RegistryKey wraps either a predefined root (HKEY_CURRENT_USER, ...) or a
// key it opened itself and closes when it goes away. Keys are made with the
// static CreateRegistryKey (creates what is missing) and OpenRegistryKey
// (existing keys only) forms.
//
// Results and failures:
// - The forms with an error out-value answer null / false and give the
//   platform's status in it; the create forms without one throw
//   ExceptionRegistryRequest.
// - OpenRegistryKey answers false for a key that does not exist; the
//   owning-pointer form throws ExceptionRegistryRequest for every other
//   failure, the RegistryKey& form answers false for every failure (the
//   status is left in plat::GetLastError()).
// - Value readers answer the caller's default for a missing value, and also
//   for a value whose stored type or size is not the one asked for (values
//   come from outside: a 3-byte "DWORD" is not read). Other failures
//   (access denied, deleted key, damaged store) throw
//   ExceptionRegistryRequest; so do the writers and the enumerations.
// - The delete and rename operations answer the platform's status and do
//   not throw (callers test the status or ignore it).
// - Every operation on a key that is not valid (an empty RegistryKey or a
//   failed create) throws ExceptionRegistryRequest.
//
// Value layouts are the platform's: strings UTF-16LE with their terminator
// (REG_SZ; REG_EXPAND_SZ is read as is, without expansion), numbers and
// booleans REG_DWORD (4 bytes little-endian; a boolean is 0 or 1), bytes
// REG_BINARY, string lists REG_MULTI_SZ.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/registry/Registry.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class RegistryKey {
public:
    // An empty key: not valid until a key is opened into it.
    RegistryKey() noexcept = default;
    // Wraps a predefined root, or takes over an open handle. With
    // closeOnDestroy the handle is closed with the object (closing a
    // predefined root does nothing).
    explicit RegistryKey(plat::HKEY key, bool closeOnDestroy = false) noexcept;
    ~RegistryKey();

    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool IsKeyValid() const noexcept { return m_key != plat::kNullKey; }
    plat::HKEY GetHKEY() const noexcept { return m_key; }
    // Closes the key (if owned) and leaves the object empty.
    void Close() noexcept;

    // ---- create: opens the sub-key, creating it and its missing parents.
    // `reserved` is accepted for the callers' argument lists and not used.
    static std::unique_ptr<RegistryKey> CreateRegistryKey(plat::HKEY root, const CKString& subKey, uint32_t access,
                                                          uint32_t& error, bool reserved = false);
    static std::unique_ptr<RegistryKey> CreateRegistryKey(const RegistryKey& parent, const CKString& subKey,
                                                          uint32_t access, uint32_t& error, bool reserved = false);
    // Throw ExceptionRegistryRequest when the key can't be created or opened.
    static RegistryKey CreateRegistryKey(plat::HKEY root, const CKString& subKey, uint32_t access,
                                         bool reserved = false);
    static RegistryKey CreateRegistryKey(const RegistryKey& parent, const CKString& subKey, uint32_t access,
                                         bool reserved = false);

    // ---- open: existing keys only; an empty sub-key opens the parent again.
    // Answers false for any failure; `out` is left empty then.
    static bool OpenRegistryKey(RegistryKey& out, const RegistryKey& parent, const CKString& subKey,
                                uint32_t access);
    static bool OpenRegistryKey(RegistryKey& out, plat::HKEY root, const CKString& subKey, uint32_t access);
    // Resets `out` and answers false when the key does not exist (error set
    // to ERROR_FILE_NOT_FOUND, or whatever "not found" status the platform
    // gave); throws ExceptionRegistryRequest for every other failure.
    static bool OpenRegistryKey(std::unique_ptr<RegistryKey>& out, const RegistryKey& parent, const CKString& subKey,
                                uint32_t access, uint32_t* error = nullptr, bool reserved = false);
    static bool OpenRegistryKey(std::unique_ptr<RegistryKey>& out, plat::HKEY root, const CKString& subKey,
                                uint32_t access, uint32_t* error = nullptr, bool reserved = false);

    // ---- sub-keys
    void EnumKeyNames(std::vector<CKString>& names) const;
    void EnumValueNames(std::vector<CKString>& names) const;
    // Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED
    // while it has). An empty name deletes this key itself.
    uint32_t DeleteKey(const CKString& subKey) const;
    // Deletes the sub-key with everything below it. The empty name is
    // refused (ERROR_INVALID_PARAMETER): clearing a key itself is not this
    // operation's job.
    uint32_t DeleteKeyAndSubkeys(const CKString& subKey) const;
    // Copies every value and sub-key of source (below sourceRoot) into this
    // key, overwriting values of the same name. ERROR_FILE_NOT_FOUND when
    // the source does not exist (nothing is copied); other failures throw
    // ExceptionRegistryRequest. A source that contains this key is refused
    // (ERROR_INVALID_PARAMETER) rather than copied into itself.
    uint32_t CopyKeyAndSubkeysFrom(plat::HKEY sourceRoot, const CKString& sourcePath) const;
    uint32_t CopyKeyAndSubkeysFrom(const RegistryKey& sourceRoot, const CKString& sourcePath) const;
    // Opens the key for every user and for low-integrity threads (the handle
    // needs WRITE_DAC). Answers the platform's status.
    uint32_t SetWritableByEveryone(bool writable) const;

    // ---- values
    bool DoesValueExist(const CKString& name) const;
    uint32_t DeleteValue(const CKString& name) const;
    // ERROR_FILE_NOT_FOUND when oldName does not exist, ERROR_ALREADY_EXISTS
    // when newName names another value.
    uint32_t RenameValue(const CKString& oldName, const CKString& newName) const;

    CKString GetStringValue(const CKString& name, const CKString& defaultValue = CKString()) const;
    void SetStringValue(const CKString& name, const CKString& value) const;
    // REG_DWORD of exactly 4 bytes; missing, empty or malformed: the default.
    int32_t GetLongValue(const CKString& name, int32_t defaultValue = 0) const;
    void SetLongValue(const CKString& name, int32_t value) const;
    // A REG_DWORD read as non-zero.
    bool GetBooleanValue(const CKString& name, bool defaultValue = false) const;
    void SetBooleanValue(const CKString& name, bool value) const;
    // REG_BINARY.
    ByteBuffer GetBytesValue(const CKString& name, const ByteBuffer& defaultValue = ByteBuffer()) const;
    void SetBytesValue(const CKString& name, const ByteBuffer& value) const;
    void SetBytesValue(const CKString& name, const uint8_t* bytes, size_t length) const;
    // REG_MULTI_SZ; missing or of another type: the default.
    std::vector<CKString> GetMultiStringValue(const CKString& name,
                                              const std::vector<CKString>& defaultValue = {}) const;
    void SetMultiStringValue(const CKString& name, const std::vector<CKString>& values) const;

    // ---- the current user's hive
    // Tries to create or open HKEY_CURRENT_USER "Software" with write access;
    // false only when that is refused with ERROR_ACCESS_DENIED.
    static bool DoesThreadHavePermissiontoWriteToHkcu();
    // Whether HKEY_CURRENT_USER is the HKEY_USERS ".DEFAULT" hive.
    static bool IsHkcuRegistryHiveHkuDotDefault();

private:
    void RequireValid(const char* operation) const;
    // Reads a value: false when missing, throws for other failures.
    bool QueryValue(const CKString& name, uint32_t& type, std::vector<uint8_t>& data) const;
    void SetValue(const CKString& name, uint32_t type, const uint8_t* data, size_t size) const;
    CKString DescribeKey() const;

    plat::HKEY m_key = plat::kNullKey;
    bool m_close = false;
};
