#include "complugins/settingshelper/DriverDefaultDevmode.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "host/coredriver/CoreDriverUi.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

std::u16string LinuxFile(const std::u16string& windowsPath) {
    return OperatingSystem::GetLinuxModuleFileName(CKString(std::u16string_view(windowsPath))).ToU16String();
}

}  // namespace

bool MakeDriverDefaultDevmode(PrinterHandle printer, std::vector<uint8_t>& devmode) {
    devmode.clear();
    plat::DriverInfo driver;
    if (plat::GetPrinterDriver(printer, u"", 3, driver) != plat::ERROR_SUCCESS)
        return false;
    // The plug-in is this module itself (the copy the application loaded
    // from the driver), so that the core driver does not load a second one.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<const void*>(&MakeDriverDefaultDevmode), &self) || !self.dli_fname)
        return false;
    const std::u16string plugin = CKString::FromUtf8(self.dli_fname).ToU16String();
    void* core = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(LinuxFile(driver.configFile))));
    if (!core)
        return false;
    bool made = false;
    if (auto create = reinterpret_cast<KovraCreateCoreDriverUiFunction>(dlsym(core, "KovraCreateCoreDriverUi"))) {
        std::unique_ptr<CoreDriverUi> ui(create());
        std::string reason;
        made = ui && ui->LoadPlugin(plugin, reason) && SUCCEEDED(ui->DefaultDevmode(devmode)) && !devmode.empty();
    }
    dlclose(core);
    return made;
}
