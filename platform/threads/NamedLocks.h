#pragma once
// Named critical sections: process-wide recursive mutexes found by name.
// Every CriticalResource of one name in one process shares one mutex; the
// mutexes live until the process ends, so a lock may be taken from static
// destructors too.

#include <mutex>
#include <string_view>

namespace plat {

std::recursive_mutex& GetNamedCriticalSection(std::u16string_view name);

}  // namespace plat
