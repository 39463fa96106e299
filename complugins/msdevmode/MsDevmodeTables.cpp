/*
 * Constant tables and the small functions that choose among them: they translate a platform
 * feature and its options between platform values, model values, core driver keywords and option
 * item selections. A caller walks the feature rows, keeps those that RowApplies accepts for the
 * printer's classes, then asks ValueTableFor for the option rows. The driver's base class or PDL
 * matters there for orientation, sides and resolution; the other features have one table or none.
 * Nothing here is written after initialization, so the returned pointers stay valid and can be
 * shared. Row order carries meaning throughout, because lookups start at the top and the first row
 * is the default.
 */
#include "complugins/msdevmode/MsDevmodeTables.h"

namespace msdm {

namespace {

// The platform features in table order (the first applicable row of a feature wins).
const MsFeatureTableRow kMsFeatureTable[] = {
    {0x200 | 0x80 | 0x40, 23, "FEAT_MS_ADV_PRINTING_FEATURES", false, "%MetafileSpooling", 0, 419, nullptr, true},
    {0x7C0, 10, "FEAT_MS_INTERNAL_SIDES_IMAGED", true, "Duplex", 7, 0, nullptr, false},
    {0x200 | 0x80 | 0x40, 19, "FEAT_MS_INTERNAL_NUP", false, "%PagePerSheet", 16, 0, nullptr, false},
    {0x200 | 0x80 | 0x40, 20, "FEAT_MS_INTERNAL_BOOKLET", false, "%PagePerSheet", 16, 0, nullptr, false},
    {0x200 | 0x80 | 0x40, 21, "FEAT_MS_PAGE_ORDER", false, "%PageOrder", 17, 0, nullptr, true},
    {0x80 | 0x40, 3, "FEAT_MS_ORIENTATION", true, "Orientation", 1, 0, nullptr, true},
    {0x200, 3, "FEAT_MS_ORIENTATION", true, "%Orientation", 1, 0, nullptr, true},
    {0x400, 3, "FEAT_MS_ORIENTATION", true, "Orientation", 1, 0, nullptr, true},
    {0x200, 24, "FEAT_MS_PS_OUTPUT_FORMAT", false, "%OutputFormat", 0, 454, nullptr, true},
    {0x200, 27, "FEAT_MS_PS_MIRRORED_IMAGE", false, "%Mirroring", 0, 423, nullptr, true},
    {0x200 | 0x1000, 28, "FEAT_MS_PS_NEGATIVE_IMAGE", false, "%Negative", 0, 424, nullptr, true},
    {0x200, 25, "FEAT_MS_PS_LANGUAGE_LEVEL", false, "%OutputPSLevel", 0, 471, nullptr, true},
    {0x200, 26, "FEAT_MS_PS_SEND_ERROR_HANDLER", false, "%PSErrorHandler", 0, 450, nullptr, true},
    {0x200, 29, "FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION", false, "%TTDownloadFormat", 0, 459, nullptr, true},
    {0x80 | 0x40, 30, "FEAT_MS_UNI_PRINT_OPTIMIZATION", false, "%TextAsGraphics", 0, 431, nullptr, true},
    {0x200 | 0x80 | 0x40, 11, "FEAT_MS_TRUE_TYPE_OPTION", true, nullptr, 8, 0, nullptr, true},
    {0x7C0, 8, "FEAT_MS_RESOLUTION", true, "Resolution", 5, 0, nullptr, true},
    {0x7C0, 5, "FEAT_MS_COPIES", true, nullptr, 3, 0, nullptr, true},
    {0x7C0, 6, "FEAT_MS_COLLATION", true, nullptr, 3, 0, nullptr, true},
    {0x200, 4, "FEAT_MS_SCALE", true, nullptr, 2, 0, nullptr, true},
    {0x7C0 | 0x800, 9, "FEAT_MS_COLOR_MODE", true, nullptr, 6, 0, nullptr, true},
    {0x7C0 | 0x1000, 9, "FEAT_MS_COLOR_MODE", true, nullptr, 0, 0, nullptr, true},
    {0x7C0 | 0x800, 15, "FEAT_MS_ICM_METHOD", true, nullptr, 10, 0, nullptr, true},
    {0x7C0 | 0x800, 16, "FEAT_MS_ICM_INTENT", true, nullptr, 11, 0, nullptr, true},
    {0x7C0, 12, "FEAT_MS_INTERNAL_PAPER_SIZE", true, nullptr, 0, 0, nullptr, false},
    {0x7C0, 13, "FEAT_MS_INTERNAL_PAPER_WIDTH", true, nullptr, 0, 0, nullptr, false},
    {0x7C0, 14, "FEAT_MS_INTERNAL_PAPER_LENGTH", true, nullptr, 0, 0, nullptr, false},
    {0x7C0, 7, "FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE", true, nullptr, 0, 0, nullptr, false},
    {0x7C0, 17, "FEAT_MS_INTERNAL_MEDIA_TYPE", true, nullptr, 0, 0, nullptr, false},
    {0, 18, "FEAT_MS_INTERNAL_DITHER_TYPE", true, nullptr, 0, 0, nullptr, false},
    {0, 22, "FEAT_MS_INTERNAL_UNI_QUALITY_MACRO", false, nullptr, 0, 0, nullptr, false},
    {0x80, 31, "FEAT_MS_UNI_GRAPHICS_MODE", false, "GraphicsMode", 0, 11114, nullptr, true},
    {0x80 | 0x40, 32, "FEAT_MS_UNI_TRUE_TYPE_DOWNLOAD_OPTION", false, "KvrTrueTypeFontDlOption", 0, 0, u"KVR_GPD_TT_DOWNLOAD_OPT", true},
    {0x80 | 0x40, 35, "FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE", false, "KvrEdgeToEdge", 0, 0, u"KVR_GPD_EDGE_TO_EDGE", false},
    {0x80 | 0x40, 33, "FEAT_MS_UNI_HALFTONE", false, "KvrHalftone", 0, 11110, nullptr, true},
    {0x80 | 0x40 | 0x800, 34, "FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE", false, "ColorMode", 0, 11106, nullptr, false},
    {0, 0, nullptr, false, nullptr, 0, 0, nullptr, false},
};

// Orientation for the PostScript style user interfaces. Only this variant has platform value 3;
// the table below stops at 2.
const MsValueTableRow kValues3PsUi[] = {
    {1, 5010, u"Portrait", "Portrait", 0},
    {2, 5011, u"Landscape", "Landscape", 1},
    {3, 5012, u"Rotated Landscape", "RotatedLandscape", 2},
    {0, 0, nullptr, nullptr, 0},
};
// Model values 5010 and 5011 mean the same as above, but the keywords are spelled differently, so
// an option read from one driver family can't be looked up in the other family's table.
const MsValueTableRow kValues3Other[] = {
    {1, 5010, u"Portrait", "PORTRAIT", 0},
    {2, 5011, u"Landscape CC90", "LANDSCAPE_CC90", 1},
    {0, 0, nullptr, nullptr, 0},
};
// Selection 1 is the long edge flip here and the short edge flip in the next table. Platform value
// 2 is therefore selection 1 here but selection 2 there, and using the wrong table would swap the
// binding edges.
const MsValueTableRow kValues10PsUi[] = {
    {1, 5420, u"Simplex", "None", 0},
    {2, 5421, u"Duplex Flip Long", "DuplexNoTumble", 1},
    {3, 5422, u"Duplex Flip Short", "DuplexTumble", 2},
    {0, 0, nullptr, nullptr, 0},
};
// The rows follow the selection order, not the platform value: 1, 3, 2.
const MsValueTableRow kValues10Other[] = {
    {1, 5420, u"Simplex", "NONE", 0},
    {3, 5422, u"Duplex Flip Short", "HORIZONTAL", 1},
    {2, 5421, u"Duplex Flip Long", "VERTICAL", 2},
    {0, 0, nullptr, nullptr, 0},
};
// N-up and booklet are two views of one option (%PagePerSheet, public number 16), so this table
// must also cover the booklet choice. It reads as 1-up: keyword "Booklet" gives platform value 0.
// That value occurs twice, and a search from the top meets the plain "1" row first. Value 0 is a
// real option here, so the end of the table can be told only by the missing display name.
const MsValueTableRow kValues19[] = {
    {0, 7240, u"1-Up", "1", 0},
    {1, 7241, u"2-Up", "2", 1},
    {2, 7242, u"4-Up", "4", 2},
    {3, 7243, u"6-Up", "6", 3},
    {4, 7244, u"9-Up", "9", 4},
    {5, 7245, u"16-Up", "16", 5},
    {0, 7240, u"1-Up (But Booklet)", "Booklet", 6},
    {0, 0, nullptr, nullptr, 0},
};
// The same seven choices seen as a booklet switch: keyword "4" reads as 0 (off) and only "Booklet"
// reads as 1. Keywords and selections must stay in step with the N-up table, since both describe
// the same item.
const MsValueTableRow kValues20[] = {
    {0, 5110, u"Booklet Off", "1", 0},
    {0, 5110, u"Booklet Off (But 2-Up)", "2", 1},
    {0, 5110, u"Booklet Off (But 4-Up)", "4", 2},
    {0, 5110, u"Booklet Off (But 6-Up)", "6", 3},
    {0, 5110, u"Booklet Off (But 9-Up)", "9", 4},
    {0, 5110, u"Booklet Off (But 16-Up)", "16", 5},
    {1, 5111, u"Booklet On", "Booklet", 6},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues21[] = {
    {0, 5120, u"Normal", "FrontToBack", 0},
    {1, 5121, u"Reverse", "BackToFront", 1},
    {0, 0, nullptr, nullptr, 0},
};
// Selections run against the platform values: off is value 0 but selection 1. A selection must go
// through the table and never be used as the value itself.
const MsValueTableRow kValues23[] = {
    {0, 5150, u"Off", "False", 1},
    {1, 5151, u"On", "True", 0},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues24[] = {
    {0, 5160, u"Speed", "Speed", 0},
    {1, 5161, u"Portability", "Portability", 1},
    {2, 5162, u"EPS", "EPS", 2},
    {3, 5163, u"Archive", "Archive", 3},
    {0, 0, nullptr, nullptr, 0},
};
// Listed from the highest level down, which makes level 3 the default. Selections start at 1 here
// and equal the level.
const MsValueTableRow kValues25[] = {
    {3, 5172, u"Level 3", "3", 3},
    {2, 5171, u"Level 2", "2", 2},
    {1, 5170, u"Level 1", "1", 1},
    {0, 0, nullptr, nullptr, 0},
};
// On comes first, so the error handler is on by default, unlike the other True/False tables of the
// PostScript features, which start with off.
const MsValueTableRow kValues26[] = {
    {1, 5181, u"On", "True", 0},
    {0, 5180, u"Off", "False", 1},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues27[] = {
    {0, 5190, u"Off", "False", 1},
    {1, 5191, u"On", "True", 0},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues28[] = {
    {0, 5200, u"Off", "False", 1},
    {1, 5201, u"On", "True", 0},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues29[] = {
    {0, 5210, u"Automatic", "Automatic", 0},
    {1, 5211, u"Outline", "Outline", 1},
    {2, 5212, u"Bitmap", "Bitmap", 2},
    {3, 5213, u"Native TrueType", "NativeTrueType", 3},
    {0, 0, nullptr, nullptr, 0},
};
// The keywords are inverted because the driver's feature, %TextAsGraphics, asks the opposite
// question: model value 5221 (on) is written as "False", and "True" reads back as 5220 (off).
const MsValueTableRow kValues30[] = {
    {1, 5221, u"On", "False", 0},
    {0, 5220, u"Off", "True", 1},
    {0, 0, nullptr, nullptr, 0},
};
// No keywords in this table or the next four: the feature rows for them have no core driver
// feature either, so their values travel through public devmode fields or option item selections.
const MsValueTableRow kValues11[] = {
    {3, 5053, u"Substitute Device Font", nullptr, 0},
    {2, 5051, u"Download Soft Font", nullptr, 1},
    {0, 0, nullptr, nullptr, 0},
};
// Both selections are 0 because collation isn't a selection: the option item class keeps it in a
// check box flag and handles it before any table lookup.
const MsValueTableRow kValues6[] = {
    {1, 5410, u"Collated", nullptr, 0},
    {0, 5411, u"Uncollated", nullptr, 0},
    {0, 0, nullptr, nullptr, 0},
};
// Neither the platform value nor the selection is unique. Value 1 stands for Monochrome and
// CustomMono, selection 1 for Color and CustomMono; only the model values 5970 to 5972 tell all
// three apart.
const MsValueTableRow kValues9[] = {
    {2, 5970, u"Color", nullptr, 1},
    {1, 5971, u"Monochrome", nullptr, 0},
    {1, 5972, u"CustomMono", nullptr, 1},
    {0, 0, nullptr, nullptr, 0},
};
// The default row is the device method, which is selection 3, so the default can't be taken as
// selection 0.
const MsValueTableRow kValues15[] = {
    {4, 5073, u"ICM by Device", nullptr, 3},
    {1, 5070, u"ICM Disabled", nullptr, 0},
    {2, 5071, u"ICM by Host System", nullptr, 1},
    {3, 5072, u"ICM by Print Driver", nullptr, 2},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues16[] = {
    {2, 5092, u"Constrast (Pictures)", nullptr, 1},
    {1, 5093, u"Saturate (Graphics)", nullptr, 0},
    {4, 5090, u"Abs Colorimetric (Proof)", nullptr, 2},
    {3, 5091, u"Colorimetric (Match)", nullptr, 3},
    {0, 0, nullptr, nullptr, 0},
};
// Platform value -1 is a real option, so negative values can't serve as a marker for "none".
const MsValueTableRow kValues22[] = {
    {1, 5131, u"Normal", nullptr, 0},
    {2, 5132, u"Draft", nullptr, 0},
    {0, 5130, u"Best", nullptr, 0},
    {-1, 5133, u"Custom", nullptr, 0},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues31[] = {
    {0, 5231, u"Vector", "HPGL2MODE", 0},
    {1, 5230, u"Raster", "RASTERMODE", 1},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues32[] = {
    {0, 5250, u"TrueType", "TTF_DOWNLOAD_AS_TRUETYPE", 0},
    {1, 5251, u"Bitmap", "TTF_DOWNLOAD_AS_BITMAP", 1},
    {2, 5252, u"None-Print As Graphics", "TTF_DOWNLOAD_NONE", 2},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues33[] = {
    {0, 5240, u"Greyscale HT Normal", "KVR_NORMAL_HT", 0},
    {1, 5241, u"Greyscale HT Hi-Contrast", "KVR_HIGH_CONTRAST_HT", 1},
    {2, 5242, u"Greyscale HT Hi-Brightness", "KVR_HIGH_BRIGHT_HT", 2},
    {0, 0, nullptr, nullptr, 0},
};
// Shares the model values with the public colour mode table, but monochrome is platform value 0
// here and 1 there. The keywords are unique, so a read by keyword can separate CustomMono from
// Mono although both have value 0.
const MsValueTableRow kValues34[] = {
    {1, 5970, u"Color", "24bpp", 1},
    {0, 5971, u"Monochrome", "Mono", 0},
    {0, 5972, u"CustomMono", "CustomMono", 1},
    {0, 0, nullptr, nullptr, 0},
};
const MsValueTableRow kValues35[] = {
    {0, 5260, u"Edge To Edge Off", "EDGE_TO_EDGE_OFF", 0},
    {1, 5261, u"Edge To Edge On", "EDGE_TO_EDGE_ON", 1},
    {0, 0, nullptr, nullptr, 0},
};
// A platform value packs two resolutions into 32 bits, the first number of the name in the upper
// half: 600x1200 is 600 * 65536 + 1200 = 39322800, while 1200x600 is a different value. The first
// row is the default, 600x600, although its selection is 3; keep it on top when adding rows.
const MsValueTableRow kValuesResolutionPs[] = {
    {(600 << 16) | 600, 5023, u"600x600dpi", "600x600dpi", 3},
    {(200 << 16) | 200, 5020, u"200x200dpi", "200x200dpi", 0},
    {(300 << 16) | 300, 5021, u"300x300dpi", "300x300dpi", 1},
    {(400 << 16) | 200, 5029, u"400x200dpi", "400x200dpi", 2},
    {(400 << 16) | 400, 5022, u"400x400dpi", "400x400dpi", 2},
    {(600 << 16) | 1200, 5024, u"600x1200dpi", "600x1200dpi", 4},
    {(1200 << 16) | 600, 5025, u"1200x600dpi", "1200x600dpi", 5},
    {(1200 << 16) | 1200, 5026, u"1200x1200dpi", "1200x1200dpi", 6},
    {(1800 << 16) | 1800, 5027, u"1800x1800dpi", "1800x1800dpi", 7},
    {(2400 << 16) | 2400, 5028, u"2400x2400dpi", "2400x2400dpi", 8},
    {0, 0, nullptr, nullptr, 0},
};
// The packing is the same, but the keywords carry a "Res" prefix, there are fewer resolutions, and
// the selections are numbered for this shorter list: 600x600 is selection 4 here, not 3.
const MsValueTableRow kValuesResolutionOther[] = {
    {(600 << 16) | 600, 5023, u"600x600dpi", "Res600x600", 4},
    {(200 << 16) | 200, 5020, u"200x200dpi", "Res200x200", 0},
    {(300 << 16) | 300, 5021, u"300x300dpi", "Res300x300", 1},
    {(400 << 16) | 200, 5029, u"400x200dpi", "Res400x200", 2},
    {(400 << 16) | 400, 5022, u"400x400dpi", "Res400x400", 3},
    {(1200 << 16) | 1200, 5026, u"1200x1200dpi", "Res1200x1200", 5},
    {(2400 << 16) | 2400, 5028, u"2400x2400dpi", "Res2400x2400", 6},
    {0, 0, nullptr, nullptr, 0},
};

// Compares the low four bits as one number, so further bits in the class don't disturb the match.
bool IsPostScriptUi(uint64_t baseClass) noexcept {
    return (baseClass & kBaseMask) == kBasePScript || (baseClass & kBaseMask) == kBaseXpsPsUi;
}

// The PDL decides first; the user interface type is asked only when the PDL settles nothing. An
// XPS printer (0x400) with base class 8 gets the "Res" keywords, with base class 4 the plain ones.
const MsValueTableRow* ResolutionTable(uint64_t pdlClass, uint64_t baseClass) noexcept {
    // Tested first, so a class with the PostScript bit takes this table even if other PDL bits are
    // set as well.
    if (pdlClass & kPdlPostScript)
        return kValuesResolutionPs;
    if (pdlClass & (kPdlHpgl2 | kPdlPclXl))
        return kValuesResolutionOther;
    if ((baseClass & kBaseMask) == kBaseXpsUnidrvUi)
        return kValuesResolutionOther;
    if ((baseClass & kBaseMask) == kBaseXpsPsUi)
        return kValuesResolutionPs;
    // For instance a raster PDL with base class 1: the packed resolution then passes through
    // without a table.
    return nullptr;
}

}  // namespace

// The rows carry no value tables (`values` is null); an accessor has to set that in rows of its
// own, as this array is constant.
const MsFeatureTableRow* FeatureTable() noexcept { return kMsFeatureTable; }

// Example: the monochrome row of the colour mode (0x7C0 | 0x1000) applies to PDL 0x40 with colour
// class 0x1000, but not with 0x800.
bool RowApplies(const MsFeatureTableRow& row, uint64_t pdlClass, uint64_t colorClass) noexcept {
    // A row whose mask has no PDL bits, such as the one for the dither type, can't pass this test
    // for any printer. Masking with kPdlMask also keeps colour bits from counting as a PDL match.
    if ((row.mask & kPdlMask & pdlClass) == 0)
        return false;
    const uint64_t colour = row.mask & kColorMask;
    // Equality rather than overlap: a printer class with neither colour bit, or with both, fails
    // each row that names one colour.
    return colour == 0 || colour == (colorClass & kColorMask);
}

// The result depends on the classes in only three cases, so the same classes must be used for
// reading and writing, or a keyword or selection may be looked up in the other table.
const MsValueTableRow* ValueTableFor(int32_t feature, uint64_t pdlClass, uint64_t baseClass) noexcept {
    const bool psUi = IsPostScriptUi(baseClass);
    switch (feature) {
        case FEAT_MS_ORIENTATION: return psUi ? kValues3PsUi : kValues3Other;
        case FEAT_MS_INTERNAL_SIDES_IMAGED: return psUi ? kValues10PsUi : kValues10Other;
        case FEAT_MS_INTERNAL_NUP: return kValues19;
        case FEAT_MS_INTERNAL_BOOKLET: return kValues20;
        case FEAT_MS_PAGE_ORDER: return kValues21;
        case FEAT_MS_ADV_PRINTING_FEATURES: return kValues23;
        case FEAT_MS_PS_OUTPUT_FORMAT: return kValues24;
        case FEAT_MS_PS_LANGUAGE_LEVEL: return kValues25;
        case FEAT_MS_PS_SEND_ERROR_HANDLER: return kValues26;
        case FEAT_MS_PS_MIRRORED_IMAGE: return kValues27;
        case FEAT_MS_PS_NEGATIVE_IMAGE: return kValues28;
        case FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION: return kValues29;
        case FEAT_MS_UNI_PRINT_OPTIMIZATION: return kValues30;
        case FEAT_MS_TRUE_TYPE_OPTION: return kValues11;
        case FEAT_MS_COLLATION: return kValues6;
        case FEAT_MS_COLOR_MODE: return kValues9;
        case FEAT_MS_ICM_METHOD: return kValues15;
        case FEAT_MS_ICM_INTENT: return kValues16;
        case FEAT_MS_INTERNAL_UNI_QUALITY_MACRO: return kValues22;
        case FEAT_MS_UNI_GRAPHICS_MODE: return kValues31;
        case FEAT_MS_UNI_TRUE_TYPE_DOWNLOAD_OPTION: return kValues32;
        case FEAT_MS_UNI_HALFTONE: return kValues33;
        case FEAT_MS_INTERNAL_UNI_COLOR_PRINTING_MODE: return kValues34;
        case FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE: return kValues35;
        case FEAT_MS_RESOLUTION: return ResolutionTable(pdlClass, baseClass);
        // Reached by features whose value is a plain quantity or identifier, such as copies, scale
        // and the paper fields.
        default: return nullptr;
    }
}

// The masks are ignored, which is harmless as rows of the same feature share their name: all three
// orientation rows say "FEAT_MS_ORIENTATION".
const char* FeatureDebugName(int32_t feature) noexcept {
    // The loop stops before comparing the end row, so feature 0 gives null like an unknown number.
    for (const MsFeatureTableRow* row = kMsFeatureTable; row->feature; ++row)
        if (row->feature == feature)
            return row->debugName;
    return nullptr;
}

}  // namespace msdm
