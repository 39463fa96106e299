/*
 * Reads a queue's driver from the print system, opens the core driver module it names and has that
 * module's user-interface object load the UI plug-in. LoadQueueCoreDriver fills the caller's
 * QueueCoreDriver step by step, later steps building on earlier ones. A failed step returns its
 * reason and leaves what was already filled to the destructor, which takes it down in reverse.
 */
#include "host/driver/QueueCoreDriver.h"

#include <dlfcn.h>

#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "platform/win/Text.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"
#include "toolbox/env/OperatingSystem.h"

namespace host {

namespace {
std::string U8(const std::u16string& s) { return plat::Utf16ToUtf8(s); }
}  // namespace

QueueCoreDriver::~QueueCoreDriver() {
    // Null when loading stopped before the module was opened; no plug-in was loaded then, so this
    // thread's storage is left alone.
    if (module) {
        UtilitiesDllPerThreadStorage::ReleaseCallingThreadStorage();
        CoreDllPerThreadStorage::ReleaseCallingThreadStorage();
    }
    ui.reset();
    if (module)
        dlclose(module);
}

std::u16string LinuxModuleFile(const std::u16string& windowsPath) {
    return OperatingSystem::GetLinuxModuleFileName(CKString(std::u16string_view(windowsPath))).ToU16String();
}

std::u16string ModuleFileName(const std::u16string& path) {
    const size_t at = path.find_last_of(u"\\/");
    return at == std::u16string::npos ? path : path.substr(at + 1);
}

std::string LoadQueueCoreDriver(plat::PrinterHandle handle, QueueCoreDriver& core) {
    if (plat::GetPrinterDriver(handle, u"", 3, core.driver) != plat::ERROR_SUCCESS)
        return "the queue's driver can't be read";
    // The loop has no early exit, so the last matching file wins.
    for (const std::u16string& file : core.driver.dependentFiles)
        if (plat::EqualsNoCase(ModuleFileName(file), u"uiplug.dll"))
            core.pluginPath = LinuxModuleFile(file);
    if (core.pluginPath.empty())
        return "the queue's driver names no UI plug-in (uiplug.dll)";
    const std::u16string configFile = core.driver.configFile;
    core.module = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(LinuxModuleFile(configFile))));
    if (!core.module)
        return "the core driver " + U8(ModuleFileName(configFile)) +
               " was refused: missing, not a library of this system, or in a folder others may write";
    auto create = reinterpret_cast<KovraCreateCoreDriverUiFunction>(dlsym(core.module, "KovraCreateCoreDriverUi"));
    if (!create)
        return "the core driver " + U8(ModuleFileName(configFile)) + " is not one this host can drive";
    core.ui.reset(create());
    std::string reason;
    if (!core.ui->LoadPlugin(core.pluginPath, reason))
        return "the plug-in was refused: " + reason;
    return std::string();
}

}  // namespace host
