#pragma once
// List feature handles: ListOfFeaturesRef (a collection: member features,
// each a setting of its own) and ListOfValuesRef (an ordered sequence of
// items of one kind, each addressed by a ListOfValuesItemId), and the
// capability view of a collection, ListOfFeaturesCapability.
//
// Member and item handles are new, independent handles on longer contexts
// with the same collaborators. Item indexes are not tested against the
// list's length: a handle past the end addresses an item that does not
// exist yet (its readers fall back to the defaults), and what a write
// through it or a delete of a missing index does is the settings store's
// business. Every change of a list runs in the transaction frame of
// FeatureRef.
//
// A ListOfFeaturesRef asked for a member by bare FeatureId through
// GetFeature puts "media-col" between itself and the member when the member
// is one of the media collection's members (IsMediaCollectionMember).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/SettingIdSets.h"

class ListOfValuesRef;

// Which member features the device supports in a collection, and which of
// them the job ticket reads, writes and prints.
class ListOfFeaturesCapability : public CapabilitiesNode {
public:
    ListOfFeaturesCapability(const FeatureIdWithContext& feature, const FeaturePolicies& policies,
                             const ICapabilitiesIntegrator& capabilities, const IStateInfoManager* stateInfo);
    CapabilityEnum GetCapabilityType() const override { return E_CAPABILITY_LIST_OF_FEATURES; }

    // Over all sets (a feature in two sets counts twice).
    unsigned GetNumberOfFeatures() const noexcept { return m_oSupportedFeatures.GetTotalSize(); }
    // Set by set, each in its order; ExceptionIndexOutOfBounds past the end.
    const FeatureId& GetFeatureId(unsigned index) const;
    bool IsSupported(const FeatureId& feature) const { return m_oSupportedFeatures.IsFeatureIdInAnySet(feature); }
    bool IsLoadedFromKpif(const FeatureId& feature) const { return m_oLoadedFromKpif.IsFeatureIdInSet(feature); }
    bool IsSavedInKpif(const FeatureId& feature) const { return m_oSavedInKpif.IsFeatureIdInSet(feature); }
    bool IsPrintedInKpif(const FeatureId& feature) const { return m_oPrintedInKpif.IsFeatureIdInSet(feature); }

private:
    SharedFeatureIdIndexedSets m_oSupportedFeatures;
    SharedFeatureIdSet m_oLoadedFromKpif;
    SharedFeatureIdSet m_oSavedInKpif;
    SharedFeatureIdSet m_oPrintedInKpif;
};

class ListOfFeaturesRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(ListOfFeaturesRef, FEATURE_REF_LIST_OF_FEATURES)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetListOfFeaturesCapabilities(); }
    std::unique_ptr<ListOfFeaturesCapability> GetListOfFeaturesCapabilities() const;

    // Member handles: the member's syntax must fit the kind
    // (ExceptionFeatureIsOfADifferentType otherwise). A context argument is
    // appended whole to this list's context; a feature is pushed.
    ListOfFeaturesRef GetListOfFeatures(const FeatureIdWithContext& member) const;
    ListOfValuesRef GetListOfValues(const FeatureIdWithContext& member) const;
    OptionFeatureRef GetOptionFeature(const FeatureIdWithContext& member) const;
    IntegerFeatureRef GetIntegerFeature(const FeatureIdWithContext& member) const;
    DimensionFeatureRef GetDimensionFeature(const FeatureIdWithContext& member) const;
    BooleanFeatureRef GetBooleanFeature(const FeatureIdWithContext& member) const;
    StringFeatureRef GetStringFeature(const FeatureIdWithContext& member) const;
    ResolutionFeatureRef GetResolutionFeature(const FeatureIdWithContext& member) const;
    BytesFeatureRef GetBytesFeature(const FeatureIdWithContext& member) const;
    DateTimeFeatureRef GetDateTimeFeature(const FeatureIdWithContext& member) const;
    RangeFeatureRef GetRangeFeature(const FeatureIdWithContext& member) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(const FeatureIdWithContext& member) const;

    ListOfFeaturesRef GetListOfFeatures(const FeatureId& member) const;
    ListOfValuesRef GetListOfValues(const FeatureId& member) const;
    OptionFeatureRef GetOptionFeature(const FeatureId& member) const;
    IntegerFeatureRef GetIntegerFeature(const FeatureId& member) const;
    DimensionFeatureRef GetDimensionFeature(const FeatureId& member) const;
    BooleanFeatureRef GetBooleanFeature(const FeatureId& member) const;
    StringFeatureRef GetStringFeature(const FeatureId& member) const;
    ResolutionFeatureRef GetResolutionFeature(const FeatureId& member) const;
    BytesFeatureRef GetBytesFeature(const FeatureId& member) const;
    DateTimeFeatureRef GetDateTimeFeature(const FeatureId& member) const;
    RangeFeatureRef GetRangeFeature(const FeatureId& member) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(const FeatureId& member) const;

    // A handle of the kind the member's syntax calls for; a media member
    // given by bare feature is reached through "media-col".
    std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& member) const;
    std::unique_ptr<FeatureRef> GetFeature(const FeatureId& member) const;

    std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(const FeatureIdWithContext& feature) const;
    // Stores GetDefaultAttributeValue (in the transaction frame).
    void RestoreToDefaultValue() const;

    // The members that GetFeature(FeatureId) reaches through "media-col".
    static bool IsMediaCollectionMember(const FeatureId& member) noexcept;

    // The handle kind that the leaf of a context calls for.
    static std::unique_ptr<FeatureRef> MakeFeatureRefBySyntax(const FeatureRefComponents& components,
                                                              const FeatureIdWithContext& feature);

