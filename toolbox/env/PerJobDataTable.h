#pragma once
// PerJobDataTable: the process-wide table of per-job data items of the XPS
// print path, one table per name value.
//
// Every module of a process that carries the plug-in core (the UI plug-in,
// the print-ticket provider) reaches the same table through this library,
// which each of them links: no shared-memory block holds a table address
// that another process could plant. A table holds one bag per job key (the
// job's device context, or its printer handle), and a bag holds the items of
// that job: a 32-bit item id and its bytes. One process-wide lock guards
// every table.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class PerJobDataTable {
public:
    // The table of the name value, made on first use; it lives as long as
    // the process.
    static PerJobDataTable& ForNameValue(uint32_t nameValue);

    // The item's bytes (true), or false and `out` emptied when the job or
    // the item has none.
    bool GetItem(uint64_t jobKey, uint32_t itemId, std::vector<uint8_t>& out) const;
    // Stores a copy of the bytes, making the job's bag and the item when new.
    void SetItem(uint64_t jobKey, uint32_t itemId, const uint8_t* bytes, size_t length);
    // Drops the job's bag; false when it had none.
    bool ReleaseJob(uint64_t jobKey);
    size_t GetJobCount() const;

private:
    PerJobDataTable() = default;
    std::map<uint64_t, std::map<uint32_t, std::vector<uint8_t>>> m_mJobs;
};
