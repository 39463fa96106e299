#include "toolbox/core/DebugMessageConfig.h"

#include <vector>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"

namespace DebugMessageConfig {

namespace {

// Reads one value of one hive; false when it is absent or unreadable.
bool QueryValue(plat::HKEY hive, const CKString& keyPath, const char16_t* valueName, uint32_t& type,
                std::vector<uint8_t>& data) {
    plat::HKEY key = plat::kNullKey;
    if (plat::RegOpenKeyEx(hive, keyPath.ToU16String(), 0, plat::KEY_QUERY_VALUE, &key) != plat::ERROR_SUCCESS)
        return false;
    uint32_t status = plat::RegQueryValue(key, valueName, &type, &data);
    plat::RegCloseKey(key);
    return status == plat::ERROR_SUCCESS;
}

template <class Decode>
bool ReadFromEitherHive(const CKString& keyPath, const char16_t* valueName, Decode decode) noexcept {
    try {
        for (plat::HKEY hive : {plat::HKEY_CURRENT_USER, plat::HKEY_LOCAL_MACHINE}) {
            uint32_t type = plat::REG_NONE;
            std::vector<uint8_t> data;
            if (QueryValue(hive, keyPath, valueName, type, data)) return decode(type, data);
        }
    } catch (...) {
    }
    return false;
}

bool SetValue(const CKString& keyPath, const char16_t* valueName, uint32_t type,
              const std::vector<uint8_t>& data) noexcept {
    try {
        plat::HKEY key = plat::kNullKey;
        if (plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, keyPath.ToU16String(), plat::REG_OPTION_NON_VOLATILE,
                                 plat::KEY_SET_VALUE, &key) != plat::ERROR_SUCCESS)
            return false;
        uint32_t status =
            plat::RegSetValueEx(key, valueName, type, data.data(), static_cast<uint32_t>(data.size()));
        plat::RegCloseKey(key);
        return status == plat::ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

}  // namespace

CKString GetComponentKeyPath(const CKString& component) { return CKString(u"SOFTWARE\\Kovra\\") + component; }

bool ReadDword(const CKString& keyPath, const char16_t* valueName, uint32_t& value) noexcept {
    return ReadFromEitherHive(keyPath, valueName, [&](uint32_t type, const std::vector<uint8_t>& data) {
        return type == plat::REG_DWORD && plat::RegDecodeDword(data.data(), data.size(), value);
    });
}

bool ReadString(const CKString& keyPath, const char16_t* valueName, CKString& value) noexcept {
    return ReadFromEitherHive(keyPath, valueName, [&](uint32_t type, const std::vector<uint8_t>& data) {
        if (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ) return false;
        value = CKString(plat::RegDecodeString(data.data(), data.size()));
        return true;
    });
}

bool WriteDword(const CKString& keyPath, const char16_t* valueName, uint32_t value) noexcept {
    try {
        return SetValue(keyPath, valueName, plat::REG_DWORD, plat::RegEncodeDword(value));
    } catch (...) {
        return false;
    }
}

bool WriteString(const CKString& keyPath, const char16_t* valueName, const CKString& value) noexcept {
    try {
        return SetValue(keyPath, valueName, plat::REG_SZ, plat::RegEncodeString(value.View()));
    } catch (...) {
        return false;
    }
}

std::string GetKovraRoot() {
    std::string root = plat::GetKovraRoot();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace DebugMessageConfig
