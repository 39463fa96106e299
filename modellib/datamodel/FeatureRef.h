#pragma once
// Feature handles: the typed, copyable objects through which clients read
// and change one feature of the current settings.
//
// A handle holds the address of its feature and the bundle of collaborators
// of its data model (FeatureRefComponents), never a value: every read goes
// to the live settings, then to the effective default, then to a value
// derived from the capabilities, then to a neutral value; every change runs
// in one transaction of the data model and ends with a notification pass:
//
//     open transaction -> Settings writer -> NotifyObservers -> Close(true)
//
// The setters do not test the value against the capabilities; that is a
// separate validation pass of the data model. A failure inside a change
// skips the rest of the frame; the transaction reference, destroyed while
// the exception passes, closes the transaction with undo.
//
// The handle's kind is tested once, at construction, against the feature's
// syntax (ExceptionFeatureIsOfADifferentType on a mismatch). A handle that
// is not a list-of-values handle, built on a list-of-values feature without
// an item, addresses item 0 of the list.
//
// THREADING: the thread that owns the data model; no locks.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/FeatureRefPorts.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/UtcTime.h"

class DataModelFeatureServices;
class FeatureServices;
class IDefaultSettings;
class IObserver;
class IStateInfoManager;

// The collaborators every handle carries, made once per data model and
// copied by value; the handle owns none of them.
class FeatureRefComponents {
public:
    FeatureRefComponents(FeatureServices& services, IFeatureRefSettings& currentSettings,
                         const FeaturePolicies& policies, const ICapabilitiesIntegrator& capabilities,
                         const IDefaultSettings& defaults) noexcept
        : m_pFeatureServices(&services), m_pCurrentSettings(&currentSettings), m_pFeaturePolicies(&policies),
          m_pCapabilities(&capabilities), m_pDefaultSettings(&defaults)
    {
    }
    FeatureRefComponents(const FeatureRefComponents&) noexcept = default;
    FeatureRefComponents& operator=(const FeatureRefComponents&) noexcept = default;

    FeatureServices& GetFeatureServices() const noexcept { return *m_pFeatureServices; }
    IFeatureRefSettings& GetCurrentSettingsRef() const noexcept { return *m_pCurrentSettings; }
    const FeaturePolicies& GetFeaturePoliciesRef() const noexcept { return *m_pFeaturePolicies; }
    const ICapabilitiesIntegrator& GetCapabilitiesRef() const noexcept { return *m_pCapabilities; }
    const IDefaultSettings& GetDefaultSettingsRef() const noexcept { return *m_pDefaultSettings; }

private:
    FeatureServices* m_pFeatureServices;
    IFeatureRefSettings* m_pCurrentSettings;
    const FeaturePolicies* m_pFeaturePolicies;
    const ICapabilitiesIntegrator* m_pCapabilities;
    const IDefaultSettings* m_pDefaultSettings;
};

class FeatureRef {
public:
    enum FeatureRefEnum : int32_t {
        FEATURE_REF_LIST_OF_FEATURES = 1,
        FEATURE_REF_LIST_OF_VALUES = 2,
        FEATURE_REF_OPTION_FEATURE = 3,
        FEATURE_REF_INTEGER_FEATURE = 4,
        FEATURE_REF_DIMENSION_FEATURE = 5,
        FEATURE_REF_STRING_FEATURE = 6,
        FEATURE_REF_RESOLUTION_FEATURE = 7,
        FEATURE_REF_RANGE_FEATURE = 8,
        FEATURE_REF_RANGE_OF_DIMENSION_FEATURE = 9,
        FEATURE_REF_BOOLEAN_FEATURE = 10,
        FEATURE_REF_BYTES_FEATURE = 11,
        FEATURE_REF_DATETIME_FEATURE = 12,
    };

    // Handed on to the default lookup; changes no result.
    enum UnsupportedFeatureAssertEnum : int32_t {
        E_ASSERT_IF_UNSUPPORTED = 1,
        E_ASSERT_IF_UNSUPPORTED_AND_NOT_DEFAULTED = 2,
        E_DO_NOT_ASSERT_IF_UNSUPPORTED = 3,
    };

    virtual ~FeatureRef() = default;

    virtual FeatureRefEnum GetFeatureRefType() const = 0;
    // A new view of the feature's capabilities, owned by the caller.
    virtual std::unique_ptr<CapabilitiesNode> GetCapabilities() const = 0;
    // The effective default as a new value, owned by the caller.
    virtual std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const = 0;
    virtual std::unique_ptr<FeatureRef> Clone() const = 0;
    virtual void Dump() const {}

    // Takes only the other handle's feature address; this handle keeps its
    // own collaborators and is not checked against the new feature.
    FeatureRef& operator=(const FeatureRef& other);

    // "FEATURE_REF_OPTION_FEATURE" and so on; "UNKNOWN!" for any other number.
    static CKString GetDebugDisplayString(FeatureRefEnum kind);
    // The handle kind for a feature syntax (option for every syntax without
    // a kind of its own).
    static FeatureRefEnum GetFeatureRefTypeForSyntax(AttributeValueKinds::AttributeValueEnum syntax) noexcept;

