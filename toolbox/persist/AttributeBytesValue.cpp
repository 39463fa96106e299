/*
 * Turns stored attribute values back into objects and gives each kind its comparison, copy and
 * dump text. CreateFromByteStream reads a type byte and a flags byte, then picks the kind by the
 * type and reads its contents; a list hands its records to AttributeBytesFormat::ReadListBody with
 * the depth raised by one. Writing goes the other way through AttributeBytesFormat::Writer.
 * Comparison starts in IsEqual, which settles kind and specified flag before the kind's own
 * IsContentEqual casts its argument.
 */
#include "toolbox/persist/AttributeBytesValue.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"

namespace {

// A Dimension is stored as its number in its own unit (IEEE-754 double,
// little-endian) followed by the unit number (one byte); the writer is
// AttributeBytesFormat::Writer::WriteDimension.
Dimension ReadDimension(ByteBufferReader& in) {
    // Taken before reading, so errors name where the dimension starts; the unit byte lies eight
    // bytes further, so a dimension at 100 has its bad unit reported at 108.
    const size_t at = in.position();
    const double value = std::bit_cast<double>(in.readQword());
    const uint8_t units = in.readByte();
    // NaN and the infinities are refused here, before a Dimension is built from them.
    if (!std::isfinite(value)) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: a dimension that is no finite number at offset %I64u",
                    static_cast<uint64_t>(at));
    }
    // Must come before the cast to UnitsEnum below, which would accept any byte.
    if (!Dimension::IsValidUnits(units)) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: unknown dimension unit %lu at offset %I64u",
                    static_cast<uint32_t>(units), static_cast<uint64_t>(at + 8));
    }
    return Dimension(value, static_cast<Dimension::UnitsEnum>(units));
}

// Compares what would be stored: the same length given in two units is unequal. The numbers are
// compared by their bits, so 0.0 and -0.0 differ although == would call them equal.
bool SameDimension(const Dimension& a, const Dimension& b) {
    if (a.GetUnits() != b.GetUnits()) return false;
    const double x = a.GetValue(a.GetUnits()).GetDoubleValue();
    const double y = b.GetValue(b.GetUnits()).GetDoubleValue();
    return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
}

CKString DimensionText(const Dimension& d) {
    return KovraUtilities::formatString(u"%s", d.GetDumpDisplayString());
}

}  // namespace

// ---- the base ---------------------------------------------------------------

bool AttributeBytesValue::IsEqual(const AttributeBytesValue& other) const {
    // The order matters: && stops at the first difference, so IsContentEqual, which casts without
    // a check, only runs on two values of one kind. An Integer 5 that is specified and one that is
    // not are unequal.
    return GetAttributeBytesValueType() == other.GetAttributeBytesValueType() && m_bSpecified == other.m_bSpecified &&
           IsContentEqual(other);
}

// The counterpart of CreateFromByteStream: a change to the layout of a kind has to be made on both
// sides.
void AttributeBytesValue::PersistToByteStream(ByteBuffer& out, unsigned depth) const {
    AttributeBytesFormat::Writer w(out);
    w.WriteValue(*this, depth);
}

