#pragma once
// ZandrelVCDs: the colour modes an administrator downloaded to a device of
// family 8430, read from "downloadedvcds.html" and offered in the model as
// the custom colour-conversion values, named as on the device; slots
// without a downloaded mode are withdrawn. Event 21043, data-model mode 1,
// cache "KZandrelVCDs", minimum cache age -1.
//
// Our reading of the slots: slot n (1..10) of an RGB mode is the value
// 6020 + n of features 143, 123 and 125; slot n of a CMYK mode the same
// value of features 129, 131, 293 and 295. A mode's number is its kind
// times 100 plus its slot (kind 1 RGB, 2 CMYK).
//
// Cache bytes: u32 LE count, then per mode its name (UTF-16LE with a u16 LE
// byte length first) and its u32 LE number; counts and lengths are checked
// against the bytes.

#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"

class ZandrelVCDs : public ThreadedBidi {
public:
    struct ColorMode {
        CKString name;
        int32_t number = 0;
        bool operator==(const ColorMode&) const = default;
    };
    static constexpr uint32_t kCacheSeed = 0x4B5A5643;
    static constexpr int32_t kRgb = 1, kCmyk = 2;
    static constexpr size_t kMaximumModes = 64;

    ZandrelVCDs();
    ~ZandrelVCDs() override;

    // Without bidirectional communication: the default names of the twenty
    // custom colour-conversion values.
    void SetDefaultNames(const ProductData* product, ICapabilitiesIntegrator* capabilities);

    static bool ParseDocument(const ByteBuffer& document, std::vector<ColorMode>& modes);
    static ByteBuffer PackModes(const std::vector<ColorMode>& modes);
    static bool UnpackModes(const ByteBuffer& bytes, std::vector<ColorMode>& modes);
    // Applies the modes to the custom values of the features.
    static void ApplyModes(const std::vector<ColorMode>& modes, ICapabilitiesIntegrator& capabilities);

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

private:
    std::vector<ColorMode> m_downloaded;
    std::vector<ColorMode> m_cached;
};
