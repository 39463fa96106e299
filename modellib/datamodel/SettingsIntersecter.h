#pragma once
// SettingsIntersecter: keeps in a list of a Settings instance only what
// agrees with another list value. Settings whose value differs from the
// other list, or that it lacks, become unspecified, except list items,
// lists that are not managed parents, and required features.
//
// INTERIM: a self-contained intersecter with the constructor and entry
// point of the translator framework's, until that framework is built (the
// list-of-features bookkeeping of an intersection is left out).

#include <memory>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/SettingIdSets.h"

class FeaturePolicies;
class Settings;

class SettingsIntersecter {
public:
    // rootUnspecified belongs to the framework's constructor; these rules do not use it.
    SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, const FeaturePolicies* policies, Settings& destination,
                        const SettingIdWithContext& path, bool rootUnspecified, ListValue* list);
    virtual ~SettingsIntersecter();
    SettingsIntersecter(const SettingsIntersecter&) = delete;
    SettingsIntersecter& operator=(const SettingsIntersecter&) = delete;

    // other may be null (nothing to agree with).
    void IntersectSettings(const ListValue* other, AttributeTranslator::ImportListOfValuesActionEnum action);

private:
    bool IntersectList(ListValue& destination, const ListValue* other, const SettingIdWithContext& path,
                       SetOfSettingIds& changed);
    bool IntersectAttribute(Attribute& attribute, const ListValue* other, const SettingIdWithContext& path,
                            SetOfSettingIds& changed);

    std::unique_ptr<AttributeFilter> m_pFilter;
    const FeaturePolicies* m_pPolicies;
    Settings& m_rDestination;
    std::unique_ptr<SettingIdWithContext> m_pRoot;
    ListValue* m_pList;
};
