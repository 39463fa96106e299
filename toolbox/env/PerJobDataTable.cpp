/*
 * Keeps byte items in nested maps: name value to table, job key to bag, item id to bytes. One
 * function-local mutex is held for the whole of each call, and bytes are copied in and out under
 * it, so callers never hold a pointer into a bag.
 */
#include "toolbox/env/PerJobDataTable.h"

#include <memory>
#include <mutex>

namespace {

// Made on first use, so it is ready for callers that run during static initialisation too.
std::mutex& TableLock() {
    static std::mutex* lock = new std::mutex;  // used until the end of the process
    return *lock;
}

}  // namespace

PerJobDataTable& PerJobDataTable::ForNameValue(uint32_t nameValue) {
    static auto* tables = new std::map<uint32_t, std::unique_ptr<PerJobDataTable>>;
    std::lock_guard<std::mutex> guard(TableLock());
    std::unique_ptr<PerJobDataTable>& table = (*tables)[nameValue];
    if (!table)
        table.reset(new PerJobDataTable);
    return *table;
}

bool PerJobDataTable::GetItem(uint64_t jobKey, uint32_t itemId, std::vector<uint8_t>& out) const {
    std::lock_guard<std::mutex> guard(TableLock());
    out.clear();
    auto job = m_mJobs.find(jobKey);
    if (job == m_mJobs.end())
        return false;
    auto item = job->second.find(itemId);
    if (item == job->second.end())
        return false;
    out = item->second;
    return true;
}

void PerJobDataTable::SetItem(uint64_t jobKey, uint32_t itemId, const uint8_t* bytes, size_t length) {
    std::lock_guard<std::mutex> guard(TableLock());
    std::vector<uint8_t>& item = m_mJobs[jobKey][itemId];
    // A null pointer stores an empty item whatever the length; GetItem then answers true with no
    // bytes.
    item.assign(bytes, bytes + (bytes ? length : 0));
}

bool PerJobDataTable::ReleaseJob(uint64_t jobKey) {
    std::lock_guard<std::mutex> guard(TableLock());
    return m_mJobs.erase(jobKey) == 1;
}

size_t PerJobDataTable::GetJobCount() const {
    std::lock_guard<std::mutex> guard(TableLock());
    return m_mJobs.size();
}
