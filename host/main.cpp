// host: the stand-in print system's command line.
//
//   host demo     sets up the built-in demo queue (idempotently) and runs the
//                 main job on it with what the libraries offer so far
//   host queue    add, remove or list print queues (host/Queues.h); the
//                 machine's SNMPv3 credentials (host queue snmpv3, host/Snmpv3Setup.h)
//   host model    list or change a queue's data model (host/Model.h)
//   host status   asks the device behind a queue (host/Status.h)
//   host bidi     runs one device reader on a queue's model (host/Bidi.h)
//   host discover finds devices over USB and on the network (host/Discover.h)
//   host ticket   exports or imports a queue's settings as a ticket (host/Ticket.h)
//   host cbr      reads a device's restrictions response into a queue's model (host/Cbr.h)
//   host customsize save, rename or delete the user's custom paper sizes (host/CustomSize.h)
//   host devmode  a queue's devmode as its core driver and UI plug-in make it (host/Devmode.h)
//   host workflow a queue's data model as its workflow library builds it (host/Workflow.h)
//   host reg      reads and changes the registry (host/Reg.h)
//   host watermark lists or deletes the user's watermarks (host/Watermark.h)
//   host print    prints a document through the queue's plug-in (host/print/Print.h)
//   host caps     a queue's device capabilities as applications get them (host/caps/Caps.h)
//   host passcode what the user's pass-code store holds (host/passcode/Passcode.h)
//   host helper   reads and changes driver settings by keyword (host/helper/Helper.h)
//   host pt       converts through the queue's print-ticket provider (host/pt/Pt.h)
//   host settings a queue's saved settings as the property sheets keep them (host/settings/Settings.h)
//   host event    hands a printer event to a queue's plug-in (host/event/Event.h)
//   host jobs     the print jobs the user may see (host/jobs/Jobs.h)
//   host help     this text

#include <cstdio>
#include <cstring>
#include <string>

#include "host/Cbr.h"
#include "host/caps/Caps.h"
#include "host/event/Event.h"
#include "host/CustomSize.h"
#include "host/Demo.h"
#include "host/Devmode.h"
#include "host/Workflow.h"
#include "host/helper/Helper.h"
#include "host/Model.h"
#include "host/Options.h"
#include "host/Discover.h"
#include "host/Queues.h"
#include "host/Reg.h"
#include "host/Snmpv3Setup.h"
#include "host/Status.h"
#include "host/Bidi.h"
#include "host/Ticket.h"
#include "host/Watermark.h"
#include "host/fax/Fax.h"
#include "host/printerevent/PrinterEvent.h"
#include "host/Root.h"
#include "host/jobs/Jobs.h"
#include "host/passcode/Passcode.h"
#include "host/print/Print.h"
#include "host/pt/Pt.h"
#include "host/settings/Settings.h"

namespace {
void PrintUsage(FILE* to) {
    std::fputs("usage: host demo | host queue add|remove|list|snmpv3 ... | host model ... | host help\n"
               "       host ticket export|import ... | host cbr import FILE [-p QUEUE] | host customsize ...\n"
               "       host status QUEUE | host bidi QUEUE READER | host discover ... | host devmode [QUEUE] ...\n"
               "       host workflow [QUEUE] ... | host caps [QUEUE] ... | host helper [QUEUE] ...\n"
               "       host printer-event -p QUEUE EVENT | host fax -p QUEUE --to NAME=NUMBER... FILE\n"
               "       host reg query|add|delete KEY [VALUE] | host watermark -p QUEUE list|delete ID\n"
               "       host print -p QUEUE [-o name=value]... FILE | host passcode -p QUEUE status\n"
               "       host pt [QUEUE] to-ticket|to-devmode|caps|validate ...\n"
               "       host settings [QUEUE] list|save|load|rename|delete|share|unshare|defaults ...\n"
               "       host event [QUEUE] install|upgrade|add-connection|remove | host jobs [-p QUEUE]\n"
               "       (--help for each)\n",
               to);
}

const char kDemoUsage[] =
    "usage: host demo\n"
    "Sets up the demo queue, its driver and its port (once) and runs the main job\n"
    "on it. Needs the store's administrator.\n"
    "Exit codes: 0 done, 1 the store or the queue can't be set up or the job failed,\n"
    "2 bad command line.\n";
}  // namespace

