// Product data: unpacking the product's cabinets, DCP content of print
// servers, and the clean-up of what deleted printers and drivers leave.
//
// Safety rules of this unit:
// - Cabinets are unpacked with CCabFileMpt, which keeps every member inside
//   its destination (no absolute names, no "..", nothing through a link);
//   nested cabinets are unpacked the same way into their own folder, with a
//   limit on depth and on the number of nested cabinets in one run.
// - Nothing from a cabinet replaces a file in the driver folder: the Java
//   archive cabinet is unpacked into a staging folder and only new ".jar"
//   files move on.
// - Only our own colour profiles (IsOurColorProfileName) move to the colour
//   folder; any other profile stays where the cabinet put it.
// - Content copied from a server is copied without links and within limits;
//   its mapping and command files are parsed with bounded sizes and counts.
// - Deleting folders never follows a link and stays below the folder the
//   clean-up walks.
#include <atomic>
#include <new>

#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/persist/CabFileMpt.h"
#include "toolbox/persist/RegistryKey.h"

namespace sys = ProductDataSystem;

// Declares a local object, so it stands until the enclosing block ends; the fixed variable name
// allows one use per block. It has to be a macro for __FILE__ and __LINE__ to name the place that
// takes the lock.
#define PRODUCTDATA_LOCK() OwnedCriticalResource productDataLock_(m_CriticalStaticResource, __FILE__, __LINE__)

namespace {

bool EndsWithNoCase(const CKString& text, const char16_t* suffix) {
    const CKString s(suffix);
    return text.GetLength() >= s.GetLength() && text.Right(s.GetLength()).CompareNoCase(s) == 0;
}

bool StartsWithNoCase(const CKString& text, const char16_t* prefix) {
    const CKString p(prefix);
    return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// For names that must stay a single path component. On Windows a slash or backslash would open
// another folder level and a colon would name a drive or a stream, so "..\a" and "C:a" fail while
// "Kovra (1).icc" passes.
bool IsPlainName(const CKString& name) {
    if (name.IsEmpty() || name == u"." || name == u"..") return false;
    return name.FindOneOf(u"\\/:*?\"<>|") < 0;
}

// An empty list matches nothing, so a clean-up handed an empty live list keeps no printer on its
// account. Callers therefore pass a list only after the listing behind it succeeded.
bool Contains(const std::vector<CKString>& list, const CKString& name) {
    for (const CKString& n : list)
        if (n == name) return true;
    return false;
}

// Shows an exception caught by a clean-up operation.
void ShowCleanupException(const std::exception* e, const char* function) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(__FILE__), __LINE__, CKString(function),
                                            nullptr, nullptr, CKString(), CKString());
}

// Runs a clean-up step: false (and the exception shown) when anything escapes.
template <class F>
bool GuardCleanup(const char* function, F&& step) {
    // The step's own result passes through unchanged; an escaping exception becomes false.
    // std::bad_alloc derives from std::exception, so its handler has to stand first to be reached.
    try {
        return step();
    } catch (const std::bad_alloc& e) {
        ShowCleanupException(&e, function);
    } catch (const std::exception& e) {
        ShowCleanupException(&e, function);
    } catch (...) {
        // What lands here does not derive from std::exception, so there is no object to pass on
        // and the display gets null.
        ShowCleanupException(nullptr, function);
    }
    return false;
}

// One flag for each phase of GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles, shared by the
// threads of the process. They are atomic because testing and setting must be one step.
std::atomic<bool> g_firstPhaseBusy{false};
std::atomic<bool> g_secondPhaseBusy{false};

// Clears a busy flag when its phase ends, however it ends.
struct BusyFlag {
    std::atomic<bool>& flag;
    bool taken;
    // exchange sets the flag and returns its former value. The first caller reads false and gets
    // taken = true; a second one meanwhile reads true, gets taken = false and must not run the
    // phase.
    explicit BusyFlag(std::atomic<bool>& f) : flag(f), taken(!f.exchange(true)) {}
    ~BusyFlag() {
        // Without this test a caller that was turned away would clear the flag of the one still
        // working.
        if (taken) flag.store(false);
    }
};

}  // namespace

// ====================================================================== unpacking

