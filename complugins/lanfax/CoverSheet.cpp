// The cover sheet of a LAN fax: its page (a PostScript program for
// PostScript printers, text drawn on the device context for the others),
// its watermark, the internal print job that makes it and the cut-out of
// the printed page.

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/PclHalftone.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/lanfax/CoverSheetPage.h"
#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "netio/fax/FaxRecipient.h"
#include "platform/com/Com.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "renderingutilities/WatermarkPdl.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/MulDiv.h"
#include "toolbox/env/ExtEscape.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// `kJobType` is the feature looked up in the devmode's attribute bytes. `kCoverSheetOn` is
// compared with the first dword of the settings block, the recipient options below with the second
// and the sender option with the third.
constexpr int32_t kJobType = 36, kCoverSheetOn = 8211;
constexpr int32_t kRecipientHide = 8361, kRecipientCustom = 8362, kSenderHide = 8371;
constexpr int32_t kTypeNone = 7200, kTypeBitmap = 7201, kTypeText = 7202;
constexpr uint64_t kPdlPclXl = 0x40;
// String resource numbers of the headings and field labels that LayoutCoverSheet draws.
constexpr uint32_t kSenderLabel = 3470, kRecipientLabel = 619, kNoteLabel = 3476, kVoiceLabel = 2632,
                   kFaxLabel = 1366;
constexpr int16_t kColorColor = 2;
constexpr uint32_t kPrinterAccessUse = 0x00000008, kReadControl = 0x00020000;

void ShowException(const std::exception* e, const char16_t* function, int line) {
    // `e` may be null: the catch-all handlers have no exception object to pass on.
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"lanfaxverticalfeature"), line,
                                            CKString(function), nullptr, nullptr, CKString(), CKString());
}

// Tenths of a millimetre as device dots at `resolution` dots per inch.
int32_t Dots(int32_t tenthsOfMm, int32_t resolution) {
    // An inch is 254 tenths of a millimetre. A length of 2970 at 600 dpi is 7015.75 dots and
    // becomes 7016. The added constant rounds sizes of 0 and up to the nearest dot before the cast
    // cuts off the fraction.
    return static_cast<int32_t>(tenthsOfMm / 254.0 * resolution + 0.499999);
}

// The devmode's print quality as dots per inch (300 for a device-dependent
// or missing one).
int32_t Resolution(const plat::DevModeView& devmode) {
    // Device-dependent qualities are negative, such as -4 for high, and can't be used as a divisor
    // or a scale.
    const int16_t r = devmode.Short(plat::DevModeLayout::kPrintQuality);
    return r > 0 ? r : 300;
}

uint32_t Dword(const uint8_t* p) {
    // Reads the low byte first and byte by byte, so the blocks need no alignment: 13 20 00 00 in
    // hex is 8211. The caller must make sure that 4 bytes are there.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// ============================================================ job check

bool LanFaxVerticalFeature::IsLanFaxJob(HDC deviceContext, uint8_t* devmode, size_t length, bool& faxDataReady) {
    // Cleared before any return, so the caller never sees a value from an earlier job.
    faxDataReady = false;
    if (!deviceContext || !devmode || length == 0)
        return false;
    KDevmode reader(devmode, length, true);
    if (reader.IsAttributeBytesListEmpty())
        return false;
    uint32_t internal = 0;
    // The cover sheet's own print job runs on a copy of the fax job's devmode, so its job type
    // still says fax. CreateCoverSheet marks that job's device context with a nonzero value, and
    // without this test the inner job would be taken for another fax.
    if (VirtualizedPDevJobDataMgr(deviceContext, m_hPrinter, 0u).GetDwordValue(vertical::item::kInternalJob, internal) &&
        internal != 0)
        return false;
    bool found = false;
    const int32_t jobType = reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kJobType), &found);
    // The option's value counts only if the feature was found; otherwise the member is set to
    // unspecified and not left at an earlier job's type.
    m_iJobType = found ? jobType : kUnspecified;
    if (m_iJobType != kFax)
        return false;
    // The job is a LAN fax even if its settings can't be loaded, so the caller has to look at
    // `faxDataReady` apart from the return value.
    faxDataReady = LoadFaxJobSettings(devmode, length);
    return true;
}

// ============================================================== watermark

