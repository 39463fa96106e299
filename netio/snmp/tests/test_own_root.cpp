// This program's own Kovra root (see own_test_root.h).
#include "own_test_root.h"

namespace {
const bool g_ownRoot = kovratest::UseOwnRootIfUnset("netio_snmp_tests");
}
