#pragma once
// Handle types of the environment classes.
//
// A module handle is the handle of a library loaded with dlopen (null: none;
// for name queries null names the process's executable). A window handle
// names a window of the platform's window manager; the stand-ins have no
// windows, so the only window is null.

#include <cstdint>

using ModuleHandle = void*;
using WindowHandle = void*;

// FILETIME: 100 ns units since 1601-01-01 UTC.
using FileTime = uint64_t;
