#include "host/Demo.h"

#include <cstdio>

#include "platform/paths/Paths.h"

namespace host {

int RunDemo() {
    std::printf("KOVRA_ROOT: %s\n", plat::GetKovraRoot().c_str());
    return 0;
}

}  // namespace host
