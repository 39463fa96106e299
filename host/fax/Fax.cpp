/*
 * Sends a document as a LAN fax in two stages: the recipients and the note are written to the
 * queue's fax data file, then the document goes through RunPrintCommand with the job type fax. The
 * cover sheet and the pass code travel separately, as one attribute record handed to that call.
 * Arguments are checked and the pass code is read before the data file is written, and the file
 * must be in place before the print starts. The print's exit code becomes the command's own.
 */
#include "host/fax/Fax.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "host/Options.h"
#include "host/print/Print.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host fax -p QUEUE --to \"NAME=NUMBER[;mailbox=N]\"... [--cover] [--note TEXT]\n"
    "                [--passcode-file FILE] [--pdl ps|pcl5|pclxl] FILE\n"
    "Sends FILE as a LAN fax: the recipients and the note go into the queue's fax\n"
    "job data file as the fax dialog writes them, then the document is printed\n"
    "with the job type fax (host print) and the fax step hands the recipients and\n"
    "the fax settings to the render side. The data file's state is shown after.\n"
    "  -p, --queue QUEUE  the queue\n"
    "  --to RECIPIENT     a recipient: name, fax number, optional mailbox (1-999)\n"
    "  --cover            send a cover sheet (from the user, recipients shown,\n"
    "                     letter paper, A4 where the locale measures metric)\n"
    "  --note TEXT        the cover-sheet note\n"
    "  --passcode-file FILE  the fax pass code, the first line of FILE (a file\n"
    "                     only its owner may read); it is never shown\n"
    "  --pdl LANGUAGE     the document's language (as host print takes it)\n"
    "exit codes: 0 sent; 1 unknown queue, a data file that cannot be written or\n"
    "  a print that failed; 2 bad arguments; 3 the job was cancelled (reason shown)\n";

enum { kQueue = 1, kTo, kNote, kPdl, kCover, kPasscodeFile };

// The first line of an owner-only file; empty with `error` set when the
// file is refused.
std::string ReadPasscodeFile(const std::string& path, std::string& error) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the pass-code file \"" + path + "\"";
        return std::string();
    }
    struct stat st{};
    // The open descriptor is examined, not the path, so the file that passes is the one read
    // below. The mask 077 covers the group and other bits: mode 0600 passes, while 0640 leaves 040
    // and is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        error = "the pass-code file \"" + path + "\" must be the user's own, readable by nobody else (chmod 600)";
        return std::string();
    }
    char buffer[256];
    // One read is enough, since a first line of more than 32 bytes is refused anyway. An error or
    // an empty file leaves the code empty and ends in the same refusal.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string code = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    // Cuts at the first line break of either kind, so "1234" followed by CR LF gives 1234; without
    // a break the whole text stays.
    code = code.substr(0, code.find_first_of("\r\n"));
    if (code.empty() || code.size() > 32) {
        error = "the pass-code file \"" + path + "\" holds no pass code of 1 to 32 characters on its first line";
        return std::string();
    }
    return code;
}

// The user's name for the cover sheet's sender.
std::string SenderName() {
    // The record belongs to the C library and may be overwritten by a later lookup, so the name is
    // copied out at once. A user without an entry gives an empty name.
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_name ? user->pw_name : "";
}

