/*
 * Looks up shell folder paths and checks the effective user's token against a list of group names.
 */
#include "toolbox/env/MiscRoutines.h"

#include "platform/paths/Paths.h"
#include "platform/security/Security.h"
#include "platform/win/WinError.h"

bool MiscRoutines::GetCSIDLPath(CKString& path, int32_t csidl) {
    std::u16string folder;
    // path is left unchanged when there is no folder.
    if (plat::GetShellFolderPath(csidl, folder) != plat::ERROR_SUCCESS || folder.empty())
        return false;
    path = CKString(folder);
    return true;
}

KCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const CKString& groups) {
    const plat::Token token = plat::GetEffectiveToken();
    bool failed = false;
    const std::u16string text = groups.ToU16String();
    size_t start = 0;
    // "Staff; ,Design" yields "Staff", a blank piece that is skipped, and "Design". start ends up
    // one past the text, which stops the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u";,", start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string name = text.substr(start, end - start);
        const size_t first = name.find_first_not_of(u" \t");
        const size_t last = name.find_last_not_of(u" \t");
        name = first == std::u16string::npos ? std::u16string() : name.substr(first, last - first + 1);
        start = end + 1;
        if (name.empty()) continue;
        std::u16string sid;
        bool member = false;
        if (plat::LookupAccountName(name, sid) != plat::ERROR_SUCCESS ||
            plat::CheckTokenMembership(token, sid, member) != plat::ERROR_SUCCESS) {
            // A group that can't be checked doesn't end the search, since a later one may still
            // authorize the user; the failure shows only if none does.
            failed = true;
            continue;
        }
        if (member) return KCA_AUTHORIZED;
    }
    return failed ? KCA_CHECK_FAILED : KCA_NOT_AUTHORIZED;
}
