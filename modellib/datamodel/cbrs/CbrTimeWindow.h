#pragma once
// CbrTimeWindow: one job-creation time window of a context-based
// restriction: the days of the week it applies on and, optionally, periods
// of those days. Times are seconds after midnight (0 to 86400, both bounds
// included) in the device's time; days are the values "sunday" (8775) to
// "saturday" (8781).
//
// Windows are read from the restrictions settings (the items of
// "job-creation-times"), moved by the device's clock offset, normalised
// (merged per day), compared and shown as text. A window list is a vector of
// shared windows; the operations below never change a window that another
// list may hold, except the move, which runs on freshly read windows.

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"

class ProductStringLoader;
class Settings;
class SettingIdWithContext;

class CbrTimeWindow {
public:
    static constexpr int32_t kSecondsPerDay = 86400;
    // Day numbers: sunday 0 ... saturday 6; any other value 9.
    static constexpr int32_t kNoDay = 9;
    // Texts of the product strings.
    static constexpr uint32_t kStringEveryDay = 982;
    static constexpr uint32_t kStringAllDay = 2879;
    static constexpr uint32_t kStringAllowed = 3878;

    bool allDays = true;
    std::vector<ValueId> days;
    bool hasPeriods = false;
    std::vector<RangeOfInteger> periods;

    // The window of one "job-creation-times" item; null when it is invalid
    // (no "days-of-week" setting, or neither days nor periods).
    static std::shared_ptr<CbrTimeWindow> Read(const SettingIdWithContext& window, const Settings& settings);

    // Whether the window holds the time of day and weekday of now.
    bool Contains(const struct tm& now) const;
    // Same days (as sets), same periods (after sorting and merging).
    bool IsEqual(const CbrTimeWindow& other) const;
    // "Mon-Wed/9AM-5PM"; empty for every day and the whole day.
    CKString GetDisplayText(const ProductStringLoader& strings) const;

    static int32_t DayNumber(const ValueId& day) noexcept;
    static ValueId DayValue(int32_t number) noexcept;
    static int32_t NextDay(int32_t number) noexcept { return number == kNoDay ? kNoDay : (number + 1) % 7; }
    static int32_t PreviousDay(int32_t number) noexcept { return number == kNoDay ? kNoDay : (number + 6) % 7; }
    // The day numbers sorted, rotated so that a run over the week's end
    // (Friday, Saturday, Sunday) stays in order.
    std::vector<int32_t> GetDayRun() const;
    // Sorted, with touching and overlapping periods joined.
    static std::vector<RangeOfInteger> SortAndMerge(std::vector<RangeOfInteger> periods);
    // "9AM", "9:30PM": seconds after midnight as a time of day in the
    // locale's twelve-hour form (seconds dropped; 86400 reads as midnight).
    static CKString FormatTimeOfDay(int32_t seconds);
};

using CbrTimeWindowList = std::vector<std::shared_ptr<CbrTimeWindow>>;

namespace CbrTimeWindows {

// The valid windows of the "job-creation-times" list below context, moved
// by the offset when it is not 0. False (and an empty list) when there is
// none.
bool ReadAll(const SettingIdWithContext& context, const Settings& settings, int32_t deviceClockOffset,
             CbrTimeWindowList& out);
// Moves every window by the offset (seconds; any size), splitting periods
// that cross midnight into a window on the neighbouring days, then
// normalises the list.
void Move(CbrTimeWindowList& list, int32_t offset);
// target becomes the normalised union of target and source. Merging a list
// into itself or an empty list changes nothing; merging into an empty list
// copies source.
void Merge(CbrTimeWindowList& target, const CbrTimeWindowList& source);
CbrTimeWindowList Normalised(const CbrTimeWindowList& list);
// Equal normalised forms.
bool AreEqual(const CbrTimeWindowList& a, const CbrTimeWindowList& b);
// "Allowed: Mon-Fri/9AM-5PM, Sat/All day"; empty when no window has a text.
CKString GetDisplayText(const CbrTimeWindowList& list, const ProductStringLoader& strings);

}  // namespace CbrTimeWindows
