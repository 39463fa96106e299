// libFuzzer target for devmodes from any program: KDevmode over arbitrary
// (bytes, length) locates and parses the private block, serves both
// namespaces' lists, writes back and converts. What it writes must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "complugins/KDevmode.h"
#include "platform/com/PrintOem.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {
void Require(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes in a buffer of exactly their length, so that any read past
    // the end is caught.
    std::vector<uint8_t> devmode(data, data + size);
    uint8_t* bytes = devmode.empty() ? nullptr : devmode.data();
    if (!bytes) return 0;
    for (bool caches : {false, true}) {
        std::vector<uint8_t> copy = devmode;
        KDevmode dm(copy.data(), copy.size(), caches);
        const std::vector<uint16_t> ids = dm.GetAttributeIds();
        dm.GetAttributeBytesIndexedListRef();
        dm.GetAttributeBytesIndexedListForNameSpace(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
        dm.GetTotalDevmodeSize();
        if (!dm.HasOemBlock()) continue;

        // Write back, then a fresh reader sees the same map.
        std::vector<std::vector<uint8_t>> values;
        for (uint16_t id : ids) values.push_back(dm.GetAttribute(id)->bytes());
        Require(dm.WriteAttributesToOemBlock(false));
        KDevmode back(copy.data(), copy.size(), caches);
        Require(back.GetAttributeIds() == ids);
        for (size_t i = 0; i < ids.size(); ++i) Require(back.GetAttribute(ids[i])->bytes() == values[i]);

        // Convert into a new block: a copy that reads back the same.
        std::vector<uint8_t> out(KDevmode::kBlockSize, 0);
        KDevmode::ResetOemDevmodeHeader(out.data());
        OEMDMPARAM p;
        p.pOEMDMIn = dm.GetOemBlock();
        p.cbOEMDMIn = KDevmode::kBlockSize;
        p.pOEMDMOut = out.data();
        p.cbOEMDMOut = out.size();
        Require(KDevmode::HandleDevModeConvertAndMerge(OEMDM_CONVERT, &p) == S_OK);
        Require(KDevmode::ComputeBlockCrc(out.data()) == KDevmode::GetBlockCrc(out.data()));
    }
    return 0;
}
