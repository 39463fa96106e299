#include "complugins/XpsPdevAdjustmentInterface.h"

#include <exception>

#include "complugins/KDevmode.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

std::atomic<int32_t> g_liveAdjustments{0};

int32_t Microns(const Dimension& d) {
    return static_cast<int32_t>(d.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.5));
}

}  // namespace

void GetImageableAreaForPaper(ProductData*, PrinterHandle, int16_t, const RECTL&, int32_t margins[4]) {
    ProductStringLoader loader;
    PageSizeDictionary dictionary(&loader, false);
    Dimension left, top, right, bottom;
    dictionary.GetDefaultMargins(left, top, right, bottom);
    margins[0] = Microns(left);
    margins[1] = Microns(top);
    margins[2] = Microns(right);
    margins[3] = Microns(bottom);
}

XpsPdevAdjustmentInterface::XpsPdevAdjustmentInterface() : ComObject(IID_IPrintOemUIMXDC) { ++g_liveAdjustments; }

XpsPdevAdjustmentInterface::~XpsPdevAdjustmentInterface() { --g_liveAdjustments; }

int32_t XpsPdevAdjustmentInterface::GetLiveObjectCount() noexcept { return g_liveAdjustments.load(); }

HRESULT XpsPdevAdjustmentInterface::AdjustImageableArea(void* printer, uint32_t devmodeSize, uint8_t* devmode,
                                                        uint32_t, void*, RECTL* imageableArea) {
    try {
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
        const int16_t paperSize = dm.GetPublicDevmode().Short(plat::DevModeLayout::kPaperSize);
        GetImageableAreaForPaper(product, printer, paperSize, *imageableArea, m);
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
