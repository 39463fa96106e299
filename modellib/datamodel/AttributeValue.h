#pragma once
// AttributeValue: the value of a setting, default or capability, in one of
// the kinds of AttributeValueKinds (option, integer, dimension, string,
// boolean, integer range, dimension range, page size, resolution, list of
// values, list of attributes, bytes, date-time). The two list kinds are in
// ListValue.h.
//
// A value is specified (carries a real value) or unspecified (a placeholder
// of its kind). Inside an Attribute the attribute is the value's parent
// transactor, and every change of the value runs between the parent's
// BeginChange and EndChange, so that transactions and notifications see
// changes made through the value object itself.
//
// Text forms (GetAsCpssString) are what the job-ticket and capability
// formats write: integers as whole numbers, dimensions as whole hundredths of
// a millimetre, ranges "lowerxupper", resolutions "crossfeedxfeedxunits",
// booleans "true"/"false", bytes as hexadecimal text, date-times as ISO 8601.
//
// Order (LessThan): kinds by number, then the data; the specified flag is
// not consulted, so two values that are neither less nor greater need not be
// IsEqual. Equality (IsEqual): same kind, same specified flag, same data.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/AttributeValueEnum.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtcTime.h"

class ListValue;
class Transactor;

class AttributeValue : public AttributeValueKinds {
public:
    virtual ~AttributeValue() = default;

    // Slots 1 to 10 (11, OkToSetToSpecified, is protected).
    virtual bool IsList() const { return false; }
    virtual CKString GetAsCpssString() const = 0;
    // Stores the parent transactor (the list kinds pass it on to their items).
    virtual void ProcessTransactorChange(Transactor* parent) { m_pParentTransactor = parent; }
    // A full copy (the list kinds copy their items too); no parent.
    virtual std::unique_ptr<AttributeValue> Clone() const = 0;
    // For the scalar kinds a full copy; the list kinds share their items.
    virtual std::unique_ptr<AttributeValue> ShallowClone() const = 0;
    virtual bool IsEqual(const AttributeValue& other) const = 0;
    // False, and nothing changes, when the kinds differ.
    virtual bool Assign(const AttributeValue& other) = 0;
    virtual bool LessThan(const AttributeValue& other) const = 0;
    // "<kind> is Specified" / "... is Unspecified"; the kinds append their data.
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool) const {}

    // The specified flags are equal.
    bool operator==(const AttributeValue& other) const noexcept { return m_bIsSpecified == other.m_bIsSpecified; }
    // The kind numbers.
    bool operator<(const AttributeValue& other) const noexcept
    {
        return m_eAttributeValueType < other.m_eAttributeValueType;
    }

    AttributeValueEnum GetAttributeValueType() const noexcept { return m_eAttributeValueType; }
    bool IsSpecified() const noexcept { return m_bIsSpecified; }
    Transactor* GetTransactor() const noexcept { return m_pParentTransactor; }
    // Setting true takes effect only when OkToSetToSpecified allows it (an
    // option holding the value 5001 stays unspecified, and no change bracket
    // is opened then).
    void SetIsSpecified(bool specified);

    CKString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eAttributeValueType); }

    // This value as a list; ExceptionAttributeValueTypeMismatch for a scalar kind.
    ListValue& GetListValue();
    const ListValue& GetListValue() const;

protected:
    AttributeValue(AttributeValueEnum kind, bool specified) noexcept
        : m_eAttributeValueType(kind), m_bIsSpecified(specified) {}
    // Kind and specified flag; no parent.
    AttributeValue(const AttributeValue& other) noexcept
        : m_eAttributeValueType(other.m_eAttributeValueType), m_bIsSpecified(other.m_bIsSpecified) {}
    // Copies only the specified flag.
    AttributeValue& operator=(const AttributeValue& other) noexcept
    {
        if (this != &other)
            m_bIsSpecified = other.m_bIsSpecified;
        return *this;
    }

    virtual bool OkToSetToSpecified() const { return true; }

    // The change brackets of the parent transactor (nothing without one).
    void BeginChange();
    void EndChange();
    // Stores the flag without a bracket of its own (inside a bracket).
    void StoreIsSpecified(bool specified) noexcept { m_bIsSpecified = specified; }

    // Opens a change bracket for its lifetime.
    class ChangeBracket {
    public:
        explicit ChangeBracket(AttributeValue& value) : m_rValue(value) { m_rValue.BeginChange(); }
        ~ChangeBracket() { m_rValue.EndChange(); }
        ChangeBracket(const ChangeBracket&) = delete;
        ChangeBracket& operator=(const ChangeBracket&) = delete;

    private:
        AttributeValue& m_rValue;
    };

    // Same kind, then same specified flag.
    bool IsSameKindAndFlag(const AttributeValue& other) const noexcept
    {
        return m_eAttributeValueType == other.m_eAttributeValueType && m_bIsSpecified == other.m_bIsSpecified;
    }

    // Text forms shared by the kinds.
    static CKString IntegerToCpssString(int32_t value);
    static CKString DimensionToCpssString(const Dimension& value);
    // Leading blanks and a sign, then digits up to the first other
    // character; 0 when there is no number (saturated to 32 bits).
    static int32_t DecimalTextToInt(const CKString& text) noexcept;

