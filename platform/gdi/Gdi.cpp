/*
 * Emulates the text, path and document side of GDI on top of fontconfig and FreeType. A font
 * handle names a specification; drawing resolves it to an opened FontSource, breaks the text into
 * lines and sends them either into the open path as outlines or onto the open page as positioned
 * text. Pages gather between StartDocW and EndDoc, which passes the finished document to the
 * context's renderer and writes the resulting bytes to the output file. State for contexts, fonts
 * and opened sources sits in one structure behind one lock, while the creation hook and the
 * renderer are called with that lock released.
 */
#include "platform/gdi/Gdi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/os/Files.h"
#include "platform/win/Text.h"

namespace plat {

// Asks fontconfig for the closest installed font, so the file may belong to another family when
// the requested one is missing. Empty means no configuration or no match.
std::string MatchFontFile(const std::string& family, bool bold, bool italic) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return std::string();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch: the first applies the configured aliases,
    // the second fills in the properties the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* name = nullptr;
    // The returned name points into the match, so it is copied into the string before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
        file = reinterpret_cast<const char*>(name);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

namespace {

// ------------------------------------------------------------ FreeType fonts


struct OutlineSink {
    // Points and types grow in step, one type per point. They belong to the caller and may already
    // hold earlier glyphs.
    std::vector<POINT>* points;
    std::vector<uint8_t>* types;
    int32_t x, y;
    size_t figureStart;
    FT_Vector last;
    // FreeType gives 1/64 pixel units with y upwards, while the path has whole pixels with y
    // downwards. With the baseline at 100, a v.y of 640 is 10 pixels up and maps to 90.
    POINT Map(const FT_Vector& v) const {
        return POINT{x + static_cast<int32_t>(std::lround(v.x / 64.0)),
                     y - static_cast<int32_t>(std::lround(v.y / 64.0))};
    }
    // Marks the last point of the current contour as closing it. The size check skips a glyph that
    // has added nothing, so the last point of the glyph before it is not marked.
    void CloseFigure() {
        if (types->size() > figureStart)
            types->back() |= PT_CLOSEFIGURE;
    }
};

// FreeType does not report the end of a contour, so the start of the next one closes the previous;
// Outline closes the last one after decomposition.
int MoveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->CloseFigure();
    s->figureStart = s->types->size();
    s->points->push_back(s->Map(*to));
    s->types->push_back(PT_MOVETO);
    // Kept in unrounded FreeType units because ConicTo needs the exact start point of its curve.
    s->last = *to;
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->points->push_back(s->Map(*to));
    s->types->push_back(PT_LINETO);
    s->last = *to;
    return 0;
}

// Adds three PT_BEZIERTO points per curve, in the order control, control, end, which readers of
// the path rely on to group them.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    for (const FT_Vector* v : {c1, c2, to}) {
        s->points->push_back(s->Map(*v));
        s->types->push_back(PT_BEZIERTO);
    }
    s->last = *to;
    return 0;
}

// The path knows only cubic curves, so the quadratic one is raised a degree: each new control
// point lies two thirds of the way from an end point to the old control. For x values 0, 96 and
// 192 the new controls are 64 and 128.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    const FT_Vector p0 = s->last;
    const FT_Vector c1{p0.x + (2 * (control->x - p0.x)) / 3, p0.y + (2 * (control->y - p0.y)) / 3};
    const FT_Vector c2{to->x + (2 * (control->x - to->x)) / 3, to->y + (2 * (control->y - to->y)) / 3};
    return CubicTo(&c1, &c2, to, user);
}

