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
    // The one job setting without a place in a ticket is named.
    EXPECT_NE(pjl.err.find("host ticket: media-size-name is left out: a job ticket has no place for it\n"),
              std::string::npos)
        << pjl.err;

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

    // The demo keeps media-size-name at the top level, where a ticket has no
    // place for it: the export leaves it out; the four others come back as
    // set, and the rules answer them as they answer a user's change (labels
    // come in A4 and Letter and take one side).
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
