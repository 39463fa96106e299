// faxdir: the fax phone-book program.
//
//   faxdir [-f BOOK] [--yes] COMMAND ...
//
// Exit codes: 0 done; 1 a book could not be opened, the directory could not
// be reached, or a row or record was refused; 2 wrong usage.

#include <getopt.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "modellib/lanfax/LDAPPhonebook.h"
#include "modellib/lanfax/OldPhonebook.h"
#include "modellib/lanfax/PhonebookDB.h"
#include "modellib/lanfax/PhonebookTable.h"
#include "netio/fax/KQuillmarsh.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/KovraException.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "Usage: faxdir [-f BOOK] [--yes] COMMAND [ARGUMENTS]\n"
    "Edits, imports, exports and converts fax phone books.\n"
    "\n"
    "  -f, --file BOOK     the phone book (default: default.kpb in the documents\n"
    "                      folder, created when absent); \"faxdir -f BOOK\" alone lists it\n"
    "  -y, --yes           answer OK to every question (for scripts); without a\n"
    "                      terminal every question is answered Cancel\n"
    "  -h, --help          this text\n"
    "\n"
    "Commands:\n"
    "  list [--filter TEXT] [--groups]      entries (and groups) whose name words\n"
    "                                       begin with the words of TEXT\n"
    "  add NAME FAX [--org TEXT] [--voice TEXT] [--email TEXT] [--mailbox N]\n"
    "  group add NAME                       a new group (an empty NAME: a generated one)\n"
    "  group show GROUP                     the group's members (GROUP: name or id)\n"
    "  group members GROUP [--remove] ID... adds (removes) entries to (from) the group\n"
    "  remove ID...                         deletes entries and groups (asks first)\n"
    "  import FILE.csv|FILE.txt             rows of a phone-book table\n"
    "  import --device ADDRESS [--passcode-stdin]\n"
    "                                       the fax address book of a device\n"
    "  export --csv FILE | --text FILE      the book as a phone-book table\n"
    "  convert OLD.pb                       an old-format book into OLD.kpb\n"
    "  migrate                              finds, moves and converts old books\n"
    "  ldap check -p QUEUE                  whether the queue's fax directory answers\n"
    "  ldap search (-p QUEUE | --server HOST[:PORT] --root DN [--attr KIND=NAME]...) TEXT\n"
    "                                       directory entries whose name begins with TEXT;\n"
    "                                       KIND: name, fax, phone, email\n"
    "\n"
    "Exit status: 0 done, 1 a book not opened, a directory unreachable or a row\n"
    "refused, 2 wrong usage.\n";

std::string Utf8(const CKString& s) { return s.ToUtf8(); }
CKString Text(const char* s) { return CKString::FromUtf8(s); }
// The capacity has to be the constant that belongs to the same field, as the record keeps its
// texts in arrays of different lengths.
CKString Field(const char16_t* field, size_t capacity) { return FaxRecipientFieldText(field, capacity); }

// Questions on the terminal: --yes answers OK, no terminal answers Cancel.
class TerminalPrompts : public UiPrompts {
public:
    explicit TerminalPrompts(bool yes) : m_yes(yes) {}
    // Maps the box's buttons to a pair of answers, so a Yes/No box gets kIdYes or kIdNo and the
    // others kIdOk or kIdCancel. A box with OK alone is a message, not a question, and returns at
    // once. Text goes to stderr, which keeps lists and results on stdout free of it.
    int32_t MessageBox(WindowHandle, const CKString& text, const CKString& caption, uint32_t style) override {
        const uint32_t buttons = style & kButtonMask;
        std::fprintf(stderr, "%s: %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
        if (buttons == kOk)
            return kIdOk;
        const int32_t yes = buttons == kYesNo ? kIdYes : kIdOk;
        const int32_t no = buttons == kYesNo ? kIdNo : kIdCancel;
        // Tested before the terminal check, so that --yes also works in scripts whose input is not
        // a terminal.
        if (m_yes)
            return yes;
        if (!isatty(STDIN_FILENO)) {
            std::fprintf(stderr, "(no terminal to ask: Cancel)\n");
            return no;
        }
        std::fprintf(stderr, "OK? [y/N] ");
        std::string answer;
        // At the end of input the answer stays empty and counts as no, as does a plain Enter. The
        // first letter decides: "yes" and "Y" agree, anything else refuses.
        std::getline(std::cin, answer);
        return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y') ? yes : no;
    }
    void MessageBeep(uint32_t) override {}
    bool ShowNotice(WindowHandle, uint32_t, const CKString& caption, const CKString& text, const CKString&) override {
        std::fprintf(stderr, "%s: %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
        return true;
    }

private:
    bool m_yes;
};

// Run in /home/u, "a.kpb" becomes "/home/u/a.kpb"; parts such as ".." are not resolved. An empty
// path comes back as it is, and so does a relative one when the working directory cannot be read.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::string DocumentsFile(const char* name) {
    std::string folder;
    plat::MapPathForFiles(User(u"PrinterDriver").GetPersonalFolder().View(), folder);
    // The folder may not exist yet for a new user. Mode 0700 keeps it to its owner, since phone
    // books hold names and numbers.
    plat::EnsureDirectory(folder, 0700);
    return folder + "/" + name;
}

// Gives a text in every case: a missing key, an empty value and an exception end in the same
// remark, so --help prints even where nothing has been set up.
std::string HelpLocation() {
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\PhoneBookAppHelpPath",
                                         plat::KEY_READ)) {
            const CKString path = key.GetStringValue(u"HelpPath");
            if (!path.IsEmpty())
                return Utf8(path);
        }
    } catch (const KovraException&) {
    }
    return "(not set: machine value \"HelpPath\" of \"Software\\Kovra\\PhoneBookAppHelpPath\")";
}

