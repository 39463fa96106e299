/*
 * Gives record identifiers their order, copies, stored form and dump text. Compare ranks two ids
 * by type number first and hands ids of one type to the CompareFields of their kind; IsEqual and
 * LessThan are both drawn from that one result, so equality and order cannot disagree. Reading
 * starts from a type byte that picks the class to build, while writing is left to
 * AttributeBytesFormat::Writer. A new kind of id needs a case in CreateFromByteStream, a clone
 * line, a CompareFields and a dump text.
 */
#include "toolbox/persist/AttributeBytesId.h"

#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"

namespace {

// Compares with < alone instead of subtracting, because a difference can overflow: for a =
// -2147483648 and b = 1 this answers -1, while a - b does not fit in 32 bits.
template <class T>
int CompareNumbers(T a, T b) noexcept {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNames(const CKString& a, const CKString& b) noexcept {
    const int c = a.Compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// ---- stored-form helpers ----------------------------------------------------

void AttributeBytesFormat::WriteString(ByteBuffer& out, const CKString& text) {
    // The writer's destructor cuts the buffer to the bytes written, so the buffer has its final
    // size only when this function returns.
    Writer w(out);
    w.WriteText(text.View());
}

CKString AttributeBytesFormat::ReadString(ByteBufferReader& in) {
    const uint32_t count = in.readDword();
    // The bytes left are halved instead of the count doubled, since doubling could wrap:
    // 0x80000001 * 2 is 2 in 32 bits and would pass. With 7 bytes left, 3 units are accepted and 4
    // throw. The check comes before the text is given any room, so a false count cannot cause a
    // huge allocation.
    if (count > in.remaining() / 2) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a text of %lu units at offset %I64u, %I64u bytes left",
                    count, static_cast<uint64_t>(in.position()), static_cast<uint64_t>(in.remaining()));
    }
    // The string calls below take an int, and a larger count would turn negative in the cast.
    if (count > static_cast<uint32_t>(INT32_MAX)) {
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"attribute bytes: a text of %lu units", count);
    }
    CKString text;
    // An empty text has used up just its 4 count bytes, so there is nothing to skip.
    if (count == 0) return text;
    const uint8_t* p = in.current();
    char16_t* w = text.GetBufferSetLength(static_cast<int>(count));
    // Each unit is put together from two bytes, low byte first, so neither the alignment of p nor
    // the byte order of the machine matters: AC 20 gives 0x20AC.
    for (uint32_t i = 0; i < count; ++i)
        w[i] = static_cast<char16_t>(p[2 * i] | (static_cast<unsigned>(p[2 * i + 1]) << 8));
    text.ReleaseBuffer(static_cast<int>(count));
    // Reading through p did not move the reader; without this skip the next field would be read
    // from the text itself.
    in.skip(static_cast<size_t>(count) * 2);
    return text;
}

// ---- the base ---------------------------------------------------------------

int AttributeBytesId::Compare(const AttributeBytesId& other) const {
    // Types must be settled before the fields: CompareFields casts `other` to its own class
    // without a check, which holds only when both types are equal. It also keeps feature 9 and
    // value 9 distinct.
    const int t = CompareNumbers<int>(m_eType, other.m_eType);
    if (t != 0) return t;
    return CompareFields(other);
}

bool AttributeBytesId::IsEqual(const AttributeBytesId& other) const { return Compare(other) == 0; }

bool AttributeBytesId::LessThan(const AttributeBytesId& other) const { return Compare(other) < 0; }

void AttributeBytesId::PersistToByteStream(ByteBuffer& out) const {
    AttributeBytesFormat::Writer w(out);
    w.WriteId(*this);
}

std::unique_ptr<AttributeBytesId> AttributeBytesId::CreateFromByteStream(ByteBufferReader& in) {
    // Taken before the type byte is read, so that the error below names the offset of that byte
    // and not the one after it.
    const size_t at = in.position();
    const uint8_t type = in.readByte();
    switch (type) {
        case E_ABID_FEATURE:
            return std::make_unique<AttributeBytesFeatureId>(in.readLong());
        case E_ABID_NEW_FEATURE:
            return std::make_unique<AttributeBytesNewFeatureId>(AttributeBytesFormat::ReadString(in));
        case E_ABID_VALUE:
            return std::make_unique<AttributeBytesValueId>(in.readLong());
        case E_ABID_NEW_VALUE:
            return std::make_unique<AttributeBytesNewValueId>(AttributeBytesFormat::ReadString(in));
        case E_ABID_LIST_OF_VALUES_ITEM:
            return std::make_unique<AttributeBytesListOfValuesItemId>(in.readDword());
        case E_ABID_CAPABILITY: {
            // Read in a statement of its own because C++ does not fix the order in which call
            // arguments are evaluated; two reads in one call could swap the fields.
            const int32_t feature = in.readLong();
            return std::make_unique<AttributeBytesCapabilityId>(feature, in.readWord());
        }
        case E_ABID_NEW_CAPABILITY: {
            CKString name = AttributeBytesFormat::ReadString(in);
            return std::make_unique<AttributeBytesNewCapabilityId>(name, in.readWord());
        }
        case E_ABID_NAME_SPACES:
            return std::make_unique<AttributeBytesNameSpacesId>(in.readLong());
        default:
            // No length precedes the fields of an id, so an unknown kind cannot be stepped over
            // and reading has to stop.
            KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: unknown identifier type %lu at offset %I64u",
                        static_cast<uint32_t>(type), static_cast<uint64_t>(at));
    }
}

