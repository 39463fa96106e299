#pragma once
// The platform features that live only in the platform's devmode (its public
// fields and the core driver's private part), the constant table of their
// rows and the value tables of their options.
//
// A feature is named by its small number (FEAT_MS_...); the numbers that the
// table flags as model features are also data-model feature numbers
// (kdrv-ms-...). A row applies to a printer when its mask shares a PDL bit
// with the printer's PDL class and, when the mask carries colour bits, those
// equal the printer's colour class exactly; the first applicable row of a
// feature wins. A value table ends with a row without a display name; its
// first row is the feature's default.

#include <cstdint>

enum MsFeature : int32_t {
    FEAT_MS_NONE = 0,
    FEAT_MS_ORIENTATION = 3,
    FEAT_MS_SCALE = 4,
    FEAT_MS_COPIES = 5,
    FEAT_MS_COLLATION = 6,
    FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE = 7,
    FEAT_MS_RESOLUTION = 8,
    FEAT_MS_COLOR_MODE = 9,
    FEAT_MS_INTERNAL_SIDES_IMAGED = 10,
    FEAT_MS_TRUE_TYPE_OPTION = 11,
    FEAT_MS_INTERNAL_PAPER_SIZE = 12,
    FEAT_MS_INTERNAL_PAPER_WIDTH = 13,
    FEAT_MS_INTERNAL_PAPER_LENGTH = 14,
    FEAT_MS_ICM_METHOD = 15,
    FEAT_MS_ICM_INTENT = 16,
    FEAT_MS_INTERNAL_MEDIA_TYPE = 17,
    FEAT_MS_INTERNAL_DITHER_TYPE = 18,
    FEAT_MS_INTERNAL_NUP = 19,
    FEAT_MS_INTERNAL_BOOKLET = 20,
    FEAT_MS_PAGE_ORDER = 21,
    FEAT_MS_INTERNAL_UNI_QUALITY_MACRO = 22,
    FEAT_MS_ADV_PRINTING_FEATURES = 23,
    FEAT_MS_PS_OUTPUT_FORMAT = 24,
    FEAT_MS_PS_LANGUAGE_LEVEL = 25,
    FEAT_MS_PS_SEND_ERROR_HANDLER = 26,
    FEAT_MS_PS_MIRRORED_IMAGE = 27,
    FEAT_MS_PS_NEGATIVE_IMAGE = 28,
    FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION = 29,
    FEAT_MS_UNI_PRINT_OPTIMIZATION = 30,
    FEAT_MS_UNI_GRAPHICS_MODE = 31,
    FEAT_MS_UNI_TRUE_TYPE_DOWNLOAD_OPTION = 32,
    FEAT_MS_UNI_HALFTONE = 33,
    FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE = 34,
    FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE = 35,
};

// Driver classes (PrintDriver::GetDriverCapability groups).
namespace msdm {
inline constexpr uint64_t kPdlMask = 0x7C0;
inline constexpr uint64_t kPdlPclXl = 0x40;
inline constexpr uint64_t kPdlHpgl2 = 0x80;
inline constexpr uint64_t kPdlRaster = 0x100;
inline constexpr uint64_t kPdlPostScript = 0x200;
inline constexpr uint64_t kPdlXps = 0x400;
inline constexpr uint64_t kColorMask = 0x1800;
inline constexpr uint64_t kColor = 0x800;
inline constexpr uint64_t kMonochrome = 0x1000;
inline constexpr uint64_t kBaseMask = 0xF;
inline constexpr uint64_t kBaseUnidrv = 1;
inline constexpr uint64_t kBasePScript = 2;
inline constexpr uint64_t kBaseXpsPsUi = 4;
inline constexpr uint64_t kBaseXpsUnidrvUi = 8;
}  // namespace msdm

struct MsValueTableRow {
    int32_t platformValue;
    int32_t modelValue;
    const char16_t* displayName;  // null ends the table
    const char* optionKeyword;    // the core driver's option (may be null)
    int32_t selIndex;             // the option item's selection
};

struct MsFeatureTableRow {
    uint64_t mask;               // PDL bits, optionally colour bits
    int32_t feature;             // 0 ends the table
    const char* debugName;
    bool publicField;            // the value lives in a public devmode field
    const char* featureKeyword;  // the core driver's feature (may be null)
    uint8_t dmPubId;             // the option item's public number, 0 if none
    uint32_t nameResource;       // the option item's name as a resource, 0 if none
    const char16_t* nameText;    // the option item's name as text, or null
    bool modelFeature;           // also a data-model feature (kdrv-ms-...)
    const MsValueTableRow* values = nullptr;  // given per accessor
};

namespace msdm {

// The 36 rows and their end row.
const MsFeatureTableRow* FeatureTable() noexcept;
// Whether the row applies to a printer of these classes.
bool RowApplies(const MsFeatureTableRow& row, uint64_t pdlClass, uint64_t colorClass) noexcept;
// The value table of a feature for a driver of these classes (null: the
// feature carries its platform value unchanged).
const MsValueTableRow* ValueTableFor(int32_t feature, uint64_t pdlClass, uint64_t baseClass) noexcept;
// The debug name of a feature ("FEAT_MS_SCALE"), or null.
const char* FeatureDebugName(int32_t feature) noexcept;

}  // namespace msdm
