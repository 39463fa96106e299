// The two start-document checks: the Reader print warning (version key,
// preference, early answers) and the smart-card reader check against a
// pcscd started here (no reader) and stopped again (no service).

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "complugins/tests/JobQueueFixture.h"
#include "complugins/verticalfeatures/CACVerticalFeature.h"
#include "complugins/verticalfeatures/PrintWarningVerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/smartcard/SmartCard.h"
#include "platform/win/Text.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"

// POSIX leaves it to the program to declare this variable. It is passed on at the spawn below, so
// that the service gets the environment of the test.
extern char** environ;

// The key is made of the first two parts, so "10.1.4" gives "10.1" and a fourth part is ignored. A
// third part must be there although it does not enter the key: "10.1" is refused. A leading zero
// is refused as well, even where the number would be in range.
TEST(PrintWarningVersionKey, OnlyReaderVersions9To11WithThreeParts) {
    struct Case {
        const char16_t* version;
        const char16_t* key;  // null: no key
    };
    for (Case c : {Case{u"10.1.4", u"10.1"}, Case{u"9.5.0.1", u"9.5"}, Case{u"11.0.23", u"11.0"},
                   Case{u"10.1", nullptr}, Case{u"8.1.1", nullptr}, Case{u"12.0.0", nullptr},
                   Case{u"010.1.1", nullptr}, Case{u"", nullptr}, Case{u"..", nullptr}}) {
        // Filled beforehand, to show that a refused version leaves the caller's string as it was.
        CKString key(u"before");
        EXPECT_EQ(PrintWarningVerticalFeature::MakeReaderVersionKey(CKString(c.version), key), c.key != nullptr)
            << plat::Utf16ToUtf8(c.version);
        EXPECT_EQ(key, CKString(c.key ? c.key : u"before"));
    }
    CKString unused;
    // A very long run of digits without a dot must be refused like any other malformed version.
    EXPECT_FALSE(PrintWarningVerticalFeature::MakeReaderVersionKey(CKString(std::u16string(300, u'9')), unused));
}

namespace {

// A queue for the checks, with message boxes recorded instead of shown. The global prompt pointer
// refers to a member, so TearDown clears it before the fixture is destroyed.
class CheckTest : public queuetest::JobQueueFixture {
protected:
    CheckTest() : JobQueueFixture(u"Checked", false) {}
    void SetUp() override {
        JobQueueFixture::SetUp();
        UiPrompts::SetCurrent(&m_prompts);
    }
    void TearDown() override {
        UiPrompts::SetCurrent(nullptr);
        JobQueueFixture::TearDown();
    }
    ScriptedUiPrompts m_prompts;
};

constexpr char kPcscSocket[] = "/run/pcscd/pcscd.comm";

// Connecting is a stronger test than looking for the file: a socket file left behind by a stopped
// service still exists, but nobody accepts the connection.
bool SocketAnswers() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds. The structure was zeroed, so the path
    // stays terminated.
    std::strncpy(address.sun_path, kPcscSocket, sizeof address.sun_path - 1);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

}  // namespace

TEST_F(CheckTest, PrintWarningPreferenceAndEarlyAnswers) {
    PrintWarningVerticalFeature warning;
    warning.SetPrinterContext(m_queue, ProductData());
    EXPECT_EQ(warning.GetSettingsPreference(), 0);
    warning.SetSettingsPreference(1);
    // A second object without any printer context reads the value back, so the preference is kept
    // outside the object and is not bound to the queue it was set through.
    EXPECT_EQ(PrintWarningVerticalFeature().GetSettingsPreference(), 1);
    // Not interactive, or a product that is not a colour one: no warning.
    EXPECT_TRUE(warning.CheckAcrobatReaderSettings(m_dc, nullptr, nullptr, false));
    EXPECT_TRUE(warning.CheckAcrobatReaderSettings(m_dc, nullptr, nullptr, true));
}

// Runs through both failures with one real service: first it runs without a reader, then it is
// gone. The steps must keep this order, because the second half depends on the process started in
// the first.
TEST_F(CheckTest, SmartCardReaderCheckWithoutReaderThenWithoutService) {
    // With a service already running, the readers found would be those of the machine, and
    // stopping our own process would not take the service away.
    if (SocketAnswers())
        GTEST_SKIP() << "a smart-card service of this machine is running";
    if (::access("/usr/sbin/pcscd", X_OK) != 0)
        GTEST_SKIP() << "pcscd is not installed";
    pid_t pid = -1;
    char program[] = "/usr/sbin/pcscd";
    // Keeps the service in the foreground, so the spawned process is the service itself and its
    // pid is the right one to signal and wait for later.
    char foreground[] = "-f";
    char quiet[] = "-C";
    char* argv[] = {program, foreground, quiet, nullptr};
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    // Ready when its socket answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Starting takes an unknown time, so the socket is polled every 10 milliseconds, for at most
    // 20 seconds.
    while (!SocketAnswers() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(SocketAnswers());

    CACVerticalFeature card;
    card.SetPrinterContext(m_queue, ProductData());
    EXPECT_EQ(card.CheckReaders(), plat::SCARD_E_NO_READERS_AVAILABLE);
    // The last argument decides whether a missing reader is reported. Without reporting there is
    // no message and the job is not held up.
    EXPECT_TRUE(card.CheckReaderAtStartDoc(m_dc, nullptr, false));  // not reported: the job goes on
    EXPECT_TRUE(m_prompts.TakeShown().empty());
    // The same state with reporting on: the user gets one warning and the job stops.
    EXPECT_FALSE(card.CheckReaderAtStartDoc(m_dc, nullptr, true));
    auto shown = m_prompts.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, TextResourceLoader::LoadStringW(CACVerticalFeature::kNoReaderCaption));
    EXPECT_EQ(shown[0].text, TextResourceLoader::LoadStringW(CACVerticalFeature::kNoReaderText));
    // The style holds several flags in one number, so just the icon bits are compared.
    EXPECT_EQ(shown[0].style & UiPrompts::kIconWarning, UiPrompts::kIconWarning);

    ::kill(pid, SIGTERM);
    // Waiting until the process has ended matters: right after the signal the service could still
    // answer, and the next check would find it running.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The same object notices that the service is gone, so the reader state is asked for on each
    // call. The two failures have different codes and different texts.
    EXPECT_EQ(card.CheckReaders(), plat::SCARD_E_NO_SERVICE);
    EXPECT_FALSE(card.CheckReaderAtStartDoc(m_dc, nullptr, true));
    shown = m_prompts.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, TextResourceLoader::LoadStringW(CACVerticalFeature::kNoServiceCaption));
    EXPECT_EQ(shown[0].text, TextResourceLoader::LoadStringW(CACVerticalFeature::kNoServiceText));
}
