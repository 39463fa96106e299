/*
 * Writes small records under kKeyPath while the AutomationEnabled value is on, and writes nothing
 * otherwise. The two tick-count members share one helper and differ only in the value name they
 * pass. Each member takes the one static lock and ends any exception inside itself, because a
 * noexcept function that let one out would terminate the process.
 */
#include "toolbox/core/TestAutomationSupport.h"

#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/ElapsedTime.h"

StaticLibCriticalResource TestAutomationSupport::m_soTestAutomationCriticalResource;

bool TestAutomationSupport::IsAutomationEnabled() noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        uint32_t enabled = 0;
        // A value that cannot be read counts as off, the same answer the handler below gives for
        // an exception.
        return DebugMessageConfig::ReadDword(kKeyPath, u"AutomationEnabled", enabled) && enabled != 0;
    } catch (...) {
        return false;
    }
}

namespace {

// Writes the current tick count as the DWORD valueName when automation is on.
void RecordTickCountIfAutomationEnabled(StaticLibCriticalResource& resource, const char16_t* valueName) noexcept {
    try {
        OwnedCriticalResource lock(resource, __FILE__, __LINE__);
        // IsAutomationEnabled takes the same resource again, so this relies on one thread being
        // able to hold it twice.
        if (!TestAutomationSupport::IsAutomationEnabled()) return;
        DebugMessageConfig::WriteDword(TestAutomationSupport::kKeyPath, valueName, ElapsedTime::GetTickCount32());
    } catch (...) {
    }
}

}  // namespace

void TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled() noexcept {
    RecordTickCountIfAutomationEnabled(m_soTestAutomationCriticalResource, u"DriverUiOpenedTickCount");
}

void TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled() noexcept {
    RecordTickCountIfAutomationEnabled(m_soTestAutomationCriticalResource, u"DriverUiClosedTickCount");
}

void TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnable(const CKString& buildType) noexcept {
    try {
        OwnedCriticalResource lock(m_soTestAutomationCriticalResource, __FILE__, __LINE__);
        if (!IsAutomationEnabled()) return;
        DebugMessageConfig::WriteString(kKeyPath, u"PrinterBuildType", buildType);
    } catch (...) {
    }
}
