/*
 * Two scope guards and three helpers: one guard owns a temporary folder, the other makes a
 * scripted prompts object it holds the current one in UiPrompts. The helpers read and write whole
 * files as raw bytes and turn a fixed-width record field into a string.
 */
#pragma once
// Shared pieces of the LAN-fax tests: a scratch folder and scripted prompts
// installed for the length of a test.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "netio/fax/FaxRecipient.h"
#include "toolbox/env/UiPrompts.h"

namespace lanfax_test {

class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lanfax-XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern then holds the real name. On
        // failure m_path stays empty, and the destructor leaves the disk alone.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) {
            // Read-only files and folders made by a test go too.
            for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ignored))
                ::chmod(e.path().c_str(), 0700);
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const noexcept { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The destructor sets a null pointer rather than the prompts that were current before, so two of
// these scopes must not overlap.
class PromptsScope {
public:
    PromptsScope() { UiPrompts::SetCurrent(&prompts); }
    ~PromptsScope() { UiPrompts::SetCurrent(nullptr); }
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;
    ScriptedUiPrompts prompts;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    // An existing file is emptied first, so no old bytes stay behind shorter new ones.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline CKString Field(const char16_t* field, size_t capacity) { return FaxRecipientFieldText(field, capacity); }

}  // namespace lanfax_test
