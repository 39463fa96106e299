// This program's own Kovra root (see own_test_root.h).
#include "../../snmp/tests/own_test_root.h"

namespace {
const bool g_ownRoot = kovratest::UseOwnRootIfUnset("netio_device_tests");
}
