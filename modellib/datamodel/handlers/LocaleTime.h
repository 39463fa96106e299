#pragma once
// LocaleTime: the user's clock format, as the platform's LOCALE_ITIME item
// gives it: "1" for a 24-hour clock, "0" for a 12-hour clock with AM/PM.
//
// The answer comes from the time format of the user's LC_TIME locale
// (LC_ALL, else LC_TIME, else LANG; read when asked, the process locale is
// not changed): a format that shows the hour with %H, %k, %R or %T is a
// 24-hour clock, any other (%I, %l, %r) a 12-hour clock. A locale that
// cannot be loaded counts as "C" (24-hour).
//
// An override wins over the locale: SetLocaleTimeFormatOverride, else the
// environment variable KOVRA_LOCALE_ITIME ("0" or "1"; any other text is
// ignored).
//
// THREADING: any thread; the override is process-wide.

#include <optional>
#include <string_view>

#include "toolbox/core/CKString.h"

namespace LocaleTime {

// True when an nl_langinfo(T_FMT) text shows a 24-hour clock.
bool IsTwentyFourHourTimeFormat(std::string_view timeFormat) noexcept;
// The user's LOCALE_ITIME: u"1" or u"0".
CKString GetUserTimeFormatItem();
bool UserUsesTwentyFourHourClock();
// Sets (or, with nullopt, clears) the process-wide override.
void SetLocaleTimeFormatOverride(std::optional<bool> twentyFourHour) noexcept;

}  // namespace LocaleTime
