// A plug-in for the owner thread's tests: its objects are counted by the
// owner thread, as the UI plug-in's are.
#include "utilitiesstaticlib/DllManagerThread.h"

extern "C" __attribute__((visibility("default"))) void KovraTestPluginCreateObject() {
    DllManagerThread::Instance().NoteObjectCreated();
}

extern "C" __attribute__((visibility("default"))) void KovraTestPluginReleaseObject() {
    DllManagerThread::Instance().NoteObjectReleased();
}

extern "C" __attribute__((visibility("default"))) bool KovraTestPluginOwnerThreadRunning() {
    return DllManagerThread::Instance().IsRunning();
}
