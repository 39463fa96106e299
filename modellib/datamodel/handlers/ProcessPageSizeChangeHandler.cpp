// Size option and dimensions of a media collection kept in step.

#include "modellib/datamodel/handlers/ProcessPageSizeChangeHandler.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"

using namespace coherence;

namespace {

// The cast drops the fraction, so two dimensions count as equal when their converted lengths in
// thousandths of a millimetre share the same whole part. Comparing the raw doubles would let a
// tiny conversion difference part two equal sizes.
int64_t Whole(const Dimension& d)
{
    return static_cast<int64_t>(d.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999));
}

}  // namespace

std::shared_ptr<ProcessPageSizeChangeHandler> CreateProcessPageSizeChangeHandler(
    ApplicationFeatureServicesBase* application)
{
    return std::make_shared<ProcessPageSizeChangeHandler>(application);
}

void ProcessPageSizeChangeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // The dimensions are observed on their own paths beside the media size, so a width written
    // alone still starts a step; ProcessNotification folds such a change back to its media-size
    // path.
    for (const FeatureIdWithContext& path :
         {Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}),
          Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
          Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
          Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION})})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), path,
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void ProcessPageSizeChangeHandler::UpdateCurrentSettings(FeatureServices& services)
{
    // Emptied before the base call, so that nothing it sets off can meet a handle of the former
    // services. SizeStep holds a reference into one of these entries while it works, so this must
    // not run inside a step.
    m_vHandles.clear();
    CoherenceHandler::UpdateCurrentSettings(services);
}

// Finds an entry by the media-size path alone; optPath serves only to make a new one, so a caller
// must pass the option path of the same collection. The returned reference lives in m_vHandles or,
// once that is full, in the caller's unkept pointer, which must outlive its use.
ProcessPageSizeChangeHandler::SizeHandles& ProcessPageSizeChangeHandler::HandlesFor(
    const FeatureIdWithContext& msPath, const FeatureIdWithContext& optPath, std::unique_ptr<SizeHandles>& unkept)
{
    for (const std::unique_ptr<SizeHandles>& held : m_vHandles)
        if (held->ms.IsEqual(msPath))
            return *held;
    FeatureServices& services = *m_pFeatureServices;
    OptionFeatureRef opt = services.GetOptionFeature(optPath);
    auto made = std::make_unique<SizeHandles>(SizeHandles{msPath, opt, services.GetListOfFeatures(msPath), {}, {}});
    // Nothing is evicted: with 16 collections held, a seventeenth has its handles made anew for
    // each step while the first 16 keep theirs.
    if (m_vHandles.size() >= kMaxKeptCollections) {
        unkept = std::move(made);
        return *unkept;
    }
    m_vHandles.push_back(std::move(made));
    return *m_vHandles.back();
}

// Gathers the relevant paths of the notification first, then runs one SizeStep per collection
// however many of its members changed. A width and a length changed together insert the same
// media-size path twice, and the set keeps one.
void ProcessPageSizeChangeHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (!m_pFeatureServices)
        return;
    PathSet changed;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path || !IsMediaPathRelevant(*path))
            return;
        const int leaf = Leaf(*path);
        if (leaf == FEATURE_X_DIMENSION || leaf == FEATURE_Y_DIMENSION) {
            const FeatureIdWithContext owner = Owner(*path);
            if (!owner.IsFeatJob())
                changed.insert(owner);
            return;
        }
        changed.insert(*path);
    });
    while (!changed.empty()) {
        // A copy, since the erase below destroys the set's element. It is erased by itself besides
        // ms and opt, so each pass shrinks the set even when the path is neither of those two.
        const FeatureIdWithContext first = *changed.begin();
        const FeatureIdWithContext o = Owner(first);
        const FeatureIdWithContext ms = Under(o, {FEATURE_MEDIA_SIZE});
        const FeatureIdWithContext opt = Under(o, {FEATURE_KDRV_MEDIA_SIZE_OPTION});
        const bool msChanged = changed.count(ms) != 0;
        changed.erase(first);
        changed.erase(ms);
        changed.erase(opt);
        // The media size wins when both members changed: a new width and a new option for one
        // collection give a single step, started from the media size.
        SizeStep(msChanged ? ms : opt, ms, opt);
    }
}

