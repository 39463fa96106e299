// Job-creation time windows of context-based restrictions (see
// CbrTimeWindow.h).

#include "modellib/datamodel/cbrs/CbrTimeWindow.h"

#include <algorithm>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KDateTime.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

// The seven day values are consecutive, so subtracting this one gives the day number: 8775 is 0,
// 8781 is 6. The numbers agree with tm_wday, which Contains() relies on.
constexpr int32_t kSunday = 8775;
constexpr int32_t kSaturday = 8781;

// Marks each day found instead of counting entries, so repeated days and values that are not days
// do not help: seven entries with Monday twice and no Sunday give false.
bool HoldsAllSevenDays(const std::vector<ValueId>& days)
{
    bool seen[7] = {};
    for (const ValueId& d : days) {
        const int32_t n = CbrTimeWindow::DayNumber(d);
        if (n != CbrTimeWindow::kNoDay)
            seen[n] = true;
    }
    return std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; });
}

bool ContainsDay(const std::vector<ValueId>& days, const ValueId& day)
{
    return std::any_of(days.begin(), days.end(), [&](const ValueId& d) { return d == day; });
}

// Moves each day by one and keeps the order and the number of entries.
std::vector<ValueId> ShiftDays(const std::vector<ValueId>& days, bool forward)
{
    std::vector<ValueId> out;
    out.reserve(days.size());
    for (const ValueId& d : days) {
        const int32_t n = CbrTimeWindow::DayNumber(d);
        out.push_back(CbrTimeWindow::DayValue(forward ? CbrTimeWindow::NextDay(n) : CbrTimeWindow::PreviousDay(n)));
    }
    return out;
}

// Extends a copy of the parent's path; the parent is unchanged.
FeatureIdWithContext Child(const SettingIdWithContext& parent, tagFeatureEnum feature)
{
    FeatureIdWithContext key(parent);
    key.PushFeature(FeatureId(feature));
    return key;
}

// Compares the merged forms, so 0-3599 with 3600-7200 equals 0-7200. SortAndMerge() works on
// copies, and the windows keep their own periods.
bool SamePeriods(const CbrTimeWindow& a, const CbrTimeWindow& b)
{
    if (a.hasPeriods != b.hasPeriods)
        return false;
    return !a.hasPeriods || CbrTimeWindow::SortAndMerge(a.periods) == CbrTimeWindow::SortAndMerge(b.periods);
}

// One accumulator of the normalisation: nothing yet, the whole day, or
// periods.
struct Accumulator {
    std::shared_ptr<CbrTimeWindow> window;
    // Tells "nothing added yet" from "the whole day", since hasPeriods is false for the latter
    // too.
    bool touched = false;

    // Adds one window's periods to the union. The whole day wins whatever the order of the calls;
    // otherwise 28800-43200 followed by 39600-64800 becomes 28800-64800.
    void Add(const CbrTimeWindow& contribution)
    {
        CbrTimeWindow& w = *window;
        if (!contribution.hasPeriods) {
            // A window without periods covers its days whole; that takes in
            // any period of the same days.
            w.hasPeriods = false;
            w.periods.clear();
            touched = true;
            return;
        }
        if (touched && !w.hasPeriods)
            return;  // already the whole day
        if (!touched) {
            // The first contribution is taken as it stands, without merging.
            w.periods = contribution.periods;
            w.hasPeriods = true;
            touched = true;
            return;
        }
        // Adding the same periods again changes nothing, not even how they are split. Normalised()
        // unites a list with itself and depends on this to keep the periods of a day as they were
        // given.
        if (SamePeriods(w, contribution))
            return;
        w.periods.insert(w.periods.end(), contribution.periods.begin(), contribution.periods.end());
        w.periods = CbrTimeWindow::SortAndMerge(std::move(w.periods));
    }
};

