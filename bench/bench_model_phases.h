#pragma once
// The phases of one model build, for the benches that build models with
// rules: authoring (the data sources' IntegrateSourceData, where the rule
// builders and XML imports hand the engine their definitions), the engine's
// Initialize (the definitions' own part, then their specialisation), the
// rest of the population (the first constraint cycle with the settings'
// validations) and the teardown. Each is the median over a number of builds,
// printed on one line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/DataSource.h"

namespace benchphases {

using Clock = std::chrono::steady_clock;

// Hands every call on to the source it wraps and adds the time its
// IntegrateSourceData took to a counter.
class TimedSource : public DataSource {
public:
    TimedSource(DataSource& source, Clock::duration& authoring) : m_source(source), m_authoring(authoring) {}
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources) override
    {
        m_source.ProvideAdditionalDataSourceObjects(sources);
    }
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& o) override
    {
        m_source.RegisterForIntegrateSourceDataChanges(o);
    }
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces& i) override
    {
        m_source.SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(i);
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& i) override
    {
        const Clock::time_point start = Clock::now();
        m_source.IntegrateSourceData(i);
        m_authoring += Clock::now() - start;
    }
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& o) override
    {
        m_source.UnregisterForIntegrateSourceDataChanges(o);
    }
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& o) override
    {
        m_source.RegisterForCurrentSettingsChanges(o);
    }
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& f) override
    {
        m_source.SaveFeatureServicesReferenceForUpgradeHandling(f);
    }
    void UpdateCurrentSettings(FeatureServices& f) override { m_source.UpdateCurrentSettings(f); }
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& o) override
    {
        m_source.UnregisterForCurrentSettingsChanges(o);
    }
    bool ExportSettings(AttributeBytesNameSpacesId& n, AttributeBytesRawList& l) override
    {
        return m_source.ExportSettings(n, l);
    }

private:
    DataSource& m_source;
    Clock::duration& m_authoring;
};

struct Phases {
    double authoring = 0;       // milliseconds, as all below
    double definitions = 0;     // Initialize: the definitions' own part
    double specialisation = 0;  // Initialize: specialising them
    double rest = 0;            // the rest of the population
    double teardown = 0;
};

// Builds and destroys `count` models: `build(authoring)` answers a ready
// model (whatever it needs lives as long as the pointer), its sources wrapped in TimedSource over `authoring`. Answers the
// medians of each phase.
template <class Build>
Phases Measure(int count, Build build)
{
    std::vector<double> authoring, definitions, specialisation, rest, teardown;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (int i = 0; i < count; ++i) {
        Clock::duration integrate{};
        const Clock::time_point start = Clock::now();
        std::shared_ptr<DataModelManager> model = build(integrate);
        const Clock::time_point built = Clock::now();
        double defs = 0, spec = 0;
        if (auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(model->GetConstraintEnginePtr())) {
            defs = static_cast<double>(engine->GetEngine().GetInitializeTimes().definitions) / 1e6;
            spec = static_cast<double>(engine->GetEngine().GetInitializeTimes().specialisation) / 1e6;
        }
        model.reset();
        const Clock::time_point gone = Clock::now();
        authoring.push_back(ms(integrate));
        definitions.push_back(defs);
        specialisation.push_back(spec);
        rest.push_back(ms(built - start) - ms(integrate) - defs - spec);
        teardown.push_back(ms(gone - built));
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return {median(authoring), median(definitions), median(specialisation), median(rest), median(teardown)};
}

inline void Print(const char* label, const Phases& p, int count)
{
    std::printf("%s phases (medians of %d builds): authoring %.2f ms, Initialize %.2f ms (definitions %.2f, "
                "specialisation %.2f), rest of population %.2f ms, teardown %.2f ms\n",
                label, count, p.authoring, p.definitions + p.specialisation, p.definitions, p.specialisation, p.rest,
                p.teardown);
}

}  // namespace benchphases
