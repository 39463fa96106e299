/*
 * Reads and writes print settings directly in a devmode buffer, choosing for each feature between
 * a public field and a 16-bit word or flag bit in the driver's private part. The constructor and
 * AttachDevmode work out where that part starts and how much of it may be used, and CheckedWord
 * tests every private access against the result. GetMsFeatureValue and SetMsFeatureValue convert
 * between model and platform numbers and leave the choice of place to GetPlatformValue and
 * SetPlatformValue. Those two mirror each other, so an offset, mask or inversion changed in one
 * must change in the other.
 */
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"

#include <algorithm>

#include "toolbox/core/KovraException.h"

using plat::DevModeLayout;

namespace {

// CheckedWord rejects a negative offset, so passing this raises the out-of-bounds exception
// without touching the buffer.
constexpr int32_t kOutOfBounds = -1;
constexpr int32_t kOptionWordsOffset = 48;
constexpr int32_t kLayoutWordBooklet = 6;

// The index is a byte distance from kOptionWordsOffset, not an array position, so neighbouring
// words are 2 apart.
struct OptionWord {
    int32_t feature;
    int32_t index;
};

}  // namespace

MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(PrinterHandle printer, uint8_t* devmode,
                                                                   size_t length, int32_t workflowType)
    : MsDevmodeUsingReverseEngineering(printer, devmode, length, workflowType, DriverClasses::Query(printer)) {}

MsDevmodeUsingReverseEngineering::MsDevmodeUsingReverseEngineering(PrinterHandle printer, uint8_t* devmode,
                                                                   size_t length, int32_t workflowType,
                                                                   const DriverClasses& classes)
    : MsDevmodeBase(printer, devmode, length, classes), m_nWorkflowType(workflowType) {
    // The base constructor has set up m_oDevmode by now, and ComputePrivatePart reads it.
    ComputePrivatePart();
    RemoveUnsupportedMsFeatures();
}

MsDevmodeUsingReverseEngineering::~MsDevmodeUsingReverseEngineering() = default;

// The base must attach first, because ComputePrivatePart reads the new m_oDevmode. Without the
// second step m_pPrivate and m_uBound would still describe the previous buffer.
void MsDevmodeUsingReverseEngineering::AttachDevmode(uint8_t* devmode, size_t length) {
    MsDevmodeBase::AttachDevmode(devmode, length);
    ComputePrivatePart();
}

// Example for the PostScript form: with length 900, dmSize 220 and dmDriverExtra 708, 680 private
// bytes are present. A size word of 708 makes the layout known, but m_uBound becomes 680, so the
// last word that can be reached is at offset 678.
void MsDevmodeUsingReverseEngineering::ComputePrivatePart() {
    // Clearing everything first means that an early return leaves the layout unknown, and
    // CheckedWord then refuses every offset.
    m_pPrivate = nullptr;
    m_uPrivateSize = 0;
    m_uBound = 0;
    m_bKnownLayout = false;
    const size_t size = m_oDevmode.Size(), extra = m_oDevmode.DriverExtra(), length = m_oDevmode.Length();
    // The test of size against length also keeps the subtraction length - size below from wrapping
    // around.
    if (m_oDevmode.IsNull() || size < DevModeLayout::kFullSize || size > length)
        return;
    m_pPrivate = m_oDevmode.Bytes() + size;
    const size_t present = std::min(extra, length - size);
    const plat::DevModeView priv(m_pPrivate, present);
    // A private part too short for the size word leaves m_uPrivateSize at 0, which matches no
    // known layout.
    if (m_bPostScriptUi ? extra > 116 : extra > 10)
        m_uPrivateSize = priv.Word(m_bPostScriptUi ? 114 : 8);
    m_bKnownLayout = m_bPostScriptUi ? (m_uPrivateSize == 708 || m_uPrivateSize == 724)
                                     : (m_uPrivateSize == 560 || m_uPrivateSize == 564 || m_uPrivateSize == 572);
    m_uBound = std::min<size_t>(m_uPrivateSize, present);
}

// The negative test comes before the cast to size_t, which would turn -1 into a huge number. The
// word's second byte must also lie inside m_uBound, hence the + 2.
uint8_t* MsDevmodeUsingReverseEngineering::CheckedWord(int32_t offset) const {
    if (!m_bKnownLayout || !m_pPrivate || offset < 0 || size_t(offset) + 2 > m_uBound)
        KOVRA_THROW(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, "");
    return m_pPrivate + offset;
}

