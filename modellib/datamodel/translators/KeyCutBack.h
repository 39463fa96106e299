#pragma once
// KeyCutBack: the guard of a walk that pushes a child's entries onto one key
// and takes them off again however the step returns.

#include "modellib/datamodel/IdWithContext.h"

// Cuts a walk's key back to its mark when dropped, if an entry was pushed
// onto it (key set); a key of another kind is left alone (key null).
struct KeyCutBack {
    SettingIdWithContext* key;
    SettingIdWithContext::Mark mark;
    ~KeyCutBack()
    {
        if (key)
            key->CutBackTo(mark);
    }
};
