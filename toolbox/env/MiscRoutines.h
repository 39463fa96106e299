#pragma once
// MiscRoutines: small helpers of the environment layer.

#include <cstdint>

#include "toolbox/core/CKString.h"

class MiscRoutines {
public:
    // The shell folder's path (5 the user's documents, 26 application
    // data, 35 common application data, ...); false for a number without
    // a folder.
    static bool GetCSIDLPath(CKString& path, int32_t csidl);
};
