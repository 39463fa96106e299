// The page-size dictionary: built-in sizes, look-ups by value, dimensions,
// type, paper number and name, changes through the dictionary, sizes added
// at run time, the user's custom sizes and form ids in the registry (also
// when the stored data is damaged), and the PageSize handle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/tests/ChildProcess.h"
#include "platform/win/Identity.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;

// Readable texts in failure messages (internal to this file).
static void PrintTo(const CKString& text, std::ostream* out)
{
    *out << '"' << text.ToUtf8() << '"';
}

namespace {

constexpr tagValueEnum V(int32_t n) { return static_cast<tagValueEnum>(n); }

Dimension Mm(double millimetres) { return Dimension(millimetres, Dimension::UNITS_MMS); }
Dimension Thou(double thousandthsOfAMillimetre) { return Dimension(thousandthsOfAMillimetre, Dimension::UNITS_1000THS_OF_MMS); }
Dimension In(double inches) { return Dimension(inches, Dimension::UNITS_INCHES); }

const ValueId kInches(V(7492));
const ValueId kMillimetres(V(7491));

// Sets an environment variable for a scope (the locale decides the paper family).
using ScopedEnv = plat::ScopedEnvironmentVariable;

// Raw registry writes below the user's driver key, for data of any shape.
void WriteRaw(const std::u16string& subKey, const std::u16string& valueName, uint32_t type,
              const std::vector<uint8_t>& data)
{
    plat::HKEY key = plat::kNullKey;
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\PrinterDriver\\" + subKey, 0,
                                   plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::RegSetValueEx(key, valueName, type, data.data(), static_cast<uint32_t>(data.size())),
              plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
}

void StoreCustomSize(const std::u16string& name, int32_t width, int32_t length, bool metric)
{
    User user(u"PrinterDriver");
    const CKString subKey = CKString(u"Kovra Custom Paper Sizes\\") + CKString(name.c_str());
    user.StoreUserDataLongInRegistry(subKey, u"WidthInThousandthsOfAMillimeter", false, width, false);
    user.StoreUserDataLongInRegistry(subKey, u"LengthInThousandthsOfAMillimeter", false, length, false);
    user.StoreUserDataBooleanInRegistry(subKey, u"IsMetricUnits", false, metric, false);
}

int32_t ReadFormId(const char16_t* name)
{
    return User(u"PrinterDriver").GetUserDataLongFromRegistry(u"Generated Custom Form Ids", name, -1, false);
}

std::vector<int32_t> Enums(const PageSizeDictionary::EntryRefs& entries)
{
    std::vector<int32_t> out;
    for (const PageSizeDictionaryEntry* entry : entries)
        out.push_back(entry->GetValueId().GetValueEnum());
    return out;
}

class PageSizeDictionaryTest : public ::testing::Test {
protected:
    plat::ScopedKovraRoot m_oRoot;
    ScopedEnv m_oLocale{"LC_ALL", "en_US.UTF-8"};
};

// ---------------------------------------------------------------- built-in sizes

TEST_F(PageSizeDictionaryTest, BuiltInRowsCarryTheirSizesNamesAndNumbers)
{
    PageSizeDictionary dictionary(nullptr, true);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 98u);

    const struct {
        int32_t value;
        const char16_t* vocabularyName;
        double width, length;  // thousandths of a millimetre
        int32_t units;
        PageSizeTypeEnum type;
        const char16_t* ppd;
        const char16_t* option;
        bool predefined;
        int32_t msId;
        const char16_t* text;
    } rows[] = {
        {6430, u"na-letter", 215900, 279400, 7492, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Letter", u"NorthAmericaLetter", true, 1, u"8.5 x 11"},
        {6436, u"iso-a4", 210000, 297000, 7491, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"A4", u"ISOA4", true, 9, u"210 x 297 mm"},
        {6441, u"na-number-10-envelope", 104775, 241300, 7492, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"Env10", u"NorthAmericaNumber10Envelope", true, 20, u"4.13 x 9.5"},
        {6447, u"na-3.875x7.5-envelope-monarch", 98425, 190500, 7492, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvMonarch", u"NorthAmericaMonarchEnvelope", true, 37, u"3.88 x 7.5"},
        {6515, u"12x17_99", 304800, 456900, 7492, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12x17_99", u"NorthAmericaOversizedTabloid", false, 0, u"12 x 18"},
        {6456, u"na-5.25x7.25-envelope-a7", 133350, 184150, 7492, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"", u"NorthAmericaA7Envelope", false, 0, u"5.25 x 7.25"},
        {6460, u"iso-b6", 125000, 176000, 7491, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"ISOB6", u"ISOB6", false, 98, u"125 x 176 mm"},
        {6733, u"na-12.5x18.5", 317500, 470000, 7492, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12.5x18.5", u"NorthAmerica12.5x18.5", false, 0, u"12.5 x 18.5"},
        {6529, u"na-4.375x5.75-envelope-5.5", 111125, 146050, 7492, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"", u"NorthAmericaNumber5.5Envelope", false, 0, u"4.38 x 5.75"},
        {6512, u"sa-216x343-oficio", 215900, 342900, 7491, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica8.5x13.4", false, 0, u"216 x 343 mm"},
        {10961, u"metric-297x1200-banner", 297000, 1200000, 7491, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetric297x1200", false, 0, u"297 x 1200 mm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        ASSERT_TRUE(dictionary.Exists(ValueId(V(row.value))));
        const PageSizeDictionaryEntry& entry = dictionary.GetPageSizeEntryRef(ValueId(V(row.value)));
        EXPECT_EQ(entry.GetValueId().GetValueEnum(), row.value);
        EXPECT_EQ(ValueId(V(row.value)).GetValueName(), CKString(row.vocabularyName));
        EXPECT_EQ(entry.GetWidth(), Thou(row.width));
        EXPECT_EQ(entry.GetLength(), Thou(row.length));
        EXPECT_EQ(entry.GetDisplayUnits().GetValueEnum(), row.units);
        EXPECT_EQ(entry.GetType(), row.type);
        EXPECT_EQ(entry.GetAdobeNameString(), CKString(row.ppd));
        EXPECT_EQ(entry.GetMsPageMediaSizeOptionName(), CKString(row.option));
        EXPECT_EQ(entry.IsPredefinedMsOptionName(), row.predefined);
        EXPECT_EQ(entry.GetMsId(), row.msId);
        EXPECT_EQ(entry.GetDefaultDisplayString(), CKString(row.text));
        EXPECT_TRUE(entry.GetOverrideDisplayString().IsEmpty());
        EXPECT_TRUE(entry.GetMsFormName().IsEmpty());
        EXPECT_FALSE(entry.IsFlaggedForDeletion());
        Dimension m[4];
        entry.GetMargins(m[0], m[1], m[2], m[3]);
        for (const Dimension& margin : m)
            EXPECT_EQ(margin, dictionary.GetInitialMarginValue());
    }

    // Every built-in value is a media-size option of the vocabulary, and the
    // width never exceeds the length.
    std::set<int32_t> seen;
    const FeatureId sizeOption(FEATURE_KDRV_MEDIA_SIZE_OPTION);
    for (PageSizeTypeEnum type : {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE}) {
        for (const PageSizeDictionaryEntry* entry : dictionary.GetPageSizeEntryRefs(type)) {
            EXPECT_TRUE(seen.insert(entry->GetValueId().GetValueEnum()).second);
            EXPECT_TRUE(entry->GetValueId().IsAssociatedWithThisFeature(sizeOption)) << entry->GetValueId().GetValueEnum();
            EXPECT_FALSE(entry->GetLength() < entry->GetWidth());
        }
    }
    EXPECT_EQ(seen.size(), 98u);
    EXPECT_EQ(dictionary.GetInitialMarginValue(), Thou(1.0));
}

TEST_F(PageSizeDictionaryTest, WithoutAllSizesOnlyLetterAndA4AndUnknownValuesGiveLetter)
{
    PageSizeDictionary dictionary(nullptr, false);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 2u);
    EXPECT_TRUE(dictionary.Exists(ValueId(V(6436))));
    EXPECT_FALSE(dictionary.Exists(ValueId(V(6434))));
    EXPECT_TRUE(dictionary.Exists(ValueId(V(6730))));  // the placeholder, though in no index

    const PageSizeDictionaryEntry& letter = dictionary.GetPageSizeEntryRef(ValueId(V(6430)));
    EXPECT_EQ(&dictionary.GetPageSizeEntryRef(ValueId(V(6434))), &letter);   // executive is absent
    EXPECT_EQ(&dictionary.GetPageSizeEntryRef(ValueId(V(5001))), &letter);
    EXPECT_EQ(&dictionary.GetPageSizeEntryRef(ValueId(V(99999))), &letter);
}

TEST_F(PageSizeDictionaryTest, LoaderNamesTheSizesAndLocalizesTheirTexts)
{
    ProductStringLoader loader;
    loader.SetStringForValue(6430, u"Letter");
    loader.SetStringForValue(6730, u"Custom");
    PageSizeDictionary dictionary(&loader, false);
    const PageSizeDictionaryEntry& letter = dictionary.GetPageSizeEntryRef(ValueId(V(6430)));
    EXPECT_EQ(letter.GetOverrideDisplayString(), CKString(u"Letter"));
    EXPECT_EQ(letter.GetDefaultDisplayString(), CKString(u"8.5 x 11 in"));
    EXPECT_EQ(dictionary.GetPageSizeEntryRef(ValueId(V(6436))).GetDefaultDisplayString(), CKString(u"210 x 297 mm"));
    EXPECT_EQ(dictionary.GetPageSizeEntryRef(ValueId(V(6730))).GetOverrideDisplayString(), CKString(u"Custom"));
    // The name index takes the override text where there is one.
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"Letter"))), std::vector<int32_t>{6430});
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(CKString(u"8.5 x 11 in")).empty());
}

