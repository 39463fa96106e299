#include "host/Root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths/Paths.h"

namespace host {

void FixKovraRoot() {
    const char* root = std::getenv("KOVRA_ROOT");
    if (!root || !*root || root[0] == '/') return;
    // GetKovraRoot makes a relative root absolute against the current folder.
    const std::string absolute = plat::GetKovraRoot();
    setenv("KOVRA_ROOT", absolute.c_str(), 1);
}

bool CheckKovraRoot(std::string& why) {
    const std::string root = plat::GetKovraRoot();
    struct stat st{};
    if (::stat(root.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT) {
            why = "the Kovra root \"" + root + "\" can't be reached: " + std::strerror(error);
            return false;
        }
        if (!plat::EnsureDirectory(root, 0700)) {
            why = "the Kovra root \"" + root + "\" can't be made: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "the Kovra root \"" + root + "\" is not a folder";
        return false;
    }
    if (::access(root.c_str(), R_OK | W_OK | X_OK) != 0) {
        why = "the Kovra root \"" + root + "\" may not be read and written by this user: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace host
