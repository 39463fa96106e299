#pragma once
// The attribute filters that the data-model manager makes for the formats
// its own operations and the settings store ask for, on the feature
// policies of the model:
//   201, 222 and every format without a filter of its own: every setting
//            (AllFeaturesAttributeFilter, unspecified values included);
//   213      the features the driver defaults affect in the given mode
//            (DriverDefaultsAttributeFilter);
//   221      a selection of member features (ModelCustomAttributeFilter);
//   226      the features whose capabilities are validated
//            (SettingsValidationAttributeFilter).
// A collection or list on the way to a setting is always taken, so that
// its members are asked one by one; the features rule (301 inclusive, 302
// exclusive) decides whether the chosen features are the ones taken or the
// ones left out.
//
// INTERIM: the filter kinds of the translator framework that the manager's
// operations reach today; the other formats join with that framework.

#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/DataModelIds.h"

class FeaturePolicies;

// The parts every filter here shares: the managed-parent answers and the
// rule that lists are walked into.
class ModelAttributeFilter : public AttributeFilter {
public:
    bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsManagedContextParent(const SettingIdWithContext& setting) const override;
    bool IsManagedAndContextParent(const SettingIdWithContext& setting) const override;

protected:
    using AttributeFilter::AttributeFilter;
    // Whether the leaf of a setting is one of the chosen features.
    virtual bool IsChosen(const SettingIdWithContext& setting) const = 0;
};

class AllFeaturesAttributeFilter : public ModelAttributeFilter {
public:
    AllFeaturesAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               int32_t unspecifiedValuesClass);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool IsChosen(const SettingIdWithContext&) const override { return true; }
};

class DriverDefaultsAttributeFilter : public ModelAttributeFilter {
public:
    DriverDefaultsAttributeFilter(const FeaturePolicies* policies, DataModelIds::DataModelModeEnum mode,
                                  DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                  DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool IsChosen(const SettingIdWithContext& setting) const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
};

class SettingsValidationAttributeFilter : public ModelAttributeFilter {
public:
    SettingsValidationAttributeFilter(const FeaturePolicies* policies,
                                      DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                      DataModelIds::IncludeOrExcludeFeaturesEnum features);
    std::unique_ptr<AttributeFilter> Clone() const override;

protected:
    bool IsChosen(const SettingIdWithContext& setting) const override;
};

// Format 221: the features of the selections that the settings store sets
// (members of one collection); the features rule says whether they are
// the members taken or the members left out. An empty selection chooses
// nothing.
class ModelCustomAttributeFilter : public CustomAttributeFilter {
public:
    ModelCustomAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               DataModelIds::IncludeOrExcludeFeaturesEnum features);
    bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsManagedContextParent(const SettingIdWithContext& setting) const override;
    bool IsManagedAndContextParent(const SettingIdWithContext& setting) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
    void SetExportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth, bool rootPasses) override;
    void SetImportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth, bool rootPasses) override;

private:
    bool IsIncluded(const IdVector& selection, const SettingIdWithContext& setting) const;

    IdVector m_vExport;
    IdVector m_vImport;
};

// The filter of a format, as the manager's CreateAttributeFilter makes it.
std::unique_ptr<AttributeFilter> CreateModelAttributeFilter(const FeaturePolicies* policies,
                                                            DataModelIds::DataModelModeEnum mode, int32_t format,
                                                            DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                            DataModelIds::IncludeOrExcludeFeaturesEnum features);
