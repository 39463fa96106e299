// `host ticket` run as the program itself: the bytes ticket of the demo
// queue with changed settings against committed files (the ticket, what the
// export prints, the listing the import prints), the round trip against
// `host model -l`, and the faults: cut-short, damaged and foreign files each
// give one message with the file and the byte offset, exit code 3 and no
// saved state; a failed export leaves no file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "host/tests/host_queue_support.h"
#include "host/tests/host_run_support.h"
#include "host/tests/host_ticket_support.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::Files;
using hosttest::Fixture;
using hosttest::ReadWhole;
using hosttest::RunHost;
using hosttest::WriteWhole;

namespace {

class HostTicket : public hosttest::DemoQueueTest {
protected:
    // The files added, removed or changed since `before`.
    std::string Changed(const Files& before) const
    {
        const Files now = State();
        std::string changed;
        for (const auto& [path, bytes] : now)
            if (!before.count(path) || before.at(path) != bytes)
                changed += path + "\n";
        for (const auto& [path, bytes] : before)
            if (!now.count(path))
                changed += path + " (removed)\n";
        return changed;
    }

    // The demo queue states its paper size (A4); the user's paper locale
    // decides only for a model that states none. The committed ticket was
    // made in the US locale.
    plat::ScopedEnvironmentVariable m_lcAll{"LC_ALL", nullptr};
    plat::ScopedEnvironmentVariable m_lcPaper{"LC_PAPER", "en_US.UTF-8"};
};

const std::vector<std::string> kChanges{"-o", "sides=two-sided-long-edge", "-o", "copies=3", "-o", "media-type=labels"};

}  // namespace

TEST_F(HostTicket, ExportWritesTheDevmodeFormAndImportListsTheSameSettings)
{
    std::vector<std::string> args{"ticket", "export", "--out", File("demo.ticket")};
    args.insert(args.end(), kChanges.begin(), kChanges.end());
    const hosttest::Run exported = RunHost(args);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(ReadWhole(File("demo.ticket")), Fixture("ticket_demo.attribute-bytes"));
    EXPECT_EQ(exported.out, Fixture("ticket_export.golden"));
    // Tickets may hold pass codes: the file is its owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(File("demo.ticket").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const hosttest::Run imported = RunHost({"ticket", "import", File("demo.ticket")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, Fixture("ticket_import.golden"));
    // The listing is the one of `host model -l`: the unchanged queue's
    // ticket lists exactly what the queue's model lists; stdin reads too.
    ASSERT_EQ(RunHost({"ticket", "export", "--format", "bytes", "--out", File("plain.ticket")}).exitCode, 0);
    const std::string model = hosttest::QueueListing(RunHost({"model", "-l"}).out);
    EXPECT_EQ(RunHost({"ticket", "import", "--format", "bytes", File("plain.ticket")}).out, model);
    EXPECT_EQ(RunHost({"ticket", "import", "-"}, {}, File("plain.ticket")).out, model);
    EXPECT_NE(imported.out, model);
}

