/*
 * Puts the questions of DeviceCapabilitiesW to a queue and prints the answers, as readable lines
 * or, for one index, as raw bytes. The devmode is settled first, from a file or the user's
 * default; then the spooler context is set or, unless a raw index is wanted, the caches are made
 * ready, and only then is the Asker built. The print functions share that one Asker, so each
 * question goes out with the same devmode that decides which choices get a star. Lists come as
 * fixed-size little-endian records and are decoded byte by byte.
 */
#include "host/caps/Caps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host caps [QUEUE] [--spooler] [--devmode FILE] [--index N]\n"
    "Asks the queue's device capabilities as an application does: through the\n"
    "print system's DeviceCapabilitiesW, the queue's core driver and its UI\n"
    "plug-in. Before asking, the plug-in's capability caches are made ready\n"
    "(built from the queue's data model when they are missing).\n"
    "  QUEUE          the queue (default: the demo queue)\n"
    "  --spooler      ask as the spooler does: no caches are prepared, the answers\n"
    "                 come from the devmode\n"
    "  --devmode FILE ask with the devmode bytes in FILE (default: the user's\n"
    "                 default devmode of the queue, when there is one); its paper,\n"
    "                 input bin and resolution are marked with '*' (the driver's\n"
    "                 default where the devmode sets none)\n"
    "  --index N      print the raw answer of capability index N (decimal or 0x...)\n"
    "exit codes: 0 done; 1 unknown queue, or its driver could not answer;\n"
    "  2 bad arguments\n";

enum { kSpooler = 1, kDevmodeFile, kIndex };

// Capability indexes.
enum : uint16_t {
    // The values are those of the DC_ constants of the Windows DeviceCapabilities function and go
    // to the driver as they are, so they can't be renumbered.
    kPapers = 2, kPaperSize = 3, kMinExtent = 4, kMaxExtent = 5, kBins = 6, kDuplex = 7, kBinNames = 12,
    kEnumResolutions = 13, kPaperNames = 16, kCopies = 18, kCollate = 22, kMediaReady = 29, kStaple = 30,
    kColorDevice = 32, kMediaTypeNames = 34, kMediaTypes = 35,
};

// The input bin that selects automatically.
constexpr int32_t kAutomaticBin = 15;

int Fail(const std::string& message) {
    std::fprintf(stderr, "host caps: %s\n", message.c_str());
    return 1;
}

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "host caps: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Base 0 lets strtoul read both forms: "35" and "0x23" both give 35. A leading minus is refused by
// itself, since strtoul accepts negative numbers and wraps them. "65536" is over the limit and
// "12a" is not used up to its end; index is written only on success.
bool ParseIndex(const std::string& text, uint16_t& index) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (*end || value > 0xFFFF || text[0] == '-')
        return false;
    index = static_cast<uint16_t>(value);
    return true;
}

// Covers both forms of the call: without an output it gives a number, with one it fills in the
// entries. Queue and devmode are held by value, so all answers of one Asker belong to the same
// pair.
class Asker {
public:
    Asker(std::u16string queue, std::vector<uint8_t> devmode) : m_queue(std::move(queue)), m_devmode(std::move(devmode)) {}

    int32_t Count(uint16_t index) { return Ask(index, nullptr, 0); }
    // The answer's entries of `entryBytes` each; empty when there are none.
    std::vector<uint8_t> List(uint16_t index, size_t entryBytes, int32_t& count) {
        count = Count(index);
        if (count <= 0)
            return {};
        std::vector<uint8_t> out(static_cast<size_t>(count) * entryBytes, 0);
        const int32_t filled = Ask(index, out.data(), out.size());
        // A failure or an empty answer of the second call replaces the count, so a count above 0
        // always comes with that many entries in the vector.
        if (filled <= 0) {
            count = filled;
            return {};
        }
        // The buffer was sized by the first call, so a larger second number must not count. With 5
        // announced, 7 filled leaves 5 entries and 3 filled shrinks the vector to 3; the callers
        // index by count alone.
        count = std::min(filled, count);
        out.resize(static_cast<size_t>(count) * entryBytes);
        return out;
    }
    int32_t Ask(uint16_t index, void* output, size_t size) {
        return plat::DeviceCapabilitiesW(m_queue, u"", index, output, size, m_devmode.empty() ? nullptr : m_devmode.data(),
                                         m_devmode.size());
    }
    const std::vector<uint8_t>& Devmode() const noexcept { return m_devmode; }

private:
    std::u16string m_queue;
    std::vector<uint8_t> m_devmode;
};