// ---------------------------------------------------------------- display texts

TEST_F(PageSizeDictionaryTest, SizeTextsFromDimensions)
{
    const struct {
        Dimension width, length;
        int32_t units;
        bool localized;
        const char16_t* text;
    } cases[] = {
        {Mm(215.9), Mm(279.4), 7492, false, u"8.5 x 11"},
        {Mm(279.4), Mm(215.9), 7492, false, u"8.5 x 11"},          // shorter side first
        {Mm(210), Mm(297), 7491, false, u"210 x 297 mm"},
        {Mm(297), Mm(210), 7491, true, u"210 x 297 mm"},
        {In(8.49), In(11), 7492, false, u"8.5 x 11"},              // within 0.019 in of a tenth
        {In(8.45), In(11), 7492, false, u"8.45 x 11"},
        {In(8.481), In(11.019), 7492, false, u"8.5 x 11"},
        {In(8.48), In(11), 7492, false, u"8.48 x 11"},             // 0.02 in off: kept
        {Mm(215.9), Mm(279.4), 7492, true, u"8.5 x 11 in"},
        {Mm(100.5), Mm(148.4), 7491, false, u"101 x 148 mm"},      // halves round up
        {Mm(0), Mm(0), 7491, false, u"0 x 0 mm"},
        {Mm(215.9), Mm(279.4), 5001, false, u"8.5 x 11"},          // other units: the locale's (en_US)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageSizeDictionary::GetPageSizeStringFromDimensions(c.width, c.length, ValueId(V(c.units)), c.localized),
                  CKString(c.text));
    }
    ScopedEnv germany("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(PageSizeDictionary::GetPageSizeStringFromDimensions(Mm(215.9), Mm(279.4), ValueId(V(5001)), false),
              CKString(u"216 x 279 mm"));
}

// A size's text made again on one thread follows a change of the number
// texts' loader (and comes back with it), also for a size whose text was
// asked just before; so do the texts of a dictionary made after one kept.
TEST_F(PageSizeDictionaryTest, SizeTextsFollowTheNumberTexts)
{
    struct RestoreLoader {
        Number::TextResourceLoader saved = Number::GetTextResourceLoader();
        ~RestoreLoader() { Number::SetTextResourceLoader(saved); }
    } restore;
    const auto text = [](const Dimension& width, const Dimension& length, const ValueId& units) {
        return PageSizeDictionary::GetPageSizeStringFromDimensions(width, length, units, true);
    };
    ProductStringLoader loader;
    const auto letterText = [&] {
        return PageSizeDictionary(&loader, true).GetPageSizeEntryRef(ValueId(V(6430))).GetDefaultDisplayString();
    };
    ASSERT_EQ(text(In(8.5), In(11), kInches), CKString(u"8.5 x 11 in"));
    ASSERT_EQ(text(In(8.5), In(11), kInches), CKString(u"8.5 x 11 in"));
    ASSERT_EQ(letterText(), CKString(u"8.5 x 11 in"));
    ASSERT_EQ(letterText(), CKString(u"8.5 x 11 in"));
    Number::SetTextResourceLoader([](unsigned id) {
        if (id == Number::TEXT_ID_DECIMAL_POINT)
            return CKString(u",");
        if (id == Number::TEXT_ID_POSITIVE_INTEGER_FORMAT)
            return CKString(u"+%d");
        return CKString();
    });
    EXPECT_EQ(text(In(8.5), In(11), kInches), CKString(u"+8,5 x +11 in"));
    EXPECT_EQ(text(Mm(210), Mm(297), kMillimetres), CKString(u"+210 x +297 mm"));
    // A later dictionary is not kept from one made under the other loader.
    EXPECT_EQ(letterText(), CKString(u"+8,5 x +11 in"));
    Number::SetTextResourceLoader(restore.saved);
    EXPECT_EQ(text(In(8.5), In(11), kInches), CKString(u"8.5 x 11 in"));
    EXPECT_EQ(text(Mm(210), Mm(297), kMillimetres), CKString(u"210 x 297 mm"));
    EXPECT_EQ(letterText(), CKString(u"8.5 x 11 in"));
    // Plain texts take no resources: the same under any loader.
    EXPECT_EQ(PageSizeDictionary::GetPageSizeStringFromDimensions(In(8.5), In(11), kInches, false),
              CKString(u"8.5 x 11"));
}

// ---------------------------------------------------------------- look-ups

TEST_F(PageSizeDictionaryTest, LookUpByDimensionsInWholeMillimetresEitherWayRound)
{
    PageSizeDictionary dictionary(nullptr, true);
    const struct {
        Dimension width, length;
        std::vector<int32_t> found;
    } cases[] = {
        {Mm(215.9), Mm(279.4), {6430}},
        {Mm(279.4), Mm(215.9), {6430}},
        {Mm(215.5), Mm(279.4), {6430}},   // 215.5 rounds to 216
        {Mm(214), Mm(279), {}},
        {Mm(210), Mm(297), {6436}},
        {Mm(111.125), Mm(146.05), {6529, 6506}},   // added later comes first, the first added last
        {Mm(176), Mm(250), {6455, 6446}},          // ISO B5 and the B5 envelope
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictionary.AnyExist(c.width, c.length), !c.found.empty());
        EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(c.width, c.length)), c.found);
    }
    EXPECT_EQ(PageSizeDimensionIndex::GetDimensionKey(Mm(215.9), Mm(279.4)), (279 << 16 | 216) + 0x10000);
    EXPECT_EQ(PageSizeDimensionIndex::GetDimensionKey(Mm(279.4), Mm(215.9)), (279 << 16 | 216) + 0x10000);
    // Sides beyond 16 bits of millimetres and outside the integer range give a key, not a fault.
    EXPECT_EQ(PageSizeDimensionIndex::GetDimensionKey(Mm(65536 + 5), Mm(1)), (5 << 16 | 1) + 0x10000);
    (void)PageSizeDimensionIndex::GetDimensionKey(Mm(1e300), Mm(-1e300));
}

// A side in whole thousandths of a millimetre keys as the same side in
// millimetres: halves round up, anything below stays, up to the integer range.
TEST_F(PageSizeDictionaryTest, WholeThousandthsKeyAsTheirMillimetres)
{
    const auto thousandths = [](double v) { return Dimension(v, Dimension::UNITS_1000THS_OF_MMS); };
    std::vector<double> sides;
    for (double v = 0; v <= 400000; v += 1)
        sides.push_back(v);
    for (double v : {1999499.0, 1999500.0, 65535499.0, 65535500.0, 65536500.0, 2147483499.0, 2147483647.0,
                     2147483648.0, 4294967296.0, 500.5, 499.999, -500.0, -1.0})
        sides.push_back(v);
    for (const double v : sides) {
        const int32_t key = PageSizeDimensionIndex::GetDimensionKey(thousandths(v), thousandths(1000));
        const int32_t asMillimetres = PageSizeDimensionIndex::GetDimensionKey(Mm(v / 1000), Mm(1));
        if (key != asMillimetres) {
            ADD_FAILURE() << v << " thousandths: key " << key << ", as millimetres " << asMillimetres;
            break;
        }
    }
    EXPECT_EQ(PageSizeDimensionIndex::GetDimensionKey(thousandths(215900), thousandths(279400)),
              (279 << 16 | 216) + 0x10000);
}

