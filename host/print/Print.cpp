/*
 * Prints one document on a queue by playing the application's part and showing what the queue's UI
 * plug-in answers. RunPrintCommand owns the loaded core driver and hands it to Run, which checks
 * the arguments, files, queue and driver, builds the job's devmode and then adds the job to the
 * spooler. From there the job takes the device-context path in Run itself or the XPS print path in
 * RunXpsPrintPath. Both send document events in a fixed order and read the start-of-document
 * report to learn whether a step cancelled the job. Prompts raised meanwhile are answered by
 * ScriptedPrompts from a file.
 */
#include "host/print/Print.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/Options.h"
#include "host/coredriver/CoreDriverUi.h"
#include "host/coredriver/JobDataStore.h"
#include "host/coredriver/RenderSide.h"
#include "host/driver/QueueCoreDriver.h"
#include "modellib/datamodel/CoreDllPerThreadStorage.h"
#include "modellib/deviceinterface/readers/DeviceNames.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/spooler/DocumentEvents.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/JobControlHook.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host print -p QUEUE [-o name=value]... [--pdl ps|pcl5|pclxl|xps] [--pages N]\n"
    "                  [--devmode FILE] [--name NAME] [--show-escapes]\n"
    "                  [--gdi|--xps|--xps-path] [--ticket FILE] FILE\n"
    "Prints FILE on the queue as an application does: the spooler makes a job,\n"
    "the core driver a device context, and the document events run through the\n"
    "queue's UI plug-in. Shows each event and its answer, the start-document\n"
    "steps, the job's client job data (pass codes masked), its per-job items,\n"
    "the escapes sent to the render side and how the job ended.\n"
    "  -p, --queue QUEUE  the queue\n"
    "  -o name=value      a job setting, by its feature and value name\n"
    "                     (several -o; for instance -o kdrv-watermark=1)\n"
    "  --pdl LANGUAGE     the document's language: ps, pcl5, pclxl or xps (default:\n"
    "                     the queue's); a language the queue does not print is refused\n"
    "  --pages N          pages of the document (1 to 9999, default 1)\n"
    "  --devmode FILE     the application's devmode (a whole devmode, as host devmode\n"
    "                     writes it) instead of the queue's; -o settings apply to it\n"
    "  --name NAME        the document's name (default: the FILE's name)\n"
    "  --show-escapes     also the escapes of the per-job data\n"
    "  --gdi, --xps       an application's device context on a queue with a GDI\n"
    "                     or an XPS driver (default: as the queue's driver is)\n"
    "  --xps-path         the XPS print path: the document sent as XPS to a queue\n"
    "                     with an XPS driver (the start of the document runs at\n"
    "                     its first page)\n"
    "  --ticket FILE      the job's print ticket (XPS print path), sent with the\n"
    "                     sequence's print-ticket event\n"
    "  --answers FILE     the answers to the print-time prompts, one name=value a line\n"
    "                     (a file only its owner may read): secure-print-passcode=CODE,\n"
    "                     accounting-user-id=ID, accounting-account-id=ID,\n"
    "                     accounting-billing-id=ID, accounting-user-passcode=CODE,\n"
    "                     accounting-billing-passcode=CODE, print-warning=fix, go-on or\n"
    "                     go-on-do-not-show-again, ldap-email-address=ADDRESS,\n"
    "                     ldap-password=PASSWORD, cancel=secure-print, accounting,\n"
    "                     print-warning or ldap; a prompt without an answer is cancelled\n"
    "  --non-interactive  show no prompts: a job that needs one is cancelled\n"
    "exit codes: 0 printed; 1 unknown queue, unreadable FILE or answers file, a\n"
    "  language the queue does not print, a path its driver does not take, or\n"
    "  the queue's driver could not be loaded; 2 bad arguments;\n"
    "  3 the job was cancelled by a step (named)\n";

// Option ids tie the table given to ParseCommandLine to the later Has, Last and All lookups in
// Run. A new option needs an entry in both this list and that table.
enum { kQueue = 1, kSet, kPdl, kPages, kShowEscapes, kAnswers, kNonInteractive, kDevmode, kName, kGdi, kXps, kXpsPath,
       kTicket };

std::string U8(const std::u16string& s) { return plat::Utf16ToUtf8(s); }

// Answers 1, the exit code for a failure, so that callers can write return Fail(...). Bad
// arguments go through UsageFault instead and end with 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "host print: %s\n", message.c_str());
    return 1;
}

struct Language {
    const char* name;
    uint64_t flag;
};
// Used in both directions: --pdl looks up a flag by name and LanguageName looks up a name by flag.
// The order matters for a queue with several languages, because LanguageName takes the first row
// that matches.
constexpr Language kLanguages[] = {{"ps", 0x200}, {"pcl5", 0x80}, {"pclxl", 0x40}, {"xps", 0x400}};

// Names one language even if several flags are set. With 0x240 both ps (0x200) and pclxl (0x40)
// match, and ps is answered because its row comes first. Zero, which Run uses when the capability
// cannot be read, gives "unknown".
const char* LanguageName(uint64_t flags) {
    for (const Language& l : kLanguages)
        if (flags & l.flag)
            return l.name;
    return "unknown";
}

// The job's client job data fields by number.
const char* FieldName(uint32_t field) {
    switch (field) {
    case 13: return "accounting user id";
    case 14: return "account id";
    case 15: return "account type";
    case 25: return "billing id";
    case 26: return "accounting user pass code";
    case 27: return "billing pass code";
    case 29: return "enter at device";
    case 30: return "secure-print pass code";
    case 31: return "user's domain";
    case 33: return "application";
    case 34: return "application version";
    case 37: return "watermark description";
    case 38: return "fax watermark description";
    case 39: return "LAN-fax description";
    case 42: return "banner text";
    case 43: return "banner metrics";
    case 44: return "LAN-fax data file";
    case 45: return "user identity";
    case 46: return "computer";
    case 47: return "domain";
    case 51: return "LDAP identity";
    default: return "field";
    }
}

// The fields that hold pass codes, which PrintFields replaces with asterisks. The numbers must
// agree with those in FieldName, and a new field that holds a pass code has to be added here or
// its value is printed.
bool IsSecretField(uint32_t field) { return field == 26 || field == 27 || field == 30; }

// ---- -o name=value into the devmode's document settings

