// The phone-book engine: the book file (docs/formats.md, "Phone books") and
// the two sets of entry points of PbkStore.h.

#include "modellib/lanfax/pbkstore/PbkStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace pbk;

// A file is a 16-byte header (magic, version, extra-field count, record count, member total), then
// the fixed-size records, then one member list per group, then a CRC-32. The magic alone decides
// whether each text unit takes two bytes or one. Serialize writes this layout and Parse reads it
// back, so the two must change together.
constexpr char kMagicUnicode[4] = {'K', 'P', 'B', 'W'};
constexpr char kMagicAnsi[4] = {'K', 'P', 'B', 'A'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
// Text units in one record: the name, the fax number and the extra fields, each at full width with
// its terminator included. Both the writer's buffer estimate and the reader's record size come
// from this sum, so a new text field has to be counted here as well.
constexpr size_t kTextUnits = kNameLength + kFaxLength + kExtraFieldCount * kExtraLength;
constexpr size_t kMaxFileSize = 2u * 1024 * 1024;

// A book in memory. Texts of older-format books hold one byte per unit.
struct Record {
    int16_t id = 0;
    uint8_t type = kTypeEntry;
    std::u16string name, fax;
    std::array<std::u16string, kExtraFieldCount> extra;
    // Ids of the entries in a group, in the order they were added. It stays empty for plain
    // entries: Serialize counts the members of every record but writes lists for groups only, and
    // Parse rejects a file whose total does not match.
    std::vector<int16_t> members;
};

struct Book {
    bool unicode = true;
    std::vector<Record> records;

    // Linear search by id. The pointer goes into `records`, so it is valid only until a record is
    // added or erased.
    Record* Find(int16_t id) {
        for (Record& r : records)
            if (r.id == id)
                return &r;
        return nullptr;
    }
};

// ---------------------------------------------------------------- bytes

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) { return GetU16(p) | (static_cast<uint32_t>(GetU16(p + 2)) << 16); }

// Writes a field of exactly `capacity` units, padded with zeros. At most capacity - 1 units of the
// text are kept, which leaves room for the terminator that GetText insists on.
void PutText(std::string& out, const std::u16string& text, size_t capacity, bool unicode) {
    const size_t n = std::min(text.size(), capacity - 1);
    const size_t at = out.size();
    // Growing the string with zeros supplies both the terminator and the padding. `p` is taken
    // only afterwards, because the resize may move the buffer.
    out.resize(at + capacity * (unicode ? 2 : 1), '\0');
    char* p = out.data() + at;
    for (size_t i = 0; i < n; ++i) {
        if (unicode) {
            p[2 * i] = static_cast<char>(text[i] & 0xFF);
            p[2 * i + 1] = static_cast<char>(text[i] >> 8);
        } else {
            p[i] = static_cast<char>(text[i] & 0xFF);
        }
    }
}

// A field's text; false when it has no terminator within the field.
bool GetText(const uint8_t*& p, size_t capacity, bool unicode, std::u16string& out) {
    out.clear();
    bool terminated = false;
    // Units after the first zero are ignored, yet `p` still moves past the whole field, so the
    // next field is read from its fixed place however short this text was.
    for (size_t i = 0; i < capacity; ++i) {
        const char16_t c = unicode ? GetU16(p + 2 * i) : p[i];
        if (c == 0)
            terminated = true;
        else if (!terminated)
            out.push_back(c);
    }
    p += capacity * (unicode ? 2 : 1);
    return terminated;
}

// Turns a book into the complete file image in memory, which lets the caller write it to disk in
// one go. The member lists follow all the records, in record order; Parse relies on that order to
// know which group a list belongs to.
std::string Serialize(const Book& book) {
    std::string out;
    out.reserve(kHeaderSize + 4 + book.records.size() * (4 + kTextUnits * 2));
    out.append(book.unicode ? kMagicUnicode : kMagicAnsi, 4);
    PutU16(out, kVersion);
    PutU16(out, kExtraFieldCount);
    PutU32(out, static_cast<uint32_t>(book.records.size()));
    uint32_t members = 0;
    for (const Record& r : book.records)
        members += static_cast<uint32_t>(r.members.size());
    PutU32(out, members);
    for (const Record& r : book.records) {
        PutU16(out, static_cast<uint16_t>(r.id));
        out.push_back(static_cast<char>(r.type));
        // A padding byte that brings the part before the texts to four bytes. Parse steps over it
        // without looking at its value.
        out.push_back(0);
        PutText(out, r.name, kNameLength, book.unicode);
        PutText(out, r.fax, kFaxLength, book.unicode);
        for (const std::u16string& e : r.extra)
            PutText(out, e, kExtraLength, book.unicode);
    }
    for (const Record& r : book.records) {
        if (r.type != kTypeGroup)
            continue;
        PutU16(out, static_cast<uint16_t>(r.members.size()));
        for (int16_t id : r.members)
            PutU16(out, static_cast<uint16_t>(id));
    }
    // The checksum covers everything before it, header included, so it has to be computed after
    // the last member list is appended.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    PutU32(out, static_cast<uint32_t>(crc));
    return out;
}

