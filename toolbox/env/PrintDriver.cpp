/*
 * Answers questions about the driver behind a printer handle: its spooler record, file paths,
 * stored settings, capability bits, language and installation state. Overloads that take a printer
 * name open a handle for the length of the call and go on to the handle form. Earlier answers are
 * held in three places: the thread's operation memo, filled only while an OperationScope is open
 * on the handle; the object's own capability word; and a shared word per driver name, used under
 * the static critical resource. Some getters let a failure out as ExceptionPrintDriverFailure,
 * others turn it into an empty or default answer.
 */
#include "toolbox/env/PrintDriver.h"

#include <sys/stat.h>

#include <iterator>
#include <memory>
#include <optional>

#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Identity.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/SpoolerSelfForWrites.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

// One lock serves both the shared capability words and the local driver-directory root. The
// methods of CapabilityCache take no lock themselves, so GetDriverCapability holds this one around
// them.
StaticLibCriticalResource PrintDriver::m_StaticLibCriticalResource;
PrintDriver::CapabilityCache PrintDriver::m_CapabilityCaches;

namespace {

// What the operations (PrintDriver::OperationScope) running on this thread
// have read of their handles.
struct OperationMemo {
    // What one handle has answered on this thread. An answer has its own flag where its default
    // could be a true result: a pdl of 0 with hasPdl set means that no known language was found,
    // not that nobody asked.
    struct Entry {
        PrinterHandle handle = nullptr;
        // Number of scopes open on the handle on this thread. At 0 the entry is merely kept: Find
        // hides it, and the next scope checks its stamp before using it again.
        int scopes = 0;
        // The registry's change stamp when the first scope began: what was
        // read then serves the handle's later operations on this thread
        // while the stamp holds (0: kept for this operation only).
        uint64_t stamp = 0;
        // The thread's own-change count and identity when the first scope
        // began: while both stay, the stamp stands for the operation's
        // reads (see GetChangeStamp).
        PrintDriver::OperationScope::Opened began;  // its stamp unused: see stamp
        bool hasName = false;
        bool hasState = false;
        bool hasQueue = false;
        uint16_t state = 0;
        CKString name;
        plat::PrinterInfo queue;  // level 4
        bool hasPdl = false;
        uint64_t pdl = 0;  // GetPDLTypeFromHandle's answer, 0 included
        // Level 3 may stand here although no caller asked for it, because GetDriverInfo reads it
        // to answer levels 1 and 2.
        std::vector<std::pair<int32_t, plat::DriverInfo>> drivers;  // by level
    };
    // Searched from the front. Pointers from Find and FindAny hold only until an entry is added or
    // erased, so they are fetched again after calls that may open or close a scope.
    std::vector<Entry> entries;
    // Entries without a scope kept for their stamp, at most this many (the
    // oldest goes first).
    static constexpr size_t kKeptEntries = 8;

    // The entry of an operation under way on the handle.
    Entry* Find(PrinterHandle handle) {
        // Outside an operation this gives null, which is how the readers know that they must
        // neither use nor fill the memo.
        Entry* e = FindAny(handle);
        return e && e->scopes > 0 ? e : nullptr;
    }
    // Also returns entries without a scope, whose answers may be out of date. It suits the
    // OperationScope constructor, which compares the stamp first; other readers go through Find.
    Entry* FindAny(PrinterHandle handle) {
        for (Entry& e : entries)
            if (e.handle == handle)
                return &e;
        return nullptr;
    }
};

// One memo per thread, so it needs no lock. A scope must therefore end on the thread that began
// it: its destructor searches the memo of the thread it runs on.
OperationMemo& Memo() {
    thread_local OperationMemo memo;
    return memo;
}

// The local driver-directory root once it has been read.
CKString& LocalDriverDirectoryRoot() {
    // Empty until a first successful read. GetPrinterDriverDirectoryRoot reads and writes it under
    // m_StaticLibCriticalResource.
    static CKString root;
    return root;
}

// Works on its own copy, so the caller's string keeps its case. The substring tests in this code
// use lower-case needles and depend on this step.
CKString Lower(CKString s) {
    s.MakeLower();
    return s;
}

CKString FileNamePart(const CKString& path) { return KovraUtilities::getFileNameFromFullPath(path); }

CKString Join(const CKString& folder, const char16_t* file) {
    return KovraUtilities::formatString(u"%s\\%s", folder, file);
}

// The file version of a module (four 16-bit parts, most significant
// first); 0 when it has none.
uint64_t ReadModuleFileVersion(const CKString& path) {
    uint64_t version = 0;
    try {
        // A failed query and a thrown one both give 0. The capability code then finds no match in
        // the high half and leaves out the bits that depend on the version.
        if (!OperatingSystem().GetFileVersion(path, version)) return 0;
    } catch (const KovraException&) {
        return 0;
    }
    return version;
}

// The language of the driver's localised texts: that of its text-resource
// module when the module carries a version block, else the language the
// text-resource loader serves its texts in; nullopt when the driver can't
// be read.
std::optional<uint16_t> ReadTextResourceLanguage(PrinterHandle handle) {
    CKString path;
    try {
        path = TextResourceLoader::GenerateTextDllFilePath(handle);
    } catch (const KovraException&) {
        return std::nullopt;
    }
    if (path.IsEmpty()) return std::nullopt;
    try {
        // Only the low 16 bits are kept as the language. A 0 there counts as no version block and
        // falls through to the loader's language, just as an exception does.
        if (const uint16_t language = uint16_t(OperatingSystem().GetFileLanguage(path) & 0xFFFF)) return language;
    } catch (const KovraException&) {
        // No module of its own: the loader's texts.
    }
    return TextResourceLoader::GetTextsLanguageId();
}

// Opens a handle for a printer name for the length of a call.
class NamedHandle {
public:
    explicit NamedHandle(const CKString& name) { m_printer.CreateHandle(name); }
    PrinterHandle get() const noexcept { return m_printer.GetPrinterHandle(); }

private:
    // Holds the opened handle, so what get() returns is for use only while this object lives. The
    // overloads keep it as a named local until the handle form has returned.
    Printer m_printer;
};

// Compares the low half alone, build and revision, so the caller must have matched the high half
// first. For build 1296 and revision 4 the bound is (1296 << 16) | 4 = 0x05100004: 1296.3 fails
// and 1297.0 passes.
bool VersionAtLeast(uint64_t version, uint32_t build, uint32_t revision) {
    const uint32_t low = uint32_t(version & 0xFFFFFFFFu);
    return low >= ((build << 16) | revision);
}

}  // namespace

// ====================================================================== cache

bool PrintDriver::CapabilityCache::Lookup(const CKString& driverName, uint64_t& word) {
    // A miss leaves word untouched. A hit writes the use count, so even a lookup needs the
    // caller's lock.
    auto it = m_entries.find(driverName);
    if (it == m_entries.end()) return false;
    word = it->second.word;
    ++it->second.uses;
    return true;
}

void PrintDriver::CapabilityCache::Store(const CKString& driverName, uint64_t word) {
    // Makes the entry when the name is new. For a known name only the word is replaced and the use
    // count goes on.
    m_entries[driverName].word = word;
}

