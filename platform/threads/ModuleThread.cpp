#include "platform/threads/ModuleThread.h"

#include <dlfcn.h>
#include <pthread.h>

#include <new>

namespace plat {

namespace {

struct ModuleThreadStart {
    ModuleThreadBody body;
    void* argument;
};

void* ModuleThreadTrampoline(void* start) {
    const ModuleThreadStart s = *static_cast<ModuleThreadStart*>(start);
    delete static_cast<ModuleThreadStart*>(start);
    if (void* module = s.body(s.argument))
        dlclose(module);  // may unmap the body's library: nothing of it runs after this
    return nullptr;
}

}  // namespace

bool StartModuleThread(ModuleThreadBody body, void* argument) {
    auto* start = new (std::nothrow) ModuleThreadStart{body, argument};
    if (!start)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, &ModuleThreadTrampoline, start);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete start;
        return false;
    }
    return true;
}

}  // namespace plat
