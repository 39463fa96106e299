/*
 * Exports a queue's settings to a ticket file, or reads such a file into a newly built model and
 * lists the result. Constructing a TicketFormatRow adds a format to one sorted table, which the
 * usage text, the argument check and the lookup share, so formats must be registered before the
 * command runs. RunTicketCommand calls Run, which parses the arguments and hands the chosen row to
 * Export or Import. Both build the queue's model and pass a view of it to the row's function.
 * Failures travel upward as exit codes, and a KovraException is turned into one at the top.
 */
#include "host/Ticket.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/Model.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/TicketFormats.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/os/Files.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"

namespace host {

// ---------------------------------------------------------------------------
// The table of formats.
// ---------------------------------------------------------------------------
namespace {
// The vector is created on the first call, so a TicketFormatRow constructed during static
// initialization finds it ready, whatever order the source files are initialized in.
std::vector<TicketFormat>& Rows()
{
    static std::vector<TicketFormat> rows;
    return rows;
}
}  // namespace

// Inserting in name order keeps the listing independent of the order in which rows are
// constructed. The table keeps the name pointer rather than a copy, so the text must live as long
// as the table.
TicketFormatRow::TicketFormatRow(const char* name, const char* description, TicketExportFunction exportSettings,
                                 TicketImportFunction importSettings)
{
    std::vector<TicketFormat>& rows = Rows();
    const TicketFormat row{name, description, exportSettings, importSettings};
    // Finds the first row whose name is not less than the new one: with "a" and "c" present, "b"
    // goes between them. A duplicate name goes in front of the existing row, so FindTicketFormat
    // then returns the newer one.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, [](const TicketFormat& a, const TicketFormat& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    rows.insert(at, row);
}

const std::vector<TicketFormat>& GetTicketFormats()
{
    return Rows();
}

// The match is exact and case-sensitive, and null means no such format. The pointer refers into
// the vector, so a later registration can invalidate it.
const TicketFormat* FindTicketFormat(const std::string& name)
{
    for (const TicketFormat& row : Rows())
        if (name == row.name)
            return &row;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The command.
// ---------------------------------------------------------------------------
namespace {

const char kTool[] = "host ticket";

// The largest ticket read (the largest of the formats' caps).
constexpr size_t kMaxTicketBytes = AttributeTranslatorForXml::kMaximumCapabilityDocumentSize;

// Built on each call because the list of formats comes from the table.
std::string UsageText()
{
    std::string text =
        "usage: host ticket export [-p QUEUE] [-o name=value ...] [--format FORMAT] [--pjl] [--layout NAME]\n"
        "                          --out FILE\n"
        "       host ticket import [-p QUEUE] [--format FORMAT] [--pjl] [--layout NAME] FILE\n"
        "  export         write the queue's settings (after the -o) to FILE (\"-\": stdout)\n"
        "                 and print what the ticket holds\n"
        "  import         read FILE (\"-\": stdin) into a fresh model of the queue and list\n"
        "                 the settings as host model -l does; nothing is saved\n"
        "  -p QUEUE       the queue (default: the demo queue)\n"
        "  -o name=value  set a value before the export (several -o in one transaction)\n"
        "  --format NAME  the ticket's format (default: bytes):\n";
    for (const TicketFormat& row : GetTicketFormats())
        text += std::string("                   ") + row.name + ": " + row.description + "\n";
    text +=
        "  --pjl          the PJL form, for a format that has one\n"
        "  --layout NAME  the layout, for a format that has several\n"
        "exit codes: 0 done; 1 unknown queue, a model that cannot be built, a file that\n"
        "  cannot be read or written; 2 a usage fault; 3 the file is not a ticket of the\n"
        "  format (truncated, damaged or foreign: the file and the byte offset are named);\n"
        "  4 the format cannot do that\n";
    return text;
}

void PrintUsage(FILE* to)
{
    std::fputs(UsageText().c_str(), to);
}

// Returns the usage exit code so that a caller can report and leave in one return statement.
int UsageFault(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n%s", kTool, message.c_str(), UsageText().c_str());
    return kTicketUsage;
}

// Reads the current errno, so it must be called right after the failure, before another library
// call can change it.
std::string ErrnoText()
{
    return std::strerror(errno);
}

// The whole file ("-": stdin); false with the reason.
bool ReadInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    // On a false return, bytes may already hold part of the input; the caller must not use it.
    // Empty input is no failure here and gives true with no bytes.
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot be read: " + ErrnoText();
        return false;
    }
    uint8_t chunk[65536];
    size_t n = 0;
    bool ok = true;
    // fread returns 0 both at the end of the file and on an error; the ferror test after the loop
    // tells them apart.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Tested after each chunk, so an oversized or endless input is held only up to one chunk
        // beyond the limit. Input of exactly kMaxTicketBytes passes.
        if (bytes.size() > kMaxTicketBytes) {
            error = "is larger than " + std::to_string(kMaxTicketBytes) + " bytes";
            ok = false;
            break;
        }
    }
    if (ok && std::ferror(file)) {
        error = "cannot be read: " + ErrnoText();
        ok = false;
    }
    // stdin was not opened here, so it is left open.
    if (file != stdin)
        std::fclose(file);
    return ok;
}

