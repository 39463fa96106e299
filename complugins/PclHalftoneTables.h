#pragma once
// The built-in halftone threshold matrices, row by row. The screen sets
// hold six matrices each, in the order PCL 5 normal, hi-brightness,
// hi-contrast, then the same three for PCL XL. The 1200-dpi matrices are
// the PCL XL columns of three sets, three each.

#include <cstdint>

namespace halftonetables {

extern const uint8_t kSetA[6][16 * 16];
extern const uint8_t kSetB[6][16 * 16];
extern const uint8_t k1200Dpi[9][24 * 16];
extern const uint8_t kProduct[96 * 96];
extern const uint8_t kFinePcl5[128 * 128];
extern const uint8_t kFinePcl6[256 * 256];

}  // namespace halftonetables