bool ProductData::IsOurColorProfileName(const CKString& name) {
    // The lower bound equals the shortest full name with the long prefix: "Kovra.icc" has 9
    // characters and passes. "Kvr.icc" has 7 and fails, while "KvrA1.icc" passes.
    if (name.GetLength() < 9 || name.GetLength() > 128 || !IsPlainName(name)) return false;
    if (!EndsWithNoCase(name, u".icc") && !EndsWithNoCase(name, u".icm")) return false;
    if (!StartsWithNoCase(name, u"Kovra") && !StartsWithNoCase(name, u"Kvr")) return false;
    // Beyond the characters IsPlainName refuses, only ASCII letters, digits and a few marks are
    // let through, so control characters and look-alike letters of other scripts fail.
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name.GetAt(i);
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                        c == u' ' || c == u'_' || c == u'-' || c == u'.' || c == u'(' || c == u')';
        if (!ok) return false;
    }
    return true;
}

namespace {

// Walks folder depth first and unpacks each ".CAB" file into the folder that holds it. budget is
// passed by reference, so the whole walk draws on one count of cabinets, while depth grows by one
// per folder level. A failure makes the result false but does not stop the walk.
bool UnpackNested(const CKString& folder, bool deleteCabinets, int depth, int& budget) {
    // The listing is taken before anything is unpacked, so the loop goes over a fixed set of
    // entries although extraction adds files to the same folder.
    std::vector<sys::FolderEntry> entries;
    if (!sys::ListFolder(folder, entries)) return false;
    bool ok = true;
    for (const sys::FolderEntry& entry : entries) {
        const CKString path = sys::JoinPath(folder, entry.name);
        if (entry.isDirectory) {
            // The starting folder has depth 0. A folder met at the limit is left unvisited and
            // reported as a failure, but its siblings are still handled.
            if (depth >= ProductData::kMaxFolderDepth) {
                ok = false;
                continue;
            }
            // The call stands before "&& ok" so that an earlier failure does not short-circuit it
            // away. Subfolders pass true: their cabinets are deleted whatever the caller chose for
            // the top folder.
            ok = UnpackNested(path, true, depth + 1, budget) && ok;
        } else if (entry.isFile && EndsWithNoCase(entry.name, u".CAB")) {
            if (budget <= 0) {
                ok = false;
                continue;
            }
            // Charged before the extraction, so a cabinet that fails to unpack uses up the budget
            // too.
            --budget;
            int count = 0;
            ok = CCabFileMpt::ExtractCabFile(path, folder, count, 1) && ok;
            // Runs whether or not the extraction succeeded; the failure is remembered in ok only.
            if (deleteCabinets) sys::DeleteRegularFile(path);
        }
    }
    return ok;
}

}  // namespace

// deleteCabinets governs the cabinets lying directly in folder. The budget starts afresh with each
// call of this method.
bool ProductData::UnpackCabFilesInAllDirectoriesRecursively(const CKString& folder, bool deleteCabinets) {
    int budget = kMaxNestedCabinets;
    return UnpackNested(folder, deleteCabinets, 0, budget);
}

// Recurses through the tree and goes on after a failure, which only turns the result false. The
// folder is listed in full before any profile is moved out of it.
bool ProductData::MoveIccAndIcmProfilesToColorFolderRecursively(const CKString& folder) {
    std::vector<sys::FolderEntry> entries;
    if (!sys::ListFolder(folder, entries)) return false;
    const CKString colorFolder = sys::GetColorDirectoryPath();
    bool ok = true;
    for (const sys::FolderEntry& entry : entries) {
        const CKString path = sys::JoinPath(folder, entry.name);
        if (entry.isDirectory) {
            ok = MoveIccAndIcmProfilesToColorFolderRecursively(path) && ok;
        } else if (entry.isFile && (EndsWithNoCase(entry.name, u".ICC") || EndsWithNoCase(entry.name, u".ICM"))) {
            // A foreign profile is no failure: it is passed over and ok keeps its value.
            if (!IsOurColorProfileName(entry.name)) continue;  // not ours: stays where it is
            sys::ScopedSpoolerSelf self;
            const CKString target = sys::JoinPath(colorFolder, entry.name);
            // The order matters: the colour folder must exist and an older profile of the same
            // name must be gone before the move. "&& ok" comes last so that this profile is still
            // tried when an earlier one failed.
            ok = sys::CreateDirectory(colorFolder) && sys::DeleteRegularFile(target) &&
                 sys::MoveRegularFile(path, target) && ok;
        }
    }
    return ok;
}