TEST_F(PageSizeDictionaryTest, LookUpByTypeListsRowsInTableOrderWithTheFirstLast)
{
    PageSizeDictionary dictionary(nullptr, true);
    std::vector<int32_t> standard = Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_STANDARD));
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.front(), 6436);                  // row 2
    EXPECT_EQ(standard[1], 6431);                       // row 3
    EXPECT_EQ(standard[standard.size() - 2], 10961);    // row 98
    EXPECT_EQ(standard.back(), 6430);                   // row 1
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_ENVELOPE)).front(), 6442);
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_ENVELOPE)).back(), 6441);
    EXPECT_FALSE(dictionary.AnyExist(PAGE_SIZE_TYPE_TRANSIENT));
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_TRANSIENT).empty());

    // A standard entry added later goes just before Letter.
    const PageSizeDictionaryEntry& added =
        dictionary.AddNewEntry(Mm(100), Mm(100), kMillimetres, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Square 100", 0, u"");
    standard = Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_STANDARD));
    EXPECT_EQ(standard.back(), 6430);
    EXPECT_EQ(standard[standard.size() - 2], added.GetValueId().GetValueEnum());
}

TEST_F(PageSizeDictionaryTest, LookUpByPaperNumberAndByName)
{
    PageSizeDictionary dictionary(nullptr, true);
    EXPECT_FALSE(dictionary.AnyExist(0));      // rows without a paper number are not found under 0
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(0).empty());
    EXPECT_TRUE(dictionary.AnyExist(9));
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(9)), std::vector<int32_t>{6436});
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(98)), std::vector<int32_t>{6460});
    EXPECT_FALSE(dictionary.AnyExist(10000));

    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"8.5 x 11"))), std::vector<int32_t>{6430});
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"210 x 297 mm"))), std::vector<int32_t>{6436});
    EXPECT_FALSE(dictionary.AnyExist(CKString(u"Nothing of that name")));
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(CKString(u"Nothing of that name")).empty());
    // Every built-in form name is empty, so the empty text finds them all.
    EXPECT_TRUE(dictionary.AnyExist(CKString()));
    EXPECT_EQ(dictionary.GetPageSizeEntryRefs(CKString()).size(), 98u);

    // A form name that is also the display text of the same entry lists it twice.
    const PageSizeDictionaryEntry& letter = dictionary.GetPageSizeEntryRef(ValueId(V(6430)));
    dictionary.SetMsFormName(letter, u"8.5 x 11");
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"8.5 x 11"))), (std::vector<int32_t>{6430, 6430}));
    EXPECT_EQ(dictionary.GetPageSizeEntryRefs(CKString()).size(), 97u);
    dictionary.SetMsId(letter, 4242);
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(4242)), std::vector<int32_t>{6430});
    EXPECT_FALSE(dictionary.AnyExist(1));
}

TEST_F(PageSizeDictionaryTest, LookUpThatThrowsFallsBackToLetter)
{
    // A display-text provider that fails while the placeholder is made.
    struct ProviderScope {
        ProviderScope()
        {
            ProductStringLoader::SetDisplayTextProvider([](ProductStringLoader::DisplayTextKind, int32_t number) {
                if (number == 6730)
                    KOVRA_THROW(ExceptionApplicationFailure, "");
                return CKString();
            });
        }
        ~ProviderScope() { ProductStringLoader::SetDisplayTextProvider(nullptr); }
    };
    ProductStringLoader loader;
    std::optional<ProviderScope> failing;
    failing.emplace();
    PageSizeDictionary dictionary(&loader, false);
    const PageSizeDictionaryEntry& custom = dictionary.GetPageSizeEntryRef(ValueId(V(6730)));
    failing.reset();
    EXPECT_EQ(custom.GetValueId().GetValueEnum(), 6430);
    // Once the provider works, the placeholder is made.
    EXPECT_EQ(dictionary.GetPageSizeEntryRef(ValueId(V(6730))).GetValueId().GetValueEnum(), 6730);
}

// ---------------------------------------------------------------- placeholder

TEST_F(PageSizeDictionaryTest, PlaceholderFollowsTheLocaleAndTheCustomUnits)
{
    PageSizeDictionary dictionary(nullptr, false);
    const PageSizeDictionaryEntry& first = dictionary.GetPageSizeEntryRef(ValueId(V(6730)));
    EXPECT_EQ(first.GetType(), PAGE_SIZE_TYPE_PRIVATE);
    EXPECT_EQ(first.GetDisplayUnits().GetValueEnum(), 7492);   // en_US
    EXPECT_EQ(first.GetWidth(), Thou(215900));
    EXPECT_EQ(&dictionary.GetPageSizeEntryRef(ValueId(V(6730))), &first);   // made once
    EXPECT_FALSE(dictionary.AnyExist(PAGE_SIZE_TYPE_PRIVATE));             // in no index

    dictionary.DefaultCustomSizeUnitsChanged(kMillimetres);
    const PageSizeDictionaryEntry& metric = dictionary.GetPageSizeEntryRef(ValueId(V(6730)));
    EXPECT_EQ(&metric, &first);   // what was handed out before stays valid
    EXPECT_EQ(metric.GetWidth(), Thou(210000));
    EXPECT_EQ(metric.GetLength(), Thou(297000));
    EXPECT_EQ(metric.GetDisplayUnits().GetValueEnum(), 7491);
    EXPECT_EQ(metric.GetDefaultDisplayString(), CKString(u"210 x 297 mm"));

    ScopedEnv germany("LC_ALL", "de_DE.UTF-8");
    PageSizeDictionary european(nullptr, false);
    EXPECT_EQ(european.GetPageSizeEntryRef(ValueId(V(6730))).GetDisplayUnits().GetValueEnum(), 7491);
}

// ---------------------------------------------------------------- changes

TEST_F(PageSizeDictionaryTest, SettersReindexTheStoredEntry)
{
    PageSizeDictionary dictionary(nullptr, true);
    const PageSizeDictionaryEntry& a5 = dictionary.GetPageSizeEntryRef(ValueId(V(6437)));

    const PageSizeDictionaryEntry& moved = dictionary.SetDimensions(a5, Mm(300), Mm(100));
    EXPECT_EQ(&moved, &a5);   // the same object, changed
    EXPECT_EQ(a5.GetWidth(), Mm(100));
    EXPECT_EQ(a5.GetLength(), Mm(300));
    EXPECT_EQ(a5.GetDefaultDisplayString(), CKString(u"148 x 210 mm"));   // not recomputed
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(Mm(100), Mm(300))), std::vector<int32_t>{6437});
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(Mm(148), Mm(210)).empty());

    dictionary.SetPageSizeType(a5, PAGE_SIZE_TYPE_TRANSIENT);
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_TRANSIENT)), std::vector<int32_t>{6437});
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"148 x 210 mm"))), std::vector<int32_t>{6437});
    dictionary.SetOverrideDisplayString(a5, u"Long strip");
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"Long strip"))), std::vector<int32_t>{6437});
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(CKString(u"148 x 210 mm")).empty());
    dictionary.SetDisplayUnits(a5, kInches);
    EXPECT_EQ(a5.GetDisplayUnits().GetValueEnum(), 7492);

    dictionary.SetMargins(a5, Mm(1), Mm(2), Mm(3), Mm(4));
    Dimension m[4];
    a5.GetMargins(m[0], m[1], m[2], m[3]);
    EXPECT_EQ(m[0], Mm(1));
    EXPECT_EQ(m[3], Mm(4));

    // A copy of a stored entry that no longer matches it by value is refused.
    PageSizeDictionaryEntry stale(a5);
    stale.SetMsFormName(u"stale");
    EXPECT_THROW(dictionary.SetMsId(stale, 77), ExceptionUnknownKeyRequest);
    EXPECT_EQ(a5.GetMsId(), 11);
}

// The sides' key travels with the entry: a replacement of other sides and an
// entry assigned another's sides are indexed by their new sides.
TEST_F(PageSizeDictionaryTest, ReplacedAndAssignedSidesAreIndexedByTheirNewKey)
{
    PageSizeDictionary dictionary(nullptr, true);
    const PageSizeDictionaryEntry& a5 = dictionary.GetPageSizeEntryRef(ValueId(V(6437)));
    PageSizeDictionaryEntry wider(a5);
    wider.SetDimensions(Mm(500), Mm(120));
    dictionary.ReplaceEntry(a5, wider);
    EXPECT_EQ(wider.GetDimensionKey(), PageSizeDimensionIndex::GetDimensionKey(Mm(120), Mm(500)));
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(Mm(500), Mm(120))), std::vector<int32_t>{6437});
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(Mm(148), Mm(210)).empty());

    PageSizeDictionaryEntry a4(dictionary.GetPageSizeEntryRef(ValueId(V(6436))));
    PageSizeDictionaryEntry assigned(a4);
    assigned = dictionary.GetPageSizeEntryRef(ValueId(V(6437)));
    assigned.SetMsFormName(u"assigned");
    EXPECT_EQ(assigned.GetDimensionKey(), wider.GetDimensionKey());
    dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(ValueId(V(6437))), assigned);
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(Mm(120), Mm(500))), std::vector<int32_t>{6437});
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(Mm(210), Mm(297))), std::vector<int32_t>{6436});
}

