#pragma once
// Text, paths and documents on a device context of the print system.
//
// Fonts are chosen by face, height and weight. A negative height is the
// character (em) height in device units, a positive one the cell height.
// Glyphs and metrics come from a font source: by default FreeType with the
// font fontconfig matches for the face (metric-compatible free fonts), a
// test may install a source of its own. Quadratic outline segments become
// cubic ones.
//
// DrawTextW lays text out left-aligned from the rectangle's top: lines end at
// line breaks and, with DT_WORDBREAK, between words before the right edge;
// each line is one cell (tmHeight) high. It answers the height of the text.
// DT_CALCRECT only measures (the bottom, and for text without DT_WORDBREAK
// the right edge, are set); without DT_NOCLIP a line below the rectangle is
// not drawn. Between BeginPath and EndPath the glyph outlines go into the
// context's path (GetPath reads its points and point types) instead of onto
// the page.
//
// Documents: StartDocW opens a document, StartPage/EndPage a page; what the
// page receives (the bytes of the PASSTHROUGH escape, and the text runs
// drawn on it) is collected, and EndDoc hands the document to the context's
// document renderer, whose bytes become the output file named in the
// DOCINFOW (without an output file the renderer still runs, and nothing is written). A
// hook set with SetDeviceContextHook runs for every new context, so the
// side that renders for the printer can attach itself to contexts it did not
// make.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"

struct HFONT__;
using HFONT = HFONT__*;

namespace plat {

// The font file fontconfig matches for a face, weight and slant (empty when
// none); the configuration is loaded for the lookup and let go after it.
std::string MatchFontFile(const std::string& family, bool bold, bool italic);

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    int32_t x = 0, y = 0;
};
struct TEXTMETRICW {
    int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
            tmAveCharWidth = 0, tmWeight = 0;
};

inline constexpr uint32_t DT_LEFT = 0x0, DT_WORDBREAK = 0x10, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400;
inline constexpr uint8_t PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6;
inline constexpr int32_t MM_TEXT = 1;
inline constexpr uint32_t TA_BASELINE = 24;
inline constexpr int32_t TRANSPARENT = 1, OPAQUE = 2;
inline constexpr uint32_t PASSTHROUGH = 19;
inline constexpr int32_t FW_NORMAL = 400, FW_BOLD = 700;

// Glyphs of one font, in device units, y growing downwards.
class FontSource {
public:
    virtual ~FontSource() = default;
    // False when no font can be had for the face.
    virtual bool Open(const std::u16string& face, int32_t emHeight, int32_t weight) = 0;
    virtual TEXTMETRICW Metrics() const = 0;
    virtual int32_t Advance(char16_t c) const = 0;
    // Appends the outline of the glyph with its origin (on the base line) at
    // (x, y): PT_MOVETO, PT_LINETO, PT_BEZIERTO (three points each) and a
    // PT_CLOSEFIGURE bit on a figure's last point.
    virtual void Outline(char16_t c, int32_t x, int32_t y, std::vector<POINT>& points,
                         std::vector<uint8_t>& types) const = 0;
};
using FontSourceFactory = std::function<std::unique_ptr<FontSource>()>;
// Null restores the FreeType source.
void SetFontSourceFactory(FontSourceFactory factory);

HFONT CreateFontW(int32_t height, int32_t weight, const std::u16string& face);
// The previously selected font (null for the context's initial one); null
// for an unknown context.
HFONT SelectObject(HDC dc, HFONT font);
bool DeleteObject(HFONT font);
bool GetTextMetricsW(HDC dc, TEXTMETRICW& metrics);
int32_t DrawTextW(HDC dc, const char16_t* text, int32_t length, RECT* rect, uint32_t format);
int32_t SetMapMode(HDC dc, int32_t mode);
bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y);
uint32_t SetTextAlign(HDC dc, uint32_t align);
int32_t SetBkMode(HDC dc, int32_t mode);
bool BeginPath(HDC dc);
bool EndPath(HDC dc);
// With count 0 answers the number of points; otherwise copies up to count
// points and types and answers how many, -1 when the room is too small.
int32_t GetPath(HDC dc, POINT* points, uint8_t* types, int32_t count);

struct DOCINFOW {
    std::u16string docName;
    std::u16string output;  // a Linux path; empty: no output file
    std::u16string dataType;
};
struct PrintedText {
    int32_t x = 0, y = 0;  // the start of the line on its base line
    std::u16string text;
    int32_t height = 0, weight = 0;
};
struct PrintedPage {
    std::vector<uint8_t> passThrough;
    std::vector<PrintedText> texts;
};
struct PrintedDocument {
    std::u16string name, dataType;
    std::vector<PrintedPage> pages;
};
using DocumentRenderer = std::function<std::vector<uint8_t>(const PrintedDocument&)>;
bool SetDocumentRenderer(HDC dc, DocumentRenderer renderer);
using DeviceContextHook = std::function<void(HDC)>;
void SetDeviceContextHook(DeviceContextHook hook);

// A positive job number, or <= 0 when refused (unknown context, a document
// already open).
int32_t StartDocW(HDC dc, const DOCINFOW& info);
int32_t StartPage(HDC dc);
int32_t EndPage(HDC dc);
// Renders and writes the document; <= 0 when the output cannot be written.
int32_t EndDoc(HDC dc);

namespace gdidetail {
// Called by the device-context table.
void ContextCreated(HDC dc);
void ContextDeleted(HDC dc);
// The PASSTHROUGH escape (a 16-bit count, then the bytes): the count taken,
// or -1 outside a page or for a short input.
int32_t PassThrough(HDC dc, const uint8_t* in, size_t inSize);
}  // namespace gdidetail

}  // namespace plat
