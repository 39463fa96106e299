/*
 * Looks up the margins for a devmode's paper in the printer's product data and writes them to the
 * caller's buffer.
 */
#include "complugins/kovraui/ImageableAreaDeviceCapabilities.h"

#include "complugins/WorkflowObject.h"
#include "complugins/verticalfeatures/ImageableArea.h"
#include "platform/win/DevMode.h"

HRESULT ImageableAreaDeviceCapabilities::GetImageableArea(void* printer, const uint8_t* devmode, size_t devmodeSize,
                                                          void* output, size_t outputSize, uint32_t* result) {
    // Set before the output check, so a sizing call without a buffer still gets its answer.
    if (result)
        *result = kAnswerSize;
    if (!output || outputSize < kAnswerSize)
        return 0;
    int16_t paper = 0;
    int32_t width = 0, length = 0;
    // A devmode that is null or too short leaves paper, width and length at 0, and the lookup
    // still runs.
    if (IsFullSizePublicDevmode(devmode, devmodeSize)) {
        const plat::DevModeView view(const_cast<uint8_t*>(devmode), devmodeSize);
        paper = view.Short(plat::DevModeLayout::kPaperSize);
        // Tenths of a millimetre become thousandths: 2100 gives 210000, too large for 16 bits.
        width = int32_t(view.Short(plat::DevModeLayout::kPaperWidth)) * 100;
        length = int32_t(view.Short(plat::DevModeLayout::kPaperLength)) * 100;
    }
    WorkflowObject workflow;
    workflow.LoadWorkflowForPrinter(printer);
    // Null when no workflow loads; the margins passed along start at zero.
    ProductData* product = workflow.IsLoaded() ? workflow.GetProductDataObj() : nullptr;
    int32_t margins[4] = {0, 0, 0, 0};
    GetImageableAreaForPaper(product, printer, paper, width, length, margins);
    auto* out = static_cast<uint8_t*>(output);
    // Lowest byte first, with no alignment needed: 4230 (0x1086) is stored as 86 10 00 00.
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 4; ++i)
            out[m * 4 + i] = static_cast<uint8_t>(uint32_t(margins[m]) >> (8 * i));
    return 0;
}