TEST_F(PageSizeDictionaryTest, SettersOnThePlaceholderFailAndChangeNothing)
{
    PageSizeDictionary dictionary(nullptr, true);
    const PageSizeDictionaryEntry& custom = dictionary.GetPageSizeEntryRef(ValueId(V(6730)));
    const PageSizeDictionaryEntry before(custom);
    EXPECT_THROW(dictionary.SetDimensions(custom, Mm(10), Mm(20)), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetDisplayUnits(custom, kMillimetres), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetOverrideDisplayString(custom, u"x"), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetMsId(custom, 5), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetMsFormName(custom, u"x"), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetPageSizeType(custom, PAGE_SIZE_TYPE_KOVRA_CUSTOM), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.SetMargins(custom, Mm(1), Mm(1), Mm(1), Mm(1)), ExceptionUnknownKeyRequest);
    EXPECT_THROW(dictionary.ReplaceEntry(custom, custom), ExceptionUnknownKeyRequest);
    EXPECT_TRUE(custom == before);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 98u);
    EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(Mm(10), Mm(20)).empty());
}

TEST_F(PageSizeDictionaryTest, EntryCopyAssignAndCompare)
{
    const PageSizeDictionaryEntry a(ValueId(V(6430)), Mm(279.4), Mm(215.9), kInches, u"", 1, u"", Thou(1), Thou(1),
                                    Thou(1), Thou(1), PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Letter", u"NorthAmericaLetter",
                                    true, false);
    EXPECT_EQ(a.GetWidth(), Mm(215.9));   // swapped
    PageSizeDictionaryEntry b(ValueId(V(6430)), Mm(215.6), Mm(279.2), kInches, u"", 1, u"", Thou(1), Thou(300),
                              Thou(1), Thou(1), PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"", false, false);
    EXPECT_TRUE(a == b);   // whole millimetres; the last three fields are not compared
    b.SetFlagForDeletion(true);
    EXPECT_FALSE(a == b);
    PageSizeDictionaryEntry c(ValueId(V(6436)), Mm(1), Mm(2), kMillimetres, u"c", 3, u"form", Thou(5), Thou(5),
                              Thou(5), Thou(5), PAGE_SIZE_TYPE_KOVRA_CUSTOM, u"PPD-C", u"OptionC", false, false);
    c = a;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(c.GetAdobeNameString(), CKString(u"PPD-C"));        // kept
    EXPECT_EQ(c.GetMsPageMediaSizeOptionName(), CKString(u"OptionC"));
    EXPECT_FALSE(c.IsPredefinedMsOptionName());
    const PageSizeDictionaryEntry d(a);
    EXPECT_EQ(d.GetAdobeNameString(), CKString(u"Letter"));       // the copy takes all
    EXPECT_TRUE(d.IsPredefinedMsOptionName());
    PageSizeDictionaryEntry e(a);
    e.SetMargins(Thou(1), Thou(1), Thou(1), Mm(1));
    EXPECT_FALSE(e == a);
}

// ---------------------------------------------------------------- sizes added at run time

TEST_F(PageSizeDictionaryTest, AddedSizeMatchingABuiltInOneIsMergedIntoIt)
{
    PageSizeDictionary dictionary(nullptr, true);
    const PageSizeDictionaryEntry& a4 = dictionary.GetPageSizeEntryRef(ValueId(V(6436)));
    const PageSizeDictionaryEntry& merged =
        dictionary.AddNewEntry(Mm(297), Mm(210), kInches, PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", 0, u"");
    EXPECT_EQ(&merged, &a4);
    EXPECT_EQ(a4.GetMsId(), 9);                                 // only the non-empty fields change
    EXPECT_TRUE(a4.GetOverrideDisplayString().IsEmpty());
    EXPECT_EQ(a4.GetDisplayUnits().GetValueEnum(), 7491);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 98u);

    dictionary.AddNewEntry(Mm(210.4), Mm(296.6), kMillimetres, PAGE_SIZE_TYPE_MS_STANDARD, u"", 260, u"A4 form");
    EXPECT_EQ(a4.GetMsId(), 260);
    EXPECT_EQ(a4.GetMsFormName(), CKString(u"A4 form"));
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"A4 form"))), std::vector<int32_t>{6436});
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 98u);
}

// An unnamed size takes the first free number, also after sizes were added
// under such names and after an entry's value was freed by a replacement.
TEST_F(PageSizeDictionaryTest, UnnamedSizesTakeTheFirstFreeNumber)
{
    PageSizeDictionary dictionary(nullptr, true);
    const auto addUnnamed = [&](double side) {
        return dictionary.AddNewEntry(Mm(side), Mm(side + 10), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"", 0, u"")
            .GetValueId()
            .GetValueName();
    };
    EXPECT_EQ(addUnnamed(50), CKString(u"Custom Size 1"));
    EXPECT_EQ(addUnnamed(51), CKString(u"Custom Size 2"));
    dictionary.AddNewEntry(Mm(52), Mm(62), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"Custom Size 3", 0, u"");
    dictionary.AddNewEntry(Mm(53), Mm(63), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"Custom Size 5", 0, u"");
    EXPECT_EQ(addUnnamed(54), CKString(u"Custom Size 4"));
    EXPECT_EQ(addUnnamed(55), CKString(u"Custom Size 6"));

    // The first one's value goes: its number is free again.
    const FeatureId sizeOption(FEATURE_KDRV_MEDIA_SIZE_OPTION);
    const ValueId first = ValueId::GetValueIdForStringValue(sizeOption, CKString(u"Custom Size 1"));
    const PageSizeDictionaryEntry& entry = dictionary.GetPageSizeEntryRef(first);
    ASSERT_EQ(entry.GetValueId().GetValueEnum(), first.GetValueEnum());
    PageSizeDictionaryEntry renamed(ValueId::GetValueIdForStringValue(sizeOption, CKString(u"Renamed size")),
                                    entry.GetWidth(), entry.GetLength(), kMillimetres, CKString(), 0, CKString(),
                                    Mm(0), Mm(0), Mm(0), Mm(0), PAGE_SIZE_TYPE_TRANSIENT, CKString(), CKString(), false,
                                    false);
    dictionary.ReplaceEntry(entry, renamed);
    ASSERT_FALSE(dictionary.Exists(first));
    EXPECT_EQ(addUnnamed(56), CKString(u"Custom Size 1"));
    EXPECT_EQ(addUnnamed(57), CKString(u"Custom Size 7"));
}

TEST_F(PageSizeDictionaryTest, AddedCustomSizesGetNewValuesNamedAfterThemOrNumbered)
{
    PageSizeDictionary dictionary(nullptr, true);
    const FeatureId sizeOption(FEATURE_KDRV_MEDIA_SIZE_OPTION);

    const PageSizeDictionaryEntry& unnamed =
        dictionary.AddNewEntry(Mm(210), Mm(297), kMillimetres, PAGE_SIZE_TYPE_KOVRA_CUSTOM, u"", 0, u"");
    EXPECT_EQ(unnamed.GetValueId().GetValueName(), CKString(u"Custom Size 1"));
    EXPECT_GE(unnamed.GetValueId().GetValueEnum(), kFirstDynamicValueEnum);
    EXPECT_EQ(unnamed.GetType(), PAGE_SIZE_TYPE_KOVRA_CUSTOM);
    EXPECT_EQ(unnamed.GetMsId(), 0);
    EXPECT_EQ(unnamed.GetDefaultDisplayString(), CKString(u"210 x 297 mm"));
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(Mm(210), Mm(297))).size(), 2u);
    const PageSizeDictionaryEntry& second =
        dictionary.AddNewEntry(Mm(50), Mm(60), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"", 0, u"");
    EXPECT_EQ(second.GetValueId().GetValueName(), CKString(u"Custom Size 2"));

    const PageSizeDictionaryEntry& named =
        dictionary.AddNewEntry(Mm(70), Mm(80), kMillimetres, PAGE_SIZE_TYPE_MS_CUSTOM, u"Label", 0, u"");
    EXPECT_EQ(named.GetValueId().GetValueName(), CKString(u"Label"));
    const PageSizeDictionaryEntry& again =
        dictionary.AddNewEntry(Mm(70), Mm(80), kMillimetres, PAGE_SIZE_TYPE_MS_CUSTOM, u"Label", 12345, u"Label form");
    EXPECT_EQ(again.GetValueId().GetValueName(), CKString(u"Label 2"));
    EXPECT_EQ(again.GetMsId(), 12345);
    EXPECT_EQ(again.GetMsFormName(), CKString(u"Label form"));
    // Without override text the form name names the value.
    const PageSizeDictionaryEntry& byForm =
        dictionary.AddNewEntry(Mm(71), Mm(81), kMillimetres, PAGE_SIZE_TYPE_MS_CUSTOM, u"", 0, u"Ticket");
    EXPECT_EQ(byForm.GetValueId().GetValueName(), CKString(u"Ticket"));
    EXPECT_TRUE(byForm.GetOverrideDisplayString().IsEmpty());
    // A non-custom size without a built-in match is added as well.
    const PageSizeDictionaryEntry& odd =
        dictionary.AddNewEntry(Mm(33), Mm(44), kMillimetres, PAGE_SIZE_TYPE_MS_STANDARD, u"Odd", 0, u"");
    EXPECT_EQ(odd.GetType(), PAGE_SIZE_TYPE_MS_STANDARD);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 104u);

    // Adding a copy of a stored entry fails and leaves the dictionary as it was.
    EXPECT_THROW(dictionary.AddNewEntry(odd), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 104u);
    EXPECT_EQ(dictionary.GetPageSizeEntryRefs(Mm(33), Mm(44)).size(), 1u);
}

