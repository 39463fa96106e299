// The data source of the context-based restrictions (see CbrDataSource.h).

#include "modellib/datamodel/cbrs/CbrDataSource.h"

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/Application.h"

using namespace DataModelIds;

namespace {

// Declares the operations and the two restriction flags to the data model, keeps the web-link text
// and turns the calling application's name into a value. IntegrateSourceData sets capabilities and
// defaults and keeps the integrator that GetCallingApplicationValue needs; UpdateCurrentSettings
// keeps the feature services that WriteWebLinkText needs. From then on the text is written when it
// is set and again when a change of the user flag is notified. The interfaces are held as plain
// pointers, so they must outlive their use here.
constexpr tagValueEnum kOperations2 = tagValueEnum(8745);
constexpr tagValueEnum kUnknownApplication = tagValueEnum(8835);

FeatureIdWithContext At(tagFeatureEnum feature)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(feature));
    return path;
}

// Applied to the default settings and later to the current ones, so that both start from the same
// values.
void SetCbrDefaults(const ListOfFeaturesRef& features)
{
    features.GetOptionFeature(FeatureId(FEATURE_OPERATIONS)).SetValue(ValueId(kOperations2), true, false);
    features.GetBooleanFeature(FeatureId(FEATURE_KDRV_CBR_USER_RESTRICTED)).SetValue(true);
    features.GetBooleanFeature(FeatureId(FEATURE_KDRV_CBR_TIME_RESTRICTED)).SetValue(true);
}

}  // namespace

std::unique_ptr<CbrDataSource> CreateCbrDataSource()
{
    return std::make_unique<CbrDataSource>();
}

void CbrDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
}

void CbrDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    m_pIntegrator = &integratorInterfaces;
    ICapabilitiesIntegrator& caps = integratorInterfaces.GetCapabilitiesIntegrator();
    const FeatureIdWithContext job;  // kdrv-job, the root
    caps.AddListOfFeaturesSupportedCapability(job,
                                              std::vector<FeatureId>{FeatureId(FEATURE_OPERATIONS),
                                                                     FeatureId(FEATURE_KDRV_CBR_USER_RESTRICTED),
                                                                     FeatureId(FEATURE_KDRV_CBR_TIME_RESTRICTED)},
                                              true);
    // The two flags are required as well as supported; the operations feature is left out here and
    // is supported only.
    caps.AddListOfFeaturesRequiredCapability(job,
                                             std::vector<FeatureId>{FeatureId(FEATURE_KDRV_CBR_USER_RESTRICTED),
                                                                    FeatureId(FEATURE_KDRV_CBR_TIME_RESTRICTED)},
                                             true);
    caps.AddOptionsCapability(At(FEATURE_OPERATIONS), {ValueId(kOperations2)}, true);
    SetCbrDefaults(integratorInterfaces.GetDefaultSettings());
}

void CbrDataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
    // A repeated call refreshes the pointer above but must not register this observer a second
    // time.
    if (m_bRegistered)
        return;
    observerInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, At(FEATURE_KDRV_CBR_USER_RESTRICTED),
                                        FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    m_bRegistered = true;
}

void CbrDataSource::UpdateCurrentSettings(FeatureServices& featureServices)
{
    // Once this is set, SetWebLinkUserRestrictions writes directly. Text kept earlier is not
    // written by this method; it goes out with the next notification of the user flag or the next
    // set.
    m_pFeatureServices = &featureServices;
    SetCbrDefaults(featureServices.GetFeatures());
}

void CbrDataSource::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pFeatureServices == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingsInstanceId() != SETTINGS_CURRENT)
            continue;
        // A bundle can carry changes of other features, so entries are skipped until one concerns
        // the user flag.
        if (change->GetSettingIdWithContext().GetSetting().GetFeatureEnum() != FEATURE_KDRV_CBR_USER_RESTRICTED)
            continue;
        // The text comes from the members and not from the change, so one write serves the whole
        // bundle, whether the flag was set or cleared.
        WriteWebLinkText();
        return;
    }
}

void CbrDataSource::SetWebLinkUserRestrictions(const CKString& text, bool specified)
{
    // Both members are stored before the write because WriteWebLinkText takes its data from them.
    m_sWebLink = text;
    m_bWebLinkSpecified = specified;
    if (m_pFeatureServices != nullptr)
        WriteWebLinkText();
}

// Needs m_pFeatureServices to be set; both callers test it first.
void CbrDataSource::WriteWebLinkText()
{
    StringFeatureRef feature = m_pFeatureServices->GetStringFeature(At(FEATURE_WEB_LINK_USER_RESTRICTIONS));
    ScopedMassSet massSet(*m_pFeatureServices);
    feature.SetValue(m_sWebLink);
    // Set after the value, so that the kept flag has the last word on whether the feature counts
    // as specified.
    feature.SetIsSpecified(m_bWebLinkSpecified, false);
    massSet.End();
}

CKString CbrDataSource::GetCallingApplicationName() const
{
    return Application().GetCallingApplicationFilenameWithoutExtension();
}

ValueId CbrDataSource::GetCallingApplicationValue() const
{
    // The integrator can be known before IntegrateSourceData runs, through the method that saves
    // the reference for upgrade handling.
    if (m_pIntegrator == nullptr)
        return ValueId(kUnknownApplication);
    CKString name = GetCallingApplicationName();
    if (name.IsEmpty())
        return ValueId(kUnknownApplication);
    // A name of 300 units keeps its first 255, so two names that differ only after that point give
    // the same value.
    if (name.GetLength() > static_cast<int>(kMaxApplicationNameLength))
        name = name.Left(static_cast<int>(kMaxApplicationNameLength));
    return m_pIntegrator->GetCapabilitiesIntegrator().GetValueIdForStringValue(FeatureId(FEATURE_CREATOR_NAME_PDL),
                                                                              name);
}
