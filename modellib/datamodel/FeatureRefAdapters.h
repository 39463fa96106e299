#pragma once
// The real settings store behind the feature handles' view of the
// settings (FeatureRefPorts.h).
//
// SettingsFeatureRefAdapter: the current Settings as IFeatureRefSettings.
// The list changes answer whether the list changed (the store's own
// deleters and swap answer nothing).
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/FeatureRefPorts.h"
#include "modellib/datamodel/Settings.h"

class SettingsFeatureRefAdapter : public IFeatureRefSettings {
public:
    explicit SettingsFeatureRefAdapter(Settings& settings) noexcept : m_settings(settings) {}
    SettingsFeatureRefAdapter(const SettingsFeatureRefAdapter&) = delete;
    SettingsFeatureRefAdapter& operator=(const SettingsFeatureRefAdapter&) = delete;

    Settings& GetSettings() const noexcept { return m_settings; }

    SettingsInstanceId GetSettingsInstanceId() const override { return m_settings.GetSettingsInstanceId(); }

    int32_t GetBooleanValue(const SettingIdWithContext& setting, bool& value) const override;
    int32_t GetBytesValue(const SettingIdWithContext& setting, ByteBuffer& value) const override;
    int32_t GetDateTimeValue(const SettingIdWithContext& setting, UtcTime& value) const override;
    int32_t GetDimensionValue(const SettingIdWithContext& setting, Dimension& value) const override;
    int32_t GetIntegerValue(const SettingIdWithContext& setting, int32_t& value) const override;
    int32_t GetOptionValue(const SettingIdWithContext& setting, ValueId& value) const override;
    int32_t GetRangeValue(const SettingIdWithContext& setting, int32_t& lower, int32_t& upper) const override;
    int32_t GetRangeOfDimensionValue(const SettingIdWithContext& setting, Dimension& lower,
                                     Dimension& upper) const override;
    int32_t GetResolutionValue(const SettingIdWithContext& setting, int32_t& crossFeed, int32_t& feed,
                               int32_t& units) const override;
    int32_t GetStringValue(const SettingIdWithContext& setting, CKString& value) const override;

    void SetBooleanValue(const SettingIdWithContext& setting, bool value) override;
    void SetBytesValue(const SettingIdWithContext& setting, const ByteBuffer& value) override;
    void SetDateTimeValue(const SettingIdWithContext& setting, const UtcTime& value) override;
    void SetDimensionValue(const SettingIdWithContext& setting, const Dimension& value) override;
    void SetIntegerValue(const SettingIdWithContext& setting, int32_t value) override;
    void SetOptionValue(const SettingIdWithContext& setting, const ValueId& value, bool specified) override;
    void SetRangeValue(const SettingIdWithContext& setting, int32_t lower, int32_t upper) override;
    void SetRangeOfDimensionValue(const SettingIdWithContext& setting, const Dimension& lower,
                                  const Dimension& upper) override;
    void SetResolutionValue(const SettingIdWithContext& setting, int32_t crossFeed, int32_t feed,
                            int32_t units) override;
    void SetStringValue(const SettingIdWithContext& setting, const CKString& value) override;

    bool IsSpecified(const SettingIdWithContext& setting) const override;
    void SetIsSpecified(const SettingIdWithContext& setting, bool specified) override;
    void SetValueOrClear(const SettingIdWithContext& setting, const AttributeValue* value,
                         bool keepUnspecified) override;
    void SetValue(const SettingIdWithContext& setting, const AttributeValue& value) override;
    void CopyValue(const SettingIdWithContext& source, const SettingIdWithContext& target) override;
    int32_t GetAttributeValueCopy(const SettingIdWithContext& setting,
                                  std::unique_ptr<AttributeValue>& value) const override;

    uint32_t GetNumberOfListItems(const SettingIdWithContext& list) const override;
    bool DeleteListItem(const SettingIdWithContext& item) override;
    bool DeleteListItems(const SettingIdWithContext& list, const std::vector<ListOfValuesItemId>& items) override;
    bool DeleteAllListItems(const SettingIdWithContext& list) override;
    bool SwapListItems(const SettingIdWithContext& list, const ListOfValuesItemId& first,
                       const ListOfValuesItemId& second) override;

private:
    Settings& m_settings;
};
