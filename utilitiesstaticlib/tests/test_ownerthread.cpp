// The plug-in owner thread: its settings, its waits, and the plug-in it
// keeps mapped after the host has let go.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/testing/LoadedModules.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "utilitiesstaticlib/DllManagerThread.h"

namespace {

// The key ReadSettings looks at. WriteSettings deletes it, so a ScopedKovraRoot must be alive
// before that helper is called.
constexpr const char16_t* kKey = u"Software\\Kovra\\PrinterDriver\\V5.0";
const char* kPlugin = "libkovra_test_ownerplugin.so";

// One registry value to write; number counts for REG_DWORD alone, as other types get the text "0".
struct Value {
    const char16_t* name;
    uint32_t type;
    uint32_t number;
};

void WriteSettings(const std::vector<Value>& values) {
    // Starting from an empty key keeps a value of one case from leaking into the next: a leftover
    // switch of 0 would make the tuning values count where the case expects defaults.
    plat::RegDeleteTree(plat::HKEY_LOCAL_MACHINE, kKey);
    plat::HKEY key = plat::kNullKey;
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, kKey, 0, plat::KEY_ALL_ACCESS, &key, nullptr),
              plat::ERROR_SUCCESS);
    for (const Value& v : values) {
        const std::vector<uint8_t> data = v.type == plat::REG_DWORD ? plat::RegEncodeDword(v.number)
                                                                      : plat::RegEncodeString(u"0");
        plat::RegSetValueEx(key, v.name, v.type, data.data(), static_cast<uint32_t>(data.size()));
    }
    plat::RegCloseKey(key);
}

bool IsMapped(const char* name) { return plat::IsModuleMapped(name); }

// Waits (polling) for the plug-in to be unmapped; the milliseconds it took,
// or -1 after the limit.
long WaitUnmapped(long limitMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The time is taken before the probe, so the result does not include the probe itself. The
        // limit is tested after the probe, so even a limit of 0 looks once.
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (!IsMapped(kPlugin))
            return elapsed;
        if (elapsed > limitMs)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The host's part: load the plug-in, make and release one object, unload.
void HostUsesPluginOnce() {
    // The registry settings must be written before this call, because the plug-in's own instance
    // works from them. The function pointers are valid up to the dlclose, which is why the running
    // state is asked while the object is alive.
    const std::string path = std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/" + kPlugin;
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto create = reinterpret_cast<void (*)()>(dlsym(plugin, "KovraTestPluginCreateObject"));
    auto release = reinterpret_cast<void (*)()>(dlsym(plugin, "KovraTestPluginReleaseObject"));
    auto running = reinterpret_cast<bool (*)()>(dlsym(plugin, "KovraTestPluginOwnerThreadRunning"));
    ASSERT_TRUE(create && release && running);
    create();
    EXPECT_TRUE(running());
    release();
    // Drops the host's reference; whether the plug-in stays mapped now depends on the owner
    // thread's own.
    dlclose(plugin);
}

}  // namespace

// ReadSettings is static, so the cases run in the test program without loading the plug-in or
// starting an owner thread.
TEST(OwnerThread, SettingsComeFromRegistryDwordsOnly) {
    plat::ScopedKovraRoot root;  // a registry of its own
    const uint32_t D = plat::REG_DWORD, S = plat::REG_SZ;
    struct Case {
        const char* name;
        std::vector<Value> values;
        OwnerThreadSettings expected;
    };
    // Expected values are in field order: disabled, idle, idle while printing, interval, interval
    // while printing. In the third case 500 is taken, the idle 0 leaves 850, the interval 0 is
    // taken and 100 is taken, giving 500, 850, 0, 100. With the switch at 1 the 500 is not read,
    // so idle stays 250.
    const Case cases[] = {
        {"nothing set", {}, {false, 250, 850, 180, 450}},
        {"tuning without the switch is ignored",
         {{u"UiMaxMillisecondsForPluginOwnerThread", D, 999},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThread", D, 0}},
         {false, 250, 850, 180, 450}},
        {"switch 0 reads the tuning; 0 idle keeps the default, 0 interval is taken",
         {{u"DisableUiPluginOwnerThread", D, 0},
          {u"UiMaxMillisecondsForPluginOwnerThread", D, 500},
          {u"UiMaxMillisecondsForPluginOwnerThreadDuringPrinting", D, 0},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThread", D, 0},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting", D, 100}},
         {false, 500, 850, 0, 100}},
        {"switched off", {{u"DisableUiPluginOwnerThread", D, 1}, {u"UiMaxMillisecondsForPluginOwnerThread", D, 500}},
         {true, 250, 850, 180, 450}},
        {"a text switch is ignored",
         {{u"DisableUiPluginOwnerThread", S, 0}, {u"UiMaxMillisecondsForPluginOwnerThread", D, 500}},
         {false, 250, 850, 180, 450}},
        {"a text tuning value is ignored",
         {{u"DisableUiPluginOwnerThread", D, 0}, {u"UiMaxMillisecondsForPluginOwnerThread", S, 0}},
         {false, 250, 850, 180, 450}},
    };
    for (const Case& c : cases) {
        WriteSettings(c.values);
        const OwnerThreadSettings s = DllManagerThread::ReadSettings();
        EXPECT_EQ(s.disabled, c.expected.disabled) << c.name;
        EXPECT_EQ(s.maxIdleMs, c.expected.maxIdleMs) << c.name;
        EXPECT_EQ(s.maxIdleMsPrinting, c.expected.maxIdleMsPrinting) << c.name;
        EXPECT_EQ(s.checkIntervalMs, c.expected.checkIntervalMs) << c.name;
        EXPECT_EQ(s.checkIntervalMsPrinting, c.expected.checkIntervalMsPrinting) << c.name;
    }
}

