#pragma once
// RequiredFeatureHandler: the required child features of a collection are
// present whenever the collection is. The validation routine walks the
// required children (from the capabilities) of a collection setting and
// enters each missing one, descending into single collections; once
// enforcing, the handler completes every collection of the current
// settings that becomes specified or is created.
//
// Required children: status features are never entered; a plain list is
// entered as its first item and not descended into; a child that the
// imported source carries with a specified value is left alone (a plain
// list carried empty is still completed). The capabilities come from
// device documents and a collection may require itself through inherited
// capabilities: a collection already on the way is entered but not
// descended again, and the descent never goes deeper than kuMaxDepth.
//
// THREADING: the thread that owns the data model.

#include <cstdint>

#include "toolbox/core/Observer.h"
#include "modellib/datamodel/IdWithContext.h"

class CapabilitiesManager;
class DataModelObserverInterfaces;
class ListOfAttributes;
class Settings;

class RequiredFeatureHandler : public IObserver {
public:
    static constexpr uint32_t kuMaxDepth = 32;

    RequiredFeatureHandler(DataModelObserverInterfaces* observers, CapabilitiesManager* capabilities,
                           Settings* currentSettings) noexcept
        : m_pObservers(observers), m_pCapabilities(capabilities), m_pSettings(currentSettings)
    {
    }
    ~RequiredFeatureHandler() override = default;
    RequiredFeatureHandler(const RequiredFeatureHandler&) = delete;
    RequiredFeatureHandler& operator=(const RequiredFeatureHandler&) = delete;

    void StartEnforcingRequiredFeatures();
    bool IsEnforcingRequiredFeatures() const noexcept { return m_bEnforcing; }

    // Enters the missing required children of the collection at destination
    // (capabilities read at capabilityContext) when complete is set; source
    // is the imported content of the collection, when there is one.
    static void RequiredFeaturesSettingsValidation(Settings& settings, CapabilitiesManager& capabilities,
                                                   const SettingIdWithContext& destination,
                                                   const SettingIdWithContext& capabilityContext, bool complete,
                                                   const ListOfAttributes* source, int passOn);
    void EnforceRequiredChildren(const FeatureIdWithContext& collection);

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;
    void Dump(bool) const override {}

private:
    void RegisterForEnforcement();
    static void Validate(Settings& settings, CapabilitiesManager& capabilities,
                         const SettingIdWithContext& destination, const SettingIdWithContext& capabilityContext,
                         bool complete, const ListOfAttributes* source, int passOn, uint32_t depth);

    DataModelObserverInterfaces* m_pObservers;
    CapabilitiesManager* m_pCapabilities;
    Settings* m_pSettings;
    bool m_bEnforcing = false;
};
