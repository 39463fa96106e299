/*
 * Works out, from the devmode, the printer's settings and the job's record, what accompanies a
 * print job: a tracker process, banner text with its font metrics, XML-like descriptions of
 * watermarks and LAN faxes, and a running count of sheets saved. The functions that touch the
 * printer, files or settings gather plain values and pass them to functions that decide or format:
 * StartJobTracker fills TrackerFacts for ShouldStartTracker, and UpdateEcoCounters fills EcoJob
 * for SheetsSaved. Banner and description results leave as numbered fields of a
 * ClientJobDataVerticalFeature. The only state shared between calls in memory is the replaceable
 * tracker launcher, which has its own lock.
 */
#include "complugins/kovraui/documentevents/JobSetUp.h"

#include <fcntl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "platform/gdi/Gdi.h"
#include "platform/paths/Paths.h"
#include "platform/process/Process.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/KProcess.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/PrintJob.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/persist/UTF8Ini.h"

namespace docevents {

namespace {

// Features and values the set-up reads.
constexpr int32_t kJobTypeFeature = 36, kDeviceTracking = 1043, kDocumentTracking = 974, kDevice256 = 256,
                  kDevice239 = 239, kLdapPrint = 1029, kBannerFeature = 931, kResolutionFeature = 8;
constexpr int32_t kPageRange = 60, kCopiesFeature = 43, kCopiesMode = 44, kPagesPerSide = 215, kJobSheets = 706;
constexpr int32_t kWatermarkFeature = 155, kDrawModeFeature = 156;
constexpr int32_t kJobTypeFax = 7894;

// Guards g_launcher. An empty g_launcher means DefaultLaunch runs the program.
std::mutex g_launcherLock;
TrackerLauncher g_launcher;

bool EqualsNoCase(const CKString& a, std::u16string_view b) { return plat::EqualsNoCase(a.ToU16String(), b); }

// Yields the fallback for a null reader, an empty attribute list and a feature that is not
// present, so callers may pass a null devmode. With the default fallback, an absent option and a
// stored 0 look the same.
int32_t Option(const AttributeBytesReader* reader, int32_t feature, int32_t fallback = 0) {
    if (!reader || reader->IsAttributeBytesListEmpty())
        return fallback;
    bool found = false;
    const int32_t v = reader->GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found);
    return found ? v : fallback;
}

// An absent feature counts as false, whatever value the reader returned with it.
bool Boolean(const AttributeBytesReader* reader, int32_t feature) {
    if (!reader || reader->IsAttributeBytesListEmpty())
        return false;
    bool found = false;
    const bool v = reader->GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found);
    return found && v;
}

bool DefaultLaunch(const CKString& program, const std::vector<CKString>& arguments) {
    const CKString folder(plat::GetKnownFolderPath(plat::KnownFolder::Documents));
    // The tracker runs on its own; its handle is not kept.
    KProcessHandle process = KProcess().SpawnProcess(program, arguments, 0, folder.IsEmpty() ? nullptr : &folder);
    // The handle is closed at once, which does not end the process; afterwards its value is only
    // compared with null to report whether the start worked.
    if (process)
        plat::CloseHandle(process);
    return process != nullptr;
}

}  // namespace

// ---- job tracker

bool ShouldStartTracker(const TrackerFacts& f) {
    // Both sides must agree: the device value must differ from 11002 and the document value must
    // be 10302 or 10304. A document without the feature reads as 0 and therefore gets no tracker.
    const bool supported = f.deviceTracking != 11002 && (f.documentTracking == 10302 || f.documentTracking == 10304);
    if (!supported || f.device256 == 7751)
        return false;
    for (int32_t type : {7891, 7893, 7897, 7898, 7900})
        if (f.jobType == type)
            return false;
    if (f.jobType == 7899 && f.family == 8430)
        return false;
    if (f.family == 8432)
        return false;
    // Fax jobs need a product with KBDS support, and even then product HJLK is excluded. When no
    // product data was given, kbdsSupport is false, so a fax job stops here.
    if (f.jobType == kJobTypeFax && (!f.kbdsSupport || EqualsNoCase(f.productId, u"HJLK")))
        return false;
    // Both ends of the range are included: 7623 and 7627 refuse, 7622 and 7628 pass.
    if (f.family == 8433 && !f.kbdsSupport && f.device239 >= 7623 && f.device239 <= 7627)
        return false;
    return !f.address.IsEmpty() && !f.printToFile && f.wanted && f.interactive && f.internalJob == 0 &&
           !EqualsNoCase(f.productId, u"UNIV") && !f.cancelled && !EqualsNoCase(f.outputPort, u"NUL") && !f.ldapPrint;
}

