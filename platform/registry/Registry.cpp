#include "platform/registry/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

namespace plat {

namespace {

// ---------------------------------------------------------------------------
// Rights and identities

constexpr uint32_t kReadRights = READ_CONTROL | SYNCHRONIZE | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

constexpr int64_t kHklmId = 1;
constexpr int64_t kHkuId = 2;
constexpr int64_t kMachineOwner = -1;
constexpr int kSchemaVersion = 1;

// Stores. The machine's store ("registry.db" in the Kovra root: HKLM,
// HKEY_USERS and .DEFAULT, the keys opened up to everyone) is readable by
// every user and written by its owner, the administrator. Each user's keys
// (the hive HKEY_USERS\<SID> and the keys the user makes below an opened-up
// key) are in a store of that user's own, "users/<SID>/registry.db", readable
// and writable by that user only. Every store is attached to the thread's
// connection under a schema name; the key ids of a user's store start at
// (uid + 1) << kStoreShift, so that an id names its store.
constexpr int kStoreShift = 31;
constexpr int64_t kMachineStore = -1;
constexpr mode_t kMachineStoreMode = 0644;
constexpr mode_t kUsersFolderMode = 01733;  // every user may add a folder, none may list or remove others'
constexpr size_t kMaxAttachedStores = 8;     // SQLite attaches at most 10 databases

int64_t StoreOfId(int64_t id) { return (id >> kStoreShift) - 1; }
int64_t FirstIdOfUser(uint32_t uid) { return (static_cast<int64_t>(uid) + 1) << kStoreShift; }
std::string SchemaName(int64_t store) { return store < 0 ? std::string("main") : "u" + std::to_string(store); }
constexpr int kBusyTimeoutMs = 30000;

// The "everyone" column: 0 the owner's rules, 1 open to every user and to
// low-integrity threads, 2 private to its owner, the owner's low-integrity
// threads included. A key created below a key of kind 1 (a shared folder
// such as the per-user "Low" key) belongs to its creator and is of kind 2,
// as a file made in a sticky folder; kind 2 passes down with its owner.
constexpr int kOwnerRules = 0;
constexpr int kOpenToEveryone = 1;
constexpr int kOwnersOwn = 2;

struct KeyRow {
    int64_t id = 0;
    int64_t parent = 0;
    int64_t owner = kMachineOwner;
    bool everyone = false;  // kind 1
    bool ownersOwn = false; // kind 2
    int Kind() const noexcept { return everyone ? kOpenToEveryone : ownersOwn ? kOwnersOwn : kOwnerRules; }
    void SetKind(int64_t kind) noexcept {
        everyone = kind == kOpenToEveryone;
        ownersOwn = kind == kOwnersOwn;
    }
};

// The thread's uid for the length of one registry call (one identity for
// the whole call): asked once, when the call first needs it (a value read
// from the cache on an open handle never does).
thread_local uint32_t t_callUid = 0;
thread_local bool t_callUidKnown = false;
thread_local bool t_inCall = false;
// Raised whenever this thread's own work renews its stamp: a write it
// committed, its caches dropped (see RegThreadChangeCount).
thread_local uint64_t t_ownChanges = 0;

uint32_t CallerUid() noexcept {
    if (!t_inCall)
        return GetThreadUid();
    if (!t_callUidKnown) {
        t_callUid = GetThreadUid();
        t_callUidKnown = true;
    }
    return t_callUid;
}

// `admin`: whether uid 0 has the administrator's powers (else it is an
// owner like any other).
uint32_t RightsOf(const KeyRow& key, int64_t uid, bool low, bool admin) {
    const bool root = admin && uid == 0;
    if (key.ownersOwn) {
        // Its owner at any integrity; the administrator (to clean up).
        const bool mine = key.owner == uid;
        return (mine || root ? kReadRights : 0) | (mine || (root && !low) ? kWriteRights : 0);
    }
    const bool readable = key.owner == kMachineOwner || root || key.owner == uid || key.everyone;
    const bool writable = key.everyone || (!low && (root || (key.owner != kMachineOwner && key.owner == uid)));
    return (readable ? kReadRights : 0) | (writable ? kWriteRights : 0);
}

// The rights the caller has on the key, of those in `wanted`. The kept
// process uid (see GetThreadUid) decides, except for the administrator's
// powers: where they would grant a wanted right, the kernel is asked
// whether the process still runs as uid 0.
uint32_t AllowedRights(const KeyRow& key, uint32_t wanted = ~0u) {
    const int64_t uid = CallerUid();
    const bool low = IsThreadLowIntegrity();
    const uint32_t rights = RightsOf(key, uid, low, true) & wanted;
    if (uid != 0 || HasThreadIdentity() || !(rights & ~RightsOf(key, uid, low, false)))
        return rights;
    const int64_t real = static_cast<int64_t>(geteuid());
    return RightsOf(key, real, low, true) & wanted;
}

// Generic rights to key rights; the WOW64 view selectors mean nothing here.
uint32_t NormalizeAccess(uint32_t access) {
    uint32_t out = access & ~(GENERIC_ALL | GENERIC_EXECUTE | GENERIC_WRITE | GENERIC_READ | KEY_WOW64_32KEY |
                              KEY_WOW64_64KEY);
    if (access & (GENERIC_READ | GENERIC_EXECUTE))
        out |= KEY_READ;
    if (access & GENERIC_WRITE)
        out |= KEY_WRITE;
    if (access & GENERIC_ALL)
        out |= KEY_ALL_ACCESS;
    return out;
}

// The rights a handle gets: the requested ones when the key allows them all.
bool GrantAccess(uint32_t requested, const KeyRow& key, uint32_t& granted) {
    uint32_t want = NormalizeAccess(requested);
    const uint32_t allowed = AllowedRights(key, want & MAXIMUM_ALLOWED ? ~0u : want);
    if (want & MAXIMUM_ALLOWED) {
        granted = allowed;
        return true;
    }
    if (want & ~allowed)
        return false;
    granted = want;
    return true;
}

// ---------------------------------------------------------------------------
// Names

// Case-folded names are stored big-endian, so that the bytes sort in
// code-unit order; names as given are stored little-endian.
class FoldedName {
public:
    explicit FoldedName(std::u16string_view name) {
        const size_t bytes = name.size() * 2;
        char* out = m_small;
        if (bytes > sizeof(m_small)) {
            m_big.resize(bytes);
            out = m_big.data();
        }
        for (size_t i = 0; i < name.size(); ++i) {
            const char16_t c = FoldCase(name[i]);
            out[2 * i] = static_cast<char>(c >> 8);
            out[2 * i + 1] = static_cast<char>(c & 0xFF);
        }
        m_data = out;
        m_size = bytes;
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;
    const char* data() const { return m_size ? m_data : ""; }
    int size() const { return static_cast<int>(m_size); }
    bool operator==(const FoldedName& other) const {
        return m_size == other.m_size && std::memcmp(data(), other.data(), m_size) == 0;
    }

private:
    char m_small[512];
    std::string m_big;
    const char* m_data = m_small;
    size_t m_size = 0;
};

std::string NameBlob(std::u16string_view name) {
    std::string out(name.size() * 2, '\0');
    for (size_t i = 0; i < name.size(); ++i) {
        out[2 * i] = static_cast<char>(name[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(name[i] >> 8);
    }
    return out;
}

std::u16string NameFromBlob(const void* data, int size) {
    std::u16string out;
    if (!data || size <= 0)
        return out;
    const auto* p = static_cast<const unsigned char*>(data);
    out.resize(static_cast<size_t>(size) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return out;
}

uint32_t CheckKeyName(std::u16string_view name) {
    if (name.empty())
        return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameLength)
        return ERROR_INVALID_PARAMETER;
    for (char16_t c : name)
        if (c == 0 || c == u'\\')
            return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

uint32_t SplitPath(std::u16string_view path, std::vector<std::u16string_view>& comps) {
    comps.clear();
    if (path.empty())
        return ERROR_SUCCESS;
    if (path.front() == u'\\')
        return ERROR_BAD_PATHNAME;
    if (path.back() == u'\\')
        path.remove_suffix(1);
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find(u'\\', pos);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view comp = path.substr(pos, end - pos);
        if (const uint32_t rc = CheckKeyName(comp); rc != ERROR_SUCCESS)
            return rc;
        comps.push_back(comp);
        pos = end + 1;
    }
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Store and connections

std::atomic<uint64_t> g_changeStamps{0};
uint64_t NextChangeStamp() noexcept { return g_changeStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// A counter in a small shared file beside the database that every writer
// of any process raises after each commit. A thread's cache of values read
// stays valid while the counter keeps its value (and for a second at most,
// which bounds what a writer that died between its commit and the raise can
// leave stale).
struct ChangeCounter {
    void* base = nullptr;
    std::atomic<uint64_t>* value = nullptr;
    bool writable = false;
    ~ChangeCounter() {
        if (base)
            munmap(base, kPageSize);
    }
    static constexpr size_t kPageSize = 4096;
};

// A reader of a store it may not write maps the counter read-only (and
// caches nothing while the counter file does not exist yet). The counter
// file belongs to the store's owner, with the store's mode.
std::shared_ptr<ChangeCounter> OpenChangeCounter(const std::string& dbPath, bool readOnly, mode_t mode, uid_t owner) {
    const std::string path = dbPath + "-changes";
    const int fd = readOnly ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                            : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(ChangeCounter::kPageSize) &&
                                (readOnly || ftruncate(fd, ChangeCounter::kPageSize) != 0))) {
        ::close(fd);
        return nullptr;
    }
    if (!readOnly && st.st_uid != owner && geteuid() == 0 && fchown(fd, owner, static_cast<gid_t>(-1)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* p = mmap(nullptr, ChangeCounter::kPageSize, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return nullptr;
    auto counter = std::make_shared<ChangeCounter>();
    counter->base = p;
    counter->writable = !readOnly;
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the counter is shared between processes");
    counter->value = static_cast<std::atomic<uint64_t>*>(p);
    return counter;
}

struct Store {
    std::mutex mutex;
    std::string path;     // the database file; empty until first use
    bool checked = false;  // the file was checked once in this process
    bool readOnly = false; // this process may not write the machine's store
    std::shared_ptr<ChangeCounter> counter;
};

Store& GetStore() {
    static Store* store = new Store;  // never destroyed: static destructors may still read the registry
    return *store;
}

std::atomic<uint64_t> g_generation{1};
std::atomic<uint64_t> g_forkGeneration{0};
// A failure that stays until the store is reset: the file is damaged or not
// ours. Checked before every call.
std::atomic<uint32_t> g_failure{ERROR_SUCCESS};

enum Stmt {
    kBegin,
    kBeginImmediate,
    kCommit,
    kRollback,
    kKeyById,
    kChild,
    kInsertKey,
    kTouchKey,
    kQueryValue,
    kUpdateValue,
    kInsertValue,
    kDeleteValue,
    kRenameValue,
    kEnumKey,
    kEnumValue,
    kListKeys,
    kListValues,
    kHasChildren,
    kDeleteKeyRow,
    kDeleteKeyValues,
    kSubtree,
    kSetEveryone,
    kRenameKey,
    kInfoKeys,
    kInfoValues,
    kKeyMeta,
    kStmtCount
};

// "$" stands for the schema of the store the statement works on; "allkeys"
// is the view of the keys of every attached store (for the children of a key,
// which may sit in several stores).
const char* const kSql[kStmtCount] = {
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT parent, owner, everyone FROM $keys WHERE id=?1",
    "SELECT id, owner, everyone FROM $keys WHERE parent=?1 AND fold=?2",
    "INSERT INTO $keys(parent, fold, name, owner, everyone, mtime) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    "UPDATE $keys SET mtime=?2 WHERE id=?1",
    "SELECT type, data FROM $vals WHERE key=?1 AND fold=?2",
    "UPDATE $vals SET type=?3, data=?4 WHERE key=?1 AND fold=?2",
    "INSERT INTO $vals(key, fold, name, type, data, seq) VALUES(?1, ?2, ?3, ?4, ?5, "
    "(SELECT COALESCE(MAX(seq), 0) + 1 FROM $vals WHERE key=?1))",
    "DELETE FROM $vals WHERE key=?1 AND fold=?2",
    "UPDATE $vals SET fold=?3, name=?4 WHERE key=?1 AND fold=?2",
    "SELECT name FROM allkeys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM $vals WHERE key=?1 ORDER BY seq LIMIT 1 OFFSET ?2",
    "SELECT name FROM allkeys WHERE parent=?1 ORDER BY fold",
    "SELECT name FROM $vals WHERE key=?1 ORDER BY seq",
    "SELECT 1 FROM allkeys WHERE parent=?1 LIMIT 1",
    "DELETE FROM $keys WHERE id=?1",
    "DELETE FROM $vals WHERE key=?1",
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM allkeys k JOIN tree ON k.parent=tree.id) "
    "SELECT a.id, a.parent, a.owner, a.everyone FROM allkeys a JOIN tree ON a.id=tree.id",
    "UPDATE $keys SET everyone=?2 WHERE id=?1",
    "UPDATE $keys SET fold=?2, name=?3, mtime=?4 WHERE id=?1",
    "SELECT COUNT(*), COALESCE(MAX(length(name)), 0) FROM allkeys WHERE parent=?1",
    "SELECT COUNT(*), COALESCE(MAX(length(name)), 0), COALESCE(MAX(length(data)), 0) FROM $vals WHERE key=?1",
    "SELECT parent, name, mtime FROM $keys WHERE id=?1",
};

std::string SqlFor(Stmt which, int64_t store) {
    std::string sql = kSql[which];
    const std::string schema = SchemaName(store) + ".";
    for (size_t at = sql.find('$'); at != std::string::npos; at = sql.find('$', at + schema.size()))
        sql.replace(at, 1, schema);
    return sql;
}


void LatchFailure(uint32_t code) {
    uint32_t expected = ERROR_SUCCESS;
    g_failure.compare_exchange_strong(expected, code);
}

uint64_t CoarseMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// A value as read: the status of the read (ERROR_SUCCESS, or the
// ERROR_FILE_NOT_FOUND / ERROR_KEY_DELETED of a miss), type and bytes.
struct CachedValue {
    uint32_t status = ERROR_SUCCESS;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

constexpr size_t kMaxCachedValues = 4096;
constexpr size_t kMaxCachedKeys = 4096;
constexpr size_t kMaxCachedValueSize = 64 * 1024;
constexpr uint64_t kCacheLifetimeMs = 1000;

struct Connection {
    sqlite3* db = nullptr;
    uint64_t generation = 0;
    uint64_t forkGeneration = 0;
    sqlite3_stmt* stmts[kStmtCount] = {};
    int lastError = SQLITE_OK;
    bool machineReadOnly = false;  // this process may not write the machine's store
    // The temporary view "allkeys" over the attached stores has been made.
    bool keysView = false;

    // The machine store's counter, then those of the attached users' stores.
    std::vector<std::shared_ptr<ChangeCounter>> counters;
    std::map<uint32_t, std::shared_ptr<ChangeCounter>> userCounters;
    // The users' stores tried on this connection: ERROR_SUCCESS when
    // attached, else why not.
    std::map<uint32_t, uint32_t> users;
    // Calls on this connection, and the last call that needed each attached
    // user's store (SQLite attaches only a few stores at once: the one
    // unused longest makes room).
    uint64_t calls = 0;
    std::map<uint32_t, uint64_t> lastUse;
    // Values read by this thread, keyed by key id and folded name; see
    // ChangeCounter.
    std::unordered_map<std::string, CachedValue> cache;
    uint64_t cacheVersion = 0;
    uint64_t cacheStartMs = 0;
    std::string probe;
    CachedValue scratch;
    // Keys opened by this thread: the base (a handle's key id, or a
    // predefined key with the thread's uid) and the case-folded path below
    // it to the key's row. Only keys found are kept; valid under the same
    // counters as the values.
    std::unordered_map<std::string, KeyRow> keys;
    std::string keyProbe;
    // The same keys by the path exactly as the caller gave it (the base and
    // uid as above, then the path's code units): a path opened again is
    // neither split nor folded. Valid and emptied with `keys`.
    std::unordered_map<std::string, KeyRow> keysAsGiven;
    std::string asGivenProbe;
    // Names listed by this thread, by key id: sub-keys and values. Valid
    // under the same counters; a value written by this thread drops its
    // key's value names.
    std::unordered_map<int64_t, std::vector<std::u16string>> keyLists;
    std::unordered_map<int64_t, std::vector<std::u16string>> valueLists;

    // Changes with every reset of the caches and every write this thread
    // commits (see RegChangeStamp); taken from one process-wide sequence, so
    // that no two connections ever show the same stamp.
    uint64_t stamp = NextChangeStamp();
    uint32_t stampUid = 0;
    bool stampLow = false;

    // For RegReads: moves whenever the caches start anew, the identity
    // changes or a write is not one of this thread's value-only writes on
    // current caches; those writes are listed (key id and folded name, as
    // in `cache`) since it last moved.
    uint64_t epoch = NextChangeStamp();
    std::vector<std::string> ownWrites;
    static constexpr size_t kMaxOwnWrites = 256;
    void NewEpoch() {
        epoch = NextChangeStamp();
        ownWrites.clear();
    }

    // Whether the caches may be used, after dropping what may be stale.
    bool CachesValid() {
        uint64_t version = 0;
        for (const auto& counter : counters) {
            if (!counter)
                return false;
            version += counter->value->load(std::memory_order_acquire);
        }
        if (counters.empty())
            return false;
        const uint64_t now = CoarseMilliseconds();
        if (version != cacheVersion || now - cacheStartMs > kCacheLifetimeMs) {
            cache.clear();
            keys.clear();
            keysAsGiven.clear();
            keyLists.clear();
            valueLists.clear();
            stamp = NextChangeStamp();
            NewEpoch();
            cacheVersion = version;
            cacheStartMs = now;
            // The process's uid is asked again as often as the caches start
            // anew (see GetThreadUid): the next call acts for what it is now.
            RefreshProcessIdentity();
        }
        if (cache.size() >= kMaxCachedValues)
            cache.clear();
        if (keys.size() >= kMaxCachedKeys)
            keys.clear();
        if (keysAsGiven.size() >= kMaxCachedKeys)
            keysAsGiven.clear();
        if (keyLists.size() + valueLists.size() >= kMaxCachedKeys) {
            keyLists.clear();
            valueLists.clear();
        }
        return true;
    }
    void DropCaches() {
        cache.clear();
        keys.clear();
        keysAsGiven.clear();
        keyLists.clear();
        valueLists.clear();
        NewStamp();
    }
    // A stamp and an epoch of their own, the caches kept: they stay checked
    // against the stores' counters and their lifetime on every use.
    void NewStamp() {
        stamp = NextChangeStamp();
        NewEpoch();
        ++t_ownChanges;
    }
    // The values the write transaction under way changed and nothing else
    // (see NoteCommit); cleared when a transaction begins.
    std::vector<std::string> changedValues;
    bool changedValuesOnly = false;
    void NoteValueChange(int64_t key, const FoldedName& name) {
        std::string entry(reinterpret_cast<const char*>(&key), sizeof(key));
        entry.append(name.data(), static_cast<size_t>(name.size()));
        changedValues.push_back(std::move(entry));
        changedValuesOnly = true;
    }
    // After a write's commit: raises the counters. When the caches were
    // current up to this very write (nobody else raised a counter since)
    // and it changed only values, they stay, less those values.
    void NoteCommit() {
        stamp = NextChangeStamp();
        ++t_ownChanges;
        uint64_t before = 0;
        uint64_t raised = 0;
        bool known = !counters.empty();
        for (const auto& counter : counters) {
            if (!counter) {
                known = false;
            } else if (counter->writable) {
                before += counter->value->fetch_add(1, std::memory_order_acq_rel);
                ++raised;
            } else {
                before += counter->value->load(std::memory_order_acquire);
            }
        }
        if (known && changedValuesOnly && before == cacheVersion) {
            for (const std::string& entry : changedValues) {
                cache.erase(entry);
                int64_t keyId = 0;
                std::memcpy(&keyId, entry.data(), sizeof(keyId));
                valueLists.erase(keyId);
            }
            cacheVersion = before + raised;
            if (ownWrites.size() + changedValues.size() > kMaxOwnWrites) {
                NewEpoch();
            } else {
                for (std::string& entry : changedValues)
                    ownWrites.push_back(std::move(entry));
            }
        } else {
            NewEpoch();
        }
        changedValues.clear();
        changedValuesOnly = false;
    }

    ~Connection() {
        for (sqlite3_stmt*& s : stmts)
            if (s)
                sqlite3_finalize(s);
        for (auto& [store, list] : userStmts)
            for (sqlite3_stmt*& s : list)
                if (s)
                    sqlite3_finalize(s);
        if (db)
            sqlite3_close_v2(db);
    }

    sqlite3_stmt* Get(Stmt which, int64_t store = kMachineStore) {
        sqlite3_stmt** slot = store == kMachineStore ? &stmts[which] : &userStmts[store][which];
        if (!*slot) {
            const std::string sql = SqlFor(which, store);
            const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) {
                lastError = rc;
                *slot = nullptr;
            }
        }
        return *slot;
    }
    std::map<int64_t, std::array<sqlite3_stmt*, kStmtCount>> userStmts;
};

// A failed SQLite call as a registry error; damage sticks to the store.
uint32_t MapSqlite(int rc, bool writing) {
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        LatchFailure(ERROR_REGISTRY_CORRUPT);
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_IOERR:
        return ERROR_REGISTRY_IO_FAILED;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_FULL:
    case SQLITE_READONLY:
        return ERROR_CANTWRITE;
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

// Connections of a parent process seen in a forked child must not be
// touched; they are kept reachable and never closed.
std::mutex& AbandonedMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::vector<Connection*>* g_abandoned = nullptr;

void Dispose(Connection* c) {
    if (!c)
        return;
    if (c->forkGeneration == g_forkGeneration.load()) {
        delete c;
        return;
    }
    std::lock_guard<std::mutex> hold(AbandonedMutex());
    if (!g_abandoned)
        g_abandoned = new std::vector<Connection*>;
    g_abandoned->push_back(c);
}

// Plain thread-locals (no destructor) so that they stay usable while the
// thread's other thread-local objects are destroyed.
thread_local Connection* t_connection = nullptr;
thread_local bool t_connectionClosed = false;

// The connection a thread that ended left for the next thread that needs
// one: opening a connection, checking the store and attaching a user's store
// cost more than a thread's first calls. It is left only while it is to the
// current store of this process, with no transaction open. A user's store
// it could not attach (absent, say) is forgotten first, so that the taker
// tries it again as a new connection would. The taker gets a stamp and an
// epoch of its own and keeps the caches, which every use checks as the
// thread's continuing connection would (the stores' counters, their
// lifetime; keys of a user's hive are kept under the uid they were found
// for).
std::mutex& LeftConnectionMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
Connection* g_leftConnection = nullptr;

bool CanBeLeft(const Connection& c) {
    return c.generation == g_generation.load(std::memory_order_acquire) &&
           c.forkGeneration == g_forkGeneration.load() &&
           g_failure.load(std::memory_order_acquire) == ERROR_SUCCESS && c.db && sqlite3_get_autocommit(c.db) != 0;
}

// Keeps the ending thread's connection for the next thread, or disposes it.
void LeaveOrDispose(Connection* c) {
    if (c && CanBeLeft(*c)) {
        // Only attached stores stay known: one that failed (a store made
        // since by another connection, or one now readable) is tried again.
        std::erase_if(c->users, [](const auto& entry) { return entry.second != ERROR_SUCCESS; });
        std::lock_guard<std::mutex> hold(LeftConnectionMutex());
        if (!g_leftConnection) {
            g_leftConnection = c;
            return;
        }
    }
    Dispose(c);
}

// The left connection when it is to the store of that generation; a stale one
// is disposed.
Connection* TakeLeftConnection(uint64_t generation, uint64_t fork) {
    Connection* c;
    {
        std::lock_guard<std::mutex> hold(LeftConnectionMutex());
        c = std::exchange(g_leftConnection, nullptr);
    }
    if (c && (c->generation != generation || c->forkGeneration != fork)) {
        Dispose(c);
        c = nullptr;
    }
    return c;
}

struct ConnectionGuard {
    ~ConnectionGuard() {
        LeaveOrDispose(t_connection);
        t_connection = nullptr;
        t_connectionClosed = true;
    }
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a statement that yields one text or integer; answers its rc.
int QuerySingle(sqlite3* db, const char* sql, std::string* text, int64_t* number) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        if (text) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            *text = t ? reinterpret_cast<const char*>(t) : "";
        }
        if (number)
            *number = sqlite3_column_int64(s, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    return rc;
}

std::string HexBlob(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    out.push_back('\'');
    return out;
}

std::string FoldBlobString(std::u16string_view name) {
    FoldedName f(name);
    return std::string(f.data(), static_cast<size_t>(f.size()));
}

std::string RootRowSql(int64_t id, int64_t parent, std::u16string_view name, uint64_t now) {
    return "INSERT INTO keys(id, parent, fold, name, owner, everyone, mtime) VALUES(" + std::to_string(id) + ", " +
           std::to_string(parent) + ", " + HexBlob(FoldBlobString(name)) + ", " + HexBlob(NameBlob(name)) +
           ", -1, 0, " + std::to_string(now) + ");";
}

// Makes the tables of an empty store. The machine's store gets the hive
// roots; a user's store starts its key ids at the user's range.
uint32_t CreateSchema(sqlite3* db, int64_t store) {
    const std::string schema = SchemaName(store);
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return MapSqlite(rc, true);
    int64_t version = 0;
    int64_t objects = 0;
    rc = QuerySingle(db, ("PRAGMA " + schema + ".user_version").c_str(), nullptr, &version);
    if (rc == SQLITE_OK)
        rc = QuerySingle(db, ("SELECT COUNT(*) FROM " + schema + ".sqlite_master").c_str(), nullptr, &objects);
    if (rc != SQLITE_OK) {
        Exec(db, "ROLLBACK");
        return MapSqlite(rc, true);
    }
    if (version == kSchemaVersion) {
        Exec(db, "ROLLBACK");
        return ERROR_SUCCESS;
    }
    if (version != 0 || objects != 0) {
        // Some other database: leave it alone.
        Exec(db, "ROLLBACK");
        if (store == kMachineStore)
            LatchFailure(ERROR_BADDB);
        return ERROR_BADDB;
    }
    const uint64_t now = FileTimeNow();
    const std::string p = schema + ".";
    std::string sql =
        "CREATE TABLE " + p + "keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, fold BLOB NOT NULL, "
        "name BLOB NOT NULL, owner INTEGER NOT NULL, everyone INTEGER NOT NULL DEFAULT 0, mtime INTEGER NOT NULL);"
        "CREATE UNIQUE INDEX " + p + "keys_child ON keys(parent, fold);"
        "CREATE TABLE " + p + "vals(key INTEGER NOT NULL, fold BLOB NOT NULL, name BLOB NOT NULL, type INTEGER NOT NULL, "
        "data BLOB NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID;"
        "CREATE INDEX " + p + "vals_order ON vals(key, seq);";
    if (store == kMachineStore) {
        sql += RootRowSql(kHklmId, 0, u"HKEY_LOCAL_MACHINE", now);
        sql += RootRowSql(kHkuId, 0, u"HKEY_USERS", now);
        sql += RootRowSql(3, kHkuId, u".DEFAULT", now);
    } else {
        sql += "INSERT INTO " + p + "sqlite_sequence(name, seq) VALUES('keys', " +
               std::to_string(FirstIdOfUser(static_cast<uint32_t>(store))) + ");";
    }
    sql += "PRAGMA " + schema + ".user_version=" + std::to_string(kSchemaVersion) + ";";
    rc = Exec(db, sql.c_str());
    if (rc == SQLITE_OK)
        rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
        Exec(db, "ROLLBACK");
        return MapSqlite(rc, true);
    }
    return ERROR_SUCCESS;
}

// The view of the keys of every attached store.
uint32_t RebuildKeysView(Connection& c) {
    std::string sql = "DROP VIEW IF EXISTS temp.allkeys; CREATE TEMP VIEW allkeys AS "
                      "SELECT id, parent, fold, name, owner, everyone FROM main.keys";
    for (const auto& [uid, status] : c.users)
        if (status == ERROR_SUCCESS)
            sql += " UNION ALL SELECT id, parent, fold, name, owner, everyone FROM " + SchemaName(uid) + ".keys";
    const int rc = Exec(c.db, sql.c_str());
    c.keysView = rc == SQLITE_OK;
    return rc == SQLITE_OK ? ERROR_SUCCESS : MapSqlite(rc, false);
}

// Examines an existing store file without opening it for reading or
// writing. POSIX locks belong to the process: closing any descriptor of a
// file that a connection of this process holds open drops every lock that
// connection holds on it, and another process may then checkpoint the log
// under its readers. A path-only descriptor holds no locks, so closing it
// drops none. 0, or the error an open for reading and writing would meet
// (ELOOP for a link, EISDIR for a folder, EACCES or EROFS when the caller
// may not write it, as readOnly then tells when it may read it).
int ExamineStoreFile(const std::string& path, struct stat& st, bool* readOnly) {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const bool statted = ::fstat(fd, &st) == 0;
    const int statError = errno;
    ::close(fd);
    if (!statted)
        return statError;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0)
        return 0;
    const int writeError = errno;
    if (readOnly && (writeError == EACCES || writeError == EROFS))
        *readOnly = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    return writeError;
}

uint32_t ErrnoToRegistryError(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_CANTOPEN;
    }
}

// The user's store file, checked (and with create made): a folder of the
// user's own (or made by uid 0 for the user) that nobody else may write, and
// a file of the same owner that nobody else may read. The users' folder lets
// every user add a folder of its own but list or remove nobody else's.
uint32_t PrepareUserStoreFile(const std::string& machinePath, uint32_t uid, bool create, std::string& path) {
    const std::string root = machinePath.substr(0, machinePath.find_last_of('/'));
    const std::string users = root + "/users";
    const std::string folder = users + "/" + Utf16ToUtf8(GetUserSidString(uid));
    path = folder + "/registry.db";
    const bool asRoot = geteuid() == 0;
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !create)
            return ErrnoToRegistryError(errno);
        if (::mkdir(users.c_str(), kUsersFolderMode) == 0)
            ::chmod(users.c_str(), kUsersFolderMode);  // past the umask
        else if (errno != EEXIST)
            return ErrnoToRegistryError(errno);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return ErrnoToRegistryError(errno);
        if (::lstat(folder.c_str(), &st) != 0)
            return ErrnoToRegistryError(errno);
        if (asRoot && st.st_uid == 0 && uid != 0 && ::lchown(folder.c_str(), uid, static_cast<gid_t>(-1)) == 0)
            st.st_uid = uid;
    }
    // Owned by the user, by uid 0 or by this process's own user (acting for
    // the user): nobody else can have planted it.
    const auto trusted = [&](uid_t who) { return who == uid || who == 0 || who == geteuid(); };
    if (!S_ISDIR(st.st_mode) || !trusted(st.st_uid) || (st.st_mode & 077))
        return ERROR_ACCESS_DENIED;
    // An existing file is examined by its path only (see ExamineStoreFile):
    // another thread's connection may have it open.
    const int examined = ExamineStoreFile(path, st, nullptr);
    if (examined == 0) {
        if (!S_ISREG(st.st_mode) || !trusted(st.st_uid) || (st.st_mode & 077))
            return ERROR_ACCESS_DENIED;
        if (asRoot && st.st_uid == 0 && uid != 0 &&
            ::fchownat(AT_FDCWD, path.c_str(), uid, static_cast<gid_t>(-1), AT_SYMLINK_NOFOLLOW) != 0)
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    if (examined != ENOENT || !create)
        return ErrnoToRegistryError(examined);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT, 0600);
    if (fd < 0)
        return ErrnoToRegistryError(errno);
    uint32_t rc = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !trusted(st.st_uid) || (st.st_mode & 077))
        rc = ERROR_ACCESS_DENIED;
    else if (asRoot && st.st_uid == 0 && uid != 0 && fchown(fd, uid, static_cast<gid_t>(-1)) != 0)
        rc = ERROR_ACCESS_DENIED;
    ::close(fd);
    return rc;
}

// Makes room for one more user's store: forgets a store that could not be
// attached, else detaches the attached one unused longest that neither the
// current call nor the thread's own user needs (outside any transaction).
// Handles to its keys attach it again when they are used.
uint32_t DetachUnusedUserStore(Connection& c) {
    for (auto it = c.users.begin(); it != c.users.end(); ++it)
        if (it->second != ERROR_SUCCESS) {
            c.users.erase(it);
            return ERROR_SUCCESS;
        }
    if (!sqlite3_get_autocommit(c.db))
        return ERROR_TOO_MANY_OPEN_FILES;
    const uint32_t own = CallerUid();
    std::optional<uint32_t> victim;
    for (const auto& [uid, used] : c.lastUse)
        if (uid != own && used < c.calls && (!victim || used < c.lastUse[*victim]))
            victim = uid;
    if (!victim)
        return ERROR_TOO_MANY_OPEN_FILES;
    const auto statements = c.userStmts.find(*victim);
    if (statements != c.userStmts.end()) {
        for (sqlite3_stmt*& stmt : statements->second)
            if (stmt)
                sqlite3_finalize(stmt);
        c.userStmts.erase(statements);
    }
    Exec(c.db, "DROP VIEW IF EXISTS temp.allkeys");
    c.keysView = false;
    if (Exec(c.db, ("DETACH DATABASE " + SchemaName(*victim)).c_str()) != SQLITE_OK) {
        RebuildKeysView(c);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    // The store's own entry among the users' counters (after the machine's):
    // a counter that could not be opened is null, and any one null entry of
    // a user's store stands for it.
    const std::shared_ptr<ChangeCounter> counter = c.userCounters[*victim];
    const auto entry = c.counters.empty() ? c.counters.end()
                                          : std::find(c.counters.begin() + 1, c.counters.end(), counter);
    if (entry != c.counters.end())
        c.counters.erase(entry);
    c.userCounters.erase(*victim);
    c.users.erase(*victim);
    c.lastUse.erase(*victim);
    c.DropCaches();
    return RebuildKeysView(c);
}

// Attaches the user's store to the connection (outside any transaction);
// with create it is made when it does not exist. A store that could not be
// attached is not tried again on this connection, except to make it.
uint32_t AttachUserStore(Connection& c, uint32_t uid, bool create) {
    const auto known = c.users.find(uid);
    if (known != c.users.end() && known->second == ERROR_SUCCESS)
        c.lastUse[uid] = c.calls;
    if (known != c.users.end() && (known->second == ERROR_SUCCESS || !create || known->second != ERROR_FILE_NOT_FOUND))
        return known->second;
    if (known == c.users.end() && c.users.size() >= kMaxAttachedStores) {
        if (const uint32_t rc = DetachUnusedUserStore(c); rc != ERROR_SUCCESS)
            return rc;
    }
    std::string machinePath;
    {
        Store& store = GetStore();
        std::lock_guard<std::mutex> hold(store.mutex);
        machinePath = store.path;
    }
    std::string path;
    uint32_t rc = PrepareUserStoreFile(machinePath, uid, create, path);
    if (rc == ERROR_SUCCESS) {
        sqlite3_stmt* attach = nullptr;
        int src = sqlite3_prepare_v2(c.db, "ATTACH DATABASE ?1 AS ?2", -1, &attach, nullptr);
        const std::string schema = SchemaName(uid);
        if (src == SQLITE_OK) {
            sqlite3_bind_text(attach, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(attach, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
            src = sqlite3_step(attach);
            if (src == SQLITE_DONE)
                src = SQLITE_OK;
        }
        sqlite3_finalize(attach);
        rc = src == SQLITE_OK ? ERROR_SUCCESS : MapSqlite(src, false);
        if (rc == ERROR_SUCCESS) {
            std::string mode;
            QuerySingle(c.db, ("PRAGMA " + schema + ".journal_mode=WAL").c_str(), &mode, nullptr);
            int64_t version = 0;
            src = QuerySingle(c.db, ("PRAGMA " + schema + ".user_version").c_str(), nullptr, &version);
            rc = src != SQLITE_OK ? MapSqlite(src, false)
                 : version == kSchemaVersion ? ERROR_SUCCESS
                                             : CreateSchema(c.db, uid);
            if (rc != ERROR_SUCCESS)
                Exec(c.db, ("DETACH DATABASE " + schema).c_str());
        }
    }
    c.users[uid] = rc;
    if (rc != ERROR_SUCCESS)
        return rc;
    c.userCounters[uid] = OpenChangeCounter(path, false, 0600, uid);
    c.counters.push_back(c.userCounters[uid]);
    c.lastUse[uid] = c.calls;
    // A key of the new store may answer a path before another store's.
    c.DropCaches();
    return RebuildKeysView(c);
}

// "file:" + the path, escaped, + "?mode=ro".
std::string ReadOnlyUri(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(digits[c >> 4]);
            uri.push_back(digits[c & 0xF]);
        }
    }
    return uri + "?mode=ro";
}

uint32_t OpenConnection(uint64_t generation, std::unique_ptr<Connection>& out) {
    Store& store = GetStore();
    std::string path;
    bool needCheck;
    std::shared_ptr<ChangeCounter> counterRef;
    {
        std::lock_guard<std::mutex> hold(store.mutex);
        if (store.path.empty())
            store.path = GetRegistryStorePath();
        path = store.path;
        needCheck = !store.checked;
        counterRef = store.counter;
    }
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!EnsureDirectory(folder, 0755))
        return ERROR_CANTOPEN;
    // The machine's store is readable by every user and written by its
    // owner; another user opens it read-only.
    // An existing store is examined by its path only (see ExamineStoreFile):
    // other threads' connections have it open.
    bool readOnly = false;
    struct stat fileStat{};
    int examined = ExamineStoreFile(path, fileStat, &readOnly);
    if (examined == ENOENT) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kMachineStoreMode);
        if (fd >= 0) {
            ::fchmod(fd, kMachineStoreMode);  // past the umask
            const std::string users = folder + "/users";
            if (::mkdir(users.c_str(), kUsersFolderMode) == 0)
                ::chmod(users.c_str(), kUsersFolderMode);
            examined = fstat(fd, &fileStat) == 0 ? 0 : errno;
            ::close(fd);   // new: no connection has it open yet
        } else {
            examined = errno == EEXIST ? ExamineStoreFile(path, fileStat, &readOnly) : errno;
        }
    }
    if (examined != 0 && !readOnly)
        return examined == EACCES ? ERROR_ACCESS_DENIED : examined == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_CANTOPEN;

