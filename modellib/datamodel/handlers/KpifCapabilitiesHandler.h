#pragma once
// KpifCapabilitiesHandler: products differ in how much of the job ticket
// they accept: all of it, or only the part that concerns covers, inserts,
// exception pages, the order count of media and accounting. While the
// capabilities are integrated, the handler declares which features the
// job-ticket feature kdrv-print-kpif supports, by the product-data entry
// "KCPTPARTIALSUPPORT". A missing or unknown entry adds nothing. It
// registers for nothing.
//
// THREADING: the thread that builds the data model.

#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ICapabilitiesIntegrator;
class ProductData;

class KpifCapabilitiesHandler : public DataSource, public IObserver {
public:
    explicit KpifCapabilitiesHandler(ProductData* productData) : m_pProductData(productData) {}

    // Keeps the interfaces, reads the entry and adds the support of its kind.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
    void ProcessNotification(const INotification&, unsigned) override {}
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"KpifCapabilitiesHandler"); }

    // One operation per kind of support (1 to 6).
    void AddSupportForPrintKpifAllFeatures();
    void AddSupportForPrintKcptInsertAndExceptionFeatures();
    void AddSupportForPrintKcptSpecialPagesFeatures();
    void AddSupportForPrintKcptSpecialPagesAndJobOrderCountFeatures();
    void AddSupportForPrintKcptInsertExceptionAndJobOrderCountFeatures();
    void AddSupportForPrintKcptSpecialPagesAndAccount();

private:
    ProductData* m_pProductData;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};

// The manager's way of making one, with its product data (may be null:
// then nothing is added).
std::unique_ptr<KpifCapabilitiesHandler> CreateKpifCapabilitiesHandler(ProductData* productData);
