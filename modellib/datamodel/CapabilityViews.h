#pragma once
// Capability views: snapshots of what the device and the constraint engine
// allow for one feature (supported values, ranges, resolutions, characters;
// required, read-only and state-only flags; the interpreted states of the
// feature and of its options). A view copies everything at construction and
// does not follow later changes; the caller owns it.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/RangeOfDimension.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class CapabilitiesNode {
public:
    enum CapabilityEnum : int32_t {
        E_CAPABILITY_LIST_OF_FEATURES = 1,
        E_CAPABILITY_OPTION = 2,
        E_CAPABILITY_RANGE = 3,
        E_CAPABILITY_RANGE_OF_DIMENSION = 4,
        E_CAPABILITY_BOOLEAN = 5,
        E_CAPABILITY_RESOLUTION = 6,
        E_CAPABILITY_STRING = 7,
    };

    virtual ~CapabilitiesNode() = default;
    virtual CapabilityEnum GetCapabilityType() const = 0;
    virtual void Dump() const {}

    bool IsRequired() const noexcept { return m_bRequired; }
    bool IsReadOnly() const noexcept { return m_bReadOnly; }
    bool IsUnknownFeature() const noexcept { return m_bUnknownFeature; }
    bool IsStateOnlyFeature() const noexcept { return m_bStateOnlyFeature; }
    const InterpretedState& GetInterpretedState() const noexcept { return m_oInterpretedState; }
    const InterpretedState& GetUnspecifiedInterpretedState() const noexcept { return m_oUnspecifiedInterpretedState; }

protected:
    // stateInfo may be null.
    CapabilitiesNode(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                     const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilitiesNode(const CapabilitiesNode&) = delete;
    CapabilitiesNode& operator=(const CapabilitiesNode&) = delete;

    // The feature without its CPSS context settings.
    const FeatureIdWithContext& GetFeatureIdWithContextRef() const noexcept { return *m_pFeature; }

private:
    std::unique_ptr<FeatureIdWithContext> m_pFeature;
    bool m_bRequired;
    bool m_bReadOnly;
    bool m_bUnknownFeature;
    bool m_bStateOnlyFeature;
    InterpretedState m_oInterpretedState;
    InterpretedState m_oUnspecifiedInterpretedState;
};

// One supported option and how the constraint engine shows it.
class OptionWithState {
public:
    OptionWithState(const ValueId& value, const InterpretedState& state) : m_oValueId(value), m_oState(state) {}
    OptionWithState(const OptionWithState&) = default;
    OptionWithState& operator=(const OptionWithState&) = default;
    virtual ~OptionWithState() = default;
    virtual void Dump() const {}

    const ValueId& GetValueId() const noexcept { return m_oValueId; }
    const InterpretedState& GetInterpretedState() const noexcept { return m_oState; }
    CKString GetOptionDisplayString() const { return m_oValueId.GetDisplayString(); }

private:
    ValueId m_oValueId;
    InterpretedState m_oState;
};

class BooleanCapability : public CapabilitiesNode {
public:
    BooleanCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                      const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo)
        : CapabilitiesNode(feature, policies, capabilities, stateInfo)
    {
    }
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_BOOLEAN; }
};

class OptionCapability : public CapabilitiesNode {
public:
    OptionCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                     const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_OPTION; }

    int32_t GetNumberOfValues() const noexcept { return static_cast<int32_t>(m_vOptions.size()); }
    // ExceptionIndexOutOfBounds at or beyond the count.
    const OptionWithState& GetOptionWithState(unsigned index) const;
    // By value number, in list order; the entries' states play no part.
    bool ValueIsSupported(const ValueId& value) const;
    bool SupportsUserDefinedValues() const noexcept { return m_bSupportsUserDefinedValues; }
    const CKString& GetCombinedOptionInfoButtonMsg() const noexcept { return m_sCombinedInfoBtnMsg; }
    const CKString& GetCombinedOptionCbrButtonMsg() const noexcept { return m_sCombinedCbrBtnMsg; }

private:
    bool m_bSupportsUserDefinedValues;
    std::vector<OptionWithState> m_vOptions;
    CKString m_sCombinedInfoBtnMsg;
    CKString m_sCombinedCbrBtnMsg;
};

// Never empty: without any range capability it holds the whole 32-bit range
// (or the feature's single integer range).
class RangeCapability : public CapabilitiesNode {
public:
    RangeCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                    const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_RANGE; }

    unsigned GetNumberOfValues() const noexcept { return static_cast<unsigned>(m_vRanges.size()); }
    // ExceptionIndexOutOfBounds at or beyond the count.
    RangeOfInteger GetRangeValueByIndex(unsigned index) const;
    // The first range.
    void GetRangeValues(int32_t& lower, int32_t& upper) const;
    // The first range, in thousandths of a millimetre.
    void GetDimensionRangeValues(Dimension& lower, Dimension& upper) const;
    void GetDimensionRangeValuesByIndex(Dimension& lower, Dimension& upper, unsigned index) const;
    // The smallest lower and the largest upper bound over all ranges.
    RangeOfInteger GetLargestAndSmallestRangeValues() const;

private:
    std::vector<RangeOfInteger> m_vRanges;
};

class RangeOfDimensionCapability : public CapabilitiesNode {
public:
    RangeOfDimensionCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                               const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_RANGE_OF_DIMENSION; }

    void GetRangeValues(Dimension& lower, Dimension& upper) const
    {
        lower = m_oLower;
        upper = m_oUpper;
    }

private:
    Dimension m_oLower;
    Dimension m_oUpper;
};

class ResolutionCapability : public CapabilitiesNode {
public:
    ResolutionCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                         const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_RESOLUTION; }

    unsigned GetNumberOfValues() const noexcept { return static_cast<unsigned>(m_vResolutions.size()); }
    // ExceptionIndexOutOfBounds at or beyond the count.
    Resolution GetResolutionByIndex(unsigned index) const;
    void GetResolutions(std::vector<Resolution>& out) const { out = m_vResolutions; }

private:
    std::vector<Resolution> m_vResolutions;
};

class StringCapability : public CapabilitiesNode {
public:
    StringCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                     const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_STRING; }

    CKString GetSupportedCharacters() const { return m_sSupportedCharacters; }
    int32_t GetMinCharacters() const noexcept { return m_iMinCharacters; }
    int32_t GetMaxCharacters() const noexcept { return m_iMaxCharacters; }

private:
    CKString m_sSupportedCharacters;
    int32_t m_iMinCharacters = 0;
    int32_t m_iMaxCharacters = 1024;
};
