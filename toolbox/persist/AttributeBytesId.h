#pragma once
// Identifiers of attribute-bytes records.
//
// Every record of an attribute-bytes list is named by an AttributeBytesId.
// The kind of an identifier is its type number, which is also the first byte
// of its stored form (docs/formats.md, "Attribute bytes"):
//
//   2 AttributeBytesFeatureId           feature number (32-bit)
//   3 AttributeBytesNewFeatureId        feature name (a feature made at run time)
//   4 AttributeBytesValueId             value number (32-bit)
//   5 AttributeBytesNewValueId          value name (a value made at run time)
//   6 AttributeBytesListOfValuesItemId  item index (unsigned 32-bit)
//   7 AttributeBytesCapabilityId        feature number, capability type (16-bit)
//   8 AttributeBytesNewCapabilityId     feature name, capability type (16-bit)
//   9 AttributeBytesNameSpacesId        namespace number (32-bit)
//
// Identifiers order by type number first and then by their fields (numbers
// numerically, names by UTF-16 code unit); two identifiers are equal when
// type and fields are equal. AttributeBytesIdCompare is that order as a
// SharedPtr comparison policy.

#include <cstdint>
#include <memory>
#include <new>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

enum AttributeBytesIdTypeEnum : uint8_t {
    E_ABID_FEATURE = 2,
    E_ABID_NEW_FEATURE = 3,
    E_ABID_VALUE = 4,
    E_ABID_NEW_VALUE = 5,
    E_ABID_LIST_OF_VALUES_ITEM = 6,
    E_ABID_CAPABILITY = 7,
    E_ABID_NEW_CAPABILITY = 8,
    E_ABID_NAME_SPACES = 9,
};

class AttributeBytesId {
public:
    KOVRA_POOLED_ALLOCATION
    virtual ~AttributeBytesId() = default;

    virtual AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept = 0;
    // The same type number, kept in the object (no virtual call).
    constexpr AttributeBytesIdTypeEnum GetIdType() const noexcept { return m_eType; }
    virtual std::unique_ptr<AttributeBytesId> Clone() const = 0;
    // "Feature 231", "NewValue 'x'", ...
    virtual CKString GetDumpDisplayString() const = 0;

    bool IsEqual(const AttributeBytesId& other) const;
    bool LessThan(const AttributeBytesId& other) const;
    // <0, 0, >0 in the order described above.
    int Compare(const AttributeBytesId& other) const;

    // Appends the stored form: the type byte, then the fields.
    void PersistToByteStream(ByteBuffer& out) const;
    // Reads one stored identifier; throws ExceptionIndexOutOfBounds when the
    // bytes end early and ExceptionUnhandledSyntax for an unknown type.
    static std::unique_ptr<AttributeBytesId> CreateFromByteStream(ByteBufferReader& in);

    friend bool operator==(const AttributeBytesId& a, const AttributeBytesId& b) { return a.IsEqual(b); }
    friend bool operator!=(const AttributeBytesId& a, const AttributeBytesId& b) { return !a.IsEqual(b); }
    friend bool operator<(const AttributeBytesId& a, const AttributeBytesId& b) { return a.LessThan(b); }

protected:
    explicit constexpr AttributeBytesId(AttributeBytesIdTypeEnum type) noexcept : m_eType(type) {}
    constexpr AttributeBytesId(const AttributeBytesId&) noexcept = default;
    AttributeBytesId& operator=(const AttributeBytesId&) noexcept = default;

    // Compares the fields with another identifier of the same type.
    virtual int CompareFields(const AttributeBytesId& sameType) const = 0;

private:
    AttributeBytesIdTypeEnum m_eType;
};

// The comparison policy of SharedPtr<AttributeBytesId>.
struct AttributeBytesIdCompare {
    static bool IsEqual(const AttributeBytesId& a, const AttributeBytesId& b) { return a.IsEqual(b); }
    static bool LessThan(const AttributeBytesId& a, const AttributeBytesId& b) { return a.LessThan(b); }
};

using AttributeBytesIdSharedPtr = SharedPtr<AttributeBytesId, AttributeBytesIdCompare>;

// ---- identifiers made of one number ----------------------------------------