class FreeTypeSource : public FontSource {
public:
    ~FreeTypeSource() override {
        // The face goes first, since FT_Done_FreeType also destroys the faces of its library and
        // would leave m_face dangling.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // emHeight is the em in pixels, not the cell height; Source converts cell heights first.
    // Weights from 600 up ask fontconfig for a bold file, lower ones for a regular one. After a
    // failure the destructor frees whatever was obtained.
    bool Open(const std::u16string& face, int32_t emHeight, int32_t weight) override {
        const std::string file = MatchFontFile(Utf16ToUtf8(face), weight >= 600, false);
        if (file.empty() || FT_Init_FreeType(&m_library) != 0)
            return false;
        // Bitmap-only fonts are refused as well, because Outline needs contours and the size must
        // be free to choose.
        if (FT_New_Face(m_library, file.c_str(), 0, &m_face) != 0 || !FT_IS_SCALABLE(m_face)) {
            if (m_face)
                FT_Done_Face(m_face);
            m_face = nullptr;
            return false;
        }
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(std::max(1, emHeight))) != 0)
            return false;
        // Font units times this 16.16 scale give 1/64 pixels, hence the division by 64. The
        // descender is negative below the baseline and is negated to a positive depth.
        const FT_Fixed scale = m_face->size->metrics.y_scale;
        const double ascent = FT_MulFix(m_face->ascender, scale) / 64.0;
        const double descent = -FT_MulFix(m_face->descender, scale) / 64.0;
        const double line = FT_MulFix(m_face->height, scale) / 64.0;
        // Rounding both up keeps the cell from cutting glyphs. At an em of 16, an ascent of 14.5
        // and a descent of 3.4 become 15 and 4, so the height is 19 and the internal leading 3.
        m_metrics.tmAscent = static_cast<int32_t>(std::ceil(ascent));
        m_metrics.tmDescent = static_cast<int32_t>(std::ceil(descent));
        m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
        m_metrics.tmInternalLeading = std::max(0, m_metrics.tmHeight - emHeight);
        m_metrics.tmExternalLeading = std::max(0, static_cast<int32_t>(std::lround(line)) - m_metrics.tmHeight);
        // Needs the pixel size set above, as the advance is measured at the current size.
        m_metrics.tmAveCharWidth = Advance(u'x');
        m_metrics.tmWeight = weight;
        return true;
    }
    TEXTMETRICW Metrics() const override { return m_metrics; }
    int32_t Advance(char16_t c) const override {
        if (!m_face || FT_Load_Char(m_face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            return 0;
        // Each advance is rounded to whole pixels on its own, so the width measured by Width
        // equals the pen movement in DrawTextW.
        return static_cast<int32_t>(std::lround(m_face->glyph->advance.x / 64.0));
    }
    // Appends the glyph with its origin at x on baseline y. A missing glyph outline adds nothing,
    // and the caller still moves the pen by Advance.
    void Outline(char16_t c, int32_t x, int32_t y, std::vector<POINT>& points,
                 std::vector<uint8_t>& types) const override {
        if (!m_face || FT_Load_Char(m_face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
            m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return;
        FT_Outline_Funcs funcs{};
        funcs.move_to = MoveTo;
        funcs.line_to = LineTo;
        funcs.conic_to = ConicTo;
        funcs.cubic_to = CubicTo;
        OutlineSink sink{&points, &types, x, y, types.size(), FT_Vector{0, 0}};
        if (FT_Outline_Decompose(&m_face->glyph->outline, &funcs, &sink) == 0)
            sink.CloseFigure();
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    TEXTMETRICW m_metrics;
};

// -------------------------------------------------------------------- state

struct FontSpec {
    // A negative height is the em height, a positive one the cell height. The three fields
    // together are the key of the opened-font cache, so a new field that affects the font must
    // join the comparison.
    int32_t height = -16, weight = FW_NORMAL;
    std::u16string face = u"Arial";
    bool operator<(const FontSpec& o) const {
        return std::tie(height, weight, face) < std::tie(o.height, o.weight, o.face);
    }
};

struct DcState {
    HFONT font = nullptr;
    int32_t mapMode = MM_TEXT;
    uint32_t align = 0;
    int32_t bkMode = OPAQUE;
    int32_t originX = 0, originY = 0;
    // inPath means text is being collected; pathDone means a finished path can be read. BeginPath
    // and EndPath never leave both set.
    bool inPath = false, pathDone = false;
    std::vector<POINT> path;
    std::vector<uint8_t> types;
    // pageOpen implies docOpen and at least one page in doc, which is what allows DrawTextW and
    // PassThrough to use pages.back() unchecked.
    bool docOpen = false, pageOpen = false;
    DOCINFOW info;
    PrintedDocument doc;
    std::shared_ptr<DocumentRenderer> renderer;
};

struct Gdi {
    // Recursive because font factories and sources are called with it held and may call back into
    // these functions on the same thread.
    std::recursive_mutex lock;
    std::map<uintptr_t, DcState> contexts;
    std::map<uintptr_t, FontSpec> fonts;
    uintptr_t nextFont = 0xF000;
    int32_t nextJob = 1;
    // Keyed by specification rather than handle, so equal fonts share one source and deleting a
    // handle does not close it. A null entry records a font that could not be opened.
    std::map<FontSpec, std::unique_ptr<FontSource>> opened;
    FontSourceFactory factory;
    std::shared_ptr<DeviceContextHook> hook;
};

Gdi& State() {
    static Gdi* gdi = new Gdi;  // lives to the end of the process
    return *gdi;
}

DcState* Find(Gdi& g, HDC dc) {
    auto it = g.contexts.find(reinterpret_cast<uintptr_t>(dc));
    return it == g.contexts.end() ? nullptr : &it->second;
}

// A context with no font selected, or whose font has been deleted, falls back to the default
// specification: Arial with an em of 16.
FontSpec SpecOf(Gdi& g, const DcState& s) {
    auto it = g.fonts.find(reinterpret_cast<uintptr_t>(s.font));
    return it == g.fonts.end() ? FontSpec() : it->second;
}

// The opened font of the spec; null when none can be had.
FontSource* Source(Gdi& g, const FontSpec& spec) {
    // A cached null is returned too, so a font that failed is not tried again until the cache is
    // emptied. The pointer is good only while the lock is held and no further Source call is made,
    // since that call may clear the cache.
    auto it = g.opened.find(spec);
    if (it != g.opened.end())
        return it->second.get();
    std::unique_ptr<FontSource> source = g.factory ? g.factory() : std::make_unique<FreeTypeSource>();
    int32_t em = spec.height < 0 ? -spec.height : spec.height;
    if (!source || !source->Open(spec.face, em, spec.weight))
        source.reset();
    else if (spec.height > 0) {
        // A cell height: the em is the cell less the internal leading.
        const TEXTMETRICW m = source->Metrics();
        // Scales the em by the ratio of wanted to measured cell. For a cell of 20, opening at em
        // 20 may measure 23, so the em becomes 20 * 20 / 23 = 17.
        if (m.tmHeight > 0)
            em = std::max(1, em * em / m.tmHeight);
        // The size is fixed when a source is opened, so a second source is made for the corrected
        // em.
        source = g.factory ? g.factory() : std::make_unique<FreeTypeSource>();
        if (!source->Open(spec.face, em, spec.weight))
            source.reset();
    }
    // Bounds the number of open fonts. Clearing comes before the insertion so that the source
    // about to be returned survives.
    if (g.opened.size() > 32)
        g.opened.clear();
    return (g.opened[spec] = std::move(source)).get();
}

int32_t Width(const FontSource& f, std::u16string_view text) {
    int32_t w = 0;
    for (char16_t c : text)
        w += f.Advance(c);
    return w;
}

// The lines of the text as DrawTextW breaks them.
std::vector<std::u16string> BreakLines(const FontSource& f, std::u16string_view text, int32_t width, bool wrap) {
    std::vector<std::u16string> lines;
    size_t from = 0;
    // The comparison includes the end of the text, so a trailing newline yields a last empty line:
    // "a" plus newline gives two lines.
    while (from <= text.size()) {
        size_t to = text.find(u'\n', from);
        if (to == std::u16string_view::npos)
            to = text.size();
        std::u16string paragraph(text.substr(from, to - from));
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.pop_back();
        if (!wrap) {
            lines.push_back(paragraph);
        } else {
            std::u16string line;
            size_t at = 0;
            bool any = false;
            while (at < paragraph.size()) {
                size_t wordEnd = paragraph.find(u' ', at);
                if (wordEnd == std::u16string::npos)
                    wordEnd = paragraph.size();
                // The word with the blanks before the next one.
                size_t next = wordEnd;
                while (next < paragraph.size() && paragraph[next] == u' ')
                    ++next;
                const std::u16string word = paragraph.substr(at, wordEnd - at);
                // Line already holds the blanks after its last word, so the sum is the true width.
                // At 10 pixels a character and a width of 50, "ab cd ef" gives "ab cd" (30 + 20
                // fits) and then "ef". A word wider than the rectangle is not split; it gets a
                // line to itself.
                if (!line.empty() && Width(f, line) + Width(f, word) > width) {
                    while (!line.empty() && line.back() == u' ')
                        line.pop_back();
                    lines.push_back(line);
                    line.clear();
                }
                line += paragraph.substr(at, next - at);
                any = true;
                at = next;
            }
            while (!line.empty() && line.back() == u' ')
                line.pop_back();
            // An empty paragraph has seen no word and still adds an empty line, which keeps blank
            // lines in the height.
            if (!line.empty() || !any)
                lines.push_back(line);
        }
        from = to + 1;
        if (to == text.size())
            break;
    }
    return lines;
}

}  // namespace

void SetFontSourceFactory(FontSourceFactory factory) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    g.factory = std::move(factory);
    // Cached sources came from the previous factory and would otherwise go on being used. An empty
    // factory brings FreeTypeSource back.
    g.opened.clear();
}

// Only records the specification; the font file is looked for on first use, so a face that cannot
// be found still gets a handle. Height 0 becomes an em of 16, and a weight of 0 or less becomes
// FW_NORMAL.
HFONT CreateFontW(int32_t height, int32_t weight, const std::u16string& face) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    const uintptr_t handle = g.nextFont;
    g.nextFont += 0x10;
    g.fonts[handle] = FontSpec{height == 0 ? -16 : height, weight <= 0 ? FW_NORMAL : weight,
                               face.empty() ? u"Arial" : face};
    return reinterpret_cast<HFONT>(handle);
}

// Null comes back both for an unknown context and for the first selection, when no font was
// selected before.
HFONT SelectObject(HDC dc, HFONT font) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return nullptr;
    HFONT old = s->font;
    s->font = font;
    return old;
}

