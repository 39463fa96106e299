#include "modellib/datamodel/PageSizeDictionaryEntry.h"

#include <utility>

#include "toolbox/core/KFormat.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/TextResourceLoader.h"

namespace {

constexpr double kRounding = Number::kdRoundHalfAwayFromZero;
constexpr uint32_t kTextIdInchesFormat = 1838;
constexpr uint32_t kTextIdMillimetresFormat = 1859;

bool SameInWholeMillimetres(const Dimension& a, const Dimension& b)
{
    return Dimension::IsEquivalent(a, b, Dimension::UNITS_MMS, 0, kRounding);
}

// A side within 19 thousandths of an inch of a whole tenth of an inch is
// shown as that tenth (8.49 in reads 8.5, 8.45 in stays 8.45).
Dimension SnapToTenthOfAnInch(const Dimension& side)
{
    const int64_t thousandths = side.GetValue(Dimension::UNITS_1000THS_OF_INCHES).GetIntValue(kRounding);
    const int64_t tenths = static_cast<int64_t>(side.GetValue(Dimension::UNITS_10THS_OF_INCHES).GetIntValue(kRounding)) * 100;
    const int64_t difference = thousandths - tenths;
    if (difference >= -19 && difference <= 19)
        return Dimension(static_cast<double>(tenths), Dimension::UNITS_1000THS_OF_INCHES);
    return side;
}

// The two side texts joined by the localized format of the text resource,
// or by the plain format when not localized or when the resource gives no
// usable format (the resource text comes from outside: a format that does
// not take two texts is not used).
CKString JoinSides(const CKString& shorter, const CKString& longer, bool localized, uint32_t formatId,
                   const char16_t* plainFormat)
{
    CKString text;
    if (localized) {
        const CKString format = TextResourceLoader::LoadStringW(formatId);
        if (!format.IsEmpty()) {
            try {
                text.Format(format.c_str(), shorter, longer);
                return text;
            } catch (const KFormatError&) {
            }
        }
    }
    text.Format(plainFormat, shorter, longer);
    return text;
}

} // namespace

PageSizeDictionaryEntry::PageSizeDictionaryEntry(const ValueId& value, const Dimension& width, const Dimension& length,
                                                 const ValueId& displayUnits, const CKString& overrideDisplayString,
                                                 int32_t msId, const CKString& msFormName, const Dimension& margin1,
                                                 const Dimension& margin2, const Dimension& margin3,
                                                 const Dimension& margin4, DataModelIds::PageSizeTypeEnum type,
                                                 const CKString& adobeName, const CKString& msPageMediaSizeOptionName,
                                                 bool predefinedMsOptionName, bool localized)
    : m_oValue(value),
      m_oDisplayUnits(displayUnits),
      m_sOverrideDisplayString(overrideDisplayString),
      m_iMsId(msId),
      m_sMsFormName(msFormName),
      m_aMargins{margin1, margin2, margin3, margin4},
      m_eType(type),
      m_sAdobeName(adobeName),
      m_sMsPageMediaSizeOptionName(msPageMediaSizeOptionName),
      m_bPredefinedMsOptionName(predefinedMsOptionName)
{
    SetDimensions(width, length);
    m_sDefaultDisplayString = GetPageSizeStringFromDimensions(m_oWidth, m_oLength, m_oDisplayUnits, localized);
}

PageSizeDictionaryEntry::PageSizeDictionaryEntry(const PageSizeDictionaryEntry& other) = default;

PageSizeDictionaryEntry::~PageSizeDictionaryEntry() = default;

PageSizeDictionaryEntry& PageSizeDictionaryEntry::operator=(const PageSizeDictionaryEntry& other)
{
    if (this == &other)
        return *this;
    m_oValue = other.m_oValue;
    m_oWidth = other.m_oWidth;
    m_oLength = other.m_oLength;
    m_oDisplayUnits = other.m_oDisplayUnits;
    m_sDefaultDisplayString = other.m_sDefaultDisplayString;
    m_sOverrideDisplayString = other.m_sOverrideDisplayString;
    m_iMsId = other.m_iMsId;
    m_sMsFormName = other.m_sMsFormName;
    for (int i = 0; i < 4; ++i)
        m_aMargins[i] = other.m_aMargins[i];
    m_eType = other.m_eType;
    m_bFlaggedForDeletion = other.m_bFlaggedForDeletion;
    return *this;
}

bool PageSizeDictionaryEntry::operator==(const PageSizeDictionaryEntry& other) const
{
    if (m_oValue.GetValueEnum() != other.m_oValue.GetValueEnum() || !SameInWholeMillimetres(m_oWidth, other.m_oWidth) ||
        !SameInWholeMillimetres(m_oLength, other.m_oLength) ||
        m_oDisplayUnits.GetValueEnum() != other.m_oDisplayUnits.GetValueEnum() ||
        m_sDefaultDisplayString != other.m_sDefaultDisplayString ||
        m_sOverrideDisplayString != other.m_sOverrideDisplayString || m_iMsId != other.m_iMsId ||
        m_sMsFormName != other.m_sMsFormName)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!SameInWholeMillimetres(m_aMargins[i], other.m_aMargins[i]))
            return false;
    }
    return m_eType == other.m_eType && m_bFlaggedForDeletion == other.m_bFlaggedForDeletion;
}

void PageSizeDictionaryEntry::GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                         Dimension& margin4) const
{
    margin1 = m_aMargins[0];
    margin2 = m_aMargins[1];
    margin3 = m_aMargins[2];
    margin4 = m_aMargins[3];
}

void PageSizeDictionaryEntry::SetDimensions(const Dimension& width, const Dimension& length)
{
    m_oWidth = width;
    m_oLength = length;
    if (m_oLength < m_oWidth)
        std::swap(m_oWidth, m_oLength);
}

void PageSizeDictionaryEntry::SetMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                                         const Dimension& margin4)
{
    m_aMargins[0] = margin1;
    m_aMargins[1] = margin2;
    m_aMargins[2] = margin3;
    m_aMargins[3] = margin4;
}

CKString PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(const Dimension& width, const Dimension& length,
                                                                  const ValueId& units, bool localized)
{
    const bool widthIsLonger = length < width;
    const Dimension& shorter = widthIsLonger ? length : width;
    const Dimension& longer = widthIsLonger ? width : length;

    DataModelIds::tagValueEnum unitsEnum = units.GetValueEnum();
    if (unitsEnum != kUnitsInches && unitsEnum != kUnitsMillimetres)
        unitsEnum = OperatingSystem().UseEnglishPaperSizes() ? kUnitsInches : kUnitsMillimetres;

    if (unitsEnum == kUnitsInches) {
        const CKString a = SnapToTenthOfAnInch(shorter).GetStringValue(Dimension::UNITS_INCHES, 2, kRounding, true, localized);
        const CKString b = SnapToTenthOfAnInch(longer).GetStringValue(Dimension::UNITS_INCHES, 2, kRounding, true, localized);
        return JoinSides(a, b, localized, kTextIdInchesFormat, u"%s x %s");
    }
    const CKString a = shorter.GetStringValue(Dimension::UNITS_MMS, 0, kRounding, false, localized);
    const CKString b = longer.GetStringValue(Dimension::UNITS_MMS, 0, kRounding, false, localized);
    return JoinSides(a, b, localized, kTextIdMillimetresFormat, u"%s x %s mm");
}
