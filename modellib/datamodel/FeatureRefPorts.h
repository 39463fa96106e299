#pragma once
// What the feature handles and the capability views use of the rest of the
// data model: the current settings, the feature services, the feature
// policies, the capabilities and the default settings, and the constraint
// engine's interpreted states.
//
// The current Settings and the TransactionRef are reached through the
// adapters of FeatureRefAdapters.h. INTERIM: the feature services, the
// feature policies, the capabilities manager and the default settings are
// not in place yet. Until they are, the handles talk to them through the
// abstract classes below, one per collaborator, whose operations carry the
// names and arguments of the real classes' operations. When a real class
// arrives it implements its interface here (or a thin adapter does), and
// nothing in the handles changes. The constraint engine's InterpretedState and IStateInfoManager
// are taken from the constraint engine when its header exists.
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

class IObserver;

#if __has_include("modellib/constraintengine/InterpretedState.h")
#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/IStateInfoManager.h"
#else

// How the constraint engine shows a feature or an option: disabled, cleared
// and hidden flags and the messages of the information and constraint buttons.
class InterpretedState {
public:
    InterpretedState(bool disabled, const CKString& infoButtonMessage, const CKString& cbrButtonMessage)
        : m_bDisabled(disabled), m_sInfoBtnMsg(infoButtonMessage), m_sCbrBtnMsg(cbrButtonMessage)
    {
    }
    InterpretedState(const InterpretedState&) = default;
    InterpretedState& operator=(const InterpretedState&) = default;
    virtual ~InterpretedState() = default;

    bool IsDisabled() const noexcept { return m_bDisabled; }
    bool IsCleared() const noexcept { return m_bCleared; }
    bool IsHidden() const noexcept { return m_bHidden; }
    const CKString& GetInfoBtnMsg() const noexcept { return m_sInfoBtnMsg; }
    const CKString& GetCbrBtnMsg() const noexcept { return m_sCbrBtnMsg; }

private:
    bool m_bDisabled;
    bool m_bCleared = false;
    bool m_bHidden = false;
    CKString m_sInfoBtnMsg;
    CKString m_sCbrBtnMsg;
};

class IStateInfoManager {
public:
    virtual ~IStateInfoManager() = default;
    virtual SharedPtr<InterpretedState> GetInterpretedState(const FeatureIdWithContext& feature) const = 0;
    virtual SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(const FeatureIdWithContext& feature) const = 0;
    // One state per value, in the order of values, and the combined messages.
    virtual void GetOptionInterpretedStates(const FeatureIdWithContext& feature, const std::vector<ValueId>& values,
                                            std::vector<InterpretedState>& states, bool flag,
                                            CKString& infoButtonMessage, CKString& cbrButtonMessage) const = 0;
};

#endif

// An open transaction of the data model (TransactionRef).
class IFeatureRefTransaction {
public:
    virtual ~IFeatureRefTransaction() = default;
    virtual void Close(bool keep) = 0;
};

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

// The data model's feature services (FeatureServices / DataModelFeatureServices).
class IFeatureRefServices {
public:
    virtual ~IFeatureRefServices() = default;
    virtual std::unique_ptr<IFeatureRefTransaction> GetOpenTransactionRef() = 0;
    // Delivers the notifications collected since the last delivery.
    virtual void NotifyObservers() = 0;
    // Null when the data model has no constraint engine.
    virtual const IStateInfoManager* GetStateInfoManagerPtr() const = 0;
    virtual void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                  const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance,
                                    const SettingIdWithContext& setting, unsigned priority) = 0;
    virtual std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& feature) const = 0;
};

// The feature policies (FeaturePolicies; the capabilities manager in the data model).
class IFeatureRefPolicies {
public:
    virtual ~IFeatureRefPolicies() = default;
    virtual bool IsRequiredFeature(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual bool IsReadOnlyFeature(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual bool IsUnknownFeature(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsStateOnlyFeature(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsImportKpifCapable(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsExportKpifCapable(const FeatureIdWithContext& feature) const = 0;
    virtual bool IsPrintedKpifCapable(const FeatureIdWithContext& feature) const = 0;
};

// The capabilities (CapabilitiesManager, ICapabilitiesIntegrator).
class IFeatureRefCapabilities {
public:
    virtual ~IFeatureRefCapabilities() = default;
    virtual void GetDimensionRange(const FeatureIdWithContext& feature, Dimension& lower, Dimension& upper,
                                   bool flag) const = 0;
    // Leaves the bounds unchanged when the feature has no integer range.
    virtual void GetIntegerRange(const FeatureIdWithContext& feature, int32_t& lower, int32_t& upper) const = 0;
    virtual void GetListOfRanges(const FeatureIdWithContext& feature, std::vector<RangeOfInteger>& ranges,
                                 bool flag) const = 0;
    virtual void GetOptions(const FeatureIdWithContext& feature, std::vector<ValueId>& values) const = 0;
    virtual void GetResolutions(const FeatureIdWithContext& feature, std::vector<Resolution>& resolutions,
                                bool flag) const = 0;
    virtual CKString GetSupportedCharacters(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& setting, bool flag) const = 0;
    // Creates a dynamic value when the text names none.
    virtual ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const = 0;
    virtual bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& feature, bool flag) const = 0;
    virtual bool IsSupported(const SettingIdWithContext& setting, bool useCache, bool flag) const = 0;
};

// The default settings (DefaultSettings).
class IFeatureRefDefaults {
public:
    virtual ~IFeatureRefDefaults() = default;
    // The effective default over the default-settings instances, from the
    // most to the least specific context; null when there is none.
    virtual std::unique_ptr<AttributeValue> GetDefaultAttributeValue(const FeatureIdWithContext& feature) const = 0;
};
