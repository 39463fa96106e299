#pragma once
// DataModelConstraintEngine: how the data-model manager holds its
// constraint engine.
//
// The manager never names the engine's classes. The first call of
// GetConstraintsIntegrator (a data source that has rules to add) asks the
// installed factory for an engine over the model's feature services and
// feature-change observer manager; the manager owns what it gets and
// destroys it before the capabilities and the settings. Without such a
// call the model has no engine: population skips its initialisation,
// ClearPrevious does nothing and GetStateInfoManagerPtr answers null.
//
// Where the engine plugs in: the engine's library part installs its
// factory once (SetDataModelConstraintEngineFactory), building the engine
// host (feature services, feature-change observer manager) held by an
// owning shared pointer and the engine over it, and answering these
// operations from them: the integrator the data sources add their
// definitions to, the initialisation (priority features, then the
// specialisation of every definition), the host's clearing of its previous
// values, its state-info manager and the XML constraint services. With no
// factory installed, a data source that asks for the integrator gets
// ExceptionApplicationFailure ("no constraint engine is available").
//
// The manager destroys the engine before the capabilities, the settings and
// the observer managers; an engine (its host) that registered observers
// withdraws those registrations in its destructor.
//
// THREADING: the factory is installed before models are built; an engine
// is used on the thread that owns its model.

#include <cstdint>
#include <memory>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class FeatureChangeObserverManager;
class FeatureServices;
class IConstraintsIntegratorMkII;
class IStateInfoManager;

class DataModelConstraintEngine {
public:
    virtual ~DataModelConstraintEngine() = default;

    // What data sources add their constraint definitions to.
    virtual IConstraintsIntegratorMkII& GetConstraintsIntegrator() = 0;
    // The host hands the engine its priority features, then the engine is
    // initialised; called once, after the source data is integrated.
    virtual void InitializeConstraintEngine() = 0;
    // The host forgets the previous values it keeps.
    virtual void ClearPrevious() = 0;
    virtual IStateInfoManager* GetStateInfoManagerPtr() = 0;
    // An XML constraint document, through the engine's safe reader.
    virtual void ImportXmlConstraints(const ByteBuffer& document) = 0;
    // The same with the document's name for the diagnostics (origin texts,
    // failures); an engine that keeps no names reads it as the above.
    virtual void ImportNamedXmlConstraints(const ByteBuffer& document, const CKString& documentName)
    {
        (void)documentName;
        ImportXmlConstraints(document);
    }
    // For displays: the definitions added and the constraints made of them.
    virtual uint32_t GetNumberOfConstraintDefinitions() const = 0;
    virtual uint32_t GetNumberOfConstraints() const = 0;

protected:
    DataModelConstraintEngine() = default;
    DataModelConstraintEngine(const DataModelConstraintEngine&) = default;
    DataModelConstraintEngine& operator=(const DataModelConstraintEngine&) = default;
};

using DataModelConstraintEngineFactory = std::unique_ptr<DataModelConstraintEngine> (*)(
    FeatureServices& featureServices, FeatureChangeObserverManager& featureChangeObserverManager);

// Installs (or, with null, removes) the process-wide factory; answers the
// one installed before.
DataModelConstraintEngineFactory SetDataModelConstraintEngineFactory(DataModelConstraintEngineFactory factory) noexcept;
DataModelConstraintEngineFactory GetDataModelConstraintEngineFactory() noexcept;
