#include "modellib/datamodel/PageSizeDictionaryEntry.h"

#include "modellib/datamodel/PageSizeDictionary.h"

#include <langinfo.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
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

// The text of a size, made from its parts each time.
CKString MakeSizeText(const Dimension& width, const Dimension& length, DataModelIds::tagValueEnum unitsEnum,
                      bool localized)
{
    const bool widthIsLonger = length < width;
    const Dimension& shorter = widthIsLonger ? length : width;
    const Dimension& longer = widthIsLonger ? width : length;
    if (unitsEnum == PageSizeDictionaryEntry::kUnitsInches) {
        const CKString a = SnapToTenthOfAnInch(shorter).GetStringValue(Dimension::UNITS_INCHES, 2, kRounding, true, localized);
        const CKString b = SnapToTenthOfAnInch(longer).GetStringValue(Dimension::UNITS_INCHES, 2, kRounding, true, localized);
        return JoinSides(a, b, localized, kTextIdInchesFormat, u"%s x %s");
    }
    const CKString a = shorter.GetStringValue(Dimension::UNITS_MMS, 0, kRounding, false, localized);
    const CKString b = longer.GetStringValue(Dimension::UNITS_MMS, 0, kRounding, false, localized);
    return JoinSides(a, b, localized, kTextIdMillimetresFormat, u"%s x %s mm");
}

// What the texts of sizes depend on besides the sizes: the number texts'
// loader, the locale variables (the language the text resources are read
// in and the country the paper family follows come from them; a loader
// answers the same text for an id while the language holds) and the C
// library's decimal point (the digits are printed by snprintf). While these
// hold, every text reads as it did.
struct SizeTextSources {
    Number::TextResourceLoader loader = nullptr;
    std::string lcAll, lcMessages, lang;
    std::string decimalPoint;

    static const char* Variable(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "";
    }
    bool IsNow() const
    {
        return loader == Number::GetTextResourceLoader() && lcAll == Variable("LC_ALL") &&
               lcMessages == Variable("LC_MESSAGES") && lang == Variable("LANG") &&
               decimalPoint == nl_langinfo(RADIXCHAR);
    }
    void TakeNow()
    {
        loader = Number::GetTextResourceLoader();
        lcAll = Variable("LC_ALL");
        lcMessages = Variable("LC_MESSAGES");
        lang = Variable("LANG");
        decimalPoint = nl_langinfo(RADIXCHAR);
    }
};

// A size as its text sees it: both sides as given, the units and the form.
struct SizeTextKey {
    double width;
    int widthUnits;
    double length;
    int lengthUnits;
    int units;
    bool localized;
    bool operator<(const SizeTextKey& o) const
    {
        return std::tie(width, widthUnits, length, lengthUnits, units, localized) <
               std::tie(o.width, o.widthUnits, o.length, o.lengthUnits, o.units, o.localized);
    }
};

// The texts this thread made last, all under the sources they hold; any
// change of the sources drops them. A size added at run time is mostly one
// of a few (the same ones again for every model built), so a small number
// is kept.
struct MadeSizeTexts {
    bool held = false;
    SizeTextSources sources;
    std::map<SizeTextKey, CKString> texts;
};
constexpr size_t kMaxMadeSizeTexts = 64;

} // namespace

PageSizeDictionaryEntry::PageSizeDictionaryEntry(const ValueId& value, const Dimension& width, const Dimension& length,
                                                 const ValueId& displayUnits, const CKString& overrideDisplayString,
                                                 int32_t msId, const CKString& msFormName, const Dimension& margin1,
                                                 const Dimension& margin2, const Dimension& margin3,
                                                 const Dimension& margin4, DataModelIds::PageSizeTypeEnum type,
                                                 const CKString& adobeName, const CKString& msPageMediaSizeOptionName,
                                                 bool predefinedMsOptionName, bool localized,
                                                 PageSizeDisplayStrings* displayStrings)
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
    m_sDefaultDisplayString = displayStrings && displayStrings->IsLocalized() == localized
                                  ? displayStrings->For(m_oWidth, m_oLength, m_oDisplayUnits)
                                  : GetPageSizeStringFromDimensions(m_oWidth, m_oLength, m_oDisplayUnits, localized);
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
    m_iDimensionKey = other.m_iDimensionKey;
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
    m_iDimensionKey = PageSizeDimensionIndex::GetDimensionKey(m_oWidth, m_oLength);
}

