#pragma once
// Helpers of the file tests: raw file contents, fixtures of the test data
// folder and folder listings.

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/ByteBuffer.h"

namespace filetest {

inline ByteBuffer Bytes(const std::string& text) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The whole file as it is on disk; empty when it cannot be read.
inline std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ByteBuffer ReadBuffer(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return ByteBuffer(std::move(bytes));
}

// Replaces the file with exactly these bytes.
inline void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fixture of this test program's data folder.
inline std::string DataPath(const char* name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// The names in the folder, without "." and "..", sorted.
inline std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace filetest
