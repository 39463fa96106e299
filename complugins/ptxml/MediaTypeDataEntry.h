#pragma once
// MediaTypeDataEntry: how a data-model media type appears in print tickets:
// its option name (a public print-schema keyword where one fits, else the
// value's own name in the private namespace) and the print-schema
// properties the public keywords carry (local names of QName values in
// the public keywords namespace, empty when absent).

#include <cstdint>

#include "toolbox/core/CKString.h"

struct MediaTypeDataEntry {
    CKString displayName;
    int32_t value = 0;
    CKString optionName;
    bool isPublic = false;
    CKString backCoating;
    CKString frontCoating;
    CKString material;
    CKString prePrinted;
    CKString prePunched;
    CKString recycled;

    // The entry of a data-model media-type value; the display name is the
    // value's name until the caller gives a better one.
    static MediaTypeDataEntry GetMediaTypeAndPrintSchemaMappings(int32_t value);
};
