#pragma once
// A hook of the stand-in spooler for the print system's own log: it runs
// after SetJob carried out a control command (pause, resume, ...) of a job
// in this process, with (queue, job id, command). Null removes it.

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

using JobControlHook = std::function<void(const std::u16string& queue, uint32_t jobId, uint32_t command)>;
void SetJobControlHook(JobControlHook hook);

}  // namespace plat
