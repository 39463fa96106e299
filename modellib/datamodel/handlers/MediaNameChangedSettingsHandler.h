#pragma once
// MediaNameChangedSettingsHandler: keeps a context's media name ("media"),
// media collection ("media-col"), media key, the use-media-by-name switch
// and the combined name feature "kdrv-media-or-media-key-name" consistent
// whenever one of them changes in the current settings.
//
// THREADING: the data model's thread, inside notification delivery.

#include <memory>
#include <optional>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandlerSupport.h"

class CapabilitiesManager;

// The paths of one context's media features and their references, each
// reference made when first asked for.
struct MediaGroupRefs {
    MediaGroupRefs(FeatureServices& services, FeatureIdWithContext context);

    const BooleanFeatureRef& ByName();
    const ListOfFeaturesRef& Collection();
    const ListOfFeaturesRef& EffectiveCollection();
    const OptionFeatureRef& Media();
    const OptionFeatureRef& Key();
    const OptionFeatureRef& Name();

    FeatureServices& services;
    const FeatureIdWithContext o, pathC, pathM, pathK, pathU, pathN;

private:
    std::optional<BooleanFeatureRef> m_byName;
    std::optional<ListOfFeaturesRef> m_collection, m_effective;
    std::optional<OptionFeatureRef> m_media, m_key, m_name;
};

class MediaNameChangedSettingsHandler : public coherence::CoherenceHandler {
public:
    MediaNameChangedSettingsHandler() = default;

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaNameChangedSettingsHandler"); }

private:
    // firstGroupByNameSupported: the by-name support answer of the first
    // group, when the caller has it.
    void WorkPass(coherence::PathSet& changed, const bool* firstGroupByNameSupported);
    // The pass over one group whose collection (c), media (m), key (k),
    // name (n) or by-name switch (u) changed, inside the caller's mass set.
    void GroupPass(MediaGroupRefs& group, bool c, bool m, bool k, bool n, bool u, bool byNameSupported);
    // The pass when the name of one group is all that changed.
    void NameOnlyPass(const FeatureIdWithContext& pathN, bool byNameSupported);
    // The same with the group's references at hand (the media's support
    // already asked).
    void NameOnlyPassOf(MediaGroupRefs& group, bool byNameSupported);
    // The references of the context o: the job's are kept until the next
    // UpdateCurrentSettings (references stay valid while their feature
    // services live), any other context's are made in local.
    MediaGroupRefs& RefsOf(FeatureIdWithContext o, std::optional<MediaGroupRefs>& local);
    const FeatureIdWithContext& MediaPath();
    // Whether the job's media is supported and whether its by-name switch
    // is, each asked again only when the capabilities changed since.
    bool JobMediaSupported();
    bool JobByNameSupported();
    // A support answer and the capabilities' change count it was given at.
    struct KeptSupport {
        const ICapabilitiesIntegrator* source = nullptr;
        const CapabilitiesManager* manager = nullptr;
        uint64_t count = 0;
        bool answer = false;
    };
    template <class Ask>
    static bool Kept(KeptSupport& kept, const ICapabilitiesIntegrator* caps, const FeatureIdWithContext& path, Ask ask);
    bool m_bMediaSupported = false;
    KeptSupport m_oMediaSupported, m_oJobByNameSupported;
    // The capabilities the feature services answer with, when known to be
    // the model manager's.
    const ICapabilitiesIntegrator* m_pServicesCaps = nullptr;
    bool m_bServicesCapsKnown = false;
    std::unique_ptr<MediaGroupRefs> m_pJobRefs;
    // The path of the job's media, made on first use.
    std::unique_ptr<FeatureIdWithContext> m_pMediaPath;
};

// For the handler controller.
std::shared_ptr<MediaNameChangedSettingsHandler> CreateMediaNameChangedSettingsHandler();