// The whole file checked: magic, version, counts, sizes, terminated texts,
// unique ids, member ids that exist and are entries, CRC.
std::shared_ptr<Book> Parse(const uint8_t* bytes, size_t length) {
    // The smallest file is an empty book: the header plus the checksum, 20 bytes. Passing this
    // test also makes the fixed-offset header reads below stay inside the buffer.
    if (length < kHeaderSize + 4 || length > kMaxFileSize)
        return nullptr;
    auto book = std::make_shared<Book>();
    if (std::memcmp(bytes, kMagicUnicode, 4) == 0)
        book->unicode = true;
    else if (std::memcmp(bytes, kMagicAnsi, 4) == 0)
        book->unicode = false;
    else
        return nullptr;
    if (GetU16(bytes + 4) != kVersion || GetU16(bytes + 6) != kExtraFieldCount)
        return nullptr;
    const uint32_t count = GetU32(bytes + 8);
    const uint32_t memberTotal = GetU32(bytes + 12);
    // The counts come from the file, so they are bounded before they enter the size arithmetic and
    // the resize below.
    if (count > static_cast<uint32_t>(kMaxRecords) || memberTotal > static_cast<uint32_t>(kMaxRecords) * kMaxRecords)
        return nullptr;
    const size_t recordSize = 4 + kTextUnits * (book->unicode ? 2 : 1);
    const size_t fixedEnd = kHeaderSize + static_cast<size_t>(count) * recordSize;
    // The fixed part plus the checksum must fit, so the record loop can read without testing the
    // remaining length for each field. Member lists vary in length and are tested one by one
    // further down.
    if (fixedEnd + 4 > length)
        return nullptr;
    const uint32_t stored = GetU32(bytes + length - 4);
    if (static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(length - 4))) != stored)
        return nullptr;
    const uint8_t* p = bytes + kHeaderSize;
    book->records.resize(count);
    for (Record& r : book->records) {
        r.id = static_cast<int16_t>(GetU16(p));
        r.type = p[2];
        p += 4;
        // Ids must be positive: `seen` is indexed by them below, and Get uses -1 to mean that no
        // id is given.
        if (r.id <= 0 || (r.type != kTypeEntry && r.type != kTypeGroup))
            return nullptr;
        bool ok = GetText(p, kNameLength, book->unicode, r.name) && GetText(p, kFaxLength, book->unicode, r.fax);
        for (std::u16string& e : r.extra)
            ok = ok && GetText(p, kExtraLength, book->unicode, e);
        if (!ok || r.name.empty())
            return nullptr;
    }
    // One flag for each value up to 32767, the largest int16_t, so duplicates are found in a
    // single pass.
    std::vector<bool> seen(32768, false);
    for (const Record& r : book->records) {
        if (seen[static_cast<size_t>(r.id)])
            return nullptr;
        seen[static_cast<size_t>(r.id)] = true;
    }
    // Member lists must end where the checksum begins. They are read in a second pass because a
    // group may name an entry that stands later in the file, and by now all records are loaded.
    const uint8_t* end = bytes + length - 4;
    uint32_t membersRead = 0;
    for (Record& r : book->records) {
        if (r.type != kTypeGroup)
            continue;
        if (end - p < 2)
            return nullptr;
        const uint16_t n = GetU16(p);
        p += 2;
        if (n > kMaxRecords || static_cast<size_t>(end - p) < 2u * n)
            return nullptr;
        for (uint16_t i = 0; i < n; ++i, p += 2) {
            const int16_t id = static_cast<int16_t>(GetU16(p));
            // A member must be an existing entry, so groups cannot contain groups, and it may
            // appear only once in the list. Every change to a book has to keep this true, or the
            // stored file would fail to load.
            const Record* member = id > 0 ? book->Find(id) : nullptr;
            if (!member || member->type != kTypeEntry ||
                std::find(r.members.begin(), r.members.end(), id) != r.members.end())
                return nullptr;
            r.members.push_back(id);
        }
        membersRead += n;
    }
    // The lists must use up the bytes exactly and add up to the header's total; leftover bytes
    // make the file invalid just as missing ones do.
    if (p != end || membersRead != memberTotal)
        return nullptr;
    return book;
}

