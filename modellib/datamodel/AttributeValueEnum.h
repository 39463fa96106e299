#pragma once
// The kinds of attribute value (also the value syntax of a feature or a
// capability).
//
// AttributeValue derives from AttributeValueKinds, so the kinds are spelt
// AttributeValue::AttributeValueEnum and AttributeValue::AVTE_OPTION; code
// that must not depend on the value classes (identifiers, dictionaries,
// vocabulary tables) uses AttributeValueKinds directly. This is the one
// definition of these numbers.

#include <cstdint>

class CKString;

struct AttributeValueKinds {
    enum AttributeValueEnum : int32_t {
        AVTE_UNSPECIFIED = 1,
        AVTE_OPTION = 2,
        AVTE_INTEGER = 3,
        AVTE_DIMENSION = 4,
        AVTE_STRING = 5,
        AVTE_BOOLEAN = 6,
        AVTE_RANGEOFINTEGER = 7,
        AVTE_RANGEOFDIMENSION = 8,
        AVTE_PAGESIZE = 9,
        AVTE_RESOLUTION = 10,
        AVTE_LISTOFVALUES = 11,
        AVTE_LISTOFATTRIBUTES = 12,
        AVTE_BYTES = 13,
        AVTE_DATETIME = 14,
    };

    // "AVTE_OPTION" and so on; "UNKNOWN!" for any other number.
    static CKString GetDebugDisplayString(AttributeValueEnum kind);
    // The same text without building a string.
    static const char* GetDebugDisplayName(AttributeValueEnum kind) noexcept;
};