bool DeleteObject(HFONT font) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    return g.fonts.erase(reinterpret_cast<uintptr_t>(font)) == 1;
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW& metrics) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    FontSource* f = s ? Source(g, SpecOf(g, *s)) : nullptr;
    if (!f)
        return false;
    metrics = f->Metrics();
    return true;
}

// A negative length means the text ends at its terminating null. The result is the height of all
// lines, even when clipping leaves some undrawn or neither a path nor a page is open to receive
// them.
int32_t DrawTextW(HDC dc, const char16_t* text, int32_t length, RECT* rect, uint32_t format) {
    if (!text || !rect)
        return 0;
    const std::u16string_view run =
        length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return 0;
    const FontSpec spec = SpecOf(g, *s);
    FontSource* f = Source(g, spec);
    if (!f || run.empty())
        return 0;
    const TEXTMETRICW m = f->Metrics();
    const std::vector<std::u16string> lines =
        BreakLines(*f, run, rect->right - rect->left, (format & DT_WORDBREAK) != 0);
    const int32_t height = static_cast<int32_t>(lines.size()) * m.tmHeight;
    if (format & DT_CALCRECT) {
        int32_t widest = 0;
        for (const std::u16string& line : lines)
            widest = std::max(widest, Width(*f, line));
        // With word breaking the width was given by the caller and stays; otherwise the right edge
        // moves to fit the widest line.
        rect->bottom = rect->top + height;
        if (!(format & DT_WORDBREAK))
            rect->right = rect->left + widest;
        return height;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t top = rect->top + static_cast<int32_t>(i) * m.tmHeight;
        // Clipping drops whole lines by their top edge. With a line height of 19 and a rectangle
        // from 0 to 30, the line at 19 is drawn in full and the one at 38 is not.
        if (!(format & DT_NOCLIP) && top >= rect->bottom)
            break;
        // Subtracting the window origin turns logical into device coordinates: a left edge of 100
        // with an origin of 100 lands at 0.
        const int32_t x = rect->left - s->originX, baseline = top + m.tmAscent - s->originY;
        // An open path takes precedence over an open page, so text drawn between BeginPath and
        // EndPath does not appear on the page.
        if (s->inPath) {
            int32_t pen = x;
            for (char16_t c : lines[i]) {
                f->Outline(c, pen, baseline, s->path, s->types);
                pen += f->Advance(c);
            }
        } else if (s->pageOpen && !lines[i].empty()) {
            s->doc.pages.back().texts.push_back(PrintedText{x, baseline, lines[i], spec.height, spec.weight});
        }
    }
    return height;
}