// Collects candidate sizes from the option or from the dimensions, narrows them to one and writes
// that one to both sides. When neither side can supply candidates, the tail of the method
// withdraws the description that no longer holds. A lookup that ran but found nothing leaves both
// sides as they were.
void ProcessPageSizeChangeHandler::SizeStep(const FeatureIdWithContext& changed, const FeatureIdWithContext& msPath,
                                            const FeatureIdWithContext& optPath)
{
    FeatureServices& services = *m_pFeatureServices;
    std::unique_ptr<SizeHandles> unkept;
    SizeHandles& handles = HandlesFor(msPath, optPath, unkept);
    const OptionFeatureRef& opt = handles.opt;
    const ListOfFeaturesRef& ms = handles.list;
    // The dimensions' handles, made when first used: a step that neither
    // reads nor writes them (its collection unspecified) makes none.
    auto x = [&]() -> const DimensionFeatureRef& {
        if (!handles.x)
            handles.x.emplace(services.GetDimensionFeature(Under(msPath, {FEATURE_X_DIMENSION})));
        return *handles.x;
    };
    auto y = [&]() -> const DimensionFeatureRef& {
        if (!handles.y)
            handles.y.emplace(services.GetDimensionFeature(Under(msPath, {FEATURE_Y_DIMENSION})));
        return *handles.y;
    };

    const ValueId v = opt.GetValue();
    const bool hasV = !IsUnspecified(v);
    // Values of the vocabulary's own, looked up by name once: their numbers
    // are the same on every thread.
    const ValueId& mixed = MixedSizesValue();
    static const ValueId custom = Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"KovraCustom");
    // The collection's own dimensions, read once when first asked (before
    // any write of this step): a size named by its option alone needs none.
    Dimension dx, dy;
    // -1 means not read yet, 0 not available, 1 that dx and dy are filled. The first answer holds
    // for the whole step, so the step's own writes cannot alter it.
    int dimsRead = -1;
    auto dims = [&]() {
        if (dimsRead < 0)
            dimsRead =
                ms.IsSpecified() && x().IsSpecified() && y().IsSpecified() && x().GetValue(dx) && y().GetValue(dy);
        return dimsRead == 1;
    };

    std::vector<PageSize> cand;
    bool decided = true;
    bool followMs = true;
    bool mixedChosen = false;
    // The option leads when it changed itself or holds KovraCustom; otherwise the dimensions do.
    // An option value the application does not know falls back to the dimensions as well.
    if (changed == optPath || (hasV && v == custom)) {
        followMs = false;
        if (!hasV) {
            decided = false;
        } else if (v == mixed) {
            mixedChosen = true;
        } else if (m_pApplication && m_pApplication->IsPageSizeKnown(v)) {
            cand.push_back(m_pApplication->GetPageSizeForValue(v));
        } else {
            followMs = true;
        }
    }
    if (!mixedChosen && followMs) {
        if (dims() && m_pApplication)
            cand = m_pApplication->GetPageSizesByDimensions(dx, dy, true, true);
        else
            decided = false;
    }
    // This can empty the list while decided stays true; the step then returns without writing
    // anything.
    cand.erase(std::remove_if(cand.begin(), cand.end(), [](const PageSize& s) { return !s.HasEntry(); }),
               cand.end());

    if (!mixedChosen && decided) {
        if (cand.size() >= 2 && hasV) {
            auto it = std::find_if(cand.begin(), cand.end(), [&v](const PageSize& s) { return s.GetValueId() == v; });
            if (it != cand.end())
                cand = {*it};
        }
        // Two or more candidates: the dimensions are read here (the best
        // match below is asked with them).
        if (cand.size() >= 2 && dims()) {
            std::vector<PageSize> exact;
            for (const PageSize& s : cand)
                if (Whole(s.GetWidth()) == Whole(dx) && Whole(s.GetLength()) == Whole(dy))
                    exact.push_back(s);
            if (!exact.empty())
                cand = exact;
        }
        if (cand.size() >= 2 && m_pApplication) {
            const FeatureIdWithContext o = Owner(msPath);
            // When the size sits directly in a media-col, the type is read from that same
            // collection; otherwise it is looked for in the media-col below the size's owner.
            const FeatureIdWithContext typePath = Leaf(o) == FEATURE_MEDIA_COL
                                                      ? Under(Owner(o), {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE})
                                                      : Under(o, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
            const ValueId type = services.GetOptionFeature(typePath).GetValue();
            const PageSize best = m_pApplication->ChoosePageSize(dx, dy, type, false, &cand);
            cand.clear();
            if (best.HasEntry())
                cand.push_back(best);
        }
        if (!cand.empty()) {
            PageSize s = cand.front();
            ScopedMassSet massSet(services);
            opt.SetValue(s.GetValueId(), true, false);
            const FeatureIdWithContext& jobOptions = m_oJobSizeOption;
            std::vector<ValueId> options;
            if (m_pCapabilities)
                m_pCapabilities->GetOptions(jobOptions, options);
            if (m_pCapabilities && std::find(options.begin(), options.end(), s.GetValueId()) == options.end()) {
                // Standard and envelope sizes missing from the job's list are retyped as
                // transient, and only a transient size is then listed. A missing size of another
                // type is still written as the option's value but does not join the list.
                if (s.GetType() == PAGE_SIZE_TYPE_KOVRA_STANDARD || s.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE) {
                    s.SetType(PAGE_SIZE_TYPE_TRANSIENT);
                    s.SetMsId(PageSizeDictionary::GetCustomSizeMsId(s.GetDisplayString()));
                }
                if (s.GetType() == PAGE_SIZE_TYPE_TRANSIENT) {
                    options.push_back(s.GetValueId());
                    m_pCapabilities->AddOptionsCapability(jobOptions, options, false);
                }
            }
            // Inside the mass set a write that changes nothing leaves no
            // trace: the store is asked first (a size kept by its own option
            // finds the collection specified already).
            ms.SetIsSpecifiedIfChanging(true);
            x().SetValue(s.GetWidth());
            y().SetValue(s.GetLength());
            massSet.End();
        }
        return;
    }
    const bool hadDims = dims();
    if (!mixedChosen && !decided && hasV && v != mixed) {
        // Here the option still names a size but no lookup was possible, for instance because the
        // length became unspecified while the width stayed. A required option may not go missing,
        // so it takes the mixed value instead.
        const std::unique_ptr<CapabilitiesNode> capability = opt.GetCapabilities();
        if (capability && capability->IsRequired())
            opt.SetValue(mixed, true, false);
        else
            opt.SetIsSpecifiedIfChanging(false);
    }
    // With the option set to Mixed_Sizes over a collection of 210 x 297 mm, the option stays and
    // the media size becomes unspecified. Without readable dimensions the media size is left
    // alone.
    if (hadDims)
        ms.SetIsSpecifiedIfChanging(false);
}
