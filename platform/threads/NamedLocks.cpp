#include "platform/threads/NamedLocks.h"

#include <map>
#include <memory>
#include <string>

namespace plat {

namespace {
struct Table {
    std::mutex guard;
    std::map<std::u16string, std::unique_ptr<std::recursive_mutex>, std::less<>> locks;
};
// Never destroyed: static destructors of other units may still take locks.
Table& GetTable() {
    static Table* table = new Table;
    return *table;
}
}  // namespace

std::recursive_mutex& GetNamedCriticalSection(std::u16string_view name) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> hold(t.guard);
    auto it = t.locks.find(name);
    if (it == t.locks.end())
        it = t.locks.emplace(std::u16string(name), std::make_unique<std::recursive_mutex>()).first;
    return *it->second;
}

}  // namespace plat