// Reads up to chars UTF-16 units and stops at a zero unit, so a name that fills its whole field
// needs no terminator. The caller must provide 2 * chars readable bytes. The bytes 41 00 34 00 00
// 00 give "A4".
std::string Text(const uint8_t* at, size_t chars) {
    std::u16string text;
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    return plat::Utf16ToUtf8(text);
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) { return b.size() >= at + 2 ? b[at] | b[at + 1] << 8 : 0; }
int32_t Long(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted
    // by 24 would not fit an int; the cast then restores the sign. Too short a vector gives 0.
    return b.size() >= at + 4 ? static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24)
                              : 0;
}

// The devmode's field, or -1 when the devmode has none.
int32_t DevmodeShort(const std::vector<uint8_t>& devmode, size_t at) {
    if (devmode.size() < at + 2)
        return -1;
    return static_cast<int16_t>(devmode[at] | devmode[at + 1] << 8);
}

// Devmode field bits: the paper, the input bin, the two resolutions.
constexpr uint32_t kFieldPaperSize = 0x2, kFieldDefaultSource = 0x200, kFieldPrintQuality = 0x400,
                   kFieldYResolution = 0x2000;

// A field the devmode sets (its bit among the devmode's fields), else -1:
// the driver's default then stands.
int32_t DevmodeField(const std::vector<uint8_t>& devmode, size_t at, uint32_t bit) {
    // The word of field bits is four bytes long, so all four must be there before it is read. With
    // a word of 0x202 the paper and the input bin are taken from the devmode, while both
    // resolutions give -1 whatever bytes stand in their places.
    constexpr size_t kFieldsAt = plat::DevModeLayout::kFields;
    if (devmode.size() < kFieldsAt + 4)
        return -1;
    const uint32_t fields = uint32_t(devmode[kFieldsAt]) | uint32_t(devmode[kFieldsAt + 1]) << 8 |
                            uint32_t(devmode[kFieldsAt + 2]) << 16 | uint32_t(devmode[kFieldsAt + 3]) << 24;
    return (fields & bit) ? DevmodeShort(devmode, at) : -1;
}

void PrintLine(const char* label, const std::vector<std::string>& choices) {
    std::printf("%s:", label);
    if (choices.empty())
        std::printf(" (none)");
    for (const std::string& c : choices)
        std::printf(" %s", c.c_str());
    std::printf("\n");
}

void PrintPapers(Asker& ask) {
    int32_t names = 0, ids = 0, sizes = 0;
    // The three lists are matched by position, and the names set the number of entries. Where a
    // shorter list runs out, the id is shown as 0 and the size is left out.
    const std::vector<uint8_t> n = ask.List(kPaperNames, 128, names);
    const std::vector<uint8_t> p = ask.List(kPapers, 2, ids);
    const std::vector<uint8_t> s = ask.List(kPaperSize, 8, sizes);
    const int32_t marked = DevmodeField(ask.Devmode(), plat::DevModeLayout::kPaperSize, kFieldPaperSize);
    std::vector<std::string> choices;
    for (int32_t i = 0; i < names; ++i) {
        const uint32_t id = i < ids ? Word(p, 2 * size_t(i)) : 0;
        std::string c = (marked >= 0 && uint32_t(marked) == id ? "*" : "") + Text(&n[128 * size_t(i)], 64);
        c += "(" + std::to_string(id);
        // The two halves are width and height in tenths of a millimetre: the bytes 34 08 00 00 9A
        // 0B 00 00 print as 2100x2970.
        if (i < sizes)
            c += " " + std::to_string(Long(s, 8 * size_t(i))) + "x" + std::to_string(Long(s, 8 * size_t(i) + 4));
        choices.push_back(c + ")");
    }
    PrintLine("Papers/Paper sizes", choices);
}

void PrintBins(Asker& ask) {
    int32_t names = 0, ids = 0;
    const std::vector<uint8_t> n = ask.List(kBinNames, 48, names);
    const std::vector<uint8_t> b = ask.List(kBins, 2, ids);
    // A devmode without an input bin of its own selects automatically.
    const int32_t source = DevmodeField(ask.Devmode(), plat::DevModeLayout::kDefaultSource, kFieldDefaultSource);
    // Three cases: a bin set in the devmode is marked, a devmode without one marks bin 15, and
    // with no devmode at all the value stays -1 and nothing is marked.
    const int32_t marked = source >= 0 || ask.Devmode().empty() ? source : kAutomaticBin;
    std::vector<std::string> choices;
    for (int32_t i = 0; i < names; ++i) {
        const uint32_t id = i < ids ? Word(b, 2 * size_t(i)) : 0;
        choices.push_back((marked >= 0 && uint32_t(marked) == id ? "*" : "") + Text(&n[48 * size_t(i)], 24) + "(" +
                          std::to_string(id) + ")");
    }
    PrintLine("InputBins/Input bins", choices);
}