uint32_t PrintDriver::CapabilityCache::GetUseCount(const CKString& driverName) {
    // Uses find rather than the index operator, so asking about an unknown name adds no entry, and
    // asking does not itself count as a use.
    auto it = m_entries.find(driverName);
    return it == m_entries.end() ? 0 : it->second.uses;
}

void PrintDriver::CapabilityCache::ClearForTests() { m_entries.clear(); }

PrintDriver::~PrintDriver() = default;

// ====================================================================== driver record

void PrintDriver::ClearDriverInfo() {
    // Level -1 marks that no record is held; GetDriverInfoSize answers 0 by it.
    m_driverInfo = plat::DriverInfo();
    m_driverInfoLevel = -1;
}

// Puts the record into m_driverInfo and returns a pointer to it, good until the next GetDriverInfo
// on this object or the object's end. It tries the operation's memo, then, for levels 1 and 2, a
// part of a level-3 record, and last the spooler at the level asked for. The old record is dropped
// before any reading, so a failed read leaves the object with none.
const plat::DriverInfo* PrintDriver::GetDriverInfo(PrinterHandle handle, int32_t level) {
    if (!Printer::IsValidHandle(handle)) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    ClearDriverInfo();
    if (level < 0) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    OperationMemo::Entry* known = Memo().Find(handle);
    if (known) {
        for (const auto& [kept, record] : known->drivers)
            if (kept == level) {
                // A memo hit sets the last error as a successful spooler call does, so a caller
                // that reads it afterwards sees no difference.
                plat::SetLastError(plat::ERROR_SUCCESS);
                m_driverInfo = record;
                m_driverInfoLevel = level;
                return &m_driverInfo;
            }
        // Levels 1 and 2 hold a part of level 3's fields, and the spooler
        // reads the whole record for any level: within an operation one
        // level-3 read serves the three.
        if (level == 1 || level == 2) {
            const plat::DriverInfo* full = nullptr;
            for (const auto& [kept, record] : known->drivers)
                if (kept == 3)
                    full = &record;
            if (!full) {
                plat::DriverInfo read;
                // A failure here is not reported: full stays null, and the direct read further
                // down, at the level asked for, decides the result and the last error.
                if (plat::GetPrinterDriver(handle, u"", 3, read) == plat::ERROR_SUCCESS) {
                    known->drivers.emplace_back(3, std::move(read));
                    full = &known->drivers.back().second;
                }
            }
            if (full) {
                // Only the fields of the asked level are filled, so a caller of level 1 sees a
                // name and defaults, even though the whole record was at hand.
                plat::DriverInfo part;
                part.name = full->name;
                if (level == 2) {
                    part.version = full->version;
                    part.environment = full->environment;
                    part.driverPath = full->driverPath;
                    part.dataFile = full->dataFile;
                    part.configFile = full->configFile;
                }
                // full may point into this same vector, and adding a record can move the others
                // and leave it dangling. That is why the fields were copied to part beforehand.
                // The vector gets a copy of part, which is then moved into m_driverInfo.
                known->drivers.emplace_back(level, part);
                plat::SetLastError(plat::ERROR_SUCCESS);
                m_driverInfo = std::move(part);
                m_driverInfoLevel = level;
                return &m_driverInfo;
            }
        }
    }
    // Reached outside an operation, for a level that is neither kept nor part of level 3, and
    // after a failed level-3 read.
    plat::DriverInfo info;
    const uint32_t rc = plat::GetPrinterDriver(handle, u"", static_cast<uint32_t>(level), info);
    plat::SetLastError(rc);
    // A record the spooler reports as damaged (invalid data) is a failure
    // like any other: a repaired copy would hand out wrong names and files.
    if (rc != plat::ERROR_SUCCESS) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    // Only successful reads are kept, so a level that failed is asked for again by the next call.
    if (known)
        known->drivers.emplace_back(level, info);
    m_driverInfo = std::move(info);
    m_driverInfoLevel = level;
    return &m_driverInfo;
}

const plat::DriverInfo* PrintDriver::GetDriverInfo(const CKString& printerName, int32_t level) {
    // The returned pointer leads into this object, not into the handle, so it stays good after h
    // has gone.
    NamedHandle h(printerName);
    return GetDriverInfo(h.get(), level);
}

uint32_t PrintDriver::GetDriverInfoSize() const {
    return m_driverInfoLevel < 0 ? 0 : plat::GetRecordSize(m_driverInfo, static_cast<uint32_t>(m_driverInfoLevel));
}

PrintDriver::OperationScope::OperationScope(PrinterHandle handle) : OperationScope(handle, false) {}

// Finds or makes the thread's entry for the handle and counts itself in. A null handle gives a
// scope that does nothing, here and in the destructor. foundOpen says that the caller already
// knows the handle to be open, which spares the access query on a kept entry; the one-argument
// form passes false.
PrintDriver::OperationScope::OperationScope(PrinterHandle handle, bool foundOpen) : m_handle(handle) {
    if (!m_handle)
        return;
    OperationMemo& memo = Memo();
    OperationMemo::Entry* entry = memo.FindAny(m_handle);
    if (entry && entry->scopes == 0) {
        // Kept from an earlier operation: valid while nothing in the store
        // changed (another process's write included) and the handle is open.
        const uint64_t stamp = plat::RegChangeStamp();
        // A stamp of 0 never counts as a match, since it cannot show a change. The entry is
        // replaced as a whole, so that no flag or driver record from the earlier operation
        // survives.
        if (stamp == 0 || stamp != entry->stamp || (!foundOpen && plat::GetPrinterHandleAccess(m_handle) == 0)) {
            *entry = OperationMemo::Entry{};
            entry->handle = m_handle;
            entry->stamp = stamp;
        }
    }
    if (!entry) {
        memo.entries.push_back(OperationMemo::Entry{});
        entry = &memo.entries.back();
        entry->handle = m_handle;
        // Taken before anything is read through the entry. A write that falls between this line
        // and a later read then shows as a different stamp when the next operation begins.
        entry->stamp = plat::RegChangeStamp();
    }
    if (entry->scopes == 0) {
        // The outermost scope notes the thread's change count and identity afresh, on a kept entry
        // too. Nested scopes and GetChangeStamp compare against this note.
        m_opened = Opened::ForThreadNow(entry->stamp);
        entry->began = m_opened;
    } else {
        // Nested: the outer operation's stamp while the thread changed
        // nothing since it began (as GetChangeStamp answers).
        m_opened = Opened::ForThreadNow(entry->began.IsThreadUnchanged() ? entry->stamp : 0);
    }
    ++entry->scopes;
}

// The stamp comes from the caller, while the change count, user id and integrity level are those
// of the calling thread at this moment.
PrintDriver::OperationScope::Opened PrintDriver::OperationScope::Opened::ForThreadNow(uint64_t stamp) noexcept {
    return {stamp, plat::RegThreadChangeCount(), plat::GetThreadUid(), plat::IsThreadLowIntegrity()};
}

// Compares this thread's own writes and identity only. Writes by other threads or processes do not
// show here; they show in the registry's stamp.
bool PrintDriver::OperationScope::Opened::IsThreadUnchanged() const noexcept {
    return ownChanges == plat::RegThreadChangeCount() && uid == plat::GetThreadUid() &&
           low == plat::IsThreadLowIntegrity();
}

