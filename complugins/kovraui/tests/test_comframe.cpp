// The plug-in's COM frame and the UI plug-in object's interim slots.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/settingshelper/IKovraDriverSettingsHelper.h"
#include "platform/com/PrintOem.h"
#include "platform/win/WinError.h"

// Drives the module's COM entry points directly: DllGetClassObject gives a factory, CreateInstance
// gives the objects, and DllCanUnloadNow is asked between steps to see whether the module counts
// anything as alive. Reference counts returned by AddRef and Release show who owns what. The
// unload answer is module-wide, so an object or server lock left behind by one test would upset
// the S_OK checks of another in the same process. The slot tests then call the plug-in object
// itself, with a stack-allocated driver object standing in for the core driver.
extern "C" HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid, void** ppv);
extern "C" HRESULT DllCanUnloadNow();

namespace {

constexpr GUID kOtherClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// The caller owns the one reference returned and must release it. A failed lookup is recorded with
// EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
IClassFactory* Factory(const GUID& clsid = CLSID_OEMUI) {
    void* p = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &p), S_OK);
    return static_cast<IClassFactory*>(p);
}

// What the core driver publishes: a helper and the driver-UI services, or
// only the latter.
class DriverObject : public IUnknown {
public:
    explicit DriverObject(bool withHelper) : m_bWithHelper(withHelper) {}
    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        // Without the helper flag a request for the helper is refused while the driver-UI services
        // are still granted, which lets a test publish either kind of driver.
        if ((riid == IID_IPrintCoreHelper && m_bWithHelper) || riid == IID_IPrintOemDriverUI) {
            ++m_nRefs;
            *ppv = this;  // the slots the plug-in calls here are IUnknown's only
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_nRefs; }
    // Reaching zero deletes nothing: the object lives on the test's stack, so its count can still
    // be read after the plug-in has let go.
    uint32_t Release() override { return --m_nRefs; }
    int32_t Refs() const { return m_nRefs; }

private:
    bool m_bWithHelper;
    // Starts at 1 for the test's own reference, so a count of 2 means the plug-in holds exactly
    // one.
    std::atomic<int32_t> m_nRefs{1};
};

}  // namespace

