/*
 * Turns one watermark of the definitions file into a block of printer commands, which the caller
 * releases with Gen5kGenerateWmPDLCleanup. LoadWatermark reads and bounds the settings, then the
 * flags pick the path. For PostScript the printer draws from the settings; for PCL 5 and PCL XL,
 * Raster makes an ink map at 300 dots an inch, Screen reduces it to one bit a dot, and Pcl5 or
 * PclXl wraps the bits. Either way a Parts receives drawing, state-saving and state-restoring
 * commands, and BuildList packs them behind a header. A step that fails gives null instead of a
 * partial block.
 */
#include "renderingutilities/WatermarkPdl.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/AnsiCodePage.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

constexpr size_t kMaximumTextChars = 255;
// Limits the file on disk; the decoded size is bounded separately by kMaximumSide.
constexpr off_t kMaximumPictureBytes = 16 * 1024 * 1024;
// Bounds decoded pictures and finished coverage alike, which keeps the int products in
// PictureCoverage from overflowing and lets widths and heights fit the 16-bit fields of PclXl.
constexpr int kMaximumSide = 4096;
// The Letter default in PageSize, the factor 3 in Raster and the "300R" in Pcl5 are written for
// this value and must change with it.
constexpr int kDpi = 300;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- the watermark
struct Watermark {
    int32_t type = 0;  // 0, 1 text; 2 picture
    std::u16string text;
    int32_t density = 25;
    int32_t xOffset = 0, yOffset = 0;  // 1/100 inch from the page centre
    int32_t red = 0, green = 0, blue = 0;
    int32_t fontHeight = 72;           // points
    int32_t angle = 0;                 // tenths of a degree
    // From 600 up counts as bold, both in FontFile and in PsFontName; the two must agree or the
    // raster and PostScript outputs differ.
    int32_t weight = 400;
    bool italic = false;
    CKString face;
    int32_t scale = 100;
    CKString picture;
};

// Returns false when the id names no watermark. kWmFindWatermark reports a watermark with an empty
// name as one blank, so an empty result here can only mean a missing one. The buffer has 300
// characters because that function refuses 255 or fewer.
bool LoadWatermark(const CKString& path, int32_t id, Watermark& w) {
    char16_t name[300];
    int32_t next = 0;
    if (id < 1 || !kWmFindWatermark(path, id, name, 300, &next) || name[0] == u'\0')
        return false;
    // An absent key reads as 0 here, or as an empty string through str, so the lines below must
    // cope with both.
    auto num = [&](const char16_t* key) { return kWmGetIntFromIni(path, id, CKString(key)); };
    auto str = [&](const char16_t* key) { return kWmGetStrFromIni(path, id, CKString(key)); };
    w.type = num(wmkeys::kType);
    w.text = str(wmkeys::kText).ToU16String().substr(0, kMaximumTextChars);
    w.density = num(wmkeys::kDensity);
    // A value out of range falls back to 25 instead of the nearest limit: an absent key (0) and
    // 150 both give 25.
    if (w.density < 1 || w.density > 100)
        w.density = 25;
    w.xOffset = std::clamp(num(wmkeys::kXOffset), -10000, 10000);
    w.yOffset = std::clamp(num(wmkeys::kYOffset), -10000, 10000);
    w.red = std::clamp(num(wmkeys::kRed), 0, 255);
    w.green = std::clamp(num(wmkeys::kGreen), 0, 255);
    w.blue = std::clamp(num(wmkeys::kBlue), 0, 255);
    w.fontHeight = std::clamp(num(wmkeys::kFontHeight), 1, 400);
    // Whole turns are dropped and the sign is kept: 3650 becomes 50, and -450 stays -450.
    w.angle = num(wmkeys::kFontEsc) % 3600;
    w.weight = num(wmkeys::kFontWeight);
    w.italic = num(wmkeys::kFontItalic) != 0;
    w.face = str(wmkeys::kFontFaceName);
    if (w.face.IsEmpty())
        w.face = CKString(u"Liberation Sans");
    w.scale = std::clamp(num(wmkeys::kScale), 1, 400);
    w.picture = str(wmkeys::kPicturePath);
    return true;
}

