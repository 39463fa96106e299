#include "renderingutilities/WatermarkDefinitions.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/win/Text.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/persist/UTF8Ini.h"

namespace {

// A parsed definitions file: its sections by folded name, each with its
// entries by folded key (the first of a repeated section or key, as the
// profile functions find them), and the ids of the watermarks that have a
// name.
struct ParsedFile {
    bool exists = false;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    std::map<std::u16string, std::map<std::u16string, std::u16string>> sections;
    std::map<int32_t, std::u16string> names;

    const std::u16string* Find(std::u16string_view section, std::u16string_view key) const {
        auto s = sections.find(plat::FoldCase(section));
        if (s == sections.end())
            return nullptr;
        auto k = s->second.find(plat::FoldCase(key));
        return k == s->second.end() ? nullptr : &k->second;
    }
};

// A section name that spells a watermark id: decimal digits, no sign and
// no leading zero, at most the largest 32-bit id.
bool ParseId(std::u16string_view name, int32_t& id) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name.front() == u'0'))
        return false;
    int64_t v = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    if (v > INT32_MAX)
        return false;
    id = static_cast<int32_t>(v);
    return true;
}

std::u16string Decimal(int32_t id) { return plat::Utf8ToUtf16(std::to_string(id)); }

class DefinitionsCache {
public:
    static DefinitionsCache& Instance() {
        static DefinitionsCache* cache = new DefinitionsCache;  // lives to the end of the process
        return *cache;
    }

    std::shared_ptr<const ParsedFile> Get(const CKString& path) {
        std::string linuxPath;
        if (path.IsEmpty() || MapPath(path, linuxPath) != 0)
            return std::make_shared<ParsedFile>();
        struct stat st {};
        const bool present = ::stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_files.find(linuxPath);
        if (it != m_files.end() && present && it->second->exists && it->second->inode == st.st_ino &&
            it->second->size == st.st_size &&
            it->second->mtimeSeconds == st.st_mtim.tv_sec && it->second->mtimeNanoseconds == st.st_mtim.tv_nsec)
            return it->second;
        auto parsed = std::make_shared<ParsedFile>();
        if (present) {
            std::vector<UTF8Ini::Section> all;
            parsed->exists = UTF8Ini::ReadAllSections(path, all);
            parsed->inode = st.st_ino;
            parsed->size = st.st_size;
            parsed->mtimeSeconds = st.st_mtim.tv_sec;
            parsed->mtimeNanoseconds = st.st_mtim.tv_nsec;
            for (const UTF8Ini::Section& s : all) {
                auto made = parsed->sections.try_emplace(plat::FoldCase(s.name.View()));
                if (!made.second)
                    continue;  // a repeated section is never found
                auto& entries = made.first->second;
                for (const auto& e : s.entries)
                    entries.emplace(plat::FoldCase(e.first.View()), e.second.ToU16String());
            }
            for (const auto& s : parsed->sections) {
                int32_t id = 0;
                auto name = s.second.find(plat::FoldCase(wmkeys::kName));
                if (ParseId(s.first, id) && name != s.second.end())
                    parsed->names.emplace(id, name->second);
            }
        }
        if (m_files.size() >= kMaximumFiles)
            m_files.clear();
        m_files[linuxPath] = parsed;
        return parsed;
    }

    // After a write of ours: the next read parses the file again even when
    // its time did not move.
    void Forget(const CKString& path) {
        std::string linuxPath;
        if (MapPath(path, linuxPath) != 0)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_files.erase(linuxPath);
    }

private:
    // A folder the mapping of a path depended on, as it was then.
    struct FolderStamp {
        std::string path;
        bool follow;  // the root and the drive folder may be links to folders
        dev_t device;
        ino_t inode;
        timespec modified;
        timespec changed;
    };
    // The Linux path of a drive path and the folders it was resolved in.
    // The mapping finds the names in those folders without regard to case;
    // while none of them changed (a folder's modification time moves with
    // every entry made, removed or renamed in it, by any process), the
    // mapping gives the same answer.
    struct MappedPath {
        std::string root;
        std::string linuxPath;
        std::vector<FolderStamp> folders;
    };

