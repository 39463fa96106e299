#include "toolbox/core/ActivationContext.h"

void* GetMyActivationContext(void* /*module*/, void** handleSlot) noexcept {
    if (handleSlot) *handleSlot = KOVRA_INVALID_HANDLE_VALUE;
    return KOVRA_INVALID_HANDLE_VALUE;
}