// Without arguments it takes the cabinet from the driver's files and unpacks into the public DCP
// folder; a given cabinet or destination replaces that default. After extraction come nested
// cabinets, colour profiles, the mappings and, when allowed, storing them for the queue.
// Extraction failures do not stop the later steps but make the result false.
bool ProductData::UnpackProductCabFile(int32_t reason, const CKString& cabinet, const CKString& destination) {
    PRODUCTDATA_LOCK();
    try {
        const PrinterHandle handle = m_oPrinter.GetPrinterHandle();
        // A printer handle is needed here only to look up the driver's cabinet, so an explicit
        // cabinet gets past this point without one.
        if (!Printer::TestPrinterHandle(handle) && cabinet.IsEmpty()) return false;
        const CKString cab = cabinet.IsEmpty() ? sys::GetDriverFile(handle, 27) : cabinet;
        const CKString dest = destination.IsEmpty() ? GetPublicDCPFolderPath(false) : destination;
        if (cab.IsEmpty() || dest.IsEmpty()) return false;

        int count = 0;
        bool ok = CCabFileMpt::ExtractCabFile(cab, dest, count, 1);
        {
            sys::ScopedSpoolerSelf self;
            // Has to come before the profile move and the mapping update, since both work on what
            // the nested cabinets bring out. Passing true removes each nested cabinet once it has
            // been handled.
            ok = UnpackCabFilesInAllDirectoriesRecursively(dest, true) && ok;
        }
        // From here on the queue itself is consulted. With an explicit cabinet and no valid handle
        // the files are already unpacked when this returns false.
        if (!Printer::TestPrinterHandle(handle)) return false;
        // Profiles move only for drivers with the PostScript bit set. The result is not taken into
        // ok, so a profile that cannot be moved does not fail the unpacking.
        if (sys::GetDriverPdlCapability(handle) & kPdlPostScript) MoveIccAndIcmProfilesToColorFolderRecursively(dest);
        ok = UpdateRegistryMappings(GetPublicDCPFolderPath(true), false) && ok;

        // An explicit cabinet or one of these three reasons stores the mappings in any process.
        // Otherwise storing is limited to the spooler and to queues that are not remote
        // connections; elsewhere the method ends with the files unpacked and the mappings read.
        const bool forced = !cabinet.IsEmpty() || reason == 3 || reason == 10500 || reason == 10504;
        if (!forced && (Printer::IsRemotePrinterConnection(handle) || !sys::IsSpoolerContext())) return ok;

        if (!m_productMappings.empty()) {
            const bool stored = StoreProductMappings(true);
            ok = stored && ok;
            // Narrower than forced: with reason 3 and no explicit cabinet the mappings are stored
            // but the "PDMap-" values stay, while reason 10500 also removes them. Testing stored
            // first keeps the old values when the new data could not be written.
            if (stored && (!cabinet.IsEmpty() || reason == 10500)) {
                sys::ScopedSpoolerSelf self;
                Printer writer;
                std::vector<CKString> names;
                if (writer.CreateGreatestAccessHandleAllowed(GetPrinterName()) &&
                    writer.EnumPrinterDataEx(writer.GetPrinterHandle(), CKString(plat::kPrinterDriverDataKey),
                                             names)) {
                    // The names were collected beforehand, so deleting values does not disturb the
                    // enumeration. "PDMap-" has six characters, hence Left(6).
                    for (const CKString& name : names)
                        if (name.Left(6) == u"PDMap-") writer.DeletePrinterData(name);
                }
            }
        }
        return ok;
    } catch (const KovraException&) {
        return false;
    }
}

// Works from the given paths alone, without asking the printer for anything. The object is marked
// transient and remembers destination before the mappings are updated; both settings stay even
// when an empty argument ends the call with false.
bool ProductData::UnpackProductCabFile(const CKString& cabinet, const CKString& destination) {
    m_bTransient = true;
    {
        PRODUCTDATA_LOCK();
        m_sTransientPath = destination;
    }
    if (cabinet.IsEmpty() || destination.IsEmpty()) return false;
    int count = 0;
    bool ok = CCabFileMpt::ExtractCabFile(cabinet, destination, count, 1);
    ok = UpdateRegistryMappings(GetPublicDCPFolderPath(true), false) && ok;
    return ok;
}

// A driver without this cabinet is normal and counts as success; false means that an extraction
// was tried and failed.
bool ProductData::UnpackDtdCabFile(int32_t /*reason*/) {
    PRODUCTDATA_LOCK();
    const CKString cab = sys::GetDriverFile(m_oPrinter.GetPrinterHandle(), 29);
    if (cab.IsEmpty() || !sys::FileExists(cab)) return true;  // nothing to unpack
    int count = 0;
    return CCabFileMpt::ExtractCabFile(cab, sys::GetKovraDriverDataFilePath() + u"\\DTDs", count, 1);
}

