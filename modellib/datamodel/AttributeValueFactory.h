#pragma once
// AttributeValueFactory: an empty value of a given kind.

#include <memory>

#include "modellib/datamodel/AttributeValue.h"

class AttributeValueFactory {
public:
    // The default object of the kind (2 to 14): unspecified, except the two
    // list kinds, which are empty and specified. Any other number (1
    // included): ExceptionUnhandledSyntax.
    static std::unique_ptr<AttributeValue> CreateAttributeValue(AttributeValueKinds::AttributeValueEnum kind);
};