// Neighbouring windows of adjacent day runs and equal periods become one.
void MergeNeighbours(CbrTimeWindowList& list)
{
    // Starts again from the front after each merge, because the list has become shorter and the
    // joined window may now touch another. It ends because each merge removes one window.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i + 1 < list.size() && !merged; ++i) {
            // Changed in place through the shared pointer. Union() passes windows it has just
            // made, so the caller's windows are not affected.
            CbrTimeWindow& a = *list[i];
            const CbrTimeWindow& b = *list[i + 1];
            if (a.allDays || b.allDays)
                continue;
            const std::vector<int32_t> runA = a.GetDayRun(), runB = b.GetDayRun();
            if (runA.empty() || runB.empty())
                continue;
            const bool aFirst = CbrTimeWindow::NextDay(runA.back()) == runB.front();
            // The second window can hold the earlier days: Union() lists Saturday first and Friday
            // last, so if these two are neighbours with equal periods they join as Friday,
            // Saturday.
            const bool bFirst = CbrTimeWindow::NextDay(runB.back()) == runA.front();
            if ((!aFirst && !bFirst) || !SamePeriods(a, b))
                continue;
            // Collected apart from a.days, because one of the two references reads from a.days
            // until the loop ends.
            std::vector<ValueId> days;
            const std::vector<ValueId>& firstDays = aFirst ? a.days : b.days;
            const std::vector<ValueId>& secondDays = aFirst ? b.days : a.days;
            for (const std::vector<ValueId>* part : {&firstDays, &secondDays})
                for (const ValueId& d : *part)
                    if (!ContainsDay(days, d))
                        days.push_back(d);
            a.days = std::move(days);
            // Once the joined runs hold all seven days the window counts as covering all days, and
            // later passes skip it.
            a.allDays = a.days.empty() || HoldsAllSevenDays(a.days);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1));
            merged = true;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CbrTimeWindow

int32_t CbrTimeWindow::DayNumber(const ValueId& day) noexcept
{
    // Gives 0 for Sunday to 6 for Saturday, and kNoDay for a value outside the seven.
    const int32_t v = day.GetValueEnum();
    return v >= kSunday && v <= kSaturday ? v - kSunday : kNoDay;
}

// The reverse of DayNumber(); a number outside 0 to 6 becomes the unspecified value instead of a
// neighbouring, unrelated one.
ValueId CbrTimeWindow::DayValue(int32_t number) noexcept
{
    if (number < 0 || number > 6)
        return ValueId(VALUE_UNSPECIFIED);
    return ValueId(static_cast<tagValueEnum>(kSunday + number));
}

// Returns null when the days attribute is absent, even if periods are given, and when neither days
// nor usable periods remain. Days that are present but hold no values still allow a window made of
// its periods alone.
std::shared_ptr<CbrTimeWindow> CbrTimeWindow::Read(const SettingIdWithContext& window, const Settings& settings)
{
    auto w = std::make_shared<CbrTimeWindow>();
    std::vector<ValueId> days;
    const int daysState = settings.GetVectorOfValues(Child(window, FEATURE_DAYS_OF_WEEK), days);
    if (daysState == Settings::E_ABSENT)
        return nullptr;
    if (daysState == Settings::E_SPECIFIED && !days.empty()) {
        w->days = std::move(days);
        // Fewer than seven entries cannot hold all days, so the full check is skipped for them.
        w->allDays = w->days.size() > 6 && HoldsAllSevenDays(w->days);
    }
    std::vector<RangeOfInteger> ranges;
    if (settings.GetRangeOfIntegerValues(Child(window, FEATURE_DAY_TIME_PERIODS), ranges) == Settings::E_SPECIFIED) {
        // Both 0 and the full day's length are accepted as bounds. A period with one bound outside
        // is dropped whole, not cut to fit.
        for (const RangeOfInteger& r : ranges) {
            // Negative bounds read as large unsigned numbers and go too.
            if (static_cast<uint32_t>(r.GetLowerBound()) <= uint32_t(kSecondsPerDay) &&
                static_cast<uint32_t>(r.GetUpperBound()) <= uint32_t(kSecondsPerDay))
                w->periods.push_back(r);
        }
        std::sort(w->periods.begin(), w->periods.end());
        // If no period was kept, the window is one without periods, and the days it names are
        // covered whole.
        w->hasPeriods = !w->periods.empty();
    }
    if (w->days.empty() && !w->hasPeriods)
        return nullptr;
    return w;
}

bool CbrTimeWindow::Contains(const struct tm& now) const
{
    // Seconds since midnight: 8:30:15 gives 28800 + 1800 + 15 = 30615. At 23:59:59 it is 86399, so
    // a period that ends with the day's length reaches to the end of the day.
    const int32_t second = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
    if (!allDays && !ContainsDay(days, DayValue(now.tm_wday)))
        return false;
    if (!hasPeriods)
        return true;
    return std::any_of(periods.begin(), periods.end(), [&](const RangeOfInteger& p) { return p.IsInRange(second); });
}