// Unpacks into a staging folder under the data folder, then moves the archives one by one, so a
// cabinet member never lands directly in the driver folder.
bool ProductData::UnpackJarCabFile(int32_t /*reason*/) {
    PRODUCTDATA_LOCK();
    const PrinterHandle handle = m_oPrinter.GetPrinterHandle();
    const CKString cab = sys::GetDriverFile(handle, 30);
    if (cab.IsEmpty() || !sys::FileExists(cab)) return true;
    const CKString driverFolder = sys::GetDriverFolder(handle);
    const CKString dataFolder = sys::GetKovraDriverDataFilePath();
    if (driverFolder.IsEmpty() || dataFolder.IsEmpty()) return false;
    const CKString staging = dataFolder + u"\\JarStaging";
    // Leftovers of an interrupted run would otherwise be listed below and moved along with the new
    // archives.
    sys::DeleteTreeBelow(staging, dataFolder);
    int count = 0;
    bool ok = CCabFileMpt::ExtractCabFile(cab, staging, count, 1);
    std::vector<sys::FolderEntry> entries;
    if (sys::ListFolder(staging, entries)) {
        for (const sys::FolderEntry& entry : entries) {
            const CKString target = sys::JoinPath(driverFolder, entry.name);
            // Only new Java archives reach the driver folder; nothing there is replaced.
            if (!entry.isFile || !EndsWithNoCase(entry.name, u".jar") || !IsPlainName(entry.name)) {
                // An unexpected member, such as a subfolder or a ".dll", makes the result false,
                // but the remaining archives are still moved.
                ok = false;
                continue;
            }
            // An archive that is already there wins and is not an error, so a second run with the
            // same cabinet can still return true.
            if (sys::FileExists(target) || sys::DirectoryExists(target)) continue;
            ok = sys::MoveRegularFile(sys::JoinPath(staging, entry.name), target) && ok;
        }
    }
    sys::DeleteTreeBelow(staging, dataFolder);
    return ok;
}

// Looks only at whether the folder exists, not at what it holds.
bool ProductData::HasProductCabBeenExtracted() { return sys::DirectoryExists(GetPublicDCPFolderPath(true)); }

// ====================================================================== DCP content of print servers

