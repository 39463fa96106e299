// Application, effective and job size options kept consistent.

#include "modellib/datamodel/handlers/JobLevelMediaSizeHandler.h"

#include <optional>

#include "modellib/datamodel/EventNotification.h"

using namespace coherence;

namespace {

// Carries an option value over, including the state of having none: an unspecified value clears
// the target's specified state instead of being stored as a value.
void Assign(const OptionFeatureRef& target, const ValueId& value)
{
    if (IsUnspecified(value))
        target.SetIsSpecifiedIfChanging(false);
    else
        target.SetValue(value, true, false);
}

// Values of the vocabulary's own, looked up by name once: their numbers are
// the same on every thread.
const ValueId& HonorTrue()
{
    // Built on the first call, not at program start. C++ runs the initialiser of a function-local
    // static once even when several threads reach it together.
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
    // The delayed priority is also the mark by which ProcessNotification recognises this
    // registration, so changing it here means changing the test there.
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), m_oApp,
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
}

void JobLevelMediaSizeHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // FEATURE_ANY stands for the collection, so size options the handler does not care about
    // arrive too; ProcessNotification filters them by path.
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                               Path({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    observers.RegisterObserver(*this, EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                               OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void JobLevelMediaSizeHandler::UpdateCurrentSettings(FeatureServices& services)
{
    // The cached handles belong to the former services and must go before new ones are used.
    // GetHandles makes them again on its next call.
    m_oHandles.reset();
    CoherenceHandler::UpdateCurrentSettings(services);
}

const JobLevelMediaSizeHandler::Handles& JobLevelMediaSizeHandler::GetHandles()
{
    // Needs m_pFeatureServices to be set, which ProcessNotification checks before any pass runs.
    if (!m_oHandles) {
        FeatureServices& services = *m_pFeatureServices;
        // The initialisers are positional and must follow the field order of Handles: fit, eff,
        // job, app, honor, last. All six have the same type, so two swapped entries would compile
        // and quietly exchange their roles.
        m_oHandles.emplace(Handles{services.GetOptionFeature(m_oFit), services.GetOptionFeature(m_oEff),
                                   services.GetOptionFeature(m_oJob), services.GetOptionFeature(m_oApp),
                                   services.GetOptionFeature(m_oHonor), services.GetOptionFeature(m_oLast)});
    }
    return *m_oHandles;
}

// Three kinds of delivery arrive here and each takes its own route: an event, a delayed
// application size change, and a size option change at the sync priority.
void JobLevelMediaSizeHandler::ProcessNotification(const INotification& notification, unsigned priority)
{
    if (!m_pFeatureServices)
        return;
    // Events are sorted out before the priority is looked at, and an event with another id ends
    // here without work.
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
    // Only the effective, application and job size options steer the work
    // pass: the other collections' size options are told apart by their
    // paths alone, without gathering them.
    bool effChanged = false, appChanged = false, jobChanged = false;
    // The flags are collected over the whole delivery first, so WorkPass runs once and sees, for
    // example, that the effective and application sizes changed together.
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext* path) {
        if (!path)
            return;
        if (*path == m_oEff)
            effChanged = true;
        else if (*path == m_oApp)
            appChanged = true;
        else if (*path == m_oJob)
            jobChanged = true;
    });
    WorkPass(effChanged, appChanged, jobChanged);
}

// Makes a new application size the effective one. The last size records what was applied: with
// last A4 and application Letter, both effective and last become Letter, and a repeated delivery
// for Letter stops at the comparison. While the output size is honoured, neither is touched.
void JobLevelMediaSizeHandler::ApplicationSizeChanged()
{
    const Handles& h = GetHandles();
    if (h.honor.GetValue() == HonorTrue())
        return;
    const ValueId app = h.app.GetValue();
    if (h.last.GetValue() == app)
        return;
    Assign(h.eff, app);
    Assign(h.last, app);
}

void JobLevelMediaSizeHandler::AfterSavedSettingsImport()
{
    FeatureServices& services = *m_pFeatureServices;
    const ValueId honor = services.GetOptionFeature(m_oHonor).GetValue();
    const ValueId app = services.GetOptionFeature(m_oApp).GetValue();
    const FeatureIdWithContext appSize = Path({FEATURE_KDRV_APPLICATION_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    Dimension x, y;
    // The application's dimensions are read before the effective size option is written.
    const bool haveX = services.GetDimensionFeature(Under(appSize, {FEATURE_X_DIMENSION})).GetValue(x);
    const bool haveY = services.GetDimensionFeature(Under(appSize, {FEATURE_Y_DIMENSION})).GetValue(y);
    if (honor != HonorFalse())
        return;
    Assign(services.GetOptionFeature(m_oEff), app);
    // Width and height are written as a pair or not at all; one alone would combine the
    // application's width with the former effective height, or the reverse.
    if (haveX && haveY) {
        const FeatureIdWithContext effSize = Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
        services.GetDimensionFeature(Under(effSize, {FEATURE_X_DIMENSION})).SetValue(x);
        services.GetDimensionFeature(Under(effSize, {FEATURE_Y_DIMENSION})).SetValue(y);
    }
}

// Decides which of the three sizes leads. A changed effective or application size sets the job's
// option; a change of the job's option alone sets the effective size.
void JobLevelMediaSizeHandler::WorkPass(bool effChanged, bool appChanged, bool jobChanged)
{
    if (!effChanged && !appChanged && !jobChanged)
        return;
    const Handles& h = GetHandles();
    const ValueId& mixed = MixedSizesValue();
    const OptionFeatureRef& eff = h.eff;
    const OptionFeatureRef& app = h.app;
    const OptionFeatureRef& job = h.job;
    // The effective size read first stands for the one read below unless
    // the write between them (mixed sizes) may have changed it.
    std::optional<ValueId> effRead;
    if (effChanged) {
        effRead = eff.GetValue();
        // Mixed sizes in the effective option are passed on to the application option before the
        // two are compared below.
        if (*effRead == mixed) {
            app.SetValue(mixed, true, false);
            effRead.reset();
        }
    }
    if (effChanged || appChanged) {
        // Effective A4 with application Letter gives job A4. With both A4 and no auto-scaling,
        // honouring is switched off, and the job's option becomes unspecified unless the client
        // default size is supported. With auto-scaling the job gets A4 and the honour option is
        // left alone.
        const bool autoScale = h.fit.GetValue() == AutoScaleValue();
        const ValueId av = app.GetValue();
        const ValueId ev = effRead ? *effRead : eff.GetValue();
        if (!autoScale && ev == av)
            h.honor.SetValue(HonorFalse(), true, false);
        // The capability is asked only when the sizes alone do not decide.
        if (autoScale || ev != av || Supported(m_oClientDefaultSize))
            Assign(job, ev);
        else
            job.SetIsSpecifiedIfChanging(false);
    } else {
        // Only the job's option changed. A specified value becomes the effective size; an
        // unspecified one lets the effective size fall back to the application's and ends the
        // honouring of the last output size.
        const ValueId jv = job.GetValue();
        if (!IsUnspecified(jv)) {
            Assign(eff, jv);
        } else {
            Assign(eff, app.GetValue());
            h.honor.SetValue(HonorFalse(), true, false);
        }
    }
}
