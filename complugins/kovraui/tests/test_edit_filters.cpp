// The accounting prompt's input filters: each class's accepted characters
// at its edges, pastes filtered in place, and the filter each control gets.

#include <gtest/gtest.h>

#include "complugins/kovraui/EditInputFilters.h"

// Each string is walked up to its terminating NUL, so U+0000 itself is not tried. Backspace stands
// in the accepted list of every class but NoPaste, because an edit control receives it as a typed
// character and editing would stop working if a filter swallowed it.
TEST(EditInputFilters, TypedCharactersByClass) {
    using C = EditFilterClass;
    struct Case {
        C filter;
        const char16_t* accepted;
        const char16_t* refused;
    };
    // Refused characters sit right beside the accepted ranges: for Alphanumeric, '/' and ':'
    // enclose the digits, '@' and '[' the capitals, '`' and '{' the small letters. U+007F passes
    // as Latin-1 but not as ASCII.
    const Case cases[] = {
        {C::Alphanumeric, u"09AZaz\b", u" -/:@[`{\u00e9"},
        {C::PrintableLatin1, u" ~\u007f\u00a0\u00ff\b", u"\u001f\u0100\u20ac"},
        {C::PrintableAscii, u" ~!\b", u"\u001f\u007f\u00e9"},
        {C::AccountDigits, u"0189\b", u"aA -"},
        {C::AccountText, u"0aZ ();,:'./\\-=~!@#$%^*_&\b", u"\"+<>?[]{}|`\u00e9"},
        {C::NoPaste, u"a\u00e9\u20ac\u0001", u""},
    };
    for (const Case& c : cases) {
        for (const char16_t* p = c.accepted; *p; ++p)
            EXPECT_TRUE(FilterTypedCharacter(c.filter, *p).passOn) << int(c.filter) << " " << int(*p);
        for (const char16_t* p = c.refused; *p; ++p)
            EXPECT_FALSE(FilterTypedCharacter(c.filter, *p).passOn) << int(c.filter) << " " << int(*p);
    }
}

TEST(EditInputFilters, PastesAreFilteredInPlace) {
    EditFilterAnswer kept = FilterAfterPaste(EditFilterClass::Alphanumeric, u"12a4");
    EXPECT_TRUE(kept.passOn);
    EXPECT_FALSE(kept.writeBack);
    // The dash is dropped and the rest closes up, so the control's text has to be replaced; 12a4
    // above needed no change and is not written back.
    EditFilterAnswer cut = FilterAfterPaste(EditFilterClass::Alphanumeric, u"12-4");
    EXPECT_TRUE(cut.writeBack);
    EXPECT_EQ(cut.text, u"124");
    EXPECT_EQ(FilterAfterPaste(EditFilterClass::AccountDigits, u"(555) 12-34").text, u"5551234");
    // Only the first 257 characters are read back.
    EXPECT_FALSE(FilterAfterPaste(EditFilterClass::AccountDigits, std::u16string(300, u'7')).writeBack);
    EditFilterAnswer bounded = FilterAfterPaste(EditFilterClass::AccountDigits, u"-" + std::u16string(299, u'7'));
    EXPECT_TRUE(bounded.writeBack);
    // The dash uses up one of the characters read, which leaves one seven less than the limit.
    EXPECT_EQ(bounded.text, std::u16string(kPastedTextLimit - 1, u'7'));
    // NoPaste turns the whole paste away instead of filtering it, so there is no text to write
    // back.
    EditFilterAnswer refused = FilterAfterPaste(EditFilterClass::NoPaste, u"secret");
    EXPECT_FALSE(refused.passOn);
    EXPECT_TRUE(refused.beep);
    EXPECT_FALSE(refused.writeBack);
}

TEST(EditInputFilters, AccountingDialogChoosesByRule) {
    using C = EditFilterClass;
    struct Case {
        int32_t rule;
        bool freeText;
        int32_t control;
        bool comboVisible;
        std::optional<C> filter;
    };
    // An empty filter means that the control is left alone. Under rule 0 control 1001 takes digits
    // unless free text is allowed, and control 1005 takes account text when the combo box is not
    // visible.
    const Case cases[] = {
        {1, false, 1001, true, C::Alphanumeric},   {1, false, 1005, true, C::Alphanumeric},
        {1, false, 1010, true, std::nullopt},      {2, false, 1001, true, C::PrintableLatin1},
        {2, false, 1010, true, C::PrintableLatin1}, {2, false, 1005, true, C::PrintableAscii},
        {2, false, 1008, true, C::PrintableAscii},  {2, false, 1012, true, C::NoPaste},
        {2, false, 1002, true, std::nullopt},      {0, true, 1001, true, C::AccountText},
        {0, false, 1001, true, C::AccountDigits},  {0, false, 1005, false, C::AccountText},
        {3, false, 1012, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseAccountingEditFilter(c.rule, c.freeText, c.control, c.comboVisible), c.filter)
            << c.rule << " " << c.control;
}
