/*
 * Gives the workflow interface its neutral default bodies, so that a derived workflow overrides
 * just the calls it supports. Most defaults ignore their arguments and return a fixed answer. The
 * state kept here is small: the printer and its name, the user interface kind, the data-model
 * level and the bound feature manager. Some bodies forward to other virtual methods, as the main
 * button and the help paths do, so overriding the inner method also changes the outer one.
 */
#include "workflow/WorkflowBase.h"

#include "toolbox/core/KovraException.h"

// The provider is stored as a plain pointer and not deleted by the destructor, so it must outlive
// its use through this object.
WorkflowBase::WorkflowBase(DataSourceProvider* provider) : m_pDataSourceProvider(provider) {}

WorkflowBase::~WorkflowBase() = default;

void WorkflowBase::ProcessNotification(const INotification&, unsigned) {}

// The reserved methods hold their places in the interface's table; removing or reordering one
// would shift the slots after it for callers built against the interface.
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

// The sheet information is not touched, so no page is added by default.
int32_t WorkflowBase::OnDocumentPropertySheets(PROPSHEETUI_INFO*, intptr_t) { return 0; }
int32_t WorkflowBase::OnDevicePropertySheets(PROPSHEETUI_INFO*, intptr_t) { return 0; }
// The document event defaults leave the data behind in and out as it was; a caller sees 0 and no
// output.
int32_t WorkflowBase::DocumentEvent14(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent15(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent16(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent17(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent18(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::RunSettingsUi(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent20(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent21(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent22(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::DocumentEvent23(void*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t WorkflowBase::Reserved24() { return 0; }
int32_t WorkflowBase::Reserved25() { return 0; }

void WorkflowBase::CreateSettingsUiComponent(bool) {}
void WorkflowBase::SetUiKind(int32_t kind) { m_nUiKind = kind; }

// The handle is stored first and stays bound even when the name cannot be read. The old name is
// cleared before the lookup, so a failure cannot leave the previous printer's name beside the new
// handle. Exceptions other than ExceptionPrinterFailure reach the caller.
void WorkflowBase::SetPrinter(PrinterHandle printer) {
    m_hPrinter = printer;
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
ProductStringLoader* WorkflowBase::GetProductStringLoader() { return nullptr; }
void WorkflowBase::GetHelpLocation(CKString& location) { location = CKString(); }

// The path goes out twice, by reference and as the return value. Clearing it first keeps a
// caller's old text from surviving when the location lookup sets nothing.
CKString WorkflowBase::GetHelpFilePath(CKString& path) {
    path = CKString();
    GetHelpLocation(path);
    return path;
}

CKString WorkflowBase::GetHelpFilePathForButton(CKString& path) {
    path = CKString();
    GetHelpLocation(path);
    return path;
}

int32_t WorkflowBase::DocumentEvent36(void*, int32_t, intptr_t, intptr_t) { return 0; }
// Success here does not mean that product data exists: GetProductDataObj still gives null by
// default, so callers must test the pointer.
bool WorkflowBase::InitializeProductData() { return true; }
ProductData* WorkflowBase::GetProductDataObj() { return nullptr; }
// Kind 1, the initial value, goes to OnUiButton; every other kind, 0 included, goes to
// OnUiDevButton. SetUiKind must therefore run before the first button press of a device dialog.
int32_t WorkflowBase::OnUiMainButton(int32_t button) { return m_nUiKind == 1 ? OnUiButton(button) : OnUiDevButton(button); }
int32_t WorkflowBase::OnUiButton(int32_t) { return 0; }
int32_t WorkflowBase::OnUiDevButton(int32_t) { return 0; }
void WorkflowBase::UpdateCurrentDocumentSettings() {}
void WorkflowBase::UpdateCurrentDeviceSettings() {}
void WorkflowBase::IntegrateWorkflowSourceData(SourceDataIntegratorInterfaces&) {}
void WorkflowBase::Reserved45() {}
int32_t WorkflowBase::GetDataModelLevel() { return m_nDataModelLevel; }
void WorkflowBase::Reserved47() {}
void WorkflowBase::AddWorkflowFeatureCapabilities() {}
void WorkflowBase::SetWorkflowFeatureValues(ListOfFeaturesRef&) {}
void WorkflowBase::ApplyWorkflowFeatureValues() {}
void WorkflowBase::Reserved51() {}
bool WorkflowBase::ReadInfoNuggetDeviceSettings() { return false; }
bool WorkflowBase::ReadInfoNuggetCapabilities() { return false; }
bool WorkflowBase::ReadInfoNuggetConstraints() { return false; }
bool WorkflowBase::ReadInfoNuggetDefaults() { return false; }
bool WorkflowBase::ReadInfoNuggetPageSizes() { return false; }
bool WorkflowBase::ReadInfoNuggetTrays() { return false; }
bool WorkflowBase::ReadInfoNuggetVersion() { return false; }
void WorkflowBase::SaveDataModelInfoNuggets(PrinterHandle) {}
int32_t WorkflowBase::GetInfoNuggetCacheState(PrinterHandle) { return -1; }
void WorkflowBase::DeleteInfoNuggets(PrinterHandle) {}
HRESULT WorkflowBase::Reserved62() { return E_NOTIMPL; }

// Records the level even though it builds no model and reports false, so GetDataModelLevel tells
// the level last asked for, not that a model exists.
bool WorkflowBase::InstantiateDatamodel(int32_t, int32_t level) {
    m_nDataModelLevel = level;
    return false;
}

bool WorkflowBase::LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* featureManager, uint8_t*, size_t,
                                                                  int32_t, bool) {
    // Null keeps the manager bound earlier, which may also have been written straight into the
    // public member.
    if (featureManager)
        m_pMsFeatureManager = featureManager;
    return false;
}

bool WorkflowBase::UpdatePublicAndPrivateDevmodeWithDataModelData() { return false; }
// Accepts whatever it is given, a null pointer or length 0 included, because the bytes are neither
// read nor kept.
bool WorkflowBase::AttachPublicDevmode(uint8_t*, size_t) { return true; }
HRESULT WorkflowBase::Reserved67(const CKString&) { return E_NOTIMPL; }
// Neither clears nor extends the list, so entries already in it remain.
void WorkflowBase::GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&, int32_t) {}
bool WorkflowBase::UpdateRegistryWithDataModelData() { return false; }
bool WorkflowBase::UpdateDevmodeWithDataModelData() { return false; }
HRESULT WorkflowBase::Reserved71() { return E_NOTIMPL; }
void WorkflowBase::ApplyApplicationSettings(CKString, FeatureServices&) {}
void WorkflowBase::Reserved73() {}
void WorkflowBase::Reserved74() {}
void* WorkflowBase::InsertPropertySheetGroup() { return nullptr; }
// Reads the public member at each call, so a provider written there after construction is the one
// returned.
DataSourceProvider* WorkflowBase::GetDataSourceProvider() { return m_pDataSourceProvider; }
DataSourceProvider* WorkflowBase::GetDataSourceProviderForDataModel() { return m_pDataSourceProvider; }
void WorkflowBase::LoadCommonlyUsedFeaturesFromXmlConfigFile(bool) {}
void WorkflowBase::ApplyCommonFeatureConfiguration(bool) {}
int32_t WorkflowBase::GetDocumentSettingsSource() { return 0; }
void WorkflowBase::BuildDocumentAttributeList(AttributeBytesRawList&) {}
void WorkflowBase::BuildDeviceAttributeList(AttributeBytesRawList&) {}
void WorkflowBase::BuildApplicationAttributeList(AttributeBytesRawList&) {}

intptr_t WorkflowBase::MessageOnlyWinProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
