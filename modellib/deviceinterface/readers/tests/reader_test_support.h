#pragma once
// Test support for the device readers: a fresh root with a queue of our
// driver and its product data, a real data model to connect readers to, and
// the owning thread's pump.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/WindowHelpers.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/tests/test_productdata_support.h"

namespace readertest {

// A queue "Reader Queue" of our driver; its product data; the owning-thread
// deadline set short so that no test waits long for a silent peer.
class ReaderRoot {
public:
    explicit ReaderRoot(uint32_t ownerWaitMs = 1500)
    {
        m_root.InstallDriver();
        m_queue = m_root.AddQueue(u"Reader Queue");
        product = std::make_unique<ProductData>(m_queue, CKString(), ProductData::eModelTypeQueueModelId);
        SetOwnerWait(ownerWaitMs);
    }
    static void SetOwnerWait(uint32_t ms)
    {
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE,
                                                         CKString(u"Software\\Kovra\\utility\\bidi"), plat::KEY_ALL_ACCESS);
        key.SetLongValue(CKString(u"OwnerWaitMilliseconds"), static_cast<int32_t>(ms));
    }
    plat::PrinterHandle Queue() const { return m_queue; }
    std::unique_ptr<ProductData> product;

private:
    productdata_test::ProductDataRoot m_root;
    plat::PrinterHandle m_queue = nullptr;
};

// A populated data model over the given sources.
class Model {
public:
    explicit Model(std::vector<DataSource*> sources = {})
        : manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false)
    {
        manager.PopulateFromSourceData(sources, false);
    }
    ProductStringLoader loader;
    DataModelManager manager;
};

// Pumps the window on this (the owning) thread until the condition holds
// or the time is up; true when it holds.
inline bool PumpUntil(MessageOnlyWindow& window, const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        window.PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline int64_t MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace readertest