// One -o as a record of the document-property list; false after a message.
bool ParseJobSetting(const std::string& option, std::unique_ptr<AttributeBytes>& out) {
    // The first equals sign splits the option, so the value may contain more of them: a=b=c sets a
    // to b=c. An empty name or an empty value is refused, which is why the number parsing below
    // can count on at least one character.
    const size_t equals = option.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size()) {
        std::fprintf(stderr, "host print: malformed option \"%s\" (expected name=value)\n", option.c_str());
        return false;
    }
    const std::string name = option.substr(0, equals);
    const std::string text = option.substr(equals + 1);
    const FeatureTableRow* found = nullptr;
    // The walk has no early exit, so the test on found keeps the first matching row. Rows for list
    // items are passed over, since they do not stand for a setting of their own. The row's address
    // is used after the walk has ended, so the rows must outlive it.
    ForEachFeatureTableRow([&](const FeatureTableRow& row) {
        if (!found && !row.IsListItemRow() && name == row.UniqueName())
            found = &row;
    });
    if (!found) {
        std::fprintf(stderr, "host print: unknown option \"%s\"\n", name.c_str());
        return false;
    }
    const AttributeBytesFeatureId feature(found->featureEnum);
    // Reports the reason with the option's name and text and answers false, so that each refusal
    // below is a single return.
    auto bad = [&](const char* why) {
        std::fprintf(stderr, "host print: %s for %s: \"%s\"\n", why, name.c_str(), text.c_str());
        return false;
    };
    switch (found->syntax) {
    case AttributeValueKinds::AVTE_OPTION: {
        // 5001 is treated as the lookup's answer for a text that is not in the feature's
        // vocabulary. Such a text is still accepted when the feature's syntax is a name or a set
        // of names, and is then stored as a new value under that name. For other syntaxes it is an
        // error.
        const int32_t value = DeviceNames::FindVocabularyValue(found->featureEnum, CKString::FromUtf8(text));
        if (value != 5001)
            out = std::make_unique<AttributeBytes>(feature, AttributeBytesOptionValue(AttributeBytesValueId(value), true));
        else if (found->cpssSyntax == CpssSyntax::ECPSS_NAME || found->cpssSyntax == CpssSyntax::ECPSS_1SETOF_NAME)
            out = std::make_unique<AttributeBytes>(
                feature, AttributeBytesOptionValue(AttributeBytesNewValueId(CKString::FromUtf8(text)), true));
        else
            return bad("unknown value");
        return true;
    }
    case AttributeValueKinds::AVTE_INTEGER: {
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(text.c_str(), &end, 10);
        // Rejects trailing characters, as in 12x, and numbers outside 32 bits. The range test is
        // needed besides ERANGE because long can be wider than the record's value: 3000000000 fits
        // a 64-bit long but not an int32_t, and the cast below would change it.
        if (!end || *end || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
            return bad("not a number");
        out = std::make_unique<AttributeBytes>(feature, AttributeBytesIntegerValue(static_cast<int32_t>(number), true));
        return true;
    }
    case AttributeValueKinds::AVTE_BOOLEAN:
        // The spelling is exact: True, 1 and yes are all refused.
        if (text != "true" && text != "false")
            return bad("not true or false");
        out = std::make_unique<AttributeBytes>(feature, AttributeBytesBooleanValue(text == "true", true));
        return true;
    case AttributeValueKinds::AVTE_STRING:
        out = std::make_unique<AttributeBytes>(feature, AttributeBytesStringValue(CKString::FromUtf8(text), true));
        return true;
    default:
        std::fprintf(stderr, "host print: %s cannot be set here\n", name.c_str());
        return false;
    }
}

// Adds the records to the document settings of the devmode (a record of
// the same feature is replaced); false when they do not fit.
bool ApplyJobSettings(std::vector<uint8_t>& devmode, const std::vector<std::unique_ptr<AttributeBytes>>& settings) {
    if (settings.empty())
        return true;
    // Works directly on the vector's bytes, so a successful write below changes the caller's
    // devmode in place. The vector is not enlarged here, and the new state has to fit into the
    // devmode as it is.
    KDevmode dm(devmode.data(), devmode.size(), false);
    if (!dm.HasOemBlock())
        return false;
    // Starts from the attributes the devmode already holds, so settings that are not named on the
    // command line survive. A devmode without this attribute starts from an empty container.
    PersistentAttributes container;
    if (const ByteBuffer* state = dm.GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES); state && !state->empty())
        container = PersistentAttributes(*state, false, nullptr);
    const AttributeBytesNameSpacesId& docs = PersistentAttributes::GetDataModelDocPropNameSpaceId();
    AttributeBytesRawList raw;
    container.GetAttributeBytesListForNameSpace(docs, raw);
    // The raw list is turned into an indexed one so that a record can be added by its feature.
    // Records are added in the order given, so with the same feature twice the later one stands.
    // The result then goes back into the raw list, the form the container takes.
    AttributeBytesIndexedList indexed(raw);
    for (const auto& record : settings)
        indexed.AddAttributeBytes(*record);
    raw.ImportFromIndexedList(indexed);
    container.SetAttributeBytesListForNameSpace(docs, raw);
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    // Both steps must succeed: the first changes the attribute in the KDevmode object and the
    // second writes the attributes into the devmode's block. Without the second the plug-in would
    // be sent the old settings.
    return dm.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, state) && dm.WriteAttributesToOemBlock(false);
}

// ---- what the render side saw

struct SeenEscape {
    uint32_t code;
    std::vector<uint8_t> input;
    int32_t answer;
};

// Collects the escapes sent to the application's device context, with their input and answer. The
// escape handler adds to it during the job; Run stops it when the job's events are over and then
// takes the list. A lock guards each of these calls.
class EscapeLog {
public:
    void Add(uint32_t code, const uint8_t* in, size_t size, int32_t answer) {
        std::lock_guard<std::mutex> hold(m_lock);
        // The input is copied, because the caller's buffer is its own after the escape returns. A
        // null pointer is recorded as no bytes, whatever the size says.
        if (m_bRecording)
            m_vSeen.push_back({code, std::vector<uint8_t>(in, in + (in ? size : 0)), answer});
    }
    void Stop() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_bRecording = false;
    }
    // Hands the list over by moving it, so this is meant to be called once, after Stop.
    std::vector<SeenEscape> Take() {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::move(m_vSeen);
    }

private:
    std::mutex m_lock;
    bool m_bRecording = true;
    std::vector<SeenEscape> m_vSeen;
};

// The three escape codes that carry the per-job data. There can be many of them in a job, so
// PrintEscapes just counts them unless --show-escapes is given.
bool IsJobDataEscape(uint32_t code) { return code == 0xF43574AA || code == 0xF43574AB || code == 0xF43574AC; }