// The list has four entries in both cases, but the positions differ: without a key the document
// name moves up to second place and the empty string comes third. The receiving program has to
// cope with both orders, so keep them as they are.
std::vector<CKString> TrackerArguments(const CKString& printerName, const CKString& jobKey,
                                       const CKString& documentName, const CKString& address) {
    if (jobKey.IsEmpty())
        return {printerName, documentName, CKString(), address};
    return {printerName, jobKey, documentName, address};
}

void SetTrackerLauncherForTests(TrackerLauncher launcher) {
    std::lock_guard<std::mutex> lock(g_launcherLock);
    g_launcher = std::move(launcher);
}

// Collects facts in two rounds, the second only if the first has not already ruled the tracker
// out, then finds the program, builds its arguments and launches it. A false result covers both a
// job that wants no tracker and a start that failed; the caller cannot tell them apart.
bool StartJobTracker(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode* devmode, ProductData* productData,
                     bool interactive, bool cancelled, const plat::JobInfo* job) {
    Printer queue(printer);
    DeviceSettingsManager settings(queue);
    // Stands in when the caller has no product data, so that the reference below is valid. The
    // known flag keeps it from being queried; family then stays 0, kbdsSupport false and productId
    // empty.
    ProductData empty;
    const bool known = productData != nullptr;
    ProductData& product = productData ? *productData : empty;
    TrackerFacts f;
    f.deviceTracking = Option(&settings, kDeviceTracking);
    f.documentTracking = Option(devmode, kDocumentTracking);
    f.device256 = Option(&settings, kDevice256);
    f.device239 = Option(&settings, kDevice239);
    f.jobType = Option(devmode, kJobTypeFeature);
    f.family = known ? product.GetControllerFamily(true) : 0;
    f.kbdsSupport = known && !product.GetInfo(CKString(u"KBDS_SUPPORT")).IsEmpty();
    if (known)
        product.GetInfo(ProductData::eInfoProductId, f.productId);
    f.interactive = interactive;
    f.cancelled = cancelled;
    f.ldapPrint = Boolean(&settings, kLdapPrint);
    {
        // Each of the remaining facts can only keep the tracker from
        // starting: when the facts known so far already do, the port, the
        // job's record and the user's choices are not asked.
        TrackerFacts best = f;
        // An empty address refuses, so any non-empty text serves for this trial. The other unread
        // facts keep their TrackerFacts defaults (no print to file, internal job 0, empty port),
        // which are the values that let a job pass.
        best.address = CKString(u"-");
        best.wanted = true;
        if (!ShouldStartTracker(best))
            return false;
    }
    // The address the user gave (attribute 14) unless its kind (attribute
    // 15, a number or its text) is 4.
    if (devmode && devmode->HasAttribute(15)) {
        // The kind may be stored as a number or as text, so both forms are tried. Without
        // attribute 15 the block is skipped and attribute 14 is not looked at; the address then
        // comes from the printer below, as it does for kind 4.
        uint32_t number = 0;
        CKString text;
        const bool four = (devmode->GetDwordAttribute(15, number) && number == 4) ||
                          (devmode->GetStringAttribute(15, text) && text == CKString(u"4"));
        if (!four)
            devmode->GetStringAttribute(14, f.address);
    }
    if (f.address.IsEmpty())
        f.address = Printer::GetCurrentPrinterIPOrHost(printer);
    VirtualizedPDevJobDataMgr record(dc, printer, 0u);
    CKString output;
    // Any text in this item marks the job as printing to a file, which refuses the tracker; the
    // text itself is not used.
    record.GetStringValue(vertical::item::kPreparationText, output);
    f.printToFile = !output.IsEmpty();
    User user(u"PrinterDriver");
    // Either of the two notification settings is enough; the second is read only when the first is
    // false.
    f.wanted = user.GetUserDataBooleanFromRegistry(CKString(u"JobTracker"), CKString(u"NotifyOnCompletedJobs"), true,
                                                   false) ||
               user.GetUserDataBooleanFromRegistry(CKString(u"JobTracker"), CKString(u"NotifyOnOtherJobs"), true,
                                                   false);
    record.GetDwordValue(vertical::item::kInternalJob, f.internalJob);
    record.GetStringValue(kItemOutputPort, f.outputPort);
    if (!ShouldStartTracker(f))
        return false;

    const CKString program = PrintDriver().GetDriverFiles(printer, PrintDriver::JobWatch);
    if (program.IsEmpty())
        return false;
    CKString userName;
    User::GetCurrentUserName(userName);
    // A caller's job record is used for the key and, below, for the document name, which spares a
    // second query to the spooler. Without one, both are looked up by jobId.
    const CKString jobKey = job ? PrintJob::GetTuvrelPrintJobIDkey(job, userName)
                                : PrintJob().GetTuvrelPrintJobIDkey(printer, jobId, userName);
    plat::JobInfo info;
    // Stays empty when the job cannot be read; the tracker is still started, with an empty
    // document name.
    CKString document;
    if (job)
        document = CKString(job->document);
    else if (plat::GetJob(printer, jobId, 1, info) == plat::ERROR_SUCCESS)
        document = CKString(info.document);
    TrackerLauncher launch;
    {
        // The launcher is copied under the lock and called after the lock is released, so a slow
        // start does not block SetTrackerLauncherForTests, and a launcher that itself calls that
        // function does not deadlock.
        std::lock_guard<std::mutex> lock(g_launcherLock);
        launch = g_launcher;
    }
    const std::vector<CKString> arguments = TrackerArguments(queue.GetPrinterName(), jobKey, document, f.address);
    // A KovraException from the launcher is turned into false, so a failed tracker start does not
    // interrupt the print job. Other exception types still reach the caller.
    try {
        return launch ? launch(program, arguments) : DefaultLaunch(program, arguments);
    } catch (const KovraException&) {
        return false;
    }
}

