// `host ticket --format kpif` run as the program itself: the demo queue's
// ticket with changed settings, laid out and as PJL lines, against
// committed files; xmllint accepts the document inside the PJL lines; the
// PJL and the raw ticket import into a fresh model as the same settings;
// hostile and broken inputs give one message, exit code 3 and leave the
// store as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "host/tests/host_ticket_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::Fixture;
using hosttest::ReadWhole;
using hosttest::RunHost;
using hosttest::WriteWhole;

namespace {

// The document inside "@PJL KCPT " lines.
std::string StripPjl(const std::string& pjl)
{
    std::string xml;
    size_t at = 0;
    while (at < pjl.size()) {
        const size_t end = pjl.find("\r\n", at);
        if (pjl.compare(at, 10, "@PJL KCPT ") != 0 || end == std::string::npos)
            return std::string();
        xml += pjl.substr(at + 10, end - at - 10);
        at = end + 2;
        if (at < pjl.size())
            xml += "\r\n";
    }
    return xml;
}

class HostTicketKpif : public hosttest::DemoQueueTest {};

const std::vector<std::string> kChanges{"-o", "sides=two-sided-long-edge", "-o", "copies=3", "-o", "media-type=labels",
                                        "-o", "color-effects-type=monochrome-grayscale"};

TEST_F(HostTicketKpif, ExportPrintsTheTicketAndItsImportListsTheSameSettings)
{
    std::vector<std::string> args{"ticket", "export", "--format", "kpif", "--pjl", "--layout", "indented", "--out",
                                  File("demo.pjl")};
    args.insert(args.end(), kChanges.begin(), kChanges.end());
    const hosttest::Run pjl = RunHost(args);
    ASSERT_EQ(pjl.exitCode, 0) << pjl.err;
    const std::string bytes = ReadWhole(File("demo.pjl"));
    EXPECT_EQ(bytes, Fixture("ticket_kpif_demo.pjl"));
    EXPECT_EQ(pjl.out, Fixture("ticket_kpif_export.golden"));
    // Every job setting has its place in the ticket: nothing is left out.
    EXPECT_EQ(pjl.err, "");

    const std::string xml = StripPjl(bytes);
    ASSERT_FALSE(xml.empty());
    WriteWhole(File("demo.xml"), xml);
    EXPECT_EQ(std::system(("xmllint --noout --nonet " + File("demo.xml") + " 2>/dev/null").c_str()), 0);

    // The raw export is the same document.
    args[4] = "--layout";
    args[5] = "indented";
    args[6] = "--out";
    args[7] = "-";
    args.erase(args.begin() + 8);
    const hosttest::Run raw = RunHost(args);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_EQ(raw.out, xml);

    // The settings come back as set, and the rules answer them as they
    // answer a user's change (labels take one side).
    const hosttest::Run fromPjl = RunHost({"ticket", "import", "--format", "kpif", File("demo.pjl")});
    ASSERT_EQ(fromPjl.exitCode, 0) << fromPjl.err;
    EXPECT_EQ(fromPjl.out, Fixture("ticket_kpif_import.golden"));
    const hosttest::Run fromXml = RunHost({"ticket", "import", "--format", "kpif", File("demo.xml")});
    EXPECT_EQ(fromXml.out, fromPjl.out);
    // stdin, and PJL lines found without --pjl, and other PJL lines passed over.
    WriteWhole(File("job.pjl"), "\x1b%-12345X@PJL JOB NAME=\"x\"\r\n" + bytes + "@PJL EOJ\r\n");
    EXPECT_EQ(RunHost({"ticket", "import", "--format", "kpif", "-"}, {}, File("job.pjl")).out, fromPjl.out);
}

// A ticket is read as one change of the model: a setting that the ticket
// brings against a rule is resolved as a user's would be, not kept beside it.
TEST_F(HostTicketKpif, AnImportedTicketIsResolvedByTheRules)
{
    WriteWhole(File("against.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kpif version=\"1.0\"><job-template-attributes>"
               "<media-col syntax=\"collection\"><media-type syntax=\"keyword\">transparency</media-type></media-col>"
               "<sides syntax=\"keyword\">two-sided-long-edge</sides></job-template-attributes></kpif>\n");
    const hosttest::Run r = RunHost({"ticket", "import", "--format", "kpif", File("against.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("media-type/Media type: stationery *transparency "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sides/Sides: *one-sided [two-sided-long-edge] [two-sided-short-edge]\n"), std::string::npos)
        << r.out;
}

// The paper travels in the ticket's media collection as its dimensions and
// comes back by name in a store that never saw the export; a ticket without
// a size leaves the paper as the queue has it.
TEST_F(HostTicketKpif, ThePaperSizeMakesTheRoundTrip)
{
    const hosttest::Run a3 = RunHost({"ticket", "export", "--format", "kpif", "--out", File("a3.xml"), "-o",
                                      "media-size-name=iso-a3", "-o", "media-type=transparency"});
    ASSERT_EQ(a3.exitCode, 0) << a3.err;
    EXPECT_EQ(a3.err, "");
    const std::string ticket = ReadWhole(File("a3.xml"));
    EXPECT_NE(ticket.find("<media-size syntax=\"collection\"><x-dimension syntax=\"integer\">29700</x-dimension>"
                          "<y-dimension syntax=\"integer\">42000</y-dimension></media-size>"),
              std::string::npos)
        << ticket;
    WriteWhole(File("nosize.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kpif version=\"1.0\">"
                                   "<job-template-attributes><sides syntax=\"keyword\">two-sided-long-edge</sides>"
                                   "</job-template-attributes></kpif>\n");
    const std::string nosize = File("nosize.xml");
    const std::string a3File = File("a3.xml");
    plat::ScopedKovraRoot fresh;
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    const hosttest::Run back = RunHost({"ticket", "import", "--format", "kpif", a3File});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out.rfind("media-size-name/Media size name: na-letter na-legal *iso-a3 iso-a4 iso-a5 Mixed_Sizes\n"
                             "media-type/Media type: stationery *transparency ",
                             0),
              0u)
        << back.out;
    const hosttest::Run kept = RunHost({"ticket", "import", "--format", "kpif", nosize});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.out.rfind("media-size-name/Media size name: na-letter na-legal iso-a3 *iso-a4 iso-a5 Mixed_Sizes\n",
                             0),
              0u)
        << kept.out;
    EXPECT_NE(kept.out.find("sides/Sides: one-sided *two-sided-long-edge "), std::string::npos) << kept.out;
}

TEST_F(HostTicketKpif, BadInputGivesOneMessageAndSavesNothing)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // after "host ticket: \"FILE\": "
    } cases[] = {
        {"not XML", "copies=3\n", "not a well-formed job ticket (line 1"},
        {"entity declaration",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE kpif [<!ENTITY big \"xxxxxxxx\">]>\n<kpif>&big;</kpif>\n",
         "refused: the document declares or uses entities"},
        {"wrong root", "<?xml version=\"1.0\"?>\n<ticket/>\n", "not a job ticket: the document element is <ticket>"},
        {"truncated",
         "<kpif version=\"1.0\"><job-template-attributes><copies syntax=\"integer\">3</copies></job-templ",
         "not a well-formed job ticket (line 1"},
        {"empty", "", "not a job ticket: no document element"},
        {"PJL without a ticket", "@PJL JOB\r\n@PJL EOJ\r\n", "PJL without a job ticket"},
        {"oversized", "<kpif>" + std::string(1024u * 1024u, ' ') + "</kpif>", "larger than a job ticket may be"},
    };
    const std::string path = File("bad.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(path, c.bytes);
        const auto before = State();
        const hosttest::Run r = RunHost({"ticket", "import", "--format", "kpif", path});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("host ticket: \"" + path + "\": " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(State() == before);
    }
    const hosttest::Run layout = RunHost({"ticket", "export", "--format", "kpif", "--layout", "fancy", "--out", "-"});
    EXPECT_EQ(layout.exitCode, 2);
    EXPECT_NE(layout.err.find("compact, indented"), std::string::npos) << layout.err;
}

}  // namespace
