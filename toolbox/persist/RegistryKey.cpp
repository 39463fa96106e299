#include "toolbox/persist/RegistryKey.h"

#include <utility>

#include "toolbox/core/KovraException.h"

using namespace plat;

namespace {

bool IsNotFound(uint32_t status) noexcept {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND;
}

// Deepest tree CopyKeyAndSubkeysFrom walks; the store's own path limit is
// far below it, so it only guards against a store that loops.
constexpr int kMaxCopyDepth = 512;

CKString ToCK(const std::u16string& text) { return CKString(std::u16string_view(text)); }

}  // namespace

RegistryKey::RegistryKey(HKEY key, bool closeOnDestroy) noexcept : m_key(key), m_close(closeOnDestroy) {}

RegistryKey::~RegistryKey() { Close(); }

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : m_key(std::exchange(other.m_key, kNullKey)),
      m_close(std::exchange(other.m_close, false)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        Close();
        m_key = std::exchange(other.m_key, kNullKey);
        m_close = std::exchange(other.m_close, false);
    }
    return *this;
}

void RegistryKey::Close() noexcept {
    if (m_key != kNullKey && m_close)
        RegCloseKey(m_key);
    m_key = kNullKey;
    m_close = false;
}

CKString RegistryKey::DescribeKey() const {
    std::u16string path;
    if (m_key == kNullKey || RegGetKeyPath(m_key, path) != ERROR_SUCCESS)
        return CKString(u"(no key)");
    return ToCK(path);
}

void RegistryKey::RequireValid(const char* operation) const {
    if (!IsKeyValid())
        KOVRA_THROW(ExceptionRegistryRequest, u"RegistryKey::%S on a key that is not open", operation);
}

