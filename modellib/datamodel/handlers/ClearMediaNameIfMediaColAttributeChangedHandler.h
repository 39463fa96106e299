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
#include <optional>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class ClearMediaNameIfMediaColAttributeChangedHandler : public coherence::CoherenceHandler {
public:
    ClearMediaNameIfMediaColAttributeChangedHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override
    {
        return CKString(u"ClearMediaNameIfMediaColAttributeChangedHandler");
    }

private:
    void RegisterForAttributes();
    void WorkPass(coherence::PathSet& changed);
    DataModelObserverInterfaces* m_pObservers = nullptr;
    // The effective size option's reference, made on first use after each
    // UpdateCurrentSettings (it stays valid while its feature services live).
    std::optional<OptionFeatureRef> m_effectiveSize;
};

// For the handler controller.
std::shared_ptr<ClearMediaNameIfMediaColAttributeChangedHandler> CreateClearMediaNameIfMediaColAttributeChangedHandler();