TEST(OwnerThread, GracePeriodWaits) {
    // 250 with checks every 180: 180, then the 70 that remain.
    EXPECT_EQ(DllManagerThread::NextWait(250, 180), 180u);
    EXPECT_EQ(DllManagerThread::NextWait(70, 180), 70u);
    EXPECT_EQ(DllManagerThread::NextWait(250, 0), 250u);   // no check: the whole period
    // The printing defaults: 450 first, which leaves 850 - 450 = 400 for a second wait.
    EXPECT_EQ(DllManagerThread::NextWait(850, 450), 450u);
    // The boundary: an interval equal to the remainder is not longer than it, so the wait is 400
    // and nothing remains.
    EXPECT_EQ(DllManagerThread::NextWait(400, 400), 400u);
}

TEST(OwnerThread, PluginStaysMappedForTheGracePeriodThenGoes) {
    plat::ScopedKovraRoot root;  // a registry of its own
    // No core-driver check: only the grace period counts.
    WriteSettings({{u"DisableUiPluginOwnerThread", plat::REG_DWORD, 0},
                   {u"UiMaxMillisecondsForPluginOwnerThread", plat::REG_DWORD, 600},
                   {u"UiCheckBaseDriverIntervalForPluginOwnerThread", plat::REG_DWORD, 0}});
    // A copy still mapped from an earlier test would bring its old instance and state into this
    // one.
    ASSERT_FALSE(IsMapped(kPlugin));
    // Taken before the plug-in is even loaded, so the total covers the whole grace period plus the
    // host's work.
    const auto released = std::chrono::steady_clock::now();
    HostUsesPluginOnce();
    EXPECT_TRUE(IsMapped(kPlugin));  // the host let go; the owner thread holds it
    // The 20 seconds are a ceiling for a plug-in that stays loaded; a normal run ends soon after
    // the 600 ms.
    const long waited = WaitUnmapped(20000);
    ASSERT_GE(waited, 0) << "the plug-in stayed loaded";
    const auto total =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - released).count();
    // The period is 600 ms; the bound leaves 50 ms of tolerance.
    EXPECT_GE(total, 550);
}

TEST(OwnerThread, WithoutTheCoreDriverModulesTheFirstCheckEndsIt) {
    plat::ScopedKovraRoot root;  // a registry of its own
    // A long grace period, checks on: neither core-driver module is loaded.
    WriteSettings({{u"DisableUiPluginOwnerThread", plat::REG_DWORD, 0},
                   {u"UiMaxMillisecondsForPluginOwnerThread", plat::REG_DWORD, 60000},
                   {u"UiCheckBaseDriverIntervalForPluginOwnerThread", plat::REG_DWORD, 180}});
    // The first wait is NextWait(60000, 180) = 180 ms. The check after it finds neither watched
    // module, so the thread should end there and not sit out the minute.
    const auto released = std::chrono::steady_clock::now();
    HostUsesPluginOnce();
    ASSERT_GE(WaitUnmapped(30000), 0);
    const auto total =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - released).count();
    // Half the grace period: staying below it shows that the check ended the thread, while a slow
    // machine still has ample time.
    EXPECT_LT(total, 30000);
}

TEST(OwnerThread, SwitchedOffKeepsNothing) {
    plat::ScopedKovraRoot root;  // a registry of its own
    WriteSettings({{u"DisableUiPluginOwnerThread", plat::REG_DWORD, 1}});
    const std::string path = std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/" + kPlugin;
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr);
    auto create = reinterpret_cast<void (*)()>(dlsym(plugin, "KovraTestPluginCreateObject"));
    auto running = reinterpret_cast<bool (*)()>(dlsym(plugin, "KovraTestPluginOwnerThreadRunning"));
    // The object is deliberately not released before the unload: with the thread switched off,
    // even a live object must not hold the plug-in.
    create();
    EXPECT_FALSE(running());
    dlclose(plugin);
    // Checked at once without polling, since the host's reference is the last one and dlclose
    // unmaps before it returns.
    EXPECT_FALSE(IsMapped(kPlugin));
}
