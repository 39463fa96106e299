/*
 * Keeps short lists of recently used texts in the registry, with one key per printer and feature
 * and one numbered string value per list position. Initialize has to come first, because the
 * printer key it sets is part of the paths; until then the list operations answer false. A fixed
 * table decides which features have a list and how long it may grow. Adding and replacing both end
 * in WriteList, which writes from position 0 and then removes what lies past the new end.
 */
#include "toolbox/persist/MRUReaderWriter.h"

#include <algorithm>

#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr char16_t kValueNamePrefix[] = u"MRU";
constexpr char16_t kDriverUserBasePath[] = u"Software\\Kovra\\PrinterDriver\\V5.0\\";

// The position of a value name "MRU<decimal>"; false for any other name.
bool ParsePosition(const CKString& name, int32_t& position) {
    // Has to equal the length of kValueNamePrefix.
    const int prefix = 3;
    // At most nine digits are accepted, so the result stays within 999999999 and cannot overflow
    // int32_t. The bare prefix without digits is refused.
    if (name.GetLength() <= prefix || name.GetLength() > prefix + 9 ||
        name.Left(prefix).CompareNoCase(kValueNamePrefix) != 0)
        return false;
    position = 0;
    for (int i = prefix; i < name.GetLength(); ++i) {
        const char16_t c = name.GetAt(i);
        if (c < u'0' || c > u'9')
            return false;
        // For "MRU12" this gives 1, then 1 * 10 + 2 = 12. Leading zeros are accepted, so "MRU07"
        // gives 7.
        position = position * 10 + (c - u'0');
    }
    return true;
}

}  // namespace

const std::array<_MRU_PERSISTENCE_DATA, MRUReaderWriter::kPersistenceTableSize>&
MRUReaderWriter::GetPersistenceTable() noexcept {
    // Made on first use (its texts need the string type's own start-up).
    static const std::array<_MRU_PERSISTENCE_DATA, kPersistenceTableSize> table = {{
        {177, 10, CKString(u"MediaDescription")},     // media-description
        {174, 10, CKString(u"MediaColor")},           // media-color
        {175, 10, CKString(u"MediaType")},            // media-type
        {2196, 10, CKString(u"OrderedStock")},        // kdrv-priv-ui-ordered-stock
        {437, 10, CKString(u"MediaSize")},            // kdrv-media-size-custom-name
        {2178, 10, CKString(u"JobName")},             // kdrv-priv-ui-job-name
        {2177, 10, CKString(u"SenderName")},          // kdrv-priv-ui-sender-name
        {2176, 10, CKString(u"RecipientName")},       // kdrv-priv-ui-recipient-name
        {467, 10, CKString(u"SaveName")},             // kdrv-ui-save-name
        {721, 10, CKString(u"SaveLocation")},         // kdrv-ui-save-location
        {541, 10, CKString(u"SaveBackgroundForm")},   // kdrv-ui-form-save-name
        {573, 10, CKString(u"MediaName")},            // kdrv-media-or-media-key-name
        {138, 10, CKString(u"UserTRC")},              // trc-name
        {244, 10, CKString(u"DefaultUserId")},        // kdrv-job-accounting-user-id
        {71, 10, CKString(u"UseBackgroundForm")},     // form-name
    }};
    return table;
}

// The row belongs to the static table, so callers may keep the pointer and must not free it.
const _MRU_PERSISTENCE_DATA* MRUReaderWriter::FindPersistenceData(int32_t feature) noexcept {
    for (const _MRU_PERSISTENCE_DATA& row : GetPersistenceTable())
        if (row.feature == feature)
            return &row;
    return nullptr;
}

CKString MRUReaderWriter::GetValueName(int32_t position) {
    return KovraUtilities::formatString(u"%s%ld", kValueNamePrefix, position);
}

void MRUReaderWriter::Initialize(const CKString& printerName, void* printerHandle) {
    // Calling again with an empty name unbinds the object, since an empty key is what
    // IsInitialized tests.
    m_printerKey = printerName.IsEmpty() ? CKString()
                                         : KovraUtilities::ConvertPrinterNameToRegistryKey(printerName, printerHandle);
}

// For feature 175 the path ends in the printer key followed by "\MediaType". Callers check
// IsInitialized first, as an empty printer key would leave a gap in the path.
CKString MRUReaderWriter::GetFeatureKeyPath(const _MRU_PERSISTENCE_DATA& row) const {
    return CKString(kDriverUserBasePath) + m_printerKey + u"\\" + row.keyName;
}