// Within an operation this answers the stamp of its first scope, so the calls of one operation
// agree even when another process writes meanwhile. Once this thread has written or changed its
// identity, or when the kept stamp is 0, the registry is asked again.
uint64_t PrintDriver::OperationScope::GetChangeStamp(PrinterHandle handle) {
    if (const OperationMemo::Entry* known = Memo().Find(handle);
        known && known->stamp != 0 && known->began.IsThreadUnchanged())
        return known->stamp;
    return plat::RegChangeStamp();
}

// Closes one level of nesting. When the last scope on the handle ends, the entry is dropped if it
// has no stamp; otherwise it moves to the end of the list and stays for a later operation, and the
// number of idle entries is brought back to the limit.
PrintDriver::OperationScope::~OperationScope() {
    if (!m_handle)
        return;
    OperationMemo& memo = Memo();
    for (auto it = memo.entries.begin(); it != memo.entries.end(); ++it)
        if (it->handle == m_handle) {
            // An outer scope is still open on the handle, so the entry and its answers stay in
            // use.
            if (--it->scopes > 0)
                return;
            // Everything was read at or after the stamp was taken: any write
            // since shows as another stamp when the next operation begins.
            if (it->stamp == 0) {
                // Without a stamp nobody could tell later whether the answers still hold.
                memo.entries.erase(it);
                return;
            }
            // Kept, as the newest of the entries without a scope (where it
            // already stands when it is the last one).
            if (std::next(it) != memo.entries.end()) {
                // Erasing destroys this element and makes the iterator invalid, so the entry is
                // moved out first and put back at the end.
                OperationMemo::Entry kept = std::move(*it);
                memo.entries.erase(it);
                memo.entries.push_back(std::move(kept));
            }
            size_t idle = 0;
            for (const OperationMemo::Entry& e : memo.entries)
                idle += e.scopes == 0;
            // Idle entries stand from oldest to newest, so going from the front drops the oldest:
            // with nine idle ones the first goes and eight stay. Entries with an open scope are
            // stepped over whatever their place, because their scopes still count on finding them.
            for (auto old = memo.entries.begin(); idle > OperationMemo::kKeptEntries && old != memo.entries.end();)
                if (old->scopes == 0) {
                    old = memo.entries.erase(old);
                    --idle;
                } else {
                    ++old;
                }
            return;
        }
}

// Takes the name from the kept level-4 record or has GetQueueIdentity read it, which also fills
// the memo for the next call. On failure name is left as it was.
uint32_t PrintDriver::OperationScope::GetQueueName(PrinterHandle handle, CKString& name) {
    if (const OperationMemo::Entry* known = Memo().Find(handle); known && known->hasQueue) {
        name = CKString(std::u16string_view(known->queue.printerName));
        return plat::ERROR_SUCCESS;
    }
    plat::PrinterInfo info;
    const uint32_t rc = GetQueueIdentity(handle, info);
    if (rc == plat::ERROR_SUCCESS)
        name = CKString(std::u16string_view(info.printerName));
    return rc;
}

// Returns the spooler's code instead of throwing. Only a successful record is kept, so after a
// failure the next call asks the spooler again; outside an operation every call does.
uint32_t PrintDriver::OperationScope::GetQueueIdentity(PrinterHandle handle, plat::PrinterInfo& info) {
    if (const OperationMemo::Entry* known = Memo().Find(handle); known && known->hasQueue) {
        info = known->queue;
        return plat::ERROR_SUCCESS;
    }
    const uint32_t rc = plat::GetPrinter(handle, 4, info);
    if (rc != plat::ERROR_SUCCESS)
        return rc;
    if (OperationMemo::Entry* known = Memo().Find(handle)) {
        known->queue = info;
        known->hasQueue = true;
    }
    return rc;
}

// A failure that throws KovraException, an invalid handle included, becomes an empty name and is
// not kept in the memo. Callers have to test for it: GetDriverCapability leaves the shared cache
// alone when the name is empty.
CKString PrintDriver::GetDriverName(PrinterHandle handle) {
    if (const OperationMemo::Entry* known = Memo().Find(handle); known && known->hasName)
        return known->name;
    try {
        // The record goes into a local object, so a pointer that a caller holds from its own
        // GetDriverInfo stays good. The name is copied out before the local ends.
        PrintDriver driver;
        CKString name(std::u16string_view(driver.GetDriverInfo(handle, 1)->name));
        if (OperationMemo::Entry* known = Memo().Find(handle)) {
            known->name = name;
            known->hasName = true;
        }
        return name;
    } catch (const KovraException&) {
        return CKString();
    }
}

CKString PrintDriver::GetDriverName(const CKString& printerName) {
    // The handle is opened outside the try of the handle form, so an exception from opening it
    // passes on to the caller instead of reading as an empty name.
    NamedHandle h(printerName);
    return GetDriverName(h.get());
}

CKString PrintDriver::GetDriverPathFromHandle(PrinterHandle handle) {
    PrintDriver driver;
    return DriverFolderOf(*driver.GetDriverInfo(handle, 3));
}

CKString PrintDriver::DriverFolderOf(const plat::DriverInfo& record) {
    const CKString path(std::u16string_view(record.driverPath));
    const int slash = path.ReverseFind(u'\\');
    if (slash < 0) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    return path.Left(slash);
}

CKString PrintDriver::GetDriverPathFromName(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetDriverPathFromHandle(h.get());
}

std::vector<CKString> PrintDriver::GetDriverDependentFiles(PrinterHandle handle) {
    std::vector<CKString> out;
    try {
        PrintDriver driver;
        // The loop walks a list inside driver's record, so driver has to be a named object that
        // lives until the loop ends.
        for (const std::u16string& d : driver.GetDriverInfo(handle, 3)->dependentFiles) {
            if (d.empty()) continue;
            // Only the file name is kept, in lower case, so callers can compare names without
            // regard to folder or case. The record's order stays.
            out.push_back(Lower(FileNamePart(CKString(std::u16string_view(d)))));
        }
    } catch (const ExceptionPrintDriverFailure&) {
        KOVRA_THROW(ExceptionPrintDriverFailure, "");
    }
    return out;
}

std::vector<CKString> PrintDriver::GetDriverDependentFiles(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetDriverDependentFiles(h.get());
}

CKString PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames(PrinterHandle handle) {
    PrintDriver driver;
    return ProductUniqueIdOf(*driver.GetDriverInfo(handle, 3));
}

CKString PrintDriver::ProductUniqueIdOf(const plat::DriverInfo& record) {
    return ProductUniqueIdFromDataFileName(FileNamePart(CKString(std::u16string_view(record.dataFile))));
}

CKString PrintDriver::ProductUniqueIdFromDataFileName(const CKString& fileName) {
    // "kdm01uvl.gpd": the maker letter, the id, the driver kind and "vl".
    const int dot = fileName.Find(u'.');
    if (dot < 0) return CKString();
    // Four characters of the stem are not part of the id: the first one and the last three. In
    // "kdm01uvl.gpd" the first dot is at 8, the count is 8 - 4 = 4, and Mid(1, 4) gives "dm01". A
    // stem of four characters or fewer leaves no id and gives an empty string.
    const int count = dot - 4;
    return count > 0 ? fileName.Mid(1, count) : CKString();
}

