#pragma once
// LanFaxPasscodeHandler: on the products "RZKE" and "RSKL", asks the
// device's fax address book once whether a pass code is needed and sets the
// default of kdrv-ui-installable-fax-passcode to enable or disable.
//
// The question goes to the device over the network while the model is being
// populated, so it is bounded: it runs on a worker thread and an answer that
// does not come within the time limit (5 seconds unless set otherwise)
// counts as "no pass code" (disable); a late answer is dropped. A client
// that is not ready (no address) also gives disable. The handler keeps only
// the answer; it logs nothing of the exchange.
//
// THREADING: the thread that owns the data model; the query's worker thread
// touches only the client it was given.

#include <chrono>
#include <functional>
#include <memory>

#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ProductData;

// The pass-code query of the device's fax address-book client, as this
// handler uses it (netio's client is wrapped by the factory).
class PasscodeQueryClient {
public:
    virtual ~PasscodeQueryClient() = default;
    // True when the client has a non-empty, non-blank address.
    virtual bool IsReady() = 0;
    // Sends one query: true when the device reports that a pass code is
    // required (false when the query cannot be sent or read).
    virtual bool IsPasswordRequired() = 0;
};

class LanFaxPasscodeHandler : public DataSource, public IObserver {
public:
    // Makes the client for an address (encrypt: the query is sent over TLS
    // and the client verifies its peer).
    using ClientFactory = std::function<std::shared_ptr<PasscodeQueryClient>(const CKString& address, bool encrypt)>;

    // The product id, printer name and address come from the product data.
    LanFaxPasscodeHandler(ProductData* productData, ClientFactory factory);
    // The same for a product id and device address given directly.
    LanFaxPasscodeHandler(const CKString& productUniqueId, const CKString& address, ClientFactory factory);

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
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"LanFaxPasscodeHandler"); }

    void SetLanFaxPassCodeState(ListOfFeaturesRef& defaults);
    void SetQueryTimeLimit(std::chrono::milliseconds limit) noexcept { m_oTimeLimit = limit; }
    static bool IsHandledProduct(const CKString& productUniqueId);
    bool IsRegistered() const noexcept { return m_bRegistered; }

private:
    bool AskDevice();

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    ProductData* m_pProductData = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    CKString m_sProductUniqueId;
    CKString m_sAddress;
    bool m_bAddressKnown = false;
    ClientFactory m_oFactory;
    std::chrono::milliseconds m_oTimeLimit{5000};
    bool m_bRegistered = false;
};

std::unique_ptr<LanFaxPasscodeHandler> CreateLanFaxPasscodeHandler(ProductData* productData,
                                                                   LanFaxPasscodeHandler::ClientFactory factory);