// Returns the exit code so that a command can report and leave in one statement.
int Usage(const std::string& message) {
    std::fprintf(stderr, "faxdir: %s\nTry \"faxdir --help\".\n", message.c_str());
    return kUsage;
}

// Mailbox 0 stands for none and gives an empty text; 7 becomes "007". ParseMailbox reads both
// forms back, so an exported table can be imported again.
std::string Mailbox(int32_t n) {
    if (n == 0)
        return std::string();
    char b[16];
    std::snprintf(b, sizeof b, "%03d", n);
    return b;
}

void PrintRecipients(const FaxRecipientList& list) {
    std::printf("%4s  %-5s  %-32s  %-24s  %s\n", "ID", "KIND", "NAME", "FAX", "E-MAIL");
    for (const auto& r : list) {
        char line[512];
        // snprintf cuts a row at 511 bytes instead of running past the buffer. The column widths
        // count UTF-8 bytes, so a name with accented letters is padded with fewer spaces.
        std::snprintf(line, sizeof line, "%4d  %-5s  %-32s  %-24s  %s", r->id, r->IsGroup() ? "group" : "entry",
                      Utf8(Field(r->name, FAX_RECIPIENT::kNameLength)).c_str(),
                      Utf8(Field(r->faxNumber, FAX_RECIPIENT::kFaxNumberLength)).c_str(),
                      Utf8(Field(r->email, FAX_RECIPIENT::kEmailLength)).c_str());
        std::string text = line;
        // An entry without an e-mail address would end in padding. The id is printed in front, so
        // there is a last character that is not a space.
        text.erase(text.find_last_not_of(' ') + 1);
        std::printf("%s\n", text.c_str());
    }
}

// The options of a command: getopt_long over argv from `first`.
struct Args {
    std::vector<std::string> positional;
    // Keyed by the long name whichever spelling was typed, with the values in the order given. An
    // option that takes no value is stored with an empty one.
    std::map<std::string, std::vector<std::string>> options;
    bool Has(const std::string& o) const { return options.count(o) != 0; }
    // The last value wins when an option is repeated, and a missing option reads as empty. Callers
    // that must tell missing from empty ask Has; --attr, which may be repeated, is read from
    // options directly.
    std::string Get(const std::string& o) const { return Has(o) ? options.at(o).back() : std::string(); }
};

// Parses the arguments of one command with the table that command supplies. Options and
// positionals may be mixed, and false comes back with error filled. It runs after main's own
// getopt scan and uses the same getopt globals.
bool ParseArgs(int argc, char** argv, int first, const std::vector<option>& longs, Args& out, std::string& error) {
    std::vector<option> table = longs;
    // getopt_long needs an entry of zeros to find the end of the table; the callers' lists leave
    // it out.
    table.push_back({nullptr, 0, nullptr, 0});
    // getopt starts at index 1, so the program name fills index 0 and the command's arguments
    // follow it.
    std::vector<char*> args{argv[0]};
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    optind = 0;  // a fresh scan (GNU)
    opterr = 0;
    // The dash makes getopt return a positional as code 1 in its place among the options, instead
    // of moving it to the end. The colon makes a missing value come back as ':' and not as '?', so
    // the two errors get different messages.
    std::string shorts = "-:";
    // Builds the short letters from the long table: for list, "filter" with 'F' and "groups" with
    // 'g' give "-:F:g".
    for (const option& o : longs)
        if (o.val > 0 && o.val < 128) {
            shorts += static_cast<char>(o.val);
            if (o.has_arg)
                shorts += ':';
        }
    int c;
    int index = 0;
    while ((c = getopt_long(static_cast<int>(args.size()) - 1, args.data(), shorts.c_str(), table.data(), &index)) != -1) {
        if (c == 1) {
            out.positional.push_back(optarg);
            continue;
        }
        if (c == '?' || c == ':') {
            error = c == ':' ? "an option needs a value" : "unknown option " + std::string(args[optind - 1]);
            return false;
        }
        // The option is found by its val, so the values within one command's table have to differ.
        // This is also how -F ends up stored under "filter".
        const auto found = std::find_if(longs.begin(), longs.end(), [&](const option& o) { return o.val == c; });
        out.options[found->name].push_back(optarg ? optarg : "");
    }
    return true;
}

// ---------------------------------------------------------------- the book

