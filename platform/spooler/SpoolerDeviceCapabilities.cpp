// DeviceCapabilitiesW of the spooler stand-in: the queue's driver answers
// through its configuration module.

#include <dlfcn.h>

#include <atomic>

#include "platform/spooler/Spooler.h"
#include "platform/win/WinError.h"

namespace plat {

namespace {

std::atomic<ConfigModuleOpener> g_opener{nullptr};
thread_local const DeviceCapabilitiesCall* t_call = nullptr;

struct CallScope {
    explicit CallScope(const DeviceCapabilitiesCall* call) : previous(t_call) { t_call = call; }
    ~CallScope() { t_call = previous; }
    const DeviceCapabilitiesCall* previous;
};

int32_t Fail(uint32_t code) {
    SetLastError(code);
    return -1;
}

}  // namespace

void SetConfigModuleOpener(ConfigModuleOpener opener) noexcept { g_opener.store(opener); }

ConfigModuleOpener GetConfigModuleOpener() noexcept { return g_opener.load(); }

const DeviceCapabilitiesCall* GetCurrentDeviceCapabilitiesCall() noexcept { return t_call; }

int32_t DeviceCapabilitiesW(std::u16string_view printerName, std::u16string_view, uint16_t index, void* output,
                            size_t outputSize, const uint8_t* devmode, size_t devmodeSize) {
    PrinterHandle printer = nullptr;
    if (OpenPrinter(printerName, &printer) != ERROR_SUCCESS || !printer)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    struct Closer {
        PrinterHandle h;
        ~Closer() { ClosePrinter(h); }
    } closer{printer};
    DriverInfo driver;
    const uint32_t rc = GetPrinterDriver(printer, u"", 3, driver);
    if (rc != ERROR_SUCCESS)
        return Fail(rc);
    const ConfigModuleOpener opener = g_opener.load();
    void* module = opener ? opener(driver.configFile) : nullptr;
    if (!module)
        return Fail(ERROR_MOD_NOT_FOUND);
    struct Unloader {
        void* h;
        ~Unloader() { dlclose(h); }
    } unloader{module};
    auto entry = reinterpret_cast<DrvDeviceCapabilitiesFunction>(dlsym(module, "DrvDeviceCapabilities"));
    if (!entry)
        return Fail(ERROR_PROC_NOT_FOUND);
    const DeviceCapabilitiesCall call{output ? outputSize : 0, devmode ? devmodeSize : 0};
    CallScope scope(&call);
    const std::u16string device(printerName);
    return static_cast<int32_t>(entry(printer, device.c_str(), index, output, devmode));
}

}  // namespace plat