// ---------------------------------------------------------------- custom sizes and form ids

TEST_F(PageSizeDictionaryTest, FormIdsAreNumberedFrom10000AndStable)
{
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"First"), 10000);
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 10001);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"First"), 10000);
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 10001);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"Second"), 10001);
    EXPECT_EQ(ReadFormId(u"Second"), 10001);
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 10002);
}

TEST_F(PageSizeDictionaryTest, DamagedFormIdDataIsReplacedByFreshIds)
{
    User user(u"PrinterDriver");
    // An id below the range, an id of the wrong type, a truncated DWORD and a
    // counter below the range.
    user.StoreUserDataLongInRegistry(u"Generated Custom Form Ids", u"Low", false, 42, false);
    WriteRaw(u"Generated Custom Form Ids", u"Text", plat::REG_SZ, plat::RegEncodeString(u"10500"));
    WriteRaw(u"Generated Custom Form Ids", u"Short", plat::REG_DWORD, {0x10, 0x27, 0x00});
    user.StoreUserDataLongInRegistry(u"Generated Custom Form Ids", u"Next Custom Form Id", false, -7, false);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"Low"), 10000);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"Text"), 10001);
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"Short"), 10002);
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 10003);

    // A counter at the top of the range neither overflows nor goes negative.
    WriteRaw(u"Generated Custom Form Ids", u"Next Custom Form Id", plat::REG_DWORD, plat::RegEncodeDword(0x7FFFFFFFu));
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(u"Top"), 0x7FFFFFFF);
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 0x7FFFFFFF);
}

TEST_F(PageSizeDictionaryTest, UserCustomSizesComeFromTheRegistry)
{
    StoreCustomSize(u"Photo", 100000, 150000, true);
    StoreCustomSize(u"Wide Receipt", 304800, 76200, false);   // stored landscape
    PageSizeDictionary dictionary(nullptr, false);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 4u);

    const FeatureId sizeOption(FEATURE_KDRV_MEDIA_SIZE_OPTION);
    const ValueId photoValue(sizeOption, u"custom_size[Photo]");
    ASSERT_TRUE(dictionary.Exists(photoValue));
    const PageSizeDictionaryEntry& photo = dictionary.GetPageSizeEntryRef(photoValue);
    EXPECT_EQ(photo.GetType(), PAGE_SIZE_TYPE_KOVRA_CUSTOM);
    EXPECT_EQ(photo.GetOverrideDisplayString(), CKString(u"Photo"));
    EXPECT_EQ(photo.GetDisplayUnits().GetValueEnum(), 7491);
    EXPECT_EQ(photo.GetWidth(), Mm(100));
    EXPECT_EQ(photo.GetLength(), Mm(150));
    EXPECT_EQ(photo.GetDefaultDisplayString(), CKString(u"100 x 150 mm"));
    EXPECT_TRUE(photo.GetAdobeNameString().IsEmpty());

    const PageSizeDictionaryEntry& receipt =
        dictionary.GetPageSizeEntryRef(ValueId(sizeOption, u"custom_size[Wide Receipt]"));
    EXPECT_EQ(receipt.GetDisplayUnits().GetValueEnum(), 7492);
    EXPECT_EQ(receipt.GetWidth(), In(3));
    EXPECT_EQ(receipt.GetDefaultDisplayString(), CKString(u"3 x 12 in"));   // localized form

    // Form ids in enumeration order from 10000, stored per name.
    std::set<int32_t> ids = {photo.GetMsId(), receipt.GetMsId()};
    EXPECT_EQ(ids, (std::set<int32_t>{10000, 10001}));
    EXPECT_EQ(ReadFormId(u"Photo"), photo.GetMsId());
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(photo.GetMsId())), std::vector<int32_t>{photo.GetValueId().GetValueEnum()});
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(CKString(u"Photo"))), std::vector<int32_t>{photo.GetValueId().GetValueEnum()});

    // The same ids next time; a second AddCustomSize of a present name adds nothing.
    PageSizeDictionary again(nullptr, false);
    EXPECT_EQ(again.GetPageSizeEntryRef(photoValue).GetMsId(), photo.GetMsId());
    EXPECT_FALSE(again.AddCustomSize(u"Photo", Mm(1), Mm(2), V(7491), 5));
    EXPECT_EQ(again.GetNumberOfEntries(), 4u);
    EXPECT_TRUE(again.AddCustomSize(u"Stamp", Mm(20), Mm(25), V(7491), 0));
    EXPECT_EQ(again.GetPageSizeEntryRef(ValueId(sizeOption, u"custom_size[Stamp]")).GetWidth(), Mm(20));
    EXPECT_EQ(ReadFormId(u"Next Custom Form Id"), 10002);
}

TEST_F(PageSizeDictionaryTest, DamagedCustomSizeDataLoadsWithoutFault)
{
    const std::u16string base = u"Kovra Custom Paper Sizes\\";
    // Sizes as text, a truncated DWORD, a binary metric flag, negative sizes,
    // a size with no values at all, and a value of the root key itself.
    WriteRaw(base + u"As Text", u"WidthInThousandthsOfAMillimeter", plat::REG_SZ, plat::RegEncodeString(u"100000"));
    WriteRaw(base + u"As Text", u"LengthInThousandthsOfAMillimeter", plat::REG_DWORD, plat::RegEncodeDword(200000));
    WriteRaw(base + u"Truncated", u"WidthInThousandthsOfAMillimeter", plat::REG_DWORD, {0xA0, 0x86});
    WriteRaw(base + u"Truncated", u"LengthInThousandthsOfAMillimeter", plat::REG_DWORD, plat::RegEncodeDword(90000));
    WriteRaw(base + u"Truncated", u"IsMetricUnits", plat::REG_BINARY, {1, 0, 0, 0, 0});
    WriteRaw(base + u"Negative", u"WidthInThousandthsOfAMillimeter", plat::REG_DWORD, plat::RegEncodeDword(0xFFFFFF9Cu));
    WriteRaw(base + u"Negative", u"LengthInThousandthsOfAMillimeter", plat::REG_DWORD, plat::RegEncodeDword(0x80000000u));
    WriteRaw(base + u"Huge", u"WidthInThousandthsOfAMillimeter", plat::REG_DWORD, plat::RegEncodeDword(0x7FFFFFFFu));
    WriteRaw(base + u"Huge", u"IsMetricUnits", plat::REG_DWORD, plat::RegEncodeDword(7));
    WriteRaw(base + u"Empty", u"Unrelated", plat::REG_SZ, plat::RegEncodeString(u"x"));
    WriteRaw(u"Kovra Custom Paper Sizes", u"Stray", plat::REG_DWORD, plat::RegEncodeDword(1));

    PageSizeDictionary dictionary(nullptr, false);
    EXPECT_EQ(dictionary.GetNumberOfEntries(), 7u);
    const FeatureId sizeOption(FEATURE_KDRV_MEDIA_SIZE_OPTION);
    const struct {
        const char16_t* value;
        double width, length;  // millimetres
        int32_t units;
    } expected[] = {
        {u"custom_size[As Text]", 0, 200, 7492},
        {u"custom_size[Truncated]", 0, 90, 7492},
        {u"custom_size[Negative]", 0, 0, 7492},
        {u"custom_size[Huge]", 0, 2147483.647, 7491},
        {u"custom_size[Empty]", 0, 0, 7492},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(CKString(e.value).ToUtf8());
        const ValueId value(sizeOption, e.value);
        ASSERT_TRUE(dictionary.Exists(value));
        const PageSizeDictionaryEntry& entry = dictionary.GetPageSizeEntryRef(value);
        EXPECT_EQ(entry.GetWidth(), Mm(e.width));
        EXPECT_EQ(entry.GetLength(), Mm(e.length));
        EXPECT_EQ(entry.GetDisplayUnits().GetValueEnum(), e.units);
        EXPECT_GE(entry.GetMsId(), 10000);
    }
    EXPECT_EQ(dictionary.GetPageSizeEntryRefs(Mm(0), Mm(0)).size(), 2u);
}

