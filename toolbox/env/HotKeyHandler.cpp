#include "toolbox/env/HotKeyHandler.h"

#include "platform/win/Atoms.h"
#include "toolbox/env/OperatingSystem.h"

// Made when the library is loaded: the global atom of
// "KVR SET FOREGROUND HOTKEY ATOM" (0 when the add fails). No clean-up is
// registered; handling the hot key deletes the atom.
uint16_t HotKeyHandler::m_foregroundWindowHotKey = plat::GlobalAddAtom(u"KVR SET FOREGROUND HOTKEY ATOM");

bool HotKeyHandler::RegisterSetForegroundWindowHotKey(WindowHandle) { return false; }

bool HotKeyHandler::HandleSetForegroundHotKey(WindowHandle window, uint16_t atom) {
    if (atom == 0 || atom != m_foregroundWindowHotKey)
        return false;
    plat::GlobalDeleteAtom(atom);
    m_foregroundWindowHotKey = 0;
    return OperatingSystem::SetForegroundWindowAcrossProcesses(window, false);
}