class AttributeBytesFeatureId : public AttributeBytesId {
public:
    explicit constexpr AttributeBytesFeatureId(int32_t featureNumber) noexcept : AttributeBytesId(E_ABID_FEATURE), m_iFeature(featureNumber) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_FEATURE; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    constexpr int32_t GetFeatureNumber() const noexcept { return m_iFeature; }
    constexpr int32_t GetValue() const noexcept { return m_iFeature; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    int32_t m_iFeature;
};

class AttributeBytesValueId : public AttributeBytesId {
public:
    explicit constexpr AttributeBytesValueId(int32_t valueNumber) noexcept : AttributeBytesId(E_ABID_VALUE), m_iValue(valueNumber) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_VALUE; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    constexpr int32_t GetValueNumber() const noexcept { return m_iValue; }
    constexpr int32_t GetValue() const noexcept { return m_iValue; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    int32_t m_iValue;
};

class AttributeBytesListOfValuesItemId : public AttributeBytesId {
public:
    explicit constexpr AttributeBytesListOfValuesItemId(uint32_t index) noexcept : AttributeBytesId(E_ABID_LIST_OF_VALUES_ITEM), m_uIndex(index) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_LIST_OF_VALUES_ITEM; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    constexpr uint32_t GetIndex() const noexcept { return m_uIndex; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    uint32_t m_uIndex;
};

// The number of an attribute-bytes namespace; converts from a plain number
// so that namespace numbers can be passed as they are.
class AttributeBytesNameSpacesId : public AttributeBytesId {
public:
    constexpr AttributeBytesNameSpacesId(int32_t nameSpace) noexcept : AttributeBytesId(E_ABID_NAME_SPACES), m_iNameSpace(nameSpace) {}  // NOLINT: implicit by design
    constexpr AttributeBytesNameSpacesId(const AttributeBytesNameSpacesId&) noexcept = default;
    AttributeBytesNameSpacesId& operator=(const AttributeBytesNameSpacesId&) noexcept = default;
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_NAME_SPACES; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    constexpr int32_t GetNameSpaceId() const noexcept { return m_iNameSpace; }
    constexpr int32_t GetValue() const noexcept { return m_iNameSpace; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    int32_t m_iNameSpace;
};

// ---- identifiers made of a name --------------------------------------------

class AttributeBytesNewFeatureId : public AttributeBytesId {
public:
    explicit AttributeBytesNewFeatureId(const CKString& featureName)
        : AttributeBytesId(E_ABID_NEW_FEATURE), m_sName(featureName) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_NEW_FEATURE; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const CKString& GetFeatureName() const noexcept { return m_sName; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    CKString m_sName;
};

class AttributeBytesNewValueId : public AttributeBytesId {
public:
    explicit AttributeBytesNewValueId(const CKString& valueName)
        : AttributeBytesId(E_ABID_NEW_VALUE), m_sName(valueName) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_NEW_VALUE; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const CKString& GetValueName() const noexcept { return m_sName; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    CKString m_sName;
};

// ---- capability identifiers ------------------------------------------------

class AttributeBytesCapabilityId : public AttributeBytesId {
public:
    constexpr AttributeBytesCapabilityId(int32_t featureNumber, uint16_t capabilityType) noexcept
        : AttributeBytesId(E_ABID_CAPABILITY), m_iFeature(featureNumber), m_wCapabilityType(capabilityType) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_CAPABILITY; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    constexpr int32_t GetFeatureNumber() const noexcept { return m_iFeature; }
    constexpr uint16_t GetCapabilityType() const noexcept { return m_wCapabilityType; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    int32_t m_iFeature;
    uint16_t m_wCapabilityType;
};

class AttributeBytesNewCapabilityId : public AttributeBytesId {
public:
    AttributeBytesNewCapabilityId(const CKString& featureName, uint16_t capabilityType)
        : AttributeBytesId(E_ABID_NEW_CAPABILITY), m_sName(featureName), m_wCapabilityType(capabilityType) {}
    AttributeBytesIdTypeEnum GetAttributeBytesIdType() const noexcept override { return E_ABID_NEW_CAPABILITY; }
    std::unique_ptr<AttributeBytesId> Clone() const override;
    CKString GetDumpDisplayString() const override;
    const CKString& GetFeatureName() const noexcept { return m_sName; }
    uint16_t GetCapabilityType() const noexcept { return m_wCapabilityType; }

protected:
    int CompareFields(const AttributeBytesId& sameType) const override;

private:
    CKString m_sName;
    uint16_t m_wCapabilityType;
};

// An identifier held by a record or an option value: one made of a single
// number (feature, value, list item, namespace) is a copy kept in the
// holder itself, any other is owned on the heap. Empty only when made so or
// moved from.
class AttributeBytesHeldId {
public:
    AttributeBytesHeldId() noexcept = default;
    explicit AttributeBytesHeldId(std::unique_ptr<AttributeBytesId> id) noexcept : m_pId(id.release()) {}
    explicit AttributeBytesHeldId(const AttributeBytesId& id) { CopyFrom(id); }
    AttributeBytesHeldId(const AttributeBytesHeldId& other) : AttributeBytesHeldId() {
        if (other.m_pId) CopyFrom(*other.m_pId);
    }
    AttributeBytesHeldId(AttributeBytesHeldId&& other) noexcept : AttributeBytesHeldId() { TakeFrom(other); }
    AttributeBytesHeldId& operator=(const AttributeBytesHeldId& other) {
        if (this != &other) {
            AttributeBytesHeldId copy(other);
            Free();
            TakeFrom(copy);
        }
        return *this;
    }
    AttributeBytesHeldId& operator=(AttributeBytesHeldId&& other) noexcept {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    ~AttributeBytesHeldId() { Free(); }
    explicit operator bool() const noexcept { return m_pId != nullptr; }
    const AttributeBytesId& operator*() const noexcept { return *m_pId; }
    const AttributeBytesId* operator->() const noexcept { return m_pId; }

private:
    bool IsInline() const noexcept {
        return static_cast<const void*>(m_pId) == static_cast<const void*>(m_abInline);
    }
    // Copies a one-number id into the object, any other onto the heap.
    void CopyFrom(const AttributeBytesId& id);
    // Takes the other's id, leaving it empty.
    void TakeFrom(AttributeBytesHeldId& other) noexcept;
    void Free() noexcept;
    AttributeBytesId* m_pId = nullptr;
    alignas(AttributeBytesFeatureId) unsigned char m_abInline[sizeof(AttributeBytesFeatureId)];
};

// The held id's copies and releases are inline: records and option values
// make and free them by the thousand.
namespace AttributeBytesHeldIdDetail {
template <class Id>
AttributeBytesId* PlaceCopy(unsigned char* room, const AttributeBytesId& id) {
    static_assert(sizeof(Id) <= sizeof(AttributeBytesFeatureId) && alignof(Id) <= alignof(AttributeBytesFeatureId));
    return ::new (static_cast<void*>(room)) Id(static_cast<const Id&>(id));
}
}  // namespace AttributeBytesHeldIdDetail

inline void AttributeBytesHeldId::CopyFrom(const AttributeBytesId& id) {
    using AttributeBytesHeldIdDetail::PlaceCopy;
    switch (id.GetIdType()) {
        case E_ABID_FEATURE:
            m_pId = PlaceCopy<AttributeBytesFeatureId>(m_abInline, id);
            return;
        case E_ABID_VALUE:
            m_pId = PlaceCopy<AttributeBytesValueId>(m_abInline, id);
            return;
        case E_ABID_LIST_OF_VALUES_ITEM:
            m_pId = PlaceCopy<AttributeBytesListOfValuesItemId>(m_abInline, id);
            return;
        case E_ABID_NAME_SPACES:
            m_pId = PlaceCopy<AttributeBytesNameSpacesId>(m_abInline, id);
            return;
        default:
            m_pId = id.Clone().release();
            return;
    }
}

inline void AttributeBytesHeldId::TakeFrom(AttributeBytesHeldId& other) noexcept {
    if (!other.IsInline()) {
        m_pId = other.m_pId;
        other.m_pId = nullptr;
        return;
    }
    // The one-number kinds copy without throwing.
    CopyFrom(*other.m_pId);
    other.Free();
}

inline void AttributeBytesHeldId::Free() noexcept {
    // The one-number kinds hold nothing to release: no destructor to run.
    if (!IsInline())
        delete m_pId;
    m_pId = nullptr;
}

// The type number of an identifier (the same as id.GetAttributeBytesIdType()).
inline AttributeBytesIdTypeEnum GetAttributeBytesIdType(const AttributeBytesId& id) noexcept {
    return id.GetAttributeBytesIdType();
}

// Stored-form helpers shared by the attribute-bytes units: a text is its
// count of UTF-16 code units (u32) followed by the units, little-endian.
namespace AttributeBytesFormat {
void WriteString(ByteBuffer& out, const CKString& text);
CKString ReadString(ByteBufferReader& in);
}  // namespace AttributeBytesFormat