// ---------------------------------------------------------------- cache

struct CacheKey {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    bool operator==(const CacheKey& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Guards g_cache. The books in it are const and shared, so callers go on using one after the lock
// is released, even if it has since been dropped from the list.
std::mutex g_cacheMutex;
std::list<std::pair<CacheKey, std::shared_ptr<const Book>>> g_cache;  // most recent first
constexpr size_t kCacheSize = 8;

CacheKey KeyOf(const struct stat& st) { return CacheKey{st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

// Puts the book in front and drops the least recently used one when the list grows past
// kCacheSize. Outdated states are not looked for; they move to the back and fall out.
void Remember(const CacheKey& key, std::shared_ptr<const Book> book) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.emplace_front(key, std::move(book));
    if (g_cache.size() > kCacheSize)
        g_cache.pop_back();
}

// The book open on the descriptor, or null (error set).
std::shared_ptr<const Book> Load(int fd, int32_t& error) {
    // Works from the descriptor, not from a path, so the size and times belong to the very file
    // that is read. `error` is written only on failure.
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = kPbErrorInvalidHandle;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        error = kPbErrorDamaged;
        return nullptr;
    }
    const CacheKey key = KeyOf(st);
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
            if (it->first == key) {
                // splice relinks the node without copying it, which keeps the list in order of
                // use.
                g_cache.splice(g_cache.begin(), g_cache, it);
                return g_cache.front().second;
            }
    }
    // The lock is not held while the file is read and parsed, so a slow read does not hold up
    // other callers. Two threads may therefore load the same book at once, which costs only the
    // extra work.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        // pread takes its own offset and leaves the descriptor's file position alone, so repeated
        // loads on one handle each start at byte 0.
        const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // If the file ended early or the read failed, fewer bytes arrived than fstat promised, and the
    // book counts as damaged without being parsed.
    std::shared_ptr<Book> book = got == bytes.size() ? Parse(bytes.data(), bytes.size()) : nullptr;
    if (!book) {
        error = kPbErrorDamaged;
        return nullptr;
    }
    Remember(key, book);
    return book;
}

// Asks Linux for the current path of an open descriptor, since the handle keeps no path. An empty
// result means the link could not be read.
std::string FdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string path(4096, '\0');
    const ssize_t n = readlink(link, path.data(), path.size() - 1);
    if (n <= 0)
        return std::string();
    // readlink adds no terminator and returns the length, so the string is cut to that length.
    path.resize(static_cast<size_t>(n));
    return path;
}

// write may accept only part of the data, so the loop goes on from where it stopped. The final
// fsync makes success mean that the data was flushed, which Store needs before it renames the file
// over the old book.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return fsync(fd) == 0;
}

// Writes the bytes into a new temporary file in the folder of `path`;
// its path, or empty.
std::string WriteTemporary(const std::string& path, const std::string& bytes, mode_t mode) {
    const size_t slash = path.find_last_of('/');
    // The temporary file sits beside the target because rename and link work only within one file
    // system. For "/a/book" the template is "/a/.pbk-XXXXXX"; a name without a slash uses the
    // current folder. mkostemp fills in the X's in place, so `temp` then holds the real name.
    std::string temp = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/.pbk-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::string();
    // mkostemp creates the file for its owner only, so the wanted permissions are set explicitly.
    // The mask drops the execute and special bits.
    const bool ok = fchmod(fd, mode & 0666) == 0 && WriteAll(fd, bytes);
    close(fd);
    if (!ok) {
        unlink(temp.c_str());
        return std::string();
    }
    return temp;
}

// Replaces the book open on fd with `book`: a temporary file renamed over
// the book, the new file moved onto the same descriptor.
int32_t Store(int fd, Book&& book) {
    const std::string path = FdPath(fd);
    struct stat st {};
    // Linux appends " (deleted)" to the link of a file that no longer has a name. Such a book has
    // no place to be written back to. The fstat supplies the permissions for the new file.
    if (path.empty() || path.find(" (deleted)") != std::string::npos || fstat(fd, &st) != 0)
        return kPbErrorInvalidHandle;
    const std::string temp = WriteTemporary(path, Serialize(book), st.st_mode);
    if (temp.empty())
        return kPbErrorWrite;
    // Up to this point the old book is untouched, so any earlier failure leaves it as it was. The
    // rename swaps the whole file at once, and a reader opening the path sees either the old book
    // or the new one.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return kPbErrorWrite;
    }
    const int fresh = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fresh < 0)
        return kPbErrorWrite;
    // The caller's descriptor still refers to the replaced file. dup3 points the same number at
    // the new one, so the handle stays valid without being changed, and later calls see the stored
    // book.
    const int moved = dup3(fresh, fd, O_CLOEXEC);
    close(fresh);
    if (moved != fd)
        return kPbErrorWrite;
    // The next call finds the book without reading it again.
    if (fstat(fd, &st) == 0)
        Remember(KeyOf(st), std::make_shared<const Book>(std::move(book)));
    return kPbOk;
}

