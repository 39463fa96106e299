/*
 * Holds one error code per thread, so threads never overwrite each other's value.
 */
#include "platform/win/WinError.h"

namespace plat {

namespace {
thread_local uint32_t t_lastError = ERROR_SUCCESS;
}

void SetLastError(uint32_t code) noexcept { t_lastError = code; }

uint32_t GetLastError() noexcept { return t_lastError; }

}  // namespace plat
