#pragma once
// Login names of uids, kept per thread.
//
// GetUserNameOfUid asks the account database (NSS: /etc/passwd and whatever
// else nsswitch.conf names) on every call. KeptUserNameOfUid answers the same
// but keeps the last answer on the calling thread while it can be trusted:
// the same uid, no write by another thread or process and no other identity
// in the registry since (plat::RegReadsHold of nothing read: it ends at least
// once a second, so an account renamed in a source we cannot watch is seen
// within a second; this thread's own writes of values keep it) and the
// account file's identity (device, inode, size, modification time)
// unchanged.

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

std::u16string KeptUserNameOfUid(uint32_t uid);

// While one is alive on the calling thread (they nest), the account file is
// examined at the first call only: later calls in the scope for the same
// uid, while the kept answer holds as above, take the answer kept then.
// An account file changed during the scope is seen by the next call after
// the outermost scope has ended. For one operation that asks for the
// user's name several times.
class UserNameCheckScope {
public:
    UserNameCheckScope() noexcept;
    ~UserNameCheckScope();
    UserNameCheckScope(const UserNameCheckScope&) = delete;
    UserNameCheckScope& operator=(const UserNameCheckScope&) = delete;
};

// For tests: answers names from `source` and watches `accountFile` in place
// of the system's account database, for the scope's lifetime; the calling
// thread's kept answer is dropped on entry and exit.
class ScopedUserNameSourceForTesting {
public:
    ScopedUserNameSourceForTesting(std::function<std::u16string(uint32_t)> source, std::string accountFile);
    ~ScopedUserNameSourceForTesting();
    ScopedUserNameSourceForTesting(const ScopedUserNameSourceForTesting&) = delete;
    ScopedUserNameSourceForTesting& operator=(const ScopedUserNameSourceForTesting&) = delete;
};

}  // namespace plat
