#pragma once
// Pieces of the restriction services that stand on their own: the device
// clock offset as the time windows use it, and how a restriction's texts
// are put together for the report of all restrictions and for the message
// of one disabled value.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "toolbox/core/CKString.h"

class CbrInstance;
class CbrList;
class ProductStringLoader;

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

using InstanceList = std::vector<std::shared_ptr<CbrInstance>>;

// "Restricted to: " and the texts of the values the instances restrict
// (each text once, in value order; the public and private save folders by
// their own texts).
CKString GetRestrictedValuesDescription(const InstanceList& instances, const ProductStringLoader& strings);
// "Applications: a, b" or "All applications except: c"; empty when the
// instances name no application.
CKString GetApplicationContextDescription(const InstanceList& instances, const ProductStringLoader& strings);
// The merged time windows of the instances as text; empty without windows.
CKString GetDateTimeContextDescription(const InstanceList& instances, const ProductStringLoader& strings);
// The description of the restrictions of one feature. testActivity: for the
// message of a disabled value (only active restrictions' times and
// applications count); else for the report.
CKString GetCbrDescriptionForSingleFeature(const InstanceList& instances, const ProductStringLoader& strings,
                                           bool testActivity);
// One (feature text, description) pair per group of features with the same
// display text, in list order.
void GetCbrReportForUi(const CbrList& list, const ProductStringLoader& strings,
                       std::vector<std::pair<CKString, CKString>>& out);

}  // namespace CbrDescriptions
