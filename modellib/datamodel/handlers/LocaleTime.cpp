#include "modellib/datamodel/handlers/LocaleTime.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace LocaleTime {

namespace {

// 0 none, 1 twelve-hour, 2 twenty-four-hour.
std::atomic<int> g_override{0};

std::string TimeFormatOfUserLocale()
{
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return "%H:%M:%S";
    const char* text = nl_langinfo_l(T_FMT, loc);
    std::string out = text != nullptr ? text : "";
    freelocale(loc);
    return out;
}

}  // namespace

bool IsTwentyFourHourTimeFormat(std::string_view format) noexcept
{
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        size_t j = i + 1;
        // Flags and modifiers of glibc's strftime: "-", "_", "0", "^", "#",
        // a width, "E" and "O".
        while (j < format.size() && std::strchr("-_0^#123456789EO", format[j]) != nullptr)
            ++j;
        if (j >= format.size())
            break;
        const char c = format[j];
        if (c == 'H' || c == 'k' || c == 'R' || c == 'T')
            return true;
        i = j;  // "%%" and the other conversions are skipped whole
    }
    return false;
}

bool UserUsesTwentyFourHourClock()
{
    const int forced = g_override.load();
    if (forced != 0)
        return forced == 2;
    if (const char* env = std::getenv("KOVRA_LOCALE_ITIME")) {
        if (std::strcmp(env, "1") == 0)
            return true;
        if (std::strcmp(env, "0") == 0)
            return false;
    }
    return IsTwentyFourHourTimeFormat(TimeFormatOfUserLocale());
}

CKString GetUserTimeFormatItem() { return CKString(UserUsesTwentyFourHourClock() ? u"1" : u"0"); }

void SetLocaleTimeFormatOverride(std::optional<bool> twentyFourHour) noexcept
{
    g_override.store(!twentyFourHour.has_value() ? 0 : (*twentyFourHour ? 2 : 1));
}

}  // namespace LocaleTime
