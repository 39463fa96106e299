/*
 * Ties the overlay name shown to the user to the overlay settings of the same context. While
 * defaults are integrated, the names found in the overlay database become the options of the UI
 * name. Later, choosing a UI name fills in the overlay, a changed save name is copied back to the
 * UI name, and choosing a tray or media type clears the overlay. ProcessNotification picks among
 * these by settings instance and leaf feature; the work on current settings needs
 * m_pFeatureServices to be set.
 */
#include "modellib/datamodel/handlers/ImageOverlayHandler.h"

#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kAny = 1, kMediaType = 175, kInputTray = 193, kMediaCol = 210, kOverlay = 446, kSaveName = 448,
              kSaveType = 449, kMergeMethod = 450, kDatabase = 451, kUiName = 452, kEffectiveCol = 477;
constexpr int kBlend = 8190, kAutomatic = 7165;

FeatureIdWithContext Under(const FeatureIdWithContext& parent, std::initializer_list<int> features)
{
    FeatureIdWithContext path = parent;
    for (int f : features)
        path.PushFeature(FeatureId(Feature(f)));
    return path;
}

// A path without a context yields the root path, so callers can go on building paths from the
// result without a null test.
FeatureIdWithContext ParentOf(const FeatureIdWithContext& path)
{
    std::unique_ptr<FeatureIdWithContext> parent = path.GetContext();
    return parent != nullptr ? *parent : FeatureIdWithContext();
}
}  // namespace

std::unique_ptr<ImageOverlayHandler> CreateImageOverlayHandler() { return std::make_unique<ImageOverlayHandler>(); }

void ImageOverlayHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    oi.RegisterObserver(*this, SETTINGS_DEFAULT, PathOf({kAny, kDatabase}), FEAT_CHANGE_VALUE_CHANGED,
                        OBSERVER_PRIORITY_FEATURE_SYNC);
}