// The word is put together from single bytes, low byte first, because offsets may be odd (5 is
// used below). Bytes 34 12 (hex) give 0x1234; with mask 0x4 the result is 1, with mask 0x2 it is
// 0.
int32_t MsDevmodeUsingReverseEngineering::GetMsPrivateDmFeatureValue_Helper(int32_t offset, uint16_t mask) const {
    const uint8_t* p = CheckedWord(offset);
    const uint16_t word = static_cast<uint16_t>(p[0] | p[1] << 8);
    return mask ? ((word & mask) != 0 ? 1 : 0) : word;
}

// With a mask the other bits of the word survive: 0x0030 with mask 0x10 and value 0 becomes
// 0x0020. With mask 0 the whole word is replaced by the low 16 bits of the value, so -1 is stored
// as 0xFFFF.
void MsDevmodeUsingReverseEngineering::SetMsPrivateDmFeatureValue_Helper(int32_t offset, uint16_t mask,
                                                                         int32_t value) {
    uint8_t* p = CheckedWord(offset);
    uint16_t word = static_cast<uint16_t>(p[0] | p[1] << 8);
    if (mask)
        word = value ? static_cast<uint16_t>(word | mask) : static_cast<uint16_t>(word & ~mask);
    else
        word = static_cast<uint16_t>(value);
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
}

// Pages per sheet and booklet share one layout word: 0-5 are the pages per
// sheet (1, 2, 4, 6, 9, 16 up) and 6 is a booklet. Booklet reads as (word = 6);
// booklet on stores 6, booklet off clears only a booklet; pages per sheet read
// 1-up under a booklet, and 1-up leaves a booklet as it is.
int32_t MsDevmodeUsingReverseEngineering::GetLayoutWordFeature(int32_t feature, int32_t offset) const {
    const int32_t w = GetMsPrivateDmFeatureValue_Helper(offset);
    if (feature == FEAT_MS_INTERNAL_BOOKLET)
        return w == kLayoutWordBooklet ? 1 : 0;
    return w == kLayoutWordBooklet ? 0 : w;
}

void MsDevmodeUsingReverseEngineering::SetLayoutWordFeature(int32_t feature, int32_t offset, int32_t value) {
    // This read also checks the offset, so an unknown layout raises even when nothing would be
    // stored.
    const bool booklet = GetMsPrivateDmFeatureValue_Helper(offset) == kLayoutWordBooklet;
    if (feature == FEAT_MS_INTERNAL_BOOKLET) {
        // Booklet values other than 0 and 1 are ignored. Booklet off while the word holds, say, 2
        // keeps that pages-per-sheet choice.
        if (value == 1)
            SetMsPrivateDmFeatureValue_Helper(offset, 0, kLayoutWordBooklet);
        else if (value == 0 && booklet)
            SetMsPrivateDmFeatureValue_Helper(offset, 0, 0);
        return;
    }
    // A caller that writes booklet on and then 1-up therefore keeps the booklet, while a later
    // nonzero pages-per-sheet value replaces it.
    if (value == 0 && booklet)
        return;
    SetMsPrivateDmFeatureValue_Helper(offset, 0, value);
}

// The words move with the page description language: feature 35 is at 48 + 8 = 56 for HPGL/2 but
// at 48 + 6 = 54 for PCL XL. Colour drivers have feature 34 in the last slot and monochrome
// drivers feature 33, so the other one yields -1 and falls through to the public field.
int32_t MsDevmodeUsingReverseEngineering::OptionWordOffset(int32_t feature) const noexcept {
    static constexpr OptionWord kHpglColor[] = {{31, 4}, {32, 6}, {35, 8}, {34, 10}};
    static constexpr OptionWord kHpglMono[] = {{31, 4}, {32, 6}, {35, 8}, {33, 10}};
    static constexpr OptionWord kPclXlColor[] = {{32, 4}, {35, 6}, {34, 8}};
    static constexpr OptionWord kPclXlMono[] = {{32, 4}, {35, 6}, {33, 8}};
    const bool colour = (m_oClasses.color & msdm::kColorMask) == msdm::kColor;
    const OptionWord* words = nullptr;
    size_t n = 0;
    // HPGL/2 is tested first, so its table wins when both language bits are set.
    if (m_oClasses.pdl & msdm::kPdlHpgl2) {
        words = colour ? kHpglColor : kHpglMono;
        n = 4;
    } else if (m_oClasses.pdl & msdm::kPdlPclXl) {
        words = colour ? kPclXlColor : kPclXlMono;
        n = 3;
    }
    for (size_t i = 0; i < n; ++i)
        if (words[i].feature == feature)
            return kOptionWordsOffset + words[i].index;
    return -1;
}

