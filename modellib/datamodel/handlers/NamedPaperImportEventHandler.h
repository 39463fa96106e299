#pragma once
// NamedPaperImportEventHandler: completes the paper stocks imported into a
// named-paper list (the printer's "media-col-database", or the user's
// "kdrv-user-paper-col" / "media-col-database") when the import event of
// that list arrives: the effective size option and media type, the weight
// option, the coated sides and the coating of every stock are derived from
// the stock's own media attributes.
//
// A weight becomes a run-time value of "kdrv-media-weight-option" named by
// the number; device data makes these values, so one handler makes at most
// kMaxWeightValues distinct ones (further stocks get "unspecified").
//
// THREADING: the thread that owns the data model, inside event delivery.

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;

class NamedPaperImportEventHandler : public IObserver, public DataSource {
public:
    static constexpr size_t kMaxWeightValues = 256;

    // The application feature services may be null: then no stock gets a
    // size option.
    explicit NamedPaperImportEventHandler(ApplicationFeatureServicesBase* application) : m_pApplication(application)
    {
    }
    ~NamedPaperImportEventHandler() override = default;

    // ---- IObserver ----
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;
    void Dump(bool) const override {}

    // ---- DataSource ----
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }

    // Completes every stock of the printer's list (true) or the user's.
    void CompleteImportedPapers(bool printerPapers);
    // The size option matched to the dimensions and the media type; the
    // unspecified value when none matches.
    ValueId GetPageSizeForDimensions(const Dimension& width, const Dimension& length, const ValueId& mediaType);
    // The dictionary sizes of the dimensions (nothing without the services).
    std::vector<PageSize> QueryPageSizes(const Dimension& width, const Dimension& length, bool onlySupported,
                                         bool addCustomWhenNone);

private:
    ValueId WeightValue(int32_t weight, const CKString& displayFormat);

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    ApplicationFeatureServicesBase* m_pApplication;
    std::set<int32_t> m_oWeights;
};

// For the handler controller (its named-paper import row).
std::unique_ptr<NamedPaperImportEventHandler> CreateNamedPaperImportEventHandler(
    ApplicationFeatureServicesBase* application);
