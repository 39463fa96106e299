// libFuzzer target for the stored-jobs document: any bytes are refused or
// read into at most the list cap of jobs with bounded texts.
//
// Seeds: modellib/fuzz/corpus/fuzz_stored_jobs/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/PrintWith.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrintWith reader;
    reader.ReadStoredJobs(ByteBuffer(data, size));
    for (const auto* list : {&reader.GetPersonalJobs(), &reader.GetSharedJobs()}) {
        if (list->size() > PrintWith::kMaximumJobs)
            std::abort();
        for (const PrintWith::StoredJob& job : *list)
            if (job.name.GetLength() > 255 || job.id.GetLength() > 255)
                std::abort();
    }
    return 0;
}