namespace {

// The first existing path among path and its processor-folder swaps; the
// path itself when it names no processor folder; empty when none exists.
CKString WithProcessorFallbacks(const CKString& path) {
    static const char16_t* const kFolders[] = {u"W32X86", u"x64", u"IA64"};
    // Row f lists the indexes to try in place of kFolders[f]. For x64 (row 1) that is {0, 2}:
    // W32X86 first, then IA64.
    static const int kOrder[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    if (sys::DirectoryExists(path)) return path;
    const std::vector<CKString> parts = path.Tokenize(u'\\');
    // The first component that equals a processor folder, in any case, decides. For a path through
    // x64 the same path is tried through W32X86, then IA64; if neither exists the result is empty,
    // and later components are not considered.
    for (size_t i = 0; i < parts.size(); ++i) {
        for (int f = 0; f < 3; ++f) {
            if (parts[i].CompareNoCase(kFolders[f]) != 0) continue;
            for (int alt : kOrder[f]) {
                CKString candidate;
                for (size_t j = 0; j < parts.size(); ++j) {
                    if (j) candidate += u"\\";
                    candidate += j == i ? CKString(kFolders[alt]) : parts[j];
                }
                if (sys::DirectoryExists(candidate)) return candidate;
            }
            return CKString();
        }
    }
    // Reached only for a path that does not exist and names no processor folder, so callers must
    // still test the result for existence.
    return path;
}

}  // namespace

// Maps the local public folder to the server's print$ share, which stands for the drivers folder.
// server is used as it is and must bring its leading backslashes. Empty when the local path has no
// "drivers" part or no processor variant exists.
CKString ProductData::GetDCPServerRootPath(const CKString& server) {
    const CKString pub = GetPublicDCPFolderPath(true);
    // The search runs on an upper-case copy, but the tail is cut from pub so that its spelling is
    // kept.
    CKString upper = pub;
    upper.MakeUpper();
    const int at = upper.Find(u"DRIVERS");
    if (at < 0) return CKString();
    // 7 is the length of "DRIVERS", so the tail keeps its backslash: in "C:\X\drivers\x64\3\Kovra"
    // the word starts at 5, and Mid(12) gives "\x64\3\Kovra".
    const CKString root = server + u"\\print$" + pub.Mid(at + 7);
    return WithProcessorFallbacks(root);
}

bool ProductData::CopyDCPContentFromPrintServer(const CKString& server) {
    try {
        const CKString pub = GetPublicDCPFolderPath(true);
        CKString upper = pub;
        upper.MakeUpper();
        const int at = upper.Find(u"DRIVERS");
        // m_sProductId becomes a folder name in both the source and the destination path, so it
        // must be a single plain component.
        if (at < 0 || m_sProductId.IsEmpty() || !IsPlainName(m_sProductId)) return false;
        // The processor swap affects the source only. Content found under another processor's
        // folder on the server still goes to this machine's own public folder.
        const CKString source = WithProcessorFallbacks(server + u"\\print$" + pub.Mid(at + 7) + u"\\" + m_sProductId);
        if (source.IsEmpty() || !sys::DirectoryExists(source)) return false;
        const CKString destination = pub + u"\\" + m_sProductId;
        if (!sys::DirectoryExists(destination) && !sys::CreateDirectory(destination)) return false;
        return sys::CopyTreeBounded(source, destination);
    } catch (...) {
        return false;
    }
}

// Both paths are taken as given, without a processor swap. Exceptions are not caught here, unlike
// in CopyDCPContentFromPrintServer.
bool ProductData::CopyDCPContentFromServerPath(const CKString& source, const CKString& destination) {
    if (source.IsEmpty() || destination.IsEmpty()) return false;
    if (!sys::DirectoryExists(destination) && !sys::CreateDirectory(destination)) return false;
    return sys::CopyTreeBounded(source, destination);
}

// Copies one folder of the public DCP folder to each processor folder the server has. It returns
// false when the server offers none of them.
bool ProductData::PushDCPContentToPrintServer(const CKString& server, const CKString& folderName) {
    bool result = false;
    try {
        if (!IsPlainName(folderName)) return false;
        const CKString pub = GetPublicDCPFolderPath(true);
        CKString upper = pub;
        upper.MakeUpper();
        const int at = upper.Find(u"DRIVERS\\");
        if (at < 0) return false;
        // 8 is the length of "DRIVERS\", so the processor name leads the tail and the next step
        // can cut it off. Each destination then puts its own processor name in front.
        CKString tail = pub.Mid(at + 8);  // "x64\3\Kovra\..."
        const int slash = tail.Find(u'\\');
        tail = slash < 0 ? CKString() : tail.Mid(slash);  // "\3\Kovra\..."
        std::vector<CKString> destinations;
        for (const char16_t* processor : {u"w32x86", u"x64", u"ia64"}) {
            // Only processor folders that already exist on the share are served; none is created
            // here.
            const CKString share = server + u"\\print$\\" + processor;
            if (sys::DirectoryExists(share)) destinations.push_back(share + tail + u"\\" + folderName);
        }
        const CKString source = pub + u"\\" + folderName;
        result = !destinations.empty();
        for (const CKString& destination : destinations) {
            sys::CreateDirectory(destination);
            // The copy stands before "&& result", so the remaining processors are still served
            // after one has failed.
            result = sys::CopyTreeBounded(source, destination) && result;
        }
    } catch (...) {
    }
    return result;
}

CKString ProductData::GetDCPContentVersion(const CKString& folderName) {
    return GetDCPContentVersionFromPath(GetPublicDCPFolderPath(true) + u"\\" + folderName);
}

// Empty when the file cannot be read within the size limit. The bytes are taken as 8-bit text of
// the given length, needing no terminating zero, and nothing is trimmed here.
CKString ProductData::GetDCPContentVersionFromPath(const CKString& path) {
    ByteBuffer bytes;
    if (!sys::ReadBoundedFile(path + u"\\DCPVersion.txt", kMaxVersionFileBytes, bytes)) return CKString();
    return CKString(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// ====================================================================== clean-up

bool ProductData::EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CKString>& folders) {
    // Derives, from the data file names of installed drivers, the folder names that
    // DeleteOrphanedProductDataFolders must keep. On failure the list is empty too, so a caller
    // has to check the result before treating folders as unused.
    folders.clear();
    std::vector<plat::DriverInfo> drivers;
    if (!sys::EnumeratePrinterDrivers(drivers)) return false;
    // The first six characters give "modell"; a driver counts as ours when one of its dependent
    // files contains that text.
    const CKString marker = CKString(u"modellib.dll").Left(6);
    for (const plat::DriverInfo& driver : drivers) {
        bool ours = false;
        for (const std::u16string& file : driver.dependentFiles)
            ours = ours || CKString(std::u16string_view(file)).Find(marker) >= 0;
        if (!ours) continue;
        CKString name = KovraUtilities::getFileNameFromFullPath(CKString(std::u16string_view(driver.dataFile)));
        name.MakeLower();
        // The length test keeps the count in Mid(1, length - 8) at one or more. A driver skipped
        // here adds no name and so protects no folder.
        if (name.IsEmpty() || name.GetAt(0) != u'k' || name.GetLength() < 9) continue;
        const int dot = name.Find(u'.');
        if (dot <= 5) continue;
        // For "kmodel_en.dat" the length is 13 and the dot is at 9: Mid(1, 5) gives "model",
        // Mid(7, 2) gives "en", and the folder is "q5modelen".
        folders.push_back(CKString(u"q5") + name.Mid(1, name.GetLength() - 8) + name.Mid(dot - 2, 2));
    }
    return true;
}

bool ProductData::DeleteOrphanedProductDataFolders() {
    return GuardCleanup(__func__, [] {
        std::vector<CKString> used;
        // A failed listing must stop the clean-up, because an empty list would make each "q5"
        // folder look orphaned.
        if (!EnumerateProductDataFoldersUsedByInstalledDrivers(used)) return false;
        const CKString dataFolder = sys::GetKovraDriverDataFilePath() + u"\\Product Data";
        std::vector<sys::FolderEntry> entries;
        if (!sys::ListFolder(dataFolder, entries)) return false;
        for (const sys::FolderEntry& entry : entries) {
            // Other entries of the folder are left alone. The same holds for an orphaned "q5"
            // entry that is neither a folder nor a link.
            if (entry.name.Left(2) != u"q5") continue;
            bool live = false;
            for (const CKString& u : used) live = live || entry.name.CompareNoCase(u) == 0;
            if (live) continue;
            const CKString path = sys::JoinPath(dataFolder, entry.name);
            if (entry.isDirectory)
                sys::DeleteTreeBelow(path, dataFolder);
            else if (entry.isLink)
                sys::DeleteRegularFile(path);
        }
        sys::RemoveEmptyFolder(dataFolder);
        return true;
    });
}

// A connection contributes two keys, one from its printer name and one from server and share, so
// data kept under either form counts as live.
bool ProductData::EnumeratePerPrinterRegKeysForInstalledPrinters(std::vector<CKString>& keys) {
    keys.clear();
    std::vector<plat::PrinterInfo> printers;
    uint32_t count = 0;
    if (!Printer::EnumeratePrinters(plat::PRINTER_ENUM_LOCAL, 4, printers, count)) return false;
    for (const plat::PrinterInfo& p : printers)
        keys.push_back(KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(std::u16string_view(p.printerName))));
    printers.clear();
    // Level 2 is needed here because the level 4 structure has no share name.
    if (!Printer::EnumeratePrinters(plat::PRINTER_ENUM_CONNECTIONS, 2, printers, count)) {
        // Half a list would be dangerous to use: the connections missing from it would look
        // deleted. It is emptied so that a failure leaves nothing to work with.
        keys.clear();
        return false;
    }
    for (const plat::PrinterInfo& p : printers) {
        keys.push_back(KovraUtilities::ConvertPrinterNameToRegistryKey(CKString(std::u16string_view(p.printerName))));
        keys.push_back(KovraUtilities::ConvertPrinterNameToRegistryKey(
            CKString(std::u16string_view(p.serverName)) + u"\\" + CKString(std::u16string_view(p.shareName))));
    }
    return true;
}

// The key has one subkey per user and below it one per printer. Printers not in live are deleted,
// and a user key goes once it is empty. An empty live list means that no printer is kept.
bool ProductData::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(const std::vector<CKString>& live) {
    return GuardCleanup(__func__, [&live] {
        sys::ScopedSpoolerSelf self;
        RegistryKey base;
        if (!RegistryKey::OpenRegistryKey(base, plat::HKEY_LOCAL_MACHINE, sys::GetBaseLowIntegrityRegKeyName(),
                                          plat::KEY_ALL_ACCESS))
            return true;  // no shared key: nothing to clean
        std::vector<CKString> users;
        base.EnumKeyNames(users);
        for (const CKString& user : users) {
            RegistryKey userKey;
            if (!RegistryKey::OpenRegistryKey(userKey, base, user, plat::KEY_ALL_ACCESS)) continue;
            std::vector<CKString> printers;
            userKey.EnumKeyNames(printers);
            if (printers.empty()) {
                // The handle is closed first because a deleted registry key lingers until its last
                // open handle is closed.
                userKey.Close();
                base.DeleteKey(user);
                continue;
            }
            bool inUse = false;
            for (const CKString& printer : printers) {
                if (Contains(live, printer)) {
                    inUse = true;
                    continue;
                }
                try {
                    userKey.DeleteKeyAndSubkeys(printer);
                } catch (const KovraException&) {
                }
                // Once a live printer was seen the user key must stay, so the check is skipped. A
                // live printer still to come keeps left from being empty.
                if (!inUse) {
                    std::vector<CKString> left;
                    userKey.EnumKeyNames(left);
                    if (left.empty()) {
                        userKey.Close();
                        base.DeleteKey(user);
                        // userKey is closed at this point, so the loop must not use it again.
                        break;
                    }
                }
            }
        }
        return true;
    });
}

// The file counterpart of the registry clean-up: one folder per user and one per printer below it,
// named like the registry keys in live.
bool ProductData::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(const std::vector<CKString>& live) {
    return GuardCleanup(__func__, [&live] {
        sys::ScopedSpoolerSelf self;
        CKString base = sys::GetBaseLowIntegrityFolderPath();
        base.TrimRight(u'\\');
        std::vector<sys::FolderEntry> users;
        if (!sys::ListFolder(base, users)) return true;  // no shared folder: nothing to clean
        for (const sys::FolderEntry& user : users) {
            const CKString userFolder = sys::JoinPath(base, user.name);
            if (user.isLink) {  // never followed: the link itself goes
                sys::DeleteRegularFile(userFolder);
                continue;
            }
            if (!user.isDirectory) continue;
            std::vector<sys::FolderEntry> printers;
            if (!sys::ListFolder(userFolder, printers)) continue;
            bool anyPrinterFolder = false;
            bool liveSeen = false;
            for (const sys::FolderEntry& printer : printers) {
                // Loose files are neither printers nor deleted one by one; they count only in what
                // happens to the user folder afterwards.
                if (!printer.isDirectory && !printer.isLink) continue;
                anyPrinterFolder = true;
                const CKString path = sys::JoinPath(userFolder, printer.name);
                if (Contains(live, printer.name)) {
                    liveSeen = true;
                } else if (printer.isLink) {
                    sys::DeleteRegularFile(path);
                } else {
                    sys::DeleteTreeBelow(path, userFolder);
                }
            }
            // A user folder without a single printer folder or link goes as a whole, loose files
            // included. One whose printers were all orphans is only offered to RemoveEmptyFolder,
            // and one with a live printer stays.
            if (!anyPrinterFolder)
                sys::DeleteTreeBelow(userFolder, base);
            else if (!liveSeen)
                sys::RemoveEmptyFolder(userFolder);
        }
        return true;
    });
}

bool ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target) {
    return DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(target, nullptr);
}

