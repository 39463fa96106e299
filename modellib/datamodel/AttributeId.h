#pragma once
// AttributeId and SettingId: the polymorphic bases of the data model's
// identifiers (FeatureId, CapabilityId, ListOfValuesItemId, ValueId).
//
// Identifiers are small values without locks. Equality, wildcards, ordering
// and checksums use only the stored numbers and never touch a dictionary.
// The dictionary properties of a setting identifier (name, syntax, nested
// position, CPSS syntax) come from the calling thread's dictionaries.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class ListOfValuesItemId;
class NestedAttributeId;

class AttributeId {
public:
    // The kind of an identifier; also the order of the kinds (features sort
    // before capabilities, those before list-item ids, those before values).
    enum AttributeIdEnum : int32_t {
        E_FEATURE_ID = 1,
        E_CAPABILITY_ID = 2,
        E_LIST_OF_VALUES_ITEM_ID = 3,
        E_VALUE_ID = 4,
    };

    virtual ~AttributeId() = default;

    // Slots 1 to 12.
    virtual bool IsDynamicallyGeneratedAttributeId() const = 0;
    virtual bool IsWildcard() const = 0;
    virtual bool ContainsWildcard() const = 0;
    virtual uint32_t GetValueForChecksum() const = 0;
    virtual CKString GetAsCpssString() const = 0;
    virtual std::unique_ptr<AttributeId> Clone() const = 0;
    virtual bool IsEqual(const AttributeId& other) const = 0;
    // A wildcard on either side matches.
    virtual bool IsEqualWithWildcards(const AttributeId& other) const = 0;
    // Only a wildcard of the argument matches.
    virtual bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& other) const = 0;
    // The order of every set and map of identifiers: by kind, then by number.
    virtual bool LessThan(const AttributeId& other) const = 0;
    // Diagnostics; the base gives the kind's debug name.
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;

    AttributeIdEnum GetAttributeIdType() const noexcept { return m_eAttributeIdType; }
    // Compares the kinds only.
    bool operator==(const AttributeId& other) const noexcept { return m_eAttributeIdType == other.m_eAttributeIdType; }

    // "Feature", "Capability", "ItemId", "ValueId"; "UNKNOWN!" for any other number.
    CKString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eAttributeIdType); }
    static CKString GetDebugDisplayString(AttributeIdEnum kind);

    // For a ListOfValuesItemId while `specific` holds an item id: a copy of
    // that item id, and `specific` is emptied. Otherwise a Clone of this
    // identifier and `specific` is untouched.
    std::unique_ptr<AttributeId> ResolveToSpecificAttributeId(SharedPtr<ListOfValuesItemId>& specific) const;

protected:
    explicit AttributeId(AttributeIdEnum kind) noexcept : m_eAttributeIdType(kind) {}
    AttributeId(const AttributeId&) noexcept = default;
    // The kind is never changed by assignment.
    AttributeId& operator=(const AttributeId&) noexcept { return *this; }

    // Kind order across kinds (used by LessThan when the kinds differ).
    bool KindLessThan(const AttributeId& other) const noexcept
    {
        return m_eAttributeIdType < other.m_eAttributeIdType;
    }

private:
    AttributeIdEnum m_eAttributeIdType;
};

// An identifier that names a setting: a feature or a capability. Its
// dictionary properties (slots 14 to 20) read the calling thread's entry.
class SettingId : public AttributeId {
public:
    // Slots 13 to 21.
    // The feature enum (of a capability: the feature it belongs to).
    virtual DataModelIds::tagFeatureEnum GetFeatureEnum() const = 0;
    // The identifier held by the entry's nested id.
    virtual const AttributeId& GetAttributeId() const = 0;
    virtual AttributeValueKinds::AttributeValueEnum GetSyntax() const = 0;
    virtual const NestedAttributeId& GetNestedAttributeId() const = 0;
    // The nested id's own name when it has one, else the entry's name.
    virtual const CKString& GetUniqueName() const = 0;
    // AVTE_LISTOFVALUES for a setting nested inside a list value, else the syntax.
    virtual AttributeValueKinds::AttributeValueEnum GetUniqueSyntax() const = 0;
    virtual DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const = 0;
    virtual CpssSyntax GetCpssSyntax() const = 0;
    virtual std::unique_ptr<SettingId> CloneSettingId() const = 0;

    bool operator==(const SettingId& other) const noexcept { return AttributeId::operator==(other); }

    bool IsValidSyntax(AttributeValueKinds::AttributeValueEnum syntax) const { return GetSyntax() == syntax; }
    // A list of attributes held as the items of a list of values.
    bool IsListOfValuesOfListOfAttributes() const
    {
        return GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES &&
               GetSyntax() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES;
    }

protected:
    using AttributeId::AttributeId;
    SettingId(const SettingId&) noexcept = default;
    SettingId& operator=(const SettingId&) noexcept = default;
};

// Orders pointers to identifiers by LessThan of the pointees.
struct AttributeIdPointerLessThanComparator {
    bool operator()(const AttributeId* a, const AttributeId* b) const { return a->LessThan(*b); }
};

// SharedPtr comparison policy: equal when the pointees are IsEqual, ordered by LessThan.
struct AttributeIdCompare {
    static bool IsEqual(const AttributeId& a, const AttributeId& b) { return a.IsEqual(b); }
    static bool LessThan(const AttributeId& a, const AttributeId& b) { return a.LessThan(b); }
};
