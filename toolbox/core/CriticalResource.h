#pragma once
// Named, re-entrant, process-wide locks and their scoped owners.
//
// CriticalResource(name): every resource of one name shares one recursive
// mutex. StaticLibCriticalResource: an unnamed recursive lock usable in
// statics. OwnedCriticalResource holds a resource for its lifetime; the file
// and line it is given feed only the contention statistics.

#include <atomic>
#include <cstdint>
#include <mutex>

class CriticalResource {
public:
    explicit CriticalResource(const char16_t* name);
    CriticalResource(const CriticalResource&) = delete;
    CriticalResource& operator=(const CriticalResource&) = delete;

    void Enter() { m_lock.lock(); }
    bool TryEnter() { return m_lock.try_lock(); }
    void Leave() { m_lock.unlock(); }
    const char16_t* GetName() const noexcept { return m_name; }
    uint64_t GetContentionCount() const noexcept { return m_contentions.load(std::memory_order_relaxed); }
    void RecordContention() noexcept { m_contentions.fetch_add(1, std::memory_order_relaxed); }

private:
    const char16_t* m_name;
    std::recursive_mutex& m_lock;
    std::atomic<uint64_t> m_contentions{0};
};

class StaticLibCriticalResource {
public:
    StaticLibCriticalResource() = default;
    StaticLibCriticalResource(const StaticLibCriticalResource&) = delete;
    StaticLibCriticalResource& operator=(const StaticLibCriticalResource&) = delete;
    void Enter() { m_lock.lock(); }
    bool TryEnter() { return m_lock.try_lock(); }
    void Leave() { m_lock.unlock(); }
    void RecordContention() noexcept { m_contentions.fetch_add(1, std::memory_order_relaxed); }

private:
    std::recursive_mutex m_lock;
    std::atomic<uint64_t> m_contentions{0};
};

// Scoped owner of either kind of resource.
class OwnedCriticalResource {
public:
    OwnedCriticalResource(CriticalResource& r, const char* sourceFile = nullptr, int line = 0, bool flag = false);
    OwnedCriticalResource(StaticLibCriticalResource& r, const char* sourceFile = nullptr, int line = 0, bool flag = false);
    ~OwnedCriticalResource();
    OwnedCriticalResource(const OwnedCriticalResource&) = delete;
    OwnedCriticalResource& operator=(const OwnedCriticalResource&) = delete;

private:
    CriticalResource* m_named = nullptr;
    StaticLibCriticalResource* m_static = nullptr;
};
