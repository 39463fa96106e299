#pragma once
// What a context-based restriction restricts: the device writes capability
// attributes inside the item's "restricted" collection (lists of features a
// job may not use, lists of values a job may not use for a feature); they
// become the driver's own features and values here. Several device
// attributes map onto driver features of another name: the media names are
// tray names ("input-tray"), save dispositions, save contexts, held jobs and
// some job-creation features are job types ("kdrv-job-type").

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/SharedPtr.h"

class Settings;
class SettingIdWithContext;

class CbrRestrictedFeature {
public:
    using ValueVector = std::shared_ptr<std::vector<ValueId>>;

    // restrictedKind false: the feature must keep one of the values, and
    // "unspecified" (5001) is added to them (to the shared vector itself).
    CbrRestrictedFeature(const FeatureId& feature, ValueVector values, std::unique_ptr<AttributeValue> preferred,
                         bool restrictedKind);
    CbrRestrictedFeature(const CbrRestrictedFeature& other);
    CbrRestrictedFeature& operator=(const CbrRestrictedFeature& other);

    const FeatureId& GetFeature() const noexcept { return m_oFeature; }
    const std::vector<ValueId>& GetValues() const noexcept { return *m_pValues; }
    const ValueVector& GetSharedValues() const noexcept { return m_pValues; }
    // The value a constraint prefers when it changes the feature; null when none.
    const AttributeValue* GetPreferredValue() const noexcept { return m_pPreferred.get(); }
    // True: the values are not allowed. False: the feature keeps one of them.
    bool IsRestrictedKind() const noexcept { return m_bRestrictedKind; }

    bool IsEqual(const CbrRestrictedFeature& other) const;
    // Strict weak order: feature number, kind false first, with a preferred
    // value first, preferred values, then the sorted value sets.
    bool LessThan(const CbrRestrictedFeature& other) const;

private:
    FeatureId m_oFeature;
    ValueVector m_pValues;
    std::unique_ptr<AttributeValue> m_pPreferred;
    bool m_bRestrictedKind;
};

class CbrRestrictedFeatureList {
public:
    using Record = std::shared_ptr<CbrRestrictedFeature>;
    // Settings keys of the values an item gives next to its collections.
    using SiblingList = std::vector<SharedPtr<SettingIdWithContext>>;

    // The restricted features of one "context-based-restrictions" item;
    // null when the item is invalid (no "restricted" or "restricted-all-but"
    // collection, an attribute in "restricted-all-but", a job-creation list
    // there, or nothing restricted).
    static std::shared_ptr<CbrRestrictedFeatureList> Read(const SettingIdWithContext& item, const Settings& settings);

    // Appends one record; a sibling giving a value of the feature becomes
    // its preferred value (and is used once).
    void Restrict(const Settings& settings, bool restrictedKind, const FeatureId& feature,
                  const std::vector<ValueId>& values, SiblingList& siblings);
    // The list becomes one record: the job type restricted to not be value.
    void ReplaceWithJobTypeRestriction(const FeatureId& feature, const ValueId& value);

    const std::vector<Record>& GetRecords() const noexcept { return m_aRecords; }
    bool IsEmpty() const noexcept { return m_aRecords.empty(); }
    // The feature of the first record (the wildcard feature when empty).
    FeatureId GetFeature() const;
    // The values of every record of the restricted kind, in list order.
    std::vector<ValueId> GetRestrictedValues() const;
    // The same records, regardless of order and repetition.
    bool IsSetEqual(const CbrRestrictedFeatureList& other) const;

private:
    // Processes the attributes of one collection; false when they make the
    // item invalid.
    bool ProcessAttributes(const Settings& settings, const SiblingList& attributes, bool restrictedKind,
                           SiblingList& siblings);
    void ApplyJobCreationMapping(const Settings& settings, std::vector<FeatureId> features, bool restrictedKind,
                                 bool specialFeatures, SiblingList& siblings);

    std::vector<Record> m_aRecords;
};
