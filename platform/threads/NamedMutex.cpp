#include "platform/threads/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/threads/Thread.h"
#include "platform/win/Text.h"

namespace plat {

namespace {
constexpr uint32_t kMagic = 0x584D564B;  // "KVMX"
constexpr uint32_t kLayoutVersion = 1;
constexpr const char* kShmFolder = "/dev/shm/";
}  // namespace

// The layout of the shared object. Only processes of this build open it; the
// magic and version keep a foreign object from being used as a mutex.
struct detail::NamedMutexShared {
    uint32_t magic;
    uint32_t version;
    uint32_t size;
    uint32_t reserved;
    pthread_mutex_t mutex;
};

using Shared = detail::NamedMutexShared;

// One mapping per shared object and process, shared by every NamedMutex of
// the same name. The descriptor holds a shared flock while the object is in
// use; the last user removes the name under an exclusive one.
struct detail::NamedMutexMapping {
    std::string path;  // empty for a process mutex
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    Shared* shared = nullptr;
    int refs = 0;
    // Acquisitions not yet released, by thread of this process.
    std::mutex ownersMutex;
    std::map<pid_t, int> owners;

    void Acquired() {
        std::lock_guard<std::mutex> hold(ownersMutex);
        ++owners[static_cast<pid_t>(GetCurrentThreadId())];
    }
    void Released() {
        std::lock_guard<std::mutex> hold(ownersMutex);
        auto it = owners.find(static_cast<pid_t>(GetCurrentThreadId()));
        if (it != owners.end() && --it->second <= 0)
            owners.erase(it);
    }
    // True while a live thread of this process owns the mutex: its robust
    // list points into the mapping, which must then stay.
    bool OwnedByLiveThread() {
        std::lock_guard<std::mutex> hold(ownersMutex);
        for (auto it = owners.begin(); it != owners.end();) {
            if (syscall(SYS_tgkill, getpid(), it->first, 0) != 0 && errno == ESRCH)
                it = owners.erase(it);
            else
                ++it;
        }
        return !owners.empty();
    }
};

using Mapping = detail::NamedMutexMapping;

namespace {

std::mutex& TableMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<std::pair<dev_t, ino_t>, Mapping*>& Table() {
    static auto* table = new std::map<std::pair<dev_t, ino_t>, Mapping*>;
    return *table;
}

void ForkPrepare() { TableMutex().lock(); }
void ForkParent() { TableMutex().unlock(); }
// A child gets descriptors of its own, so that its use keeps the objects
// alive independently of the parent.
void ForkChild() {
    for (auto& entry : Table()) {
        Mapping* mapping = entry.second;
        if (mapping->fd < 0)
            continue;
        const std::string self = "/proc/self/fd/" + std::to_string(mapping->fd);
        const int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_SH) == 0) {
            ::close(mapping->fd);
            mapping->fd = fd;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    TableMutex().unlock();
}
std::once_flag g_forkOnce;

bool InitShared(Shared* s) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutex_init(&s->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (!ok)
        return false;
    s->version = kLayoutVersion;
    s->size = sizeof(Shared);
    std::atomic_ref<uint32_t>(s->magic).store(kMagic, std::memory_order_release);
    return true;
}

uint32_t ErrnoToError(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_INVALID_HANDLE;
    }
}

// Makes a fully initialised object under a temporary name and links it to
// the final name, so that nobody ever sees a half-made mutex.
uint32_t CreateObject(const std::string& path, bool& linked) {
    linked = false;
    static std::atomic<uint32_t> counter{0};
    const std::string temp = path + ".new." + std::to_string(getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return ErrnoToError(errno);
    uint32_t rc = ERROR_SUCCESS;
    if (ftruncate(fd, sizeof(Shared)) != 0) {
        rc = ErrnoToError(errno);
    } else {
        void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            rc = ErrnoToError(errno);
        } else {
            if (!InitShared(static_cast<Shared*>(p)))
                rc = ERROR_INVALID_HANDLE;
            munmap(p, sizeof(Shared));
        }
    }
    if (rc == ERROR_SUCCESS) {
        if (link(temp.c_str(), path.c_str()) == 0)
            linked = true;
        else if (errno != EEXIST)
            rc = ErrnoToError(errno);
    }
    unlink(temp.c_str());
    ::close(fd);
    return rc;
}

uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ull) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Process mutexes that were closed while owned; kept reachable.
std::vector<Mapping*>& Kept() {
    static auto* kept = new std::vector<Mapping*>;
    return *kept;
}

}  // namespace

std::string NamedMutex::SharedObjectName(std::u16string_view name) {
    const std::string utf8 = Utf16ToUtf8(name);
    const std::string root = GetKovraRoot();
    uint64_t hash = Fnv1a(root);
    hash = Fnv1a(std::string_view("\0", 1), hash);
    hash = Fnv1a(utf8, hash);
    std::string readable;
    for (char c : utf8) {
        if (readable.size() >= 48)
            break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        readable.push_back(plain ? c : '_');
    }
    static const char digits[] = "0123456789abcdef";
    std::string out = "kovra-mutex-";
    for (int i = 15; i >= 0; --i)
        out.push_back(digits[(hash >> (i * 4)) & 0xF]);
    out += "-" + readable;
    return out;
}

