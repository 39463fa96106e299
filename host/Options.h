#pragma once
// The one option parser of every host sub-command, on getopt_long.
//
// Every sub-command takes its options the same way:
//   -p QUEUE  -pQUEUE  --queue QUEUE  --queue=QUEUE   (short and long forms alike)
//   --        ends the options: what follows is an operand even if it starts with "-"
//   --help, -h  the usage on standard output, exit code 0
// A long option is spelled out in full (no abbreviations: "--auth" is not
// "--auth-file"). Options and operands may be mixed; the options keep their order (a command
// such as `host model ... --next ...` relies on it). A fault is told in one
// line on standard error as "host WHAT: MESSAGE", for instance
// "host model: -p needs a queue", followed by the usage; its exit code is 2.
//
//   const host::Option kOptions[] = {{kQueue, "queue", 'p', "a queue"}, {kList, nullptr, 'l', nullptr}};
//   host::CommandLine line;
//   if (const int rc = host::ParseCommandLine("model", argc, argv, kOptions, kUsage, line); rc >= 0)
//       return rc;
//   ... line.Last(kQueue), line.All(kSetting), line.operands ...

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace host {

// One option of a sub-command. `needs` says what its value is, in the words
// of the message for a missing value ("a queue" gives "-p needs a queue"); a
// null `needs` makes the option a flag that takes no value.
struct Option {
    int id;                  // the caller's own number for it
    const char* longName;    // without the leading "--", or nullptr
    char shortName;          // or 0
    const char* needs;       // nullptr: a flag
    bool emptyAllowed = false;  // an empty value ("") is a value, not a missing one
};

struct OptionValue {
    int id;
    std::string value;     // empty for a flag
    std::string spelling;  // as the user wrote it, without a value: "-p", "--queue"
};

struct CommandLine {
    std::vector<OptionValue> options;   // in the order given
    std::vector<std::string> operands;  // in the order given

    bool Has(int id) const;
    // The value of the last one given, nullptr if none was.
    const std::string* Last(int id) const;
    std::vector<std::string> All(int id) const;
};

// The usage text of a sub-command, either as a text or as the function that
// prints it.
class Usage {
public:
    Usage(const char* text) : m_text(text) {}
    Usage(void (*print)(FILE*)) : m_print(print) {}
    void Print(FILE* to) const;

private:
    const char* m_text = nullptr;
    void (*m_print)(FILE*) = nullptr;
};

// How a parse fault is told.
struct ParseStyle {
    // When set, an operand the command does not expect is not repeated (it
    // may be a secret typed where it doesn't belong): this is the message.
    const char* hiddenOperandFault = nullptr;
};

// Parses argv[1..argc) (argv[0] is the sub-command's own word, as getopt
// expects) against `options` plus --help/-h. `what` is the command's name in
// messages ("model", "queue add"). Answers -1 when the command is to run;
// otherwise the exit code after the usage was printed: 0 for --help (on
// standard output), 2 for a fault (on standard error, after the message).
// `maxOperands` (-1: any number) bounds the operands; more are a fault.
int ParseCommandLine(const char* what, int argc, char** argv, std::initializer_list<Option> options,
                     const Usage& usage, CommandLine& line, int maxOperands = -1, ParseStyle style = {});
int ParseCommandLine(const char* what, int argc, char** argv, const std::vector<Option>& options,
                     const Usage& usage, CommandLine& line, int maxOperands = -1, ParseStyle style = {});

// A usage fault found after parsing: "host WHAT: MESSAGE" and the usage on
// standard error; answers 2.
int UsageFault(const char* what, const std::string& message, const Usage& usage);

}  // namespace host
