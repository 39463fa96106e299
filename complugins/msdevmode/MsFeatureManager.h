#pragma once
// MsFeatureManager: the value mapper as a data source of the data model. It
// declares the mirrored features (kdrv-ms-...) with their options and
// defaults when the model is built, fills their current settings from the
// devmode, writes the model's settings back into the devmode, and keeps the
// copies and scale ranges in step with the model's copies.
//
// It owns its accessor; the KDevmode and services given are not owned.

#include <memory>

#include "complugins/msdevmode/MsDevmodeValueMapper.h"
#include "platform/com/PrintOem.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class PageSize;

class MsFeatureManager : public MsDevmodeValueMapper, public DataSource, public IObserver {
public:
    // Which rows SetMsDevmodeFromDataModel writes.
    enum DevmodeKind : int32_t { kAllRows = 0, kPublicRows = 1, kPrivateRows = 2, kAllRowsToo = 3 };

    // The printer is the accessor's.
    MsFeatureManager(PrinterHandle printer, std::unique_ptr<MsDevmodeBase> accessor, KDevmode* kdevmode,
                     ApplicationFeatureServicesBase* services);
    ~MsFeatureManager() override;

    // ---- DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrators) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;
    using MsDevmodeValueMapper::Dump;
    void Dump(bool) const override {}

    // ---- IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;

    // The two mappings and the button record are virtual or inline: the
    // workflow library calls them on the plug-in's object, so that none of
    // this code (and its tables) is linked into the library a second time.
    //
    // The model's settings into the devmode: kinds 0 and 3 every mirrored
    // row, 1 the public-field rows, 2 the others; with useDefaults an
    // unspecified value takes the feature's default.
    virtual void SetMsDevmodeFromDataModel(FeatureServices& features, int32_t kind, bool useDefaults);
    // The devmode's settings into the model (kind 1: orientation, scale and
    // resolution only).
    virtual void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& features, int32_t kind);

    // The last property-sheet button the workflow handled (0 OK, 1 Apply,
    // 2 Cancel; -1 none yet).
    void RecordButton(int32_t button) noexcept { m_nLastButton = button; }
    int32_t GetLastButton() const noexcept { return m_nLastButton; }

    // A mirrored feature: its row applies and carries the model-feature flag.
    static bool IsMirrored(const MsFeatureTableRow& row) noexcept { return row.modelFeature; }

private:
    // A write the devmode has no place for (an unknown private layout, a
    // feature this driver keeps nowhere) is left out.
    void SetReachableFeature(int32_t feature, int32_t modelValue);
    // The default source from the media's tray (15, the form's source, when
    // the tray is open, automatic or has no bin), and back.
    void SetDefaultSourceFromInputTray(FeatureServices& features);
    void SetInputTrayFromDefaultSource(FeatureServices& features);
    // The paper fields from the application's page size, and back: the
    // model keeps its page size while it is the devmode's size, else takes
    // the best match of the devmode's size.
    void SetPaperFromDataModel(FeatureServices& features);
    void SetPaperInDataModel(FeatureServices& features);
    // A page size into the media collection of the given size collection.
    static void WritePaper(FeatureServices& features, int32_t collection, const PageSize& size);

    std::unique_ptr<MsDevmodeBase> m_pOwnedAccessor;
    SourceDataIntegratorInterfaces* m_pIntegrators = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    DataModelObserverInterfaces* m_pCurrentObservers = nullptr;
    int32_t m_nLastButton = -1;
};

// Builds the accessor for a devmode (through the core driver's helper when
// one is given, else at the private part's known offsets) and the manager
// that owns it. Workflow type 3 gives the helper no devmode.
void CreateMsFeatureManagerForDevmode(std::unique_ptr<MsFeatureManager>& out, PrinterHandle printer,
                                      KDevmode& kdevmode, int32_t workflowType, IPrintCoreHelper* helper,
                                      ApplicationFeatureServicesBase* services);
