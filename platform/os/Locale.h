#pragma once
// The user's locale as the platform's locale services give it, taken from
// the Linux environment: LC_ALL, else the category's own variable
// (LC_MESSAGES for the language, LC_PAPER for the paper size, LC_MEASUREMENT
// for the measurement system), else LANG. A locale name is
// "<language>[_<TERRITORY>][.<codeset>][@<modifier>]"; "C", "POSIX" and an
// empty or unreadable name count as en_US.
//
// Answers:
// - the language identifier (LANGID: primary language in the low 10 bits,
//   sub-language above), e.g. 0x0409 en_US, 0x0407 de_DE, 0x040C fr_FR;
//   a language without a known identifier gives LOCALE_CUSTOM_DEFAULT (0x0C00);
// - the country code (LOCALE_ICOUNTRY: the international telephone code,
//   "1" for the US and Canada, "49" for Germany), missing (ERROR_INVALID_DATA)
//   for a territory without one and for a locale without a territory;
// - the measurement system (LOCALE_IMEASURE: "1" US units for US, LR and
//   MM, else "0" metric);
// - the paper size (LOCALE_IPAPERSIZE: "1" letter for US and CA, else "9" A4).
// The ANSI code page is always 1252.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

inline constexpr uint32_t LOCALE_ICOUNTRY = 0x00000005;
inline constexpr uint32_t LOCALE_IMEASURE = 0x0000000D;
inline constexpr uint32_t LOCALE_SISO639LANGNAME = 0x00000059;
inline constexpr uint32_t LOCALE_SISO3166CTRYNAME = 0x0000005A;
inline constexpr uint32_t LOCALE_IPAPERSIZE = 0x0000100A;
inline constexpr uint16_t LOCALE_CUSTOM_DEFAULT = 0x0C00;
inline constexpr uint16_t kAnsiCodePage = 1252;

// A parsed locale name; language lower-case, territory upper-case.
struct LocaleName {
    std::string language = "en";
    std::string territory = "US";
};
LocaleName ParseLocaleName(std::string_view name);

uint16_t GetUserDefaultLangID();
uint16_t GetACP() noexcept;
// The LANGID of a locale name.
uint16_t LangIdOfLocale(const LocaleName& locale) noexcept;
// The user default locale's item: ERROR_SUCCESS, ERROR_INVALID_FLAGS (1004)
// for an item the stand-in doesn't have, ERROR_INVALID_DATA when the locale
// has no answer for it.
uint32_t GetUserDefaultLocaleInfo(uint32_t lcType, std::u16string& out);

}  // namespace plat
