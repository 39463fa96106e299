#pragma once
// IStateInfoManager: what the constraints currently make of a feature and
// of its options, for the user interface and the capability views. The
// constraint engine implements it; a data model without an engine has none.

#include <vector>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class IStateInfoManager {
public:
    virtual ~IStateInfoManager() = default;

    // The feature's own state.
    virtual SharedPtr<InterpretedState> GetFeatureInterpretedState(const FeatureIdWithContext& feature) const = 0;
    // The state of the feature's control (what its unspecified choice shows).
    virtual SharedPtr<InterpretedState> GetFeatureControlInterpretedState(
        const FeatureIdWithContext& feature) const = 0;
    // Appends one state per value, in the order of values, and fills the
    // combined messages of the option list.
    virtual void GetValueInterpretedStates(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                           std::vector<InterpretedState>& states, bool forOptionList,
                                           CKString& infoButtonMessage, CKString& cbrButtonMessage) const = 0;
    // The option (feature, value) is constrained as the alias option.
    virtual void AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                                      const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue) = 0;
};