// ---------------------------------------------------------------- create / open

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(HKEY root, const CKString& subKey, uint32_t access,
                                                            uint32_t& error, bool /*reserved*/) {
    HKEY opened = kNullKey;
    error = RegCreateKeyEx(root, subKey.View(), REG_OPTION_NON_VOLATILE, access, &opened);
    if (error != ERROR_SUCCESS)
        return nullptr;
    return std::unique_ptr<RegistryKey>(new RegistryKey(opened, true));
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(const RegistryKey& parent, const CKString& subKey,
                                                            uint32_t access, uint32_t& error, bool reserved) {
    if (!parent.IsKeyValid()) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return CreateRegistryKey(parent.m_key, subKey, access, error, reserved);
}

RegistryKey RegistryKey::CreateRegistryKey(HKEY root, const CKString& subKey, uint32_t access, bool reserved) {
    uint32_t error = ERROR_SUCCESS;
    std::unique_ptr<RegistryKey> key = CreateRegistryKey(root, subKey, access, error, reserved);
    if (!key)
        KOVRA_THROW(ExceptionRegistryRequest, u"RegCreateKeyEx(%s, 0x%lx) failed: %lu",
                    RegistryKey(root).DescribeKey() + u"\\" + subKey, access, error);
    return std::move(*key);
}

RegistryKey RegistryKey::CreateRegistryKey(const RegistryKey& parent, const CKString& subKey, uint32_t access,
                                           bool reserved) {
    parent.RequireValid("CreateRegistryKey");
    return CreateRegistryKey(parent.m_key, subKey, access, reserved);
}

bool RegistryKey::OpenRegistryKey(RegistryKey& out, HKEY root, const CKString& subKey, uint32_t access) {
    out.Close();
    HKEY opened = kNullKey;
    const uint32_t status = RegOpenKeyEx(root, subKey.View(), 0, access, &opened);
    SetLastError(status);
    if (status != ERROR_SUCCESS)
        return false;
    out = RegistryKey(opened, true);
    return true;
}

bool RegistryKey::OpenRegistryKey(RegistryKey& out, const RegistryKey& parent, const CKString& subKey,
                                  uint32_t access) {
    if (!parent.IsKeyValid()) {
        out.Close();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return OpenRegistryKey(out, parent.m_key, subKey, access);
}

bool RegistryKey::OpenRegistryKey(std::unique_ptr<RegistryKey>& out, HKEY root, const CKString& subKey,
                                  uint32_t access, uint32_t* error, bool /*reserved*/) {
    out.reset();
    HKEY opened = kNullKey;
    const uint32_t status = RegOpenKeyEx(root, subKey.View(), 0, access, &opened);
    if (error)
        *error = status;
    if (status == ERROR_SUCCESS) {
        out.reset(new RegistryKey(opened, true));
        return true;
    }
    if (IsNotFound(status))
        return false;
    KOVRA_THROW(ExceptionRegistryRequest, u"RegOpenKeyEx(%s, 0x%lx) failed: %lu",
                RegistryKey(root).DescribeKey() + u"\\" + subKey, access, status);
}

bool RegistryKey::OpenRegistryKey(std::unique_ptr<RegistryKey>& out, const RegistryKey& parent,
                                  const CKString& subKey, uint32_t access, uint32_t* error, bool reserved) {
    out.reset();
    parent.RequireValid("OpenRegistryKey");
    return OpenRegistryKey(out, parent.m_key, subKey, access, error, reserved);
}

// ---------------------------------------------------------------- sub-keys

void RegistryKey::EnumKeyNames(std::vector<CKString>& names) const {
    names.clear();
    RequireValid("EnumKeyNames");
    std::vector<std::u16string> found;
    if (const uint32_t status = RegEnumKeyNames(m_key, found); status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionRegistryRequest, u"RegEnumKeyEx(%s) failed: %lu", DescribeKey(), status);
    names.reserve(found.size());
    for (const std::u16string& n : found)
        names.push_back(ToCK(n));
}

void RegistryKey::EnumValueNames(std::vector<CKString>& names) const {
    names.clear();
    RequireValid("EnumValueNames");
    std::vector<std::u16string> found;
    if (const uint32_t status = RegEnumValueNames(m_key, found); status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionRegistryRequest, u"RegEnumValue(%s) failed: %lu", DescribeKey(), status);
    names.reserve(found.size());
    for (const std::u16string& n : found)
        names.push_back(ToCK(n));
}

uint32_t RegistryKey::DeleteKey(const CKString& subKey) const {
    RequireValid("DeleteKey");
    return RegDeleteKey(m_key, subKey.View());
}

uint32_t RegistryKey::DeleteKeyAndSubkeys(const CKString& subKey) const {
    RequireValid("DeleteKeyAndSubkeys");
    if (subKey.IsEmpty())
        return ERROR_INVALID_PARAMETER;
    return RegDeleteTree(m_key, subKey.View());
}

namespace {

// Copies the values and the sub-keys of source into target, depth first.
// Answers a platform status.
uint32_t CopyTree(HKEY source, HKEY target, int depth) {
    if (depth > kMaxCopyDepth)
        return ERROR_INVALID_PARAMETER;
    for (uint32_t index = 0;; ++index) {
        std::u16string name;
        uint32_t type = REG_NONE;
        std::vector<uint8_t> data;
        uint32_t status = RegEnumValue(source, index, &name, &type, &data);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return status;
        if (data.size() > kMaxValueDataSize)
            return ERROR_INVALID_DATA;
        status = RegSetValueEx(target, name, type, data.data(), static_cast<uint32_t>(data.size()));
        if (status != ERROR_SUCCESS)
            return status;
    }
    std::vector<std::u16string> subKeys;
    if (const uint32_t status = RegEnumKeyNames(source, subKeys); status != ERROR_SUCCESS)
        return status;
    for (const std::u16string& name : subKeys) {
        HKEY from = kNullKey;
        uint32_t status = RegOpenKeyEx(source, name, 0, KEY_READ, &from);
        if (IsNotFound(status))
            continue;  // deleted meanwhile
        if (status != ERROR_SUCCESS)
            return status;
        HKEY to = kNullKey;
        status = RegCreateKeyEx(target, name, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, &to);
        if (status == ERROR_SUCCESS) {
            status = CopyTree(from, to, depth + 1);
            RegCloseKey(to);
        }
        RegCloseKey(from);
        if (status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

// Whether inner is outer or lies below it (paths as RegGetKeyPath gives them).
bool IsSameOrBelow(const std::u16string& inner, const std::u16string& outer) {
    if (inner.size() < outer.size())
        return false;
    const CKString head = CKString(std::u16string_view(inner).substr(0, outer.size()));
    if (head.CompareNoCase(CKString(std::u16string_view(outer))) != 0)
        return false;
    return inner.size() == outer.size() || inner[outer.size()] == u'\\';
}

}  // namespace

uint32_t RegistryKey::CopyKeyAndSubkeysFrom(HKEY sourceRoot, const CKString& sourcePath) const {
    RequireValid("CopyKeyAndSubkeysFrom");
    HKEY source = kNullKey;
    uint32_t status = RegOpenKeyEx(sourceRoot, sourcePath.View(), 0, KEY_READ, &source);
    if (IsNotFound(status))
        return status;
    if (status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionRegistryRequest, u"RegOpenKeyEx(%s) failed: %lu",
                    RegistryKey(sourceRoot).DescribeKey() + u"\\" + sourcePath, status);
    std::u16string sourceName, targetName;
    if ((status = RegGetKeyPath(source, sourceName)) == ERROR_SUCCESS &&
        (status = RegGetKeyPath(m_key, targetName)) == ERROR_SUCCESS) {
        status = IsSameOrBelow(targetName, sourceName) ? ERROR_INVALID_PARAMETER : CopyTree(source, m_key, 0);
    }
    RegCloseKey(source);
    if (status == ERROR_INVALID_PARAMETER)
        return status;
    if (status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionRegistryRequest, u"copying %s into %s failed: %lu", ToCK(sourceName), DescribeKey(),
                    status);
    return ERROR_SUCCESS;
}

uint32_t RegistryKey::CopyKeyAndSubkeysFrom(const RegistryKey& sourceRoot, const CKString& sourcePath) const {
    sourceRoot.RequireValid("CopyKeyAndSubkeysFrom");
    return CopyKeyAndSubkeysFrom(sourceRoot.m_key, sourcePath);
}

uint32_t RegistryKey::SetWritableByEveryone(bool writable) const {
    RequireValid("SetWritableByEveryone");
    return RegSetKeyWritableByEveryone(m_key, writable);
}

// ---------------------------------------------------------------- values

bool RegistryKey::QueryValue(const CKString& name, uint32_t& type, std::vector<uint8_t>& data) const {
    RequireValid("QueryValue");
    type = REG_NONE;
    data.clear();
    const uint32_t status = RegQueryValue(m_key, name.View(), &type, &data);
    if (status == ERROR_SUCCESS)
        return true;
    if (IsNotFound(status))
        return false;
    KOVRA_THROW(ExceptionRegistryRequest, u"RegQueryValueEx(%s, \"%s\") failed: %lu", DescribeKey(), name, status);
}

void RegistryKey::SetValue(const CKString& name, uint32_t type, const uint8_t* data, size_t size) const {
    RequireValid("SetValue");
    const uint32_t status = size > kMaxValueDataSize
                                ? ERROR_INVALID_PARAMETER
                                : RegSetValueEx(m_key, name.View(), type, data, static_cast<uint32_t>(size));
    if (status != ERROR_SUCCESS)
        KOVRA_THROW(ExceptionRegistryRequest, u"RegSetValueEx(%s, \"%s\") failed: %lu", DescribeKey(), name, status);
}

bool RegistryKey::DoesValueExist(const CKString& name) const {
    RequireValid("DoesValueExist");
    uint32_t type = REG_NONE;
    const uint32_t status = RegQueryValueEx(m_key, name.View(), &type, nullptr, nullptr);
    if (status == ERROR_SUCCESS)
        return true;
    if (IsNotFound(status))
        return false;
    KOVRA_THROW(ExceptionRegistryRequest, u"RegQueryValueEx(%s, \"%s\") failed: %lu", DescribeKey(), name, status);
}

uint32_t RegistryKey::DeleteValue(const CKString& name) const {
    RequireValid("DeleteValue");
    return RegDeleteValue(m_key, name.View());
}

uint32_t RegistryKey::RenameValue(const CKString& oldName, const CKString& newName) const {
    RequireValid("RenameValue");
    return RegRenameValue(m_key, oldName.View(), newName.View());
}

CKString RegistryKey::GetStringValue(const CKString& name, const CKString& defaultValue) const {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (!QueryValue(name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return defaultValue;
    return ToCK(RegDecodeString(data.data(), data.size()));
}

void RegistryKey::SetStringValue(const CKString& name, const CKString& value) const {
    const std::vector<uint8_t> data = RegEncodeString(value.View());
    SetValue(name, REG_SZ, data.data(), data.size());
}

int32_t RegistryKey::GetLongValue(const CKString& name, int32_t defaultValue) const {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    uint32_t value = 0;
    if (!QueryValue(name, type, data) || type != REG_DWORD || !RegDecodeDword(data.data(), data.size(), value))
        return defaultValue;
    return static_cast<int32_t>(value);
}

void RegistryKey::SetLongValue(const CKString& name, int32_t value) const {
    const std::vector<uint8_t> data = RegEncodeDword(static_cast<uint32_t>(value));
    SetValue(name, REG_DWORD, data.data(), data.size());
}

bool RegistryKey::GetBooleanValue(const CKString& name, bool defaultValue) const {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    uint32_t value = 0;
    if (!QueryValue(name, type, data) || type != REG_DWORD || !RegDecodeDword(data.data(), data.size(), value))
        return defaultValue;
    return value != 0;
}

void RegistryKey::SetBooleanValue(const CKString& name, bool value) const { SetLongValue(name, value ? 1 : 0); }

ByteBuffer RegistryKey::GetBytesValue(const CKString& name, const ByteBuffer& defaultValue) const {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (!QueryValue(name, type, data) || type != REG_BINARY)
        return defaultValue;
    return ByteBuffer(std::move(data));
}

void RegistryKey::SetBytesValue(const CKString& name, const ByteBuffer& value) const {
    SetValue(name, REG_BINARY, value.data(), value.size());
}

void RegistryKey::SetBytesValue(const CKString& name, const uint8_t* bytes, size_t length) const {
    if (!bytes && length != 0)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"RegistryKey::SetBytesValue(\"%s\"): no bytes", name);
    SetValue(name, REG_BINARY, bytes, length);
}

std::vector<CKString> RegistryKey::GetMultiStringValue(const CKString& name,
                                                       const std::vector<CKString>& defaultValue) const {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    if (!QueryValue(name, type, data) || type != REG_MULTI_SZ)
        return defaultValue;
    std::vector<CKString> out;
    for (const std::u16string& s : RegDecodeMultiString(data.data(), data.size()))
        out.push_back(ToCK(s));
    return out;
}

void RegistryKey::SetMultiStringValue(const CKString& name, const std::vector<CKString>& values) const {
    std::vector<std::u16string> texts;
    texts.reserve(values.size());
    for (const CKString& v : values) {
        // An empty string would end the list early when it is read back.
        if (v.IsEmpty())
            KOVRA_THROW(ExceptionInvalidArgument, u"RegistryKey::SetMultiStringValue(\"%s\"): empty string in the list",
                        name);
        texts.push_back(v.ToU16String());
    }
    const std::vector<uint8_t> data = RegEncodeMultiString(texts);
    SetValue(name, REG_MULTI_SZ, data.data(), data.size());
}

// ---------------------------------------------------------------- current user

bool RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() {
    HKEY key = kNullKey;
    const uint32_t status = RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", REG_OPTION_NON_VOLATILE, KEY_WRITE, &key);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status != ERROR_ACCESS_DENIED;
}

bool RegistryKey::IsHkcuRegistryHiveHkuDotDefault() {
    std::u16string path;
    if (RegGetKeyPath(HKEY_CURRENT_USER, path) != ERROR_SUCCESS)
        return false;
    return CKString(std::u16string_view(path)).CompareNoCase(u"HKEY_USERS\\.DEFAULT") == 0;
}
