#pragma once
// KDateTime: a calendar time given by its fields, formatted with the
// formatting codes of the C library's strftime (plus the "#" flag that drops
// leading zeros, as UtcTime::FormatTimeInCurrentTimeZone).

#include <ctime>

#include "toolbox/core/CKString.h"

class KDateTime {
public:
    KDateTime();  // now, local time
    // Seconds, minutes, hours, day of the month, month counted from 0, years since 1900.
    KDateTime(int seconds, int minutes, int hours, int day, int month, int yearsSince1900);
    explicit KDateTime(const struct tm& fields);

    CKString FormatTime(const CKString& format) const;
    const struct tm& GetTm() const noexcept { return m_tm; }

    // The current local date and time.
    static struct tm GetTickCount();

private:
    struct tm m_tm;
};
