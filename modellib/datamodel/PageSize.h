#pragma once
// PageSize: a small copyable handle on one entry of a PageSizeDictionary. It
// owns neither the dictionary nor the entry; it reads every property from
// the entry and makes every change through the dictionary, so that the
// dictionary's lock and indexes stay in charge. The entry stays valid as
// long as the dictionary.
//
// A default-made handle has neither dictionary nor entry: it compares less
// than every handle with an entry, and reading or changing through it throws
// ExceptionInvalidArgumentNullPointer.

#include <cstdint>

#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class PageSize {
public:
    PageSize() noexcept = default;
    PageSize(PageSizeDictionary& dictionary, const PageSizeDictionaryEntry& entry) noexcept
        : m_pDictionary(&dictionary), m_pEntry(&entry)
    {
    }

    bool HasEntry() const noexcept { return m_pEntry != nullptr; }
    const PageSizeDictionaryEntry* GetEntry() const noexcept { return m_pEntry; }
    PageSizeDictionary* GetDictionary() const noexcept { return m_pDictionary; }

    // ---- read from the entry
    const ValueId& GetValueId() const { return Entry().GetValueId(); }
    const CKString& GetDefaultDisplayString() const { return Entry().GetDefaultDisplayString(); }
    const Dimension& GetWidth() const { return Entry().GetWidth(); }
    const Dimension& GetLength() const { return Entry().GetLength(); }
    const ValueId& GetDisplayUnits() const { return Entry().GetDisplayUnits(); }
    int32_t GetMsId() const { return Entry().GetMsId(); }
    const CKString& GetMsFormName() const { return Entry().GetMsFormName(); }
    const CKString& GetMsPageMediaSizeOptionName() const { return Entry().GetMsPageMediaSizeOptionName(); }
    bool IsPredefinedMsOptionName() const { return Entry().IsPredefinedMsOptionName(); }
    DataModelIds::PageSizeTypeEnum GetType() const { return Entry().GetType(); }
    const CKString& GetAdobeNameString() const { return Entry().GetAdobeNameString(); }
    // The override display string, else the form name, else the default display string.
    const CKString& GetDisplayString() const;
    // The entry's margins; one never set (equal to the dictionary's initial
    // margin value) is replaced by the dictionary's default margin of its position.
    void GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;

    // ---- changed through the dictionary
    void SetDimensions(const Dimension& width, const Dimension& length);
    void SetDisplayUnits(const ValueId& units);
    void SetOverrideDisplayString(const CKString& text);
    void SetMsId(int32_t msId);
    void SetMsFormName(const CKString& name);
    void SetMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                    const Dimension& margin4);
    void SetType(DataModelIds::PageSizeTypeEnum type);

    // Same entry, or entries of the same value; a handle without entry
    // equals only another such handle.
    bool operator==(const PageSize& other) const noexcept;
    bool operator!=(const PageSize& other) const noexcept { return !(*this == other); }
    // By value number; a handle without entry is less than any with one.
    bool operator<(const PageSize& other) const noexcept;

    // "PageSize: " and the value's dump text.
    CKString GetDumpDisplayString(bool verbose) const;

private:
    const PageSizeDictionaryEntry& Entry() const;
    PageSizeDictionary& Dictionary() const;

    PageSizeDictionary* m_pDictionary = nullptr;
    const PageSizeDictionaryEntry* m_pEntry = nullptr;
};