    const FeatureIdWithContext& GetFeatureIdWithContextRef() const noexcept { return m_oFeature; }
    const FeatureId& GetFeatureIdRef() const { return m_oFeature.GetFeatureId(); }
    SettingsInstanceId GetSettingsInstanceId() const;
    // The setting has a specified value of its own.
    bool IsSpecified() const;
    // The effective default exists and is specified.
    bool IsDefaultSpecified() const;

    // Marks the setting (un)specified; the value stays. The flag has no effect.
    void SetIsSpecified(bool specified, bool flag = false) const;
    // The held value's own specified state (IFeatureRefSettings::E_SPECIFIED,
    // E_UNSPECIFIED, or E_ABSENT for a value absent or below an unspecified
    // list); E_SPECIFIED exactly when IsSpecified answers true.
    int32_t GetHeldSpecifiedState() const;
    // SetIsSpecified, skipped where held (what GetHeldSpecifiedState
    // answered, with no write since that could change the setting or the
    // lists above it) proves the write would change nothing and leave no
    // trace: the state asked for is held, no deferred value change waits
    // for the write's report, its transaction would only nest in one open
    // already, and its delivery would do nothing (a mass set, or no bundle
    // waiting).
    void SetIsSpecifiedUnlessHeld(bool specified, int32_t held) const;
    // The same where the write's frame would leave no trace, with the
    // store asked here whether the value holds that state already (one walk
    // in place of the write's); a value below an unspecified list is
    // judged by its own state, as the write judges it.
    void SetIsSpecifiedIfChanging(bool specified) const;
    // Stores the effective default (specified or not); clears the setting
    // when there is none.
    void SetToDefaultValue() const;
    // The source's setting (specified or not) is copied to this one; this
    // one is cleared when the source holds none.
    void CopyFrom(const FeatureRef& source) const;
    // CopyFrom when exactly one of the two is specified, or both are and
    // their values differ.
    void CopyFromIfValuesLogicallyDiffer(const FeatureRef& source) const;

    void RegisterObserver(IObserver& observer, const SettingsInstanceId& instance, unsigned priority) const;
    void UnregisterObserver(IObserver& observer, const SettingsInstanceId& instance, unsigned priority) const;

protected:
    // Checks the feature against the requested kind.
    FeatureRef(const FeatureRefComponents& components, const FeatureIdWithContext& feature, FeatureRefEnum kind);
    FeatureRef(const FeatureRef& other) = default;

    const FeatureRefComponents& GetFeatureRefComponents() const noexcept { return m_oComponents; }
    FeatureServices& GetFeatureServices() const noexcept { return m_oComponents.GetFeatureServices(); }
    // The same as the data model's own feature services (the only class that
    // implements FeatureServices); std::bad_cast for any other.
    DataModelFeatureServices& GetDataModelFeatureServicesRef() const;
    IFeatureRefSettings& GetCurrentSettingsRef() const noexcept { return m_oComponents.GetCurrentSettingsRef(); }
    const FeaturePolicies& GetFeaturePoliciesRef() const noexcept { return m_oComponents.GetFeaturePoliciesRef(); }
    const ICapabilitiesIntegrator& GetCapabilitiesRef() const noexcept { return m_oComponents.GetCapabilitiesRef(); }
    const IDefaultSettings& GetDefaultSettingsRef() const noexcept { return m_oComponents.GetDefaultSettingsRef(); }

    // The transaction frame of every change: open a transaction, make the
    // change, deliver the notifications, close with keep. An exception
    // (from the change or from an observer) skips the rest; the reference,
    // destroyed while it passes, closes the transaction with undo.
    template <class Change>
    void RunChange(Change&& change) const
    {
        std::unique_ptr<TransactionRef> transaction = OpenTransaction();
        change(GetCurrentSettingsRef());
        NotifyObservers();
        if (transaction)
            transaction->Close(true);
    }
    std::unique_ptr<TransactionRef> OpenTransaction() const;
    void NotifyObservers() const;
    const IStateInfoManager* GetStateInfoManagerPtr() const;

    // The effective default of this feature, or null.
    std::unique_ptr<AttributeValue> LookUpDefault() const;
    // The capabilities support the feature in its context.
    bool IsFeatureSupported() const;

    template <class View>
    std::unique_ptr<View> MakeCapabilityView() const
    {
        return std::make_unique<View>(m_oFeature, GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                      GetStateInfoManagerPtr());
    }

private:
    FeatureRefComponents m_oComponents;
    FeatureIdWithContext m_oFeature;
};

// Declares the construction, copying and slots shared by every kind.
#define KOVRA_FEATURE_REF_KIND(Class, Kind)                                                                    \
public:                                                                                                       \
    Class(const FeatureRefComponents& components, const FeatureIdWithContext& feature)                        \
        : FeatureRef(components, feature, Kind)                                                               \
    {                                                                                                         \
    }                                                                                                         \
    Class(const Class& other) = default;                                                                      \
    Class& operator=(const Class& other)                                                                      \
    {                                                                                                         \
        FeatureRef::operator=(other);                                                                         \
        return *this;                                                                                         \
    }                                                                                                         \
    ~Class() override = default;                                                                              \
    FeatureRefEnum GetFeatureRefType() const override { return Kind; }                                        \
    std::unique_ptr<FeatureRef> Clone() const override { return std::make_unique<Class>(*this); }            \
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;

class BooleanFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(BooleanFeatureRef, FEATURE_REF_BOOLEAN_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetBooleanCapabilities(); }
    std::unique_ptr<BooleanCapability> GetBooleanCapabilities() const;
    bool GetValue(bool& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(bool& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(bool value) const;
};

class BytesFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(BytesFeatureRef, FEATURE_REF_BYTES_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetStringCapabilities(); }
    std::unique_ptr<StringCapability> GetStringCapabilities() const;
    bool GetValue(ByteBuffer& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(ByteBuffer& value,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const ByteBuffer& value) const;
};

class DateTimeFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(DateTimeFeatureRef, FEATURE_REF_DATETIME_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetBooleanCapabilities(); }
    std::unique_ptr<BooleanCapability> GetBooleanCapabilities() const;
    bool GetValue(UtcTime& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    // Without a default: today at local midnight.
    bool GetDefaultValue(UtcTime& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const UtcTime& value) const;
};

class DimensionFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(DimensionFeatureRef, FEATURE_REF_DIMENSION_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetRangeOfDimensionCapabilities(); }
    std::unique_ptr<RangeOfDimensionCapability> GetRangeOfDimensionCapabilities() const;
    bool GetValue(Dimension& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(Dimension& value,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const Dimension& value) const;
};

class IntegerFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(IntegerFeatureRef, FEATURE_REF_INTEGER_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetRangeCapabilities(); }
    std::unique_ptr<RangeCapability> GetRangeCapabilities() const;
    bool GetValue(int32_t& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(int32_t& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    // The integer as that many thousandths of a millimetre.
    bool GetDimensionValue(Dimension& value,
                           UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultDimensionValue(Dimension& value,
                                  UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(int32_t value) const;
    // Stored as whole thousandths of a millimetre.
    void SetDimensionValue(const Dimension& value) const;
};

class OptionFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(OptionFeatureRef, FEATURE_REF_OPTION_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetOptionCapabilities(); }
    std::unique_ptr<OptionCapability> GetOptionCapabilities() const;
    // GetOptionCapabilities()->ValueIsSupported(value), read from the
    // feature's options alone (no states or policies are gathered).
    bool IsValueOffered(const ValueId& value) const;
    bool GetValue(ValueId& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(ValueId& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    // The present option when it is specified, otherwise "unspecified";
    // no default is consulted.
    ValueId GetValue() const;
    // The option of the effective default, otherwise "unspecified"; no
    // capabilities are consulted.
    ValueId GetDefaultValue() const;
    // The last flag has no effect.
    void SetValue(const ValueId& value, bool specified = true, bool flag = false) const;
    // The value the capabilities give for the text (created when missing).
    ValueId SetValue(const CKString& text, bool specified = true) const;

private:
    // The first option of GetOptionCapabilities(); false, with the value
    // untouched, when it lists none.
    bool FirstListedOption(ValueId& value) const;
};

class RangeFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(RangeFeatureRef, FEATURE_REF_RANGE_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetRangeCapabilities(); }
    std::unique_ptr<RangeCapability> GetRangeCapabilities() const;
    bool GetValue(int32_t& lower, int32_t& upper,
                  UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(int32_t& lower, int32_t& upper,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(int32_t lower, int32_t upper) const;
};

class RangeOfDimensionFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(RangeOfDimensionFeatureRef, FEATURE_REF_RANGE_OF_DIMENSION_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetRangeOfDimensionCapabilities(); }
    std::unique_ptr<RangeOfDimensionCapability> GetRangeOfDimensionCapabilities() const;
    bool GetValue(Dimension& lower, Dimension& upper,
                  UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(Dimension& lower, Dimension& upper,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const Dimension& lower, const Dimension& upper) const;
};

class ResolutionFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(ResolutionFeatureRef, FEATURE_REF_RESOLUTION_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetResolutionCapabilities(); }
    std::unique_ptr<ResolutionCapability> GetResolutionCapabilities() const;
    bool GetValue(int32_t& crossFeed, int32_t& feed, int32_t& units,
                  UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetValue(Resolution& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(int32_t& crossFeed, int32_t& feed, int32_t& units,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(Resolution& value,
                         UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const Resolution& value) const;
    void SetValue(int32_t crossFeed, int32_t feed, int32_t units) const;
};

class StringFeatureRef : public FeatureRef {
    KOVRA_FEATURE_REF_KIND(StringFeatureRef, FEATURE_REF_STRING_FEATURE)
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override { return GetStringCapabilities(); }
    std::unique_ptr<StringCapability> GetStringCapabilities() const;
    bool GetValue(CKString& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    bool GetDefaultValue(CKString& value, UnsupportedFeatureAssertEnum assert = E_DO_NOT_ASSERT_IF_UNSUPPORTED) const;
    void SetValue(const CKString& value) const;
};
