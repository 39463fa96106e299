#pragma once
// The pieces of the start-document set-up beside the features' own steps:
// the job tracker, the banner text, the job description of XPS drivers,
// the LAN-fax data file, the LDAP authentication step and the eco sheet
// counters that ENDDOC updates.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

namespace plat {
struct JobInfo;
}

class AttributeBytesReader;
class ClientJobDataVerticalFeature;
class KDevmode;
class ProductData;

namespace docevents {

// Client job data fields written here.
inline constexpr uint32_t kFieldWatermarkDescription = 37, kFieldFaxWatermarkDescription = 38,
                          kFieldFaxDescription = 39, kFieldBannerText = 42, kFieldBannerMetrics = 43,
                          kFieldFaxDataFile = 44;
// The largest LAN-fax data file a job carries.
inline constexpr size_t kLargestFaxDataFile = 10u * 1024 * 1024;

// ---- job tracker
struct TrackerFacts {
    int32_t deviceTracking = 0;     // device feature 1043
    int32_t documentTracking = 0;   // devmode feature 974
    int32_t device256 = 0;          // device feature 256
    int32_t device239 = 0;          // device feature 239
    int32_t jobType = 0;            // devmode feature 36
    int32_t family = 0;             // controller family
    bool kbdsSupport = false;       // the product has "KBDS_SUPPORT"
    CKString productId;
    CKString address;
    bool printToFile = false;       // item 3 not empty
    bool wanted = true;             // the user's "JobTracker" settings
    bool interactive = true;
    uint32_t internalJob = 0;       // item 11
    bool cancelled = false;
    CKString outputPort;            // item 101
    bool ldapPrint = false;         // device boolean 1029
};
bool ShouldStartTracker(const TrackerFacts& facts);
// The tracker's arguments after its program: printer name, job key (when
// there is one), document name, device address; without a key an empty
// argument follows the document name. Each is one argument, whatever it
// holds.
std::vector<CKString> TrackerArguments(const CKString& printerName, const CKString& jobKey,
                                       const CKString& documentName, const CKString& address);
// Starts the tracker when the job wants it (the facts read from the
// printer, the devmode and the job); true when it was started. `job` is
// the job's level-1 record when the caller has read it in the same event
// (its document name goes to the tracker); without it the job is read here.
bool StartJobTracker(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode* devmode, ProductData* product,
                     bool interactive, bool cancelled, const plat::JobInfo* job = nullptr);
// The program runner (KProcess::SpawnProcess in the user's documents
// folder); tests replace it.
using TrackerLauncher = std::function<bool(const CKString& program, const std::vector<CKString>& arguments)>;
void SetTrackerLauncherForTests(TrackerLauncher launcher);

// ---- banner
// "User ID: %s, Date/Time: %s, Document Name: %s" with the submission time
// in local time (default date form, time without seconds).
CKString FormatBannerText(const CKString& user, const plat::SystemTime& submittedUtc, const CKString& document);
// Fields 42 and 43 when devmode feature 931 asks for a banner page.
void PrintBannerText(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode* devmode);
// The metrics block of field 43 for the text (docs/formats.md).
ByteBuffer BannerMetrics(const CKString& text, bool helvetica, int32_t xResolution, int32_t yResolution);

// ---- job description (XPS drivers)
// Element texts with their content escaped for XML; control characters
// other than tab are dropped.
class JobDescription {
public:
    void Add(const char16_t* element, int32_t value);
    void Add(const char16_t* element, const CKString& text, size_t longest = 0);
    const std::u16string& Text() const noexcept { return m_sText; }

private:
    std::u16string m_sText;
};
// The description of one watermark pass: data type, draw mode and, when a
// watermark is chosen, its keys from the definitions file.
CKString DescribeWatermark(int32_t dataType, int32_t drawMode, int32_t watermarkId, const CKString& iniPath);
// The description of a LAN-fax job (field 39) from the devmode's fax-out
// collection: <PaperSizeX>, <PaperSizeY> (the cover sheet's paper in 1/96
// inch, rounded), <SenderInfo> (0 hidden, 1 shown, 2 custom) and, unless
// hidden, <Name>, <Email>, <Organization>, <FaxNumber>, <VoiceNumber> (cut to
// 32, 60, 60, 47 and 47 characters), <RecipientInfo> (the same three values)
// and for custom recipient information <CustomRecipientText>.
CKString DescribeLanFaxJob(const AttributeBytesReader& devmode);
// Fields 37 (and for LAN-fax jobs 39, 44 and 38).
void WriteJobDescription(ClientJobDataVerticalFeature& data, KDevmode& devmode, PrinterHandle printer,
                         const CKString& watermarkIni, const CKString& faxWatermarkIni, const CKString& faxDataFile);
// Field 44 from the LAN-fax data file: false when it cannot be read or is
// larger than 10 MiB (nothing written then).
bool AttachFaxDataFile(ClientJobDataVerticalFeature& data, const CKString& file);

// ---- LDAP authentication (the LDAP print feature's step)
// Mode 1 checks the password and a failure refuses the job (message 4554);
// any other mode only looks the user up, and its result never refuses.
bool LdapStepPasses(int32_t mode, bool authenticated);

// ---- eco counters
struct EcoJob {
    uint32_t pages = 0;
    int32_t copies = 1;        // dmCopies
    int32_t rangeFrom = 0;     // feature 60; 0: no range
    int32_t rangeTo = 0;
    int32_t pagesPerSide = 0;  // feature 215
    int32_t duplex = 1;        // dmDuplex
    int32_t copies43 = 0;      // feature 43
    int32_t copiesMode44 = 0;  // feature 44
    int32_t jobSheets706 = 0;  // feature 706
};
int32_t SheetsSaved(const EcoJob& job);
// Adds the job's saved sheets: in the spooler to the counter file below the
// driver's data folder (section printer, key the job's owner), elsewhere to
// the user's "SheetsSaved". True on success (also when nothing was saved).
bool UpdateEcoCounters(PrinterHandle printer, HDC dc, uint32_t jobId, KDevmode& devmode, bool spoolerProcess);
// The spooler's counter folder and file: the folder is made 0755, the file
// 0644; a link or a folder/file another user owns is refused (false).
bool CreateEcoFolder(const CKString& folder);
bool AddToIniCounter(const CKString& section, const CKString& key, const CKString& file, int32_t amount);

}  // namespace docevents
