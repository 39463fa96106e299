#pragma once
// The global atom table: texts kept by a 16-bit number, compared without
// regard to case. The stand-in's table is process-wide (the platform's is
// shared by the session); string atoms are numbered from 0xC000 up, each
// text has a reference count, and a text is at most 255 characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Adds the text (or counts one more reference to it); its atom, or 0 when
// the text is empty, too long or the table is full.
uint16_t GlobalAddAtom(std::u16string_view text);
// The atom of the text, 0 when it is not in the table.
uint16_t GlobalFindAtom(std::u16string_view text);
// Drops one reference; the text goes when none is left. 0 on success, the
// atom itself when it is not in the table (as the platform answers).
uint16_t GlobalDeleteAtom(uint16_t atom);
// The text of an atom; false when it is not in the table.
bool GlobalGetAtomName(uint16_t atom, std::u16string& text);

}  // namespace plat
