#pragma once
// The settings that a feature handle reads and writes, as the handle sees
// them. SettingsFeatureRefAdapter (FeatureRefAdapters.h) puts the real
// Settings behind it; the data model binds its current settings so.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtcTime.h"


// The current settings (Settings). The readers answer 1 (a value of the
// kind is present and specified), 2 (present but unspecified) or 3 (absent
// or of another kind) and fill the outputs for 1 and 2.
class IFeatureRefSettings {
public:
    enum GetValueResultEnum : int32_t { E_SPECIFIED = 1, E_UNSPECIFIED = 2, E_ABSENT = 3 };

    virtual ~IFeatureRefSettings() = default;

    virtual SettingsInstanceId GetSettingsInstanceId() const = 0;

    virtual int32_t GetBooleanValue(const SettingIdWithContext& setting, bool& value) const = 0;
    virtual int32_t GetBytesValue(const SettingIdWithContext& setting, ByteBuffer& value) const = 0;
    virtual int32_t GetDateTimeValue(const SettingIdWithContext& setting, UtcTime& value) const = 0;
    virtual int32_t GetDimensionValue(const SettingIdWithContext& setting, Dimension& value) const = 0;
    virtual int32_t GetIntegerValue(const SettingIdWithContext& setting, int32_t& value) const = 0;
    virtual int32_t GetOptionValue(const SettingIdWithContext& setting, ValueId& value) const = 0;
    virtual int32_t GetRangeValue(const SettingIdWithContext& setting, int32_t& lower, int32_t& upper) const = 0;
    virtual int32_t GetRangeOfDimensionValue(const SettingIdWithContext& setting, Dimension& lower,
                                             Dimension& upper) const = 0;
    virtual int32_t GetResolutionValue(const SettingIdWithContext& setting, int32_t& crossFeed, int32_t& feed,
                                       int32_t& units) const = 0;
    virtual int32_t GetStringValue(const SettingIdWithContext& setting, CKString& value) const = 0;

    // Each stores the value as specified (the option writer as told).
    virtual void SetBooleanValue(const SettingIdWithContext& setting, bool value) = 0;
    virtual void SetBytesValue(const SettingIdWithContext& setting, const ByteBuffer& value) = 0;
    virtual void SetDateTimeValue(const SettingIdWithContext& setting, const UtcTime& value) = 0;
    virtual void SetDimensionValue(const SettingIdWithContext& setting, const Dimension& value) = 0;
    virtual void SetIntegerValue(const SettingIdWithContext& setting, int32_t value) = 0;
    virtual void SetOptionValue(const SettingIdWithContext& setting, const ValueId& value, bool specified) = 0;
    virtual void SetRangeValue(const SettingIdWithContext& setting, int32_t lower, int32_t upper) = 0;
    virtual void SetRangeOfDimensionValue(const SettingIdWithContext& setting, const Dimension& lower,
                                          const Dimension& upper) = 0;
    virtual void SetResolutionValue(const SettingIdWithContext& setting, int32_t crossFeed, int32_t feed,
                                    int32_t units) = 0;
    virtual void SetStringValue(const SettingIdWithContext& setting, const CKString& value) = 0;

    virtual bool IsSpecified(const SettingIdWithContext& setting) const = 0;
    virtual void SetIsSpecified(const SettingIdWithContext& setting, bool specified) = 0;
    // Stores a copy of value; a null value clears the setting.
    virtual void SetValueOrClear(const SettingIdWithContext& setting, const AttributeValue* value,
                                 bool keepUnspecified) = 0;
    virtual void SetValue(const SettingIdWithContext& setting, const AttributeValue& value) = 0;
    // The source's value (specified or not) goes to the target; the target
    // is cleared when the source holds none.
    virtual void CopyValue(const SettingIdWithContext& source, const SettingIdWithContext& target) = 0;
    // A copy of the stored value (null when absent) and the reader's answer.
    virtual int32_t GetAttributeValueCopy(const SettingIdWithContext& setting,
                                          std::unique_ptr<AttributeValue>& value) const = 0;

    // 0 when the setting is absent or not a list.
    virtual uint32_t GetNumberOfListItems(const SettingIdWithContext& list) const = 0;
    // The item is the setting's last item id.
    virtual bool DeleteListItem(const SettingIdWithContext& item) = 0;
    virtual bool DeleteListItems(const SettingIdWithContext& list, const std::vector<ListOfValuesItemId>& items) = 0;
    virtual bool DeleteAllListItems(const SettingIdWithContext& list) = 0;
    virtual bool SwapListItems(const SettingIdWithContext& list, const ListOfValuesItemId& first,
                               const ListOfValuesItemId& second) = 0;
};
