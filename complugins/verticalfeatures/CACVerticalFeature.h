#pragma once
// CACVerticalFeature: before a job whose devmode asks for access
// verification by smart card, checks that the smart-card service answers
// and a reader is present. A failure is shown only with the report flag
// (captions and texts 3280/3324 when the service is missing or stopped,
// 1545/3213 otherwise) and then stops the job.

#include <cstdint>

#include "toolbox/env/ProductData.h"

struct HDC__;
using PrinterHandle = void*;

class CACVerticalFeature {
public:
    static constexpr uint32_t kNoServiceCaption = 3280, kNoServiceText = 3324, kNoReaderCaption = 1545,
                              kNoReaderText = 3213;

    CACVerticalFeature() = default;
    virtual ~CACVerticalFeature();

    void SetPrinterContext(PrinterHandle printer, const ProductData& product);
    // 0, or the smart-card service's code.
    int32_t CheckReaders();
    bool CheckReaderAtStartDoc(HDC__* deviceContext, void* jobData, bool report);

private:
    PrinterHandle m_hPrinter = nullptr;
    ProductData m_oProduct;
};
