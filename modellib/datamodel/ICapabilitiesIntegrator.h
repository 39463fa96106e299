#pragma once
// ICapabilitiesIntegrator: the capabilities of a data model as the
// settings store, the feature handles and the capability views read them.
// The capabilities manager implements it; the operations stand in the order
// of the manager's interface, and the writers and the dynamic features that
// the data sources use take their places beside them.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class ICapabilitiesIntegrator {
public:
    virtual ~ICapabilitiesIntegrator() = default;

    // The supported member features of a collection context, inherited
    // where needed (the list view passes true to include the status
    // features).
    virtual SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting,
                                                            bool includeStatusFeatures) const = 0;
    // Each reader fills its outputs from the feature's capability, inherited
    // from a more general context where needed, and leaves them unchanged
    // when there is none; the answer (or *found, when given) tells whether
    // there was one.
    virtual bool GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const = 0;
    virtual bool GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower, Dimension& upper) const = 0;
    virtual void GetResolutions(const FeatureIdWithContext& feature, std::vector<Resolution>& resolutions,
                                bool* found) const = 0;
    virtual void GetListOfRanges(const FeatureIdWithContext& feature, std::vector<RangeOfInteger>& ranges,
                                 bool* found) const = 0;
    // The supported values in order.
    virtual bool GetOptions(const FeatureIdWithContext& feature, std::vector<ValueId>& values) const = 0;
    virtual CKString GetSupportedCharacters(const FeatureIdWithContext& feature, bool* found) const = 0;
    // False for status features and for features without a parent setting.
    virtual bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& feature, bool flag) const = 0;
    // ValueId::GetValueIdForStringValue for the feature (a dynamic value
    // when the text names none).
    virtual ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const = 0;
    // Whether the feature is supported in its context; with useCache the
    // answer may come from, and goes into, the manager's cache.
    virtual bool IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const = 0;

protected:
    ICapabilitiesIntegrator() = default;
    ICapabilitiesIntegrator(const ICapabilitiesIntegrator&) = default;
    ICapabilitiesIntegrator& operator=(const ICapabilitiesIntegrator&) = default;
};
