#pragma once
// KpifImportedMediaColHandler: while a job ticket in the maker's XML job
// ticket format is imported, a specified media name chooses the media by
// name and drops the media collection of the same context. It follows
// "media" only between the pre-import and the post-import events (the
// post-import event also comes after a failed import).
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class KpifImportedMediaColHandler : public coherence::CoherenceHandler {
public:
    KpifImportedMediaColHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"KpifImportedMediaColHandler"); }

    // Whether it follows "media" now (between the two import events).
    bool IsFollowingMedia() const noexcept { return m_bFollowingMedia; }

private:
    DataModelObserverInterfaces* m_pObservers = nullptr;
    bool m_bFollowingMedia = false;
};

// For the handler controller.
std::shared_ptr<KpifImportedMediaColHandler> CreateKpifImportedMediaColHandler();
