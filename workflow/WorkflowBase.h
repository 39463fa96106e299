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
#include <functional>
#include <utility>
#include <vector>

#include <memory>

#include "complugins/KDevmode.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/com/Com.h"
#include "platform/com/PropSheet.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/WindowHelpers.h"
#include "workflow/workflowbase/SettingsUiComponent.h"

class ApplicationFeatureServicesBase;
class AttributeBytesRawList;
class DataModelManager;
class DataSource;
class DeviceInterface;
class FeatureId;
class MiscDriverFeatureDataSource;
class RotateImage180Handler;
class SettingsUiComponent;
class DataSourceProvider;
class FeatureServices;
class KDevmode;
class ListOfFeaturesRef;
class MsFeatureManager;
class ProductData;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;

// One setting of the common feature configuration as the workflow applies it
// (the configuration manager's own records pair names only).
struct CommonFeatureSetting {
    enum Kind : int32_t { kCommonlyUsed = 1, kByNumber = 2, kByAttributeName = 3 };
    enum ValueType : int32_t { kOption = 2, kInteger = 3, kString = 5, kListOfValues = 11 };
    int32_t kind = kByNumber;
    FeatureId feature;
    int32_t valueType = kOption;
    CKString value;  // the option's or string's text, or the integer
};

// The common feature configuration for (model key, printer registry key,
// workflow type).
using CommonFeatureConfigLoader =
    std::function<std::vector<CommonFeatureSetting>(const CKString& modelKey, const CKString& registryKey, int32_t)>;