bool ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target,
                                                                            const std::vector<CKString>* known) {
    return GuardCleanup(__func__, [target, known] {
        // HKEY_CURRENT_USER belongs to the user the caller acts for, so impersonation is kept for
        // that target; the others are machine-wide or the default user's.
        const bool dropImpersonation = target != eCleanupHkcu;
        sys::ScopedSpoolerSelf self(dropImpersonation);
        RegistryKey root;
        switch (target) {
            case eCleanupHkuDefault:
                if (!RegistryKey::OpenRegistryKey(root, plat::HKEY_USERS, CKString(u".default"), plat::KEY_ALL_ACCESS))
                    return false;
                break;
            case eCleanupHkcu: root = RegistryKey(plat::HKEY_CURRENT_USER); break;
            case eCleanupHklm: root = RegistryKey(plat::HKEY_LOCAL_MACHINE); break;
            case eCleanupTerminalServer:
                if (!RegistryKey::OpenRegistryKey(
                        root, plat::HKEY_LOCAL_MACHINE,
                        CKString(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Terminal Server\\Install"),
                        plat::KEY_ALL_ACCESS))
                    return false;
                break;
            default: return true;
        }
        std::vector<CKString> listed;
        // A null known means "list for yourself", while an empty list is taken at its word as "no
        // printers".
        if (!known && !EnumeratePerPrinterRegKeysForInstalledPrinters(listed)) return false;
        const std::vector<CKString>& live = known ? *known : listed;
        RegistryKey base;
        CKString basePath = sys::GetUserBasePathFromRegistry(true);
        basePath.TrimRight(u'\\');
        if (!RegistryKey::OpenRegistryKey(base, root, basePath, plat::KEY_ALL_ACCESS)) return true;
        std::vector<CKString> names;
        base.EnumKeyNames(names);
        for (const CKString& name : names) {
            // Names starting with "//CSR|" are kept even when they are not in live.
            if (Contains(live, name) || StartsWithNoCase(name, u"//CSR|")) continue;
            try {
                bool ours = false;
                // Not every key under the base path need belong to a printer. Only one that has at
                // least one of these three subkeys is deleted.
                for (const char16_t* sub : {u"PrinterPorts", u"FaxPreferences", u"MergedDms"}) {
                    RegistryKey probe;
                    ours = ours || RegistryKey::OpenRegistryKey(probe, base, name + u"\\" + sub, plat::KEY_READ);
                }
                if (ours) base.DeleteKeyAndSubkeys(name);
            } catch (const KovraException&) {
                // this name is skipped
            }
        }
        return true;
    });
}

// printerKey is also used as a folder name, so one that is not a single plain component is refused
// before anything is opened.
bool ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(const CKString& printerKey) {
    if (!IsPlainName(printerKey)) return false;
    return GuardCleanup(__func__, [&printerKey] {
        sys::ScopedSpoolerSelf self;
        RegistryKey base;
        // Read access is enough because only the user keys below are changed. A missing base key
        // gives false here, while the clean-up of all printers calls that success.
        if (!RegistryKey::OpenRegistryKey(base, plat::HKEY_LOCAL_MACHINE, sys::GetBaseLowIntegrityRegKeyName(),
                                          plat::KEY_READ))
            return false;
        CKString folderBase = sys::GetBaseLowIntegrityFolderPath();
        folderBase.TrimRight(u'\\');
        std::vector<CKString> users;
        base.EnumKeyNames(users);
        bool any = false;
        for (const CKString& user : users) {
            RegistryKey userKey;
            if (!RegistryKey::OpenRegistryKey(userKey, base, user, plat::KEY_ALL_ACCESS)) continue;
            // True means that a user key could be opened, not that it held anything for this
            // printer.
            any = true;
            // The user key's name becomes a folder name too. If it is not plain, the files are
            // skipped but the registry part is still deleted.
            if (IsPlainName(user)) {
                const CKString userFolder = sys::JoinPath(folderBase, user);
                sys::DeleteTreeBelow(sys::JoinPath(userFolder, printerKey), userFolder);
            }
            userKey.DeleteKeyAndSubkeys(printerKey);
        }
        return any;
    });
}

bool ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix() {
    std::vector<CKString> live;
    const bool listed = EnumeratePerPrinterRegKeysForInstalledPrinters(live);
    // Runs even when the listing failed: null makes the callee list once more and give up if that
    // fails too. The two shared clean-ups have no such fallback and are skipped.
    const bool keys =
        DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHkcu, listed ? &live : nullptr);
    if (!listed) return keys;
    const bool files = DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(live);
    const bool shared = DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(live);
    return keys && files && shared;
}

