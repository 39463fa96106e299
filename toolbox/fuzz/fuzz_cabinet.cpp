// libFuzzer target for the cabinet reader: the input is a cabinet file,
// extracted into a scratch folder. Whatever the cabinet names, nothing may be
// written outside the destination, and no link may be made.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/fuzz/fuzz_support.h"
#include "toolbox/persist/CabFileMpt.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string base = fuzzsupport::ScratchFolder() + "/cab";
    std::error_code ignored;
    fs::remove_all(base, ignored);
    const std::string outside = base + "/outside";
    const std::string destination = base + "/dest";
    fs::create_directories(outside);
    fs::create_directories(destination);
    const std::string cabinet = outside + "/input.cab";
    fuzzsupport::WriteFile(cabinet, data, size);
    int count = 0;
    std::vector<CKString> refused;
    try {
        CCabFileMpt::ExtractCabFile(CKString::FromUtf8(cabinet), CKString::FromUtf8(destination), count, 1, &refused);
    } catch (const KovraException&) {
    }
    // Only the cabinet itself is outside the destination; inside it there
    // are plain files and folders, as many files as were counted.
    size_t outsideEntries = 0;
    for (const auto& e : fs::recursive_directory_iterator(base, ignored)) {
        const std::string p = e.path().string();
        fuzzsupport::Require(!e.is_symlink());
        if (p.compare(0, destination.size() + 1, destination + "/") != 0 && p != destination) ++outsideEntries;
    }
    fuzzsupport::Require(outsideEntries == 2);  // "outside" and the cabinet in it
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(destination, ignored))
        if (e.is_regular_file()) ++files;
    fuzzsupport::Require(count >= 0 && files >= static_cast<size_t>(count));
    return 0;
}
