// The emulated core-driver user-interface module (built twice: the Unidrv
// form and, with KOVRA_CORE_DRIVER_POSTSCRIPT, the PostScript form).

#include "host/coredriver/CoreDriverUi.h"
#include "host/coredriver/JobDataStore.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/com/ComObject.h"
#include "platform/com/PrintOem.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PerJobDataTable.h"

namespace {

#ifdef KOVRA_CORE_DRIVER_POSTSCRIPT
constexpr const char* kName = "ps5ui";
constexpr uint16_t kSizeWordOffset = 114;
constexpr uint16_t kPrivatePartSize = 180;
#else
constexpr const char* kName = "unidrvui";
constexpr uint16_t kSizeWordOffset = 8;
constexpr uint16_t kPrivatePartSize = 120;
#endif
// The core driver's own settings: one byte an option, from this offset of
// its private part.
constexpr uint16_t kOptionsOffset = 16;

struct Feature {
    const char* keyword;
    std::vector<const char*> options;  // the first is the default
};

const std::vector<Feature>& Keywords() {
    static const std::vector<Feature> table = {
        {"Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}},
        {"Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}},
        {"Collate", {"OFF", "ON"}},
    };
    return table;
}

int FeatureIndex(const char* keyword) {
    const auto& table = Keywords();
    for (size_t i = 0; i < table.size(); ++i)
        if (keyword && std::strcmp(table[i].keyword, keyword) == 0)
            return static_cast<int>(i);
    return -1;
}

// Where the core driver's option bytes are in a devmode; null when the
// devmode does not hold them.
const uint8_t* OptionBytes(const uint8_t* devmode, size_t length) {
    plat::DevModeView view(const_cast<uint8_t*>(devmode), length);
    const uint8_t* priv = view.PrivateArea();
    if (!priv || view.DriverExtra() < kOptionsOffset + Keywords().size())
        return nullptr;
    return priv + kOptionsOffset;
}

class CoreDriverServices : public IPrintCoreHelper {
public:
    // The driver-UI services, a second face of the same object.
    class DriverUi : public IPrintOemDriverUI {
    public:
        explicit DriverUi(CoreDriverServices& owner) : m_rOwner(owner) {}
        HRESULT QueryInterface(const GUID& riid, void** ppv) override { return m_rOwner.QueryInterface(riid, ppv); }
        uint32_t AddRef() override { return m_rOwner.AddRef(); }
        uint32_t Release() override { return m_rOwner.Release(); }
        HRESULT DrvGetDriverSetting(void*, const char*, void*, uint32_t, uint32_t*, uint32_t*) override {
            return E_NOTIMPL;
        }
        HRESULT DrvUpgradeRegistrySetting(void*, const char*, const char*) override { return E_NOTIMPL; }
        HRESULT DrvUpdateUISetting(void*, void*, uint32_t, uint32_t) override { return S_OK; }

    private:
        CoreDriverServices& m_rOwner;
    };

    CoreDriverServices() : m_oDriverUi(*this) {}

    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper)
            *ppv = static_cast<IPrintCoreHelper*>(this);
        else if (riid == IID_IPrintOemDriverUI)
            *ppv = static_cast<IPrintOemDriverUI*>(&m_oDriverUi);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override {
        const uint32_t count = --m_uRefs;
        if (count == 0)
            delete this;
        return count;
    }

    HRESULT GetOption(const uint8_t* devmode, size_t length, const char* feature, const char** option) override {
        const int index = FeatureIndex(feature);
        const uint8_t* bytes = OptionBytes(devmode, length);
        if (index < 0 || !bytes || !option)
            return E_INVALIDARG;
        const auto& options = Keywords()[static_cast<size_t>(index)].options;
        *option = options[bytes[index] < options.size() ? bytes[index] : 0];
        return S_OK;
    }

    HRESULT SetOptions(uint8_t* devmode, size_t length, bool, const char* const* pairs, uint32_t pairCount,
                       uint32_t* conflictCount) override {
        uint8_t* bytes = const_cast<uint8_t*>(OptionBytes(devmode, length));
        if (!bytes || (!pairs && pairCount))
            return E_INVALIDARG;
        for (uint32_t i = 0; i < pairCount; ++i) {
            const int index = FeatureIndex(pairs[2 * i]);
            if (index < 0)
                return E_INVALIDARG;
            const auto& options = Keywords()[static_cast<size_t>(index)].options;
            size_t choice = options.size();
            for (size_t o = 0; o < options.size(); ++o)
                if (pairs[2 * i + 1] && std::strcmp(options[o], pairs[2 * i + 1]) == 0)
                    choice = o;
            if (choice == options.size())
                return E_INVALIDARG;
            bytes[index] = static_cast<uint8_t>(choice);
        }
        if (conflictCount)
            *conflictCount = 0;
        return S_OK;
    }

private:
    std::atomic<uint32_t> m_uRefs{1};
    DriverUi m_oDriverUi;
};

class EmulatedCoreDriverUi : public CoreDriverUi {
public:
    ~EmulatedCoreDriverUi() override {
        if (m_pPlugin)
            m_pPlugin->Release();
        if (m_pServices)
            m_pServices->Release();
        if (m_hPlugin)
            dlclose(m_hPlugin);  // the plug-in's owner thread may keep it a little longer
    }

    const char* GetName() const override { return kName; }
    uint16_t GetSizeWordOffset() const override { return kSizeWordOffset; }
    uint16_t GetPrivatePartSize() const override { return kPrivatePartSize; }

    bool LoadPlugin(const std::u16string& path, std::string& reason) override {
        m_hPlugin = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(path)));
        if (!m_hPlugin) {
            reason = "the plug-in file was refused by the checked loader (missing, or in a folder others may write)";
            return false;
        }
        using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(m_hPlugin, "DllGetClassObject"));
        if (!getClassObject) {
            reason = "the plug-in has no DllGetClassObject";
            return false;
        }
        void* factory = nullptr;
        if (FAILED(getClassObject(CLSID_OEMUI, IID_IClassFactory, &factory)) || !factory) {
            reason = "the plug-in gave no class factory";
            return false;
        }
        void* plugin = nullptr;
        const HRESULT hr = static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IPrintOemUI2, &plugin);
        static_cast<IClassFactory*>(factory)->Release();
        if (FAILED(hr) || !plugin) {
            reason = "the plug-in made no IPrintOemUI2 object";
            return false;
        }
        m_pPlugin = static_cast<IPrintOemUI2*>(plugin);
        uint32_t signature = 0;
        if (FAILED(GetInfo(OEMGI_GETSIGNATURE, signature))) {
            reason = "the plug-in gave no signature";
            return false;
        }
        m_pServices = new CoreDriverServices;
        m_pPlugin->PublishDriverInterface(m_pServices);
        return true;
    }

    HRESULT GetInfo(uint32_t mode, uint32_t& value) override {
        if (!m_pPlugin)
            return E_UNEXPECTED;
        uint8_t buffer[4] = {};
        uint32_t needed = 0;
        const HRESULT hr = m_pPlugin->GetInfo(mode, buffer, sizeof buffer, &needed);
        value = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
        return hr;
    }

    HRESULT GetPluginDevmodeSize(uint32_t& size) override {
        if (!m_pPlugin)
            return E_UNEXPECTED;
        OEMDMPARAM param;
        const HRESULT hr = m_pPlugin->DevMode(OEMDM_SIZE, &param);
        size = param.cbBufSize;
        return hr;
    }

    HRESULT DefaultDevmode(std::vector<uint8_t>& devmode) override {
        uint32_t blockSize = 0;
        if (HRESULT hr = GetPluginDevmodeSize(blockSize); FAILED(hr))
            return hr;
        if (blockSize > 0xFFFF - kPrivatePartSize)
            return E_FAIL;
        const uint16_t extra = static_cast<uint16_t>(kPrivatePartSize + blockSize);
        devmode.assign(plat::DevModeLayout::kFullSize + extra, 0);
        plat::DevModeView::InitializeFullSize(devmode.data(), extra);
        plat::DevModeView view(devmode.data(), devmode.size());
        view.SetShort(plat::DevModeLayout::kCopies, 1);
        view.SetFields(DM_COPIES | DM_ORIENTATION | DM_DUPLEX | DM_COLLATE);
        uint8_t* priv = devmode.data() + plat::DevModeLayout::kFullSize;
        priv[kSizeWordOffset] = static_cast<uint8_t>(kPrivatePartSize);
        priv[kSizeWordOffset + 1] = static_cast<uint8_t>(kPrivatePartSize >> 8);
        OEMDMPARAM param;
        param.pPublicDMIn = devmode.data();
        param.cbPublicDMIn = devmode.size();
        param.pOEMDMOut = priv + kPrivatePartSize;
        param.cbOEMDMOut = blockSize;
        return m_pPlugin->DevMode(OEMDM_DEFAULT, &param);
    }

    HRESULT ConvertDevmode(const std::vector<uint8_t>& in, bool merge, std::vector<uint8_t>& out) override {
        if (HRESULT hr = DefaultDevmode(out); FAILED(hr))
            return hr;
        plat::DevModeView source(const_cast<uint8_t*>(in.data()), in.size());
        if (!source.IsFullSize())
            return S_OK;  // nothing to take over: the defaults stand
        // The public fields (not the sizes), and the core driver's options.
        const plat::DevModeView target(out.data(), out.size());
        const uint16_t size = target.Size(), extra = target.DriverExtra();
        std::memcpy(out.data(), in.data(), plat::DevModeLayout::kFullSize);
        plat::DevModeView(out.data(), out.size()).SetWord(plat::DevModeLayout::kSize, size);
        plat::DevModeView(out.data(), out.size()).SetWord(plat::DevModeLayout::kDriverExtra, extra);
        const uint8_t* inPriv = source.PrivateArea();
        uint8_t* outPriv = out.data() + plat::DevModeLayout::kFullSize;
        const size_t inExtra = source.DriverExtra();
        if (inExtra >= kOptionsOffset + Keywords().size())
            std::memcpy(outPriv + kOptionsOffset, inPriv + kOptionsOffset, Keywords().size());
        // The plug-in's block sits behind the core driver's own part.
        size_t inBlock = inExtra > kSizeWordOffset + 1u ? (inPriv[kSizeWordOffset] | inPriv[kSizeWordOffset + 1] << 8) : 0;
        if (inBlock == 0 || inBlock >= inExtra)
            return S_OK;
        OEMDMPARAM param;
        param.pOEMDMIn = const_cast<uint8_t*>(inPriv + inBlock);
        param.cbOEMDMIn = inExtra - inBlock;
        param.pOEMDMOut = outPriv + kPrivatePartSize;
        param.cbOEMDMOut = out.size() - plat::DevModeLayout::kFullSize - kPrivatePartSize;
        return m_pPlugin->DevMode(merge ? OEMDM_MERGE : OEMDM_CONVERT, &param);
    }

    std::string GetCoreOption(const std::vector<uint8_t>& devmode, const char* feature) override {
        const char* option = nullptr;
        if (!m_pServices || FAILED(m_pServices->GetOption(devmode.data(), devmode.size(), feature, &option)))
            return std::string();
        return option;
    }

    HDC CreateJobDeviceContext(const std::u16string& printerName) override {
        HDC dc = plat::CreateDCW(printerName);
        if (dc && !coredriver::JobDataStore::AttachTo(dc)) {
            plat::DeleteDC(dc);
            return nullptr;
        }
        return dc;
    }

    HRESULT DocumentEvent(void* printer, HDC deviceContext, int32_t event, uint32_t inSize, void* in,
                          uint32_t outSize, void* out, int32_t* result) override {
        if (!m_pPlugin)
            return E_FAIL;
        return m_pPlugin->DocumentEvent(printer, deviceContext, event, inSize, in, outSize, out, result);
    }

