// AdvSecurePrintVerticalFeature in the data model: once the device's
// capabilities say `job-password` is supported, the advanced secure-print
// features, their options and defaults.

#include <vector>

#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
ValueId V(int32_t v) { return vertical::Value(v); }

constexpr int32_t kJob = 2, kJobPassword = 638;
// kLastExpiration closes the run of expiration values that AddFeatures offers; it is also the last
// value for which ExpirationPeriod has a period, so the two have to be extended together.
constexpr int32_t kSecurePrintOnlyDisabled = 8621, kSecurePrintOnlyEnabled = 8620, kLastExpiration = 8814;

}  // namespace

void AdvSecurePrintVerticalFeature::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& observerInterfaces) {
    // A new data model is being built.
    m_bFeaturesAdded = false;
    // The features depend on the device, so nothing is added here: the observer waits until the
    // capabilities report a change in whether job-password is supported.
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kJobPassword}),
                                        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// AddFeatures needs the integrator later, when a notification arrives, so it has to stay valid
// until then. Without it ProcessNotification does nothing.
void AdvSecurePrintVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
}

void AdvSecurePrintVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    // Job-level features answer supported without a list: a model without
    // the features must not get a value for one either.
    if (m_bFeaturesAdded)
        featureServices.GetBooleanFeature(Path({kAdvancedSecurePrint})).SetValue(false);
}

// Other kinds of notification fail the cast and are ignored, as are bundle entries that are not
// feature changes.
void AdvSecurePrintVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pIntegrator)
        return;
    // The loop header has no step because GetNext moves the iterator on.
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        // The change says that support was altered, not in which direction, so the present state
        // is asked of the capabilities before anything is added.
        if (change && change->GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CAPABILITIES &&
            change->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED &&
            m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(Path({kJobPassword}), true, true))
            AddFeatures();
    }
}

void AdvSecurePrintVerticalFeature::AddFeatures() {
    // From here on UpdateCurrentSettings may give the boolean feature a value; registering for a
    // new data model clears the flag again.
    m_bFeaturesAdded = true;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const std::vector<FeatureId> features{vertical::Feature(kAdvancedSecurePrint), vertical::Feature(kPromptMode),
                                          vertical::Feature(kExpiration), vertical::Feature(kSecurePrintOnly)};
    // The same four features are listed as supported and as required under the job, so a feature
    // added to the vector gets both.
    caps.AddListOfFeaturesSupportedCapability(Path({kJob}), features, true);
    caps.AddListOfFeaturesRequiredCapability(Path({kJob}), features, true);
    caps.AddOptionsCapability(Path({kPromptMode}), {V(kPromptEvery), V(kPromptOnExpiration)}, false);
    std::vector<ValueId> periods;
    // Both ends are included: 8800 (never), 8801 (every job) and the periods 8802 to 8814, fifteen
    // options in all. This relies on the values having no gaps.
    for (int32_t v = kExpireNever; v <= kLastExpiration; ++v)
        periods.push_back(V(v));
    caps.AddOptionsCapability(Path({kExpiration}), periods, false);
    caps.AddOptionsCapability(Path({kSecurePrintOnly}), {V(kSecurePrintOnlyDisabled), V(kSecurePrintOnlyEnabled)},
                              false);
    // Each option default is one of the options offered above. Never expiring and prompting on
    // expiration are also what OnStartDoc falls back to when the device settings hold no value, so
    // a change here should be matched there.
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    defaults.GetBooleanFeature(Path({kAdvancedSecurePrint})).SetValue(false);
    defaults.GetOptionFeature(Path({kExpiration})).SetValue(V(kExpireNever), true, false);
    defaults.GetOptionFeature(Path({kPromptMode})).SetValue(V(kPromptOnExpiration), true, false);
    defaults.GetOptionFeature(Path({kSecurePrintOnly})).SetValue(V(kSecurePrintOnlyDisabled), true, false);
}