// Told of the active devmode wrapper each time the workflow has initialised
// its product data (not owned by the workflow).
class WorkflowDevmodeConsumer {
public:
    virtual ~WorkflowDevmodeConsumer() = default;
    virtual void ConsumeDevmode(KDevmode& devmode) = 0;
};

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
    // 19: the start-of-document hook, the settings dialog outside the
    // sheets: display 0 none, 1 dialog, 2 property sheet.
    virtual HRESULT RunSettingsUi(PrinterHandle printer, const CKString& printerName, intptr_t, intptr_t, intptr_t,
                                  intptr_t, ByteBuffer& devmode, int32_t display, bool run);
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
    virtual void GetHelpLocation(CKString& helpPath, CKString& configuredPath);  // 33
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
    // 52-58: the provider's nuggets of the printer by record id; "found"
    // (when given) is cleared first.
    virtual bool ReadInfoNuggetBoolean(PrinterHandle printer, uint16_t id, bool* found);          // 52
    virtual int32_t ReadInfoNuggetInteger(PrinterHandle printer, uint16_t id, bool* found);       // 53
    virtual CKString ReadInfoNuggetString(PrinterHandle printer, uint16_t id, bool* found);       // 54
    virtual void ReadInfoNuggetIntegerRange(PrinterHandle printer, uint16_t id, int32_t& lower, int32_t& upper,
                                            bool* found);                                        // 55
    virtual ValueId ReadInfoNuggetOptionValue(PrinterHandle printer, uint16_t id, bool* found);   // 56
    virtual std::vector<ValueId> ReadInfoNuggetListOfValues(PrinterHandle printer, uint16_t id, bool* found);  // 57
    virtual std::vector<ValueId> ReadInfoNuggetValueList(PrinterHandle printer, uint16_t id, bool* found);     // 58
    virtual void SaveDataModelInfoNuggets(PrinterHandle printer);        // 59
    virtual int32_t GetInfoNuggetCacheState(PrinterHandle printer);      // 60
    virtual void DeleteInfoNuggets(PrinterHandle printer);               // 61
    virtual HRESULT Reserved62();
    // ---- the data model and the devmode
    virtual bool InstantiateDatamodel(int32_t mode, int32_t level);      // 63
    virtual bool LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* featureManager, int32_t level,
                                                                int32_t mode, bool applyAdminDocDefaults,
                                                                bool writeDevmode);  // 64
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
    virtual bool LoadCommonlyUsedFeaturesFromXmlConfigFile(int32_t featureKey);     // 78
    virtual bool ApplyCommonFeatureConfiguration(bool deviceSettings);              // 79
    virtual int32_t GetDocumentSettingsSource();                                    // 80
    // 81-83: records of the info nuggets: an option value (a value id, or
    // the name of a value made at run time), a list of values and a list of
    // features, items numbered from 0.
    virtual void AddOptionValueAttribute(AttributeBytesRawList& list, uint16_t id, const ValueId& value);
    virtual void AddListOfValuesAttribute(AttributeBytesRawList& list, uint16_t id,
                                          const std::vector<ValueId>& values);
    virtual void AddListOfFeaturesAttribute(AttributeBytesRawList& list, uint16_t id,
                                            const std::vector<FeatureId>& features);

    // ---- members the plug-in core writes directly
    MsFeatureManager* m_pMsFeatureManager = nullptr;
    ApplicationFeatureServicesBase* m_pApplicationFeatureServices = nullptr;
    DataSourceProvider* m_pDataSourceProvider = nullptr;
    bool m_bNoDevicePermission = false;
    KDevmode** m_ppExternalDevmode = nullptr;  // the provider's KDevmode, when it points at one
    WorkflowDevmodeConsumer* m_pDevmodeConsumer = nullptr;

    // ---- for the library's callers and tests
    // The active devmode wrapper: the bound one, else the own one.
    KDevmode& GetActiveKDevmode();
    DataModelManager* GetDataModel() const noexcept { return m_pDataModel; }
    DeviceInterface* GetDeviceInterface() const noexcept { return m_pDeviceInterface; }
    FeatureServices* GetFeatureServices() const noexcept { return m_pFeatureServices; }
    int32_t GetUiKind() const noexcept { return m_nUiKind; }
    bool IsCancelled() const noexcept { return m_bCancelled; }
    SettingsUiComponent* GetSettingsUiComponent() const noexcept { return m_pUiComponent.get(); }

    // The pass-code rules of job-password (true) or save-password that the
    // plug-in core gives (info nuggets 2-4 and 5-7).
    struct PasscodeRules {
        int32_t minimumLength = 0;
        int32_t maximumLength = 0;
        CKString characters;
    };
    std::function<PasscodeRules(bool jobPassword)> m_fnPasscodeRules;
    // Where the common feature configuration comes from (none by default).
    void SetCommonFeatureConfigLoader(CommonFeatureConfigLoader loader) { m_fnConfigLoader = std::move(loader); }
    std::vector<CommonFeatureSetting> LoadCommonFeatureConfig(const CKString& modelKey);
    // The Word paper record (devmode attribute 21), little-endian: paper
    // size, width, length (16 bits each), 2 zero bytes, the paper fields
    // (32 bits), the writer's process id (32 bits), 4 zero bytes.
    struct WordPaperRecord {
        uint16_t paperSize = 0, paperWidth = 0, paperLength = 0;
        uint32_t fields = 0, processId = 0;
        ByteBuffer Serialize() const;
        static WordPaperRecord Parse(const ByteBuffer& bytes);
    };
    // Whether the application feature services know the paper size (all are
    // known without them).
    std::function<bool(uint16_t paperSize)> m_fnIsKnownPageSize;
    size_t GetLastAdminDevDefaultsSize() const noexcept { return m_nLastAdminDevDefaultsSize; }
    bool DidOverrideFileFail() const noexcept { return m_bOverrideFileFailed; }
    int32_t GetLastButton() const noexcept { return m_nLastButton; }
    // The bidirectional decision of the last data-model build (0, 1, 2)
    // and the SNMP community names it read (never shown).
    int32_t GetLastBidiFlag() const noexcept { return m_nLastBidiFlag; }
    const CKString& GetReadCommunityName() const noexcept { return m_csReadCommunity; }
    const CKString& GetWriteCommunityName() const noexcept { return m_csWriteCommunity; }
    // How often a port change rebuilt the data model.
    int32_t GetPortRebuildCount() const noexcept { return m_nPortRebuilds; }
    bool IsOwnerWindowDisabled() const noexcept { return m_hDisabledOwnerWindow != nullptr; }
    // The size of the devmode settings the last write-back built.
    size_t GetLastDevmodeSettingsSize() const noexcept { return m_nLastDevmodeSettingsSize; }
    const std::vector<CKString>& GetDiagnostics() const noexcept { return m_vDiagnostics; }

    // Kinds of the entries GetDataSources adds beside the provider's.
    static constexpr int32_t kDeviceInterfaceSourceKind = -1;
    static constexpr int32_t kUiComponentSourceKind = -2;
    static constexpr int32_t kWorkflowSourceKind = -3;

    // The devmode's persisted settings may not exceed this many bytes.
    static constexpr size_t kMaxDevmodeSettingsBytes = 5400;