// "NAME=NUMBER[;mailbox=N]".
bool ParseRecipient(const std::string& text, FAX_RECIPIENT& out, std::string& error) {
    // Splits at the first equals sign, since the mailbox option has one of its own.
    // "Ann=555;mailbox=12" splits at 3 into the name Ann and the rest "555;mailbox=12", which the
    // semicolon divides into the number 555 and mailbox 12.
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
        // Without the prefix, end stays null and the option is refused. "mailbox=" alone parses as
        // 0 and fails the range, and "mailbox=12x" leaves end on the x.
        const long value = option.rfind(prefix, 0) == 0 ? std::strtol(option.c_str() + prefix.size(), &end, 10) : -1;
        if (!end || *end || value < 1 || value > 999) {
            error = "a mailbox is mailbox=N with N from 1 to 999: \"" + option + "\"";
            return false;
        }
        mailbox = static_cast<int32_t>(value);
    }
    // Catches "Ann=;mailbox=5", which passes the first check because something does follow the
    // equals sign.
    if (number.empty()) {
        error = "a recipient needs a fax number: \"" + text + "\"";
        return false;
    }
    // Starts from an empty record so that the fields not set here have defined contents; the names
    // are then copied under the fixed field lengths. A mailbox of 0 means none was given.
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
                                         {kPdl, "pdl", 0, "a language"},
                                         {kCover, "cover", 0, nullptr},
                                         {kPasscodeFile, "passcode-file", 0, "a file"}},
                                        kUsage, line, 1);
        rc >= 0)
        return rc;
    const std::string* queue = line.Last(kQueue);
    if (!queue)
        return UsageFault("fax", "-p needs a queue", kUsage);
    // The parser caps the operands at one, so what this still catches is a missing document.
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

    // The fax collection of the job: the cover sheet and the pass code.
    std::string passcode;
    if (const std::string* file = line.Last(kPasscodeFile)) {
        std::string error;
        passcode = ReadPasscodeFile(*file, error);
        // An empty result is the failure signal, as ReadPasscodeFile does not return an empty code
        // as valid. A refused file ends with 1, not with the code for bad arguments.
        if (passcode.empty()) {
            std::fprintf(stderr, "host fax: %s\n", error.c_str());
            return 1;
        }
    }
    auto id = [](int32_t f) { return AttributeBytesFeatureId(f); };
    auto option = [](int32_t v) { return AttributeBytesOptionValue(AttributeBytesValueId(v), true); };
    AttributeBytesRawList fax;
    const bool metric = OperatingSystem().IsMetricCountry();
    if (line.Has(kCover)) {
        AttributeBytesRawList sheet;
        sheet.AddAttributeBytes(id(366), AttributeBytesStringValue(CKString::FromUtf8(SenderName()), true));
        sheet.AddAttributeBytes(id(372), option(7172));  // watermark blended
        // Paper sizes in tenths of a millimetre: A4 is 210.0 by 297.0, and letter, 8.5 by 11
        // inches, is 215.9 by 279.4.
        sheet.AddAttributeBytes(id(375), AttributeBytesIntegerValue(metric ? 2100 : 2159, true));
        sheet.AddAttributeBytes(id(376), AttributeBytesIntegerValue(metric ? 2970 : 2794, true));
        fax.AddAttributeBytes(id(334), option(8211));  // cover sheet on
        fax.AddAttributeBytes(id(335), option(8360));  // recipients shown
        fax.AddAttributeBytes(id(336), option(8370));  // sender shown
        // The sheet's settings become a list nested inside the fax list; sheet is moved from here
        // and must not be used afterwards.
        fax.AddAttributeBytes(id(363), AttributeBytesListValue(1, std::move(sheet), true));
    }
    if (!passcode.empty()) {
        // The render side's reversible job form.
        fax.AddAttributeBytes(id(1019), AttributeBytesDataBlobValue(DataEncrypter::EncryptStringWithKovraSimple1(
                                                                        CKString::FromUtf8(passcode)),
                                                                    true));
        fax.AddAttributeBytes(id(1020), option(8795));
    }
    // Stays null when there is neither a cover sheet nor a pass code, and then no extra record is
    // handed to the print. It must outlive the print call, which gets a plain pointer to it.
    std::unique_ptr<AttributeBytes> faxRecord;
    if (line.Has(kCover) || !passcode.empty())
        faxRecord = std::make_unique<AttributeBytes>(id(332), AttributeBytesListValue(1, std::move(fax), true));

    plat::PrinterHandle printer = nullptr;
    if (plat::OpenPrinter(plat::Utf8ToUtf16(*queue), &printer, nullptr) != plat::ERROR_SUCCESS || !printer) {
        std::fprintf(stderr, "host fax: unknown queue \"%s\"\n", queue->c_str());
        return 1;
    }
    LanFaxVerticalFeature feature;
    feature.SetPrinterContext(printer, nullptr, true, false);
    plat::ClosePrinter(printer);
    const CKString path = feature.GetFaxDataFilePath();
    // Written before the print starts because the fax step of the job takes its recipients from
    // this file.
    if (!faxdata::Write(path, data, true)) {
        std::fprintf(stderr, "host fax: the fax data file %s cannot be written\n", path.ToUtf8().c_str());
        return 1;
    }
    std::printf("fax data file: %s, %zu recipient(s)\n", path.ToUtf8().c_str(), data.recipients.size());
    // Built here just to report its size; the block itself is not passed on to the print.
    const ByteBuffer block = LanFaxVerticalFeature::FaxRecipientBlock(faxdata::RecipientsBuffer(data.recipients));
    std::printf("recipient block for the render side: %zu bytes\n", block.size());
    for (size_t i = 0; i < data.recipients.size(); ++i)
        std::printf("  %zu: %s, mailbox %d\n", i + 1,
                    FaxRecipientFieldText(data.recipients[i].faxNumber, FAX_RECIPIENT::kFaxNumberLength)
                        .ToUtf8()
                        .c_str(),
                    data.recipients[i].mailbox);
    if (line.Has(kCover))
        std::printf("cover sheet: from %s, recipients shown, %s paper\n", SenderName().c_str(),
                    metric ? "A4" : "letter");
    if (!passcode.empty())
        std::printf("pass code: from %s (not shown)\n", line.Last(kPasscodeFile)->c_str());
    // Empties the buffer so that these lines come out ahead of anything the print step writes by
    // another route.
    std::fflush(stdout);

    std::vector<std::string> args = {"print", "-p", *queue, "-o", "kdrv-job-type=fax"};
    if (const std::string* pdl = line.Last(kPdl)) {
        args.push_back("--pdl");
        args.push_back(*pdl);
    }
    // Ends the options, so that a document whose name begins with a dash is still taken as the
    // operand.
    args.push_back("--");
    args.push_back(line.operands[0]);
    // Collected only once args is complete: adding to args could move its strings and leave these
    // pointers dangling. The closing null follows the argv convention and is not counted in the
    // size passed on.
    std::vector<char*> argvPrint;
    for (std::string& a : args)
        argvPrint.push_back(a.data());
    argvPrint.push_back(nullptr);
    std::vector<const AttributeBytes*> extra;
    if (faxRecord)
        extra.push_back(faxRecord.get());
    const int rc = RunPrintCommand(static_cast<int>(args.size()), argvPrint.data(), extra);
    std::fflush(stdout);
    // Looked up after the print whatever its result was, so the line shows what the job really
    // left behind.
    std::printf("fax data file after the job: %s\n",
                OperatingSystem().FileExists(path) ? "kept (the preferences keep recipients or notes)" : "removed");
    return rc;
}

}  // namespace host