void PrintResolutions(Asker& ask) {
    int32_t count = 0;
    const std::vector<uint8_t> r = ask.List(kEnumResolutions, 8, count);
    // A devmode without a resolution of its own uses the driver's default
    // (the first listed); a resolution without a vertical one is square.
    const int32_t x = DevmodeField(ask.Devmode(), plat::DevModeLayout::kPrintQuality, kFieldPrintQuality);
    const int32_t givenY = DevmodeField(ask.Devmode(), plat::DevModeLayout::kYResolution, kFieldYResolution);
    // With x at 600 and no vertical value, y becomes 600, so 600x600dpi is marked and 600x1200dpi
    // is not.
    const int32_t y = givenY > 0 ? givenY : x;
    std::vector<std::string> choices;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t rx = Long(r, 8 * size_t(i)), ry = Long(r, 8 * size_t(i) + 4);
        // A print quality that is missing, zero or negative gives no dpi value, so the first entry
        // gets the star; without a devmode no entry does.
        const bool marked = x > 0 ? (rx == x && ry == y) : i == 0 && !ask.Devmode().empty();
        choices.push_back((marked ? "*" : "") + std::to_string(rx) + "x" + std::to_string(ry) + "dpi");
    }
    PrintLine("Resolutions/Resolutions", choices);
}

void PrintMedia(Asker& ask) {
    int32_t names = 0, ids = 0;
    const std::vector<uint8_t> n = ask.List(kMediaTypeNames, 128, names);
    // Media type ids take four bytes, unlike the two of papers and bins, and are printed unsigned,
    // so a large id doesn't appear negative.
    const std::vector<uint8_t> m = ask.List(kMediaTypes, 4, ids);
    std::vector<std::string> choices;
    for (int32_t i = 0; i < names; ++i)
        choices.push_back(Text(&n[128 * size_t(i)], 64) + "(" +
                          std::to_string(i < ids ? static_cast<uint32_t>(Long(m, 4 * size_t(i))) : 0) + ")");
    PrintLine("MediaTypes/Media types", choices);
    int32_t ready = 0;
    const std::vector<uint8_t> r = ask.List(kMediaReady, 128, ready);
    choices.clear();
    for (int32_t i = 0; i < ready; ++i)
        choices.push_back(Text(&r[128 * size_t(i)], 64));
    PrintLine("MediaReady/Media ready", choices);
}

const char* YesNo(int32_t answer) { return answer > 0 ? "yes" : answer == 0 ? "no" : "not answered"; }

void PrintDevice(Asker& ask) {
    std::printf("duplex: %s\n", YesNo(ask.Count(kDuplex)));
    std::printf("collate: %s\n", YesNo(ask.Count(kCollate)));
    std::printf("color: %s\n", YesNo(ask.Count(kColorDevice)));
    const int32_t copies = ask.Count(kCopies);
    if (copies > 0)
        std::printf("copies: 1-%d\n", copies);
    else
        std::printf("copies: not answered\n");
    std::printf("staple: %s\n", YesNo(ask.Count(kStaple)));
    // An extent packs two sizes in one number, the first in the low 16 bits and the second in the
    // high 16: 0x0B9A0834 prints as 2100x2970. The cast to unsigned keeps a set top bit from
    // spreading in the shift.
    const uint32_t minimum = static_cast<uint32_t>(ask.Count(kMinExtent));
    const uint32_t maximum = static_cast<uint32_t>(ask.Count(kMaxExtent));
    std::printf("extents: %ux%u-%ux%u (0.1 mm)\n", minimum & 0xFFFF, minimum >> 16, maximum & 0xFFFF, maximum >> 16);
}

