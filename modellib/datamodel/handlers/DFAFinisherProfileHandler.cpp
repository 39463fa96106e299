/*
 * Mirrors the names of the supported finishing templates into the list of profile values in the
 * current settings. A support change of the template feature makes the profile list supported and
 * open to user-defined values, while a value change rebuilds the list from scratch. Notifications
 * are dropped until IntegrateSourceData has supplied the capabilities, and a rebuild also needs
 * the feature services from UpdateCurrentSettings.
 */
#include "modellib/datamodel/handlers/DFAFinisherProfileHandler.h"

#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;

namespace {
constexpr int kFinishingTemplate = 146, kFinishingsCol = 209, kDeviceConnection = 421, kProfiles = 979;
constexpr int kConnected = 8201, kConnectedWithData = 8202;
FeatureIdWithContext TemplatePath() { return PathOf({kFinishingsCol, kFinishingTemplate}); }
}  // namespace

std::unique_ptr<DFAFinisherProfileHandler> CreateDFAFinisherProfileHandler()
{
    return std::make_unique<DFAFinisherProfileHandler>();
}

void DFAFinisherProfileHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    m_pObserverInterfaces = &oi;
    // Both kinds share one path and priority; ProcessNotification tells them apart by the change
    // id.
    for (FeatureChangeEnum kind : {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_VALUE_CHANGED})
        oi.RegisterObserver(*this, SETTINGS_CAPABILITIES, TemplatePath(), kind,
                            OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void DFAFinisherProfileHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
}

// Uses the feature services and the capabilities unchecked, so a caller must test both pointers
// first, as ProcessNotification does.
void DFAFinisherProfileHandler::RebuildProfiles()
{
    ValueId connection;
    m_pFeatureServices->GetOptionFeature(PathOf({kDeviceConnection})).GetValue(connection);
    // Returning before anything is removed keeps the previous profiles when the connection has
    // neither of these two values.
    if (connection.GetValueEnum() != kConnected && connection.GetValueEnum() != kConnectedWithData)
        return;
    const FeatureId profilesFeature(Feature(kProfiles));
    const ListOfValuesRef profiles = m_pFeatureServices->GetListOfValues(PathOf({kProfiles}));
    // Collected before the list is emptied, because the items are the source of the values whose
    // options are removed below.
    std::vector<ValueId> present;
    for (unsigned i = 0; i < profiles.GetNumItems(); ++i) {
        ValueId v;
        if (profiles.GetOptionFeature(i).GetValue(v))
            present.push_back(v);
    }
    if (present.size() > 1)
        m_pCapabilities->RemoveOptionsCapability(PathOf({kProfiles}), present);
    profiles.DeleteAllItems();
    std::vector<ValueId> templates;
    m_pCapabilities->GetOptions(TemplatePath(), templates);
    // A refused name costs only its own item: with three templates of which the second is refused,
    // the list ends up with two.
    for (const ValueId& t : templates) {
        const CKString& name = t.GetValueName();
        // A template value belongs to another feature, so only its name is carried over and looked
        // up or created as a value of the profile feature.
        const ValueId value = m_pCapabilities->GetOrCreateValue(profilesFeature, name, VALUE_ANY, nullptr);
        if (value.IsWildcard())
            continue;  // refused: beyond the cap of run-time values
        profiles.CreateOptionFeature().SetValue(value, true, false);
    }
}

void DFAFinisherProfileHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pCapabilities == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingsInstanceId() != SETTINGS_CAPABILITIES ||
            change->GetSettingIdWithContext().GetSetting().GetFeatureEnum() != kFinishingTemplate)
            continue;
        const FeatureChangeEnum kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
        if (kind == FEAT_CHANGE_SUPPORTED_CHANGED) {
            // The change says only that support changed, not in which direction, so the present
            // state is asked. Nothing is withdrawn when the template is unsupported.
            if (HandlerSupport::IsPathSupported(*m_pCapabilities, TemplatePath())) {
                m_pCapabilities->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                      FeatureId(Feature(kProfiles)), true);
                m_pCapabilities->AddListOfFeaturesSupportingUserDefinedValuesCapability(
                    FeatureIdWithContext(), FeatureId(Feature(kProfiles)), true);
            }
        } else if (kind == FEAT_CHANGE_VALUE_CHANGED && m_pFeatureServices != nullptr) {
            // Each rebuild empties the list first, so several value changes in one bundle do not
            // pile up duplicates.
            RebuildProfiles();
        }
    }
}
