/*
 * Unpacks cabinets below a destination folder and builds new ones, with libgcab doing the format
 * work. Extraction runs in phases: names are split and checked, colliding targets are dropped, the
 * survivors are decompressed in memory and their sizes compared, and only then does WriteMember
 * touch the disk, one member at a time. SplitMemberName is shared by both directions, so creation
 * stores names in the same cleaned form that extraction would use. The open cabinet is registered
 * with CabFileObjectManager for the length of the call, and extraction reports through its result,
 * count and refused list, while creation throws.
 */
#include "toolbox/persist/CabFileMpt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libgcab.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/paths/Paths.h"
#include "platform/win/Text.h"
#include "toolbox/core/FileDescriptorIo.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabFileObject.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

// Longest file-name component, in UTF-8 bytes.
constexpr size_t kMaximumComponentBytes = 255;

struct GObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// GLib expects the error pointer to be null when a call starts, so one holder can serve several
// calls in a row only because the callers stop at the first failure.
struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
    CKString Message() const { return CKString::FromUtf8(error && error->message ? error->message : "unknown error"); }
};

using FileDescriptorIo::OwnedFd;

// A member name as text: UTF-8 when it is valid UTF-8, else the ANSI code page.
CKString DecodeMemberName(const char* name) {
    // A null name becomes an empty string, which SplitMemberName refuses, so such a member ends up
    // among the refused ones.
    if (!name)
        return CKString();
    if (g_utf8_validate(name, -1, nullptr))
        return CKString::FromUtf8(name);
    return CKString(name);
}

// The member names a cabinet file states in its file entries (CFFILE: size,
// folder offset, folder, date, time, attributes, then the name up to its
// zero byte), read straight from the bytes for a cabinet the library will
// not load. Empty when the entries cannot be read.
std::vector<CKString> StatedMemberNames(const std::string& linuxPath) {
    std::vector<CKString> names;
    ByteBuffer bytes;
    // The names only explain a failure that has already happened, so a read error gives an empty
    // list instead of an exception.
    try {
        SimpleFile(CKString::FromUtf8(linuxPath), 0).ReadTheFile(bytes, 64u * 1024u * 1024u);
    } catch (const KovraException&) {
        return names;
    }
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    // Neither reader checks bounds: the caller must know that at + 1 or at + 3 lies inside the
    // buffer. Both put little-endian bytes together, so 34 12 reads as 0x1234.
    auto u16 = [p](size_t at) { return static_cast<uint32_t>(p[at] | (p[at + 1] << 8)); };
    auto u32 = [p](size_t at) {
        return static_cast<uint32_t>(p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (uint32_t(p[at + 3]) << 24));
    };
    // The 36 bytes checked here cover the fixed header, so the reads at 16 (offset of the first
    // file entry) and 28 (number of entries) stay inside the buffer.
    if (n < 36 || std::memcmp(p, "MSCF", 4) != 0) return names;
    size_t at = u32(16);
    const uint32_t count = u16(28);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry needs 16 fixed bytes and at least the zero byte of its name, hence 17. The test
        // at > n comes first because n - at would wrap around otherwise. A broken entry discards
        // the names found so far, so the caller gets a full list or none.
        if (at > n || n - at < 17) return {};
        const uint32_t attributes = u16(at + 14);
        const size_t start = at + 16;
        // The search is limited to the bytes left in the buffer, so a name without its zero byte
        // is noticed instead of being read past the end.
        const void* zero = std::memchr(p + start, 0, n - start);
        if (!zero) return {};
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (p + start));
        const std::string raw(reinterpret_cast<const char*>(p + start), length);
        // Both conditions are needed for UTF-8: the entry must carry the 0x80 attribute and the
        // bytes must be valid. Otherwise the name takes the same narrow-string path as in
        // DecodeMemberName.
        names.push_back((attributes & 0x80) && g_utf8_validate(raw.c_str(), -1, nullptr) ? CKString::FromUtf8(raw)
                                                                                         : CKString(raw.c_str()));
        // The next entry starts right after the zero byte: an entry at 100 with the name "a.txt"
        // has its name at 116, a length of 5, and is followed by the entry at 122.
        at = start + length + 1;
    }
    return names;
}

