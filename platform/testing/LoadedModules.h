#pragma once
// For tests: whether a library of that file name is mapped in this process
// (dl_iterate_phdr), whatever its folder.

#include <link.h>

#include <cstring>

namespace plat {

inline bool IsModuleMapped(const char* fileName) {
    struct Search {
        const char* name;
        bool found;
    } search{fileName, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (slash && std::strcmp(slash + 1, s->name) == 0)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

}  // namespace plat
