// libFuzzer target for the fax job data file: arbitrary bytes as the INI
// file in the user's folder, read with the note and the recipients; the
// reader may refuse the file but never read past its values or allocate by
// a count it was handed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "complugins/lanfax/FaxDataFile.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/SimpleFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::ScopedKovraRoot root;
    static const CKString path(u"C:\\fax\\kfd1.fax");
    static const std::string linux = [] {
        std::string out;
        SimpleFile::ConvertToLinuxPath(path, out);
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        return out;
    }();
    std::ofstream(linux, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    faxdata::FaxJobData out;
    try {
        for (bool fix : {false, true})
            if (faxdata::Read(path, true, true, fix, out))
                (void)faxdata::RecipientsBuffer(out.recipients);
    } catch (const KovraException&) {
        // A clear error is an answer.
    }
    return 0;
}
