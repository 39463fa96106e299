#pragma once
// MediaHandler: the data-model side of everything about paper: page sizes
// and forms of the platform, trays, custom sizes, the application's and the
// output's page size, scaling, the media type and the media attributes a
// media type implies, and choosing media by name. One per model; the data
// model's creator makes it (CreateMediaHandlerForModel) and owns it, and
// clients reach it through FeatureServices::GetMediaHandlerRef.
//
// While the model is built it adds the driver-level media features
// (custom-size features, the application and output size collections,
// units, anchor point, the honour-output-size switch) with their values,
// ranges, defaults and seven constraint rules. Afterwards it keeps the two
// forms of one media choice in step: a job-level media collection
// X/media-col holds a basic media type plus attributes (weight, holes,
// pre-printing, recycling, coating, tooth, order count); the output
// collection X/kdrv-effective-col/media-col holds one combined media type.
// A change of the output media type is decomposed into the job collection,
// a change of the job collection is composed into the output media type;
// the first delivery after the model is filled never decomposes.
//
// Page-size, form, margin and tray questions go on to the application
// feature services, which may be absent: the questions that need them then
// answer as "nothing known" (an empty page size, false, an empty list) and
// the tray questions give their documented fallbacks.
//
// Every group of writes runs inside one mass set of the feature services
// (ScopedMassSet), so that a failure part way still lets later
// notifications out.
//
// THREADING: the thread that built the model, inside notification delivery
// or the caller's own call.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class DataModelObserverInterfaces;
class FeatureChangeObserverManager;
class FeatureServices;
class ICapabilitiesIntegrator;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;
struct _tag_InputBinRec;

class MediaHandler : public DataSource, public IObserver {
public:
    // Changed settings of one delivery or one synchronising call, in the
    // keys' own order.
    using SettingSet = std::set<FeatureIdWithContext, SettingIdWithContextLessThanComparator>;

    MediaHandler(ProductStringLoader& loader, DataModelFeatureServices& dataModelFeatureServices,
                 FeatureChangeObserverManager& featureChangeObserverManager,
                 ApplicationFeatureServicesBase* applicationFeatureServices);
    ~MediaHandler() override;
    MediaHandler(const MediaHandler&) = delete;
    MediaHandler& operator=(const MediaHandler&) = delete;

    // ---- DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;

    // ---- IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaHandler"); }