CKString PrintDriver::GetDriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text) {
    return DriverFiles(handle, fileType, text, nullptr);
}

CKString PrintDriver::GetDriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text,
                                     const plat::DriverInfo& level3Record) {
    // Spares the level-3 read for a caller that already has the record, which must belong to the
    // same printer. The handle is still needed: some cases read level 2 or printer data through
    // it.
    return DriverFiles(handle, fileType, text, &level3Record);
}

// Builds the path for a file type from the driver's record. Where the name is fixed it is joined
// to the driver's folder without a check that the file exists, and an unknown type gives an empty
// string. text replaces the product id in the names of ProductDll and ProductDataCab; when empty,
// the id comes from the data file's name.
CKString PrintDriver::DriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text,
                                  const plat::DriverInfo* known) {
    try {
        // The level-3 record, read when a case first needs it.
        PrintDriver reader;
        // Sets known on first use, so that folder and id in one case share a single read, and
        // cases that need no record cause none. known then points into reader, which must stay
        // declared outside the lambda.
        auto record = [&]() -> const plat::DriverInfo& {
            if (!known) known = reader.GetDriverInfo(handle, 3);
            return *known;
        };
        auto folder = [&] { return DriverFolderOf(record()); };
        auto id = [&] { return text.IsEmpty() ? ProductUniqueIdOf(record()) : text; };
        // The first file in the record's order that contains any needle wins, whatever the order
        // of the needles. The result is the full path in lower case, not only the file name.
        auto firstDependentContaining = [&](std::initializer_list<const char16_t*> needles) {
            for (const std::u16string& d : record().dependentFiles) {
                const CKString lower = Lower(CKString(std::u16string_view(d)));
                for (const char16_t* n : needles)
                    if (lower.Find(n) >= 0) return lower;
            }
            return CKString();
        };
        switch (fileType) {
            case DataFile: return CKString(std::u16string_view(record().dataFile));
            // Asks for level 2 even when the caller passed a level-3 record, so this case always
            // goes through the handle.
            case DriverModule: {
                PrintDriver driver;
                return CKString(std::u16string_view(driver.GetDriverInfo(handle, 2)->driverPath));
            }
            case HelpFile: return CKString(std::u16string_view(record().helpFile));
            case PsRender: return Join(folder(), u"psrender.dll");
            case RasRender: return Join(folder(), u"rasrender.dll");
            case UiPlug: return Join(folder(), u"uiplug.dll");
            case ModelLib: return Join(folder(), u"modellib.dll");
            // Answers the flow library that the driver really lists among its dependent files, or
            // an empty string when it lists none of the three. FlowLib and FlowLib2 build their
            // paths without looking at that list.
            case FlowLibDependent: return firstDependentContaining({u"flowlib.dll", u"flowlib2.dll", u"flowlib3.dll"});
            case FlowLib: return Join(folder(), u"flowlib.dll");
            case FlowLib2: return Join(folder(), u"flowlib2.dll");
            case WMarker: return Join(folder(), u"wmarker.dll");
            case NetIo: return Join(folder(), u"netio.dll");
            case BidiExt: return Join(folder(), u"bidiext.dll");
            case SplHelper: return Join(folder(), u"splhelper.exe");
            case JobWatch: return Join(folder(), u"jobwatch.exe");
            case JobProc: return Join(folder(), u"jobproc.dll");
            case JobPrint: return Join(folder(), u"jobprint.dll");
            case FaxPrep2: return Join(folder(), u"faxprep2.exe");
            case FaxDir: return Join(folder(), u"faxdir.exe");
            case PbkStore: return Join(folder(), u"pbkstore.dll");
            case FaxPrep1: return Join(folder(), u"faxprep1.exe");
            case FaxDirV1: return Join(folder(), u"faxdirv1.exe");
            case IniDependent: return firstDependentContaining({u".ini"});
            case CfgDependent: return firstDependentContaining({u".cfg"});
            case PrecompiledDataFile: {
                // The path is put in lower case so that the replacement finds the extension
                // however it was written; kdm01uvl.gpd becomes kdm01uvl.bud. A path with none of
                // the three extensions comes back unchanged but for its case.
                CKString path = Lower(CKString(std::u16string_view(record().dataFile)));
                if (path.Find(u".gpd") >= 0)
                    path.Replace(u".gpd", u".bud");
                else if (path.Find(u".ppd") >= 0)
                    path.Replace(u".ppd", u".bpd");
                else if (path.Find(u".p3p") >= 0)
                    path.Replace(u".p3p", u".bpd");
                return path;
            }
            // With the id dm01 this gives q5_dm01.dll, and the cabinet of the next case is
            // q5dm01VL.cab.
            case ProductDll: return KovraUtilities::formatString(u"%s\\%s_%s.dll", folder(), u"q5", id());
            case ProductDataCab:
                return KovraUtilities::formatString(u"%s\\%s%s%s.cab", folder(), u"q5", id(), u"VL");
            case TextResourceCab: {
                // The whole code is compared, so "K" does not match "DK". A missing value reads as
                // an empty string and, like an unknown code, gives an empty path.
                const CKString code = GetDeviceFeatureValueString(handle, u"kResDll");
                if (code.CompareNoCase(u"K") == 0) return Join(folder(), u"langres.cab");
                if (code.CompareNoCase(u"DK") == 0) return Join(folder(), u"langresdk.cab");
                if (code.CompareNoCase(u"O") == 0) return Join(folder(), u"langreso.cab");
                if (code.CompareNoCase(u"Z") == 0) return Join(folder(), u"langresz.cab");
                return CKString();
            }
            case DtdCab: return KovraUtilities::formatString(u"%s\\%s%s%s.cab", folder(), u"q5", u"DTD", u"VL");
            case JarCab: return KovraUtilities::formatString(u"%s\\%s%s%s.cab", folder(), u"q5", u"JAR", u"VL");
            case IppClientClassPath:
                // Not a file path but a class path followed by a class name, for a command line.
                // It is the same for all drivers and reads no record.
                return KovraUtilities::formatString(u".;%s;%s;%s;%s;%s com.kovra.IppUtil.Client", u"jippstack.jar",
                                                    u"jippask.jar", u"jippops.jar", u"jippdata.jar",
                                                    u"jipputil.jar");
            case ConfigModule: {
                PrintDriver driver;
                return CKString(std::u16string_view(driver.GetDriverInfo(handle, 2)->configFile));
            }
            case XpsHelper: return Join(folder(), u"xpshelper.exe");
            default: return CKString();
        }
    } catch (const ExceptionPrinterFailure&) {
        // A failure in the printer layer leaves here as this class's own exception, so callers of
        // the path getters need to expect only that one for it.
        KOVRA_THROW(ExceptionPrintDriverFailure, "");
    }
}

CKString PrintDriver::GetDriverFiles(const CKString& printerName, int32_t fileType, const CKString& text) {
    NamedHandle h(printerName);
    return GetDriverFiles(h.get(), fileType, text);
}

