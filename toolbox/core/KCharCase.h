#pragma once
// Simple (one unit to one unit) case mapping and white-space class of UTF-16
// code units, for the string type's case-blind operations. Covers Latin,
// Greek, Cyrillic and Armenian letters and the full-width Latin forms.

namespace KCharCase {

char16_t ToLower(char16_t ch) noexcept;
char16_t ToUpper(char16_t ch) noexcept;
bool IsSpace(char16_t ch) noexcept;

}  // namespace KCharCase
