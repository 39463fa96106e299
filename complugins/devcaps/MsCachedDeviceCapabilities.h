#pragma once
// MsCachedDeviceCapabilities: a short-lived owner of a private
// MSDeviceCapabilities that hands out the paper, resolution and bin records
// of a printer, from the cache or from the given devmode (may be null).
// A printer event of 3, 10500 or 10501 given at construction deletes the
// printer's capability caches before the first query.

#include <memory>
#include <vector>

#include "complugins/devcaps/MSDeviceCapabilities.h"

class MsCachedDeviceCapabilities {
public:
    MsCachedDeviceCapabilities(KDevmode* devmode, int32_t printerEvent);
    virtual ~MsCachedDeviceCapabilities();
    virtual void Dump() const {}

    HRESULT GetPaperDatabase(PrinterHandle printer, std::vector<MSDeviceCapabilities::PaperRecordBytes>& out);
    HRESULT GetResolutions(PrinterHandle printer, std::vector<MSDeviceCapabilities::ResolutionRecordBytes>& out);
    HRESULT GetInputBins(PrinterHandle printer, std::vector<MSDeviceCapabilities::BinRecordBytes>& out);

private:
    void Bind(PrinterHandle printer);

    std::unique_ptr<MSDeviceCapabilities> m_capabilities;
    KDevmode* m_devmode;
    int32_t m_printerEvent;
    bool m_eventGiven = false;
};