// The entry of folder fd named name, matched without regard to case when no
// entry has exactly that name.
std::string ResolveEntry(int folder, const std::string& name) {
    struct stat st{};
    // An exact match wins over a match in another case. Errors other than ENOENT also return the
    // name unchanged, so the caller's own open or stat meets the error and reports it.
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return name;
    // The folder is opened a second time because closedir closes the descriptor given to
    // fdopendir, and the caller still needs its own.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return name;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return name;
    }
    const std::u16string wanted = plat::Utf8ToUtf16(name);
    // Without a match the wanted name itself is returned, and the caller creates the entry under
    // it. If several entries differ only in case, the first one readdir delivers is taken.
    std::string match = name;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (plat::EqualsNoCase(plat::Utf8ToUtf16(candidate), wanted)) {
            match = candidate;
            break;
        }
    }
    closedir(dir);
    return match;
}

// ExtractCabFile treats each outcome differently: Written raises the count, Kept changes nothing,
// Refused lists the member and makes the result false, and Failed makes the result false without
// listing it.
enum class MemberResult { Written, Kept, Refused, Failed };

// Writes one member below root, walking its folders without following links.
MemberResult WriteMember(int root, const std::vector<std::u16string>& components, const uint8_t* data, size_t size,
                         GDateTime* when, bool overwrite) {
    // The walk replaces and closes its current descriptor at each level, so it starts from a
    // duplicate; the caller's root must stay open for the next member. The components must not be
    // empty, since the last one is read as the file name.
    OwnedFd current(fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (current.Get() < 0)
        return MemberResult::Failed;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string name = ResolveEntry(current.Get(), plat::Utf16ToUtf8(components[i]));
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = openat(current.Get(), name.c_str(), flags);
        if (fd < 0 && errno == ENOENT) {
            // EEXIST is accepted because someone else may have created the folder since the failed
            // open. The open that follows uses the same flags, so whatever now has that name must
            // still be a real folder.
            if (mkdirat(current.Get(), name.c_str(), 0777) != 0 && errno != EEXIST)
                return MemberResult::Failed;
            fd = openat(current.Get(), name.c_str(), flags);
        }
        // ELOOP and ENOTDIR mean that a link or a non-folder stands in the way, which counts as a
        // refusal; anything else, such as missing permission, is a failure.
        if (fd < 0)
            return errno == ELOOP || errno == ENOTDIR ? MemberResult::Refused : MemberResult::Failed;
        current.Reset(fd);
    }

    const std::string leaf = ResolveEntry(current.Get(), plat::Utf16ToUtf8(components.back()));
    struct stat st{};
    // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link to a regular file is still seen as
    // a link and refused. ENOENT is the normal case of a new file.
    if (fstatat(current.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
            return MemberResult::Refused;  // a link, a folder or a device of that name
        if (!overwrite)
            return MemberResult::Kept;
    } else if (errno != ENOENT) {
        return MemberResult::Failed;
    }

    // The counter is shared by all calls in the process and the suffix also holds the process id,
    // so threads and processes pick different names. A file left over from an earlier run can
    // still collide, which the loop answers with the next number.
    static std::atomic<uint64_t> counter{0};
    std::string temporary;
    OwnedFd out;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        snprintf(suffix, sizeof suffix, ".tmp-%ld-%llx", static_cast<long>(getpid()),
                 static_cast<unsigned long long>(counter.fetch_add(1, std::memory_order_relaxed)));
        // The name is cut to 160 bytes to leave room for the dot and a suffix of at most 47: 1 +
        // 160 + 47 = 208, below the 255 bytes a component may have.
        temporary = "." + leaf.substr(0, 160) + suffix;
        // O_EXCL makes the open fail on an existing entry, so the temporary file is known to be
        // new. It is created in the target's own folder because a rename cannot cross file
        // systems.
        out.Reset(openat(current.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.Get() >= 0 || errno != EEXIST)
            break;
    }
    if (out.Get() < 0)
        return MemberResult::Failed;
    // The data is flushed before the rename; otherwise a crash could leave the final name pointing
    // at content that never reached the disk.
    bool ok = FileDescriptorIo::WriteAll(out.Get(), data, size) == 0 && ::fsync(out.Get()) == 0;
    if (ok && when) {
        // The first entry is the access time (now), the second the modification time. The result
        // is ignored on purpose: a date that cannot be set does not make the member fail.
        const timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(g_date_time_to_unix(when)), 0}};
        (void)futimens(out.Get(), times);
    }
    // Close stands first in the condition so that it runs even after a failed write, and an error
    // reported only on closing still stops the rename.
    ok = out.Close() == 0 && ok;
    if (ok)
        ok = renameat(current.Get(), temporary.c_str(), current.Get(), leaf.c_str()) == 0;
    if (!ok) {
        // Only the temporary file is removed; an older file of the target name is untouched, and
        // folders created on the way stay.
        unlinkat(current.Get(), temporary.c_str(), 0);
        return MemberResult::Failed;
    }
    return MemberResult::Written;
}