// Reads straight through `in` and leaves it just behind the value. A throw does not move the
// reader back, so its position is then somewhere inside the value.
std::unique_ptr<AttributeBytesValue> AttributeBytesValue::CreateFromByteStream(ByteBufferReader& in, unsigned depth) {
    const size_t at = in.position();
    const uint8_t type = in.readByte();
    const uint8_t flags = in.readByte();
    // An unknown flag bit is an error rather than ignored, because the object keeps only the
    // specified flag and the bit would be lost when the value is written again.
    if ((flags & ~AttributeBytesFormat::kValueFlagSpecified) != 0) {
        KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: reserved value flags 0x%02lX at offset %I64u",
                    static_cast<uint32_t>(flags), static_cast<uint64_t>(at + 1));
    }
    const bool specified = (flags & AttributeBytesFormat::kValueFlagSpecified) != 0;
    switch (type) {
        case E_ABVT_OPTION:
            // The ids of one number are read in place: the value keeps a copy.
            if (in.remaining() != 0) {
                // Only peeks at the id's type byte, which the remaining() test above makes sure
                // exists. The two cases below consume it themselves; any other id leaves it
                // unread, since AttributeBytesId::CreateFromByteStream needs to see it.
                switch (*in.current()) {
                    case E_ABID_VALUE:
                        in.readByte();
                        return std::make_unique<AttributeBytesOptionValue>(AttributeBytesValueId(in.readLong()),
                                                                           specified);
                    case E_ABID_FEATURE:
                        in.readByte();
                        return std::make_unique<AttributeBytesOptionValue>(AttributeBytesFeatureId(in.readLong()),
                                                                           specified);
                    default:
                        // Leaves the inner switch only and goes on to the general id reader below.
                        break;
                }
            }
            return std::make_unique<AttributeBytesOptionValue>(AttributeBytesId::CreateFromByteStream(in), specified);
        case E_ABVT_INTEGER:
            return std::make_unique<AttributeBytesIntegerValue>(in.readLong(), specified);
        case E_ABVT_STRING:
            return std::make_unique<AttributeBytesStringValue>(AttributeBytesFormat::ReadString(in), specified);
        case E_ABVT_BOOLEAN: {
            const uint8_t b = in.readByte();
            // Only 0 and 1 are accepted, so a boolean has one stored form. The byte has already
            // been read, hence position() - 1 in the message.
            if (b > 1) {
                KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: boolean %lu at offset %I64u",
                            static_cast<uint32_t>(b), static_cast<uint64_t>(in.position() - 1));
            }
            return std::make_unique<AttributeBytesBooleanValue>(b == 1, specified);
        }
        case E_ABVT_RANGE: {
            // Read into locals first because C++ does not fix the order in which arguments are
            // evaluated; two readLong() calls inside make_unique could swap the bounds. The
            // dimension range and the resolution below do the same.
            const int32_t lower = in.readLong();
            const int32_t upper = in.readLong();
            return std::make_unique<AttributeBytesRangeValue>(lower, upper, specified);
        }
        case E_ABVT_RANGE_OF_DIMENSION: {
            const Dimension lower = ReadDimension(in);
            const Dimension upper = ReadDimension(in);
            return std::make_unique<AttributeBytesRangeOfDimensionValue>(lower, upper, specified);
        }
        case E_ABVT_DIMENSION:
            return std::make_unique<AttributeBytesDimensionValue>(ReadDimension(in), specified);
        case E_ABVT_RESOLUTION: {
            const int32_t x = in.readLong();
            const int32_t y = in.readLong();
            const uint16_t units = in.readWord();
            return std::make_unique<AttributeBytesResolutionValue>(x, y, units, specified);
        }
        case E_ABVT_DATA_BLOB: {
            const uint32_t length = in.readDword();
            // Checked before the block is read: a stated length of 4000000000 with 12 bytes left
            // ends here, with both numbers in the message. A length of 0 passes and gives an empty
            // blob.
            if (length > in.remaining()) {
                KOVRA_THROW(ExceptionIndexOutOfBounds,
                            u"attribute bytes: a data block of %lu bytes at offset %I64u, %I64u bytes left", length,
                            static_cast<uint64_t>(in.position()), static_cast<uint64_t>(in.remaining()));
            }
            return std::make_unique<AttributeBytesDataBlobValue>(in.readBuffer(length), specified);
        }
        case E_ABVT_LIST: {
            const uint8_t kind = in.readByte();
            // `depth` counts the lists around this one. With a limit of 3, lists at depths 0, 1
            // and 2 would be read and one at depth 3 refused, before any of its records is
            // touched. This keeps the nesting in the bytes from deciding how deep the reading
            // goes.
            if (depth >= AttributeBytesFormat::kMaxListNesting) {
                KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: lists nested deeper than %lu levels at offset %I64u",
                            static_cast<uint32_t>(AttributeBytesFormat::kMaxListNesting), static_cast<uint64_t>(at));
            }
            AttributeBytesRawList records;
            AttributeBytesFormat::ReadListBody(in, records, depth + 1);
            return std::make_unique<AttributeBytesListValue>(kind, std::move(records), specified);
        }
        case E_ABVT_DATE_TIME: {
            // Stored as an unsigned 64-bit pattern and read as signed, so times before the epoch
            // come back negative: all bits set is -1 second.
            const int64_t seconds = static_cast<int64_t>(in.readQword());
            const uint8_t hasOffset = in.readByte();
            const int32_t offset = in.readLong();
            // One stored form per time: without an offset the offset field is 0.
            if (hasOffset > 1 || (hasOffset == 0 && offset != 0)) {
                // The flag byte and the four offset bytes have been read by now, so the flag sits
                // five bytes back: at position 45 it was at 40.
                KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: time-zone flag %lu at offset %I64u",
                            static_cast<uint32_t>(hasOffset), static_cast<uint64_t>(in.position() - 5));
            }
            UtcTime time(seconds);
            // Set only when the flag says so, which keeps a time with a stated offset of 0 apart
            // from one without any offset.
            if (hasOffset) time.SetOriginalTimeZoneOffset(offset);
            return std::make_unique<AttributeBytesDateTimeValue>(time, specified);
        }
        // An unknown kind cannot be skipped: the two header bytes give no length, so the start of
        // whatever follows is unknown.
        default:
            KOVRA_THROW(ExceptionUnhandledSyntax, u"attribute bytes: unknown value type %lu at offset %I64u",
                        static_cast<uint32_t>(type), static_cast<uint64_t>(at));
    }
}

