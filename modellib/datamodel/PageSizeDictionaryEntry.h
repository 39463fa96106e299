#pragma once
// PageSizeDictionaryEntry: one page (media) size of a PageSizeDictionary:
// the value that names it, its width and length, its display units and
// texts, its platform form name and paper number, four margins, its kind and
// its print-schema names.
//
// The width is never greater than the length: the constructor and
// SetDimensions swap the two sides when needed. The default display string
// is computed once, by the constructor, from the dimensions and units; later
// changes of either leave it as it is.
//
// The PPD name, the page-media-size option name and the predefined flag have
// no setters: assignment keeps the target's values of these three, and
// equality does not compare them.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

// The texts of sizes for one dictionary build (see
// PageSizeDictionaryEntry::GetPageSizeStringFromDimensions). The resources a
// text depends on (the number forms and the decimal point, the two size
// formats, the English paper size setting) are read once when it is made;
// a text the process already made under the same resources is reused, and
// Commit keeps the texts this build made for later builds, unless the
// resources changed in the meantime. One build, one thread; the kept texts
// are shared by every thread.
class PageSizeDisplayStrings {
public:
    explicit PageSizeDisplayStrings(bool localized);
    ~PageSizeDisplayStrings();
    PageSizeDisplayStrings(const PageSizeDisplayStrings&) = delete;
    PageSizeDisplayStrings& operator=(const PageSizeDisplayStrings&) = delete;

    bool IsLocalized() const noexcept;
    // As GetPageSizeStringFromDimensions(width, length, units, IsLocalized()).
    CKString For(const Dimension& width, const Dimension& length, const ValueId& units);
    void Commit();
    // True while the resources read at construction still read the same
    // (read again only when the locale variables, the number texts' loader
    // or the C library's decimal point changed since).
    bool ResourcesHold() const;

    // Forgets every kept text (for tests).
    static void ForgetKeptTexts();

    struct Resources;
    struct Size;

private:
    struct Made;
    std::unique_ptr<Resources> m_pResources;
    std::unique_ptr<Made> m_pMade;
};

class PageSizeDictionaryEntry {
public:
    // The display units a page size is shown in.
    static constexpr DataModelIds::tagValueEnum kUnitsMillimetres = static_cast<DataModelIds::tagValueEnum>(7491);
    static constexpr DataModelIds::tagValueEnum kUnitsInches = static_cast<DataModelIds::tagValueEnum>(7492);

    // margin1 to margin4 in the order the callers keep; `localized` selects
    // the localized text form of the default display string.
    PageSizeDictionaryEntry(const ValueId& value, const Dimension& width, const Dimension& length,
                            const ValueId& displayUnits, const CKString& overrideDisplayString, int32_t msId,
                            const CKString& msFormName, const Dimension& margin1, const Dimension& margin2,
                            const Dimension& margin3, const Dimension& margin4, DataModelIds::PageSizeTypeEnum type,
                            const CKString& adobeName, const CKString& msPageMediaSizeOptionName,
                            bool predefinedMsOptionName, bool localized,
                            PageSizeDisplayStrings* displayStrings = nullptr);
    PageSizeDictionaryEntry(const PageSizeDictionaryEntry& other);
    ~PageSizeDictionaryEntry();

    // Copies every field except the PPD name, the option name and the predefined flag.
    PageSizeDictionaryEntry& operator=(const PageSizeDictionaryEntry& other);
    // Value enums, dimensions and margins in whole millimetres, display units,
    // both display strings, paper number, form name, type and deletion flag.
    bool operator==(const PageSizeDictionaryEntry& other) const;
    bool operator!=(const PageSizeDictionaryEntry& other) const { return !(*this == other); }

    const ValueId& GetValueId() const noexcept { return m_oValue; }
    const Dimension& GetWidth() const noexcept { return m_oWidth; }
    const Dimension& GetLength() const noexcept { return m_oLength; }
    // PageSizeDimensionIndex::GetDimensionKey of the two sides, kept with
    // them (the index asks for it at every insertion, copies included).
    int32_t GetDimensionKey() const noexcept { return m_iDimensionKey; }
    const ValueId& GetDisplayUnits() const noexcept { return m_oDisplayUnits; }
    const CKString& GetDefaultDisplayString() const noexcept { return m_sDefaultDisplayString; }
    const CKString& GetOverrideDisplayString() const noexcept { return m_sOverrideDisplayString; }
    int32_t GetMsId() const noexcept { return m_iMsId; }
    const CKString& GetMsFormName() const noexcept { return m_sMsFormName; }
    void GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const;
    DataModelIds::PageSizeTypeEnum GetType() const noexcept { return m_eType; }
    bool IsFlaggedForDeletion() const noexcept { return m_bFlaggedForDeletion; }
    const CKString& GetAdobeNameString() const noexcept { return m_sAdobeName; }
    const CKString& GetMsPageMediaSizeOptionName() const noexcept { return m_sMsPageMediaSizeOptionName; }
    bool IsPredefinedMsOptionName() const noexcept { return m_bPredefinedMsOptionName; }

    // Assigns, then swaps the two so that the width is not greater than the
    // length, and keys the new sides.
    void SetDimensions(const Dimension& width, const Dimension& length);
    void SetDisplayUnits(const ValueId& units) { m_oDisplayUnits = units; }
    void SetOverrideDisplayString(const CKString& text) { m_sOverrideDisplayString = text; }
    void SetMsId(int32_t msId) noexcept { m_iMsId = msId; }
    void SetMsFormName(const CKString& name) { m_sMsFormName = name; }
    void SetMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                    const Dimension& margin4);
    void SetType(DataModelIds::PageSizeTypeEnum type) noexcept { m_eType = type; }
    void SetFlagForDeletion(bool flag) noexcept { m_bFlaggedForDeletion = flag; }

    void Dump() const {}

    // The text of a size: the shorter side, " x ", the longer side, in
    // inches (7492: up to two decimals, trailing zeros dropped, a side within
    // 0.019 in of a tenth of an inch shown as that tenth) or millimetres
    // (7491: whole millimetres; "mm" follows). Other units: inches when the
    // user's locale uses English paper sizes, else millimetres. Localized:
    // the text resources' formats (1838 inches, 1859 millimetres) and
    // number forms. The texts a thread made last in inches or millimetres
    // are given again while what they were made from (the number texts'
    // loader, the locale variables, the C library's decimal point) holds.
    static CKString GetPageSizeStringFromDimensions(const Dimension& width, const Dimension& length,
                                                    const ValueId& units, bool localized);

private:
    ValueId m_oValue;
    Dimension m_oWidth;
    Dimension m_oLength;
    int32_t m_iDimensionKey = 0;
    ValueId m_oDisplayUnits;
    CKString m_sDefaultDisplayString;
    CKString m_sOverrideDisplayString;
    int32_t m_iMsId;
    CKString m_sMsFormName;
    Dimension m_aMargins[4];
    DataModelIds::PageSizeTypeEnum m_eType;
    bool m_bFlaggedForDeletion = false;
    CKString m_sAdobeName;
    CKString m_sMsPageMediaSizeOptionName;
    bool m_bPredefinedMsOptionName;
};
