/*
 * Obtains the core driver's helper as a plain address by loading the driver's configuration
 * module, creating its print ticket provider and binding that to the printer. The binding leaves
 * the address among the printer's job data items, from which it is read back. Module, provider and
 * address are kept in members, so a call after a partial failure resumes at the step that failed.
 * Callers must accept 0, the answer for every failure.
 */
#include "complugins/IPrintCoreHelperManager.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "platform/com/PrintOem.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"

IPrintCoreHelperManager::IPrintCoreHelperManager() = default;

IPrintCoreHelperManager::~IPrintCoreHelperManager() {
    // The provider's code lives in the module, so it must be released before dlclose unmaps that
    // code.
    if (m_pProvider)
        m_pProvider->Release();
    if (m_hModule)
        dlclose(m_hModule);
}

bool IPrintCoreHelperManager::IsHelperContext() const {
    return DriverLoadedContext().IsApplicationOrSplWow64Context();
}

uintptr_t IPrintCoreHelperManager::LoadCoreDriverHelper(PrinterHandle printer) {
    if (!IsHelperContext())
        return 0;
    // Once found, the helper is returned for any printer handle, so an instance should serve a
    // single printer.
    if (m_uHelper)
        return m_uHelper;
    IClassFactory* factory = nullptr;
    try {
        if (!m_hModule) {
            const CKString file = PrintDriver().GetDriverFiles(printer, PrintDriver::ConfigModule);
            if (file.IsEmpty())
                return 0;
            m_hModule = OperatingSystem::LoadTrustedModule(OperatingSystem::GetLinuxModuleFileName(file));
            if (!m_hModule)
                return 0;
        }
        if (!m_pProvider) {
            using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
            auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(m_hModule, "DllGetClassObject"));
            void* p = nullptr;
            if (!getClassObject || FAILED(getClassObject(CLSID_CoreDriverPtProvider, IID_IClassFactory, &p)) || !p)
                return 0;
            factory = static_cast<IClassFactory*>(p);
            void* provider = nullptr;
            if (FAILED(factory->CreateInstance(nullptr, IID_IPrintTicketProvider, &provider)) || !provider) {
                factory->Release();
                return 0;
            }
            m_pProvider = static_cast<IPrintTicketProvider*>(provider);
        }
        int32_t options = 0, count = 0;
        uint32_t flags = 0;
        BSTR* namespaces = nullptr;
        const HRESULT bound = m_pProvider->BindPrinter(printer, 1, &options, &flags, &count, &namespaces);
        // The names are not used, but each string and then the array must be freed, whether or not
        // the binding succeeded.
        if (namespaces) {
            for (int32_t i = 0; i < count; ++i)
                SysFreeString(namespaces[i]);
            CoTaskMemFree(namespaces);
        }
        if (SUCCEEDED(bound)) {
            VirtualizedPDevJobDataMgr items(VirtualizedPDevJobDataMgr::kNoDeviceContext, printer,
                                            VirtualizedPDevJobDataMgr::kXpsPdlFlag, kNameValue);
            std::vector<uint8_t> pointer;
            uint32_t process = 0;
            items.GetBinaryValue(kHelperItem, pointer);
            items.GetDwordValue(kHelperProcessItem, process);
            // An address means something only in the process that stored it: an item written by
            // process 4120 is ignored in process 4388. The size must also match a pointer, 8 bytes
            // in a 64-bit process, before the copy.
            if (process == static_cast<uint32_t>(::getpid()) && pointer.size() == sizeof(uintptr_t))
                std::memcpy(&m_uHelper, pointer.data(), sizeof(uintptr_t));
        }
    } catch (const KovraException&) {
        // reported to nobody: the caller works without the helper
    }
    // Placed after the catch so that the factory is released when a later step throws too.
    if (factory)
        factory->Release();
    return m_uHelper;
}
