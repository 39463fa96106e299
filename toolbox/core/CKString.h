#pragma once
// CKString: the counted, reference-counted wide string of every interface.
//
// The text is held as UTF-16 code units (char16_t). Copies share one buffer
// (atomic reference count); a buffer handed out by GetBuffer is locked for
// writing (count negative) and is copied instead of shared until
// ReleaseBuffer. The empty string is one shared, never-freed buffer.
//
// Narrow (char) text is in the system's ANSI code page, Windows-1252; UTF-8
// is used only at the boundary to Linux (FromUtf8 / ToUtf8).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class ByteBuffer;
struct KFormatArg;
// The one empty buffer that every empty string shares (CKString.cpp).
struct CKStringEmptyBlock;
extern CKStringEmptyBlock g_oCKStringEmptyBlock;

class CKString {
public:
    // Construction
    CKString() noexcept;
    CKString(const char* ansi);                   // Windows-1252, NUL-terminated; null = empty
    CKString(const char* ansi, int length);       // Windows-1252, length bytes
    CKString(const char16_t* text);               // NUL-terminated; null = empty
    CKString(const char16_t* text, int length);
    CKString(char16_t ch, int repeat = 1);
    explicit CKString(std::u16string_view text);
    CKString(const CKString& other) noexcept;
    CKString(CKString&& other) noexcept;
    // An empty string (the shared empty buffer) has nothing to release.
    ~CKString()
    {
        if (m_pData != EmptyData())
            Release();
    }

    CKString& operator=(const CKString& other) noexcept;
    CKString& operator=(CKString&& other) noexcept;
    CKString& operator=(const char16_t* text);
    CKString& operator=(const char* ansi);
    CKString& operator=(char16_t ch);

    // Linux boundary
    static CKString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    std::u16string ToU16String() const;
    std::u16string_view View() const noexcept;

