#pragma once
// MulDiv: number * numerator / denominator with a 64-bit intermediate,
// rounded half away from zero, as the platform's MulDiv computes it. The
// answer is -1 when the denominator is 0 or when the result does not fit
// in 32 bits.

#include <cstdint>

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) noexcept;
