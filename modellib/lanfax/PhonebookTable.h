#pragma once
// Phone-book tables: the CSV and text (tab-separated) files that faxdir
// imports and exports (docs/formats.md, "Phone-book tables"). UTF-8, a
// header row "Name,Fax,Organization,Voice,E-mail,Mailbox,Groups", one row
// per entry; a row without a fax number is a group; the Groups cell lists
// the groups an entry belongs to, separated by ";".
//
// Reading checks what comes from outside: at most kMaxBytes and kMaxRows,
// valid UTF-8, quotes closed, the header's column names; an unknown or
// missing column is an error, never a guess. Writing quotes CSV cells as
// RFC 4180 does and defuses cells a spreadsheet would run as a formula
// (leading "=", "@", a tab or carriage return, or "+"/"-" not before a
// digit) with a leading "'", which reading takes off again.

#include <cstddef>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"

struct PhonebookRow {
    CKString name, fax, organization, voice, email, mailbox;
    std::vector<CKString> groups;
    size_t line = 0;  // where it stood in the file (1: the header)
};

class PhonebookTable {
public:
    static constexpr size_t kMaxBytes = 4u * 1024u * 1024u;
    static constexpr size_t kMaxRows = 10000;

    // separator: ',' for CSV, '\t' for text. False with a message (naming
    // the line) on bad input; rows then stays empty.
    static bool Read(const std::string& bytes, char separator, std::vector<PhonebookRow>& rows, std::string& error);
    static std::string Write(const std::vector<PhonebookRow>& rows, char separator);
    // One cell as written (quoted and defused as above).
    static std::string Cell(const CKString& text, char separator);
};