bool CbrTimeWindow::IsEqual(const CbrTimeWindow& other) const
{
    if (allDays != other.allDays || !SamePeriods(*this, other))
        return false;
    // Days compare as sets: order and repetition do not matter.
    auto asSet = [](const std::vector<ValueId>& v) {
        std::vector<int32_t> out;
        for (const ValueId& d : v)
            out.push_back(d.GetValueEnum());
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    return asSet(days) == asSet(other.days);
}

// Returns the day numbers sorted, without repetition, and starting after the gap if the days cross
// the week's end. Saturday, Sunday and Monday sort to 0, 1, 6; the only break is before 6, and 6
// is followed by 0, so the result is 6, 0, 1. Days 1, 2, 5 also have one break, but 5 is not
// followed by 1 and they stay as they are.
std::vector<int32_t> CbrTimeWindow::GetDayRun() const
{
    std::vector<int32_t> run;
    for (const ValueId& d : days)
        run.push_back(DayNumber(d));
    std::sort(run.begin(), run.end());
    run.erase(std::unique(run.begin(), run.end()), run.end());
    size_t breaks = 0, after = 0;
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        if (NextDay(run[i]) != run[i + 1]) {
            ++breaks;
            after = i + 1;
        }
    }
    // Rotated only when the days run on over the week's end.
    if (breaks == 1 && NextDay(run.back()) == run.front())
        std::rotate(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(after), run.end());
    return run;
}

std::vector<RangeOfInteger> CbrTimeWindow::SortAndMerge(std::vector<RangeOfInteger> periods)
{
    // Comparing each period with only the last one kept works because they are sorted first.
    std::sort(periods.begin(), periods.end());
    std::vector<RangeOfInteger> out;
    for (const RangeOfInteger& p : periods) {
        // Periods that follow each other by one second join as well: 0-3599 and 3600-7199 become
        // 0-7199. The 64-bit sum avoids an overflow when the upper bound is the largest int32_t.
        if (!out.empty() && int64_t(p.GetLowerBound()) <= int64_t(out.back().GetUpperBound()) + 1) {
            // A period lying inside the previous one must not shorten it: 0-100 followed by 20-50
            // stays 0-100.
            if (p.GetUpperBound() > out.back().GetUpperBound())
                out.back().SetValue(out.back().GetLowerBound(), p.GetUpperBound());
            continue;
        }
        out.push_back(p);
    }
    return out;
}

