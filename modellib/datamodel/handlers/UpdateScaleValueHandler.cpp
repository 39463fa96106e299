// The fit-to-page scale follows the effective and the application size.

#include "modellib/datamodel/handlers/UpdateScaleValueHandler.h"

#include <algorithm>

#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "toolbox/core/MulDiv.h"

using namespace coherence;

namespace {

// The cast drops whatever fraction is left, so ScaleFor works on whole numbers. Both sizes must go
// through here, as the ratio only makes sense with the same unit on both sides.
int32_t Thousandths(const Dimension& d)
{
    return static_cast<int32_t>(d.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.499999));
}

// Built on the first call and shared afterwards, so the returned reference stays valid and can be
// used for lookups and for reading the feature.
const FeatureIdWithContext& EffectiveOption()
{
    static const FeatureIdWithContext p =
        Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    return p;
}
const FeatureIdWithContext& ApplicationOption()
{
    static const FeatureIdWithContext p =
        Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    return p;
}

}  // namespace

// The handler keeps the bare pointer, so the application services must outlive it. Null is
// accepted: Recompute then writes 100.
std::shared_ptr<UpdateScaleValueHandler> CreateUpdateScaleValueHandler(ApplicationFeatureServicesBase* application)
{
    return std::make_shared<UpdateScaleValueHandler>(application);
}

int32_t UpdateScaleValueHandler::ScaleFor(int32_t effectiveWidth, int32_t effectiveLength, int32_t applicationWidth,
                                          int32_t applicationLength) noexcept
{
    // A zero application size would make the platform's division answer -1.
    if (applicationWidth <= 0 || applicationLength <= 0)
        return 100;
    // MulDiv multiplies in 64 bits and rounds to the nearest whole number. An effective size of
    // 148000 x 210000 on an application size of 210000 x 297000 gives 70 by width (70.48) and 71
    // by length (70.71), so the result is 70.
    const int32_t byWidth = MulDiv(effectiveWidth, 100, applicationWidth);
    const int32_t byLength = MulDiv(effectiveLength, 100, applicationLength);
    // MulDiv answers -1 when the result does not fit 32 bits, and a negative effective size also
    // gives a negative ratio; neither may reach the scale.
    if (byWidth < 0 || byLength < 0)
        return 100;
    return std::min(byWidth, byLength);
}

void UpdateScaleValueHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    for (const FeatureIdWithContext& path : {Path({FEATURE_ANY, FEATURE_KDRV_FIT_FORCE_TO_PAGE}),
                                             Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION})})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), path,
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void UpdateScaleValueHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (!m_pFeatureServices)
        return;
    // Changes are gathered first, so a bundle that touches both sizes and the fit option leads to
    // one Recompute, which reads the settings as they then stand.
    PathSet changed;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (path && IsMediaPathRelevant(*path))
            changed.insert(*path);
    });
    if (changed.count(EffectiveOption()) || changed.count(ApplicationOption()) ||
        changed.count(Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE})))
        Recompute();
}

// Uses m_pFeatureServices without a test; ProcessNotification, its caller, has already returned
// when it is null.
void UpdateScaleValueHandler::Recompute()
{
    FeatureServices& services = *m_pFeatureServices;
    // Values of the vocabulary's own, looked up by name once: their numbers
    // are the same on every thread.
    const ValueId& mixed = MixedSizesValue();
    if (!(services.GetOptionFeature(Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE})).GetValue() == AutoScaleValue()))
        return;
    const ValueId e = services.GetOptionFeature(EffectiveOption()).GetValue();
    const ValueId a = services.GetOptionFeature(ApplicationOption()).GetValue();
    if (IsUnspecified(e) || IsUnspecified(a) || e == mixed || a == mixed)
        return;
    // Stays at 100 when there are no application services or when either value has no page size
    // entry.
    int32_t scale = 100;
    if (m_pApplication) {
        const PageSize effective = m_pApplication->GetPageSizeForValue(e);
        const PageSize application = m_pApplication->GetPageSizeForValue(a);
        if (effective.HasEntry() && application.HasEntry())
            scale = ScaleFor(Thousandths(effective.GetWidth()), Thousandths(effective.GetLength()),
                             Thousandths(application.GetWidth()), Thousandths(application.GetLength()));
    }
    // The scale is not among the paths registered above, so this write does not trigger another
    // Recompute.
    services.GetIntegerFeature(Path({FEATURE_KDRV_SCALING_FIT_TO})).SetValue(scale);
}
