#pragma once
// CommonConfigurationDataManager: the administrator's common configuration
// of a printer (the records of the common configuration file beside the
// driver that apply to its model and to the printer), and the per-printer
// mark that new common configuration data has arrived.
//
// The mark is the REG_DWORD "NewCommonConfigurationData" (non-zero: set) in
// the machine's key of the printer, HKEY_LOCAL_MACHINE driver base path
// followed by the printer's registry key name; whoever deploys new data
// sets it, and a process that has taken the new data into account resets it.
//
// THREADING: any thread; nothing is kept between calls but a thread's last
// answer on the mark, while the registry's change stamp says nothing changed.

#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XMLConfigFileManager.h"

class CommonConfigurationDataManager {
public:
    static constexpr const char16_t* kNewDataValueName = u"NewCommonConfigurationData";

    // The records that apply to the model (the name of its driver section)
    // and, with includePrinterSection, to the printer (its section is keyed
    // by the printer's registry key name), sorted by feature name. False,
    // with settings empty, when the file is missing or damaged or no record
    // applies.
    static bool GetCommonConfigurationSettings(std::vector<CommonConfigurationRecord>& settings,
                                               const CKString& modelName, const CKString& printerName,
                                               bool includePrinterSection);

    // printerKeyName: KovraUtilities::ConvertPrinterNameToRegistryKey of the
    // printer's name. False for an empty or nested name.
    static bool IsNewCommonConfigurationDataAvailable(const CKString& printerKeyName);
    // Clears the mark; true when it is clear afterwards.
    static bool ResetCommonConfigurationDataAvailableFlag(const CKString& printerKeyName);
};
