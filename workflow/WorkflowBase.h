#pragma once
// WorkflowBase: the interface of the workflow library's workflow object, as
// the plug-in core reaches it. Declared once, here; the workflow library
// gives the bodies. The plug-in core only calls through the interface (the
// slots in the comments are the places in the interface's table, counting
// the six of IObserver first) and writes the members marked below; it never
// makes or destroys an object itself: GetWorkflowObject and
// ReleaseWorkflowObject, the library's two C exports, do.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/com/Com.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/WindowHelpers.h"

class ApplicationFeatureServicesBase;
class AttributeBytesRawList;
class DataModelManager;
class DataSource;
class DataSourceProvider;
class FeatureServices;
class KDevmode;
class ListOfFeaturesRef;
class MsFeatureManager;
class ProductData;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;
struct PROPSHEETUI_INFO;

class WorkflowBase : public IObserver, public MessageOnlyWindow {
public:
    WorkflowBase(const WorkflowBase&) = delete;
    WorkflowBase& operator=(const WorkflowBase&) = delete;
    ~WorkflowBase() override;  // slot 0

    // IObserver, slot 2: capability-change handling.
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // ---- slots 6 to 11: reserved, E_NOTIMPL
    virtual HRESULT Reserved06(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                               intptr_t, intptr_t);
    virtual HRESULT Reserved07(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                               intptr_t, intptr_t);
    virtual HRESULT Reserved08(intptr_t, intptr_t, intptr_t, intptr_t);
    virtual HRESULT Reserved09(intptr_t, intptr_t, intptr_t, intptr_t);
    virtual HRESULT Reserved10(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
    virtual HRESULT Reserved11(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
    // ---- property sheets
    virtual int32_t OnDocumentPropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam);  // 12
    virtual int32_t OnDevicePropertySheets(PROPSHEETUI_INFO* info, intptr_t lParam);    // 13
    // ---- document events (14 to 18, 20 to 23): the event's context, its
    // number and its data; 0
    virtual int32_t DocumentEvent14(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent15(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent16(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent17(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent18(void* context, int32_t event, intptr_t in, intptr_t out);
    // 19: the start-of-document hook, the settings dialog outside the sheets.
    virtual int32_t RunSettingsUi(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent20(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent21(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent22(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t DocumentEvent23(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual int32_t Reserved24();  // 0
    virtual int32_t Reserved25();  // 0
    // ---- user interface, printer, product
    virtual void CreateSettingsUiComponent(bool documentKind);  // 26
    virtual void SetUiKind(int32_t kind);                       // 27
    virtual void SetPrinter(PrinterHandle printer);             // 28: stores it, reads the name
    virtual PrinterHandle GetPrinterHandle();                   // 29
    virtual int32_t GetWorkFlowType();                          // 30: 0 here, 1 to 3 in a library
    virtual void Reserved31();
    virtual ProductStringLoader* GetProductStringLoader();      // 32
    virtual void GetHelpLocation(CKString& location);           // 33
    virtual CKString GetHelpFilePath(CKString& path);           // 34
    virtual CKString GetHelpFilePathForButton(CKString& path);  // 35
    virtual int32_t DocumentEvent36(void* context, int32_t event, intptr_t in, intptr_t out);
    virtual bool InitializeProductData();                       // 37
    virtual ProductData* GetProductDataObj();                   // 38
    virtual int32_t OnUiMainButton(int32_t button);             // 39: 0 OK, 1 Apply, 2 Cancel
    virtual int32_t OnUiButton(int32_t button);                 // 40
    virtual int32_t OnUiDevButton(int32_t button);              // 41
    virtual void UpdateCurrentDocumentSettings();               // 42
    virtual void UpdateCurrentDeviceSettings();                 // 43
    virtual void IntegrateWorkflowSourceData(SourceDataIntegratorInterfaces& integrator);  // 44
    virtual void Reserved45();
    virtual int32_t GetDataModelLevel();                        // 46
    virtual void Reserved47();
    virtual void AddWorkflowFeatureCapabilities();              // 48
    virtual void SetWorkflowFeatureValues(ListOfFeaturesRef& features);  // 49
    virtual void ApplyWorkflowFeatureValues();                  // 50
    virtual void Reserved51();
    // ---- information nuggets
    virtual bool ReadInfoNuggetDeviceSettings();                // 52
    virtual bool ReadInfoNuggetCapabilities();                  // 53
    virtual bool ReadInfoNuggetConstraints();                   // 54
    virtual bool ReadInfoNuggetDefaults();                      // 55
    virtual bool ReadInfoNuggetPageSizes();                     // 56
    virtual bool ReadInfoNuggetTrays();                         // 57
    virtual bool ReadInfoNuggetVersion();                       // 58
    virtual void SaveDataModelInfoNuggets(PrinterHandle printer);        // 59
    virtual int32_t GetInfoNuggetCacheState(PrinterHandle printer);      // 60
    virtual void DeleteInfoNuggets(PrinterHandle printer);               // 61
    virtual HRESULT Reserved62();
    // ---- the data model and the devmode
    virtual bool InstantiateDatamodel(int32_t mode, int32_t level);      // 63
    virtual bool LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* featureManager, uint8_t* devmode,
                                                                size_t length, int32_t mode, bool writeBack);  // 64
    virtual bool UpdatePublicAndPrivateDevmodeWithDataModelData();       // 65
    virtual bool AttachPublicDevmode(uint8_t* devmode, size_t length);   // 66
    virtual HRESULT Reserved67(const CKString& text);
    virtual void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources, int32_t mode);  // 68
    virtual bool UpdateRegistryWithDataModelData();                      // 69
    virtual bool UpdateDevmodeWithDataModelData();                       // 70
    virtual HRESULT Reserved71();
    virtual void ApplyApplicationSettings(CKString applicationName, FeatureServices& featureServices);  // 72
    virtual void Reserved73();
    virtual void Reserved74();
    virtual void* InsertPropertySheetGroup();                            // 75
    virtual DataSourceProvider* GetDataSourceProvider();                 // 76
    virtual DataSourceProvider* GetDataSourceProviderForDataModel();     // 77
    virtual void LoadCommonlyUsedFeaturesFromXmlConfigFile(bool documentSettings);  // 78
    virtual void ApplyCommonFeatureConfiguration(bool documentSettings);            // 79
    virtual int32_t GetDocumentSettingsSource();                                    // 80
    virtual void BuildDocumentAttributeList(AttributeBytesRawList& list);           // 81
    virtual void BuildDeviceAttributeList(AttributeBytesRawList& list);             // 82
    virtual void BuildApplicationAttributeList(AttributeBytesRawList& list);        // 83

    // ---- members the plug-in core writes directly
    MsFeatureManager* m_pMsFeatureManager = nullptr;
    ApplicationFeatureServicesBase* m_pApplicationFeatureServices = nullptr;
    DataSourceProvider* m_pDataSourceProvider = nullptr;
    bool m_bNoDevicePermission = false;
    KDevmode** m_ppExternalDevmode = nullptr;  // the provider's KDevmode, when it points at one

protected:
    explicit WorkflowBase(DataSourceProvider* provider);
    intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    PrinterHandle m_hPrinter = nullptr;
    CKString m_csPrinterName;
    int32_t m_nUiKind = 1;
    int32_t m_nDataModelLevel = 0;
};
