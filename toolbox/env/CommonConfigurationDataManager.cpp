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
    // Asked on every devmode merge: the thread's last answer for the same
    // printer serves again while the registry's change stamp holds (no
    // write by any process since it was read, the mark's own included).
    struct Memo {
        uint64_t stamp = 0;
        CKString printerKeyName;
        bool answer = false;
    };
    thread_local Memo memo;
    const uint64_t stamp = plat::RegChangeStamp();
    if (stamp != 0 && memo.stamp == stamp && memo.printerKeyName == printerKeyName)
        return memo.answer;
    bool answer = false;
    CKString path;
    if (PrinterKeyPath(printerKeyName, path)) {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ))
            answer = key.GetBooleanValue(kNewDataValueName, false);
    }
    // Read at or after the stamp was taken: a write since shows as another
    // stamp next time.
    memo.stamp = stamp;
    memo.printerKeyName = printerKeyName;
    memo.answer = answer;
    return answer;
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