    auto conn = std::make_unique<Connection>();
    conn->generation = generation;
    conn->forkGeneration = g_forkGeneration.load();
    // Read-only through the name, not the flags: the users' stores attached
    // later take the connection's flags and are written.
    int rc = sqlite3_open_v2(readOnly ? ReadOnlyUri(path).c_str() : path.c_str(), &conn->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return MapSqlite(rc, false);
    sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
    if (!readOnly) {
        // The write-ahead log and its index stay when the last writer
        // closes, so that readers who may not create them find them.
        // The log is emptied when the last writer closes, so that the store
        // file itself holds everything (and damage to it shows).
        int persist = 1;
        sqlite3_file_control(conn->db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        Exec(conn->db, "PRAGMA journal_size_limit=0");
    }

    // First use of the store may meet other threads and processes doing the
    // same: an answer "busy" (some steps take no busy wait) is tried again
    // until the time-out, and nothing is decided from reads that another
    // writer could change in between.
    const uint64_t deadline = CoarseMilliseconds() + kBusyTimeoutMs;
    auto retryBusy = [&deadline](auto step) {
        for (unsigned attempt = 0;; ++attempt) {
            const int result = step();
            const int primary = result & 0xFF;
            if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || CoarseMilliseconds() >= deadline)
                return result;
            usleep(std::min(1000u << std::min(attempt, 4u), 20000u));
        }
    };

    if (needCheck) {
        // Read-only checks first: a damaged or foreign file must not be
        // written to.
        std::string result;
        rc = retryBusy([&] { return QuerySingle(conn->db, "PRAGMA quick_check", &result, nullptr); });
        if (rc != SQLITE_OK)
            return MapSqlite(rc, false);
        if (result != "ok") {
            LatchFailure(ERROR_REGISTRY_CORRUPT);
            return ERROR_REGISTRY_CORRUPT;
        }
        // Version and object count from one snapshot: a schema another
        // thread commits meanwhile is seen whole or not at all.
        int64_t version = 0;
        int64_t objects = 0;
        rc = retryBusy([&] {
            int step = Exec(conn->db, "BEGIN");
            if (step == SQLITE_OK)
                step = QuerySingle(conn->db, "PRAGMA user_version", nullptr, &version);
            if (step == SQLITE_OK)
                step = QuerySingle(conn->db, "SELECT COUNT(*) FROM sqlite_master", nullptr, &objects);
            Exec(conn->db, step == SQLITE_OK ? "COMMIT" : "ROLLBACK");
            return step;
        });
        if (rc != SQLITE_OK)
            return MapSqlite(rc, false);
        if ((version != 0 && version != kSchemaVersion) || (version == 0 && objects != 0)) {
            // Some other program's database: leave it exactly as it is.
            LatchFailure(ERROR_BADDB);
            return ERROR_BADDB;
        }
    }

    std::string mode;
    rc = retryBusy([&] { return QuerySingle(conn->db, "PRAGMA journal_mode=WAL", &mode, nullptr); });
    if (rc != SQLITE_OK)
        return MapSqlite(rc, true);
    rc = retryBusy([&] { return Exec(conn->db, "PRAGMA synchronous=NORMAL"); });
    if (rc != SQLITE_OK)
        return MapSqlite(rc, true);

    int64_t version = 0;
    rc = retryBusy([&] { return QuerySingle(conn->db, "PRAGMA user_version", nullptr, &version); });
    if (rc != SQLITE_OK)
        return MapSqlite(rc, false);
    if (version != kSchemaVersion) {
        // Only the store's owner makes its tables.
        if (readOnly)
            return ERROR_CANTOPEN;
        uint32_t err = ERROR_SUCCESS;
        retryBusy([&] {
            err = CreateSchema(conn->db, kMachineStore);
            return err == ERROR_BUSY ? SQLITE_BUSY : SQLITE_OK;
        });
        if (err != ERROR_SUCCESS)
            return err;
    }

    {
        std::lock_guard<std::mutex> hold(store.mutex);
        if (g_generation.load() == generation) {
            store.checked = true;
            store.readOnly = readOnly;
            if (!store.counter)
                store.counter = OpenChangeCounter(path, readOnly, kMachineStoreMode, fileStat.st_uid);
            counterRef = store.counter;
        }
    }
    conn->counters.push_back(std::move(counterRef));
    conn->machineReadOnly = readOnly;
    // The keys view is made once the caller's own store is attached (or
    // known to be absent): see ConnectionRef::Acquire.
    out = std::move(conn);
    return ERROR_SUCCESS;
}

std::once_flag g_forkHandlerOnce;

void InstallForkHandler();

// The calling thread's connection to the current store.
class ConnectionRef {
public:
    ConnectionRef() = default;
    ConnectionRef(const ConnectionRef&) = delete;
    ConnectionRef& operator=(const ConnectionRef&) = delete;
    ~ConnectionRef() {
        if (m_marked)
            t_inCall = false;
    }
    // ownStore: attach the calling user's own store (every call that may
    // walk a path or reach HKEY_CURRENT_USER needs it; a read on an open
    // handle reaches only the store of the handle's key).
    uint32_t Acquire(bool ownStore = true) {
        std::call_once(g_forkHandlerOnce, InstallForkHandler);
        t_callUidKnown = false;
        t_inCall = true;
        m_marked = true;
        if (const uint32_t failure = g_failure.load(std::memory_order_acquire); failure != ERROR_SUCCESS)
            return failure;
        const uint64_t generation = g_generation.load(std::memory_order_acquire);
        const uint64_t fork = g_forkGeneration.load(std::memory_order_relaxed);
        Connection* c = t_connection;
        if (c && c->generation == generation && c->forkGeneration == fork) {
            m_conn = c;
            ++c->calls;
            return ownStore ? AttachOwnStore() : ERROR_SUCCESS;
        }
        if (c) {
            Dispose(c);
            t_connection = nullptr;
        }
        if (!t_connectionClosed) {
            if (Connection* left = TakeLeftConnection(generation, fork)) {
                static thread_local ConnectionGuard guard;
                (void)guard;
                // What the ended thread read stays cached: every use checks
                // it against the stores' counters and its lifetime, and keys
                // of a user's hive are kept under that user's uid.
                left->NewStamp();
                t_connection = left;
                m_conn = left;
                ++left->calls;
                return AttachOwnStore();
            }
        }
        std::unique_ptr<Connection> fresh;
        if (const uint32_t rc = OpenConnection(generation, fresh); rc != ERROR_SUCCESS)
            return rc;
        // The caller's own store first, so that the keys view is made once
        // with it (attaching remakes the view).
        AttachUserStore(*fresh, CallerUid(), false);
        if (!fresh->keysView)
            if (const uint32_t rc = RebuildKeysView(*fresh); rc != ERROR_SUCCESS)
                return rc;
        if (t_connectionClosed) {
            // The thread is ending: this one call gets a connection of its own.
            m_temp = std::move(fresh);
            m_conn = m_temp.get();
        } else {
            static thread_local ConnectionGuard guard;
            (void)guard;
            t_connection = fresh.release();
            m_conn = t_connection;
        }
        return ERROR_SUCCESS;
    }
    Connection& operator*() const { return *m_conn; }
    Connection* operator->() const { return m_conn; }

private:
    uint32_t AttachOwnStore() {
        // The thread's own store, when it has one (made on first need). The
        // machine's keys stay usable without it; what fails is kept and
        // answers the calls that need the user's store.
        AttachUserStore(*m_conn, CallerUid(), false);
        return ERROR_SUCCESS;
    }
    Connection* m_conn = nullptr;
    std::unique_ptr<Connection> m_temp;
    bool m_marked = false;
};

// One use of a cached statement; reset when the use ends.
class Query {
public:
    Query(Connection& c, Stmt which, int64_t store = kMachineStore) : m_conn(c), m_stmt(c.Get(which, store)) {}
    ~Query() {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Prepared() const { return m_stmt != nullptr; }
    int PrepareError() const { return m_conn.lastError; }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void Bind(int i, const char* data, int size) { sqlite3_bind_blob(m_stmt, i, size ? data : "", size, SQLITE_STATIC); }
    void Bind(int i, const FoldedName& f) { Bind(i, f.data(), f.size()); }
    void Bind(int i, const std::string& blob) { Bind(i, blob.data(), static_cast<int>(blob.size())); }
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : m_conn.lastError; }
    int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    const uint8_t* Blob(int col) const { return static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, col)); }
    int Bytes(int col) const { return sqlite3_column_bytes(m_stmt, col); }
    std::u16string Name(int col) const {
        const void* p = sqlite3_column_blob(m_stmt, col);
        return NameFromBlob(p, sqlite3_column_bytes(m_stmt, col));
    }
    int Changes() const { return sqlite3_changes(m_conn.db); }

