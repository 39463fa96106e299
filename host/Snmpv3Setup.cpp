#include "host/Snmpv3Setup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "host/Options.h"
#include "netio/snmp/KvrSNMPV3.h"
#include "platform/spooler/Spooler.h"

namespace host {

namespace {

// What installation writes: the SNMPv3 user and pass phrases that devices
// set up for this system carry.
constexpr const char* kInstallUser = "Kdrivers";
constexpr const char* kInstallAuthPassphrase = "Gw7pLq2xNv9cRt4bHs6k";
constexpr const char* kInstallPrivPassphrase = "Zb3mYd8fKj5nWc1hQe7r";

// The user-based security model's limits: a user name of at most 32 bytes,
// pass phrases of at least 8 bytes.
constexpr size_t kMaximumUser = 32;
constexpr size_t kMinimumPassphrase = 8;
constexpr size_t kMaximumPassphrase = 255;

void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

struct Wiped {
    SnmpV3Credentials c;
    ~Wiped() {
        Wipe(c.user);
        Wipe(c.authPassphrase);
        Wipe(c.privPassphrase);
    }
};

bool SettingExists() {
    struct stat st {};
    return ::lstat(CKvrSNMPV3::CredentialsPath().c_str(), &st) == 0;
}

void PrintUsage(FILE* to) {
    std::fputs(
        "usage: host queue snmpv3 [--show]\n"
        "       host queue snmpv3 [--user NAME] [--auth-file FILE] [--priv-file FILE]\n"
        "\n"
        "Shows or changes the SNMPv3 user and pass phrases with which this machine\n"
        "asks SNMPv3 devices. A pass phrase is read from the first line of FILE, or\n"
        "from standard input when FILE is \"-\" (authentication first when both are);\n"
        "it is never given on the command line and never shown. Installation writes\n"
        "the user and pass phrases that devices set up for this system carry.\n"
        "\n"
        "Exit codes: 0 done, 1 refused or failed, 2 bad command line.\n",
        to);
}

// One line (without its line end) of at most kMaximumPassphrase + 1 bytes
// from fd; false when nothing could be read.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        if (line.size() <= kMaximumPassphrase) line.push_back(c);
        c = 0;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// A pass phrase from a file, or from standard input for "-": on a terminal
// with a prompt on standard error and the echo switched off.
bool ReadPassphrase(const std::string& source, const char* what, std::string& phrase) {
    if (source == "-") {
        const bool terminal = ::isatty(0) == 1;
        termios saved {};
        bool restore = false;
        if (terminal) {
            std::fprintf(stderr, "SNMPv3 %s pass phrase: ", what);
            std::fflush(stderr);
            if (::tcgetattr(0, &saved) == 0) {
                termios quiet = saved;
                quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                restore = ::tcsetattr(0, TCSAFLUSH, &quiet) == 0;
            }
        }
        const bool read = ReadLine(0, phrase);
        if (restore) ::tcsetattr(0, TCSAFLUSH, &saved);
        if (terminal) std::fputs("\n", stderr);
        if (!read) std::fprintf(stderr, "host queue snmpv3: no %s pass phrase on standard input\n", what);
        return read;
    }
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "host queue snmpv3: the %s pass phrase file \"%s\" can't be read: %s\n", what,
                     source.c_str(), std::strerror(errno));
        return false;
    }
    const bool read = ReadLine(fd, phrase);
    ::close(fd);
    if (!read) std::fprintf(stderr, "host queue snmpv3: the %s pass phrase file \"%s\" is empty\n", what, source.c_str());
    return read;
}

bool CheckPassphrase(const std::string& phrase, const char* what) {
    if (phrase.size() < kMinimumPassphrase || phrase.size() > kMaximumPassphrase) {
        std::fprintf(stderr, "host queue snmpv3: the %s pass phrase must have %zu to %zu characters\n", what,
                     kMinimumPassphrase, kMaximumPassphrase);
        return false;
    }
    for (unsigned char c : phrase)
        if (c < 0x20 || c == 0x7F) {
            std::fprintf(stderr, "host queue snmpv3: the %s pass phrase holds a control character\n", what);
            return false;
        }
    return true;
}