// ---- banner

CKString FormatBannerText(const CKString& user, const plat::SystemTime& utc, const CKString& document) {
    // The submission time arrives as UTC. It is packed into a tm, whose years count from 1900 and
    // months from 0, turned into a time_t by timegm, which reads the fields as UTC, and then split
    // again in the local zone. Using mktime instead would treat the fields as local time and shift
    // the result by the zone's offset.
    std::tm t{};
    t.tm_year = utc.year - 1900;
    t.tm_mon = utc.month - 1;
    t.tm_mday = utc.day;
    t.tm_hour = utc.hour;
    t.tm_min = utc.minute;
    t.tm_sec = utc.second;
    const std::time_t when = timegm(&t);
    std::tm local{};
    localtime_r(&when, &local);
    // Maps 0-23 to a 12-hour clock: hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM. Without
    // the special case, midnight and noon would print as 0.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d/%d/%04d %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return CKString(u"User ID: ") + user + CKString(u", Date/Time: ") + CKString(stamp) +
           CKString(u", Document Name: ") + document;
}

// Does nothing unless the banner option is 10185 or 10186, which also covers a null devmode, and
// gives up when the spooler cannot supply the job. Text and metrics are set together and then
// committed, so the metrics describe exactly the text sent beside them.
void PrintBannerText(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode* devmode) {
    const int32_t banner = Option(devmode, kBannerFeature);
    if (banner != 10185 && banner != 10186)
        return;
    plat::JobInfo info;
    if (plat::GetJob(printer, jobId, 2, info) != plat::ERROR_SUCCESS)
        return;
    const CKString text = FormatBannerText(CKString(info.userName), info.submitted, CKString(info.document));
    // Any option without a case below, including an absent one, keeps 600 by 600. Only 5025 has
    // different horizontal and vertical values.
    int32_t x = 600, y = 600;
    switch (Option(devmode, kResolutionFeature)) {
    case 5020: x = y = 200; break;
    case 5021: x = y = 300; break;
    case 5022: x = y = 400; break;
    case 5025: x = 1200; y = 600; break;
    case 5026: x = y = 1200; break;
    case 5027: x = y = 1800; break;
    case 5028: x = y = 2400; break;
    default: break;
    }
    // One bit of the printer's PDL flags chooses the font that is measured; the resulting widths
    // differ between the two.
    const bool helvetica = (vertical::ReadPdlFlags(printer) & 0x200) != 0;
    ClientJobDataVerticalFeature data(printer, dc, jobId);
    data.SetStringParameter(kFieldBannerText, text);
    data.SetBinaryParameter(kFieldBannerMetrics, BannerMetrics(text, helvetica, x, y));
    data.CommitAdditions();
}

