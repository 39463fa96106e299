#pragma once
// NestedAttributeId: where a setting of the feature or capability dictionary
// lives. A setting is either stored directly in a settings list, or nested
// inside a list-of-values setting of its parent (the items of a list
// capability, a feature inside a parent feature's list): then the nested id
// records the parent and the name under which the setting is shown.
//
// Fields: the identifier itself (an owned clone), its name (empty unless a
// parent is set), the optional parent (an owned clone of a feature or
// capability identifier, with the parent's name) and the effective setting:
// the parent when there is one, else the identifier itself when it is a
// setting, else the wildcard feature (enum 1, one constant object of the
// process, so a nested id never refers to another thread's objects).

#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/DictionaryName.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class Attribute;
class ListValue;
struct NestedAttributePathRecord;

class NestedAttributeId {
public:
    explicit NestedAttributeId(const AttributeId& id);
    explicit NestedAttributeId(const SettingId& id);
    explicit NestedAttributeId(DataModelIds::tagFeatureEnum featureEnum);
    // Takes an identifier that the caller made for it.
    explicit NestedAttributeId(std::unique_ptr<AttributeId> id) noexcept;
    NestedAttributeId(const NestedAttributeId& other);
    NestedAttributeId(NestedAttributeId&& other) noexcept;
    NestedAttributeId& operator=(const NestedAttributeId& other);
    NestedAttributeId& operator=(NestedAttributeId&& other) noexcept;
    ~NestedAttributeId();

    // The id of a dictionary entry of setting: setting itself, or, for the
    // entry of a list's items (listItem), item 0 under setting as the parent
    // named parentName.
    static NestedAttributeId ForDictionaryEntry(std::unique_ptr<SettingId> setting, bool listItem,
                                                const DictionaryName& parentName)
    {
        NestedAttributeId nested(listItem ? std::unique_ptr<AttributeId>(new ListOfValuesItemId(0))
                                          : std::unique_ptr<AttributeId>(std::move(setting)));
        if (listItem)
            nested.SetParentSetting(std::move(setting), parentName);
        return nested;
    }

    // When no parent is set yet, the given feature (or a clone of the
    // setting) becomes the parent with that name, the effective setting and
    // the nested id's own name; otherwise nothing changes.
    void SetParentFeature(DataModelIds::tagFeatureEnum parentFeature, const CKString& name);
    void SetParentSetting(const SettingId& parent, const CKString& name);
    // The same, taking a parent identifier that the caller made for it.
    void SetParentSetting(std::unique_ptr<SettingId> parent, const CKString& name) noexcept;
    void SetParentSetting(std::unique_ptr<SettingId> parent, const DictionaryName& name) noexcept;

    // The own name when it is not empty, else plainName.
    const CKString& GetUniqueName(const CKString& plainName) const noexcept
    {
        const CKString& own = m_sName.Get();
        return own.IsEmpty() ? plainName : own;
    }
    // AVTE_LISTOFVALUES when a parent is set, else plainSyntax.
    AttributeValueKinds::AttributeValueEnum GetUniqueSyntax(AttributeValueKinds::AttributeValueEnum plainSyntax) const noexcept
    {
        return m_pParent ? AttributeValueKinds::AVTE_LISTOFVALUES : plainSyntax;
    }

    const AttributeId& GetAttributeId() const noexcept { return *m_pAttributeId; }
    const CKString& GetName() const noexcept { return m_sName.Get(); }
    bool HasParent() const noexcept { return m_pParent != nullptr; }
    // Null when there is no parent.
    const SettingId* GetParentSettingId() const noexcept { return m_pParent.get(); }
    const CKString& GetParentName() const noexcept { return m_sParentName.Get(); }
    // The parent, the identifier itself, or the wildcard feature.
    const SettingId& GetEffectiveSettingId() const noexcept { return *m_pEffective; }

    // Equal identifiers, effective settings and names, and parents both
    // absent or both present with equal identifiers and names.
    bool operator==(const NestedAttributeId& other) const;
    bool operator!=(const NestedAttributeId& other) const { return !(*this == other); }

    // The walks into a settings tree (see NestedAttributeIdPaths).
    ListValue* FindOrCreateParentListValue(ListValue& top, const SharedPtr<ListOfValuesItemId>& item, bool lookUp,
                                           bool create, bool& created, NestedAttributePathRecord& parentRecord,
                                           bool& unspecified) const;
    ListValue* FindParentListValue(ListValue& top, const SharedPtr<ListOfValuesItemId>& item, bool lookUp,
                                   bool& created, NestedAttributePathRecord& parentRecord, bool& unspecified) const;
    Attribute* GetOrCreateAttribute(ListValue& top, SharedPtr<ListOfValuesItemId>& item,
                                    AttributeValueKinds::AttributeValueEnum syntax, bool& created,
                                    std::vector<NestedAttributePathRecord>& path, bool& listOfValues,
                                    bool& unspecified) const;

    void Dump() const {}

private:
    void UpdateEffective() noexcept;

    std::unique_ptr<AttributeId> m_pAttributeId;
    DictionaryName m_sName;
    std::unique_ptr<SettingId> m_pParent;
    DictionaryName m_sParentName;
    const SettingId* m_pEffective = nullptr;
};