void PageSizeDictionaryEntry::SetMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                                         const Dimension& margin4)
{
    m_aMargins[0] = margin1;
    m_aMargins[1] = margin2;
    m_aMargins[2] = margin3;
    m_aMargins[3] = margin4;
}

namespace {

// The text made afresh; other units than inches and millimetres are those
// of the user's locale.
CKString MakeSizeTextAfresh(const Dimension& width, const Dimension& length, const ValueId& units, bool localized)
{
    DataModelIds::tagValueEnum unitsEnum = units.GetValueEnum();
    if (unitsEnum != PageSizeDictionaryEntry::kUnitsInches && unitsEnum != PageSizeDictionaryEntry::kUnitsMillimetres)
        unitsEnum = OperatingSystem().UseEnglishPaperSizes() ? PageSizeDictionaryEntry::kUnitsInches
                                                             : PageSizeDictionaryEntry::kUnitsMillimetres;
    return MakeSizeText(width, length, unitsEnum, localized);
}

}  // namespace

CKString PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(const Dimension& width, const Dimension& length,
                                                                  const ValueId& units, bool localized)
{
    const DataModelIds::tagValueEnum unitsEnum = units.GetValueEnum();
    // The locale's units are read anew each time.
    if (unitsEnum != kUnitsInches && unitsEnum != kUnitsMillimetres)
        return MakeSizeTextAfresh(width, length, units, localized);
    const SizeTextKey key{width.GetValue(width.GetUnits()).GetDoubleValue(), static_cast<int>(width.GetUnits()),
                          length.GetValue(length.GetUnits()).GetDoubleValue(), static_cast<int>(length.GetUnits()),
                          static_cast<int>(unitsEnum), localized};
    // Sides that are no number have no order to be found by.
    if (!std::isfinite(key.width) || !std::isfinite(key.length))
        return MakeSizeText(width, length, unitsEnum, localized);
    thread_local MadeSizeTexts made;
    if (!made.held || !made.sources.IsNow()) {
        made.texts.clear();
        made.held = false;
        made.sources.TakeNow();
        made.held = true;
    }
    if (const auto at = made.texts.find(key); at != made.texts.end())
        return at->second;
    CKString text = MakeSizeText(width, length, unitsEnum, localized);
    if (made.texts.size() >= kMaxMadeSizeTexts)
        made.texts.clear();
    made.texts.emplace(key, text);
    return text;
}

// ---------------------------------------------------------------------------
// Texts of sizes made once per set of resources
// ---------------------------------------------------------------------------

// What the texts depend on besides the sizes. Two numbers stand for the
// number forms: the text of a positive number depends on the positive
// number format and the decimal point alone, and the texts of 3 and of 12.5
// tell every such pair apart (they differ where the two prefixes part).
struct PageSizeDisplayStrings::Resources {
    // What the resources below were read under (not compared).
    SizeTextSources sources;
    bool localized = false;
    bool englishPaperSizes = false;
    CKString wholeNumber;
    CKString fractionNumber;
    CKString inchesFormat;
    CKString millimetresFormat;

