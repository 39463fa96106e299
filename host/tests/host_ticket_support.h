#pragma once
// The fixture of the ticket command tests: the demo queue installed and its
// store settled by a first reader, and every file below the test's root
// with its contents, to show what a run changed or left alone.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace hosttest {

using Files = std::map<std::string, std::string>;

// Every file below the folder with its contents, but those whose names
// start with one of `skipPrefixes` and the stores' log indexes ("-shm",
// shared memory that every reader updates; it holds no data).
inline void Snapshot(const std::string& dir, Files& out, const std::vector<std::string>& skipPrefixes = {})
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        bool skip = name == "." || name == ".." ||
                    (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0);
        for (const std::string& prefix : skipPrefixes)
            skip = skip || name.rfind(prefix, 0) == 0;
        if (skip)
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            Snapshot(path, out, skipPrefixes);
        else
            out[path] = ReadWhole(path);
    }
    ::closedir(d);
}

class DemoQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
        // The store's first reader after the set-up settles its files.
        ASSERT_EQ(RunHost({"model", "-l"}).exitCode, 0);
    }
    std::string File(const std::string& name) const { return root.Path() + "/" + name; }
    Files State(const std::vector<std::string>& skipPrefixes = {}) const
    {
        Files files;
        Snapshot(root.Path(), files, skipPrefixes);
        return files;
    }

    plat::ScopedKovraRoot root;
};

// The queue's own part of `host model -l`, up to and including the counts
// (what a ticket import lists); the further features by path follow it.
inline std::string QueueListing(const std::string& modelListing)
{
    const std::string counts = " constraints\n";
    const size_t at = modelListing.find(counts);
    return at == std::string::npos ? modelListing : modelListing.substr(0, at + counts.size());
}

}  // namespace hosttest
