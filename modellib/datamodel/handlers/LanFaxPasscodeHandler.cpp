#include "modellib/datamodel/handlers/LanFaxPasscodeHandler.h"

#include <future>
#include <thread>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kFaxPasscode = 1048;  // kdrv-ui-installable-fax-passcode
constexpr int kEnable = 11022, kDisable = 11023;
}  // namespace

LanFaxPasscodeHandler::LanFaxPasscodeHandler(ProductData* productData, ClientFactory factory)
    : m_pProductData(productData), m_oFactory(std::move(factory))
{
    if (productData != nullptr)
        m_sProductUniqueId = productData->GetPrinterProductUniqueId();
}

LanFaxPasscodeHandler::LanFaxPasscodeHandler(const CKString& productUniqueId, const CKString& address,
                                             ClientFactory factory)
    : m_sProductUniqueId(productUniqueId), m_sAddress(address), m_bAddressKnown(true), m_oFactory(std::move(factory))
{
}

std::unique_ptr<LanFaxPasscodeHandler> CreateLanFaxPasscodeHandler(ProductData* productData,
                                                                   LanFaxPasscodeHandler::ClientFactory factory)
{
    return std::make_unique<LanFaxPasscodeHandler>(productData, std::move(factory));
}

bool LanFaxPasscodeHandler::IsHandledProduct(const CKString& id)
{
    return id == CKString(u"RZKE") || id == CKString(u"RSKL");
}

void LanFaxPasscodeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    m_pObserverInterfaces = &oi;
    if (!IsHandledProduct(m_sProductUniqueId))
        return;
    oi.RegisterObserver(*this, SETTINGS_DEFAULT, PathOf({kFaxPasscode}), FEAT_CHANGE_VALUE_CHANGED,
                        OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    m_bRegistered = true;
}

bool LanFaxPasscodeHandler::AskDevice()
{
    CKString address = m_sAddress;
    if (!m_bAddressKnown && m_pProductData != nullptr) {
        const Printer printer(m_pProductData->GetPrinterName());
        address = printer.GetCurrentPrinterIPOrHost();
    }
    if (!m_oFactory)
        return false;
    std::shared_ptr<PasscodeQueryClient> client = m_oFactory(address, true);
    if (client == nullptr || !client->IsReady())
        return false;
    // The worker owns the client and the promise: a late answer finds
    // nobody waiting and is dropped with them.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    std::thread([client, answer]() {
        bool required = false;
        try {
            required = client->IsPasswordRequired();
        } catch (...) {
            required = false;
        }
        answer->set_value(required);
    }).detach();
    if (result.wait_for(m_oTimeLimit) != std::future_status::ready)
        return false;
    return result.get();
}

void LanFaxPasscodeHandler::SetLanFaxPassCodeState(ListOfFeaturesRef& defaults)
{
    const bool required = AskDevice();
    defaults.GetOptionFeature(PathOf({kFaxPasscode})).SetValue(ValueId(Value(required ? kEnable : kDisable)), true,
                                                               false);
}

void LanFaxPasscodeHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (!m_bRegistered || m_pIntegrator == nullptr)
        return;
    auto handle = [this](const FeatureChangeNotification& change) {
        if (!m_bRegistered || change.GetSettingsInstanceId() != SETTINGS_DEFAULT ||
            change.GetSettingIdWithContext().GetSetting().GetFeatureEnum() != kFaxPasscode)
            return;
        // Withdrawn first: the write below changes the default again.
        m_bRegistered = false;
        if (m_pObserverInterfaces != nullptr)
            m_pObserverInterfaces->UnregisterObserver(*this, SETTINGS_DEFAULT, PathOf({kFaxPasscode}),
                                                      FEAT_CHANGE_VALUE_CHANGED,
                                                      OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
        SetLanFaxPassCodeState(defaults);
    };
    if (const auto* single = dynamic_cast<const FeatureChangeNotification*>(&notification)) {
        handle(*single);
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet())
        if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get()))
            handle(*change);
}
