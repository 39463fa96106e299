/*
 * Keeps the capabilities for choosing media by name in line with the support for media itself,
 * collection by collection. IntegrateSourceData supplies the integrator pointers that the rest
 * works through; until then notifications are ignored. ProcessNotification reduces each change in
 * a bundle to the collection concerned, reads what that collection supports now, and then either
 * adds features, origin values and defaults or removes the features again. The static helpers only
 * inspect paths and feature sets, while the Add and Remove methods do the writing.
 */
#include "modellib/datamodel/handlers/MediaNameCapabilitiesHandler.h"

#include <vector>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

// 743 is nested in 739: the default settings below address it by the path 739/743.
constexpr int kNamedPaperListOrigin = 579, kPadPrinting = 739, kCoverBackPad = 743;

// A notification's setting as a feature path (capability entries become
// their features).
FeatureIdWithContext AsFeaturePath(const SettingIdWithContext& setting)
{
    // Rebuilds the path entry by entry in the same order. List items keep their own kind, because
    // reducing them to a feature number would lose which item is meant; plain features are copied
    // as they are.
    FeatureIdWithContext path;
    for (const auto& entry : setting) {
        switch (entry->GetAttributeIdType()) {
        case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
            path.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*entry));
            break;
        case AttributeId::E_FEATURE_ID:
            path.PushFeature(static_cast<const FeatureId&>(*entry));
            break;
        default:
            // The cast relies on each remaining kind of entry being a SettingId. Only its feature
            // number is kept, so a capability entry for feature 162 becomes the plain feature 162
            // and LeafOf can recognise it.
            path.PushFeature(FeatureId(static_cast<const SettingId&>(*entry).GetFeatureEnum()));
            break;
        }
    }
    return path;
}

bool InAnySet(const SharedFeatureIdIndexedSets& features, int feature)
{
    return features.IsFeatureIdInAnySet(FeatureId(F(feature)));
}

}  // namespace

void MediaNameCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kWildcard, kMedia}),
                               FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                               OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaNameCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces)
{
    // Both pointers are borrowed, not owned, and are used again in later notifications, so the
    // interfaces must outlive the deliveries to this handler.
    m_pIntegrator = &interfaces;
    m_pCapabilities = &interfaces.GetCapabilitiesIntegrator();
}

FeatureIdWithContext MediaNameCapabilitiesHandler::GetMediaColContext(const FeatureIdWithContext& setting)
{
    // X/162 and X/210 lie directly in the collection, so one step out gives X. Any other leaf is
    // taken to lie one level deeper: X/210/164 goes to X/210 and then to X.
    const int leaf = LeafOf(setting);
    FeatureIdWithContext context = ParentOf(setting);
    if (leaf != kMedia && leaf != kMediaCol)
        context = ParentOf(context);
    return context;
}

FeatureIdWithContext MediaNameCapabilitiesHandler::GetMediaColContextFromNotification(
    const FeatureChangeNotification* notification)
{
    // The notification is dereferenced unchecked and must not be null.
    return GetMediaColContext(AsFeaturePath(notification->GetSettingIdWithContext()));
}

bool MediaNameCapabilitiesHandler::IsFeaturePartOfEffectiveApplicationOrFitToCollection(
    const FeatureIdWithContext& feature)
{
    // Looks at the last feature alone, 477 or 478. A path that merely passes through one of them
    // and ends elsewhere gives false.
    const int leaf = LeafOf(feature);
    return leaf == kEffectiveCol || leaf == kApplicationCol;
}

bool MediaNameCapabilitiesHandler::IsFeatureIdAContextParent(const FeatureIdWithContext& feature)
{
    return feature.GetFeatureId().IsContextParentFeature();
}

bool MediaNameCapabilitiesHandler::IsMediaNameSupported(const SharedFeatureIdIndexedSets& features)
{
    return InAnySet(features, kMedia);
}
bool MediaNameCapabilitiesHandler::IsMediaOrMediaKeyNameSupported(const SharedFeatureIdIndexedSets& features)
{
    return InAnySet(features, kMediaOrMediaKeyName);
}
bool MediaNameCapabilitiesHandler::IsUseMediaByNameSupported(const SharedFeatureIdIndexedSets& features)
{
    return InAnySet(features, kUseMediaByName);
}
bool MediaNameCapabilitiesHandler::IsMediaOrMediaKeyNameOriginSupported(const SharedFeatureIdIndexedSets& features)
{
    return InAnySet(features, kNamedPaperListOrigin);
}

void MediaNameCapabilitiesHandler::RemoveSupportForFeatureCapabilty(const FeatureIdWithContext& feature)
{
    if (m_pCapabilities)
        m_pCapabilities->RemoveFeatureCapability(feature);
}

