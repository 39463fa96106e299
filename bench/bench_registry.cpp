// Registry value reads and writes on an open key, against the same work on
// an std::unordered_map in memory. Prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

constexpr int kValues = 64;

std::u16string ValueName(int i) {
    std::u16string name = u"SettingValue";
    const std::string digits = std::to_string(i);
    name.append(digits.begin(), digits.end());
    return name;
}

struct Fixture {
    plat::ScopedKovraRoot root;
    plat::HKEY key = plat::kNullKey;
    std::vector<std::u16string> names;
    std::unordered_map<std::u16string, std::vector<uint8_t>> map;
    std::vector<uint8_t> data = plat::RegEncodeString(u"A typical setting text");

    Fixture() {
        plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\PrinterDriver\\V5.0\\Bench", 0,
                             plat::KEY_ALL_ACCESS, &key);
        for (int i = 0; i < kValues; ++i) {
            names.push_back(ValueName(i));
            plat::RegSetValueEx(key, names.back(), plat::REG_SZ, data.data(), static_cast<uint32_t>(data.size()));
            map[names.back()] = data;
        }
    }
    ~Fixture() { plat::RegCloseKey(key); }
};

Fixture& GetFixture() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_MapRead(benchmark::State& state) {
    Fixture& f = GetFixture();
    uint8_t buffer[256];
    int i = 0;
    for (auto _ : state) {
        auto it = f.map.find(f.names[i++ % kValues]);
        std::memcpy(buffer, it->second.data(), it->second.size());
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_MapRead);

void BM_RegistryRead(benchmark::State& state) {
    Fixture& f = GetFixture();
    uint8_t buffer[256];
    int i = 0;
    for (auto _ : state) {
        uint32_t type = 0;
        uint32_t size = sizeof(buffer);
        if (plat::RegQueryValueEx(f.key, f.names[i++ % kValues], &type, buffer, &size) != plat::ERROR_SUCCESS)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_RegistryRead);

void BM_MapWrite(benchmark::State& state) {
    Fixture& f = GetFixture();
    int i = 0;
    for (auto _ : state) {
        f.map[f.names[i++ % kValues]].assign(f.data.begin(), f.data.end());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapWrite);

void BM_RegistryWrite(benchmark::State& state) {
    Fixture& f = GetFixture();
    int i = 0;
    for (auto _ : state) {
        if (plat::RegSetValueEx(f.key, f.names[i++ % kValues], plat::REG_SZ, f.data.data(),
                                static_cast<uint32_t>(f.data.size())) != plat::ERROR_SUCCESS)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_RegistryWrite);

// Opening a key four levels below the hive and closing it again, against
// finding the same path (case-folded) in a map.
const std::u16string kOpenPath = u"Software\\Kovra\\PrinterDriver\\V5.0\\Bench";

void BM_MapPathLookup(benchmark::State& state) {
    std::unordered_map<std::u16string, int64_t> paths;
    std::u16string folded;
    for (int i = 0; i < 64; ++i) paths[u"software\\kovra\\printerdriver\\v5.0\\bench" + ValueName(i)] = i;
    paths[u"software\\kovra\\printerdriver\\v5.0\\bench"] = 1000;
    for (auto _ : state) {
        folded = kOpenPath;
        for (char16_t& c : folded)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        auto it = paths.find(folded);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_MapPathLookup);

void BM_RegistryOpen(benchmark::State& state) {
    GetFixture();
    for (auto _ : state) {
        plat::HKEY key = plat::kNullKey;
        if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, kOpenPath, 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
            state.SkipWithError("open failed");
        plat::RegCloseKey(key);
    }
}
BENCHMARK(BM_RegistryOpen);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::RecordingReporter reporter;
    if (!benchsupport::RunBenchmarks(argc, argv, &reporter)) return 1;
    // Reading a value from an open key costs about a hash look-up (the
    // per-thread cache): at most 10 times the map. Every write is a
    // committed transaction, shown for information.
    benchsupport::PrintRatio("value read: registry / unordered_map", "BM_RegistryRead", "BM_MapRead",
                             benchsupport::Goal::AtMost, 10.0);
    benchsupport::PrintRatio("value write: registry / unordered_map", "BM_RegistryWrite", "BM_MapWrite",
                             benchsupport::Goal::None, 0);
    // Opening a key while nothing changed is a look-up in the thread's cache
    // of opened paths: at most 20 times the map.
    benchsupport::PrintRatio("key open: registry / unordered_map of paths", "BM_RegistryOpen", "BM_MapPathLookup",
                             benchsupport::Goal::AtMost, 20.0);
    delete &GetFixture();
    return 0;
}
