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
#include "toolbox/core/CKString.h"
#include "toolbox/core/GlobalCaches.h"
#include "toolbox/env/Printer.h"

class KDevmode;
class ProductData;

// What the tables of a job are chosen by: the printer's product and PDL
// flags, the job's devmode, and the two platform settings (halftone mode
// and resolution) of the job's platform-devmode mapper.
struct HalftoneJob {
    uint64_t pdlFlags = 0;
    CKString productId;
    int32_t ratedSpeed = 0;
    int32_t controllerFamily = 0;
    CKString definitionsPath;            // the product's HALFTONES file, may be empty
    int32_t halftoneMode = 5001;         // kdrv-ms-uni-halftone
    int32_t resolution = 5001;           // kdrv-ms-resolution
    int32_t jobType = 5001;              // kdrv-job-type
    int32_t printQuality = 5001;         // print-quality-level
    int32_t faxOutputQuality = 5001;     // output-quality of fax-out-col
    CKString applicationName;            // as the devmode stores it
    bool monochrome = false;             // dmColor is DMCOLOR_MONOCHROME
    KDevmode* devmode = nullptr;         // for the fax and small sets
    PrinterHandle printer = nullptr;
};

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

    // ---- tables chosen by product, PDL and settings -------------------------
    static constexpr int32_t kNormal = 5240;          // ms-normal
    static constexpr int32_t kUnspecified = 5001;
    static constexpr int32_t kJobTypeFax = 7894;
    static constexpr int32_t kResolution1200x3 = 5026;  // 1200 x 1200 x 3
    static constexpr int32_t kFamilyZandrel = 8430;
    static constexpr int32_t kFamilyWintrell = 8431;
    static constexpr int32_t kFamilyLumtar = 8432;
    static constexpr int32_t kFamilyVonta = 8433;
    static constexpr int32_t kFamilyHalvorine = 8434;
    static constexpr uint64_t kPclXlFlag = 0x40;

    // The job's description from the printer, its product and devmode and
    // the two platform settings.
    static HalftoneJob DescribeJob(PrinterHandle printer, ProductData& product, KDevmode* devmode,
                                   int32_t halftoneMode, int32_t resolution);

    // The per-thread cache keys of the job's halftone and of its TRC
    // (the same followed by "_TRC").
    static CKString GetHalftoneSelectionName(const HalftoneJob& job);
    static CKString GetTrcSelectionName(const HalftoneJob& job);

    // The halftone (and, when the chosen set has one, the 256-byte TRC) of
    // the job from a definitions file. An empty path does nothing; a file
    // that cannot be read, or lacks the PDL's section, the mode or a
    // matching set, gives an empty halftone and leaves the TRC alone. A set
    // whose sizes are missing, outside 1..1024 or above 1 MiB in all is
    // rejected as though it did not match. A file without a document
    // element raises KovraComException with the system's error code.
    static void PrepareHalftoneRendering(ByteBuffer& halftone, const CKString& path, const HalftoneJob& job,
                                         SIZE& size, ByteBuffer& trc);

    // Numbers (decimal, 0x hexadecimal, 0 octal; no number gives 0) split at
    // blanks, commas, line breaks, tabs and braces, their low bytes stored
    // from position 0 on; the buffer keeps its size and numbers beyond its
    // end are dropped.
    static void ParseByteList(const CKString& text, ByteBuffer& inOut);

    // The built-in tables: the screen sets of the one family by product,
    // speed and resolution; the product matrix of the other; the fine
    // matrix (of one product, or of any when forced).
    static ByteBuffer SelectHalftoneScreenTable(const HalftoneJob& job, SIZE& size);
    static ByteBuffer BuildProductHalftoneTable(const HalftoneJob& job, SIZE& size);
    static ByteBuffer BuildHalftoneTable(const HalftoneJob& job, SIZE& size, bool force);
    static ByteBuffer BuildHalftoneTableForJob(const HalftoneJob& job, SIZE& size) {
        return BuildHalftoneTable(job, size, true);
    }

    // The printer's test values ("TestHalftone_*", "TestTRC_*") in place of
    // the tables, with the report of what is in use; true when either was
    // taken. A report that cannot be written (a user's process) is dropped.
    static bool LoadTestHalftoneAndTrc(PrinterHandle printer, ByteBuffer& halftone, SIZE& size, ByteBuffer& trc);

    // The halftone and TRC a generated bitmap of the job is screened with:
    // for a monochrome job the definitions file (cached per thread by
    // selection name) or the family's built-in tables, then the test values,
    // then, when asked and still none, the fine matrix.
    static void RenderBitmapWithHalftone(const HalftoneJob& job, ByteBuffer& halftone, SIZE& size, ByteBuffer& trc,
                                         bool defaultWhenNone);

    // How often this thread parsed a definitions file (for the cache's tests).
    static uint32_t GetDefinitionsParseCount() noexcept;
};