struct Session {
    PhonebookDB db;
    std::string path;
    // Prepares the engine, then opens the book. List, add, group and import pass true and start a
    // new book when there is none; remove and export pass false, as an empty new book would be of
    // no use to them.
    bool Open(bool createWhenAbsent) {
        db.Initialize(nullptr, CKString(), false);
        if (!db.IsReady()) {
            std::fprintf(stderr, "faxdir: the phone-book engine (pbkstore) is not beside the program\n");
            return false;
        }
        // A book that exists is opened and never created over. The comma expression prints the
        // message and gives false as the result of the failed creation.
        if (createWhenAbsent && access(path.c_str(), F_OK) != 0)
            return db.CreatePhonebook(Text(path.c_str()), true) ||
                   (std::fprintf(stderr, "faxdir: %s could not be created\n", path.c_str()), false);
        return db.OpenPhonebook(Text(path.c_str()), false);
    }
    FaxRecipientList All() {
        FaxRecipientList list;
        // The filter stays in db from one load to the next, so it is cleared here; otherwise a
        // lookup could miss records.
        db.SetPhonebookFilter(CKString());
        db.LoadPhonebook(list, true);
        return list;
    }
    // Takes a name in any case or an id, and the first match in list order wins. Group names are
    // stored with square brackets, which are removed before comparing, so "sales" finds "[Sales]".
    // The book is loaded afresh on each call, so records added a moment ago are found too. An
    // empty pointer means no match.
    SharedPtr<FAX_RECIPIENT> Find(const std::string& nameOrId, bool group) {
        const CKString want = Text(nameOrId.c_str());
        for (const auto& r : All()) {
            if (r->IsGroup() != group)
                continue;
            CKString name = Field(r->name, FAX_RECIPIENT::kNameLength);
            if (group) {
                name.Remove(u'[');
                name.Remove(u']');
            }
            if (std::to_string(r->id) == nameOrId || name.CompareNoCase(want) == 0)
                return r;
        }
        return SharedPtr<FAX_RECIPIENT>();
    }
};

// Accepts an empty text as no mailbox. Otherwise one to three digits are allowed, which gives the
// range 0 to 999 and keeps stoi from overflowing. Leading zeros go: "007" becomes "7".
bool ParseMailbox(const std::string& text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::to_string(std::stoi(text));
    return true;
}

int CmdList(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {{"filter", 1, nullptr, 'F'}, {"groups", 0, nullptr, 'g'}}, a, error))
        return Usage(error);
    if (!a.positional.empty())
        return Usage("list takes no arguments");
    if (!s.Open(true))
        return kRefused;
    FaxRecipientList list;
    // Without --filter this passes an empty text, which lets everything through.
    s.db.SetPhonebookFilter(Text(a.Get("filter").c_str()));
    s.db.LoadPhonebook(list, a.Has("groups"));
    PrintRecipients(list);
    return kDone;
}

int CmdAdd(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first,
                   {{"org", 1, nullptr, 'o'}, {"voice", 1, nullptr, 'v'}, {"email", 1, nullptr, 'e'},
                    {"mailbox", 1, nullptr, 'm'}},
                   a, error))
        return Usage(error);
    // The arguments are checked before the book is opened, so a mistyped command does not leave a
    // new, empty book behind.
    if (a.positional.size() != 2 || a.positional[0].empty() || a.positional[1].empty())
        return Usage("add takes a NAME and a FAX number");
    std::string mailbox;
    if (!ParseMailbox(a.Get("mailbox"), mailbox))
        return Usage("a mailbox is a number from 0 to 999");
    if (!s.Open(true))
        return kRefused;
    if (!s.db.AddEntry(Text(a.positional[0].c_str()), Text(a.positional[1].c_str()), Text(a.Get("org").c_str()),
                       Text(a.Get("voice").c_str()), Text(a.Get("email").c_str()), Text(mailbox.c_str()), true))
        return kRefused;
    // The id is looked up by name and number together after the entry has been stored.
    std::printf("added %s (%d)\n", a.positional[0].c_str(),
                s.db.GetPhonebookEntryId(Text(a.positional[0].c_str()), Text(a.positional[1].c_str())));
    return kDone;
}

// The usage checks for all three forms come before Open. Show and members share the path from
// there on: both find the group, make it the current one and end by listing its members, so
// members shows the result of its own change.
int CmdGroup(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {{"remove", 0, nullptr, 'r'}}, a, error))
        return Usage(error);
    if (a.positional.empty())
        return Usage("group needs add, show or members");
    const std::string what = a.positional[0];
    if (what == "add") {
        if (a.positional.size() > 2)
            return Usage("group add takes one NAME");
        if (!s.Open(true))
            return kRefused;
        CKString name = Text(a.positional.size() > 1 ? a.positional[1].c_str() : "");
        int16_t id = 0;
        if (!s.db.AddGroup(name, &id, true))
            return kRefused;
        // The name is printed from the variable handed to AddGroup, not from the argument, because
        // an empty NAME is replaced by a generated one.
        std::printf("added group %s (%d)\n", Utf8(name).c_str(), id);
        return kDone;
    }
    // Show takes exactly the word and a group; members needs at least one ID more, so three
    // positionals.
    if ((what != "show" && what != "members") || a.positional.size() < 2 ||
        (what == "show" && a.positional.size() != 2) || (what == "members" && a.positional.size() < 3))
        return Usage("group show GROUP, group members GROUP [--remove] ID...");
    if (!s.Open(true))
        return kRefused;
    const SharedPtr<FAX_RECIPIENT> group = s.Find(a.positional[1], true);
    if (!group) {
        std::fprintf(stderr, "faxdir: no group %s\n", a.positional[1].c_str());
        return kRefused;
    }
    // The calls on group members below take no group; they work on the one set here.
    s.db.SetCurrentGroupId(static_cast<int16_t>(group->id));
    int result = kDone;
    if (what == "members") {
        FaxRecipientList members;
        // Index 0 is the word "members" and 1 the group, so the entries begin at 2. An unknown one
        // makes the exit code 1 but does not keep the others from being added or removed.
        for (size_t i = 2; i < a.positional.size(); ++i) {
            const SharedPtr<FAX_RECIPIENT> entry = s.Find(a.positional[i], false);
            if (!entry) {
                std::fprintf(stderr, "faxdir: no entry %s\n", a.positional[i].c_str());
                result = kRefused;
                continue;
            }
            members.push_back(entry);
        }
        if (a.Has("remove"))
            s.db.RemoveEntriesFromGroup(members);
        else if (!members.empty() && !s.db.AddEntriesToGroup(members))
            result = kRefused;
        // Set again so that the listing does not depend on which group the change has left
        // current.
        s.db.SetCurrentGroupId(static_cast<int16_t>(group->id));
    }
    FaxRecipientList members;
    s.db.LoadGroupMembers(members);
    std::printf("%s: %zu member%s\n", Utf8(Field(group->name, FAX_RECIPIENT::kNameLength)).c_str(), members.size(),
                members.size() == 1 ? "" : "s");
    PrintRecipients(members);
    return result;
}

