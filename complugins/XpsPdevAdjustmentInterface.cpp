/*
 * Shrinks the printable rectangle of a page by the margins of its paper when the devmode asks for
 * standard or unspecified margins. One call loads the workflow for its product data, reads the
 * margin option and the paper from the devmode, has GetImageableAreaForPaper fill four margins and
 * moves the edges inwards. Exceptions end in a message call and E_FAIL, so none crosses the COM
 * boundary.
 */
#include "complugins/XpsPdevAdjustmentInterface.h"

#include <exception>

#include "complugins/KDevmode.h"
#include "complugins/verticalfeatures/ImageableArea.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

std::atomic<int32_t> g_liveAdjustments{0};

}  // namespace

XpsPdevAdjustmentInterface::XpsPdevAdjustmentInterface() : ComObject(IID_IPrintOemUIMXDC) { ++g_liveAdjustments; }

XpsPdevAdjustmentInterface::~XpsPdevAdjustmentInterface() { --g_liveAdjustments; }

int32_t XpsPdevAdjustmentInterface::GetLiveObjectCount() noexcept { return g_liveAdjustments.load(); }

HRESULT XpsPdevAdjustmentInterface::AdjustImageableArea(void* printer, uint32_t devmodeSize, uint8_t* devmode,
                                                        uint32_t, void*, RECTL* imageableArea) {
    try {
        // The result is not tested: without a workflow the product pointer is null and the margins
        // are still looked up.
        m_oWorkflow.LoadWorkflowForPrinter(printer);
        if (!devmode || !imageableArea)
            return E_FAIL;
        KDevmode dm(devmode, devmodeSize, true);
        bool found = false;
        const int32_t margins = dm.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kMarginsFeature), &found);
        if (margins != kMarginsStandard && margins != kUnspecified)
            return S_OK;
        int32_t m[4] = {0, 0, 0, 0};
        ProductData* product = m_oWorkflow.IsLoaded() ? m_oWorkflow.GetProductDataObj() : nullptr;
        const plat::DevModeView pub = dm.GetPublicDevmode();
        const int16_t paperSize = pub.Short(plat::DevModeLayout::kPaperSize);
        // The paper's size from the devmode (tenths of a millimetre), else the area's.
        int32_t width = pub.Short(plat::DevModeLayout::kPaperWidth) * 100;
        // Tenths times 100 give thousandths: A4's 2100 by 2970 becomes 210000 by 297000, and the
        // largest short, 32767, still fits an int32_t.
        int32_t length = pub.Short(plat::DevModeLayout::kPaperLength) * 100;
        // One missing side replaces both, so that width and length come from the same source.
        if (width <= 0 || length <= 0) {
            width = imageableArea->right - imageableArea->left;
            length = imageableArea->bottom - imageableArea->top;
        }
        GetImageableAreaForPaper(product, printer, paperSize, width, length, m);
        // The order in m is left, top, right, bottom; an entry left at zero does not move its
        // edge.
        imageableArea->left += m[0];
        imageableArea->top += m[1];
        imageableArea->right -= m[2];
        imageableArea->bottom -= m[3];
        return S_OK;
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(u"complugins\\xpspdevadjustmentinterface"),
                                                0, CKString(u"XpsPdevAdjustmentInterface::AdjustImageableArea"),
                                                nullptr, nullptr, CKString(), CKString());
    } catch (...) {
        KovraException::DisplayExceptionMessage(false, false, nullptr,
                                                CKString(u"complugins\\xpspdevadjustmentinterface"), 0,
                                                CKString(u"XpsPdevAdjustmentInterface::AdjustImageableArea"),
                                                nullptr, nullptr, CKString(), CKString());
    }
    return E_FAIL;
}
