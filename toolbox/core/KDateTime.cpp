// KDateTime: calendar fields and their strftime-style text.

#include "toolbox/core/KDateTime.h"

#include <cstring>

#include "toolbox/core/UtcTime.h"

KDateTime::KDateTime() : m_tm(GetTickCount()) {}

KDateTime::KDateTime(int seconds, int minutes, int hours, int day, int month, int yearsSince1900) {
    std::memset(&m_tm, 0, sizeof m_tm);
    m_tm.tm_sec = seconds;
    m_tm.tm_min = minutes;
    m_tm.tm_hour = hours;
    m_tm.tm_mday = day;
    m_tm.tm_mon = month;
    m_tm.tm_year = yearsSince1900;
    m_tm.tm_isdst = -1;
}

KDateTime::KDateTime(const struct tm& fields) : m_tm(fields) {}

CKString KDateTime::FormatTime(const CKString& format) const { return UtcTime::FormatTmStruct(m_tm, format); }

struct tm KDateTime::GetTickCount() {
    return UtcTime().GetTimeInCurrentTimeZone();
}