int PrintRaw(Asker& ask, uint16_t index) {
    const int32_t count = ask.Count(index);
    std::printf("index %u: %d\n", index, count);
    // Only the lists fill an output: the public ones and the private range.
    static const uint16_t kLists[] = {kPapers, kPaperSize, kBins, kBinNames, kEnumResolutions, 14, kPaperNames,
                                      kMediaReady, kMediaTypeNames, kMediaTypes};
    // For other indexes the number is the answer itself and not a count of entries, so they end
    // after the first line. The private range runs from 0xFFED to 0xFFFF.
    const bool list = index >= 0xFFED || std::find(std::begin(kLists), std::end(kLists), index) != std::end(kLists);
    if (count <= 0 || !list)
        return 0;
    // The largest entry of any list (64 characters) bounds the filling call.
    std::vector<uint8_t> out(static_cast<size_t>(count) * 128, 0);
    const int32_t filled = ask.Ask(index, out.data(), out.size());
    // The buffer may be larger than the entries need, so trailing zeros are cut. This also takes
    // zero bytes of the last entry: two paper ids 1 and 9, stored as 01 00 09 00, are reported as
    // 3 bytes.
    size_t used = out.size();
    while (used > 0 && out[used - 1] == 0)
        --used;
    std::printf("filled: %d, %zu bytes\n", filled, used);
    for (size_t i = 0; i < used; ++i)
        std::printf("%02X%s", out[i], (i + 1) % 16 == 0 || i + 1 == used ? "\n" : " ");
    return 0;
}

}  // namespace

int RunCapsCommand(int argc, char** argv) {
    CommandLine line;
    if (const int rc = ParseCommandLine("caps", argc, argv,
                                        {Option{kSpooler, "spooler", 0, nullptr},
                                         Option{kDevmodeFile, "devmode", 0, "a file"},
                                         Option{kIndex, "index", 0, "a capability index"}},
                                        kUsage, line, 1);
        rc >= 0)
        return rc;
    uint16_t index = 0;
    const std::string* indexText = line.Last(kIndex);
    if (indexText && !ParseIndex(*indexText, index))
        return BadArguments("--index needs a number from 0 to 65535, not \"" + *indexText + "\"");
    std::vector<uint8_t> devmode;
    if (const std::string* file = line.Last(kDevmodeFile)) {
        std::ifstream in(*file, std::ios::binary);
        if (!in)
            return BadArguments("cannot read \"" + *file + "\"");
        // An empty file leaves the devmode empty, and the test for the option further down keeps
        // the user's default from taking its place.
        devmode.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::u16string queue =
        line.operands.empty() ? std::u16string(kDemoQueueName) : plat::Utf8ToUtf16(line.operands[0]);
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle)
        return Fail("unknown queue \"" + plat::Utf16ToUtf8(queue) + "\"");
    // Closes the handle on each of the returns that follow, so none of them needs a call of its
    // own.
    struct Closer {
        plat::PrinterHandle h;
        ~Closer() { plat::ClosePrinter(h); }
    } closer{handle};
    if (devmode.empty() && !line.Has(kDevmodeFile)) {
        try {
            devmode = Printer(handle).GetRawUserDefaultDevmode().bytes();
        } catch (const KovraException&) {
            devmode.clear();
        }
    }

    if (line.Has(kSpooler)) {
        plat::SetPrintExecutionContext(plat::PrintExecutionContext::SpoolerService);
        std::printf("caches: not used (the spooler answers from the devmode)\n");
    } else if (!indexText) {
        MSDeviceCapabilities probe;
        bool cached = false;
        try {
            probe.Initialize(handle, false, 0, 1, false);
            // The result picks only the wording; the call that readies the caches is made either
            // way. Both caches must be there to count as cached, and a probe that throws counts as
            // none.
            cached = probe.DoesCapabilityCacheExist(4) && probe.DoesCapabilityCacheExist(14);
        } catch (const KovraException&) {
        }
        if (!cached)
            std::fprintf(stderr, "host caps: building the capability caches from the queue's data model...\n");
        Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(handle, nullptr);
        std::printf("caches: %s\n", cached ? "from cache" : "built from the data model");
    }

    Asker ask(queue, devmode);
    if (indexText)
        return PrintRaw(ask, index);
    // Duplex serves as the trial question: 0 is a valid no, while a negative number ends the run
    // before any list is printed. A raw index has already returned above and reports its negative
    // number as the answer.
    if (ask.Count(kDuplex) < 0)
        return Fail("the driver of \"" + plat::Utf16ToUtf8(queue) + "\" did not answer (error " +
                    std::to_string(plat::GetLastError()) + ")");
    PrintPapers(ask);
    PrintBins(ask);
    PrintResolutions(ask);
    PrintMedia(ask);
    PrintDevice(ask);
    return 0;
}

}  // namespace host
