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

// Whether the logged-in user (the calling thread's identity) may print in
// colour through one of the groups listed in the text (names separated by
// ";" or ",", blanks around them ignored).
enum KCA_RESULT : int32_t {
    KCA_NOT_AUTHORIZED = 0,  // a member of none of them (or no group listed)
    KCA_AUTHORIZED = 1,      // a member of one of them
    KCA_CHECK_FAILED = 2,    // a member of none that could be checked, and one could not
};
KCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const CKString& groups);
