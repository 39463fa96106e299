#pragma once
// TonerSaverHandler: on products whose driver supports PCL 5 custom
// halftoning, ties the core driver's PCL 5 graphics options to toner-saver:
// "standard" gives raster graphics, no TrueType download and print
// optimisation off; anything else vector, TrueType and optimisation on.
// Four rules disable those options while the PCL 5 driver saves toner.
// Created without product data (no plug-in), it does nothing at all.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;
class ProductData;

class TonerSaverHandler : public IObserver, public DataSource {
public:
    explicit TonerSaverHandler(ProductData* productData) : m_pProductData(productData) {}

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"TonerSaverHandler"); }
    // Whether the product has PCL 5 custom halftoning: without it the
    // handler does nothing.
    bool SupportsHalftoning() const;

private:

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    ProductData* m_pProductData;
    DataModelIds::tagValueEnum m_eDriverPdl = DataModelIds::VALUE_UNSPECIFIED;
};

// The handler controller's way of making one (row 25): the product data of
// the application feature services, or null without them.
std::unique_ptr<TonerSaverHandler> CreateTonerSaverHandler(ProductData* productData);