// ---- option -----------------------------------------------------------------

AttributeBytesOptionValue::AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> option, bool specified)
    : AttributeBytesValue(E_ABVT_OPTION, specified), m_pOption(std::move(option)) {
    // Tests the member, not the parameter, which the initializer has already moved from. GetValue
    // and the comparison dereference the id without a check and rely on this.
    if (!m_pOption) KOVRA_THROW(ExceptionInvalidArgumentNullPointer, u"AttributeBytesOptionValue: no option id");
}

AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesId& option, bool specified)
    : AttributeBytesValue(E_ABVT_OPTION, specified), m_pOption(option) {}

AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesOptionValue& other)
    : AttributeBytesValue(other), m_pOption(other.m_pOption) {}

AttributeBytesOptionValue& AttributeBytesOptionValue::operator=(const AttributeBytesOptionValue& other) {
    if (this != &other) {
        // The id is copied before the base part, so if that copy throws, the specified flag still
        // has its old value.
        m_pOption = other.m_pOption;
        AttributeBytesValue::operator=(other);
    }
    return *this;
}

bool AttributeBytesOptionValue::IsContentEqual(const AttributeBytesValue& o) const {
    // Compares the identifiers themselves, not the holders. The unchecked cast relies on IsEqual
    // having compared the kinds, as it does in each IsContentEqual below.
    return m_pOption->IsEqual(*static_cast<const AttributeBytesOptionValue&>(o).m_pOption);
}
CKString AttributeBytesOptionValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Option %s", m_pOption->GetDumpDisplayString());
}

// ---- scalars ----------------------------------------------------------------

#define KOVRA_ABV_CLONE(Class) \
    std::unique_ptr<AttributeBytesValue> Class::Clone() const { return std::make_unique<Class>(*this); }

