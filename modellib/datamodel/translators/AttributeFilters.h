#pragma once
// The kinds of attribute filter, one per family of formats, and the
// creation function that maps a format number onto its kind.
//
// Every kind but the all-features one applies the standard test:
//   * kinds of the features-only scope answer a setting that is no feature
//     setting (a capability) with "the filter is inclusive";
//   * otherwise selected = the kind's predicate (and, for a feature setting,
//     the context rule);
//   * inclusive (301): the answer is selected; exclusive (302): a setting
//     that is not selected is taken, a selected one only when its parent
//     setting is taken (never at the root).
// Filters never change the settings they judge and throw nothing.

#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/vocabulary/FeatureProperties.h"
#include "toolbox/core/PooledAllocation.h"

class FeaturePolicies;

// What each vocabulary feature number (FEATURE_JOB_LEVEL + 1 up to
// kLastGeneratedPublicFeatureEnum) is, one byte each, read once from the
// dictionary: no feature, a CPSS context feature (parent type 134), or a
// feature outside the contexts.
enum VocabularyFeatureKindEnum : uint8_t {
    E_VOCABULARY_NO_FEATURE = 0,
    E_VOCABULARY_CPSS_CONTEXT_FEATURE = 1,
    E_VOCABULARY_FEATURE_OUTSIDE_CONTEXTS = 2,
};
const uint8_t* VocabularyFeatureKinds();

// The standard test over a predicate of the kind.
class StandardAttributeFilter : public AttributeFilter {
public:
    // A translator makes its filter (and clones of it) for one pass: the
    // filters of this file come from the thread's pools.
    KOVRA_POOLED_ALLOCATION
    bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override;

protected:
    using AttributeFilter::AttributeFilter;
    StandardAttributeFilter(const StandardAttributeFilter&) = default;

    // The kind's export (import = false) or import predicate.
    virtual bool Selects(const SettingIdWithContext& setting, bool import) const = 0;
    // Kinds of the all-settings scope apply the predicate to capabilities too.
    virtual bool CoversAllSettings() const { return false; }
    // What a setting that is no feature setting answers in the features-only scope.
    virtual bool NonFeatureAnswer() const { return IsInclusive(); }

    bool StandardTest(const SettingIdWithContext& setting, bool import) const;
    const FeaturePolicies* Policies() const noexcept { return GetFeaturePolicies(); }
};

// A standard kind with a list of its own features (IsListedFeature).
class ListedFeaturesAttributeFilter : public StandardAttributeFilter {
public:
    bool IsListedFeature(const SettingIdWithContext& setting) const override;

protected:
    ListedFeaturesAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum features, int32_t unspecifiedValuesClass,
                                  std::set<int32_t> listed);
    ListedFeaturesAttributeFilter(const ListedFeaturesAttributeFilter&) = default;

private:
    std::set<int32_t> m_oListed;
};

// 201, 222 and unknown formats: every setting (the context rule only).
class AllFeaturesAttributeFilter : public AttributeFilter {
public:
    KOVRA_POOLED_ALLOCATION
    AllFeaturesAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               int32_t unspecifiedValuesClass);
    bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