int CmdRemove(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {}, a, error))
        return Usage(error);
    if (a.positional.empty())
        return Usage("remove takes the IDs to remove");
    if (!s.Open(false))
        return kRefused;
    const FaxRecipientList all = s.All();
    FaxRecipientList list;
    int result = kDone;
    for (const std::string& id : a.positional) {
        // Compares ids as text, so "07" does not match record 7. Names are not accepted here,
        // unlike in Find.
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& r) { return std::to_string(r->id) == id; });
        if (found == all.end()) {
            std::fprintf(stderr, "faxdir: no entry or group %s\n", id.c_str());
            result = kRefused;
        } else {
            list.push_back(*found);
        }
    }
    // A second copy keeps the records in their order, so results can be matched to them by index
    // whatever the delete does to its own list.
    const FaxRecipientList asked = list;
    // One slot per record, made in advance and marked as not deleted. A record that the delete
    // passes over is therefore reported as kept.
    DeleteResultList results(list.size(), {0, false});
    s.db.DeletePhonebookEntries(list, results);
    for (size_t i = 0; i < asked.size(); ++i) {
        std::printf("%s %d %s\n", results[i].second ? "removed" : "kept", asked[i]->id,
                    Utf8(Field(asked[i]->name, FAX_RECIPIENT::kNameLength)).c_str());
        // A question answered with no lands here as well, so declining the delete also ends with
        // exit code 1.
        if (!results[i].second)
            result = kRefused;
    }
    return result;
}

// Rows into the book: entries first, then groups and memberships.
int ImportRows(Session& s, const std::vector<PhonebookRow>& rows) {
    int refused = 0, added = 0;
    // Counts entries and groups once, then grows with each entry added, which saves loading the
    // whole book again for every row.
    int32_t records = static_cast<int32_t>(s.All().size());
    for (const PhonebookRow& r : rows) {
        std::string mailbox;
        // A row without a fax number describes a group, not an entry, and waits for the second
        // pass.
        if (r.fax.IsEmpty())
            continue;
        const bool full = s.db.isPhonebookFull(records, false);
        if (full || r.name.IsEmpty() || !ParseMailbox(Utf8(r.mailbox), mailbox)) {
            if (full && refused == 0)
                std::fprintf(stderr, "faxdir: line %zu: the phone book is full (1000 records); the rest is refused\n",
                             r.line);
            else if (!full)
                std::fprintf(stderr, "faxdir: line %zu: %s\n", r.line,
                             r.name.IsEmpty() ? "no name" : "a mailbox is a number from 0 to 999");
            ++refused;
            continue;
        }
        // The row has passed the checks above, so a refusal at this point is reported as a
        // duplicate.
        if (!s.db.AddEntry(r.name, r.fax, r.organization, r.voice, r.email, Text(mailbox.c_str()), false)) {
            std::fprintf(stderr, "faxdir: line %zu: %s (%s) is in the book already\n", r.line, Utf8(r.name).c_str(),
                         Utf8(r.fax).c_str());
            ++refused;
            continue;
        }
        ++records;
        ++added;
    }
    // Groups: the rows without a fax number, and those the entries name.
    std::vector<CKString> groups;
    // Keeps one spelling per group: "Sales" and "SALES" are the same, and the one met first is
    // used.
    auto note = [&](const CKString& g) {
        if (std::none_of(groups.begin(), groups.end(), [&](const CKString& x) { return x.CompareNoCase(g) == 0; }))
            groups.push_back(g);
    };
    for (const PhonebookRow& r : rows) {
        if (r.fax.IsEmpty() && !r.name.IsEmpty())
            note(r.name);
        for (const CKString& g : r.groups)
            note(g);
    }
    for (const CKString& g : groups) {
        // A group that the book already has is used again, so importing a second table adds to it.
        SharedPtr<FAX_RECIPIENT> group = s.Find(Utf8(g), true);
        if (!group) {
            // g is constant while AddGroup works on the name it is given, so it gets a copy.
            CKString name = g;
            int16_t id = 0;
            if (!s.db.AddGroup(name, &id, false)) {
                std::fprintf(stderr, "faxdir: the group %s could not be added\n", Utf8(g).c_str());
                ++refused;
                continue;
            }
            group = s.Find(std::to_string(id), true);
        }
        FaxRecipientList members;
        for (const PhonebookRow& r : rows)
            if (!r.fax.IsEmpty() &&
                std::any_of(r.groups.begin(), r.groups.end(), [&](const CKString& x) { return x.CompareNoCase(g) == 0; })) {
                // Members are described by name and fax number, the pair that identifies an entry,
                // instead of being loaded from the book. The other fields stay empty.
                SharedPtr<FAX_RECIPIENT> m(new FAX_RECIPIENT(MakeEmptyFaxRecipient()));
                CopyToFaxRecipientField(m->name, FAX_RECIPIENT::kNameLength, r.name);
                CopyToFaxRecipientField(m->faxNumber, FAX_RECIPIENT::kFaxNumberLength, r.fax);
                m->type = FAX_RECIPIENT::kTypePersonalEntry;
                // -1 means the book has no such entry, so a row refused for its mailbox or for
                // lack of room does not join. A row refused as a duplicate still does, because its
                // entry is there.
                if (s.db.GetPhonebookEntryId(r.name, r.fax) != -1)
                    members.push_back(m);
            }
        // An empty group needs no further step: it was created above if it was missing.
        if (group && !members.empty()) {
            s.db.SetCurrentGroupId(static_cast<int16_t>(group->id));
            s.db.AddEntriesToGroup(members);
        }
    }
    std::printf("imported %d entr%s, %zu group%s; %d row%s refused\n", added, added == 1 ? "y" : "ies", groups.size(),
                groups.size() == 1 ? "" : "s", refused, refused == 1 ? "" : "s");
    return refused ? kRefused : kDone;
}

