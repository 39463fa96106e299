/*
 * Answers questions about a syntax code from one constant table indexed by the code, and turns
 * text into a code by searching a second, shorter table. The queries by code go through RowOf,
 * which maps a number outside the range to the row for ECPSS_UNKNOWN_SYNTAX, so they need no error
 * path of their own. The parsing constructor and both IsValidSyntaxString overloads share Parse.
 * The tables are constant, so the functions can be called in whatever order.
 */
#include "modellib/datamodel/CpssSyntax.h"

namespace {

// The row does not hold its own code: the code follows from the row's place in kRows.
struct CpssSyntaxRow {
    const char* debugName;
    const char16_t* syntaxString;  // null: none
    CpssSyntax::CpssSyntaxEnum leaf;
    // Rows without a set-of form of their own carry ECPSS_1SETOF_KEYWORD, among them ECPSS_BOOLEAN
    // and the rows that are sets already. Asking twice therefore loses the member type: 401 gives
    // 418, and 418 gives 419.
    CpssSyntax::CpssSyntaxEnum setOf;
    bool keepsWhiteSpace;
};

using S = CpssSyntax;

// Codes 401 to 433, in order.
constexpr CpssSyntaxRow kRows[] = {
    {"ECPSS_INTEGER", u"integer", S::ECPSS_INTEGER, S::ECPSS_1SETOF_INTEGER, false},
    {"ECPSS_BOOLEAN", u"boolean", S::ECPSS_BOOLEAN, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_KEYWORD", u"keyword", S::ECPSS_KEYWORD, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_ENUM", u"enum", S::ECPSS_ENUM, S::ECPSS_1SETOF_ENUM, false},
    {"ECPSS_TEXT", u"text", S::ECPSS_TEXT, S::ECPSS_1SETOF_TEXT, true},
    {"ECPSS_NAME", u"name", S::ECPSS_NAME, S::ECPSS_1SETOF_NAME, true},
    {"ECPSS_URI", u"uri", S::ECPSS_URI, S::ECPSS_1SETOF_URI, false},
    {"ECPSS_RANGE", u"rangeOfInteger", S::ECPSS_RANGE, S::ECPSS_1SETOF_RANGE, false},
    {"ECPSS_MIMEMEDIA", u"mimeMediaType", S::ECPSS_MIMEMEDIA, S::ECPSS_1SETOF_MIMEMEDIA, false},
    {"ECPSS_RESOLUTION", u"resolution", S::ECPSS_RESOLUTION, S::ECPSS_1SETOF_RESOLUTION, false},
    {"ECPSS_OCTETSTRING", u"octetString", S::ECPSS_OCTETSTRING, S::ECPSS_1SETOF_OCTETSTRING, false},
    {"ECPSS_DATETIME", u"dateTime", S::ECPSS_DATETIME, S::ECPSS_1SETOF_DATETIME, false},
    {"ECPSS_DIMENSION", u"integer", S::ECPSS_DIMENSION, S::ECPSS_1SETOF_DIMENSION, false},
    {"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger", S::ECPSS_RANGEOFDIMENSION, S::ECPSS_1SETOF_RANGEOFDIMENSION, false},
    {"ECPSS_KEYWORD_OR_NAME", nullptr, S::ECPSS_KEYWORD_OR_NAME, S::ECPSS_1SETOF_KEYWORD_OR_NAME, false},
    {"ECPSS_COLLECTION", u"collection", S::ECPSS_COLLECTION, S::ECPSS_1SETOF_COLLECTION, false},
    {"ECPSS_1SETOF", u"1setOf", S::ECPSS_1SETOF, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_INTEGER", nullptr, S::ECPSS_INTEGER, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_KEYWORD", nullptr, S::ECPSS_KEYWORD, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_ENUM", nullptr, S::ECPSS_ENUM, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_NAME", nullptr, S::ECPSS_NAME, S::ECPSS_1SETOF_KEYWORD, true},
    {"ECPSS_1SETOF_URI", nullptr, S::ECPSS_URI, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_TEXT", nullptr, S::ECPSS_TEXT, S::ECPSS_1SETOF_KEYWORD, true},
    {"ECPSS_1SETOF_RANGE", nullptr, S::ECPSS_RANGE, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_MIMEMEDIA", nullptr, S::ECPSS_MIMEMEDIA, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_RESOLUTION", nullptr, S::ECPSS_RESOLUTION, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_OCTETSTRING", nullptr, S::ECPSS_OCTETSTRING, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_DATETIME", nullptr, S::ECPSS_DATETIME, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_DIMENSION", nullptr, S::ECPSS_DIMENSION, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_RANGEOFDIMENSION", nullptr, S::ECPSS_RANGEOFDIMENSION, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_KEYWORD_OR_NAME", nullptr, S::ECPSS_KEYWORD_OR_NAME, S::ECPSS_1SETOF_KEYWORD, false},
    {"ECPSS_1SETOF_COLLECTION", nullptr, S::ECPSS_COLLECTION, S::ECPSS_1SETOF_KEYWORD, false},
    {"UNKNOWN!", nullptr, S::ECPSS_KEYWORD, S::ECPSS_1SETOF_KEYWORD, false},
};
// Guards the number of rows, 433 - 401 + 1 = 33, but not their order: two swapped rows would still
// compile and answer for each other's code.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 33);

const CpssSyntaxRow& RowOf(CpssSyntax::CpssSyntaxEnum syntax) noexcept
{
    // The enum has a fixed 32-bit base, so a cast or a stored number can bring in a value with no
    // enumerator. Without this clamp, 0 or 500 would index outside the table; both become 433 and
    // read row 433 - 401 = 32, the last.
    if (syntax < CpssSyntax::ECPSS_INTEGER || syntax > CpssSyntax::ECPSS_UNKNOWN_SYNTAX)
        syntax = CpssSyntax::ECPSS_UNKNOWN_SYNTAX;
    return kRows[syntax - CpssSyntax::ECPSS_INTEGER];
}

// The texts that parse, in the order they are compared.
struct ParsedName {
    const char16_t* text;
    CpssSyntax::CpssSyntaxEnum syntax;
};
// ECPSS_DIMENSION and ECPSS_RANGEOFDIMENSION are absent: they share their texts with ECPSS_INTEGER
// and ECPSS_RANGE. Text does not round-trip for them: 413 is written as "integer" and parsed back
// as 401.
constexpr ParsedName kParsed[] = {
    {u"keyword", S::ECPSS_KEYWORD},   {u"name", S::ECPSS_NAME},
    {u"1setOf", S::ECPSS_1SETOF},     {u"collection", S::ECPSS_COLLECTION},
    {u"integer", S::ECPSS_INTEGER},   {u"rangeOfInteger", S::ECPSS_RANGE},
    {u"text", S::ECPSS_TEXT},         {u"boolean", S::ECPSS_BOOLEAN},
    {u"enum", S::ECPSS_ENUM},         {u"mimeMediaType", S::ECPSS_MIMEMEDIA},
    {u"uri", S::ECPSS_URI},           {u"resolution", S::ECPSS_RESOLUTION},
    {u"octetString", S::ECPSS_OCTETSTRING}, {u"dateTime", S::ECPSS_DATETIME},
};

CpssSyntax::CpssSyntaxEnum Parse(const CKString& text) noexcept
{
    for (const ParsedName& name : kParsed) {
        if (text.Compare(name.text) == 0)
            return name.syntax;
    }
    return CpssSyntax::ECPSS_UNKNOWN_SYNTAX;
}

} // namespace

CpssSyntax::CpssSyntax(const CKString& syntaxString) noexcept : m_eSyntax(Parse(syntaxString)) {}

bool CpssSyntax::RequiresCpssSpacePreserve() const noexcept { return RowOf(m_eSyntax).keepsWhiteSpace; }

CKString CpssSyntax::GetSyntaxString(CpssSyntaxEnum syntax)
{
    // For 415 and for 418 to 433 the row holds null, and the caller gets a default-constructed
    // string instead of an error.
    const char16_t* text = RowOf(syntax).syntaxString;
    return text ? CKString(text) : CKString();
}

bool CpssSyntax::IsValidSyntaxString(const CKString& syntaxString, CpssSyntaxEnum& syntax) noexcept
{
    syntax = Parse(syntaxString);
    return syntax != ECPSS_UNKNOWN_SYNTAX;
}

bool CpssSyntax::IsValidSyntaxString(const CKString& syntaxString) noexcept
{
    return Parse(syntaxString) != ECPSS_UNKNOWN_SYNTAX;
}

CKString CpssSyntax::GetDebugDisplayString(CpssSyntaxEnum syntax) { return CKString(GetDebugDisplayName(syntax)); }

const char* CpssSyntax::GetDebugDisplayName(CpssSyntaxEnum syntax) noexcept { return RowOf(syntax).debugName; }

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetLeafSyntax(CpssSyntaxEnum syntax) noexcept { return RowOf(syntax).leaf; }

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetSimpleSyntax(CpssSyntaxEnum syntax, bool preferName) noexcept
{
    // Reducing to the leaf first lets set-of codes resolve too: 431 becomes 415 and then 406 or
    // 403, while 418 becomes 401 and ignores preferName.
    const CpssSyntaxEnum leaf = GetLeafSyntax(syntax);
    if (leaf == ECPSS_KEYWORD_OR_NAME)
        return preferName ? ECPSS_NAME : ECPSS_KEYWORD;
    return leaf;
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::Get1setOfSyntax(CpssSyntaxEnum syntax) noexcept { return RowOf(syntax).setOf; }
