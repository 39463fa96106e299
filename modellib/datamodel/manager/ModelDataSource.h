#pragma once
// ModelDataSource: a data source of the data-model manager's own that
// holds its place in the population and the teardown under its name and
// adds nothing yet (the job-ticket print source, the context-based
// restrictions, the upgrade of imported data and the job-ticket
// capabilities join with their subsystems and take these places).
//
// THREADING: the thread that owns the data model.

#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"

class ModelDataSource : public DataSource {
public:
    explicit ModelDataSource(const char16_t* name) : m_sName(name) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}

    const CKString& GetName() const noexcept { return m_sName; }

private:
    CKString m_sName;
};