private:
    Connection& m_conn;
    sqlite3_stmt* m_stmt;
};

// A transaction; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_conn(c) {}
    ~Transaction() {
        if (m_active) {
            Query q(m_conn, kRollback);
            q.Step();
        }
    }
    uint32_t Begin(bool write) {
        m_conn.changedValues.clear();
        m_conn.changedValuesOnly = false;
        Query q(m_conn, write ? kBeginImmediate : kBegin);
        const int rc = q.Step();
        if (rc != SQLITE_DONE)
            return MapSqlite(rc, write);
        m_active = true;
        m_write = write;
        return ERROR_SUCCESS;
    }
    uint32_t Commit() {
        Query q(m_conn, kCommit);
        const int rc = q.Step();
        if (rc != SQLITE_DONE)
            return MapSqlite(rc, m_write);
        m_active = false;
        if (m_write)
            m_conn.NoteCommit();
        return ERROR_SUCCESS;
    }

private:
    Connection& m_conn;
    bool m_active = false;
    bool m_write = false;
};

// ---------------------------------------------------------------------------
// Handles

struct HandleEntry {
    int64_t keyId;
    uint32_t granted;
};

struct HandleTable {
    std::shared_mutex mutex;
    std::unordered_map<uintptr_t, HandleEntry> entries;
    uintptr_t next = 0x1000;
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable;
    return *table;
}