private:
    AttributeValueEnum m_eAttributeValueType;
    bool m_bIsSpecified;
    Transactor* m_pParentTransactor = nullptr;
};

// ---------------------------------------------------------------------------

class OptionValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(OptionValue, E_POOL_OPTION_VALUE)

    using AttributeIdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    enum SharedPtrStaticCastEnum { E_SHARED_PTR_STATIC_CAST };

    // Holds the value 5001, unspecified.
    OptionValue();
    // Specified unless the id is the value 5001 (a null id counts as 5001).
    explicit OptionValue(std::unique_ptr<AttributeId> id);
    explicit OptionValue(const AttributeIdPtr& id);
    explicit OptionValue(const AttributeId& id);
    OptionValue(const OptionValue& other);
    // Inside one change bracket: the specified flag and a clone of the id.
    OptionValue& operator=(const OptionValue& other);
    ~OptionValue() override = default;

    CKString GetAsCpssString() const override { return m_pValue->GetAsCpssString(); }
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    // Same specified flag and equal ids.
    bool operator==(const OptionValue& other) const;
    // The ids' LessThan.
    bool operator<(const OptionValue& other) const { return m_pValue->LessThan(*other.m_pValue); }

    // Inside one change bracket: replaces the id, then specified unless it is 5001.
    void SetValue(std::unique_ptr<AttributeId> id);
    const AttributeId& GetValue() const noexcept { return *m_pValue; }
    AttributeIdPtr GetValueAsSharedPtr() const noexcept { return m_pValue; }

    // The held id as a ValueId; ExceptionAttributeValueTypeMismatch otherwise.
    const ValueId& GetValueIdValue() const;
    // A copy of the held ValueId (the same check).
    SharedPtr<const ValueId> GetValueIdValueAsSharedPtr() const;
    // The held id as a FeatureId; ExceptionAttributeValueTypeMismatch otherwise.
    const FeatureId& GetFeatureIdValue() const;
    SharedPtr<const FeatureId> GetFeatureIdValueAsSharedPtr() const;
    // Without a check: the caller knows the type.
    const ValueId& GetValueIdValueStaticCast() const noexcept { return static_cast<const ValueId&>(*m_pValue); }
    const FeatureId& GetFeatureIdValueStaticCast() const noexcept
    {
        return static_cast<const FeatureId&>(*m_pValue);
    }
    SharedPtr<const ValueId> GetValueIdValueAsSharedPtr(SharedPtrStaticCastEnum) const;
    SharedPtr<const FeatureId> GetFeatureIdValueAsSharedPtr(SharedPtrStaticCastEnum) const;
    // The held value when specified, else 5001; ExceptionAttributeValueTypeMismatch
    // when the held id is not a ValueId.
    ValueId GetValueIdValueIncludeUnspecified() const;

protected:
    bool OkToSetToSpecified() const override { return !IsValUnspecified(*m_pValue); }

private:
    static bool IsValUnspecified(const AttributeId& id) noexcept;
    static AttributeIdPtr MakeUnspecifiedId();

    AttributeIdPtr m_pValue;
};

// ---------------------------------------------------------------------------

class IntegerValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(IntegerValue, E_POOL_INTEGER_VALUE)

    IntegerValue() noexcept : AttributeValue(AVTE_INTEGER, false) {}
    explicit IntegerValue(int32_t value) noexcept : AttributeValue(AVTE_INTEGER, true), m_iValue(value) {}
    // The text read as a Number, rounded (halves away from zero).
    explicit IntegerValue(const CKString& text);
    IntegerValue(const IntegerValue& other) = default;
    IntegerValue& operator=(const IntegerValue& other) = default;

    CKString GetAsCpssString() const override { return IntegerToCpssString(m_iValue); }
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<IntegerValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    int32_t GetValue() const noexcept { return m_iValue; }
    void SetValue(int32_t value);

private:
    int32_t m_iValue = 0;
};

class DimensionValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(DimensionValue, E_POOL_DIMENSION_VALUE)

    DimensionValue() noexcept : AttributeValue(AVTE_DIMENSION, false) {}
    explicit DimensionValue(const Dimension& value) noexcept : AttributeValue(AVTE_DIMENSION, true), m_oValue(value) {}
    // The text read as a Number in the units.
    DimensionValue(const CKString& number, Dimension::UnitsEnum units);
    DimensionValue(const DimensionValue& other) = default;
    DimensionValue& operator=(const DimensionValue& other) = default;

    CKString GetAsCpssString() const override { return DimensionToCpssString(m_oValue); }
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<DimensionValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const Dimension& GetValue() const noexcept { return m_oValue; }
    void SetValue(const Dimension& value);

private:
    Dimension m_oValue;
};

class StringValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(StringValue, E_POOL_STRING_VALUE)

    StringValue() noexcept : AttributeValue(AVTE_STRING, false) {}
    explicit StringValue(const CKString& value) noexcept : AttributeValue(AVTE_STRING, true), m_sValue(value) {}
    StringValue(const StringValue& other) = default;
    StringValue& operator=(const StringValue& other) = default;

    CKString GetAsCpssString() const override { return m_sValue; }
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<StringValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const CKString& GetValue() const noexcept { return m_sValue; }
    void SetValue(const CKString& value);

private:
    CKString m_sValue;
};

class BooleanValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(BooleanValue, E_POOL_BOOLEAN_VALUE)

    BooleanValue() noexcept : AttributeValue(AVTE_BOOLEAN, false) {}
    explicit BooleanValue(bool value) noexcept : AttributeValue(AVTE_BOOLEAN, true), m_bValue(value) {}
    // True exactly for "true", "TRUE", "1" and "yes".
    explicit BooleanValue(const CKString& text);
    explicit BooleanValue(const char16_t* text) : BooleanValue(CKString(text)) {}
    BooleanValue(const BooleanValue& other) = default;
    BooleanValue& operator=(const BooleanValue& other) = default;

    CKString GetAsCpssString() const override { return CKString(m_bValue ? u"true" : u"false"); }
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<BooleanValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    bool GetValue() const noexcept { return m_bValue; }
    void SetValue(bool value);

private:
    bool m_bValue = false;
};

// Lower <= upper after construction and SetValue (the bounds are swapped).
class RangeOfIntegerValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(RangeOfIntegerValue, E_POOL_RANGE_OF_INTEGER_VALUE)

    RangeOfIntegerValue() noexcept : AttributeValue(AVTE_RANGEOFINTEGER, false) {}
    RangeOfIntegerValue(int32_t lower, int32_t upper) noexcept;
    // Each text by the plain decimal conversion (0 when there is no number).
    RangeOfIntegerValue(const CKString& lower, const CKString& upper);
    RangeOfIntegerValue(const RangeOfIntegerValue& other) = default;
    RangeOfIntegerValue& operator=(const RangeOfIntegerValue& other) = default;

    // "%ldx%ld"
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<RangeOfIntegerValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    int32_t GetLowerBound() const noexcept { return m_iLower; }
    int32_t GetUpperBound() const noexcept { return m_iUpper; }
    void SetValue(int32_t lower, int32_t upper);
    CKString GetLowerBoundAsCpssString() const { return IntegerToCpssString(m_iLower); }
    CKString GetUpperBoundAsCpssString() const { return IntegerToCpssString(m_iUpper); }

private:
    void Normalise() noexcept;

    int32_t m_iLower = 0;
    int32_t m_iUpper = 0;
};

class RangeOfDimensionValue : public AttributeValue {
public:
    KOVRA_DATAMODEL_POOLED(RangeOfDimensionValue, E_POOL_RANGE_OF_DIMENSION_VALUE)

    RangeOfDimensionValue() noexcept : AttributeValue(AVTE_RANGEOFDIMENSION, false) {}
    RangeOfDimensionValue(const Dimension& lower, const Dimension& upper);
    // Both texts read as Numbers in the one unit.
    RangeOfDimensionValue(const CKString& lower, const CKString& upper, Dimension::UnitsEnum units);
    RangeOfDimensionValue(const RangeOfDimensionValue& other) = default;
    RangeOfDimensionValue& operator=(const RangeOfDimensionValue& other) = default;

    // "%sx%s" of the two bounds in whole hundredths of a millimetre.
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<RangeOfDimensionValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const Dimension& GetLowerBound() const noexcept { return m_oLower; }
    const Dimension& GetUpperBound() const noexcept { return m_oUpper; }
    void SetValue(const Dimension& lower, const Dimension& upper);
    CKString GetLowerBoundAsCpssString() const { return DimensionToCpssString(m_oLower); }
    CKString GetUpperBoundAsCpssString() const { return DimensionToCpssString(m_oUpper); }

private:
    void Normalise();

