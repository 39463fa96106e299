/*
 * Chooses the halftone matrix, its size and an optional 256-byte TRC for a PCL job. DescribeJob
 * collects what the choice depends on, and RenderBitmapWithHalftone then sends a monochrome job
 * either to built-in tables by controller family or, when a definitions path is set, to the XML
 * read by PrepareHalftoneRendering. XML results are kept in GlobalCaches under names built from
 * the job's values. Test values stored on the printer are applied afterwards and override either
 * source, and a default table can fill in at the end. An empty buffer with size 0 x 0 means that
 * no halftone was chosen.
 */
#include "complugins/PclHalftone.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/PclHalftoneTables.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/registry/Registry.h"
#include "platform/win/DevMode.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

constexpr int32_t kFaxOutCollection = 332;  // fax-out-col
constexpr int32_t kOutputQuality = 348;     // output-quality
constexpr int32_t kQualityFine = 8111;       // fine
constexpr int32_t kQualitySuperFine = 8112;  // super-fine

struct TableSetData {
    int32_t width;
    int32_t height;
    // [group][kind]: group 0 PCL 5 (flag set), 1 the others; kind 0 other,
    // 1 hi-brightness, 2 hi-contrast; null = absent.
    const uint8_t* matrices[2][3];
};

// The position in this array is the tableSet argument of GetHalftoneData, so the order has to
// agree with kStandard, kFine, kSuperFine and kSmall. The small set exists for PCL 5 only.
const std::array<TableSetData, 4>& Sets() {
    using namespace halftonetables;
    // Taking the table by reference to its full array type makes the compiler reject one that is
    // not six matrices of 256 bytes.
    auto six = [](const uint8_t (&m)[6][16 * 16]) {
        return TableSetData{16, 16, {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}}};
    };
    static const std::array<TableSetData, 4> sets = {
        six(kJobStandard), six(kJobFine), six(kJobSuperFine),
        TableSetData{12, 8, {{kJobSmall[0], kJobSmall[1], kJobSmall[2]}, {nullptr, nullptr, nullptr}}}};
    return sets;
}

}  // namespace

PclHalftone::~PclHalftone() = default;

void PclHalftone::GetNoHalftone(ByteBuffer& out, SIZE& size) {
    out.clear();
    size = SIZE{0, 0};
}

// The size is both request and answer. 0 x 0 asks for the whole matrix, and a smaller size gets
// its top left corner. A larger or negative size, an unknown set or an absent matrix gives an
// empty buffer and 0 x 0.
void PclHalftone::GetHalftoneData(ByteBuffer& out, uint64_t pdlFlags, int32_t halftoneSetting, int32_t tableSet,
                                  SIZE& size) {
    out.clear();
    // Has to come before the array access, as the index is the caller's number.
    if (tableSet < 0 || tableSet >= static_cast<int32_t>(Sets().size())) {
        size = SIZE{0, 0};
        return;
    }
    const TableSetData& set = Sets()[static_cast<size_t>(tableSet)];
    const int group = (pdlFlags & kPcl5Flag) ? 0 : 1;
    const int kind = halftoneSetting == kHiBrightness ? 1 : halftoneSetting == kHiContrast ? 2 : 0;
    const uint8_t* matrix = set.matrices[group][kind];
    // Only when both sides are zero is the full size filled in; a request such as 8 x 0 falls
    // through to the refusal below.
    if (size.cx == 0 && size.cy == 0)
        size = SIZE{set.width, set.height};
    // Never more than the set holds.
    if (!matrix || size.cx <= 0 || size.cy <= 0 || size.cx > set.width || size.cy > set.height) {
        size = SIZE{0, 0};
        return;
    }
    // Rows advance by the width of the set, not by the requested one: 8 x 8 out of a 16 x 16
    // matrix copies 8 bytes each from offsets 0, 16, 32 and so on, 64 in all.
    for (int32_t y = 0; y < size.cy; ++y)
        out.appendLpbyte(matrix + static_cast<size_t>(y) * set.width, static_cast<size_t>(size.cx));
}