// The application's page size is the queue's own default size (A4) in
// either paper locale, written by its name, never as a made-up custom size:
// one model, one default size.
TEST_F(HostTicket, TheLocalePageSizeIsTheQueuesOwnSize)
{
    const struct {
        const char* locale;
        const char* size;
    } cases[] = {{"en_US.UTF-8", "iso-a4"}, {"de_DE.UTF-8", "iso-a4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        plat::ScopedEnvironmentVariable paper("LC_PAPER", c.locale);
        const hosttest::Run r = RunHost({"ticket", "export", "--out", File("size.ticket")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("kdrv-last-ui-app-media-size-option = ") + c.size + "\n"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("NewValue"), std::string::npos) << r.out;
    }
}

// The paper travels in the devmode's media collections and comes back by
// name in a store that never saw the export.
TEST_F(HostTicket, ThePaperSizeMakesTheRoundTrip)
{
    const std::string path = File("a3.ticket");
    const hosttest::Run exported = RunHost({"ticket", "export", "--out", path, "-o", "media-size-name=iso-a3"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("\nmedia-col = list of 3 attributes\n  media-size = list of 2 attributes\n"
                                "    x-dimension = Dimension 297000 [1,000ths of MMs]\n"
                                "    y-dimension = Dimension 420000 [1,000ths of MMs]\n"
                                "  kdrv-media-size-option = iso-a3\n"),
              std::string::npos)
        << exported.out;
    plat::ScopedKovraRoot fresh;
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    const hosttest::Run back = RunHost({"ticket", "import", path});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out.rfind("media-size-name/Media size name: na-letter na-legal *iso-a3 iso-a4 iso-a5 Mixed_Sizes\n",
                             0),
              0u)
        << back.out;
}

// A devmode is read as one change of the model: what it brings against the
// queue's rules is resolved as a user's change would be. The devmode comes
// from a queue whose product has no rules (its model is unknown).
TEST_F(HostTicket, AnImportedDevmodeIsResolvedByTheRules)
{
    hosttest::AddQueueWithPrinterData("Bare", u"kModelId", u"Kovra Unknown Model");

    const std::string path = File("against.ticket");
    const hosttest::Run exported = RunHost({"ticket", "export", "-p", "Bare", "--out", path, "-o",
                                            "media-type=transparency", "-o", "sides=two-sided-long-edge"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_NE(exported.out.find("\nsides = two-sided-long-edge\n"), std::string::npos) << exported.out;
    const hosttest::Run r = RunHost({"ticket", "import", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("media-type/Media type: stationery *transparency "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sides/Sides: *one-sided [two-sided-long-edge] [two-sided-short-edge]\n"), std::string::npos)
        << r.out;
}

TEST_F(HostTicket, ABadFileGivesOneMessageWithTheOffsetAndSavesNothing)
{
    const std::string good = Fixture("ticket_demo.attribute-bytes");
    ASSERT_GT(good.size(), 40u);
    auto flipped = [&](size_t at, uint8_t mask) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ mask);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // after "host ticket: \"FILE\": "
    } cases[] = {
        {"empty", "", "not a bytes ticket (byte offset 0: no \"AB\" header)"},
        {"foreign", "<?xml version=\"1.0\"?>\n<ticket/>\n", "not a bytes ticket (byte offset 0: no \"AB\" header)"},
        {"inside the header", good.substr(0, 3), "cut short at byte offset 0:"},
        {"after the header", good.substr(0, 4), "cut short at byte offset 4:"},
        {"inside a record", good.substr(0, 40), "cut short at byte offset 39 (record 3, which starts at byte offset 31):"},
        {"last byte missing", good.substr(0, good.size() - 1), "cut short at byte offset"},
        {"unknown version", flipped(2, 0x02), "damaged at byte offset 2:"},
        {"unknown identifier type", flipped(8, 0x40), "damaged at byte offset 9 (record 1, which starts at byte offset 8):"},
        {"reserved flag bit", flipped(14, 0x80), "damaged at byte offset 15 (record 1, which starts at byte offset 8):"},
        {"bytes after the list", good + good, "damaged at byte offset"},
    };
    const std::string path = File("bad.ticket");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(path, c.bytes);
        const Files before = State();
        const hosttest::Run r = RunHost({"ticket", "import", path});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("host ticket: \"" + path + "\": " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(Changed(before), "");
    }
}

TEST_F(HostTicket, AFailedExportLeavesNoFileAndAnOldTicketUnchanged)
{
    const std::string path = File("kept.ticket");
    WriteWhole(path, "old");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"ticket", "export", "-o", "sides=sideways", "--out", path}, 2, "unknown value \"sideways\" for sides"},
        {{"ticket", "export", "-o", "staples=on", "--out", path}, 2, "unknown option \"staples\""},
        {{"ticket", "export", "-p", "No Such Queue", "--out", path}, 1, "unknown queue \"No Such Queue\""},
        {{"ticket", "export", "--out", File("no/such/folder/x.ticket")}, 1, "cannot be written"},
        {{"ticket", "export", "--format", "pdf", "--out", path}, 2, "unknown format \"pdf\" (formats: bytes"},
        {{"ticket", "export"}, 2, "export needs --out FILE"},
        {{"ticket", "import"}, 2, "import needs the FILE"},
        {{"ticket", "import", "-o", "copies=2", path}, 2, "-o is for export"},
        {{"ticket", "import", File("missing.ticket")}, 1, "cannot be read"},
        {{"ticket", "frob"}, 2, "unknown argument \"frob\""},
    };
    const Files before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const hosttest::Run r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(Changed(before), "");
    }
    const hosttest::Run help = RunHost({"ticket", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("bytes: the devmode form"), std::string::npos);
    EXPECT_NE(help.out.find("exit codes: 0 done"), std::string::npos);
}
