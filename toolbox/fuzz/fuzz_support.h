#pragma once
// Shared pieces of the libFuzzer targets: the abort that marks a broken
// promise, and a scratch folder below the Kovra root for file readers.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsupport {

inline void Require(bool condition) {
    if (!condition) std::abort();
}

// A folder of this process below $KOVRA_ROOT (or /tmp), made once.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* root = std::getenv("KOVRA_ROOT");
        std::string f = std::string(root && *root ? root : "/tmp") + "/fuzz-scratch-" + std::to_string(::getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzsupport
