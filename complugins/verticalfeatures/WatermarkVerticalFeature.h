#pragma once
// WatermarkVerticalFeature: the user's watermarks in the data model and in
// printed jobs.
//
// Model: every watermark of the user's definitions file ("KvrWmV5.ini" in
// the user's "Kovra" folder, seeded with three stock watermarks) is a value
// of `kdrv-watermark` named by its decimal id; id 0 (no watermark) and 65537
// (the reserved entry) always exist. The feature adds the companion
// features (type, draw mode, first page), the rules of the watermark
// controls, keeps the selection in step with the file when the user
// interface adds, changes or deletes watermarks, and keeps the type of each
// value for the type conditions (WatermarkTypeCondition).
//
// Print time: the document hooks mark the job (per-job item 12), the start of
// the document reads the devmode's watermark settings, builds the flag word
// and hands the rendering library's watermark to the render side (escape
// 0xF4357504 with the list's size).

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "modellib/datamodel/ValueId.h"
#include "platform/gdi/DeviceContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/Printer.h"

class FeatureServices;
class ProductData;
class WorkflowObject;
class ListOfFeaturesRef;
class PlatformFeatureAccess;
class ValSet;
class WatermarkTypeCondition;

class WatermarkVerticalFeature : public IObserver, public DataSource {
public:
    // Features.
    static constexpr int32_t kWatermark = 155, kDrawMode = 156, kFirstPage = 157, kWatermarkType = 158;
    // Values.
    static constexpr int32_t kUnspecified = 5001, kTypeNone = 7200, kTypeBitmap = 7201, kTypeText = 7202;
    static constexpr int32_t kBackground = 7170, kForeground = 7171, kBlended = 7172;
    static constexpr int32_t kFirstPageOn = 7480, kFirstPageOff = 7481;
    static constexpr int32_t kReservedId = 65537;
    // Texts: the none and reserved values, the delete question and its
    // caption, the error of a failed delete and its caption parts.
    static constexpr uint32_t kNoneText = 1044, kReservedText = 1910, kDeleteQuestion = 3757, kDeleteCaption = 2143,
                              kDeleteFailed = 3758, kErrorCaption1 = 2804, kErrorCaption2 = 759;
    // The escape that hands the watermark to the render side, and the one
    // asking the render side's setting (flag 0x40000).
    static constexpr uint32_t kEscapeWatermark = 0xF4357504, kEscapeRenderSetting = 0xF4357633;
    // The private devmode attribute with the saved default source.
    static constexpr uint16_t kSavedDefaultSourceAttribute = 11;

    WatermarkVerticalFeature();
    ~WatermarkVerticalFeature() override;

    // ---- model ------------------------------------------------------------
    // ExceptionInvalidPrinterHandle for a handle that is not valid.
    void Initialize(PrinterHandle printer, bool driverHandlesLayout, int32_t unused = 0);
    // The definitions file, made with the stock watermarks on first use.
    CKString GetWatermarkIniPath();
    // 0 OK and 2 cancel end the dialog's binding; 5 deletes the selection.
    int32_t OnUiButton(int32_t action);
    bool IsWatermarkValid();
    ValueId ValueFromWatermarkId(int32_t id, const CKString& displayString);
    void BuildWatermarkValueList(bool keepId, bool listAll, bool addTypeRule);
    void BuildWatermarkConstraints();
    void PushSettingsToModel();
    static int32_t IntegerFromString(const CKString& text);

    int32_t GetWatermarkId() const noexcept { return m_iWatermarkId; }
    ValueId GetSelectedValue() const noexcept { return m_oSelected; }
    ValueId GetNoneValue() const noexcept { return m_oNone; }
    ValueId GetReservedValue() const noexcept { return m_oReserved; }
    const std::map<ValueId, int32_t>& GetTypeMap() const noexcept { return m_mTypes; }