// ---------------------------------------------------------------- keywords and the handle

TEST(PageSizeTypes, KeywordsNameEveryTypeBothWays)
{
    EXPECT_EQ(std::u16string(GetPageSizeTypeKeyword(25001)), u"page-size-type-kovra-standard");
    EXPECT_EQ(std::u16string(GetPageSizeTypeKeyword(25008)), u"page-size-type-ms-device-capabilities");
    EXPECT_EQ(std::u16string(GetPageSizeTypeKeyword(25012)), u"page-size-type-any-standard-size");
    EXPECT_EQ(std::u16string(GetPageSizeTypeKeyword(25013)), u"UNKNOWN!");
    EXPECT_EQ(std::u16string(GetPageSizeTypeKeyword(0)), u"UNKNOWN!");
    for (int32_t type = kFirstPageSizeType; type <= kLastPageSizeType; ++type) {
        PageSizeTypeEnum found = PAGE_SIZE_TYPE_KOVRA_STANDARD;
        EXPECT_TRUE(GetPageSizeTypeFromKeyword(GetPageSizeTypeKeyword(type), found));
        EXPECT_EQ(found, type);
    }
    PageSizeTypeEnum found = PAGE_SIZE_TYPE_PRIVATE;
    EXPECT_FALSE(GetPageSizeTypeFromKeyword(u"Page-Size-Type-Private", found));
    EXPECT_EQ(found, PAGE_SIZE_TYPE_PRIVATE);
}

TEST_F(PageSizeDictionaryTest, HandleReadsTheEntryAndChangesThroughTheDictionary)
{
    PageSizeDictionary dictionary(nullptr, true);
    PageSize letter(dictionary, dictionary.GetPageSizeEntryRef(ValueId(V(6430))));
    EXPECT_EQ(letter.GetDisplayString(), CKString(u"8.5 x 11"));
    letter.SetMsFormName(u"Letter form");
    EXPECT_EQ(letter.GetDisplayString(), CKString(u"Letter form"));
    letter.SetOverrideDisplayString(u"My Letter");
    EXPECT_EQ(letter.GetDisplayString(), CKString(u"My Letter"));
    letter.SetType(PAGE_SIZE_TYPE_TRANSIENT);
    EXPECT_EQ(Enums(dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_TRANSIENT)), std::vector<int32_t>{6430});
    letter.SetDimensions(Mm(100), Mm(50));
    EXPECT_EQ(letter.GetWidth(), Mm(50));
    EXPECT_TRUE(dictionary.AnyExist(Mm(50), Mm(100)));

    // Margins never set read as the dictionary's defaults, position by position.
    dictionary.SetDefaultMargins(Mm(4), Mm(5), Mm(6), Mm(7));
    letter.SetMargins(Mm(1), dictionary.GetInitialMarginValue(), Mm(3), dictionary.GetInitialMarginValue());
    Dimension m[4];
    letter.GetMargins(m[0], m[1], m[2], m[3]);
    EXPECT_EQ(m[0], Mm(1));
    EXPECT_EQ(m[1], Mm(5));
    EXPECT_EQ(m[2], Mm(3));
    EXPECT_EQ(m[3], Mm(7));

    PageSize a4(dictionary, dictionary.GetPageSizeEntryRef(ValueId(V(6436))));
    PageSize none;
    EXPECT_TRUE(letter == PageSize(dictionary, dictionary.GetPageSizeEntryRef(ValueId(V(6430)))));
    EXPECT_FALSE(letter == a4);
    EXPECT_TRUE(letter < a4);
    EXPECT_TRUE(none < letter);
    EXPECT_FALSE(letter < none);
    EXPECT_FALSE(none == letter);
    EXPECT_TRUE(none == PageSize());
    EXPECT_THROW(none.GetWidth(), ExceptionInvalidArgumentNullPointer);
    EXPECT_THROW(none.SetMsId(3), ExceptionInvalidArgumentNullPointer);
    EXPECT_EQ(letter.GetDumpDisplayString(false).Find(u"PageSize: "), 0);

    // A handle on the placeholder refuses changes.
    PageSize custom(dictionary, dictionary.GetPageSizeEntryRef(ValueId(V(6730))));
    EXPECT_THROW(custom.SetMsId(3), ExceptionUnknownKeyRequest);
}

} // namespace

// The texts of the built-in sizes are made once per set of resources they
// depend on: every entry's text is the one its sides make directly; a later
// dictionary under the same resources takes the very strings the first made;
// under other resources (the German locale's paper sizes) they are made
// anew, and follow them.
TEST_F(PageSizeDictionaryTest, BuiltInSizeTextsAreMadeOncePerSetOfResources)
{
    PageSizeDisplayStrings::ForgetKeptTexts();
    ProductStringLoader loader;
    auto texts = [&](bool localized) {
        PageSizeDictionary dictionary(localized ? &loader : nullptr, true);
        std::map<int32_t, CKString> out;
        for (int32_t v = 6000; v < 12000; ++v) {
            const PageSizeDictionaryEntry& entry = dictionary.GetPageSizeEntryRef(ValueId(V(v)));
            // (The custom-size placeholder is no built-in row.)
            if (entry.GetValueId().GetValueEnum() != v || entry.GetType() == PAGE_SIZE_TYPE_PRIVATE)
                continue;
            const CKString& text = entry.GetDefaultDisplayString();
            EXPECT_EQ(text, PageSizeDictionary::GetPageSizeStringFromDimensions(entry.GetWidth(), entry.GetLength(),
                                                                                  entry.GetDisplayUnits(), localized))
                << v << (localized ? " localized" : "");
            out.emplace(v, text);
        }
        return out;
    };
    for (bool localized : {false, true}) {
        SCOPED_TRACE(localized ? "localized" : "plain");
        const std::map<int32_t, CKString> first = texts(localized);
        const std::map<int32_t, CKString> second = texts(localized);
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(first.size(), second.size());
        for (const auto& [value, text] : first)
            EXPECT_EQ(second.at(value).View().data(), text.View().data()) << value;   // the same string
        ScopedEnv germany("LC_ALL", "de_DE.UTF-8");
        const std::map<int32_t, CKString> european = texts(localized);
        ASSERT_EQ(european.size(), first.size());
        for (const auto& [value, text] : first)
            EXPECT_NE(european.at(value).View().data(), text.View().data()) << value;   // made anew
    }
    PageSizeDisplayStrings::ForgetKeptTexts();
}

// ---------------------------------------------------------------- dictionaries made again

namespace {

// The names of the custom sizes a dictionary holds.
std::set<std::string> CustomSizeNames(const PageSizeDictionary& dictionary)
{
    std::set<std::string> out;
    for (const PageSizeDictionaryEntry* entry : dictionary.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM))
        out.insert(entry->GetOverrideDisplayString().ToUtf8());
    return out;
}

// Every entry as text, in the order the value index and the type index give
// them, with every look-up of duplicates: two dictionaries that print the
// same are the same to their users.
std::string Describe(PageSizeDictionary& dictionary)
{
    std::string out;
    auto entry = [&](const PageSizeDictionaryEntry& e) {
        out += std::to_string(e.GetValueId().GetValueEnum()) + " " + e.GetDefaultDisplayString().ToUtf8() + " / " +
               e.GetOverrideDisplayString().ToUtf8() + " " + std::to_string(e.GetMsId()) + " " +
               std::to_string(e.GetType()) + " " + e.GetMsFormName().ToUtf8() + "\n";
    };
    for (PageSizeTypeEnum type : {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE,
                                  PAGE_SIZE_TYPE_KOVRA_CUSTOM})
        for (const PageSizeDictionaryEntry* e : dictionary.GetPageSizeEntryRefs(type))
            entry(*e);
    out += "by sides:\n";
    for (const auto& [w, l] : {std::pair{Thou(111125), Thou(146050)}, std::pair{Thou(176000), Thou(250000)},
                               std::pair{Thou(304800), Thou(456900)}})
        for (const PageSizeDictionaryEntry* e : dictionary.GetPageSizeEntryRefs(w, l))
            entry(*e);
    out += "by name:\n";
    for (const PageSizeDictionaryEntry* e : dictionary.GetPageSizeEntryRefs(CKString(u"NorthAmerica13x18")))
        entry(*e);
    return out + std::to_string(dictionary.GetNumberOfEntries());
}

}  // namespace

