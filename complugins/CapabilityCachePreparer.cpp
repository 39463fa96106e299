#include "complugins/CapabilityCachePreparer.h"

#include <atomic>
#include <mutex>
#include <set>

#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "toolbox/core/KovraException.h"

namespace {

constexpr int32_t kDeviceCapabilitiesOnly = 1;

std::mutex& BuiltMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<CKString>& Built() {
    static std::set<CKString> printers;
    return printers;
}

std::atomic<uint32_t> g_builds{0};

bool CachesReady(PrinterHandle printer) {
    MSDeviceCapabilities capabilities;
    capabilities.Initialize(printer, false, 0, kDeviceCapabilitiesOnly, false);
    const bool groups = capabilities.LoadCapabilityCaches(true, false, true) == S_OK;
    DataSourceProviderWithDataSources provider(printer);
    return groups && provider.IsInfoNuggetsCacheValid(printer) == 1;
}

// Registered while this module is loaded.
struct Registration {
    Registration() { Printer::RegisterCachePreparer(&CapabilityCachePreparer::Prepare); }
    ~Registration() { Printer::UnregisterCachePreparer(&CapabilityCachePreparer::Prepare); }
} g_registration;

}  // namespace

namespace CapabilityCachePreparer {

bool Prepare(PrinterHandle printer, void*) {
    try {
        if (CachesReady(printer))
            return true;
        CKString name;
        if (!Printer::GetPrinterName(printer, name))
            return false;
        {
            std::lock_guard<std::mutex> lock(BuiltMutex());
            if (!Built().insert(name).second)
                return false;
        }
        ++g_builds;
        {
            WorkflowObjectWithReusableDataModel object(printer);
            object.InitializeForPrinter(kDeviceCapabilitiesOnly, printer, nullptr, 0, false);
            DataSourceProviderWithDataSources& provider = object.GetProvider();
            if (!object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
                    printer, kDeviceCapabilitiesOnly, nullptr, 0, provider.GetApplicationFeatureServices(), false))
                return false;
            MSDeviceCapabilities* capabilities = provider.GetMSDeviceCapabilities();
            capabilities->EnsureCapabilitiesComputed();
            // The staple group follows the current settings: this build has
            // only the model's own.
            capabilities->EnsureStapleGroup(object.GetModelFeatureServices());
        }
        return CachesReady(printer);
    } catch (const KovraException&) {
        return false;
    }
}

void ForgetBuild(const CKString& printerName) {
    std::lock_guard<std::mutex> lock(BuiltMutex());
    Built().erase(printerName);
}

bool HasBuilt(const CKString& printerName) {
    std::lock_guard<std::mutex> lock(BuiltMutex());
    return Built().count(printerName) != 0;
}

uint32_t GetBuildCount() noexcept { return g_builds.load(); }

}  // namespace CapabilityCachePreparer
