#pragma once
// PageSizeDictionary: every page (media) size the driver can offer: the
// built-in sizes (Letter and A4 always, 96 more on request), the current
// user's custom sizes from the registry, sizes added at run time, and one
// placeholder entry that stands for the custom size (value 6730,
// "KovraCustom"; it is in no index).
//
// Unlike the vocabulary dictionaries it is not per thread: each owner makes
// its own and uses it on its own thread. Entries are changed only through
// the dictionary, so that every index follows a change of a key.
//
// Each thread keeps a copy of the last dictionary it made of each kind
// (all sizes or two, with a loader or without), and a later one of the same
// kind is made as a copy of it (the built-in sizes' names asked of the new
// loader again) while everything else it was made from holds: the texts'
// resources (locale, number format, text resources), the spooler context,
// the thread's identity and the registry (plat::RegChangeStamp: no write of
// any process since, and at most a second old; when the stamp alone moved,
// the user's custom sizes are read again and the copy serves on while they
// are the ones it was made from, form ids included). The result is the same as
// a dictionary made afresh, down to the order of entries of equal keys.
// The entries and indexes of a dictionary so made are handed on to the
// thread's next dictionary of the same kind when it is destroyed on its
// thread with nothing but additions made to them (a change of an entry, or
// a look at an index itself, keeps them out): the additions are taken out
// again, the indexes made on first use dropped and the built-in sizes'
// names asked of the new loader, so the next one starts from what a copy
// of the kept dictionary would hold, in the same order. They are handed on
// only while the kept copy they were made from is the one a build serves.
// A thread with no such copy yet starts from the built-in sizes the process
// made last of the kind, when they were made under the texts' resources the
// thread reads now (the names again from its own loader); it reads the
// custom sizes itself, and keeps those shared built-in sizes with a copy of
// the entries after them.
//
// Indexes: PageSizeValueEnumIndex (owning, by value enum),
// PageSizeDimensionIndex (by the dimension key of width and length: the
// longer side in whole millimetres in the upper 16 bits, the shorter in the
// lower, plus 0x10000, so that orientation does not matter),
// PageSizeTypeIndex (by type); PageSizeMsIdIndex (by paper number),
// PageSizeMsFormNameIndex (by form name) and PageSizeKovraNameIndex (by the
// override display string, or the default one when it is empty) are made on
// first use.
//
// Custom sizes live per user below "Software\Kovra\PrinterDriver\": key
// "Kovra Custom Paper Sizes\<name>" with the DWORDs
// "WidthInThousandthsOfAMillimeter" and "LengthInThousandthsOfAMillimeter"
// and the boolean "IsMetricUnits"; their form ids (from 10000 on) under
// "Generated Custom Form Ids", one value per size name and the counter
// "Next Custom Form Id".

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/Dictionary.h"
#include "modellib/datamodel/DictionaryIndexWithDuplicate.h"
#include "modellib/datamodel/DictionaryIndexWithUnique.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class ProductStringLoader;
class User;

class PageSizeValueEnumIndex
    : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, PageSizeDictionaryEntry,
                                       IntegerHashTraits<DataModelIds::tagValueEnum>> {
public:
    DataModelIds::tagValueEnum GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const DataModelIds::tagValueEnum& key) const override;
};

class PageSizeDimensionIndex : public DictionaryIndexWithDuplicate<int32_t, PageSizeDictionaryEntry> {
public:
    int32_t GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const int32_t& key) const override;
    // The key of two sides, in either order.
    static int32_t GetDimensionKey(const Dimension& width, const Dimension& length);
};

class PageSizeTypeIndex : public DictionaryIndexWithDuplicate<int32_t, PageSizeDictionaryEntry> {
public:
    int32_t GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const int32_t& key) const override;
};

class PageSizeMsIdIndex : public DictionaryIndexWithDuplicate<int32_t, PageSizeDictionaryEntry> {
public:
    int32_t GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const int32_t& key) const override;
};