// MM_TEXT is the only mode accepted; others return 0 and change nothing.
int32_t SetMapMode(HDC dc, int32_t mode) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || mode != MM_TEXT)
        return 0;
    const int32_t old = s->mapMode;
    s->mapMode = mode;
    return old;
}

bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return false;
    s->originX = x;
    s->originY = y;
    return true;
}

uint32_t SetTextAlign(HDC dc, uint32_t align) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return 0xFFFFFFFFu;
    const uint32_t old = s->align;
    s->align = align;
    return old;
}

int32_t SetBkMode(HDC dc, int32_t mode) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return 0;
    const int32_t old = s->bkMode;
    s->bkMode = mode;
    return old;
}

// Discards an earlier path, finished or not.
bool BeginPath(HDC dc) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return false;
    s->inPath = true;
    s->pathDone = false;
    s->path.clear();
    s->types.clear();
    return true;
}

bool EndPath(HDC dc) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || !s->inPath)
        return false;
    s->inPath = false;
    s->pathDone = true;
    return true;
}

// Meant to be called twice: a count of 0 returns the number of points, then a call with enough
// room copies them. The path stays available until the next BeginPath. Without a finished path the
// answer is -1, while a finished but empty one gives 0.
int32_t GetPath(HDC dc, POINT* points, uint8_t* types, int32_t count) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || !s->pathDone)
        return -1;
    const int32_t n = static_cast<int32_t>(s->path.size());
    if (count == 0)
        return n;
    if (count < n || !points || !types)
        return -1;
    std::copy(s->path.begin(), s->path.end(), points);
    std::copy(s->types.begin(), s->types.end(), types);
    return n;
}