// The font file fontconfig gives for a family.
std::string BannerFontFile(const char* family) {
    return plat::MatchFontFile(family, false, false);
}

// Writes the low 32 bits with the least significant byte first, independent of the host's byte
// order: 600 (0x258) becomes 58 02 00 00. Negative values come out in two's complement.
void PutWord32(ByteBuffer& out, int64_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.appendLpbyte(b, 4);
}

// Builds a block of little-endian 32-bit words: five fixed ones, then the advances. If the font
// cannot be found, opened or sized, width, height and ascent stay 0 and no advances follow, but
// the block still has its 20 bytes with the resolutions in place.
ByteBuffer BannerMetrics(const CKString& text, bool helvetica, int32_t xResolution, int32_t yResolution) {
    // A 9-point font at the job's resolution: the text's width and height
    // in device pixels, its ascent, the resolutions, then each character's
    // advance (scalable fonts only).
    int64_t width = 0, height = 0, ascent = 0;
    std::vector<int64_t> advances;
    const std::string file = BannerFontFile(helvetica ? "Helvetica" : "Arial");
    FT_Library library = nullptr;
    if (!file.empty() && FT_Init_FreeType(&library) == 0) {
        // The owners release in reverse order of creation, the face before the library. That order
        // matters because FT_Done_FreeType also destroys the faces still open in it, and a later
        // FT_Done_Face would touch freed memory.
        std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> libraryOwner(library, FT_Done_FreeType);
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
            std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> faceOwner(face, FT_Done_Face);
            // FreeType takes sizes in 1/64 point, hence 9 * 64; a width of 0 means the same as the
            // height. At 600 dpi the em square is 9 * 600 / 72 = 75 pixels.
            if (FT_Set_Char_Size(face, 0, 9 * 64, FT_UInt(xResolution), FT_UInt(yResolution)) == 0) {
                // Size metrics are in 1/64 pixel, so the shift by 6 gives whole pixels. The
                // descender is normally negative, so subtracting it adds the part below the
                // baseline to the height.
                ascent = face->size->metrics.ascender >> 6;
                height = (face->size->metrics.ascender - face->size->metrics.descender) >> 6;
                const bool scalable = FT_IS_SCALABLE(face);
                for (char16_t c : text.View()) {
                    // A character that fails to load adds neither width nor an advance. The text
                    // is walked by UTF-16 unit.
                    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
                        continue;
                    const int64_t advance = face->glyph->advance.x >> 6;
                    width += advance;
                    if (scalable)
                        advances.push_back(advance);
                }
            }
        }
    }
    ByteBuffer out;
    for (int64_t v : {width, height, ascent, int64_t(xResolution), int64_t(yResolution)})
        PutWord32(out, v);
    for (int64_t v : advances)
        PutWord32(out, v);
    return out;
}

// ---- job description

