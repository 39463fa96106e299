#include "platform/win/UserNames.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/registry/Registry.h"
#include "platform/win/Identity.h"

namespace plat {
namespace {

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool present = false;

    bool operator==(const FileIdentity& o) const noexcept {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileIdentity IdentityOf(const std::string& path) noexcept {
    FileIdentity id;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return id;
    id.present = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    return id;
}

struct Source {
    std::function<std::u16string(uint32_t)> lookup;  // empty: the system's database
    std::string accountFile = "/etc/passwd";
};

std::mutex g_sourceMutex;
Source g_source;            // a test's source, while g_testSource holds
std::atomic<bool> g_testSource{false};
// Bumped with every change of source: kept answers of another source are stale.
std::atomic<uint64_t> g_sourceGeneration{0};

struct KeptName {
    bool valid = false;
    uint32_t uid = 0;
    RegReads reads;  // none: the name holds while the registry's epoch does
    uint64_t generation = 0;
    FileIdentity file;
    std::u16string name;
    // The check scope in which the account file was last found unchanged (0: none).
    uint64_t checkedInScope = 0;
};

thread_local KeptName t_kept;

// The thread's outermost check scope (0: none), and how deep it nests.
thread_local uint64_t t_scope = 0;
thread_local uint64_t t_lastScope = 0;
thread_local unsigned t_scopeDepth = 0;

}  // namespace

std::u16string KeptUserNameOfUid(uint32_t uid) {
    static const Source kSystem;
    Source testSource;
    const uint64_t generation = g_sourceGeneration.load(std::memory_order_acquire);
    if (g_testSource.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(g_sourceMutex);
        testSource = g_source;
    }
    const Source& source = testSource.lookup ? testSource : kSystem;
    KeptName& kept = t_kept;
    const bool same = kept.valid && kept.uid == uid && kept.generation == generation && RegReadsHold(kept.reads);
    if (same && t_scope != 0 && kept.checkedInScope == t_scope)
        return kept.name;
    // Before the lookup: a change while it runs leaves a stale identity,
    // so the next call asks again.
    const FileIdentity file = IdentityOf(source.accountFile);
    if (same && kept.file == file) {
        kept.checkedInScope = t_scope;
        return kept.name;
    }

    // Marked before the lookup too: the registry's caches starting anew
    // (another thread's or process's write, another identity, a second
    // gone by) while it runs make the next call ask again.
    RegReads reads;
    { const RegReadRecorder mark(reads); }
    std::u16string name = source.lookup ? source.lookup(uid) : GetUserNameOfUid(uid);
    if (!RegReadsHold(reads)) {
        kept.valid = false;
        return name;
    }
    kept.valid = true;
    kept.uid = uid;
    kept.reads = std::move(reads);
    kept.generation = generation;
    kept.file = file;
    kept.name = name;
    kept.checkedInScope = t_scope;
    return name;
}

UserNameCheckScope::UserNameCheckScope() noexcept {
    if (t_scopeDepth++ == 0)
        t_scope = ++t_lastScope;
}

UserNameCheckScope::~UserNameCheckScope() {
    if (--t_scopeDepth == 0)
        t_scope = 0;
}

ScopedUserNameSourceForTesting::ScopedUserNameSourceForTesting(std::function<std::u16string(uint32_t)> source,
                                                               std::string accountFile) {
    std::lock_guard<std::mutex> hold(g_sourceMutex);
    g_source = Source{std::move(source), std::move(accountFile)};
    g_testSource.store(true, std::memory_order_release);
    g_sourceGeneration.fetch_add(1, std::memory_order_acq_rel);
    t_kept.valid = false;
}

ScopedUserNameSourceForTesting::~ScopedUserNameSourceForTesting() {
    std::lock_guard<std::mutex> hold(g_sourceMutex);
    g_source = Source{};
    g_testSource.store(false, std::memory_order_release);
    g_sourceGeneration.fetch_add(1, std::memory_order_acq_rel);
    t_kept.valid = false;
}

}  // namespace plat