bool SetDocumentRenderer(HDC dc, DocumentRenderer renderer) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s)
        return false;
    s->renderer = renderer ? std::make_shared<DocumentRenderer>(std::move(renderer)) : nullptr;
    return true;
}

void SetDeviceContextHook(DeviceContextHook hook) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    g.hook = hook ? std::make_shared<DeviceContextHook>(std::move(hook)) : nullptr;
}

// Job numbers start at 1 and are shared by all contexts. A second start before EndDoc is refused
// and leaves the open document untouched.
int32_t StartDocW(HDC dc, const DOCINFOW& info) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || s->docOpen)
        return -1;
    s->docOpen = true;
    s->pageOpen = false;
    s->info = info;
    s->doc = PrintedDocument{info.docName, info.dataType, {}};
    return g.nextJob++;
}

int32_t StartPage(HDC dc) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || !s->docOpen || s->pageOpen)
        return -1;
    s->pageOpen = true;
    s->doc.pages.emplace_back();
    return 1;
}

int32_t EndPage(HDC dc) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || !s->pageOpen)
        return -1;
    s->pageOpen = false;
    return 1;
}

// Also ends a page left open. The document is moved out and the state reset under the lock, so by
// the time the renderer runs the context is ready for a new document. Without a renderer it
// succeeds and writes nothing; with an empty output name the renderer runs but its bytes are
// dropped.
int32_t EndDoc(HDC dc) {
    std::shared_ptr<DocumentRenderer> renderer;
    PrintedDocument doc;
    std::u16string output;
    {
        Gdi& g = State();
        std::lock_guard<std::recursive_mutex> guard(g.lock);
        DcState* s = Find(g, dc);
        if (!s || !s->docOpen)
            return -1;
        s->docOpen = s->pageOpen = false;
        renderer = s->renderer;
        doc = std::move(s->doc);
        output = s->info.output;
        s->doc = PrintedDocument();
    }
    if (!renderer)
        return 1;
    // The renderer runs outside the lock: it may use device contexts.
    const std::vector<uint8_t> bytes = (*renderer)(doc);
    if (output.empty())
        return 1;
    // An existing file is overwritten, a symbolic link as the last path component is refused, and
    // a new file is accessible to its owner only.
    const int fd = ::open(Utf16ToUtf8(output).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const size_t done = WriteToDescriptor(fd, bytes.data(), bytes.size());
    // The close result counts as well, because some file systems report a failed write only then.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    return ok ? 1 : -1;
}

namespace gdidetail {

void ContextCreated(HDC dc) {
    std::shared_ptr<DeviceContextHook> hook;
    {
        Gdi& g = State();
        std::lock_guard<std::recursive_mutex> guard(g.lock);
        // The state exists before the hook runs, so the hook can already set a renderer on the
        // context.
        g.contexts[reinterpret_cast<uintptr_t>(dc)] = DcState();
        hook = g.hook;
    }
    if (hook)
        (*hook)(dc);
}

// An unfinished document goes with the state and is not rendered.
void ContextDeleted(HDC dc) {
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    g.contexts.erase(reinterpret_cast<uintptr_t>(dc));
}

// The input starts with a 16-bit little-endian count, followed by that many bytes: 0x10, 0x02
// announces 528. Bytes beyond the count are ignored, and the count is the result.
int32_t PassThrough(HDC dc, const uint8_t* in, size_t inSize) {
    if (!in || inSize < 2)
        return -1;
    const size_t count = size_t(in[0]) | size_t(in[1]) << 8;
    // The earlier check for two bytes keeps this subtraction from wrapping around.
    if (count > inSize - 2)
        return -1;
    Gdi& g = State();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    DcState* s = Find(g, dc);
    if (!s || !s->pageOpen)
        return -1;
    std::vector<uint8_t>& bytes = s->doc.pages.back().passThrough;
    bytes.insert(bytes.end(), in + 2, in + 2 + count);
    return static_cast<int32_t>(count);
}

}  // namespace gdidetail

}  // namespace plat
