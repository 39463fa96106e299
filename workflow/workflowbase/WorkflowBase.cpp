/*
 * Holds the state that a workflow object shares between its entry points: printer, active devmode,
 * data model, user-interface component and the handles of the property-sheet host. The
 * property-sheet entry points store the host's callback and set m_nUiKind, which later routes a
 * button press to the document or the device handler. The base builds no data model;
 * InstantiateDatamodel only notes the level, so m_pFeatureServices can be null and is tested
 * before use. Many of the other methods are neutral defaults that answer 0, E_NOTIMPL or nothing.
 */
#include "workflow/WorkflowBase.h"

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "workflow/traditional/MiscDriverFeatureDataSource.h"
#include "workflow/traditional/RotateImage180Handler.h"

using namespace DataModelIds;

WorkflowBase::WorkflowBase(DataSourceProvider* provider) : m_pDataSourceProvider(provider) {}

WorkflowBase::~WorkflowBase() {
    // The order matters: the user-interface component goes before the data model because Run was
    // handed the model's feature services. The two data sources go last, so pointers given out by
    // GetDataSources stay valid while the model is torn down.
    delete m_pDeviceInterface;
    m_pDeviceInterface = nullptr;
    m_pUiComponent.reset();
    DeleteDataModel();
    delete m_pStringLoader;
    m_pStringLoader = nullptr;
    delete m_pMiscDataSource;
    delete m_pRotateHandler;
}

// Only the model is deleted. The feature services and the integrator are just forgotten here, and
// clearing them makes later calls such as DeliverEvent do nothing instead of using a dangling
// pointer.
void WorkflowBase::DeleteDataModel() {
    delete m_pDataModel;
    m_pDataModel = nullptr;
    m_pFeatureServices = nullptr;
    m_pIntegrator = nullptr;
}

KDevmode& WorkflowBase::GetActiveKDevmode() {
    // Both pointer levels are tested on each call, so the external devmode takes over as soon as
    // its owner fills it in; until then the object's own devmode is used.
    return m_ppExternalDevmode && *m_ppExternalDevmode ? **m_ppExternalDevmode : m_oOwnDevmode;
}

// Without feature services the event is dropped, not queued.
void WorkflowBase::DeliverEvent(int32_t event) {
    if (m_pFeatureServices)
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(event))));
}

HRESULT WorkflowBase::Reserved06(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                 intptr_t, intptr_t) {
    return E_NOTIMPL;
}
HRESULT WorkflowBase::Reserved07(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                 intptr_t, intptr_t) {
    return E_NOTIMPL;
}
HRESULT WorkflowBase::Reserved08(intptr_t, intptr_t, intptr_t, intptr_t) { return E_NOTIMPL; }
HRESULT WorkflowBase::Reserved09(intptr_t, intptr_t, intptr_t, intptr_t) { return E_NOTIMPL; }
HRESULT WorkflowBase::Reserved10(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return E_NOTIMPL; }
HRESULT WorkflowBase::Reserved11(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return E_NOTIMPL; }

int32_t WorkflowBase::OnDocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t) {
    // Only the initialising call has an effect; for other reasons, or a null info, the stored host
    // values stay as they are.
    if (!info || info->Reason != PROPSHEETUI_REASON_INIT)
        return 0;
    // The host values must be stored before the group is inserted, because
    // InsertPropertySheetGroup reads the handle and callback from the members.
    m_lSheetInitParam = info->lParamInit;
    m_hSheet = info->hComPropSheet;
    m_pfnSheetCallback = info->pfnComPropSheet;
    m_bDocumentSheetsOpen = true;
    InsertPropertySheetGroup();
    // Kind 1 makes OnUiMainButton choose the document handler.
    m_nUiKind = 1;
    // True makes the paper size of the stored record, not that of the devmode, the one tested for
    // being known.
    CarryOverWordPaperSize(true);
    return 0;
}

int32_t WorkflowBase::OnDevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t) {
    if (!info || info->Reason != PROPSHEETUI_REASON_INIT)
        return 0;
    m_lSheetInitParam = info->lParamInit;
    m_hSheet = info->hComPropSheet;
    m_pfnSheetCallback = info->pfnComPropSheet;
    InsertPropertySheetGroup();
    // Kind 2 sends the buttons to OnUiDevButton. m_bDocumentSheetsOpen is left alone here, unlike
    // for document sheets.
    m_nUiKind = 2;
    return 0;
}