bool PrintDriver::GetProductDataCabFileNameAndFileTime(PrinterHandle handle, CKString& fileName, uint64_t* fileTime) {
    if (!handle || !fileTime) return false;
    *fileTime = 0;
    // The name is handed out before the file is looked at, so a false return caused by a missing
    // file still leaves fileName filled, with a time of 0.
    const CKString path = GetDriverFiles(handle, ProductDataCab, CKString());
    fileName = FileNamePart(path);
    std::string linux;
    // The driver record holds paths in Windows form; stat needs the Linux path behind it.
    if (plat::MapWindowsPath(path.View(), linux) != plat::ERROR_SUCCESS) return false;
    struct stat st{};
    if (stat(linux.c_str(), &st) != 0) return false;
    uint64_t t = plat::ToFileTime(st.st_mtim);
    // Keeps the low half of a time with a set high half from being 0: 0x01CE000000000000 becomes
    // 0x01CE000000000001, while other values stay as they are.
    if ((t >> 32) != 0 && (t & 0xFFFFFFFFu) == 0) t |= 1;
    *fileTime = t;
    return true;
}

// ====================================================================== folders

CKString PrintDriver::GetPrinterDriverDirectoryRoot(const CKString& serverName) {
    // Held for the whole call, the spooler query included, because local refers to the shared
    // string.
    OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
    CKString& local = LocalDriverDirectoryRoot();
    // Only the local root is kept; a named server is asked every time. A failed query returns an
    // empty string and stores nothing, so the next call tries again.
    if (!serverName.IsEmpty() || local.IsEmpty()) {
        std::u16string dir;
        if (plat::GetPrinterDriverDirectory(serverName.View(), u"", 1, dir) != plat::ERROR_SUCCESS) return CKString();
        CKString root = CKString(std::u16string_view(dir)) + u"\\3";
        if (serverName.IsEmpty()) local = root;
        return root;
    }
    return local;
}

CKString PrintDriver::GetKovraDriverDataFilePath(const CKString& serverName) {
    return GetPrinterDriverDirectoryRoot(serverName) + u"\\Kovra";
}

// The handle is not looked at: the local root serves any printer, a remote connection too.
CKString PrintDriver::GetKovraDriverDataFilePathFromHandle(PrinterHandle) { return GetKovraDriverDataFilePath(); }

// ====================================================================== printer data

uint32_t PrintDriver::GetDeviceFeatureValueDWORDEx(PrinterHandle handle, const CKString& key, const CKString& value) {
    // An answer of 0 has several meanings: a stored 0, a missing value, a value of another type or
    // one shorter than four bytes. Callers that must tell these apart have to read the printer
    // data themselves.
    try {
        Printer printer(handle);
        if (!printer.GetPrinterDataEx(handle, key, value)) return 0;
        if (printer.GetPrinterDataType() != plat::REG_DWORD || printer.GetPrinterDataSize() < 4) return 0;
        uint32_t v = 0;
        plat::RegDecodeDword(printer.GetPrinterDataPtr(), 4, v);
        return v;
    } catch (const ExceptionPrinterFailure&) {
        KOVRA_THROW(ExceptionPrintDriverFailure, "");
    }
}

uint32_t PrintDriver::GetDeviceFeatureValueDWORDEx(const CKString& printerName, const CKString& key,
                                                   const CKString& value) {
    NamedHandle h(printerName);
    return GetDeviceFeatureValueDWORDEx(h.get(), key, value);
}

CKString PrintDriver::GetDeviceFeatureValueStringEx(PrinterHandle handle, const CKString& key, const CKString& value) {
    try {
        Printer printer(handle);
        if (!printer.GetPrinterDataEx(handle, key, value)) return CKString();
        // Other string types are not converted; they read as empty, just like a missing value.
        if (printer.GetPrinterDataType() != plat::REG_SZ) return CKString();
        return CKString(std::u16string_view(
            plat::RegDecodeString(printer.GetPrinterDataPtr(), printer.GetPrinterDataSize())));
    } catch (const ExceptionPrinterFailure&) {
        KOVRA_THROW(ExceptionPrintDriverFailure, "");
    }
}

CKString PrintDriver::GetDeviceFeatureValueStringEx(const CKString& printerName, const CKString& key,
                                                    const CKString& value) {
    NamedHandle h(printerName);
    // Unlike the handle form, this one turns a driver failure into an empty string. Opening the
    // handle stands outside the try, so an exception from there still reaches the caller.
    try {
        return GetDeviceFeatureValueStringEx(h.get(), key, value);
    } catch (const ExceptionPrintDriverFailure&) {
        return CKString();
    }
}

std::vector<CKString> PrintDriver::GetDeviceFeatureValueStringsEx(PrinterHandle handle, const CKString& key,
                                                                  const CKString& value) {
    // ExceptionPrinterFailure is not translated here, unlike in the number and string forms, so
    // callers meet it under its own type.
    std::vector<CKString> out;
    Printer printer(handle);
    if (!printer.GetPrinterDataEx(handle, key, value)) return out;
    if (printer.GetPrinterDataType() != plat::REG_MULTI_SZ) return out;
    const uint8_t* data = printer.GetPrinterDataPtr();
    // Empty strings are left out, so a position in the result need not be the position in the
    // stored list.
    for (const std::u16string& s : plat::RegDecodeMultiString(data, printer.GetPrinterDataSize()))
        if (!s.empty()) out.emplace_back(std::u16string_view(s));
    return out;
}

std::vector<CKString> PrintDriver::GetDeviceFeatureValueStringsEx(const CKString& printerName, const CKString& key,
                                                                  const CKString& value) {
    NamedHandle h(printerName);
    return GetDeviceFeatureValueStringsEx(h.get(), key, value);
}

// The forms without Ex read below the printer's driver-data key and otherwise follow the rules of
// the Ex forms they call.
uint32_t PrintDriver::GetDeviceFeatureValueDWORD(PrinterHandle handle, const CKString& value) {
    return GetDeviceFeatureValueDWORDEx(handle, plat::kPrinterDriverDataKey, value);
}
uint32_t PrintDriver::GetDeviceFeatureValueDWORD(const CKString& printerName, const CKString& value) {
    return GetDeviceFeatureValueDWORDEx(printerName, plat::kPrinterDriverDataKey, value);
}
CKString PrintDriver::GetDeviceFeatureValueString(PrinterHandle handle, const CKString& value) {
    return GetDeviceFeatureValueStringEx(handle, plat::kPrinterDriverDataKey, value);
}
CKString PrintDriver::GetDeviceFeatureValueString(const CKString& printerName, const CKString& value) {
    return GetDeviceFeatureValueStringEx(printerName, plat::kPrinterDriverDataKey, value);
}
std::vector<CKString> PrintDriver::GetDeviceFeatureValueStrings(PrinterHandle handle, const CKString& value) {
    return GetDeviceFeatureValueStringsEx(handle, plat::kPrinterDriverDataKey, value);
}
std::vector<CKString> PrintDriver::GetDeviceFeatureValueStrings(const CKString& printerName, const CKString& value) {
    return GetDeviceFeatureValueStringsEx(printerName, plat::kPrinterDriverDataKey, value);
}
bool PrintDriver::GetDeviceFeatureValueBOOLEx(PrinterHandle handle, const CKString& key, const CKString& value) {
    return GetDeviceFeatureValueDWORDEx(handle, key, value) == 0;
}
bool PrintDriver::GetDeviceFeatureValueBOOLEx(const CKString& printerName, const CKString& key,
                                              const CKString& value) {
    return GetDeviceFeatureValueDWORDEx(printerName, key, value) == 0;
}
bool PrintDriver::GetDeviceFeatureValueBOOL(PrinterHandle handle, const CKString& value) {
    return GetDeviceFeatureValueBOOLEx(handle, plat::kPrinterDriverDataKey, value);
}
bool PrintDriver::GetDeviceFeatureValueBOOL(const CKString& printerName, const CKString& value) {
    return GetDeviceFeatureValueBOOLEx(printerName, plat::kPrinterDriverDataKey, value);
}

