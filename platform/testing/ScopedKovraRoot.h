#pragma once
// For tests: a fresh, empty Kovra root for the length of a scope.
//
// Makes a new folder below $TMPDIR (or /tmp), points KOVRA_ROOT at it and
// has the registry reopen its store there; at the end of the scope the old
// KOVRA_ROOT comes back, the registry forgets the temporary store and the
// folder is removed. Use it on one thread at a time: it changes the process
// environment.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace plat {

class ScopedKovraRoot {
public:
    ScopedKovraRoot() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("ScopedKovraRoot: cannot make a temporary folder");
        m_path = buffer.data();
        if (const char* old = std::getenv("KOVRA_ROOT"))
            m_previous = old;
        setenv("KOVRA_ROOT", m_path.c_str(), 1);
        ResetRegistryForTests();
    }

    ~ScopedKovraRoot() {
        ResetRegistryForTests();
        if (m_previous)
            setenv("KOVRA_ROOT", m_previous->c_str(), 1);
        else
            unsetenv("KOVRA_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    ScopedKovraRoot(const ScopedKovraRoot&) = delete;
    ScopedKovraRoot& operator=(const ScopedKovraRoot&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::optional<std::string> m_previous;
};

}  // namespace plat
