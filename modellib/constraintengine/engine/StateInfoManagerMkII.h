#pragma once
// StateInfoManagerMkII: the state-info manager over the constraint engine.
// It finds the per-feature state of the asked feature in the host's
// registry (never creating one) and lets the state build the answer; a
// feature that no constraint involves is not disabled and has no messages.

#include <map>
#include <utility>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"

class IConstraintEngineMkIIHost;

class StateInfoManagerMkII : public IStateInfoManager {
public:
    explicit StateInfoManagerMkII(IConstraintEngineMkIIHost& host) : m_host(host) {}

    SharedPtr<InterpretedState> GetFeatureInterpretedState(const FeatureIdWithContext& feature) const override;
    SharedPtr<InterpretedState> GetFeatureControlInterpretedState(const FeatureIdWithContext& feature) const override;
    void GetValueInterpretedStates(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                   std::vector<InterpretedState>& states, bool forOptionList,
                                   CKString& infoButtonMessage, CKString& cbrButtonMessage) const override;
    void AddOptionConstrAlias(const FeatureIdWithContext& feature, const ValueId& value,
                              const FeatureIdWithContext& aliasFeature, const ValueId& aliasValue) override;

    // The recorded aliases of an alias value (diagnostics and tests).
    size_t GetNumberOfAliases(const ValueId& aliasValue) const;

private:
    using Option = std::pair<FeatureIdWithContext, ValueId>;
    struct OptionLess {
        bool operator()(const Option& a, const Option& b) const
        {
            if (a.first.LessThan(b.first))
                return true;
            if (b.first.LessThan(a.first))
                return false;
            return a.second < b.second;
        }
    };
    // The feature without a leaf item 0.
    static FeatureIdWithContext Normalise(const FeatureIdWithContext& feature);

    IConstraintEngineMkIIHost& m_host;
    std::map<ValueId, std::map<Option, Option, OptionLess>> m_aliases;
};