// Degrees counter-clockwise, as both the PostScript rotate operator and the matrix in
// RasteriseText expect. An angle of 450 gives 45, or 135 with the landscape flag; that flag wins
// when both are set.
double TotalAngle(const Watermark& w, uint32_t flags) {
    double degrees = w.angle / 10.0;
    if (flags & wmpdl::kFlagLandscape)
        degrees += 90;
    else if (flags & wmpdl::kFlagRotatedLandscape)
        degrees -= 90;
    return degrees;
}

// The page size in 1/300 inch from the devmode; Letter without one.
void PageSize(const uint8_t* devmode, size_t length, int& width, int& height) {
    width = 2550;
    height = 3300;
    // A block too short to hold the full layout is treated like a missing one, so the fields below
    // are read only from within its length.
    if (!devmode || length < plat::DevModeLayout::kFullSize)
        return;
    // The view takes a mutable pointer; this function only reads through it.
    const plat::DevModeView dm(const_cast<uint8_t*>(devmode), length);
    const int w = dm.Short(plat::DevModeLayout::kPaperWidth), h = dm.Short(plat::DevModeLayout::kPaperLength);
    // Both sides must be positive, otherwise Letter stays in force for both.
    if (w > 0 && h > 0) {
        // The devmode counts tenths of a millimetre, 254 to the inch. A4 at 2100 by 2970 becomes
        // 2480 by 3508 dots.
        width = static_cast<int>(std::lround(w / 254.0 * kDpi));
        height = static_cast<int>(std::lround(h / 254.0 * kDpi));
    }
}

// Grey level of the ink, 0 none to 255 full.
int InkOf(const Watermark& w) {
    // Colour is reduced to its luminance, then weakened by the density. Grey 128 at density 25
    // gives (255 - 128) * 0.25 = 31.75, rounded to 32; white gives 0 and so prints nothing under
    // the built-in screen.
    const double luminance = 0.299 * w.red + 0.587 * w.green + 0.114 * w.blue;
    return static_cast<int>(std::lround((255.0 - luminance) * w.density / 100.0));
}

// ---------------------------------------------------------------- pictures
struct Gray {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 0 black .. 255 white
};