// The database watch has done its work once current settings exist, so it is removed with the same
// arguments it was registered with. The four new watches match the leaves that ProcessNotification
// handles for SETTINGS_CURRENT.
void ImageOverlayHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oi)
{
    oi.UnregisterObserver(*this, SETTINGS_DEFAULT, PathOf({kAny, kDatabase}), FEAT_CHANGE_VALUE_CHANGED,
                          OBSERVER_PRIORITY_FEATURE_SYNC);
    for (const FeatureIdWithContext& path : {PathOf({kAny, kOverlay, kSaveName}), PathOf({kAny, kUiName}),
                                             PathOf({kAny, kMediaCol, kInputTray}),
                                             PathOf({kAny, kEffectiveCol, kMediaCol, kMediaType})})
        oi.RegisterObserver(*this, SETTINGS_CURRENT, path, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Asks the capabilities while an integrator is at hand and the feature services otherwise. The
// second way does not test its pointer; ProcessNotification makes sure it is set before calling.
bool ImageOverlayHandler::IsOverlaySupported() const
{
    if (m_pIntegrator != nullptr)
        return HandlerSupport::IsPathSupported(m_pIntegrator->GetCapabilitiesIntegrator(), PathOf({kOverlay}));
    return m_pFeatureServices->IsFeatureSupported(PathOf({kOverlay}), true);
}

void ImageOverlayHandler::OfferOverlayNames()
{
    if (m_bOffered || m_pIntegrator == nullptr)
        return;
    // Set before the database is read, so the names are offered once even if several database
    // changes arrive. An empty database also counts as that one time.
    m_bOffered = true;
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    const ListOfValuesRef database = defaults.GetListOfValues(PathOf({kDatabase}));
    std::vector<ValueId> names;
    for (unsigned i = 0; i < database.GetNumItems(); ++i) {
        ValueId name;
        // An item without a default save name is left out, so the list can be shorter than the
        // database.
        if (database.GetListOfFeatures(i).GetOptionFeature(PathOf({kOverlay, kSaveName})).GetDefaultValue(name))
            names.push_back(name);
    }
    m_pIntegrator->GetCapabilitiesIntegrator().AddOptionsCapability(PathOf({kUiName}), names, true);
}

// The parent is the context of the changed UI name, and the overlay written is the one beside it.
// A wildcard name is no choice and returns before anything is touched.
void ImageOverlayHandler::ApplyChosenOverlay(const FeatureIdWithContext& parent)
{
    FeatureServices& fs = *m_pFeatureServices;
    const ValueId chosen = fs.GetOptionFeature(Under(parent, {kUiName})).GetValue();
    if (chosen.IsWildcard())
        return;
    fs.GetListOfFeatures(Under(parent, {kOverlay})).SetIsSpecified(true, false);
    // Writing the save name can bring MirrorOverlayName into play; it finds the UI name already
    // equal and writes nothing, so the two do not chase each other.
    fs.GetOptionFeature(Under(parent, {kOverlay, kSaveName})).SetValue(chosen, true, false);
    fs.GetOptionFeature(Under(parent, {kOverlay, kMergeMethod})).SetValue(ValueId(Value(kBlend)), true, false);
    // The database is read at the root, whatever the parent is. The first item with the chosen
    // name supplies the save type and ends the search; if none matches, the save type keeps its
    // earlier value.
    const ListOfValuesRef database = fs.GetListOfValues(PathOf({kDatabase}));
    for (unsigned i = 0; i < database.GetNumItems(); ++i) {
        const ListOfFeaturesRef item = database.GetListOfFeatures(i);
        if (item.GetOptionFeature(PathOf({kOverlay, kSaveName})).GetValue() == chosen) {
            fs.GetOptionFeature(Under(parent, {kOverlay, kSaveType}))
                .SetValue(item.GetOptionFeature(PathOf({kOverlay, kSaveType})).GetValue(), true, false);
            break;
        }
    }
    // These two paths also start at the root. Automatic is the tray value that CheckTrayAndMedia
    // does not count as a choice, so at the root a tray picked earlier no longer speaks against
    // the new overlay.
    fs.GetOptionFeature(PathOf({kMediaCol, kInputTray})).SetValue(ValueId(Value(kAutomatic)), true, false);
    fs.GetOptionFeature(PathOf({kEffectiveCol, kMediaCol, kMediaType})).SetValue(ValueId(VALUE_UNSPECIFIED), true,
                                                                                  false);
}

// Takes the overlay's own path, not its context: for [C / overlay] the name is read below it and
// the UI name is found one level up, in C. The comparison avoids a needless write and the
// notification that could follow.
void ImageOverlayHandler::MirrorOverlayName(const FeatureIdWithContext& overlay)
{
    FeatureServices& fs = *m_pFeatureServices;
    const ValueId name = fs.GetOptionFeature(Under(overlay, {kSaveName})).GetValue();
    const OptionFeatureRef ui = fs.GetOptionFeature(Under(ParentOf(overlay), {kUiName}));
    if (ui.GetValue().GetValueEnum() != name.GetValueEnum())
        ui.SetValue(name, true, false);
}

// The changed path is a tray ([C / media-col / input-tray]) or an
// effective media type ([C / kdrv-effective-col / media-col / media-type]);
// both are read in C, and the overlay of C is cleared.
void ImageOverlayHandler::CheckTrayAndMedia(const FeatureIdWithContext& changed)
{
    FeatureServices& fs = *m_pFeatureServices;
    const int leaf = changed.GetFeatureId().GetFeatureEnum();
    FeatureIdWithContext context = ParentOf(changed);
    // Number of levels from the leaf's parent up to C. For [C / media-col / input-tray] the parent
    // is [C / media-col], so one step; a media type has the effective collection in between, so
    // two. Any other leaf gives -1 and is ignored.
    const int levels = leaf == kInputTray ? 1 : leaf == kMediaType ? 2 : -1;
    if (levels < 0)
        return;
    for (int i = 0; i < levels && !context.IsFeatJob(); ++i)
        context = ParentOf(context);
    const bool trayChosen =
        fs.GetOptionFeature(Under(context, {kMediaCol, kInputTray})).GetValue().GetValueEnum() != kAutomatic;
    const bool mediaChosen =
        !fs.GetOptionFeature(Under(context, {kEffectiveCol, kMediaCol, kMediaType})).GetValue().IsWildcard();
    // Either choice alone is enough to clear the overlay. Both are read afresh, so a tray set back
    // to automatic still clears it when a media type remains chosen in the same context.
    if (!trayChosen && !mediaChosen)
        return;
    fs.GetOptionFeature(Under(context, {kUiName})).SetValue(ValueId(VALUE_UNSPECIFIED), true, false);
    fs.GetListOfFeatures(Under(context, {kOverlay})).SetIsSpecified(false, false);
}

void ImageOverlayHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        // The path and its parent are built only for a feature setting below the job itself.
        // Anything else gets leaf 0, which matches none of the leaves tested below, and
        // featurePath keeps it out of the last branch.
        const bool featurePath = setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !setting.IsFeatJob();
        const FeatureIdWithContext path = featurePath ? FeatureIdWithContext(setting) : FeatureIdWithContext();
        const FeatureIdWithContext parent = featurePath ? ParentOf(path) : FeatureIdWithContext();
        const int leaf = featurePath ? path.GetFeatureId().GetFeatureEnum() : 0;
        if (change->GetSettingsInstanceId() == SETTINGS_DEFAULT) {
            if (leaf == kDatabase)
                OfferOverlayNames();
            continue;
        }
        if (change->GetSettingsInstanceId() != SETTINGS_CURRENT || m_pFeatureServices == nullptr)
            continue;
        // For a UI name the parent is the context, for a save name it is the overlay, which is
        // what the two methods expect. Overlay support is asked only for the remaining leaves,
        // where the full path is passed on.
        if (leaf == kUiName)
            ApplyChosenOverlay(parent);
        else if (leaf == kSaveName)
            MirrorOverlayName(parent);
        else if (featurePath && IsOverlaySupported())
            CheckTrayAndMedia(path);
    }
}