protected:
    explicit WorkflowBase(DataSourceProvider* provider);
    intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // The Word paper-size carry-over of the active devmode.
    void CarryOverWordPaperSize(bool testStoredRecord);
    // Delivers the event through the feature services, when they are known.
    void DeliverEvent(int32_t event);
    // Through the platform devmode feature manager, when one is bound: the
    // model's values into the platform devmode (then the manager bound to
    // the active devmode again, when rebind), the devmode's fields into the
    // model, the button pressed.
    void MapModelIntoPlatformDevmode(bool rebind);
    void MapPlatformDevmodeIntoModel();
    void RecordButtonInPlatformDevmode(int32_t button);
    // The creation values of slot 26 for a sheet kind.
    SettingsUiCreation MakeUiCreation(int32_t kind, int32_t pages);
    void DeleteDataModel();
    void BuildInfoNuggets(AttributeBytesRawList& list);
    AttributeBytesIndexedList ReadNuggets(PrinterHandle printer);
    // Writes a diagnostic line (kept for the host and tests as well).
    void Diagnostic(const CKString& line);

    CKString CommonConfigModelKey();
    virtual uint64_t HelpDriverCapabilities();

    int32_t m_nLastBidiFlag = 0;
    CKString m_csReadCommunity;
    CKString m_csWriteCommunity;
    int32_t m_nPortRebuilds = 0;
    size_t m_nLastDevmodeSettingsSize = 0;
    size_t m_nLastAdminDevDefaultsSize = 0;
    bool m_bOverrideFileFailed = false;
    int32_t m_nLastButton = -1;
    CommonFeatureConfigLoader m_fnConfigLoader;
    std::vector<CKString> m_vDiagnostics;

    bool m_bAppNameCopyBlocked = false;
    DataModelManager* m_pDataModel = nullptr;
    bool m_bApplyAdminDeviceDefaults = false;
    int32_t m_nUiKind = 1;
    bool m_bDocumentSheetsOpen = false;
    intptr_t m_lSheetInitParam = 0;
    ComPropSheetHandle m_hSheet = nullptr;
    PfnComPropSheet m_pfnSheetCallback = nullptr;
    void* m_hSheetGroup = nullptr;
    PrinterHandle m_hPrinter = nullptr;
    CKString m_csPrinterName;
    KDevmode m_oOwnDevmode;
    WindowHandle m_hDisabledOwnerWindow = nullptr;
    PrintDriver m_oDriver;
    ProductStringLoader* m_pStringLoader = nullptr;
    int32_t m_nDataModelLevel = 0;
    MiscDriverFeatureDataSource* m_pMiscDataSource = nullptr;
    RotateImage180Handler* m_pRotateHandler = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    bool m_bCancelled = false;
    bool m_bMsDmSyncPending = false;
    bool m_bBidiWasOff = false;
    std::vector<std::pair<int32_t, DataSource*>> m_vDataSources;
    DeviceInterface* m_pDeviceInterface = nullptr;
    std::unique_ptr<SettingsUiComponent> m_pUiComponent;
    ProductData m_oProductData;
};