NamedMutex::NamedMutex(std::u16string_view name) {
    const uint32_t rc = Open(name);
    SetLastError(rc);
}

NamedMutex::~NamedMutex() { Close(); }

uint32_t NamedMutex::Open(std::u16string_view name) {
    Close();
    std::call_once(g_forkOnce, [] { pthread_atfork(ForkPrepare, ForkParent, ForkChild); });

    if (name.empty()) {
        void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return ErrnoToError(errno);
        auto* shared = static_cast<Shared*>(p);
        if (!InitShared(shared)) {
            munmap(p, sizeof(Shared));
            return ERROR_INVALID_HANDLE;
        }
        m_mapping = new Mapping;
        m_mapping->shared = shared;
        m_mapping->refs = 1;
        m_shared = shared;
        return ERROR_SUCCESS;
    }

    const std::string path = kShmFolder + SharedObjectName(name);
    bool created = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno != ENOENT)
                return ErrnoToError(errno);
            bool linked = false;
            if (const uint32_t rc = CreateObject(path, linked); rc != ERROR_SUCCESS)
                return rc;
            created = linked;
            continue;
        }
        // A shared lock keeps the name alive; then make sure the name still
        // leads to this object (the last user may have removed it meanwhile).
        struct stat byFd{}, byName{};
        if (flock(fd, LOCK_SH) != 0 || fstat(fd, &byFd) != 0) {
            const int err = errno;
            ::close(fd);
            return ErrnoToError(err);
        }
        if (stat(path.c_str(), &byName) != 0 || byName.st_dev != byFd.st_dev || byName.st_ino != byFd.st_ino) {
            ::close(fd);
            created = false;
            continue;
        }
        if (byFd.st_size < static_cast<off_t>(sizeof(Shared))) {
            ::close(fd);
            return ERROR_INVALID_DATA;
        }

        std::lock_guard<std::mutex> hold(TableMutex());
        auto& table = Table();
        const auto key = std::make_pair(byFd.st_dev, byFd.st_ino);
        auto it = table.find(key);
        if (it != table.end()) {
            ::close(fd);  // the mapping's own descriptor keeps the shared lock
            ++it->second->refs;
            m_mapping = it->second;
            m_shared = it->second->shared;
            return created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
        }
        void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            const int err = errno;
            ::close(fd);
            return ErrnoToError(err);
        }
        auto* shared = static_cast<Shared*>(p);
        if (std::atomic_ref<uint32_t>(shared->magic).load(std::memory_order_acquire) != kMagic || shared->version != kLayoutVersion || shared->size != sizeof(Shared)) {
            munmap(p, sizeof(Shared));
            ::close(fd);
            return ERROR_INVALID_DATA;
        }
        auto* mapping = new Mapping;
        mapping->path = path;
        mapping->fd = fd;
        mapping->dev = byFd.st_dev;
        mapping->ino = byFd.st_ino;
        mapping->shared = shared;
        mapping->refs = 1;
        table.emplace(key, mapping);
        m_mapping = mapping;
        m_shared = shared;
        return created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
    }
    return ERROR_INVALID_HANDLE;
}

void NamedMutex::Close() {
    if (!m_mapping)
        return;
    Mapping* mapping = m_mapping;
    m_mapping = nullptr;
    m_shared = nullptr;
    std::lock_guard<std::mutex> hold(TableMutex());
    if (--mapping->refs > 0)
        return;
    if (mapping->OwnedByLiveThread()) {
        // A thread of this process still owns the mutex: the mapping must
        // outlive that ownership (the thread's robust list points into it).
        // Keep it for a later Open of the same name.
        if (mapping->path.empty())
            Kept().push_back(mapping);
        return;
    }
    if (mapping->path.empty()) {
        munmap(mapping->shared, sizeof(Shared));
        delete mapping;
        return;
    }
    Table().erase(std::make_pair(mapping->dev, mapping->ino));
    if (flock(mapping->fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat byName{};
        if (stat(mapping->path.c_str(), &byName) == 0 && byName.st_dev == mapping->dev &&
            byName.st_ino == mapping->ino)
            unlink(mapping->path.c_str());
    }
    munmap(mapping->shared, sizeof(Shared));
    ::close(mapping->fd);
    delete mapping;
}

uint32_t NamedMutex::Wait(uint32_t milliseconds) {
    if (!m_shared) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    pthread_mutex_t* m = &m_shared->mutex;
    int rc;
    if (milliseconds == INFINITE) {
        rc = pthread_mutex_lock(m);
    } else if (milliseconds == 0) {
        rc = pthread_mutex_trylock(m);
        if (rc == EBUSY)
            rc = ETIMEDOUT;
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
    }
    switch (rc) {
    case 0:
        m_mapping->Acquired();
        return WAIT_OBJECT_0;
    case EOWNERDEAD:
        // The owner died holding it: the caller owns it now.
        pthread_mutex_consistent(m);
        m_mapping->Acquired();
        return WAIT_ABANDONED;
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
}

bool NamedMutex::Release() {
    if (!m_shared) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (pthread_mutex_unlock(&m_shared->mutex) != 0) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    m_mapping->Released();
    return true;
}

}  // namespace plat