// The finer sets are reached only through the output quality in the fax collection. A null
// devmode, a missing collection or another quality value gives the standard set.
int32_t PclHalftone::TableSetForDevmode(KDevmode* devmode) {
    if (!devmode)
        return kStandard;
    AttributeBytesIndexedList fax;
    if (!devmode->GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kFaxOutCollection), fax))
        return kStandard;
    const int32_t quality = fax.GetOptionValue(AttributeBytesFeatureId(kOutputQuality));
    return quality == kQualityFine ? kFine : quality == kQualitySuperFine ? kSuperFine : kStandard;
}

namespace {

uint64_t PdlFlags(PrinterHandle printer) {
    try {
        return PrintDriver().GetDriverCapability(printer, 1984);
    } catch (const KovraException&) {
        // Without flags a job counts as not PCL 5, so lookups by group go to the second one; for
        // the small set that means no halftone.
        return 0;
    }
}

}  // namespace

void PclHalftone::GetHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode* devmode,
                                    int32_t halftoneSetting, SIZE& size) {
    // Cleared so that GetHalftoneData picks the full size of the set; whatever the caller had in
    // it is ignored.
    size = SIZE{0, 0};
    GetHalftoneData(out, PdlFlags(printer), halftoneSetting, TableSetForDevmode(devmode), size);
}

void PclHalftone::GetSmallHalftoneForJob(ByteBuffer& out, PrinterHandle printer, KDevmode*, int32_t halftoneSetting,
                                         SIZE& size) {
    size = SIZE{0, 0};
    // The set is fixed here, so the devmode plays no part. PCL 5 jobs get 12 x 8, the others an
    // empty buffer.
    GetHalftoneData(out, PdlFlags(printer), halftoneSetting, kSmall, size);
}

// ===========================================================================
// Tables chosen by product, PDL and settings.
// ===========================================================================

namespace {

constexpr int32_t kJobType = 36;             // kdrv-job-type
constexpr int32_t kPrintQualityLevel = 52;   // print-quality-level
constexpr uint16_t kApplicationNameAttribute = 2;
// Limits on sizes read from the definitions, checked before any buffer is allocated from them.
constexpr int32_t kMaximumSetSide = 1024;
constexpr size_t kMaximumSetBytes = 1024u * 1024u;
constexpr size_t kTrcSize = 256;
constexpr int16_t kMonochrome = 1;  // DMCOLOR_MONOCHROME

// Counted per thread, so a caller can tell whether its own calls parsed a file or were served from
// the cache.
thread_local uint32_t t_uDefinitionsParses = 0;

// A screen set: its size and six matrices (PCL 5 normal, hi-brightness,
// hi-contrast, then PCL XL's), any of them absent.
struct ScreenSet {
    int32_t width;
    int32_t height;
    const uint8_t* matrices[6];
};

bool IsPcl5(uint64_t flags) { return (flags & PclHalftone::kPcl5Flag) != 0; }

// The matrix of the set for the PDL and mode: w x h bytes of the size handed
// in; a missing matrix or a zero size gives an empty buffer and 0 x 0.
ByteBuffer Pick(const ScreenSet& set, uint64_t pdlFlags, int32_t mode, SIZE& size) {
    // PCL 5 uses columns 0 to 2 and everything else 3 to 5: hi-contrast on PCL XL is 3 + 2 = 5,
    // normal on PCL 5 is 0.
    const int column = (IsPcl5(pdlFlags) ? 0 : 3) +
                       (mode == PclHalftone::kHiBrightness ? 1 : mode == PclHalftone::kHiContrast ? 2 : 0);
    const uint8_t* matrix = set.matrices[column];
    ByteBuffer out;
    if (!matrix || size.cx <= 0 || size.cy <= 0) {
        size = SIZE{0, 0};
        return out;
    }
    // Copies one unbroken run and does not compare the size with the set, so callers must pass a
    // size whose product stays within the matrix. A width below that of the set would not crop
    // rows, as GetHalftoneData does.
    out.appendLpbyte(matrix, static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    return out;
}

CKString Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return CKString(text.c_str());
}

// The vocabulary name of a value (its number when it has none), kept for
// the process: the names never change, and the dictionary is per thread.
CKString ValueName(int32_t value) {
    static std::mutex lock;
    static std::map<int32_t, CKString> names;
    {
        // Held only for the lookup, not while the dictionary is asked. Two threads may therefore
        // work out the same name at once; emplace then keeps the first, and both return their own
        // copy.
        std::lock_guard<std::mutex> guard(lock);
        auto known = names.find(value);
        if (known != names.end())
            return known->second;
    }
    CKString name;
    try {
        name = ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName();
    } catch (const KovraException&) {
        name = Decimal(value);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Keeps the map bounded for the life of the process. Past 4096 entries, new names are still
    // returned but worked out on each call.
    if (names.size() < 4096)
        names.emplace(value, name);
    return name;
}

int32_t ModeOf(const HalftoneJob& job) {
    return job.halftoneMode == PclHalftone::kUnspecified ? PclHalftone::kNormal : job.halftoneMode;
}

// Keeps "not set" apart from a real value by returning kUnspecified. The devmode is not checked
// here, so the caller must have one.
int32_t OptionOf(KDevmode* devmode, int32_t feature) {
    bool found = false;
    const int32_t v = devmode->GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found);
    return found ? v : PclHalftone::kUnspecified;
}

// A missing node counts as no, and the case of the text does not matter, unlike in ChildMatches.
bool TextIsYes(const XmlDomNodePtr& node) { return node && node->GetTextValue().CompareNoCase(u"Yes") == 0; }

// A set test: passes when the child is absent, says "any" or says one of
// the wanted texts (exact case).
bool ChildMatches(const XmlDomNode& set, const char16_t* child, std::initializer_list<CKString> wanted) {
    XmlDomNodePtr node = set.FindNamedChildElementNode(CKString(child));
    if (!node)
        return true;
    const CKString text = node->GetTextValue();
    if (text == CKString(u"any"))
        return true;
    for (const CKString& w : wanted)
        if (text == w)
            return true;
    return false;
}

}  // namespace

