#pragma once
// Values of attribute-bytes records.
//
// Kinds and their type numbers (the first byte of the stored form):
//
//   2 AttributeBytesOptionValue            an identifier (the option chosen)
//   3 AttributeBytesIntegerValue           signed 32-bit number
//   4 AttributeBytesStringValue            text
//   5 AttributeBytesBooleanValue           boolean
//   6 AttributeBytesRangeValue             lower and upper bound (signed 32-bit)
//   7 AttributeBytesRangeOfDimensionValue  lower and upper Dimension
//   8 AttributeBytesDimensionValue         Dimension
//   9 AttributeBytesResolutionValue        x and y (signed 32-bit), unit (16-bit)
//  10 AttributeBytesDataBlobValue          bytes
//  11 AttributeBytesListValue              kind-of-list byte and nested records
//  12 AttributeBytesDateTimeValue          UtcTime
//
// Every value carries a specified flag. Two values are equal when kind,
// specified flag and contents are equal; Dimensions compare by number and
// unit exactly (what is stored), not by length.

#include <cstdint>
#include <memory>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/persist/AttributeBytesId.h"

class AttributeBytesList;
class AttributeBytesRawList;

enum AttributeBytesValueTypeEnum : uint8_t {
    E_ABVT_OPTION = 2,
    E_ABVT_INTEGER = 3,
    E_ABVT_STRING = 4,
    E_ABVT_BOOLEAN = 5,
    E_ABVT_RANGE = 6,
    E_ABVT_RANGE_OF_DIMENSION = 7,
    E_ABVT_DIMENSION = 8,
    E_ABVT_RESOLUTION = 9,
    E_ABVT_DATA_BLOB = 10,
    E_ABVT_LIST = 11,
    E_ABVT_DATE_TIME = 12,
};

class AttributeBytesValue {
public:
    KOVRA_POOLED_ALLOCATION
    virtual ~AttributeBytesValue() = default;

    virtual AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept = 0;
    // The same type number, kept in the object (no virtual call).
    AttributeBytesValueTypeEnum GetValueType() const noexcept { return m_eType; }
    virtual bool IsList() const noexcept { return false; }
    virtual std::unique_ptr<AttributeBytesValue> Clone() const = 0;
    // The contents as text ("Integer 5", "String 'A4'", ...), without the flag.
    virtual CKString GetDumpDisplayString() const = 0;

    bool IsSpecified() const noexcept { return m_bSpecified; }
    void SetIsSpecified(bool specified) noexcept { m_bSpecified = specified; }

    bool IsEqual(const AttributeBytesValue& other) const;
    friend bool operator==(const AttributeBytesValue& a, const AttributeBytesValue& b) { return a.IsEqual(b); }
    friend bool operator!=(const AttributeBytesValue& a, const AttributeBytesValue& b) { return !a.IsEqual(b); }

    // Appends the stored form: type byte, flags byte, contents. `depth` is
    // the list nesting of the record that holds the value (0 at the top).
    void PersistToByteStream(ByteBuffer& out, unsigned depth = 0) const;
    // Reads one stored value (see docs/formats.md); throws
    // ExceptionIndexOutOfBounds when the bytes end early and
    // ExceptionUnhandledSyntax for anything else that is not a valid value.
    static std::unique_ptr<AttributeBytesValue> CreateFromByteStream(ByteBufferReader& in, unsigned depth = 0);

protected:
    AttributeBytesValue(AttributeBytesValueTypeEnum type, bool specified) noexcept : m_eType(type), m_bSpecified(specified) {}
    AttributeBytesValue(const AttributeBytesValue&) = default;
    AttributeBytesValue& operator=(const AttributeBytesValue&) = default;

    // Compares the contents with another value of the same kind.
    virtual bool IsContentEqual(const AttributeBytesValue& sameType) const = 0;

private:
    AttributeBytesValueTypeEnum m_eType;
    bool m_bSpecified;
};

inline AttributeBytesValueTypeEnum GetAttributeBytesValueType(const AttributeBytesValue& v) noexcept {
    return v.GetAttributeBytesValueType();
}

// ---- the kinds --------------------------------------------------------------

class AttributeBytesOptionValue : public AttributeBytesValue {
public:
    // Takes the identifier over; a null identifier throws ExceptionInvalidArgumentNullPointer.
    AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> option, bool specified);
    // A copy of the identifier (one of a single number is kept in the value
    // itself, without a block of its own).
    AttributeBytesOptionValue(const AttributeBytesId& option, bool specified);
    AttributeBytesOptionValue(const AttributeBytesOptionValue& other);
    AttributeBytesOptionValue& operator=(const AttributeBytesOptionValue& other);

    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_OPTION; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const AttributeBytesId& GetValue() const noexcept { return *m_pOption; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    AttributeBytesHeldId m_pOption;
};

