#pragma once
// AttributeFilter: decides which settings take part when settings move
// between a Settings instance and another form (another settings tree,
// attribute bytes, documents). The data-model manager makes filters by
// format number (IAttributeFilterCreator); the settings store asks for
// format 201 (all features) and format 221 (a custom selection).
//
// This header holds the base class with its five fields and its virtual
// slots, and the custom filter that the settings store selects members
// with. The other kinds are in translators/AttributeFilters.h.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/SharedPtr.h"

class FeaturePolicies;

namespace DataModelIds {
enum IncludeOrExcludeContextsEnum : int32_t {
    IOECONTEXT_INCLUSIVE = 401,
    IOECONTEXT_EXCLUSIVE = 402,
};
enum IncludeOrExcludeFeaturesEnum : int32_t {
    IOEFE_INCLUSIVE = 301,
    IOEFE_EXCLUSIVE = 302,
};
// Which features take part in a format (the data-model manager makes the
// filter of each; the settings store asks for 201 and 221).
enum FeaturesParticipatingInFormatEnum : int32_t {
    FPE_ALL_FEATURES = 201,
    FPE_ALL_SAVED_SETTINGS_FEATURES = 202,
    FPE_SAVED_SETTINGS_DOCUMENT_FEATURES = 203,
    FPE_SAVED_SETTINGS_DEVICE_FEATURES = 204,
    FPE_SAVED_SETTINGS_FEATURES = 205,
    FPE_ALL_DEFAULT_SETTINGS_FEATURES = 206,
    FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES = 207,
    FPE_DEFAULT_SETTINGS_DEVICE_FEATURES = 208,
    FPE_DEFAULT_SETTINGS_FEATURES = 209,
    FPE_ALL_DRIVER_DEFAULTS_FEATURES = 210,
    FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES = 211,
    FPE_DRIVER_DEFAULTS_DEVICE_FEATURES = 212,
    FPE_DRIVER_DEFAULTS_FEATURES = 213,
    FPE_DEVCAP_FEATURES = 214,
    FPE_DEVDEFAULTS_FEATURES = 215,
    FPE_DEVMODE_FEATURES = 216,
    FPE_KPIF_FILE_FEATURES = 217,
    FPE_KPIF_PRINT_FEATURES = 218,
    FPE_CBR_FEATURES = 219,
    FPE_GET_JOBS_FEATURES = 220,
    FPE_CUSTOM_FEATURES = 221,
    FPE_USER_PREFERENCE_FEATURES = 222,
    FPE_DEVICE_FEATURES = 223,
    FPE_USER_STOCK_LIST_FEATURES = 224,
    FPE_PRINTER_STOCK_LIST_FEATURES = 225,
    FPE_SETTINGS_VALIDATION_FEATURES = 226,
    FPE_USED_BACKGROUND_FORM_FEATURES = 227,
    FPE_FAX_PRINT_FEATURES = 228,
    FPE_DRIVER_VERSION_FEATURES = 229,
};
} // namespace DataModelIds

class AttributeFilter {
public:
    // How translators treat settings whose value is not specified: 1 never
    // take part, 2 an unspecified list may take part through its contents,
    // 3 unspecified values take part.
    enum UnspecifiedValuesClassEnum : int32_t {
        E_EXCLUDE_UNSPECIFIED = 1,
        E_MAY_INCLUDE_UNSPECIFIED_LISTS = 2,
        E_INCLUDE_UNSPECIFIED = 3,
    };

    virtual ~AttributeFilter() = default;

    // Slots 1 to 11.
    virtual bool IncludesUnspecifiedValues() const { return false; }
    virtual bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const = 0;
    virtual bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const = 0;
    virtual bool FiltersFeatureValues() const { return false; }
    virtual bool IsFeatureValueIncludedOnExport(const SettingIdWithContext&, const SettingIdWithContext&,
                                                const FeatureId&) const
    {
        return true;
    }
    virtual bool IsFeatureValueIncludedOnImport(const SettingIdWithContext&, const SettingIdWithContext&,
                                                const FeatureId&) const
    {
        return true;
    }
    // A feature setting of parent type 133 (managed context parent) that
    // passes the context rule; the second also asks for a context parent.
    virtual bool IsManagedContextParent(const SettingIdWithContext& setting) const;
    virtual bool IsManagedAndContextParent(const SettingIdWithContext& setting) const;
    virtual bool IsListedFeature(const SettingIdWithContext&) const { return false; }
    virtual std::unique_ptr<AttributeFilter> Clone() const = 0;
    virtual void Dump() const {}

