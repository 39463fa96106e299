#pragma once
// Conditions that speak of paper sizes or trays by their properties: any
// media size whose process and cross-process dimensions lie in ranges, any
// media size of given page-size types, any tray of a type. They are
// multi-value conditions whose value set is filled by a condition handler
// when they are specialised; from then on they behave as multi-value
// conditions on that set.
//
// The handlers keep one entry per distinct condition (by the conditions'
// operator<), each with its own value set, so that equivalent conditions
// share one set. An entry's set holds the values that meet the criteria;
// 5001 ("unspecified") and, for media sizes, 6732 (mixed sizes) are added
// when the comparison is EQUAL_TO with interpreted treatment of
// unspecified 0 or NOT_EQUAL_TO with treatment 1.

#include <map>
#include <memory>
#include <vector>

#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class DataModelObserverInterfaces;
class FeatureServices;
class ICapabilitiesIntegrator;
class SourceDataIntegratorInterfaces;
class PageSizeDictionary;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class TrayMediaTypeHandler;

class MediaSizeRangeCondition : public MultiValueCondition {
public:
    MediaSizeRangeCondition(const ConstrainableFeature& feature, Comparison comparison,
                            const Dimension& minProcess, const Dimension& maxProcess,
                            const Dimension& minCrossProcess, const Dimension& maxCrossProcess,
                            MediaSizeRangeConditionHandler& handler, const ConditionOptions& options,
                            DerivedClassEnum derivedClass = MEDIA_SIZE_RANGE_CONDITION);
    MediaSizeRangeCondition(const MediaSizeRangeCondition& other);
    ~MediaSizeRangeCondition() override;

    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound, sharing this pattern's feature and options, and
    // registered with the handler as Specialize registers it.
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const MediaSizeRangeCondition& other) const;
    bool operator<(const MediaSizeRangeCondition& other) const;

    const Dimension& GetMinProcessDimension() const noexcept { return m_oMinProcess; }
    const Dimension& GetMaxProcessDimension() const noexcept { return m_oMaxProcess; }
    const Dimension& GetMinCrossProcessDimension() const noexcept { return m_oMinCrossProcess; }
    const Dimension& GetMaxCrossProcessDimension() const noexcept { return m_oMaxCrossProcess; }
    // The specialised feature's key; before specialisation the feature in
    // its one context below the job level, or media-col (210) with list item
    // 168.
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;
    // The same without a copy: the state's own key, or `scratch` filled
    // with the key made.
    const FeatureIdWithContext& GetMediaSizeOptionFeature(FeatureIdWithContext& scratch) const;

private:
    MediaSizeRangeCondition(const MediaSizeRangeCondition& pattern, const SharedPtr<FeatureInfo>& state);

    Dimension m_oMinProcess;
    Dimension m_oMaxProcess;
    Dimension m_oMinCrossProcess;
    Dimension m_oMaxCrossProcess;
    MediaSizeRangeConditionHandler* m_pHandler;
};

class MediaSizeTypeCondition : public MultiValueCondition {
public:
    MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                           const std::vector<DataModelIds::PageSizeTypeEnum>& types,
                           MediaSizeTypeConditionHandler& handler, const ConditionOptions& options,
                           DerivedClassEnum derivedClass = MEDIA_SIZE_TYPE_CONDITION);
    // 25009 (any custom size) becomes 25003, 25007, 25005.
    MediaSizeTypeCondition(const ConstrainableFeature& feature, Comparison comparison,
                           DataModelIds::PageSizeTypeEnum type, MediaSizeTypeConditionHandler& handler,
                           const ConditionOptions& options, DerivedClassEnum derivedClass = MEDIA_SIZE_TYPE_CONDITION);
    MediaSizeTypeCondition(const MediaSizeTypeCondition& other);
    ~MediaSizeTypeCondition() override;

    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound, sharing this pattern's feature and options, and
    // registered with the handler as Specialize registers it.
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const MediaSizeTypeCondition& other) const;
    bool operator<(const MediaSizeTypeCondition& other) const;

    const std::vector<DataModelIds::PageSizeTypeEnum>& GetPageSizeTypes() const noexcept { return *m_pTypes; }
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;
    // The same without a copy (see MediaSizeRangeCondition).
    const FeatureIdWithContext& GetMediaSizeOptionFeature(FeatureIdWithContext& scratch) const;

