#pragma once
// A thread that holds a reference on a library and releases it as its last
// act, as FreeLibraryAndExitThread does.
//
// The thread starts in this library (which is never unloaded: it is linked
// with -z nodelete), calls the body, and when the body returns a module
// handle (a dlopen reference), closes it and ends, without returning into
// the code of the module just released. The thread runs detached.

namespace plat {

// Returns the reference to release, or null to release nothing.
using ModuleThreadBody = void* (*)(void* argument);

// False when no thread could be created.
bool StartModuleThread(ModuleThreadBody body, void* argument);

}  // namespace plat