// Each phase serves its own set of events: 3, 4 and 6 the first, 1, 2, 9 and 10 the second.
// Results of the single clean-ups are ignored and the method returns true.
bool ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(int32_t printerEvent) {
    // Lists the live printers and cleans the shared low-integrity key for
    // them; null (each clean-up then lists for itself) when the listing failed.
    auto listLiveAndCleanSharedKey = [](std::vector<CKString>& live) -> const std::vector<CKString>* {
        if (!EnumeratePerPrinterRegKeysForInstalledPrinters(live)) return nullptr;
        DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(live);
        DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(live);
        return &live;
    };
    {
        BusyFlag busy(g_firstPhaseBusy);
        // The flag is taken before the event is looked at, so a call that finds this phase busy
        // returns at once and does not reach the second one.
        if (!busy.taken) return true;
        try {
            if (printerEvent == 3 || printerEvent == 4 || printerEvent == 6) {
                std::vector<CKString> live;
                const std::vector<CKString>* known = listLiveAndCleanSharedKey(live);
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHkuDefault, known);
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHklm, known);
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupTerminalServer, known);
                // When HKEY_CURRENT_USER is the ".default" hive, the eCleanupHkuDefault call above
                // has already covered it.
                if (!RegistryKey::IsHkcuRegistryHiveHkuDotDefault())
                    DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHkcu, known);
            }
        } catch (const KovraException&) {
        }
    }
    {
        BusyFlag busy(g_secondPhaseBusy);
        if (!busy.taken) return true;
        try {
            if (printerEvent == 1 || printerEvent == 2 || printerEvent == 9 || printerEvent == 10) {
                std::vector<CKString> live;
                const std::vector<CKString>* known = listLiveAndCleanSharedKey(live);
                DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHkcu, known);
                // The caller's own hive is cleaned in any case; the default user's and the
                // machine's hives only when the thread runs as administrator.
                if (sys::IsThreadRunningAsAdmin()) {
                    DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHkuDefault, known);
                    DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(eCleanupHklm, known);
                }
            }
        } catch (const KovraException&) {
        }
    }
    return true;
}
