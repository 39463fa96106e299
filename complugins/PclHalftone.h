#pragma once
// PclHalftone: the halftone threshold matrices for the pages the plug-in
// draws itself as bitmaps (watermarks, the fax cover sheet).
//
// A table set holds, for one size, six matrices in two groups of three: the
// group for printers whose PDL flags have bit 0x80 (PCL 5), the group for
// the others; in each group one matrix for the halftone setting
// `ms-hi-contrast` (5241), one for `ms-hi-brightness` (5242) and one for any
// other value. The sets: standard, fine and super-fine (16 x 16), and small
// (12 x 8; its other group is absent). The matrices are ordered dithers,
// the same for every caller.

#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/GlobalCaches.h"
#include "toolbox/env/Printer.h"

class KDevmode;

class PclHalftone {
public:
    enum TableSet { kStandard = 0, kFine = 1, kSuperFine = 2, kSmall = 3 };
    static constexpr uint64_t kPcl5Flag = 0x80;
    static constexpr int32_t kHiContrast = 5241;
    static constexpr int32_t kHiBrightness = 5242;

    PclHalftone() = default;
    virtual ~PclHalftone();
    virtual void Dump() const {}

    // Copies the matrix of the set for the flags and the setting: at most
    // what the set holds, width x height of the size handed in (or of the set
    // when that is 0 x 0). A missing set, a zero size or an absent matrix
    // gives an empty buffer, and an empty buffer sets the size to 0 x 0.
    static void GetHalftoneData(ByteBuffer& out, uint64_t pdlFlags, int32_t halftoneSetting, int32_t tableSet,
                                SIZE& size);
    // The job's matrix: the set by the output quality of the devmode's fax
    // output collection (`fine`, `super-fine`, else standard), the group by
    // the printer's PDL flags; `halftoneSetting` is the data model's value of
    // `kdrv-ms-uni-halftone`.
    static void GetHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode* devmode, int32_t halftoneSetting,
                                  SIZE& size);
    // The same from the small set.
    static void GetSmallHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode* devmode,
                                       int32_t halftoneSetting, SIZE& size);
    static void GetNoHalftone(ByteBuffer& out, SIZE& size);

    // The set the devmode's output quality picks.
    static int32_t TableSetForDevmode(KDevmode* devmode);
};
