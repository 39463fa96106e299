#include "platform/win/DevMode.h"

#include <cstring>

namespace plat {

uint16_t DevModeView::Word(size_t offset) const noexcept {
    if (!Inside(offset, 2))
        return 0;
    return static_cast<uint16_t>(m_pBytes[offset] | m_pBytes[offset + 1] << 8);
}

uint32_t DevModeView::Dword(size_t offset) const noexcept {
    if (!Inside(offset, 4))
        return 0;
    return static_cast<uint32_t>(m_pBytes[offset]) | static_cast<uint32_t>(m_pBytes[offset + 1]) << 8 |
           static_cast<uint32_t>(m_pBytes[offset + 2]) << 16 | static_cast<uint32_t>(m_pBytes[offset + 3]) << 24;
}

void DevModeView::SetWord(size_t offset, uint16_t value) noexcept {
    if (!Inside(offset, 2))
        return;
    m_pBytes[offset] = static_cast<uint8_t>(value);
    m_pBytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void DevModeView::SetDword(size_t offset, uint32_t value) noexcept {
    if (!Inside(offset, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_pBytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::u16string DevModeView::Name(size_t offset) const {
    std::u16string name;
    for (size_t i = 0; i < DevModeLayout::kNameChars; ++i) {
        char16_t c = static_cast<char16_t>(Word(offset + 2 * i));
        if (c == 0)
            break;
        name.push_back(c);
    }
    return name;
}

void DevModeView::SetName(size_t offset, std::u16string_view name) noexcept {
    if (!Inside(offset, 2 * DevModeLayout::kNameChars))
        return;
    std::memset(m_pBytes + offset, 0, 2 * DevModeLayout::kNameChars);
    for (size_t i = 0; i < name.size() && i + 1 < DevModeLayout::kNameChars; ++i)
        SetWord(offset + 2 * i, name[i]);
}

void DevModeView::TerminateName(size_t offset) noexcept {
    SetWord(offset + 2 * (DevModeLayout::kNameChars - 1), 0);
}

bool DevModeView::IsFullSize() const noexcept {
    if (!Inside(0, DevModeLayout::kFullSize))
        return false;
    size_t size = Size();
    return size >= DevModeLayout::kFullSize && size + DriverExtra() <= m_uLength;
}

uint8_t* DevModeView::PrivateArea() const noexcept {
    return IsFullSize() ? m_pBytes + Size() : nullptr;
}

void DevModeView::InitializeFullSize(uint8_t* bytes, uint16_t driverExtra) noexcept {
    std::memset(bytes, 0, DevModeLayout::kFullSize);
    DevModeView view(bytes, DevModeLayout::kFullSize);
    view.SetWord(DevModeLayout::kSpecVersion, DevModeLayout::kSpecVersionValue);
    view.SetWord(DevModeLayout::kSize, static_cast<uint16_t>(DevModeLayout::kFullSize));
    view.SetWord(DevModeLayout::kDriverExtra, driverExtra);
}

}  // namespace plat
