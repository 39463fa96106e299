// libFuzzer target for what the render side reads of a job's client job
// data (the job's parameter text, which the printing user sets): the input
// is the parameter list as UTF-8; its numbered entries are copied into a
// job-value store and its LAN-fax job data (field 44) is decoded as the
// render side decodes it before writing the fax data file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "complugins/ptpcprovider/renderside/RenderSideJobTicket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CKString list = CKString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    KOemPdevXps store;
    renderside::CopyClientJobData(list, store);
    CKString fax;
    if (renderside::FindClientJobDataEntry(list, u'S', 44, fax)) {
        ByteBuffer original;
        if (renderside::DecodeLanFaxJobData(fax, original) &&
            (original.empty() || original.size() > renderside::kLargestFaxData))
            __builtin_trap();
    }
    return 0;
}