// ---------------------------------------------------------------- texts

char16_t LowerUnit(char16_t c);

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        c = LowerUnit(c);
    return s;
}

// Folds A-Z and the Latin-1 capitals 0xC0-0xDE by adding 32, so 0xC9 becomes 0xE9. 0xD7 is left
// out because it is the multiplication sign, not a letter. Other units come back unchanged, so
// names in other scripts compare exactly.
char16_t LowerUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 32) : c;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerUnit(a[i]) != LowerUnit(b[i]))
            return false;
    return true;
}

// Every pattern (its text before the "*") begins a word of the name.
bool Matches(const std::u16string& name, const std::vector<std::u16string>& prefixes) {
    if (prefixes.empty())
        return true;
    const std::u16string lower = Lower(name);
    auto isSeparator = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'-' || c == u',' || c == u'.' || c == u'(' || c == u')' ||
               c == u'[' || c == u']' || c == u'/';
    };
    for (const std::u16string& prefix : prefixes) {
        bool found = false;
        for (size_t i = 0; i < lower.size() && !found; ++i)
            if ((i == 0 || isSeparator(lower[i - 1])) && lower.compare(i, prefix.size(), prefix) == 0)
                found = true;
        if (!found)
            return false;
    }
    return true;
}

std::string Utf16ToUtf8(const char16_t* s) {
    std::string out;
    for (size_t i = 0; s[i]; ++i) {
        uint32_t c = s[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, written as the four bytes F0 9F 98 80. Looking at s[i + 1] is within
        // bounds because at worst it is the terminator.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form. The empty result reaches Create
            // and Open as an empty path, which they report as an invalid parameter.
            return std::string();
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Windows-1252 to UTF-16 (the units 0x80-0x9F that have no character stay).
std::u16string AnsiToUtf16(const char* s) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                           0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u16string out;
    for (size_t i = 0; s[i]; ++i) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

// ---------------------------------------------------------------- the sets

// What differs between the two sets: text units and the record type.
template <class Record_, class Char, class Handle, class Filter, uint16_t Kind, bool Unicode>
struct Set {
    // Reads up to the first zero or the end of the field, so an unterminated field is still
    // bounded. Plain char may be signed, and the cast to uint8_t keeps byte 0xE9 as 0x00E9 instead
    // of 0xFFE9.
    static std::u16string FieldText(const Char* field, size_t capacity) {
        std::u16string out;
        for (size_t i = 0; i < capacity && field[i]; ++i)
            out.push_back(static_cast<char16_t>(Unicode ? field[i] : static_cast<uint8_t>(field[i])));
        return out;
    }
    // Cuts the text to leave room for a terminator and clears the rest of the field, so nothing
    // from an earlier record remains in a reused buffer.
    static void SetField(Char* field, size_t capacity, const std::u16string& text) {
        size_t i = 0;
        for (; i + 1 < capacity && i < text.size(); ++i)
            field[i] = static_cast<Char>(text[i]);
        for (; i < capacity; ++i)
            field[i] = 0;
    }
    // Search text from the caller: null counts as empty, and reading stops after 4096 units.
    static std::u16string CallerText(const Char* text) {
        return text ? FieldText(text, 4096) : std::u16string();
    }
    static std::string PathOf(const Char* path) {
        if (!path)
            return std::string();
        if constexpr (Unicode)
            return Utf16ToUtf8(path);
        else
            return Utf16ToUtf8(AnsiToUtf16(path).c_str());
    }

    // The kind must match, so a handle opened through one set is refused by the other, whose
    // structures have a different text width.
    static bool IsOpen(const Handle* h) { return h && h->kind == Kind && h->fileHandle >= 0; }

    static void Fill(const Handle* h, Record_* out, const Record& r) {
        out->id = r.id;
        out->type = r.type;
        out->memberCount = static_cast<uint16_t>(r.members.size());
        SetField(out->name, kNameLength, r.name);
        SetField(out->faxNumber, kFaxLength, r.fax);
        // The handle's count says how many pointers the caller's extraFields array holds; it is
        // capped at what a record stores. The array, or single pointers in it, may be null, and
        // those fields are skipped.
        const int n = std::min<int>(h->extraFieldCount, kExtraFieldCount);
        if (out->extraFields)
            for (int i = 0; i < n; ++i)
                if (out->extraFields[i])
                    SetField(out->extraFields[i], kExtraLength, r.extra[static_cast<size_t>(i)]);
        if (out->memberIds)
            for (size_t i = 0; i < r.members.size() && i < static_cast<size_t>(kMaxRecords); ++i)
                out->memberIds[i] = r.members[i];
    }

    // Builds a record from the caller's structure. The id stays 0 and the members stay empty,
    // because ids are given out by Add and membership changes only through the group calls. Extra
    // fields the caller leaves null come out empty.
    static Record FromCaller(const Handle* h, const Record_* in) {
        Record r;
        r.type = in->type;
        r.name = FieldText(in->name, kNameLength);
        r.fax = FieldText(in->faxNumber, kFaxLength);
        const int n = std::min<int>(h->extraFieldCount, kExtraFieldCount);
        if (in->extraFields)
            for (int i = 0; i < n; ++i)
                if (in->extraFields[i])
                    r.extra[static_cast<size_t>(i)] = FieldText(in->extraFields[i], kExtraLength);
        return r;
    }

    // Groups clash on the name alone, entries only when name and fax number both agree, so one
    // person may have several numbers. Names ignore case; fax numbers must be equal unit by unit.
    // `except` lets Modify skip the record being changed, while Add passes 0, which no record has.
    static bool Duplicate(const Book& book, const Record& r, int16_t except) {
        for (const Record& o : book.records)
            if (o.id != except && o.type == r.type && SameName(o.name, r.name) &&
                (r.type == kTypeGroup || o.fax == r.fax))
                return true;
        return false;
    }

    // Runs a change on a private copy of the open book and stores it.
    template <class F>
    static int32_t Change(Handle* h, F&& change) {
        if (!IsOpen(h))
            return kPbErrorInvalidHandle;
        // Mode 1 is read-only, and it is refused before anything is loaded.
        if (h->mode == 1)
            return kPbErrorAccessDenied;
        int32_t error = kPbOk;
        std::shared_ptr<const Book> current = Load(h->fileHandle, error);
        if (!current)
            return error;
        // Load returns a book shared with the cache, so the change works on a copy. If it returns
        // an error, the copy is thrown away and neither the cache nor the file has been altered.
        Book book = *current;
        error = change(book);
        return error == kPbOk ? Store(h->fileHandle, std::move(book)) : error;
    }

    static void Reset(Handle* h) {
        std::memset(h, 0, sizeof *h);
        // Zero is a valid descriptor, so the cleared handle needs -1 to count as closed.
        h->fileHandle = -1;
    }

    // Called only once everything else has succeeded, so a failed Create or Open leaves the
    // caller's handle as it was. `kind` records which set opened the book and `isUnicode` the
    // format of the file; the two can differ.
    static void Opened(Handle* h, int fd, int32_t mode, bool unicode) {
        Reset(h);
        h->kind = Kind;
        h->mode = static_cast<uint16_t>(mode == 1 ? 1 : 0);
        h->extraFieldCount = kExtraFieldCount;
        h->fileHandle = fd;
        h->isUnicode = unicode ? 1 : 0;
    }

    static int32_t Create(Handle* h, const Char* path, int32_t* error) {
        int32_t e = kPbErrorInvalidParameter;
        const std::string file = PathOf(path);
        if (h && !file.empty()) {
            Book empty;
            empty.unicode = Unicode;
            // The empty book is completed under a temporary name first, so the real name never
            // shows a half-written file.
            const std::string temp = WriteTemporary(file, Serialize(empty), 0600);
            if (temp.empty()) {
                // ENOENT comes from mkostemp when the folder of the path does not exist.
                e = errno == ENOENT ? kPbErrorFileNotFound : kPbErrorWrite;
            } else {
                // link() never replaces an existing file.
                const int linked = link(temp.c_str(), file.c_str());
                // Saved at once, because the unlink that follows may overwrite errno. The unlink
                // removes only the temporary name; after a successful link the file lives on under
                // its real one.
                const int why = errno;
                unlink(temp.c_str());
                if (linked != 0) {
                    e = why == EEXIST ? kPbErrorFileExists : kPbErrorWrite;
                } else {
                    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
                    if (fd >= 0) {
                        Opened(h, fd, 0, Unicode);
                        e = kPbOk;
                    } else {
                        e = kPbErrorWrite;
                    }
                }
            }
        }
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t Open(Handle* h, const Char* path, int32_t mode, int32_t* error) {
        int32_t e = kPbErrorInvalidParameter;
        const std::string file = PathOf(path);
        if (h && !file.empty()) {
            // A file without its owner's write permission opens read-only
            // only, whoever asks.
            struct stat st {};
            const bool exists = stat(file.c_str(), &st) == 0;
            const bool refused = exists && mode != 1 && !(st.st_mode & S_IWUSR);
            const int fd = !exists || refused ? -1 : open(file.c_str(), (mode == 1 ? O_RDONLY : O_RDWR) | O_CLOEXEC);
            if (!exists) {
                e = kPbErrorFileNotFound;
            } else if (fd < 0) {
                e = kPbErrorAccessDenied;
            } else {
                // Loading here checks the whole file before the handle is filled in, and leaves
                // the book in the cache for the first real call. On failure Load has put the
                // reason into `e`, and the descriptor is closed because no handle owns it.
                std::shared_ptr<const Book> book = Load(fd, e);
                if (book) {
                    Opened(h, fd, mode, book->unicode);
                    e = kPbOk;
                } else {
                    close(fd);
                }
            }
        }
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t FindNext2(Handle* h, Record_* out, const Filter* filters, int32_t* position, int32_t* done) {
        // Set before any check, so a caller looping until `done` also stops on a bad handle or an
        // empty book.
        if (done)
            *done = 1;
        int32_t error = kPbOk;
        std::shared_ptr<const Book> book = IsOpen(h) && out && position ? Load(h->fileHandle, error) : nullptr;
        if (!book)
            return 0;
        std::vector<std::u16string> prefixes;
        // The filter array ends at the first empty pattern, and a null array means no filter.
        // Patterns are folded to lower case and lose their asterisks: "Smi*" becomes "smi", while
        // "*" alone becomes empty and restricts nothing.
        for (size_t i = 0; filters && filters[i].pattern[0] && i < static_cast<size_t>(kMaxRecords); ++i) {
            std::u16string p = Lower(FieldText(filters[i].pattern, kFilterLength));
            p.erase(std::remove(p.begin(), p.end(), u'*'), p.end());
            if (!p.empty())
                prefixes.push_back(p);
        }
        const size_t count = book->records.size();
        // `position` is an index into the records, not an id; a negative value starts from the
        // beginning and any other resumes after it. With matches at 0 and 3 in a book of five,
        // starting from -1 gives 0 and then 3. Removing a record between calls shifts the later
        // indexes.
        size_t at = *position < 0 ? 0 : static_cast<size_t>(*position) + 1;
        while (at < count && !Matches(book->records[at].name, prefixes))
            ++at;
        if (at >= count)
            return 0;
        Fill(h, out, book->records[at]);
        *position = static_cast<int32_t>(at);
        // Looks ahead for another match, so `done` is already 1 together with the last record and
        // no extra call is needed. In the example above it is 0 at index 0 and 1 at index 3.
        size_t next = at + 1;
        while (next < count && !Matches(book->records[next].name, prefixes))
            ++next;
        if (done)
            *done = next >= count ? 1 : 0;
        return 1;
    }

    static int32_t Add(Handle* h, Record_* in, int32_t* error) {
        int32_t e = in ? kPbOk : kPbErrorInvalidParameter;
        if (e == kPbOk)
            e = Change(h, [&](Book& book) {
                Record r = FromCaller(h, in);
                if (r.name.empty() || (r.type != kTypeEntry && r.type != kTypeGroup))
                    return kPbErrorInvalidParameter;
                if (book.records.size() >= static_cast<size_t>(kMaxRecords))
                    return kPbErrorFull;
                if (Duplicate(book, r, 0))
                    return kPbErrorDuplicate;
                // Takes one more than the highest id in use: 1, 2 and 7 give 8, and an empty book
                // gives 1. Gaps are left alone until 32767 is taken; then the loop below wraps to
                // 1 and climbs.
                int16_t id = 1;
                for (const Record& o : book.records)
                    id = std::max<int16_t>(id, static_cast<int16_t>(o.id < 32767 ? o.id + 1 : 32767));
                while (book.Find(id))  // past 32766: the lowest free id
                    id = static_cast<int16_t>(id == 32767 ? 1 : id + 1);
                r.id = id;
                // Written before the book is stored, so the id counts only if the whole call
                // succeeds.
                in->id = id;
                book.records.push_back(std::move(r));
                return kPbOk;
            });
        if (error)
            *error = e;
        return e == kPbOk;
    }

    // Finds a record by id, or by name and fax number together when id is -1. A null name or
    // number is compared as empty text, and the first match in book order wins.
    static int32_t Get(Handle* h, Record_* out, const Char* name, const Char* fax, int16_t id, int32_t* error) {
        int32_t e = kPbErrorInvalidHandle;
        std::shared_ptr<const Book> book = IsOpen(h) && out ? Load(h->fileHandle, e) : nullptr;
        if (book) {
            e = kPbErrorNotFound;
            const std::u16string wantName = CallerText(name), wantFax = CallerText(fax);
            for (const Record& r : book->records)
                if (id != -1 ? r.id == id : (SameName(r.name, wantName) && r.fax == wantFax)) {
                    Fill(h, out, r);
                    e = kPbOk;
                    break;
                }
        }
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t AddToGroup(Handle* h, int16_t group, int16_t entry, int32_t* error) {
        const int32_t e = Change(h, [&](Book& book) {
            Record* g = book.Find(group);
            const Record* m = book.Find(entry);
            if (!g || !m || g->type != kTypeGroup || m->type != kTypeEntry)
                return kPbErrorNotFound;
            // An entry already in the group is not added twice, since Parse rejects repeated
            // members; the call still succeeds.
            if (std::find(g->members.begin(), g->members.end(), entry) == g->members.end())
                g->members.push_back(entry);
            return kPbOk;
        });
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t Modify(Handle* h, int16_t id, Record_* in, int32_t* error) {
        int32_t e = in ? kPbOk : kPbErrorInvalidParameter;
        if (e == kPbOk)
            e = Change(h, [&](Book& book) {
                Record* r = book.Find(id);
                if (!r)
                    return kPbErrorNotFound;
                Record changed = FromCaller(h, in);
                // The stored type wins over the caller's. A group turned into an entry would keep
                // its members, and an entry turned into a group would break the groups that list
                // it.
                changed.type = r->type;
                if (changed.name.empty())
                    return kPbErrorInvalidParameter;
                if (Duplicate(book, changed, id))
                    return kPbErrorDuplicate;
                r->name = changed.name;
                r->fax = changed.fax;
                // All extra fields are replaced, so one the caller passes as null is cleared, not
                // kept. The id and the members stay as they were.
                r->extra = changed.extra;
                return kPbOk;
            });
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t Remove(Handle* h, int16_t id, int32_t* error) {
        const int32_t e = Change(h, [&](Book& book) {
            auto it = std::find_if(book.records.begin(), book.records.end(), [&](const Record& r) { return r.id == id; });
            if (it == book.records.end())
                return kPbErrorNotFound;
            book.records.erase(it);
            // The id is also taken out of every group. A member that no longer exists would make
            // Parse refuse the stored file, and a later record given the same id would silently
            // join the group.
            for (Record& g : book.records)
                g.members.erase(std::remove(g.members.begin(), g.members.end(), id), g.members.end());
            return kPbOk;
        });
        if (error)
            *error = e;
        return e == kPbOk;
    }

    static int32_t RemoveFromGroup(Handle* h, int16_t group, int16_t entry, int32_t* error) {
        const int32_t e = Change(h, [&](Book& book) {
            Record* g = book.Find(group);
            if (!g || g->type != kTypeGroup)
                return kPbErrorNotFound;
            auto it = std::find(g->members.begin(), g->members.end(), entry);
            // Taking out an entry that is not in the group is an error, whereas adding one that is
            // already there succeeds.
            if (it == g->members.end())
                return kPbErrorNotFound;
            g->members.erase(it);
            return kPbOk;
        });
        if (error)
            *error = e;
        return e == kPbOk;
    }
};

using WSet = Set<WPBE, char16_t, PBK_HANDLE_W, WFILTER, kKindUnicode, true>;
using ASet = Set<PBE, char, PBK_HANDLE_A, FILTER, kKindAnsi, false>;

}  // namespace

extern "C" {

int32_t WPbCreatePhonebook(PBK_HANDLE_W* h, const char16_t* path, int32_t* error) { return WSet::Create(h, path, error); }
int32_t WPbOpenPhonebook(PBK_HANDLE_W* h, const char16_t* path, int32_t mode, int32_t* error) {
    return WSet::Open(h, path, mode, error);
}
// Nothing to release: records are filled into buffers that belong to the caller.
void WPbFreePBE(WPBE*) {}
// The unfiltered walk. This form has no way to pass on `done`, so the caller learns of the end
// from a call that returns 0.
int32_t WPbFindFirstOrNext(PBK_HANDLE_W* h, WPBE* record, int32_t* position, int32_t* error) {
    int32_t done = 0;
    const int32_t found = WSet::FindNext2(h, record, nullptr, position, &done);
    if (error)
        *error = found ? kPbOk : kPbErrorNotFound;
    return found;
}
int32_t WPbFindFirstOrNext2(PBK_HANDLE_W* h, WPBE* record, const WFILTER* filters, int32_t* position, int32_t* done) {
    return WSet::FindNext2(h, record, filters, position, done);
}
int32_t WPbAddEntry(PBK_HANDLE_W* h, WPBE* record, int32_t* error) { return WSet::Add(h, record, error); }
int32_t WPbGetEntry(PBK_HANDLE_W* h, WPBE* record, const char16_t* name, const char16_t* fax, int16_t id,
                    int32_t* error) {
    return WSet::Get(h, record, name, fax, id, error);
}
int32_t WPbAddToGroup(PBK_HANDLE_W* h, int16_t group, int16_t entry, int32_t* error) {
    return WSet::AddToGroup(h, group, entry, error);
}
int32_t WPbModifyEntry(PBK_HANDLE_W* h, int16_t id, WPBE* record, int32_t* error) {
    return WSet::Modify(h, id, record, error);
}
int32_t WPbRemoveEntry(PBK_HANDLE_W* h, int16_t id, int32_t* error) { return WSet::Remove(h, id, error); }
int32_t WPbRemoveFromGroup(PBK_HANDLE_W* h, int16_t group, int16_t entry, int32_t* error) {
    return WSet::RemoveFromGroup(h, group, entry, error);
}

int32_t PbCreatePhonebook(PBK_HANDLE_A* h, const char* path, int32_t* error) { return ASet::Create(h, path, error); }
int32_t PbOpenPhonebook(PBK_HANDLE_A* h, const char* path, int32_t mode, int32_t* error) {
    return ASet::Open(h, path, mode, error);
}
// Does nothing for the same reason as WPbFreePBE: the caller owns the record's buffers.
void PbFreePBE(PBE*) {}
int32_t PbFindFirstOrNext(PBK_HANDLE_A* h, PBE* record, int32_t* position, int32_t* error) {
    int32_t done = 0;
    const int32_t found = ASet::FindNext2(h, record, nullptr, position, &done);
    if (error)
        *error = found ? kPbOk : kPbErrorNotFound;
    return found;
}
int32_t PbFindFirstOrNext2(PBK_HANDLE_A* h, PBE* record, const FILTER* filters, int32_t* position, int32_t* done) {
    return ASet::FindNext2(h, record, filters, position, done);
}
int32_t PbAddEntry(PBK_HANDLE_A* h, PBE* record, int32_t* error) { return ASet::Add(h, record, error); }
int32_t PbGetEntry(PBK_HANDLE_A* h, PBE* record, const char* name, const char* fax, int16_t id, int32_t* error) {
    return ASet::Get(h, record, name, fax, id, error);
}
int32_t PbAddToGroup(PBK_HANDLE_A* h, int16_t group, int16_t entry, int32_t* error) {
    return ASet::AddToGroup(h, group, entry, error);
}
int32_t PbModifyEntry(PBK_HANDLE_A* h, int16_t id, PBE* record, int32_t* error) { return ASet::Modify(h, id, record, error); }
int32_t PbRemoveEntry(PBK_HANDLE_A* h, int16_t id, int32_t* error) { return ASet::Remove(h, id, error); }
int32_t PbRemoveFromGroup(PBK_HANDLE_A* h, int16_t group, int16_t entry, int32_t* error) {
    return ASet::RemoveFromGroup(h, group, entry, error);
}

// Runs the same checks as opening a book, but on bytes in memory, without a file or the cache.
// Unlike the calls above, it returns the status code itself instead of 1 or 0. `isUnicode` may be
// null and is set to 0 when the bytes are rejected.
int32_t PbkCheckBookBytes(const uint8_t* bytes, size_t length, int32_t* isUnicode) {
    std::shared_ptr<Book> book = bytes ? Parse(bytes, length) : nullptr;
    if (isUnicode)
        *isUnicode = book && book->unicode ? 1 : 0;
    return book ? kPbOk : kPbErrorDamaged;
}

}  // extern "C"
