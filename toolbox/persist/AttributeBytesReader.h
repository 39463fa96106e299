#pragma once
// AttributeBytesReader: the base of every object that serves an attribute
// list (a devmode's private attributes, a queue's device settings) and the
// typed readers over that list.
//
// Virtual operations in slot order: the destructor, the const and the
// non-const GetAttributeBytesIndexedListRef, Dump. The const form forwards
// to the non-const one, which a derived class implements (typically creating
// and caching its list on first request).

#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/persist/AttributeBytes.h"

class AttributeBytesReader {
public:
    virtual ~AttributeBytesReader();
    virtual const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const;
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() = 0;
    // Does nothing here.
    virtual void Dump() const;

    bool IsAttributeBytesListEmpty() const;

    // The option's value number; 5001 (unspecified) when absent.
    int32_t GetOptionValueFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    // The name of an option chosen by a new-value name; "" when there is none.
    CKString GetNewValueIdFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    bool GetBooleanValueFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    CKString GetStringValueFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    int32_t GetIntegerValueFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    ByteBuffer GetDataBlobValueFromAttributeBytes(const AttributeBytesId& id, bool* found = nullptr) const;
    // Copies the collection (list value) of the id into `out`; false, and
    // `out` emptied, when the id holds no list.
    bool GetCollectionFromAttributeBytes(const AttributeBytesId& id, AttributeBytesIndexedList& out) const;

protected:
    AttributeBytesReader() = default;
    AttributeBytesReader(const AttributeBytesReader&) = default;
    AttributeBytesReader& operator=(const AttributeBytesReader&) = default;
};
