/*
 * Mirrors the printer resolution and its option feature in each other, in the capabilities as well
 * as in the default and current settings. Notifications first leave marks and changed paths in
 * members, and the sync steps then work these off, capabilities before settings. Resolutions and
 * option values are tied by two maps that are filled together whenever a resolution is given its
 * option value, and the way back from option to resolution depends on them. Around its own writes
 * the handler withdraws the registration that would report them back to it, and renews it
 * afterwards.
 */
#include "modellib/datamodel/handlers/ResolutionHandler.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

namespace {

constexpr tagFeatureEnum kResolution = static_cast<tagFeatureEnum>(94);   // printer-resolution
constexpr tagFeatureEnum kOption = static_cast<tagFeatureEnum>(470);      // kdrv-printer-resolution-option

// The default-constructed path addresses the job level, where the supported and required feature
// lists are held. It is built once, on first use.
const FeatureIdWithContext& Root()
{
    static const FeatureIdWithContext root;
    return root;
}
FeatureIdWithContext ResolutionPath() { return FeatureIdWithContext(FeatureId(kResolution)); }
FeatureIdWithContext OptionPath() { return FeatureIdWithContext(FeatureId(kOption)); }

// Registrations 1-8: instance, path, change, priority.
template <typename Apply>
void ForRegistration(int number, Apply&& apply)
{
    // Register and Unregister both take their arguments from this table, so a withdrawal names
    // exactly what was registered. From 5 on, odd numbers mean the resolution and even ones the
    // option, with 5 and 6 for the defaults: 7 gives the current settings and the resolution path.
    switch (number) {
    case 1:
        apply(SETTINGS_CAPABILITIES, Root(), FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
              OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
        break;
    case 2:
        apply(SETTINGS_CAPABILITIES, Root(), FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
              OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
        break;
    case 3:
    case 4:
        apply(SETTINGS_CAPABILITIES, number == 3 ? ResolutionPath() : OptionPath(), FEAT_CHANGE_VALUE_CHANGED,
              OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
        break;
    default:
        apply(number <= 6 ? SETTINGS_DEFAULT : SETTINGS_CURRENT, (number % 2) == 1 ? ResolutionPath() : OptionPath(),
              FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
        break;
    }
}

}  // namespace

std::unique_ptr<ResolutionHandler> CreateResolutionHandler() { return std::make_unique<ResolutionHandler>(); }

void ResolutionHandler::Register(int number, DataModelObserverInterfaces& interfaces)
{
    ForRegistration(number, [&](const auto& instance, const auto& path, const auto& change, const auto& priority) {
        interfaces.RegisterObserver(*this, instance, path, change, priority);
    });
}

void ResolutionHandler::Unregister(int number, DataModelObserverInterfaces& interfaces)
{
    ForRegistration(number, [&](const auto& instance, const auto& path, const auto& change, const auto& priority) {
        interfaces.UnregisterObserver(*this, instance, path, change, priority);
    });
}

// Keeps the interfaces for the later withdrawals and renewals, so they must stay valid as long as
// the handler can be notified.
void ResolutionHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
    for (int i = 1; i <= 6; ++i)
        Register(i, observerInterfaces);
    m_bDefaultRegistered = true;
}

// Does not keep the interfaces. SyncSettings withdraws through those kept by
// RegisterForIntegrateSourceDataChanges, so both calls need the same object for the handler's
// writes to the current settings to go unreported to itself.
void ResolutionHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    Register(7, observerInterfaces);
    Register(8, observerInterfaces);
    m_bCurrentRegistered = true;
}

void ResolutionHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    for (int i = 1; i <= 4; ++i)
        Unregister(i, observerInterfaces);
}

// The name is the identity of the option value. Cross feed 600, feed 1200 and units 3 give "600 x
// 1200 x 3"; the units keep equal numbers in different units apart.
CKString ResolutionHandler::OptionNameOf(const Resolution& r)
{
    return KovraUtilities::formatString(u"%ld x %ld x %ld", r.GetCrossFeedValue(), r.GetFeedValue(), r.GetUnits());
}

// Leaves out the units, so two resolutions that differ only in units show the same text. It must
// not be used to look a value up.
CKString ResolutionHandler::OptionDisplayOf(const Resolution& r)
{
    return KovraUtilities::formatString(u"%ld x %ld", r.GetCrossFeedValue(), r.GetFeedValue());
}

// Tries the map, then an existing value of that name, and creates a value only as the last resort.
// A failure is not remembered, so a later call tries again.
ValueId ResolutionHandler::GetOptionValueForResolution(const Resolution& resolution)
{
    const auto found = m_oValueByResolution.find(resolution);
    if (found != m_oValueByResolution.end())
        return found->second;
    const FeatureId option(kOption);
    const CKString name = OptionNameOf(resolution);
    ValueId value;
    if (ValueId::DoesValueIdExist(option, name)) {
        value = ValueId(option, name);
    } else {
        // The integrator is needed only for creating a value; names that exist already are
        // resolved without it.
        if (m_pIntegrator == nullptr)
            return ValueId();
        const CKString display = OptionDisplayOf(resolution);
        value = m_pIntegrator->GetCapabilitiesIntegrator().GetOrCreateValue(option, name, VALUE_ANY, &display);
        if (value.IsWildcard())
            return value;  // refused: beyond the cap of run-time values
    }
    // Both maps are written together. An option value that never came through here has no
    // resolution, and SyncOptionValues and SyncSettings pass over it.
    m_oValueByResolution[resolution] = value;
    m_oResolutionByValue[value] = resolution;
    return value;
}

// The resolution leads: the option is added when only the resolution is supported, and removed
// when only the option is.
void ResolutionHandler::SyncSupportedFeatures(ICapabilitiesIntegrator& caps)
{
    const bool resolution = HandlerSupport::IsPathSupported(caps, ResolutionPath());
    const bool option = HandlerSupport::IsPathSupported(caps, OptionPath());
    if (resolution == option)
        return;
    // The write below changes the supported features of the job level, the very change that
    // registration 1 listens for; left in place, it would call the handler for its own write.
    if (m_pObserverInterfaces != nullptr)
        Unregister(1, *m_pObserverInterfaces);
    // Constructed after the withdrawal and destroyed on leaving the method, so the registration
    // returns by whichever way the method ends.
    struct Renew {
        ResolutionHandler* self;
        ~Renew()
        {
            if (self->m_pObserverInterfaces != nullptr)
                self->Register(1, *self->m_pObserverInterfaces);
        }
    } renew{this};
    if (resolution)
        caps.AddListOfFeaturesSupportedCapability(Root(), std::vector<FeatureId>{FeatureId(kOption)}, true);
    else
        caps.RemoveFeatureCapability(OptionPath());
}

// Works in one direction: a required resolution makes the option required too, but a resolution no
// longer required does not release the option.
void ResolutionHandler::SyncRequiredFeatures(ICapabilitiesIntegrator& caps)
{
    std::vector<FeatureId> required;
    caps.GetRequiredFeatures(Root()).GetVectorOfFeatures(required);
    const auto has = [&required](tagFeatureEnum f) {
        return std::any_of(required.begin(), required.end(),
                           [f](const FeatureId& id) { return id.GetFeatureEnum() == f; });
    };
    if (!has(kResolution) || has(kOption))
        return;
    if (m_pObserverInterfaces != nullptr)
        Unregister(2, *m_pObserverInterfaces);
    struct Renew {
        ResolutionHandler* self;
        ~Renew()
        {
            if (self->m_pObserverInterfaces != nullptr)
                self->Register(2, *self->m_pObserverInterfaces);
        }
    } renew{this};
    caps.AddListOfFeaturesRequiredCapability(Root(), std::vector<FeatureId>{FeatureId(kOption)}, true);
}

// Rebuilds the option list from the supported resolutions. Values that could not be created are
// left out, and resolutions that lead to the same value are listed once.
void ResolutionHandler::SyncResolutionValues(ICapabilitiesIntegrator& caps)
{
    std::vector<Resolution> resolutions;
    caps.GetResolutions(ResolutionPath(), resolutions, nullptr);
    std::vector<ValueId> values;
    for (const Resolution& r : resolutions) {
        const ValueId v = GetOptionValueForResolution(r);
        if (!v.IsWildcard() && std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(v);
    }
    // Number 4 and not 3, because this step writes the option's list while reading the
    // resolution's.
    if (m_pObserverInterfaces != nullptr)
        Unregister(4, *m_pObserverInterfaces);
    struct Renew {
        ResolutionHandler* self;
        ~Renew()
        {
            if (self->m_pObserverInterfaces != nullptr)
                self->Register(4, *self->m_pObserverInterfaces);
        }
    } renew{this};
    if (!values.empty()) {
        caps.AddOptionsCapability(OptionPath(), values, false);
    } else {
        // With no value to offer, the options still listed are fetched and removed by name, and an
        // already empty list causes no write.
        std::vector<ValueId> present;
        caps.GetOptions(OptionPath(), present);
        if (!present.empty())
            caps.RemoveOptionsCapability(OptionPath(), present);
    }
}

// The way back: turns the listed options into resolutions through m_oResolutionByValue. Options
// without an entry are skipped, and when none has one, the resolutions present are removed.
void ResolutionHandler::SyncOptionValues(ICapabilitiesIntegrator& caps)
{
    std::vector<ValueId> values;
    caps.GetOptions(OptionPath(), values);
    std::vector<Resolution> resolutions;
    for (const ValueId& v : values) {
        const auto found = m_oResolutionByValue.find(v);
        if (found != m_oResolutionByValue.end())
            resolutions.push_back(found->second);
    }
    if (m_pObserverInterfaces != nullptr)
        Unregister(3, *m_pObserverInterfaces);
    struct Renew {
        ResolutionHandler* self;
        ~Renew()
        {
            if (self->m_pObserverInterfaces != nullptr)
                self->Register(3, *self->m_pObserverInterfaces);
        }
    } renew{this};
    if (!resolutions.empty()) {
        caps.AddResolutionsCapability(ResolutionPath(), resolutions, false);
    } else {
        std::vector<Resolution> present;
        caps.GetResolutions(ResolutionPath(), present, nullptr);
        if (!present.empty())
            caps.RemoveResolutionsCapability(ResolutionPath(), present);
    }
}

// Carries a change from one feature to the other within one settings instance. If both changed,
// the resolution decides and the option's change is not followed. The changed set is the caller's
// member and is emptied at the end.
void ResolutionHandler::SyncSettings(ListOfFeaturesRef features, const SettingsInstanceId& instance,
                                     SetOfSettingIds& changed, bool registered)
{
    const bool defaults = instance == SETTINGS_DEFAULT;
    const int resolutionRegistration = defaults ? 5 : 7;
    const int optionRegistration = defaults ? 6 : 8;
    // From here on registered implies a non-null interface pointer, which Renew relies on when it
    // dereferences it.
    registered = registered && m_pObserverInterfaces != nullptr;
    const ResolutionFeatureRef resolution = features.GetResolutionFeature(FeatureId(kResolution));
    const OptionFeatureRef option = features.GetOptionFeature(FeatureId(kOption));
    // Renews a registration withdrawn for the handler's own write, also when
    // the write throws.
    struct Renew {
        ResolutionHandler* self;
        bool on;
        int number;
        ~Renew()
        {
            if (on)
                self->Register(number, *self->m_pObserverInterfaces);
        }
    };
    if (changed.Contains(ResolutionPath())) {
        Resolution value;
        const bool read = defaults ? resolution.GetDefaultValue(value, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED)
                                   : resolution.GetValue(value, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        if (registered)
            Unregister(optionRegistration, *m_pObserverInterfaces);
        Renew renew{this, registered, optionRegistration};
        // Three outcomes: a resolution with a value sets the option, an unreadable resolution
        // makes the option unspecified, and a resolution whose value was refused leaves the option
        // as it stands.
        const ValueId v = read ? GetOptionValueForResolution(value) : ValueId();
        if (read && !v.IsWildcard())
            option.SetValue(v, true, false);
        else if (!read)
            option.SetIsSpecified(false, false);
    } else if (changed.Contains(OptionPath())) {
        ValueId value;
        const bool read = defaults ? option.GetDefaultValue(value, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED)
                                   : option.GetValue(value, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        if (registered)
            Unregister(resolutionRegistration, *m_pObserverInterfaces);
        Renew renew{this, registered, resolutionRegistration};
        if (read && !value.IsWildcard()) {
            // An option value without a known resolution leaves the resolution unchanged; only an
            // unreadable or wildcard option makes it unspecified.
            const auto found = m_oResolutionByValue.find(value);
            if (found != m_oResolutionByValue.end())
                resolution.SetValue(found->second);
        } else if (resolution.IsSpecified()) {
            resolution.SetIsSpecified(false, false);
        }
    }
    // Emptied last, so if a write throws the paths stay and are followed again with the next
    // relevant notification.
    changed = SetOfSettingIds();
}

// Marks first and acts afterwards, so many changes of one kind in a bundle cost one sync step.
// Marks and paths are members: without an integrator the capability and default work stays pending
// until a relevant notification arrives when there is one.
void ResolutionHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    bool taken = false;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const SettingsInstanceId instance = change->GetSettingsInstanceId();
        const SettingIdWithContext& path = change->GetSettingIdWithContext();
        if (instance == SETTINGS_CAPABILITIES) {
            const FeatureChangeEnum kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
            // At the job level the kind of change tells the two feature lists apart; for the two
            // feature paths the path alone decides.
            if (path.IsFeatJob() && kind == FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)
                m_bSupportedSync = true;
            else if (path.IsFeatJob() && kind == FEAT_CHANGE_REQUIRED_FEATURES_CHANGED)
                m_bRequiredSync = true;
            else if (path == ResolutionPath())
                m_bResolutionValuesSync = true;
            else if (path == OptionPath())
                m_bOptionValuesSync = true;
            else
                continue;
        } else if (instance == SETTINGS_DEFAULT) {
            m_oChangedDefault.InsertSetting(path);
        } else if (instance == SETTINGS_CURRENT) {
            m_oChangedCurrent.InsertSetting(path);
        } else {
            continue;
        }
        taken = true;
    }
    if (!taken)
        return;
    if (m_pIntegrator != nullptr) {
        ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
        // Each mark is cleared before its step runs, so a change reported during the step can set
        // it again without being wiped.
        if (m_bSupportedSync) {
            m_bSupportedSync = false;
            SyncSupportedFeatures(caps);
        }
        if (m_bRequiredSync) {
            m_bRequiredSync = false;
            SyncRequiredFeatures(caps);
        }
        // Resolution values go before option values. When both lists changed in one bundle, the
        // option step reads the list just written from the resolutions, and the maps it needs are
        // filled.
        if (m_bResolutionValuesSync) {
            m_bResolutionValuesSync = false;
            SyncResolutionValues(caps);
        }
        if (m_bOptionValuesSync) {
            m_bOptionValuesSync = false;
            SyncOptionValues(caps);
        }
        if (!m_oChangedDefault.IsEmpty())
            SyncSettings(m_pIntegrator->GetDefaultSettings(), SETTINGS_DEFAULT, m_oChangedDefault,
                         m_bDefaultRegistered);
    }
    // Current settings need the feature services but no integrator, so they are synced even while
    // the capability work is pending. Coming last, they find the option values that the steps
    // above have created.
    if (m_pFeatureServices != nullptr && !m_oChangedCurrent.IsEmpty())
        SyncSettings(m_pFeatureServices->GetFeatures(), SETTINGS_CURRENT, m_oChangedCurrent, m_bCurrentRegistered);
}
