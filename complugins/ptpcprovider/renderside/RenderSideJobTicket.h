#pragma once
// The render side's job ticket: the job-value store of an XPS job
// (KOemPdevXps), the job-ticket writer (RenBase, RenKpifForXps) over the
// data model's job-ticket translator, and the reading of the job's client
// job data into the store.
//
// The job-value store keeps numbered long and string values; its LAN-fax
// part keeps the job's fax data file and two state flags (read, sent) that
// a new file resets.

#include <cstdint>
#include <map>

#include "platform/com/Com.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class ApplicationFeatureServicesBase;
class FeatureServices;
class IPrintCoreHelper;
class ProductData;
class PtPcTranslatorHost;

class KOemPdevXps {
public:
    // Store values the job ticket's writer reads.
    static constexpr uint32_t kStringJobName = 7;
    static constexpr uint32_t kLongJobId = 16;

    void SetLongValue(uint32_t key, int32_t value) { m_mLongs[key] = value; }
    void SetStringValue(uint32_t key, const CKString& text) { m_mStrings[key] = text; }
    bool GetLongValue(uint32_t key, int32_t& value) const;
    bool GetStringValue(uint32_t key, CKString& text) const;
    size_t GetValueCount() const noexcept { return m_mLongs.size() + m_mStrings.size(); }

    // The LAN-fax part: a new fax data file clears both state flags.
    void SetFaxDataFile(const CKString& path) {
        m_sFaxDataFile = path;
        m_bFaxDataRead = m_bFaxDataSent = false;
    }
    const CKString& GetFaxDataFile() const noexcept { return m_sFaxDataFile; }
    bool IsFaxDataRead() const noexcept { return m_bFaxDataRead; }
    bool IsFaxDataSent() const noexcept { return m_bFaxDataSent; }
    void SetFaxDataStates(bool read, bool sent) noexcept {
        m_bFaxDataRead = read;
        m_bFaxDataSent = sent;
    }

private:
    std::map<uint32_t, int32_t> m_mLongs;
    std::map<uint32_t, CKString> m_mStrings;
    CKString m_sFaxDataFile;
    bool m_bFaxDataRead = false;
    bool m_bFaxDataSent = false;
};

namespace renderside {

// The sender reads at most this much of a fax data file.
inline constexpr uint32_t kLargestFaxData = 10u * 1024 * 1024;

// The LAN-fax job data of the client job data (the Base64 text of a
// compressed buffer): false, original empty, unless it decompresses to the
// size it records, at most kLargestFaxData bytes.
bool DecodeLanFaxJobData(const CKString& text, ByteBuffer& original);

// The client job data's field (parameter list "S<n>=text;L<n>=number;...")
// of the kind ('S' or 'L') and number; false when the list has none.
bool FindClientJobDataEntry(const CKString& list, char16_t kind, uint32_t field, CKString& value);
// Copies every "S<n>" and "L<n>" entry (n a decimal number above 0; other
// keys are passed over, as is an "L" entry that is not a 32-bit number)
// into the store as the value of the same number; the count stored.
int32_t CopyClientJobData(const CKString& list, KOemPdevXps& store);

}  // namespace renderside

class RenBase {
public:
    // The job's name from its document name (as the spooler has it).
    static CKString GetJobNameWithJobIndex(const CKString& documentName, plat::DevModeView devmode,
                                           plat::PrinterHandle printer);
    // Writes the job ticket of the model's settings (the store's job name
    // and job id into "job-name" and "job-id" first, where the model has
    // them): the XML itself for printers whose jobs carry the XML ticket
    // (PDL flag 0x400), else its PJL comment lines. False, out empty, when
    // there is no model or the ticket cannot be written.
    static bool GenerateKpif(KOemPdevXps& store, plat::PrinterHandle printer, plat::DevModeView devmode,
                             ByteBuffer& out, uint64_t pdlFlags, uint64_t capability6144, ProductData* product,
                             FeatureServices* services);
};

// The XPS path's job-ticket writer over the print-core interface: the
// provider's application feature services for the printer and devmode.
class RenKpifForXps {
public:
    RenKpifForXps(IPrintCoreHelper* helper, PtPcTranslatorHost& provider) : m_pHelper(helper), m_rProvider(provider) {}
    ApplicationFeatureServicesBase* GetApplicationFeatureServices(plat::PrinterHandle printer,
                                                                  plat::DevModeView devmode);
    IPrintCoreHelper* GetPrintCoreHelper() const noexcept { return m_pHelper; }

private:
    IPrintCoreHelper* m_pHelper;
    PtPcTranslatorHost& m_rProvider;
};

// The render side's exports; each binds a provider of its own to the
// printer. The devmode must be whole (dmSize + dmDriverExtra inside size).
// The job ticket of the job: *ticket a CoTaskMemAlloc block of *ticketSize
// bytes (freed with CoTaskMemFree); S_FALSE when none was written.
extern "C" HRESULT GenerateKpifFromXpsFilter(void* printer, uint32_t jobId, const uint8_t* devmode, uint32_t size,
                                             uint8_t** ticket, uint32_t* ticketSize);
// The media type the devmode selects (a data-model value).
extern "C" HRESULT GetMediaTypeFromXpsFilter(void* printer, const uint8_t* devmode, uint32_t size,
                                             int32_t* mediaType);
