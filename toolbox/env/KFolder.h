#pragma once
// KFolder: tests and lists folders (Windows-form paths).
//
// Enumerations list entries in the order the file system gives them (names
// in order); a symbolic link is never listed as a folder (EnumChildFiles
// lists it), so that callers that walk and delete folders never follow one.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

class KFolder {
public:
    KFolder() = default;
    virtual ~KFolder();

    // 1 a folder exists at the path; 0 nothing, a file, or a null or empty
    // path; -1 the attributes can't be read for another reason than "file
    // not found" or "path not found".
    static int32_t DoesFolderExist(const char16_t* path);
    // Empties the list and adds folder + "\" + name of every sub-folder
    // (without "." and ".."); true when the enumeration could start.
    static bool EnumChildFolders(const CKString& folder, std::vector<CKString>& out);
    // The same for every entry that is not a folder.
    static bool EnumChildFiles(const CKString& folder, std::vector<CKString>& out);
    static bool CreateFolderAndItsAncestors(const CKString& path);
    // 1 done, 0 failed, -1 contents removed but the folder itself not.
    static int32_t DeleteFolderAndItsContents(const CKString& path, bool recurse);
};
