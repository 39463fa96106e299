#include "utilitiesstaticlib/DllManagerThread.h"

#include <dlfcn.h>

#include <new>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/threads/ModuleThread.h"
#include "toolbox/core/KovraException.h"

namespace {

constexpr const char16_t* kSettingsKey = u"Software\\Kovra\\PrinterDriver\\V5.0";

// The value when it exists as REG_DWORD.
bool ReadDword(plat::HKEY key, const char16_t* name, uint32_t& value) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (plat::RegQueryValue(key, name, &type, &data) != plat::ERROR_SUCCESS || type != plat::REG_DWORD ||
        data.size() != 4)
        return false;
    value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return true;
}

void ShowWorkerException(const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"utilitiesstaticlib\\dllmanagerthread"), 0,
                                            CKString(u"DllManagerThread::ThreadFunctionForDllManagerThread"),
                                            nullptr, nullptr, CKString(), CKString());
}

// Any address inside the library this code is linked into.
void OwnAnchor() {}

}  // namespace

DllManagerThread::DllManagerThread() : m_oSettings(ReadSettings()) {}

DllManagerThread::~DllManagerThread() { m_bPrinting = false; }

DllManagerThread& DllManagerThread::Instance() {
    // Built in static storage and never destroyed: a worker may still wait
    // on its events while the process exits.
    alignas(DllManagerThread) static unsigned char storage[sizeof(DllManagerThread)];
    static DllManagerThread* instance = new (storage) DllManagerThread;
    return *instance;
}

OwnerThreadSettings DllManagerThread::ReadSettings() {
    OwnerThreadSettings settings;
    plat::HKEY key = plat::kNullKey;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kSettingsKey, 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
        return settings;
    uint32_t value = 0;
    if (ReadDword(key, u"DisableUiPluginOwnerThread", value)) {
        settings.disabled = value != 0;
        if (value == 0) {
            if (ReadDword(key, u"UiMaxMillisecondsForPluginOwnerThread", value) && value != 0)
                settings.maxIdleMs = value;
            if (ReadDword(key, u"UiMaxMillisecondsForPluginOwnerThreadDuringPrinting", value) && value != 0)
                settings.maxIdleMsPrinting = value;
            if (ReadDword(key, u"UiCheckBaseDriverIntervalForPluginOwnerThread", value))
                settings.checkIntervalMs = value;
            if (ReadDword(key, u"UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting", value))
                settings.checkIntervalMsPrinting = value;
        }
    }
    plat::RegCloseKey(key);
    return settings;
}

uint32_t DllManagerThread::NextWait(uint32_t remaining, uint32_t interval) noexcept {
    return interval != 0 && interval <= remaining ? interval : remaining;
}

void DllManagerThread::NoteObjectCreated() {
    ++m_nObjectCount;
    ++m_nActivityCount;
    if (m_oSettings.disabled)
        return;
    if (IsRunning() || !StartOwnerThread())
        m_oWakeEvent.Set();
}

void DllManagerThread::NoteObjectReleased() {
    --m_nActivityCount;
    if (--m_nObjectCount == 0 && !m_oSettings.disabled)
        m_oReleasedEvent.Set();
}

void DllManagerThread::NotePrintingActivity() {
    if (!m_oSettings.disabled)
        m_bPrinting = true;
}

bool DllManagerThread::IsRunning() const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    return m_bRunning;
}

bool DllManagerThread::StartOwnerThread() {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    if (m_bRunning)
        return true;
    // The held reference: our own file, already loaded (no new code).
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&OwnAnchor), &info) || !info.dli_fname)
        return false;
    void* reference = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!reference)
        return false;
    m_pModuleReference = reference;
    m_bRunning = true;
    if (!plat::StartModuleThread(&DllManagerThread::ThreadFunctionForDllManagerThread, this)) {
        m_bRunning = false;
        m_pModuleReference = nullptr;
        dlclose(reference);
        return false;
    }
    return true;
}

void* DllManagerThread::ThreadFunctionForDllManagerThread(void* self) {
    auto* manager = static_cast<DllManagerThread*>(self);
    try {
        manager->WorkerThread();
        return manager->ExitThreadAndReleasePlugin();
    } catch (const std::exception& e) {
        ShowWorkerException(&e);
    } catch (...) {
        ShowWorkerException(nullptr);
    }
    // The worker failed: the reference stays (the plug-in is pinned).
    return nullptr;
}

bool DllManagerThread::AnyWatchedModuleLoaded() const {
    for (const char* name : kWatchedModules) {
        if (void* module = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(module);
            return true;
        }
    }
    return false;
}

void DllManagerThread::WorkerThread() {
    for (;;) {
        m_oWakeEvent.Reset();
        if (m_nObjectCount.load() == 0) {
            // Grace period.
            uint32_t remaining = m_bPrinting ? m_oSettings.maxIdleMsPrinting : m_oSettings.maxIdleMs;
            bool woken = false;
            for (;;) {
                const uint32_t interval = m_bPrinting ? m_oSettings.checkIntervalMsPrinting : m_oSettings.checkIntervalMs;
                if (interval != 0 && !AnyWatchedModuleLoaded())
                    return;  // the core driver's modules are gone
                const uint32_t wait = NextWait(remaining, interval);
                const uint32_t result = m_oWakeEvent.Wait(wait);
                if (result == plat::WAIT_OBJECT_0) {
                    woken = true;
                    break;
                }
                if (result != plat::WAIT_TIMEOUT)
                    return;
                if (wait >= remaining)
                    return;  // ran out
                remaining -= wait;
            }
            if (!woken)
                return;
        }
        m_oReleasedEvent.Reset();
        if (m_nObjectCount.load() >= 1 && m_oReleasedEvent.Wait(plat::INFINITE) != plat::WAIT_OBJECT_0)
            return;
    }
}

void* DllManagerThread::ExitThreadAndReleasePlugin() {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    if (!m_bRunning)
        return nullptr;
    void* reference = m_pModuleReference;
    m_pModuleReference = nullptr;
    m_bRunning = false;
    return reference;  // released by the thread start after this returns
}
