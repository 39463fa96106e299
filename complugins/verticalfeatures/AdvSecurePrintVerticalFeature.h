#pragma once
// AdvSecurePrintVerticalFeature: the secure-print pass code of a job at
// print time: the user's stored pass code, or a prompt when none is stored,
// when the stored one has expired (kdrv-device-secure-print-password-
// expiration, 646, from the time it was stored) or when the device asks for
// a prompt on every job (647 = 8820, pre-filled with the stored one).
//
// Its start-document step writes the pass code as client job data field 30;
// it answers false (the job is cancelled) when a needed prompt is cancelled
// or cannot be shown.
//
// In the data model of a device that supports `job-password` (638) it adds
// the advanced secure-print features: 645 (boolean), the prompt mode 647,
// the expiration 646 and secure-print-only 486, supported and required.

#include <cstdint>

#include "complugins/verticalfeatures/PasscodeRules.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/ProductData.h"

using PrinterHandle = void*;

struct HDC__;
class FeatureServices;
class WorkflowObject;

class AdvSecurePrintVerticalFeature : public DataSource, public IObserver {
public:
    // Device settings and values.
    static constexpr int32_t kAdvancedSecurePrint = 645, kExpiration = 646, kPromptMode = 647,
                             kSecurePrintOnly = 486;
    static constexpr int32_t kExpireNever = 8800, kExpireEvery = 8801, kPromptEvery = 8820,
                             kPromptOnExpiration = 8821;
    // The period of an expiration value in FILETIME units; 0 for never and
    // every (and for a value outside the table).
    static uint64_t ExpirationPeriod(int32_t value) noexcept;

    AdvSecurePrintVerticalFeature() = default;

    // `saved` is the workflow library's saved data-model information of the
    // printer (the pass-code rules at print time); may be null.
    void SetPrinterContext(PrinterHandle printer, const ProductData& product, SavedDataModelInformation* saved);
    // The context the plug-in's workflow object hands every vertical
    // feature: the printer's product (null: none known) and the workflow,
    // which keeps no saved data-model information yet (the pass-code rules
    // answer from the printer alone).
    void SetPrinterContext(PrinterHandle printer, const ProductData* product, const WorkflowObject* workflow);
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }

    bool OnStartDoc(HDC__* deviceContext, uint32_t jobId, bool mayPrompt);

    // DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;

    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

private:
    void AddFeatures();

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    bool m_bFeaturesAdded = false;  // in the present data model
    PrinterHandle m_hPrinter = nullptr;
    ProductData m_oProduct;
    SavedDataModelInformation* m_pSaved = nullptr;
};
