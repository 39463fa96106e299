#include "host/fax/Fax.h"

#include <cstdio>
#include <string>
#include <vector>

#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "host/Options.h"
#include "host/print/Print.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/env/OperatingSystem.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host fax -p QUEUE --to \"NAME=NUMBER[;mailbox=N]\"... [--note TEXT] [--pdl ps|pcl5|pclxl] FILE\n"
    "Sends FILE as a LAN fax: the recipients and the note go into the queue's fax\n"
    "job data file as the fax dialog writes them, then the document is printed\n"
    "with the job type fax (host print) and the fax step hands the recipients and\n"
    "the fax settings to the render side. The data file's state is shown after.\n"
    "  -p, --queue QUEUE  the queue\n"
    "  --to RECIPIENT     a recipient: name, fax number, optional mailbox (1-999)\n"
    "  --note TEXT        the cover-sheet note\n"
    "  --pdl LANGUAGE     the document's language (as host print takes it)\n"
    "exit codes: 0 sent; 1 unknown queue, a data file that cannot be written or\n"
    "  a print that failed; 2 bad arguments; 3 the job was cancelled (reason shown)\n";

enum { kQueue = 1, kTo, kNote, kPdl };

// "NAME=NUMBER[;mailbox=N]".
bool ParseRecipient(const std::string& text, FAX_RECIPIENT& out, std::string& error) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        error = "a recipient is NAME=NUMBER: \"" + text + "\"";
        return false;
    }
    std::string number = text.substr(equals + 1);
    int32_t mailbox = 0;
    if (const size_t semi = number.find(';'); semi != std::string::npos) {
        const std::string option = number.substr(semi + 1);
        number = number.substr(0, semi);
        const std::string prefix = "mailbox=";
        char* end = nullptr;
        const long value = option.rfind(prefix, 0) == 0 ? std::strtol(option.c_str() + prefix.size(), &end, 10) : -1;
        if (!end || *end || value < 1 || value > 999) {
            error = "a mailbox is mailbox=N with N from 1 to 999: \"" + option + "\"";
            return false;
        }
        mailbox = static_cast<int32_t>(value);
    }
    if (number.empty()) {
        error = "a recipient needs a fax number: \"" + text + "\"";
        return false;
    }
    out = MakeEmptyFaxRecipient();
    const CKString name(std::u16string_view(plat::Utf8ToUtf16(text.substr(0, equals))));
    const CKString fax(std::u16string_view(plat::Utf8ToUtf16(number)));
    CopyToFaxRecipientField(out.name, FAX_RECIPIENT::kNameLength, name);
    CopyToFaxRecipientField(out.faxNumber, FAX_RECIPIENT::kFaxNumberLength, fax);
    out.mailbox = mailbox;
    out.type = FAX_RECIPIENT::kTypePersonalEntry;
    return true;
}

}  // namespace

int RunFaxCommand(int argc, char** argv) {
    CommandLine line;
    if (const int rc = ParseCommandLine("fax", argc, argv,
                                        {{kQueue, "queue", 'p', "a queue"},
                                         {kTo, "to", 0, "a recipient"},
                                         {kNote, "note", 0, "a text"},
                                         {kPdl, "pdl", 0, "a language"}},
                                        kUsage, line, 1);
        rc >= 0)
        return rc;
    const std::string* queue = line.Last(kQueue);
    if (!queue)
        return UsageFault("fax", "-p needs a queue", kUsage);
    if (line.operands.size() != 1)
        return UsageFault("fax", "which document?", kUsage);
    faxdata::FaxJobData data;
    for (const std::string& to : line.All(kTo)) {
        FAX_RECIPIENT r;
        std::string error;
        if (!ParseRecipient(to, r, error))
            return UsageFault("fax", error, kUsage);
        data.recipients.push_back(r);
    }
    if (data.recipients.empty())
        return UsageFault("fax", "--to needs at least one recipient", kUsage);
    if (data.recipients.size() > static_cast<size_t>(faxdata::kMaxRecipients))
        return UsageFault("fax", "at most 1000 recipients", kUsage);
    if (const std::string* note = line.Last(kNote))
        data.note = CKString(std::u16string_view(plat::Utf8ToUtf16(*note)));

    plat::PrinterHandle printer = nullptr;
    if (plat::OpenPrinter(plat::Utf8ToUtf16(*queue), &printer, nullptr) != plat::ERROR_SUCCESS || !printer) {
        std::fprintf(stderr, "host fax: unknown queue \"%s\"\n", queue->c_str());
        return 1;
    }
    LanFaxVerticalFeature feature;
    feature.SetPrinterContext(printer, nullptr, true, false);
    plat::ClosePrinter(printer);
    const CKString path = feature.GetFaxDataFilePath();
    if (!faxdata::Write(path, data, true)) {
        std::fprintf(stderr, "host fax: the fax data file %s cannot be written\n", path.ToUtf8().c_str());
        return 1;
    }
    std::printf("fax data file: %s, %zu recipient(s)\n", path.ToUtf8().c_str(), data.recipients.size());
    const ByteBuffer block = LanFaxVerticalFeature::FaxRecipientBlock(faxdata::RecipientsBuffer(data.recipients));
    std::printf("recipient block for the render side: %zu bytes\n", block.size());
    for (size_t i = 0; i < data.recipients.size(); ++i)
        std::printf("  %zu: %s, mailbox %d\n", i + 1,
                    FaxRecipientFieldText(data.recipients[i].faxNumber, FAX_RECIPIENT::kFaxNumberLength)
                        .ToUtf8()
                        .c_str(),
                    data.recipients[i].mailbox);
    std::fflush(stdout);

    std::vector<std::string> args = {"print", "-p", *queue, "-o", "kdrv-job-type=fax"};
    if (const std::string* pdl = line.Last(kPdl)) {
        args.push_back("--pdl");
        args.push_back(*pdl);
    }
    args.push_back("--");
    args.push_back(line.operands[0]);
    std::vector<char*> argvPrint;
    for (std::string& a : args)
        argvPrint.push_back(a.data());
    argvPrint.push_back(nullptr);
    const int rc = RunPrintCommand(static_cast<int>(args.size()), argvPrint.data());
    std::fflush(stdout);
    std::printf("fax data file after the job: %s\n",
                OperatingSystem().FileExists(path) ? "kept (the preferences keep recipients or notes)" : "removed");
    return rc;
}

}  // namespace host
