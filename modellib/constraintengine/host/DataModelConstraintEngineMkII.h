#pragma once
// DataModelConstraintEngineMkII: the constraint engine as a data model holds
// it (DataModelConstraintEngine).
//
// It makes the engine host over the model's feature services and
// feature-change observer manager, hands it (owning SharedPtr) to a
// ConstraintEngineMkII, and answers the manager's operations from the two:
// the integrator the data sources add their rules to, the one
// initialisation (priority features, then specialisation), the clearing of
// the states' previous values, the state-info manager, and the import of
// XML constraint documents through XmlConstraintServices (with the model's
// media-size condition registries, which follow the sizes the model
// integrates; a model without handlers gets registries over a page-size
// dictionary of the engine's own, made on the first import).
//
// A failed import keeps the relationships read before the fault; the fault
// itself (document and line) is reported to the debug facility's
// constraints category and kept for the caller (GetLastImportError), as are
// the relationships that were skipped. A version mismatch leaves the import
// as its exception.
//
// modellib installs the factory of this class when it is loaded
// (InstallDataModelConstraintEngineMkIIFactory), so that every data model
// whose sources ask for the integrator gets this engine.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintEngineMkII;
class ConstraintEngineMkIIHost;
class DataModelManager;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class PageSizeDictionary;
class XmlConstraintServices;

class DataModelConstraintEngineMkII : public DataModelConstraintEngine {
public:
    DataModelConstraintEngineMkII(DataModelManager& model, FeatureChangeObserverManager& featureChanges);
    // The engine (and its host, which withdraws its observations) goes first.
    ~DataModelConstraintEngineMkII() override;
    DataModelConstraintEngineMkII(const DataModelConstraintEngineMkII&) = delete;
    DataModelConstraintEngineMkII& operator=(const DataModelConstraintEngineMkII&) = delete;

    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override;
    void InitializeConstraintEngine() override;
    void ClearPrevious() override;
    IStateInfoManager* GetStateInfoManagerPtr() override;
    void ImportXmlConstraints(const ByteBuffer& document) override;
    void ImportNamedXmlConstraints(const ByteBuffer& document, const CKString& documentName) override;
    uint32_t GetNumberOfConstraintDefinitions() const override;
    uint32_t GetNumberOfConstraints() const override;

    ConstraintEngineMkII& GetEngine() noexcept { return *m_pEngine; }
    ConstraintEngineMkIIHost& GetHost() noexcept { return *m_pHost; }
    // The fault of the last XML import (null when it ended well), and the
    // relationships every import so far skipped, one line each: "<document>,
    // line <n>: relationship skipped: <reason>".
    const KovraException* GetLastImportError() const noexcept;
    const std::vector<CKString>& GetSkippedRelationships() const noexcept { return m_aSkipped; }
    // Every import that failed so far (a read that stopped at a fault, a
    // version mismatch), one line each: "<exception> <code>: <document>,
    // line <n>: <detail>", for the model's owner to show.
    const std::vector<CKString>& GetImportFailures() const noexcept { return m_aImportFailures; }
    uint32_t GetNumberOfFailedImports() const noexcept { return static_cast<uint32_t>(m_aImportFailures.size()); }

    // The factory the manager calls: null when the services are not a
    // data-model manager's.
    static std::unique_ptr<DataModelConstraintEngine> Create(FeatureServices& services,
                                                             FeatureChangeObserverManager& featureChanges);

private:
    XmlConstraintServices& GetXmlConstraintServices();
    void NoteImportFailure(const KovraException& failure);

    DataModelManager& m_rModel;
    // Declared before the engine: the engine's conditions are gone before
    // the registries they were entered in.
    std::unique_ptr<PageSizeDictionary> m_pPageSizes;
    std::unique_ptr<MediaSizeRangeConditionHandler> m_pRangeHandler;
    std::unique_ptr<MediaSizeTypeConditionHandler> m_pTypeHandler;
    ConstraintEngineMkIIHost* m_pHost = nullptr;  // owned by the engine
    std::unique_ptr<ConstraintEngineMkII> m_pEngine;
    std::unique_ptr<XmlConstraintServices> m_pXml;
    std::vector<CKString> m_aImportFailures;
    std::vector<CKString> m_aSkipped;
};

// Installs DataModelConstraintEngineMkII::Create as the data models' engine
// factory (modellib does it once when it is loaded); answers the factory
// installed before.
DataModelConstraintEngineFactory InstallDataModelConstraintEngineMkIIFactory() noexcept;
