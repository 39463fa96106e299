// The device clock offset and the composition of restriction texts (see
// CbrDescriptions.h).

#include "modellib/datamodel/cbrs/CbrDescriptions.h"

#include <cstdlib>

namespace CbrDescriptions {

int32_t GetRoundedDeviceTimeDelta(int32_t seconds) noexcept
{
    constexpr int64_t kHour = 3600;
    const int64_t d = seconds;
    const int64_t magnitude = d < 0 ? -d : d;
    const int64_t rest = magnitude % kHour, hours = magnitude / kHour;
    const int64_t sign = d < 0 ? -1 : 1;
    if (rest == 0)
        return seconds;
    if (rest < 210)
        return static_cast<int32_t>(sign * hours * kHour);
    if (rest > 3390) {
        const int64_t rounded = sign * (hours + 1) * kHour;
        if (rounded > INT32_MAX || rounded < INT32_MIN)
            return seconds;
        return static_cast<int32_t>(rounded);
    }
    return seconds;
}

CKString ComposeSingleFeatureDescription(const CKString& restrictedValues, const CKString& timeText,
                                         const CKString& applicationText, bool timeActive, bool applicationActive,
                                         bool forReport)
{
    if (restrictedValues.IsEmpty())
        return CKString();
    CKString text = restrictedValues;
    bool timeAppended = false;
    if (timeActive && !timeText.IsEmpty()) {
        text += u"\r\n";
        text += timeText;
        timeAppended = true;
    }
    if (applicationActive && !applicationText.IsEmpty()) {
        text += (forReport && timeAppended) ? u"\r\r\n" : u"\r\n";
        text += applicationText;
    }
    return text;
}

}  // namespace CbrDescriptions