int32_t MsDevmodeUsingReverseEngineering::GetPlatformValue(int32_t feature) {
    const bool postScriptPdl = (m_oClasses.pdl & msdm::kPdlPostScript) != 0;
    if (m_bPostScriptUi) {
        switch (feature) {
            case FEAT_MS_ORIENTATION: {
                const int32_t v = GetPublicDmFeatureValue_Helper(m_oDevmode, feature, kPlatformValue);
                // Orientation 3 is kept as public value 2 plus a private flag. The flag is read
                // only when the public value is 2, so other orientations can still be read under
                // an unknown private layout.
                if (postScriptPdl && v == 2 && GetMsPrivateDmFeatureValue_Helper(5, 0x2))
                    return 3;
                return v;
            }
            case FEAT_MS_INTERNAL_NUP:
            case FEAT_MS_INTERNAL_BOOKLET: return GetLayoutWordFeature(feature, 136);
            case FEAT_MS_PAGE_ORDER: return GetMsPrivateDmFeatureValue_Helper(132);
            case FEAT_MS_ADV_PRINTING_FEATURES: return GetMsPrivateDmFeatureValue_Helper(5, 0x20);
            case FEAT_MS_PS_OUTPUT_FORMAT: return GetMsPrivateDmFeatureValue_Helper(124);
            case FEAT_MS_PS_LANGUAGE_LEVEL: return GetMsPrivateDmFeatureValue_Helper(140);
            case FEAT_MS_PS_SEND_ERROR_HANDLER: return GetMsPrivateDmFeatureValue_Helper(4, 0x2);
            case FEAT_MS_PS_MIRRORED_IMAGE: return GetMsPrivateDmFeatureValue_Helper(4, 0x4);
            case FEAT_MS_PS_NEGATIVE_IMAGE: return GetMsPrivateDmFeatureValue_Helper(4, 0x10);
            case FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION: return GetMsPrivateDmFeatureValue_Helper(128);
            // These belong to the Unidrv interface, so here they raise "not found" instead of
            // reading a private word.
            case FEAT_MS_INTERNAL_UNI_QUALITY_MACRO:
            case FEAT_MS_UNI_PRINT_OPTIMIZATION: KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
            default: return GetPublicDmFeatureValue_Helper(m_oDevmode, feature, kPlatformValue);
        }
    }
    switch (feature) {
        case FEAT_MS_INTERNAL_NUP:
        case FEAT_MS_INTERNAL_BOOKLET: return GetLayoutWordFeature(feature, 24);
        case FEAT_MS_PAGE_ORDER: return GetMsPrivateDmFeatureValue_Helper(20);
        // The cast restores the sign: a stored 0xFFFF reads as -1, not 65535.
        case FEAT_MS_INTERNAL_UNI_QUALITY_MACRO: return static_cast<int16_t>(GetMsPrivateDmFeatureValue_Helper(28));
        // This flag and the next are stored inverted: a set bit means the feature is off.
        case FEAT_MS_ADV_PRINTING_FEATURES: return GetMsPrivateDmFeatureValue_Helper(16, 0x10) ? 0 : 1;
        case FEAT_MS_UNI_PRINT_OPTIMIZATION: return GetMsPrivateDmFeatureValue_Helper(16, 0x2) ? 0 : 1;
        // Under Unidrv these three report an out-of-bounds offset, while the three flags below
        // report a missing feature. Code that catches only one of the two exceptions will not
        // cover both groups.
        case FEAT_MS_PS_OUTPUT_FORMAT:
        case FEAT_MS_PS_LANGUAGE_LEVEL:
        case FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION: return GetMsPrivateDmFeatureValue_Helper(kOutOfBounds);
        case FEAT_MS_PS_SEND_ERROR_HANDLER:
        case FEAT_MS_PS_MIRRORED_IMAGE:
        case FEAT_MS_PS_NEGATIVE_IMAGE: KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
        default: break;
    }
    // Only features with no fixed place above get here; those without an option word either live
    // in the public field.
    const int32_t offset = OptionWordOffset(feature);
    if (offset >= 0)
        return GetMsPrivateDmFeatureValue_Helper(offset);
    return GetPublicDmFeatureValue_Helper(m_oDevmode, feature, kPlatformValue);
}

