// `host ticket --format kcap` run as the program itself: the demo queue's
// capability document, its import into a fresh model (the same listing as
// the model itself), a device's document, and refused documents: one
// message naming the file, exit code 3, nothing saved.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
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

class HostTicketKcap : public hosttest::DemoQueueTest {
protected:
    // The files, but the captured output of the runs and the test's inputs.
    hosttest::Files State() const { return DemoQueueTest::State({"host-std", "in-"}); }
    // The listing of a model's settings without the import's two capability
    // lines, the words of each line sorted (the document writes values in
    // name order).
    static std::string Listing(const std::string& out)
    {
        std::string listing;
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            at = end == std::string::npos ? out.size() : end + 1;
            if (line.rfind("capabilities:", 0) == 0)
                continue;
            std::vector<std::string> words;
            for (size_t w = 0; w < line.size();) {
                const size_t blank = std::min(line.find(' ', w), line.size());
                words.push_back(line.substr(w, blank - w));
                w = blank + 1;
            }
            std::sort(words.begin(), words.end());
            for (const std::string& word : words)
                listing += word + " ";
            listing += "\n";
        }
        return listing;
    }
};

}  // namespace

TEST_F(HostTicketKcap, ExportedCapabilitiesReadBackIntoTheSameModel)
{
    const hosttest::Run exported = RunHost({"ticket", "export", "--format", "kcap", "--out", File("demo.kcap")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string document = ReadWhole(File("demo.kcap"));
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kcap cpss-version=\"2.07\" version=\"3.0\" "
                             "xml:lang=\"en-US\"> \r\n  <capabilities-attributes>\r\n",
                             0),
              0u);
    EXPECT_NE(exported.out.find("  capabilities-attributes: "), std::string::npos) << exported.out;
    EXPECT_NE(exported.out.find("  default-settings-attributes: "), std::string::npos) << exported.out;
    struct stat st {};
    ASSERT_EQ(::stat(File("demo.kcap").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const hosttest::Run imported = RunHost({"ticket", "import", "--format", "kcap", File("demo.kcap")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The queue's five, the hold time offered for the job-type handler, the
    // operations the print-job data source declares and the paper sources
    // and resolutions of the product's capability document.
    EXPECT_EQ(imported.out.rfind("capabilities: 9 features supported at the job level: color-effects-type copies "
                                 "job-hold-until-time media-col media-size-name operations pcl-paper-source-col "
                                 "printer-resolution sides\n",
                                 0),
              0u)
        << imported.out;
    EXPECT_EQ(Listing(imported.out), Listing(hosttest::QueueListing(RunHost({"model", "-l"}).out)));

    // Flat, and to stdout.
    const hosttest::Run flat = RunHost({"ticket", "export", "--format", "kcap", "--layout", "flat", "--out", "-"});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(flat.out.find("\r\n  <"), std::string::npos);
    EXPECT_NE(flat.out.find("xml:lang=\"en-US\"> <capabilities-attributes>"), std::string::npos);
    EXPECT_EQ(RunHost({"ticket", "export", "--format", "kcap", "--pjl", "--out", "-"}).exitCode, 2);
}

TEST_F(HostTicketKcap, DeviceDocumentReplacesTheCapabilities)
{
    WriteWhole(File("device.kcap"), Fixture("kcap_device.xml"));
    const hosttest::Run r = RunHost({"ticket", "import", "--format", "kcap", File("device.kcap")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("capabilities: 5 features supported at the job level: booklet-making copies media-col "
                          "media-type sides\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("printer defaults: 2 settings"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sides/Sides: *one-sided two-sided-long-edge\n"), std::string::npos) << r.out;
}

TEST_F(HostTicketKcap, RefusedDocumentsGiveOneMessageAndSaveNothing)
{
    const std::string device = Fixture("kcap_device.xml");
    std::string oversized = device;
    oversized.insert(oversized.size() - 9, 4u * 1024u * 1024u, ' ');
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
        int exitCode;
    } cases[] = {
        {"in-garbage", "capabilities", "\": not well-formed XML: line 1, column 1: ", 3},
        {"in-empty", "", "\": empty", 3},
        {"in-truncated", device.substr(0, device.size() / 2), "\": not well-formed XML: line ", 3},
        {"in-entity", "<?xml version=\"1.0\"?><!DOCTYPE kcap [<!ENTITY e \"x\">]><kcap>&e;</kcap>",
         "\": declares or uses entities (refused): ", 3},
        {"in-root", "<?xml version=\"1.0\"?><kpif version=\"1.0\"/>",
         "\": not a capability document (line 1: the root element is \"kpif\", not \"kcap\")", 3},
        // The command refuses to read a file that large at all.
        {"in-oversized", oversized, "\" is larger than 4194304 bytes", 1},
    };
    for (const auto& c : cases) {
        const std::string path = File(c.name);
        WriteWhole(path, c.bytes);
        const auto before = State();
        const hosttest::Run r = RunHost({"ticket", "import", "--format", "kcap", path});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err.rfind("host ticket: \"" + path + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(State() == before) << c.name;
    }
}
