#pragma once
// CommonFeatureConfigMgr: the administrator's common configuration of a
// printer (named features with named values, each an enforced default or an
// enforced setting) translated into data-model features and values, for the
// saved-settings manager to apply to the defaults or the current settings.
//
// The source records come from the common configuration data of the
// printer's driver (CommonConfigurationDataManager): the first list holds
// the records that apply to the model and the printer, the second those of
// the model alone. Feature and value names of the data model are looked up
// in the vocabulary by name; a configured value "Default" leaves the feature
// unspecified.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/XMLConfigFileManager.h"

// A feature name with a value name, as configured.
struct CommonFeatureEntry {
    CKString featureName;
    CKString valueName;
};

// One translated entry.
struct CommonFeatureConfigEntry {
    enum Enforcement : uint8_t { kNotEnforced = 0, kEnforcedDefault = 1, kEnforcedSetting = 2 };
    enum ValueKind : uint32_t { kOptionValue = 0, kTextValue = 1, kBooleanValue = 2, kIntegerValue = 3 };

    uint8_t enforcement = kNotEnforced;
    int32_t feature = 0;  // the data-model feature
    int32_t key = 0;      // which of a common feature's data-model features
    CKString commonName;  // the common feature's name
    int32_t value = 0;    // the value number (5001: unspecified), or the boolean / integer
    uint32_t flags = kOptionValue;
    CKString text;        // the configured text of a text feature
    bool marked = false;  // applied even when only marked records apply
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

class CommonFeatureConfigMgr {
public:
    static constexpr int32_t kUnspecified = 5001;
    // The mode that consults both lists.
    static constexpr int32_t kModeBothLists = 2;

    CommonFeatureConfigMgr(const CKString& modelName, const CKString& printerName, int32_t mode);
    virtual ~CommonFeatureConfigMgr();

    // Reads both lists from the common configuration data; false when the
    // first is empty.
    bool LoadSourceRecords();
    // The lists as given (tests and callers that hold them already).
    void SetSourceRecords(std::vector<CommonConfigurationRecord> first, std::vector<CommonConfigurationRecord> second);

    static uint8_t EnforcementOf(const CKString& kind);
    // Replaces the stored entry of the same kind, common name and key field
    // by field, or appends the entry.
    void AddOrReplaceEntry(const CommonFeatureConfigEntry& entry);
    // Translates the source records (with mode 2 both lists, the model's
    // first, the printer's replacing them; else the first) into entries.
    // False for an empty source. Records without a translation are left out.
    bool MapCommonFeatures(std::vector<CommonFeatureConfigEntry>& out);
    const std::vector<CommonFeatureConfigEntry>& GetEntries() const noexcept { return m_vEntries; }

    // Every data-model feature and value name the translation uses, with
    // whether the vocabulary holds it (for the checks of the table).
    static std::vector<std::pair<CKString, bool>> CheckVocabularyNames();

private:
    void MapRecord(const CommonConfigurationRecord& record);

    CKString m_sModelName;
    CKString m_sPrinterName;
    int32_t m_nMode;
    std::vector<CommonConfigurationRecord> m_vFirst;
    std::vector<CommonConfigurationRecord> m_vSecond;
    std::vector<CommonFeatureConfigEntry> m_vEntries;
};
