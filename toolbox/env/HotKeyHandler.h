#pragma once
// HotKeyHandler: the hot key that brings a window of the driver to the
// foreground. Its identifier is the global atom of the text
// "KVR SET FOREGROUND HOTKEY ATOM", added when the library is loaded.
//
// The stand-ins have no windows or hot keys: registering answers false, and
// handling the hot key gives the atom back (the window can't be brought to
// the front, so the answer is false).

#include <cstdint>

#include "toolbox/env/EnvTypes.h"

class HotKeyHandler {
public:
    static bool RegisterSetForegroundWindowHotKey(WindowHandle window);
    // For the registered atom: deletes the atom and brings the window to
    // the front; false for another atom or when the window can't be.
    static bool HandleSetForegroundHotKey(WindowHandle window, uint16_t atom);
    static uint16_t GetForegroundWindowHotKey() noexcept { return m_foregroundWindowHotKey; }

    static uint16_t m_foregroundWindowHotKey;
};