// A child of the test below: stores a custom size in the user's registry
// from another process.
TEST(PageSizeDictionaryChild, StoresACustomSize)
{
    if (childprocess::Role() != "store-poster")
        GTEST_SKIP() << "runs as a child of KeptDictionaryFollowsTheCustomSizesOfOtherThreadsAndProcesses";
    StoreCustomSize(u"Poster", 457200, 609600, false);
}

// A dictionary made after another of its kind on the thread is the same as
// one made afresh; what the first one's owner changed stays in it.
TEST_F(PageSizeDictionaryTest, LaterDictionaryIsTheSameAsOneMadeAfresh)
{
    StoreCustomSize(u"Photo", 100000, 150000, true);
    StoreCustomSize(u"Alpha", 111125, 146050, false);   // the sides of two built-in envelopes
    ProductStringLoader loader;
    loader.SetStringForValue(6430, u"Letter (US)");
    std::string fresh;
    {
        PageSizeDictionary first(&loader, true);
        fresh = Describe(first);
        // The owner's changes of its own dictionary.
        first.SetOverrideDisplayString(first.GetPageSizeEntryRef(ValueId(V(6436))), u"Changed");
        first.AddNewEntry(Mm(123), Mm(234), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"Added", 0, CKString());
        first.SetDimensions(first.GetPageSizeEntryRef(ValueId(V(6431))), Mm(1), Mm(2));
    }
    ASSERT_NE(fresh.find("Letter (US)"), std::string::npos);
    ASSERT_NE(fresh.find("Alpha"), std::string::npos);
    for (int i = 0; i < 2; ++i) {
        PageSizeDictionary later(&loader, true);
        EXPECT_EQ(Describe(later), fresh);
    }
    // The loader's names are asked again.
    loader.SetStringForValue(6430, u"Lettre");
    PageSizeDictionary renamed(&loader, true);
    EXPECT_EQ(renamed.GetPageSizeEntryRef(ValueId(V(6430))).GetOverrideDisplayString(), CKString(u"Lettre"));
    EXPECT_EQ(Enums(renamed.GetPageSizeEntryRefs(CKString(u"Lettre"))), std::vector<int32_t>{6430});
    // Other kinds are kept apart.
    EXPECT_EQ(PageSizeDictionary(nullptr, false).GetNumberOfEntries(), 4u);
    EXPECT_TRUE(PageSizeDictionary(nullptr, true).GetPageSizeEntryRef(ValueId(V(6430))).GetOverrideDisplayString().IsEmpty());
}

// A dictionary that only had sizes added leaves its entries to the next one
// of the thread: that one holds none of the additions, lists the entries of
// a key in the order a fresh one does and names the sizes by its own loader.
// One whose entries were changed, or that ends on another thread, leaves
// nothing behind.
TEST_F(PageSizeDictionaryTest, NextDictionaryHoldsNothingAFormerOneAddedOrChanged)
{
    StoreCustomSize(u"Photo", 100000, 150000, true);
    ProductStringLoader loader;
    loader.SetStringForValue(6430, u"Letter (US)");
    const ValueId letter(V(6430)), a4(V(6436));
    // (The first one also gives the user's size its form id.)
    for (int i = 0; i < 2; ++i)
        PageSizeDictionary warm(&loader, true);
    std::string fresh;
    ValueId unnamed;
    const PageSizeDictionaryEntry* a4Entry = nullptr;
    {
        PageSizeDictionary adding(&loader, true);
        fresh = Describe(adding);
        a4Entry = &adding.GetPageSizeEntryRef(a4);
        // Sides of Letter, of the two B5 sizes (in "by sides"), new ones,
        // a user's size and a look by paper number.
        unnamed = adding.AddNewEntry(Thou(215900), Thou(279400), kInches, PAGE_SIZE_TYPE_TRANSIENT, CKString(), 0,
                                     CKString()).GetValueId();
        adding.AddNewEntry(Thou(176000), Thou(250000), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"B5 too", 0,
                           u"NorthAmerica13x18");
        adding.AddNewEntry(Mm(123), Mm(234), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"Added", 4321, CKString());
        ASSERT_TRUE(adding.AddCustomSize(u"Mine", Mm(90), Mm(140), V(7491), 0));
        ASSERT_EQ(Enums(adding.GetPageSizeEntryRefs(Thou(215900), Thou(279400))).size(), 2u);
        ASSERT_EQ(adding.GetPageSizeEntryRefs(int32_t(4321)).size(), 1u);
        ASSERT_NE(Describe(adding), fresh);
    }
    for (int i = 0; i < 2; ++i) {
        PageSizeDictionary later(&loader, true);
        // (The entries were handed on: the same A4 object.)
        ASSERT_EQ(&later.GetPageSizeEntryRef(a4), a4Entry);
        EXPECT_EQ(Describe(later), fresh);
        EXPECT_EQ(Enums(later.GetPageSizeEntryRefs(Thou(215900), Thou(279400))), std::vector<int32_t>{6430});
        EXPECT_TRUE(later.GetPageSizeEntryRefs(PAGE_SIZE_TYPE_TRANSIENT).empty());
        EXPECT_TRUE(later.GetPageSizeEntryRefs(int32_t(4321)).empty());
        EXPECT_FALSE(later.Exists(unnamed));
        EXPECT_EQ(later.AddNewEntry(Thou(215900), Thou(279400), kInches, PAGE_SIZE_TYPE_TRANSIENT, CKString(), 0,
                                    CKString()).GetValueId(),
                  unnamed);
    }
    // The next loader's names.
    loader.SetStringForValue(6430, u"Lettre");
    {
        PageSizeDictionary renamed(&loader, true);
        EXPECT_EQ(renamed.GetPageSizeEntryRef(letter).GetOverrideDisplayString(), CKString(u"Lettre"));
        EXPECT_EQ(Enums(renamed.GetPageSizeEntryRefs(CKString(u"Lettre"))), std::vector<int32_t>{6430});
        EXPECT_TRUE(renamed.GetPageSizeEntryRefs(CKString(u"Letter (US)")).empty());
    }
    loader.SetStringForValue(6430, u"Letter (US)");
    // Changed entries stay with their dictionary.
    {
        PageSizeDictionary changing(&loader, true);
        changing.SetDimensions(changing.GetPageSizeEntryRef(letter), Mm(1), Mm(2));
        changing.SetOverrideDisplayString(changing.GetPageSizeEntryRef(a4), u"Changed");
    }
    {
        PageSizeDictionary later(&loader, true);
        EXPECT_EQ(Describe(later), fresh);
        EXPECT_EQ(later.GetPageSizeEntryRef(letter).GetWidth(), Thou(215900));
        EXPECT_EQ(Enums(later.GetPageSizeEntryRefs(Mm(1), Mm(2))), std::vector<int32_t>{});
    }
    // One that ends on another thread.
    auto moved = std::make_unique<PageSizeDictionary>(&loader, true);
    const PageSizeDictionaryEntry* movedA4 = &moved->GetPageSizeEntryRef(a4);
    moved->AddNewEntry(Mm(50), Mm(60), kMillimetres, PAGE_SIZE_TYPE_TRANSIENT, u"Elsewhere", 0, CKString());
    std::thread([&moved] { moved.reset(); }).join();
    PageSizeDictionary after(&loader, true);
    EXPECT_NE(&after.GetPageSizeEntryRef(a4), movedA4);
    EXPECT_EQ(Describe(after), fresh);
    EXPECT_TRUE(after.GetPageSizeEntryRefs(Mm(50), Mm(60)).empty());
}

// The custom sizes another thread or another process stores, or removes,
// show in the next dictionary of this thread.
TEST_F(PageSizeDictionaryTest, KeptDictionaryFollowsTheCustomSizesOfOtherThreadsAndProcesses)
{
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(nullptr, true)), std::set<std::string>{});
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(nullptr, true)), std::set<std::string>{});
    std::thread([] { StoreCustomSize(u"Photo", 100000, 150000, true); }).join();
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(nullptr, true)), std::set<std::string>{"Photo"});
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(nullptr, true)), std::set<std::string>{"Photo"});

    const pid_t child = childprocess::Start("PageSizeDictionaryChild.StoresACustomSize", "store-poster");
    ASSERT_GT(child, 0);
    ASSERT_EQ(childprocess::Wait(child), 0);
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(nullptr, true)), (std::set<std::string>{"Photo", "Poster"}));

    // A changed size and a removed one.
    std::thread([] {
        StoreCustomSize(u"Photo", 130000, 180000, true);
        plat::HKEY key = plat::kNullKey;
        ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\PrinterDriver\\Kovra Custom Paper Sizes",
                                     0, plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_SUCCESS);
        EXPECT_EQ(plat::RegDeleteTree(key, u"Poster"), plat::ERROR_SUCCESS);
        plat::RegCloseKey(key);
    }).join();
    PageSizeDictionary changed(nullptr, true);
    EXPECT_EQ(CustomSizeNames(changed), std::set<std::string>{"Photo"});
    const ValueId photo(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), u"custom_size[Photo]");
    EXPECT_EQ(changed.GetPageSizeEntryRef(photo).GetWidth(), Mm(130));
}

