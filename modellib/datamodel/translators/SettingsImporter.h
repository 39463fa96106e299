#pragma once
// SettingsImporter: copies settings from one settings tree into a Settings
// instance, into the whole instance or into the list value of one of its
// settings, with the import rules of the translator framework: filtering,
// preparation (what the filter takes is unspecified first, lists of values
// are emptied under REPLACE), specified-state tracking, unspecifying the
// parents the source lacks, and one bundle of change reports.
//
// THREADING: the thread that owns the destination.

#include <memory>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"

class Settings;

class SettingsImporter : public AttributeTranslator {
public:
    // Into the whole destination. A null filter takes every setting.
    SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination);
    // Into the list value of one setting (root) of the destination; the
    // list may be a list of values too.
    SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination, const SettingIdWithContext& root,
                     bool rootUnspecified, ListValue* destinationList);
    ~SettingsImporter() override;
    SettingsImporter(const SettingsImporter&) = delete;
    SettingsImporter& operator=(const SettingsImporter&) = delete;

    // skipPreparation: settings absent from the source keep their values.
    void ImportSettings(const ListValue& source, SourceOfTranslatorDataEnum sourceKind,
                        ImportListOfValuesActionEnum action, bool skipPreparation);
    void ImportSettings(const Settings& source, SourceOfTranslatorDataEnum sourceKind,
                        ImportListOfValuesActionEnum action, bool skipPreparation);

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool) override;

private:
    void ImportList(SourceOfTranslatorDataEnum sourceKind, ImportListOfValuesActionEnum action,
                    SingleSettingsImportState& state, const SettingIdWithContext& path, const ListValue& source,
                    bool oldCountsUnspecified, bool newCountsUnspecified, bool isListOfFeatures,
                    ListValue& destination);
    void ImportAttribute(SourceOfTranslatorDataEnum sourceKind, ImportListOfValuesActionEnum action,
                         SingleSettingsImportState& state, const SettingIdWithContext& parent, const Attribute& source,
                         bool oldCountsUnspecified, bool newCountsUnspecified, bool isListOfFeatures,
                         bool singleSourceItem, uint32_t itemCountBefore, ListValue& destination);

    Settings& m_rDestination;
    std::unique_ptr<SettingIdWithContext> m_pRoot;
    bool m_bRootUnspecified;
    ListValue* m_pDestinationList;
    bool m_bSkipPreparation = false;
};