uint8_t* LanFaxVerticalFeature::CreateWatermark(HDC deviceContext, uint8_t* devmode, size_t length) {
    // Null means either that no watermark is wanted or that making it failed. No exception leaves
    // this method, so in both cases the cover sheet is printed without one.
    try {
        coversheet::CoverSheetData cs;
        if (!deviceContext || !devmode || length == 0 || !coversheet::ReadBlock(m_oCoverSheetBlock, cs) ||
            cs.watermarkNumber <= 0)
            return nullptr;
        const uint64_t pdl = m_oFacts.pdlFlags;
        if (!(pdl & (kPdlPostScript | kPdlPcl5 | kPdlPclXl)))
            return nullptr;
        const uint32_t flags = CoverSheetWatermarkFlags(cs.drawMode);
        WorkflowObject workflow(m_hPrinter);
        // The product data of a loaded workflow comes first; the feature's own pointer is the
        // fallback and may be null, which is why the halftone step tests `product`.
        ProductData* product = workflow.IsLoaded() ? workflow.GetProductDataObj() : m_pProduct;
        ByteBuffer halftone, trc;
        SIZE size{0, 0};
        // Only PCL 5 gets a halftone here. In the other cases both buffers stay empty and the size
        // 0 by 0, and the generator is called with those.
        if ((pdl & kPdlPcl5) && workflow.IsLoaded() && product) {
            KDevmode copy(devmode, length, false);
            HalftoneJob job = PclHalftone::DescribeJob(m_hPrinter, *product, &copy, kUnspecified, kUnspecified);
            job.monochrome = true;
            PclHalftone::RenderBitmapWithHalftone(job, halftone, size, trc, true);
        }
        // The caller owns the returned list and must release it with Gen5kGenerateWmPDLCleanup.
        return Gen5kGenerateWmPDL(deviceContext, devmode, length, m_sPrinterName, GetFaxWatermarkIniPath(),
                                  cs.watermarkNumber, 100, flags, static_cast<uint32_t>(pdl), size, halftone, trc,
                                  product, true);
    } catch (const std::exception& e) {
        ShowException(&e, u"LanFaxVerticalFeature::CreateWatermark", 5786);
    } catch (...) {
        ShowException(nullptr, u"LanFaxVerticalFeature::CreateWatermark", 5786);
    }
    return nullptr;
}

// ================================================================== layout

