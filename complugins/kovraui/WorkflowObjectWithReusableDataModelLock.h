#pragma once
// The plug-in object's data sources for one top-level call, and the scope
// lock that counts the calls using them: the outermost call releases them
// when it returns, so no data model outlives the call that built it.
//
// ReusableDataSources stands for the transient workflow wrapper's data
// sources until the wrapper with a reusable data model takes its place; the
// lock's rule is the wrapper's: the constructor increments the use count,
// the destructor releases the data sources when the count is exactly 1 at
// that moment, then decrements.

#include <cstdint>
#include <memory>

#include "complugins/devcaps/MSDeviceCapabilities.h"

class ReusableDataSources {
public:
    explicit ReusableDataSources(int32_t* resolutionCountCell = nullptr) : m_pCountCell(resolutionCountCell) {}
    int32_t GetUseCount() const noexcept { return m_nUseCount; }
    void SetUseCount(int32_t count) noexcept { m_nUseCount = count; }
    void IncrementUseCount() noexcept { ++m_nUseCount; }
    void DecrementUseCount() noexcept { --m_nUseCount; }
    // Created on first use.
    MSDeviceCapabilities& GetMSDeviceCapabilities() {
        if (!m_pDeviceCapabilities)
            m_pDeviceCapabilities = std::make_unique<MSDeviceCapabilities>(m_pCountCell, false);
        return *m_pDeviceCapabilities;
    }
    bool HasDataSources() const noexcept { return m_pDeviceCapabilities != nullptr; }
    void ReleaseDataSources() { m_pDeviceCapabilities.reset(); }

private:
    int32_t* m_pCountCell;
    int32_t m_nUseCount = 0;
    std::unique_ptr<MSDeviceCapabilities> m_pDeviceCapabilities;
};

class WorkflowObjectWithReusableDataModelLock {
public:
    explicit WorkflowObjectWithReusableDataModelLock(ReusableDataSources* wrapper) : m_pWrapper(wrapper) {
        if (m_pWrapper)
            m_pWrapper->IncrementUseCount();
    }
    ~WorkflowObjectWithReusableDataModelLock() {
        if (!m_pWrapper)
            return;
        if (m_pWrapper->GetUseCount() == 1)
            m_pWrapper->ReleaseDataSources();
        m_pWrapper->DecrementUseCount();
    }
    WorkflowObjectWithReusableDataModelLock(const WorkflowObjectWithReusableDataModelLock&) = delete;
    WorkflowObjectWithReusableDataModelLock& operator=(const WorkflowObjectWithReusableDataModelLock&) = delete;

private:
    ReusableDataSources* m_pWrapper;
};
