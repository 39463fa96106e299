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
// The job sets GetHalftoneData serves, by table set: six matrices each (PCL 5
// normal, hi-brightness, hi-contrast, then the other languages'), the small
// set the PCL 5 three only.
extern const uint8_t kJobStandard[6][16 * 16];
extern const uint8_t kJobFine[6][16 * 16];
extern const uint8_t kJobSuperFine[6][16 * 16];
extern const uint8_t kJobSmall[3][12 * 8];

}  // namespace halftonetables