TEST(ComFrame, ClassObjectAndFactoryInterfaces) {
    // A non-null marker tells an output left alone from one set to null: an unknown class leaves
    // it, while a known class asked for an unsupported interface nulls it.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(kOtherClass, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, reinterpret_cast<void*>(0x1));  // untouched
    for (const GUID& clsid : {CLSID_OEMUI, CLSID_OEMPTPROVIDER, CLSID_OEMUIMXDC}) {
        IClassFactory* f = Factory(clsid);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->AddRef(), 2u);  // one reference handed out
        EXPECT_EQ(f->Release(), 1u);
        f->Release();
    }
    EXPECT_EQ(DllGetClassObject(CLSID_OEMUI, IID_IPrintOemUI2, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST(ComFrame, CreateInstanceByInterface) {
    IClassFactory* f = Factory();
    void* p = nullptr;
    DriverObject outer(false);
    // Any non-null outer object is refused, even when IUnknown is requested.
    for (const GUID& riid : {IID_IPrintOemUI2, IID_IPrintOemPrintTicketProvider, IID_IUnknown})
        EXPECT_EQ(f->CreateInstance(&outer, riid, &p), CLASS_E_NOAGGREGATION);

    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPrintOemUI2, &p), S_OK);
    auto* ui = static_cast<IPrintOemUI2*>(p);
    void* again = nullptr;
    EXPECT_EQ(ui->QueryInterface(IID_IPrintOemUI, &again), S_OK);
    EXPECT_EQ(again, p);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // objects alive
    static_cast<IUnknown*>(again)->Release();
    EXPECT_EQ(ui->Release(), 0u);
    // The factory is still held here, so a class object reference alone does not keep the module
    // loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // The print-ticket provider from its library beside this program.
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &p), S_OK);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);  // the object made on the way is gone

    // The driver settings object: made alone (no plug-in object on the way),
    // it keeps the module loaded while it lives.
    p = nullptr;
    // Compared with the count afterwards rather than with zero, so the check only says that this
    // creation added no plug-in object.
    const int32_t plugins = KovraUI::GetLiveObjectCount();
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IKovraDriverSettingsHelper, &p), S_OK);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KovraUI::GetLiveObjectCount(), plugins);
    auto* helper = static_cast<IKovraDriverSettingsHelper*>(p);
    void* same = nullptr;
    EXPECT_EQ(helper->QueryInterface(IID_IUnknown, &same), S_OK);
    EXPECT_EQ(same, p);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(static_cast<IUnknown*>(same)->Release(), 1u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(helper->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // The XPS adjustment object, after a plug-in object made and dropped.
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPrintOemUIMXDC, &p), S_OK);
    auto* adjust = static_cast<IPrintOemUIMXDC*>(p);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    RECTL area{0, 0, 215900, 279400};
    EXPECT_EQ(adjust->AdjustImageableArea(nullptr, 0, nullptr, 0, nullptr, &area), E_FAIL);  // no devmode
    EXPECT_EQ(area.right, 215900);
    int32_t value = 0;
    EXPECT_EQ(adjust->AdjustDPI(nullptr, 0, nullptr, 0, nullptr, &value), E_NOTIMPL);
    EXPECT_EQ(adjust->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // No object is alive at this point, so the lock alone must hold the module; the matching
    // unlock restores the S_OK answer.
    EXPECT_EQ(f->LockServer(true), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(f->LockServer(false), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    f->Release();
}

TEST(KovraUISlots, GetInfoModes) {
    IClassFactory* f = Factory();
    void* p = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPrintOemUI2, &p), S_OK);
    f->Release();
    auto* ui = static_cast<IPrintOemUI2*>(p);
    // One GetInfo call and its outcome; error is compared only when hr is a failure.
    struct Case {
        uint32_t mode;
        uint32_t size;
        HRESULT hr;
        uint32_t error;
        uint32_t needed;
        uint32_t value;
    };
    // A buffer that is too small still reports the 4 bytes needed, and a larger one of 8 is
    // accepted with 4 reported. The unsupported publisher query sets the needed size to 0, whereas
    // rejected modes leave it at its initial 99.
    for (Case c : {Case{OEMGI_GETSIGNATURE, 4, S_OK, 0, 4, 0x4B524E31}, Case{OEMGI_GETVERSION, 4, S_OK, 0, 4, 1},
                   Case{OEMGI_GETREQUESTEDHELPERINTERFACES, 8, S_OK, 0, 4, 1},
                   Case{OEMGI_GETPUBLISHERINFO, 4, E_FAIL, plat::ERROR_NOT_SUPPORTED, 0, 0xEE},
                   Case{OEMGI_GETSIGNATURE, 3, E_FAIL, plat::ERROR_INSUFFICIENT_BUFFER, 4, 0xEE},
                   Case{OEMGI_GETINTERFACEVERSION, 4, E_FAIL, plat::ERROR_INVALID_PARAMETER, 99, 0xEE},
                   Case{9, 4, E_FAIL, plat::ERROR_INVALID_PARAMETER, 99, 0xEE}}) {
        // Read low byte first, these bytes give 0xEE, so a failing case that expects 0xEE proves
        // the buffer's first four bytes were not written.
        uint8_t buffer[8] = {0xEE, 0, 0, 0, 0, 0, 0, 0};
        uint32_t needed = 99;
        // Cleared for each case so that an error left by the previous one cannot satisfy the
        // check.
        plat::SetLastError(0);
        EXPECT_EQ(ui->GetInfo(c.mode, buffer, c.size, &needed), c.hr) << c.mode;
        if (c.hr != S_OK) {
            EXPECT_EQ(plat::GetLastError(), c.error) << c.mode;
        }
        EXPECT_EQ(needed, c.needed) << c.mode;
        EXPECT_EQ(uint32_t(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24), c.value) << c.mode;
    }
    EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, nullptr, 4, nullptr), E_FAIL);
    ui->Release();
}

TEST(KovraUISlots, PublishDriverInterfaceAndDevMode) {
    IClassFactory* f = Factory();
    void* p = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IPrintOemUI2, &p), S_OK);
    f->Release();
    auto* ui = static_cast<IPrintOemUI2*>(p);
    // Nothing has been published yet, so the call has no helper to go to; the same call succeeds
    // once a driver with the helper is published.
    EXPECT_EQ(ui->HideStandardUI(1), E_NOTIMPL);
    // Both must outlive the plug-in object, which keeps references to them until it is released.
    DriverObject withoutHelper(false), withHelper(true);
    EXPECT_EQ(ui->PublishDriverInterface(&withoutHelper), S_OK);  // the driver-UI services only
    EXPECT_EQ(withoutHelper.Refs(), 2);
    EXPECT_EQ(ui->PublishDriverInterface(&withHelper), S_OK);  // now the helper too
    EXPECT_EQ(ui->HideStandardUI(1), S_OK);
    EXPECT_EQ(ui->HideStandardUI(2), E_NOTIMPL);

    OEMDMPARAM param;
    EXPECT_EQ(ui->DevMode(OEMDM_SIZE, &param), S_OK);
    EXPECT_EQ(param.cbBufSize, KDevmode::kBlockSize);
    // Whatever happens, the core driver keeps its own devmode: S_OK.
    EXPECT_EQ(ui->DevMode(7, &param), S_OK);
    EXPECT_EQ(ui->DevMode(OEMDM_CONVERT, nullptr), S_OK);
    ui->Release();
    EXPECT_EQ(withoutHelper.Refs(), 1);  // released with the object
    EXPECT_EQ(withHelper.Refs(), 1);
}
