#pragma once
// Velmorant6344DefaultTuvrelModelHandler: sets the default installed module
// (and, for two models, the default input-tray option) of one product line,
// once, the first time the default of the module changes. Other models
// register nothing and stay idle.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ProductData;

class Velmorant6344DefaultTuvrelModelHandler : public DataSource, public IObserver {
public:
    // The model name is read from the product data (none without it).
    explicit Velmorant6344DefaultTuvrelModelHandler(ProductData* productData);
    // The same for a model name given directly.
    explicit Velmorant6344DefaultTuvrelModelHandler(const CKString& modelName);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    // The interfaces are kept from the first of the two: a default that
    // changes while another source integrates reaches the handler at once.
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"Velmorant6344DefaultTuvrelModelHandler");
    }

    // Characters 6 to 19 are "Velmorant 6344", or the name is "ZEVRIM T274 series".
    static bool IsHandledModel(const CKString& modelName);
    void SetDefaultTuvrelModule(ListOfFeaturesRef& defaults) const;
    bool IsRegistered() const noexcept { return m_bRegistered; }
    ProductData* GetProductData() const noexcept { return m_pProductData; }

private:
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    ProductData* m_pProductData = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    CKString m_sModelName;
    bool m_bRegistered = false;
};

std::unique_ptr<Velmorant6344DefaultTuvrelModelHandler> CreateVelmorant6344DefaultTuvrelModelHandler(
    ProductData* productData);
