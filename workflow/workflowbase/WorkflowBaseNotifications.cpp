// Capability changes the workflow follows: the device's job types bring
// their configuration features; a device without proof print loses the
// smart-proof feature.

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"
#include "workflow/WorkflowBase.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

using namespace DataModelIds;
using namespace WorkflowTables;

// Acts only on notification bundles, and only once an integrator exists. Each change that concerns
// the job type in the capabilities instance is handled by its kind: a change of the supported
// state adds features to the job, while a change of another kind can only take the smart-proof
// feature away.
void WorkflowBase::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pIntegrator)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const FeatureIdWithContext job{FeatureId(FEATURE_KDRV_JOB)};
    const FeatureIdWithContext jobType = Key(u"kdrv-job-type");
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        // The cast goes through a pointer, so an entry of another type gives null and is skipped
        // instead of throwing.
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CAPABILITIES ||
            !change->GetSettingIdWithContext().IsEqual(jobType))
            continue;
        std::vector<ValueId> types;
        caps.GetOptions(jobType, types);
        // Compares by name, because the feature table holds its job types as text.
        const auto hasType = [&types](const char16_t* name) {
            for (const ValueId& value : types)
                if (value.GetValueName() == name)
                    return true;
            return false;
        };
        if (change->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED) {
            if (!caps.IsSupported(jobType, true, true))
                continue;
            // Collects the features of every table row whose job type the device offers. A device
            // with two listed job types gets the features of both rows; null slots in a row are
            // skipped.
            std::vector<FeatureId> features;
            for (const JobTypeFeatures& row : kJobTypeFeatures)
                if (hasType(row.jobType))
                    for (const char16_t* name : row.features)
                        if (name)
                            features.push_back(F(name));
            if (!features.empty()) {
                // The features become supported on the job first and are then made required one by
                // one.
                caps.AddListOfFeaturesSupportedCapability(job, features, true);
                for (const FeatureId& feature : features)
                    caps.AddListOfFeaturesRequiredCapability(job, feature, true);
            }
            const FeatureIdWithContext kpif = Key(u"kdrv-print-kpif");
            if (caps.IsSupported(kpif, true, true) && !GetProductDataObj()->IsKCPTSupported()) {
                // The job ticket feature is added only while the kpif feature has no supported
                // features of its own.
                if (caps.GetSupportedFeatures(kpif, true).AreAllEmpty()) {
                    caps.AddListOfFeaturesSupportedCapability(job, F(u"kdrv-send-kovra-job-ticket"), true);
                    caps.AddListOfFeaturesRequiredCapability(job, F(u"kdrv-send-kovra-job-ticket"), true);
                    caps.AddOptionsCapability(Key(u"kdrv-send-kovra-job-ticket"),
                                              {V(u"kdrv-send-kovra-job-ticket", u"On"),
                                               V(u"kdrv-send-kovra-job-ticket", u"Off")},
                                              true);
                    // The default follows the options capability, so On is already an option of
                    // the feature when it is selected.
                    m_pIntegrator->GetDefaultSettings()
                        .GetOptionFeature(F(u"kdrv-send-kovra-job-ticket"))
                        .SetValue(V(u"kdrv-send-kovra-job-ticket", u"On"), true, false);
                }
            }
        } else if (!hasType(u"proof-print")) {
            caps.RemoveFeatureCapability(Key(u"kdrv-adv-smart-proof"));
        }
    }
}
