#pragma once
// The capability helpers: what differs between the kinds of capability in
// the capabilities manager's one inheritance search (which capability type
// is searched, how a value is read out of the capabilities settings into the
// caller's variables, how a found value is carried to another context). The
// manager builds one on its stack for each read, bound to the caller's
// output variables.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingsReferences.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class CapabilitiesManager;
class Settings;

class CapabilitiesHelper {
public:
    virtual ~CapabilitiesHelper() = default;
    virtual DataModelIds::CapabilityTypeEnum GetCapabilityType() const = 0;
    // 1 specified, 2 present but unspecified, 3 absent (Settings' codes);
    // the value goes into the helper's output variables for 1 and 2.
    virtual int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) = 0;
    // The context without its outermost parent setting; empty when none.
    virtual std::unique_ptr<SettingIdWithContext> GetMoreGeneralCapabilityContext(
        const SettingIdWithContext& capability) const;
    // Settings::CopyValue from the first context to the second.
    virtual void CopyCapability(Settings& capabilities, const SettingIdWithContext& from,
                                const SettingIdWithContext& to, const FeatureIdWithContext& feature);

protected:
    CapabilitiesHelper() = default;
    CapabilitiesHelper(const CapabilitiesHelper&) = default;
    CapabilitiesHelper& operator=(const CapabilitiesHelper&) = delete;
};

// Supported (24004), required (24007) or user-definable (24008) features.
class ListOfFeaturesCapabilitiesHelper : public CapabilitiesHelper {
public:
    ListOfFeaturesCapabilitiesHelper(const CapabilitiesManager& manager, DataModelIds::CapabilityTypeEnum type,
                                     ListOfFeaturesSettingsReference& out) noexcept
        : m_rManager(manager), m_eType(type), m_rOut(out)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return m_eType; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;
    // None for a capability of feature 2; the root-wide list of feature 2
    // when nothing but the capability is left.
    std::unique_ptr<SettingIdWithContext> GetMoreGeneralCapabilityContext(
        const SettingIdWithContext& capability) const override;
    // Supported features are copied as they are; required and user-definable
    // lists only as far as the feature's collection supports their members.
    void CopyCapability(Settings& capabilities, const SettingIdWithContext& from, const SettingIdWithContext& to,
                        const FeatureIdWithContext& feature) override;

private:
    const CapabilitiesManager& m_rManager;
    DataModelIds::CapabilityTypeEnum m_eType;
    ListOfFeaturesSettingsReference& m_rOut;
};

// Supported options (24005).
class ListOfValuesCapabilitiesHelper : public CapabilitiesHelper {
public:
    explicit ListOfValuesCapabilitiesHelper(ListOfValuesSettingsReference& out) noexcept : m_pOut(&out) {}
    // The reference found is made in place: nothing is made while none is.
    explicit ListOfValuesCapabilitiesHelper(std::optional<ListOfValuesSettingsReference>& found) noexcept
        : m_pFound(&found)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_VALUES; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    ListOfValuesSettingsReference* m_pOut = nullptr;
    std::optional<ListOfValuesSettingsReference>* m_pFound = nullptr;
};

// Supported resolutions: the supported values (24005) of a resolution feature.
class ResolutionValuesCapabilitiesHelper : public CapabilitiesHelper {
public:
    explicit ResolutionValuesCapabilitiesHelper(std::vector<Resolution>& out) noexcept : m_rOut(out) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_VALUES; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    std::vector<Resolution>& m_rOut;
};

// Integer range (24002).
class RangeValuesCapabilitiesHelper : public CapabilitiesHelper {
public:
    RangeValuesCapabilitiesHelper(int32_t& lower, int32_t& upper) noexcept : m_rLower(lower), m_rUpper(upper) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_INT_RANGE; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    int32_t& m_rLower;
    int32_t& m_rUpper;
};

// Dimension range (24003).
class RangeOfDimensionValuesCapabilitiesHelper : public CapabilitiesHelper {
public:
    RangeOfDimensionValuesCapabilitiesHelper(Dimension& lower, Dimension& upper) noexcept
        : m_rLower(lower), m_rUpper(upper)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_DIMENSION_RANGE;
    }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    Dimension& m_rLower;
    Dimension& m_rUpper;
};

// List of integer ranges (24010).
class RangeOfIntegerValuesCapabilitiesHelper : public CapabilitiesHelper {
public:
    explicit RangeOfIntegerValuesCapabilitiesHelper(std::vector<RangeOfInteger>& out) noexcept : m_rOut(out) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_LIST_OF_RANGES; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    std::vector<RangeOfInteger>& m_rOut;
};

// Supported characters (24006).
class CharactersCapabilitiesHelper : public CapabilitiesHelper {
public:
    explicit CharactersCapabilitiesHelper(CKString& out) noexcept : m_rOut(out) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_SUPPORTED_CHARS; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    CKString& m_rOut;
};

// Yes/no capability (24009).
class IsSupportedCapabilitiesHelper : public CapabilitiesHelper {
public:
    explicit IsSupportedCapabilitiesHelper(bool& out) noexcept : m_rOut(out) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return DataModelIds::CAPTYPE_IS_SUPPORTED; }
    int ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability) override;

private:
    bool& m_rOut;
};
