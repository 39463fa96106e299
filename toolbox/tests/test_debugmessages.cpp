// The debug/trace/performance message facility, test automation switches and
// the elapsed-time clock.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/registry/Registry.h"
#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ElapsedTime.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/TestAutomationSupport.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty string when the file cannot be opened, so a positive search fails on a missing
// log, while a "not found" check would pass on one. Such a check needs a positive one beside it.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One fresh KOVRA_ROOT for the whole program (the registry store lives in
// it); every test uses a component of its own.
class DebugMessages : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture. mkdtemp puts the real folder name into
    // pattern itself, so everything after it uses the finished name.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kovra-diag-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        s_root = pattern;
        // The old value is copied into a string before setenv runs, as the pointer from getenv may
        // not survive that call. s_hadRoot tells an unset variable from an empty one, so that
        // teardown can restore either state.
        const char* previous = std::getenv("KOVRA_ROOT");
        s_previousRoot = previous ? previous : "";
        s_hadRoot = previous != nullptr;
        ::setenv("KOVRA_ROOT", pattern, 1);
        // The reset follows the change of KOVRA_ROOT, here and in the teardown, so that the
        // registry is next used with the root then in force.
        plat::ResetRegistryForTests();
    }
    static void TearDownTestSuite() {
        DebugMessageManager::SetComponentName(CKString());
        if (s_hadRoot) {
            ::setenv("KOVRA_ROOT", s_previousRoot.c_str(), 1);
        } else {
            ::unsetenv("KOVRA_ROOT");
        }
        plat::ResetRegistryForTests();
        // With an error code, remove_all reports a failed cleanup without throwing.
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }
    void SetUp() override {
        // The component comes from the running test's name: OffUnlessConfigured gets
        // "DiagTestOffUnlessConfigured", with a key and a default log file to match. The tests
        // share one registry store, so two tests with the same component would see each other's
        // settings.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_component = CKString::FromUtf8(std::string("DiagTest") + info->name());
        m_key = DebugMessageConfig::GetComponentKeyPath(m_component);
        DebugMessageManager::SetComponentName(m_component);
    }
    // A null argument leaves the stored value as it is and does not clear it, so a second call in
    // one test still has the categories, output and file name of the first unless it passes new
    // ones. A failed ASSERT here leaves only this helper, before the reload; the calling test runs
    // on.
    void Configure(uint32_t enabled, const char16_t* categories = nullptr, const char16_t* output = nullptr,
                   const char16_t* fileName = nullptr) {
        ASSERT_TRUE(DebugMessageConfig::WriteDword(m_key, u"DebugMessagesEnabled", enabled));
        if (categories) {
            ASSERT_TRUE(DebugMessageConfig::WriteString(m_key, u"DebugMessageCategories", categories));
        }
        if (output) {
            ASSERT_TRUE(DebugMessageConfig::WriteString(m_key, u"DebugMessageOutput", output));
        }
        if (fileName) {
            ASSERT_TRUE(DebugMessageConfig::WriteString(m_key, u"DebugMessageFileName", fileName));
        }
        // Makes the new values count at once, without waiting for the refresh interval.
        DebugMessageManager::ReloadConfiguration();
    }
    fs::path LogFile(const std::string& name) const { return fs::path(s_root) / "logs" / name; }

    static std::string s_root;
    static std::string s_previousRoot;
    static bool s_hadRoot;
    CKString m_component;
    CKString m_key;
};
std::string DebugMessages::s_root;
std::string DebugMessages::s_previousRoot;
bool DebugMessages::s_hadRoot = false;

TEST_F(DebugMessages, OffUnlessConfigured) {
    EXPECT_FALSE(DebugMessageManager::IsEnabled());
    EXPECT_FALSE(DebugMessageManager::IsCategoryEnabled(DebugMessageCategoryHelper::kAll));
    DebugMessageManager::Output(DebugMessageCategoryHelper::kGeneral, CKString(u"nobody hears this"));
    DebugMessageManager::PerformanceMessage(CKString(u"step"), 1.0);
    // While messages are off there is no output path, and the two calls above must not have
    // created a log file either.
    EXPECT_TRUE(DebugMessageManager::GetOutputFilePath().IsEmpty());
    EXPECT_FALSE(fs::exists(LogFile(m_component.ToUtf8() + ".log")));

    // Switched off explicitly: the same.
    Configure(0, u"All");
    // The enabled switch wins over the category list: 0 with "All" is still off.
    EXPECT_FALSE(DebugMessageManager::IsEnabled());
}

