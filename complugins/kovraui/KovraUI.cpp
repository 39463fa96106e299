#include "complugins/kovraui/KovraUI.h"

#include <exception>
#include <mutex>
#include <set>

#include "complugins/KDevmode.h"
#include "complugins/kovraui/PluginObjectRegistry.h"
#include "complugins/verticalfeatures/DocumentEventRunner.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "utilitiesstaticlib/DllManagerThread.h"

namespace {

std::atomic<int32_t> g_liveObjects{0};

void Report(const char16_t* function, const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins\\kovraui\\kovraui"), 0,
                                            CKString(function), nullptr, nullptr, CKString(), CKString());
}

HRESULT Fail(uint32_t error) {
    plat::SetLastError(error);
    return E_FAIL;
}

void WriteDword(void* buffer, uint32_t value) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

KovraUI::KovraUI() {
    DllManagerThread::Instance().NoteObjectCreated();
    ++g_liveObjects;
}

KovraUI::~KovraUI() {
    DllManagerThread::Instance().NoteObjectReleased();
    if (m_pDriverUi)
        m_pDriverUi->Release();
    if (m_pCoreHelper)
        m_pCoreHelper->Release();
}

int32_t KovraUI::GetLiveObjectCount() noexcept { return g_liveObjects.load(); }

HRESULT KovraUI::QueryInterface(const GUID& riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPrintOemUI2 || riid == IID_IPrintOemUI) {
        *ppv = static_cast<IPrintOemUI2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

uint32_t KovraUI::AddRef() {
    ++g_liveObjects;
    return ++m_uRefCount;
}

uint32_t KovraUI::Release() {
    --g_liveObjects;
    const uint32_t count = --m_uRefCount;
    if (count == 0) {
        try {
            PluginObjectRegistry::Unregister(this);
            delete this;
        } catch (const std::exception& e) {
            Report(u"KovraUI::Release", &e);
        } catch (...) {
            Report(u"KovraUI::Release", nullptr);
        }
    }
    return count;
}

HRESULT KovraUI::GetInfo(uint32_t mode, void* buffer, uint32_t size, uint32_t* needed) {
    if (!needed)
        return Fail(plat::ERROR_INVALID_PARAMETER);
    switch (mode) {
    case OEMGI_GETSIGNATURE:
    case OEMGI_GETVERSION:
    case OEMGI_GETPUBLISHERINFO:
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
        *needed = 4;
        if (size < 4 || !buffer)
            return Fail(plat::ERROR_INSUFFICIENT_BUFFER);
        break;
    default:
        return Fail(plat::ERROR_INVALID_PARAMETER);
    }
    switch (mode) {
    case OEMGI_GETSIGNATURE:
        WriteDword(buffer, KDevmode::kSignature);
        return S_OK;
    case OEMGI_GETPUBLISHERINFO:
        *needed = 0;
        return Fail(plat::ERROR_NOT_SUPPORTED);
    default:  // the version; for the helper interfaces: IPrintCoreHelper, please
        WriteDword(buffer, 1);
        return S_OK;
    }
}

HRESULT KovraUI::DevMode(uint32_t mode, OEMDMPARAM* param) {
    try {
        if (mode == OEMDM_SIZE || mode == OEMDM_DEFAULT)
            return KDevmode::HandleDevModeSizeAndDefaults(mode, param);
        return KDevmode::HandleDevModeConvertAndMerge(mode, param);
    } catch (const std::exception& e) {
        Report(u"KovraUI::DevMode", &e);
    } catch (...) {
        Report(u"KovraUI::DevMode", nullptr);
    }
    return E_FAIL;
}

HRESULT KovraUI::PublishDriverInterface(IUnknown* driverInterface) {
    try {
        if (m_nPublishState == 0)
            m_nPublishState = 1;
        if (!driverInterface)
            return E_FAIL;
        HRESULT helperResult = S_OK;
        if (!m_pCoreHelper) {
            void* helper = nullptr;
            helperResult = driverInterface->QueryInterface(IID_IPrintCoreHelper, &helper);
            if (SUCCEEDED(helperResult) && helper) {
                m_pCoreHelper = static_cast<IPrintCoreHelper*>(helper);
                m_nPublishState = 2;
                return S_OK;
            }
            m_pCoreHelper = nullptr;
            if (m_pDriverUi)
                return helperResult;
        } else if (m_pDriverUi) {
            return S_OK;
        }
        void* driverUi = nullptr;
        if (SUCCEEDED(driverInterface->QueryInterface(IID_IPrintOemDriverUI, &driverUi)) && driverUi) {
            m_pDriverUi = static_cast<IPrintOemDriverUI*>(driverUi);
            return S_OK;
        }
        m_pDriverUi = nullptr;
        return E_FAIL;
    } catch (const std::exception& e) {
        Report(u"KovraUI::PublishDriverInterface", &e);
    } catch (...) {
        Report(u"KovraUI::PublishDriverInterface", nullptr);
    }
    return E_FAIL;
}

HRESULT KovraUI::HideStandardUI(uint32_t mode) { return mode == 1 && m_pCoreHelper ? S_OK : E_NOTIMPL; }

// ---- not available yet
HRESULT KovraUI::CommonUIProp(uint32_t, OEMCUIPPARAM*) { return E_NOTIMPL; }
HRESULT KovraUI::DocumentPropertySheets(PROPSHEETUI_INFO*, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::DevicePropertySheets(PROPSHEETUI_INFO*, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::DevQueryPrintEx(void*, void*, uint8_t*, void*) { return E_NOTIMPL; }
HRESULT KovraUI::DeviceCapabilitiesW(void*, void*, const char16_t*, uint16_t, void*, uint8_t*, void*, uint32_t,
                                     uint32_t*) {
    return E_NOTIMPL;
}
HRESULT KovraUI::UpgradePrinter(uint32_t, uint8_t*) { return E_NOTIMPL; }
HRESULT KovraUI::PrinterEvent(const char16_t*, int32_t, uint32_t, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::DriverEvent(uint32_t, uint32_t, uint8_t*, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::QueryColorProfile(void*, void*, uint8_t*, void*, uint32_t, void*, uint32_t*, uint8_t*) {
    return E_NOTIMPL;
}
HRESULT KovraUI::FontInstallerDlgProc(void*, uint32_t, uintptr_t, intptr_t) { return E_NOTIMPL; }
HRESULT KovraUI::UpdateExternalFonts(void*, void*, const char16_t*) { return E_NOTIMPL; }
HRESULT KovraUI::QueryJobAttributes(void*, uint8_t*, uint32_t, uint8_t*) { return E_NOTIMPL; }
// For now the document events run through the vertical features' runner.
HRESULT KovraUI::DocumentEvent(void* printer, void* hdc, int32_t escape, uint32_t inSize, void* in, uint32_t outSize,
                               void* out, int32_t* result) {
    return DocumentEventRunner::Run(printer, hdc, escape, inSize, in, outSize, out, result);
}
