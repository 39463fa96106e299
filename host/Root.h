#pragma once
// The Kovra root of the host and of every process it starts.

#include <string>

namespace host {

// Makes a relative KOVRA_ROOT absolute, once, against the folder the host
// was started in, so that the host, the libraries (whatever folder they
// change to) and every child process agree on one root.
void FixKovraRoot();

// Checks that the root can be used by this user: it exists (or is made) as a
// folder that may be read, written and searched. False with the reason in
// `why` otherwise.
bool CheckKovraRoot(std::string& why);

// Refuses a root or a machine store that somebody else could have changed:
// one owned by a user other than this one or uid 0, or one that its group or
// others may write. False with the reason in `why`. Nothing is made.
bool CheckRootIsTrusted(std::string& why);

// Why a queue could not be found, naming the store looked in: the store
// does not exist, can't be read (and why), or holds no such queue.
std::string NoSuchQueue(const std::u16string& queue);

// When the machine's store does not exist: why, naming where it was looked
// for (a command that only reads makes no store). "" when it exists.
std::string MissingStore();

}  // namespace host