class PageSizeMsFormNameIndex
    : public DictionaryIndexWithDuplicate<CKString, PageSizeDictionaryEntry, CKStringHashTraits> {
public:
    CKString GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

class PageSizeKovraNameIndex
    : public DictionaryIndexWithDuplicate<CKString, PageSizeDictionaryEntry, CKStringHashTraits> {
public:
    CKString GetKey(const PageSizeDictionaryEntry& entry, unsigned part, bool& more) const override;
    CKString GetKeyDisplayString(const CKString& key) const override { return key; }
};

class PageSizeDictionary {
public:
    using EntryRefs = std::vector<const PageSizeDictionaryEntry*>;

    // The value of the custom-size placeholder and of the fallback entry.
    static constexpr DataModelIds::tagValueEnum kCustomSizeValueEnum = static_cast<DataModelIds::tagValueEnum>(6730);
    static constexpr DataModelIds::tagValueEnum kLetterValueEnum = static_cast<DataModelIds::tagValueEnum>(6430);
    // The first form id given to a custom size.
    static constexpr int32_t kFirstCustomFormId = 10000;

    // The loader (may be null, not owned) gives the display names of the
    // built-in sizes and of the placeholder. allSizes: all 98 built-in
    // sizes, else Letter and A4 only. Outside the spooler the current user's
    // custom sizes are read from the registry.
    PageSizeDictionary(ProductStringLoader* loader, bool allSizes);
    virtual ~PageSizeDictionary();
    PageSizeDictionary(const PageSizeDictionary&) = delete;
    PageSizeDictionary& operator=(const PageSizeDictionary&) = delete;

    virtual void Dump() const {}

    // ---- look-ups
    // True for 6730 and for every value of an entry.
    bool Exists(const ValueId& value) const;
    // 6730: the placeholder; a value of an entry: that entry; any other
    // value, or a failure while looking: the Letter entry (6430).
    const PageSizeDictionaryEntry& GetPageSizeEntryRef(const ValueId& value);

    bool AnyExist(const Dimension& width, const Dimension& length) const;
    bool AnyExist(DataModelIds::PageSizeTypeEnum type) const;
    // False for 0.
    bool AnyExist(int32_t msId) const;
    // The name index or the form-name index has the text.
    bool AnyExist(const CKString& name) const;

    // Empty when nothing matches. Several entries of one key come in index
    // order: the second, third, ... added, then the first.
    EntryRefs GetPageSizeEntryRefs(const Dimension& width, const Dimension& length) const;
    EntryRefs GetPageSizeEntryRefs(DataModelIds::PageSizeTypeEnum type) const;
    EntryRefs GetPageSizeEntryRefs(int32_t msId) const;
    // The matches of the name index, then those of the form-name index (an
    // entry that matches both comes twice).
    EntryRefs GetPageSizeEntryRefs(const CKString& name) const;

    const Dimension& GetInitialMarginValue() const noexcept { return m_oInitialMarginValue; }
    void GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;
    void SetDefaultMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                           const Dimension& margin4);

    // ---- changes (each answers the stored entry)
    // Adds a copy (ExceptionDuplicateDictionaryIndexEntry when its value is present).
    const PageSizeDictionaryEntry& AddNewEntry(const PageSizeDictionaryEntry& entry);
    const PageSizeDictionaryEntry& ReplaceEntry(const PageSizeDictionaryEntry& oldEntry,
                                                const PageSizeDictionaryEntry& replacement);
    // Change one field of a stored entry; ExceptionUnknownKeyRequest (and
    // nothing changed) for an entry that is not stored, such as the placeholder.
    const PageSizeDictionaryEntry& SetDimensions(const PageSizeDictionaryEntry& entry, const Dimension& width,
                                                 const Dimension& length);
    const PageSizeDictionaryEntry& SetDisplayUnits(const PageSizeDictionaryEntry& entry, const ValueId& units);
    const PageSizeDictionaryEntry& SetOverrideDisplayString(const PageSizeDictionaryEntry& entry,
                                                            const CKString& text);
    const PageSizeDictionaryEntry& SetMsId(const PageSizeDictionaryEntry& entry, int32_t msId);
    const PageSizeDictionaryEntry& SetMsFormName(const PageSizeDictionaryEntry& entry, const CKString& name);
    const PageSizeDictionaryEntry& SetPageSizeType(const PageSizeDictionaryEntry& entry,
                                                   DataModelIds::PageSizeTypeEnum type);
    const PageSizeDictionaryEntry& SetMargins(const PageSizeDictionaryEntry& entry, const Dimension& margin1,
                                              const Dimension& margin2, const Dimension& margin3,
                                              const Dimension& margin4);

    // A size of the given dimensions. Unless the type is a custom kind, a
    // size that matches an entry of another kind in whole millimetres is
    // merged into that entry (the non-empty names and a non-zero paper
    // number are set on it). Otherwise a new entry gets a value of
    // "kdrv-media-size-option" named after the override display string (or
    // the form name, or text resource 713), with " 2", " 3", ... when taken.
    const PageSizeDictionaryEntry& AddNewEntry(const Dimension& width, const Dimension& length,
                                               const ValueId& displayUnits, DataModelIds::PageSizeTypeEnum type,
                                               const CKString& overrideDisplayString, int32_t msId,
                                               const CKString& msFormName);
    // Adds a user's custom size (type 25003) under the value
    // "custom_size[<name>]"; false, with nothing added, when that value is
    // present.
    bool AddCustomSize(const CKString& name, const Dimension& width, const Dimension& length,
                       DataModelIds::tagValueEnum displayUnits, int32_t msId);
    // Rebuilds the placeholder: Letter size for inches (7492), else A4. The
    // placeholder object is kept, so references to it stay valid.
    void DefaultCustomSizeUnitsChanged(const ValueId& units);

    // ---- statics
    // "custom_size[" + name + "]".
    static CKString CreateCustomSizeValueString(const CKString& name);
    // The current user's form id of a custom size: the id stored for the
    // name when it is 10000 or more, else a new one from the per-user
    // counter (stored for the name).
    static int32_t GetCustomSizeMsId(const CKString& name);
    static CKString GetPageSizeStringFromDimensions(const Dimension& width, const Dimension& length,
                                                    const ValueId& units, bool localized)
    {
        return PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(width, length, units, localized);
    }

    // ---- indexes
    // (An index given out keeps the entries from being handed on.)
    PageSizeValueEnumIndex& GetPageSizeValueEnumIndex() const noexcept
    {
        KeepStore();
        return *m_pValueEnumIndex;
    }
    PageSizeDimensionIndex& GetPageSizeDimensionIndex() const noexcept
    {
        KeepStore();
        return *m_pDimensionIndex;
    }
    PageSizeTypeIndex& GetPageSizeTypeIndex() const noexcept
    {
        KeepStore();
        return *m_pTypeIndex;
    }
    // Made (under the lock) on first call and filled with every entry; the
    // look-ups that need them make them too, also on a const dictionary.
    PageSizeMsIdIndex& GetPageSizeMsIdIndex() const;
    PageSizeMsFormNameIndex& GetPageSizeMsFormNameIndex() const;
    PageSizeKovraNameIndex& GetPageSizeKovraNameIndex() const;

    size_t GetNumberOfEntries() const noexcept { return m_oDictionary.GetNumberOfEntries(); }

private:
    // The dictionary this thread made last for the same kind of build, kept
    // as a copy while what it was made from holds (see the source).
    struct Kept;
    struct KeptCopy {};
    // The entries and indexes, and the thread's store of them handed on.
    struct Store;
    struct StorePool;
    struct Start;
    PageSizeDictionary(ProductStringLoader* loader, bool allSizes, Start&& start);
    // No longer handed on (an entry changed in place, or an index given out).
    void KeepStore() const noexcept;
    // Hands the store on to the thread's next dictionary of its kind, when it may be.
    void HandOnStore() noexcept;
    void Added(PageSizeDictionaryEntry* entry);
    // A copy of source's entries from the from-th on, as Kept keeps it.
    PageSizeDictionary(const PageSizeDictionary& source, KeptCopy, size_t from = 0);
    void MakeIndexes();
    // Adds copies of source's entries (from the from-th on) in the order
    // source added them; with freshNames, the first builtIns (the built-in
    // sizes) take their display names from this dictionary's loader again.
    void CopyEntriesFrom(const PageSizeDictionary& source, bool freshNames, size_t builtIns, size_t from = 0);

    const PageSizeDictionaryEntry& GetCustomPageSizeDictionaryEntryRef();
    // The stored entry of the fallback value, else the placeholder.
    const PageSizeDictionaryEntry& GetFallbackEntryRef();
    PageSizeDictionaryEntry MakeEntry(const ValueId& value, const Dimension& width, const Dimension& length,
                                      const ValueId& units, const CKString& overrideDisplayString, int32_t msId,
                                      DataModelIds::PageSizeTypeEnum type) const;
    // The texts' resources the sizes were made under.
    std::unique_ptr<PageSizeDisplayStrings> AddBuiltInSizes(bool allSizes);
    // One custom size as the registry holds it, and the sizes as a build
    // reads them (the same, read again, make the same entries).
    struct StoredCustomSize;
    static bool ReadStoredCustomSize(const User& user, const CKString& name, StoredCustomSize& out);
    static bool StoredCustomSizesAre(const std::vector<StoredCustomSize>& sizes);
    // Adds the user's custom sizes; read receives what was read of them.
    void LoadUserCustomSizes(std::vector<StoredCustomSize>& read);
    // AddCustomSize's entry; null when the value is present.
    const PageSizeDictionaryEntry* AddCustomSizeEntry(const CKString& name, const Dimension& width,
                                                      const Dimension& length,
                                                      DataModelIds::tagValueEnum displayUnits, int32_t msId);

    std::unique_ptr<Store> m_pStore;
    // The store's; mutable through the reference for the indexes made on first use.
    Dictionary<PageSizeDictionaryEntry>& m_oDictionary;
    ProductStringLoader* m_pProductStringLoader;
    PageSizeValueEnumIndex* m_pValueEnumIndex = nullptr;
    PageSizeDimensionIndex* m_pDimensionIndex = nullptr;
    PageSizeTypeIndex* m_pTypeIndex = nullptr;
    mutable PageSizeMsIdIndex* m_pMsIdIndex = nullptr;
    mutable PageSizeMsFormNameIndex* m_pMsFormNameIndex = nullptr;
    mutable PageSizeKovraNameIndex* m_pKovraNameIndex = nullptr;
    Dimension m_oInitialMarginValue;
    Dimension m_aDefaultMargins[4];
    std::unique_ptr<PageSizeDictionaryEntry> m_pCustomPageSizeEntry;
    // The entries in the order they were added while the dictionary was
    // made (kept only by a dictionary that Kept holds).
    std::vector<const PageSizeDictionaryEntry*> m_vAddedInOrder;
    // The values of the unnamed sizes m_sUnnamedBase 1 to m_iUnnamedTaken
    // are all taken (0: nothing known); KeepStore forgets it.
    CKString m_sUnnamedBase;
    mutable int32_t m_iUnnamedTaken = 0;
};
