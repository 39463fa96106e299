// The plug-in's module entry and class factory: DllGetClassObject picks
// nothing by class (any of the three accepted classes serves every object);
// the factory's CreateInstance picks the object by the interface asked for.

#include <dlfcn.h>

#include <atomic>
#include <exception>
#include <new>

#include "complugins/XpsPdevAdjustmentInterface.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/PluginObjectRegistry.h"
#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "platform/com/ComObject.h"
#include "platform/com/PrintOem.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "utilitiesstaticlib/DllDelayLoader.h"

namespace {

std::atomic<int32_t> g_serverLocks{0};

void ReportCreateFailure(const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins\\kovraui\\kovraui"), 0,
                                            CKString(u"IOemCF::CreateInstance"),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), CKString());
}

// Process attach: the sibling loader acts from now on.
__attribute__((constructor)) void ProcessAttach() {
    static const int anchor = 0;
    DllDelayLoader::Instance().Enable(&anchor);
}

// The print-ticket provider's constructor, exported by the print-ticket
// provider library: the provider's IUnknown with a reference count of 1.
using CreatePtProviderFunction = IUnknown* (*)();
constexpr const char* kTicketProviderLibrary = "libticketsvc.so";
constexpr const char* kTicketProviderConstructor = "CreateKovraPtProvider";

// Queries a new object for riid, then lets go of the creator's reference.
HRESULT QueryAndRelease(IUnknown* object, const GUID& riid, void** ppv) {
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

class IOemCF : public ComObject<IClassFactory> {
public:
    IOemCF() : ComObject(IID_IClassFactory) {}
    HRESULT LockServer(bool lock) override {
        if (lock)
            ++g_serverLocks;
        else
            --g_serverLocks;
        return S_OK;
    }

    HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        try {
            // The driver settings object answers its own interface alone:
            // no other object is tried.
            if (riid == IID_IKovraDriverSettingsHelper) {
                IKovraDriverSettingsHelper* helper = CreateKovraPrintDriverApiHandler();
                if (!helper)
                    return E_OUTOFMEMORY;
                return QueryAndRelease(helper, riid, ppv);
            }
            KovraUI* ui = new (std::nothrow) KovraUI;
            if (!ui)
                return E_OUTOFMEMORY;
            PluginObjectRegistry::Register(ui);
            HRESULT hr = QueryAndRelease(ui, riid, ppv);
            if (SUCCEEDED(hr))
                return S_OK;
            if (riid == IID_IPrintOemPrintTicketProvider) {
                ExecutionContextLifetime context(new BasicExecutionContext(
                    ECIE_CREATE_PTPROVIDER, __FILE__, u"IOemCF::CreateInstance", __LINE__, false, CKString()));
                // The print-ticket provider library's own constructor.
                auto create = reinterpret_cast<CreatePtProviderFunction>(DllDelayLoader::Instance().GetSiblingEntryPoint(
                    kTicketProviderLibrary, kTicketProviderConstructor));
                IUnknown* provider = create ? create() : nullptr;
                if (!provider)
                    return E_FAIL;
                hr = QueryAndRelease(provider, riid, ppv);
            }
            if (FAILED(hr) && riid == IID_IPrintOemUIMXDC) {
                auto* adjustment = new (std::nothrow) XpsPdevAdjustmentInterface;
                if (!adjustment)
                    return E_OUTOFMEMORY;
                hr = QueryAndRelease(adjustment, riid, ppv);
            }
            return hr;
        } catch (const std::exception& e) {
            ReportCreateFailure(&e);
        } catch (...) {
            ReportCreateFailure(nullptr);
        }
        return E_FAIL;
    }

};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid,
                                                                              void** ppv) {
    if (!(clsid == CLSID_OEMUI || clsid == CLSID_OEMPTPROVIDER || clsid == CLSID_OEMUIMXDC))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!ppv)
        return E_POINTER;
    IOemCF* factory = new (std::nothrow) IOemCF;
    if (!factory)
        return E_OUTOFMEMORY;
    return QueryAndRelease(factory, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return g_serverLocks.load() != 0 || KovraUI::GetLiveObjectCount() != 0 ||
                   KovraPrintDriverApiHandler::GetLiveObjectCount() != 0 ||
                   XpsPdevAdjustmentInterface::GetLiveObjectCount() != 0
               ? S_FALSE
               : S_OK;
}
