#pragma once
// ClearMediaNameIfMediaColAttributeChangedHandler: when an attribute of a
// context's media collection is changed by hand while the context is
// described by a media name, the media description is cleared, and the
// effective size option is marked again so that the size handlers
// recompute the effective size. It starts following the attributes once
// the capabilities show the job-level "media" supported.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>

#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ClearMediaNameIfMediaColAttributeChangedHandler : public coherence::CoherenceHandler {
public:
    ClearMediaNameIfMediaColAttributeChangedHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"ClearMediaNameIfMediaColAttributeChangedHandler");
    }

private:
    void RegisterForAttributes();
    void WorkPass(coherence::PathSet& changed);
    DataModelObserverInterfaces* m_pObservers = nullptr;
};

// For the handler controller.
std::shared_ptr<ClearMediaNameIfMediaColAttributeChangedHandler> CreateClearMediaNameIfMediaColAttributeChangedHandler();