void MediaNameCapabilitiesHandler::AddSupportForMediaNameRelatedFeatures(const SharedFeatureIdIndexedSets& supported,
                                                                         const FeatureIdWithContext& collection)
{
    // Collects only what the set does not already hold. With 573 supported and the other two
    // absent, the list becomes 572, if media passes its test, and 579. Needs m_pCapabilities to be
    // set, which ProcessNotification checks before calling.
    std::vector<FeatureId> features;
    // The by-name switch alone has a second condition: the integrator must also report media as
    // supported under this collection. The name and its origin are added without that question.
    if (!IsUseMediaByNameSupported(supported) && m_pCapabilities->IsSupported(Under(collection, {kMedia}), true, true))
        features.emplace_back(F(kUseMediaByName));
    if (!IsMediaOrMediaKeyNameSupported(supported))
        features.emplace_back(F(kMediaOrMediaKeyName));
    if (!IsMediaOrMediaKeyNameOriginSupported(supported))
        features.emplace_back(F(kNamedPaperListOrigin));
    if (!features.empty())
        m_pCapabilities->AddListOfFeaturesSupportedCapability(collection, features, true);
}

void MediaNameCapabilitiesHandler::AddSupportedValuesForMediaOrMediaKeyNameOrigin(
    const FeatureIdWithContext& collection)
{
    // Runs after the features were added, so by now the origin was either supported already or has
    // just been announced.
    m_pCapabilities->AddOptionsCapability(Under(collection, {kNamedPaperListOrigin}),
                                          {ValueId(V(kNamedPaperPrinter)), ValueId(V(kNamedPaperUser))}, true);
}

void MediaNameCapabilitiesHandler::AddDefaultValuesForMediaNameRelatedFeatures(const FeatureIdWithContext& collection)
{
    if (!m_pIntegrator)
        return;
    // Two separate sets of defaults are written: the by-name switch goes into the supplemental
    // ones, the cover back pad states into the ordinary ones.
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    ListOfFeaturesRef supplemental = m_pIntegrator->GetSupplementalDefaultSettings();
    // The place for a default need not be the collection's own path, so each set is asked for its
    // own and the switch is addressed below the answer.
    const std::unique_ptr<FeatureIdWithContext> supplementalPath = supplemental.GetAppropriateFeatureForDefaults(collection);
    // Choosing by name starts switched off. This is written at each notification that finds media
    // supported, not just at the first.
    supplemental.GetBooleanFeature(Under(*supplementalPath, {kUseMediaByName})).SetValue(false);
    if (LeafOf(collection) == kCoverBackPad) {
        const std::unique_ptr<FeatureIdWithContext> defaultsPath = defaults.GetAppropriateFeatureForDefaults(collection);
        // For the cover back pad the media collection is marked specified, and afterwards the pad
        // and then the enclosing 739 are marked unspecified.
        defaults.GetFeature(Under(*defaultsPath, {kMediaCol}))->SetIsSpecified(true, false);
        defaults.GetFeature(Path({kPadPrinting, kCoverBackPad}))->SetIsSpecified(false, false);
        defaults.GetFeature(Path({kPadPrinting}))->SetIsSpecified(false, false);
    }
}

void MediaNameCapabilitiesHandler::ProcessNotification(const INotification& notification, unsigned)
{
    // Changes are handled only when they arrive in a bundle; a notification of another type is
    // dropped, as is one that comes before the capabilities are known.
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pCapabilities)
        return;
    for (const SharedPtr<Notification>& item : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get());
        if (!change)
            continue;
        const FeatureIdWithContext collection = GetMediaColContextFromNotification(change);
        if (IsFeaturePartOfEffectiveApplicationOrFitToCollection(collection))
            continue;
        // Read anew for each change, since an earlier one in the same bundle may have altered this
        // very collection. The set also predates the additions below, so it shows which features
        // are still missing.
        const SharedFeatureIdIndexedSets supported = m_pCapabilities->GetSupportedFeatures(collection, false);
        // The notification only says that support changed, not in which direction. The present
        // state of media decides between adding and removing.
        if (IsMediaNameSupported(supported)) {
            AddSupportForMediaNameRelatedFeatures(supported, collection);
            AddSupportedValuesForMediaOrMediaKeyNameOrigin(collection);
            AddDefaultValuesForMediaNameRelatedFeatures(collection);
        } else if (!collection.IsFeatJob() && IsFeatureIdAContextParent(collection)) {
            // Reached when media is no longer supported, and only for a context parent other than
            // the job. Features that the set does not hold are skipped, so a collection that never
            // had them causes no removal.
            for (int feature : {kMediaOrMediaKeyName, kNamedPaperListOrigin, kUseMediaByName})
                if (InAnySet(supported, feature))
                    RemoveSupportForFeatureCapabilty(Under(collection, {feature}));
        }
    }
}