// The file pointer is borrowed from the loaded cabinet, so a plan must not outlive it.
struct PlannedMember {
    GCabFile* file;
    std::vector<std::u16string> components;
};

// The library asks this for each file during extraction; FALSE skips the file. The set must
// therefore be final before gcab_cabinet_extract is called.
gboolean ExtractOnlyAccepted(GCabFile* file, gpointer userData) {
    const auto* accepted = static_cast<const std::unordered_set<GCabFile*>*>(userData);
    return accepted->count(file) != 0 ? TRUE : FALSE;
}

}  // namespace

// Gives the cleaned components, for example "docs\.\a.txt. " becomes "docs" and "a.txt", while
// "docs\..\a.txt" is refused. After a false result the vector may hold the components accepted so
// far and must not be used.
bool CCabFileMpt::SplitMemberName(const CKString& name, std::vector<std::u16string>& components) {
    components.clear();
    const std::u16string_view view = name.View();
    if (view.empty() || view.front() == u'\\' || view.front() == u'/')
        return false;
    size_t pos = 0;
    // The bound includes view.size() so that the last part is handled; pos then becomes size + 1
    // and ends the loop. Empty parts from doubled or trailing separators are skipped, so "a\\b\"
    // gives "a" and "b".
    while (pos <= view.size()) {
        size_t end = view.find_first_of(u"\\/", pos);
        if (end == std::u16string_view::npos)
            end = view.size();
        std::u16string_view part = view.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == u".")
            continue;
        for (char16_t c : part)
            if (plat::IsInvalidNameChar(c))
                return false;
        // A name of nothing but dots and spaces (".." among them) is no name.
        const std::u16string_view kept = plat::StripTrailingDotsAndSpaces(part);
        if (kept.empty())
            return false;
        std::u16string component(kept);
        // The limit counts UTF-8 bytes, not characters: 85 characters of three bytes each make 255
        // and pass, 86 make 258 and are refused.
        if (plat::Utf16ToUtf8(component).size() > kMaximumComponentBytes)
            return false;
        components.push_back(std::move(component));
    }
    // Reached by names such as ".", whose parts were all skipped and which leave no file name to
    // write.
    if (components.empty())
        return false;
    return true;
}