void LanFaxVerticalFeature::LayoutCoverSheet(HDC dc, int32_t resolution, int32_t width, int32_t height,
                                             bool postScript) {
    coversheet::CoverSheetData cs;
    coversheet::ReadBlock(m_oCoverSheetBlock, cs);
    // These reads need at least 12 bytes. Both callers compare the block's size with the expected
    // one before they come here.
    const int32_t recipientInfo = static_cast<int32_t>(Dword(m_oSettingsBlock.data() + 4));
    const int32_t senderInfo = static_cast<int32_t>(Dword(m_oSettingsBlock.data() + 8));
    // Margins as parts of an inch: a quarter on the left, half at the top, three quarters on the
    // right and at the bottom. At 600 dpi on a page of 4961 by 7016 dots, text runs from 150 to
    // 4511 across and from 300 to 6566 down.
    const int32_t left = resolution / 4, right = width - resolution * 3 / 4, top = resolution / 2,
                  lowest = height - resolution * 3 / 4;
    const std::u16string face = postScript ? u"Helvetica" : u"Arial";
    // A negative height asks for the character height without the internal leading, which is how
    // point sizes are meant: 10 points at 600 dpi give -83.
    const int32_t fontHeight = -MulDiv(10, resolution, 72);
    HFONT regular = plat::CreateFontW(fontHeight, plat::FW_NORMAL, face);
    HFONT bold = plat::CreateFontW(fontHeight, plat::FW_BOLD, face);
    HFONT old = plat::SelectObject(dc, bold);
    plat::TEXTMETRICW m;
    // B and L are the line heights of the bold and the regular font. Either is 0 if the metrics
    // can't be had, so the note section tests L before dividing by it.
    const int32_t B = plat::GetTextMetricsW(dc, m) ? m.tmHeight + m.tmExternalLeading : 0;
    plat::SelectObject(dc, regular);
    const int32_t L = plat::GetTextMetricsW(dc, m) ? m.tmHeight + m.tmExternalLeading : 0;

    // The rectangle is passed by value, so whatever the drawing call does to it doesn't reach the
    // layout, which keeps its position in `y` alone.
    auto draw = [&](HFONT font, const CKString& text, plat::RECT rect, uint32_t format) {
        plat::SelectObject(dc, font);
        if (postScript)
            DrawTextAsPostScriptPath(dc, text.View().data(), static_cast<int32_t>(text.GetLength()), rect, format);
        else
            plat::DrawTextW(dc, text.View().data(), static_cast<int32_t>(text.GetLength()), &rect, format);
    };
    // Draws nothing: with DT_CALCRECT the bottom edge is moved to fit the wrapped text. The result
    // can reach past `to`, so the caller has to cap it.
    auto measure = [&](HFONT font, const CKString& text, int32_t from, int32_t to) {
        plat::SelectObject(dc, font);
        plat::RECT r{left, from, right, to};
        plat::DrawTextW(dc, text.View().data(), static_cast<int32_t>(text.GetLength()), &r,
                        plat::DT_WORDBREAK | plat::DT_CALCRECT);
        return r.bottom - r.top;
    };

    // The top of the next piece of text. Each section moves it on by what it used, so a hidden
    // section leaves no gap and the next one takes its place.
    int32_t y = top;
    if (senderInfo != kSenderHide) {
        draw(bold, TextResourceLoader::LoadStringW(kSenderLabel), plat::RECT{left, y, right, y + B}, plat::DT_WORDBREAK);
        y += B;
        // An empty value gives an empty line without its label, and the loop below skips empty
        // lines.
        auto labelled = [](uint32_t label, const CKString& value) {
            return value.IsEmpty() ? CKString() : TextResourceLoader::LoadStringW(label) + u": " + value;
        };
        for (const CKString& line : {cs.name, cs.organisation, cs.email, labelled(kVoiceLabel, cs.voiceNumber),
                                     labelled(kFaxLabel, cs.faxNumber)}) {
            if (line.IsEmpty())
                continue;
            draw(regular, line, plat::RECT{left, y, right, y + L}, plat::DT_WORDBREAK);
            y += L;
        }
        y += L;
    }
    if (recipientInfo != kRecipientHide) {
        CKString text;
        if (recipientInfo == kRecipientCustom) {
            text = cs.text;
        } else if (m_oRecipients.size() >= 4) {
            // The block is a 4-byte count followed by fixed-size records. The count is capped by
            // the records that fit: a count of 5 in a block with room for 2 reads 2, so nothing
            // past the end is touched.
            const size_t count = std::min<size_t>(Dword(m_oRecipients.data()),
                                                  (m_oRecipients.size() - 4) / FAX_RECIPIENT::kRecordSize);
            for (size_t i = 0; i < count; ++i) {
                // Starts from an empty recipient in each round, so no field of the one before can
                // carry over.
                FAX_RECIPIENT r = MakeEmptyFaxRecipient();
                ReadFaxRecipient(m_oRecipients.data() + 4 + i * FAX_RECIPIENT::kRecordSize, FAX_RECIPIENT::kRecordSize,
                                 r);
                // For PostScript the names run on in one wrapped text, "A; B". Otherwise each has
                // its own line and the last one ends in a semicolon too, "A;" and "B;".
                if (i > 0)
                    text += postScript ? u"; " : u";\r\n";
                text += FaxRecipientFieldText(r.name, FAX_RECIPIENT::kNameLength);
            }
            if (!postScript && count > 0)
                text += u";";
        }
        draw(bold, TextResourceLoader::LoadStringW(kRecipientLabel), plat::RECT{left, y, right, y + B},
             plat::DT_WORDBREAK);
        y += B;
        // Capped at the space above the bottom margin. If `y` is already past it, the inner
        // maximum gives 0 and no text is drawn.
        const int32_t h = text.IsEmpty() ? 0 : std::min(measure(regular, text, y, lowest), std::max(0, lowest - y));
        if (h > 0)
            draw(regular, text, plat::RECT{left, y, right, y + h}, plat::DT_WORDBREAK);
        y += h;
    }
    if (!m_sNote.IsEmpty() && L > 0) {
        y += L;
        draw(bold, TextResourceLoader::LoadStringW(kNoteLabel), plat::RECT{left, y, right, y + B}, plat::DT_WORDBREAK);
        y += B;
        // Whole lines down to the lowest line, less half a line.
        const int32_t h = (std::max(0, lowest - y) / L) * L - L / 2;
        // With a line height of 100 and 950 dots left, 9 whole lines give 900, less 50 is 850.
        // With less than one line left the result is negative, so the heading stands alone without
        // the note's text.
        if (h > 0)
            draw(regular, m_sNote, plat::RECT{left, y, right, y + h},
                 plat::DT_WORDBREAK | (postScript ? plat::DT_NOCLIP : 0));
    }
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    plat::SelectObject(dc, old);
    plat::DeleteObject(regular);
    plat::DeleteObject(bold);
}

