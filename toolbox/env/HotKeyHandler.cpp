#include "toolbox/env/HotKeyHandler.h"

#include "toolbox/env/OperatingSystem.h"

namespace {
// The atom the system's global atom table gives the first text added in a
// process here (string atoms are numbered from 0xC000).
constexpr uint16_t kForegroundHotKeyAtom = 0xC000;
}  // namespace

uint16_t HotKeyHandler::m_foregroundWindowHotKey = kForegroundHotKeyAtom;

bool HotKeyHandler::RegisterSetForegroundWindowHotKey(WindowHandle) { return false; }

bool HotKeyHandler::HandleSetForegroundHotKey(WindowHandle window, uint16_t atom) {
    if (atom == 0 || atom != m_foregroundWindowHotKey)
        return false;
    m_foregroundWindowHotKey = 0;
    return OperatingSystem::SetForegroundWindowAcrossProcesses(window, false);
}
