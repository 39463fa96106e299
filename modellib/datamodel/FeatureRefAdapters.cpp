/*
 * Passes each setting read, write and list operation on to m_settings, adding no transaction,
 * notification or check of its own. Frames such as FeatureRef::RunChange supply the first two
 * around a write. The work done here is conversion where the two sides differ: resolution units go
 * between int32_t and an enum, borrowed attribute values are cloned for the store, and a status
 * delivered through an out parameter becomes the return value.
 */
#include "modellib/datamodel/FeatureRefAdapters.h"

// The store's status code is returned untranslated, as in the other typed reads, so a caller that
// compares it with IFeatureRefSettings constants relies on Settings using the same numbers. The
// caller's variable goes to the store by reference, so the store alone decides whether it changes.
int32_t SettingsFeatureRefAdapter::GetBooleanValue(const SettingIdWithContext& setting, bool& value) const
{
    return m_settings.GetBooleanValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetBytesValue(const SettingIdWithContext& setting, ByteBuffer& value) const
{
    return m_settings.GetBytesValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetDateTimeValue(const SettingIdWithContext& setting, UtcTime& value) const
{
    return m_settings.GetDateTimeValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetDimensionValue(const SettingIdWithContext& setting, Dimension& value) const
{
    return m_settings.GetDimensionValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetIntegerValue(const SettingIdWithContext& setting, int32_t& value) const
{
    return m_settings.GetIntegerValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetOptionValue(const SettingIdWithContext& setting, ValueId& value) const
{
    return m_settings.GetOptionValue(setting, value);
}

int32_t SettingsFeatureRefAdapter::GetRangeValue(const SettingIdWithContext& setting, int32_t& lower,
                                                 int32_t& upper) const
{
    return m_settings.GetRangeValue(setting, lower, upper);
}

int32_t SettingsFeatureRefAdapter::GetRangeOfDimensionValue(const SettingIdWithContext& setting, Dimension& lower,
                                                            Dimension& upper) const
{
    return m_settings.GetRangeOfDimensionValue(setting, lower, upper);
}

int32_t SettingsFeatureRefAdapter::GetResolutionValue(const SettingIdWithContext& setting, int32_t& crossFeed,
                                                      int32_t& feed, int32_t& units) const
{
    // The store writes units through an enum reference, to which the caller's int32_t cannot bind,
    // so a local takes the result.
    ResolutionValue::UnitsEnum u = ResolutionValue::UNITS_DPI;
    const int32_t code = m_settings.GetResolutionValue(setting, crossFeed, feed, u);
    // Keeps the DPI starting value of the local from reaching the caller when there is no setting:
    // units that held 7 before the call still holds 7 after E_ABSENT. Any other code, including
    // one for an unspecified value, copies the units out.
    if (code != Settings::E_ABSENT)
        units = u;
    return code;
}

int32_t SettingsFeatureRefAdapter::GetStringValue(const SettingIdWithContext& setting, CKString& value) const
{
    return m_settings.GetStringValue(setting, value);
}

void SettingsFeatureRefAdapter::SetBooleanValue(const SettingIdWithContext& setting, bool value)
{
    m_settings.SetBooleanValue(setting, value);
}

void SettingsFeatureRefAdapter::SetBytesValue(const SettingIdWithContext& setting, const ByteBuffer& value)
{
    m_settings.SetBytesValue(setting, value);
}

void SettingsFeatureRefAdapter::SetDateTimeValue(const SettingIdWithContext& setting, const UtcTime& value)
{
    m_settings.SetDateTimeValue(setting, value);
}

void SettingsFeatureRefAdapter::SetDimensionValue(const SettingIdWithContext& setting, const Dimension& value)
{
    m_settings.SetDimensionValue(setting, value);
}

void SettingsFeatureRefAdapter::SetIntegerValue(const SettingIdWithContext& setting, int32_t value)
{
    m_settings.SetIntegerValue(setting, value);
}

// The value and its specified state travel in one store call, so no separate SetIsSpecified is
// needed after it.
void SettingsFeatureRefAdapter::SetOptionValue(const SettingIdWithContext& setting, const ValueId& value,
                                               bool specified)
{
    m_settings.SetOptionValue(setting, value, specified);
}

// The bounds are passed on as given; they are neither compared nor swapped here.
void SettingsFeatureRefAdapter::SetRangeValue(const SettingIdWithContext& setting, int32_t lower, int32_t upper)
{
    m_settings.SetRangeValue(setting, lower, upper);
}

void SettingsFeatureRefAdapter::SetRangeOfDimensionValue(const SettingIdWithContext& setting, const Dimension& lower,
                                                         const Dimension& upper)
{
    m_settings.SetRangeOfDimensionValue(setting, lower, upper);
}

void SettingsFeatureRefAdapter::SetResolutionValue(const SettingIdWithContext& setting, int32_t crossFeed,
                                                   int32_t feed, int32_t units)
{
    // The cast changes only the type and tests nothing, so the caller must pass a number that
    // belongs to UnitsEnum.
    m_settings.SetResolutionValue(setting, crossFeed, feed, static_cast<ResolutionValue::UnitsEnum>(units));
}

void SettingsFeatureRefAdapter::SetStringValue(const SettingIdWithContext& setting, const CKString& value)
{
    m_settings.SetStringValue(setting, value);
}

bool SettingsFeatureRefAdapter::IsSpecified(const SettingIdWithContext& setting) const
{
    return m_settings.IsSpecified(setting);
}

void SettingsFeatureRefAdapter::SetIsSpecified(const SettingIdWithContext& setting, bool specified)
{
    m_settings.SetIsSpecified(setting, specified);
}

void SettingsFeatureRefAdapter::SetValueOrClear(const SettingIdWithContext& setting, const AttributeValue* value,
                                                bool keepUnspecified)
{
    // The caller keeps its value and the store receives a clone. A null pointer is handed on as
    // null, not dereferenced. Note the order: the store takes the value before the setting here,
    // unlike in SetValue.
    m_settings.SetValueOrClear(value ? value->Clone() : nullptr, setting, keepUnspecified);
}

void SettingsFeatureRefAdapter::SetValue(const SettingIdWithContext& setting, const AttributeValue& value)
{
    // The clone is complete before the store call begins, so the write does not depend on the
    // caller's object afterwards.
    m_settings.SetValue(setting, value.Clone());
}

// Both addresses are resolved in the same m_settings; a value from another settings object has to
// come in through SetValue or SetValueOrClear.
void SettingsFeatureRefAdapter::CopyValue(const SettingIdWithContext& source, const SettingIdWithContext& target)
{
    m_settings.CopyValue(source, target);
}

int32_t SettingsFeatureRefAdapter::GetAttributeValueCopy(const SettingIdWithContext& setting,
                                                         std::unique_ptr<AttributeValue>& value) const
{
    // Starts as absent, so that is the answer if the store leaves the code unwritten.
    int code = Settings::E_ABSENT;
    // The assignment destroys whatever the caller's pointer owned before, even when the result is
    // null.
    value = m_settings.GetAttributeValueCopy(setting, code);
    return code;
}

uint32_t SettingsFeatureRefAdapter::GetNumberOfListItems(const SettingIdWithContext& list) const
{
    return m_settings.GetNumberOfListItems(list);
}

bool SettingsFeatureRefAdapter::DeleteListItem(const SettingIdWithContext& item)
{
    return m_settings.DeleteListItem(item);
}

// Takes one list address plus item ids, whereas DeleteListItem expects an address that already
// names the item.
bool SettingsFeatureRefAdapter::DeleteListItems(const SettingIdWithContext& list,
                                                const std::vector<ListOfValuesItemId>& items)
{
    return m_settings.DeleteListItems(list, items);
}

bool SettingsFeatureRefAdapter::DeleteAllListItems(const SettingIdWithContext& list)
{
    return m_settings.DeleteAllListItems(list);
}

// Both ids are looked up under the single list address, so items of two different lists cannot be
// exchanged this way.
bool SettingsFeatureRefAdapter::SwapListItems(const SettingIdWithContext& list, const ListOfValuesItemId& first,
                                              const ListOfValuesItemId& second)
{
    return m_settings.SwapListItems(list, first, second);
}