// Answers the digest as 64 lower-case hex digits, two for each of its 32 bytes, or a question mark
// if the hash could not be made. It lets two runs be compared without printing whole escape
// inputs.
std::string Sha256(const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return "?";
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

void PrintEscapes(const std::vector<SeenEscape>& seen, bool all) {
    size_t hidden = 0;
    for (const SeenEscape& e : seen) {
        if (!all && IsJobDataEscape(e.code)) {
            ++hidden;
            continue;
        }
        std::printf("escape 0x%08X: %zu bytes", e.code, e.input.size());
        // Shows at most the first 16 bytes. An input of 20 bytes prints 16 of them and then
        // "...]", one of 4 bytes prints all four and "]", and an empty one prints no brackets at
        // all. The size and the digest still cover the whole input.
        const size_t shown = e.input.size() < 16 ? e.input.size() : 16;
        for (size_t i = 0; i < shown; ++i)
            std::printf("%s%02X", i == 0 ? " [" : " ", e.input[i]);
        std::printf("%s, sha256 %s, answer %d\n", shown == 0 ? "" : shown < e.input.size() ? " ...]" : "]",
                    Sha256(e.input).c_str(), e.answer);
    }
    if (hidden)
        std::printf("escapes of the per-job data: %zu (--show-escapes lists them)\n", hidden);
}

// Splits the job's parameter string at semicolons and shows the entries that look like client job
// data: S or L, a field number, an equals sign and the value. For example S13=anna prints "field
// 13 (accounting user id): anna" and S30=2468 prints field 30 with asterisks. Other entries are
// skipped without a message.
void PrintFields(const std::u16string& parameters) {
    size_t start = 0;
    bool any = false;
    while (start < parameters.size()) {
        size_t end = parameters.find(u';', start);
        if (end == std::u16string::npos)
            end = parameters.size();
        const std::u16string entry = parameters.substr(start, end - start);
        // Set before the checks, so that a skipped entry still moves the loop on. After the last
        // entry start lies past the end of the string, which ends the loop.
        start = end + 1;
        const size_t equals = entry.find(u'=');
        if (entry.size() < 2 || equals == std::u16string::npos || (entry[0] != u'S' && entry[0] != u'L'))
            continue;
        const uint32_t field = static_cast<uint32_t>(std::strtoul(U8(entry.substr(1, equals - 1)).c_str(), nullptr, 10));
        // An empty value is reported before the secrecy test, so S30= shows (empty) and not
        // asterisks. That tells a missing pass code from one that was entered.
        const std::string value = equals + 1 == entry.size() ? "(empty)"
                                  : IsSecretField(field) ? "********"
                                                         : U8(entry.substr(equals + 1));
        std::printf("field %u (%s): %s\n", field, FieldName(field), value.c_str());
        any = true;
    }
    if (!any)
        std::printf("no client job data fields\n");
}

// Reads the listed items of the per-job data back through the device context and prints those that
// are present and not empty. It has to run while the context still exists, so Run calls it before
// DeleteDC.
void PrintItems(plat::PrinterHandle printer, HDC dc) {
    VirtualizedPDevJobDataMgr data(dc, printer, 0u);
    struct Item {
        uint32_t id;
        const char* name;
        char kind;  // b bytes, d 32-bit, s text
    };
    static constexpr Item kItems[] = {{1, "document devmode", 'b'}, {3, "preparation text", 's'},
                                      {4, "EMF job deleted", 'd'},  {5, "output discarded", 'd'},
                                      {6, "output redirection", 's'}, {7, "job name", 's'},
                                      {11, "internal job", 'd'},    {12, "watermark marker", 'd'},
                                      {16, "job id", 'd'},          {19, "LAN-fax marker", 'd'}};
    for (const Item& item : kItems) {
        std::vector<uint8_t> bytes;
        if (!data.GetBinaryValue(item.id, bytes) || bytes.empty())
            continue;
        // A 32-bit item is shown as a number just when it really holds four bytes; with another
        // size it falls through to the byte count. The binary read above serves to test presence
        // and size, and the value is then read again in its own type.
        if (item.kind == 'd' && bytes.size() == 4) {
            uint32_t v = 0;
            data.GetDwordValue(item.id, v);
            std::printf("item %u (%s): %u (0x%08X)\n", item.id, item.name, v, v);
        } else if (item.kind == 's') {
            CKString text;
            data.GetStringValue(item.id, text);
            std::printf("item %u (%s): \"%s\"\n", item.id, item.name, text.ToUtf8().c_str());
        } else {
            std::printf("item %u (%s): %zu bytes\n", item.id, item.name, bytes.size());
        }
    }
}

// The answers of the print-time prompts, from the --answers file.
class ScriptedPrompts : public PrintTimePromptProvider {
public:
    explicit ScriptedPrompts(bool interactive) : m_bInteractive(interactive) {}

    // Empty, or why the file is refused.
    std::string Load(const std::string& path) {
        // O_NOFOLLOW makes the open fail if the path's last part is a symbolic link. The checks
        // that follow use fstat on the open descriptor, so they describe the very file that is
        // read, even if the name is pointed elsewhere in the meantime.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return "cannot read the answers file \"" + path + "\"";
        struct stat st{};
        std::string text;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // The mask 077 covers all rights of group and others: mode 0600 leaves 0 and passes, while
        // 0640 leaves 040 and is refused. The owner must also be the real user who runs the
        // command.
        if (ok && (st.st_uid != ::getuid() || (st.st_mode & 077) != 0)) {
            ::close(fd);
            return "the answers file \"" + path + "\" holds secrets: it must be the user's own, readable by nobody else (chmod 600)";
        }
        char buffer[4096];
        ssize_t n = 0;
        // n keeps the last result of read: 0 at the end of the file and negative on an error,
        // which is tested after the loop. No further block is read once 65536 bytes are held.
        while (ok && (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
            text.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        if (!ok || n < 0)
            return "cannot read the answers file \"" + path + "\"";
        size_t from = 0;
        int number = 0;
        while (from < text.size()) {
            size_t to = text.find('\n', from);
            if (to == std::string::npos)
                to = text.size();
            std::string entry = text.substr(from, to - from);
            from = to + 1;
            // Comment lines and empty lines are counted too, so the number in an error message
            // matches what an editor shows.
            ++number;
            if (!entry.empty() && entry.back() == '\r')
                entry.pop_back();
            if (entry.empty() || entry[0] == '#')
                continue;
            // Without an equals sign the key is the whole line, and the test on equals below
            // refuses it. The message names the line's number and not its text, since the text may
            // be a secret.
            const size_t equals = entry.find('=');
            const std::string key = entry.substr(0, equals);
            if (equals == std::string::npos || !IsKnownAnswer(key))
                return "line " + std::to_string(number) + " of the answers file is no answer (name=value; names: " +
                       "secure-print-passcode, accounting-user-id, accounting-account-id, accounting-billing-id, "
                       "accounting-user-passcode, accounting-billing-passcode, print-warning, ldap-email-address, "
                       "ldap-password, cancel)";
            // cancel may be given several times, one prompt each, so its values are collected in a
            // list. For the other names a repeated line replaces the earlier answer. An empty
            // value is kept and counts as an answer.
            if (key == "cancel")
                m_vCancelled.push_back(entry.substr(equals + 1));
            else
                m_mAnswers[key] = entry.substr(equals + 1);
        }
        return std::string();
    }

    bool MayPrompt() override { return m_bInteractive; }

    // A cancel line wins over an answer, and a missing answer counts as a cancel. On true the
    // record carries the pass code from the file. Whether a code was stored before changes just
    // the wording of the message, which shows asterisks in place of the code.
    bool SecurePrint(const CKString&, SecurePrintPromptRecord& record) override {
        const auto answer = m_mAnswers.find("secure-print-passcode");
        if (Cancelled("secure-print") || answer == m_mAnswers.end()) {
            Tell("secure print", "cancelled");
            return false;
        }
        record.passcode = CKString::FromUtf8(answer->second);
        Tell("secure print", record.stored ? "pass code confirmed (********)" : "pass code entered (********)");
        return true;
    }

    bool Accounting(const CKString&, AccountingEntryData& record) override {
        bool any = false;
        // Copies one answer into its field and notes that there was one. A field without an answer
        // keeps the value the record came with, so a file may supply a single id and leave the
        // rest as they were.
        auto take = [&](const char* key, CKString& field) {
            const auto answer = m_mAnswers.find(key);
            if (answer == m_mAnswers.end())
                return;
            field = CKString::FromUtf8(answer->second);
            any = true;
        };
        take("accounting-user-id", record.userId);
        take("accounting-account-id", record.accountId);
        take("accounting-billing-id", record.billingId);
        take("accounting-user-passcode", record.userPasscode);
        take("accounting-billing-passcode", record.billingPasscode);
        // One answered field is enough to accept the prompt; none at all cancels it. The line
        // printed below names the user id and the account id but leaves out the pass codes.
        if (Cancelled("accounting") || !any) {
            Tell("job accounting", "cancelled");
            return false;
        }
        const std::string text = "ids entered (user id " + record.userId.ToUtf8() + ", account id " +
                                 record.accountId.ToUtf8() + ")";
        Tell("job accounting", text.c_str());
        return true;
    }

    // The address is shown, the password never.
    bool LdapIdentity(const CKString&, CKString& emailAddress, CKString& password) override {
        const auto address = m_mAnswers.find("ldap-email-address");
        const auto secret = m_mAnswers.find("ldap-password");
        // The address may come from the file or already be filled in by the caller, and the file's
        // address wins. The password has to come from the file; without it the prompt is
        // cancelled.
        if (Cancelled("ldap") || (address == m_mAnswers.end() && emailAddress.IsEmpty()) ||
            secret == m_mAnswers.end()) {
            Tell("LDAP print", "cancelled");
            return false;
        }
        if (address != m_mAnswers.end())
            emailAddress = CKString::FromUtf8(address->second);
        password = CKString::FromUtf8(secret->second);
        const std::string text = "identity entered (" + emailAddress.ToUtf8() + ", password ********)";
        Tell("LDAP print", text.c_str());
        return true;
    }

    bool PrintWarning(const CKString&, bool& fix, bool& doNotShowAgain) override {
        const auto answer = m_mAnswers.find("print-warning");
        // Both results are cleared first, so a cancelled prompt leaves no old choice behind. The
        // answer go-on sets neither of them and still returns true: the job continues as it is and
        // the warning may appear again.
        fix = doNotShowAgain = false;
        if (Cancelled("print-warning") || answer == m_mAnswers.end()) {
            Tell("print warning", "cancelled");
            return false;
        }
        fix = answer->second == "fix";
        doNotShowAgain = answer->second == "go-on-do-not-show-again";
        Tell("print warning", answer->second.c_str());
        return true;
    }

private:
    // The names Load accepts. They have to match the keys the prompt methods look up and the list
    // in Load's error message, so a new answer is added in all of these places.
    static bool IsKnownAnswer(const std::string& key) {
        for (const char* known : {"secure-print-passcode", "print-warning", "accounting-user-id", "accounting-account-id",
                                  "accounting-billing-id", "accounting-user-passcode", "accounting-billing-passcode",
                                  "ldap-email-address", "ldap-password", "cancel"})
            if (key == known)
                return true;
        return false;
    }
    bool Cancelled(const std::string& prompt) const {
        for (const std::string& c : m_vCancelled)
            if (c == prompt)
                return true;
        return false;
    }
    // Flushed at once, so that the line is out before the print work goes on and keeps its place
    // if stdout is a file or a pipe.
    static void Tell(const char* prompt, const char* answer) {
        std::printf("  prompt %s: %s\n", prompt, answer);
        std::fflush(stdout);
    }

    bool m_bInteractive;
    std::map<std::string, std::string> m_mAnswers;
    std::vector<std::string> m_vCancelled;
};

// Installs the provider for the length of a scope and removes it on every way out, an exception
// included. The provider is kept by address, so it must be declared before this object; locals are
// destroyed in reverse order, and the pointer is then cleared before the provider goes.
struct PromptsInstalled {
    explicit PromptsInstalled(PrintTimePromptProvider& provider) { InstallPrintTimePromptProvider(&provider); }
    ~PromptsInstalled() { InstallPrintTimePromptProvider(nullptr); }
};

const char* EventName(int32_t event) {
    switch (event) {
    case docevent::kCreateDcPre: return "CREATEDCPRE";
    case docevent::kCreateDcPost: return "CREATEDCPOST";
    case docevent::kStartDoc: return "STARTDOC";
    case docevent::kStartDocPost: return "STARTDOCPOST";
    case docevent::kStartPage: return "STARTPAGE";
    case docevent::kEndPage: return "ENDPAGE";
    case docevent::kEndDoc: return "ENDDOC";
    case docevent::kEndDocPost: return "ENDDOCPOST";
    case docevent::kAbortDoc: return "ABORTDOC";
    case docevent::kDeleteDc: return "DELETEDC";
    default: return "event";
    }
}

const char* XpsEventName(int32_t event) {
    switch (event) {
    case docevent::kXpsSequencePre: return "SEQUENCE-PRE";
    case docevent::kXpsSequencePrintTicketPre: return "SEQUENCE-TICKET-PRE";
    case docevent::kXpsDocumentPre: return "DOCUMENT-PRE";
    case docevent::kXpsDocumentPrintTicketPre: return "DOCUMENT-TICKET-PRE";
    case docevent::kXpsPagePrintTicketPre: return "PAGE-TICKET-PRE";
    case docevent::kXpsFixedPagePre: return "PAGE-PRE";
    case docevent::kXpsFixedPagePost: return "PAGE-POST";
    case docevent::kXpsDocumentPost: return "DOCUMENT-POST";
    case docevent::kXpsSequencePost: return "SEQUENCE-POST";
    case docevent::kXpsCancelJob: return "CANCEL";
    default: return "event";
    }
}

// Shows the steps of the start-document work's report and answers the step
// that cancelled the job (empty when it printed).
std::string ShowStartOfDocumentReport(const std::string& report) {
    // The report is a list of lines. "cancelled by " is 13 characters long, so "cancelled by
    // accounting" answers "accounting" and prints nothing here. The line "printed" is dropped, and
    // the other lines are shown as steps. A last line without a newline is handled like the rest,
    // and an empty report means not cancelled.
    std::string cancelledBy;
    size_t from = 0;
    while (from < report.size()) {
        size_t to = report.find('\n', from);
        if (to == std::string::npos)
            to = report.size();
        const std::string text = report.substr(from, to - from);
        from = to + 1;
        if (text.rfind("cancelled by ", 0) == 0)
            cancelledBy = text.substr(13);
        else if (text != "printed")
            std::printf("  step %s\n", text.c_str());
    }
    return cancelledBy;
}

// The XPS print path of one job: the sequence, its print ticket, the
// document and its pages; the start of the document runs at the first page.
int RunXpsPrintPath(QueueCoreDriver& core, plat::PrinterHandle handle, uint32_t jobId, const std::u16string& jobName,
                    const std::string& ticket, const std::vector<uint8_t>& devmode, long pages) {
    // This path has no device context of its own making; the value from XpsPrintPathContext takes
    // that place in the events and in the per-job record.
    const HDC path = docevent::XpsPrintPathContext();
    // Sends one event to the plug-in and prints its name and result. A failed event is marked in
    // the output but does not stop the sequence. Properties and report are optional and are passed
    // as null with size 0 when absent.
    auto event = [&](int32_t code, PrintPropertiesCollection* properties, std::vector<char>* report = nullptr) {
        int32_t result = 0;
        const HRESULT hr = core.ui->DocumentEvent(handle, path, code, properties ? sizeof(*properties) : 0,
                                                  properties, report ? static_cast<uint32_t>(report->size()) : 0,
                                                  report ? report->data() : nullptr, &result);
        std::printf("event %-19s result %d%s\n", XpsEventName(code), result, FAILED(hr) ? " (failed)" : "");
    };
    // The property records hold bare pointers into these strings and into ticketBytes. All of them
    // are local copies that live until the function returns, and they must not be changed or
    // resized while events are still to be sent.
    std::u16string idName = u"JobIdentifier", nameName = u"JobName", ticketName = u"PrintTicket";
    std::u16string name = jobName;
    std::string ticketBytes = ticket;
    std::vector<PrintNamedProperty> properties(3);
    properties[0].propertyName = idName.data();
    properties[0].propertyValue.ePropertyType = kPropertyTypeInt32;
    properties[0].propertyValue.value.propertyInt32 = static_cast<int32_t>(jobId);
    properties[1].propertyName = nameName.data();
    properties[1].propertyValue.ePropertyType = kPropertyTypeString;
    properties[1].propertyValue.value.propertyString = name.data();
    properties[2].propertyName = ticketName.data();
    properties[2].propertyValue.ePropertyType = kPropertyTypeBuffer;
    properties[2].propertyValue.value.propertyBlob.cbBuf = static_cast<uint32_t>(ticketBytes.size());
    properties[2].propertyValue.value.propertyBlob.pBuf = ticketBytes.data();
    // The collections share one array and differ in how much of it they cover: identity shows the
    // plug-in the job id and the name, and withTicket adds the third entry, the ticket. Without a
    // ticket withTicket also covers two, so the plug-in is not handed an empty ticket. The order
    // of the three entries therefore matters.
    PrintPropertiesCollection identity{2, properties.data()};
    PrintPropertiesCollection withTicket{ticketBytes.empty() ? 2u : 3u, properties.data()};
    PrintPropertiesCollection none{0, nullptr};

    event(docevent::kXpsSequencePre, &identity);
    event(docevent::kXpsSequencePrintTicketPre, &withTicket);
    {
        // The application's ticket stands for the job's devmode (the
        // queue's or --devmode, with the -o settings) unless a ticket of
        // its own was taken.
        VirtualizedPDevJobDataMgr record(path, handle, VirtualizedPDevJobDataMgr::kXpsPdlFlag, 0u);
        std::vector<uint8_t> held;
        if ((!record.GetBinaryValue(vertical::item::kDocumentDevmode, held) || held.empty()) && !devmode.empty())
            record.SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode.data(), devmode.size()));
    }
    event(docevent::kXpsDocumentPre, &none);
    event(docevent::kXpsDocumentPrintTicketPre, &none);
    {
        // What the job's record holds before its first page.
        VirtualizedPDevJobDataMgr record(path, handle, VirtualizedPDevJobDataMgr::kXpsPdlFlag, 0u);
        std::vector<uint8_t> held;
        if (record.GetBinaryValue(vertical::item::kDocumentDevmode, held) && !held.empty())
            std::printf("item 1 (document devmode): %zu bytes\n", held.size());
        for (const auto& [id, label] : {std::pair<uint32_t, const char*>{16, "job id"}, {35, "start of document pending"},
                                        {36, "ticket level"}}) {
            uint32_t v = 0;
            if (record.GetDwordValue(id, v))
                std::printf("item %u (%s): %u\n", id, label, v);
        }
    }
    bool cancelled = false;
    std::string cancelledBy;
    // Runs the page events until the pages are done or the job is cancelled. A cancel is seen in
    // two ways: the first page's report names a step, or the job can no longer be found in the
    // spooler. The event after a page is left out once the job is cancelled.
    for (long page = 0; page < pages && !cancelled; ++page) {
        event(docevent::kXpsPagePrintTicketPre, &none);
        // The first page runs the start of the document and reports it.
        std::vector<char> report(page == 0 ? 4096 : 0);
        // The buffer of 4096 bytes starts out zeroed, so a plug-in that writes nothing leaves an
        // empty string, read as no cancel. Later pages get no buffer.
        event(docevent::kXpsFixedPagePre, &none, page == 0 ? &report : nullptr);
        if (page == 0)
            cancelledBy = ShowStartOfDocumentReport(report.data());
        plat::JobInfo still;
        cancelled = !cancelledBy.empty() || plat::GetJob(handle, jobId, 1, still) != plat::ERROR_SUCCESS;
        if (!cancelled)
            event(docevent::kXpsFixedPagePost, &none);
    }
    if (cancelled) {
        event(docevent::kXpsCancelJob, &none);
        plat::JobInfo still;
        // Asked again after the cancel event, because that event may itself remove the job. The
        // answer decides whether "(deleted)" is printed.
        const bool kept = plat::GetJob(handle, jobId, 1, still) == plat::ERROR_SUCCESS;
        if (cancelledBy.empty())
            std::printf("job %u cancelled at the start of the document%s\n", jobId, kept ? "" : " (deleted)");
        else
            std::printf("job %u cancelled by %s%s\n", jobId, cancelledBy.c_str(), kept ? "" : " (deleted)");
        return 3;
    }
    event(docevent::kXpsDocumentPost, &none);
    event(docevent::kXpsSequencePost, &none);
    plat::JobInfo job;
    // Level 2 is asked for here because the job's parameters are needed; the checks above just
    // want to know whether the job exists and use level 1.
    if (plat::GetJob(handle, jobId, 2, job) == plat::ERROR_SUCCESS)
        PrintFields(job.parameters);
    std::printf("job %u printed\n", jobId);
    return 0;
}

// Carries one job from the command line to its end. Checks come in order of cost: arguments (exit
// 2), then files, queue and driver (exit 1), then the devmode, and the job is added after all of
// these, so a refusal up to there leaves nothing in the spooler. The core driver belongs to the
// caller, so that it outlives the locals made here.
int Run(int argc, char** argv, QueueCoreDriver& core, const std::vector<const AttributeBytes*>& extra) {
    CommandLine line;
    if (const int rc = ParseCommandLine("print", argc, argv,
                                        {{kQueue, "queue", 'p', "a queue"},
                                         {kSet, "option", 'o', "a name=value setting"},
                                         {kPdl, "pdl", 0, "a language"},
                                         {kPages, "pages", 0, "a number of pages"},
                                         {kShowEscapes, "show-escapes", 0, nullptr},
                                         {kAnswers, "answers", 0, "a file"},
                                         {kNonInteractive, "non-interactive", 0, nullptr},
                                         {kDevmode, "devmode", 0, "a file"},
                                         {kName, "name", 0, "a name"},
                                         {kGdi, "gdi", 0, nullptr},
                                         {kXps, "xps", 0, nullptr},
                                         {kXpsPath, "xps-path", 0, nullptr},
                                         {kTicket, "ticket", 0, "a file"}},
                                        kUsage, line, 1);
        rc >= 0)
        return rc;
    const std::string* queueName = line.Last(kQueue);
    if (!queueName)
        return UsageFault("print", "-p needs a queue", kUsage);
    if (line.operands.empty())
        return UsageFault("print", "which document? (FILE)", kUsage);
    // Zero means that no language was asked for, and the check against the queue is then skipped.
    // A name that is not in the table leaves it zero too and is refused on the spot.
    uint64_t language = 0;
    if (const std::string* pdl = line.Last(kPdl)) {
        for (const Language& l : kLanguages)
            if (*pdl == l.name)
                language = l.flag;
        if (!language)
            return UsageFault("print", "unknown language \"" + *pdl + "\" (ps, pcl5, pclxl or xps)", kUsage);
    }
    if (const std::string* name = line.Last(kName)) {
        // An empty name counts as bad from the start. The loop uses unsigned char, so the bytes of
        // UTF-8 letters are 0x80 or more and pass, while tabs, newlines and DEL are refused.
        bool control = name->empty();
        for (unsigned char c : *name)
            control = control || c < 0x20 || c == 0x7F;
        if (control)
            return UsageFault("print", "--name needs a name without control characters", kUsage);
    }
    // Adds the three flags as 0 or 1, so two of them together give 2 and are refused. Giving none
    // is fine: the driver's own kind then decides.
    if (int(line.Has(kGdi)) + int(line.Has(kXps)) + int(line.Has(kXpsPath)) > 1)
        return UsageFault("print", "--gdi, --xps and --xps-path exclude each other", kUsage);
    if (line.Has(kTicket) && !line.Has(kXpsPath))
        return UsageFault("print", "--ticket needs --xps-path", kUsage);
    long pages = 1;
    if (const std::string* text = line.Last(kPages)) {
        char* end = nullptr;
        pages = std::strtol(text->c_str(), &end, 10);
        // A number too large for long comes back as the largest long and is refused by the range
        // test, so errno need not be checked.
        if (text->empty() || *end || pages < 1 || pages > 9999)
            return UsageFault("print", "--pages needs a number from 1 to 9999, not \"" + *text + "\"", kUsage);
    }
    std::vector<std::unique_ptr<AttributeBytes>> settings;
    for (const std::string& option : line.All(kSet)) {
        settings.emplace_back();
        if (!ParseJobSetting(option, settings.back())) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The caller's records are copied, so they stay its own. They go in after the -o settings, and
    // since a later record replaces an earlier one of the same feature, they win over -o.
    for (const AttributeBytes* record : extra)
        settings.push_back(std::make_unique<AttributeBytes>(*record));
    // Must be declared before the installer below, which keeps its address. With --non-interactive
    // MayPrompt answers false.
    ScriptedPrompts prompts(!line.Has(kNonInteractive));
    if (const std::string* answers = line.Last(kAnswers))
        if (const std::string why = prompts.Load(*answers); !why.empty())
            return Fail(why);
    const PromptsInstalled installed(prompts);
    const std::string& file = line.operands[0];
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail("cannot read \"" + file + "\"");
    const std::vector<uint8_t> document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const std::u16string queue = plat::Utf8ToUtf16(*queueName);
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle)
        return Fail("unknown queue \"" + *queueName + "\"");
    struct Closer {
        plat::PrinterHandle h;
        ~Closer() { plat::ClosePrinter(h); }
    } closer{handle};
    // A capability that cannot be read counts as no language. A job without --pdl still goes on
    // and the queue is shown as "unknown", but any --pdl is refused, since 0 has no bit in common
    // with it.
    uint64_t queueLanguage = 0;
    try {
        queueLanguage = PrintDriver().GetDriverCapability(handle, PrintDriver::kPdlGroup);
    } catch (const KovraException&) {
        queueLanguage = 0;
    }
    // Tests the one wanted bit: a queue with 0x240 takes ps (0x200) and refuses pcl5 (0x80).
    if (language && !(queueLanguage & language))
        return Fail("the queue \"" + *queueName + "\" prints " + LanguageName(queueLanguage) + ", not " +
                    LanguageName(language));
    // Either bit of 0xC marks an XPS driver here. If the capability cannot be read the driver
    // counts as a GDI one, so --xps and --xps-path are then refused.
    bool xpsDriver = false;
    try {
        xpsDriver = (PrintDriver().GetDriverCapability(handle, PrintDriver::kBaseTypeGroup) & 0xC) != 0;
    } catch (const KovraException&) {
        xpsDriver = false;
    }
    if (line.Has(kGdi) && xpsDriver)
        return Fail("the queue \"" + *queueName + "\" has an XPS driver: its jobs take --xps or --xps-path");
    if ((line.Has(kXps) || line.Has(kXpsPath)) && !xpsDriver)
        return Fail("the queue \"" + *queueName + "\" has a GDI driver: its jobs take --gdi");
    std::string ticket;
    if (const std::string* ticketFile = line.Last(kTicket)) {
        std::ifstream given(*ticketFile, std::ios::binary);
        if (!given)
            return Fail("cannot read \"" + *ticketFile + "\"");
        ticket.assign(std::istreambuf_iterator<char>(given), std::istreambuf_iterator<char>());
    }

    if (const std::string why = LoadQueueCoreDriver(handle, core); !why.empty())
        return Fail(why);
    std::vector<uint8_t> source, devmode;
    if (const std::string* devmodeFile = line.Last(kDevmode)) {
        std::ifstream given(*devmodeFile, std::ios::binary);
        if (!given)
            return Fail("cannot read \"" + *devmodeFile + "\"");
        source.assign(std::istreambuf_iterator<char>(given), std::istreambuf_iterator<char>());
        const plat::DevModeView view(source.data(), source.size());
        // The header must be of full size, and the size it states plus the driver's part must lie
        // within the file. If the two make 1220 bytes, a file of 1200 is refused and one of 1300
        // is cut to 1220, so stray bytes at the end do not reach the plug-in.
        if (source.size() < plat::DevModeLayout::kFullSize || view.Size() < plat::DevModeLayout::kFullSize ||
            size_t(view.Size()) + view.DriverExtra() > source.size())
            return Fail("\"" + *devmodeFile + "\" is not a whole devmode");
        source.resize(size_t(view.Size()) + view.DriverExtra());
    } else {
        // A user default that cannot be read is not an error: an empty source makes the plug-in
        // supply its default devmode below.
        try {
            source = Printer(handle).GetRawUserDefaultDevmode().bytes();
        } catch (const KovraException&) {
            source.clear();
        }
    }
    // The devmode, from a file or the user's default, passes through the plug-in's conversion, so
    // the settings are applied to a devmode in the plug-in's own form, which ApplyJobSettings
    // needs for its block.
    const HRESULT hr = source.empty() ? core.ui->DefaultDevmode(devmode) : core.ui->ConvertDevmode(source, false, devmode);
    if (FAILED(hr))
        return Fail("the plug-in refused the job's devmode");
    if (!ApplyJobSettings(devmode, settings))
        return Fail("the settings do not fit into the job's devmode");

    uint32_t jobId = 0;
    if (const uint32_t rc = plat::AddJob(handle, &jobId, nullptr); rc != plat::ERROR_SUCCESS)
    {
        if (rc == plat::ERROR_CANTWRITE || rc == plat::ERROR_ACCESS_DENIED)
            return Fail("the spooler refused the job: the queue takes no jobs of other users yet (the "
                        "administrator's next command on " + plat::GetRegistryStorePath() + " prepares it)");
        if (rc == plat::ERROR_NOT_SUPPORTED)
            return Fail("the spooler refused the job: user ids above 2147382 get no job ids");
        return Fail("the spooler refused the job (error " + std::to_string(rc) + ")");
    }
    plat::JobInfo info;
    // The job's record is read, changed and written back, so the fields not touched here keep the
    // spooler's values. The name is --name if given, otherwise the part after the last slash:
    // /tmp/a/doc.txt becomes doc.txt. The same info.document later names the document in the
    // events.
    if (plat::GetJob(handle, jobId, 1, info) == plat::ERROR_SUCCESS) {
        const size_t slash = file.find_last_of('/');
        const std::string* name = line.Last(kName);
        info.document = plat::Utf8ToUtf16(name ? *name : slash == std::string::npos ? file : file.substr(slash + 1));
        info.totalPages = static_cast<uint32_t>(pages);
        plat::SetJob(handle, jobId, 1, &info, 0);
    }
    std::printf("queue:    %s (%s)\n", queueName->c_str(), LanguageName(queueLanguage));
    std::printf("document: %s, %zu bytes, %ld page%s\n", file.c_str(), document.size(), pages, pages == 1 ? "" : "s");
    if (const std::string* name = line.Last(kName))
        std::printf("name:     %s\n", name->c_str());
    std::printf("job:      %u\n", jobId);
    std::printf("path:     %s\n", line.Has(kXpsPath) ? "XPS print path" : xpsDriver ? "XPS" : "GDI");
    if (line.Has(kXpsPath))
        return RunXpsPrintPath(core, handle, jobId, info.document, ticket, devmode, pages);

    // The application's device context, with the render side's per-job
    // store behind its escapes and every escape recorded.
    HDC dc = plat::CreateDCW(queue);
    if (!dc)
        return Fail("no device context for \"" + *queueName + "\"");
    // Shared ownership, because the escape handler keeps its own references to the store and the
    // log while this function still needs the log after the events.
    auto store = std::make_shared<coredriver::JobDataStore>(false);
    auto log = std::make_shared<EscapeLog>();
    // The store answers first and the log then records the input together with that answer, so
    // what is shown is what the sender really got back.
    plat::SetEscapeHandler(dc, [store, log](uint32_t code, const uint8_t* bytes, size_t size, uint8_t* out,
                                            size_t outSize) {
        const int32_t answer = store->HandleEscape(code, bytes, size, out, outSize);
        log->Add(code, bytes, size, answer);
        return answer;
    });

    // Jobs the plug-in prints for itself on the queue: the render side of
    // the queue's language, their documents shown.
    struct HookReset {
        ~HookReset() { plat::SetDeviceContextHook(nullptr); }
    } hookReset;
    // The hook sees contexts made after this point, so the application's own context, made above,
    // is not among them. Contexts that are not the plug-in's are ignored, and one to which no
    // render side can be attached gets no renderer. The language is captured by value, since the
    // renderer may run later than this call. HookReset clears the hook on every return.
    plat::SetDeviceContextHook([queueLanguage](HDC made) {
        if (!plat::IsPluginDeviceContext(made) || !coredriver::AttachRenderSide(made, queueLanguage))
            return;
        plat::SetDocumentRenderer(made, [queueLanguage](const plat::PrintedDocument& document) {
            std::vector<uint8_t> bytes = coredriver::RenderDocument(document, queueLanguage);
            std::printf("internal job \"%s\": %zu page%s, %zu bytes printed\n",
                        plat::Utf16ToUtf8(document.name).c_str(), document.pages.size(),
                        document.pages.size() == 1 ? "" : "s", bytes.size());
            return bytes;
        });
    });

    // The job held and released by the plug-in.
    struct JobHookReset {
        ~JobHookReset() { plat::SetJobControlHook(nullptr); }
    } jobHookReset;
    // Both the id and the queue must match, so pauses and resumes of other jobs, such as the
    // plug-in's internal ones, are not reported. Queue names are compared without regard to case.
    plat::SetJobControlHook([queue, jobId](const std::u16string& on, uint32_t id, uint32_t command) {
        if (id != jobId || !plat::EqualsNoCase(on, queue))
            return;
        if (command == plat::JOB_CONTROL_PAUSE)
            std::printf("job %u paused\n", id);
        else if (command == plat::JOB_CONTROL_RESUME)
            std::printf("job %u resumed\n", id);
    });

    std::string work;
    // Sends one document event and prints its result. For STARTDOCPOST it supplies a zeroed report
    // buffer of its own in place of the caller's output, and keeps the text in work for the check
    // after the event. A failed event is marked but the sequence goes on.
    auto event = [&](int32_t code, uint32_t inSize, void* input, uint32_t outSize = 0, void* output = nullptr) {
        int32_t result = 0;
        std::vector<char> report(code == docevent::kStartDocPost ? 4096 : 0);
        if (!report.empty()) {
            output = report.data();
            outSize = static_cast<uint32_t>(report.size());
        }
        const HRESULT hr2 = core.ui->DocumentEvent(handle, dc, code, inSize, input, outSize, output, &result);
        std::printf("event %-12s result %d%s\n", EventName(code), result, FAILED(hr2) ? " (failed)" : "");
        if (!report.empty())
            work = report.data();
    };
    // The application's devmode goes in; the context gets the plug-in's.
    DOCEVENT_CREATEDCPRE pre{nullptr, queue.c_str(), devmode.data(), 0};
    // The plug-in may put the address of its own devmode here. If it leaves the pointer null, the
    // devmode that was sent in is used for the rest of the job. The memory is read but not freed
    // here.
    uint8_t* contextDevmode = nullptr;
    event(docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(contextDevmode), &contextDevmode);
    std::vector<uint8_t> jobDevmode = devmode;
    if (contextDevmode) {
        // The view first covers just the fixed part, which is enough to read the two lengths; the
        // copy then takes the fixed part and the driver's part together.
        const plat::DevModeView view(contextDevmode, plat::DevModeLayout::kFullSize);
        jobDevmode.assign(contextDevmode, contextDevmode + view.Size() + view.DriverExtra());
    }
    // The render side keeps the context's devmode for the job.
    VirtualizedPDevJobDataMgr(dc, handle, 0u)
        .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(jobDevmode.data(), jobDevmode.size()));
    uint8_t* devmodePointer = contextDevmode ? contextDevmode : devmode.data();
    // The event's input is the address of the pointer and not the devmode itself, so the size
    // passed is that of a pointer.
    event(docevent::kCreateDcPost, sizeof(devmodePointer), &devmodePointer);
    // DOCINFOW keeps a bare pointer to the name, so this string has to stay alive until STARTDOC
    // has been sent.
    const std::u16string documentName = info.document;
    DOCINFOW docInfo{int32_t(sizeof(DOCINFOW)), documentName.c_str(), nullptr, nullptr, 0};
    event(docevent::kStartDoc, sizeof(docInfo), &docInfo);
    // The start-of-document work is reported by this event, prompts and cancelling steps included.
    // Its outcome must be known before a page is sent, because it decides between the page events
    // and ABORTDOC.
    event(docevent::kStartDocPost, sizeof(jobId), &jobId);
    const std::string cancelledBy = ShowStartOfDocumentReport(work);
    if (cancelledBy.empty()) {
        for (long page = 0; page < pages; ++page) {
            event(docevent::kStartPage, 0, nullptr);
            event(docevent::kEndPage, 0, nullptr);
        }
        event(docevent::kEndDoc, 0, nullptr);
        event(docevent::kEndDocPost, 0, nullptr);
    } else {
        // A cancelled job gets the abort event in place of its pages, ENDDOC and ENDDOCPOST.
        // DELETEDC still follows below, as it does for a printed job.
        event(docevent::kAbortDoc, 0, nullptr);
    }
    // Recording ends before PrintItems, whose reads go through the same device context and would
    // otherwise be listed as if the job had sent them.
    log->Stop();

    plat::JobInfo job;
    // A cancelling step may have deleted the job, so a failed lookup is expected here. It leaves
    // out the fields and adds "(deleted)" to the closing line of a cancelled job.
    const bool jobKept = plat::GetJob(handle, jobId, 2, job) == plat::ERROR_SUCCESS;
    if (jobKept)
        PrintFields(job.parameters);
    PrintItems(handle, dc);
    PrintEscapes(log->Take(), line.Has(kShowEscapes));
    // The plug-in is told while the context still exists, and the context is deleted straight
    // after. Nothing below may use dc.
    event(docevent::kDeleteDc, 0, nullptr);
    plat::DeleteDC(dc);

    if (!cancelledBy.empty()) {
        std::printf("job %u cancelled by %s%s\n", jobId, cancelledBy.c_str(), jobKept ? "" : " (deleted)");
        return 3;
    }
    std::printf("job %u printed\n", jobId);
    return 0;
}

}  // namespace

// The plain command: the same job with no settings beyond those on the command line.
int RunPrintCommand(int argc, char** argv) { return RunPrintCommand(argc, argv, {}); }

int RunPrintCommand(int argc, char** argv, const std::vector<const AttributeBytes*>& extraSettings) {
    // Loaded for the job and unloaded after everything the job made is gone.
    QueueCoreDriver core;
    // An exception unwinds Run first, which clears the hooks and closes the queue, and the core
    // driver goes last, when this function returns.
    try {
        return Run(argc, argv, core, extraSettings);
    } catch (const KovraException& e) {
        std::fprintf(stderr, "host print: %s\n", e.GetMessage().ToUtf8().c_str());
        return 1;
    }
}

}  // namespace host