// A write elsewhere in the registry leaves the user's custom sizes as they
// were: the next dictionary still takes the entries the former one handed
// on. A change of any part of a stored size shows in the next one.
TEST_F(PageSizeDictionaryTest, KeptDictionaryOutlivesOtherWritesAndFollowsEveryPartOfASize)
{
    StoreCustomSize(u"Photo", 100000, 150000, true);
    const ValueId a4(V(6436));
    // (The first one also gives the size its form id.)
    for (int i = 0; i < 2; ++i)
        PageSizeDictionary warm(nullptr, true);
    const ValueId photo(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), u"custom_size[Photo]");
    std::string fresh;
    const PageSizeDictionaryEntry* a4Entry = nullptr;
    {
        PageSizeDictionary before(nullptr, true);
        fresh = Describe(before);
        a4Entry = &before.GetPageSizeEntryRef(a4);
    }
    const int32_t formId = ReadFormId(u"Photo");
    ASSERT_GE(formId, 10000);
    std::thread([] { WriteRaw(u"Elsewhere", u"Unrelated", plat::REG_DWORD, plat::RegEncodeDword(1)); }).join();
    {
        PageSizeDictionary after(nullptr, true);
        EXPECT_EQ(&after.GetPageSizeEntryRef(a4), a4Entry);
        EXPECT_EQ(Describe(after), fresh);
    }

    const struct {
        const char* what;
        std::function<void()> change;
        std::function<void(PageSizeDictionary&)> check;
    } rows[] = {
        {"width", [] { StoreCustomSize(u"Photo", 110000, 150000, true); },
         [&](PageSizeDictionary& d) { EXPECT_EQ(d.GetPageSizeEntryRef(photo).GetWidth(), Mm(110)); }},
        {"length", [] { StoreCustomSize(u"Photo", 110000, 160000, true); },
         [&](PageSizeDictionary& d) { EXPECT_EQ(d.GetPageSizeEntryRef(photo).GetLength(), Mm(160)); }},
        {"units", [] { StoreCustomSize(u"Photo", 110000, 160000, false); },
         [&](PageSizeDictionary& d) { EXPECT_EQ(d.GetPageSizeEntryRef(photo).GetDisplayUnits().GetValueEnum(), 7492); }},
        {"form id",
         [formId] { WriteRaw(u"Generated Custom Form Ids", u"Photo", plat::REG_DWORD, plat::RegEncodeDword(formId + 7)); },
         [&](PageSizeDictionary& d) { EXPECT_EQ(d.GetPageSizeEntryRef(photo).GetMsId(), formId + 7); }},
        {"name",
         [] {
             plat::HKEY key = plat::kNullKey;
             ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER,
                                          u"Software\\Kovra\\PrinterDriver\\Kovra Custom Paper Sizes", 0,
                                          plat::KEY_ALL_ACCESS, &key),
                       plat::ERROR_SUCCESS);
             EXPECT_EQ(plat::RegDeleteTree(key, u"Photo"), plat::ERROR_SUCCESS);
             plat::RegCloseKey(key);
             StoreCustomSize(u"Print", 110000, 160000, false);
         },
         [&](PageSizeDictionary& d) { EXPECT_EQ(CustomSizeNames(d), std::set<std::string>{"Print"}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::thread(row.change).join();
        for (int i = 0; i < 3; ++i) {
            PageSizeDictionary next(nullptr, true);
            row.check(next);
        }
    }
}

// Another user's dictionary holds that user's custom sizes; another locale's
// gives the texts of that locale.
TEST_F(PageSizeDictionaryTest, KeptDictionaryFollowsTheUserAndTheLanguage)
{
    StoreCustomSize(u"Photo", 100000, 150000, true);
    ProductStringLoader loader;
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(&loader, true)), std::set<std::string>{"Photo"});
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(&loader, true)), std::set<std::string>{"Photo"});
    {
        const plat::ScopedThreadIdentity other(plat::GetThreadUid() + 4242);
        EXPECT_EQ(CustomSizeNames(PageSizeDictionary(&loader, true)), std::set<std::string>{});
        StoreCustomSize(u"Theirs", 120000, 170000, true);
        EXPECT_EQ(CustomSizeNames(PageSizeDictionary(&loader, true)), std::set<std::string>{"Theirs"});
    }
    EXPECT_EQ(CustomSizeNames(PageSizeDictionary(&loader, true)), std::set<std::string>{"Photo"});

    const auto letterText = [&] {
        return PageSizeDictionary(&loader, true).GetPageSizeEntryRef(ValueId(V(6430))).GetDefaultDisplayString();
    };
    // Under the same resources a later dictionary takes the very text the
    // first one made; under another locale's the text is made anew for it.
    const CKString english = letterText();
    EXPECT_EQ(english.View().data(), letterText().View().data());
    ScopedEnv germany("LC_ALL", "de_DE.UTF-8");
    const CKString german = letterText();
    EXPECT_EQ(german, PageSizeDictionary::GetPageSizeStringFromDimensions(Thou(215900), Thou(279400), kInches, true));
    EXPECT_NE(german.View().data(), english.View().data());
}

// A thread without a dictionary of its own takes the built-in sizes another
// thread made last, only under the same texts' resources and with the names
// of its own loader; two threads at once each get what a fresh build gives.
// (The texts of one set of resources share their buffers: a text made under
// other resources is another buffer, one taken over is the same.)
TEST_F(PageSizeDictionaryTest, NewThreadsTakeTheBuiltInSizesOfAnotherOnlyUnderTheSameResources)
{
    const auto onNewThread = [](const char16_t* letterName, auto&& use) {
        std::thread([&] {
            ProductStringLoader loader;
            loader.SetStringForValue(6430, letterName);
            PageSizeDictionary dictionary(&loader, true);
            use(dictionary);
        }).join();
    };
    const auto letterText = [](PageSizeDictionary& d) {
        return d.GetPageSizeEntryRef(ValueId(V(6430))).GetDefaultDisplayString();
    };
    const CKString inches =
        PageSizeDictionary::GetPageSizeStringFromDimensions(Thou(215900), Thou(279400), kInches, true);
    CKString english;
    onNewThread(u"Letter (US)", [&](PageSizeDictionary& d) { english = letterText(d); });
    ASSERT_EQ(english, inches);

    CKString german;
    {
        // Made afresh: the sizes offered are those of another locale.
        ScopedEnv germany("LC_ALL", "de_DE.UTF-8");
        std::string fresh;
        onNewThread(u"Letter (US)", [&](PageSizeDictionary& d) {
            fresh = Describe(d);
            german = letterText(d);
        });
        EXPECT_EQ(german, PageSizeDictionary::GetPageSizeStringFromDimensions(Thou(215900), Thou(279400), kInches, true));
        EXPECT_NE(german.View().data(), english.View().data());
        std::string first, second;
        CKString firstLetter, renamed;
        std::vector<int32_t> byName;
        std::thread a([&] {
            onNewThread(u"Letter (US)", [&](PageSizeDictionary& d) {
                first = Describe(d);
                firstLetter = letterText(d);
            });
        });
        std::thread b([&] {
            onNewThread(u"Lettre", [&](PageSizeDictionary& d) {
                second = Describe(d);
                renamed = d.GetPageSizeEntryRef(ValueId(V(6430))).GetOverrideDisplayString();
                byName = Enums(d.GetPageSizeEntryRefs(CKString(u"Lettre")));
            });
        });
        a.join();
        b.join();
        EXPECT_EQ(first, fresh);
        EXPECT_EQ(firstLetter.View().data(), german.View().data());
        EXPECT_EQ(renamed, CKString(u"Lettre"));
        EXPECT_EQ(byName, std::vector<int32_t>{6430});
        EXPECT_NE(second.find("Lettre"), std::string::npos);
    }
    // Back under the first locale: the German sizes offered last are not taken.
    onNewThread(u"Letter (US)", [&](PageSizeDictionary& d) {
        const CKString again = letterText(d);
        EXPECT_EQ(again, inches);
        EXPECT_NE(again.View().data(), german.View().data());
    });
    // The custom sizes stay the taking thread's own reads.
    StoreCustomSize(u"Photo", 100000, 150000, true);
    std::set<std::string> custom;
    onNewThread(u"Letter (US)", [&](PageSizeDictionary& d) { custom = CustomSizeNames(d); });
    EXPECT_EQ(custom, std::set<std::string>{"Photo"});
}