TEST_F(DebugMessages, WritesConfiguredCategoriesToTheLogFile) {
    Configure(1, u"Exceptions, Performance");
    EXPECT_TRUE(DebugMessageManager::IsEnabled());
    EXPECT_TRUE(DebugMessageManager::IsCategoryEnabled(DebugMessageCategoryHelper::kExceptions));
    EXPECT_FALSE(DebugMessageManager::IsCategoryEnabled(DebugMessageCategoryHelper::kTrace));

    // The line break checks the layout of longer messages: a continuation line is indented by four
    // spaces, so it cannot be taken for a new entry.
    DebugMessageManager::Output(DebugMessageCategoryHelper::kExceptions, CKString(u"first line\nsecond line"));
    DebugMessageManager::Output(DebugMessageCategoryHelper::kTrace, CKString(u"not wanted"));
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kExceptions, u"value %d of %s", 7, u"seven");
    { DebugPerformanceTimer timer(CKString(u"timed scope")); }

    // The braces around the timer end its life before the log is read; its line is written by
    // then, with the elapsed time after "timed scope: ".
    const fs::path file = LogFile(m_component.ToUtf8() + ".log");
    EXPECT_EQ(file.string(), DebugMessageManager::GetOutputFilePath().ToUtf8());
    const std::string log = ReadAll(file);
    EXPECT_NE(std::string::npos, log.find("Exceptions: first line\n    second line\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Exceptions: value 7 of seven")) << log;
    EXPECT_NE(std::string::npos, log.find("Performance: timed scope: ")) << log;
    // This means something only because the searches above have shown that the log was read.
    EXPECT_EQ(std::string::npos, log.find("not wanted"));

    // The log may hold user data: owner only.
    struct stat st{};
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(DebugMessages, StandardErrorOutputAndUnsafeFileNames) {
    Configure(1, u"Trace", u"stderr");
    ::testing::internal::CaptureStderr();
    DebugMessageManager::Output(DebugMessageCategoryHelper::kTrace, CKString(u"to the terminal"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Trace: to the terminal")) << err;

    // A file name that would leave the log folder falls back to the default.
    Configure(1, u"Trace", u"file", u"../escaped.log");
    DebugMessageManager::Output(DebugMessageCategoryHelper::kTrace, CKString(u"kept inside"));
    // "../escaped.log" taken from the logs folder would land right here, in the root.
    EXPECT_FALSE(fs::exists(fs::path(s_root) / "escaped.log"));
    EXPECT_NE(std::string::npos, ReadAll(LogFile(m_component.ToUtf8() + ".log")).find("kept inside"));

    Configure(1, u"Trace", u"file", u"own-name.txt");
    DebugMessageManager::Output(DebugMessageCategoryHelper::kTrace, CKString(u"named file"));
    EXPECT_NE(std::string::npos, ReadAll(LogFile("own-name.txt")).find("named file"));
}

// Milliseconds of a clock that moves only when the test adds to it. Only differences count, not
// the starting value.
static std::atomic<int64_t> g_testClockMs{1000000};

TEST_F(DebugMessages, ConfigurationIsReadAgainWhenDue) {
    DebugMessageManager::SetClockForTests([] { return g_testClockMs.load(); });
    // Written before Configure, whose reload then picks up the one-second interval as well.
    ASSERT_TRUE(DebugMessageConfig::WriteDword(m_key, u"DebugMessageRefreshSeconds", 1));
    Configure(1);
    // No category list was stored for this component, and that means all categories.
    EXPECT_EQ(DebugMessageCategoryHelper::kAll, DebugMessageManager::GetConfiguration().categories);
    // Written straight to the registry with no reload, so only the timed refresh can notice it.
    ASSERT_TRUE(DebugMessageConfig::WriteDword(m_key, u"DebugMessagesEnabled", 0));
    g_testClockMs += 999;
    EXPECT_TRUE(DebugMessageManager::IsEnabled());  // not yet due
    // 999 + 2 = 1001 ms since the load, just past the interval of 1000 ms. IsEnabled itself does
    // the refresh when it is due.
    g_testClockMs += 2;
    EXPECT_FALSE(DebugMessageManager::IsEnabled());
    // The clock is shared by the whole program, so later tests need the normal one back.
    DebugMessageManager::SetClockForTests(nullptr);
}

TEST_F(DebugMessages, DisplayedExceptionsAreRecordedEvenWhenNotShown) {
    Configure(1, u"Exceptions");
    // With nobody to show a message to, nothing may reach stderr, but the log entry must still be
    // made.
    KovraException::SetInteractivityQuery([] { return false; });
    // The test owns the exception; the display call below is only lent the pointer.
    std::unique_ptr<ExceptionWriteFile> e(
        GetExceptionWriteFile(CKString(u"disk full"), CKString("w.cpp"), 3, CKString(u"SimpleFile::Write"), nullptr));
    ::testing::internal::CaptureStderr();
    KovraException::DisplayExceptionMessage(false, false, e.get(), CKString("c.cpp"), 9, CKString(u"Caller::Run"),
                                            nullptr, nullptr, CKString(), CKString());
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    KovraException::SetInteractivityQuery(nullptr);
    const std::string log = ReadAll(LogFile(m_component.ToUtf8() + ".log"));
    EXPECT_NE(std::string::npos, log.find("ExceptionWriteFile")) << log;
    EXPECT_NE(std::string::npos, log.find("disk full")) << log;
}

TEST(DebugMessageCategoryHelper, NamesAndMasks) {
    using H = DebugMessageCategoryHelper;
    EXPECT_EQ("Exceptions", H::GetCategoryString(H::kExceptions).ToUtf8());
    EXPECT_EQ("TestAutomation", H::GetCategoryString(H::kTestAutomation).ToUtf8());
    // Only a single known category has a name: a combination, an unknown bit and 0 all give an
    // empty string.
    EXPECT_TRUE(H::GetCategoryString(H::kExceptions | H::kTrace).IsEmpty());
    EXPECT_TRUE(H::GetCategoryString(1ull << 40).IsEmpty());
    EXPECT_TRUE(H::GetCategoryString(0).IsEmpty());
    // Blanks around the name and its case do not matter.
    EXPECT_EQ(H::kPerformance, H::GetCategoryMask(CKString(u" performance ")));
    EXPECT_EQ(0u, H::GetCategoryMask(CKString(u"nope")));

    // Names may be separated by comma, semicolon or bar, and unknown ones are skipped: "trace |
    // bogus ,  Locks" keeps Trace and Locks. A hexadecimal mask is taken as a whole or not at all,
    // so a bad or too long one gives 0, not a part of its digits.
    const std::pair<const char16_t*, uint64_t> lists[] = {
        {u"All", H::kAll},
        {u"0x12", 0x12},
        {u"0X8000000000000000", 0x8000000000000000ull},
        {u"0x1FFFFFFFFFFFFFFFF", 0},  // more than 64 bits
        {u"0xZZ", 0},
        {u"Trace;Dump", H::kTrace | H::kDump},
        {u"trace | bogus ,  Locks", H::kTrace | H::kLocks},
        {u"bogus", 0},
        {u"", 0},
    };
    for (const auto& [text, mask] : lists) EXPECT_EQ(mask, H::ParseCategoryList(CKString(text))) << CKString(text).ToUtf8();
}

TEST_F(DebugMessages, TestAutomationRecordsOnlyWhenSwitchedOn) {
    // This key is fixed, not made from the component, so its values are shared by every test that
    // uses this store.
    const CKString key(TestAutomationSupport::kKeyPath);
    uint32_t value = 0;
    EXPECT_FALSE(TestAutomationSupport::IsAutomationEnabled());
    TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled();
    TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled();
    TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnable(CKString(u"Release"));
    // ReadDword returns false for a value that was never written, which shows that the calls above
    // recorded nothing.
    EXPECT_FALSE(DebugMessageConfig::ReadDword(key, u"DriverUiOpenedTickCount", value));
    EXPECT_FALSE(DebugMessageConfig::ReadDword(key, u"DriverUiClosedTickCount", value));

    ASSERT_TRUE(DebugMessageConfig::WriteDword(key, u"AutomationEnabled", 1));
    EXPECT_TRUE(TestAutomationSupport::IsAutomationEnabled());
    TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled();
    TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled();
    TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnable(CKString(u"Release"));
    uint32_t opened = 0, closed = 0;
    EXPECT_TRUE(DebugMessageConfig::ReadDword(key, u"DriverUiOpenedTickCount", opened));
    EXPECT_TRUE(DebugMessageConfig::ReadDword(key, u"DriverUiClosedTickCount", closed));
    // Equal counts are allowed, as both calls can fall within the same tick.
    EXPECT_LE(opened, closed);
    CKString build;
    EXPECT_TRUE(DebugMessageConfig::ReadString(key, u"PrinterBuildType", build));
    EXPECT_EQ("Release", build.ToUtf8());
    // Switched off again because the key outlives this test in the shared store.
    ASSERT_TRUE(DebugMessageConfig::WriteDword(key, u"AutomationEnabled", 0));
}

TEST(ElapsedTime, MeasuresElapsedTime) {
    const uint64_t perSecond = ElapsedTime::GetTicksPerSecond();
    // Ticks are nanoseconds or, without high resolution, milliseconds; callers must convert with
    // this rate and not assume one.
    EXPECT_TRUE(perSecond == 1000000000ull || perSecond == 1000ull);
    EXPECT_EQ(ElapsedTime::IsHighResolution(), perSecond == 1000000000ull);
    ElapsedTime watch;
    const uint64_t first = ElapsedTime::GetCurrentTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(ElapsedTime::GetCurrentTicks(), first);
    const double ms = watch.GetElapsedMilliseconds();
    // The limits are wide on purpose: 15 ms leaves room for a coarse clock after a 20 ms sleep,
    // 5000 ms for a busy machine.
    EXPECT_GE(ms, 15.0);
    EXPECT_LT(ms, 5000.0);
    // One second's worth of ticks is 1000 ms at either rate.
    EXPECT_DOUBLE_EQ(1000.0, ElapsedTime::TicksToMilliseconds(perSecond));
    // A start in the future gives 0, not a huge number.
    EXPECT_EQ(0.0, ElapsedTime::GetElapsedMilliseconds(ElapsedTime::GetCurrentTicks() + perSecond * 100));
}

}  // namespace
