#pragma once
// Read views over list settings, handed out by the settings store:
// - ListOfFeaturesSettingsReference: a list-of-features setting as sets of
//   feature ids (computed once through the store's feature list caches);
// - ListOfValuesSettingsReference: a list of option values as value ids.
// A reference is valid while the settings and the list it views live; a
// reference made from a shared list keeps that list alive itself.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/SharedPtr.h"

class Settings;

class ListOfFeaturesSettingsReference {
public:
    // Views an empty list of its own.
    ListOfFeaturesSettingsReference(const Settings& settings, const SettingIdWithContext& setting);
    // Views the given list (its own empty list when null).
    ListOfFeaturesSettingsReference(const Settings& settings, const SettingIdWithContext& setting, ListOfValues* list,
                                    bool flag);
    ListOfFeaturesSettingsReference(const ListOfFeaturesSettingsReference& other);
    ListOfFeaturesSettingsReference& operator=(const ListOfFeaturesSettingsReference& other);
    // Takes the other's key instead of a copy; the other is left to be destroyed.
    ListOfFeaturesSettingsReference& operator=(ListOfFeaturesSettingsReference&& other) noexcept;
    ~ListOfFeaturesSettingsReference();

    // Built on first use from the settings' feature list caches.
    const SharedFeatureIdIndexedSets& GetAsSharedFeatureIdIndexedSets() const;
    bool IsFeatureIdInList(const FeatureId& feature) const;
    bool IsFeatureIdInList(const SharedPtr<const FeatureId>& feature) const;
    bool HasAtLeastOneFeatureInCommon(const ListOfFeaturesSettingsReference& other) const;
    bool IsEmpty() const;
    uint32_t GetSize() const;
    void GetVectorOfFeatures(std::vector<FeatureId>& features) const;
    // Adds to the sets only; the list is not changed.
    void AddFeaturesAtSpecificIndex(SharedFeatureIdSet& features, uint32_t index);
    ListOfValues& GetListOfValuesRef() const noexcept { return *m_pList; }
    const SettingIdWithContext& GetSettingIdWithContext() const noexcept { return *m_pSetting; }
    bool GetFlag() const noexcept { return m_bFlag; }

private:
    friend class Settings;

    SharedFeatureIdIndexedSets& GetAsNonConstSharedFeatureIdIndexedSets() const;
    // The cache's set of the viewed list (shared, not copied); empty for a
    // reference on a list of its own.
    SharedFeatureIdSet PeekCachedSet() const;
    // Views a list of the settings, as a reference made on it would; a key
    // equal to the one held (of the same kind) is kept as it is.
    void ViewList(const Settings& settings, const SettingIdWithContext& setting, ListOfValues* list, bool flag);
    // Deletes the first item naming the feature; the sets are rebuilt on the next query.
    bool RemoveFeatureIdFromList(const FeatureId& feature);
    bool ViewsOwnList() const noexcept { return m_pList == m_pOwnList.get(); }

    const Settings* m_pSettings;
    std::unique_ptr<SettingIdWithContext> m_pSetting;
    // Null when the reference views a list of the settings.
    SharedPtr<ListOfValues> m_pOwnList;
    ListOfValues* m_pList;
    bool m_bFlag;
    mutable bool m_bSetsBuilt = false;
    mutable SharedFeatureIdIndexedSets m_oSets;
};

class ListOfValuesSettingsReferenceIterator {
public:
    explicit ListOfValuesSettingsReferenceIterator(std::unique_ptr<ListValueIterator> it) noexcept
        : m_pIterator(std::move(it))
    {
    }
    virtual ~ListOfValuesSettingsReferenceIterator() = default;
    ListValueIterator& GetListIterator() const noexcept { return *m_pIterator; }

private:
    std::unique_ptr<ListValueIterator> m_pIterator;
};

class ListOfValuesSettingsReference {
public:
    ListOfValuesSettingsReference();
    ListOfValuesSettingsReference(ListOfValues* list, bool flag);
    // Keeps the list alive.
    ListOfValuesSettingsReference(const SharedPtr<ListOfValues>& list, bool flag);
    ListOfValuesSettingsReference(const ListOfValuesSettingsReference& other) = default;
    ListOfValuesSettingsReference& operator=(const ListOfValuesSettingsReference& other) = default;
    ~ListOfValuesSettingsReference() = default;

    uint32_t GetSize() const noexcept { return m_pList ? m_pList->GetSize() : 0; }
    bool IsValueIdInList(const ValueId& value) const;
    // Cleared, then the value id of every item, in list order.
    void GetVectorOfValues(std::vector<ValueId>& values) const;
    // Cleared, then the value id of every item (each value once).
    void GetSetOfValues(std::set<ValueId>& values) const;
    SharedPtr<std::vector<ValueId>> GetSharedVectorOfValues() const;
    // The CPSS names joined with ", ".
    CKString GetCpssDisplayStringForValueList() const;

    std::unique_ptr<ListOfValuesSettingsReferenceIterator> GetIterator() const;
    bool IsValid(const ListOfValuesSettingsReferenceIterator& it) const;
    void Increment(ListOfValuesSettingsReferenceIterator& it) const;
    // ExceptionAttributeValueTypeMismatch for an item that holds no value id.
    const ValueId& GetValue(const ListOfValuesSettingsReferenceIterator& it) const;

    ListOfValues& GetListOfValuesRef() const noexcept { return *m_pList; }
    bool GetFlag() const noexcept { return m_bFlag; }

private:
    // The list this reference keeps alive: its own empty list, or the shared
    // list it was made from; null when it views a list of the settings.
    SharedPtr<ListOfValues> m_pKeptList;
    ListOfValues* m_pList;
    bool m_bFlag;
};
