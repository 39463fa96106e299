#pragma once
// FeaturePolicies: the per-feature policy questions of a data model (the
// capabilities manager answers them). Only the questions that the settings
// machinery asks are declared here; the attribute filters' predicates join
// them with the capabilities manager.

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"

class FeaturePolicies {
public:
    virtual ~FeaturePolicies() = default;

    // Slots 1 to 5.
    virtual bool IsRequiredFeature(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual bool IsReadOnlyFeature(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual bool IsExportKpifCapable(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsImportKpifCapable(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsPrintedKpifCapable(const FeatureIdWithContext& feature) const = 0;

    virtual bool IsStateOnlyFeature(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsStatusFeature(const FeatureId& feature) const = 0;
    virtual bool IsStatusFeature(const FeatureIdWithContext& feature) const = 0;
    // The feature's parent type is 133.
    virtual bool IsManagedParent(const FeatureIdWithContext& feature) const = 0;
    // The parent type is 132 or 133.
    virtual bool IsContextParent(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsTransactable(const SettingIdWithContext& setting) const = 0;
    virtual bool IsUnknownFeature(const FeatureIdWithContext& feature) const = 0;

protected:
    FeaturePolicies() = default;
    FeaturePolicies(const FeaturePolicies&) = default;
    FeaturePolicies& operator=(const FeaturePolicies&) = default;

    // The feature's status flag is E_IS_STATUS (31).
    static bool IsStatus(const FeatureId& feature)
    {
        return feature.GetStatusFlagEnum() == DataModelIds::E_IS_STATUS;
    }
};