    ApplicationFeatureServicesBase* GetApplicationFeatureServicesBase() const noexcept { return m_pApplication; }
    void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* services) noexcept
    {
        m_pApplication = services;
    }

    // ---- dependence of the media attributes on the media type
    bool IsWeightIndependentFromMediaType() const noexcept { return !m_bWeightFollowsMediaType; }
    bool IsDrilledIndependentFromMediaType() const noexcept { return !m_bHolesFollowMediaType; }
    bool IsCoatingIndependentFromMediaType() const noexcept { return !m_bCoatingFollowsMediaType; }
    bool IsPrePrintingDependentOnMediaType() const noexcept { return m_bPrePrintingFollowsMediaType; }
    bool IsRecyclingDependentOnMediaType() const noexcept { return m_bRecyclingFollowsMediaType; }
    bool IsToothDependentOnMediaType() const noexcept { return m_bToothFollowsMediaType; }
    bool IsFirstDelivery() const noexcept { return m_bFirstDelivery; }
    // Whether the writes of kdrv-media-or-media-key-name happen (off unless
    // switched on).
    void SetMirrorMediaName(bool mirror) noexcept { m_bMirrorName = mirror; }

    // ---- handed on to the application feature services
    PageSize GetPageSize(const ValueId& value) const;
    PageSize GetBestMatchPageSize(const Dimension& width, const Dimension& length, const ValueId& mediaType,
                                  bool byDefaultUnits, std::vector<PageSize>* candidates) const;
    std::vector<PageSize> GetPageSizes(const Dimension& width, const Dimension& length, bool onlySupported,
                                       bool addCustomWhenNone) const;
    std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum type) const;
    std::vector<PageSize> GetPageSizes(int32_t paperId, bool noFormsFallback) const;
    std::vector<PageSize> GetPageSizes(const CKString& name) const;
    bool AnyExist(const Dimension& width, const Dimension& length) const;
    bool Exists(const ValueId& value) const;
    PageSize AddNewMsForm(const Dimension& width, const Dimension& length, const ValueId& units, bool generateName,
                          int32_t paperId, CKString& formName);
    void GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) const;
    void SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                           const Dimension& bottom);
    CKString GetTrayName(const ValueId& tray, bool extra) const;
    CKString GetTrayName(unsigned bin) const;
    uint32_t GetMsTrayId(const ValueId& tray, bool extra) const;
    ValueId GetTrayValueId(unsigned bin) const;
    void SetMsTrayId(const ValueId& tray, unsigned bin, const CKString& name);
    bool IsTraySupported(const ValueId& tray) const;
    bool IsTraySupported(unsigned bin) const;
    ValueId GetTrayMediaType(const ValueId& tray) const;
    ValueId GetTrayEnum(unsigned bin) const;
    bool IsTrayMediaType(const ValueId& tray) const;
    bool IsTrayMappingEnabled() const;
    void GetMappedTrays(std::vector<_tag_InputBinRec>& trays) const;
    bool PersistMappedTrayInformation(CKString& mappingName);
    bool PersistMappedTrayInformation(CKString& mappingName, std::vector<_tag_InputBinRec>& trays);
    CKString GetMappingDriverEmulation() const;
    CKString GetMappingEntriesDebug(unsigned bin) const;
    void ClearCaches();
    void ClearPageSizeData();
    void ClearResolutionMapping();
    void ClearTrayMappings();

    // ---- sizes and scaling
    bool DoesCustomSizeNameAlreadyExist(const CKString& name);
    // The custom size of the collection fits the device upright or turned a
    // quarter turn; a value within the rounding tolerance of a bound is
    // moved onto it.
    bool IsCustomSizeValid(const FeatureIdWithContext& collection);
    void NormalizeDimensionFeatureIfOutOfRange(const FeatureIdWithContext& dimensionFeature);
    void DefaultCustomSizeUnitsChanged(const ValueId& units);
    CKString GetDefaultCustomPaperSizeName();
    bool IsMediaSizeInRange(const ValueId& pageSize);
    // The output size over the application's size in percent (100 when
    // either is mixed or unknown, or when a dimension of the application's
    // size is zero).
    int CalculateAutoScale() const;
    void UpdateScaleToValue(const FeatureIdWithContext& context);
    void ResetOutputSizeToMatchApplicationSize();
    void ProcessPageSizeChange(const FeatureIdWithContext* changed, const FeatureIdWithContext* mediaSize,
                               const FeatureIdWithContext* sizeOption);

    // ---- names, coating and named papers
    void SynchronizeMediaNameFeatures(SettingSet settings);
    void SynchronizeMediaCoatingFeatures(SettingSet settings);
    void SynchronizeInserterRelatedFeatures(SettingSet settings);
    void ClearNameIfMediaAttributesChanged(SettingSet settings);
    void StreamlineNamedPaperImport(bool deviceDatabase);
    bool IsSupportForUseMediaByNameRequired(const FeatureIdWithContext& collection);

private:
    // Keeps the handler's own writes from coming back to it: the
    // current-settings registrations are withdrawn for the scope's length.
    class OwnWrites {
    public:
        explicit OwnWrites(MediaHandler& handler);
        ~OwnWrites();
        OwnWrites(const OwnWrites&) = delete;
        OwnWrites& operator=(const OwnWrites&) = delete;

    private:
        MediaHandler& m_rHandler;
    };

    void Bind();
    void SynchronizeMediaType(const FeatureIdWithContext& entry, const SettingSet& changed);
    void Decompose(const FeatureIdWithContext& job, const ValueId& output, const std::vector<bool>& present);
    void Compose(const FeatureIdWithContext& job, const FeatureIdWithContext& output,
                 const std::vector<bool>& present);
    PageSizeDictionary* Dictionary() const;

    DataModelFeatureServices* m_pDataModelFeatureServices;
    FeatureChangeObserverManager* m_pFeatureChangeObserverManager;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    ApplicationFeatureServicesBase* m_pApplication;
    ProductStringLoader* m_pLoader;
    bool m_bWeightFollowsMediaType = false;
    bool m_bHolesFollowMediaType = false;
    bool m_bPrePrintingFollowsMediaType = false;
    bool m_bRecyclingFollowsMediaType = false;
    bool m_bCoatingFollowsMediaType = false;
    bool m_bToothFollowsMediaType = false;
    bool m_bMirrorName = false;
    bool m_bFirstDelivery = true;
    // The value-changed registrations on current settings now in force.
    std::vector<FeatureIdWithContext> m_aCurrentRegistrations;
    int m_iOwnWrites = 0;
    // The weights named papers made values of kdrv-media-weight-option for.
    std::set<int32_t> m_oNamedPaperWeights;

public:
    static constexpr size_t kMaxNamedPaperWeights = 256;
};

// Makes the model's media handler the way the data-model manager does and
// makes it the one FeatureServices::GetMediaHandlerRef answers; the caller
// owns it and adds it to the model's data sources.
std::unique_ptr<MediaHandler> CreateMediaHandlerForModel(ProductStringLoader& loader,
                                                         DataModelFeatureServices& dataModelFeatureServices,
                                                         FeatureChangeObserverManager& featureChangeObserverManager,
                                                         ApplicationFeatureServicesBase* applicationFeatureServices);
