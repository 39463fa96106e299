#pragma once
// The formats of `host ticket` (host/Ticket.h): one row per format, with the
// function that writes a queue's model settings in that format and the one
// that reads them back into a fresh model.
//
// A format joins the table from its own source file, with a row object at
// namespace scope:
//
//     namespace {
//     int ExportMine(host::TicketModel& model, const host::TicketOptions& options,
//                    host::TicketExportResult& out, std::string& error) { ... }
//     int ImportMine(host::TicketModel& model, const host::TicketOptions& options,
//                    const host::TicketInput& input, std::string& error) { ... }
//     const host::TicketFormatRow kMine{"mine", "what it is, for --help", ExportMine, ImportMine};
//     }  // namespace
//
// The command does the rest: the options, the model (built, then -o set),
// writing the export to --out (through a temporary file, so that a failure
// leaves no partial file) or to stdout, reading the input file, the messages
// and the exit codes. A function returns kTicketOk or one of the codes below,
// with `error` holding the reason (the command prefixes the file's name);
// an input refused as damaged or foreign names the byte offset (or the line)
// where it stopped making sense. Neither function saves any state.
//
// THREADING: the command's thread; rows are made before main runs.

#include <cstdint>
#include <string>
#include <vector>

class DataModelManager;

namespace host {

struct HostFeature;

// Exit codes of `host ticket`, also those a row's functions return.
enum TicketExitCode : int {
    kTicketOk = 0,
    // The queue is unknown, its model cannot be built, a file cannot be
    // read or written.
    kTicketFailed = 1,
    // A usage fault: unknown option or format, a malformed -o, an unknown
    // setting or value.
    kTicketUsage = 2,
    // The input is not a ticket of the format: truncated, damaged or foreign.
    kTicketBadInput = 3,
    // The format has no reader or no writer.
    kTicketUnsupported = 4,
};

// The model a row works on: built for the queue, with the -o of the command
// line set (export), or fresh (import).
struct TicketModel {
    DataModelManager& manager;
    // The features in the order `host model -l` lists them.
    const std::vector<HostFeature>& features;
    std::u16string queue;
};

// Options of the command that only some formats heed.
struct TicketOptions {
    // --pjl: the PJL form of a format that has one.
    bool pjl = false;
    // --layout NAME: the layout of a format that has several ("" the default).
    std::string layout;
};

// What an export produces: the file's bytes, and the lines printed for the
// user after the file is written (on stdout, or on stderr when the bytes
// themselves go to stdout).
struct TicketExportResult {
    std::vector<uint8_t> bytes;
    std::string summary;
};

// The file an import reads.
struct TicketInput {
    // The name as the user gave it, for messages.
    std::string name;
    std::vector<uint8_t> bytes;
};

using TicketExportFunction = int (*)(TicketModel& model, const TicketOptions& options, TicketExportResult& out,
                                     std::string& error);
using TicketImportFunction = int (*)(TicketModel& model, const TicketOptions& options, const TicketInput& input,
                                     std::string& error);

struct TicketFormat {
    const char* name;
    // One line for --help.
    const char* description;
    // Null where the format is only read, or only written.
    TicketExportFunction exportSettings;
    TicketImportFunction importSettings;
};

// Adds a row to the table on construction (at namespace scope only).
class TicketFormatRow {
public:
    TicketFormatRow(const char* name, const char* description, TicketExportFunction exportSettings,
                    TicketImportFunction importSettings);
};

// The rows, ordered by name.
const std::vector<TicketFormat>& GetTicketFormats();
// The row of the name; null for an unknown name.
const TicketFormat* FindTicketFormat(const std::string& name);

}  // namespace host