void JobDescription::Add(const char16_t* element, int32_t value) {
    m_sText += u"<";
    m_sText += element;
    m_sText += u">";
    const std::string digits = std::to_string(value);
    m_sText.append(digits.begin(), digits.end());
    m_sText += u"</";
    m_sText += element;
    m_sText += u">";
}

void JobDescription::Add(const char16_t* element, const CKString& text, size_t longest) {
    // The limit counts UTF-16 units of the raw text and is applied before escaping, so an entity
    // is never cut in half and the written text may be longer than the limit: 32 ampersands under
    // a limit of 32 take 160 characters. A limit of 0 means no cut.
    std::u16string value = text.ToU16String();
    if (longest && value.size() > longest)
        value.resize(longest);
    m_sText += u"<";
    m_sText += element;
    m_sText += u">";
    for (char16_t c : value) {
        switch (c) {
        case u'&': m_sText += u"&amp;"; break;
        case u'<': m_sText += u"&lt;"; break;
        case u'>': m_sText += u"&gt;"; break;
        case u'"': m_sText += u"&quot;"; break;
        case u'\'': m_sText += u"&apos;"; break;
        default:
            // Line feeds and carriage returns are dropped as well, so a text of several lines is
            // joined without a separator.
            if (c >= 0x20 || c == u'\t')
                m_sText.push_back(c);
            break;
        }
    }
    m_sText += u"</";
    m_sText += element;
    m_sText += u">";
}

// The data type and draw mode are written in every case. The rest needs a positive id and a
// definitions path, and then depends on the type: 0 and 1 add text and font keys, 2 adds scale and
// picture path, and other types get just the common keys.
CKString DescribeWatermark(int32_t dataType, int32_t drawMode, int32_t watermarkId, const CKString& iniPath) {
    JobDescription d;
    d.Add(u"IniDataType", dataType);
    d.Add(u"DrawMode", drawMode);
    if (watermarkId > 0 && !iniPath.IsEmpty()) {
        auto number = [&](const char16_t* key) { return kWmGetIntFromIni(iniPath, watermarkId, CKString(key)); };
        const int32_t type = number(wmkeys::kType);
        int32_t density = number(wmkeys::kDensity);
        // Density is a percentage from 1 to 100; anything outside, such as 0 or 150, becomes 25.
        if (density < 1 || density > 100)
            density = 25;
        d.Add(u"Type", type);
        d.Add(u"Density", density);
        d.Add(u"XOffset", number(wmkeys::kXOffset));
        d.Add(u"YOffset", number(wmkeys::kYOffset));
        d.Add(u"Version", number(wmkeys::kVersion));
        if (type == 0 || type == 1) {
            d.Add(u"KvrWmText", kWmGetStrFromIni(iniPath, watermarkId, CKString(wmkeys::kText)));
            // Each of these keys serves both as the name looked up in the definitions file and as
            // the element name written.
            for (const char16_t* key : {wmkeys::kRed, wmkeys::kBlue, wmkeys::kGreen, wmkeys::kFontHeight,
                                        wmkeys::kFontEsc, wmkeys::kFontWeight, wmkeys::kFontItalic,
                                        wmkeys::kFontUnderline, wmkeys::kFontStrikeOut, wmkeys::kFontCharSet})
                d.Add(key, number(key));
            d.Add(u"FontFaceName", kWmGetStrFromIni(iniPath, watermarkId, CKString(wmkeys::kFontFaceName)));
        } else if (type == 2) {
            d.Add(u"Scale", number(wmkeys::kScale));
            d.Add(u"PicturePath", kWmGetStrFromIni(iniPath, watermarkId, CKString(wmkeys::kPicturePath)));
        }
    }
    return CKString(d.Text());
}

