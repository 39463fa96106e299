#include "toolbox/env/KFolder.h"

#include "platform/os/Files.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

bool Enumerate(const CKString& folder, std::vector<CKString>& out, bool folders) {
    out.clear();
    CKString base = folder;
    OperatingSystem::RemoveTrailingBackslashIfPresent(base);
    std::vector<plat::FindData> entries;
    const uint32_t result = plat::FindFiles(KovraUtilities::formatString(u"%s\\*.*", base).View(), entries);
    if (result != plat::ERROR_SUCCESS && result != plat::ERROR_FILE_NOT_FOUND)
        return false;
    for (const plat::FindData& entry : entries) {
        if (entry.name == u"." || entry.name == u"..")
            continue;
        const bool isFolder = (entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) &&
                              !(entry.attributes & plat::FILE_ATTRIBUTE_REPARSE_POINT);
        if (isFolder == folders)
            out.push_back(KovraUtilities::formatString(u"%s\\%s", base, CKString(entry.name)));
    }
    return true;
}

}  // namespace

KFolder::~KFolder() = default;

int32_t KFolder::DoesFolderExist(const char16_t* path) {
    if (!path || !*path)
        return 0;
    uint32_t attributes = 0;
    const uint32_t result = plat::GetFileAttributes(path, attributes);
    if (result == plat::ERROR_FILE_NOT_FOUND || result == plat::ERROR_PATH_NOT_FOUND)
        return 0;
    if (result != plat::ERROR_SUCCESS)
        return -1;
    return (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

bool KFolder::EnumChildFolders(const CKString& folder, std::vector<CKString>& out) { return Enumerate(folder, out, true); }

bool KFolder::EnumChildFiles(const CKString& folder, std::vector<CKString>& out) { return Enumerate(folder, out, false); }

bool KFolder::CreateFolderAndItsAncestors(const CKString& path) { return OperatingSystem::CreateDirectoryW(path); }

int32_t KFolder::DeleteFolderAndItsContents(const CKString& path, bool recurse) {
    return OperatingSystem::DeleteDirectoryRecursively(path, recurse);
}
