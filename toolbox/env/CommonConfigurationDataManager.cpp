#include "toolbox/env/CommonConfigurationDataManager.h"

#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

// The machine's key of the printer; an empty or nested name names none.
bool PrinterKeyPath(const CKString& printerKeyName, CKString& path) {
    if (printerKeyName.IsEmpty() || printerKeyName.Find(u'\\') >= 0) return false;
    path = User::GetUserBasePathFromRegistry(true) + printerKeyName;
    return true;
}

}  // namespace

bool CommonConfigurationDataManager::GetCommonConfigurationSettings(std::vector<CommonConfigurationRecord>& settings,
                                                                    const CKString& modelName,
                                                                    const CKString& printerName,
                                                                    bool includePrinterSection) {
    settings.clear();
    if (modelName.IsEmpty()) return false;
    const CKString printerKey =
        printerName.IsEmpty() ? CKString() : KovraUtilities::ConvertPrinterNameToRegistryKey(printerName);
    return XMLConfigFileManager::GetCommonConfigurationRecords(settings, modelName, printerKey,
                                                               includePrinterSection && !printerKey.IsEmpty());
}

bool CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(const CKString& printerKeyName) {
    CKString path;
    if (!PrinterKeyPath(printerKeyName, path)) return false;
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ)) return false;
    return key.GetBooleanValue(kNewDataValueName, false);
}

bool CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(const CKString& printerKeyName) {
    CKString path;
    if (!PrinterKeyPath(printerKeyName, path)) return false;
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ | plat::KEY_WRITE))
        return !IsNewCommonConfigurationDataAvailable(printerKeyName);
    const uint32_t rc = key.DeleteValue(kNewDataValueName);
    return rc == plat::ERROR_SUCCESS || rc == plat::ERROR_FILE_NOT_FOUND;
}
