#pragma once
// What the accounting prompt lets a user type or paste into its identity
// fields. Each edit control gets one filter class; the filter decides, for
// a typed character, whether it reaches the control, and after a paste,
// what remains of the control's text. There is no window here: the prompt
// runner applies the answers to whatever stands for its controls.
//
// | class              | accepts                                         |
// |--------------------|-------------------------------------------------|
// | Alphanumeric       | '0'-'9', 'A'-'Z', 'a'-'z'                       |
// | PrintableLatin1    | code points 32 to 255                           |
// | PrintableAscii     | code points 32 to 126                           |
// | AccountDigits      | '0'-'9'                                         |
// | AccountText        | '0'-'9', 'A'-'Z', 'a'-'z' and  ();,:'./\-=~!@#$%^*_ & |
// | NoPaste            | every character; a paste only beeps             |
//
// Backspace (8) is accepted by every class.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class EditFilterClass { Alphanumeric, PrintableLatin1, PrintableAscii, AccountDigits, AccountText, NoPaste };

// The messages a filter handles itself; every other one is chained.
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmPaste = 0x0302;
// The text of a control is read for filtering up to this many characters.
inline constexpr size_t kPastedTextLimit = 257;

struct EditFilterAnswer {
    bool passOn = true;        // the message reaches the previous procedure
    bool beep = false;         // MessageBeep with the warning sound
    bool writeBack = false;    // the control's text is replaced by `text`
    std::u16string text;
};

bool IsAcceptedCharacter(EditFilterClass filter, char16_t ch) noexcept;

// WM_CHAR: a character outside the class is dropped (not passed on).
EditFilterAnswer FilterTypedCharacter(EditFilterClass filter, char16_t ch);
// WM_PASTE, after the previous procedure pasted: the control's text (the
// first 257 characters read) without the characters outside the class,
// written back only when something was removed. The no-paste class does
// not pass the paste on and beeps instead.
EditFilterAnswer FilterAfterPaste(EditFilterClass filter, const std::u16string& textAfterPaste);

// Which filter the accounting dialog installs on a control, by the
// identity's character rule (1, 2 or another), its free-text flag and
// whether the account-type list (1002) is visible; none for a control that
// gets no filter.
std::optional<EditFilterClass> ChooseAccountingEditFilter(int32_t characterRule, bool freeText, int32_t controlId,
                                                          bool accountTypeVisible);