    static bool SameTime(const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    static bool StampsHold(const std::vector<FolderStamp>& folders) {
        for (const FolderStamp& f : folders) {
            struct stat st {};
            const int got = f.follow ? ::stat(f.path.c_str(), &st) : ::lstat(f.path.c_str(), &st);
            if (got != 0 || !S_ISDIR(st.st_mode) || st.st_dev != f.device || st.st_ino != f.inode ||
                !SameTime(st.st_mtim, f.modified) || !SameTime(st.st_ctim, f.changed))
                return false;
        }
        return true;
    }

    // The stamps of the folders that the mapping to linuxPath looked into:
    // the drive folder (or, while it is missing, the root that would hold
    // it) and each folder below it down to the first name that is no
    // folder (a link counts as none, as in the mapping). False when the
    // mapping is not to be kept: a path outside the drive folders (mapped
    // without looking at any folder), something other than a folder in the
    // drive folder's place, or a folder whose time is this second's or
    // later (a change in the same clock tick would leave the time as it is).
    static bool RecordStamps(const std::string& root, const std::string& linuxPath,
                             std::vector<FolderStamp>& folders) {
        const std::string drives = root + "/drive_";
        if (linuxPath.size() < drives.size() + 1 || linuxPath.compare(0, drives.size(), drives) != 0 ||
            (linuxPath.size() > drives.size() + 1 && linuxPath[drives.size() + 1] != '/'))
            return false;
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        auto keep = [&](const std::string& folder, bool follow, const struct stat& st) {
            if (st.st_mtim.tv_sec >= now.tv_sec - 1)
                return false;
            folders.push_back(FolderStamp{folder, follow, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim});
            return true;
        };
        size_t end = drives.size() + 1;
        const std::string drive = linuxPath.substr(0, end);
        struct stat st {};
        if (::stat(drive.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (::lstat(drive.c_str(), &st) == 0)
                return false;
            return ::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && keep(root, true, st);
        }
        if (!keep(drive, true, st))
            return false;
        while (end < linuxPath.size()) {
            const size_t slash = linuxPath.find('/', end + 1);
            end = slash == std::string::npos ? linuxPath.size() : slash;
            const std::string folder = linuxPath.substr(0, end);
            if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return true;  // its parent's stamp covers what takes its place
            if (!keep(folder, false, st))
                return false;
        }
        return true;
    }

    // SimpleFile::ConvertToLinuxPath, kept per path while the folders it
    // looked into stay as they were.
    uint32_t MapPath(const CKString& path, std::string& linuxPath) {
        const std::string root = plat::GetKovraRoot();
        const std::u16string key(path.View());
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const auto it = m_paths.find(key);
            if (it != m_paths.end()) {
                if (it->second.root == root && StampsHold(it->second.folders)) {
                    linuxPath = it->second.linuxPath;
                    return 0;
                }
                m_paths.erase(it);
            }
        }
        const uint32_t result = SimpleFile::ConvertToLinuxPath(path, linuxPath);
        if (result != 0)
            return result;
        MappedPath mapped{root, linuxPath, {}};
        if (RecordStamps(root, linuxPath, mapped.folders)) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_paths.size() >= kMaximumFiles)
                m_paths.clear();
            m_paths[key] = std::move(mapped);
        }
        return result;
    }

    static constexpr size_t kMaximumFiles = 16;
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<const ParsedFile>> m_files;
    std::map<std::u16string, MappedPath> m_paths;
};

struct StockWatermark {
    const char16_t* name;
    const char16_t* text;
};

}  // namespace

