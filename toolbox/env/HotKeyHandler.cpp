#include "toolbox/env/HotKeyHandler.h"

#include "toolbox/env/OperatingSystem.h"

// Made when the library is loaded: the global atom of
// "KVR SET FOREGROUND HOTKEY ATOM". The system has no global atom table, so
// adding the text fails and the atom is 0, as after a failed add.
uint16_t HotKeyHandler::m_foregroundWindowHotKey = 0;

bool HotKeyHandler::RegisterSetForegroundWindowHotKey(WindowHandle) { return false; }

bool HotKeyHandler::HandleSetForegroundHotKey(WindowHandle window, uint16_t atom) {
    if (atom == 0 || atom != m_foregroundWindowHotKey)
        return false;
    m_foregroundWindowHotKey = 0;
    return OperatingSystem::SetForegroundWindowAcrossProcesses(window, false);
}
