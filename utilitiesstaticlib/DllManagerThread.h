#pragma once
// DllManagerThread: the plug-in owner thread. The core driver's user
// interface modules load the plug-in and may unload it while plug-in work is
// still in flight, or load and unload it over and over. The owner thread
// holds one extra reference on the plug-in's own file while plug-in objects
// live, for a grace period afterwards (250 ms, 850 ms once printing was
// seen), and while a core-driver user-interface module ("libunidrvui.so",
// "libps5ui.so") is loaded.
//
// The worker ends by handing its reference to a thread start of the
// platform library, which releases it after the worker has returned: no code
// of the plug-in runs once the reference is gone.
//
// Settings, HKLM "Software\Kovra\PrinterDriver\V5.0", REG_DWORD values only:
//   "DisableUiPluginOwnerThread"  non-zero switches the thread off; only when
//       it exists as REG_DWORD 0 are the four below read:
//   "UiMaxMillisecondsForPluginOwnerThread"                      (non-zero)
//   "UiMaxMillisecondsForPluginOwnerThreadDuringPrinting"        (non-zero)
//   "UiCheckBaseDriverIntervalForPluginOwnerThread"              (0 = no check)
//   "UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting" (0 = no check)
//
// One instance exists per deliverable (its symbols are not exported).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/threads/Thread.h"

struct OwnerThreadSettings {
    bool disabled = false;
    uint32_t maxIdleMs = 250;
    uint32_t maxIdleMsPrinting = 850;
    uint32_t checkIntervalMs = 180;
    uint32_t checkIntervalMsPrinting = 450;
};

class DllManagerThread {
public:
    DllManagerThread();
    virtual ~DllManagerThread();
    DllManagerThread(const DllManagerThread&) = delete;
    DllManagerThread& operator=(const DllManagerThread&) = delete;

    static DllManagerThread& Instance();
    // The settings as the registry gives them (defaults where it does not).
    static OwnerThreadSettings ReadSettings();
    // The next wait of a grace period: the check interval when it is not 0
    // and not longer than what remains, else what remains.
    static uint32_t NextWait(uint32_t remaining, uint32_t interval) noexcept;

    void NoteObjectCreated();
    void NoteObjectReleased();
    void NotePrintingActivity();
    bool IsRunning() const;
    const OwnerThreadSettings& GetSettings() const noexcept { return m_oSettings; }
    int32_t GetObjectCount() const noexcept { return m_nObjectCount.load(); }

private:
    struct Shared;

    bool StartOwnerThread();
    static void* ThreadFunctionForDllManagerThread(void* self);
    void WorkerThread();
    void* ExitThreadAndReleasePlugin();
    bool AnyWatchedModuleLoaded() const;

    OwnerThreadSettings m_oSettings;
    std::atomic<bool> m_bPrinting{false};
    // Fixed texts: the instance owns no heap memory, so that nothing is left
    // behind when the plug-in is unmapped with the instance alive.
    static constexpr const char* kWatchedModules[] = {"libunidrvui.so", "libps5ui.so"};
    std::atomic<int32_t> m_nObjectCount{0};
    std::atomic<int32_t> m_nActivityCount{0};
    bool m_bRunning = false;
    void* m_pModuleReference = nullptr;
    plat::Event m_oReleasedEvent;
    plat::Event m_oWakeEvent;
    mutable std::recursive_mutex m_oLock;
};
