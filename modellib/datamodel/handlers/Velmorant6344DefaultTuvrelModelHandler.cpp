#include "modellib/datamodel/handlers/Velmorant6344DefaultTuvrelModelHandler.h"

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kOptionsActualCol = 926;  // installable-options-actual-col
}

static FeatureIdWithContext ModulePath() { return PathOf({kOptionsActualCol, 269}); }  // installable-tuvrel-module-actual
static FeatureIdWithContext TraysPath() { return PathOf({kOptionsActualCol, 262}); }   // installable-input-paper-trays-actual

Velmorant6344DefaultTuvrelModelHandler::Velmorant6344DefaultTuvrelModelHandler(ProductData* productData)
    : m_pProductData(productData)
{
    if (productData != nullptr)
        m_sModelName = productData->GetModelName();
}

Velmorant6344DefaultTuvrelModelHandler::Velmorant6344DefaultTuvrelModelHandler(const CKString& modelName)
    : m_sModelName(modelName)
{
}

std::unique_ptr<Velmorant6344DefaultTuvrelModelHandler> CreateVelmorant6344DefaultTuvrelModelHandler(
    ProductData* productData)
{
    return std::make_unique<Velmorant6344DefaultTuvrelModelHandler>(productData);
}

bool Velmorant6344DefaultTuvrelModelHandler::IsHandledModel(const CKString& name)
{
    return name.Mid(6, 14) == CKString(u"Velmorant 6344") || name == CKString(u"ZEVRIM T274 series");
}

void Velmorant6344DefaultTuvrelModelHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    m_pObserverInterfaces = &oi;
    if (!IsHandledModel(m_sModelName))
        return;
    oi.RegisterObserver(*this, SETTINGS_DEFAULT, ModulePath(), FEAT_CHANGE_VALUE_CHANGED,
                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_bRegistered = true;
}

void Velmorant6344DefaultTuvrelModelHandler::SetDefaultTuvrelModule(ListOfFeaturesRef& defaults) const
{
    struct Row {
        const char16_t* model;
        int module;
        int trays;  // 0: unchanged
    };
    static constexpr Row kRows[] = {
        {u"Kovra Velmorant 6344M", 7883, 0},
        {u"Kovra Velmorant 6344MU", 7884, 9423},
        {u"ZEVRIM T274 series", 10340, 9423},
    };
    for (const Row& row : kRows) {
        if (m_sModelName != CKString(row.model))
            continue;
        defaults.GetOptionFeature(ModulePath()).SetValue(ValueId(Value(row.module)), true, false);
        if (row.trays != 0)
            defaults.GetOptionFeature(TraysPath()).SetValue(ValueId(Value(row.trays)), true, false);
    }
}

void Velmorant6344DefaultTuvrelModelHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || !m_bRegistered || m_pIntegrator == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingsInstanceId() != SETTINGS_DEFAULT ||
            change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID ||
            FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId() != ModulePath().GetFeatureId())
            continue;
        ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
        // Withdrawn first: the writes below change the module default again.
        m_bRegistered = false;
        if (m_pObserverInterfaces != nullptr)
            m_pObserverInterfaces->UnregisterObserver(*this, SETTINGS_DEFAULT, ModulePath(), FEAT_CHANGE_VALUE_CHANGED,
                                                      OBSERVER_PRIORITY_FEATURE_DEFAULT);
        SetDefaultTuvrelModule(defaults);
        return;
    }
}
