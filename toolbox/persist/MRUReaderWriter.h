#pragma once
// MRUReaderWriter: per-printer lists of recently used texts of a few
// features, kept in the current user's registry.
//
// Layout: HKEY_CURRENT_USER "Software\Kovra\PrinterDriver\V5.0\" + the
// printer's registry key name (KovraUtilities::ConvertPrinterNameToRegistryKey)
// + "\" + the feature's key name from the persistence table; in that key the
// string values "MRU0", "MRU1", ... hold the list, "MRU0" the most recent,
// at most the row's count of them. A feature that the table does not name
// has no list: reads give nothing and writes do nothing.
//
// Registry failures are absorbed as for any per-user data: readers give an
// empty list, writers change nothing and answer false.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/registry/Registry.h"
#include "toolbox/core/CKString.h"

// One row of the persistence table.
struct _MRU_PERSISTENCE_DATA {
    int32_t feature;       // DataModelIds::tagFeatureEnum
    int32_t valuesKept;    // most values in the feature's list
    CKString keyName;      // key below the printer's key
};

class MRUReaderWriter {
public:
    static constexpr size_t kPersistenceTableSize = 15;

    MRUReaderWriter() = default;
    virtual ~MRUReaderWriter() = default;

    // Binds the object to the lists of one printer (its name; the handle is
    // passed on to the key-name conversion). An empty name leaves the object
    // unbound: every operation then does nothing.
    void Initialize(const CKString& printerName, void* printerHandle);
    bool IsInitialized() const noexcept { return !m_printerKey.IsEmpty(); }
    // The hive the lists live in (HKEY_CURRENT_USER unless changed).
    void SetHKEY(plat::HKEY hive) noexcept { m_hive = hive; }

    // The stored texts of the feature, most recent first (empty entries and
    // entries that are not strings are skipped). False when there are none.
    bool GetMostRecentlyUsedStrings(int32_t feature, std::vector<CKString>& out) const;
    // Puts value first; an equal entry (compared exactly) further down is
    // dropped, and the list is cut to the row's count. Empty text is ignored.
    bool AddMostRecentlyUsedString(int32_t feature, const CKString& value) const;
    // Replaces the feature's list (cut to the row's count, empty entries
    // dropped, order kept).
    bool SetMostRecentlyUsedStrings(int32_t feature, const std::vector<CKString>& values) const;
    // Deletes the feature's key.
    bool ClearMostRecentlyUsedValues(int32_t feature) const;

    // The value name of a list position: "MRU" + position in decimal.
    static CKString GetValueName(int32_t position);
    // The table row of a feature, or null.
    static const _MRU_PERSISTENCE_DATA* FindPersistenceData(int32_t feature) noexcept;
    static const std::array<_MRU_PERSISTENCE_DATA, kPersistenceTableSize>& GetPersistenceTable() noexcept;
    // "Software\Kovra\PrinterDriver\V5.0\<printer key>\<feature key>".
    CKString GetFeatureKeyPath(const _MRU_PERSISTENCE_DATA& row) const;

private:
    bool WriteList(const _MRU_PERSISTENCE_DATA& row, const std::vector<CKString>& values) const;

    plat::HKEY m_hive = plat::HKEY_CURRENT_USER;
    CKString m_printerKey;
};
