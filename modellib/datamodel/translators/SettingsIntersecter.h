#pragma once
// SettingsIntersecter: keeps in a list of a Settings instance only what
// agrees with another list value. Settings whose value differs from the
// other list, or that it lacks, become unspecified, except list items,
// lists that are not managed parents, and required features. The changes
// are reported as one bundle, with the list-of-features bookkeeping of an
// import.
//
// THREADING: the thread that owns the destination.

#include <memory>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"

class FeaturePolicies;
class Settings;

class SettingsIntersecter : public AttributeTranslator {
public:
    SettingsIntersecter(std::unique_ptr<AttributeFilter> filter, const FeaturePolicies* policies, Settings& destination,
                        const SettingIdWithContext& path, bool rootUnspecified, ListValue* list);
    ~SettingsIntersecter() override;
    SettingsIntersecter(const SettingsIntersecter&) = delete;
    SettingsIntersecter& operator=(const SettingsIntersecter&) = delete;

    // other may be null (nothing to agree with).
    void IntersectSettings(const ListValue* other, ImportListOfValuesActionEnum action);

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool) override;

private:
    bool IntersectList(SingleSettingsImportState& state, ListValue& destination, const ListValue* other,
                       const SettingIdWithContext& path, ImportListOfValuesActionEnum action);
    bool IntersectAttribute(SingleSettingsImportState& state, Attribute& attribute, const ListValue* other,
                            const SettingIdWithContext& path, ImportListOfValuesActionEnum action);

    const FeaturePolicies* m_pPolicies;
    Settings& m_rDestination;
    std::unique_ptr<SettingIdWithContext> m_pRoot;
    bool m_bRootUnspecified;
    ListValue* m_pList;
};