bool AttachFaxDataFile(ClientJobDataVerticalFeature& data, const CKString& file) {
    if (file.IsEmpty())
        return false;
    const std::string path = file.ToUtf8();
    // lstat does not follow links, so a symbolic link fails the regular-file test. The size test
    // here avoids reading a file that is plainly too large.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kLargestFaxDataFile)
        return false;
    ByteBuffer bytes;
    try {
        // Asks for one byte more than allowed: if the file has grown since the size was taken, the
        // extra byte shows up in the check below and the file is refused rather than attached cut
        // short.
        SimpleFile(file).ReadTheFile(bytes, uint32_t(kLargestFaxDataFile + 1));
    } catch (const KovraException&) {
        return false;
    }
    if (bytes.empty() || bytes.size() > kLargestFaxDataFile)
        return false;
    // The field carries the compressed buffer's serialized state, not the file's raw bytes, so the
    // size limit applies to the data before compression.
    CabCompressedBuffer compressed;
    compressed.Store(bytes);
    ByteBuffer state;
    compressed.GetCompressedBufferState(state);
    data.SetBinaryParameter(kFieldFaxDataFile, state);
    return true;
}

CKString DescribeLanFaxJob(const AttributeBytesReader& devmode) {
    constexpr int32_t kFaxOutCol = 332, kRecipientInfo = 335, kSenderInfo = 336, kCoverSheetCol = 363,
                      kCsText = 364, kCsName = 366, kCsOrganization = 367, kCsVoiceNumber = 368,
                      kCsFaxNumber = 369, kCsEmail = 370, kCsSizeX = 375, kCsSizeY = 376;
    // Two nested collections: the fax-out collection comes from the devmode and the cover sheet
    // from inside it. The show or hide options are read from the outer one, paper sizes and texts
    // from the inner one.
    AttributeBytesIndexedList fax, sheet;
    if (!devmode.IsAttributeBytesListEmpty())
        devmode.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kFaxOutCol), fax);
    fax.GetCollection(AttributeBytesFeatureId(kCoverSheetCol), sheet);
    // show, hide, custom: 1, 0, 2.
    auto shown = [&fax](int32_t feature, int32_t show) {
        bool found = false;
        const int32_t v = fax.GetOptionValue(AttributeBytesFeatureId(feature), &found);
        return !found ? 0 : v == show ? 1 : v == show + 2 ? 2 : 0;
    };
    // Converts tenths of a millimetre to 1/96 inch. One inch is 254 tenths, and adding 127 rounds
    // to the nearest: 2100 gives 201727 / 254 = 794, and 2970 gives 1123. Missing, zero or
    // negative sizes give 0.
    auto size = [&sheet](int32_t feature) {
        bool found = false;
        const int64_t tenths = sheet.GetIntegerValue(AttributeBytesFeatureId(feature), &found);
        return found && tenths > 0 ? int32_t((tenths * 96 + 127) / 254) : 0;
    };
    auto text = [&sheet](int32_t feature) {
        bool found = false;
        return sheet.GetStringValue(AttributeBytesFeatureId(feature), &found);
    };
    JobDescription d;
    d.Add(u"PaperSizeX", size(kCsSizeX));
    d.Add(u"PaperSizeY", size(kCsSizeY));
    const int32_t sender = shown(kSenderInfo, 8370);
    d.Add(u"SenderInfo", sender);
    if (sender != 0) {
        d.Add(u"Name", text(kCsName), 32);
        d.Add(u"Email", text(kCsEmail), 60);
        d.Add(u"Organization", text(kCsOrganization), 60);
        d.Add(u"FaxNumber", text(kCsFaxNumber), 47);
        d.Add(u"VoiceNumber", text(kCsVoiceNumber), 47);
    }
    const int32_t recipient = shown(kRecipientInfo, 8360);
    d.Add(u"RecipientInfo", recipient);
    if (recipient == 2)
        d.Add(u"CustomRecipientText", text(kCsText));
    return CKString(d.Text());
}

