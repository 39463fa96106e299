/*
 * Decides which characters a text field takes. ChooseAccountingEditFilter maps a control and its
 * accounting rules to a filter class, or to none. FilterTypedCharacter then judges single
 * characters and FilterAfterPaste filters the text left by a paste, both through
 * IsAcceptedCharacter. Nothing is remembered between calls.
 */
#include "complugins/kovraui/EditInputFilters.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kAccountTextPunctuation[] = u" ();,:'./\\-=~!@#$%^*_ &";

bool IsAsciiAlphanumeric(char16_t c) noexcept {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

bool IsAcceptedCharacter(EditFilterClass filter, char16_t ch) noexcept {
    // Backspace comes in as a character too; without this test each class but NoPaste would refuse
    // it.
    if (ch == kBackspace)
        return true;
    switch (filter) {
    case EditFilterClass::Alphanumeric:
        return IsAsciiAlphanumeric(ch);
    case EditFilterClass::PrintableLatin1:
        return ch >= 32 && ch <= 255;
    case EditFilterClass::PrintableAscii:
        return ch >= 32 && ch <= 126;
    case EditFilterClass::AccountDigits:
        return ch >= u'0' && ch <= u'9';
    case EditFilterClass::AccountText:
        if (IsAsciiAlphanumeric(ch))
            return true;
        for (const char16_t* p = kAccountTextPunctuation; *p; ++p)
            if (*p == ch)
                return true;
        return false;
    // Typing is free in this class; only FilterAfterPaste refuses.
    case EditFilterClass::NoPaste:
        return true;
    }
    return false;
}

EditFilterAnswer FilterTypedCharacter(EditFilterClass filter, char16_t ch) {
    EditFilterAnswer answer;
    answer.passOn = IsAcceptedCharacter(filter, ch);
    return answer;
}

EditFilterAnswer FilterAfterPaste(EditFilterClass filter, const std::u16string& textAfterPaste) {
    EditFilterAnswer answer;
    if (filter == EditFilterClass::NoPaste) {
        answer.passOn = false;
        answer.beep = true;
        return answer;
    }
    const std::u16string read = textAfterPaste.substr(0, kPastedTextLimit);
    for (char16_t c : read)
        if (IsAcceptedCharacter(filter, c) && c != kBackspace)
            answer.text.push_back(c);
    // Characters are only ever dropped, so a different length proves a change: "12a4" under
    // AccountDigits becomes "124", 3 against 4, and is written back.
    answer.writeBack = answer.text.size() != read.size();
    return answer;
}

std::optional<EditFilterClass> ChooseAccountingEditFilter(int32_t characterRule, bool freeText, int32_t controlId,
                                                          bool accountTypeVisible) {
    constexpr int32_t kUserId = 1001, kAccountId = 1005, kField1008 = 1008, kField1010 = 1010, kField1012 = 1012;
    if (characterRule == 1) {
        if (controlId == kUserId || controlId == kAccountId)
            return EditFilterClass::Alphanumeric;
        return std::nullopt;
    }
    if (characterRule == 2) {
        switch (controlId) {
        case kUserId:
        case kField1010:
            return EditFilterClass::PrintableLatin1;
        case kAccountId:
        case kField1008:
            return EditFilterClass::PrintableAscii;
        case kField1012:
            return EditFilterClass::NoPaste;
        default:
            return std::nullopt;
        }
    }
    // Reached for every rule other than 1 and 2. Only these two controls are filtered then, and
    // `freeText` outweighs `accountTypeVisible`.
    if (controlId != kUserId && controlId != kAccountId)
        return std::nullopt;
    if (freeText)
        return EditFilterClass::AccountText;
    return accountTypeVisible ? EditFilterClass::AccountDigits : EditFilterClass::AccountText;
}
