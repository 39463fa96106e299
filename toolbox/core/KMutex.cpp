#include "toolbox/core/KMutex.h"

#include <new>

#include "platform/threads/NamedMutex.h"

KMutex::KMutex(const CKString& name) : m_csName(name) {
    std::unique_ptr<plat::NamedMutex> mutex(new (std::nothrow) plat::NamedMutex());
    if (!mutex)
        return;
    const uint32_t result = mutex->Open(m_csName.View());
    if ((result == plat::ERROR_SUCCESS || result == plat::ERROR_ALREADY_EXISTS) && mutex->IsOpen())
        m_pMutex = std::move(mutex);
}

KMutex::~KMutex() {
    if (!m_pMutex)
        return;
    // Give back every acquisition of this object; a mutex that this thread
    // doesn't own is left alone.
    for (; m_uAcquisitions > 0; --m_uAcquisitions)
        if (!m_pMutex->Release())
            break;
    m_pMutex->Close();
}

uint32_t KMutex::Wait(uint32_t milliseconds) {
    if (!m_pMutex)
        return kNoMutex;
    const uint32_t result = m_pMutex->Wait(milliseconds);
    if (result == kWaitAcquired || result == kWaitAbandoned)
        ++m_uAcquisitions;
    return result;
}

bool KMutex::WaitWithRetry(uint32_t milliseconds, uint32_t retries) {
    uint32_t result = Wait(milliseconds);
    for (uint32_t retry = 0; result == kWaitTimeout && retry < retries; ++retry)
        result = Wait(milliseconds);
    // An abandoned mutex is owned by the caller now, like an acquired one.
    return result == kWaitAcquired || result == kWaitAbandoned;
}