// Sets the fields without committing them, unlike PrintBannerText; that is left to the caller. A
// fax data file that cannot be attached does not stop the rest, since its result is not checked.
void WriteJobDescription(ClientJobDataVerticalFeature& data, KDevmode& devmode, PrinterHandle,
                         const CKString& watermarkIni, const CKString& faxWatermarkIni, const CKString& faxDataFile) {
    const bool fax = Option(&devmode, kJobTypeFeature) == kJobTypeFax;
    if (fax) {
        data.SetStringParameter(kFieldFaxDescription, DescribeLanFaxJob(devmode));
        AttachFaxDataFile(data, faxDataFile);
    }
    int32_t watermarkId = 0;
    if (!devmode.IsAttributeBytesListEmpty()) {
        bool found = false;
        CKString name;
        devmode.GetAttributeBytesIndexedListRef().GetOptionValueOrNewId(AttributeBytesFeatureId(kWatermarkFeature),
                                                                        name, &found);
        // The chosen watermark's name is read as a decimal id. A name that does not start with a
        // number gives 0, which DescribeWatermark treats as no watermark.
        if (found && !name.IsEmpty())
            watermarkId = std::atoi(name.ToUtf8().c_str());
    }
    const int32_t drawMode = Option(&devmode, kDrawModeFeature);
    data.SetStringParameter(kFieldWatermarkDescription,
                            DescribeWatermark(kFieldWatermarkDescription, drawMode, watermarkId, watermarkIni));
    if (fax)
        data.SetStringParameter(kFieldFaxWatermarkDescription,
                                DescribeWatermark(kFieldFaxWatermarkDescription, drawMode, 0, faxWatermarkIni));
}

// ---- LDAP

bool LdapStepPasses(int32_t mode, bool authenticated) { return mode != 1 || authenticated; }

// ---- eco counters

