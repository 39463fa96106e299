/*
 * Publishes the job notification options, ties them to the main notification switch by constraint
 * rules, and carries the user's choices between the registry and the data model.
 * IntegrateSourceData has to run first, because the capabilities it stores decide whether
 * observers are registered and choices loaded. UpdateCurrentSettings then fills the current
 * settings from the registry, and ProcessNotification writes changed choices back. One table of
 * options drives all of these steps, so loading and storing use the same value names.
 */
#include "modellib/datamodel/handlers/JobNotificationHandler.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {

constexpr int kCompleted = 974, kOther = 975, kTone = 976, kHelpLink = 977, kJobNotification = 1043;
constexpr int kNotificationOn = 11001, kNotificationOff = 11002;

// Feature, enable value, registry value name.
struct UserOption {
    int feature;
    int enable;
    const char16_t* name;
};
// Each option's off value is taken to be its enable value plus one, so 10302 turns completed-job
// notification on and 10303 turns it off. A new row must keep that numbering.
constexpr UserOption kUserOptions[] = {
    {kCompleted, 10302, u"NotifyOnCompletedJobs"},
    {kOther, 10304, u"NotifyOnOtherJobs"},
    {kTone, 10306, u"PlaySound"},
};

// Reading and writing both take the application name and the subkey from these two functions, so a
// stored choice is looked for where it was put.
const CKString& Application()
{
    static const CKString name(u"PrinterDriver");
    return name;
}
const CKString& SubKey()
{
    static const CKString name(u"JobTracker");
    return name;
}

}  // namespace

std::unique_ptr<JobNotificationHandler> CreateJobNotificationHandler()
{
    return std::make_unique<JobNotificationHandler>();
}

// False until IntegrateSourceData has stored the capabilities, so a registration or load that came
// earlier would skip the notification options.
bool JobNotificationHandler::IsJobNotificationSupported() const
{
    return m_pCapabilities != nullptr && HandlerSupport::IsPathSupported(*m_pCapabilities, PathOf({kJobNotification}));
}

void JobNotificationHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
    ICapabilitiesIntegrator& caps = *m_pCapabilities;
    if (IsJobNotificationSupported()) {
        // The empty path declares the four features at the root, outside any collection.
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{FeatureId(Feature(kCompleted)), FeatureId(Feature(kOther)),
                                   FeatureId(Feature(kTone)), FeatureId(Feature(kHelpLink))},
            true);
        for (const UserOption& o : kUserOptions)
            caps.AddOptionsCapability(PathOf({o.feature}),
                                      {ValueId(Value(o.enable)), ValueId(Value(o.enable + 1))}, true);
    }
    // The help link's two values are added whether or not the device supports job notification.
    caps.AddOptionsCapability(PathOf({kHelpLink}), {ValueId(Value(10308)), ValueId(Value(10309))}, true);
    // Without a constraint engine the model holds no rules.
    if (IsJobNotificationSupported() && GetDataModelConstraintEngineFactory()) {
        IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
        // One rule per option, pairing "notification is off" with "the option has its off value":
        // for the sound option, 11002 goes with 10307. The shared pointer takes ownership of each
        // new definition.
        for (const UserOption& o : kUserOptions)
            rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(ConstrainableFeature(PathOf({kJobNotification})), EQUAL_TO, Value(kNotificationOff)),
                Condition(ConstrainableFeature(PathOf({o.feature})), EQUAL_TO, Value(o.enable + 1)),
                ConstraintMkIIOptions())));
    }
}

void JobNotificationHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    // Without support nothing is observed, and the notification flag keeps its initial false.
    if (!IsJobNotificationSupported())
        return;
    // The main switch is observed along with the three options, since it decides whether their
    // changes are stored. The help link is not, so a change to it is not written to the registry.
    for (int f : {kJobNotification, kCompleted, kOther, kTone})
        observerInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, PathOf({f}), FEAT_CHANGE_VALUE_CHANGED,
                                            OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void JobNotificationHandler::UpdateCurrentSettings(FeatureServices& featureServices)
{
    m_pFeatureServices = &featureServices;
    ListOfFeaturesRef features = featureServices.GetFeatures();
    if (IsJobNotificationSupported()) {
        const User user(Application());
        for (const UserOption& o : kUserOptions) {
            // A stored false becomes the enable value plus one: "NotifyOnOtherJobs" set to false
            // selects 10305, and true selects 10304.
            const bool on = user.GetUserDataBooleanFromRegistry(SubKey(), CKString(o.name), true, true);
            features.GetOptionFeature(FeatureId(Feature(o.feature)))
                .SetValue(ValueId(Value(on ? o.enable : o.enable + 1)), true, false);
        }
    }
    // Set on each call without consulting the registry, so an earlier choice for the link is not
    // carried over.
    features.GetOptionFeature(FeatureId(Feature(kHelpLink))).SetValue(ValueId(Value(10308)), true, false);
}

// Follows the main switch in m_bNotificationOn and, while it is on, stores changed options. A
// notification that is not a bundle, or one that comes before the feature services are known, is
// ignored.
void JobNotificationHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pFeatureServices == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        // Entries for anything but a feature are dropped before the path is turned into a feature
        // path.
        if (change == nullptr || change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext path(change->GetSettingIdWithContext());
        const int feature = path.GetFeatureId().GetFeatureEnum();
        ValueId value;
        if (feature == kJobNotification) {
            m_pFeatureServices->GetOptionFeature(path).GetValue(value);
            // The switch is read from the model, not from the notification. The new state applies
            // to the entries that follow in this bundle and to later deliveries.
            m_bNotificationOn = value.GetValueEnum() == kNotificationOn;
            continue;
        }
        // With notification off, the rules pair the options with their off values; storing such a
        // change would overwrite the choice the user had made. The flag starts as false, so
        // nothing is stored before the switch has been seen on.
        if (!m_bNotificationOn)
            continue;
        for (const UserOption& o : kUserOptions) {
            if (o.feature != feature)
                continue;
            m_pFeatureServices->GetOptionFeature(path).GetValue(value);
            User user(Application());
            // The stored boolean is true only for the enable value: 10306 stores true for
            // "PlaySound", and 10307 or any other value stores false.
            user.StoreUserDataBooleanInRegistry(SubKey(), CKString(o.name), false, value.GetValueEnum() == o.enable,
                                                true);
        }
    }
}