// ====================================================================== capabilities

uint64_t PrintDriver::ComputeGroup(PrinterHandle handle, uint64_t group) {
    // Each of these methods also adds its bits to m_capabilities, and GetDriverCapability relies
    // on that when it stores the shared word. The print-processor group is not among them; it has
    // its own getter.
    switch (group) {
        case kBaseTypeGroup: return GetBaseDriverTypeFromDriverInfo2(handle);
        case kPdlGroup: return GetPDLTypeFromHandle(handle);
        case kColorGroup: return GetColorModeFromHandle(handle);
        case kInboxGroup: return GetInboxModeFromHandle(handle);
        default: return 0;
    }
}

// Looks for the group in the object's word, then in the shared word of the driver's name, and
// computes it last. One set bit of the group is enough to count as known, so a group that came out
// as 0 is computed again on the next call.
uint64_t PrintDriver::GetDriverCapability(PrinterHandle handle, uint64_t mask) {
    if (!Printer::IsValidHandle(handle)) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    if (m_capabilities & mask) return m_capabilities & mask;
    CKString name = PrintDriver().GetDriverName(handle);
    {
        // The lock covers the lookup only. Computing a group reads the spooler and the registry
        // and runs without it, so two threads may both work out the word of the same driver.
        OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
        uint64_t cached = 0;
        // The cached word joins what the object knows: it never carries the
        // printer's own colour bits, which the object may have found.
        if (!name.IsEmpty() && m_CapabilityCaches.Lookup(name, cached)) m_capabilities |= cached;
    }
    if (m_capabilities & mask) return m_capabilities & mask;
    // 0 for a mask that is not one of the groups.
    const uint64_t result = ComputeGroup(handle, mask) & mask;
    if (mask != kColorGroup) {
        // The shared word is found by name, so an earlier failed read of the name gets one more
        // try before the result stays with this object alone.
        if (name.IsEmpty()) name = PrintDriver().GetDriverName(handle);
        if (!name.IsEmpty()) {
            // The colour bits belong to the printer, not to the driver: the
            // shared word never carries them.
            OwnedCriticalResource lock(m_StaticLibCriticalResource, __FILE__, __LINE__);
            // Stores all that the object knows, not only the group just computed, so that another
            // object with the same driver finds the earlier groups with one lookup.
            m_CapabilityCaches.Store(name, m_capabilities & ~kColorGroup);
        }
    }
    return result;
}

uint64_t PrintDriver::GetCapabilities(PrinterHandle handle) {
    // The four calls are made for what they add to m_capabilities. The word returned can also hold
    // bits from earlier print-processor or language queries on this object.
    GetDriverCapability(handle, kBaseTypeGroup);
    GetDriverCapability(handle, kPdlGroup);
    GetDriverCapability(handle, kColorGroup);
    GetDriverCapability(handle, kInboxGroup);
    return m_capabilities;
}

uint64_t PrintDriver::GetBaseDriverTypeFromDriverInfo2(PrinterHandle handle) {
    // A stored kBaseDriverCaps value takes precedence; only without a usable one are the bits
    // worked out from the driver's file names and version.
    uint8_t raw[8] = {};
    uint32_t type = 0, needed = 0;
    if (Printer::GetPrinterDataExMandatoryWrapper(handle, plat::kPrinterDriverDataKey, u"kBaseDriverCaps", &type, raw,
                                                  sizeof(raw), &needed) &&
        needed == 8) {
        uint64_t caps = 0;
        // The bytes are stored least significant first, so the loop goes from the last to the
        // first: 02 02 00 00 00 00 00 00 gives 0x202.
        for (int i = 7; i >= 0; --i) caps = (caps << 8) | raw[i];
        // A value of all zeros counts as absent, like one that is not eight bytes long. Otherwise
        // each of its bits is taken over, those of other groups too; GetDriverCapability masks its
        // own result.
        if (caps != 0) {
            m_capabilities |= caps;
            return caps;
        }
    }
    PrintDriver driver;
    const plat::DriverInfo* info = driver.GetDriverInfo(handle, 2);
    const CKString driverPath = Lower(CKString(std::u16string_view(info->driverPath)));
    const CKString config = Lower(CKString(std::u16string_view(info->configFile)));
    uint64_t bits = 0;
    // The names are searched for in the whole path and the first match decides. A driver with none
    // of the three names ends with 0 bits.
    if (driverPath.Find(u"unidrv.dll") >= 0) {
        bits = 0x1;
        const uint64_t version = ReadModuleFileVersion(CKString(std::u16string_view(info->driverPath)));
        // The high half must be exactly 0.3 before build and revision mean anything. Version
        // 0.3.1296.4 then gives 0x11, and 0.3.5252.0 passes both tests and gives 0x31.
        if ((version >> 32) == 0x00000003u) {
            if (VersionAtLeast(version, 1296, 4)) bits |= 0x10;
            if (VersionAtLeast(version, 5252, 0)) bits |= 0x20;
        }
    } else if (driverPath.Find(u"pscript5.dll") >= 0) {
        // Contains 0x200, the bit that GetPDLTypeFromHandle gives for "postscript", as 0x400 below
        // is its bit for "xps". With these set, GetDriverCapability can answer for the language
        // without reading kPDL.
        bits = 0x202;
        const uint64_t version = ReadModuleFileVersion(CKString(std::u16string_view(info->driverPath)));
        if ((version >> 32) == 0x00000003u && VersionAtLeast(version, 5252, 0)) bits |= 0x20;
    } else if (driverPath.Find(u"mxdwdrv.dll") >= 0) {
        bits = 0x400;
        // The user-interface module tells the two kinds apart. With neither name the call throws
        // before m_capabilities changes, so no half answer is kept or shared.
        if (config.Find(u"ps5ui.dll") >= 0)
            bits |= 0x4;
        else if (config.Find(u"unidrvui.dll") >= 0)
            bits |= 0x8;
        else
            KOVRA_THROW(ExceptionPrintDriverFailure, "");
        bits |= 0x20;
    }
    m_capabilities |= bits;
    return bits;
}

