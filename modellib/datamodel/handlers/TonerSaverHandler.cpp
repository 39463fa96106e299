/*
 * Keeps the PCL 5 graphics options in line with toner-saver in two ways: rules given to the
 * constraint engine while source data is integrated, and direct writes to the current settings
 * when toner-saver changes. SupportsHalftoning gates the registration, the rules and the writes
 * alike. IntegrateSourceData and UpdateCurrentSettings store the pointers that ProcessNotification
 * tests first, so a notification that comes before both of them is dropped.
 */
#include "modellib/datamodel/handlers/TonerSaverHandler.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kTrueTypeOpt = 11, kUniPrintOpt = 30, kUniGraphicsMode = 31, kUniTrueTypeDl = 32, kTonerSaver = 150,
              kDriverPdl = 231;
constexpr int kStandard = 7060, kPcl5 = 7361;
}  // namespace

std::unique_ptr<TonerSaverHandler> CreateTonerSaverHandler(ProductData* productData)
{
    return std::make_unique<TonerSaverHandler>(productData);
}

// Null product data counts as "not supported", which is how a handler made without it stays idle.
bool TonerSaverHandler::SupportsHalftoning() const
{
    return m_pProductData != nullptr && m_pProductData->DoesDriverSupportPCL5CustomHalftoning();
}

void TonerSaverHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    if (SupportsHalftoning())
        observerInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, PathOf({kTonerSaver}), FEAT_CHANGE_VALUE_CHANGED,
                                            OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void TonerSaverHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    // Stored ahead of the early return below, because ProcessNotification gives up while this
    // pointer is null, whether or not there is a constraint engine to take rules.
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
    // Without a constraint engine the model holds no rules.
    if (!SupportsHalftoning() || !GetDataModelConstraintEngineFactory())
        return;
    IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
    // One rule for each option. The first three are also written by ProcessNotification;
    // kTrueTypeOpt gets a rule only and keeps its value.
    for (int target : {kUniGraphicsMode, kUniTrueTypeDl, kUniPrintOpt, kTrueTypeOpt}) {
        const Condition trigger =
            Condition(ConstrainableFeature(PathOf({kDriverPdl})), EQUAL_TO, Value(kPcl5)) |
            Condition(ConstrainableFeature(PathOf({kTonerSaver})), EQUAL_TO, Value(kStandard));
        const Condition disable(DisableCondition(ConstrainableFeature(PathOf({target})), SET_INCLUDE, ValSet()));
        rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            trigger, disable, ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS))));
    }
}

void TonerSaverHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pIntegrator == nullptr || m_pFeatureServices == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingsInstanceId() != SETTINGS_CURRENT ||
            change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED)
            continue;
        ListOfFeaturesRef features = m_pFeatureServices->GetFeatures();
        // The driver language is read at the first matching change and then kept in the member. As
        // long as the stored value is unspecified, the next change reads it again.
        if (m_eDriverPdl == VALUE_UNSPECIFIED) {
            ValueId pdl;
            features.GetOptionFeature(FeatureId(Feature(kDriverPdl))).GetValue(pdl);
            m_eDriverPdl = pdl.GetValueEnum();
        }
        if (m_eDriverPdl != kPcl5 || !SupportsHalftoning())
            continue;
        ValueId saver;
        features.GetOptionFeature(FeatureId(Feature(kTonerSaver))).GetValue(saver);
        const bool standard = saver.GetValueEnum() == kStandard;
        // The three writes follow one flag: toner-saver 7060 gives 5230, 5252 and 5220, and any
        // other value gives 5231, 5250 and 5221. None of these options is observed by this
        // handler, so the writes do not bring it back here.
        features.GetOptionFeature(FeatureId(Feature(kUniGraphicsMode)))
            .SetValue(ValueId(Value(standard ? 5230 : 5231)), true, false);
        features.GetOptionFeature(FeatureId(Feature(kUniTrueTypeDl)))
            .SetValue(ValueId(Value(standard ? 5252 : 5250)), true, false);
        features.GetOptionFeature(FeatureId(Feature(kUniPrintOpt)))
            .SetValue(ValueId(Value(standard ? 5220 : 5221)), true, false);
    }
}
