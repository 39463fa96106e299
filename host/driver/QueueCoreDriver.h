#pragma once
// The queue's driver as the print system opens it: the core driver's
// user-interface module from the driver folder and the UI plug-in it loads.
// Used by the host commands that drive the plug-in through the core driver
// (devmode, print, pt).

#include <memory>
#include <string>

#include "host/coredriver/CoreDriverUi.h"
#include "platform/spooler/Spooler.h"

namespace host {

struct QueueCoreDriver {
    QueueCoreDriver() = default;
    QueueCoreDriver(const QueueCoreDriver&) = delete;
    QueueCoreDriver& operator=(const QueueCoreDriver&) = delete;
    // The plug-in's objects in this thread's caches go before its code, the
    // core driver's user interface before its module.
    ~QueueCoreDriver();

    plat::DriverInfo driver;
    void* module = nullptr;
    std::unique_ptr<CoreDriverUi> ui;
    // The plug-in's library (Linux file name), as the driver names it.
    std::u16string pluginPath;
};

// Loads the core driver of the queue's driver and has it load the UI
// plug-in; empty, or why not (a message naming the file).
std::string LoadQueueCoreDriver(plat::PrinterHandle handle, QueueCoreDriver& core);

// The Linux file of a module the driver names by its Windows path, and the
// name part of a path.
std::u16string LinuxModuleFile(const std::u16string& windowsPath);
std::u16string ModuleFileName(const std::u16string& path);

}  // namespace host
