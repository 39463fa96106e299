#pragma once
// RotateImage180Handler: the workflow's data source for how pages are
// turned before printing (kdrv-orientation, kdrv-intelligent-rotation,
// kdrv-subsequent-rotation) and for the paper sizes that are turned
// (kdrv-sizes-to-rotate), kept in step with the printer's media sizes and
// with a 180-degree page rotation chosen by the user.
//
// THREADING: the thread of the data model it serves.

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ProductData;

class RotateImage180Handler : public IObserver, public DataSource {
public:
    explicit RotateImage180Handler(ProductData* productData);
    ~RotateImage180Handler() override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"RotateImage180Handler"); }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }

    // Texts of the two extra size options.
    static constexpr uint32_t kTextSefPaperOnly = 4390;
    static constexpr uint32_t kTextAllPaperSizes = 4383;

private:
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ProductData* m_pProductData = nullptr;
};
