/*
 * Handles whole name fields and the blank public part of a devmode on top of the view's
 * bounds-checked accessors.
 */
#include "platform/win/DevMode.h"

#include <cstring>

namespace plat {

std::u16string DevModeView::Name(size_t offset) const {
    std::u16string name;
    for (size_t i = 0; i < DevModeLayout::kNameChars; ++i) {
        // A unit outside the buffer reads as 0, so a cut-off field simply ends the name.
        char16_t c = static_cast<char16_t>(Word(offset + 2 * i));
        if (c == 0)
            break;
        name.push_back(c);
    }
    return name;
}

void DevModeView::SetName(size_t offset, std::u16string_view name) noexcept {
    // memset bypasses the per-word check, so all 64 bytes must fit first.
    if (!Inside(offset, 2 * DevModeLayout::kNameChars))
        return;
    std::memset(m_pBytes + offset, 0, 2 * DevModeLayout::kNameChars);
    for (size_t i = 0; i < name.size() && i + 1 < DevModeLayout::kNameChars; ++i)
        SetWord(offset + 2 * i, name[i]);
}

void DevModeView::InitializeFullSize(uint8_t* bytes, uint16_t driverExtra) noexcept {
    // No length is checked here: the caller must supply at least 220 bytes, and nothing behind
    // them is written.
    std::memset(bytes, 0, DevModeLayout::kFullSize);
    DevModeView view(bytes, DevModeLayout::kFullSize);
    view.SetWord(DevModeLayout::kSpecVersion, DevModeLayout::kSpecVersionValue);
    view.SetWord(DevModeLayout::kSize, static_cast<uint16_t>(DevModeLayout::kFullSize));
    view.SetWord(DevModeLayout::kDriverExtra, driverExtra);
}

}  // namespace plat