// ---- the kinds ----------------------------------------------------------------

#define KOVRA_ABID_CLONE(Class) \
    std::unique_ptr<AttributeBytesId> Class::Clone() const { return std::make_unique<Class>(*this); }

// Each kind copies itself as its own class, so a copy made through a base reference keeps its type
// and fields.
KOVRA_ABID_CLONE(AttributeBytesFeatureId)
KOVRA_ABID_CLONE(AttributeBytesValueId)
KOVRA_ABID_CLONE(AttributeBytesListOfValuesItemId)
KOVRA_ABID_CLONE(AttributeBytesNameSpacesId)
KOVRA_ABID_CLONE(AttributeBytesNewFeatureId)
KOVRA_ABID_CLONE(AttributeBytesNewValueId)
KOVRA_ABID_CLONE(AttributeBytesCapabilityId)
KOVRA_ABID_CLONE(AttributeBytesNewCapabilityId)

#undef KOVRA_ABID_CLONE

int AttributeBytesFeatureId::CompareFields(const AttributeBytesId& o) const {
    return CompareNumbers(m_iFeature, static_cast<const AttributeBytesFeatureId&>(o).m_iFeature);
}
CKString AttributeBytesFeatureId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Feature %ld", m_iFeature);
}

int AttributeBytesValueId::CompareFields(const AttributeBytesId& o) const {
    return CompareNumbers(m_iValue, static_cast<const AttributeBytesValueId&>(o).m_iValue);
}
CKString AttributeBytesValueId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Value %ld", m_iValue);
}

int AttributeBytesListOfValuesItemId::CompareFields(const AttributeBytesId& o) const {
    // Items sort by number, not by their text: item 2 comes before item 10.
    return CompareNumbers(m_uIndex, static_cast<const AttributeBytesListOfValuesItemId&>(o).m_uIndex);
}
CKString AttributeBytesListOfValuesItemId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Item %lu", m_uIndex);
}

int AttributeBytesNameSpacesId::CompareFields(const AttributeBytesId& o) const {
    return CompareNumbers(m_iNameSpace, static_cast<const AttributeBytesNameSpacesId&>(o).m_iNameSpace);
}
CKString AttributeBytesNameSpacesId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"NameSpace %ld", m_iNameSpace);
}

int AttributeBytesNewFeatureId::CompareFields(const AttributeBytesId& o) const {
    return CompareNames(m_sName, static_cast<const AttributeBytesNewFeatureId&>(o).m_sName);
}
CKString AttributeBytesNewFeatureId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"NewFeature '%s'", m_sName);
}

int AttributeBytesNewValueId::CompareFields(const AttributeBytesId& o) const {
    return CompareNames(m_sName, static_cast<const AttributeBytesNewValueId&>(o).m_sName);
}
CKString AttributeBytesNewValueId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"NewValue '%s'", m_sName);
}

int AttributeBytesCapabilityId::CompareFields(const AttributeBytesId& o) const {
    const auto& other = static_cast<const AttributeBytesCapabilityId&>(o);
    const int c = CompareNumbers(m_iFeature, other.m_iFeature);
    // The capability type decides only between equal features: 5/9 sorts before 6/1, and 6/1
    // before 6/2.
    return c != 0 ? c : CompareNumbers(m_wCapabilityType, other.m_wCapabilityType);
}
CKString AttributeBytesCapabilityId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Capability %ld/%lu", m_iFeature, static_cast<uint32_t>(m_wCapabilityType));
}

int AttributeBytesNewCapabilityId::CompareFields(const AttributeBytesId& o) const {
    const auto& other = static_cast<const AttributeBytesNewCapabilityId&>(o);
    const int c = CompareNames(m_sName, other.m_sName);
    // As with numbered capabilities, the name leads, so the capability types of one name stay next
    // to each other in an ordered list.
    return c != 0 ? c : CompareNumbers(m_wCapabilityType, other.m_wCapabilityType);
}
CKString AttributeBytesNewCapabilityId::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"NewCapability '%s'/%lu", m_sName, static_cast<uint32_t>(m_wCapabilityType));
}