// A key that cannot be opened, a value that is not there and an exception all count as missing, so
// the caller has one answer to act on.
bool MachineValueMissing(const char16_t* name) {
    try {
        RegistryKey key;
        return !RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, KQuillmarsh::kSettingsKey, plat::KEY_READ) ||
               !key.DoesValueExist(name);
    } catch (const KovraException&) {
        return true;
    }
}

// Both sources end in the same list of rows for ImportRows. What can be checked on this machine
// comes first: the settings for a device, the whole table for a file. The book is opened after
// that, so a failed check neither creates nor changes one.
int CmdImport(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {{"device", 1, nullptr, 'd'}, {"passcode-stdin", 0, nullptr, 'P'}}, a, error))
        return Usage(error);
    if (a.Has("device")) {
        if (!a.positional.empty())
            return Usage("import --device takes the device's ADDRESS only");
        // These values are needed to talk to the device, so they are looked for before the object
        // that contacts it is made.
        for (const char16_t* value : {KQuillmarsh::kCipherKeyValue, KQuillmarsh::kPassCodeMaskValue,
                                      KQuillmarsh::kNamespaceHostValue})
            if (MachineValueMissing(value)) {
                std::fprintf(stderr, "faxdir: the machine value \"%s\" of \"%s\" is not set; nothing was sent\n",
                             Utf8(value).c_str(), Utf8(KQuillmarsh::kSettingsKey).c_str());
                return kRefused;
            }
        if (!s.Open(true))
            return kRefused;
        KQuillmarsh device(Text(a.Get("device").c_str()), true);
        if (device.IsPasswordRequired()) {
            if (!a.Has("passcode-stdin")) {
                std::fprintf(stderr, "faxdir: the device asks for a pass code: give it with --passcode-stdin\n");
                return kRefused;
            }
            // The pass code is read as one line from standard input, because command arguments can
            // be seen in the process list.
            std::string code;
            std::getline(std::cin, code);
            device.SetPassword(Text(code.c_str()));
            std::fill(code.begin(), code.end(), '\0');
        }
        FaxRecipientList got;
        if (device.GetDeviceFaxAddressBook(got) != KQuillmarsh::STATUS_SUCCESS) {
            std::fprintf(stderr, "faxdir: the device's address book could not be read\n");
            return kRefused;
        }
        std::vector<PhonebookRow> rows;
        for (const auto& r : got) {
            PhonebookRow row;
            // A device record has no line in a file, so the rows are numbered as they are kept:
            // the first is 1. The number turns up in the messages of ImportRows.
            row.line = rows.size() + 1;
            row.name = Field(r->name, FAX_RECIPIENT::kNameLength);
            row.fax = Field(r->faxNumber, FAX_RECIPIENT::kFaxNumberLength);
            // ImportRows would take a row without a fax number for a group, so such records are
            // left out here.
            if (!row.fax.IsEmpty())
                rows.push_back(row);
        }
        return ImportRows(s, rows);
    }
    if (a.positional.size() != 1)
        return Usage("import takes one FILE.csv or FILE.txt");
    const std::string file = a.positional[0];
    // More than four characters means that something has to stand before the extension: "a.CSV"
    // passes, ".csv" alone does not. The extension also picks the separator, a comma or a tab.
    const bool csv = file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".csv") == 0;
    const bool txt = file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".txt") == 0;
    if (!csv && !txt)
        return Usage("import reads .csv or .txt files");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "faxdir: %s cannot be read\n", file.c_str());
        return kRefused;
    }
    // Reads at most one byte above the limit. A file of exactly kMaxBytes fits, while a larger one
    // ends up one byte over it, which is enough to tell them apart without loading the rest.
    std::string bytes(PhonebookTable::kMaxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early; gcount gives the bytes that did arrive,
    // and the zeros behind them are cut off.
    bytes.resize(static_cast<size_t>(in.gcount()));
    std::vector<PhonebookRow> rows;
    if (!PhonebookTable::Read(bytes, csv ? ',' : '\t', rows, error)) {
        std::fprintf(stderr, "faxdir: %s: %s; nothing was imported\n", file.c_str(), error.c_str());
        return kRefused;
    }
    if (!s.Open(true))
        return kRefused;
    return ImportRows(s, rows);
}

