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

}  // namespace host