private:
    MediaSizeTypeCondition(const MediaSizeTypeCondition& pattern, const SharedPtr<FeatureInfo>& state);

    // Never changed once made: the copies of a pattern share its list.
    SharedPtr<const std::vector<DataModelIds::PageSizeTypeEnum>> m_pTypes;
    MediaSizeTypeConditionHandler* m_pHandler;
};

class TrayTypeCondition : public MultiValueCondition {
public:
    TrayTypeCondition(const ConstrainableFeature& feature, Comparison comparison, DataModelIds::tagValueEnum trayType,
                      TrayMediaTypeHandler& handler, const ConditionOptions& options,
                      DerivedClassEnum derivedClass = TRAY_TYPE_CONDITION);
    TrayTypeCondition(const TrayTypeCondition& other);
    ~TrayTypeCondition() override;

    void Specialize(ConstraintMkII* constraint, const FeatureInfoVector& states, unsigned int& index,
                    bool flag) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    // Made bound, sharing this pattern's feature and options, and
    // registered with the handler as Specialize registers it.
    SharedPtr<IConditionMkII> CloneSpecialized(ConstraintMkII* constraint, const FeatureInfoVector& states,
                                               unsigned int& index, bool flag) const override;
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const TrayTypeCondition& other) const;
    bool operator<(const TrayTypeCondition& other) const;

    DataModelIds::tagValueEnum GetTrayType() const noexcept { return m_eTrayType; }
    // As GetMediaSizeOptionFeature (list item 193).
    SharedPtr<FeatureIdWithContext> GetTrayFeature() const;
    const FeatureIdWithContext& GetTrayFeature(FeatureIdWithContext& scratch) const;

private:
    TrayTypeCondition(const TrayTypeCondition& pattern, const SharedPtr<FeatureInfo>& state);

    DataModelIds::tagValueEnum m_eTrayType;
    TrayMediaTypeHandler* m_pHandler;
};

// ---- the condition handlers ----------------------------------------------
//
// Each handler is a data source and observer of the data model: it keeps
// the integrator interfaces and the feature services the population hands
// it, computes a registered condition's value set from the values the
// capabilities support for the condition's feature, and recomputes every
// set of a feature when the supported values of that feature change. The
// unspecified rule above is applied at registration and at every
// recomputation, so the sets keep 5001 (and 6732) for good.
//
// The page sizes come from the application feature services (may be
// null). Handlers made from a dictionary and capabilities instead (the
// constraint readers' own use) read both from those; without capabilities
// every size of the dictionary counts as supported.

class MediaConditionHandlerBase : public IObserver, public DataSource {
public:
    ~MediaConditionHandlerBase() override;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override;
    void UpdateCurrentSettings(FeatureServices& services) override;

protected:
    MediaConditionHandlerBase(ApplicationFeatureServicesBase* services, PageSizeDictionary* dictionary,
                              const ICapabilitiesIntegrator* capabilities);

    // The supported values of the feature (every dictionary size without
    // capabilities). The capabilities manager's answer for a context is
    // held until its capabilities change count moves on (a read that moved
    // it is read again next time); other integrators are asked every time.
    std::shared_ptr<const std::vector<ValueId>> SupportedValues(const FeatureIdWithContext& feature);
    // The page size of a value; false when no page size is known for it.
    bool LookUpPageSize(const ValueId& value, Dimension& width, Dimension& length,
                        DataModelIds::PageSizeTypeEnum& type) const;
    const ICapabilitiesIntegrator* Capabilities() const noexcept
    {
        return m_pCapabilities ? m_pCapabilities : m_pFixedCapabilities;
    }

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    ApplicationFeatureServicesBase* m_pApplication;
    PageSizeDictionary* m_pDictionary;
    const ICapabilitiesIntegrator* m_pFixedCapabilities;

private:
    // One context's supported values and the change count they were read at.
    struct HeldOptions {
        FeatureIdWithContext feature;
        const ICapabilitiesIntegrator* source = nullptr;
        uint64_t count = 0;
        std::shared_ptr<const std::vector<ValueId>> values;
    };
    std::vector<HeldOptions> m_aHeldOptions;
};

// Registry of media-size range conditions.
class MediaSizeRangeConditionHandler : public MediaConditionHandlerBase {
public:
    explicit MediaSizeRangeConditionHandler(ApplicationFeatureServicesBase* services);
    MediaSizeRangeConditionHandler(PageSizeDictionary* dictionary, const ICapabilitiesIntegrator* capabilities);
    ~MediaSizeRangeConditionHandler() override;

