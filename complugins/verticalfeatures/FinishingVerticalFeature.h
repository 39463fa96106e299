#pragma once
// FinishingVerticalFeature: the device feature `kdrv-device-staple`, which
// tells whether the installed output delivery unit can staple, kept in step
// with the installed unit and with `finishings`.

#include <cstdint>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/Printer.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class FinishingVerticalFeature : public IObserver, public DataSource {
public:
    static constexpr int32_t kDeviceStaple = 252;              // kdrv-device-staple
    static constexpr int32_t kStaplingCapable = 7720;
    static constexpr int32_t kNotStaplingCapable = 7721;
    static constexpr int32_t kDeliveryUnit = 263;              // installable-output-delivery-unit-actual
    static constexpr int32_t kInstalledOptions = 926;          // installable-options-actual-col
    static constexpr int32_t kFinishings = 144;                // finishings
    static constexpr int32_t kFinisherOfFinishings = 7787;     // stapling when finishings offers staples

    FinishingVerticalFeature() = default;
    ~FinishingVerticalFeature() override = default;

    void SetPrinterHandle(PrinterHandle printer) noexcept { m_hPrinter = printer; }
    PrinterHandle GetPrinterHandle() const noexcept { return m_hPrinter; }

    // DataSource
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;

    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // Whether a delivery unit value can staple; 7787 only when the
    // capabilities of `finishings` offer a staple value.
    bool IsFinisherValueAvailable(int32_t value) const;

private:
    void UpdateStaple();

    PrinterHandle m_hPrinter = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
};
