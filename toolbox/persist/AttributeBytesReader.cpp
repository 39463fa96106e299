#include "toolbox/persist/AttributeBytesReader.h"

AttributeBytesReader::~AttributeBytesReader() = default;

const AttributeBytesIndexedList& AttributeBytesReader::GetAttributeBytesIndexedListRef() const {
    return const_cast<AttributeBytesReader*>(this)->GetAttributeBytesIndexedListRef();
}

void AttributeBytesReader::Dump() const {}

bool AttributeBytesReader::IsAttributeBytesListEmpty() const { return GetAttributeBytesIndexedListRef().IsEmpty(); }

int32_t AttributeBytesReader::GetOptionValueFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetOptionValue(id, found);
}

CKString AttributeBytesReader::GetNewValueIdFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetOptionNewValueName(id, found);
}

bool AttributeBytesReader::GetBooleanValueFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetBooleanValue(id, found);
}

CKString AttributeBytesReader::GetStringValueFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetStringValue(id, found);
}

int32_t AttributeBytesReader::GetIntegerValueFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetIntegerValue(id, found);
}

ByteBuffer AttributeBytesReader::GetDataBlobValueFromAttributeBytes(const AttributeBytesId& id, bool* found) const {
    return GetAttributeBytesIndexedListRef().GetDataBlobValue(id, found);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(const AttributeBytesId& id,
                                                           AttributeBytesIndexedList& out) const {
    return GetAttributeBytesIndexedListRef().GetCollection(id, out);
}
