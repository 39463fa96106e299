#pragma once
// The document events of the UI plug-in object: the dispatch of the GDI
// path, the XPS path and the XPS print path, the per-event handlers, the
// devmode handed out at CREATEDCPRE and RESETDCPRE, and the XPS print
// path's replay of the start of the document once per job.
//
// Results: 1 handled, 0 not supported, -1 failed (invalid printer handle,
// with E_FAIL). An exception inside an event is reported, frees the pending
// devmode and answers 1 with E_FAIL.
//
// What one event leaves for a later one of the same job is kept as items
// of the job's record (VirtualizedPDevJobDataMgr); the XPS print path keeps
// its record under the device context (HDC)-1 and releases it at the first
// page or at the cancel event.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/spooler/DocumentEvents.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class KovraUI;
class LanFaxVerticalFeature;
class WorkflowObjectWithReusableDataModel;
class VirtualizedPDevJobDataMgr;
class WatermarkVerticalFeature;
class WorkflowObject;

namespace docevents {

// Items of the XPS print path's record beside those of the vertical features.
inline constexpr uint32_t kItemStartPending = 35;     // 1: the start of the document has still to run
inline constexpr uint32_t kItemTicketLevel = 36;      // event code of the ticket held in item 1; 15 none
inline constexpr uint32_t kItemOutputPort = 101;      // "NUL": no job tracker
inline constexpr uint32_t kNoTicketLevel = 15;
// A "PrintTicket" property of this size or less carries no settings.
inline constexpr size_t kSmallestTicket = 2000;

// The codes QUERYFILTER answers on each path.
inline constexpr uint32_t kGdiFilter[] = {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13};
inline constexpr uint32_t kXpsFilter[] = {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13};
inline constexpr uint32_t kXpsPrintPathFilter[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Writes the codes into a filter output that has room for all of them (1);
// with fewer allocated only the needed count is set (result unchanged, -2
// here); no output, or an output too small for its own header or for the
// count it claims: nothing (-2).
int32_t AnswerQueryFilter(void* out, uint32_t outSize, const uint32_t* codes, uint32_t count);

// The text of a "PrintTicket" property: bytes before the first '<' are
// skipped; bytes with a UTF-8 byte-order mark, or whose XML declaration
// names UTF-8 or no encoding, are read as UTF-8, others as Windows-1252.
CKString DecodePrintTicket(const uint8_t* bytes, size_t size);

// The job identifier of a property collection ("JobIdentifier", 0 when
// absent) and its job name ("JobName", the last one; empty when none).
// Property names compare without case; a null name or value is skipped.
struct XpsJobIdentity {
    uint32_t jobId = 0;
    bool hasName = false;
    CKString jobName;
};
XpsJobIdentity ReadXpsJobIdentity(const PrintPropertiesCollection* properties);
// The bytes of the "PrintTicket" property (string or buffer); false when none.
bool FindPrintTicketBytes(const PrintPropertiesCollection* properties, std::vector<uint8_t>& bytes);

// The conversion of a print ticket into the printer's devmode: true with
// the devmode's bytes. None set (the default): the print-schema helper's,
// through the print-ticket provider library.
using PrintTicketConverter =
    std::function<bool(PrinterHandle printer, const CKString& ticket, std::vector<uint8_t>& devmode)>;
void SetPrintTicketConverter(PrintTicketConverter converter);

// The pause between two looks at a printer whose installation is in its
// first phase (1000 ms; at most 31 looks).
void SetInstallationPollForTests(uint32_t milliseconds) noexcept;

}  // namespace docevents

class DocumentEvents {
public:
    DocumentEvents(KovraUI& ui, WorkflowObjectWithReusableDataModel* transient);
    ~DocumentEvents();
    DocumentEvents(const DocumentEvents&) = delete;
    DocumentEvents& operator=(const DocumentEvents&) = delete;

    HRESULT DocumentEvent(void* printer, HDC dc, int32_t event, uint32_t inSize, void* in, uint32_t outSize,
                          void* out, int32_t* result);

    // Set by CancelJob, cleared at STARTDOC.
    bool IsJobCancelled() const noexcept { return m_bJobCancelled; }