    static Resources Read(bool localized)
    {
        Resources r;
        r.sources.TakeNow();
        r.localized = localized;
        r.englishPaperSizes = OperatingSystem().UseEnglishPaperSizes();
        if (localized) {
            r.wholeNumber = Number(3.0).GetStringValue(0, kRounding, false, false, true);
            r.fractionNumber = Number(12.5).GetStringValue(1, kRounding, false, false, true);
            r.inchesFormat = TextResourceLoader::LoadStringW(kTextIdInchesFormat);
            r.millimetresFormat = TextResourceLoader::LoadStringW(kTextIdMillimetresFormat);
        }
        return r;
    }
    bool operator==(const Resources& o) const
    {
        return localized == o.localized && englishPaperSizes == o.englishPaperSizes && wholeNumber == o.wholeNumber &&
               fractionNumber == o.fractionNumber && inchesFormat == o.inchesFormat &&
               millimetresFormat == o.millimetresFormat;
    }
};

// A size as the text sees it: both sides as given (value and units) and
// the display units.
struct PageSizeDisplayStrings::Size {
    double width;
    int widthUnits;
    double length;
    int lengthUnits;
    int units;
    bool operator<(const Size& o) const
    {
        return std::tie(width, widthUnits, length, lengthUnits, units) <
               std::tie(o.width, o.widthUnits, o.length, o.lengthUnits, o.units);
    }
};

using SizeTexts = std::map<PageSizeDisplayStrings::Size, CKString>;

struct PageSizeDisplayStrings::Made {
    SizeTexts texts;                         // made by this build
    std::shared_ptr<const SizeTexts> kept;  // kept by the process for these resources
};

namespace {

struct KeptTexts {
    std::mutex mutex;
    std::optional<PageSizeDisplayStrings::Resources> resources;
    std::shared_ptr<const SizeTexts> texts;  // never changed once kept
};

KeptTexts& Kept()
{
    static KeptTexts kept;
    return kept;
}

PageSizeDisplayStrings::Size SizeOf(const Dimension& width, const Dimension& length, const ValueId& units)
{
    return {width.GetValue(width.GetUnits()).GetDoubleValue(), static_cast<int>(width.GetUnits()),
            length.GetValue(length.GetUnits()).GetDoubleValue(), static_cast<int>(length.GetUnits()),
            static_cast<int>(units.GetValueEnum())};
}

}  // namespace

PageSizeDisplayStrings::PageSizeDisplayStrings(bool localized)
    : m_pResources(std::make_unique<Resources>(Resources::Read(localized))), m_pMade(std::make_unique<Made>())
{
    KeptTexts& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.resources && *kept.resources == *m_pResources)
        m_pMade->kept = kept.texts;
}

PageSizeDisplayStrings::~PageSizeDisplayStrings() = default;

bool PageSizeDisplayStrings::IsLocalized() const noexcept { return m_pResources->localized; }

CKString PageSizeDisplayStrings::For(const Dimension& width, const Dimension& length, const ValueId& units)
{
    const Size size = SizeOf(width, length, units);
    if (m_pMade->kept)
        if (const auto at = m_pMade->kept->find(size); at != m_pMade->kept->end())
            return at->second;
    if (const auto at = m_pMade->texts.find(size); at != m_pMade->texts.end())
        return at->second;
    // (Made afresh: these texts are kept by the build, not by the thread.)
    CKString text = MakeSizeTextAfresh(width, length, units, IsLocalized());
    m_pMade->texts.emplace(size, text);
    return text;
}

bool PageSizeDisplayStrings::ResourcesHold() const
{
    // Under the same sources they read the same without being read again.
    return m_pResources->sources.IsNow() || Resources::Read(m_pResources->localized) == *m_pResources;
}

void PageSizeDisplayStrings::Commit()
{
    if (m_pMade->texts.empty())
        return;
    // The texts were made under the resources read at the start only if
    // they still read the same.
    if (!ResourcesHold())
        return;
    KeptTexts& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    auto texts = std::make_shared<SizeTexts>();
    if (kept.resources && *kept.resources == *m_pResources && kept.texts)
        *texts = *kept.texts;
    kept.resources = *m_pResources;
    texts->merge(m_pMade->texts);
    kept.texts = std::move(texts);
}

void PageSizeDisplayStrings::ForgetKeptTexts()
{
    KeptTexts& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    kept.resources.reset();
    kept.texts.reset();
}
