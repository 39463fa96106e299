// The pass-code store: its registry bytes, the modes and the migration of
// the older per-family values, and the rules a pass code must meet.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "complugins/tests/QueueFixture.h"
#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/verticalfeatures/PasscodeRules.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/User.h"

namespace {

// Saved data-model information as the workflow library would keep it.
class SavedInformation : public SavedDataModelInformation {
public:
    // An id missing from these maps makes the getters return false with the output untouched,
    // which is how a test leaves a rule unset.
    std::map<uint16_t, int32_t> integers;
    std::map<uint16_t, CKString> strings;
    bool GetIntegerAttribute(uint16_t id, int32_t& value) override {
        const auto it = integers.find(id);
        if (it == integers.end())
            return false;
        value = it->second;
        return true;
    }
    bool GetStringAttribute(uint16_t id, CKString& value) override {
        const auto it = strings.find(id);
        if (it == strings.end())
            return false;
        value = it->second;
        return true;
    }
};

const CKString kSubKey(u"UserPreferenceVerticalFeature");

// Gives each test a queue, a set of pass-code rules and direct access to the stored registry
// values. Tests can thus plant older values before a PasscodeDatabase reads them and inspect what
// it wrote.
class PasscodeStoreTest : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        // The queue's name is also the registry key under which the pass code selected for this
        // printer is kept, as the tests that touch PasscodeDatabaseIndex show.
        m_queue = AddQueue(u"Secure", {});
        // Secure print: 4 to 8 digits; saved jobs unconstrained.
        m_saved.integers = {{SavedDataModelInformation::kSecureMinimum, 4},
                            {SavedDataModelInformation::kSecureMaximum, 8}};
        m_saved.strings = {{SavedDataModelInformation::kSecureCharacters, CKString(u"0123456789")}};
    }
    ByteBuffer Stored(const char16_t* name) {
        return m_user.GetUserDataBytesFromRegistry(kSubKey, CKString(name), ByteBuffer(), true);
    }
    // -99 marks a missing value, since 0 and 1 are real contents of the values read here.
    int32_t StoredLong(const char16_t* name) {
        return m_user.GetUserDataLongFromRegistry(kSubKey, CKString(name), -99, true);
    }
    // Plants a value in the older per-family form, encrypted as the migration expects to find it.
    void StoreFamily(const char16_t* value, const char16_t* passcode) {
        m_user.StoreUserDataBytesInRegistry(kSubKey, CKString(value), false,
                                            DataEncrypter::EncryptString(CKString(passcode)), true);
    }
    // One byte per character and no terminating zero: "1111" becomes four bytes.
    static ByteBuffer Ansi(const char* text) {
        return ByteBuffer(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
    }

    plat::PrinterHandle m_queue = nullptr;
    SavedInformation m_saved;
    // Must name the same application key that the database uses, or the direct reads and writes
    // would go past its values.
    User m_user{CKString(u"PrinterDriver")};
};

std::vector<uint8_t> Bytes(const ByteBuffer& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

}  // namespace

// Pins the stored format byte by byte, because values written earlier must stay readable. A 32-bit
// little-endian count comes first. Each entry then has a 32-bit index, a 16-bit name length in
// bytes, the UTF-16 name, a 16-bit data length and the data. "Me" takes 4 + 2 + 4 + 2 + 1 = 13
// bytes and the unnamed entry 4 + 2 + 0 + 2 + 2 = 10, which makes 27 with the count.
TEST(PasscodeDatabaseBytes, LayoutOfTheStoredValue) {
    EXPECT_EQ(Bytes(PasscodeDatabase::EncodeEntries({})), (std::vector<uint8_t>{0, 0, 0, 0}));
    const std::vector<PasscodeRecord> two = {{0, CKString(u"Me"), ByteBuffer(std::vector<uint8_t>{0xAA})},
                                             {2, CKString(), ByteBuffer(std::vector<uint8_t>{1, 2})}};
    const std::vector<uint8_t> golden = {2, 0, 0, 0,                                      // count
                                         0, 0, 0, 0, 4, 0, 'M', 0, 'e', 0, 1, 0, 0xAA,   // index 0 "Me"
                                         2, 0, 0, 0, 0, 0, 2, 0, 1, 2};                  // index 2, no name
    EXPECT_EQ(Bytes(PasscodeDatabase::EncodeEntries(two)), golden);
    const auto back = PasscodeDatabase::DecodeEntries(ByteBuffer(golden));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, CKString(u"Me"));
    EXPECT_EQ(back[1].index, 2);
    EXPECT_EQ(Bytes(back[1].data), (std::vector<uint8_t>{1, 2}));
}

