// The fax job data file (golden file, read back, unusable and hostile
// files, clean-up) and the fax settings block handed to the render side.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "complugins/lanfax/FaxDataFile.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/persist/SimpleFile.h"
#include "toolbox/persist/UTF8Ini.h"

namespace {

// Writes fax job data to disk, reads it back and damages it on purpose, to pin down both the file
// format and what a reader tolerates. The FaxDataFileTest cases share one path, derived from the
// printer name "Fax" under a temporary root, and go through faxdata::Write, Read and
// ClearUnpersisted. Damage is done with the UTF8Ini functions on a file that Write has produced,
// which first has to be made writable. The settings block is tested apart from this, since it is
// built in memory and needs no file.
std::string DataPath(const std::string& name) { return std::string(KOVRA_TEST_DATA_DIR) + "/" + name; }

// A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In write mode the golden file is replaced before the comparison, and the temporary stream has
// closed it by the time it is read back.
void Golden(const std::string& name, const std::string& bytes) {
    if (const char* w = std::getenv("KOVRA_WRITE_GOLDEN"); w && std::string(w) == "1")
        std::ofstream(DataPath(name), std::ios::binary) << bytes;
    EXPECT_EQ(bytes, ReadBytes(DataPath(name))) << name;
}

// Starts from an empty record and fills the text fields through the copy function with the length
// of each field. The organization is the same for every recipient.
FAX_RECIPIENT Recipient(int32_t id, const char16_t* name, const char16_t* number, int32_t type, int32_t mailbox = 0) {
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    r.id = id;
    CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, CKString(name));
    CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, CKString(number));
    CopyToFaxRecipientField(r.organization, FAX_RECIPIENT::kOrganizationLength, CKString(u"Org"));
    r.type = type;
    r.mailbox = mailbox;
    return r;
}

class FaxDataFileTest : public ::testing::Test {
protected:
    // Turns a Windows-style path into the one the POSIX calls in these tests need.
    std::string Linux(const CKString& path) {
        std::string out;
        EXPECT_EQ(SimpleFile::ConvertToLinuxPath(path, out), 0u);
        return out;
    }
    // Declared before path because members are initialised in that order: the root is in place
    // when the path is worked out and is removed after it.
    plat::ScopedKovraRoot root;
    const CKString path = faxdata::PathForPrinter(CKString(u"Fax"));
};

}  // namespace

