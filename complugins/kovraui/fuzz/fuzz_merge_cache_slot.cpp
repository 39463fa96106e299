// libFuzzer target for what the devmode merge cache reads back from the
// user's registry and slot file: the entry name and the slot value (UTF-16
// text of the first bytes, up to a NUL unit each), then a record checked
// against that value, with the devmode inside read through the checked
// private-block reader, and the devmode hash of the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/kovraui/DevmodeCaches.h"

namespace {

CKString TakeText(const uint8_t*& p, size_t& n) {
    std::u16string text;
    while (n >= 2) {
        const char16_t c = char16_t(p[0] | p[1] << 8);
        p += 2;
        n -= 2;
        if (c == 0)
            break;
        text.push_back(c);
    }
    return CKString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    size_t n = size;
    const CKString name = TakeText(p, n);
    const CKString slot = TakeText(p, n);
    uint32_t first = 0, second = 0, index = 0, hash = 0, time = 0;
    DevmodeMergeCache::ParseEntryName(name, first, second);
    const bool parsed = DevmodeMergeCache::ParseSlotValue(slot, index, hash, time);
    std::vector<uint8_t> record(p, p + n);
    if (record.size() >= DevmodeMergeCache::kRecordHeaderSize) {
        const size_t devmodeSize = record.size() - DevmodeMergeCache::kRecordHeaderSize;
        if (!parsed) {
            index = record[0];
            time = record.size() > 8 ? record[8] : 0;
            hash = DevmodeMergeCache::ComputeRecordHash(record.data(), record.size());
        }
        DevmodeMergeCache::AcceptRecord(record.data(), record.size(), index, hash, time, devmodeSize);
        devmodecache::ComputeDevmodeHash(record.data() + DevmodeMergeCache::kRecordHeaderSize, devmodeSize);
    }
    return 0;
}