TEST(PasscodeDatabaseBytes, ShortValuesAndATrailingZeroUnit) {
    // A name ending in a 0 unit loses it; a value that ends early keeps its whole entries.
    const std::vector<uint8_t> zero = {1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 'A', 0, 0, 0, 0, 0};
    const auto one = PasscodeDatabase::DecodeEntries(ByteBuffer(zero));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, CKString(u"A"));
    EXPECT_EQ(one[0].index, 5);
    // Cuts the 27 byte value at each shorter length. The decoder has to go by the bytes present,
    // not by the count of 2 in front.
    for (size_t cut = 0; cut < 27; ++cut) {
        std::vector<uint8_t> golden = Bytes(PasscodeDatabase::EncodeEntries(
            {{0, CKString(u"Me"), ByteBuffer(std::vector<uint8_t>{0xAA})}, {2, CKString(), ByteBuffer(2, 7)}}));
        golden.resize(cut);
        // The first entry ends at 4 + 13 = 17. Cuts from 17 to 26 keep it and lose the second;
        // shorter ones leave nothing whole.
        const size_t expected = cut >= 27 ? 2 : cut >= 17 ? 1 : 0;
        EXPECT_EQ(PasscodeDatabase::DecodeEntries(ByteBuffer(golden)).size(), expected) << cut;
    }
    // A count far beyond the bytes present.
    EXPECT_TRUE(PasscodeDatabase::DecodeEntries(ByteBuffer(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})).empty());
}

// The store is read on first use: a new object reports no management and index -1 until a pass
// code is asked for. That first answer, even an empty one, holds for the life of the object.
TEST_F(PasscodeStoreTest, NothingStoredAnswersEmptyAndRemembersIt) {
    PasscodeDatabase db(&m_saved, m_queue);
    EXPECT_EQ(db.GetManagementState(), PasscodeDatabase::kNoManagement);
    EXPECT_EQ(db.GetCurrentIndex(), -1);
    EXPECT_TRUE(db.GetSecurePrintPasscode(8431).IsEmpty());
    EXPECT_EQ(db.GetManagementState(), PasscodeDatabase::kNothingStored);
    // A family value stored now is not read again by this object.
    StoreFamily(u"PasscodeWi", u"1234");
    EXPECT_TRUE(db.GetSecurePrintPasscode(8431).IsEmpty());
    // A new object reads the registry afresh and finds the value. Family 8431 goes with
    // PasscodeWi.
    EXPECT_EQ(PasscodeDatabase(&m_saved, m_queue).GetSecurePrintPasscode(8431), CKString(u"1234"));
}

