#pragma once
// The text of a list of identifiers: the text of each, in order, separated
// by ", " (an empty list gives an empty text).

#include <vector>

#include "toolbox/core/CKString.h"

template <class Id, class Text>
CKString JoinIdTexts(const std::vector<Id>& ids, Text text)
{
    CKString joined;
    for (const Id& id : ids) {
        const CKString idText = text(id);
        if (!joined.IsEmpty())
            joined += u", ";
        joined += idText;
    }
    return joined;
}
