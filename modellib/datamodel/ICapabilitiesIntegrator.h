#pragma once
// ICapabilitiesIntegrator: the capabilities of a data model, as the data
// sources write them while the model is populated (and whenever the device
// reports new data) and as the settings store, the feature handles, the
// capability views, the translators and the engine host read them. The
// capabilities manager implements it; the operations stand in the order of
// its slots.
//
// Readers are const: a read may still copy an inherited capability to the
// context that asked (when the manager copies inherited capabilities) and
// fills the manager's cache of supported answers.
//
// Status features are answered by the status feature manager or read as
// absent; writes for them are ignored.
//
// The media handler and the page sizes taken from it join the interface
// with the feature handlers.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <utility>
#include <vector>

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsReferences.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class ICapabilitiesIntegrator {
public:
    // A run-time integer feature asked for by name and wished number.
    using IntegerFeatureRequest = std::pair<CKString, DataModelIds::tagFeatureEnum>;

    virtual ~ICapabilitiesIntegrator() = default;

    // ---- readers ----------------------------------------------------------------
    // The supported member features of a collection context, inherited
    // where needed (the list view passes true to include the status
    // features). Returned by value: no caller shares the sets.
    virtual SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting,
                                                            bool includeStatusFeatures) const = 0;
    // Whether the feature is in what GetSupportedFeatures answers, without
    // a copy of the sets where the integrator can tell.
    virtual bool IsFeatureInSupportedFeatures(const SettingIdWithContext& setting, const FeatureId& feature,
                                              bool includeStatusFeatures) const
    {
        return GetSupportedFeatures(setting, includeStatusFeatures).IsFeatureIdInAnySet(feature);
    }
    // The user-definable list of a collection (an empty reference for a
    // status feature).
    virtual ListOfFeaturesSettingsReference GetUserDefinableFeatures(const FeatureIdWithContext& collection) const = 0;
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
    virtual ListOfValuesSettingsReference GetOptions(const FeatureIdWithContext& feature, bool* found) const = 0;
    virtual CKString GetSupportedCharacters(const FeatureIdWithContext& feature, bool* found) const = 0;
    // The stored yes/no capability of the feature (24009), not whether the
    // feature is supported.
    virtual bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(const FeatureIdWithContext& feature,
                                                                           bool* found) const = 0;
    // Always empty: no feature of a model passes the test that selects them.
    virtual void GetFeaturesWithCapabilities(std::vector<FeatureId>& features) const = 0;
    // Every supported context of the feature (nothing for a status feature).
    virtual void GetAllSupportedContextsForFeature(const FeatureId& feature,
                                                   std::vector<FeatureIdWithContext>& contexts) const = 0;
    virtual bool IsFeatureRequired(const SettingIdWithContext& setting, bool flag) const = 0;
    // The feature is in the collection's user-definable list (inherited; an
    // absent list answers false). The flag is not used.
    virtual bool IsFeatureUserDefinable(const FeatureIdWithContext& collection, const FeatureId& feature,
                                        bool flag) const = 0;
    // False for status features and for features without a parent setting.
    virtual bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& feature, bool flag) const = 0;

    // ---- writers ------------------------------------------------------------------
    virtual void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection,
                                                      const FeatureId& feature, bool merge) = 0;
    // Answers whether the list changed (an empty vector changes nothing).
    virtual bool AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& collection,
                                                      const std::vector<FeatureId>& features, bool merge) = 0;
    virtual void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection,
                                                     const FeatureId& feature, bool merge) = 0;
    virtual void AddListOfFeaturesRequiredCapability(const FeatureIdWithContext& collection,
                                                     const std::vector<FeatureId>& features, bool merge) = 0;
    virtual void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext& collection,
                                                                        const FeatureId& feature, bool merge) = 0;
    virtual void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext& collection,
                                                                        const std::vector<FeatureId>& features,
                                                                        bool merge) = 0;
    virtual void AddIntegerRangeCapability(const FeatureIdWithContext& feature, int32_t lower, int32_t upper) = 0;
    virtual void AddDimensionRangeCapability(const FeatureIdWithContext& feature, const Dimension& lower,
                                             const Dimension& upper) = 0;
    virtual void AddResolutionsCapability(const FeatureIdWithContext& feature,
                                          const std::vector<Resolution>& resolutions, bool merge) = 0;
    virtual void AddListOfRangesCapability(const FeatureIdWithContext& feature,
                                           const std::vector<RangeOfInteger>& ranges, bool merge) = 0;
    virtual void AddOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                      bool merge) = 0;
    virtual void AddSupportedCharactersCapability(const FeatureIdWithContext& feature, const CKString& characters) = 0;
    virtual void AddIsSupportedCapability(const FeatureIdWithContext& feature, bool supported) = 0;
    virtual void RemoveOptionsCapability(const FeatureIdWithContext& feature, const std::vector<ValueId>& values) = 0;
    virtual void RemoveResolutionsCapability(const FeatureIdWithContext& feature,
                                             const std::vector<Resolution>& resolutions) = 0;
    virtual void RemoveListOfRangesCapability(const FeatureIdWithContext& feature,
                                              const std::vector<RangeOfInteger>& ranges) = 0;
    // Removes the feature from its parent's supported-features list.
    virtual void RemoveFeatureCapability(const FeatureIdWithContext& feature) = 0;

    // ---- aliases and copies ------------------------------------------------------
    // The alias takes the target's capabilities (and again whenever the
    // target's feature lists change).
    virtual void AddCapabilitiesAlias(const FeatureIdWithContext& alias, const FeatureIdWithContext& target) = 0;
    virtual void RemoveCapabilitiesAlias(const FeatureIdWithContext& alias) = 0;
    virtual bool GetCapabilitiesAlias(const SettingIdWithContext& alias, FeatureIdWithContext& target) const = 0;
    virtual void CopyListOfAttributesCapabilities(const FeatureIdWithContext& source,
                                                  const FeatureIdWithContext& destination) = 0;
    virtual void CopyOptionCapabilities(const FeatureIdWithContext& source, const FeatureIdWithContext& destination) = 0;
    virtual void CopyRangeOfIntegerCapabilities(const FeatureIdWithContext& source,
                                                const FeatureIdWithContext& destination) = 0;
    virtual void CopyRangeOfDimensionCapabilities(const FeatureIdWithContext& source,
                                                  const FeatureIdWithContext& destination) = 0;
    virtual void CopySupportedCharactersCapabilities(const FeatureIdWithContext& source,
                                                     const FeatureIdWithContext& destination) = 0;
    virtual void CopyIsSupportedCapabilities(const FeatureIdWithContext& source,
                                             const FeatureIdWithContext& destination) = 0;

    // ---- features and values made from device data -----------------------------
    // Names longer than the manager's cap, or beyond its count of run-time
    // names, are skipped (reported through the debug facility): the
    // answer is then the wildcard feature (1) or value (5001).
    virtual FeatureId GetOrCreateFeature(const CKString& name, AttributeValueKinds::AttributeValueEnum syntax,
                                         const CpssSyntax& cpssSyntax, DataModelIds::DataModelModeEnum mode,
                                         bool addToRoot) = 0;
    virtual void GetOrCreateIntegerFeatures(const std::vector<IntegerFeatureRequest>& features,
                                            DataModelIds::DataModelModeEnum mode, bool addToRoot) = 0;
    virtual FeatureId GetOrCreateIntegerFeature(const CKString& name, DataModelIds::tagFeatureEnum number,
                                                DataModelIds::DataModelModeEnum mode, bool addToRoot) = 0;
    virtual FeatureId GetOrCreateFeatureWithPolicies(
        const CKString& name, DataModelIds::tagFeatureEnum number, AttributeValueKinds::AttributeValueEnum syntax,
        DataModelIds::DriverDefaultsParticipationEnum driverDefaults, const CpssSyntax& cpssSyntax,
        DataModelIds::RequiredPolicyEnum required, DataModelIds::ImmutablePolicyEnum immutable,
        DataModelIds::CodeDrivenFlagEnum codeDriven, DataModelIds::DevmodeParticipationEnum devmode,
        DataModelIds::SavedSettingsParticipationEnum savedSettings,
        DataModelIds::DefaultSettingsParticipationEnum defaultSettings,
        DataModelIds::StockListParticipateEnum stockList,
        DataModelIds::CapabilitiesValidationPolicyEnum validation, DataModelIds::ParentTypeEnum parentType,
        DataModelIds::XxxDefaultFlagEnum xxxDefault, const FeatureIdList& featuresWithSameValues,
        DataModelIds::DataModelModeEnum mode, const CKString* displayName) = 0;
    virtual ValueId GetOrCreateValue(const FeatureId& feature, const CKString& name, DataModelIds::tagValueEnum number,
                                     const CKString* displayString) = 0;
    // ValueId::GetValueIdForStringValue for the feature (a dynamic value
    // when the text names none).
    virtual ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text,
                                             const CKString& displayText) const = 0;
    virtual ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const = 0;
    virtual void ChangeValueDisplayString(const ValueId& value, const CKString& displayString) = 0;

    // ---- lists and support --------------------------------------------------------
    // The required list of a collection, inherited where needed.
    virtual ListOfFeaturesSettingsReference GetRequiredFeatures(const FeatureIdWithContext& collection) const = 0;
    virtual bool IsFeatureSupportedInParent(const FeatureIdWithContext& parent, const FeatureId& feature,
                                            bool useCache, bool cacheForAncestors) const = 0;
    // Whether the feature is supported in its context; with useCache the
    // answer may come from, and goes into, the manager's cache.
    virtual bool IsSupported(const FeatureIdWithContext& feature, bool useCache, bool cacheForAncestors) const = 0;

protected:
    ICapabilitiesIntegrator() = default;
    ICapabilitiesIntegrator(const ICapabilitiesIntegrator&) = default;
    ICapabilitiesIntegrator& operator=(const ICapabilitiesIntegrator&) = default;
};