bool CCabFileMpt::ExtractCabFile(const CKString& cabinetPath, const CKString& destinationFolder, int& count,
                                 int32_t overwrite, std::vector<CKString>* refusedMembers) {
    count = 0;
    if (refusedMembers)
        refusedMembers->clear();
    std::string cabinetLinux, destinationLinux;
    if (SimpleFile::ConvertToLinuxPath(cabinetPath, cabinetLinux) != 0 ||
        SimpleFile::ConvertToLinuxPath(destinationFolder, destinationLinux) != 0)
        return false;

    CabFileObjectManager::ScopedUser user;
    uint32_t openError = 0;
    std::unique_ptr<CabFileObject> opened = CabFileObject::Open(cabinetLinux, openError);
    if (!opened)
        return false;
    // The manager takes over ownership here, so the object must be freed through CloseFileObject
    // and not by the unique_ptr.
    CabFileObject* object = opened.release();
    CabFileObjectManager::AddFileObject(object, true);
    // Declared before the cabinet, so it is destroyed after it: the library lets go of the stream
    // before the object behind it is closed. It covers each return below.
    struct CloseOnExit {
        CabFileObject* object;
        ~CloseOnExit() { CabFileObjectManager::CloseFileObject(object); }
    } closeOnExit{object};

    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GErrorHolder failure;
    if (!gcab_cabinet_load(cabinet.get(), object->GetInputStream(), nullptr, &failure.error)) {
        // The library refuses a cabinet that names one member twice: name
        // those members (every one of them), so the caller knows why.
        if (refusedMembers) {
            const std::vector<CKString> names = StatedMemberNames(cabinetLinux);
            // Names are compared exactly here, and each occurrence is listed: "a", "b", "a"
            // reports "a" twice.
            std::unordered_map<std::u16string, int> seen;
            for (const CKString& name : names) ++seen[std::u16string(name.View())];
            for (const CKString& name : names)
                if (seen[std::u16string(name.View())] > 1) refusedMembers->push_back(name);
        }
        return false;
    }

    // Decide on every member before anything is decompressed.
    std::vector<PlannedMember> planned;
    // accepted, planned and total describe the same set of members and must be changed together,
    // as the collision step below does when it drops one.
    std::unordered_set<GCabFile*> accepted;
    bool refusedAny = false;
    uint64_t total = 0;
    GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
    for (guint i = 0; folders && i < folders->len; ++i) {
        GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        for (GSList* it = files; it; it = it->next) {
            GCabFile* file = GCAB_FILE(it->data);
            const CKString name = DecodeMemberName(gcab_file_get_name(file));
            PlannedMember member{file, {}};
            if (!SplitMemberName(name, member.components)) {
                refusedAny = true;
                if (refusedMembers)
                    refusedMembers->push_back(name);
                continue;
            }
            // The sum is 64 bits wide, so the 32-bit sizes of a cabinet's files cannot overflow
            // it. Refused members are not counted.
            total += gcab_file_get_size(file);
            accepted.insert(file);
            planned.push_back(std::move(member));
        }
        // Only the list is freed; the files in it belong to their folder and remain valid for the
        // plan.
        g_slist_free(files);
    }
    // Two members that land on one file (names that differ only in case, or
    // in the trailing dots and spaces the platform drops) would overwrite
    // each other: neither is written, both are listed as refused.
    {
        std::unordered_map<std::u16string, int> targets;
        // Each component ends with a slash, so "ab", "c" and "a", "bc" give different keys. A file
        // "a" beside "a\b" is no collision here; whichever is written second finds an entry of the
        // wrong kind and WriteMember refuses it.
        auto targetOf = [](const PlannedMember& m) {
            std::u16string path;
            for (const std::u16string& c : m.components) {
                path += plat::FoldCase(c);
                path += u'/';
            }
            return path;
        };
        // Counting is finished before anything is dropped, so the first of two colliding members
        // is recognised as well as the second.
        for (const PlannedMember& m : planned) ++targets[targetOf(m)];
        std::vector<PlannedMember> kept;
        for (PlannedMember& m : planned) {
            if (targets[targetOf(m)] > 1) {
                refusedAny = true;
                accepted.erase(m.file);
                total -= gcab_file_get_size(m.file);
                if (refusedMembers)
                    refusedMembers->push_back(DecodeMemberName(gcab_file_get_name(m.file)));
                continue;
            }
            kept.push_back(std::move(m));
        }
        planned.swap(kept);
    }
    // Checked on the stated sizes before decompression starts; exactly kMaximumExtractedSize bytes
    // still pass.
    if (total > kMaximumExtractedSize)
        return false;
    // No destination path is given, so the content stays in memory, where gcab_file_get_bytes
    // finds it afterwards.
    if (!gcab_cabinet_extract(cabinet.get(), nullptr, &ExtractOnlyAccepted, nullptr, &accepted, nullptr,
                              &failure.error))
        return false;
    // All members are compared before the destination is created, so one short member means that
    // nothing is written at all.
    for (const PlannedMember& member : planned) {
        GBytes* bytes = gcab_file_get_bytes(member.file);
        if (!bytes || g_bytes_get_size(bytes) != gcab_file_get_size(member.file))
            return false;  // the cabinet does not hold what it states
    }

    if (!plat::EnsureDirectory(destinationLinux, 0777))
        return false;
    // Members are resolved from this descriptor, not from the path, so they all land in the same
    // folder even if it is renamed meanwhile.
    OwnedFd root(::open(destinationLinux.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0)
        return false;

    // Earlier refusals already settle the result, but the loop still writes the remaining members
    // and goes on after a failure.
    bool ok = !refusedAny;
    for (const PlannedMember& member : planned) {
        GBytes* bytes = gcab_file_get_bytes(member.file);
        gsize size = 0;
        const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
        GDateTime* when = gcab_file_get_date_time(member.file);
        const MemberResult result = WriteMember(root.Get(), member.components, data, size, when, overwrite != 0);
        // The date is a reference of our own and must be released, whereas the bytes are borrowed
        // from the file.
        if (when)
            g_date_time_unref(when);
        switch (result) {
        case MemberResult::Written:
            ++count;
            break;
        case MemberResult::Kept:
            break;
        case MemberResult::Refused:
            if (refusedMembers)
                refusedMembers->push_back(DecodeMemberName(gcab_file_get_name(member.file)));
            ok = false;
            break;
        case MemberResult::Failed:
            ok = false;
            break;
        }
    }
    return ok;
}

void CCabFileMpt::CreateCabFile(const CKString& cabinetPath, const std::vector<CabFileMember>& members) {
    std::string cabinetLinux;
    if (const uint32_t code = SimpleFile::ConvertToLinuxPath(cabinetPath, cabinetLinux); code != 0)
        KOVRA_THROW(ExceptionCreateFileForWriting, u"CreateFile(%s) for writing failed: 0x%x", cabinetPath, code);

    GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    // One time is taken for the whole cabinet, so its members carry the same date.
    std::unique_ptr<GDateTime, void (*)(GDateTime*)> now(g_date_time_new_now_utc(), &g_date_time_unref);
    GErrorHolder failure;
    for (const CabFileMember& member : members) {
        std::vector<std::u16string> components;
        if (!SplitMemberName(member.name, components))
            KOVRA_THROW(ExceptionInvalidArgument, u"CreateCabFile(%s): the member name \"%s\" is not allowed",
                        cabinetPath, member.name);
        // The cleaned components are joined again with backslashes: "docs/./a.txt." is stored as
        // "docs\a.txt".
        std::u16string stored;
        for (const auto& component : components) {
            if (!stored.empty())
                stored += u'\\';
            stored += component;
        }
        const std::string storedName = plat::Utf16ToUtf8(stored);
        ByteBuffer fromFile;
        if (!member.filePath.IsEmpty())
            SimpleFile(member.filePath).ReadTheFile(fromFile, 0);
        // A file path takes precedence over given bytes, which are ignored when both are set.
        const ByteBuffer& data = member.filePath.IsEmpty() ? member.bytes : fromFile;
        // g_bytes_new copies the data, so fromFile may go away at the end of this round. The file
        // entry holds its own reference, which is why ours is dropped right after it is created.
        GBytes* bytes = g_bytes_new(data.data(), data.size());
        GObjectPtr<GCabFile> file(gcab_file_new_with_bytes(storedName.c_str(), bytes));
        g_bytes_unref(bytes);
        gcab_file_set_date_time(file.get(), now.get());
        // One byte of 0x80 or above is enough to mark the name as UTF-8; plain ASCII names go
        // without the mark.
        const bool ascii = std::all_of(storedName.begin(), storedName.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        gcab_file_set_attributes(file.get(), GCAB_FILE_ATTRIBUTE_ARCH | (ascii ? 0 : GCAB_FILE_ATTRIBUTE_NAME_IS_UTF));
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &failure.error))
            KOVRA_THROW(ExceptionWriteFile, u"CreateCabFile(%s): the member \"%s\" cannot be added: %s", cabinetPath,
                        member.name, failure.Message());
    }

    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &failure.error))
        KOVRA_THROW(ExceptionWriteFile, u"CreateCabFile(%s) failed: %s", cabinetPath, failure.Message());
    // The cabinet is built completely in memory, so a failure while building it leaves an existing
    // file at the path as it was.
    GObjectPtr<GOutputStream> stream(g_memory_output_stream_new_resizable());
    if (!gcab_cabinet_write_simple(cabinet.get(), stream.get(), nullptr, nullptr, nullptr, &failure.error) ||
        !g_output_stream_close(stream.get(), nullptr, &failure.error))
        KOVRA_THROW(ExceptionWriteFile, u"CreateCabFile(%s) failed: %s", cabinetPath, failure.Message());
    // The bytes can only be taken from a stream that has been closed, so the close above must come
    // first. The holder keeps them alive until the file is written.
    GBytes* written = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(stream.get()));
    std::unique_ptr<GBytes, void (*)(GBytes*)> holder(written, &g_bytes_unref);
    gsize size = 0;
    const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(written, &size));
    SimpleFile::WriteFileAtomically(cabinetLinux, cabinetPath, data, size);
}
