/*
 * Completes collections in the settings with the child features that the capabilities require of
 * them. Once enforcement is started, a change bundle from the current settings is filtered down to
 * specified collections, and each of these goes through the same recursive walk that callers can
 * also start directly on settings of their own. The walk moves along two paths in parallel, one
 * into the settings and one into the capabilities. Enforcement needs the settings and capabilities
 * pointers given at construction; with either one null, no collection is completed.
 */
#include "modellib/datamodel/handlers/RequiredFeatureHandler.h"

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

void RequiredFeatureHandler::StartEnforcingRequiredFeatures()
{
    ExecutionContextLifetime context(KOVRA_CONTEXT_OF_PLACE(ECIE_START_ENFORCING_REQUIRED_FEATURES, __FILE__,
                                                            u"RequiredFeatureHandler::StartEnforcingRequiredFeatures",
                                                            __LINE__));
    RegisterForEnforcement();
}

// Registers at most once: m_bEnforcing turns later calls into no-ops, so repeated starts do not
// bring each change in twice. The flag is set even when there are no observers to register with.
void RequiredFeatureHandler::RegisterForEnforcement()
{
    if (m_bEnforcing)
        return;
    if (m_pObservers)
        m_pObservers->RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                       FeatureIdWithContext(FeatureId(FEATURE_ANY)),
                                       FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
                                       OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
    m_bEnforcing = true;
}

void RequiredFeatureHandler::RequiredFeaturesSettingsValidation(Settings& settings, CapabilitiesManager& capabilities,
                                                                const SettingIdWithContext& destination,
                                                                const SettingIdWithContext& capabilityContext,
                                                                bool complete, const ListOfAttributes* source,
                                                                int passOn)
{
    Validate(settings, capabilities, destination, capabilityContext, complete, source, passOn, 0);
}

// One level of the walk. Calls run at depths 0 to 31: at depth 31 the test 31 + 1 >= 32 stops the
// descent, though the children of that level are still entered.
void RequiredFeatureHandler::Validate(Settings& settings, CapabilitiesManager& capabilities,
                                      const SettingIdWithContext& destination,
                                      const SettingIdWithContext& capabilityContext, bool complete,
                                      const ListOfAttributes* source, int passOn, uint32_t depth)
{
    ExecutionContextLifetime context(
        KOVRA_CONTEXT_OF_PLACE(ECIE_REQUIRED_FEATURES_ENFORCEMENT, __FILE__,
                               u"RequiredFeatureHandler::RequiredFeaturesSettingsValidation", __LINE__));
    DeferSettingsNotifications defer(settings.GetSettingsNotificationManager());
    const auto required = capabilities.GetRequiredChildFeatures(FeatureIdWithContext(capabilityContext));
    for (const SharedPtr<const FeatureId>& child : *required) {
        if (!child || capabilities.IsStatusFeature(*child))
            continue;
        const FeatureId& feature = *child;
        // True for a list of simple values. A list of collections has the list-of-values unique
        // syntax too, but its syntax is list of attributes, so it does not count as plain.
        const bool plainList =
            feature.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES && feature.GetSyntax() != AVK::AVTE_LISTOFATTRIBUTES;
        if (source) {
            const Attribute* carried = source->GetAttribute(feature);
            const AttributeValue* value = carried ? carried->GetValuePtr() : nullptr;
            if (value && value->IsSpecified()) {
                // Emptiness matters for plain lists alone: a list of collections that the source
                // carries empty but specified is left as it is.
                const bool emptyList = value->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES &&
                                       value->GetListValue().GetSize() == 0;
                if (!(plainList && emptyList))
                    continue;
            }
        }
        std::unique_ptr<SettingIdWithContext> path = settings.CreateChildSettingId(destination, feature, false);
        if (path && plainList)
            path = settings.CreateChildSettingId(*path, ListOfValuesItemId(0), false);
        // Without complete, no child gets past this point, so nothing is entered and nothing is
        // descended into.
        if (!path || !complete)
            continue;
        // Comes before the tests for descent, so a collection that repeats one on its path, or
        // lies at the depth limit, is still entered. A media-col requiring itself gains one inner
        // media-col and the walk stops there.
        settings.RemoveValue(*path, true);
        // A list of collections fails this test as well as the plain-list one: it is entered under
        // its own path, without a first item and without descent.
        const bool singleCollection =
            feature.GetUniqueSyntax() != AVK::AVTE_LISTOFVALUES && feature.GetSyntax() == AVK::AVTE_LISTOFATTRIBUTES;
        if (!singleCollection)
            continue;
        // Capabilities from device documents may require a collection inside
        // itself: a collection already on the way is entered, not descended.
        if (depth + 1 >= kuMaxDepth || destination.Contains(feature))
            continue;
        // The capability path is extended separately because the caller may read capabilities in
        // another context than the one it writes to.
        std::unique_ptr<SettingIdWithContext> capabilityPath =
            settings.CreateChildSettingId(capabilityContext, feature, false);
        // No source is passed down: a collection that the source carried as specified was skipped
        // above, so there is no imported content below this one to respect.
        if (capabilityPath)
            Validate(settings, capabilities, *path, *capabilityPath, complete, nullptr, passOn, depth + 1);
    }
}

void RequiredFeatureHandler::EnforceRequiredChildren(const FeatureIdWithContext& collection)
{
    if (m_pSettings && m_pCapabilities)
        RequiredFeaturesSettingsValidation(*m_pSettings, *m_pCapabilities, collection, collection, true, nullptr, 0);
}

void RequiredFeatureHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pSettings)
        return;
    // Spans the whole bundle, so the deferral covers the completion of all its collections and not
    // just one walk at a time.
    DeferSettingsNotifications defer(m_pSettings->GetSettingsNotificationManager());
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const SettingIdWithContext& path = change->GetSettingIdWithContext();
        if (path.GetAttributeIdType() != AttributeId::E_FEATURE_ID || path.IsFeatJob())
            continue;
        // The paper database holds the device's own stock records: a member
        // the device did not give stays absent (a stock without a width must
        // not gain the default width, and with it a page size).
        if (path.Contains(FeatureId(FEATURE_MEDIA_COL_DATABASE)))
            continue;
        const FeatureIdWithContext feature(path);
        SettingIdWithContext::ItemIdPtr item;
        const FeatureId& id = feature.GetFeatureId(item);
        // When the path ends in a list item, the item's own syntax counts; otherwise the unique
        // syntax does. A list of collections is therefore passed over as a whole, while each of
        // its items, reported by its own path, is completed.
        const AVK::AttributeValueEnum syntax = item.get() ? id.GetSyntax() : id.GetUniqueSyntax();
        // Asks for the present state, since the collection may have become unspecified again after
        // the change was recorded; completing it then would bring it back.
        if (syntax == AVK::AVTE_LISTOFATTRIBUTES && m_pSettings->IsSpecified(path))
            EnforceRequiredChildren(feature);
    }
}

CKString RequiredFeatureHandler::GetObserverClassNameHeirarchy() const
{
    return CKString(u"RequiredFeatureHandler");
}
