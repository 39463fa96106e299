#pragma once
// Pieces of the restriction services that stand on their own: the device
// clock offset as the time windows use it, and how a restriction's texts
// are put together for the report of all restrictions and for the message
// of one disabled value.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace CbrDescriptions {

// The device clock's offset from ours (seconds). Offsets within 210 seconds
// of a whole number of hours are a time-zone difference and become those
// whole hours; any other offset is kept as it is (the windows move by any
// offset).
int32_t GetRoundedDeviceTimeDelta(int32_t seconds) noexcept;

// The description of the restrictions of one feature: the restricted values
// text, then the time text and the application text, each on a line of its
// own when it is active and not empty. forReport: built for the report (the
// restrictions' activity is not tested); there the application text after a
// time text is separated by "\r\r\n", in a message by "\r\n" as usual.
CKString ComposeSingleFeatureDescription(const CKString& restrictedValues, const CKString& timeText,
                                         const CKString& applicationText, bool timeActive, bool applicationActive,
                                         bool forReport);

}  // namespace CbrDescriptions
