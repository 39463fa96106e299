#include "platform/os/Locale.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/win/WinError.h"

namespace plat {

namespace {

constexpr uint32_t kErrorInvalidFlags = 1004;

// Names held with their lengths: a look-up compares lengths before bytes.
struct LanguageRow {
    std::string_view language;
    uint16_t primary;
};
constexpr LanguageRow kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"vi", 0x2A}, {"hi", 0x39}, {"ms", 0x3E},
};

// Sub-languages that are not 1 (SUBLANG_DEFAULT).
struct SubLanguageRow {
    std::string_view language;
    std::string_view territory;
    uint16_t sub;
};
constexpr SubLanguageRow kSubLanguages[] = {
    {"en", "GB", 2}, {"en", "AU", 3}, {"en", "CA", 4}, {"en", "NZ", 5}, {"en", "IE", 6}, {"en", "ZA", 7},
    {"en", "IN", 16}, {"de", "CH", 2}, {"de", "AT", 3}, {"de", "LU", 4}, {"fr", "BE", 2}, {"fr", "CA", 3},
    {"fr", "CH", 4}, {"fr", "LU", 5}, {"es", "ES", 3}, {"es", "MX", 2}, {"es", "AR", 11}, {"es", "CL", 13},
    {"es", "CO", 9}, {"es", "US", 21}, {"it", "CH", 2}, {"nl", "BE", 2}, {"pt", "BR", 1}, {"pt", "PT", 2},
    {"zh", "TW", 1}, {"zh", "CN", 2}, {"zh", "HK", 3}, {"zh", "SG", 4}, {"sv", "FI", 2}, {"ar", "EG", 3},
};

struct CountryRow {
    const char* territory;
    const char* code;
};
constexpr CountryRow kCountries[] = {
    {"US", "1"},   {"CA", "1"},   {"PR", "1"},   {"RU", "7"},   {"KZ", "7"},   {"EG", "20"},  {"ZA", "27"},
    {"GR", "30"},  {"NL", "31"},  {"BE", "32"},  {"FR", "33"},  {"ES", "34"},  {"HU", "36"},  {"IT", "39"},
    {"RO", "40"},  {"CH", "41"},  {"AT", "43"},  {"GB", "44"},  {"DK", "45"},  {"SE", "46"},  {"NO", "47"},
    {"PL", "48"},  {"DE", "49"},  {"PE", "51"},  {"MX", "52"},  {"CU", "53"},  {"AR", "54"},  {"BR", "55"},
    {"CL", "56"},  {"CO", "57"},  {"VE", "58"},  {"MY", "60"},  {"AU", "61"},  {"ID", "62"},  {"PH", "63"},
    {"NZ", "64"},  {"SG", "65"},  {"TH", "66"},  {"JP", "81"},  {"KR", "82"},  {"VN", "84"},  {"CN", "86"},
    {"TR", "90"},  {"IN", "91"},  {"SA", "966"}, {"AE", "971"}, {"IL", "972"}, {"GT", "502"}, {"SV", "503"},
    {"HN", "504"}, {"NI", "505"}, {"CR", "506"}, {"PA", "507"}, {"BO", "591"}, {"EC", "593"}, {"PY", "595"},
    {"UY", "598"}, {"PT", "351"}, {"LU", "352"}, {"IE", "353"}, {"IS", "354"}, {"FI", "358"}, {"BG", "359"},
    {"LT", "370"}, {"LV", "371"}, {"EE", "372"}, {"UA", "380"}, {"HR", "385"}, {"SI", "386"}, {"CZ", "420"},
    {"SK", "421"}, {"HK", "852"}, {"TW", "886"},
};

std::string FirstSet(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (!name)
            continue;
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

LocaleName LocaleOf(const char* category) { return ParseLocaleName(FirstSet(category)); }

bool IsAlpha(std::string_view text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

}  // namespace

LocaleName ParseLocaleName(std::string_view name) {
    LocaleName out;
    const size_t end = name.find_first_of(".@");
    std::string_view base = name.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX")
        return out;
    const size_t under = base.find('_');
    std::string_view language = base.substr(0, under);
    std::string_view territory = under == std::string_view::npos ? std::string_view() : base.substr(under + 1);
    if (!IsAlpha(language) || language.size() > 3 || (!territory.empty() && (!IsAlpha(territory) || territory.size() > 3)))
        return out;
    out.language.clear();
    for (char c : language)
        out.language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    out.territory.clear();
    for (char c : territory)
        out.territory.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

uint16_t LangIdOfLocale(const LocaleName& locale) noexcept {
    // Each language and each pair has one row: the first match is the answer.
    const std::string_view language = locale.language;
    uint16_t primary = 0;
    for (const LanguageRow& row : kLanguages)
        if (language == row.language) {
            primary = row.primary;
            break;
        }
    if (!primary)
        return LOCALE_CUSTOM_DEFAULT;
    uint16_t sub = 1;
    const std::string_view territory = locale.territory;
    for (const SubLanguageRow& row : kSubLanguages)
        if (language == row.language && territory == row.territory) {
            sub = row.sub;
            break;
        }
    return static_cast<uint16_t>((sub << 10) | primary);
}

uint16_t GetUserDefaultLangID()
{
    // The variables are read on every call; the answer for the text they
    // gave last on this thread is kept (text resources and number texts ask
    // many times in a row).
    thread_local std::string lastText;
    thread_local uint16_t lastId = 0;
    thread_local bool held = false;
    std::string text = FirstSet("LC_MESSAGES");
    if (held && text == lastText)
        return lastId;
    const uint16_t id = LangIdOfLocale(ParseLocaleName(text));
    lastText = std::move(text);
    lastId = id;
    held = true;
    return id;
}

uint16_t GetACP() noexcept { return kAnsiCodePage; }

uint32_t GetUserDefaultLocaleInfo(uint32_t lcType, std::u16string& out) {
    auto put = [&out](std::string_view text) {
        out.assign(text.begin(), text.end());
        return ERROR_SUCCESS;
    };
    switch (lcType) {
    case LOCALE_ICOUNTRY: {
        const LocaleName locale = LocaleOf(nullptr);
        for (const CountryRow& row : kCountries)
            if (locale.territory == row.territory)
                return put(row.code);
        return ERROR_INVALID_DATA;
    }
    case LOCALE_IMEASURE: {
        const LocaleName locale = LocaleOf("LC_MEASUREMENT");
        const bool us = locale.territory == "US" || locale.territory == "LR" || locale.territory == "MM";
        return put(us ? "1" : "0");
    }
    case LOCALE_IPAPERSIZE: {
        const LocaleName locale = LocaleOf("LC_PAPER");
        return put(locale.territory == "US" || locale.territory == "CA" ? "1" : "9");
    }
    case LOCALE_SISO639LANGNAME:
        return put(LocaleOf("LC_MESSAGES").language);
    case LOCALE_SISO3166CTRYNAME: {
        const LocaleName locale = LocaleOf(nullptr);
        if (locale.territory.empty())
            return ERROR_INVALID_DATA;
        return put(locale.territory);
    }
    default:
        return kErrorInvalidFlags;
    }
}

}  // namespace plat