bool MRUReaderWriter::GetMostRecentlyUsedStrings(int32_t feature, std::vector<CKString>& out) const {
    out.clear();
    const _MRU_PERSISTENCE_DATA* row = FindPersistenceData(feature);
    if (!row || !IsInitialized())
        return false;
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, m_hive, GetFeatureKeyPath(*row), plat::KEY_READ))
            return false;
        // Gaps are closed while reading: with "A" at 0, nothing at 1 and "C" at 2, the result is
        // "A", "C".
        for (int32_t position = 0; position < row->valuesKept; ++position) {
            CKString text = key.GetStringValue(GetValueName(position));
            if (!text.IsEmpty())
                out.push_back(text);
        }
    } catch (const ExceptionRegistryRequest&) {
        // A failure halfway drops the texts already read, so callers do not see a partial list.
        out.clear();
    }
    return !out.empty();
}

bool MRUReaderWriter::WriteList(const _MRU_PERSISTENCE_DATA& row, const std::vector<CKString>& values) const {
    if (!IsInitialized())
        return false;
    try {
        RegistryKey key =
            RegistryKey::CreateRegistryKey(m_hive, GetFeatureKeyPath(row), plat::KEY_READ | plat::KEY_WRITE);
        // After the loop this is also the number of values written, and so the first position to
        // remove.
        int32_t position = 0;
        for (const CKString& value : values) {
            if (position >= row.valuesKept)
                break;
            key.SetStringValue(GetValueName(position++), value);
        }
        // Positions past the new end (a shorter list, or a count that was
        // larger once) are removed.
        std::vector<CKString> names;
        // The names are collected before any value is deleted, so deleting does not disturb the
        // enumeration.
        key.EnumValueNames(names);
        for (const CKString& name : names) {
            int32_t stored = 0;
            // After three values are written, "MRU3" and "MRU9" go while "MRU2" and values with
            // other names stay. An empty list removes every numbered value but leaves the key.
            if (ParsePosition(name, stored) && stored >= position)
                key.DeleteValue(name);
        }
        return true;
    } catch (const ExceptionRegistryRequest&) {
        return false;
    }
}

bool MRUReaderWriter::AddMostRecentlyUsedString(int32_t feature, const CKString& value) const {
    const _MRU_PERSISTENCE_DATA* row = FindPersistenceData(feature);
    if (!row || value.IsEmpty() || !IsInitialized())
        return false;
    std::vector<CKString> list;
    // The answer is ignored because having no list yet is normal; list is then empty.
    GetMostRecentlyUsedStrings(feature, list);
    // Removing before inserting moves a known text to the front: adding "C" to "A", "B", "C" gives
    // "C", "A", "B".
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
    list.insert(list.begin(), value);
    return WriteList(*row, list);
}

bool MRUReaderWriter::SetMostRecentlyUsedStrings(int32_t feature, const std::vector<CKString>& values) const {
    const _MRU_PERSISTENCE_DATA* row = FindPersistenceData(feature);
    if (!row)
        return false;
    std::vector<CKString> list;
    // Empty texts are dropped before WriteList cuts the list, so they use up none of the places.
    // Duplicates are kept.
    for (const CKString& v : values)
        if (!v.IsEmpty())
            list.push_back(v);
    return WriteList(*row, list);
}

bool MRUReaderWriter::ClearMostRecentlyUsedValues(int32_t feature) const {
    const _MRU_PERSISTENCE_DATA* row = FindPersistenceData(feature);
    if (!row || !IsInitialized())
        return false;
    try {
        RegistryKey printerKey;
        // The printer's key is opened, not the feature's, because the feature's key is deleted by
        // name from its parent.
        if (!RegistryKey::OpenRegistryKey(printerKey, m_hive, CKString(kDriverUserBasePath) + m_printerKey,
                                          plat::KEY_READ | plat::KEY_WRITE))
            return true;  // nothing stored
        const uint32_t status = printerKey.DeleteKeyAndSubkeys(row->keyName);
        // A feature key that does not exist counts as cleared.
        return status == plat::ERROR_SUCCESS || status == plat::ERROR_FILE_NOT_FOUND;
    } catch (const ExceptionRegistryRequest&) {
        return false;
    }
}
