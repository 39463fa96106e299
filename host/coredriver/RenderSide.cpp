/*
 * Turns a finished document into printer-language bytes and connects that step to a device
 * context. AttachRenderSide first attaches the job store, then registers a renderer that calls
 * RenderDocument, which picks one of three writers from the flags. Each writer appends to a single
 * byte vector in output order, so the sequence of appends is the file format.
 */
#include "host/coredriver/RenderSide.h"

#include <cstdio>
#include <string>

namespace coredriver {

namespace {

// One byte per UTF-16 unit, so a character stored as a surrogate pair becomes two question marks.
std::string Latin1(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

void Append(std::vector<uint8_t>& out, const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::string Format(const char* format, long a, long b) {
    char buffer[64];
    // snprintf returns the untruncated length, so a result must fit the buffer. The longest format
    // here, the page line, needs at most 11 fixed characters plus two 20-character numbers, 51 of
    // 64.
    const int n = std::snprintf(buffer, sizeof buffer, format, a, b);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void PostScript(const plat::PrintedDocument& doc, std::vector<uint8_t>& out) {
    Append(out, "%!PS-Adobe-3.0\r\n%%Title: " + Latin1(doc.name) + "\r\n" +
                    "%%Pages: " + std::to_string(doc.pages.size()) + "\r\n" +
                    "%%EndComments\r\n%%BeginProlog\r\n/Pscript_WinNT_Min 1 dict def\r\n%%EndProlog\r\n");
    long number = 0;
    for (const plat::PrintedPage& page : doc.pages) {
        ++number;
        // The doubled percent signs are for snprintf, which halves them; the strings appended
        // directly carry the two that DSC expects.
        Append(out, Format("%%%%Page: %ld %ld\r\n", number, number));
        out.insert(out.end(), page.passThrough.begin(), page.passThrough.end());
        Append(out, "\r\nshowpage\r\n");
    }
    Append(out, "%%Trailer\r\n%%EOF\r\n");
}

void Pcl5(const plat::PrintedDocument& doc, std::vector<uint8_t>& out) {
    // The literal is split before E because E is a hex digit and would otherwise be read as part
    // of the \x1b escape.
    Append(out, "\x1b%-12345X@PJL JOB NAME=\"" + Latin1(doc.name) + "\"\n@PJL ENTER LANGUAGE=PCL\n\x1b" "E");
    for (const plat::PrintedPage& page : doc.pages) {
        for (const plat::PrintedText& t : page.texts) {
            Append(out, Format("\x1b*p%ldx%ldY", t.x, t.y));
            // Only the magnitude of the height is used: -12 and 12 both give 12.
            const long points = (t.height < 0 ? -t.height : t.height);
            Append(out, Format("\x1b(s%ldV\x1b(s%ldB", points, t.weight >= 600 ? 3 : 0));
            Append(out, Latin1(t.text));
        }
        Append(out, "\f");
    }
    Append(out, "\x1b" "E\x1b%-12345X@PJL EOJ\n\x1b%-12345X");
}

void PclXl(const plat::PrintedDocument& doc, std::vector<uint8_t>& out) {
    Append(out, "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0\n");
    // The session begins: units of measure and measure attributes.
    static const uint8_t kBegin[] = {0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x00, 0xF8, 0x82, 0x48};
    out.insert(out.end(), std::begin(kBegin), std::end(kBegin));
    for (const plat::PrintedPage& page : doc.pages) {
        out.push_back(0x43);  // BeginPage
        for (const plat::PrintedText& t : page.texts) {
            // The length field below has two bytes, so longer text is cut to 65535 characters to
            // keep count and data in step.
            const std::string text = Latin1(t.text).substr(0, 0xFFFF);
            // Coordinates go out low byte first and keep only their low 16 bits: x = 300 becomes
            // 2C 01.
            out.insert(out.end(), {0xD3, static_cast<uint8_t>(t.x & 0xFF), static_cast<uint8_t>((t.x >> 8) & 0xFF),
                                   static_cast<uint8_t>(t.y & 0xFF), static_cast<uint8_t>((t.y >> 8) & 0xFF), 0xF8,
                                   0x4C, 0x6B});  // point, attribute Point, SetCursor
            out.insert(out.end(), {0xC8, 0xC1, static_cast<uint8_t>(text.size() & 0xFF),
                                   static_cast<uint8_t>(text.size() >> 8)});
            Append(out, text);
            out.insert(out.end(), {0xF8, 0xAB, 0xA8});  // attribute TextData, Text
        }
        out.push_back(0x44);  // EndPage
    }
    out.insert(out.end(), {0x49, 0x42, 0x1B});  // EndSession, then the universal exit
    // Continues the escape byte pushed just above, so nothing may be appended between the two.
    Append(out, "%-12345X@PJL EOJ\n\x1b%-12345X");
}

}  // namespace

std::vector<uint8_t> RenderDocument(const plat::PrintedDocument& document, uint64_t pdlFlags) {
    std::vector<uint8_t> out;
    // The first match wins: flags 0x280 give PostScript and 0xC0 gives PCL 5. With none of the
    // three bits set the result is empty.
    if (pdlFlags & 0x200)
        PostScript(document, out);
    else if (pdlFlags & 0x80)
        Pcl5(document, out);
    else if (pdlFlags & 0x40)
        PclXl(document, out);
    return out;
}

std::shared_ptr<JobDataStore> AttachRenderSide(HDC deviceContext, uint64_t pdlFlags) {
    std::shared_ptr<JobDataStore> store = JobDataStore::AttachTo(deviceContext);
    // A context that refused the store gets no renderer either. The flags are captured by value
    // because the renderer runs after this call has returned.
    if (store)
        plat::SetDocumentRenderer(deviceContext, [pdlFlags](const plat::PrintedDocument& document) {
            return RenderDocument(document, pdlFlags);
        });
    return store;
}

}  // namespace coredriver
