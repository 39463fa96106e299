#include "toolbox/core/CKString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KBase64.h"
#include "toolbox/core/KCharCase.h"
#include "toolbox/core/KovraException.h"

// The buffer header; the characters (capacity + 1 units) follow it.
// refs > 0: shared by that many strings; refs == -1: locked by GetBuffer
// for its one owner.
struct CKString::Data {
    std::atomic<int> refs;
    int length;
    int capacity;

    char16_t* chars() noexcept { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + sizeof(Data)); }
};

// The one empty buffer: its header first, so that its address is the
// header's (CKString::EmptyData).
struct CKStringEmptyBlock {
    CKString::Data header;
    char16_t text[2];
};
static_assert(sizeof(CKString::Data) % alignof(char16_t) == 0);
static_assert(offsetof(CKStringEmptyBlock, text) == sizeof(CKString::Data));
static_assert(offsetof(CKStringEmptyBlock, header) == 0);

constinit CKStringEmptyBlock g_oCKStringEmptyBlock = {{1, 0, 0}, {0, 0}};

namespace {

using Data = CKString::Data;

inline Data* Nil() noexcept { return &g_oCKStringEmptyBlock.header; }

constexpr int kMaxLength = (std::numeric_limits<int>::max() - 64) / 2;

int RoundCapacity(size_t length) {
    static const int steps[] = {6, 12, 16, 20, 24, 32, 64, 128, 256, 512};
    for (int s : steps)
        if (length <= size_t(s)) return s;
    if (length > size_t(kMaxLength)) throw std::bad_alloc();
    return int(length);
}

Data* Allocate(size_t length) {
    int capacity = RoundCapacity(length);
    void* raw = ::operator new(sizeof(Data) + (size_t(capacity) + 1) * sizeof(char16_t));
    Data* d = new (raw) Data{1, int(length), capacity};
    d->chars()[length] = 0;
    d->chars()[capacity] = 0;
    return d;
}

void Free(Data* d) noexcept {
    d->~Data();
    ::operator delete(d);
}

size_t Length16(const char16_t* s) noexcept {
    if (!s) return 0;
    const char16_t* p = s;
    while (*p) ++p;
    return size_t(p - s);
}

int Clamp(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

[[noreturn]] void ThrowIndex(int index, int length) {
    KOVRA_THROW(ExceptionIndexOutOfBounds, "Index %d is outside the string of length %d", index, length);
}

bool Contains(const char16_t* set, char16_t ch) noexcept {
    if (!set) return false;
    for (; *set; ++set)
        if (*set == ch) return true;
    return false;
}

inline bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// ---------------------------------------------------------------- lifetime

CKString::CKString() noexcept : m_pData(Nil()) {}

CKString::CKString(const char* ansi) : CKString(ansi, ansi ? int(std::min(std::strlen(ansi), size_t(kMaxLength))) : 0) {}

CKString::CKString(const char* ansi, int length) : m_pData(Nil()) {
    if (!ansi || length <= 0) return;
    Data* d = Allocate(size_t(length));
    char16_t* out = d->chars();
    for (int i = 0; i < length; ++i) out[i] = AnsiCodePage::ToUnicode(uint8_t(ansi[i]));
    m_pData = d;
}

CKString::CKString(const char16_t* text) : m_pData(Nil()) { Assign(text, Length16(text)); }

CKString::CKString(const char16_t* text, int length) : m_pData(Nil()) {
    if (text && length > 0) Assign(text, size_t(length));
}

CKString::CKString(char16_t ch, int repeat) : m_pData(Nil()) {
    if (repeat <= 0) return;
    Data* d = Allocate(size_t(repeat));
    std::fill_n(d->chars(), repeat, ch);
    m_pData = d;
}

CKString::CKString(std::u16string_view text) : m_pData(Nil()) { Assign(text.data(), text.size()); }

CKString::CKString(const CKString& other) noexcept : m_pData(Nil()) {
    Data* d = other.m_pData;
    if (d == Nil()) return;
    if (d->refs.load(std::memory_order_relaxed) < 0) {
        // Locked for writing: the copy gets its own text.
        Assign(d->chars(), size_t(d->length));
        return;
    }
    d->refs.fetch_add(1, std::memory_order_relaxed);
    m_pData = d;
}

CKString::CKString(CKString&& other) noexcept : m_pData(other.m_pData) { other.m_pData = Nil(); }

void CKString::Release() noexcept {
    Data* d = m_pData;
    m_pData = Nil();
    if (d == Nil()) return;
    if (d->refs.load(std::memory_order_relaxed) < 0 || d->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(d);
}

CKString& CKString::operator=(const CKString& other) noexcept {
    if (m_pData == other.m_pData) return *this;
    CKString copy(other);
    std::swap(m_pData, copy.m_pData);
    return *this;
}

CKString& CKString::operator=(CKString&& other) noexcept {
    if (this != &other) {
        Release();
        m_pData = other.m_pData;
        other.m_pData = Nil();
    }
    return *this;
}

CKString& CKString::operator=(const char16_t* text) {
    Assign(text, Length16(text));
    return *this;
}

CKString& CKString::operator=(const char* ansi) {
    CKString s(ansi);
    std::swap(m_pData, s.m_pData);
    return *this;
}

CKString& CKString::operator=(char16_t ch) {
    Assign(&ch, 1);
    return *this;
}

// Replaces the text; text may point into this string's own buffer.
void CKString::Assign(const char16_t* text, size_t length) {
    if (length == 0 || !text) {
        if (m_pData != Nil() && m_pData->refs.load(std::memory_order_relaxed) < 0) {
            m_pData->length = 0;
            m_pData->chars()[0] = 0;
        } else {
            Release();
        }
        return;
    }
    Data* d = m_pData;
    int refs = d->refs.load(std::memory_order_relaxed);
    if (d != Nil() && (refs == 1 || refs < 0) && size_t(d->capacity) >= length) {
        std::memmove(d->chars(), text, length * sizeof(char16_t));
        d->length = int(length);
        d->chars()[length] = 0;
        return;
    }
    Data* n = Allocate(length);
    std::memcpy(n->chars(), text, length * sizeof(char16_t));
    if (refs < 0 && d != Nil()) n->refs.store(-1, std::memory_order_relaxed);
    Release();
    m_pData = n;
}

// Gives this string a buffer of its own holding at least capacity units,
// keeping the text and the lock state.
void CKString::MakeUnique(size_t capacity) {
    Data* d = m_pData;
    int refs = d->refs.load(std::memory_order_relaxed);
    size_t length = size_t(d->length);
    if (d != Nil() && (refs == 1 || refs < 0) && size_t(d->capacity) >= capacity) return;
    Data* n = Allocate(std::max(capacity, length));
    n->length = int(length);
    std::memcpy(n->chars(), d->chars(), (length + 1) * sizeof(char16_t));
    if (refs < 0 && d != Nil()) n->refs.store(-1, std::memory_order_relaxed);
    Release();
    m_pData = n;
}

// ---------------------------------------------------------------- Linux boundary

CKString CKString::FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        int extra;
        uint32_t cp, minimum;
        if ((c & 0xE0) == 0xC0) {
            extra = 1; cp = c & 0x1F; minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; cp = c & 0x0F; minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; cp = c & 0x07; minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < extra && j < n && (p[j] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[j] & 0x3F);
            ++j;
            ++got;
        }
        if (got < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i = j;  // skip the malformed sequence
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i = j;
    }
    return CKString(std::u16string_view(out));
}

std::string CKString::ToUtf8() const {
    const char16_t* s = c_str();
    size_t n = size_t(GetLength());
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (IsHigh(s[i]) && i + 1 < n && IsLow(s[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string CKString::ToU16String() const { return std::u16string(View()); }

std::u16string_view CKString::View() const noexcept {
    return std::u16string_view(m_pData->chars(), size_t(m_pData->length));
}

// ---------------------------------------------------------------- access

int CKString::GetLength() const noexcept { return m_pData->length; }
bool CKString::IsEmpty() const noexcept { return m_pData->length == 0; }

bool CKString::IsBlank() const noexcept {
    for (char16_t c : View())
        if (!KCharCase::IsSpace(c)) return false;
    return true;
}

void CKString::Empty() { Assign(nullptr, 0); }

const char16_t* CKString::c_str() const noexcept { return m_pData->chars(); }

char16_t CKString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) ThrowIndex(index, GetLength());
    return m_pData->chars()[index];
}

void CKString::SetAt(int index, char16_t ch) {
    if (index < 0 || index >= GetLength()) ThrowIndex(index, GetLength());
    MakeUnique(size_t(GetLength()));
    m_pData->chars()[index] = ch;
}

// ---------------------------------------------------------------- comparison

int CKString::Compare(const char16_t* text) const noexcept {
    const char16_t* a = c_str();
    const char16_t* b = text ? text : u"";
    int n = GetLength();
    for (int i = 0;; ++i) {
        int ca = i < n ? a[i] : 0;
        int cb = b[i];
        if (ca != cb) return ca - cb;
        if (cb == 0) {
            if (i >= n) return 0;
            // The argument ended inside this text (at an embedded zero unit).
            if (i + 1 < n) return 1;
            return 0;
        }
    }
}

int CKString::Compare(const CKString& other) const noexcept {
    if (m_pData == other.m_pData) return 0;
    const char16_t* a = c_str();
    const char16_t* b = other.c_str();
    int n = std::min(GetLength(), other.GetLength());
    // Index n is a terminator in at least one of the two.
    for (int i = 0; i <= n; ++i) {
        int ca = a[i], cb = b[i];
        if (ca != cb) return ca - cb;
    }
    return GetLength() - other.GetLength();
}

int CKString::CompareNoCase(const char16_t* text) const noexcept {
    const char16_t* a = c_str();
    const char16_t* b = text ? text : u"";
    int n = GetLength();
    for (int i = 0;; ++i) {
        int ca = i < n ? KCharCase::ToLower(a[i]) : 0;
        int cb = KCharCase::ToLower(b[i]);
        if (ca != cb) return ca - cb;
        if (cb == 0) return (i + 1 < n) ? 1 : 0;
    }
}

int CKString::CompareNoCase(const CKString& other) const noexcept {
    if (m_pData == other.m_pData) return 0;
    const char16_t* a = c_str();
    const char16_t* b = other.c_str();
    int n = std::min(GetLength(), other.GetLength());
    for (int i = 0; i <= n; ++i) {
        int ca = KCharCase::ToLower(a[i]), cb = KCharCase::ToLower(b[i]);
        if (ca != cb) return ca - cb;
    }
    return GetLength() - other.GetLength();
}

// ---------------------------------------------------------------- search

int CKString::Find(char16_t ch, int start) const noexcept {
    int n = GetLength();
    if (start < 0) start = 0;
    const char16_t* s = c_str();
    for (int i = start; i < n; ++i)
        if (s[i] == ch) return i;
    return -1;
}

namespace {

int FindText(std::u16string_view hay, const char16_t* pattern, size_t patternLength, int start) noexcept {
    if (start < 0) start = 0;
    if (size_t(start) > hay.size()) return -1;
    if (patternLength == 0) return start;
    size_t at = hay.find(std::u16string_view(pattern, patternLength), size_t(start));
    return at == std::u16string_view::npos ? -1 : int(at);
}

}  // namespace

int CKString::Find(const char16_t* text, int start) const noexcept {
    return FindText(View(), text ? text : u"", Length16(text), start);
}

int CKString::Find(const CKString& text, int start) const noexcept {
    return FindText(View(), text.c_str(), size_t(text.GetLength()), start);
}

int CKString::ReverseFind(char16_t ch) const noexcept {
    const char16_t* s = c_str();
    for (int i = GetLength() - 1; i >= 0; --i)
        if (s[i] == ch) return i;
    return -1;
}

int CKString::FindOneOf(const char16_t* chars) const noexcept {
    const char16_t* s = c_str();
    for (int i = 0, n = GetLength(); i < n; ++i)
        if (Contains(chars, s[i])) return i;
    return -1;
}

// ---------------------------------------------------------------- extraction

CKString CKString::Mid(int first) const { return Mid(first, std::numeric_limits<int>::max()); }

CKString CKString::Mid(int first, int count) const {
    int n = GetLength();
    first = Clamp(first, 0, n);
    if (count < 0) count = 0;
    if (count > n - first) count = n - first;
    if (first == 0 && count == n) return *this;
    return CKString(c_str() + first, count);
}

CKString CKString::Left(int count) const { return Mid(0, count); }

CKString CKString::Right(int count) const {
    int n = GetLength();
    count = Clamp(count, 0, n);
    return Mid(n - count, count);
}

CKString CKString::SpanExcluding(const char16_t* chars) const {
    int at = FindOneOf(chars);
    return at < 0 ? *this : Left(at);
}

CKString CKString::SpanIncluding(const char16_t* chars) const {
    const char16_t* s = c_str();
    int i = 0, n = GetLength();
    while (i < n && Contains(chars, s[i])) ++i;
    return Left(i);
}

std::vector<CKString> CKString::Tokenize(char16_t separator) const {
    std::vector<CKString> pieces;
    const char16_t* s = c_str();
    int n = GetLength(), begin = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] == separator) {
            pieces.emplace_back(s + begin, i - begin);
            begin = i + 1;
        }
    }
    pieces.emplace_back(s + begin, n - begin);
    return pieces;
}

// ---------------------------------------------------------------- modification

CKString& CKString::TrimLeft() {
    const char16_t* s = c_str();
    int i = 0, n = GetLength();
    while (i < n && KCharCase::IsSpace(s[i])) ++i;
    if (i) Delete(0, i);
    return *this;
}

CKString& CKString::TrimRight() {
    const char16_t* s = c_str();
    int n = GetLength(), e = n;
    while (e > 0 && KCharCase::IsSpace(s[e - 1])) --e;
    if (e != n) Delete(e, n - e);
    return *this;
}

CKString& CKString::Trim() { return TrimRight().TrimLeft(); }

CKString& CKString::TrimLeft(char16_t ch) {
    const char16_t* s = c_str();
    int i = 0, n = GetLength();
    while (i < n && s[i] == ch) ++i;
    if (i) Delete(0, i);
    return *this;
}

CKString& CKString::TrimRight(char16_t ch) {
    const char16_t* s = c_str();
    int n = GetLength(), e = n;
    while (e > 0 && s[e - 1] == ch) --e;
    if (e != n) Delete(e, n - e);
    return *this;
}

// Replaces every unit by map(unit); the buffer is copied only when a unit changes.
CKString& CKString::MapUnits(char16_t (*map)(char16_t) noexcept) {
    int n = GetLength();
    const char16_t* s = c_str();
    int i = 0;
    while (i < n && map(s[i]) == s[i]) ++i;
    if (i == n) return *this;
    MakeUnique(size_t(n));
    char16_t* w = m_pData->chars();
    for (; i < n; ++i) w[i] = map(w[i]);
    return *this;
}

CKString& CKString::MakeLower() { return MapUnits(&KCharCase::ToLower); }

CKString& CKString::MakeUpper() { return MapUnits(&KCharCase::ToUpper); }

CKString& CKString::MakeReverse() {
    int n = GetLength();
    if (n < 2) return *this;
    MakeUnique(size_t(n));
    char16_t* w = m_pData->chars();
    std::reverse(w, w + n);
    // Keep surrogate pairs in order.
    for (int i = 0; i + 1 < n; ++i) {
        if (IsLow(w[i]) && IsHigh(w[i + 1])) {
            std::swap(w[i], w[i + 1]);
            ++i;
        }
    }
    return *this;
}

int CKString::Remove(char16_t ch) {
    int at = Find(ch);
    if (at < 0) return 0;
    int n = GetLength();
    MakeUnique(size_t(n));
    char16_t* w = m_pData->chars();
    int out = at;
    for (int i = at; i < n; ++i)
        if (w[i] != ch) w[out++] = w[i];
    m_pData->length = out;
    w[out] = 0;
    return n - out;
}

int CKString::Replace(char16_t oldCh, char16_t newCh) {
    if (oldCh == newCh) return 0;
    int at = Find(oldCh);
    if (at < 0) return 0;
    int n = GetLength(), count = 0;
    MakeUnique(size_t(n));
    char16_t* w = m_pData->chars();
    for (int i = at; i < n; ++i) {
        if (w[i] == oldCh) {
            w[i] = newCh;
            ++count;
        }
    }
    return count;
}

int CKString::Replace(const char16_t* oldText, const char16_t* newText) {
    size_t oldLength = Length16(oldText);
    if (oldLength == 0) return 0;
    std::u16string_view from(oldText, oldLength);
    std::u16string_view to(newText ? newText : u"", Length16(newText));
    std::u16string_view text = View();
    size_t at = text.find(from);
    if (at == std::u16string_view::npos) return 0;
    std::u16string out;
    out.reserve(text.size());
    size_t begin = 0;
    int count = 0;
    while (at != std::u16string_view::npos) {
        out.append(text.substr(begin, at - begin));
        out.append(to);
        begin = at + oldLength;
        ++count;
        at = text.find(from, begin);
    }
    out.append(text.substr(begin));
    Assign(out.data(), out.size());
    return count;
}

int CKString::Insert(int index, char16_t ch) {
    int n = GetLength();
    index = Clamp(index, 0, n);
    MakeUnique(size_t(n) + 1);
    char16_t* w = m_pData->chars();
    std::memmove(w + index + 1, w + index, size_t(n - index + 1) * sizeof(char16_t));
    w[index] = ch;
    m_pData->length = n + 1;
    return n + 1;
}

int CKString::Insert(int index, const char16_t* text) {
    size_t add = Length16(text);
    int n = GetLength();
    if (add == 0) return n;
    if (add > size_t(kMaxLength - n)) throw std::bad_alloc();
    index = Clamp(index, 0, n);
    std::u16string copy(text, add);  // text may lie inside this string
    MakeUnique(size_t(n) + add);
    char16_t* w = m_pData->chars();
    std::memmove(w + index + add, w + index, size_t(n - index + 1) * sizeof(char16_t));
    std::memcpy(w + index, copy.data(), add * sizeof(char16_t));
    m_pData->length = n + int(add);
    return m_pData->length;
}

int CKString::Delete(int index, int count) {
    int n = GetLength();
    if (index < 0) index = 0;
    if (count <= 0 || index >= n) return n;
    if (count > n - index) count = n - index;
    MakeUnique(size_t(n));
    char16_t* w = m_pData->chars();
    std::memmove(w + index, w + index + count, size_t(n - index - count + 1) * sizeof(char16_t));
    m_pData->length = n - count;
    return n - count;
}

// ---------------------------------------------------------------- formatting

namespace {

// One formatting buffer per thread, so that formatting allocates only the
// string itself. The text is copied out before anything else can format.
struct ScratchBuffer {
    std::u16string& text;
    explicit ScratchBuffer(std::u16string& t) : text(t) { text.clear(); }
    ~ScratchBuffer() {
        if (text.capacity() > 16384) std::u16string().swap(text);
    }
};

thread_local std::u16string t_formatScratch;

}  // namespace

void CKString::FormatArgs(const char16_t* format, const KFormatArg* args, size_t count) {
    ScratchBuffer scratch(t_formatScratch);
    KFormat::AppendWide(scratch.text, format, args, count);
    Assign(scratch.text.data(), scratch.text.size());
}

void CKString::FormatArgs(const char* format, const KFormatArg* args, size_t count) {
    ScratchBuffer scratch(t_formatScratch);
    KFormat::AppendNarrow(scratch.text, format, args, count);
    Assign(scratch.text.data(), scratch.text.size());
}

// ---------------------------------------------------------------- raw buffer

char16_t* CKString::GetBuffer(int minLength) {
    size_t want = std::max(minLength, GetLength());
    if (want > size_t(kMaxLength)) throw std::bad_alloc();
    Data* d = m_pData;
    if (d == Nil() || d->refs.load(std::memory_order_relaxed) > 1 || size_t(d->capacity) < want) {
        Data* n = Allocate(want);
        n->length = d->length;
        std::memcpy(n->chars(), d->chars(), (size_t(d->length) + 1) * sizeof(char16_t));
        Release();
        m_pData = n;
    }
    m_pData->refs.store(-1, std::memory_order_relaxed);
    return m_pData->chars();
}

char16_t* CKString::GetBufferSetLength(int length) {
    if (length < 0) length = 0;
    char16_t* w = GetBuffer(length);
    m_pData->length = length;
    w[length] = 0;
    return w;
}

void CKString::ReleaseBuffer(int newLength) {
    if (m_pData == Nil()) return;
    if (m_pData->refs.load(std::memory_order_relaxed) > 1) MakeUnique(size_t(GetLength()));  // not ours to write
    Data* d = m_pData;
    char16_t* w = d->chars();
    if (newLength < 0) {
        // Up to the first zero unit, never past the buffer.
        newLength = 0;
        while (newLength < d->capacity && w[newLength]) ++newLength;
    }
    if (newLength > d->capacity) newLength = d->capacity;
    d->length = newLength;
    w[newLength] = 0;
    if (d->refs.load(std::memory_order_relaxed) < 0) d->refs.store(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- tests and conversions

bool CKString::IsContainNumericCharsOnly() const noexcept {
    if (IsEmpty()) return false;
    for (char16_t c : View())
        if (c < u'0' || c > u'9') return false;
    return true;
}

uint32_t CKString::GetHashValue() const noexcept {
    return HashOf(View());
}

ByteBuffer CKString::GetAsMultiByte() const {
    std::string bytes = AnsiCodePage::Encode(c_str(), size_t(GetLength()));
    std::vector<uint8_t> v(bytes.begin(), bytes.end());
    v.push_back(0);
    return ByteBuffer(std::move(v));
}

int CKString::GetAsMultiByte(char* buffer, int size) const {
    std::string bytes = AnsiCodePage::Encode(c_str(), size_t(GetLength()));
    size_t needed = bytes.size() + 1;
    if (!buffer || size <= 0 || size_t(size) < needed) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return int(needed);
}

CKString CKString::Base64EncodeUnicodeString() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(GetLength()) * 2);
    for (char16_t c : View()) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    std::u16string text = KBase64::Encode(bytes.data(), bytes.size());
    return CKString(std::u16string_view(text));
}

bool CKString::Base64DecodeAsUnicodeString(const CKString& base64) {
    std::vector<uint8_t> bytes;
    if (!KBase64::Decode(base64.c_str(), size_t(base64.GetLength()), bytes) || bytes.size() % 2) return false;
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    Assign(text.data(), text.size());
    return true;
}

CKString CKString::Base64DecodeAsUnicodeString() const {
    CKString text;
    if (!text.Base64DecodeAsUnicodeString(*this)) return CKString();
    return text;
}

CKString CKString::UrlEncode() const {
    static const char hex[] = "0123456789ABCDEF";
    std::string utf8 = ToUtf8();
    std::u16string out;
    out.reserve(utf8.size());
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(char16_t(c));
        } else {
            out.push_back(u'%');
            out.push_back(char16_t(hex[c >> 4]));
            out.push_back(char16_t(hex[c & 15]));
        }
    }
    return CKString(std::u16string_view(out));
}

