#pragma once
// Every test program of the communications library works in a Kovra root
// of its own, never in the user's store: when KOVRA_ROOT is not set (a
// program started by hand, or a runner that did not pass it), it is set
// before main to "<KOVRA_TEST_BIN_DIR>/../test-root/<program>", or to
// "/tmp/kovra-test-<program>-<uid>" without a bin folder.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kovratest {

inline bool UseOwnRootIfUnset(const char* program) {
    const char* root = std::getenv("KOVRA_ROOT");
    if (root && *root) return false;
    const char* bin = std::getenv("KOVRA_TEST_BIN_DIR");
    const std::string path = bin && *bin ? std::string(bin) + "/../test-root/" + program
                                         : "/tmp/kovra-test-" + std::string(program) + "-" + std::to_string(::getuid());
    return ::setenv("KOVRA_ROOT", path.c_str(), 1) == 0;
}

}  // namespace kovratest
