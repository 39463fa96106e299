/*
 * Offers a fit-to-new-size feature once three layout features are known to be supported, then
 * keeps its value and the effective media size equal in the current settings. Integration sets
 * m_bOffered, and the later steps depend on that flag: the current-settings watches are registered
 * and the size alias is added only when it is set. Notifications then arrive in bundles and are
 * sorted by settings instance, change kind and leaf feature. The two-way sync compares before it
 * writes, so a change passed from one side to the other ends there.
 */
#include "modellib/datamodel/handlers/FitToNewSizeCapabilitiesHandler.h"

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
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

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kJobType = 36, kAnchorPoint = 161, kMediaSizeOption = 168, kMediaCol = 210, kPageLayout = 215,
              kBooklet = 216, kOutlines = 217, kFitForceToPage = 219, kEffectiveCol = 477, kHonorOutputSize = 751,
              kFitToNewSize = 980;
constexpr int kMixedSizes = 6732, kAutoScale = 7260, kCenter = 7467, kFax = 7894, kHonorTrue = 9685;

FeatureIdWithContext EffectiveSize() { return PathOf({kEffectiveCol, kMediaCol, kMediaSizeOption}); }
}  // namespace

std::unique_ptr<FitToNewSizeCapabilitiesHandler> CreateFitToNewSizeCapabilitiesHandler()
{
    return std::make_unique<FitToNewSizeCapabilitiesHandler>();
}

// This watch is placed whether or not the feature will be offered, as integration has not decided
// that yet; ProcessNotification therefore tests m_bOffered before it acts on a capabilities
// change.
void FitToNewSizeCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces)
{
    interfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, PathOf({kMediaCol, kMediaSizeOption}),
                                FEAT_CHANGE_SUPPORTED_CHANGED, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FitToNewSizeCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    // Both pointers are stored before the support test, so they are set even when the handler then
    // offers nothing. ProcessNotification ignores every bundle while m_pIntegrator is null.
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
    // All three features must be supported. One missing ends integration here with m_bOffered
    // still false: no capability, no default and no rules are added.
    for (int f : {kPageLayout, kBooklet, kOutlines})
        if (!HandlerSupport::IsPathSupported(*m_pCapabilities, PathOf({f})))
            return;
    m_bOffered = true;
    m_pCapabilities->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                          std::vector<FeatureId>{FeatureId(Feature(kFitToNewSize))}, true);
    // Starting as unspecified keeps the feature idle: the fitting condition below does not hold
    // for that value, and a change of the media size leaves an unspecified fit alone.
    integrator.GetDefaultSettings().GetOptionFeature(FeatureId(Feature(kFitToNewSize)))
        .SetValue(ValueId(VALUE_UNSPECIFIED), true, false);
    // Without a constraint engine the model holds no rules.
    if (!GetDataModelConstraintEngineFactory())
        return;
    IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
    const ConstrainableFeature fit(PathOf({kFitToNewSize}));
    // The fax rule goes the other way from the three below: the job type is the condition and the
    // fit is what gets forced, to unspecified. It is also the one rule here that uses
    // DBE_DISABLE_CONTROLS.
    rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(ConstrainableFeature(PathOf({kJobType})), EQUAL_TO, Value(kFax)),
        Condition(fit, EQUAL_TO, VALUE_UNSPECIFIED), ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS))));
    // Holds when the fit is neither unspecified nor mixed sizes. With 6732 nothing is forced; with
    // an ordinary size value, feature 161 must be 7467, 219 must be 7260 and 751 must be 9685.
    const Condition fitting(fit, NOT_EQUAL_TO, ValSet(VALUE_UNSPECIFIED, Value(kMixedSizes)));
    const std::pair<int, int> targets[] = {{kAnchorPoint, kCenter}, {kFitForceToPage, kAutoScale},
                                           {kHonorOutputSize, kHonorTrue}};
    for (const auto& [feature, value] : targets)
        rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            fitting, Condition(ConstrainableFeature(PathOf({feature})), EQUAL_TO, Value(value)),
            ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING))));
}

void FitToNewSizeCapabilitiesHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces)
{
    // Without the offer there is nothing to keep in step, so neither side of the pair is watched.
    if (!m_bOffered)
        return;
    for (const FeatureIdWithContext& path : {PathOf({kFitToNewSize}), EffectiveSize()})
        interfaces.RegisterObserver(*this, SETTINGS_CURRENT, path, FEAT_CHANGE_VALUE_CHANGED,
                                    OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FitToNewSizeCapabilitiesHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr || m_pIntegrator == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const FeatureChangeEnum kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
        if (change->GetSettingsInstanceId() == SETTINGS_CAPABILITIES && kind == FEAT_CHANGE_SUPPORTED_CHANGED) {
            if (m_bOffered) {
                const SettingIdWithContext* registered = change->GetOriginallyRegisteredSetting();
                // The alias points at the path given at registration when the notification carries
                // one; otherwise the same media-size path is built again from its numbers.
                const FeatureIdWithContext target =
                    registered != nullptr ? FeatureIdWithContext(*registered) : PathOf({kMediaCol, kMediaSizeOption});
                m_pCapabilities->AddCapabilitiesAlias(PathOf({kFitToNewSize}), target);
            }
            continue;
        }
        // Besides the wrong instance or kind, this drops changes that arrive before
        // UpdateCurrentSettings has supplied the feature services, and settings that are not
        // features, from which no feature path should be built.
        if (change->GetSettingsInstanceId() != SETTINGS_CURRENT || kind != FEAT_CHANGE_VALUE_CHANGED ||
            m_pFeatureServices == nullptr ||
            change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext path(change->GetSettingIdWithContext());
        ValueId g;
        m_pFeatureServices->GetOptionFeature(path).GetValue(g);
        const bool mixed = g.GetValueEnum() == kMixedSizes;
        const int feature = path.GetFeatureId().GetFeatureEnum();
        if (feature == kFitToNewSize) {
            // Neither value names one size that could be copied, so the effective size keeps what
            // it has.
            if (g.GetValueEnum() == VALUE_UNSPECIFIED || mixed)
                continue;
            const OptionFeatureRef size = m_pFeatureServices->GetOptionFeature(EffectiveSize());
            ValueId current;
            size.GetValue(current);
            // Example: the fit becomes A while the size is B, so A is written to the size. When
            // that change is reported, the other branch finds both equal and writes nothing.
            if (current.GetValueEnum() != g.GetValueEnum())
                size.SetValue(g, true, false);
        } else if (feature == kMediaSizeOption) {
            const OptionFeatureRef fit = m_pFeatureServices->GetOptionFeature(PathOf({kFitToNewSize}));
            ValueId h;
            fit.GetValue(h);
            if (h.GetValueEnum() == VALUE_UNSPECIFIED)
                continue;
            // A mixed size cannot be followed, so the fit is switched off. The resulting
            // unspecified fit is skipped by the branch above, which leaves the effective size
            // mixed.
            if (mixed)
                fit.SetValue(ValueId(VALUE_UNSPECIFIED), true, false);
            else if (g.GetValueEnum() != h.GetValueEnum())
                fit.SetValue(g, true, false);
        }
    }
}
