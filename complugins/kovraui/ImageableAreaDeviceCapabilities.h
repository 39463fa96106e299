#pragma once
// The answer to the private device-capabilities index 0xFFEE: the margins of
// the devmode's paper (left, top, right, bottom; 32-bit each, thousandths of
// a millimetre; 16 bytes), from the product's imageable-area table.

#include <cstddef>
#include <cstdint>

#include "platform/com/Com.h"

class ImageableAreaDeviceCapabilities {
public:
    static constexpr uint32_t kIndex = 0xFFEE;
    static constexpr uint32_t kAnswerSize = 16;
    // *result is the size needed (16); without an output (or with one
    // smaller than 16 bytes) nothing more is done. Answers 0.
    static HRESULT GetImageableArea(void* printer, const uint8_t* devmode, size_t devmodeSize, void* output,
                                    size_t outputSize, uint32_t* result);
};