uint64_t PrintDriver::GetPDLTypeFromHandle(PrinterHandle handle) {
    // Within an operation (and after it, while nothing was written) read
    // once, an answer of 0 too: installation writing the language later
    // shows as a write.
    if (const OperationMemo::Entry* known = Memo().Find(handle); known && known->hasPdl) {
        // The memo belongs to the thread and the handle, not to this object, so a hit still has to
        // be added to the object's own word.
        m_capabilities |= known->pdl;
        return known->pdl;
    }
    uint64_t bits = 0;
    try {
        CKString text = GetDeviceFeatureValueString(handle, u"kPDL");
        // When kPDL is missing or empty, the first entry of the driver's printLanguage list stands
        // in for it. Further entries are not looked at.
        if (text.IsEmpty()) {
            const std::vector<CKString> languages =
                GetDeviceFeatureValueStringsEx(handle, plat::kDsDriverKey, u"printLanguage");
            if (!languages.empty()) text = languages.front();
        }
        text.MakeLower();
        // The order decides when a text names more than one language: "PostScript, PCLXL" gives
        // 0x200. A text with none of the names leaves 0.
        if (text.Find(u"postscript") >= 0)
            bits = 0x200;
        else if (text.Find(u"hpgl2") >= 0)
            bits = 0x80;
        else if (text.Find(u"pclxl") >= 0)
            bits = 0x40;
        else if (text.Find(u"kraster") >= 0)
            bits = 0x100;
        else if (text.Find(u"xps") >= 0)
            bits = 0x400;
    } catch (const KovraException&) {
        bits = 0;
    }
    // An answer of 0 that came from an exception is kept as well, so the rest of the operation
    // does not repeat a read that failed.
    if (OperationMemo::Entry* known = Memo().Find(handle)) {
        known->pdl = bits;
        known->hasPdl = true;
    }
    m_capabilities |= bits;
    return bits;
}

uint64_t PrintDriver::GetColorModeFromHandle(PrinterHandle handle) {
    uint64_t bits = 0x1000;
    try {
        const CKString text = Lower(GetDeviceFeatureValueString(handle, u"kColor"));
        // A missing or unknown text gives 0, which GetDriverCapability treats as still open and
        // asks for again, whereas a failed read counts as monochrome, 0x1000.
        bits = text.Find(u"color") >= 0 ? 0x800 : text.Find(u"monochrome") >= 0 ? 0x1000 : 0;
    } catch (const KovraException&) {
        bits = 0x1000;
    }
    m_capabilities |= bits;
    return bits;
}

uint64_t PrintDriver::GetInboxModeFromHandle(PrinterHandle handle) {
    uint64_t bits = 0x2000;
    try {
        // Only a text containing "yes" gives 0x4000. A missing value and a failed read both stay
        // at 0x2000, so the group has a bit set afterwards and is not computed twice.
        if (Lower(GetDeviceFeatureValueString(handle, u"kInbox")).Find(u"yes") >= 0) bits = 0x4000;
    } catch (const KovraException&) {
        bits = 0x2000;
    }
    m_capabilities |= bits;
    return bits;
}

uint64_t PrintDriver::GetPrintProcessorInstalledFromHandle(PrinterHandle handle) {
    // Read once for each object: either answer sets one of the two bits, and later calls return it
    // without touching the printer. A change of the stored value is seen only by a new object.
    if (!(m_capabilities & kPrintProcessorGroup)) {
        uint64_t bits = 0x8000;
        try {
            if (Lower(GetDeviceFeatureValueString(handle, u"kPrintProc")).Find(u"yes") >= 0) bits = 0x10000;
        } catch (const KovraException&) {
            bits = 0x8000;
        }
        m_capabilities |= bits;
    }
    return m_capabilities & kPrintProcessorGroup;
}

uint64_t PrintDriver::GetPrintProcessorInstalledFromName(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetPrintProcessorInstalledFromHandle(h.get());
}

// ====================================================================== language and version

uint16_t PrintDriver::GetDriverLanguage(PrinterHandle handle) {
    // The language is kept in the top 16 bits of the capability word, and kLanguageKnown tells
    // whether they mean anything.
    if (m_capabilities & kLanguageKnown) return uint16_t(m_capabilities >> 48);
    const std::optional<uint16_t> language = ReadTextResourceLanguage(handle);
    // A driver that can't be read answers 0 without setting kLanguageKnown, so the next call tries
    // again.
    if (!language) return 0;
    // The top 16 bits are cleared before the new language is put in, or the two values would mix.
    // 0x0409 goes in as 0x0409000000000000.
    m_capabilities = (m_capabilities & 0x0000FFFFFFFFFFFFull) | (uint64_t(*language) << 48) | kLanguageKnown;
    return *language;
}

uint16_t PrintDriver::GetDriverLanguage(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetDriverLanguage(h.get());
}

CKString PrintDriver::GetDriverLanguageString(PrinterHandle handle) {
    // The English names of the primary languages (the low ten bits of a
    // language identifier) the locale data knows.
    static const struct {
        uint16_t primary;
        const char16_t* name;
    } kNames[] = {{0x01, u"Arabic"},   {0x04, u"Chinese"},   {0x05, u"Czech"},      {0x06, u"Danish"},
                  {0x07, u"German"},   {0x08, u"Greek"},     {0x09, u"English"},    {0x0A, u"Spanish"},
                  {0x0B, u"Finnish"},  {0x0C, u"French"},    {0x0D, u"Hebrew"},     {0x0E, u"Hungarian"},
                  {0x10, u"Italian"},  {0x11, u"Japanese"},  {0x12, u"Korean"},     {0x13, u"Dutch"},
                  {0x14, u"Norwegian"}, {0x15, u"Polish"},   {0x16, u"Portuguese"}, {0x18, u"Romanian"},
                  {0x19, u"Russian"},  {0x1B, u"Slovak"},    {0x1D, u"Swedish"},    {0x1E, u"Thai"},
                  {0x1F, u"Turkish"}};
    const uint16_t language = GetDriverLanguage(handle);
    // The mask drops the sublanguage: 0x0409 and 0x0809 both give 0x09, English. A language of 0,
    // which a failed read returns, and one missing from the table end as "Unknown".
    if (language != 0)
        for (const auto& n : kNames)
            if (n.primary == (language & 0x3FF)) return CKString(n.name);
    return CKString(u"Unknown");
}

CKString PrintDriver::GetDriverLanguageString(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetDriverLanguageString(h.get());
}

CKString PrintDriver::GetDisplayableDriverVersion(PrinterHandle handle) {
    if (!Printer::IsValidHandle(handle)) KOVRA_THROW(ExceptionPrintDriverFailure, "");
    // The version shown is that of uiplug.dll in the driver's folder, not that of the spooler's
    // driver module.
    return OperatingSystem().GetDisplayableFileVersion(GetDriverFiles(handle, UiPlug));
}

CKString PrintDriver::GetDisplayableDriverVersion(const CKString& printerName) {
    NamedHandle h(printerName);
    return GetDisplayableDriverVersion(h.get());
}

CKString PrintDriver::GetDisplayableDriverVersion() { return CKString(u"5.303.24.0N 2013.03.29"); }

bool PrintDriver::IsWcsSupported(PrinterHandle handle) {
    // The systems this runs as are all 6.0 or later.
    if (!(GetDriverCapability(handle, kColorGroup) & 0x800)) return false;
    // The result is not used here; the call adds the language bits to m_capabilities.
    GetDriverCapability(handle, kPdlGroup);
    // Needs a name of its own: the loop walks a list inside its record, which a temporary would
    // take away too early.
    PrintDriver driver;
    for (const std::u16string& d : driver.GetDriverInfo(handle, 3)->dependentFiles)
        if (Lower(CKString(std::u16string_view(d))).Find(u"gamutmap.dll") > 0) return true;
    return false;
}

// ====================================================================== installation

