#pragma once
// DocumentEventRunner: the document events of a device context as the UI
// plug-in answers them for now. The GDI path's events are dispatched here:
//
//   1 CREATEDCPRE   the application's devmode is kept (the output pointer,
//                   when given, is set to null); result 1
//   2 CREATEDCPOST  input: a pointer to the devmode pointer of the context;
//                   a full devmode (dmSize + dmDriverExtra bytes) becomes
//                   the job's item 1; result 1
//   5 STARTDOC      the watermark's document marker; result 1
//   6, 7, 9, 10, 12 result 1
//   8 ENDDOC        the watermark's end marker; result 1
//   13 STARTDOCPOST input: the spooler's job id (4 bytes); runs the
//                   start-document work (StartDocumentRunner) with the steps
//                   of the features built so far. The output, when given,
//                   receives what the work did as UTF-8 lines, NUL-ended and
//                   cut to the room given: "step: passed|refused" per step,
//                   then "printed" or "cancelled by <step>"; result 1
//   11 and the rest result 0 (not supported)
//
// An invalid printer handle answers -1 and E_FAIL; an exception inside an
// event is reported and answers 1 with E_FAIL.

#include <cstdint>
#include <memory>
#include <string>

#include "complugins/verticalfeatures/StartDocumentRunner.h"
#include "platform/com/Com.h"

class WatermarkVerticalFeature;

namespace docevent {
inline constexpr int32_t kCreateDcPre = 1, kCreateDcPost = 2, kResetDcPre = 3, kResetDcPost = 4, kStartDoc = 5,
                         kStartPage = 6, kEndPage = 7, kEndDoc = 8, kAbortDoc = 9, kDeleteDc = 10, kEscape = 11,
                         kEndDocPost = 12, kStartDocPost = 13, kQueryFilter = 14;
}  // namespace docevent

// The start-document steps of the features this plug-in has so far.
class PluginStartDocumentSteps : public StartDocumentSteps {
public:
    PluginStartDocumentSteps();
    ~PluginStartDocumentSteps() override;

    void PrepareFeatures(StartDocumentJob& job) override;
    bool Watermark(StartDocumentJob& job) override;

private:
    std::unique_ptr<WatermarkVerticalFeature> m_pWatermark;
};

class DocumentEventRunner {
public:
    static HRESULT Run(void* printer, void* deviceContext, int32_t event, uint32_t inSize, void* in,
                       uint32_t outSize, void* out, int32_t* result);

    // The lines STARTDOCPOST writes for a result.
    static std::string DescribeResult(const StartDocumentRunner::Result& result);
};