int32_t Add3PreExistingWm(const CKString& path) {
    if (path.IsEmpty() || SimpleFile::DoesFileExist(path))
        return 0;
    static const StockWatermark stock[] = {
        {u"Confidential", u"CONFIDENTIAL"},
        {u"Draft", u"DRAFT"},
        {u"Copy", u"COPY"},
    };
    struct Key {
        const char16_t* key;
        const char16_t* value;
    };
    // Grey, semi-transparent, 45 degrees across the page centre.
    static const Key common[] = {
        {wmkeys::kType, u"1"},          {wmkeys::kDensity, u"25"},     {wmkeys::kXOffset, u"0"},
        {wmkeys::kYOffset, u"0"},       {wmkeys::kVersion, u"1"},      {wmkeys::kRed, u"128"},
        {wmkeys::kGreen, u"128"},       {wmkeys::kBlue, u"128"},       {wmkeys::kFontHeight, u"96"},
        {wmkeys::kFontEsc, u"450"},     {wmkeys::kFontWeight, u"700"}, {wmkeys::kFontItalic, u"0"},
        {wmkeys::kFontUnderline, u"0"}, {wmkeys::kFontStrikeOut, u"0"}, {wmkeys::kFontCharSet, u"0"},
        {wmkeys::kFontFaceName, u"Liberation Sans"}, {wmkeys::kScale, u"100"},
    };
    bool ok = UTF8Ini::WritePrivateProfileStringW(CKString(wmkeys::kGeneral), wmkeys::kNextId, u"4", path);
    int32_t id = 1;
    for (const StockWatermark& w : stock) {
        const CKString section(std::u16string_view(Decimal(id++)));
        ok = ok && UTF8Ini::WritePrivateProfileStringW(section, wmkeys::kName, w.name, path);
        for (const Key& k : common)
            ok = ok && UTF8Ini::WritePrivateProfileStringW(section, k.key, k.value, path);
        ok = ok && UTF8Ini::WritePrivateProfileStringW(section, wmkeys::kText, w.text, path);
    }
    DefinitionsCache::Instance().Forget(path);
    return ok ? 1 : 0;
}

int32_t kWmFindWatermark(const CKString& path, int32_t id, char16_t* name, int32_t bufferChars, int32_t* next) {
    if (next)
        *next = kNoNextWatermark;
    if (!name || !next || bufferChars <= 255)
        return 0;
    name[0] = u'\0';
    std::shared_ptr<const ParsedFile> file = DefinitionsCache::Instance().Get(path);
    const std::u16string* nextText = file->Find(wmkeys::kGeneral, wmkeys::kNextId);
    const int32_t nextId = nextText ? UTF8Ini::ParseProfileInt(*nextText, 0) : 0;
    if (!(nextId > 1 || (id == kReservedWatermarkId && file->exists)))
        return 1;
    auto found = file->names.find(id);
    if (found != file->names.end()) {
        std::u16string_view shown = found->second.empty() ? std::u16string_view(u" ") : found->second;
        const size_t count = std::min(shown.size(), static_cast<size_t>(bufferChars) - 1);
        shown.copy(name, count);
        name[count] = u'\0';
    }
    auto after = file->names.upper_bound(id);
    if (after != file->names.end() && after->first < nextId)
        *next = after->first;
    return 1;
}

int32_t kWmGetType(const CKString& path, int32_t id) {
    std::shared_ptr<const ParsedFile> file = DefinitionsCache::Instance().Get(path);
    const std::u16string section = Decimal(id);
    if (file->sections.find(plat::FoldCase(section)) == file->sections.end())
        return 0;
    const std::u16string* type = file->Find(section, wmkeys::kType);
    switch (type ? UTF8Ini::ParseProfileInt(*type, 0) : 0) {
    case 0:
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

int32_t kWmDelete(const CKString& path, int32_t id) {
    if (path.IsEmpty() || id < 1)
        return 0;
    const bool ok =
        UTF8Ini::WritePrivateProfileStringW(CKString(std::u16string_view(Decimal(id))), nullptr, nullptr, path);
    DefinitionsCache::Instance().Forget(path);
    return ok ? 1 : 0;
}

int32_t kWmGetIntFromIni(const CKString& path, int32_t id, const CKString& key) {
    std::shared_ptr<const ParsedFile> file = DefinitionsCache::Instance().Get(path);
    const std::u16string* value = file->Find(Decimal(id), key.View());
    return value ? UTF8Ini::ParseProfileInt(*value, 0) : 0;
}

CKString kWmGetStrFromIni(const CKString& path, int32_t id, const CKString& key) {
    std::shared_ptr<const ParsedFile> file = DefinitionsCache::Instance().Get(path);
    const std::u16string* value = file->Find(Decimal(id), key.View());
    return value ? CKString(std::u16string_view(*value)) : CKString();
}