void ForkPrepare() {
    GetStore().mutex.lock();
    Handles().mutex.lock();
}
void ForkParent() {
    Handles().mutex.unlock();
    GetStore().mutex.unlock();
}
void ForkChild() {
    Handles().mutex.unlock();
    GetStore().mutex.unlock();
    g_forkGeneration.fetch_add(1);
}
void InstallForkHandler() { pthread_atfork(ForkPrepare, ForkParent, ForkChild); }

HKEY AddHandle(int64_t keyId, uint32_t granted) {
    HandleTable& t = Handles();
    std::unique_lock<std::shared_mutex> hold(t.mutex);
    uintptr_t h = t.next++;
    if (t.next >= 0x80000000u && t.next < 0x100000000ull)
        t.next = 0x100000000ull;
    t.entries.emplace(h, HandleEntry{keyId, granted});
    return HKEY(h);
}

bool FindHandle(HKEY key, HandleEntry& out) {
    HandleTable& t = Handles();
    std::shared_lock<std::shared_mutex> hold(t.mutex);
    auto it = t.entries.find(static_cast<uintptr_t>(key));
    if (it == t.entries.end())
        return false;
    out = it->second;
    return true;
}

// ---------------------------------------------------------------------------
// Keys

uint32_t LoadKey(Connection& c, int64_t id, KeyRow& row) {
    Query q(c, kKeyById, StoreOfId(id));
    q.Bind(1, id);
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
        row.id = id;
        row.parent = q.Int(0);
        row.owner = q.Int(1);
        row.SetKind(q.Int(2));
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : MapSqlite(rc, false);
}

