// libFuzzer target for the job pages of family 8430: any bytes either fail
// or give at most the list limits of jobs, each with bounded texts.
//
// Seeds: modellib/fuzz/corpus/fuzz_job_pages/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/JobStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer page(data, size);
    std::vector<_CompletedJob> done;
    std::vector<_ActiveJob> active;
    JobStatus::ParseZandrelCompletedJobs(page, done);
    JobStatus::ParseZandrelActiveJobs(page, active);
    if (done.size() > JobStatus::kCompletedLimit || active.size() > JobStatus::kActiveLimit)
        std::abort();
    for (const _ActiveJob& j : active)
        if (j.deviceJobKey.GetLength() > 64 || j.name.GetLength() > 255)
            std::abort();
    return 0;
}
