/*
 * Turns a sub-command's argv into a CommandLine with one getopt_long loop; the lookups then scan
 * what it stored. Table rows become getopt codes on the way in, and the same codes lead back to
 * the rows for storing values and wording messages. Faults leave at once through UsageFault with
 * 2, while a help request waits for the loop to end. getopt_long keeps its position in
 * process-wide variables, so two parses must not overlap.
 */
#include "host/Options.h"

#include <getopt.h>

#include <cstring>

namespace host {

namespace {

constexpr int kHelp = 1;
// Long options get codes from 256 up, above every short letter, so one int tells both kinds apart:
// the row at index 2 comes back as 258.
constexpr int kLongBase = 256;

std::string WithoutValue(const char* arg) {
    const char* eq = std::strchr(arg, '=');
    return eq ? std::string(arg, eq) : std::string(arg);
}

}  // namespace

bool CommandLine::Has(int id) const {
    for (const OptionValue& o : options)
        if (o.id == id) return true;
    return false;
}

// The pointer goes into `options`, so it dies when that vector changes or the line is parsed
// again. A flag that was given yields an empty string, not null.
const std::string* CommandLine::Last(int id) const {
    const std::string* last = nullptr;
    for (const OptionValue& o : options)
        if (o.id == id) last = &o.value;
    return last;
}

std::vector<std::string> CommandLine::All(int id) const {
    std::vector<std::string> all;
    for (const OptionValue& o : options)
        if (o.id == id) all.push_back(o.value);
    return all;
}

void Usage::Print(FILE* to) const {
    if (m_print)
        m_print(to);
    else if (m_text)
        std::fputs(m_text, to);
}

int UsageFault(const char* what, const std::string& message, const Usage& usage) {
    std::fprintf(stderr, "host %s: %s\n", what, message.c_str());
    usage.Print(stderr);
    return 2;
}

int ParseCommandLine(const char* what, int argc, char** argv, std::initializer_list<Option> options,
                     const Usage& usage, CommandLine& line, int maxOperands, ParseStyle style) {
    return ParseCommandLine(what, argc, argv, std::vector<Option>(options), usage, line, maxOperands, style);
}

int ParseCommandLine(const char* what, int argc, char** argv, const std::vector<Option>& options,
                     const Usage& usage, CommandLine& line, int maxOperands, ParseStyle style) {
    line = CommandLine();
    // ':' first: a missing value comes back as ':' rather than '?'.
    std::string shortOptions = ":";
    std::vector<struct option> longOptions;
    bool shortHelp = true;
    for (size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        if (o.shortName) {
            shortOptions += o.shortName;
            if (o.needs) shortOptions += ':';
            shortHelp = shortHelp && o.shortName != 'h';
        }
        // The code carries the row's index in `options`, not its place in `longOptions`, which
        // skips rows without a long name.
        if (o.longName)
            longOptions.push_back({o.longName, o.needs ? required_argument : no_argument, nullptr,
                                   kLongBase + static_cast<int>(i)});
    }
    if (shortHelp) shortOptions += 'h';
    longOptions.push_back({"help", no_argument, nullptr, kHelp});
    longOptions.push_back({nullptr, 0, nullptr, 0});

    auto fault = [&](const std::string& message) { return UsageFault(what, message, usage); };
    auto spelling = [&](int code) -> std::string {
        if (code >= kLongBase) return std::string("--") + options[static_cast<size_t>(code - kLongBase)].longName;
        return std::string("-") + static_cast<char>(code);
    };
    auto byCode = [&](int code) -> const Option* {
        if (code >= kLongBase) return &options[static_cast<size_t>(code - kLongBase)];
        for (const Option& o : options)
            if (o.shortName == code) return &o;
        return nullptr;
    };

    bool help = false;
    // Silences getopt's own messages, so that a fault is told once, by UsageFault.
    opterr = 0;
    optind = 0;  // glibc: start afresh, whatever an earlier parse left
    for (;;) {
        const int code = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == kHelp || (code == 'h' && shortHelp)) {
            // Parsing goes on, so a bad option after --help still ends with 2.
            help = true;
            continue;
        }
        if (code == ':') {
            const Option* o = byCode(optopt);
            return fault(spelling(optopt) + " needs " + (o && o->needs ? o->needs : "a value"));
        }
        if (code == '?') {
            // A flag written with "=value" leaves its long code in optopt and an unknown letter
            // leaves itself. An unknown long name leaves 0, so its text is taken from the word
            // just read.
            if (optopt >= kLongBase) return fault(spelling(optopt) + " takes no value");
            if (optopt > 0) return fault(std::string("unknown option \"-") + static_cast<char>(optopt) + "\"");
            const char* arg = optind > 0 && optind <= argc ? argv[optind - 1] : "";
            return fault("unknown option \"" + WithoutValue(arg) + "\"");
        }
        const Option* o = byCode(code);
        if (!o) return fault("unknown option \"" + spelling(code) + "\"");
        if (code >= kLongBase) {
            // getopt_long takes an unambiguous prefix; the spelled-out name
            // only is taken here. The option is the last word read, or the
            // one before it when its value came as the next word.
            const bool separateValue = o->needs && optind >= 2 && optarg == argv[optind - 1];
            // For "--queue A" optarg is the next word itself, so the name is two back from optind;
            // for "--queue=A" it points inside the word, one back.
            const std::string written = WithoutValue(argv[optind - (separateValue ? 2 : 1)]);
            if (written != spelling(code)) return fault("unknown option \"" + written + "\"");
        }
        OptionValue value{o->id, o->needs && optarg ? optarg : "", spelling(code)};
        if (o->needs && value.value.empty() && !o->emptyAllowed) return fault(value.spelling + " needs " + o->needs);
        line.options.push_back(std::move(value));
    }
    // getopt_long has by now moved the operands behind the options in argv itself, unless
    // POSIXLY_CORRECT stops it at the first operand.
    for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
    if (help) {
        usage.Print(stdout);
        return 0;
    }
    if (maxOperands >= 0 && line.operands.size() > static_cast<size_t>(maxOperands)) {
        // The first operand too many: with a limit of 1, operands[1].
        const std::string& extra = line.operands[static_cast<size_t>(maxOperands)];
        return fault(style.hiddenOperandFault ? std::string(style.hiddenOperandFault)
                                              : "unexpected argument \"" + extra + "\"");
    }
    return -1;
}

}  // namespace host