// Takes a snapshot of everything the table choice reads. The printer handle and the devmode
// pointer are only borrowed, so both must stay valid while the job is in use. Without a devmode
// the fields taken from it keep their initial values.
HalftoneJob PclHalftone::DescribeJob(PrinterHandle printer, ProductData& product, KDevmode* devmode,
                                     int32_t halftoneMode, int32_t resolution) {
    HalftoneJob job;
    job.printer = printer;
    job.pdlFlags = PdlFlags(printer);
    job.productId = product.GetPrinterProductUniqueId();
    job.ratedSpeed = product.GetRatedSpeed();
    job.controllerFamily = product.GetControllerFamily(true);
    product.GetPath(ProductData::eInfoHalftones, job.definitionsPath);
    job.halftoneMode = halftoneMode;
    job.resolution = resolution;
    job.devmode = devmode;
    if (devmode) {
        job.jobType = OptionOf(devmode, kJobType);
        job.printQuality = OptionOf(devmode, kPrintQualityLevel);
        AttributeBytesIndexedList fax;
        if (devmode->GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kFaxOutCollection), fax)) {
            bool found = false;
            const int32_t q = fax.GetOptionValue(AttributeBytesFeatureId(kOutputQuality), &found);
            // Taken over only when present, so that a fax collection without a quality does not
            // look like one with a chosen value.
            if (found)
                job.faxOutputQuality = q;
        }
        devmode->GetStringAttribute(kApplicationNameAttribute, job.applicationName);
        job.monochrome = devmode->GetPublicDevmode().Short(plat::DevModeLayout::kColor) == kMonochrome;
    }
    return job;
}

// Builds the cache key from the values that PrepareHalftoneRendering compares. A criterion added
// there has to be added here too, or jobs that need different halftones would share one entry. A
// PCL 5 job of product PW04 starts with "PW04_PCL5_", followed by the mode name and the rest.
CKString PclHalftone::GetHalftoneSelectionName(const HalftoneJob& job) {
    CKString name = job.productId;
    if (IsPcl5(job.pdlFlags))
        name += u"_PCL5";
    else if (job.pdlFlags & kPclXlFlag)
        name += u"_PCL6";
    name += u"_" + ValueName(ModeOf(job));
    name += job.jobType == kJobTypeFax ? u"_" + ValueName(kJobTypeFax) : CKString(u"_print");
    name += u"_" + ValueName(job.printQuality);
    name += u"_" + ValueName(job.resolution);
    name += u"_" + ValueName(job.faxOutputQuality);
    name += u"_" + Decimal(job.ratedSpeed);
    name += u"_" + job.applicationName;
    return name;
}

