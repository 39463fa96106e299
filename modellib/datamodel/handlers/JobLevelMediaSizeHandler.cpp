// Application, effective and job size options kept consistent.

#include "modellib/datamodel/handlers/JobLevelMediaSizeHandler.h"

#include "modellib/datamodel/EventNotification.h"

using namespace coherence;

namespace {

FeatureIdWithContext Fit() { return Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE}); }
FeatureIdWithContext Eff() { return Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}); }
FeatureIdWithContext Job() { return Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}); }
FeatureIdWithContext App()
{
    return Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
}
FeatureIdWithContext Honor() { return Path({FEATURE_KDRV_HONOR_OUTPUT_SIZE}); }
FeatureIdWithContext Last() { return Path({FEATURE_KDRV_LAST_UI_APP_MEDIA_SIZE_OPTION}); }

void Assign(const OptionFeatureRef& target, const ValueId& value)
{
    if (IsUnspecified(value))
        target.SetIsSpecified(false, false);
    else
        target.SetValue(value, true, false);
}

// Values of the vocabulary's own, looked up by name once: their numbers are
// the same on every thread.
const ValueId& HonorTrue()
{
    static const ValueId value = Val(FEATURE_KDRV_HONOR_OUTPUT_SIZE, u"honor-last-output-size-true");
    return value;
}
const ValueId& HonorFalse()
{
    static const ValueId value = Val(FEATURE_KDRV_HONOR_OUTPUT_SIZE, u"honor-last-output-size-false");
    return value;
}

}  // namespace

std::shared_ptr<JobLevelMediaSizeHandler> CreateJobLevelMediaSizeHandler()
{
    return std::make_shared<JobLevelMediaSizeHandler>();
}

void JobLevelMediaSizeHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), App(),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
}

void JobLevelMediaSizeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                               Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    observers.RegisterObserver(*this, EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                               OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void JobLevelMediaSizeHandler::ProcessNotification(const INotification& notification, unsigned priority)
{
    if (!m_pFeatureServices)
        return;
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        if (event->GetEventId().GetEventEnum() == EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)
            AfterSavedSettingsImport();
        return;
    }
    if (priority == OBSERVER_PRIORITY_DELAYED) {
        ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext*) {
            ApplicationSizeChanged();
        });
        return;
    }
    PathSet changed;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (path && IsMediaPathRelevant(*path))
            changed.insert(*path);
    });
    if (!changed.empty())
        WorkPass(changed);
}

void JobLevelMediaSizeHandler::ApplicationSizeChanged()
{
    FeatureServices& services = *m_pFeatureServices;
    if (services.GetOptionFeature(Honor()).GetValue() == HonorTrue())
        return;
    const ValueId app = services.GetOptionFeature(App()).GetValue();
    if (services.GetOptionFeature(Last()).GetValue() == app)
        return;
    Assign(services.GetOptionFeature(Eff()), app);
    Assign(services.GetOptionFeature(Last()), app);
}

void JobLevelMediaSizeHandler::AfterSavedSettingsImport()
{
    FeatureServices& services = *m_pFeatureServices;
    const ValueId honor = services.GetOptionFeature(Honor()).GetValue();
    const ValueId app = services.GetOptionFeature(App()).GetValue();
    const FeatureIdWithContext appSize = Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    Dimension x, y;
    const bool haveX = services.GetDimensionFeature(Under(appSize, {FEATURE_X_DIMENSION})).GetValue(x);
    const bool haveY = services.GetDimensionFeature(Under(appSize, {FEATURE_Y_DIMENSION})).GetValue(y);
    if (honor != HonorFalse())
        return;
    Assign(services.GetOptionFeature(Eff()), app);
    if (haveX && haveY) {
        const FeatureIdWithContext effSize = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
        services.GetDimensionFeature(Under(effSize, {FEATURE_X_DIMENSION})).SetValue(x);
        services.GetDimensionFeature(Under(effSize, {FEATURE_Y_DIMENSION})).SetValue(y);
    }
}

void JobLevelMediaSizeHandler::WorkPass(const PathSet& changed)
{
    FeatureServices& services = *m_pFeatureServices;
    const ValueId& mixed = MixedSizesValue();
    const bool effChanged = changed.count(Eff()) != 0, appChanged = changed.count(App()) != 0;
    if (effChanged && services.GetOptionFeature(Eff()).GetValue() == mixed)
        services.GetOptionFeature(App()).SetValue(mixed, true, false);
    if (effChanged || appChanged) {
        const bool autoScale = services.GetOptionFeature(Fit()).GetValue() == AutoScaleValue();
        const ValueId av = services.GetOptionFeature(App()).GetValue();
        const ValueId ev = services.GetOptionFeature(Eff()).GetValue();
        if (!autoScale && ev == av)
            services.GetOptionFeature(Honor()).SetValue(HonorFalse(), true, false);
        if (autoScale || Supported(Path({FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE})) ||
            ev != av)
            Assign(services.GetOptionFeature(Job()), ev);
        else
            services.GetOptionFeature(Job()).SetIsSpecified(false, false);
    } else if (changed.count(Job())) {
        const ValueId job = services.GetOptionFeature(Job()).GetValue();
        if (!IsUnspecified(job)) {
            Assign(services.GetOptionFeature(Eff()), job);
        } else {
            Assign(services.GetOptionFeature(Eff()), services.GetOptionFeature(App()).GetValue());
            services.GetOptionFeature(Honor()).SetValue(HonorFalse(), true, false);
        }
    }
}
