#pragma once
// A COM object of one interface: QueryInterface answers IUnknown and that
// interface, the reference count starts at 1 and the last Release deletes
// the object.

#include <atomic>
#include <cstdint>

#include "platform/com/Com.h"

template <class Interface>
class ComObject : public Interface {
public:
    explicit ComObject(const GUID& iid) noexcept : m_oIid(iid) {}
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == m_oIid) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_uRefCount; }
    uint32_t Release() override {
        const uint32_t count = --m_uRefCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    ~ComObject() override = default;

private:
    std::atomic<uint32_t> m_uRefCount{1};
    GUID m_oIid;
};
