/*
 * Derives one yes-or-no device setting, stapling capable or not, from the installed delivery unit
 * and the staple options on offer. IntegrateSourceData declares the setting with a default of not
 * capable and keeps the integrator, and UpdateCurrentSettings keeps the feature services. From
 * then on a relevant change reaches ProcessNotification, which has UpdateStaple work the value out
 * again. Until both pointers are there, UpdateStaple leaves the setting alone.
 */
#include "complugins/verticalfeatures/FinishingVerticalFeature.h"

#include <algorithm>
#include <vector>

#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

ValueId V(int32_t v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

// Both ends belong to the range; a single value has first equal to last.
struct Range {
    int32_t first, last;
};

// The delivery units that staple.
constexpr Range kStaplingUnits[] = {
    {7793, 7799},   {7803, 7805},   {7807, 7812},   {7815, 7815},   {7817, 7817},   {7820, 7820},
    {7822, 7822},   {7824, 7825},   {7827, 7829},   {7864, 7866},   {7872, 7872},   {7874, 7875},
    {7942, 7942},   {7944, 7944},   {7946, 7948},   {7951, 7951},   {7956, 7963},   {8886, 8893},
    {8895, 8896},   {9890, 9890},   {10287, 10289}, {10292, 10293}, {10341, 10342}, {10609, 10609},
    {11015, 11016},
};

// The staple values of `finishings`.
constexpr Range kStapleFinishings[] = {{6254, 6265}, {6285, 6285}, {6291, 6298}};

// For example 7804 falls into 7803 to 7805, while 7806 lies between two entries and does not
// match.
bool InRanges(int32_t v, const Range* begin, const Range* end) {
    return std::any_of(begin, end, [v](const Range& r) { return v >= r.first && v <= r.last; });
}

}  // namespace

void FinishingVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    // The feature goes into the top-level list first, since its options and the support test below
    // refer to it.
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                              FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kDeviceStaple)), true);
    caps.AddOptionsCapability(Path({kDeviceStaple}), {V(kStaplingCapable), V(kNotStaplingCapable)}, false);
    // Not capable is the starting value; it holds until a change of the unit or of the finishings
    // brings a fresh decision.
    if (caps.IsSupported(Path({kDeviceStaple}), true, true))
        integrator.GetDefaultSettings().GetOptionFeature(Path({kDeviceStaple})).SetValue(V(kNotStaplingCapable), true,
                                                                                       false);
}

void FinishingVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    // The unit is registered with its context, the installed options, while the finishings stand
    // at the top level. The staple setting itself is not registered, so the write in UpdateStaple
    // does not call for another update.
    observerInterfaces.RegisterObserver(*this, current, Path({kInstalledOptions, kDeliveryUnit}), changed,
                                        OBSERVER_PRIORITY_FEATURE_SYNC);
    observerInterfaces.RegisterObserver(*this, current, Path({kFinishings}), changed, OBSERVER_PRIORITY_FEATURE_SYNC);
}

void FinishingVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    // Keeps the services without working out the value; that waits for the first relevant
    // notification.
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
}

void FinishingVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    vertical::bodies::NoOp(observerInterfaces);
}

bool FinishingVerticalFeature::ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
    return vertical::bodies::ExportNothing(nameSpaceId, rawList);
}

void FinishingVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    // The entries are gathered into one flag, so a bundle that changes both the unit and the
    // finishings leads to a single update after the loop.
    bool relevant = false;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        // Entries of another kind, of other settings instances or of other change types are passed
        // over, without ending the walk through the bundle.
        if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
            change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED)
            continue;
        const int32_t feature = FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum();
        relevant = relevant || feature == kFinishings || feature == kDeliveryUnit;
    }
    if (relevant)
        UpdateStaple();
}

bool FinishingVerticalFeature::IsFinisherValueAvailable(int32_t value) const {
    if (InRanges(value, std::begin(kStaplingUnits), std::end(kStaplingUnits)))
        return true;
    // All other units are settled by the table alone. The value 7787 says nothing by itself, so
    // the options of the finishings decide: 6254 among them makes it a stapling unit, none from
    // the staple ranges makes it not. Without an integrator the answer is no.
    if (value != kFinisherOfFinishings || !m_pIntegrator)
        return false;
    std::vector<ValueId> offered;
    m_pIntegrator->GetCapabilitiesIntegrator().GetOptions(Path({kFinishings}), offered);
    return std::any_of(offered.begin(), offered.end(), [](const ValueId& v) {
        return InRanges(v.GetValueEnum(), std::begin(kStapleFinishings), std::end(kStapleFinishings));
    });
}

void FinishingVerticalFeature::UpdateStaple() {
    if (!m_pIntegrator || !m_pFeatureServices)
        return;
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    // Where the device lacks the feature, no value may be written to it.
    if (!caps.IsSupported(Path({kDeviceStaple}), true, true))
        return;
    std::vector<ValueId> options;
    caps.GetOptions(Path({kDeviceStaple}), options);
    // Stays false when the capable option is no longer offered, so a value outside the current
    // options is not set, whatever unit is installed.
    bool staples = false;
    if (std::find(options.begin(), options.end(), V(kStaplingCapable)) != options.end()) {
        const ValueId unit = m_pFeatureServices->GetOptionFeature(Path({kInstalledOptions, kDeliveryUnit})).GetValue();
        staples = IsFinisherValueAvailable(unit.GetValueEnum());
    }
    m_pFeatureServices->GetOptionFeature(Path({kDeviceStaple}))
        .SetValue(V(staples ? kStaplingCapable : kNotStaplingCapable), true, false);
}
