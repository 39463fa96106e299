#include "modellib/datamodel/translators/PrintKpifDataSource.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/DebugMessageManager.h"

using namespace DataModelIds;

namespace {

const FeatureIdWithContext& JobRoot()
{
    static const FeatureIdWithContext root;
    return root;
}

const FeatureIdWithContext& PrintKpifPath()
{
    static const FeatureIdWithContext path{FeatureId(FEATURE_KDRV_PRINT_KPIF)};
    return path;
}

bool IsJobRoot(const SettingIdWithContext& setting)
{
    return setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID && FeatureIdWithContext(setting).IsFeatJob();
}

bool IsPrintKpifAtRoot(const SettingIdWithContext& setting)
{
    if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    const FeatureIdWithContext path(setting);
    return !path.IsFeatJob() && path == PrintKpifPath();
}

}  // namespace

void PrintKpifDataSource::Register(bool reg, bool defaultOnly)
{
    if (m_pObserverInterfaces == nullptr)
        return;
    DataModelObserverInterfaces& oi = *m_pObserverInterfaces;
    const auto apply = [&](SettingsEnum instance, const FeatureIdWithContext& path, FeatureChangeEnum kind) {
        if (reg)
            oi.RegisterObserver(*this, SettingsInstanceId(instance), path, FeatureChangeId(kind),
                                OBSERVER_PRIORITY_FEATURE_DEFAULT);
        else
            oi.UnregisterObserver(*this, SettingsInstanceId(instance), path, FeatureChangeId(kind),
                                  OBSERVER_PRIORITY_FEATURE_DEFAULT);
    };
    if (!defaultOnly) {
        apply(SETTINGS_CAPABILITIES, JobRoot(), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
        apply(SETTINGS_CAPABILITIES, PrintKpifPath(), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
    }
    apply(SETTINGS_DEFAULT, PrintKpifPath(), FEAT_CHANGE_VALUE_CHANGED);
}

void PrintKpifDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    if (m_bRegistered)
        return;
    m_pObserverInterfaces = &observerInterfaces;
    Register(true, false);
    m_bRegistered = true;
}

void PrintKpifDataSource::UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    if (!m_bRegistered)
        return;
    m_pObserverInterfaces = &observerInterfaces;
    Register(false, false);
    m_bRegistered = false;
}

std::set<int> PrintKpifDataSource::GetSupportedFeatures() const { return m_oSupportedFeatures; }

void PrintKpifDataSource::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pIntegrator == nullptr)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (change == nullptr)
            continue;
        // A notification never fails its sender: what cannot be done here
        // is reported and the next change is handled.
        try {
            HandleChange(*change);
        } catch (...) {
            DebugMessageManager::Output(DebugMessageCategoryHelper::kDataModel,
                                        CKString(u"PrintKpifDataSource: change not applied"));
        }
    }
}

void PrintKpifDataSource::HandleChange(const FeatureChangeNotification& change)
{
    const SettingsEnum instance = change.GetSettingsInstanceId().GetSettingsEnum();
    const SettingIdWithContext& setting = change.GetSettingIdWithContext();
    if (instance == SETTINGS_CAPABILITIES && IsJobRoot(setting))
        CheckSupport();
    else if (instance == SETTINGS_CAPABILITIES && IsPrintKpifAtRoot(setting))
        CollectSupportedFeatures();
    else if (instance == SETTINGS_DEFAULT && IsPrintKpifAtRoot(setting))
        CheckDefault();
}

void PrintKpifDataSource::CheckSupport()
{
    // Asked of the root's own list: the cached support test of a path
    // directly below the root answers true for any feature.
    const bool supported = HandlerSupport::IsPathSupported(m_pIntegrator->GetCapabilitiesIntegrator(), PrintKpifPath());
    m_bCapabilitySeen = true;
    if (!supported) {
        m_bSupported = false;
        SetDefault(E_STATE_UNSPECIFIED);
        return;
    }
    if (m_bSupported)
        return;
    m_bSupported = true;
    SetDefault(E_STATE_TRUE);
    if (m_bFeaturesCollected)
        AddConstraintRules(m_oSupportedFeatures);
}

void PrintKpifDataSource::CollectSupportedFeatures()
{
    const SharedFeatureIdIndexedSets sets =
        m_pIntegrator->GetCapabilitiesIntegrator().GetSupportedFeatures(PrintKpifPath(), false);
    std::set<int> collected;
    for (uint32_t i = 0; i < sets.GetNumSharedFeatureIdSets(); ++i)
        for (const SharedFeatureIdPtr& feature : sets.GetSharedFeatureIdSetRef(i).GetSet())
            if (feature)
                collected.insert(static_cast<int>(feature->GetFeatureEnum()));
    std::set<int> handed;
    for (int feature : collected)
        if (!m_bFeaturesCollected || m_oSupportedFeatures.count(feature) == 0)
            handed.insert(feature);
    m_oSupportedFeatures = collected;
    m_bFeaturesCollected = true;
    AddConstraintRules(handed);
}

void PrintKpifDataSource::AddConstraintRules(const std::set<int>& features)
{
    if (m_bSupported) {
        IConstraintsIntegratorMkII& rules = m_pIntegrator->GetConstraintsIntegrator();
        // The rules the model already holds stay: each feature gets its rule
        // once, whichever of the two notifications brought it.
        const Condition ticketOff(ConstrainableFeature(PrintKpifPath()), EQUAL_TO, false);
        for (int feature : features) {
            if (!m_oRuledFeatures.insert(feature).second)
                continue;
            const FeatureIdWithContext target{FeatureId(static_cast<tagFeatureEnum>(feature))};
            const Condition disable(DisableCondition(ConstrainableFeature(target), SET_INCLUDE, ValSet()));
            rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                ticketOff, disable, ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS))));
        }
    }
    if (m_bFeaturesCollected)
        SetDefault(!m_bCapabilitySeen || m_bSupported ? E_STATE_FALSE : E_STATE_UNSPECIFIED);
}

void PrintKpifDataSource::CheckDefault()
{
    DefaultState wanted;
    if (m_bCapabilitySeen)
        wanted = !m_bSupported ? E_STATE_UNSPECIFIED : (m_bFeaturesCollected ? E_STATE_FALSE : E_STATE_TRUE);
    else if (m_bFeaturesCollected)
        wanted = E_STATE_FALSE;
    else
        return;
    const BooleanFeatureRef current = m_pIntegrator->GetDefaultSettings().GetBooleanFeature(PrintKpifPath());
    bool value = false;
    DefaultState state = E_STATE_UNSPECIFIED;
    if (current.IsSpecified() && current.GetValue(value))
        state = value ? E_STATE_TRUE : E_STATE_FALSE;
    if (state != wanted)
        SetDefault(wanted);
}

void PrintKpifDataSource::SetDefault(DefaultState state)
{
    // Our own write must not come back to us as a change to correct.
    const bool wasRegistered = m_bRegistered;
    if (wasRegistered)
        Register(false, true);
    try {
        const BooleanFeatureRef feature = m_pIntegrator->GetDefaultSettings().GetBooleanFeature(PrintKpifPath());
        feature.SetValue(state == E_STATE_TRUE);
        if (state == E_STATE_UNSPECIFIED)
            feature.SetIsSpecified(false, false);
    } catch (...) {
        if (wasRegistered)
            Register(true, true);
        throw;
    }
    if (wasRegistered)
        Register(true, true);
}