// Each line defines Clone through the copy constructor of the class, so the specified flag is
// copied along with the contents. A new kind needs its own line here, or its declared Clone stays
// without a definition.
KOVRA_ABV_CLONE(AttributeBytesOptionValue)
KOVRA_ABV_CLONE(AttributeBytesIntegerValue)
KOVRA_ABV_CLONE(AttributeBytesStringValue)
KOVRA_ABV_CLONE(AttributeBytesBooleanValue)
KOVRA_ABV_CLONE(AttributeBytesRangeValue)
KOVRA_ABV_CLONE(AttributeBytesRangeOfDimensionValue)
KOVRA_ABV_CLONE(AttributeBytesDimensionValue)
KOVRA_ABV_CLONE(AttributeBytesResolutionValue)
KOVRA_ABV_CLONE(AttributeBytesDataBlobValue)
KOVRA_ABV_CLONE(AttributeBytesListValue)
KOVRA_ABV_CLONE(AttributeBytesDateTimeValue)

#undef KOVRA_ABV_CLONE

bool AttributeBytesIntegerValue::IsContentEqual(const AttributeBytesValue& o) const {
    return m_iValue == static_cast<const AttributeBytesIntegerValue&>(o).m_iValue;
}
CKString AttributeBytesIntegerValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Integer %ld", m_iValue);
}

bool AttributeBytesStringValue::IsContentEqual(const AttributeBytesValue& o) const {
    return m_sValue == static_cast<const AttributeBytesStringValue&>(o).m_sValue;
}
CKString AttributeBytesStringValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"String '%s'", m_sValue);
}

bool AttributeBytesBooleanValue::IsContentEqual(const AttributeBytesValue& o) const {
    return m_bValue == static_cast<const AttributeBytesBooleanValue&>(o).m_bValue;
}
CKString AttributeBytesBooleanValue::GetDumpDisplayString() const {
    return CKString(m_bValue ? u"Boolean true" : u"Boolean false");
}

bool AttributeBytesRangeValue::IsContentEqual(const AttributeBytesValue& o) const {
    const auto& other = static_cast<const AttributeBytesRangeValue&>(o);
    // Bounds are compared by position, without sorting: 3-5 and 5-3 are different ranges.
    return m_iLower == other.m_iLower && m_iUpper == other.m_iUpper;
}
CKString AttributeBytesRangeValue::GetDumpDisplayString() const {
    // Meant for reading, not for parsing: the bounds -5 and -2 give "Range -5--2".
    return KovraUtilities::formatString(u"Range %ld-%ld", m_iLower, m_iUpper);
}

bool AttributeBytesRangeOfDimensionValue::IsContentEqual(const AttributeBytesValue& o) const {
    const auto& other = static_cast<const AttributeBytesRangeOfDimensionValue&>(o);
    return SameDimension(m_oLower, other.m_oLower) && SameDimension(m_oUpper, other.m_oUpper);
}
CKString AttributeBytesRangeOfDimensionValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"RangeOfDimension %s - %s", DimensionText(m_oLower), DimensionText(m_oUpper));
}

bool AttributeBytesDimensionValue::IsContentEqual(const AttributeBytesValue& o) const {
    return SameDimension(m_oValue, static_cast<const AttributeBytesDimensionValue&>(o).m_oValue);
}
CKString AttributeBytesDimensionValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Dimension %s", DimensionText(m_oValue));
}

bool AttributeBytesResolutionValue::IsContentEqual(const AttributeBytesValue& o) const {
    const auto& other = static_cast<const AttributeBytesResolutionValue&>(o);
    // No conversion between units takes place: equal numbers with different unit numbers are
    // unequal.
    return m_iX == other.m_iX && m_iY == other.m_iY && m_wUnits == other.m_wUnits;
}
CKString AttributeBytesResolutionValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"Resolution %ldx%ld unit %lu", m_iX, m_iY, static_cast<uint32_t>(m_wUnits));
}

