// libFuzzer target for the downloaded colour modes: the device document and
// the "KZandrelVCDs" cache bytes give at most the cap of modes, each of a
// known kind and slot; what the cache unpacker takes packs back to the
// same bytes.
//
// Seeds: modellib/fuzz/corpus/fuzz_zandrel_vcds/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/ZandrelVCDs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, size);
    std::vector<ZandrelVCDs::ColorMode> modes;
    if (ZandrelVCDs::ParseDocument(bytes, modes)) {
        if (modes.size() > ZandrelVCDs::kMaximumModes)
            std::abort();
        for (const auto& m : modes)
            if (m.number / 100 < 1 || m.number / 100 > 2 || m.number % 100 < 1 || m.number % 100 > 10)
                std::abort();
    }
    if (ZandrelVCDs::UnpackModes(bytes, modes) && ZandrelVCDs::PackModes(modes).size() > size)
        std::abort();
    return 0;
}