CKString CKString::UrlDecode() const {
    auto hexValue = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    // Percent escapes are UTF-8 bytes; other characters pass unchanged.
    std::string pending;
    std::u16string out;
    auto flush = [&] {
        if (pending.empty()) return;
        CKString part = FromUtf8(pending);
        out.append(part.View());
        pending.clear();
    };
    const char16_t* s = c_str();
    int n = GetLength();
    for (int i = 0; i < n; ++i) {
        int hi = (s[i] == u'%' && i + 2 < n) ? hexValue(s[i + 1]) : -1;
        int lo = hi >= 0 ? hexValue(s[i + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            pending.push_back(char(hi * 16 + lo));
            i += 2;
            continue;
        }
        flush();
        out.push_back(s[i]);
    }
    flush();
    return CKString(std::u16string_view(out));
}

// ---------------------------------------------------------------- concatenation

void CKString::Append(const char16_t* text, size_t length) {
    if (!text || length == 0) return;
    int n = GetLength();
    if (length > size_t(kMaxLength - n)) throw std::bad_alloc();
    size_t needed = size_t(n) + length;
    Data* d = m_pData;
    const char16_t* own = d->chars();
    std::u16string copy;
    if (text >= own && text <= own + d->capacity) {
        // The text lies in this string's buffer, which may be replaced.
        copy.assign(text, length);
        text = copy.data();
    }
    int refs = d->refs.load(std::memory_order_relaxed);
    if (d == Nil() || !(refs == 1 || refs < 0) || size_t(d->capacity) < needed) {
        // Grow by half again so that repeated appends stay linear.
        size_t grown = (d == Nil() || refs > 1) ? needed : std::max(needed, size_t(n) + size_t(n) / 2);
        MakeUnique(std::min(grown, size_t(kMaxLength)));
    }
    char16_t* w = m_pData->chars();
    std::memcpy(w + n, text, length * sizeof(char16_t));
    m_pData->length = int(needed);
    w[needed] = 0;
}

CKString& CKString::operator+=(const CKString& other) {
    if (IsEmpty() && m_pData == Nil()) return *this = other;
    Append(other.c_str(), size_t(other.GetLength()));
    return *this;
}

CKString& CKString::operator+=(const char16_t* text) {
    Append(text, Length16(text));
    return *this;
}

CKString& CKString::operator+=(const char* ansi) {
    if (!ansi || !*ansi) return *this;
    std::u16string text = AnsiCodePage::Decode(ansi, std::strlen(ansi));
    Append(text.data(), text.size());
    return *this;
}

CKString& CKString::operator+=(char16_t ch) {
    Append(&ch, 1);
    return *this;
}

namespace {

CKString Concat(const char16_t* a, size_t na, const char16_t* b, size_t nb) {
    if (nb > size_t(kMaxLength) - na) throw std::bad_alloc();
    CKString out;
    char16_t* w = out.GetBufferSetLength(int(na + nb));
    std::memcpy(w, a, na * sizeof(char16_t));
    std::memcpy(w + na, b, nb * sizeof(char16_t));
    out.ReleaseBuffer(int(na + nb));
    return out;
}

}  // namespace

CKString operator+(const CKString& a, const CKString& b) {
    if (b.IsEmpty()) return a;
    if (a.IsEmpty()) return b;
    return Concat(a.c_str(), size_t(a.GetLength()), b.c_str(), size_t(b.GetLength()));
}

CKString operator+(const CKString& a, const char16_t* b) {
    return Concat(a.c_str(), size_t(a.GetLength()), b ? b : u"", Length16(b));
}

CKString operator+(const char16_t* a, const CKString& b) {
    return Concat(a ? a : u"", Length16(a), b.c_str(), size_t(b.GetLength()));
}

CKString operator+(const CKString& a, char16_t b) { return Concat(a.c_str(), size_t(a.GetLength()), &b, 1); }