bool AttributeBytesDataBlobValue::IsContentEqual(const AttributeBytesValue& o) const {
    return m_oValue == static_cast<const AttributeBytesDataBlobValue&>(o).m_oValue;
}
CKString AttributeBytesDataBlobValue::GetDumpDisplayString() const {
    // At most the first 32 bytes are shown, which keeps dumps of large blobs short. A blob of 40
    // bytes prints its full size, 32 bytes in hex and "..."; one of exactly 32 is printed whole,
    // without dots.
    CKString hex = ByteBuffer::ConvertByteBufferToHexBinaryString(
        m_oValue.size() > 32 ? ByteBuffer(m_oValue.data(), 32) : m_oValue);
    return KovraUtilities::formatString(u"DataBlob %I64u bytes %s%s", static_cast<uint64_t>(m_oValue.size()), hex,
                                        m_oValue.size() > 32 ? u"..." : u"");
}

bool AttributeBytesDateTimeValue::IsContentEqual(const AttributeBytesValue& o) const {
    return m_oValue == static_cast<const AttributeBytesDateTimeValue&>(o).m_oValue;
}
CKString AttributeBytesDateTimeValue::GetDumpDisplayString() const {
    // Prints the seconds only, so two times that differ just in their original time-zone offset
    // look alike in a dump.
    return KovraUtilities::formatString(u"DateTime %I64d", m_oValue.GetSecondsSinceEpoch());
}

// ---- list -------------------------------------------------------------------

AttributeBytesListValue::AttributeBytesListValue(uint8_t kindOfList, const AttributeBytesList& records, bool specified)
    : AttributeBytesValue(E_ABVT_LIST, specified), m_uKindOfList(kindOfList), m_pList(std::make_unique<AttributeBytesRawList>()) {
    // The initializer has already made an empty list to fill. Each constructor sets m_pList, and
    // the other methods dereference it without a check.
    m_pList->ImportFromOtherList(records);
}

AttributeBytesListValue::AttributeBytesListValue(uint8_t kindOfList, AttributeBytesRawList&& records, bool specified)
    : AttributeBytesValue(E_ABVT_LIST, specified),
      m_uKindOfList(kindOfList),
      m_pList(std::make_unique<AttributeBytesRawList>(std::move(records))) {}

// Copies the records into a list of its own, so the two values share nothing. The class declares
// no move operations, so std::move on a list value ends up here as well.
AttributeBytesListValue::AttributeBytesListValue(const AttributeBytesListValue& other)
    : AttributeBytesValue(other),
      m_uKindOfList(other.m_uKindOfList),
      m_pList(std::make_unique<AttributeBytesRawList>(*other.m_pList)) {}

AttributeBytesListValue& AttributeBytesListValue::operator=(const AttributeBytesListValue& other) {
    if (this != &other) {
        // The new list is complete before the old one is released; if copying throws, this value
        // is unchanged.
        m_pList = std::make_unique<AttributeBytesRawList>(*other.m_pList);
        m_uKindOfList = other.m_uKindOfList;
        AttributeBytesValue::operator=(other);
    }
    return *this;
}

// Defined here because the header only forward-declares AttributeBytesRawList, and the unique_ptr
// needs the complete type to delete it.
AttributeBytesListValue::~AttributeBytesListValue() = default;

void AttributeBytesListValue::GetValue(AttributeBytesRawList& out) const { out = *m_pList; }

bool AttributeBytesListValue::IsContentEqual(const AttributeBytesValue& o) const {
    const auto& other = static_cast<const AttributeBytesListValue&>(o);
    // The kind byte counts: the same records as a list of values and as a list of attributes are
    // unequal.
    return m_uKindOfList == other.m_uKindOfList && m_pList->IsEqual(*other.m_pList);
}


// Gives the number of records only; nested records are not printed.
CKString AttributeBytesListValue::GetDumpDisplayString() const {
    return KovraUtilities::formatString(u"List kind %lu, %I64u records", static_cast<uint32_t>(m_uKindOfList),
                                        static_cast<uint64_t>(m_pList->GetNumberOfAttributeBytes()));
}
