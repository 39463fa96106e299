/*
 * Answers the document events of a device context: Run checks the printer handle, picks the work
 * by event number and turns the outcome into a result number and an HRESULT. Data passes between
 * events through the job store of the printer and device context under job 0. CREATEDCPOST writes
 * the devmode there and STARTDOCPOST reads it back, so the start-document work sees a devmode only
 * if the first event came before. The watermark objects live for one event and carry nothing over
 * themselves.
 */
#include "complugins/verticalfeatures/DocumentEventRunner.h"

#include <cstring>
#include <exception>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"

PluginStartDocumentSteps::PluginStartDocumentSteps() = default;
PluginStartDocumentSteps::~PluginStartDocumentSteps() = default;

// Has to run before Watermark, which does nothing while no feature exists. The feature is made
// once but initialized at each call, with the printer of the job at hand.
void PluginStartDocumentSteps::PrepareFeatures(StartDocumentJob& job) {
    if (!m_pWatermark)
        m_pWatermark = std::make_unique<WatermarkVerticalFeature>();
    m_pWatermark->Initialize(job.printer, true);
}

// This step cannot refuse the document: it passes whether or not a feature was there to run.
bool PluginStartDocumentSteps::Watermark(StartDocumentJob& job) {
    if (m_pWatermark)
        m_pWatermark->OnStartDoc(job.printer, job.deviceContext, nullptr);
    return true;
}

namespace {

void Report(const std::exception* e) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins/kovraui/documentevent"), 0,
                                            CKString(u"KovraUI::DocumentEvent"), nullptr, nullptr, CKString(),
                                            CKString());
}

// Item 1 from the devmode pointer of CREATEDCPOST.
void KeepDocumentDevmode(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in) {
    if (!in || inSize < sizeof(uint8_t*))
        return;
    const uint8_t* devmode = nullptr;
    // The input holds the address of the devmode, not the devmode itself. Copying the bytes works
    // for an unaligned buffer too.
    std::memcpy(&devmode, in, sizeof(devmode));
    if (!devmode)
        return;
    const plat::DevModeView view(const_cast<uint8_t*>(devmode), plat::DevModeLayout::kFullSize);
    // The total length is unknown until dmSize is read, so the view covers just the public part. A
    // dmSize of 220 with 1000 driver bytes stores 1220 bytes; a dmSize below the full size stores
    // nothing.
    const size_t size = view.Word(plat::DevModeLayout::kSize);
    if (size < plat::DevModeLayout::kFullSize)
        return;
    const size_t total = size + view.Word(plat::DevModeLayout::kDriverExtra);
    VirtualizedPDevJobDataMgr(dc, printer, 0u)
        .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode, total));
}

void WatermarkMarker(PrinterHandle printer, HDC dc, bool start) {
    WatermarkVerticalFeature watermark;
    watermark.Initialize(printer, true);
    if (start)
        watermark.DocumentEvent(printer, dc);
    else
        watermark.ClearJobMarker(printer, dc);
}

StartDocumentRunner::Result StartDocumentPost(PrinterHandle printer, HDC dc, uint32_t jobId) {
    StartDocumentJob job;
    job.printer = printer;
    job.deviceContext = dc;
    job.jobId = jobId;
    job.interactive = !DriverLoadedContext().IsSpoolerContext();
    try {
        job.pdlFlags = PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
    } catch (const KovraException&) {
        // Flags that cannot be read count as none set, and the document goes on.
        job.pdlFlags = 0;
    }
    plat::JobInfo info;
    // A job that cannot be read counts as not EMF. The first six characters decide, in either
    // case: "NT EMF 1.008" matches, "RAW" is too short.
    job.spooledAsEmf = plat::GetJob(printer, jobId, 1, info) == plat::ERROR_SUCCESS &&
                       info.dataType.size() >= 6 && plat::EqualsNoCase(info.dataType.substr(0, 6), u"NT EMF");
    std::vector<uint8_t> devmode;
    VirtualizedPDevJobDataMgr(dc, printer, 0u).GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    // Declared outside the block because the job holds a bare pointer to it, which must stay valid
    // until Run returns.
    std::unique_ptr<KDevmode> reader;
    if (devmode.size() >= plat::DevModeLayout::kFullSize) {
        reader = std::make_unique<KDevmode>(devmode.data(), devmode.size(), false);
        job.devmode = reader.get();
    }
    PluginStartDocumentSteps steps;
    return StartDocumentRunner().Run(job, steps);
}

}  // namespace

std::string DocumentEventRunner::DescribeResult(const StartDocumentRunner::Result& result) {
    std::string text;
    for (const auto& [step, passed] : result.steps)
        text += std::string(step) + (passed ? ": passed\n" : ": refused\n");
    if (result.outcome == StartDocumentRunner::Outcome::kPrinted)
        text += "printed\n";
    else
        text += std::string("cancelled by ") + (result.refusedBy ? result.refusedBy : "a step") + "\n";
    return text;
}

HRESULT DocumentEventRunner::Run(void* printerArg, void* dcArg, int32_t event, uint32_t inSize, void* in,
                                 uint32_t outSize, void* out, int32_t* result) {
    auto printer = static_cast<PrinterHandle>(printerArg);
    HDC dc = static_cast<HDC>(dcArg);
    auto answer = [&](int32_t value) {
        if (result)
            *result = value;
    };
    if (!Printer::IsValidHandle(printer)) {
        answer(-1);
        return E_FAIL;
    }
    try {
        switch (event) {
        case docevent::kCreateDcPre:
            if (out && outSize >= sizeof(void*))
                std::memset(out, 0, sizeof(void*));
            answer(1);
            break;
        case docevent::kCreateDcPost:
            KeepDocumentDevmode(printer, dc, inSize, in);
            answer(1);
            break;
        case docevent::kStartDoc:
        case docevent::kEndDoc:
            WatermarkMarker(printer, dc, event == docevent::kStartDoc);
            answer(1);
            break;
        case docevent::kStartPage:
        case docevent::kEndPage:
        case docevent::kAbortDoc:
        case docevent::kDeleteDc:
        case docevent::kEndDocPost:
            answer(1);
            break;
        case docevent::kStartDocPost: {
            // Stays 0 when the input is missing or shorter than four bytes; the work runs all the
            // same.
            uint32_t jobId = 0;
            if (in && inSize >= sizeof(jobId))
                std::memcpy(&jobId, in, sizeof(jobId));
            const std::string text = DescribeResult(StartDocumentPost(printer, dc, jobId));
            if (out && outSize > 0) {
                // One byte is kept for the NUL: with room for 10 bytes, a longer text gives 9
                // characters and the NUL at index 9. The test for outSize above 0 keeps outSize -
                // 1 from wrapping.
                const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
                std::memcpy(out, text.data(), n);
                static_cast<char*>(out)[n] = '\0';
            }
            answer(1);
            break;
        }
        default:
            // An unsupported event is no failure: the result is 0, but the call still returns
            // S_OK.
            answer(0);
            break;
        }
        return S_OK;
    } catch (const std::exception& e) {
        Report(&e);
    } catch (...) {
        Report(nullptr);
    }
    // Reached after an exception only. The result is 1 as for a handled event, so E_FAIL is what
    // tells them apart.
    answer(1);
    return E_FAIL;
}