int CmdExport(Session& s, int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {{"csv", 1, nullptr, 'c'}, {"text", 1, nullptr, 't'}}, a, error))
        return Usage(error);
    // Equal answers mean both options or neither, and each of these is wrong.
    if (!a.positional.empty() || a.Has("csv") == a.Has("text"))
        return Usage("export takes --csv FILE or --text FILE");
    if (!s.Open(false))
        return kRefused;
    const FaxRecipientList all = s.All();
    // The book gives the members of a group, but a row needs the groups of an entry. The first
    // loop turns the relation round, keyed by entry id, so it has to finish before the entries are
    // written.
    std::map<int32_t, std::vector<CKString>> groupsOf;
    std::vector<PhonebookRow> rows;
    for (const auto& r : all) {
        if (!r->IsGroup())
            continue;
        CKString name = Field(r->name, FAX_RECIPIENT::kNameLength);
        // The table holds names without brackets, the form in which ImportRows looks a group up.
        name.Remove(u'[');
        name.Remove(u']');
        s.db.SetCurrentGroupId(static_cast<int16_t>(r->id));
        FaxRecipientList members;
        s.db.LoadGroupMembers(members);
        for (const auto& m : members)
            groupsOf[m->id].push_back(name);
        // A row with a name and no fax number is what ImportRows reads as a group. It keeps a
        // group without members from being lost in the table.
        PhonebookRow row;
        row.name = name;
        rows.push_back(row);
    }
    std::vector<PhonebookRow> entries;
    for (const auto& r : all) {
        if (r->IsGroup())
            continue;
        PhonebookRow row;
        row.name = Field(r->name, FAX_RECIPIENT::kNameLength);
        row.fax = Field(r->faxNumber, FAX_RECIPIENT::kFaxNumberLength);
        row.organization = Field(r->organization, FAX_RECIPIENT::kOrganizationLength);
        row.voice = Field(r->voicePhone, FAX_RECIPIENT::kVoicePhoneLength);
        row.email = Field(r->email, FAX_RECIPIENT::kEmailLength);
        row.mailbox = Text(Mailbox(r->mailbox).c_str());
        // For an entry in no group the lookup makes an empty list, which is the right value here.
        row.groups = groupsOf[r->id];
        entries.push_back(row);
    }
    entries.insert(entries.end(), rows.begin(), rows.end());  // entries, then groups
    const std::string target = a.Has("csv") ? a.Get("csv") : a.Get("text");
    // Opened after the book has been read completely, so a book that cannot be opened does not
    // cost the user an existing target file.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << PhonebookTable::Write(entries, a.Has("csv") ? ',' : '\t');
    // Flushing forces the data out now, so a full disk is reported here; the destructor would drop
    // the error.
    if (!out.flush()) {
        std::fprintf(stderr, "faxdir: %s cannot be written\n", target.c_str());
        return kRefused;
    }
    std::printf("exported %zu rows to %s\n", entries.size(), target.c_str());
    return kDone;
}

// The last step of both convert and migrate. The book's path is the old file going in; after the
// conversion GetPhonebook names the new one, which the message shows.
int Convert(PhonebookDB& db, const std::string& old) {
    db.Initialize(nullptr, CKString(), false);
    db.SetPhonebook(Text(Absolute(old).c_str()));
    if (!db.ConvertPhonebook()) {
        std::fprintf(stderr, "faxdir: %s was not converted\n", old.c_str());
        return kRefused;
    }
    std::printf("converted %s into %s\n", old.c_str(), Utf8(db.GetPhonebook()).c_str());
    return kDone;
}

// Uses a PhonebookDB of its own, so the book given with -f plays no part.
int CmdConvert(int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first, {}, a, error))
        return Usage(error);
    if (a.positional.size() != 1)
        return Usage("convert takes one OLD.pb");
    PhonebookDB db;
    return Convert(db, a.positional[0]);
}

// Gives the host's path for a Windows one. If it cannot be mapped the text is returned unchanged,
// so a message still has something to show.
std::string LinuxOf(const CKString& windowsPath) {
    std::string out;
    return plat::MapPathForFiles(windowsPath.View(), out) == plat::ERROR_SUCCESS ? out : Utf8(windowsPath);
}

