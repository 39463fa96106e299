#pragma once
// SettingsImporter: copies settings from one settings tree into a Settings
// instance (into the whole instance, or into the list value of one of its
// settings): filtering, preparation of the destination (what the filter
// takes is unspecified first, lists of values are emptied when replaced),
// specified-state tracking and change reports to the destination's
// notification manager.
//
// INTERIM: a self-contained importer with the constructors and entry points
// of the translator framework's importer, until that framework is built.
// It leaves out the supported-feature notification step, the
// list-of-features bookkeeping and the upgrade notifications of an import.

#include <memory>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/SettingIdSets.h"

class Settings;

class SettingsImporter {
public:
    // Into the whole destination. A null filter takes every setting.
    SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination);
    // Into the list value of one setting (root) of the destination.
    SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination, const SettingIdWithContext& root,
                     bool rootUnspecified, ListValue* destinationList);
    virtual ~SettingsImporter();
    SettingsImporter(const SettingsImporter&) = delete;
    SettingsImporter& operator=(const SettingsImporter&) = delete;

    // keepDestination (skip preparation): settings absent from the source keep their values.
    void ImportSettings(const ListValue& source, AttributeTranslator::SourceOfTranslatorDataEnum sourceKind,
                        AttributeTranslator::ImportListOfValuesActionEnum action, bool keepDestination);
    void ImportSettings(const Settings& source, AttributeTranslator::SourceOfTranslatorDataEnum sourceKind,
                        AttributeTranslator::ImportListOfValuesActionEnum action, bool keepDestination);

private:
    struct State {
        AttributeTranslator::ImportListOfValuesActionEnum m_eAction;
        SetOfSettingIds m_oValueChanged;
        SetOfSettingIds m_oParentSpecified;
        SetOfSettingIds m_oUnspecifiedByPreparation;
    };

    bool TakesAll() const noexcept;
    int32_t UnspecifiedValuesClass() const noexcept;
    bool IsIncluded(const SettingIdWithContext& setting, bool isList) const;
    // The path of the attribute below parent when it has a value and the
    // filter takes it; else null.
    std::unique_ptr<SettingIdWithContext> IncludedChildPath(const SettingIdWithContext& parent,
                                                            const Attribute& attribute) const;
    void EmptyListOfValues(const SettingIdWithContext& path, ListValue& list, State& state);
    void PrepareList(const SettingIdWithContext& path, ListValue& list, State& state);
    void ImportList(const ListValue& source, ListValue& destination, const SettingIdWithContext& path,
                    bool oldCountsUnspecified, bool newCountsUnspecified, State& state);
    void ImportAttribute(const Attribute& source, ListValue& destination, const SettingIdWithContext& parentPath,
                         bool wasUnspecified, bool isUnspecified, State& state);

    std::unique_ptr<AttributeFilter> m_pFilter;
    Settings& m_rDestination;
    std::unique_ptr<SettingIdWithContext> m_pRoot;
    bool m_bRootUnspecified;
    ListValue* m_pDestinationList;
};