// Halftones and TRCs share one cache, so the suffix is what keeps the two entries of a job apart.
CKString PclHalftone::GetTrcSelectionName(const HalftoneJob& job) { return GetHalftoneSelectionName(job) + u"_TRC"; }

// Overwrites the buffer from the front and never grows it: its size on entry is the limit. Surplus
// numbers are ignored, and bytes past the end of a short list keep their old value, which is why
// callers pass zero-filled buffers.
void PclHalftone::ParseByteList(const CKString& text, ByteBuffer& inOut) {
    const std::u16string_view t = text.View();
    const size_t capacity = inOut.size();
    size_t position = 0, i = 0;
    auto separator = [](char16_t c) {
        return c == u' ' || c == u',' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'{' || c == u'}';
    };
    while (i < t.size() && position < capacity) {
        while (i < t.size() && separator(t[i]))
            ++i;
        // Trailing separators end the list here; otherwise "12," would add a second byte of 0.
        if (i == t.size())
            break;
        std::string token;
        // A character outside ASCII becomes '?', which stops the number there instead of being cut
        // down to some unrelated digit.
        for (; i < t.size() && !separator(t[i]); ++i)
            token.push_back(t[i] < 0x80 ? static_cast<char>(t[i]) : '?');
        // As a C literal of base 0; what is no number gives 0.
        const unsigned long long v = std::strtoull(token.c_str(), nullptr, 0);
        // Only the low eight bits are kept. "0x10", "16" and "020" all store 16, while "300" wraps
        // to 44.
        inOut.getLpbyte()[position++] = static_cast<uint8_t>(v & 0xFF);
    }
}