private:
    void* m_hPlugin = nullptr;
    IPrintOemUI2* m_pPlugin = nullptr;
    CoreDriverServices* m_pServices = nullptr;
};

// The core driver's print-ticket provider: binding it to a printer loads the
// print-ticket provider of the queue's plug-in in this process, which leaves
// the core helper for the plug-in as per-job items 40 (the pointer) and 41
// (its process id) on the in-process path, name value 1. The emulation does
// what that provider does. KOVRA_COREDRIVER_HELPER_PROCESS, when set, is the
// process id written instead (for the plug-in's check of item 41).
class CorePtProvider : public ComObject<IPrintTicketProvider> {
public:
    CorePtProvider() : ComObject(IID_IPrintTicketProvider) {}
    HRESULT GetSupportedVersions(void*, int32_t** versions, int32_t* count) override {
        if (!versions || !count)
            return E_POINTER;
        *versions = static_cast<int32_t*>(CoTaskMemAlloc(sizeof(int32_t)));
        if (!*versions)
            return E_OUTOFMEMORY;
        (*versions)[0] = 1;
        *count = 1;
        return S_OK;
    }
    HRESULT BindPrinter(void* printer, int32_t version, int32_t* options, uint32_t* devModeFlags,
                        int32_t* namespaceCount, BSTR** namespaces) override {
        if (!printer || version != 1 || !namespaceCount || !namespaces)
            return E_INVALIDARG;
        if (options)
            *options = 0;
        if (devModeFlags)
            *devModeFlags = 0;
        *namespaces = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
        if (!*namespaces)
            return E_OUTOFMEMORY;
        (*namespaces)[0] = SysAllocString(u"http://schemas.kovra.example/2027/printing/keywords");
        *namespaceCount = 1;
        if (!m_pHelper)
            m_pHelper = new CoreDriverServices;
        const uintptr_t pointer = reinterpret_cast<uintptr_t>(static_cast<IPrintCoreHelper*>(m_pHelper));
        uint32_t process = static_cast<uint32_t>(::getpid());
        if (const char* other = std::getenv("KOVRA_COREDRIVER_HELPER_PROCESS"))
            process = static_cast<uint32_t>(std::strtoul(other, nullptr, 10));
        PerJobDataTable& table = PerJobDataTable::ForNameValue(1);
        const uint64_t key = reinterpret_cast<uintptr_t>(printer);
        table.SetItem(key, 40, reinterpret_cast<const uint8_t*>(&pointer), sizeof pointer);
        uint8_t pid[4];
        for (int i = 0; i < 4; ++i)
            pid[i] = static_cast<uint8_t>(process >> (8 * i));
        table.SetItem(key, 41, pid, sizeof pid);
        return S_OK;
    }

private:
    ~CorePtProvider() override {
        if (m_pHelper)
            m_pHelper->Release();
    }
    CoreDriverServices* m_pHelper = nullptr;
};

class CorePtProviderFactory : public ComObject<IClassFactory> {
public:
    CorePtProviderFactory() : ComObject(IID_IClassFactory) {}
    HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* provider = new CorePtProvider;
        const HRESULT hr = provider->QueryInterface(riid, ppv);
        provider->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) CoreDriverUi* KovraCreateCoreDriverUi() {
    return new EmulatedCoreDriverUi;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid,
                                                                              void** ppv) {
    if (clsid != CLSID_CoreDriverPtProvider)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new CorePtProviderFactory;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}