bool CheckUser(const std::string& user) {
    bool ok = !user.empty() && user.size() <= kMaximumUser;
    for (unsigned char c : user) ok = ok && c > 0x20 && c != 0x7F;
    if (!ok)
        std::fprintf(stderr, "host queue snmpv3: the user name must have 1 to %zu characters, no blanks or control "
                             "characters\n",
                     kMaximumUser);
    return ok;
}

}  // namespace

bool EnsureSnmpv3Credentials() {
    if (SettingExists()) return true;
    Wiped install;
    install.c = {kInstallUser, kInstallAuthPassphrase, kInstallPrivPassphrase};
    if (CKvrSNMPV3::StoreCredentials(install.c)) return true;
    std::fprintf(stderr,
                 "host: the SNMPv3 credentials can't be written to \"%s\"; SNMPv3 devices will not be asked\n",
                 CKvrSNMPV3::CredentialsPath().c_str());
    return false;
}

int RunSnmpv3Command(int argc, char** argv) {
    enum { kShow, kUser, kAuthFile, kPrivFile };
    CommandLine line;
    // An operand may be a pass phrase typed where it doesn't belong: it is
    // not repeated.
    ParseStyle style;
    style.hiddenOperandFault = "unexpected argument (pass phrases are read from files)";
    if (const int rc = ParseCommandLine("queue snmpv3", argc, argv,
                                        {{kShow, "show", 0, nullptr},
                                         {kUser, "user", 0, "a user name"},
                                         {kAuthFile, "auth-file", 0, "a file"},
                                         {kPrivFile, "priv-file", 0, "a file"}},
                                        PrintUsage, line, 0, style);
        rc >= 0)
        return rc;
    const bool show = line.Has(kShow), userGiven = line.Has(kUser);
    const std::string user = userGiven ? *line.Last(kUser) : std::string();
    const std::string authFile = line.Has(kAuthFile) ? *line.Last(kAuthFile) : std::string();
    const std::string privFile = line.Has(kPrivFile) ? *line.Last(kPrivFile) : std::string();
    const bool change = userGiven || !authFile.empty() || !privFile.empty();
    if (show && change) {
        PrintUsage(stderr);
        return 2;
    }
    if (!change) {
        Wiped current;
        const bool usable = CKvrSNMPV3::LoadCredentials(current.c);
        const std::string path = CKvrSNMPV3::CredentialsPath();
        if (usable)
            std::printf("SNMPv3 credentials: set (%s)\n", path.c_str());
        else if (SettingExists())
            std::printf("SNMPv3 credentials: \"%s\" is not usable (it must be a file of its owner, mode 0600, "
                        "with user=, auth= and priv= lines); SNMPv3 devices are not asked\n",
                        path.c_str());
        else
            std::printf("SNMPv3 credentials: not set; SNMPv3 devices are not asked\n");
        return 0;
    }
    if (!plat::IsSpoolerAdministrator()) {
        std::fprintf(stderr, "host queue snmpv3: only the administrator of this print system may change the "
                             "SNMPv3 credentials\n");
        return 1;
    }
    Wiped next;
    CKvrSNMPV3::LoadCredentials(next.c);  // what is not given stays
    if (userGiven) {
        if (!CheckUser(user)) return 2;
        next.c.user = user;
    }
    const struct {
        const std::string& source;
        const char* what;
        std::string& target;
    } phrases[] = {{authFile, "authentication", next.c.authPassphrase}, {privFile, "privacy", next.c.privPassphrase}};
    for (const auto& p : phrases) {
        if (p.source.empty()) continue;
        std::string phrase;
        const bool ok = ReadPassphrase(p.source, p.what, phrase) && CheckPassphrase(phrase, p.what);
        if (ok) p.target = phrase;
        Wipe(phrase);
        if (!ok) return 1;
    }
    if (!next.c.IsComplete()) {
        std::fprintf(stderr, "host queue snmpv3: no SNMPv3 credentials are set yet: give --user, --auth-file and "
                             "--priv-file\n");
        return 2;
    }
    if (!CKvrSNMPV3::StoreCredentials(next.c)) {
        std::fprintf(stderr, "host queue snmpv3: the SNMPv3 credentials can't be written to \"%s\"\n",
                     CKvrSNMPV3::CredentialsPath().c_str());
        return 1;
    }
    std::printf("SNMPv3 credentials changed (%s)\n", CKvrSNMPV3::CredentialsPath().c_str());
    return 0;
}

}  // namespace host