// 202-205.
class SavedSettingsAttributeFilter final : public ListedFeaturesAttributeFilter {
public:
    SavedSettingsAttributeFilter(const FeaturePolicies* policies, DataModelIds::DataModelModeEnum mode,
                                 DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                 DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
};

// 206-209.
class DefaultSettingsAttributeFilter : public ListedFeaturesAttributeFilter {
public:
    DefaultSettingsAttributeFilter(const FeaturePolicies* policies, DataModelIds::DataModelModeEnum mode,
                                   DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                   DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
};

// 210-213.
class DriverDefaultsAttributeFilter : public StandardAttributeFilter {
public:
    DriverDefaultsAttributeFilter(const FeaturePolicies* policies, DataModelIds::DataModelModeEnum mode,
                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
};

// 214: tests option values that name a feature one by one.
class DeviceCapabilitiesAttributeFilter : public StandardAttributeFilter {
public:
    DeviceCapabilitiesAttributeFilter(const FeaturePolicies* policies,
                                      DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                      DataModelIds::IncludeOrExcludeFeaturesEnum features);
    bool FiltersFeatureValues() const override { return true; }
    bool IsFeatureValueIncludedOnExport(const SettingIdWithContext& context, const SettingIdWithContext& setting,
                                        const FeatureId& feature) const override;
    bool IsFeatureValueIncludedOnImport(const SettingIdWithContext& context, const SettingIdWithContext& setting,
                                        const FeatureId& feature) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
    bool CoversAllSettings() const override { return true; }
};

// 215.
class DeviceDefaultsAttributeFilter : public StandardAttributeFilter {
public:
    DeviceDefaultsAttributeFilter(const FeaturePolicies* policies,
                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
};

// 216.
class DevModeAttributeFilter : public ListedFeaturesAttributeFilter {
public:
    DevModeAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                           DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
};

// 217 (job-ticket files) and 218 (printed job tickets); any other format
// value becomes 218.
class KpifAttributeFilter : public StandardAttributeFilter {
public:
    KpifAttributeFilter(const FeaturePolicies* policies, int32_t format,
                        DataModelIds::IncludeOrExcludeContextsEnum contexts,
                        DataModelIds::IncludeOrExcludeFeaturesEnum features);
    int32_t GetFormat() const noexcept { return m_iFormat; }
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    int32_t m_iFormat;
};

// 219.
class CbrAttributeFilter : public StandardAttributeFilter {
public:
    CbrAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                       DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
    bool CoversAllSettings() const override { return true; }
};

// 220: the job root and job-object-attributes, the root features of the
// root sets, and CPSS members of job-object-attributes whose feature below
// it is in the job set.
class GetJobsAttributeFilter : public StandardAttributeFilter {
public:
    GetJobsAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                           DataModelIds::IncludeOrExcludeFeaturesEnum features);
    void AddExportJobAttributes(const std::vector<FeatureId>& features);
    void AddImportJobAttributes(const std::vector<FeatureId>& features);
    void AddImportRootAttributes(const std::vector<FeatureId>& features);
    void AddExportRootAttributes(const std::vector<FeatureId>& features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    std::set<int32_t> m_oExportJob;
    std::set<int32_t> m_oImportJob;
    std::set<int32_t> m_oExportRoot;
    std::set<int32_t> m_oImportRoot;
};

// 223.
class DeviceSettingsAttributeFilter : public StandardAttributeFilter {
public:
    DeviceSettingsAttributeFilter(const FeaturePolicies* policies,
                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
};

// 224 (user stock list) and 225 (printer stock list).
class StockListAttributeFilter : public StandardAttributeFilter {
public:
    StockListAttributeFilter(const FeaturePolicies* policies, DataModelIds::StockListParticipateEnum list,
                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                             DataModelIds::IncludeOrExcludeFeaturesEnum features);
    bool IsManagedContextParent(const SettingIdWithContext&) const override { return false; }
    bool IsManagedAndContextParent(const SettingIdWithContext&) const override { return false; }
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    DataModelIds::StockListParticipateEnum m_eList;
};

// 226: the features whose capabilities are validated at all; never a
// capability setting.
class SettingsValidationAttributeFilter : public StandardAttributeFilter {
public:
    SettingsValidationAttributeFilter(const FeaturePolicies* policies,
                                      DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                      DataModelIds::IncludeOrExcludeFeaturesEnum features);
    bool IsManagedContextParent(const SettingIdWithContext&) const override { return false; }
    bool IsManagedAndContextParent(const SettingIdWithContext&) const override { return false; }
    std::unique_ptr<AttributeFilter> Clone() const override;

    // The standard test with the support (values) validation predicate.
    bool IsSupportValidated(const FeatureIdWithContext& feature) const;
    bool AreValuesValidated(const FeatureIdWithContext& feature) const;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
    bool NonFeatureAnswer() const override { return false; }

private:
    template <class Predicate>
    bool Validated(const FeatureIdWithContext& feature, Predicate predicate) const;
};

// 227: the nine settings of the background form in use.
class UsedBackgroundFormAttributeFilter : public StandardAttributeFilter {
public:
    UsedBackgroundFormAttributeFilter(const FeaturePolicies* policies,
                                      DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                      DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    std::vector<FeatureIdWithContext> m_vSettings;
};

// 228: the fixed features of a fax job that the job ticket prints.
class FaxPrintAttributeFilter : public StandardAttributeFilter {
public:
    FaxPrintAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                            DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;

private:
    std::set<int32_t> m_oFeatures;
};

// 229: the driver-version attributes of a kind of driver data and their members.
class DriverVersionAttributeFilter : public StandardAttributeFilter {
public:
    DriverVersionAttributeFilter(const FeaturePolicies* policies, DataModelIds::KindOfDriverDataEnum kind,
                                 DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                 DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool Selects(const SettingIdWithContext& setting, bool import) const override;
    bool CoversAllSettings() const override { return true; }

private:
    DataModelIds::KindOfDriverDataEnum m_eKind;
};

// The filter of a format (FeaturesParticipatingInFormatEnum) for a data
// model of the given mode; empty only when the allocation fails.
std::unique_ptr<AttributeFilter> CreateAttributeFilterForFormat(const FeaturePolicies* policies,
                                                                DataModelIds::DataModelModeEnum mode, int32_t format,
                                                                DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                                DataModelIds::IncludeOrExcludeFeaturesEnum features);
