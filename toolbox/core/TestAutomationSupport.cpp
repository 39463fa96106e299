#include "toolbox/core/TestAutomationSupport.h"

#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/ElapsedTime.h"

StaticLibCriticalResource TestAutomationSupport::m_soTestAutomationCriticalResource;

bool TestAutomationSupport::IsAutomationEnabled() noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        uint32_t enabled = 0;
        return DebugMessageConfig::ReadDword(kKeyPath, u"AutomationEnabled", enabled) && enabled != 0;
    } catch (...) {
        return false;
    }
}

void TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled() noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        if (!IsAutomationEnabled()) return;
        DebugMessageConfig::WriteDword(kKeyPath, u"DriverUiOpenedTickCount", ElapsedTime::GetTickCount32());
    } catch (...) {
    }
}

void TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled() noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        if (!IsAutomationEnabled()) return;
        DebugMessageConfig::WriteDword(kKeyPath, u"DriverUiClosedTickCount", ElapsedTime::GetTickCount32());
    } catch (...) {
    }
}

void TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnable(const CKString& buildType) noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        if (!IsAutomationEnabled()) return;
        DebugMessageConfig::WriteString(kKeyPath, u"PrinterBuildType", buildType);
    } catch (...) {
    }
}