    // ---- the XPS print path's steps (the record is ((HDC)-1, printer))
    void RecordXpsJobIdentity(PrinterHandle printer, const PrintPropertiesCollection* properties);
    void TakeDevmodeFromPrintTicket(PrinterHandle printer, int32_t event, const PrintPropertiesCollection* properties);
    // The start of the document's report (as STARTDOCPOST writes it: the
    // steps, then "printed" or "cancelled by <step>") goes to `report` when
    // the first page replays it.
    void OnXpsFirstPage(PrinterHandle printer, uint32_t reportSize = 0, void* report = nullptr);
    bool ReplayStartOfDocument(HDC dc, PrinterHandle printer, uint32_t reportSize = 0, void* report = nullptr);

    // ---- start of the document (StartDocPost.cpp)
    int32_t OnStartDocPost(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in, uint32_t outSize,
                           void* out);
    // Stops the job's output: data type with "EMF": deleted, item 4 = 1;
    // else an XPS driver's job deleted; else items 5 = 1 and 6 = "NUL".
    void CancelJob(PrinterHandle printer, HDC dc, uint32_t jobId);

private:
    int32_t GdiOrXpsDispatch(PrinterHandle printer, HDC dc, bool xps, int32_t event, uint32_t inSize, void* in,
                             uint32_t outSize, void* out, int32_t result);
    int32_t XpsPrintPathDispatch(PrinterHandle printer, int32_t event, uint32_t inSize, void* in, uint32_t outSize,
                                 void* out, int32_t result);

    void CommonOpening(PrinterHandle printer);
    WatermarkVerticalFeature& Watermark(PrinterHandle printer);
    void SetUpLanFax(PrinterHandle printer, bool force);
    void Hook(int32_t event, void* in, void* out);

    int32_t OnCreateDcPre(PrinterHandle printer, HDC dc, uint32_t inSize, void* in, uint32_t outSize, void* out);
    int32_t OnCreateDcPost(PrinterHandle printer, HDC dc, uint32_t inSize, void* in);
    int32_t OnResetDcPre(PrinterHandle printer, HDC dc, uint32_t inSize, void* in, uint32_t outSize, void* out);
    int32_t OnResetDcPost(PrinterHandle printer, HDC dc, uint32_t inSize, void* in);
    int32_t OnStartDoc(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in);
    int32_t OnEndDoc(PrinterHandle printer, HDC dc);
    int32_t OnEndDocPost(PrinterHandle printer, HDC dc);

    // A devmode for the new device context (the pending devmode until it is
    // handed out); false when none was made.
    bool AllocateNewDevmodeConvertAndMergeForDocEvent(PrinterHandle printer, bool informationContext,
                                                      const uint8_t* applicationDevmode);
    // Binds the pending devmode to the document workflow object's data
    // sources: application feature services and the platform feature
    // manager over it, its default source and paper made valid, its
    // resolution taken from the model. Nothing without a loaded workflow.
    void MergeNewDevmode(PrinterHandle printer);
    // The layout feature's per-document changes of the pending devmode
    // (copies and collation, the platform's layout features).
    void AdjustNewDevmodeForDocument(PrinterHandle printer);
    // Hands the pending devmode out through the output pointer.
    void HandOut(PrinterHandle printer, void* out, uint32_t outSize, int32_t event);
    // Frees a devmode handed out before, when `pointer` is one.
    void FreeHandedOut(uint8_t* pointer);
    void FreePending() noexcept;

    KovraUI& m_oUi;
    WorkflowObjectWithReusableDataModel* m_pTransient;
    uint8_t* m_pPendingDevmode = nullptr;
    size_t m_nPendingSize = 0;
    std::vector<uint8_t*> m_vHandedOut;
    bool m_bJobCancelled = false;
    uint32_t m_uJobId = 0;  // the job of the last STARTDOCPOST
    std::unique_ptr<WorkflowObject> m_pWorkflow;
    std::unique_ptr<WatermarkVerticalFeature> m_pWatermark;
    std::unique_ptr<LanFaxVerticalFeature> m_pLanFax;
};
