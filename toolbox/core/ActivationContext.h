#pragma once
// The activation context of a module (the platform's side-by-side manifest
// context that user-interface code enters before it shows a dialog).

#include <cstdint>

// The "no handle" value of the platform's handles.
inline void* const KOVRA_INVALID_HANDLE_VALUE = reinterpret_cast<void*>(~uintptr_t(0));

// The module's activation context, kept in *handleSlot once made. This
// system has no activation contexts: the answer is always
// KOVRA_INVALID_HANDLE_VALUE (which is also stored in the slot), the value
// callers already treat as "none".
void* GetMyActivationContext(void* module, void** handleSlot) noexcept;