TEST_F(FaxDataFileTest, WrittenFileMatchesItsGoldenAndReadsBack) {
    // CRC-32 of the UTF-16LE bytes of "Fax".
    EXPECT_EQ(faxdata::FileNameForPrinter(CKString(u"Fax")), CKString(u"kfd213855050.fax"));
    faxdata::FaxJobData data;
    data.note = CKString(u"Please call back");
    data.recipients = {Recipient(7, u"Ann", u"0,123", FAX_RECIPIENT::kTypeLdapEntry, 12),
                       Recipient(-1, u"[Sales]", u"555", FAX_RECIPIENT::kTypeSharedGroup)};
    ASSERT_TRUE(faxdata::Write(path, data, true));
    Golden("fax_data_two_recipients.fax", ReadBytes(Linux(path)));
    struct stat st{};
    ASSERT_EQ(::stat(Linux(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);  // owner only, read-only between writes

    faxdata::FaxJobData back;
    // The first flag asks for the note, the second for the recipients, and the third turns on the
    // comma replacement.
    ASSERT_TRUE(faxdata::Read(path, true, true, false, back));
    EXPECT_EQ(back.note, data.note);
    ASSERT_EQ(back.recipients.size(), 2u);
    EXPECT_EQ(back.recipients[0].type, FAX_RECIPIENT::kTypeLdapEntry);
    EXPECT_EQ(back.recipients[0].mailbox, 12);
    EXPECT_EQ(back.recipients[1].type, FAX_RECIPIENT::kTypeSharedGroup);
    EXPECT_EQ(FaxRecipientFieldText(back.recipients[0].faxNumber, 47), CKString(u"0,123"));
    // The family fix turns commas into hyphens.
    ASSERT_TRUE(faxdata::Read(path, false, true, true, back));
    EXPECT_EQ(FaxRecipientFieldText(back.recipients[0].faxNumber, 47), CKString(u"0-123"));
    // The note was not asked for, and the text left in back by the previous read is gone: Read
    // replaces the old contents and does not add to them.
    EXPECT_TRUE(back.note.IsEmpty());

    // The in-memory buffer: count, records, zero tail.
    const ByteBuffer buffer = faxdata::RecipientsBuffer(back.recipients);
    // 4 bytes of count, two records of 504 bytes and a zero tail as long as one more record: 4 +
    // 1008 + 504 = 1516.
    EXPECT_EQ(buffer.size(), 2u * 504 + 508);
    EXPECT_EQ(buffer.data()[0], 2);
    EXPECT_EQ(buffer.data()[4], 7);  // first record's id
}

TEST_F(FaxDataFileTest, UnusableAndHostileFilesAreReadSafely) {
    faxdata::FaxJobData data;
    // The ids 1 to 4 show which records survive: the second has no name, the third no number, and
    // the fourth has a type that does not exist.
    data.recipients = {Recipient(1, u"Ann", u"111", FAX_RECIPIENT::kTypePersonalEntry),
                       Recipient(2, u"", u"222", FAX_RECIPIENT::kTypePersonalEntry),
                       Recipient(3, u"Cy", u"", FAX_RECIPIENT::kTypePersonalEntry),
                       Recipient(4, u"Dee", u"444", 99999)};
    ASSERT_TRUE(faxdata::Write(path, data, true));
    faxdata::FaxJobData back;
    ASSERT_TRUE(faxdata::Read(path, true, true, false, back));
    // Empty names and numbers dropped; an unknown type comes back as the
    // personal entry.
    ASSERT_EQ(back.recipients.size(), 2u);
    EXPECT_EQ(back.recipients[0].id, 1);
    EXPECT_EQ(back.recipients[1].id, 4);
    EXPECT_EQ(back.recipients[1].type, FAX_RECIPIENT::kTypePersonalEntry);

    // Write leaves the file read-only, so this has to come before the direct changes below.
    OperatingSystem().SetFileReadonlyHidden(path, false);
    // A count far beyond the records present, and a note size that does
    // not match its structure.
    UTF8Ini::WritePrivateProfileInt(CKString(u"General"), CKString(u"Recipients"), 2000000000, path);
    UTF8Ini::WritePrivateProfileInt(CKString(u"Cover Sheet Note"), CKString(u"Size"), 40000, path);
    // Damaged entries do not make the whole file unusable. The read succeeds with the two good
    // recipients and drops the note.
    ASSERT_TRUE(faxdata::Read(path, true, true, false, back));
    EXPECT_EQ(back.recipients.size(), 2u);
    EXPECT_TRUE(back.note.IsEmpty());
    // A record cut short is dropped.
    UTF8Ini::WritePrivateProfileStructW(CKString(u"Recipients"), CKString(u"Recipient_1"), "abc", 3, path);
    ASSERT_TRUE(faxdata::Read(path, false, true, false, back));
    // One of the two remaining recipients was the shortened record, so the count falls from two to
    // one.
    EXPECT_EQ(back.recipients.size(), 1u);
    // Version 4 and a missing file are unusable.
    UTF8Ini::WritePrivateProfileInt(CKString(u"General"), CKString(u"Version"), 4, path);
    EXPECT_FALSE(faxdata::Read(path, true, true, false, back));
    // The previous read had left a recipient in back; a failed read clears it, so stale recipients
    // cannot be taken for this file's.
    EXPECT_TRUE(back.recipients.empty());
    EXPECT_FALSE(faxdata::Read(path + u"x", true, true, false, back));
}

TEST_F(FaxDataFileTest, CleanUpFollowsTheKeepChoices) {
    faxdata::FaxJobData data;
    data.note = CKString(u"note");
    data.recipients = {Recipient(1, u"Ann", u"111", FAX_RECIPIENT::kTypePersonalEntry)};
    // With nothing to keep the file itself is deleted; with either part kept it stays and loses
    // only the other part.
    struct Case {
        bool keepRecipients, keepNotes, exists;
        size_t recipients;
        const char16_t* note;
    } cases[] = {{false, false, false, 0, u""},
                 {true, false, true, 1, u""},
                 {false, true, true, 0, u"note"},
                 {true, true, true, 1, u"note"}};
    for (const Case& c : cases) {
        // Written afresh in each round, because the round before may have deleted the file or
        // removed part of it.
        ASSERT_TRUE(faxdata::Write(path, data, true));
        faxdata::ClearUnpersisted(path, c.keepRecipients, c.keepNotes);
        EXPECT_EQ(OperatingSystem().FileExists(path), c.exists) << c.keepRecipients << c.keepNotes;
        if (!c.exists)
            continue;
        EXPECT_EQ(faxdata::HasRecipients(path), c.recipients != 0);
        faxdata::FaxJobData back;
        ASSERT_TRUE(faxdata::Read(path, true, true, false, back));
        EXPECT_EQ(back.recipients.size(), c.recipients);
        EXPECT_EQ(back.note, CKString(c.note));
        if (!c.keepNotes) {
            // The size entry stays behind with the value 2 for an empty note. The default of 0
            // would show if the entry had been removed.
            EXPECT_EQ(UTF8Ini::GetPrivateProfileIntW(CKString(u"Cover Sheet Note"), CKString(u"Size"), 0, path), 2);
        }
        if (!c.keepRecipients) {
            std::vector<CKString> lines;
            // Recipients are handled differently from the note: their whole section goes, not just
            // its entries.
            EXPECT_FALSE(UTF8Ini::GetPrivateProfileSectionW(CKString(u"Recipients"), lines, path));
        }
    }
}

TEST_F(FaxDataFileTest, FileIsNeverWrittenThroughALink) {
    const std::string target = root.Path() + "/elsewhere";
    const int slash = path.ReverseFind(u'\\');
    // Nothing has been written yet, so the folder has to be made before the link can be placed in
    // it.
    OperatingSystem::CreateDirectoryW(path.Left(slash));
    ASSERT_EQ(::symlink(target.c_str(), Linux(path).c_str()), 0);
    EXPECT_FALSE(faxdata::Write(path, faxdata::FaxJobData(), true));
    struct stat st{};
    // The link's target did not exist beforehand. If it still does not, Write has created nothing
    // through the link.
    EXPECT_NE(::stat(target.c_str(), &st), 0);
}

TEST(FaxSettingsBlock, BlocksOfEachFamilyAndTimeForm) {
    faxdata::FaxSettings s;
    s.coverSheet = 8211;
    s.recipientInfo = 8360;
    s.senderInfo = 8371;
    // Four different bytes, so the dump shows the order in which the value is stored.
    s.confirmation = 0x11223344;
    s.quality = 8111;
    s.speed = 7001;
    // Seven characters, of which "9,12" remains.
    s.prefix = CKString(u"9,12345");      // cut to 4 units
    // Nineteen characters, of which "CH-0001-ABCDEFGH" remains.
    s.chargeNumber = CKString(u"CH-0001-ABCDEFGHIJK");  // cut to 16 units
    std::string hex;
    // The order of the loops is the order of the blocks in the golden file: now and delayed, each
    // first for the other family and then for vonta.
    for (bool delayed : {false, true})
        for (bool vonta : {false, true}) {
            s.delayed = delayed;
            // The time is filled in for the undelayed blocks too, so the golden file also records
            // what becomes of it when no delay is set.
            s.year = 2027, s.month = 1, s.day = 2, s.hour = 7, s.minute = 5;
            const ByteBuffer block = faxdata::SettingsBlock(s, vonta);
            ASSERT_EQ(block.size(), faxdata::kSettingsBlockSize);
            hex += std::string(delayed ? "delayed" : "now") + (vonta ? " vonta" : " other") + "\n";
            for (size_t i = 0; i < block.size(); ++i) {
                char b[4];
                std::snprintf(b, sizeof b, "%02x%c", block.data()[i], (i % 16 == 15) ? '\n' : ' ');
                hex += b;
            }
            hex += "\n";
        }
    Golden("fax_settings_blocks.txt", hex);
}