// A book found by FoundKPDPhonebookFile is converted where it lies. Failing that, an old book is
// copied to the new location and converted there, so the original stays. Finding neither is no
// error and ends with 0.
int CmdMigrate(int argc, char** argv, int first) {
    Args a;
    std::string error;
    // A parse failure fills error, while a stray positional leaves it empty; that is how the
    // message is chosen.
    if (!ParseArgs(argc, argv, first, {}, a, error) || !a.positional.empty())
        return Usage(error.empty() ? "migrate takes no arguments" : error);
    OldPhonebook books;
    PhonebookDB db;
    if (books.FoundKPDPhonebookFile())
        return Convert(db, LinuxOf(books.GetKPDPhonebook()));
    if (!books.FoundOldPhonebookFile()) {
        std::printf("no old phone book found\n");
        return kDone;
    }
    const CKString moved = books.MoveOldFileToNewLocation();
    // Getting the path of the new phone book back is the sign that the copy was not made because
    // its target exists. The command stops before converting, so that file is left alone.
    if (moved == books.GetNewPhonebook()) {
        std::fprintf(stderr, "faxdir: %s was not copied: %s exists\n", LinuxOf(books.GetOldPhonebookFile()).c_str(),
                     LinuxOf(books.GetOldPhonebookInNewLocation()).c_str());
        return kRefused;
    }
    std::printf("copied %s to %s\n", LinuxOf(books.GetOldPhonebookFile()).c_str(), LinuxOf(moved).c_str());
    return Convert(db, LinuxOf(moved));
}

// ---------------------------------------------------------------- directory

bool QueuePort(const std::string& queue, CKString& port) {
    Printer printer;
    plat::PrinterHandle handle = printer.CreateHandle(Text(queue.c_str()));
    // Level 2 of the printer information is the one that carries the port name.
    plat::PrinterInfo info;
    if (!handle || plat::GetPrinter(handle, 2, info) != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "faxdir: no print queue %s\n", queue.c_str());
        return false;
    }
    port = CKString(info.portName);
    return true;
}

class CheckWindow : public MessageOnlyWindow {
public:
    // The number of the last message received. It stays 0 when none arrives, which reads as
    // unreachable.
    uint32_t answer = 0;

protected:
    intptr_t MessageOnlyWinProc(WindowHandle, uint32_t message, uintptr_t, intptr_t) override {
        answer = message;
        return 0;
    }
};

// Check asks whether a queue's directory answers; search lists matching entries from a queue's
// directory or from a server given on the command line. With both -p and --server the queue is
// used and the server options are ignored.
int CmdLdap(int argc, char** argv, int first) {
    Args a;
    std::string error;
    if (!ParseArgs(argc, argv, first,
                   {{"printer", 1, nullptr, 'p'}, {"server", 1, nullptr, 's'}, {"root", 1, nullptr, 'r'},
                    {"attr", 1, nullptr, 'a'}},
                   a, error))
        return Usage(error);
    if (a.positional.empty() || (a.positional[0] != "check" && a.positional[0] != "search"))
        return Usage("ldap needs check or search");
    if (a.positional[0] == "check") {
        if (!a.Has("printer") || a.positional.size() != 1)
            return Usage("ldap check -p QUEUE");
        CKString port;
        if (!QueuePort(a.Get("printer"), port))
            return kRefused;
        // The window has to exist before Initialize, which takes its handle. As it is declared
        // before directory it is also destroyed after it, so the result cannot be sent to a window
        // that is gone.
        CheckWindow window;
        window.CreateMessageWindow(u"faxdir");
        LDAPPhonebook directory;
        directory.Initialize(window.GetWindowHandle(), Text(a.Get("printer").c_str()), port);
        directory.GetLDAPSettings();
        if (directory.GetHost().IsEmpty()) {
            std::fprintf(stderr, "faxdir: the queue %s has no fax directory\n", a.Get("printer").c_str());
            return kRefused;
        }
        directory.CheckLDAPSettings();
        // The order matters: the check has to finish before its message can be waiting, and
        // PumpMessages then delivers it to CheckWindow. Reading answer earlier would give 0.
        directory.WaitForCheck(0xFFFFFFFFu);
        window.PumpMessages();
        const bool up = window.answer == LDAPPhonebook::kMessageReachable;
        std::printf("%s: %s\n", Utf8(directory.GetHostDisplayName()).c_str(), up ? "reachable" : "unreachable");
        return up ? kDone : kRefused;
    }
    if (a.positional.size() != 2)
        return Usage("ldap search takes one TEXT");
    LDAPPhonebook directory;
    if (a.Has("printer")) {
        CKString port;
        if (!QueuePort(a.Get("printer"), port))
            return kRefused;
        directory.GetLDAPSettings(Text(a.Get("printer").c_str()), port);
    } else {
        if (!a.Has("server") || !a.Has("root"))
            return Usage("ldap search needs -p QUEUE or --server HOST[:PORT] --root DN");
        std::string host = a.Get("server");
        // 389 is the standard LDAP port, used when the host comes without one.
        uint32_t port = 389;
        const size_t colon = host.rfind(':');
        // A bracket after the last colon means that the colon belongs to an IPv6 address. "[::1]"
        // is therefore kept whole, "[::1]:636" splits into "[::1]" and 636, and "host:3890" into
        // "host" and 3890.
        if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
            const std::string digits = host.substr(colon + 1);
            // The limit of five digits keeps stoul within its range.
            if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
                return Usage("a port is a number");
            port = static_cast<uint32_t>(std::stoul(digits));
            host = host.substr(0, colon);
        }
        // The usual attribute names; --attr replaces them one by one, and those not mentioned
        // stay.
        std::map<std::string, CKString> attrs = {
            {"name", u"cn"}, {"fax", u"facsimileTelephoneNumber"}, {"phone", u"telephoneNumber"}, {"email", u"mail"}};
        for (const std::string& given : a.options["attr"]) {
            // Splits at the first equals sign. With "fax=otherFax" the kind is "fax" and the
            // attribute "otherFax"; a kind that is not in the map is refused. The last one given
            // for a kind wins.
            const size_t eq = given.find('=');
            if (eq == std::string::npos || !attrs.count(given.substr(0, eq)))
                return Usage("--attr takes name=, fax=, phone= or email= and an attribute name");
            attrs[given.substr(0, eq)] = Text(given.substr(eq + 1).c_str());
        }
        // data holds bare pointers into these strings and into attrs, so they need names of their
        // own. A temporary would be gone before SetLDAPServerData reads it, and changing attrs
        // after this point would leave a pointer behind.
        const CKString hostText = Text(host.c_str()), root = Text(a.Get("root").c_str());
        // The braces set the members that are not assigned below to zero or null.
        _KLDAPServerData data{};
        data.primaryHostName = hostText.c_str();
        data.primaryPort = port;
        data.backupPort = 389;
        data.searchRoot = root.c_str();
        data.serverType = 5;
        data.nameAttribute = attrs["name"].c_str();
        data.faxAttribute = attrs["fax"].c_str();
        data.phoneAttribute = attrs["phone"].c_str();
        data.emailAttribute = attrs["email"].c_str();
        directory.SetLDAPServerData(&data);
        // The host is empty when the name given was not taken over, so this counts as wrong usage
        // and no connection is tried.
        if (directory.GetHost().IsEmpty())
            return Usage("not a host name: " + host);
    }
    FaxRecipientList list;
    const int32_t n = directory.SearchLDAPPhonebook(Text(a.positional[1].c_str()), list);
    // No result can mean that nothing matched or that the server did not answer. The flag
    // separates them, so a search without matches still ends with 0.
    if (n == 0 && directory.HasConnectionFailed()) {
        std::fprintf(stderr, "faxdir: the directory %s could not be reached\n", Utf8(directory.GetHostDisplayName()).c_str());
        return kRefused;
    }
    PrintRecipients(list);
    // A count above kMaxResults says that there were more matches than the limit, so no exact
    // number is given.
    if (n > LDAPPhonebook::kMaxResults)
        std::printf("more than %d\n", LDAPPhonebook::kMaxResults);
    else
        std::printf("%d found\n", n);
    return kDone;
}

}  // namespace