    // Access
    int GetLength() const noexcept;
    bool IsEmpty() const noexcept;
    bool IsBlank() const noexcept;                // empty or white space only
    void Empty();
    const char16_t* c_str() const noexcept;       // always NUL-terminated
    operator const char16_t*() const noexcept { return c_str(); }
    char16_t GetAt(int index) const;              // ExceptionIndexOutOfBounds when out of range
    char16_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char16_t ch);           // ExceptionIndexOutOfBounds when out of range

    // Comparison: ordinal on UTF-16 code units; the result is the difference
    // of the first differing units (the terminator counts as a unit).
    int Compare(const char16_t* text) const noexcept;
    int Compare(const CKString& other) const noexcept;
    int compare(const char16_t* text) const noexcept { return Compare(text); }
    int compare(const CKString& other) const noexcept { return Compare(other); }
    int CompareNoCase(const char16_t* text) const noexcept;
    int CompareNoCase(const CKString& other) const noexcept;

    // Search: -1 when absent. An empty pattern is found at the start; a start
    // past the end gives -1.
    int Find(char16_t ch, int start = 0) const noexcept;
    int Find(const char16_t* text, int start = 0) const noexcept;
    int Find(const CKString& text, int start = 0) const noexcept;
    int ReverseFind(char16_t ch) const noexcept;
    int FindOneOf(const char16_t* chars) const noexcept;

    // Extraction: a count or start beyond the text gives what exists.
    CKString Mid(int first) const;
    CKString Mid(int first, int count) const;
    CKString Left(int count) const;
    CKString Right(int count) const;
    CKString SpanExcluding(const char16_t* chars) const;
    CKString SpanIncluding(const char16_t* chars) const;
    // Splits at every separator, keeping empty pieces (the last one too);
    // n separators give n + 1 pieces, so an empty text gives one empty piece.
    std::vector<CKString> Tokenize(char16_t separator) const;

    // Modification
    CKString& TrimLeft();
    CKString& TrimRight();
    CKString& Trim();
    CKString& TrimLeft(char16_t ch);
    CKString& TrimRight(char16_t ch);
    CKString& MakeLower();
    CKString& MakeUpper();
    CKString& MakeReverse();
    int Remove(char16_t ch);                                    // count removed
    int Replace(char16_t oldCh, char16_t newCh);                // count replaced
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Insert(int index, char16_t ch);                         // new length
    int Insert(int index, const char16_t* text);
    int Delete(int index, int count = 1);                       // new length

    // printf-style formatting with the platform's semantics (see KFormat.h):
    // in a wide format %s takes wide text; %S narrow text; %ld is 32-bit.
    template <class... A> void Format(const char16_t* format, const A&... args);
    template <class... A> void Format(const char* format, const A&... args);
    template <class... A> void AppendFormat(const char16_t* format, const A&... args);
    template <class... A> void AppendFormat(const char* format, const A&... args);
    void FormatArgs(const char16_t* format, const KFormatArg* args, size_t count);
    void FormatArgs(const char* format, const KFormatArg* args, size_t count);

    // Raw buffer access. GetBuffer(-1) gives the current text; the string is
    // locked until ReleaseBuffer(newLength), -1 meaning "up to the first NUL".
    char16_t* GetBuffer(int minLength = -1);
    char16_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // Tests and conversions
    bool IsContainNumericCharsOnly() const noexcept;            // every character 0-9 (empty: false)
    uint32_t GetHashValue() const noexcept;                     // HashOf(View())
    // hash = hash*31 + unit over the text, from seed (32-bit wrapping); a
    // text split in two hashes as HashOf(second, HashOf(first)).
    static constexpr uint32_t HashOf(std::u16string_view text, uint32_t seed = 0) noexcept
    {
        uint32_t hash = seed;
        for (char16_t c : text)
            hash = hash * 31u + c;
        return hash;
    }
    ByteBuffer GetAsMultiByte() const;                          // ANSI bytes with terminating zero
    int GetAsMultiByte(char* buffer, int size) const;           // bytes written incl. zero; 0 when it does not fit

    // Base64 of the UTF-16LE bytes, and back (false on bad input).
    CKString Base64EncodeUnicodeString() const;
    bool Base64DecodeAsUnicodeString(const CKString& base64);
    // This string read as Base64 of UTF-16LE bytes; empty when it is none.
    CKString Base64DecodeAsUnicodeString() const;
    // URL escaping of the UTF-8 form (RFC 3986 unreserved characters kept).
    CKString UrlEncode() const;
    CKString UrlDecode() const;

    // Concatenation
    CKString& operator+=(const CKString& other);
    CKString& operator+=(const char16_t* text);
    CKString& operator+=(const char* ansi);
    CKString& operator+=(char16_t ch);
    friend CKString operator+(const CKString& a, const CKString& b);
    friend CKString operator+(const CKString& a, const char16_t* b);
    friend CKString operator+(const char16_t* a, const CKString& b);
    friend CKString operator+(const CKString& a, char16_t b);

    // The same code units: equal lengths and equal bytes (a copy shares its
    // text: the same text is equal without a look at it).
    friend bool operator==(const CKString& a, const CKString& b) noexcept {
        if (a.m_pData == b.m_pData)
            return true;
        const int length = a.GetLength();
        return length == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), size_t(length) * sizeof(char16_t)) == 0;
    }
    friend bool operator==(const CKString& a, const char16_t* b) noexcept { return a.Compare(b) == 0; }
    friend bool operator!=(const CKString& a, const CKString& b) noexcept { return !(a == b); }
    friend bool operator!=(const CKString& a, const char16_t* b) noexcept { return a.Compare(b) != 0; }
    friend bool operator<(const CKString& a, const CKString& b) noexcept { return a.Compare(b) < 0; }

    struct Data;  // shared buffer header, defined in CKString.cpp

private:
    // The empty buffer's header (it begins the block).
    static Data* EmptyData() noexcept { return reinterpret_cast<Data*>(&g_oCKStringEmptyBlock); }

    Data* m_pData;
    void Assign(const char16_t* text, size_t length);
    void Append(const char16_t* text, size_t length);
    void MakeUnique(size_t capacity);
    CKString& MapUnits(char16_t (*map)(char16_t) noexcept);
    void Release() noexcept;
};

// Hash functor for unordered containers keyed by CKString.
struct CKStringHash {
    size_t operator()(const CKString& s) const noexcept { return s.GetHashValue(); }
};

#include "toolbox/core/KFormat.h"

template <class... A>
void CKString::Format(const char16_t* format, const A&... args) {
    const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
    FormatArgs(format, list, sizeof...(A));
}
template <class... A>
void CKString::Format(const char* format, const A&... args) {
    const KFormatArg list[] = {KFormatArg(args)..., KFormatArg()};
    FormatArgs(format, list, sizeof...(A));
}
template <class... A>
void CKString::AppendFormat(const char16_t* format, const A&... args) {
    CKString more;
    more.Format(format, args...);
    *this += more;
}
template <class... A>
void CKString::AppendFormat(const char* format, const A&... args) {
    CKString more;
    more.Format(format, args...);
    *this += more;
}