CKString CbrTimeWindow::FormatTimeOfDay(int32_t seconds)
{
    // Seconds are cut off, not rounded. A value outside the day then wraps: 86400 becomes 0 and
    // shows as midnight, -60 becomes 86340, which is 23:59.
    int32_t s = seconds - seconds % 60;
    if (s < 0 || s >= kSecondsPerDay)
        s = ((s % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    const int32_t hours = s / 3600, minutes = (s / 60) % 60;
    // The date is only there to complete the object; the formats below print the time alone.
    const KDateTime time(0, minutes, hours, 1, 0, 100);
    // Minutes appear only when there are any: 52200 gives 2:30PM, 50400 gives 2PM. The # flag of
    // the Microsoft runtime drops the leading zero of the hour.
    return time.FormatTime(CKString(minutes != 0 ? u"%#I:%M%p" : u"%#I%p"));
}

// Builds the days, a slash and the times. A window for every day without periods limits nothing
// and returns an empty text, which the list version leaves out.
CKString CbrTimeWindow::GetDisplayText(const ProductStringLoader& strings) const
{
    CKString text;
    bool everyDay = false, wholeDay = false;
    if (allDays || days.empty()) {
        text = strings.LoadStringW(kStringEveryDay);
        everyDay = true;
    } else {
        const std::vector<int32_t> run = GetDayRun();
        for (size_t i = 0; i < run.size();) {
            // Extends j to the last day of an unbroken run, so Monday, Tuesday, Wednesday and
            // Friday show as two parts, Monday-Wednesday and Friday.
            size_t j = i;
            while (j + 1 < run.size() && NextDay(run[j]) == run[j + 1])
                ++j;
            if (i != 0)
                text += u", ";
            text += strings.GetStringForValue(DayValue(run[i]).GetValueEnum());
            if (j > i) {
                text += u"-";
                text += strings.GetStringForValue(DayValue(run[j]).GetValueEnum());
            }
            i = j + 1;
        }
    }
    text += u"/";
    if (hasPeriods) {
        bool first = true;
        for (const RangeOfInteger& p : periods) {
            // A period of no length is not shown; the flag for the first period stays set, so no
            // stray comma appears.
            if (p.GetLowerBound() == p.GetUpperBound())
                continue;
            if (!first)
                text += u", ";
            first = false;
            // A period from one day edge to the other would print midnight twice, so it gets the
            // all-day text instead.
            auto isDayEdge = [](int32_t b) { return b == 0 || b == kSecondsPerDay; };
            if (!isDayEdge(p.GetLowerBound()) || !isDayEdge(p.GetUpperBound()))
                text += FormatTimeOfDay(p.GetLowerBound()) + u"-" + FormatTimeOfDay(p.GetUpperBound());
            else
                text += strings.LoadStringW(kStringAllDay);
        }
    } else {
        text += strings.LoadStringW(kStringAllDay);
        wholeDay = true;
    }
    if (everyDay && wholeDay)
        return CKString();
    return text;
}

// ---------------------------------------------------------------------------
// Window lists

namespace CbrTimeWindows {

// Items that give no window are skipped, and the result is false when none is left.
bool ReadAll(const SettingIdWithContext& context, const Settings& settings, int32_t deviceClockOffset,
             CbrTimeWindowList& out)
{
    out.clear();
    const FeatureIdWithContext times = Child(context, FEATURE_JOB_CREATION_TIMES);
    const uint32_t count = settings.GetNumberOfListItems(times);
    for (uint32_t i = 0; i < count; ++i) {
        FeatureIdWithContext item(times);
        item.PushListOfValuesItemId(ListOfValuesItemId(i));
        if (std::shared_ptr<CbrTimeWindow> w = CbrTimeWindow::Read(item, settings))
            out.push_back(std::move(w));
    }
    if (out.empty())
        return false;
    // With no offset the windows stay in the order and form in which they were read, because the
    // normalisation happens inside Move().
    if (deviceClockOffset != 0)
        Move(out, deviceClockOffset);
    return true;
}

// Shifts the periods by the offset and carries what crosses midnight to the neighbouring day. The
// windows are changed through their shared pointers, so another list holding the same windows sees
// the shift too.
void Move(CbrTimeWindowList& list, int32_t offset)
{
    const int32_t day = CbrTimeWindow::kSecondsPerDay;
    // Only the remainder within a day is applied: 90000 becomes 3600. In 64 bits, adding it to a
    // bound cannot overflow.
    int64_t off = offset;
    if (off > day || off < -day)
        off %= day;
    CbrTimeWindowList side;
    for (const std::shared_ptr<CbrTimeWindow>& ptr : list) {
        CbrTimeWindow& w = *ptr;
        // A whole named day gets explicit bounds, because once shifted it lies on two days. A
        // window for all days without periods looks the same after any shift and is left alone.
        if (!w.hasPeriods && !w.allDays) {
            w.periods = {RangeOfInteger(0, day)};
            w.hasPeriods = true;
        }
        if (!w.hasPeriods)
            continue;
        std::vector<RangeOfInteger> kept, overflow;
        for (const RangeOfInteger& p : w.periods) {
            // With an offset of 3600, the period 79200-86400 becomes 82800-90000: 82800-86400
            // stays on its day and 0-3600 goes to the next.
            const int64_t l = p.GetLowerBound() + off, u = p.GetUpperBound() + off;
            // A period that would keep nothing but midnight on its own day
            // moves whole.
            if (l < 0 && u <= 0) {
                // With -7200, the period 0-3600 becomes -7200 to -3600, which is 79200-82800 on
                // the day before.
                overflow.emplace_back(int32_t(l + day), int32_t(u + day));
            } else if (l >= day && u > day) {
                overflow.emplace_back(int32_t(l - day), int32_t(u - day));
            } else if (l < 0) {
                kept.emplace_back(0, int32_t(u));
                overflow.emplace_back(int32_t(l + day), day);
            } else if (u > day) {
                kept.emplace_back(int32_t(l), day);
                overflow.emplace_back(0, int32_t(u - day));
            } else {
                kept.emplace_back(int32_t(l), int32_t(u));
            }
        }
        w.periods = std::move(kept);
        if (overflow.empty())
            continue;
        // One direction serves all the overflow, since every period moves by the same offset.
        const bool forward = off > 0;
        if (w.periods.empty()) {
            // The window moved whole to the neighbouring days.
            w.periods = std::move(overflow);
            // A window for all days needs no change: shifting every day gives every day again.
            if (!w.allDays)
                w.days = ShiftDays(w.days, forward);
        } else {
            // Part of the window stays, so the overflow needs a window of its own with the
            // neighbouring days.
            auto next = std::make_shared<CbrTimeWindow>();
            next->days = ShiftDays(w.days, forward);
            next->periods = std::move(overflow);
            next->hasPeriods = true;
            next->allDays = next->days.empty() || HoldsAllSevenDays(next->days);
            // Gathered in a second list, because adding to the one being walked would invalidate
            // the loop.
            side.push_back(std::move(next));
        }
    }
    list.insert(list.end(), side.begin(), side.end());
    list = Normalised(list);
}

namespace {

// Takes every window apart into single days, unites the periods of each day, and joins
// neighbouring days again. The result consists of new windows, so the inputs stay as they are.
// Windows for all days have their own slot and are not mixed with those of single days.
CbrTimeWindowList Union(const CbrTimeWindowList& a, const CbrTimeWindowList& b)
{
    // All days first, then Saturday, Sunday, Monday ... Friday.
    static const int32_t kOrder[] = {6, 0, 1, 2, 3, 4, 5};
    // Slot 0 is for all days, slots 1 to 7 for the days in the order above.
    std::vector<Accumulator> accumulators(8);
    accumulators[0].window = std::make_shared<CbrTimeWindow>();
    for (size_t i = 0; i < 7; ++i) {
        auto w = std::make_shared<CbrTimeWindow>();
        w->allDays = false;
        w->days = {CbrTimeWindow::DayValue(kOrder[i])};
        accumulators[i + 1].window = std::move(w);
    }
    auto slotOfDay = [](int32_t number) -> int {
        for (int i = 0; i < 7; ++i)
            if (kOrder[i] == number)
                return i + 1;
        // A value that is not a day finds no slot and adds nothing.
        return -1;
    };
    for (const CbrTimeWindowList* list : {&a, &b}) {
        for (const std::shared_ptr<CbrTimeWindow>& w : *list) {
            if (w->allDays) {
                accumulators[0].Add(*w);
                continue;
            }
            for (const ValueId& d : w->days) {
                const int slot = slotOfDay(CbrTimeWindow::DayNumber(d));
                if (slot > 0)
                    accumulators[size_t(slot)].Add(*w);
            }
        }
    }
    CbrTimeWindowList out;
    for (Accumulator& acc : accumulators)
        if (acc.touched)
            out.push_back(acc.window);
    MergeNeighbours(out);
    return out;
}

}  // namespace

void Merge(CbrTimeWindowList& target, const CbrTimeWindowList& source)
{
    if (&target == &source || source.empty())
        return;
    if (target.empty()) {
        // Copies the pointers, so both lists share the same windows afterwards.
        target = source;
        return;
    }
    target = Union(target, source);
}

// The copy is a different vector, so Merge() does not return early and unites the list with
// itself. Monday and Tuesday windows with the same periods come out as one window for both days.
CbrTimeWindowList Normalised(const CbrTimeWindowList& list)
{
    CbrTimeWindowList copy = list;
    Merge(copy, list);
    return copy;
}

bool AreEqual(const CbrTimeWindowList& a, const CbrTimeWindowList& b)
{
    const CbrTimeWindowList na = Normalised(a), nb = Normalised(b);
    if (na.size() != nb.size())
        return false;
    // Comparing position by position is enough, because both lists were brought into the same day
    // order.
    for (size_t i = 0; i < na.size(); ++i)
        if (!na[i]->IsEqual(*nb[i]))
            return false;
    return true;
}

CKString GetDisplayText(const CbrTimeWindowList& list, const ProductStringLoader& strings)
{
    CKString joined;
    for (const std::shared_ptr<CbrTimeWindow>& w : list) {
        const CKString text = w->GetDisplayText(strings);
        if (text.IsEmpty())
            continue;
        if (!joined.IsEmpty())
            joined += u", ";
        joined += text;
    }
    // If no window limits anything there is no text at all, not even the leading word.
    if (joined.IsEmpty())
        return joined;
    return strings.LoadStringW(CbrTimeWindow::kStringAllowed) + u" " + joined;
}

}  // namespace CbrTimeWindows
