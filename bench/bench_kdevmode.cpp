// The private devmode block on the spooler's hot path: a devmode this thread
// has seen before is wrapped, its attribute lists come from the per-thread
// caches (after the equality check of the block's bytes) and it is converted
// into a new block. The anchor is memcpy of the same devmode bytes, in the
// same run; goal <= 4x. The cold figure (caches off: CRC, parse and decode of
// attribute 1 every time) and a cold load of the plug-in with its class object
// are printed beside it.

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "complugins/KDevmode.h"
#include "platform/com/PrintOem.h"
#include "platform/win/DevMode.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

// A devmode as the core driver hands it over: public part, 200 bytes of the
// core driver's own, our block with a typical set of attributes.
std::vector<uint8_t> MakeDevmode() {
    const uint16_t coreSize = 200;
    const uint16_t extra = coreSize + KDevmode::kBlockSize;
    std::vector<uint8_t> bytes(plat::DevModeLayout::kFullSize + extra, 0);
    plat::DevModeView::InitializeFullSize(bytes.data(), extra);
    uint8_t* priv = bytes.data() + plat::DevModeLayout::kFullSize;
    priv[KDevmode::kUnidrvCandidateOffset] = static_cast<uint8_t>(coreSize);
    KDevmode::ClearOemDevmode(priv + coreSize);

    AttributeBytesRawList doc, caps;
    for (int32_t feature = 100; feature < 160; ++feature)
        doc.AddAttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(feature * 7, true));
    for (int32_t feature = 300; feature < 310; ++feature)
        caps.AddAttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(feature, true));
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc);
    ns.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), caps);
    ByteBuffer state;
    PersistentAttributes(ns).GetPersistentAttributesState(state);

    KDevmode dm(bytes.data(), bytes.size(), false);
    dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state);
    dm.SetAttributeFromString(KDM_ATTR_APPLICATION_NAME, CKString(u"winword.exe"));
    dm.SetAttributeFromString(KDM_ATTR_USER_PREFERENCES, CKString(u"units=mm;preview=on"));
    dm.SetAttribute(KDM_ATTR_PRESENCE_FLAG, ByteBuffer(std::vector<uint8_t>{1, 0, 0, 0}));
    dm.WriteAttributesToOemBlock(false);
    return bytes;
}

const std::vector<uint8_t>& Devmode() {
    static const std::vector<uint8_t> devmode = MakeDevmode();
    return devmode;
}

void Convert(bool caches) {
    std::vector<uint8_t> devmode = Devmode();  // the caller's own copy, as the spooler hands it over
    KDevmode dm(devmode.data(), devmode.size(), caches);
    benchmark::DoNotOptimize(dm.GetAttributeBytesIndexedListRef().GetNumberOfAttributeBytes());
    benchmark::DoNotOptimize(
        dm.GetAttributeBytesIndexedListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId())
            .GetNumberOfAttributeBytes());
    std::vector<uint8_t> out(KDevmode::kBlockSize);
    KDevmode::ResetOemDevmodeHeader(out.data());
    OEMDMPARAM p;
    p.pOEMDMIn = dm.GetOemBlock();
    p.cbOEMDMIn = KDevmode::kBlockSize;
    p.pOEMDMOut = out.data();
    p.cbOEMDMOut = out.size();
    benchmark::DoNotOptimize(KDevmode::HandleDevModeConvertAndMerge(OEMDM_CONVERT, &p));
    benchmark::ClobberMemory();
}

void BM_ConvertCacheHit(benchmark::State& state) {
    Convert(true);  // this thread has seen the devmode
    benchsupport::Time(state, "convert, cache hit", [] { Convert(true); });
}

void BM_ConvertCold(benchmark::State& state) {
    benchsupport::Time(state, "convert, cold", [] { Convert(false); });
}

void BM_Memcpy(benchmark::State& state) {
    benchsupport::Time(state, "memcpy of the devmode", [] {
        std::vector<uint8_t> devmode = Devmode();
        benchmark::DoNotOptimize(devmode.data());
        benchmark::ClobberMemory();
    });
}

// A cold load of the UI plug-in beside this program and its class object:
// what a process pays that loads the plug-in for one cheap call.
void BM_ColdPluginLoad(benchmark::State& state) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        state.SkipWithError("no program path");
        return;
    }
    self[n] = 0;
    std::string path(self);
    path = path.substr(0, path.find_last_of('/')) + "/libuiplug.so";
    benchsupport::Time(state, "dlopen + DllGetClassObject", [&] {
        void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin)
            return;
        using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
        auto get = reinterpret_cast<GetClassObject>(dlsym(plugin, "DllGetClassObject"));
        void* factory = nullptr;
        if (get && SUCCEEDED(get(CLSID_OEMUI, IID_IClassFactory, &factory)) && factory)
            static_cast<IClassFactory*>(factory)->Release();
        dlclose(plugin);
    });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_ConvertCacheHit", BM_ConvertCacheHit);
    benchmark::RegisterBenchmark("BM_ConvertCold", BM_ConvertCold);
    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy);
    benchmark::RegisterBenchmark("BM_ColdPluginLoad", BM_ColdPluginLoad);
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    benchsupport::PrintRatio("convert, cache hit", "memcpy of the devmode", 1, 4.0);
    benchsupport::PrintRatio("convert, cold", "memcpy of the devmode", 1, 0);
    benchsupport::PrintRatio("dlopen + DllGetClassObject", "memcpy of the devmode", 1, 0);
    return 0;
}