int32_t SheetsSaved(const EcoJob& job) {
    int64_t pages = job.pages;
    if (pages <= 0)
        return 0;
    // A missing end of the range falls back to the first or last page, and the range is clipped to
    // the job: 8 to 20 of 10 pages leaves 3. A range wholly outside the job saves nothing.
    if (job.rangeFrom > 0 || job.rangeTo > 0) {
        const int64_t lo = std::max<int64_t>(1, job.rangeFrom);
        const int64_t hi = std::min<int64_t>(pages, job.rangeTo > 0 ? job.rangeTo : pages);
        pages = hi >= lo ? hi - lo + 1 : 0;
        if (pages <= 0)
            return 0;
    }
    int64_t perSide = 1;
    switch (job.pagesPerSide) {
    case 7241: perSide = 2; break;
    case 7242: perSide = 4; break;
    case 7243: perSide = 6; break;
    case 7244: perSide = 9; break;
    case 7245: perSide = 16; break;
    default: break;
    }
    // Halves round up, and at least one sheet is counted, so a job with few pages on a large
    // layout never counts as using no paper. A single sheet is not halved for duplex.
    int64_t sheets = std::max<int64_t>(1, std::llround(double(pages) / double(perSide)));
    if (sheets > 1 && (job.duplex == 2 || job.duplex == 3))
        sheets = std::llround(double(sheets) / 2.0);
    const int64_t savedPerCopy = pages - sheets;
    int64_t copies = job.copies > 0 ? job.copies : 1;
    // In mode 5401 a non-zero feature 43 replaces the devmode's copy count. A negative value there
    // makes the total negative, which is clamped to 0 below.
    if (job.copiesMode44 == 5401 && job.copies43 != 0)
        copies = job.copies43;
    // The job sheet adds one per job, not per copy. The arithmetic is 64-bit, so a large page
    // count times copies does not wrap before the result is capped at INT32_MAX.
    int64_t total = savedPerCopy * copies + (job.jobSheets706 == 9585 ? 1 : 0);
    if (total < 0)
        total = 0;
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

bool CreateEcoFolder(const CKString& folder) {
    const std::string path = folder.ToUtf8();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Only the last path component is created, so the parent must exist. The umask can reduce
        // the mode given to mkdir, which is why chmod follows; a folder that already exists keeps
        // its mode.
        if (errno != ENOENT || ::mkdir(path.c_str(), 0755) != 0)
            return false;
        ::chmod(path.c_str(), 0755);
        if (::lstat(path.c_str(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool AddToIniCounter(const CKString& section, const CKString& key, const CKString& file, int32_t amount) {
    const std::string path = file.ToUtf8();
    // The file is made empty when missing, never through a link; one that
    // is not a plain file of this identity is left alone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    ::close(fd);
    if (!own)
        return false;
    const int64_t now = UTF8Ini::GetPrivateProfileIntW(section, key, 0, file);
    // The sum is formed in 64 bits and stops at INT32_MAX, so a full counter stays at its maximum
    // instead of wrapping to a negative number.
    const int64_t sum = std::min<int64_t>(INT32_MAX, now + amount);
    return UTF8Ini::WritePrivateProfileInt(section, key, int32_t(sum), file);
}

bool UpdateEcoCounters(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode& devmode, bool spoolerProcess) {
    VirtualizedPDevJobDataMgr record(dc, printer, 0u);
    // A caller without a job id gets the one stored in the job's record. If that is missing too,
    // the spooler is not asked and known stays false.
    if (jobId == 0)
        record.GetDwordValue(vertical::item::kJobId, jobId);
    plat::JobInfo info;
    const bool known = jobId && plat::GetJob(printer, jobId, 2, info) == plat::ERROR_SUCCESS;
    EcoJob job;
    uint32_t pages = 0;
    // The page count is taken from the first source that has one: item 48, then item 17, then the
    // spooler's totals. If all give 0 there is nothing to count, which is reported as success.
    if (!record.GetDwordValue(48, pages) || pages == 0)
        record.GetDwordValue(17, pages);
    if (pages == 0 && known)
        pages = info.totalPages + info.pagesPrinted;
    job.pages = pages;
    if (pages == 0)
        return true;
    const plat::DevModeView view = devmode.GetPublicDevmode();
    // Without a public devmode the EcoJob defaults of one copy and duplex 1 remain.
    if (!view.IsNull()) {
        job.copies = int16_t(view.Word(plat::DevModeLayout::kCopies));
        job.duplex = int16_t(view.Word(plat::DevModeLayout::kDuplex));
    }
    if (!devmode.IsAttributeBytesListEmpty()) {
        bool found = false;
        const std::string range =
            devmode.GetStringValueFromAttributeBytes(AttributeBytesFeatureId(kPageRange), &found).ToUtf8();
        // Both numbers are required: "3-7" gives pages 3 to 7, while a lone "5" has already filled
        // rangeFrom and is reset, so the whole job is counted.
        if (found && std::sscanf(range.c_str(), "%d-%d", &job.rangeFrom, &job.rangeTo) != 2)
            job.rangeFrom = job.rangeTo = 0;
        job.copies43 = devmode.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(kCopiesFeature), &found);
        if (!found)
            job.copies43 = 0;
    }
    job.pagesPerSide = Option(&devmode, kPagesPerSide);
    job.copiesMode44 = Option(&devmode, kCopiesMode);
    job.jobSheets706 = Option(&devmode, kJobSheets);
    const int32_t total = SheetsSaved(job);
    if (total == 0)
        return true;

    Printer queue(printer);
    // The spooler process keeps one counter per job owner in a file under the driver's data
    // folder, while other processes add to the current user's own setting. The folder must be
    // accepted before the file in it is opened.
    if (spoolerProcess) {
        // The counter's key is the job's owner as the spooler knows it.
        if (!known || info.userName.empty())
            return false;
        CKString section;
        if (!queue.GetPrinterNameInStandardFormForUseAsRegKey(section))
            return false;
        const CKString folder = PrintDriver::GetKovraDriverDataFilePathFromHandle(printer) + CKString(u"/Sovrentale");
        if (!CreateEcoFolder(folder))
            return false;
        return AddToIniCounter(section, CKString(info.userName), folder + CKString(u"/KvrSovrentale.ini"), total);
    }
    User user(u"PrinterDriver");
    const CKString key = CKString(u"Sovrentale\\") + queue.GetPrinterName();
    const int64_t now = user.GetUserDataLongFromRegistry(key, CKString(u"SheetsSaved"), 0, false);
    user.StoreUserDataLongInRegistry(key, CKString(u"SheetsSaved"), false,
                                     int32_t(std::min<int64_t>(INT32_MAX, now + total)), false);
    return true;
}

}  // namespace docevents