// A short count is a failure too, not only an outright error.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    return plat::WriteToDescriptor(fd, bytes.data(), bytes.size()) == bytes.size();
}

// Writes the bytes to a temporary file beside the path and puts it in the
// path's place when complete; a failure leaves the path as it was.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // Standard output has no path to replace, so the bytes go straight to the descriptor without a
    // temporary file.
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, bytes)) {
            error = "cannot be written: " + ErrnoText();
            return false;
        }
        return true;
    }
    // mkstemp overwrites the six X characters in place, so temp then holds the real name that
    // rename and unlink need. Being in the same directory keeps the rename within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot be written: " + ErrnoText();
        return false;
    }
    // The data is flushed to disk before the rename, so that the path is not switched to a file
    // whose contents are still unwritten.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        error = "cannot be written: " + ErrnoText();
    // The descriptor is closed on failure as well, but a close error is recorded only when nothing
    // failed earlier, so the first reason is the one reported.
    if (::close(fd) != 0 && ok) {
        error = "cannot be written: " + ErrnoText();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot be written: " + ErrnoText();
        ok = false;
    }
    // Covers each failure after mkstemp, including a failed rename, so no temporary file is left
    // beside the path.
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// The parsed command line. The action stays empty until one is given; export requires out and
// import requires in.
struct Arguments {
    std::string action;
    std::u16string queue = kDemoQueueName;
    std::vector<std::string> options;
    std::string format = "bytes";
    TicketOptions formatOptions;
    std::string out;
    std::string in;
};

// -1 to run, or the exit code after the message or the usage.
int ParseArguments(int argc, char** argv, Arguments& args)
{
    enum { kQueue, kSet, kFormat, kOut, kPjl, kLayout };
    CommandLine line;
    // A result of 0 or more means the command is finished, and that code is passed on; a negative
    // one means the options were parsed and work goes on.
    if (const int rc = ParseCommandLine("ticket", argc, argv,
                                        {{kQueue, "queue", 'p', "a queue"},
                                         {kSet, "option", 'o', "a name=value setting"},
                                         {kFormat, "format", 0, "a format name"},
                                         {kOut, "out", 0, "a file"},
                                         {kPjl, "pjl", 0, nullptr},
                                         {kLayout, "layout", 0, "a layout name"}},
                                        PrintUsage, line);
        rc >= 0)
        return rc;
    // When an option is repeated the last value wins, except for -o, whose settings are collected
    // in the order given.
    for (const OptionValue& o : line.options) {
        switch (o.id) {
        case kQueue: args.queue = plat::Utf8ToUtf16(o.value); break;
        case kSet: args.options.push_back(o.value); break;
        case kFormat: args.format = o.value; break;
        case kOut: args.out = o.value; break;
        case kPjl: args.formatOptions.pjl = true; break;
        case kLayout: args.formatOptions.layout = o.value; break;
        }
    }
    // The operands are consumed from the front: the action, then for import one file. Whatever
    // remains is a fault: "import a b" takes a as the file and reports b, and "export x" reports
    // x.
    std::vector<std::string> operands = line.operands;
    if (!operands.empty() && (operands.front() == "export" || operands.front() == "import")) {
        args.action = operands.front();
        operands.erase(operands.begin());
    }
    if (args.action == "import" && !operands.empty()) {
        args.in = operands.front();
        operands.erase(operands.begin());
    }
    // Tested before the missing action, so a mistyped action is reported by its name instead of
    // with the general question.
    if (!operands.empty())
        return UsageFault("unknown argument \"" + operands.front() + "\"");
    if (args.action.empty())
        return UsageFault("export or import?");
    if (args.action == "export" && args.out.empty())
        return UsageFault("export needs --out FILE");
    if (args.action == "import" && args.in.empty())
        return UsageFault("import needs the FILE to read");
    if (args.action == "import" && !args.options.empty())
        return UsageFault("-o is for export");
    // Checking the name here is what allows Run to dereference the lookup's result without a null
    // test.
    if (!FindTicketFormat(args.format)) {
        std::string names;
        for (const TicketFormat& row : GetTicketFormats())
            names += (names.empty() ? "" : ", ") + std::string(row.name);
        return UsageFault("unknown format \"" + args.format + "\" (formats: " + names + ")");
    }
    return -1;
}