    Dimension m_oLower;
    Dimension m_oUpper;
};

// Units 3 are dots per inch, 4 dots per centimetre.
class ResolutionValue : public AttributeValue {
public:
    enum UnitsEnum : int32_t { UNITS_DPI = 3, UNITS_DPCM = 4 };

    ResolutionValue() noexcept : AttributeValue(AVTE_RESOLUTION, false) {}
    // Stored as given.
    ResolutionValue(int32_t crossFeed, int32_t feed, int32_t units) noexcept
        : AttributeValue(AVTE_RESOLUTION, true), m_iCrossFeed(crossFeed), m_iFeed(feed), m_iUnits(units) {}
    // The plain decimal conversion of each text; units 4 stays 4, any other becomes 3.
    ResolutionValue(const CKString& crossFeed, const CKString& feed, const CKString& units);
    ResolutionValue(const ResolutionValue& other) = default;
    ResolutionValue& operator=(const ResolutionValue& other) = default;

    // "%ldx%ldx%ld": cross-feed, feed, units.
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<ResolutionValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    int32_t GetCrossFeedValue() const noexcept { return m_iCrossFeed; }
    int32_t GetFeedValue() const noexcept { return m_iFeed; }
    int32_t GetUnits() const noexcept { return m_iUnits; }
    CKString GetCrossFeedAsCpssString() const { return IntegerToCpssString(m_iCrossFeed); }
    CKString GetFeedAsCpssString() const { return IntegerToCpssString(m_iFeed); }
    CKString GetUnitsAsCpssString() const { return IntegerToCpssString(m_iUnits); }

private:
    int32_t m_iCrossFeed = 0;
    int32_t m_iFeed = 0;
    int32_t m_iUnits = UNITS_DPI;
};

class BytesValue : public AttributeValue {
public:
    BytesValue() noexcept : AttributeValue(AVTE_BYTES, false) {}
    explicit BytesValue(const ByteBuffer& value) : AttributeValue(AVTE_BYTES, true), m_oValue(value) {}
    // Hexadecimal text (white space, '-' and ':' skipped); a character that
    // is no hexadecimal digit gives an empty buffer.
    explicit BytesValue(const CKString& hexText);
    BytesValue(const BytesValue& other) = default;
    BytesValue& operator=(const BytesValue& other) = default;

    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<BytesValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const ByteBuffer& GetValue() const noexcept { return m_oValue; }
    void SetValue(const ByteBuffer& value);

private:
    ByteBuffer m_oValue;
};

class DateTimeValue : public AttributeValue {
public:
    // The default UtcTime (the current time), unspecified.
    DateTimeValue() : AttributeValue(AVTE_DATETIME, false) {}
    explicit DateTimeValue(const UtcTime& value) noexcept : AttributeValue(AVTE_DATETIME, true), m_oValue(value) {}
    // ISO 8601 text (without a zone: local time); other text leaves the default time.
    explicit DateTimeValue(const CKString& iso8601);
    DateTimeValue(const DateTimeValue& other) = default;
    DateTimeValue& operator=(const DateTimeValue& other) = default;

    CKString GetAsCpssString() const override { return m_oValue.GetAsIso8601String(); }
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<DateTimeValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const UtcTime& GetValue() const noexcept { return m_oValue; }
    void SetValue(const UtcTime& value);
    void SetValue(const CKString& iso8601);

private:
    UtcTime m_oValue;
};

// A page size as two lengths; filled through Assign.
class PageSizeValue : public AttributeValue {
public:
    // Both sides 0 inches, unspecified.
    PageSizeValue() noexcept
        : AttributeValue(AVTE_PAGESIZE, false), m_oWidth(0.0, Dimension::UNITS_INCHES),
          m_oLength(0.0, Dimension::UNITS_INCHES) {}
    PageSizeValue(const Dimension& width, const Dimension& length) noexcept
        : AttributeValue(AVTE_PAGESIZE, true), m_oWidth(width), m_oLength(length) {}
    PageSizeValue(const PageSizeValue& other) = default;
    PageSizeValue& operator=(const PageSizeValue& other) = default;

    // "%sx%s" of width and length in whole hundredths of a millimetre.
    CKString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override { return std::make_unique<PageSizeValue>(*this); }
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& other) const override;
    bool Assign(const AttributeValue& other) override;
    bool LessThan(const AttributeValue& other) const override;
    CKString GetDumpDisplayString(bool verbose) const override;

    const Dimension& GetWidth() const noexcept { return m_oWidth; }
    const Dimension& GetLength() const noexcept { return m_oLength; }

private:
    Dimension m_oWidth;
    Dimension m_oLength;
};
