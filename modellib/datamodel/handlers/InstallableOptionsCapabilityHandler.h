#pragma once
// InstallableOptionsCapabilityHandler: narrows the media capabilities when
// the installed device options change: a professional output delivery unit
// (with the productivity pack) removes every coating feature, an installed
// productivity pack removes media by name, a single print engine limits
// custom widths to 470 mm, and a post-fuser inserter removes media by name
// from every context (keeping "media" once the inserter has been seen as
// not installed). The only handler of its group that withdraws its
// registrations when the manager asks.
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ApplicationFeatureServicesBase;

class InstallableOptionsCapabilityHandler : public coherence::CoherenceHandler {
public:
    InstallableOptionsCapabilityHandler() = default;

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"InstallableOptionsCapabilityHandler"); }

    bool IsInserterNotInstalled() const noexcept { return m_bInserterNotInstalled; }

private:
    bool m_bInserterNotInstalled = false;
};

// For the handler controller.
std::shared_ptr<InstallableOptionsCapabilityHandler> CreateInstallableOptionsCapabilityHandler();