class AttributeBytesIntegerValue : public AttributeBytesValue {
public:
    AttributeBytesIntegerValue(int32_t value, bool specified) noexcept : AttributeBytesValue(E_ABVT_INTEGER, specified), m_iValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_INTEGER; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    int32_t GetValue() const noexcept { return m_iValue; }
    void SetValue(int32_t value) noexcept { m_iValue = value; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    int32_t m_iValue;
};

class AttributeBytesStringValue : public AttributeBytesValue {
public:
    AttributeBytesStringValue(const CKString& value, bool specified) : AttributeBytesValue(E_ABVT_STRING, specified), m_sValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_STRING; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const CKString& GetValue() const noexcept { return m_sValue; }
    void SetValue(const CKString& value) { m_sValue = value; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    CKString m_sValue;
};

class AttributeBytesBooleanValue : public AttributeBytesValue {
public:
    AttributeBytesBooleanValue(bool value, bool specified) noexcept : AttributeBytesValue(E_ABVT_BOOLEAN, specified), m_bValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_BOOLEAN; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    bool GetValue() const noexcept { return m_bValue; }
    void SetValue(bool value) noexcept { m_bValue = value; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    bool m_bValue;
};

// A range of integers; the bounds are kept as given (lower > upper is stored
// as it is: the data model decides what such a range means).
class AttributeBytesRangeValue : public AttributeBytesValue {
public:
    AttributeBytesRangeValue(int32_t lower, int32_t upper, bool specified) noexcept
        : AttributeBytesValue(E_ABVT_RANGE, specified), m_iLower(lower), m_iUpper(upper) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_RANGE; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    int32_t GetLowerBound() const noexcept { return m_iLower; }
    int32_t GetUpperBound() const noexcept { return m_iUpper; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    int32_t m_iLower;
    int32_t m_iUpper;
};

class AttributeBytesRangeOfDimensionValue : public AttributeBytesValue {
public:
    AttributeBytesRangeOfDimensionValue(const Dimension& lower, const Dimension& upper, bool specified)
        : AttributeBytesValue(E_ABVT_RANGE_OF_DIMENSION, specified), m_oLower(lower), m_oUpper(upper) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_RANGE_OF_DIMENSION; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const Dimension& GetLowerBound() const noexcept { return m_oLower; }
    const Dimension& GetUpperBound() const noexcept { return m_oUpper; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    Dimension m_oLower;
    Dimension m_oUpper;
};

class AttributeBytesDimensionValue : public AttributeBytesValue {
public:
    AttributeBytesDimensionValue(const Dimension& value, bool specified) : AttributeBytesValue(E_ABVT_DIMENSION, specified), m_oValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_DIMENSION; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const Dimension& GetValue() const noexcept { return m_oValue; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    Dimension m_oValue;
};

// A resolution: two numbers and the data model's 16-bit unit number.
class AttributeBytesResolutionValue : public AttributeBytesValue {
public:
    AttributeBytesResolutionValue(int32_t x, int32_t y, uint16_t units, bool specified) noexcept
        : AttributeBytesValue(E_ABVT_RESOLUTION, specified), m_iX(x), m_iY(y), m_wUnits(units) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_RESOLUTION; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    int32_t GetXResolution() const noexcept { return m_iX; }
    int32_t GetYResolution() const noexcept { return m_iY; }
    uint16_t GetUnits() const noexcept { return m_wUnits; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    int32_t m_iX;
    int32_t m_iY;
    uint16_t m_wUnits;
};

class AttributeBytesDataBlobValue : public AttributeBytesValue {
public:
    AttributeBytesDataBlobValue(const ByteBuffer& value, bool specified) : AttributeBytesValue(E_ABVT_DATA_BLOB, specified), m_oValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_DATA_BLOB; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const ByteBuffer& GetValue() const noexcept { return m_oValue; }
    void SetValue(const ByteBuffer& value) { m_oValue = value; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    ByteBuffer m_oValue;
};

// A list: the kind-of-list byte (1 a list of attributes, 0 a list of values;
// any other number is kept as it is) and its records, in their order.
class AttributeBytesListValue : public AttributeBytesValue {
public:
    static constexpr uint8_t kKindOfListValues = 0;
    static constexpr uint8_t kKindOfListAttributes = 1;

    // Copies the records of any list, in its iteration order.
    AttributeBytesListValue(uint8_t kindOfList, const AttributeBytesList& records, bool specified);
    AttributeBytesListValue(uint8_t kindOfList, AttributeBytesRawList&& records, bool specified);
    AttributeBytesListValue(const AttributeBytesListValue& other);
    AttributeBytesListValue& operator=(const AttributeBytesListValue& other);
    ~AttributeBytesListValue() override;

    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_LIST; }
    bool IsList() const noexcept override { return true; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;

    uint8_t GetKindOfList() const noexcept { return m_uKindOfList; }
    // Replaces `out` with a copy of the records.
    void GetValue(AttributeBytesRawList& out) const;
    const AttributeBytesRawList& GetList() const noexcept { return *m_pList; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    uint8_t m_uKindOfList;
    std::unique_ptr<AttributeBytesRawList> m_pList;
};

class AttributeBytesDateTimeValue : public AttributeBytesValue {
public:
    AttributeBytesDateTimeValue(const UtcTime& value, bool specified) : AttributeBytesValue(E_ABVT_DATE_TIME, specified), m_oValue(value) {}
    AttributeBytesValueTypeEnum GetAttributeBytesValueType() const noexcept override { return E_ABVT_DATE_TIME; }
    std::unique_ptr<AttributeBytesValue> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const UtcTime& GetValue() const noexcept { return m_oValue; }

protected:
    bool IsContentEqual(const AttributeBytesValue& sameType) const override;

private:
    UtcTime m_oValue;
};