int main(int argc, char** argv) {
    host::FixKovraRoot();
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    const std::string command = argv[1];
    // A root or store that somebody else could have changed is not used.
    bool help = false;
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    std::string why;
    if (!help && !host::CheckRootIsTrusted(why)) {
        std::fprintf(stderr, "host %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    // A command that only reads a queue makes no store where there is none.
    const bool readsQueues = command == "model" || command == "ticket" || command == "cbr" ||
                             command == "customsize" || command == "status" || command == "jobs" ||
                             (command == "queue" && argc > 2 && std::strcmp(argv[2], "list") == 0);
    if (!help && readsQueues) {
        if (const std::string missing = host::MissingStore(); !missing.empty()) {
            if (command == "queue" || command == "jobs") return 0;  // no queues, no jobs
            std::fprintf(stderr, "host %s: %s\n", argv[1], missing.c_str());
            return 1;
        }
    }
    if (command == "demo") {
        host::CommandLine line;
        if (const int rc = host::ParseCommandLine("demo", argc - 1, argv + 1, {}, kDemoUsage, line, 0); rc >= 0)
            return rc;
        return host::RunDemo();
    }
    if (command == "queue" && argc > 2 && std::strcmp(argv[2], "snmpv3") == 0)
        return host::RunSnmpv3Command(argc - 2, argv + 2);
    if (command == "queue")
        return host::RunQueueCommand(argc - 1, argv + 1);
    if (command == "model")
        return host::RunModelCommand(argc - 1, argv + 1);
    if (command == "status")
        return host::RunStatusCommand(argc - 1, argv + 1);
    if (command == "bidi")
        return host::RunBidiCommand(argc - 1, argv + 1);
    if (command == "cbr")
        return host::RunCbrCommand(argc - 1, argv + 1);
    if (command == "ticket")
        return host::RunTicketCommand(argc - 1, argv + 1);
    if (command == "customsize")
        return host::RunCustomSizeCommand(argc - 1, argv + 1);
    if (command == "reg")
        return host::RunRegCommand(argc - 1, argv + 1);
    if (command == "discover")
        return host::RunDiscoverCommand(argc - 1, argv + 1);
    if (command == "devmode")
        return host::RunDevmodeCommand(argc - 1, argv + 1);
    if (command == "caps")
        return host::RunCapsCommand(argc - 1, argv + 1);
    if (command == "watermark")
        return host::RunWatermarkCommand(argc - 1, argv + 1);
    if (command == "fax")
        return host::RunFaxCommand(argc - 1, argv + 1);
    if (command == "event")
        return host::RunEventCommand(argc - 1, argv + 1);
    if (command == "printer-event")
        return host::RunPrinterEventCommand(argc - 1, argv + 1);
    if (command == "workflow")
        return host::RunWorkflowCommand(argc - 1, argv + 1);
    if (command == "print")
        return host::RunPrintCommand(argc - 1, argv + 1);
    if (command == "passcode")
        return host::RunPasscodeCommand(argc - 1, argv + 1);
    if (command == "jobs")
        return host::RunJobsCommand(argc - 1, argv + 1);
    if (command == "helper")
        return host::RunHelperCommand(argc - 1, argv + 1);
    if (command == "pt")
        return host::RunPtCommand(argc - 1, argv + 1);
    if (command == "settings")
        return host::RunSettingsCommand(argc - 1, argv + 1);
    std::fprintf(stderr, "host: unknown command \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