    // SETTINGS_CAPABILITIES, */media-col/kdrv-media-size-option, value changed,
    // at OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC; never withdrawn.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaSizeRangeConditionHandler"); }

    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition);
    void UpdateRegisteredMediaSizeRangeConditions(const FeatureIdWithContext& optionFeature);
    // Adds every supported size (not 6732, not 5001) whose width lies in the
    // process range and length in the cross-process range, or that fits
    // turned; bounds count within 0.499999 mm.
    virtual void GetSupportedMediaSizesInRange(const FeatureIdWithContext& optionFeature, ValSet& values,
                                               const Dimension& minProcess, const Dimension& maxProcess,
                                               const Dimension& minCrossProcess, const Dimension& maxCrossProcess);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }

private:
    void Fill(const MediaSizeRangeCondition& condition, ValSet& values);
    struct Less {
        bool operator()(const MediaSizeRangeCondition* a, const MediaSizeRangeCondition* b) const { return *a < *b; }
    };
    // The registered copies, and their sets by condition order.
    std::vector<std::unique_ptr<MediaSizeRangeCondition>> m_aConditions;
    std::map<const MediaSizeRangeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
};

class MediaSizeTypeConditionHandler : public MediaConditionHandlerBase {
public:
    explicit MediaSizeTypeConditionHandler(ApplicationFeatureServicesBase* services);
    MediaSizeTypeConditionHandler(PageSizeDictionary* dictionary, const ICapabilitiesIntegrator* capabilities);
    ~MediaSizeTypeConditionHandler() override;

    // As the range handler's.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaSizeTypeConditionHandler"); }

    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition);
    void UpdateRegisteredMediaSizeTypeConditions(const FeatureIdWithContext& optionFeature);
    // Adds every supported size (not 6732, not 5001) of one of the types
    // (group types expand: 25009 custom, 25010 built-in named, 25011
    // built-in or system named, 25012 standard sizes).
    virtual void GetSupportedMediaSizesOfTypes(const FeatureIdWithContext& optionFeature, ValSet& values,
                                               const std::vector<DataModelIds::PageSizeTypeEnum>& types);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }

private:
    void Fill(const MediaSizeTypeCondition& condition, ValSet& values);
    struct Less {
        bool operator()(const MediaSizeTypeCondition* a, const MediaSizeTypeCondition* b) const { return *a < *b; }
    };
    std::vector<std::unique_ptr<MediaSizeTypeCondition>> m_aConditions;
    std::map<const MediaSizeTypeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
};

// Registry of tray-type conditions (type 0: trays whose name is a media
// type, 1: the others). It also follows the first change of the job's input
// tray once: a tray that names a media type sets the output media type.
class TrayMediaTypeHandler : public MediaConditionHandlerBase {
public:
    explicit TrayMediaTypeHandler(ApplicationFeatureServicesBase* services = nullptr);
    ~TrayMediaTypeHandler() override;

    // SETTINGS_CAPABILITIES, kdrv-effective-col/media-col/media-type, value
    // changed, OBSERVER_PRIORITY_DELAYED; kept for the model's life.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    // SETTINGS_CURRENT, media-col/input-tray, value changed,
    // OBSERVER_PRIORITY_DELAYED; withdrawn after the first tray change.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"TrayMediaTypeHandler"); }

    void RegisterTrayTypeCondition(TrayTypeCondition& condition);
    void UpdateRegisteredTrayTypeConditions(const FeatureIdWithContext& trayFeature);
    void UpdateTraysCapabilitiesWithMediaTypes();
    void UpdateEffectiveMediaTypeToReflectTrayChange();
    virtual void GetTraysOfTypes(const FeatureIdWithContext& trayFeature, ValSet& values,
                                 DataModelIds::tagValueEnum trayType);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }
    bool IsFollowingInputTray() const noexcept { return m_bFollowInputTray; }

private:
    void Fill(const TrayTypeCondition& condition, ValSet& values);
    struct Less {
        bool operator()(const TrayTypeCondition* a, const TrayTypeCondition* b) const { return *a < *b; }
    };
    std::vector<std::unique_ptr<TrayTypeCondition>> m_aConditions;
    std::map<const TrayTypeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
    bool m_bFollowInputTray = true;
};
