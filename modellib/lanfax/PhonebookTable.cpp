/*
 * Turns lists of phone-book rows into CSV or tab-separated text and back. Writing builds each line
 * from a fixed column order and passes each cell through Cell, which defuses it and, for CSV,
 * quotes it. Reading works in stages: size and encoding checks, a character-by-character split
 * into records, matching of the header to the known columns, then the conversion of the other
 * records into rows. Dangerous is shared by both directions, so the rule that adds the leading
 * apostrophe also decides when it is taken off.
 */
#include "modellib/lanfax/PhonebookTable.h"

#include <algorithm>
#include <cctype>

namespace {

// The position in this table is the field's index: the cells array in Write and the get calls in
// Read rely on the same order, so a change here must be made in all three places.
const char* const kColumns[] = {"Name", "Fax", "Organization", "Voice", "E-mail", "Mailbox", "Groups"};
constexpr size_t kColumnCount = 7;

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that can't start a character.
        // For C3 A9, n is 2, code starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        uint32_t code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Smallest code point allowed for each length, indexed by n. It rejects overlong forms: C0
        // 80 decodes to 0, below the 0x80 that two bytes require.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

bool Dangerous(const std::string& cell) {
    if (cell.empty())
        return false;
    const char c = cell[0];
    if (c == '=' || c == '@' || c == '\t' || c == '\r')
        return true;
    // A sign before a digit passes, so a fax number such as "+49 30" stays as it is, while "+A1"
    // or a lone "-" is defused.
    return (c == '+' || c == '-') && !(cell.size() > 1 && cell[1] >= '0' && cell[1] <= '9');
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    // An all-blank string must leave here, since substr with npos as its start would throw.
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

std::string PhonebookTable::Cell(const CKString& text, char separator) {
    std::string cell = text.ToUtf8();
    // Defusing comes before quoting so that the apostrophe ends up inside the quotes: =A,1 becomes
    // "'=A,1".
    if (Dangerous(cell))
        cell.insert(cell.begin(), '\'');
    if (separator == '\t') {
        // Text files: no tabs or line breaks inside a cell.
        std::replace_if(cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return cell;
    }
    // Unquoted cells are read trimmed: a cell with blanks at either end is
    // quoted so that they survive.
    const bool blankEnds = !cell.empty() && (cell.front() == ' ' || cell.front() == '\t' || cell.back() == ' ' ||
                                             cell.back() == '\t');
    if (cell.find_first_of(",\"\n\r") == std::string::npos && !blankEnds)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string PhonebookTable::Write(const std::vector<PhonebookRow>& rows, char separator) {
    std::string out;
    for (size_t i = 0; i < kColumnCount; ++i)
        out += std::string(i ? 1 : 0, separator) + kColumns[i];
    out += "\r\n";
    for (const PhonebookRow& r : rows) {
        CKString groups;
        for (size_t i = 0; i < r.groups.size(); ++i)
            groups += (i ? CKString(u";") : CKString()) + r.groups[i];
        const CKString cells[] = {r.name, r.fax, r.organization, r.voice, r.email, r.mailbox, groups};
        for (size_t i = 0; i < kColumnCount; ++i)
            out += std::string(i ? 1 : 0, separator) + Cell(cells[i], separator);
        out += "\r\n";
    }
    return out;
}

bool PhonebookTable::Read(const std::string& bytes, char separator, std::vector<PhonebookRow>& rows,
                          std::string& error) {
    rows.clear();
    auto fail = [&](size_t line, const std::string& why) {
        rows.clear();
        error = (line ? "line " + std::to_string(line) + ": " : std::string()) + why;
        return false;
    };
    if (bytes.size() > kMaxBytes)
        return fail(0, "the file is larger than " + std::to_string(kMaxBytes / (1024 * 1024)) + " MiB");
    std::string text = bytes;
    // A byte order mark left in place would become part of the first column name, which would then
    // match no known column.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (!ValidUtf8(text))
        return fail(0, "the file is not UTF-8 text");
    // Records: cells split at the separator, quoted cells (CSV) may hold
    // separators, quotes ("") and line breaks.
    std::vector<std::vector<std::string>> records;
    std::vector<size_t> lines;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false, wasQuoted = false, any = false;
    size_t line = 1, recordLine = 1;
    // Runs one step past the end with a made-up line break, so a last record without one is still
    // stored. If the text already ended with a break, nothing is pending and no record is added.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char c = end ? '\n' : text[i];
        if (quoted) {
            if (end)
                return fail(recordLine, "a quoted cell is not closed");
            // The doubled quote must be tested before the closing quote, otherwise "a""b" would
            // end after the a.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Only line moves on here; recordLine stays at the record's start, which is the
                // line that errors and PhonebookRow report.
                if (c == '\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only in CSV and only when nothing but blanks came before it;
        // those blanks are dropped. Elsewhere, as in 5"x, it is an ordinary character.
        if (c == '"' && separator == ',' && !wasQuoted && Trim(cell).empty()) {
            quoted = wasQuoted = any = true;
            cell.clear();
        } else if (c == separator) {
            record.push_back(wasQuoted ? cell : Trim(cell));
            cell.clear();
            wasQuoted = false;
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // The flag any separates an empty line, which is skipped, from a line such as ","
            // whose two cells are empty but still form a record.
            if (any || !cell.empty()) {
                record.push_back(wasQuoted ? cell : Trim(cell));
                records.push_back(std::move(record));
                lines.push_back(recordLine);
                // The extra one is the header: 10001 records pass and the 10002nd fails.
                if (records.size() > kMaxRows + 1)
                    return fail(recordLine, "more than " + std::to_string(kMaxRows) + " rows");
            }
            record.clear();
            cell.clear();
            wasQuoted = any = false;
            recordLine = ++line;
        } else if (wasQuoted) {
            if (c != ' ' && c != '\t')
                return fail(recordLine, "text after a quoted cell");
        } else {
            cell += c;
            any = true;
        }
    }
    if (records.empty())
        return fail(0, "the file has no header row");
    // Maps each field to its position in this file, -1 if absent, so columns may come in a
    // different order. With the header "Fax,Name", column[0] is 1 and column[1] is 0.
    std::vector<int> column(kColumnCount, -1);
    for (size_t k = 0; k < records[0].size(); ++k) {
        const auto found = std::find_if(std::begin(kColumns), std::end(kColumns), [&](const char* name) {
            const std::string& h = records[0][k];
            // The lengths are compared first because std::equal reads as many characters from name
            // as h has. Letter case is ignored.
            return h.size() == std::char_traits<char>::length(name) &&
                   std::equal(h.begin(), h.end(), name, [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        });
        if (found == std::end(kColumns))
            return fail(1, "unknown column \"" + records[0][k] + "\"");
        const size_t index = static_cast<size_t>(found - std::begin(kColumns));
        if (column[index] != -1)
            return fail(1, "the column \"" + records[0][k] + "\" appears twice");
        column[index] = static_cast<int>(k);
    }
    if (column[0] == -1 || column[1] == -1)
        return fail(1, "the columns \"Name\" and \"Fax\" are needed");
    for (size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& cells = records[r];
        // Shorter rows are accepted, and get answers an empty string for their missing cells. A
        // surplus cell would belong to no column, so it is an error.
        if (cells.size() > records[0].size())
            return fail(lines[r], "more cells than the header has columns");
        auto get = [&](size_t index) {
            const int at = column[index];
            std::string v = at >= 0 && static_cast<size_t>(at) < cells.size() ? cells[static_cast<size_t>(at)] : "";
            // The apostrophe goes only if the rest would have been defused: '=1 becomes =1, while
            // 'tis is kept.
            if (v.size() > 1 && v[0] == '\'' && Dangerous(v.substr(1)))
                v.erase(0, 1);  // defused on export
            return CKString::FromUtf8(v);
        };
        PhonebookRow row;
        row.line = lines[r];
        row.name = get(0);
        row.fax = get(1);
        row.organization = get(2);
        row.voice = get(3);
        row.email = get(4);
        row.mailbox = get(5);
        for (const CKString& g : get(6).Tokenize(u';')) {
            CKString name = g;
            name.Trim();
            if (!name.IsEmpty())
                row.groups.push_back(name);
        }
        rows.push_back(std::move(row));
    }
    return true;
}
