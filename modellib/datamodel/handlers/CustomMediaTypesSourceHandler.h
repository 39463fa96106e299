#pragma once
// CustomMediaTypesSourceHandler: brings the visible custom media types of
// the chosen source ("kdrv-custom_media-types-source") into the media-type
// capabilities of every media collection, and keeps per user and printer
// the five most recently chosen media types, offered as the options of
// "kdrv-priv-custom-media-type-mru".
//
// Registry (per user, below the driver's versioned per-user key):
//   "<printer key>\MRUCustomMediaType"
//     "Source"          the source the list was built for; a new source
//                       deletes the whole key
//     "MRU0" .. "MRU4"  "value|display", newest in "MRU0"; a blank entry
//                       ends the list
//
// THREADING: the data model's thread, inside notification delivery and the
// manager's population phases.

#include <memory>
#include <vector>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"
#include "toolbox/env/User.h"

class CustomMediaTypesSourceManager;

class CustomMediaTypesSourceHandler : public coherence::CoherenceHandler {
public:
    // The base folder is where bare source file names are looked for (the
    // driver's data folder when empty).
    explicit CustomMediaTypesSourceHandler(const CKString& baseFolder = CKString());
    ~CustomMediaTypesSourceHandler() override;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CustomMediaTypesSourceHandler"); }

    // The registry key of the recently used list (below the user's key).
    CKString GetMruKey() const;
    // The recently used list as stored (entries that split in two).
    std::vector<ValueId> ReadMru() const;

private:
    CustomMediaTypesSourceManager& Manager(const CKString& source);
    void RecordSource(const CKString& source);
    void Reconcile(const CKString& source);
    void ApplyVisible(const CKString& source);
    void UpdateMru(const ValueId& value);
    void RemoveEntry(int entry);
    CKString Entry(int entry) const;

    User m_user;
    CKString m_baseFolder;
    std::unique_ptr<CustomMediaTypesSourceManager> m_pManager;
};

// For the handler controller.
std::shared_ptr<CustomMediaTypesSourceHandler> CreateCustomMediaTypesSourceHandler();
