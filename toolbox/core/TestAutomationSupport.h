#pragma once
// Records for automated UI tests: tick counts and the printer build type,
// written only when test automation is switched on in the registry:
//   HKEY_CURRENT_USER (else HKEY_LOCAL_MACHINE) "SOFTWARE\Kovra\TestAutomation",
//   DWORD "AutomationEnabled" non-zero.
// The records go to HKEY_CURRENT_USER "SOFTWARE\Kovra\TestAutomation":
//   DWORD "DriverUiOpenedTickCount", DWORD "DriverUiClosedTickCount",
//   string "PrinterBuildType". Switched off, every member does nothing.

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

class TestAutomationSupport {
public:
    static bool IsAutomationEnabled() noexcept;

    static void RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled() noexcept;
    static void RecordTickCountForClosedDriverUiIfAutomationEnabled() noexcept;
    // The caller passes the printer's build type text.
    static void RecordPrinterBuildTypeIfAutomationEnable(const CKString& buildType) noexcept;

    static constexpr const char16_t* kKeyPath = u"SOFTWARE\\Kovra\\TestAutomation";

private:
    static StaticLibCriticalResource m_soTestAutomationCriticalResource;
};