struct JpegError {
    // Must stay the first member: OnJpegError casts the library's pointer to this manager back to
    // the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library requires that error_exit does not return, and its default handler ends the process.
// The jump goes back to the setjmp in DecodeJpeg, which cleans up and reports failure.
void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// The pixels live in the caller's object because a longjmp runs no destructors; a local vector in
// this function could leak. After a failure the contents of `out` are not to be used.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, Gray& out) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // Set before the decompressor is created, so that errors during creation land here as well.
    // The zeroed `info` makes the destroy call valid even then.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // The size is checked from the header alone, before any pixel memory is reserved; the limit
    // holds that memory to 4096 * 4096 bytes.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kMaximumSide || info.image_height > kMaximumSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to come after the header is read, which sets the default, and before decompression
    // starts. A colour model the library cannot convert to grey ends in OnJpegError.
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 255);
    while (info.output_scanline < info.output_height) {
        // The library advances output_scanline itself, so the row address is worked out anew for
        // each read.
        JSAMPROW row = out.pixels.data() + static_cast<size_t>(info.output_scanline) * out.width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool LoadPicture(const CKString& path, Gray& out) {
    std::string linuxPath;
    if (path.IsEmpty() || SimpleFile::ConvertToLinuxPath(path, linuxPath) != 0)
        return false;
    struct stat st {};
    // Regular files only, since opening a pipe could block. The size is checked before it is used
    // to allocate the buffer.
    if (::stat(linuxPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > kMaximumPictureBytes)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(linuxPath.c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    // A short read, such as from a file cut after the stat, counts as failure.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return false;
    return DecodeJpeg(bytes, out);
}

// ---------------------------------------------------------------- text raster
// Coverage 0..255 of the turned text.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

// The font file of the face, found once per face, weight and slant (the
// configuration is loaded for the lookup and let go after it).
std::string FontFile(const Watermark& w) {
    static std::mutex lock;
    static std::map<std::string, std::string> files;
    const std::string family = plat::Utf16ToUtf8(w.face.View());
    const bool bold = w.weight >= 600;
    const std::string key = family + (bold ? "|b" : "|r") + (w.italic ? "|i" : "|n");
    // Held during the font search too, so threads asking at the same time wait for one answer
    // instead of each searching.
    std::lock_guard<std::mutex> guard(lock);
    auto known = files.find(key);
    if (known != files.end())
        return known->second;
    const std::string file = plat::MatchFontFile(family, bold, w.italic);
    // Once 64 entries are kept, known fonts are still answered from the map and new ones are
    // looked up on every call. An empty result is kept like any other.
    if (files.size() < 64)
        files[key] = file;
    return file;
}

// Draws the text along its turned baseline into one coverage map cropped to the inked area. It
// works in two passes: the first renders the glyphs and finds their common bounds, the second
// merges them. Returns false without a font, without text or when nothing visible results.
bool RasteriseText(const Watermark& w, double degrees, Coverage& out) {
    const std::string file = FontFile(w);
    if (file.empty() || w.text.empty())
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    // Declared before the face's owner, so the face is released first; destruction runs in reverse
    // order.
    std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> libraryOwner(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        return false;
    std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> faceOwner(face, FT_Done_Face);
    // FreeType takes sizes in 1/64 point. At 300 dots an inch, 72 points make an em of 300 dots.
    if (FT_Set_Char_Size(face, 0, w.fontHeight * 64, kDpi, kDpi) != 0)
        return false;
    const double r = degrees * kPi / 180.0;
    FT_Matrix matrix;
    // Rotation in 16.16 fixed point, where 0x10000 is 1.0. FreeType's y axis points up, so
    // positive angles turn counter-clockwise.
    matrix.xx = static_cast<FT_Fixed>(std::cos(r) * 0x10000);
    matrix.xy = static_cast<FT_Fixed>(-std::sin(r) * 0x10000);
    matrix.yx = static_cast<FT_Fixed>(std::sin(r) * 0x10000);
    matrix.yy = static_cast<FT_Fixed>(std::cos(r) * 0x10000);

    struct Glyph {
        int left, top, width, rows;
        std::vector<uint8_t> bits;
    };
    std::vector<Glyph> glyphs;
    FT_Vector pen{0, 0};
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (char16_t c : w.text) {
        // Set again for each character because the pen has moved; the shift then shows up in the
        // glyph's bitmap_left and bitmap_top.
        FT_Set_Transform(face, &matrix, &pen);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        // bitmap_top counts upwards from the origin while the map's rows run downwards, hence the
        // minus sign.
        Glyph g{slot->bitmap_left, -slot->bitmap_top, static_cast<int>(slot->bitmap.width),
                static_cast<int>(slot->bitmap.rows), {}};
        g.bits.resize(static_cast<size_t>(g.width) * g.rows);
        // Copied row by row, since FreeType's pitch may differ from the width, and because the
        // next load overwrites the slot's bitmap.
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(g.bits.data() + static_cast<size_t>(y) * g.width,
                        slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch,
                        static_cast<size_t>(g.width));
        // Blanks have no bitmap and must not widen the bounds, but they still move the pen below.
        if (g.width > 0 && g.rows > 0) {
            minX = std::min(minX, g.left);
            minY = std::min(minY, g.top);
            maxX = std::max(maxX, g.left + g.width);
            maxY = std::max(maxY, g.top + g.rows);
        }
        // FreeType has already turned the advance by the matrix, so adding both parts follows the
        // slanted baseline.
        pen.x += slot->advance.x;
        pen.y += slot->advance.y;
        glyphs.push_back(std::move(g));
    }
    // With no inked glyph the bounds keep their starting values and minX exceeds maxX. Testing
    // this first also avoids the overflowing subtraction.
    if (minX > maxX || maxX - minX > kMaximumSide || maxY - minY > kMaximumSide)
        return false;
    out.width = maxX - minX;
    out.height = maxY - minY;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (const Glyph& g : glyphs)
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint8_t& a = out.alpha[static_cast<size_t>(g.top - minY + y) * out.width + (g.left - minX + x)];
                // Boxes of turned glyphs overlap. Taking the larger value keeps one glyph's empty
                // corner from erasing its neighbour.
                a = std::max(a, g.bits[static_cast<size_t>(y) * g.width + x]);
            }
    return true;
}

// The picture at its scale (one pixel a dot at 100%), as ink coverage.
Coverage PictureCoverage(const Gray& picture, int32_t scale) {
    Coverage out;
    // At least one dot remains at small scales: 30 pixels at 2 percent would otherwise come to 0.
    out.width = std::clamp(picture.width * scale / 100, 1, kMaximumSide);
    out.height = std::clamp(picture.height * scale / 100, 1, kMaximumSide);
    out.alpha.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Nearest-pixel sampling: at 50 percent, output column 10 of a 200-pixel picture reads
            // column 10 * 200 / 100 = 20.
            const int sx = std::min(picture.width - 1, x * picture.width / out.width);
            const int sy = std::min(picture.height - 1, y * picture.height / out.height);
            out.alpha[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(255 - picture.pixels[static_cast<size_t>(sy) * picture.width + sx]);
        }
    return out;
}

// One bit a dot, rows padded to `rowAlign` bytes; a set bit is ink.
std::vector<uint8_t> Screen(const Coverage& c, int ink, SIZE halftoneSize, const ByteBuffer& halftone,
                            const ByteBuffer& trc, size_t rowAlign, size_t& rowBytes) {
    static const uint8_t kBayer4[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};
    // The caller's halftone cell is used only when its buffer covers the stated size; otherwise
    // the 4 by 4 table serves.
    const bool custom = halftoneSize.cx > 0 && halftoneSize.cy > 0 &&
                        halftone.size() >= static_cast<size_t>(halftoneSize.cx) * halftoneSize.cy;
    rowBytes = (static_cast<size_t>(c.width) + 7) / 8;
    // A width of 10 dots needs 2 bytes, which become 4 when rowAlign is 4.
    rowBytes = (rowBytes + rowAlign - 1) / rowAlign * rowAlign;
    std::vector<uint8_t> bits(rowBytes * c.height, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            int level = c.alpha[static_cast<size_t>(y) * c.width + x] * ink / 255;
            // A table of exactly 256 entries can be indexed by any level; other sizes are ignored.
            if (trc.size() == 256)
                level = trc.data()[level];
            // Without this, a threshold of 0 in a custom cell would print dots where there is no
            // ink.
            if (level == 0)
                continue;
            const int threshold = custom ? halftone.data()[static_cast<size_t>(y % halftoneSize.cy) * halftoneSize.cx +
                                                           x % halftoneSize.cx]
                                         : kBayer4[(y % 4) * 4 + x % 4];
            // The leftmost dot is the highest bit. At level 32 the built-in table passes only
            // thresholds 8 and 24, so 2 dots in 16 print; at 255 all do.
            if (level >= threshold)
                bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return bits;
}

// ---------------------------------------------------------------- output
struct Parts {
    std::string a, b, c;
};

// Builds a PostScript string literal. Parentheses and backslashes are escaped because they would
// otherwise change where the string ends or how it reads.
std::string PsString(const std::u16string& text) {
    std::string out = "(";
    const std::string ansi = AnsiCodePage::Encode(text.data(), text.size());
    // Unsigned, so that bytes above 0x7F compare and print as positive numbers.
    for (unsigned char ch : ansi) {
        if (ch == '(' || ch == ')' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch > 0x7E) {
            char octal[8];
            // Three digits in every case, so a digit that follows in the text is not taken into
            // the escape; byte 0xE9 becomes \351.
            std::snprintf(octal, sizeof(octal), "\\%03o", ch);
            out += octal;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + ")";
}

// Spaces and delimiters would end a PostScript name, so only letters and digits are kept.
// "Liberation Sans" at weight 700 becomes LiberationSans-Bold.
std::string PsFontName(const Watermark& w) {
    std::string name;
    for (char ch : plat::Utf16ToUtf8(w.face.View()))
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    if (name.empty())
        name = "Helvetica";
    if (w.weight >= 600 && w.italic)
        name += "-BoldItalic";
    else if (w.weight >= 600)
        name += "-Bold";
    else if (w.italic)
        name += "-Italic";
    return name;
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", v);
    return text;
}

// Writes the whole watermark as PostScript, with the page centre as origin. Returns false for an
// unreadable picture or empty text.
bool PostScript(const Watermark& w, uint32_t flags, Parts& parts) {
    parts.b = "%%BeginKvrWatermark\nsave /KvrWmSave exch def\n";
    parts.c = "KvrWmSave restore\n%%EndKvrWatermark\n";
    std::string& a = parts.a;
    // Halves the page size on the stack: 612 by 792 points moves the origin to 306, 396.
    a = "gsave\ncurrentpagedevice /PageSize get aload pop 2 div exch 2 div exch translate\n";
    // From 1/100 inch to points. The y offset is negated because PostScript's y axis points up,
    // while Raster adds it downwards.
    a += Fixed(w.xOffset * 0.72) + " " + Fixed(-w.yOffset * 0.72) + " translate\n";
    a += Fixed(TotalAngle(w, flags)) + " rotate\n";
    if (w.type == 2) {
        Gray picture;
        if (!LoadPicture(w.picture, picture))
            return false;
        // Lightened by the density: white stays white.
        const double width = picture.width * 72.0 / kDpi * w.scale / 100.0;
        const double height = picture.height * 72.0 / kDpi * w.scale / 100.0;
        // The image operator paints a unit square, so it is shifted by half its size and scaled. A
        // width of 600 pixels at 100 percent is 144 points.
        a += Fixed(-width / 2) + " " + Fixed(-height / 2) + " translate " + Fixed(width) + " " + Fixed(height) +
             " scale\n";
        // The matrix flips the rows, which are stored top first. The procedure reads hex from the
        // current file, so the pixel data must follow this line directly.
        a += std::to_string(picture.width) + " " + std::to_string(picture.height) + " 8 [" +
             std::to_string(picture.width) + " 0 0 -" + std::to_string(picture.height) + " 0 " +
             std::to_string(picture.height) + "]\n{currentfile " + std::to_string(picture.width) +
             " string readhexstring pop} bind image\n";
        static const char hex[] = "0123456789ABCDEF";
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const int v = picture.pixels[static_cast<size_t>(y) * picture.width + x];
                // Black at density 25 becomes 255 - 63 = 192, written as C0.
                const int light = 255 - (255 - v) * w.density / 100;
                a += hex[light >> 4];
                a += hex[light & 15];
            }
            a += '\n';
        }
    } else {
        if (w.text.empty())
            return false;
        // Mixes the colour with white instead of using transparency: 128 at density 25 gives
        // 0.875.
        auto channel = [&](int v) { return Fixed(1.0 - (255 - v) / 255.0 * w.density / 100.0); };
        a += channel(w.red) + " " + channel(w.green) + " " + channel(w.blue) + " setrgbcolor\n";
        a += "/" + PsFontName(w) + " findfont " + std::to_string(w.fontHeight) + " scalefont setfont\n";
        // Moves left by half the string's width and down by a third of the font height, so the
        // letters straddle the centre.
        a += PsString(w.text) + " dup stringwidth pop 2 div neg " + Fixed(-w.fontHeight / 3.0) + " moveto show\n";
    }
    a += "grestore\n";
    return true;
}

bool Raster(const Watermark& w, uint32_t flags, const uint8_t* devmode, size_t length, SIZE halftoneSize,
            const ByteBuffer& halftone, const ByteBuffer& trc, Coverage& coverage, int& left, int& top, int& ink) {
    if (w.type == 2) {
        Gray picture;
        if (!LoadPicture(w.picture, picture))
            return false;
        coverage = PictureCoverage(picture, w.scale);
        // A picture carries its own greys in the coverage, so only the density limits its ink; 25
        // gives 63.
        ink = w.density * 255 / 100;
    } else {
        if (!RasteriseText(w, TotalAngle(w, flags), coverage))
            return false;
        ink = InkOf(w);
    }
    (void)halftoneSize;
    (void)halftone;
    (void)trc;
    int pageWidth = 0, pageHeight = 0;
    PageSize(devmode, length, pageWidth, pageHeight);
    // Offsets in 1/100 inch are 3 dots each. On Letter, an offset of 100 and a width of 600 give
    // 1275 + 300 - 300 = 1275. Anything reaching past the left or top edge starts at 0.
    left = std::max(0, pageWidth / 2 + w.xOffset * 3 - coverage.width / 2);
    top = std::max(0, pageHeight / 2 + w.yOffset * 3 - coverage.height / 2);
    return true;
}

void Pcl5(const Coverage& c, int left, int top, int ink, SIZE size, const ByteBuffer& halftone, const ByteBuffer& trc,
          Parts& parts) {
    parts.b = "\x1B&f0S";  // push the cursor position
    parts.c = "\x1B&f1S";  // pop it
    size_t rowBytes = 0;
    const std::vector<uint8_t> bits = Screen(c, ink, size, halftone, trc, 1, rowBytes);
    std::string& a = parts.a;
    a = "\x1B*p" + std::to_string(left) + "x" + std::to_string(top) + "Y";
    // The raster resolution matches the coverage, the width is given in dots, and the raster
    // starts at the cursor set just before.
    a += "\x1B*t300R\x1B*r" + std::to_string(c.width) + "S\x1B*r1A";
    for (int y = 0; y < c.height; ++y) {
        // The byte count tells the printer how much binary data follows; it must equal what is
        // appended.
        a += "\x1B*b" + std::to_string(rowBytes) + "W";
        a.append(reinterpret_cast<const char*>(bits.data()) + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    a += "\x1B*rC";
}

// Low byte first, whatever the machine's own order: 2550 (0x09F6) is written as F6 09.
void PutU16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

void PclXl(const Coverage& c, int left, int top, int ink, SIZE size, const ByteBuffer& halftone, const ByteBuffer& trc,
           Parts& parts) {
    parts.b = std::string(1, '\x61');  // PushGS
    parts.c = std::string(1, '\x60');  // PopGS
    size_t rowBytes = 0;
    // PCL XL expects uncompressed image rows padded to 4 bytes.
    std::vector<uint8_t> bits = Screen(c, ink, size, halftone, trc, 4, rowBytes);
    for (uint8_t& b : bits)
        b = static_cast<uint8_t>(~b);  // in grey, 1 is white
    std::string& a = parts.a;
    // The image's white dots leave the page as it is: transparent source
    // and paint, the source copied (ROP 0xCC) where it has ink.
    a += std::string("\xC0\x01\xF8\x2D\x7C", 5);  // TxMode eTransparent, SetSourceTxMode
    a += std::string("\xC0\x01\xF8\x2D\x78", 5);  // TxMode eTransparent, SetPaintTxMode
    a += std::string("\xC0\xCC\xF8\x2C\x7B", 5);  // ROP3 0xCC, SetROP
    // In this stream a typed value precedes its attribute, and the operator comes after its
    // attributes, so the order of these appends matters.
    a += '\xD3';  // sint16_xy
    PutU16(a, static_cast<uint32_t>(left));
    PutU16(a, static_cast<uint32_t>(top));
    a += "\xF8\x4C\x6B";  // Point, SetCursor
    a += "\xC0";
    // Appended as a character, because a zero inside a string literal would end the append early.
    a += '\0';
    a += "\xF8\x64";  // ColorMapping eDirectPixel
    a += "\xC0";
    a += '\0';
    a += "\xF8\x62";  // ColorDepth e1Bit
    a += '\xC1';
    PutU16(a, static_cast<uint32_t>(c.width));
    a += "\xF8\x6C";  // SourceWidth
    a += '\xC1';
    PutU16(a, static_cast<uint32_t>(c.height));
    a += "\xF8\x6B";  // SourceHeight
    a += '\xD1';
    // Same as the source size, so one image dot covers one unit of the page.
    PutU16(a, static_cast<uint32_t>(c.width));
    PutU16(a, static_cast<uint32_t>(c.height));
    a += "\xF8\x67\xB0";  // DestinationSize, BeginImage
    a += '\xC1';
    PutU16(a, 0);
    a += "\xF8\x6D";  // StartLine
    a += '\xC1';
    PutU16(a, static_cast<uint32_t>(c.height));
    a += "\xF8\x63";  // BlockHeight
    a += "\xC0";
    a += '\0';
    a += "\xF8\x65\xB1";  // CompressMode eNoCompression, ReadImage
    a += '\xFA';
    // Counts the row padding too, as the data that follows includes it.
    PutU32(a, static_cast<uint32_t>(bits.size()));
    a.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    a += '\xB2';  // EndImage
}

// Layout, low byte first: total size, a zero, then an offset and length for each part. The pairs
// end at byte 32, so kHeaderSize must not be smaller. Offsets count from the start of the block.
uint8_t* BuildList(const Parts& parts) {
    const size_t size = wmpdl::kHeaderSize + parts.a.size() + parts.b.size() + parts.c.size();
    if (size > UINT32_MAX)
        return nullptr;
    uint8_t* list = new uint8_t[size];
    auto put = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            list[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(size));
    put(4, 0);
    size_t offset = wmpdl::kHeaderSize;
    size_t slot = 8;
    for (const std::string* part : {&parts.a, &parts.b, &parts.c}) {
        put(slot, static_cast<uint32_t>(offset));
        put(slot + 4, static_cast<uint32_t>(part->size()));
        std::memcpy(list + offset, part->data(), part->size());
        offset += part->size();
        slot += 8;
    }
    return list;
}

}  // namespace

// PostScript is chosen before pdlFlags is looked at, and PCL 5 wins over PCL XL when both are set.
// Null means no watermark, no known language or a failed step.
uint8_t* Gen5kGenerateWmPDL(HDC, const uint8_t* devmode, size_t devmodeLength, const CKString&,
                            const CKString& definitionsPath, int32_t id, int32_t, uint32_t flags, uint32_t pdlFlags,
                            SIZE halftoneSize, const ByteBuffer& halftone, const ByteBuffer& trc, ProductData*, bool) {
    Watermark w;
    if (!LoadWatermark(definitionsPath, id, w))
        return nullptr;
    Parts parts;
    if (flags & wmpdl::kFlagPostScript) {
        if (!PostScript(w, flags, parts))
            return nullptr;
        return BuildList(parts);
    }
    if (!(pdlFlags & (wmpdl::kPdlPcl5 | wmpdl::kPdlPclXl)))
        return nullptr;
    Coverage coverage;
    int left = 0, top = 0, ink = 0;
    if (!Raster(w, flags, devmode, devmodeLength, halftoneSize, halftone, trc, coverage, left, top, ink))
        return nullptr;
    if (pdlFlags & wmpdl::kPdlPcl5)
        Pcl5(coverage, left, top, ink, halftoneSize, halftone, trc, parts);
    else
        PclXl(coverage, left, top, ink, halftoneSize, halftone, trc, parts);
    return BuildList(parts);
}

// Matches the new[] in BuildList; null is allowed.
void Gen5kGenerateWmPDLCleanup(uint8_t* list) { delete[] list; }

uint32_t GetPdlMacroListSize(const uint8_t* list) {
    if (!list)
        return 0;
    // Reads back the total that BuildList stored first, header included. The casts keep the shift
    // by 24 out of signed arithmetic.
    return uint32_t(list[0]) | uint32_t(list[1]) << 8 | uint32_t(list[2]) << 16 | uint32_t(list[3]) << 24;
}
