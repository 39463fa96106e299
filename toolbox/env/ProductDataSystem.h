#pragma once
// The services of the print system and the file system that the product
// data operations need, in one place: driver records and files, the process
// role, the spooler's own identity, known folders, and file-tree operations
// that never follow a symbolic link and stay below the folder they are
// given.
//
// Paths are Windows-form (mapped below the Kovra root) or Linux paths, as
// SimpleFile takes them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"

namespace ProductDataSystem {

// ---- driver ---------------------------------------------------------------

// The queue's level-3 driver record; false when it can't be read.
bool GetDriverRecord(void* printerHandle, plat::DriverInfo& out);
// The folder of the driver's main module (driver path up to its last '\').
CKString GetDriverFolder(void* printerHandle);
// From the data file's name: the characters from the second one up to the
// fourth before the first '.' ("kdm01uvl.gpd" gives "dm01", the id that the
// product data folders of installed drivers are named by).
CKString GetProductUniqueIdUsedInTheDriverFilenames(void* printerHandle);
// Driver files by type: 27 the product data cabinet, 29 the DTD cabinet, 30
// the Java archive cabinet ("<folder>\q5<id>VL.cab", "q5DTDVL.cab",
// "q5JARVL.cab"). Empty when the driver can't be read.
CKString GetDriverFile(void* printerHandle, int type);
// The spooler's driver directory + "\3" and + "\3\Kovra" (local machine).
CKString GetPrinterDriverDirectoryRoot();
CKString GetKovraDriverDataFilePath();
// The PDL bits (0x7C0) of the queue's driver (PrintDriver's capability
// word); 0 for a handle that doesn't answer.
uint64_t GetDriverPdlCapability(void* printerHandle);
// The installed drivers of the current environment (level 3).
bool EnumeratePrinterDrivers(std::vector<plat::DriverInfo>& out);

// ---- process role and identity ----------------------------------------------

// The process runs as the spooler (service or isolation host).
bool IsSpoolerContext();

// Inside the spooler (or always, when asked), the thread acts as the process
// itself, not as the client it impersonates, for the scope
// (RevertToPrinterSelfWrapper).
class ScopedSpoolerSelf {
public:
    explicit ScopedSpoolerSelf(bool always = false);
    ~ScopedSpoolerSelf();
    ScopedSpoolerSelf(const ScopedSpoolerSelf&) = delete;
    ScopedSpoolerSelf& operator=(const ScopedSpoolerSelf&) = delete;

private:
    RevertToPrinterSelfWrapper m_wrapper;
};

bool IsThreadRunningAsAdmin();

// ---- folders ------------------------------------------------------------------

CKString GetColorDirectoryPath();          // the system colour-profile folder
CKString GetUserApplicationDirectory();    // the user's application-data folder
CKString GetCommonAppDataFolder();         // the all-users application-data folder
// HKLM "Software\Kovra\PrinterDriver\V5.0\Low" and the matching folder
// (with its trailing backslash).
CKString GetBaseLowIntegrityRegKeyName();
CKString GetBaseLowIntegrityFolderPath();
// "Software\Kovra\PrinterDriver\" plus "V5.0\" when versioned.
CKString GetUserBasePathFromRegistry(bool versioned);

// ---- file system ----------------------------------------------------------------

// The Linux path of a path of either form; false when it can't be mapped.
bool ToLinuxPath(const CKString& path, std::string& linuxPath);
bool DirectoryExists(const CKString& path);
bool FileExists(const CKString& path);
// Creates the folder and its missing parents.
bool CreateDirectory(const CKString& path);

struct FolderEntry {
    CKString name;
    bool isDirectory = false;  // a real folder (a link to one is not)
    bool isFile = false;       // a regular file (a link to one is not)
    bool isLink = false;
};
// The entries of a folder ("." and ".." are never listed); false when the
// folder can't be read.
bool ListFolder(const CKString& folder, std::vector<FolderEntry>& out);

// Deletes a folder with its contents without following any symbolic link
// in it (a link is removed itself, never what it points to), and only when
// the folder lies below root (both Windows or Linux form). 1 done, 0 failed,
// -1 contents removed but not the folder itself.
int DeleteTreeBelow(const CKString& folder, const CKString& root);
// Removes an empty folder; false when it isn't empty or can't be removed.
bool RemoveEmptyFolder(const CKString& folder);
// Copies a folder's contents into destination (created when missing):
// regular files and folders only (links are skipped), at most maxFiles
// files, maxBytes bytes in all and kMaxFolderDepth levels; an existing file
// is replaced. False when anything could not be copied or a limit was met.
bool CopyTreeBounded(const CKString& source, const CKString& destination, uint32_t maxFiles = 20000,
                     uint64_t maxBytes = 2ull << 30);
// Moves a regular file (not a link) to a new path, replacing a regular file
// there; rename first, copy and delete across file systems.
bool MoveRegularFile(const CKString& from, const CKString& to);
bool DeleteRegularFile(const CKString& path);
// Reads a whole regular file of at most maxBytes; false when missing, too
// large or unreadable.
bool ReadBoundedFile(const CKString& path, uint32_t maxBytes, ByteBuffer& out);

// folder and name joined with one separator: a backslash, or '/' for a
// Linux path.
char16_t SeparatorOf(const CKString& folder);
CKString JoinPath(const CKString& folder, const CKString& name);

}  // namespace ProductDataSystem