private:
    FeatureIdWithContext MemberContext(const FeatureIdWithContext& member) const;
    FeatureIdWithContext MemberContext(const FeatureId& member) const;
    std::unique_ptr<FeatureRef> GetFeatureRefBySyntax(const FeatureIdWithContext& feature) const;
};

class ListOfValuesRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(ListOfValuesRef, FEATURE_REF_LIST_OF_VALUES)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetRangeCapabilities(); }
    std::unique_ptr<RangeCapability> GetRangeCapabilities() const;

    // 0 when the list is absent.
    unsigned GetNumItems() const;
    // The kind of the list's items; ExceptionFeatureIsOfADifferentType for
    // items without a handle kind.
    FeatureRefEnum GetContainedFeatureRefType() const;

    // Item handles; the items' syntax must fit the kind. No bounds test.
    ListOfFeaturesRef GetListOfFeatures(unsigned index) const;
    OptionFeatureRef GetOptionFeature(unsigned index) const;
    IntegerFeatureRef GetIntegerFeature(unsigned index) const;
    DimensionFeatureRef GetDimensionFeature(unsigned index) const;
    BooleanFeatureRef GetBooleanFeature(unsigned index) const;
    StringFeatureRef GetStringFeature(unsigned index) const;
    ResolutionFeatureRef GetResolutionFeature(unsigned index) const;
    BytesFeatureRef GetBytesFeature(unsigned index) const;
    DateTimeFeatureRef GetDateTimeFeature(unsigned index) const;
    RangeFeatureRef GetRangeFeature(unsigned index) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(unsigned index) const;
    std::unique_ptr<FeatureRef> GetFeature(unsigned index) const;

    // The handle of the item one past the end; nothing is stored until a
    // value is set through it.
    ListOfFeaturesRef CreateListOfFeatures() const { return GetListOfFeatures(GetNumItems()); }
    OptionFeatureRef CreateOptionFeature() const { return GetOptionFeature(GetNumItems()); }
    IntegerFeatureRef CreateIntegerFeature() const { return GetIntegerFeature(GetNumItems()); }
    DimensionFeatureRef CreateDimensionFeature() const { return GetDimensionFeature(GetNumItems()); }
    BooleanFeatureRef CreateBooleanFeature() const { return GetBooleanFeature(GetNumItems()); }
    StringFeatureRef CreateStringFeature() const { return GetStringFeature(GetNumItems()); }
    ResolutionFeatureRef CreateResolutionFeature() const { return GetResolutionFeature(GetNumItems()); }
    BytesFeatureRef CreateBytesFeature() const { return GetBytesFeature(GetNumItems()); }
    DateTimeFeatureRef CreateDateTimeFeature() const { return GetDateTimeFeature(GetNumItems()); }
    RangeFeatureRef CreateRangeFeature() const { return GetRangeFeature(GetNumItems()); }
    RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature() const { return GetRangeOfDimensionFeature(GetNumItems()); }
    std::unique_ptr<FeatureRef> CreateFeature() const { return GetFeature(GetNumItems()); }

    ListOfFeaturesRef CreateListOfFeatures(unsigned index) const { return GetListOfFeatures(index); }
    OptionFeatureRef CreateOptionFeature(unsigned index) const { return GetOptionFeature(index); }
    IntegerFeatureRef CreateIntegerFeature(unsigned index) const { return GetIntegerFeature(index); }
    DimensionFeatureRef CreateDimensionFeature(unsigned index) const { return GetDimensionFeature(index); }
    BooleanFeatureRef CreateBooleanFeature(unsigned index) const { return GetBooleanFeature(index); }
    StringFeatureRef CreateStringFeature(unsigned index) const { return GetStringFeature(index); }
    ResolutionFeatureRef CreateResolutionFeature(unsigned index) const { return GetResolutionFeature(index); }
    BytesFeatureRef CreateBytesFeature(unsigned index) const { return GetBytesFeature(index); }
    DateTimeFeatureRef CreateDateTimeFeature(unsigned index) const { return GetDateTimeFeature(index); }
    RangeFeatureRef CreateRangeFeature(unsigned index) const { return GetRangeFeature(index); }
    RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature(unsigned index) const
    {
        return GetRangeOfDimensionFeature(index);
    }
    std::unique_ptr<FeatureRef> CreateFeature(unsigned index) const { return GetFeature(index); }

    // Changes of the list, each in the transaction frame.
    void DeleteItem(const FeatureRef& item) const;
    void DeleteItem(unsigned index) const;
    // The indexes in the given order, deleted in one call.
    void DeleteSpecificItems(const std::vector<unsigned>& indexes) const;
    void DeleteAllItems() const;
    void SwapItems(const ListOfValuesItemId& first, const ListOfValuesItemId& second) const;

private:
    FeatureIdWithContext ItemContext(unsigned index) const;
};
