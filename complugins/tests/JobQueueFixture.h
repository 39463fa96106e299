#pragma once
// A queue of the spooler stand-in with an application's device context on
// it, whose escapes reach the emulation's render-side per-job store, and
// (unless the test says otherwise) one job of the queue.

#include <memory>
#include <string>

#include "complugins/tests/QueueFixture.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"

namespace queuetest {

class JobQueueFixture : public QueueFixture {
protected:
    explicit JobQueueFixture(const char16_t* queue, bool addJob = true) : m_name(queue), m_addJob(addJob) {}

    void SetUp() override {
        QueueFixture::SetUp();
        m_queue = AddQueue(m_name.c_str(), {});
        if (m_addJob) {
            ASSERT_EQ(plat::AddJob(m_queue, &m_jobId, nullptr), plat::ERROR_SUCCESS);
        }
        m_dc = plat::CreateDCW(m_name);
        m_store = coredriver::JobDataStore::AttachTo(m_dc);
    }
    void TearDown() override {
        plat::DeleteDC(m_dc);
        QueueFixture::TearDown();
    }
    // The job's parameter text (its client job data).
    std::u16string Parameters() {
        plat::JobInfo info;
        EXPECT_EQ(plat::GetJob(m_queue, m_jobId, 2, info), plat::ERROR_SUCCESS);
        return info.parameters;
    }

    plat::PrinterHandle m_queue = nullptr;
    uint32_t m_jobId = 0;
    HDC m_dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> m_store;

private:
    std::u16string m_name;
    bool m_addJob;
};

}  // namespace queuetest
