#pragma once
// CpssSyntax: the value syntax of an attribute in the vocabulary of the
// job-ticket and capability documents. Every feature and capability of the
// vocabulary carries one. A small value class holding one code, copied by
// value; this is the one definition of the codes.
//
// Codes 401 to 432 are syntaxes; 433 means "no valid syntax" (what parsing
// gives for a text that names none). Any other number behaves like 433.

#include <cstdint>

#include "toolbox/core/CKString.h"

class CpssSyntax {
public:
    enum CpssSyntaxEnum : int32_t {
        ECPSS_INTEGER = 401,
        ECPSS_BOOLEAN = 402,
        ECPSS_KEYWORD = 403,
        ECPSS_ENUM = 404,
        ECPSS_TEXT = 405,
        ECPSS_NAME = 406,
        ECPSS_URI = 407,
        ECPSS_RANGE = 408,
        ECPSS_MIMEMEDIA = 409,
        ECPSS_RESOLUTION = 410,
        ECPSS_OCTETSTRING = 411,
        ECPSS_DATETIME = 412,
        ECPSS_DIMENSION = 413,
        ECPSS_RANGEOFDIMENSION = 414,
        ECPSS_KEYWORD_OR_NAME = 415,
        ECPSS_COLLECTION = 416,
        ECPSS_1SETOF = 417,
        ECPSS_1SETOF_INTEGER = 418,
        ECPSS_1SETOF_KEYWORD = 419,
        ECPSS_1SETOF_ENUM = 420,
        ECPSS_1SETOF_NAME = 421,
        ECPSS_1SETOF_URI = 422,
        ECPSS_1SETOF_TEXT = 423,
        ECPSS_1SETOF_RANGE = 424,
        ECPSS_1SETOF_MIMEMEDIA = 425,
        ECPSS_1SETOF_RESOLUTION = 426,
        ECPSS_1SETOF_OCTETSTRING = 427,
        ECPSS_1SETOF_DATETIME = 428,
        ECPSS_1SETOF_DIMENSION = 429,
        ECPSS_1SETOF_RANGEOFDIMENSION = 430,
        ECPSS_1SETOF_KEYWORD_OR_NAME = 431,
        ECPSS_1SETOF_COLLECTION = 432,
        // No valid syntax.
        ECPSS_UNKNOWN_SYNTAX = 433,
    };

    constexpr CpssSyntax() noexcept : m_eSyntax(ECPSS_UNKNOWN_SYNTAX) {}
    // Stores the code unchanged (no range check).
    constexpr CpssSyntax(CpssSyntaxEnum syntax) noexcept : m_eSyntax(syntax) {}
    // Parses a syntax string ("keyword", "integer", ...), compared exactly;
    // anything else gives 433.
    explicit CpssSyntax(const CKString& syntaxString) noexcept;

    constexpr CpssSyntaxEnum GetSyntax() const noexcept { return m_eSyntax; }
    constexpr bool operator==(const CpssSyntax& other) const noexcept { return m_eSyntax == other.m_eSyntax; }
    constexpr bool operator!=(const CpssSyntax& other) const noexcept { return m_eSyntax != other.m_eSyntax; }

    // The syntax of the members of a set-of syntax (401-417 unchanged, 418-432
    // to their member syntax, anything else 403).
    CpssSyntax GetLeafSyntax() const noexcept { return CpssSyntax(GetLeafSyntax(m_eSyntax)); }
    // The leaf syntax, with a leaf of 415 (keyword or name) resolved to 406
    // (name) when preferName is true and to 403 (keyword) otherwise.
    CpssSyntax GetSimpleSyntax(bool preferName) const noexcept { return CpssSyntax(GetSimpleSyntax(m_eSyntax, preferName)); }
    // The set-of form (401 to 418 ...; every syntax without one to 419).
    CpssSyntax Get1setOfSyntax() const noexcept { return CpssSyntax(Get1setOfSyntax(m_eSyntax)); }
    // True for 405, 406, 421 and 423: the values keep their white space.
    bool RequiresCpssSpacePreserve() const noexcept;

    // The text written into the documents; empty where there is none.
    CKString GetSyntaxString() const { return GetSyntaxString(m_eSyntax); }
    CKString GetSimpleSyntaxString(bool) const { return GetSyntaxString(m_eSyntax); }
    static CKString GetSyntaxString(CpssSyntaxEnum syntax);

    // Parses text; stores the result in every case and answers false only for 433.
    static bool IsValidSyntaxString(const CKString& syntaxString, CpssSyntaxEnum& syntax) noexcept;
    static bool IsValidSyntaxString(const CKString& syntaxString) noexcept;

    // "ECPSS_KEYWORD" and so on; "UNKNOWN!" for any other code.
    static CKString GetDebugDisplayString(CpssSyntaxEnum syntax);
    static const char* GetDebugDisplayName(CpssSyntaxEnum syntax) noexcept;
    CKString GetDumpDisplayString(bool) const { return GetDebugDisplayString(m_eSyntax); }

    static CpssSyntaxEnum GetLeafSyntax(CpssSyntaxEnum syntax) noexcept;
    static CpssSyntaxEnum GetSimpleSyntax(CpssSyntaxEnum syntax, bool preferName) noexcept;
    static CpssSyntaxEnum Get1setOfSyntax(CpssSyntaxEnum syntax) noexcept;

private:
    CpssSyntaxEnum m_eSyntax;
};
