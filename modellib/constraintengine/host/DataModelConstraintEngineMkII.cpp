/*
 * Ties one data model to its constraint engine: it builds a host over the model's services, gives
 * that host to a new engine, and forwards the model's requests to one or the other. XML
 * constraints take a longer path, through services created on first use that feed the engine and
 * report skipped relationships and faults, which are kept here as text. A factory function,
 * installed while the library's static objects are initialised, lets code that knows only the
 * abstract engine type obtain this one.
 */
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/host/ConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/xml/XmlConstraintServices.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/DebugMessageManager.h"

DataModelConstraintEngineMkII::DataModelConstraintEngineMkII(DataModelManager& model,
                                                             FeatureChangeObserverManager& featureChanges)
    : m_rModel(model)
{
    // The host must exist before the engine, whose constructor takes it. The pointer kept here
    // shares ownership and gives ClearPrevious and the destructor direct access to the host.
    m_pHost = new ConstraintEngineMkIIHost(model, featureChanges);
    m_pEngine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(m_pHost));
}

DataModelConstraintEngineMkII::~DataModelConstraintEngineMkII()
{
    // The engine's rules first: the XML services hold the kept rule sets
    // their copies came from until none of them is left.
    m_pEngine.reset();
    // The XML services were constructed with a reference to the engine, which is already gone
    // here, so their teardown must not call into it.
    m_pXml.reset();
    m_pHost = nullptr;
}

IConstraintsIntegratorMkII& DataModelConstraintEngineMkII::GetConstraintsIntegrator()
{
    return *m_pEngine;
}

void DataModelConstraintEngineMkII::InitializeConstraintEngine()
{
    // Hands the host the engine, numbers the host's priority features and
    // specialises every definition; once only.
    m_pEngine->Initialize();
}

// Goes straight to the host, without passing through the engine.
void DataModelConstraintEngineMkII::ClearPrevious()
{
    m_pHost->ClearPrevious();
}

// The result is a bare pointer that carries no ownership, so callers must not delete it.
IStateInfoManager* DataModelConstraintEngineMkII::GetStateInfoManagerPtr()
{
    return m_pEngine->GetStateInfoManager().get();
}

XmlConstraintServices& DataModelConstraintEngineMkII::GetXmlConstraintServices()
{
    // Built once, then reused by every later import. If construction throws, the member stays null
    // and the next call starts again.
    if (!m_pXml) {
        // The model's own registries follow the sizes the model integrates
        // and changes later; registries of the engine's own, over the
        // capabilities, serve only a model that has no handlers.
        MediaSizeRangeConditionHandler* range = nullptr;
        MediaSizeTypeConditionHandler* type = nullptr;
        // Both handlers come from the same source: if the range handler is found but the type
        // handler throws, the catch block replaces both, so the pair never mixes two page size
        // registries.
        try {
            range = &m_rModel.GetMediaSizeRangeConditionHandler();
            type = &m_rModel.GetMediaSizeTypeConditionHandler();
        } catch (const ExceptionApplicationFailure&) {
            CapabilitiesManager& caps = m_rModel.GetCapabilitiesRef();
            // The dictionary comes first because both handlers below receive its bare pointer. It
            // is a member, like them, since the XML services go on using the handlers after this
            // call returns.
            m_pPageSizes = std::make_unique<PageSizeDictionary>(nullptr, true);
            m_pRangeHandler = std::make_unique<MediaSizeRangeConditionHandler>(m_pPageSizes.get(), &caps);
            m_pTypeHandler = std::make_unique<MediaSizeTypeConditionHandler>(m_pPageSizes.get(), &caps);
            range = m_pRangeHandler.get();
            type = m_pTypeHandler.get();
        }
        m_pXml = std::make_unique<XmlConstraintServices>(*m_pEngine, *range, *type);
    }
    return *m_pXml;
}

void DataModelConstraintEngineMkII::ImportXmlConstraints(const ByteBuffer& document)
{
    // An unnamed import is a named one with an empty document name, so failures and skipped
    // relationships are recorded alike.
    ImportNamedXmlConstraints(document, CKString());
}

void DataModelConstraintEngineMkII::ImportNamedXmlConstraints(const ByteBuffer& document, const CKString& documentName)
{
    // Fetched outside the try block, so a failure to create the services reaches the caller
    // without being noted as an import failure.
    XmlConstraintServices& xml = GetXmlConstraintServices();
    try {
        xml.ImportXmlConstraints(document, documentName);
    } catch (const KovraException& e) {
        // Noted before the rethrow, so the failure stays on record even if a caller swallows the
        // exception. The bare throw keeps the exception's dynamic type, and the skipped
        // relationships below are not collected on this path.
        NoteImportFailure(e);
        throw;
    }
    for (const CKString& skipped : xml.GetSkippedRelationships()) {
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kConstraints,
                                          u"XML constraint relationship skipped: %s", skipped);
        // Appended to what earlier imports left, so the list spans documents.
        m_aSkipped.push_back(skipped);
    }
    // The relationships read before a fault stay; the fault is not lost.
    if (const KovraException* error = xml.GetLastError())
        NoteImportFailure(*error);
}

// Composes one line as name, space, identifier code, colon and message, so name A, code B and
// message C give "A B: C". It serves both thrown faults and those that the XML services only
// remember.
void DataModelConstraintEngineMkII::NoteImportFailure(const KovraException& failure)
{
    CKString line = CKString::FromUtf8(failure.GetExceptionName());
    line += u" ";
    line += CKString::FromUtf8(failure.GetIdentifierCode());
    line += u": ";
    line += failure.GetMessage();
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kConstraints, u"XML constraint import failed: %s",
                                      line);
    m_aImportFailures.push_back(line);
}

uint32_t DataModelConstraintEngineMkII::GetNumberOfConstraintDefinitions() const
{
    return static_cast<uint32_t>(m_pEngine->GetDefinitions().size());
}

uint32_t DataModelConstraintEngineMkII::GetNumberOfConstraints() const
{
    return static_cast<uint32_t>(m_pEngine->GetConstraints().size());
}

// Null also when no import has yet created the XML services; asking does not create them. An
// import can return normally and still leave an error here.
const KovraException* DataModelConstraintEngineMkII::GetLastImportError() const noexcept
{
    return m_pXml ? m_pXml->GetLastError() : nullptr;
}

std::unique_ptr<DataModelConstraintEngine> DataModelConstraintEngineMkII::Create(
    FeatureServices& services, FeatureChangeObserverManager& featureChanges)
{
    // The engine needs the full data-model manager, not just the feature services interface.
    // Services of another type yield null rather than an exception, so callers must check the
    // result.
    auto* model = dynamic_cast<DataModelManager*>(&services);
    if (!model)
        return nullptr;
    return std::make_unique<DataModelConstraintEngineMkII>(*model, featureChanges);
}

DataModelConstraintEngineFactory InstallDataModelConstraintEngineMkIIFactory() noexcept
{
    // Hands back whatever the setter returns; the static initialiser below discards it.
    return SetDataModelConstraintEngineFactory(&DataModelConstraintEngineMkII::Create);
}

namespace {

// Every data model built in a process that loaded modellib gets this engine.
[[maybe_unused]] const bool g_bFactoryInstalled = (InstallDataModelConstraintEngineMkIIFactory(), true);

}  // namespace
