#include "host/Root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Identity.h"
#include "platform/win/Text.h"

#include <cstdio>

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
        // Readable by every user, as the machine's store in it is.
        if (!plat::EnsureDirectory(root, 0755)) {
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

namespace {

// "" when the path may be trusted or does not exist, else why not.
std::string Untrusted(const std::string& path, const char* what) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return "";  // missing: nothing to trust yet
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        plat::AccountEntry owner;
        const std::string name = plat::FindUserById(st.st_uid, owner) ? owner.name : "uid " + std::to_string(st.st_uid);
        return std::string(what) + " \"" + path + "\" belongs to " + name +
               ", neither to this user nor to the administrator";
    }
    if ((st.st_mode & 022) && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && path.size() > 6 &&
                                path.compare(path.size() - 6, 6, "/users") == 0)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string(what) + " \"" + path + "\" may be changed by " +
               ((st.st_mode & 002) ? "every user" : "its group") + " (mode " + mode + ")";
    }
    return "";
}

}  // namespace

bool CheckRootIsTrusted(std::string& why) {
    const std::string root = plat::GetKovraRoot();
    why = Untrusted(root, "the Kovra root");
    if (why.empty()) why = Untrusted(plat::GetRegistryStorePath(), "the store");
    return why.empty();
}

std::string MissingStore() {
    const std::string store = plat::GetRegistryStorePath();
    if (::access(store.c_str(), F_OK) == 0) return "";
    return "there is no store \"" + store + "\" (KOVRA_ROOT names another folder, or no queue was set up there yet)";
}

std::string NoSuchQueue(const std::u16string& queue) {
    const std::string name = "\"" + plat::Utf16ToUtf8(queue) + "\"";
    const std::string store = plat::GetRegistryStorePath();
    if (const std::string missing = MissingStore(); !missing.empty())
        return "unknown queue " + name + ": " + missing;
    if (::access(store.c_str(), R_OK) != 0)
        return "unknown queue " + name + ": the store \"" + store + "\" can't be read: " + std::strerror(errno);
    return "unknown queue " + name + " in the store \"" + store + "\"";
}

}  // namespace host