// The first request for a pass code turns an older family value into entry 0 of the new store.
// From then on that entry serves both secure print and saved jobs.
TEST_F(PasscodeStoreTest, FamilyValueMigratesIntoTheSingleEntryWithoutATime) {
    StoreFamily(u"PasscodeQel", u"4321");
    StoreFamily(u"SavedJobPasscodeQel", u"SAVED");
    PasscodeDatabase db(&m_saved, m_queue);
    EXPECT_EQ(db.GetSavedJobPasscode(8432), CKString(u"SAVED"));  // saved-job value first for 640
    EXPECT_EQ(db.GetManagementState(), PasscodeDatabase::kSingle);
    EXPECT_EQ(db.GetCurrentIndex(), 0);
    ASSERT_EQ(db.GetEntries().size(), 1u);
    // Written by the migration: a missing value would read as -99.
    EXPECT_EQ(StoredLong(u"PasscodeManagement"), 0);
    // A migrated code has no recorded time, since nothing tells when the user chose it.
    EXPECT_EQ(db.GetPasscodeTime(), 0u);
    // The entry is kept encrypted; the per-printer selection is 0.
    const ByteBuffer stored = Stored(u"PasscodeDatabase");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()).find("SAVED"), std::string::npos);
    PasscodeDatabase again(&m_saved, m_queue);
    EXPECT_EQ(again.GetCurrentIndex(), 0);
    // The rules are applied on reading as well. The shared entry is fine for a saved job, but
    // letters are not allowed for secure print, so the answer is empty and not a code the device
    // would refuse.
    EXPECT_EQ(again.GetSecurePrintPasscode(8432), CKString());  // "SAVED" breaks the digits rule
    // The general value for 2318 and for secure print; an unknown family reads nothing.
    m_user.DeleteUserDataInRegistry(kSubKey, CKString(u"PasscodeDatabase"), true);
    m_user.DeleteUserDataInRegistry(kSubKey, CKString(u"PasscodeManagement"), true);
    m_user.DeleteUserDataInRegistry(CKString(u"Secure"), CKString(u"PasscodeDatabaseIndex"), true);
    EXPECT_TRUE(PasscodeDatabase(&m_saved, m_queue).GetSecurePrintPasscode(9999).IsEmpty());
    EXPECT_EQ(PasscodeDatabase(&m_saved, m_queue).GetPasscode(PasscodeRules::kUiSavePasscode, 8432), CKString(u"4321"));
}

// Two digits against a minimum of four. The value is passed over, and nothing is written in its
// place.
TEST_F(PasscodeStoreTest, FamilyValueBreakingTheRulesIsNotMigrated) {
    StoreFamily(u"PasscodeTu", u"12");  // shorter than 4
    PasscodeDatabase db(&m_saved, m_queue);
    EXPECT_TRUE(db.GetSecurePrintPasscode(8430).IsEmpty());
    EXPECT_EQ(db.GetManagementState(), PasscodeDatabase::kNothingStored);
    EXPECT_EQ(Stored(u"PasscodeDatabase").size(), 0u);
}

