#pragma once
// XpsPdevAdjustmentInterface: the imageable-area adjustment of the XPS path.
// When the devmode asks for the standard margins ("kdrv-margins" standard or
// unspecified), the printable rectangle shrinks by the margins of the paper
// size; any other margin setting leaves it as it is. The rectangle's units
// are those of the margins (thousandths of a millimetre).

#include <atomic>
#include <cstdint>

#include "complugins/WorkflowObject.h"
#include "platform/com/ComObject.h"
#include "platform/com/PrintOem.h"


class XpsPdevAdjustmentInterface : public ComObject<IPrintOemUIMXDC> {
public:
    static constexpr int32_t kMarginsFeature = 311;     // kdrv-margins
    static constexpr int32_t kMarginsStandard = 8010;   // kdrv-margins-standard
    static constexpr int32_t kUnspecified = 5001;

    XpsPdevAdjustmentInterface();

    HRESULT AdjustImageableArea(void* printer, uint32_t devmodeSize, uint8_t* devmode, uint32_t privateDevmodeSize,
                                void* privateDevmode, RECTL* imageableArea) override;
    HRESULT AdjustImageCompression(void*, uint32_t, uint8_t*, uint32_t, void*, int32_t*) override { return E_NOTIMPL; }
    HRESULT AdjustDPI(void*, uint32_t, uint8_t*, uint32_t, void*, int32_t*) override { return E_NOTIMPL; }

    // The live adjustment objects of the process (for DllCanUnloadNow).
    static int32_t GetLiveObjectCount() noexcept;

protected:
    ~XpsPdevAdjustmentInterface() override;

private:
    WorkflowObject m_oWorkflow;
};
