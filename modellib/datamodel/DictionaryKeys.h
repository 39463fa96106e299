#pragma once
// The text keys of the value and capability dictionaries, written without a
// string of their own: "%.5d%s" (a feature enum in at least five digits with
// leading zeros, then a value name) and "%.5d%.5d" (feature enum and
// capability type). A key fits a buffer on the stack; a longer one goes to
// the heap.

#include <cstdint>
#include <memory>
#include <string_view>

#include "modellib/datamodel/DictionaryHashTraits.h"
#include "toolbox/core/CKString.h"

namespace DictionaryKeyDetail {

// Writes number as "%.5d" at out (room for 11 units); returns the number of units.
inline size_t WriteNumber(char16_t* out, int32_t number) noexcept
{
    char16_t digits[12];
    size_t count = 0;
    const bool negative = number < 0;
    uint32_t value = negative ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < 5)
        digits[count++] = u'0';
    size_t written = 0;
    if (negative)
        out[written++] = u'-';
    while (count > 0)
        out[written++] = digits[--count];
    return written;
}

} // namespace DictionaryKeyDetail

class DictionaryTextKey {
public:
    // "%.5d%s" of (number, name).
    DictionaryTextKey(int32_t number, std::u16string_view name) { Build(number, name, 0, false); }
    // "%.5d%.5d" of (first, second).
    DictionaryTextKey(int32_t first, int32_t second) { Build(first, {}, second, true); }
    DictionaryTextKey(const DictionaryTextKey&) = delete;
    DictionaryTextKey& operator=(const DictionaryTextKey&) = delete;

    std::u16string_view View() const noexcept { return {m_pText, m_uLength}; }
    CKString ToString() const { return CKString(View()); }

private:
    static constexpr size_t kInline = 96;

    void Build(int32_t first, std::u16string_view name, int32_t second, bool twoNumbers)
    {
        const size_t needed = 12 + (twoNumbers ? 12 : name.size());
        char16_t* out = m_aInline;
        if (needed > kInline) {
            m_pHeap.reset(new char16_t[needed]);
            out = m_pHeap.get();
        }
        size_t length = DictionaryKeyDetail::WriteNumber(out, first);
        if (twoNumbers) {
            length += DictionaryKeyDetail::WriteNumber(out + length, second);
        } else {
            name.copy(out + length, name.size());
            length += name.size();
        }
        m_pText = out;
        m_uLength = length;
    }

    char16_t m_aInline[kInline];
    std::unique_ptr<char16_t[]> m_pHeap;
    const char16_t* m_pText = m_aInline;
    size_t m_uLength = 0;
};

// The key "%.5d%s" of (feature enum, value name) in parts: the digits on the
// stack and the name where it is. Look-ups hash and compare it as the whole
// text without copying the name.
class ValueNameKey {
public:
    ValueNameKey(int32_t featureEnum, std::u16string_view name) noexcept
        : m_uDigits(DictionaryKeyDetail::WriteNumber(m_aDigits, featureEnum)), m_oName(name)
    {
    }

    uint32_t GetHashValue() const noexcept
    {
        return DictionaryHashDetail::HashUnits(m_oName, CKString::HashOf(Digits()));
    }
    bool Equals(std::u16string_view text) const noexcept
    {
        return text.size() == m_uDigits + m_oName.size() &&
               DictionaryHashDetail::SameUnits(text.substr(0, m_uDigits), Digits()) &&
               DictionaryHashDetail::SameUnits(text.substr(m_uDigits), m_oName);
    }

private:
    std::u16string_view Digits() const noexcept { return {m_aDigits, m_uDigits}; }

    char16_t m_aDigits[12];
    size_t m_uDigits = 0;
    std::u16string_view m_oName;
};