uint32_t FindChildIn(Connection& c, int64_t store, int64_t parent, const FoldedName& fold, KeyRow& row) {
    Query q(c, kChild, store);
    q.Bind(1, parent);
    q.Bind(2, fold);
    const int rc = q.Step();
    if (rc == SQLITE_ROW) {
        row.id = q.Int(0);
        row.parent = parent;
        row.owner = q.Int(1);
        row.SetKind(q.Int(2));
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : MapSqlite(rc, false);
}

// A child of a key of the machine's store may sit in a user's store (a
// user's hive, a user's key below an opened-up key): the machine's store is
// asked first, then the attached users' stores.
uint32_t FindChild(Connection& c, int64_t parent, std::u16string_view name, KeyRow& row) {
    FoldedName fold(name);
    const int64_t store = StoreOfId(parent);
    uint32_t rc = FindChildIn(c, store, parent, fold, row);
    if (rc != ERROR_FILE_NOT_FOUND || store != kMachineStore)
        return rc;
    for (const auto& [uid, status] : c.users) {
        if (status != ERROR_SUCCESS)
            continue;
        rc = FindChildIn(c, uid, parent, fold, row);
        if (rc != ERROR_FILE_NOT_FOUND)
            return rc;
    }
    return ERROR_FILE_NOT_FOUND;
}

// The store a new key below parent goes to: its parent's, except that a
// user's hive and a key below an opened-up key go to their user's store.
int64_t StoreForNewKey(const KeyRow& parent, std::u16string_view name, int64_t owner) {
    const int64_t store = StoreOfId(parent.id);
    if (store != kMachineStore)
        return store;
    uint32_t uid = 0;
    if (parent.id == kHkuId && ParseUserSidString(name, uid))
        return uid;
    if (parent.everyone)
        return owner;
    return kMachineStore;
}

uint32_t TouchKey(Connection& c, int64_t id, uint64_t now = FileTimeNow());

uint32_t InsertKey(Connection& c, const KeyRow& parent, std::u16string_view name, int64_t owner, KeyRow& row) {
    int kind = kOwnerRules;
    if (parent.everyone) {
        kind = kOwnersOwn;
        owner = static_cast<int64_t>(CallerUid());
        // Below a key open to everyone a key named for a user is that
        // user's: nobody else but uid 0 makes it.
        uint32_t named = 0;
        if (ParseUserSidString(name, named) && static_cast<int64_t>(named) != owner && owner != 0)
            return ERROR_ACCESS_DENIED;
    } else if (parent.ownersOwn) {
        kind = kOwnersOwn;
        owner = parent.owner;
    }
    const int64_t store = StoreForNewKey(parent, name, owner);
    if (store != kMachineStore) {
        const auto attached = c.users.find(static_cast<uint32_t>(store));
        if (attached == c.users.end())
            return ERROR_ACCESS_DENIED;
        if (attached->second != ERROR_SUCCESS)
            return attached->second;
    }
    FoldedName fold(name);
    const std::string blob = NameBlob(name);
    const uint64_t now = FileTimeNow();
    {
        Query q(c, kInsertKey, store);
        q.Bind(1, parent.id);
        q.Bind(2, fold);
        q.Bind(3, blob);
        q.Bind(4, owner);
        q.Bind(5, static_cast<int64_t>(kind));
        q.Bind(6, static_cast<int64_t>(now));
        const int rc = q.Step();
        if (rc != SQLITE_DONE)
            return MapSqlite(rc, true);
    }
    row.id = sqlite3_last_insert_rowid(c.db);
    row.parent = parent.id;
    row.owner = owner;
    row.SetKind(kind);
    return TouchKey(c, parent.id, now);
}

// How many levels the key is below its hive root (HKLM or HKEY_USERS): 0
// for the root itself.
uint32_t KeyDepth(Connection& c, const KeyRow& key, size_t& depth) {
    depth = 0;
    int64_t parent = key.parent;
    while (parent != 0) {
        if (depth > kMaxKeyDepth + 2)
            return ERROR_REGISTRY_CORRUPT;
        KeyRow up;
        if (const uint32_t rc = LoadKey(c, parent, up); rc != ERROR_SUCCESS)
            return rc == ERROR_KEY_DELETED ? ERROR_REGISTRY_CORRUPT : rc;
        ++depth;
        parent = up.parent;
    }
    return ERROR_SUCCESS;
}

uint32_t TouchKey(Connection& c, int64_t id, uint64_t now) {
    // A user's key below a key of the machine's store that this process may
    // not write leaves that key's time as it is.
    if (StoreOfId(id) == kMachineStore && c.machineReadOnly)
        return ERROR_SUCCESS;
    Query q(c, kTouchKey, StoreOfId(id));
    q.Bind(1, id);
    q.Bind(2, static_cast<int64_t>(now));
    const int rc = q.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(rc, true);
}

// A child made by the store itself (hives), whatever the caller may write.
uint32_t EnsureInternalChild(Connection& c, const KeyRow& parent, std::u16string_view name, int64_t owner,
                             KeyRow& row) {
    uint32_t rc = FindChild(c, parent.id, name, row);
    if (rc != ERROR_FILE_NOT_FOUND)
        return rc;
    Transaction txn(c);
    if ((rc = txn.Begin(true)) != ERROR_SUCCESS)
        return rc;
    rc = FindChild(c, parent.id, name, row);
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = InsertKey(c, parent, name, owner, row);
    if (rc != ERROR_SUCCESS)
        return rc;
    return txn.Commit();
}

uint32_t UserHive(Connection& c, KeyRow& row) {
    KeyRow users;
    if (const uint32_t rc = LoadKey(c, kHkuId, users); rc != ERROR_SUCCESS)
        return rc == ERROR_KEY_DELETED ? ERROR_REGISTRY_CORRUPT : rc;
    const uint32_t uid = CallerUid();
    // A hive of an earlier store in the machine's store stays where it is.
    const std::u16string sid = GetUserSidString(uid);
    if (FindChildIn(c, kMachineStore, kHkuId, FoldedName(sid), row) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    if (const uint32_t rc = AttachUserStore(c, uid, true); rc != ERROR_SUCCESS)
        return rc;
    return EnsureInternalChild(c, users, sid, static_cast<int64_t>(uid), row);
}

struct Base {
    KeyRow row;  // only id is known for handles that aren't predefined
    uint32_t granted = 0;
    bool predefined = false;
};

uint32_t ResolveBase(Connection& c, HKEY key, Base& base) {
    if (!IsPredefinedKey(key)) {
        HandleEntry entry{};
        if (!FindHandle(key, entry))
            return ERROR_INVALID_HANDLE;
        base.row.id = entry.keyId;
        base.granted = entry.granted;
        base.predefined = false;
        return ERROR_SUCCESS;
    }
    uint32_t rc = ERROR_SUCCESS;
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_USERS) {
        rc = LoadKey(c, key == HKEY_LOCAL_MACHINE ? kHklmId : kHkuId, base.row);
        if (rc == ERROR_KEY_DELETED)
            rc = ERROR_REGISTRY_CORRUPT;
    } else {
        rc = UserHive(c, base.row);
        if (rc == ERROR_SUCCESS && key == HKEY_CLASSES_ROOT) {
            KeyRow software;
            rc = EnsureInternalChild(c, base.row, u"Software", base.row.owner, software);
            if (rc == ERROR_SUCCESS)
                rc = EnsureInternalChild(c, software, u"Classes", software.owner, base.row);
        }
    }
    if (rc != ERROR_SUCCESS)
        return rc;
    base.granted = AllowedRights(base.row);
    base.predefined = true;
    return ERROR_SUCCESS;
}

// Walks a path below the base key (whose row must exist).
uint32_t WalkPath(Connection& c, int64_t baseId, const std::vector<std::u16string_view>& comps, KeyRow& row) {
    if (comps.empty())
        return LoadKey(c, baseId, row);
    int64_t current = baseId;
    for (size_t i = 0; i < comps.size(); ++i) {
        const uint32_t rc = FindChild(c, current, comps[i], row);
        if (rc == ERROR_FILE_NOT_FOUND && i == 0) {
            KeyRow self;
            const uint32_t exists = LoadKey(c, baseId, self);
            return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
        }
        if (rc != ERROR_SUCCESS)
            return rc;
        current = row.id;
    }
    return ERROR_SUCCESS;
}

bool IsHiveRoot(const KeyRow& row) { return row.parent == 0 || row.parent == kHkuId; }

// A key read's miss: ERROR_FILE_NOT_FOUND while the key exists.
uint32_t MissOn(Connection& c, int64_t keyId, uint32_t missing) {
    KeyRow row;
    const uint32_t rc = LoadKey(c, keyId, row);
    return rc == ERROR_SUCCESS ? missing : rc;
}

// Everything needed to work on the key of a handle.
struct Target {
    ConnectionRef conn;
    Base base;
};

// Resolves the handle's key on the thread's connection, with the stores
// attached that the key and the path below it may reach: the store of the
// handle's key, and those of the users a path component names by SID (uid 0
// looking at a user's keys).
uint32_t PrepareAcquired(HKEY key, Target& t, const std::vector<std::u16string_view>* comps) {
    if (const uint32_t rc = ResolveBase(*t.conn, key, t.base); rc != ERROR_SUCCESS)
        return rc;
    if (const int64_t store = StoreOfId(t.base.row.id); store != kMachineStore) {
        const uint32_t rc = AttachUserStore(*t.conn, static_cast<uint32_t>(store), false);
        if (rc != ERROR_SUCCESS)
            return rc == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : rc;
    }
    if (comps)
        for (std::u16string_view comp : *comps) {
            uint32_t uid = 0;
            if (ParseUserSidString(comp, uid))
                AttachUserStore(*t.conn, uid, false);
        }
    return ERROR_SUCCESS;
}

uint32_t Prepare(HKEY key, Target& t, const std::vector<std::u16string_view>* comps = nullptr) {
    if (key == kNullKey)
        return ERROR_INVALID_HANDLE;
    if (const uint32_t rc = t.conn.Acquire(); rc != ERROR_SUCCESS)
        return rc;
    return PrepareAcquired(key, t, comps);
}

// The start of a probe of the thread's known keys: the base (a handle's key
// id, or a predefined key, told apart by its sign) and the uid the path is
// read for (HKEY_CURRENT_USER and HKEY_CLASSES_ROOT are the thread's user's;
// 0 otherwise). False for a handle that doesn't exist.
bool AppendProbeBase(HKEY key, std::string& probe) {
    int64_t base = 0;
    uint32_t uid = 0;
    if (IsPredefinedKey(key)) {
        base = -static_cast<int64_t>(key);
        if (key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
            uid = CallerUid();
    } else {
        HandleEntry entry{};
        if (!FindHandle(key, entry))
            return false;
        base = entry.keyId;
    }
    probe.append(reinterpret_cast<const char*>(&base), sizeof(base));
    probe.append(reinterpret_cast<const char*>(&uid), sizeof(uid));
    return true;
}

// Looks the path below the key up in the thread's cache of opened keys,
// with the connection acquired. On a miss the probe stays in
// c.keyProbe for RememberKey (empty when nothing may be cached).
uint32_t FindCachedKey(HKEY key, const std::vector<std::u16string_view>& comps, Target& t, bool& hit, KeyRow& row) {
    hit = false;
    if (key == kNullKey)
        return ERROR_INVALID_HANDLE;
    if (const uint32_t rc = t.conn.Acquire(); rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    std::string& probe = c.keyProbe;
    probe.clear();
    if (!c.CachesValid())
        return ERROR_SUCCESS;
    if (!AppendProbeBase(key, probe))
        return ERROR_INVALID_HANDLE;
    for (std::u16string_view comp : comps) {
        // Folded names hold neither NUL nor a backslash: the pair ends a
        // component unambiguously.
        FoldedName fold(comp);
        probe.append(fold.data(), static_cast<size_t>(fold.size()));
        probe.append("\0\\", 2);
    }
    const auto it = c.keys.find(probe);
    if (it != c.keys.end()) {
        hit = true;
        row = it->second;
    }
    return ERROR_SUCCESS;
}

// The key of `path` below `key` as this thread found it before, by the path
// exactly as given; no hit (and no error: the full look-up reports them) when
// unknown. Leaves c.asGivenProbe for RememberKeyAsGiven (empty when nothing
// may be cached).
void FindKeyAsGiven(HKEY key, std::u16string_view path, Target& t, bool& hit, KeyRow& row) {
    hit = false;
    if (key == kNullKey || t.conn.Acquire() != ERROR_SUCCESS)
        return;
    Connection& c = *t.conn;
    std::string& probe = c.asGivenProbe;
    probe.clear();
    if (!c.CachesValid())
        return;
    if (!AppendProbeBase(key, probe)) {
        probe.clear();
        return;
    }
    probe.append(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(char16_t));
    const auto it = c.keysAsGiven.find(probe);
    if (it != c.keysAsGiven.end()) {
        hit = true;
        row = it->second;
    }
}

// After a full look-up of the same path on the same connection (id 0: no
// such key), made for the same base and uid.
void RememberKeyAsGiven(Connection& c, const KeyRow& row) {
    constexpr size_t kBaseAndUid = sizeof(int64_t) + sizeof(uint32_t);
    if (c.asGivenProbe.size() >= kBaseAndUid && c.keyProbe.size() >= kBaseAndUid &&
        c.asGivenProbe.compare(0, kBaseAndUid, c.keyProbe, 0, kBaseAndUid) == 0)
        c.keysAsGiven[c.asGivenProbe] = row;
}

void RememberKey(Connection& c, const KeyRow& row) {
    if (!c.keyProbe.empty())
        c.keys[c.keyProbe] = row;
}

// A path that leads to no key is kept too, as a row of id 0 (no key has
// it): the key's creation raises the counters, or (in this thread) ends
// the caches, as any change of keys does.
void RememberMissingKey(Connection& c) {
    if (!c.keyProbe.empty())
        c.keys[c.keyProbe] = KeyRow{0, 0, kMachineOwner, false, false};
}

uint32_t CollectSubtree(Connection& c, int64_t root, std::vector<KeyRow>& rows) {
    Query q(c, kSubtree);
    q.Bind(1, root);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        KeyRow r;
        r.id = q.Int(0);
        r.parent = q.Int(1);
        r.owner = q.Int(2);
        r.SetKind(q.Int(3));
        rows.push_back(r);
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(rc, false);
}

uint32_t DeleteKeyRow(Connection& c, int64_t id, bool keyToo) {
    {
        Query q(c, kDeleteKeyValues, StoreOfId(id));
        q.Bind(1, id);
        const int rc = q.Step();
        if (rc != SQLITE_DONE)
            return MapSqlite(rc, true);
    }
    if (!keyToo)
        return ERROR_SUCCESS;
    Query q(c, kDeleteKeyRow, StoreOfId(id));
    q.Bind(1, id);
    const int rc = q.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(rc, true);
}

bool HasWriteRight(uint32_t granted) { return (granted & kWriteRights) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Public calls

std::string GetRegistryStorePath() { return GetKovraRoot() + "/registry.db"; }

std::vector<uint32_t> ListUserStoreUids() {
    std::vector<uint32_t> uids;
    const std::string users = GetKovraRoot() + "/users";
    DIR* dir = ::opendir(users.c_str());
    if (!dir)
        return uids;
    while (const dirent* entry = ::readdir(dir)) {
        uint32_t uid = 0;
        if (ParseUserSidString(Utf8ToUtf16(entry->d_name), uid))
            uids.push_back(uid);
    }
    ::closedir(dir);
    std::sort(uids.begin(), uids.end());
    return uids;
}

void ResetRegistryForTests() {
    {
        Store& store = GetStore();
        std::lock_guard<std::mutex> hold(store.mutex);
        store.path.clear();
        store.checked = false;
        store.counter.reset();
        g_failure.store(ERROR_SUCCESS);
        g_generation.fetch_add(1);
    }
    {
        Connection* left;
        {
            std::lock_guard<std::mutex> hold(LeftConnectionMutex());
            left = std::exchange(g_leftConnection, nullptr);
        }
        Dispose(left);
    }
    {
        HandleTable& t = Handles();
        std::unique_lock<std::shared_mutex> hold(t.mutex);
        t.entries.clear();
    }
    Dispose(t_connection);
    t_connection = nullptr;
}

// The common start of a change below a key: the sub-key path split, the key
// resolved with write access, a write transaction begun and the sub-key found.
uint32_t BeginSubKeyWrite(HKEY key, RegName subKey, std::vector<std::u16string_view>& comps, Target& t,
                          std::optional<Transaction>& txn, KeyRow& row) {
    if (const uint32_t rc = SplitPath(subKey.view(), comps); rc != ERROR_SUCCESS)
        return rc;
    if (const uint32_t rc = Prepare(key, t, &comps); rc != ERROR_SUCCESS)
        return rc;
    if (!t.base.predefined && !HasWriteRight(t.base.granted))
        return ERROR_ACCESS_DENIED;
    txn.emplace(*t.conn);
    if (const uint32_t rc = txn->Begin(true); rc != ERROR_SUCCESS)
        return rc;
    return WalkPath(*t.conn, t.base.row.id, comps, row);
}

// The common start of a call on a handle's own key: the key resolved, the
// handle's right checked, a transaction begun (for writing or reading) and
// the key's row loaded (ERROR_KEY_DELETED when it is gone).
struct KeyCall {
    Target t;
    std::optional<Transaction> txn;
    KeyRow row;
    Connection& c() { return *t.conn; }
};

uint32_t BeginKeyCall(HKEY key, uint32_t right, bool write, KeyCall& call) {
    if (const uint32_t rc = Prepare(key, call.t); rc != ERROR_SUCCESS)
        return rc;
    if (!(call.t.base.granted & right))
        return ERROR_ACCESS_DENIED;
    call.txn.emplace(call.c());
    if (const uint32_t rc = call.txn->Begin(write); rc != ERROR_SUCCESS)
        return rc;
    return LoadKey(call.c(), call.t.base.row.id, call.row);
}

uint32_t RegOpenKeyEx(HKEY parent, RegName subKey, uint32_t /*options*/, uint32_t access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = kNullKey;
    Target t;
    KeyRow row;
    bool hit = false;
    FindKeyAsGiven(parent, subKey.view(), t, hit, row);
    if (!hit) {
        std::vector<std::u16string_view> comps;
        if (const uint32_t rc = SplitPath(subKey.view(), comps); rc != ERROR_SUCCESS)
            return rc;
        if (const uint32_t rc = FindCachedKey(parent, comps, t, hit, row); rc != ERROR_SUCCESS)
            return rc;
        if (!hit) {
            if (const uint32_t rc = PrepareAcquired(parent, t, &comps); rc != ERROR_SUCCESS)
                return rc;
            Connection& c = *t.conn;
            Transaction txn(c);
            uint32_t rc = comps.size() > 1 ? txn.Begin(false) : ERROR_SUCCESS;
            if (rc == ERROR_SUCCESS)
                rc = WalkPath(c, t.base.row.id, comps, row);
            if (rc == ERROR_FILE_NOT_FOUND && !comps.empty()) {
                RememberMissingKey(c);
                RememberKeyAsGiven(c, KeyRow{0, 0, kMachineOwner, false, false});
            }
            if (rc != ERROR_SUCCESS)
                return rc;
            RememberKey(c, row);
            RememberKeyAsGiven(c, row);
        } else {
            RememberKeyAsGiven(*t.conn, row);
        }
    }
    if (row.id == 0)
        return ERROR_FILE_NOT_FOUND;
    uint32_t granted = 0;
    if (!GrantAccess(access, row, granted))
        return ERROR_ACCESS_DENIED;
    *result = AddHandle(row.id, granted);
    return ERROR_SUCCESS;
}

uint32_t RegCreateKeyEx(HKEY parent, RegName subKey, uint32_t /*options*/, uint32_t access, HKEY* result,
                        uint32_t* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = kNullKey;
    std::vector<std::u16string_view> comps;
    if (const uint32_t rc = SplitPath(subKey.view(), comps); rc != ERROR_SUCCESS)
        return rc;
    Target t;
    KeyRow row;
    bool hit = false;
    if (const uint32_t rc = FindCachedKey(parent, comps, t, hit, row); rc != ERROR_SUCCESS)
        return rc;
    if (hit && row.id != 0) {
        uint32_t granted = 0;
        if (!GrantAccess(access, row, granted))
            return ERROR_ACCESS_DENIED;
        *result = AddHandle(row.id, granted);
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (const uint32_t rc = PrepareAcquired(parent, t, &comps); rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    bool created = false;
    // Most calls find the key: try that without taking the write lock.
    uint32_t rc;
    KeyRow deepest;     // the last key of the path that exists
    size_t missing = 0; // the first component that doesn't
    {
        Transaction txn(c);
        rc = comps.size() > 1 ? txn.Begin(false) : ERROR_SUCCESS;
        if (rc == ERROR_SUCCESS)
            rc = LoadKey(c, t.base.row.id, deepest);
        for (; rc == ERROR_SUCCESS && missing < comps.size(); ++missing) {
            rc = FindChild(c, deepest.id, comps[missing], row);
            if (rc == ERROR_SUCCESS)
                deepest = row;
        }
        if (rc == ERROR_SUCCESS) {
            row = deepest;
            RememberKey(c, row);
        }
    }
    if (rc == ERROR_FILE_NOT_FOUND) {
        // A new key of a user's own goes to that user's store, made now
        // (outside the transaction) when it doesn't exist yet.
        uint32_t uid = 0;
        if (deepest.everyone)
            AttachUserStore(c, CallerUid(), true);
        else if (deepest.id == kHkuId && ParseUserSidString(comps[missing], uid) &&
                 (uid == CallerUid() || IsThreadAdministrator()))
            AttachUserStore(c, uid, true);
        Transaction txn(c);
        if ((rc = txn.Begin(true)) != ERROR_SUCCESS)
            return rc;
        KeyRow current;
        if ((rc = LoadKey(c, t.base.row.id, current)) != ERROR_SUCCESS)
            return rc;
        size_t depth = 0;  // of `current` below its hive root, once needed
        bool depthKnown = false;
        for (std::u16string_view comp : comps) {
            KeyRow child;
            rc = FindChild(c, current.id, comp, child);
            if (rc == ERROR_FILE_NOT_FOUND) {
                if (!depthKnown) {
                    if ((rc = KeyDepth(c, current, depth)) != ERROR_SUCCESS)
                        return rc;
                    depthKnown = true;
                }
                if (depth + 1 > kMaxKeyDepth)
                    return ERROR_INVALID_PARAMETER;
                // The handle's rights count for its own key; below it the
                // keys' rules decide.
                const bool direct = current.id == t.base.row.id && !t.base.predefined;
                if ((direct && !(t.base.granted & KEY_CREATE_SUB_KEY)) ||
                    !AllowedRights(current, KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                rc = InsertKey(c, current, comp, current.owner, child);
                created = true;
            }
            if (rc != ERROR_SUCCESS)
                return rc;
            current = child;
            ++depth;
        }
        row = current;
        uint32_t granted = 0;
        if (!GrantAccess(access, row, granted))
            return ERROR_ACCESS_DENIED;
        if ((rc = txn.Commit()) != ERROR_SUCCESS)
            return rc;
        *result = AddHandle(row.id, granted);
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS)
        return rc;
    uint32_t granted = 0;
    if (!GrantAccess(access, row, granted))
        return ERROR_ACCESS_DENIED;
    *result = AddHandle(row.id, granted);
    if (disposition)
        *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

namespace {
// The stamp of the thread's connection for uid, after dropping what may be
// stale.
uint64_t StampOf(Connection& c, uint32_t uid) noexcept {
    if (!c.CachesValid())
        return 0;
    // Another identity on this thread reads with other rights.
    const bool low = IsThreadLowIntegrity();
    if (uid != c.stampUid || low != c.stampLow) {
        c.stampUid = uid;
        c.stampLow = low;
        c.stamp = NextChangeStamp();
        c.NewEpoch();
    }
    return c.stamp;
}

// The connection RegChangeStamp answers from, current and holding the
// caller's own store (else null), and its stamp (taken, so that its epoch is
// current too; 0 when there is none).
template <class Use>
auto WithCurrentConnection(Use use) noexcept {
    // Asked several times per operation: the thread's connection, when it is
    // current and already holds the caller's own store, is used as it is
    // (what a full acquisition would do to it changes nothing then).
    if (Connection* kept = t_connection; kept && !t_inCall &&
        g_failure.load(std::memory_order_acquire) == ERROR_SUCCESS &&
        kept->generation == g_generation.load(std::memory_order_acquire) &&
        kept->forkGeneration == g_forkGeneration.load(std::memory_order_relaxed)) {
        const uint32_t uid = GetThreadUid();
        const auto own = kept->users.find(uid);
        if (own != kept->users.end() && own->second == ERROR_SUCCESS) {
            const uint64_t stamp = StampOf(*kept, uid);
            return use(stamp != 0 ? kept : nullptr, stamp);
        }
    }
    ConnectionRef ref;
    if (ref.Acquire() != ERROR_SUCCESS)
        return use(static_cast<Connection*>(nullptr), uint64_t(0));
    const uint64_t stamp = StampOf(*ref, CallerUid());
    return use(stamp != 0 ? &*ref : nullptr, stamp);
}

// The reads being recorded on this thread (innermost last).
thread_local std::vector<RegReads*> t_recorders;

void RecordValueRead(const std::string& probe) {
    for (RegReads* reads : t_recorders)
        reads->values.push_back(probe);
}
void RecordKeyRead(int64_t key) {
    for (RegReads* reads : t_recorders)
        reads->keys.push_back(key);
}
}  // namespace

uint64_t RegChangeStamp() noexcept {
    return WithCurrentConnection([](Connection*, uint64_t stamp) { return stamp; });
}

RegReadRecorder::RegReadRecorder(RegReads& into) noexcept : m_into(into) {
    into = RegReads{};
    WithCurrentConnection([&](Connection* c, uint64_t) {
        if (c) {
            into.m_epoch = c->epoch;
            into.m_writes = c->ownWrites.size();
        }
        return 0;
    });
    try {
        t_recorders.push_back(&into);
        m_recording = true;
    } catch (...) {
        into.m_epoch = 0;
    }
}

RegReadRecorder::~RegReadRecorder() {
    if (!m_recording)
        return;
    const auto it = std::find(t_recorders.rbegin(), t_recorders.rend(), &m_into);
    if (it != t_recorders.rend())
        t_recorders.erase(std::next(it).base());
}

bool RegReadsHold(const RegReads& reads) noexcept {
    if (reads.m_epoch == 0)
        return false;
    return WithCurrentConnection([&](Connection* c, uint64_t) {
        if (!c || c->epoch != reads.m_epoch || c->ownWrites.size() < reads.m_writes)
            return false;
        for (size_t i = reads.m_writes; i < c->ownWrites.size(); ++i) {
            const std::string& written = c->ownWrites[i];
            if (std::find(reads.values.begin(), reads.values.end(), written) != reads.values.end())
                return false;
            int64_t key = 0;
            std::memcpy(&key, written.data(), sizeof(key));
            if (std::find(reads.keys.begin(), reads.keys.end(), key) != reads.keys.end())
                return false;
        }
        return true;
    });
}

uint64_t RegThreadChangeCount() noexcept {
    // A connection made anew (the store reset or switched, or the process
    // forked) has another stamp too.
    return t_ownChanges + g_generation.load(std::memory_order_acquire) +
           g_forkGeneration.load(std::memory_order_relaxed);
}

uint32_t RegCloseKey(HKEY key) {
    if (IsPredefinedKey(key))
        return ERROR_SUCCESS;
    HandleTable& t = Handles();
    std::unique_lock<std::shared_mutex> hold(t.mutex);
    return t.entries.erase(static_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace {
// Reads one value of the handle's key, from the thread's cache when it is
// still valid. The result stays valid until the thread's next registry call.
uint32_t ReadValue(HKEY key, std::u16string_view name, const CachedValue*& out) {
    Target t;
    if (key == kNullKey)
        return ERROR_INVALID_HANDLE;
    if (const uint32_t rc = t.conn.Acquire(IsPredefinedKey(key)); rc != ERROR_SUCCESS)
        return rc;
    if (const uint32_t rc = PrepareAcquired(key, t, nullptr); rc != ERROR_SUCCESS)
        return rc;
    if (!(t.base.granted & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Connection& c = *t.conn;
    FoldedName fold(name);
    auto* cache = c.CachesValid() ? &c.cache : nullptr;
    if (cache || !t_recorders.empty()) {
        const int64_t id = t.base.row.id;
        c.probe.assign(reinterpret_cast<const char*>(&id), sizeof(id));
        c.probe.append(fold.data(), static_cast<size_t>(fold.size()));
        if (!t_recorders.empty())
            RecordValueRead(c.probe);
    }
    if (cache) {
        auto it = cache->find(c.probe);
        if (it != cache->end()) {
            out = &it->second;
            return it->second.status;
        }
    }
    CachedValue value;
    {
        Query q(c, kQueryValue, StoreOfId(t.base.row.id));
        q.Bind(1, t.base.row.id);
        q.Bind(2, fold);
        const int rc = q.Step();
        if (rc == SQLITE_ROW) {
            value.type = static_cast<uint32_t>(q.Int(0));
            const uint8_t* blob = q.Blob(1);
            const size_t bytes = static_cast<size_t>(q.Bytes(1));
            if (bytes)
                value.data.assign(blob, blob + bytes);
        } else if (rc == SQLITE_DONE) {
            value.status = ERROR_FILE_NOT_FOUND;
        } else {
            return MapSqlite(rc, false);
        }
    }
    if (value.status != ERROR_SUCCESS) {
        value.status = MissOn(c, t.base.row.id, ERROR_FILE_NOT_FOUND);
        if (value.status != ERROR_FILE_NOT_FOUND && value.status != ERROR_KEY_DELETED)
            return value.status;
    }
    if (cache && value.data.size() <= kMaxCachedValueSize) {
        auto& slot = (*cache)[c.probe];
        slot = std::move(value);
        out = &slot;
    } else {
        c.scratch = std::move(value);
        out = &c.scratch;
    }
    return out->status;
}
}  // namespace

uint32_t RegQueryValueEx(HKEY key, RegName valueName, uint32_t* type, uint8_t* data, uint32_t* size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    const CachedValue* value = nullptr;
    if (const uint32_t rc = ReadValue(key, valueName.view(), value); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = value->type;
    if (!size)
        return ERROR_SUCCESS;
    const uint32_t bytes = static_cast<uint32_t>(value->data.size());
    if (!data) {
        *size = bytes;
        return ERROR_SUCCESS;
    }
    if (*size < bytes) {
        *size = bytes;
        return ERROR_MORE_DATA;
    }
    if (bytes)
        std::memcpy(data, value->data.data(), bytes);
    *size = bytes;
    return ERROR_SUCCESS;
}

uint32_t RegQueryValue(HKEY key, RegName valueName, uint32_t* type, std::vector<uint8_t>* data) {
    const CachedValue* value = nullptr;
    if (const uint32_t rc = ReadValue(key, valueName.view(), value); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = value->type;
    if (data)
        data->assign(value->data.begin(), value->data.end());
    return ERROR_SUCCESS;
}

uint32_t RegSetValueEx(HKEY key, RegName valueName, uint32_t type, const uint8_t* data, uint32_t size) {
    if ((!data && size) || valueName.view().size() > kMaxValueNameLength || size > kMaxValueDataSize)
        return ERROR_INVALID_PARAMETER;
    KeyCall call;
    uint32_t rc = BeginKeyCall(key, KEY_SET_VALUE, true, call);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = call.c();
    const KeyRow& row = call.row;
    FoldedName fold(valueName.view());
    const char* bytes = reinterpret_cast<const char*>(data);
    int changed = 0;
    {
        Query q(c, kUpdateValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, fold);
        q.Bind(3, static_cast<int64_t>(type));
        q.Bind(4, bytes, static_cast<int>(size));
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
        changed = q.Changes();
    }
    if (changed == 0) {
        const std::string name = NameBlob(valueName.view());
        Query q(c, kInsertValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, fold);
        q.Bind(3, name);
        q.Bind(4, static_cast<int64_t>(type));
        q.Bind(5, bytes, static_cast<int>(size));
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
    }
    if ((rc = TouchKey(c, row.id)) != ERROR_SUCCESS)
        return rc;
    c.NoteValueChange(row.id, fold);
    return call.txn->Commit();
}

uint32_t RegDeleteValue(HKEY key, RegName valueName) {
    KeyCall call;
    uint32_t rc = BeginKeyCall(key, KEY_SET_VALUE, true, call);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = call.c();
    const KeyRow& row = call.row;
    FoldedName fold(valueName.view());
    {
        Query q(c, kDeleteValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, fold);
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
        if (q.Changes() == 0)
            return ERROR_FILE_NOT_FOUND;
    }
    if ((rc = TouchKey(c, row.id)) != ERROR_SUCCESS)
        return rc;
    c.NoteValueChange(row.id, fold);
    return call.txn->Commit();
}

uint32_t RegRenameValue(HKEY key, RegName oldName, RegName newName) {
    if (newName.view().size() > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    KeyCall call;
    uint32_t rc = BeginKeyCall(key, KEY_SET_VALUE, true, call);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = call.c();
    const KeyRow& row = call.row;
    FoldedName oldFold(oldName.view());
    FoldedName newFold(newName.view());
    {
        Query q(c, kQueryValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, oldFold);
        const int src = q.Step();
        if (src == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (src != SQLITE_ROW)
            return MapSqlite(src, false);
    }
    if (!(oldFold == newFold)) {
        Query q(c, kQueryValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, newFold);
        const int src = q.Step();
        if (src == SQLITE_ROW)
            return ERROR_ALREADY_EXISTS;
        if (src != SQLITE_DONE)
            return MapSqlite(src, false);
    }
    {
        const std::string name = NameBlob(newName.view());
        Query q(c, kRenameValue, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, oldFold);
        q.Bind(3, newFold);
        q.Bind(4, name);
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
    }
    if ((rc = TouchKey(c, row.id)) != ERROR_SUCCESS)
        return rc;
    c.NoteValueChange(row.id, oldFold);
    c.NoteValueChange(row.id, newFold);
    return call.txn->Commit();
}

uint32_t RegDeleteKey(HKEY key, RegName subKey) {
    std::vector<std::u16string_view> comps;
    Target t;
    std::optional<Transaction> txn;
    KeyRow row;
    uint32_t rc = BeginSubKeyWrite(key, subKey, comps, t, txn, row);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    if (IsHiveRoot(row) || !AllowedRights(row, DELETE))
        return ERROR_ACCESS_DENIED;
    {
        Query q(c, kHasChildren);
        q.Bind(1, row.id);
        const int src = q.Step();
        if (src == SQLITE_ROW)
            return ERROR_ACCESS_DENIED;  // the platform's answer for a key with subkeys
        if (src != SQLITE_DONE)
            return MapSqlite(src, false);
    }
    if ((rc = DeleteKeyRow(c, row.id, true)) != ERROR_SUCCESS)
        return rc;
    if ((rc = TouchKey(c, row.parent)) != ERROR_SUCCESS)
        return rc;
    return txn->Commit();
}

uint32_t RegDeleteTree(HKEY key, RegName subKey) {
    std::vector<std::u16string_view> comps;
    Target t;
    std::optional<Transaction> txn;
    KeyRow row;
    uint32_t rc = BeginSubKeyWrite(key, subKey, comps, t, txn, row);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    const bool deleteRoot = !comps.empty();
    if (deleteRoot && IsHiveRoot(row))
        return ERROR_ACCESS_DENIED;
    std::vector<KeyRow> tree;
    if ((rc = CollectSubtree(c, row.id, tree)) != ERROR_SUCCESS)
        return rc;
    for (const KeyRow& k : tree)
        if (!AllowedRights(k, DELETE | KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
    for (const KeyRow& k : tree)
        if ((rc = DeleteKeyRow(c, k.id, k.id != row.id || deleteRoot)) != ERROR_SUCCESS)
            return rc;
    if ((rc = TouchKey(c, deleteRoot ? row.parent : row.id)) != ERROR_SUCCESS)
        return rc;
    return txn->Commit();
}

uint32_t RegRenameKey(HKEY key, RegName subKey, RegName newName) {
    if (const uint32_t rc = CheckKeyName(newName.view()); rc != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::u16string_view> comps;
    Target t;
    std::optional<Transaction> txn;
    KeyRow row;
    uint32_t rc = BeginSubKeyWrite(key, subKey, comps, t, txn, row);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    if (IsHiveRoot(row) || !AllowedRights(row, DELETE))
        return ERROR_ACCESS_DENIED;
    KeyRow sibling;
    rc = FindChild(c, row.parent, newName.view(), sibling);
    if (rc == ERROR_SUCCESS && sibling.id != row.id)
        return ERROR_ALREADY_EXISTS;
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        return rc;
    {
        FoldedName fold(newName.view());
        const std::string name = NameBlob(newName.view());
        Query q(c, kRenameKey, StoreOfId(row.id));
        q.Bind(1, row.id);
        q.Bind(2, fold);
        q.Bind(3, name);
        q.Bind(4, static_cast<int64_t>(FileTimeNow()));
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
    }
    if ((rc = TouchKey(c, row.parent)) != ERROR_SUCCESS)
        return rc;
    return txn->Commit();
}

uint32_t RegEnumKeyEx(HKEY key, uint32_t index, std::u16string* name) {
    Target t;
    if (const uint32_t rc = Prepare(key, t); rc != ERROR_SUCCESS)
        return rc;
    if (!(t.base.granted & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    Connection& c = *t.conn;
    Query q(c, kEnumKey);
    q.Bind(1, t.base.row.id);
    q.Bind(2, static_cast<int64_t>(index));
    const int rc = q.Step();
    if (rc == SQLITE_DONE)
        return MissOn(c, t.base.row.id, ERROR_NO_MORE_ITEMS);
    if (rc != SQLITE_ROW)
        return MapSqlite(rc, false);
    if (name)
        *name = q.Name(0);
    return ERROR_SUCCESS;
}

uint32_t RegEnumValue(HKEY key, uint32_t index, std::u16string* name, uint32_t* type, std::vector<uint8_t>* data) {
    Target t;
    if (const uint32_t rc = Prepare(key, t); rc != ERROR_SUCCESS)
        return rc;
    if (!(t.base.granted & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Connection& c = *t.conn;
    RecordKeyRead(t.base.row.id);
    Query q(c, kEnumValue, StoreOfId(t.base.row.id));
    q.Bind(1, t.base.row.id);
    q.Bind(2, static_cast<int64_t>(index));
    const int rc = q.Step();
    if (rc == SQLITE_DONE)
        return MissOn(c, t.base.row.id, ERROR_NO_MORE_ITEMS);
    if (rc != SQLITE_ROW)
        return MapSqlite(rc, false);
    if (name)
        *name = q.Name(0);
    if (type)
        *type = static_cast<uint32_t>(q.Int(1));
    if (data) {
        const uint8_t* blob = q.Blob(2);
        const size_t bytes = static_cast<size_t>(q.Bytes(2));
        if (bytes)
            data->assign(blob, blob + bytes);
        else
            data->clear();
    }
    return ERROR_SUCCESS;
}

namespace {
uint32_t ListNames(HKEY key, Stmt which, uint32_t right, std::vector<std::u16string>& names) {
    names.clear();
    KeyCall call;
    if (key == kNullKey)
        return ERROR_INVALID_HANDLE;
    // As a value read: an open handle reaches only its own key's store.
    if (const uint32_t err = call.t.conn.Acquire(IsPredefinedKey(key)); err != ERROR_SUCCESS)
        return err;
    if (const uint32_t err = PrepareAcquired(key, call.t, nullptr); err != ERROR_SUCCESS)
        return err;
    if (!(call.t.base.granted & right))
        return ERROR_ACCESS_DENIED;
    Connection& c = call.c();
    if (which == kListValues)
        RecordKeyRead(call.t.base.row.id);
    auto* lists = !c.CachesValid() ? nullptr : which == kListKeys ? &c.keyLists : &c.valueLists;
    if (lists) {
        const auto it = lists->find(call.t.base.row.id);
        if (it != lists->end()) {
            names = it->second;
            return ERROR_SUCCESS;
        }
    }
    call.txn.emplace(c);
    if (const uint32_t err = call.txn->Begin(false); err != ERROR_SUCCESS)
        return err;
    if (const uint32_t err = LoadKey(c, call.t.base.row.id, call.row); err != ERROR_SUCCESS)
        return err;
    const KeyRow& row = call.row;
    Query q(c, which, StoreOfId(row.id));
    q.Bind(1, row.id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        names.push_back(q.Name(0));
    if (rc != SQLITE_DONE) {
        names.clear();
        return MapSqlite(rc, false);
    }
    if (lists)
        (*lists)[row.id] = names;
    return ERROR_SUCCESS;
}
}  // namespace

uint32_t RegEnumKeyNames(HKEY key, std::vector<std::u16string>& names) {
    return ListNames(key, kListKeys, KEY_ENUMERATE_SUB_KEYS, names);
}

uint32_t RegEnumValueNames(HKEY key, std::vector<std::u16string>& names) {
    return ListNames(key, kListValues, KEY_QUERY_VALUE, names);
}

uint32_t RegQueryInfoKey(HKEY key, RegKeyInfo& info) {
    info = RegKeyInfo{};
    KeyCall call;
    if (const uint32_t err = BeginKeyCall(key, KEY_QUERY_VALUE, false, call); err != ERROR_SUCCESS)
        return err;
    Connection& c = call.c();
    const Target& t = call.t;
    RecordKeyRead(t.base.row.id);
    {
        Query q(c, kKeyMeta, StoreOfId(t.base.row.id));
        q.Bind(1, t.base.row.id);
        const int rc = q.Step();
        if (rc == SQLITE_DONE)
            return ERROR_KEY_DELETED;
        if (rc != SQLITE_ROW)
            return MapSqlite(rc, false);
        info.lastWriteTime = static_cast<uint64_t>(q.Int(2));
    }
    {
        Query q(c, kInfoKeys);
        q.Bind(1, t.base.row.id);
        const int rc = q.Step();
        if (rc != SQLITE_ROW)
            return MapSqlite(rc, false);
        info.subKeys = static_cast<uint32_t>(q.Int(0));
        info.maxSubKeyLength = static_cast<uint32_t>(q.Int(1) / 2);
    }
    {
        Query q(c, kInfoValues, StoreOfId(t.base.row.id));
        q.Bind(1, t.base.row.id);
        const int rc = q.Step();
        if (rc != SQLITE_ROW)
            return MapSqlite(rc, false);
        info.values = static_cast<uint32_t>(q.Int(0));
        info.maxValueNameLength = static_cast<uint32_t>(q.Int(1) / 2);
        info.maxValueDataSize = static_cast<uint32_t>(q.Int(2));
    }
    return ERROR_SUCCESS;
}

uint32_t RegSetKeyWritableByEveryone(HKEY key, bool writable) {
    KeyCall call;
    uint32_t rc = BeginKeyCall(key, WRITE_DAC, true, call);
    if (rc != ERROR_SUCCESS)
        return rc;
    Connection& c = call.c();
    const KeyRow& row = call.row;
    // Only an owner may change who else writes (a key opened up to everyone
    // doesn't let everyone close it again).
    KeyRow asOwner = row;
    asOwner.everyone = false;
    if (!AllowedRights(asOwner, WRITE_DAC))
        return ERROR_ACCESS_DENIED;
    // A key that is some user's own stays so; so does everything below it.
    if (row.ownersOwn)
        return ERROR_ACCESS_DENIED;
    std::vector<KeyRow> tree;
    if ((rc = CollectSubtree(c, row.id, tree)) != ERROR_SUCCESS)
        return rc;
    for (const KeyRow& k : tree) {
        if (k.ownersOwn)
            continue;
        Query q(c, kSetEveryone, StoreOfId(k.id));
        q.Bind(1, k.id);
        q.Bind(2, writable ? 1 : 0);
        const int src = q.Step();
        if (src != SQLITE_DONE)
            return MapSqlite(src, true);
    }
    return call.txn->Commit();
}

uint32_t RegIsKeyWritableByEveryone(HKEY key, bool& writable) {
    writable = false;
    Target t;
    if (const uint32_t rc = Prepare(key, t); rc != ERROR_SUCCESS)
        return rc;
    KeyRow row;
    if (const uint32_t rc = LoadKey(*t.conn, t.base.row.id, row); rc != ERROR_SUCCESS)
        return rc;
    writable = row.everyone;
    return ERROR_SUCCESS;
}

uint32_t RegGetKeyPath(HKEY key, std::u16string& path) {
    path.clear();
    Target t;
    if (const uint32_t rc = Prepare(key, t); rc != ERROR_SUCCESS)
        return rc;
    Connection& c = *t.conn;
    Transaction txn(c);
    if (const uint32_t rc = txn.Begin(false); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::u16string> parts;
    int64_t id = t.base.row.id;
    // The hive root, a user's SID key and kMaxKeyDepth levels below them.
    constexpr size_t kMaxParts = kMaxKeyDepth + 2;
    for (size_t depth = 0; id != 0; ++depth) {
        // A chain longer than any key may be (a store written without the
        // limit, or a loop) never gives a cut path.
        if (depth >= kMaxParts)
            return ERROR_FILENAME_EXCED_RANGE;
        Query q(c, kKeyMeta, StoreOfId(id));
        q.Bind(1, id);
        const int rc = q.Step();
        if (rc == SQLITE_DONE)
            return depth == 0 ? ERROR_KEY_DELETED : ERROR_REGISTRY_CORRUPT;
        if (rc != SQLITE_ROW)
            return MapSqlite(rc, false);
        parts.push_back(q.Name(1));
        id = q.Int(0);
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty())
            path += u'\\';
        path += *it;
    }
    return ERROR_SUCCESS;
}

uint32_t RegFlushKey(HKEY key) {
    Target t;
    return Prepare(key, t);
}

std::vector<uint8_t> RegEncodeString(std::u16string_view text) {
    std::vector<uint8_t> out((text.size() + 1) * 2, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return out;
}

std::vector<uint8_t> RegEncodeMultiString(const std::vector<std::u16string>& texts) {
    std::vector<uint8_t> out;
    for (const std::u16string& text : texts) {
        if (text.empty())
            continue;  // an empty string would end the list early
        const std::vector<uint8_t> one = RegEncodeString(text);
        out.insert(out.end(), one.begin(), one.end());
    }
    out.push_back(0);
    out.push_back(0);
    if (texts.empty() || out.size() == 2) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> RegEncodeDword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> RegEncodeQword(uint64_t value) {
    std::vector<uint8_t> out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

std::u16string RegDecodeString(const uint8_t* data, size_t size) {
    std::u16string out;
    if (!data)
        return out;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

std::vector<std::u16string> RegDecodeMultiString(const uint8_t* data, size_t size) {
    std::vector<std::u16string> out;
    if (!data)
        return out;
    std::u16string current;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            current.push_back(c);
            continue;
        }
        if (current.empty())
            return out;
        out.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

bool RegDecodeDword(const uint8_t* data, size_t size, uint32_t& value) {
    if (!data || size != 4)
        return false;
    value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
            static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return true;
}

bool RegDecodeQword(const uint8_t* data, size_t size, uint64_t& value) {
    if (!data || size != 8)
        return false;
    value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | data[i];
    return true;
}

}  // namespace plat