// Reads the global options, installs the prompts, settles which book to use and hands the rest of
// the line to one command. A command's return value is the exit code.
int main(int argc, char** argv) {
    std::string book;
    bool yes = false;
    static const option kGlobal[] = {{"file", 1, nullptr, 'f'},
                                     {"yes", 0, nullptr, 'y'},
                                     {"help", 0, nullptr, 'h'},
                                     {nullptr, 0, nullptr, 0}};
    opterr = 0;
    int c;
    // The plus sign stops the scan at the first word that is not an option. What follows the
    // command, such as --filter, is left for ParseArgs.
    while ((c = getopt_long(argc, argv, "+f:yh", kGlobal, nullptr)) != -1) {
        switch (c) {
        case 'f': book = optarg; break;
        case 'y': yes = true; break;
        case 'h':
            std::printf("%sHelp: %s\n", kUsageText, HelpLocation().c_str());
            return kDone;
        default:
            // optopt holds the letter of a bad short option. It is 0 for an unknown long one, and
            // the word itself is then taken from argv.
            return Usage(optopt ? std::string("unknown option -") + static_cast<char>(optopt)
                                : "unknown option " + std::string(argv[optind - 1]));
        }
    }
    TerminalPrompts prompts(yes);
    // Installed before a command can open a book, so questions from the phone-book classes reach
    // the terminal.
    UiPrompts::SetCurrent(&prompts);
    Session session;
    // A relative -f is made absolute here, as the book's classes get the path as it stands.
    // Without -f the documents folder is created if need be, whatever the command.
    session.path = book.empty() ? DocumentsFile("default.kpb") : Absolute(book);
    int result;
    // Worked out before a command runs, because ParseArgs sets optind back to 0.
    const int first = optind + 1;
    if (optind >= argc) {
        if (book.empty())
            result = Usage("a command is needed");
        else
            result = CmdList(session, argc, argv, argc);  // the shell's open command: list the book
    } else {
        const std::string command = argv[optind];
        if (command == "list")
            result = CmdList(session, argc, argv, first);
        else if (command == "add")
            result = CmdAdd(session, argc, argv, first);
        else if (command == "group")
            result = CmdGroup(session, argc, argv, first);
        else if (command == "remove")
            result = CmdRemove(session, argc, argv, first);
        else if (command == "import")
            result = CmdImport(session, argc, argv, first);
        else if (command == "export")
            result = CmdExport(session, argc, argv, first);
        else if (command == "convert")
            result = CmdConvert(argc, argv, first);
        else if (command == "migrate")
            result = CmdMigrate(argc, argv, first);
        else if (command == "ldap")
            result = CmdLdap(argc, argv, first);
        else
            result = Usage("unknown command " + command);
    }
    // prompts is a local of main, so the pointer is cleared before it goes out of scope.
    UiPrompts::SetCurrent(nullptr);
    return result;
}
