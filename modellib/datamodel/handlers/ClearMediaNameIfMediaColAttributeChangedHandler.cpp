// A hand-made change of a media attribute ends the description by name.

#include "modellib/datamodel/handlers/ClearMediaNameIfMediaColAttributeChangedHandler.h"

using namespace coherence;

namespace {

// RegisterForAttributes follows these attributes and WorkPass erases them from the change set, so
// both must use the same list. An attribute that was followed but not erased would start a second
// pass for its context, after the name change recorded there had already been erased, and the
// description would be cleared by mistake.
constexpr int kAttributes[] = {FEATURE_MEDIA_ORDER_COUNT,       FEATURE_MEDIA_COLOR,      FEATURE_MEDIA_HOLE_COUNT,
                               FEATURE_MEDIA_WEIGHT_METRIC,     FEATURE_KDRV_MEDIA_SIDES_COATED,
                               FEATURE_KDRV_MEDIA_COATING,      FEATURE_MEDIA_GRAIN,      FEATURE_MEDIA_TOOTH,
                               FEATURE_MEDIA_DESCRIPTION};

// X of X/media-col/attribute and of X/kdrv-media-or-media-key-name.
FeatureIdWithContext ContextOfChange(const FeatureIdWithContext& path)
{
    // For cover-back/media-col/media-color the owner is cover-back/media-col and its owner,
    // cover-back, is the context. The media name sits directly in the context, so one step up is
    // enough for it.
    const FeatureIdWithContext owner = Owner(path);
    if (Leaf(path) == FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME)
        return owner;
    return Owner(owner);
}

}  // namespace

std::shared_ptr<ClearMediaNameIfMediaColAttributeChangedHandler> CreateClearMediaNameIfMediaColAttributeChangedHandler()
{
    return std::make_shared<ClearMediaNameIfMediaColAttributeChangedHandler>();
}

void ClearMediaNameIfMediaColAttributeChangedHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& observers)
{
    // Kept because the attribute registrations are made later, from ProcessNotification. The
    // observers object must still exist when the capabilities change arrives.
    m_pObservers = &observers;
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                               Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
                               FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::RegisterForAttributes()
{
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    // The name is followed too, although its change clears nothing: WorkPass has to see a name
    // that changed in the same bundle as the attributes in order to leave that context alone.
    m_pObservers->RegisterObserver(*this, current, Path({FEATURE_ANY, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), changed,
                                   OBSERVER_PRIORITY_DELAYED);
    for (int attribute : kAttributes)
        m_pObservers->RegisterObserver(*this, current, Path({FEATURE_ANY, FEATURE_MEDIA_COL, attribute}), changed,
                                       OBSERVER_PRIORITY_DELAYED);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::ProcessNotification(const INotification& notification, unsigned)
{
    PathSet changed;
    // A context whose media name changed is left as it is, so a bundle of
    // name changes only needs no pass.
    bool attributeChanged = false;
    ForEachChange(notification, [&](const FeatureChangeNotification& change, const FeatureIdWithContext* path) {
        // Capabilities changes are used only to start the attribute registrations and never enter
        // the change set.
        if (change.GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED) {
            if (m_pObservers && Supported(Path({FEATURE_MEDIA})))
                RegisterForAttributes();
            return;
        }
        if (!path || ContextContains(*path, FEATURE_KDRV_EFFECTIVE_COL) ||
            ContextContains(*path, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME))
            return;
        if (Leaf(*path) != FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME)
            attributeChanged = true;
        changed.insert(*path);
    });
    // Without a relevant change, or before the feature services are there, neither the description
    // nor the effective size is touched.
    if (changed.empty() || !m_pFeatureServices)
        return;
    if (attributeChanged)
        WorkPass(changed);
    if (!m_effectiveSize)
        m_effectiveSize.emplace(m_pFeatureServices->GetOptionFeature(
            Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION})));
    // Reached for a bundle of name changes as well, since it depends on the change set having been
    // filled and not on WorkPass having run.
    m_effectiveSize->SetIsSpecifiedIfChanging(true);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::UpdateCurrentSettings(FeatureServices& services)
{
    // The reference was made from the earlier feature services, so it is dropped here and made
    // again from the new ones at the next change.
    m_effectiveSize.reset();
    CoherenceHandler::UpdateCurrentSettings(services);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::WorkPass(PathSet& changed)
{
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    // Each round settles one whole context. It erases the change it started from, so the loop
    // ends, and the context's other changes with it, so three attributes changed in cover-back
    // give one round.
    while (!changed.empty()) {
        const FeatureIdWithContext first = *changed.begin();
        const FeatureIdWithContext x = ContextOfChange(first);
        const FeatureIdWithContext pathName = Under(x, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME});
        // Read before the erasures below, which remove the very entry it looks for.
        const bool nameChanged = changed.count(pathName) != 0;
        changed.erase(first);
        changed.erase(pathName);
        changed.erase(Under(x, {FEATURE_MEDIA}));
        for (int attribute : kAttributes)
            changed.erase(Under(x, {FEATURE_MEDIA_COL, attribute}));
        if (nameChanged)
            continue;
        // The description is cleared only where a media name is set, the context's "media" is not
        // specified, and the change did not come from the collection in which a named paper is
        // edited.
        if (!IsUnspecified(services.GetOptionFeature(pathName).GetValue()) &&
            !services.GetOptionFeature(Under(x, {FEATURE_MEDIA})).IsSpecified() &&
            !ContextContains(first, FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL))
            services.GetOptionFeature(Under(x, {FEATURE_MEDIA_COL, FEATURE_MEDIA_DESCRIPTION}))
                .SetValue(ValueId(VALUE_UNSPECIFIED), true, false);
    }
    massSet.End();
}