// Finds the first HalftoneSet in the definitions that fits the job. An empty path leaves all
// outputs alone. Otherwise the halftone is replaced, by an empty buffer and 0 x 0 if nothing fits,
// while the TRC changes only if the chosen set has one. A loaded document without a root element
// throws before any output is touched.
void PclHalftone::PrepareHalftoneRendering(ByteBuffer& halftone, const CKString& path, const HalftoneJob& job,
                                           SIZE& size, ByteBuffer& trc) {
    ByteBuffer work;
    ByteBuffer trcWork(std::vector<uint8_t>(kTrcSize, 0));
    bool trcFound = false;
    // Each normal way out after the path check goes through here, so that buffer and size always
    // agree.
    auto handOut = [&] {
        halftone = work;
        if (halftone.empty())
            size = SIZE{0, 0};
        if (trcFound)
            trc = trcWork;
    };
    if (path.IsEmpty())
        return;
    const CKString mode = ValueName(ModeOf(job));
    const CKString section = IsPcl5(job.pdlFlags) ? CKString(u"PCL5")
                             : (job.pdlFlags & kPclXlFlag) ? CKString(u"PCL6")
                                                            : CKString();
    MicrosoftXmlParser parser(CKString(u"Don't Know"), false);
    // Counted before the load, so a file that fails to load is included.
    ++t_uDefinitionsParses;
    if (!parser.load(path)) {
        handOut();
        return;
    }
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    XmlDomElement root = document ? document->getDocumentElement() : XmlDomElement();
    if (!root.isValid())
        KOVRA_THROW_COM(plat::GetLastError(), "the halftone definitions have no document element");

    const XmlDomNode top = document->AsNode();
    XmlDomNodePtr settings = top.FindNamedChildElementNodeRecursive(CKString(u"HalftoneSettings"), 0);
    // A switch that is missing, or a missing HalftoneSettings element, reads as off. The matching
    // test is then skipped for all sets, whatever their children say.
    auto on = [&](const char16_t* name) {
        return settings && TextIsYes(settings->FindNamedChildElementNode(CKString(name)));
    };
    const bool useFax = on(u"UseFaxHalftones");
    const bool usePrintResolution = on(u"UsePrintResolutionHalftones");
    const bool useRatedSpeed = on(u"UseRatedSpeedHalftones");
    const bool useFaxResolution = on(u"UseFaxResolutionHalftones");
    const bool usePrintQuality = on(u"UsePrintQualityHalftones");
    const bool useApplication = on(u"UseApplicationHalftones");

    XmlDomNodePtr pdl = section.IsEmpty() ? XmlDomNodePtr() : top.FindNamedChildElementNodeRecursive(section, 0);
    // The mode's vocabulary name serves as the element name, so the file has to spell it exactly
    // as ValueName returns it. With neither PDL flag set there is no section and therefore no
    // match.
    XmlDomNodePtr modeNode = pdl ? pdl->FindNamedChildElementNode(mode) : XmlDomNodePtr();
    if (!modeNode) {
        handOut();
        return;
    }
    const CKString speed = Decimal(job.ratedSpeed);
    const CKString application = KovraUtilities::GetNameWithoutExtension(job.applicationName);
    // Only an upper bound, since elements of other names are counted as well; the loop ends
    // earlier at the first index without a HalftoneSet.
    const int32_t children = modeNode->GetNumberOfElementNodes();
    for (int32_t index = 0; index < children; ++index) {
        XmlDomNodePtr set = modeNode->FindNamedChildElementNodeRecursive(CKString(u"HalftoneSet"), index);
        if (!set)
            break;
        const XmlDomNode& s = *set;
        // Any job type but fax, including an unspecified one, is compared as "print".
        if (useFax && !ChildMatches(s, u"kdrv-job-type",
                                    {job.jobType == kJobTypeFax ? ValueName(kJobTypeFax) : CKString(u"print")}))
            continue;
        if (usePrintQuality && !ChildMatches(s, u"print-quality-level", {ValueName(job.printQuality)}))
            continue;
        if (usePrintResolution && !ChildMatches(s, u"kdrv-ms-resolution", {ValueName(job.resolution)}))
            continue;
        if (useFaxResolution && !ChildMatches(s, u"output-quality", {ValueName(job.faxOutputQuality)}))
            continue;
        // Not a case for ChildMatches, because the text may list several speeds: with "30,32" a
        // job of speed 32 passes. An absent element or "any" passes too.
        if (useRatedSpeed) {
            XmlDomNodePtr node = s.FindNamedChildElementNode(CKString(u"kdrv-rated-speed"));
            if (node) {
                const CKString text = node->GetTextValue();
                bool match = text == CKString(u"any");
                std::vector<CKString> speeds;
                KovraUtilities::parseCharacterSeparatedStrings(speeds, text, u',', false, false);
                for (const CKString& one : speeds)
                    match = match || one == speed;
                if (!match)
                    continue;
            }
        }
        if (useApplication && !ChildMatches(s, u"creator-name-pdl", {application}))
            continue;

        // Both sizes are needed, each 1..1024 and at most 1 MiB in all.
        XmlDomNodePtr sizeX = s.FindNamedChildElementNode(CKString(u"HalftoneSizeX"));
        XmlDomNodePtr sizeY = s.FindNamedChildElementNode(CKString(u"HalftoneSizeY"));
        // A set with missing or unusable sizes is skipped like one that does not match, so a later
        // set can still be chosen.
        if (!sizeX || !sizeY)
            continue;
        const int32_t x = sizeX->GetLongValue(), y = sizeY->GetLongValue();
        XmlDomNodePtr outX = s.FindNamedChildElementNode(CKString(u"HalftoneOutputSizeX"));
        XmlDomNodePtr outY = s.FindNamedChildElementNode(CKString(u"HalftoneOutputSizeY"));
        // Each output side falls back to the input side on its own, so a set may give just one of
        // them.
        const int32_t w = outX ? outX->GetLongValue() : x;
        const int32_t h = outY ? outY->GetLongValue() : y;
        auto valid = [](int32_t a, int32_t b) {
            // The sides are checked before the product is formed. 1024 x 1024 gives exactly
            // 1048576 bytes and is still accepted.
            return a >= 1 && b >= 1 && a <= kMaximumSetSide && b <= kMaximumSetSide &&
                   static_cast<size_t>(a) * static_cast<size_t>(b) <= kMaximumSetBytes;
        };
        if (!valid(x, y) || !valid(w, h))
            continue;
        // Zero-filled, so a HalftoneArray with too few numbers, or none, still yields x times y
        // bytes.
        work = ByteBuffer(std::vector<uint8_t>(static_cast<size_t>(x) * static_cast<size_t>(y), 0));
        XmlDomNodePtr array = s.FindNamedChildElementNode(CKString(u"HalftoneArray"));
        ParseByteList(array ? array->GetTextValue() : CKString(), work);
        size = SIZE{x, y};
        if (outX || outY) {
            std::vector<uint8_t> bytes = work.bytes();
            // The bytes are cut or padded at the end of the run, not row by row: a 4 x 4 list put
            // out as 8 x 4 holds its 16 bytes followed by 16 zeros.
            bytes.resize(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            work = ByteBuffer(std::move(bytes));
            size = SIZE{w, h};
        }
        XmlDomNodePtr trcNode = s.FindNamedChildElementNode(CKString(u"TRCArray"));
        if (trcNode) {
            ParseByteList(trcNode->GetTextValue(), trcWork);
            trcFound = true;
        }
        // The first usable match wins, so in the file specific sets have to stand before general
        // ones.
        break;
    }
    handOut();
}

// Chooses a built-in set by product id, rated speed and resolution. An unknown product, or a speed
// outside the listed bands, returns an empty buffer and leaves the size as the caller set it,
// which is why RenderBitmapWithHalftone clears it first.
ByteBuffer PclHalftone::SelectHalftoneScreenTable(const HalftoneJob& job, SIZE& size) {
    using namespace halftonetables;
    static const ScreenSet setA{16, 16, {kSetA[0], kSetA[1], kSetA[2], kSetA[3], kSetA[4], kSetA[5]}};
    static const ScreenSet setB{16, 16, {kSetB[0], kSetB[1], kSetB[2], kSetB[3], kSetB[4], kSetB[5]}};
    // These sets have no PCL 5 matrices, so a PCL 5 job that is sent to them ends up with an empty
    // buffer and 0 x 0.
    static const ScreenSet set1200[3] = {
        {24, 16, {nullptr, nullptr, nullptr, k1200Dpi[0], k1200Dpi[1], k1200Dpi[2]}},
        {24, 16, {nullptr, nullptr, nullptr, k1200Dpi[3], k1200Dpi[4], k1200Dpi[5]}},
        {24, 16, {nullptr, nullptr, nullptr, k1200Dpi[6], k1200Dpi[7], k1200Dpi[8]}},
    };
    const bool at1200 = job.resolution == kResolution1200x3;
    // One set per speed band. A PK30 at speed 45 takes the second 1200 set at that resolution and
    // setB otherwise; at speed 75 it takes the third one or setA.
    const ScreenSet* c = at1200 ? &set1200[0] : &setB;
    const ScreenSet* d = at1200 ? &set1200[1] : &setB;
    const ScreenSet* e = at1200 ? &set1200[2] : &setA;
    auto speedIn = [&](std::initializer_list<int32_t> speeds) {
        for (int32_t s : speeds)
            if (job.ratedSpeed == s)
                return true;
        return false;
    };
    const CKString& p = job.productId;
    const ScreenSet* chosen = nullptr;
    // For these products the resolution does not count and each speed finds a set: the listed ones
    // take setB, the rest setA.
    if (p == CKString(u"PQ30") || p == CKString(u"PFLN") || p == CKString(u"PBGE"))
        chosen = speedIn({32, 35, 38, 45, 55}) ? &setB : &setA;
    if (p == CKString(u"PW04"))
        chosen = &setB;
    if (p == CKString(u"PK30") || p == CKString(u"PSYJ") || p == CKString(u"PKQH")) {
        if (speedIn({30, 32, 35, 38}))
            chosen = c;
        else if (speedIn({40, 45, 50, 55}))
            chosen = d;
        else if (speedIn({65, 75, 87, 90}))
            chosen = e;
    }
    if (!chosen)
        return ByteBuffer();
    size = SIZE{chosen->width, chosen->height};
    return Pick(*chosen, job.pdlFlags, ModeOf(job), size);
}

// Only the PCL 5 normal matrix exists, so the job's mode is not consulted. For product 8074 with
// another PDL, Pick returns an empty buffer and sets the size to 0 x 0.
ByteBuffer PclHalftone::BuildProductHalftoneTable(const HalftoneJob& job, SIZE& size) {
    static const ScreenSet product{96, 96, {halftonetables::kProduct, nullptr, nullptr, nullptr, nullptr, nullptr}};
    if (job.productId != CKString(u"8074"))
        return ByteBuffer();
    size = SIZE{product.width, product.height};
    return Pick(product, job.pdlFlags, kNormal, size);
}

// With force the product test is skipped and any job gets this table; without it only PO04 does.
// The mode is fixed to normal, the one column filled for either PDL.
ByteBuffer PclHalftone::BuildHalftoneTable(const HalftoneJob& job, SIZE& size, bool force) {
    static const ScreenSet fine{
        256, 256, {halftonetables::kFinePcl5, nullptr, nullptr, halftonetables::kFinePcl6, nullptr, nullptr}};
    if (!force && job.productId != CKString(u"PO04"))
        return ByteBuffer();
    // PCL 5 is handed out as 128 x 128, or 16384 bytes, the others as 256 x 256, or 65536. Since
    // Pick copies one run, the PCL 5 matrix is read as rows of 128.
    size = IsPcl5(job.pdlFlags) ? SIZE{fine.width / 2, fine.height / 2} : SIZE{fine.width, fine.height};
    return Pick(fine, job.pdlFlags, kNormal, size);
}

namespace {

// A 32-bit printer data value; false when absent or of another size.
bool ReadDword(Printer& printer, const char16_t* name, uint32_t& value) {
    ByteBuffer bytes;
    if (!printer.GetPrinterData(CKString(name), bytes) || bytes.size() != 4)
        return false;
    // Put together low byte first: 01 00 00 00 reads as 1. The casts keep the shifts unsigned, so
    // a top byte of 128 or more does not overflow an int.
    value = uint32_t(bytes.data()[0]) | uint32_t(bytes.data()[1]) << 8 | uint32_t(bytes.data()[2]) << 16 |
            uint32_t(bytes.data()[3]) << 24;
    return true;
}

// Stores the bytes actually used, or a text when there are none, in the printer's data. It opens a
// second handle by queue name because writing needs more rights than the job's handle may have.
// Failures stay in here so that reporting cannot stop a print job.
void WriteReport(PrinterHandle handle, const char16_t* name, const ByteBuffer& bytes, const char16_t* textWhenEmpty) {
    try {
        CKString queue;
        if (!Printer::GetPrinterName(handle, queue))
            return;
        Printer writer;
        if (!writer.CreateAllAccessHandle(queue))
            return;  // not the administrator: nothing is reported
        if (!bytes.empty()) {
            writer.SetPrinterData(CKString(name), plat::REG_BINARY, bytes.data(), bytes.getDword());
        } else {
            const CKString text(textWhenEmpty);
            std::vector<uint8_t> utf16;
            // The extra character is the terminating null, which a REG_SZ value should include.
            // Each character goes out low byte first, so 'N' is stored as 4E 00.
            for (char16_t c : std::u16string_view(text.c_str(), static_cast<size_t>(text.GetLength()) + 1)) {
                utf16.push_back(static_cast<uint8_t>(c & 0xFF));
                utf16.push_back(static_cast<uint8_t>(c >> 8));
            }
            writer.SetPrinterData(CKString(name), plat::REG_SZ, utf16.data(), static_cast<uint32_t>(utf16.size()));
        }
    } catch (const KovraException&) {
        // A report that cannot be written is dropped.
    }
}

}  // namespace

// Lets values stored on the printer replace what was selected. Returns true if the halftone or the
// TRC was changed. Values that are missing or of the wrong size leave the caller's buffers as they
// are.
bool PclHalftone::LoadTestHalftoneAndTrc(PrinterHandle handle, ByteBuffer& halftone, SIZE& size, ByteBuffer& trc) {
    bool applied = false;
    if (!Printer::IsValidHandle(handle))
        return false;  // no printer, no test values
    try {
        Printer printer(handle);
        uint32_t enable = 0;
        const bool halftonePresent = ReadDword(printer, u"TestHalftone_Enable", enable);
        // 1 takes the stored matrix and 2 removes the halftone; other values change nothing,
        // though the report is still written.
        if (halftonePresent && enable == 1) {
            uint32_t x = 0, y = 0;
            if (ReadDword(printer, u"TestHalftone_SizeX", x) && ReadDword(printer, u"TestHalftone_SizeY", y) &&
                x >= 4 && x <= 256 && y >= 4 && y <= 256) {
                ByteBuffer data;
                // The data must fit the stated sides exactly, so 16 x 16 needs 256 bytes. Buffer
                // and size are set only after that test and therefore stay a matching pair.
                if (printer.GetPrinterData(CKString(u"TestHalftone_Data"), data) && data.size() == size_t(x) * y) {
                    halftone = data;
                    size = SIZE{static_cast<int32_t>(x), static_cast<int32_t>(y)};
                    applied = true;
                }
            }
        } else if (halftonePresent && enable == 2) {
            GetNoHalftone(halftone, size);
            applied = true;
        }
        // Reports the halftone as it stands now, so with rejected test data it shows the one
        // selected earlier.
        if (halftonePresent)
            WriteReport(handle, u"TestHalftoneOutput_Actual_Data_Used", halftone,
                        u"Unidrv used a default halftone, not a Kovra custom halftone.");

        uint32_t trcEnable = 0;
        const bool trcPresent = ReadDword(printer, u"TestTRC_Enable", trcEnable);
        // Any value but 0 switches this on, unlike the halftone, where 1 and 2 differ.
        if (trcPresent && trcEnable != 0) {
            ByteBuffer data;
            if (printer.GetPrinterData(CKString(u"TestTRC_Data"), data) && data.size() == kTrcSize) {
                trc = data;
                applied = true;
            }
        }
        if (trcPresent)
            WriteReport(handle, u"TestTRCOutput_Actual_Data_Used", trc.size() == kTrcSize ? trc : ByteBuffer(),
                        u"No TRC will be used");
    } catch (const KovraException&) {
        // Without the printer's data the tables stay as they are.
    }
    return applied;
}

// Runs the whole selection: built-in or XML tables, then test values, then the default. The
// outputs are cleared first because several of the steps leave them untouched when they find
// nothing.
void PclHalftone::RenderBitmapWithHalftone(const HalftoneJob& job, ByteBuffer& halftone, SIZE& size, ByteBuffer& trc,
                                           bool defaultWhenNone) {
    size = SIZE{0, 0};
    halftone.clear();
    trc.clear();
    // Other jobs skip the selection but still go through the test values and the default below.
    if (job.monochrome) {
        if (job.definitionsPath.IsEmpty()) {
            switch (job.controllerFamily) {
            case kFamilyZandrel:
                halftone = BuildProductHalftoneTable(job, size);
                break;
            case kFamilyWintrell:
                // Fax jobs of this family go by fax output quality, the others by product, speed
                // and resolution.
                if (job.jobType == kJobTypeFax)
                    GetHalftoneForJob(halftone, job.printer, job.devmode, job.halftoneMode, size);
                else
                    halftone = SelectHalftoneScreenTable(job, size);
                break;
            case kFamilyLumtar:
                GetSmallHalftoneForJob(halftone, job.printer, job.devmode, job.halftoneMode, size);
                break;
            case kFamilyHalvorine:
                halftone = BuildHalftoneTable(job, size, false);
                break;
            default:
                break;  // the other families have no table of their own
            }
        } else {
            const CKString name = GetHalftoneSelectionName(job);
            const CKString trcName = GetTrcSelectionName(job);
            PCLHalftonesCacheEntry entry;
            if (GlobalCaches::CheckPCLHalftonesCache(name, entry)) {
                size = entry.first;
                halftone = entry.second;
                // The TRC has its own entry; if that is gone while the halftone is still cached,
                // the TRC stays empty.
                if (GlobalCaches::CheckPCLHalftonesCache(trcName, entry))
                    trc = entry.second;
            } else {
                PrepareHalftoneRendering(halftone, job.definitionsPath, job, size, trc);
                // An empty result is stored too, so a file without a match is not parsed again for
                // each such job. If the parsing throws, nothing is stored.
                GlobalCaches::AddPCLHalftonesCacheEntry(name, PCLHalftonesCacheEntry(size, halftone));
                // The size stored with a TRC is only a filler: a later hit reads back the bytes
                // alone.
                GlobalCaches::AddPCLHalftonesCacheEntry(trcName, PCLHalftonesCacheEntry(SIZE{16, 16}, trc));
            }
        }
    }
    // Has to follow the caching, so that test values affect this call only and never enter the
    // shared entries.
    LoadTestHalftoneAndTrc(job.printer, halftone, size, trc);
    // Last, so that it covers each way of ending up empty, including a halftone removed by the
    // test setting 2.
    if (halftone.empty() && defaultWhenNone)
        halftone = BuildHalftoneTableForJob(job, size);
}

// The count of the calling thread only; a job answered from the cache does not raise it.
uint32_t PclHalftone::GetDefinitionsParseCount() noexcept { return t_uDefinitionsParses; }