bool PrintDriver::HasProductCabBeenExtracted(PrinterHandle handle) {
    // A KovraException is passed to DisplayExceptionMessage and then reads as "not extracted".
    // Other exceptions go through; ReadInstallationState catches those as well.
    try {
        return ProductData::HasProductCabBeenExtracted(handle);
    } catch (const KovraException& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(__FILE__), __LINE__,
                                                CKString(u"PrintDriver::HasProductCabBeenExtracted"), nullptr,
                                                nullptr, CKString(), CKString());
        return false;
    }
}

namespace {
struct InstallStateText {
    uint16_t state;
    const char16_t* stored;
};
// Used for writing only. ReadInstallationState has its own tests, which also accept "phase2cdone"
// as 32, a text that this table never writes. A new state needs a change in both places.
constexpr InstallStateText kInstallStates[] = {
    {1, u"No"}, {2, u"Phase1Started"}, {4, u"Phase1Done"}, {8, u"Phase2ADone"}, {16, u"Phase2BDone"}, {32, u"yes"},
};
}  // namespace

bool PrintDriver::OperationScope::GetKnownInstallationState(PrinterHandle handle, uint16_t& state) {
    // False means only that this thread's operation has not read the state yet, or that no
    // operation is open; state is then left as it was.
    const OperationMemo::Entry* known = Memo().Find(handle);
    if (!known || !known->hasState)
        return false;
    state = known->state;
    return true;
}

uint16_t PrintDriver::GetInstallationStateFromHandle(PrinterHandle handle) {
    if (uint16_t state = 0; OperationScope::GetKnownInstallationState(handle, state))
        return state;
    const uint16_t state = ReadInstallationState(handle);
    // An installation under way is read afresh: callers wait for its end.
    OperationMemo::Entry* known = state == kInstallPhase1Started ? nullptr : Memo().Find(handle);
    // known is null while phase 1 runs, so a caller that polls within one operation sees the phase
    // end. Other states are kept, also the 1 that a failed read gives.
    if (known) {
        known->state = state;
        known->hasState = true;
    }
    return state;
}

// Lets no exception out: any failure reads as 1, the state of a printer without a finished
// installation. The text is compared by substring and in lower case.
uint16_t PrintDriver::ReadInstallationState(PrinterHandle handle) {
    try {
        CKString text;
        if (Printer::IsRemotePrinterConnection(handle)) {
            // A remote connection knows two results only: 32 when the product cabinet has been
            // extracted, else the text stays empty, matches nothing below and ends as 1.
            if (HasProductCabBeenExtracted(handle)) text = u"yes";
        } else {
            Printer printer(handle);
            if (!printer.GetPrinterDataString(text, plat::kPrinterDriverDataKey, u"kInstallCompleted")) text.Empty();
        }
        text.MakeLower();
        // In table order, so that a text containing "no" reads as 1 first.
        if (text.Find(u"no") >= 0) return 1;
        if (text.Find(u"phase1started") >= 0) return 2;
        if (text.Find(u"phase1done") >= 0) return 4;
        if (text.Find(u"phase2adone") >= 0) return 8;
        if (text.Find(u"phase2bdone") >= 0) return 16;
        if (text.Find(u"phase2cdone") >= 0 || text.Find(u"yes") >= 0) return 32;
        return 1;
    } catch (...) {
        return 1;
    }
}

// Stores the text of the state, in the printer data of a local printer or below HKLM for a remote
// one. A state outside the table is stored as "No". The return value is 0 whenever the call does
// not throw, so it tells nothing about a registry error on the remote path.
int32_t PrintDriver::SetInstallationState(PrinterHandle handle, uint16_t state) {
    // Another handle may name the same queue: no state read so far holds.
    for (OperationMemo::Entry& e : Memo().entries)
        e.hasState = false;
    try {
        CKString name;
        // The name is needed for the remote printer's key, but it is read for a local one too, so
        // a printer whose name can't be had throws before anything is written.
        if (!Printer::GetPrinterName(handle, name)) KOVRA_THROW(ExceptionPrintDriverFailure, "");
        const CKString keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(name, handle);
        const char16_t* stored = u"No";
        for (const InstallStateText& s : kInstallStates)
            if (s.state == state) stored = s.stored;
        if (Printer::IsRemotePrinterConnection(handle)) {
            // HKLM below the versioned product key, written as the spooler
            // itself when inside it. User's HKLM writers are not used: they
            // decide "inside the spooler" by the loaded context, which before
            // OS version 6.1 goes by the executable's name. Registry errors
            // are not reported, as there.
            SpoolerSelfForWrites self;
            uint32_t error = 0;
            const std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(
                plat::HKEY_LOCAL_MACHINE, User::GetUserBasePathFromRegistry(true) + keyName, plat::KEY_ALL_ACCESS,
                error);
            if (key) {
                try {
                    key->SetStringValue(u"kInstallCompleted", stored);
                } catch (const ExceptionRegistryRequest&) {
                }
            }
        } else {
            Printer(handle).SetPrinterDataString(u"kInstallCompleted", stored);
        }
    } catch (const ExceptionPrintDriverFailure&) {
        KOVRA_THROW(ExceptionPrintDriverFailure, "");
    }
    return 0;
}

bool PrintDriver::AddPrintDriver(const CKString& infFileName, const CKString& modelName, const CKString& folder) {
    // The INF's name must be a plain file name inside the folder.
    if (infFileName.IsEmpty() || infFileName.FindOneOf(u"\\/") >= 0 || infFileName == u"." || infFileName == u"..")
        return false;
    // A refusal up to here leaves the last error as it was; only an attempted installation sets
    // it, on success and on failure.
    if (modelName.IsEmpty() || folder.IsEmpty()) return false;
    const CKString infPath = KovraUtilities::formatString(u"%s\\%s", folder, infFileName);
    const uint32_t rc = plat::InstallPrinterDriverFromInf(infPath.View(), modelName.View(), plat::kEnvironmentX64);
    plat::SetLastError(rc);
    return rc == plat::ERROR_SUCCESS;
}

bool PrintDriver::EnumeratePrinterDrivers(int32_t level, std::vector<plat::DriverInfo>& out, uint32_t* count) {
    if (!count) return false;
    out.clear();
    *count = 0;
    // A negative level is passed as 0, since the cast to unsigned would turn it into a very large
    // number.
    const uint32_t rc =
        plat::EnumPrinterDrivers(u"", plat::kEnvironmentX64, static_cast<uint32_t>(level < 0 ? 0 : level), out);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) {
        // Emptied again, because the failed call was given this very vector. The caller then finds
        // no records, and a count that is still 0.
        out.clear();
        return false;
    }
    *count = static_cast<uint32_t>(out.size());
    return true;
}

void PrintDriver::BackupDriverStore(PrinterHandle) { KOVRA_THROW(ExceptionPrintDriverFailure, ""); }
void PrintDriver::BackupDriverStore(const CKString&) { KOVRA_THROW(ExceptionPrintDriverFailure, ""); }
void PrintDriver::RestoreDriverStore(PrinterHandle) { KOVRA_THROW(ExceptionPrintDriverFailure, ""); }
void PrintDriver::RestoreDriverStore(const CKString&) { KOVRA_THROW(ExceptionPrintDriverFailure, ""); }
