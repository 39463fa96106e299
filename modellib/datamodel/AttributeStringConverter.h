#pragma once
// AttributeStringConverter: the text form of a feature key, the names of the
// job-ticket attributes joined by "/" with list-item indexes as decimal
// numbers ("finishings-col/2/finishing-template").

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"

class AttributeStringConverter {
public:
    // out is cleared, then receives the segments of text split at "/", left to
    // right: a feature name of this thread's dictionary as that feature, a
    // segment of decimal digits as the item id of that index. Any other segment
    // (an empty one included) clears out and answers false.
    static bool CreateFeatureIdWithContextFromAttributeString(const CKString& text, FeatureIdWithContext& out);
    // The name has a "." after its first character and the text after its
    // last "." is "helper" or "alias".
    static bool IsHelperAttribute(const CKString& name);
    // The text "sides", whatever the argument.
    static CKString ExpandAliases(const CKString& name);
};