void MsDevmodeUsingReverseEngineering::SetPlatformValue(int32_t feature, int32_t value) {
    const bool postScriptPdl = (m_oClasses.pdl & msdm::kPdlPostScript) != 0;
    if (m_bPostScriptUi) {
        switch (feature) {
            case FEAT_MS_ORIENTATION:
                if (postScriptPdl) {
                    // The flag is written before the public field, so an unknown layout raises
                    // while the public orientation is still unchanged. Value 3 sets the flag and
                    // is stored as 2; any other value clears it.
                    SetMsPrivateDmFeatureValue_Helper(5, 0x2, value == 3);
                    if (value == 3)
                        value = 2;
                }
                SetPublicDmFeatureValue_Helper(m_oDevmode, feature, value, kPlatformValue);
                return;
            case FEAT_MS_INTERNAL_NUP:
            case FEAT_MS_INTERNAL_BOOKLET: SetLayoutWordFeature(feature, 136, value); return;
            case FEAT_MS_PAGE_ORDER: SetMsPrivateDmFeatureValue_Helper(132, 0, value); return;
            case FEAT_MS_ADV_PRINTING_FEATURES: SetMsPrivateDmFeatureValue_Helper(5, 0x20, value); return;
            case FEAT_MS_PS_OUTPUT_FORMAT: SetMsPrivateDmFeatureValue_Helper(124, 0, value); return;
            case FEAT_MS_PS_LANGUAGE_LEVEL: SetMsPrivateDmFeatureValue_Helper(140, 0, value); return;
            case FEAT_MS_PS_SEND_ERROR_HANDLER: SetMsPrivateDmFeatureValue_Helper(4, 0x2, value); return;
            case FEAT_MS_PS_MIRRORED_IMAGE: SetMsPrivateDmFeatureValue_Helper(4, 0x4, value); return;
            case FEAT_MS_PS_NEGATIVE_IMAGE: SetMsPrivateDmFeatureValue_Helper(4, 0x10, value); return;
            case FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION: SetMsPrivateDmFeatureValue_Helper(128, 0, value); return;
            case FEAT_MS_INTERNAL_UNI_QUALITY_MACRO:
            case FEAT_MS_UNI_PRINT_OPTIMIZATION: KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
            default: SetPublicDmFeatureValue_Helper(m_oDevmode, feature, value, kPlatformValue); return;
        }
    }
    switch (feature) {
        case FEAT_MS_INTERNAL_NUP:
        case FEAT_MS_INTERNAL_BOOKLET: SetLayoutWordFeature(feature, 24, value); return;
        case FEAT_MS_PAGE_ORDER: SetMsPrivateDmFeatureValue_Helper(20, 0, value); return;
        case FEAT_MS_INTERNAL_UNI_QUALITY_MACRO:
            // The macro takes two adjacent words, low word first. Value -1 fills both with 0xFFFF,
            // while 2 stores 2 and 0.
            SetMsPrivateDmFeatureValue_Helper(28, 0, value);
            SetMsPrivateDmFeatureValue_Helper(30, 0, (value & 0xFFFF) == 0xFFFF ? 0xFFFF : 0);
            return;
        // Matches the inverted reading in GetPlatformValue: value 1 clears the bit and value 0
        // sets it.
        case FEAT_MS_ADV_PRINTING_FEATURES: SetMsPrivateDmFeatureValue_Helper(16, 0x10, !value); return;
        case FEAT_MS_UNI_PRINT_OPTIMIZATION: SetMsPrivateDmFeatureValue_Helper(16, 0x2, !value); return;
        case FEAT_MS_PS_OUTPUT_FORMAT:
        case FEAT_MS_PS_LANGUAGE_LEVEL:
        case FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION: SetMsPrivateDmFeatureValue_Helper(kOutOfBounds, 0, value); return;
        case FEAT_MS_PS_SEND_ERROR_HANDLER:
        case FEAT_MS_PS_MIRRORED_IMAGE:
        case FEAT_MS_PS_NEGATIVE_IMAGE: KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
        default: break;
    }
    const int32_t offset = OptionWordOffset(feature);
    if (offset < 0) {
        SetPublicDmFeatureValue_Helper(m_oDevmode, feature, value, kPlatformValue);
        return;
    }
    SetMsPrivateDmFeatureValue_Helper(offset, 0, value);
    // The value goes through the model number because each feature has its own mapping to platform
    // values.
    if (feature == FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE && HasMsFeature(FEAT_MS_COLOR_MODE)) {
        // The public colour follows the printing mode (dmFields untouched).
        const int32_t model = GetValueEnumFromMsDmValue_Helper(feature, value);
        m_oDevmode.SetShort(DevModeLayout::kColor,
                            static_cast<int16_t>(GetMsDmValueFromValueEnum_Helper(FEAT_MS_COLOR_MODE, model)));
    }
}

int32_t MsDevmodeUsingReverseEngineering::GetMsFeatureValue(int32_t feature, int32_t mode) {
    if (!HasMsFeature(feature))
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    // GetPlatformValue returns the number as the driver stores it; only kModelValue asks for the
    // conversion.
    const int32_t value = GetPlatformValue(feature);
    return mode == kModelValue ? GetValueEnumFromMsDmValue_Helper(feature, value) : value;
}

void MsDevmodeUsingReverseEngineering::SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) {
    if (!HasMsFeature(feature))
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    SetPlatformValue(feature, mode == kModelValue ? GetMsDmValueFromValueEnum_Helper(feature, value) : value);
}