// ============================================================ PostScript

void LanFaxVerticalFeature::WritePostScript(const char* text) {
    // Takes null-terminated text only; data that may hold zero bytes, such as the watermark part,
    // goes to the escape object with its length. Without an escape object the text is dropped.
    if (m_pEscape)
        m_pEscape->SendBlockToBuffer(text, std::strlen(text));
}

namespace {

// One piece of the program, formatted into 512 bytes.
std::string Piece(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Piece(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf answers the length the full text would have had, which can exceed the buffer. The
    // minimum cuts the piece to 511 characters and keeps the copy from reading past the end.
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

// Sends text as filled outlines, so the printer needs no font. The whole text is first laid out
// into one path, which gives the true positions. Each character is then drawn alone into a path of
// its own, only to count its points, and that count marks off its stretch of the whole path. This
// rests on a character having as many points alone as within the text. The answer is the text
// height, also when there are no outlines.
int32_t LanFaxVerticalFeature::DrawTextAsPostScriptPath(HDC dc, const char16_t* text, int32_t length,
                                                        plat::RECT& rect, uint32_t format) {
    if (!text || length <= 0)
        return 0;
    // Measuring only: the rectangle is adjusted and nothing is sent to the printer.
    if (format & plat::DT_CALCRECT)
        return plat::DrawTextW(dc, text, length, &rect, format);
    plat::BeginPath(dc);
    plat::RECT runRect = rect;
    const int32_t height = plat::DrawTextW(dc, text, length, &runRect, format);
    plat::EndPath(dc);
    // With a size of 0 GetPath copies nothing and answers the number of points, which sizes the
    // two arrays.
    const int32_t n = plat::GetPath(dc, nullptr, nullptr, 0);
    if (n <= 0)
        return height;
    std::vector<plat::POINT> points(static_cast<size_t>(n));
    std::vector<uint8_t> types(static_cast<size_t>(n));
    if (plat::GetPath(dc, points.data(), types.data(), n) != n)
        return height;
    WritePostScript("kN\r");
    size_t at = 0;
    bool newPath = false;
    for (int32_t c = 0; c < length && at < points.size(); ++c) {
        // How many points the character has: its own path.
        plat::RECT one = rect;
        // Beginning a path discards the one held by the device context, so the points of the whole
        // text had to be copied out before this loop.
        plat::BeginPath(dc);
        plat::DrawTextW(dc, text + c, 1, &one, plat::DT_NOCLIP);
        plat::EndPath(dc);
        const int32_t k = plat::GetPath(dc, nullptr, nullptr, 0);
        // A character without an outline, such as a space, owns no points, so `at` stays where it
        // is.
        if (k <= 0)
            continue;
        const size_t end = std::min(points.size(), at + static_cast<size_t>(k));
        int items = 0;
        bool open = false;
        std::string line;
        for (size_t i = at; i < end; ++i) {
            // The close flag is a bit added to the point's kind and has to be masked off before
            // the kinds can be compared.
            const uint8_t kind = types[i] & static_cast<uint8_t>(~plat::PT_CLOSEFIGURE);
            bool close = (types[i] & plat::PT_CLOSEFIGURE) != 0;
            if (kind == plat::PT_MOVETO) {
                // After a filled character the new path is put off until the next one's first
                // move. The first character needs none, because a path was started before the
                // loop.
                if (newPath)
                    line += " kN";
                newPath = false;
                line += Piece(" %d %d kM", points[i].x, points[i].y);
                open = true;
            } else if (kind == plat::PT_LINETO) {
                line += Piece(" %d %d kL", points[i].x, points[i].y);
            } else if (kind == plat::PT_BEZIERTO && i + 2 < end) {
                // A curve takes three points at once, and the test on `i + 2` keeps all three
                // inside this character's stretch. The close flag sits on the last of them, so it
                // is read again after the index has moved there.
                line += Piece(" %d %d %d %d %d %d -xc", points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                              points[i + 2].x, points[i + 2].y);
                i += 2;
                close = (types[i] & plat::PT_CLOSEFIGURE) != 0;
            } else if (kind != 0) {
                continue;
            }
            ++items;
            if (close) {
                line += " kC\n";
                items = 0;
                // Counts the operators since the last line feed, so that no line of the program
                // holds more than ten.
                open = false;
            } else if (items == 10) {
                line += "\n";
                items = 0;
            }
            if (line.size() > 400) {
                WritePostScript(line.c_str());
                line.clear();
            }
        }
        // A figure still open is closed before the fill. Filling character by character keeps the
        // outlines of neighbours that overlap from affecting each other.
        line += open ? " kC kF\n" : " kF\n";
        WritePostScript(line.c_str());
        newPath = true;
        at = end;
    }
    return height;
}

bool LanFaxVerticalFeature::WritePostScriptCoverSheet(HDC dc, uint8_t* devmode, size_t length, const uint8_t* list) {
    // Having nothing to write counts as success, as it does in DrawCoverSheetText.
    if (!dc || !devmode || length == 0 || m_oSettingsBlock.size() != faxdata::kSettingsBlockSize)
        return true;
    // Kept in a member because WritePostScript sends through it, also from inside the layout.
    // CreateCoverSheet drops it once the job has ended.
    m_pEscape = std::make_unique<CExtEscape>(dc);
    const plat::DevModeView view(devmode, length);
    const int32_t r = Resolution(view);
    coversheet::CoverSheetData cs;
    coversheet::ReadBlock(m_oCoverSheetBlock, cs);
    const int32_t w = Dots(cs.paperWidth, r), h = Dots(cs.paperLength, r);

    WritePostScript("%%Begin LanFax Coversheet\r");
    WritePostScript("gsave\r");
    WritePostScript("/d /def load def\r");
    // The comma must stay the first entry: it is defined as load, and the following definitions
    // use it, as in "/kM /moveto , d".
    static const char* const kOperators[][2] = {{",", "load"},     {"kV", "div"},      {"kM", "moveto"},
                                                {"-x", "rlineto"}, {"kN", "newpath"},  {"kC", "closepath"},
                                                {"kL", "lineto"},  {"-xc", "curveto"}, {"kF", "fill"},
                                                {"kEO", "eofill"}};
    for (const auto& op : kOperators)
        WritePostScript(Piece("/%s /%s %s d\r", op[0], op[1], op[0][0] == ',' ? "load" : ",").c_str());
    // Maps dots counted from the top left to points counted from the bottom left. With 600 dpi and
    // 7016 dots of height the offset is 841, so the dot (600, 600) lands at (72, 769). The other
    // matrix exchanges the axes instead; CreateCoverSheet passes a portrait devmode.
    if (view.Short(plat::DevModeLayout::kOrientation) == 1)
        WritePostScript(Piece("/LFMatrix [72 %d kV 0 0 -72 %d kV 0 %d] d\r", r, r, h * 72 / r).c_str());
    else
        WritePostScript(Piece("/LFMatrix [0 72 %d kV 72 %d kV 0 0 0] d\r", r, r).c_str());
    // With a watermark the graphics state is reset and the matrix set outright. Otherwise the
    // printer decides while running the program: if it knows Pscript_WinNT_Min it does the same,
    // else the current matrix is saved, put back after the reset, and the output clipped to the
    // page.
    if (m_bCoverSheetWatermark)
        WritePostScript("initgraphics LFMatrix concat\r");
    else
        WritePostScript(Piece("/Pscript_WinNT_Min where {pop initgraphics LFMatrix concat}{LFMatrix currentmatrix "
                              "initgraphics setmatrix 0 0 %u %u rectclip}ifelse\r",
                              static_cast<unsigned>(w), static_cast<unsigned>(h))
                            .c_str());
    WritePostScript("<< /PatternType 1 /PaintType 2 /TilingType 3 /BBox [0 0 8 8] /XStep 8 /YStep 8\r");
    WritePostScript("/PaintProc { pop 8 8 true [1 0 0 1 0 0] {<FFFFFFFFFFFFFFFF>} imagemask } >>\r");
    WritePostScript("matrix makepattern /mypattern exch d\r");
    // The pattern has PaintType 2 and so carries no colour of its own; setcolor supplies it. The
    // number of components must match the underlying space: three zeros for RGB, one for gray,
    // black in both.
    if (view.Short(plat::DevModeLayout::kColor) == kColorColor)
        WritePostScript("[/Pattern /DeviceRGB] setcolorspace 0 0 0 mypattern setcolor\r");
    else
        WritePostScript("[/Pattern /DeviceGray] setcolorspace 0 mypattern setcolor\r");
    // A background has to be sent before the text, since later marks cover earlier ones. In the
    // other draw modes the list isn't sent here.
    if (cs.drawMode == coversheet::kBackground && list) {
        // Part A of the watermark list, under the text.
        const uint32_t size = GetPdlMacroListSize(list);
        const uint32_t offset = size >= 32 ? Dword(list + 8) : 0, partLength = size >= 32 ? Dword(list + 12) : 0;
        // Comparing the length with what remains after the offset avoids an overflowing sum, and
        // the first test keeps the subtraction from wrapping. With a size of 100, an offset of 60
        // and a length of 50 nothing is sent, as only 40 bytes remain.
        if (offset <= size && partLength <= size - offset)
            m_pEscape->SendBlockToBuffer(list + offset, partLength);
    }
    // One logical unit per device dot with the origin at 0, so the path's coordinates are the dots
    // that LFMatrix expects.
    plat::SetMapMode(dc, plat::MM_TEXT);
    plat::SetWindowOrgEx(dc, 0, 0);
    plat::SetTextAlign(dc, plat::TA_BASELINE);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    LayoutCoverSheet(dc, r, w, h, true);
    WritePostScript("grestore\r");
    WritePostScript("%%End LanFax Coversheet\r");
    WritePostScript("\r");
    WritePostScript("%%EnDKvRLaNfAx\r");
    // The program has gone into a buffer so far; it must be sent before the caller ends the page.
    m_pEscape->FlushBuffer();
    return true;
}

// The counterpart for printers without PostScript: the same layout, drawn as ordinary text by the
// device context. The watermark isn't handled here, as the caller has already sent it.
bool LanFaxVerticalFeature::DrawCoverSheetText(HDC dc, uint8_t* devmode, size_t length) {
    if (!dc || !devmode || length == 0 || m_oSettingsBlock.size() != faxdata::kSettingsBlockSize)
        return true;
    const int32_t r = Resolution(plat::DevModeView(devmode, length));
    coversheet::CoverSheetData cs;
    coversheet::ReadBlock(m_oCoverSheetBlock, cs);
    LayoutCoverSheet(dc, r, Dots(cs.paperWidth, r), Dots(cs.paperLength, r), false);
    return true;
}

// Fills the member that holds the finished page. `list` may be null, which is passed on as a size
// of 0.
int32_t LanFaxVerticalFeature::ExtractCoverSheetPage(const uint8_t* list, const CKString& path, int32_t drawMode) {
    return coversheet::ExtractPageFromFile(path, m_oFacts.pdlFlags, list, list ? GetPdlMacroListSize(list) : 0,
                                           drawMode, m_iCoverSheetWatermarkType, m_oCoverSheetPage);
}

// ============================================================= the job

int32_t LanFaxVerticalFeature::CreateCoverSheet(PrinterHandle printer, uint8_t* devmode, size_t length) {
    // The page is made by printing a job of its own into a temporary file and cutting the page out
    // of the result. The old page is cleared first, so a refused or failed call leaves none from
    // an earlier fax.
    m_oCoverSheetPage.clear();
    if (!printer || !devmode || length == 0)
        return E_NOTIMPL;
    // E_NOTIMPL says that no cover sheet is wanted, E_FAIL that making one went wrong. The size is
    // tested first because the dword read relies on it.
    if (m_oSettingsBlock.size() != faxdata::kSettingsBlockSize ||
        static_cast<int32_t>(Dword(m_oSettingsBlock.data())) != kCoverSheetOn)
        return E_NOTIMPL;
    int32_t result = E_FAIL;
    try {
        coversheet::CoverSheetData cs;
        if (!coversheet::ReadBlock(m_oCoverSheetBlock, cs) || cs.paperWidth <= 0 || cs.paperLength <= 0)
            return E_FAIL;
        if (cs.watermarkNumber > 0) {
            const int32_t type = kWmGetType(GetFaxWatermarkIniPath(), cs.watermarkNumber);
            m_iCoverSheetWatermarkType = type == 1 ? kTypeBitmap : type == 2 ? kTypeText : kTypeNone;
        }
        // The job's devmode, whole, portrait at 100 % on the cover sheet's
        // paper.
        const plat::DevModeView source(devmode, length);
        // The copy below takes as many bytes as the devmode's own size fields say, so these have
        // to be checked against the buffer first.
        if (!source.IsFullSize())
            return E_FAIL;
        std::vector<uint8_t> copy(devmode, devmode + source.Size() + source.DriverExtra());
        plat::DevModeView view(copy.data(), copy.size());
        view.SetShort(plat::DevModeLayout::kOrientation, 1);
        view.SetShort(plat::DevModeLayout::kScale, 100);
        view.SetShort(plat::DevModeLayout::kPaperSize, DMPAPER_USER);
        // The devmode holds paper sizes as signed 16-bit numbers; without the cap a larger one
        // would turn negative. The layout reads the sizes from the cover sheet data and isn't
        // affected by the cap.
        view.SetShort(plat::DevModeLayout::kPaperWidth, static_cast<int16_t>(std::min(cs.paperWidth, 32767)));
        view.SetShort(plat::DevModeLayout::kPaperLength, static_cast<int16_t>(std::min(cs.paperLength, 32767)));
        // The bits for form name and paper size are cleared so that the width and length set above
        // decide the paper, not a form the job had chosen.
        view.SetFields((source.Fields() & ~(DM_FORMNAME | DM_PAPERSIZE | DM_SCALE | DM_ORIENTATION)) |
                       DM_ORIENTATION | DM_SCALE | DM_PAPERLENGTH | DM_PAPERWIDTH);

        const CKString temp = OperatingSystem().GetTempFileNameW(CKString(u"KLF"), 0);
        std::string output;
        if (!temp.IsEmpty())
            SimpleFile::ConvertToLinuxPath(temp, output);
        // Declared outside the inner try so that both can be released below, whichever way the job
        // ends.
        HDC dc = nullptr;
        uint8_t* list = nullptr;
        try {
            Printer job;
            plat::PrinterDefaults defaults{u"raw", copy, kPrinterAccessUse | kReadControl};
            PrinterHandle handle = job.CreateHandle(m_sPrinterName, &defaults);
            if (handle)
                dc = plat::CreatePluginDCW(std::u16string(m_sPrinterName.View()));
            if (dc) {
                // Set before the document starts, so that IsLanFaxJob turns this job away while it
                // prints.
                VirtualizedPDevJobDataMgr(dc, handle, 0u).SetDwordValue(vertical::item::kInternalJob, 2);
                list = CreateWatermark(dc, copy.data(), copy.size());
                plat::StartDocW(dc, plat::DOCINFOW{u"LanFax Cover Sheet", plat::Utf8ToUtf16(output), u"raw"});
                plat::StartPage(dc);
                if (m_oFacts.pdlFlags & kPdlPostScript) {
                    WritePostScriptCoverSheet(dc, copy.data(), copy.size(), list);
                } else {
                    if (list) {
                        uint8_t answer = 0;
                        plat::ExtEscape(dc, kEscapeCoverSheetWatermark, static_cast<int32_t>(GetPdlMacroListSize(list)),
                                        list, 1, &answer);
                        // The list has been sent and is released at once. Setting it to null keeps
                        // the clean-up at the end from releasing it again, and the cut-out then
                        // gets no list. On the PostScript path it is kept for the cut-out.
                        Gen5kGenerateWmPDLCleanup(list);
                        list = nullptr;
                    }
                    DrawCoverSheetText(dc, copy.data(), copy.size());
                }
                plat::EndPage(dc);
                plat::EndDoc(dc);
            }
        } catch (...) {
            // The internal job's failure leaves the cut-out to find no page.
        }
        // The escape object was made for this device context, so it goes before the context is
        // deleted.
        m_pEscape.reset();
        if (!temp.IsEmpty()) {
            // Runs even if the job failed, since a file without a page gives a failing answer by
            // itself. The list must still be alive here, so it is released only afterwards.
            result = ExtractCoverSheetPage(list, temp, cs.drawMode);
            OperatingSystem::DeleteFileW(temp);
        }
        if (dc)
            plat::DeleteDC(dc);
        if (list)
            Gen5kGenerateWmPDLCleanup(list);
    } catch (const std::exception& e) {
        ShowException(&e, u"LanFaxVerticalFeature::CreateCoverSheet", 4695);
        result = E_FAIL;
    } catch (...) {
        ShowException(nullptr, u"LanFaxVerticalFeature::CreateCoverSheet", 4695);
        result = E_FAIL;
    }
    return result;
}
