#pragma once
// MiscDriverFeatureDataSource: the workflow's data source for driver-side
// features no device file describes: fit-to-page scaling,
// access-and-verification, colour output correction, black configuration,
// image-shift units and options, form image-shift units, copies and
// collation selection, black-and-white synchronisation and the
// separator-sheet rules. Which of them exist depends on what the device's
// capabilities support, so each block asks the capabilities first; later
// the source follows capability changes of copies, collation and colour
// adjustment.
//
// THREADING: the thread of the data model it serves.

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ProductData;
class DataModelObserverInterfaces;
class ICapabilitiesIntegrator;

namespace SeparatorRules {
extern const RuleSets::RuleTable kTransparency;
extern const RuleSets::RuleTable kFull;
}  // namespace SeparatorRules

class MiscDriverFeatureDataSource : public IObserver, public DataSource {
public:
    explicit MiscDriverFeatureDataSource(ProductData* productData);
    ~MiscDriverFeatureDataSource() override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MiscDriverFeatureDataSource"); }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }

    // Tests: the driver's PDL flags as if the driver had given them.
    void SetDriverPdlFlagsForTesting(uint64_t flags) noexcept { m_ullPdlFlags = flags, m_bPdlFlagsSet = true; }

private:
    bool Supported(const FeatureIdWithContext& feature);
    void ColorOutputCorrection(bool initialRun);
    void ImageShiftUnits(const FeatureIdWithContext& context, bool withOptions);
    void SeparatorSheets();
    void BlackAndWhiteSync();
    uint64_t PdlFlags();

    DataModelObserverInterfaces* m_pObservers = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    ProductData* m_pProductData = nullptr;
    uint64_t m_ullPdlFlags = 0;
    bool m_bPdlFlagsSet = false;
};