    // DataSource
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;
    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // ---- type conditions ---------------------------------------------------
    // A specialised condition: registered once per (treatment of
    // unspecified, type), given its value set.
    void RegisterTypeCondition(WatermarkTypeCondition& condition);
    // Every registered set filled again from the type map (an empty map
    // leaves them).
    void RecomputeTypeConditionSets();
    size_t GetTypeConditionCount() const noexcept { return m_vTypeConditions.size(); }

    // ---- print time --------------------------------------------------------
    int32_t DocumentEvent(PrinterHandle printer, HDC deviceContext);
    int32_t ClearJobMarker(PrinterHandle printer, HDC deviceContext);
    int32_t ApplyToDevmode(PrinterHandle printer, HDC deviceContext, uint8_t* devmode, size_t length,
                           PlatformFeatureAccess* features);
    int32_t OnStartDoc(PrinterHandle printer, HDC deviceContext, PlatformFeatureAccess* features);
    // 0, or E_FAIL when the watermark could not be made or handed over. The
    // devmode's dmFields, dmPaperSize, dmPaperWidth and dmPaperLength are as
    // on entry when it returns, on every path. `features` reads the platform
    // settings (graphics mode, orientation, halftone, resolution); null reads
    // them from the devmode through a feature manager made for it.
    int32_t CreateWatermark(PrinterHandle printer, HDC deviceContext, uint8_t* devmode, size_t length,
                            PlatformFeatureAccess* features);
    void ReadSettingsFromDevmode(PrinterHandle printer, uint8_t* devmode, size_t length,
                                 PlatformFeatureAccess* features);

    // What the flag word is built from.
    struct FlagInputs {
        int32_t drawMode = kBlended;
        int32_t firstPage = kFirstPageOff;
        uint64_t pdlFlags = 0;
        int32_t graphicsMode = kUnspecified;
        bool layoutByDriver = false;
        bool rightHandFold = false;
        int32_t pageLayout = 7240;
        int32_t orientation = 5011;
        bool rawDataType = false;
        int32_t controllerFamily = kUnspecified;
        CKString applicationName;
        bool renderSetting = false;  // escape 0xF4357633 answered non-zero
        int32_t margins = kUnspecified;
        int32_t honorOutputSize = kUnspecified;
    };
    static uint32_t BuildFlagWord(const FlagInputs& in);
    const FlagInputs& GetFlagInputs() const noexcept { return m_oInputs; }

    // The folder of the user's files on the printer events that set up a
    // connection or the driver.
    static void CreateUserApplicationFolder(uint32_t printerEvent);

protected:
    // The printer's product data for a job: the loaded workflow's; null
    // when no workflow is loaded.
    virtual ProductData* GetJobProductData(PrinterHandle printer, WorkflowObject& workflow);

private:
    struct TypeConditionEntry {
        int32_t treatment;
        int32_t type;
        std::unique_ptr<WatermarkTypeCondition> condition;
        SharedPtr<ValSet> values;
    };
    void FillValueSet(const WatermarkTypeCondition& condition, ValSet& values) const;
    ListOfFeaturesRef Settings();
    void SetWatermarkValue(ListOfFeaturesRef& settings);
    void SetTypeFromFile(ListOfFeaturesRef& settings);
    ValueId CurrentWatermarkValue();
    void DeleteSelectedWatermark();

    PrinterHandle m_hPrinter = reinterpret_cast<PrinterHandle>(~uintptr_t(0));
    bool m_bDriverHandlesLayout = true;
    uint64_t m_uPdlFlags = 0;
    int32_t m_iWatermarkId = 0;
    ValueId m_oSelected;
    ValueId m_oNone;
    ValueId m_oReserved;
    CKString m_sPath;
    WindowHandle m_hOwner = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    int32_t m_iControllerFamily = kUnspecified;
    FlagInputs m_oInputs;
    std::vector<TypeConditionEntry> m_vTypeConditions;
    std::map<ValueId, int32_t> m_mTypes;
};