// Starts with a single entry and then switches to the database mode. Each further code is added
// with the next index and becomes the selected one.
TEST_F(PasscodeStoreTest, DatabaseEntriesGetDefaultNamesAndTheCounterMoves) {
    PasscodeDatabase db(&m_saved, m_queue);
    db.StorePasscode(CKString(u"Mine"), Ansi("1111"), PasscodeDatabase::kSingle, PasscodeRules::kJobPassword, false,
                     false);
    db.StorePasscode(CKString(), Ansi("2222"), PasscodeDatabase::kDatabase, PasscodeRules::kJobPassword, false, false);
    // A mode of 0 does not take the store back to a single entry: the code is added as a third one
    // and the stored mode stays 1.
    db.StorePasscode(CKString(), Ansi("3333"), 0, PasscodeRules::kJobPassword, false, false);
    // Indexes 0, 1 and 2 are taken, so 3 is the next. The default names use the entry's own index,
    // which is why the third entry is "Pass code 2".
    EXPECT_EQ(StoredLong(u"PasscodeNextAvailableIndex"), 3);
    EXPECT_EQ(StoredLong(u"PasscodeManagement"), 1);
    const auto entries = PasscodeDatabase::DecodeEntries(Stored(u"PasscodeDatabase"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(entries[0].name, CKString(u"Mine"));  // the single entry kept, its name too
    EXPECT_EQ(entries[1].index, 1);
    EXPECT_EQ(entries[1].name, CKString(u"Pass code 1"));
    EXPECT_EQ(entries[2].name, CKString(u"Pass code 2"));

    PasscodeDatabase again(&m_saved, m_queue);
    EXPECT_EQ(again.GetManagementState(), PasscodeDatabase::kDatabase);
    EXPECT_EQ(again.GetCurrentIndex(), 2);
    EXPECT_EQ(again.GetSecurePrintPasscode(8431), CKString(u"3333"));
}

// A single entry may be nameless, but in a database the user has to tell entries apart. Adding
// "Work" therefore also names the older entry after its index 0.
TEST_F(PasscodeStoreTest, UnnamedSingleEntryIsNamedWhenTheDatabaseStarts) {
    PasscodeDatabase db(&m_saved, m_queue);
    db.StorePasscode(CKString(), Ansi("1111"), PasscodeDatabase::kSingle, PasscodeRules::kJobPassword, false, false);
    db.StorePasscode(CKString(u"Work"), Ansi("2222"), PasscodeDatabase::kDatabase, PasscodeRules::kJobPassword, false,
                     false);
    ASSERT_EQ(db.GetEntries().size(), 2u);
    EXPECT_EQ(db.GetEntries()[0].name, CKString(u"Pass code 0"));
    EXPECT_EQ(db.GetEntries()[1].name, CKString(u"Work"));
}

// The planted 5555 would pass the rules, so an empty answer shows that neither it nor the one
// existing entry replaces the missing selection.
TEST_F(PasscodeStoreTest, SelectionWithoutAnEntryDoesNotFallBack) {
    StoreFamily(u"PasscodeWi", u"5555");
    PasscodeDatabase db(&m_saved, m_queue);
    db.StorePasscode(CKString(), Ansi("1111"), PasscodeDatabase::kDatabase, PasscodeRules::kJobPassword, false, false);
    // The selection is kept per printer, under the queue's name and not under the key of the
    // entries. No entry has index 7.
    m_user.StoreUserDataLongInRegistry(CKString(u"Secure"), CKString(u"PasscodeDatabaseIndex"), false, 7, true);
    PasscodeDatabase again(&m_saved, m_queue);
    EXPECT_EQ(again.GetCurrentIndex(), 7);
    EXPECT_TRUE(again.GetSecurePrintPasscode(8431).IsEmpty());
    EXPECT_EQ(again.GetEntries().size(), 1u);  // nothing migrated
}

TEST_F(PasscodeStoreTest, UndecryptableEntryCountsAsEmpty) {
    PasscodeDatabase db(&m_saved, m_queue);
    // These raw bytes go in with the fifth argument true, where the plain codes of the other tests
    // pass false. They are no valid encrypted text, and reading them must give an empty code, not
    // garbage or an error.
    db.StorePasscode(CKString(), ByteBuffer(std::vector<uint8_t>{1, 2, 3}), PasscodeDatabase::kSingle,
                     PasscodeRules::kJobPassword, true, false);
    EXPECT_TRUE(PasscodeDatabase(&m_saved, m_queue).GetSecurePrintPasscode(8431).IsEmpty());
}

// The time is stored when the code is for secure print and the last argument asks for it. The
// first two calls each lack one of these conditions; the third meets both.
TEST_F(PasscodeStoreTest, TimeOnlyForSecurePrintWithRecording) {
    PasscodeDatabase::SetClock([] { return FileTime(0x0102030405060708ull); });
    PasscodeDatabase db(&m_saved, m_queue);
    db.StorePasscode(CKString(), Ansi("1111"), PasscodeDatabase::kSingle, PasscodeRules::kSavePassword, false, true);
    EXPECT_EQ(db.GetPasscodeTime(), 0u);
    db.StorePasscode(CKString(), Ansi("1111"), PasscodeDatabase::kSingle, PasscodeRules::kJobPassword, false, false);
    EXPECT_EQ(db.GetPasscodeTime(), 0u);
    db.StorePasscode(CKString(), Ansi("1111"), PasscodeDatabase::kSingle, PasscodeRules::kJobPassword, false, true);
    EXPECT_EQ(db.GetPasscodeTime(), 0x0102030405060708ull);
    // Eight bytes, lowest first: 0x0102030405060708 is stored as 8, 7, 6 and so on down to 1.
    EXPECT_EQ(Bytes(Stored(u"PasscodeTime")), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // A value shorter than 8 bytes counts as absent.
    m_user.StoreUserDataBytesInRegistry(kSubKey, CKString(u"PasscodeTime"), false, ByteBuffer(7, 1), true);
    // The same object sees the changed registry value, so the time is read anew on each call.
    EXPECT_EQ(db.GetPasscodeTime(), 0u);
    // The clock is shared by all databases, so it must be put back or later tests would get this
    // fixed time.
    PasscodeDatabase::SetClock(nullptr);
}

// Features 638 and 2055 follow the secure-print rules (4 to 6 digits), 640 and 2318 the saved-job
// rules (at most 3 of a, b, c), and 999 has none.
TEST(PasscodeRulesSaved, ChecksFromSavedInformation) {
    SavedInformation saved;
    saved.integers = {{SavedDataModelInformation::kSecureMinimum, 4}, {SavedDataModelInformation::kSecureMaximum, 6},
                      {SavedDataModelInformation::kSavedMaximum, 3}};
    saved.strings = {{SavedDataModelInformation::kSecureCharacters, CKString(u"0123456789")},
                     {SavedDataModelInformation::kSavedCharacters, CKString(u"abc")}};
    const PasscodeRules rules(&saved, nullptr);
    struct Case {
        int32_t feature;
        const char16_t* passcode;
        bool valid;
    };
    // Both length limits are inclusive: for 638, "123" is too short, "1234" fits and "1234567" is
    // one too long. An empty code passes for 640 because no saved-job minimum is set. "abd" has a
    // permitted length and fails on its last letter.
    for (Case c : {Case{638, u"123", false}, Case{638, u"1234", true}, Case{2055, u"123456", true},
                   Case{638, u"1234567", false}, Case{638, u"12a4", false}, Case{640, u"", true},
                   Case{640, u"abc", true}, Case{2318, u"abcd", false}, Case{640, u"abd", false},
                   Case{999, u"anything at all", true}}) {
        EXPECT_EQ(rules.IsValidPasscode(c.feature, CKString(c.passcode)), c.valid) << c.feature;
    }
    EXPECT_TRUE(rules.IsNumericOnly(638));
    EXPECT_FALSE(rules.IsNumericOnly(640));
    // Set to the opposite of the expected answer, so the check below shows that the call wrote it.
    bool constrained = true;
    EXPECT_EQ(rules.GetMinimumLength(640, constrained), 0);
    EXPECT_FALSE(constrained);
    constrained = true;
    EXPECT_EQ(rules.GetMaximumLength(999, constrained), 12);  // unknown: the flag untouched
    EXPECT_TRUE(constrained);
    EXPECT_TRUE(rules.GetSupportedCharacters(999, constrained).IsEmpty());
}

// The start of a document reads the secure-print pass code without the
// user's other preferences: it answers what the preferences' store answers
// (nothing, the stored code, a family's older value), and a code another
// thread stores meanwhile is the next answer.
TEST_F(PasscodeStoreTest, PasscodeReadWithoutPreferencesFollowsTheStore) {
    // Without saved information the rules have just the queue to go by.
    const PasscodeRules rules(nullptr, m_queue);
    // Asks both ways for the same family and fails if they differ, then returns the answer so that
    // the caller can check its value. A new preferences object each time keeps one call from
    // answering out of an earlier one.
    const auto both = [&](int32_t family) {
        UserPreferenceVerticalFeature preferences(family);
        const CKString viaPreferences = preferences.GetPasscode(rules, false);
        EXPECT_EQ(UserPreferenceVerticalFeature::ReadSecurePrintPasscode(family, rules), viaPreferences) << family;
        return viaPreferences;
    };
    EXPECT_TRUE(both(0).IsEmpty());
    StoreFamily(u"PasscodeTu", u"5678");
    EXPECT_EQ(both(8430), CKString(u"5678"));
    // The join finishes the store before the next read, so the expected answer does not depend on
    // thread timing.
    std::thread([&] { UserPreferenceVerticalFeature(0).StorePasscode(CKString(u"4711"), rules); }).join();
    EXPECT_EQ(both(0), CKString(u"4711"));
    std::thread([&] { UserPreferenceVerticalFeature(0).StorePasscode(CKString(u"8080"), rules); }).join();
    // Read directly, with no preferences object loaded after the store. An answer kept from the
    // previous round would still be 4711.
    EXPECT_EQ(UserPreferenceVerticalFeature::ReadSecurePrintPasscode(0, rules), CKString(u"8080"));
}