int Export(const Arguments& args, const TicketFormat& format)
{
    // A format may support one direction only and leaves the other function null. This is tested
    // before the model is built, so an impossible request fails early.
    if (!format.exportSettings) {
        std::fprintf(stderr, "%s: the %s format cannot be written\n", kTool, format.name);
        return kTicketUnsupported;
    }
    QueueModel model;
    if (const int rc = BuildQueueModel(args.queue, {}, model, kTool))
        return rc;
    // The settings go into the model before the view is handed to the format, so the ticket
    // contains them.
    if (const int rc = SetModelOptions(model, args.options, kTool))
        return rc;
    TicketModel view{*model.manager, model.source->GetFeatures(), args.queue};
    TicketExportResult result;
    std::string error;
    // The whole ticket is produced in memory first; if the format refuses, the output file has not
    // been touched.
    if (const int rc = format.exportSettings(view, args.formatOptions, result, error)) {
        std::fprintf(stderr, "%s: %s\n", kTool, error.c_str());
        return rc;
    }
    if (!WriteOutput(args.out, result.bytes, error)) {
        std::fprintf(stderr, "%s: \"%s\" %s\n", kTool, args.out.c_str(), error.c_str());
        return kTicketFailed;
    }
    // With the ticket on standard output, the summary goes to standard error so that it does not
    // mix with the ticket's bytes.
    std::fputs(result.summary.c_str(), args.out == "-" ? stderr : stdout);
    return kTicketOk;
}

int Import(const Arguments& args, const TicketFormat& format)
{
    if (!format.importSettings) {
        std::fprintf(stderr, "%s: the %s format cannot be read\n", kTool, format.name);
        return kTicketUnsupported;
    }
    TicketInput input;
    input.name = args.in == "-" ? "stdin" : args.in;
    std::string error;
    // The input is read before the model is built, so an unreadable or oversized file is reported
    // without that work.
    if (!ReadInput(args.in, input.bytes, error)) {
        std::fprintf(stderr, "%s: \"%s\" %s\n", kTool, input.name.c_str(), error.c_str());
        return kTicketFailed;
    }
    QueueModel model;
    if (const int rc = BuildQueueModel(args.queue, {}, model, kTool))
        return rc;
    TicketModel view{*model.manager, model.source->GetFeatures(), args.queue};
    // The format's own code becomes the exit code, which lets it tell a damaged ticket from an
    // unsupported request. The listing below is printed only after a successful import.
    if (const int rc = format.importSettings(view, args.formatOptions, input, error)) {
        std::fprintf(stderr, "%s: \"%s\": %s\n", kTool, input.name.c_str(), error.c_str());
        return rc;
    }
    PrintModelListing(*model.manager, model.source->GetFeatures());
    return kTicketOk;
}

int Run(int argc, char** argv)
{
    Arguments args;
    if (const int rc = ParseArguments(argc, argv, args); rc >= 0)
        return rc;
    // Looked up again by name; ParseArguments has already rejected names that are not in the
    // table.
    const TicketFormat& format = *FindTicketFormat(args.format);
    return args.action == "export" ? Export(args, format) : Import(args, format);
}

}  // namespace

int RunTicketCommand(int argc, char** argv)
{
    // Covers parsing, model building and the format functions alike. Only KovraException is
    // handled here; other exception types pass through to the caller.
    try {
        return Run(argc, argv);
    } catch (const KovraException& e) {
        std::fprintf(stderr, "%s: %s\n", kTool, e.GetMessage().ToUtf8().c_str());
        return kTicketFailed;
    }
}

}  // namespace host