    const FeaturePolicies* GetFeaturePolicies() const noexcept { return m_pFeaturePolicies; }
    DataModelIds::IncludeOrExcludeContextsEnum GetContextsRule() const noexcept { return m_eContexts; }
    DataModelIds::IncludeOrExcludeFeaturesEnum GetFeaturesRule() const noexcept { return m_eFeatures; }
    // The class code (1, 2 or 3); callers may overwrite it.
    int32_t GetUnspecifiedValuesClass() const noexcept { return m_iUnspecifiedValuesClass; }
    void SetUnspecifiedValuesClass(int32_t valuesClass) noexcept { m_iUnspecifiedValuesClass = valuesClass; }
    // When set, translators take every setting without asking the filter.
    bool IsTakeAll() const noexcept { return m_bTakeAll; }
    bool ExcludesUnspecifiedValues() const noexcept { return m_iUnspecifiedValuesClass == E_EXCLUDE_UNSPECIFIED; }
    bool MayIncludeUnspecifiedLists() const noexcept { return m_iUnspecifiedValuesClass != E_EXCLUDE_UNSPECIFIED; }
    bool IncludesAllUnspecifiedValues() const noexcept { return m_iUnspecifiedValuesClass == E_INCLUDE_UNSPECIFIED; }
    bool IsInclusive() const noexcept { return m_eFeatures == DataModelIds::IOEFE_INCLUSIVE; }
    // A setting passes unless the contexts rule is 402 and the setting is a
    // CPSS context feature.
    bool PassesContextRule(const SettingIdWithContext& setting) const;
    // The same rule for an attribute as a document or record names it: the
    // setting path maps a context feature to its collection, so the path
    // alone would let the context feature through.
    bool PassesContextRuleForName(const AttributeId& named) const;

protected:
    AttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                    DataModelIds::IncludeOrExcludeFeaturesEnum features, int32_t unspecifiedValuesClass,
                    bool takeAll) noexcept
        : m_pFeaturePolicies(policies), m_eContexts(contexts), m_eFeatures(features),
          m_iUnspecifiedValuesClass(unspecifiedValuesClass), m_bTakeAll(takeAll)
    {
    }
    AttributeFilter(const AttributeFilter&) = default;
    AttributeFilter& operator=(const AttributeFilter&) = default;
    void SetTakeAll(bool takeAll) noexcept { m_bTakeAll = takeAll; }

private:
    const FeaturePolicies* m_pFeaturePolicies;
    DataModelIds::IncludeOrExcludeContextsEnum m_eContexts;
    DataModelIds::IncludeOrExcludeFeaturesEnum m_eFeatures;
    int32_t m_iUnspecifiedValuesClass;
    bool m_bTakeAll;
};

// The filter of format 221: takes the settings of an export and an import
// selection of ids (features or capabilities), each with a mode:
//   1 the setting's own id is in the set;
//   2 the outermost id of the setting is in the set;
//   3 every id on the way to the setting is in the set (exclusive filters
//     then leave a setting out only together with its parent);
//   4 the first `depth` ids on the way are in the set.
// With the CPSS-only flag only CPSS-defined settings are selected; with the
// root-passes flag the job root itself always is. List-item ids do not count
// as ids of the way.
class CustomAttributeFilter : public AttributeFilter {
public:
    using IdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    using IdVector = std::vector<IdPtr>;

    CustomAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                          DataModelIds::IncludeOrExcludeFeaturesEnum features);

    bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override;
    bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

    // Adds the ids to that direction's set and sets its mode, CPSS-only
    // flag, depth and root-passes flag.
    virtual void SetExportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth,
                                    bool rootPasses);
    virtual void SetImportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth,
                                    bool rootPasses);

    struct Selection {
        int32_t mode = 1;
        bool cpssOnly = false;
        int32_t depth = 1;
        bool rootPasses = true;
        std::set<IdPtr> ids;
    };
    const Selection& GetExportSelection() const noexcept { return m_oExport; }
    const Selection& GetImportSelection() const noexcept { return m_oImport; }

protected:
    CustomAttributeFilter(const FeaturePolicies* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                          DataModelIds::IncludeOrExcludeFeaturesEnum features, int32_t unspecifiedValuesClass,
                          bool takeAll);
    CustomAttributeFilter(const CustomAttributeFilter&) = default;

private:
    bool IsSelected(const Selection& selection, const SettingIdWithContext& setting) const;
    bool IsIncluded(const Selection& selection, const SettingIdWithContext& setting, bool import) const;

    Selection m_oExport;
    Selection m_oImport;
};
