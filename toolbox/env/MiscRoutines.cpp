#include "toolbox/env/MiscRoutines.h"

#include "platform/paths/Paths.h"
#include "platform/win/WinError.h"

bool MiscRoutines::GetCSIDLPath(CKString& path, int32_t csidl) {
    std::u16string folder;
    if (plat::GetShellFolderPath(csidl, folder) != plat::ERROR_SUCCESS || folder.empty())
        return false;
    path = CKString(folder);
    return true;
}