int32_t WorkflowBase::DocumentEvent14(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent15(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent16(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent17(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent18(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent20(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent21(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent22(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent23(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::Reserved24() { return 0; }
int32_t WorkflowBase::Reserved25() { return 0; }

SettingsUiCreation WorkflowBase::MakeUiCreation(int32_t kind, int32_t pages) {
    SettingsUiCreation creation;
    creation.productData = GetProductDataObj();
    creation.printer = m_hPrinter;
    creation.kind = kind;
    creation.pages = pages;
    const int32_t type = GetWorkFlowType();
    // Workflow type 2 gives variant 2, type 3 gives variant 1, and other types, including the
    // base's 0, give variant 0.
    creation.variant = type == 2 ? 2 : type == 3 ? 1 : 0;
    creation.style = 2;
    return creation;
}

void WorkflowBase::CreateSettingsUiComponent(bool documentKind) {
    // The old component is destroyed before the new one is built, so the two do not exist side by
    // side; plain assignment would build the new one first.
    m_pUiComponent.reset();
    m_pUiComponent = CreateSettingsUiComponentObject(MakeUiCreation(documentKind ? 1 : 2, 15));
}

void WorkflowBase::SetUiKind(int32_t kind) { m_nUiKind = kind; }

void WorkflowBase::SetPrinter(PrinterHandle printer) {
    m_hPrinter = printer;
    // Cleared first, so a failed lookup leaves an empty name and not that of the previous printer.
    m_csPrinterName = CKString();
    try {
        m_csPrinterName = Printer(printer).GetPrinterName();
    } catch (const ExceptionPrinterFailure&) {
        // the name stays empty
    }
}

PrinterHandle WorkflowBase::GetPrinterHandle() { return m_hPrinter; }
int32_t WorkflowBase::GetWorkFlowType() { return 0; }
void WorkflowBase::Reserved31() {}
ProductStringLoader* WorkflowBase::GetProductStringLoader() { return m_pStringLoader; }

CKString WorkflowBase::GetHelpFilePath(CKString& path) {
    // The configured path is a second result of GetHelpLocation that this caller does not need.
    CKString configured;
    path = CKString();
    GetHelpLocation(path, configured);
    return path;
}

CKString WorkflowBase::GetHelpFilePathForButton(CKString& path) {
    CKString configured;
    path = CKString();
    GetHelpLocation(path, configured);
    return path;
}

int32_t WorkflowBase::DocumentEvent36(void*, int32_t, intptr_t, intptr_t) { return 0; }
bool WorkflowBase::InitializeProductData() { return true; }

ProductData* WorkflowBase::GetProductDataObj() {
    // Initialisation is put off until the product data is first asked for and is tried again on
    // later calls while the object still reports itself uninitialised. The pointer returned is not
    // null and belongs to this object.
    if (!m_oProductData.IsInitialized())
        InitializeProductData();
    return &m_oProductData;
}

int32_t WorkflowBase::OnUiMainButton(int32_t button) {
    // A kind other than 1, for example one that was not set yet, goes to the device handler.
    return m_nUiKind == 1 ? OnUiButton(button) : OnUiDevButton(button);
}

void WorkflowBase::Reserved45() {}
int32_t WorkflowBase::GetDataModelLevel() { return m_nDataModelLevel; }
void WorkflowBase::Reserved47() {}

void WorkflowBase::ApplyWorkflowFeatureValues() {
    if (!m_pFeatureServices)
        return;
    ListOfFeaturesRef current = m_pFeatureServices->GetFeatures();
    SetWorkflowFeatureValues(current);
}

void WorkflowBase::Reserved51() {}
HRESULT WorkflowBase::Reserved62() { return E_NOTIMPL; }

bool WorkflowBase::InstantiateDatamodel(int32_t, int32_t level) {
    // Records the level for GetDataModelLevel; the false answer says that no model was built.
    m_nDataModelLevel = level;
    return false;
}

bool WorkflowBase::AttachPublicDevmode(uint8_t*, size_t) {
    // The application feature services and the platform feature manager
    // take the devmode through their own binding (the plug-in core).
    return true;
}

HRESULT WorkflowBase::Reserved67(const CKString&) { return E_NOTIMPL; }

void WorkflowBase::GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources, int32_t) {
    // Both sources are created on the first call and kept by this object, so the caller must not
    // delete them. Repeated calls append the same two pointers again.
    if (!m_pMiscDataSource)
        m_pMiscDataSource = new MiscDriverFeatureDataSource(GetProductDataObj());
    if (!m_pRotateHandler)
        m_pRotateHandler = new RotateImage180Handler(GetProductDataObj());
    dataSources.emplace_back(kWorkflowSourceKind, m_pMiscDataSource);
    dataSources.emplace_back(kWorkflowSourceKind, m_pRotateHandler);
}

HRESULT WorkflowBase::Reserved71() { return E_NOTIMPL; }
void WorkflowBase::Reserved73() {}
void WorkflowBase::Reserved74() {}

void* WorkflowBase::InsertPropertySheetGroup() {
    if (!m_pfnSheetCallback)
        return nullptr;
    INSERTPSUIPAGE_INFO info;
    // The page information is a local, so it is valid for the host only during this call. The
    // host's result is kept as the group handle.
    m_hSheetGroup = reinterpret_cast<void*>(
        m_pfnSheetCallback(m_hSheet, CPSFUNC_INSERT_PSUIPAGEW, 0, reinterpret_cast<intptr_t>(&info)));
    return m_hSheetGroup;
}

DataSourceProvider* WorkflowBase::GetDataSourceProvider() { return m_pDataSourceProvider; }
DataSourceProvider* WorkflowBase::GetDataSourceProviderForDataModel() { return m_pDataSourceProvider; }
int32_t WorkflowBase::GetDocumentSettingsSource() { return 0; }

// Without a window system every message takes the default answer, 0.
intptr_t WorkflowBase::MessageOnlyWinProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// The workflow's own features belong to the library's workflow object; the
// base keeps the integrator only.
void WorkflowBase::IntegrateWorkflowSourceData(SourceDataIntegratorInterfaces& integrator) { m_pIntegrator = &integrator; }
void WorkflowBase::AddWorkflowFeatureCapabilities() {}
void WorkflowBase::SetWorkflowFeatureValues(ListOfFeaturesRef&) {}
