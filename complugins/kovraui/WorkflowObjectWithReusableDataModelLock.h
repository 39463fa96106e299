#pragma once
// The scope lock that counts the top-level calls of the plug-in object
// using its transient workflow wrapper: the outermost call releases the
// wrapper's data sources (and its workflow) when it returns, so no data
// model outlives the call that built it. The constructor increments the use
// count; the destructor releases the data sources when the count is exactly
// 1 at that moment, then decrements.

#include "complugins/WorkflowObjectWithReusableDataModel.h"

class WorkflowObjectWithReusableDataModelLock {
public:
    explicit WorkflowObjectWithReusableDataModelLock(WorkflowObjectWithReusableDataModel* wrapper)
        : m_pWrapper(wrapper) {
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
    WorkflowObjectWithReusableDataModel* m_pWrapper;
};
