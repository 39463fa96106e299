#pragma once
// String resources of the modules already loaded in the process.
//
// A module is named the platform's way ("C:\...\unidrvui.dll"); only its
// file name counts, and it stands for the shared object "lib<name>.so"
// ("unidrvui.dll" is "libunidrvui.so"). GetModuleHandleW finds such a
// module only when the process has it loaded already: it never loads one.
// A module serves string resources through its exported function
// KovraModuleStringResource (id → NUL-terminated UTF-16 text or null).

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

using ModuleHandle = void*;

// The loaded module, or null; no reference is kept.
ModuleHandle GetModuleHandleW(std::u16string_view modulePath);
// The module's text of the resource, at most maxChars - 1 characters, into
// `out`; the number of characters, 0 when the module has none.
int32_t LoadStringW(ModuleHandle module, uint32_t id, std::u16string& out, int32_t maxChars);

}  // namespace plat

extern "C" {
using KovraModuleStringResourceFunction = const char16_t* (*)(uint32_t id);
}
