// The CSV table of the phone book's import and export: a table that reads
// writes back and reads again to the same rows (quoting, blanks kept inside
// quotes, formula defusing).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/lanfax/PhonebookTable.h"

namespace {

std::string Row(const PhonebookRow& r) {
    std::string groups;
    for (const CKString& g : r.groups)
        groups += g.ToUtf8() + ";";
    return r.name.ToUtf8() + "|" + r.fax.ToUtf8() + "|" + r.organization.ToUtf8() + "|" + r.voice.ToUtf8() + "|" +
           r.email.ToUtf8() + "|" + r.mailbox.ToUtf8() + "|" + groups;
}

std::vector<std::string> Rows(const std::vector<PhonebookRow>& rows) {
    std::vector<std::string> out;
    for (const PhonebookRow& r : rows)
        out.push_back(Row(r));
    return out;
}

TEST(PhonebookTable, ReadWriteReadKeepsEveryCell) {
    const std::string table =
        "Name,Fax,Organization,Voice,E-mail,Mailbox,Groups\n"
        "\" Chris \",+49 30 901820,\"Lee, Chris\",,\"=cmd\",,Board;Sales\n"
        "'@home,+1 555,\"say \"\"hi\"\"\",-x,\"\tTab\",,\n";
    std::vector<PhonebookRow> rows, again;
    std::string error;
    ASSERT_TRUE(PhonebookTable::Read(table, ',', rows, error)) << error;
    ASSERT_EQ(Rows(rows), (std::vector<std::string>{" Chris |+49 30 901820|Lee, Chris||=cmd||Board;Sales;",
                                                    "@home|+1 555|say \"hi\"|-x|\tTab||"}));
    const std::string written = PhonebookTable::Write(rows, ',');
    ASSERT_TRUE(PhonebookTable::Read(written, ',', again, error)) << error << "\n" << written;
    EXPECT_EQ(Rows(rows), Rows(again)) << written;
    // Cells a spreadsheet would run as formulas go out defused.
    EXPECT_NE(written.find(",'=cmd,"), std::string::npos) << written;
    EXPECT_NE(written.find("\" Chris \""), std::string::npos) << written;
}

}  // namespace
