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
// share one set. A new entry's set holds the values that meet the
// criteria; 5001 ("unspecified") and, for media sizes, 6732 (mixed sizes)
// are added when the comparison is EQUAL_TO with interpreted treatment of
// unspecified 0 or NOT_EQUAL_TO with treatment 1.

#include <map>
#include <memory>
#include <vector>

#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "toolbox/core/Dimension.h"

class ICapabilitiesIntegrator;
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
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const MediaSizeRangeCondition& other) const;
    bool operator<(const MediaSizeRangeCondition& other) const;

    const Dimension& GetMinProcessDimension() const noexcept { return m_oMinProcess; }
    const Dimension& GetMaxProcessDimension() const noexcept { return m_oMaxProcess; }
    const Dimension& GetMinCrossProcessDimension() const noexcept { return m_oMinCrossProcess; }
    const Dimension& GetMaxCrossProcessDimension() const noexcept { return m_oMaxCrossProcess; }
    // The specialised feature's key, or media-col (210) with list item 168.
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

private:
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
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const MediaSizeTypeCondition& other) const;
    bool operator<(const MediaSizeTypeCondition& other) const;

    const std::vector<DataModelIds::PageSizeTypeEnum>& GetPageSizeTypes() const noexcept { return m_aTypes; }
    SharedPtr<FeatureIdWithContext> GetMediaSizeOptionFeature() const;

private:
    std::vector<DataModelIds::PageSizeTypeEnum> m_aTypes;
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
    bool IsEqual(const IConditionMkII& other) const override;

    bool operator==(const TrayTypeCondition& other) const;
    bool operator<(const TrayTypeCondition& other) const;

    DataModelIds::tagValueEnum GetTrayType() const noexcept { return m_eTrayType; }
    // The specialised feature's key, or media-col (210) with list item 193.
    SharedPtr<FeatureIdWithContext> GetTrayFeature() const;

private:
    DataModelIds::tagValueEnum m_eTrayType;
    TrayMediaTypeHandler* m_pHandler;
};

// ---- the condition handlers ----------------------------------------------

// Registry of media-size range conditions. Sizes come from the page-size
// dictionary; only the values the capabilities support for the option
// feature count (every dictionary size when no capabilities are given).
class MediaSizeRangeConditionHandler {
public:
    MediaSizeRangeConditionHandler(PageSizeDictionary* dictionary, const ICapabilitiesIntegrator* capabilities);
    virtual ~MediaSizeRangeConditionHandler();
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& condition);
    // Adds every supported size whose length (process direction) and width
    // (cross-process) lie in the ranges, bounds included.
    virtual void GetSupportedMediaSizesInRange(const FeatureIdWithContext& optionFeature, ValSet& values,
                                               const Dimension& minProcess, const Dimension& maxProcess,
                                               const Dimension& minCrossProcess, const Dimension& maxCrossProcess);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }

private:
    struct Less {
        bool operator()(const MediaSizeRangeCondition* a, const MediaSizeRangeCondition* b) const { return *a < *b; }
    };
    // The registered copies, and their sets by condition order.
    std::vector<std::unique_ptr<MediaSizeRangeCondition>> m_aConditions;
    std::map<const MediaSizeRangeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
    PageSizeDictionary* m_pDictionary;
    const ICapabilitiesIntegrator* m_pCapabilities;
};

class MediaSizeTypeConditionHandler {
public:
    MediaSizeTypeConditionHandler(PageSizeDictionary* dictionary, const ICapabilitiesIntegrator* capabilities);
    virtual ~MediaSizeTypeConditionHandler();
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& condition);
    // Adds every supported size of one of the types (group types expand:
    // 25009 custom, 25010 built-in named, 25011 built-in or system named,
    // 25012 standard sizes).
    virtual void GetSupportedMediaSizesOfTypes(const FeatureIdWithContext& optionFeature, ValSet& values,
                                               const std::vector<DataModelIds::PageSizeTypeEnum>& types);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }

private:
    struct Less {
        bool operator()(const MediaSizeTypeCondition* a, const MediaSizeTypeCondition* b) const { return *a < *b; }
    };
    // The registered copies, and their sets by condition order.
    std::vector<std::unique_ptr<MediaSizeTypeCondition>> m_aConditions;
    std::map<const MediaSizeTypeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
    PageSizeDictionary* m_pDictionary;
    const ICapabilitiesIntegrator* m_pCapabilities;
};

// Registry of tray-type conditions. Until a tray handler knows the trays of
// a type, GetTraysOfTypes adds nothing.
class TrayMediaTypeHandler {
public:
    TrayMediaTypeHandler();
    virtual ~TrayMediaTypeHandler();
    void RegisterTrayTypeCondition(TrayTypeCondition& condition);
    virtual void GetTraysOfTypes(const FeatureIdWithContext& trayFeature, ValSet& values,
                                 DataModelIds::tagValueEnum trayType);
    size_t GetNumberOfEntries() const noexcept { return m_oEntries.size(); }

private:
    struct Less {
        bool operator()(const TrayTypeCondition* a, const TrayTypeCondition* b) const { return *a < *b; }
    };
    // The registered copies, and their sets by condition order.
    std::vector<std::unique_ptr<TrayTypeCondition>> m_aConditions;
    std::map<const TrayTypeCondition*, SharedPtr<ValSet>, Less> m_oEntries;
};
