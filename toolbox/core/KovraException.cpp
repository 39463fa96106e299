/*
 * Builds, describes, copies and reports the exceptions that the KOVRA_THROW macros raise. One
 * table of names and codes is expanded into the methods and the factory of the plain classes,
 * while the two classes with an extra constructor argument are written out by hand. A throw turns
 * the compiler's signature into a short function name, has the factory build the object with a
 * copy of the thread's contexts, and throws a copy of that. A catch site then passes the exception
 * to the display routine, which writes a debug record first and decides afterwards whether a line
 * goes to standard error. That decision reads two process-wide callbacks, which should be set
 * before the first report that depends on them.
 */
#include "toolbox/core/KovraException.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "toolbox/core/DebugMessageManager.h"

// ---------------------------------------------------------------------------
// Identifier codes
// ---------------------------------------------------------------------------
namespace {

// Fixed codes of the family. Codes from 200 upward are our own, for the
// classes that had none.
#define KOVRA_EXCEPTION_CODES(X)                                     \
    X(ExceptionIndexOutOfBounds, "002:000")                          \
    X(ExceptionUnknownKeyRequest, "016:000")                         \
    X(ExceptionDuplicateDictionaryIndexEntry, "017:000")             \
    X(ExceptionFeatureNotFound, "019:000")                           \
    X(ExceptionHTTP, "024:004")                                      \
    X(ExceptionInappropriateAttributeId, "027:000")                  \
    X(ExceptionFromGreaterThanToRange, "060:000")                    \
    X(ExceptionMaximumSpecialPageItemsExceeded, "070:000")           \
    X(ExceptionXMLConstraintFileParseFailed, "077:000")              \
    X(ExceptionXMLConstraintVersionMismatch, "078:000")              \
    X(ExceptionAccessPriorToInitialization, "201:000")               \
    X(ExceptionApplicationFailure, "202:000")                        \
    X(ExceptionAttributeValueTypeMismatch, "203:000")                \
    X(ExceptionAutoPtrNull, "204:000")                               \
    X(ExceptionCpsuiDrvUpdateUISettingFailed, "205:000")             \
    X(ExceptionCpsuiOptitemNotFound, "206:000")                      \
    X(ExceptionCreateFileForReading, "207:000")                      \
    X(ExceptionCreateFileForWriting, "208:000")                      \
    X(ExceptionDataCacheFailure, "209:000")                          \
    X(ExceptionDataEncrypterFailure, "210:000")                      \
    X(ExceptionDelayLoadDllLoadFailure, "211:000")                   \
    X(ExceptionDuplicateAttributeId, "212:000")                      \
    X(ExceptionFeatureIsOfADifferentType, "213:000")                 \
    X(ExceptionInvalidArgument, "214:000")                           \
    X(ExceptionInvalidArgumentNullPointer, "215:000")                \
    X(ExceptionInvalidAttributeOperationParamter, "216:000")         \
    X(ExceptionInvalidFormName, "217:000")                           \
    X(ExceptionInvalidPaperSizeData, "218:000")                      \
    X(ExceptionInvalidPrinterHandle, "219:000")                      \
    X(ExceptionIPrintCoreHelperWriteFailure, "220:000")              \
    X(ExceptionIteratorOutOfBounds, "221:000")                       \
    X(ExceptionMapInfModelNameToIniModelIdStringFailure, "222:000")  \
    X(ExceptionMicrosoftDevmodeValueMappingFailed, "223:000")        \
    X(ExceptionMicrosoftFeatureNotFound, "224:000")                  \
    X(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, "225:000")  \
    X(ExceptionNotAKvrCustomSize, "226:000")                         \
    X(ExceptionOperatingSystemFailure, "227:000")                    \
    X(ExceptionOutOfMemory, "228:000")                               \
    X(ExceptionPrintDriverFailure, "229:000")                        \
    X(ExceptionPrinterFailure, "230:000")                            \
    X(ExceptionProcessFailure, "231:000")                            \
    X(ExceptionProcessSpawnFailure, "232:000")                       \
    X(ExceptionReadFile, "233:000")                                  \
    X(ExceptionRegistryRequest, "234:000")                           \
    X(ExceptionUnhandledSyntax, "235:000")                           \
    X(ExceptionUserFailure, "236:000")                               \
    X(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, "237:000")    \
    X(ExceptionWorkflowObjectNotInitialized, "238:000")              \
    X(ExceptionWriteFile, "239:000")

// Kept out of the table because the generated factory takes five arguments and this class needs a
// sixth, the result code.
constexpr const char* kKovraComExceptionCode = "200:000";

// Both are atomic so that a setter on one thread and a report on another need no lock. Null means
// not set: the role then counts as false and DefaultInteractivity answers instead of the second
// callback.
std::atomic<KovraException::ProcessRoleQuery> g_processRoleQuery{nullptr};
std::atomic<KovraException::InteractivityQuery> g_interactivityQuery{nullptr};

// Cuts after whichever separator comes last, so mixed paths work: in "C:\src/a.cpp" the backslash
// is at 2 and the slash at 6, and Mid(7) gives "a.cpp". A path with neither separator comes back
// whole.
CKString BaseName(const CKString& path) {
    int slash = path.ReverseFind(u'/');
    int backslash = path.ReverseFind(u'\\');
    int cut = slash > backslash ? slash : backslash;
    return cut < 0 ? path : path.Mid(cut + 1);
}

// A display variable that is set but empty counts as absent. The terminal is tried only when
// neither variable names a display.
bool DefaultInteractivity() noexcept {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return true;
    // Opening /dev/tty succeeds only when the process has a controlling terminal, even if its
    // standard streams are redirected. O_NOCTTY keeps the probe from acquiring one, and O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void WriteLineToStderr(const std::string& line) noexcept {
    std::string out = line;
    // Messages may hold line breaks of their own; turning them into blanks keeps one report on one
    // line.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    out += '\n';
    size_t done = 0;
    // write may take only part of the buffer, so the loop goes on from what was accepted. An error
    // or a zero result ends it and the rest is dropped, as there is nowhere left to report to.
    while (done < out.size()) {
        ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// KovraException
// ---------------------------------------------------------------------------
KovraException::KovraException(const CKString& message, const CKString& sourceFile, int line,
                               const CKString& function, const ExecutionContextStack* contexts)
    : m_message(message), m_sourceFile(sourceFile), m_line(line), m_function(function) {
    // A null pointer leaves the stack empty. The copy makes the exception independent of the
    // thread's own stack once the throw unwinds.
    if (contexts) m_contexts = *contexts;
}

// Written by hand because a std::mutex cannot be copied. The new object gets its own lock and an
// empty m_what, so what() builds the text again with the class name of the copy. A new field must
// be added here and in the assignment.
KovraException::KovraException(const KovraException& other)
    : std::exception(other),
      m_message(other.m_message),
      m_sourceFile(other.m_sourceFile),
      m_line(other.m_line),
      m_function(other.m_function),
      m_contexts(other.m_contexts) {}

KovraException& KovraException::operator=(const KovraException& other) {
    if (this != &other) {
        std::exception::operator=(other);
        m_message = other.m_message;
        m_sourceFile = other.m_sourceFile;
        m_line = other.m_line;
        m_function = other.m_function;
        m_contexts = other.m_contexts;
        // The cached text describes the old values and must go, which also ends the life of a
        // pointer that what() returned earlier. The lock covers m_what alone, so no other thread
        // may use the object while it is assigned.
        std::lock_guard<std::mutex> lock(m_whatLock);
        m_what.clear();
    }
    return *this;
}

KovraException::~KovraException() = default;

CKString KovraException::GetUserVisibleIdentifier() const {
    CKString id;
    id.Format(u"%S:%d", GetIdentifierCode(), m_line);
    return id;
}

// The returned pointer belongs to the object and lasts until it is assigned to or destroyed. A
// ready text looks like "ExceptionReadFile 233:000:88 in Foo::Load [a.cpp:88]: short read"; the
// parts for an empty function, file or message are left out.
const char* KovraException::what() const noexcept {
    try {
        // The mutex is not recursive, so an override of GetExceptionName or GetIdentifierCode must
        // not call what().
        std::lock_guard<std::mutex> lock(m_whatLock);
        // Empty serves as the mark for "not built yet", which works because a finished text has at
        // least the class name. The text is put together in a local string, so a failure halfway
        // leaves m_what empty and the next call tries again.
        if (m_what.empty()) {
            std::string text = GetExceptionName();
            text += ' ';
            text += GetUserVisibleIdentifier().ToUtf8();
            if (!m_function.IsEmpty()) text += " in " + m_function.ToUtf8();
            if (!m_sourceFile.IsEmpty()) text += " [" + BaseName(m_sourceFile).ToUtf8() + ":" + std::to_string(m_line) + "]";
            if (!m_message.IsEmpty()) text += ": " + m_message.ToUtf8();
            m_what = std::move(text);
        }
        return m_what.c_str();
    } catch (...) {
        // Reached for instance when memory runs out; the class name is a literal and needs no
        // allocation.
        return GetExceptionName();
    }
}

CKString KovraException::GetDumpDisplayString(bool verbose) const {
    CKString text = CKString::FromUtf8(what());
    if (!m_contexts.IsEmpty()) {
        text += u"\nExecution contexts:\n";
        text += m_contexts.GetDumpDisplayString(verbose);
    }
    return text;
}

// The caller owns the returned object.
KovraException* KovraException::Clone() const { return new KovraException(*this); }

// A throw expression uses the static type of its operand, so this body would slice a derived
// object down to KovraException. That is why each class overrides Rethrow, and Clone for the same
// reason.
void KovraException::Rethrow() const { throw *this; }

// Throw calls this form and ignores the answer, so returning true would not hold back a throw.
bool KovraException::AllowForExceptionDebug(const char*, const char16_t*, const CKString&, const CKString&, int,
                                            const CKString&, bool, const ExecutionContextStack*, uint64_t) noexcept {
    return false;
}

bool KovraException::AllowForExceptionDebug(const char*, const CKString&, const CKString&, int, const CKString&, bool,
                                            const ExecutionContextStack*, uint64_t) noexcept {
    return false;
}

// The pointer is borrowed, not owned; the exception's constructor copies what it points to.
const ExecutionContextStack* KovraException::GetThreadContextStack() { return &CurrentExecutionContextStack(); }

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// Index just past the bracket group that opens at text[open].
size_t SkipGroup(const std::string& text, size_t open) {
    // One counter serves all three bracket kinds. In "<a<b>>::f" from index 0 it runs 1, 2, 1, 0
    // and the result is 6, the first colon. A group that never closes ends at the end of the text,
    // which also ends the caller's loop.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(' || c == '<' || c == '[') ++depth;
        else if ((c == ')' || c == '>' || c == ']') && --depth == 0) return i + 1;
    }
    return text.size();
}

bool EndsWith(const std::string& text, std::string_view end) {
    // The length is tested first because the subtraction is unsigned and would wrap for a shorter
    // text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

CKString KovraException::QualifiedFunctionName(const char* prettyFunction) {
    if (!prettyFunction) return CKString();
    std::string s(prettyFunction);
    // GCC appends the template arguments as " [with T = int]"; they are cut before the scan, where
    // their blanks would clear the name.
    size_t with = s.find(" [with ");
    if (with != std::string::npos) s.erase(with);
    // Anonymous namespaces say nothing to the reader; lambdas are named alike
    // by every compiler; the call operator's own parentheses are no group.
    ReplaceAll(s, "(anonymous namespace)::", "");
    // These spellings differ between GCC and Clang. They are replaced before the scan because it
    // would take "(anonymous" for the start of a parameter list and skip it.
    ReplaceAll(s, "{anonymous}::", "");
    ReplaceAll(s, "(anonymous class)", "<lambda>");
    // A single control character stands in for the two parentheses, so the scan copies it like a
    // letter. It is turned back after the loop.
    ReplaceAll(s, "operator()", "operator\x01");

    // Keep the qualified name: drop the return type (everything up to a
    // blank outside brackets), parameter lists and the qualifiers after them.
    std::string name;
    // For "void ns::Foo<int>::Bar(int) const" the blank after "void" clears the name, "ns::Foo" is
    // copied, "<int>" is added as a group, "::Bar" follows, and the parenthesis skips the
    // parameters and " const" to the end. The result is "ns::Foo<int>::Bar". When "::" follows a
    // parameter list, as for a local class or a lambda, copying goes on from there.
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '(') {
            i = SkipGroup(s, i);
            while (i < s.size() && s.compare(i, 2, "::") != 0) ++i;  // " const", " noexcept", " &&"
        } else if (c == '<' || c == '[') {
            size_t end = SkipGroup(s, i);
            std::string group = s.substr(i, end - i);
            // GCC writes the parameter types into the lambda's name, as in "<lambda(int)>"; they
            // are dropped so that it reads the same as Clang's.
            name += group.compare(0, 7, "<lambda") == 0 ? std::string("<lambda>") : group;
            i = end;
        } else if (c == ' ') {
            // In "Foo::operator bool() const" the blank belongs to the name, so it is kept instead
            // of clearing what came before.
            if (EndsWith(name, "operator")) name += c;  // conversion operators
            else name.clear();
            ++i;
        } else {
            name += c;
            ++i;
        }
    }
    // Must run before the parentheses are restored, since it looks for the placeholder. Clang's
    // "<lambda>::operator()" thereby becomes "<lambda>", which is all that GCC prints.
    ReplaceAll(name, "<lambda>::operator\x01", "<lambda>");
    ReplaceAll(name, "operator\x01", "operator()");
    // If nothing is left, the full signature is better than an empty name.
    if (name.empty()) name = prettyFunction;
    return CKString(name.c_str());
}

// Takes effect from the next report on; null goes back to the default.
void KovraException::SetProcessRoleQuery(ProcessRoleQuery query) noexcept { g_processRoleQuery.store(query); }

void KovraException::SetInteractivityQuery(InteractivityQuery query) noexcept { g_interactivityQuery.store(query); }

bool KovraException::IsDisplayAllowed() noexcept {
    try {
        // The role is asked first and overrules the interactivity answer, so a spooler with a
        // display still shows nothing. Each pointer is loaded once, so the one tested is the one
        // called. A callback that throws counts as "not allowed".
        ProcessRoleQuery role = g_processRoleQuery.load();
        if (role && role()) return false;
        InteractivityQuery interactive = g_interactivityQuery.load();
        return interactive ? interactive() : DefaultInteractivity();
    } catch (...) {
        return false;
    }
}

void KovraException::DisplayExceptionMessage(bool forceDisplay, bool suppressDisplay, const std::exception* exception,
                                             const CKString& sourceFile, int line, const CKString& function,
                                             const ExecutionContextStack* contexts, void* /*ownerWindow*/,
                                             const CKString& title, const CKString& text) noexcept {
    try {
        // Both the standard class and the family's own class count as out of memory. A null
        // exception is neither.
        const bool outOfMemory = exception && (dynamic_cast<const std::bad_alloc*>(exception) != nullptr ||
                                               dynamic_cast<const ExceptionOutOfMemory*>(exception) != nullptr);
        // This is the catching site; the throwing site is already part of a KovraException's
        // what().
        std::string where;
        if (!function.IsEmpty()) where += " in " + function.ToUtf8();
        if (!sourceFile.IsEmpty()) where += " [" + BaseName(sourceFile).ToUtf8() + ":" + std::to_string(line) + "]";

        // Always recorded in the debug facility (when it is switched on).
        if (DebugMessageManager::IsEnabled()) {
            // Recorded ahead of the display tests, so suppressed exceptions are in the debug
            // output too. The contexts appear only here, not in the line for the user.
            CKString record = CKString::FromUtf8("Exception caught" + where + ": " +
                                                 (exception ? std::string(exception->what()) : std::string("unknown")));
            if (contexts && !contexts->IsEmpty()) record += u" | contexts: " + contexts->GetDumpDisplayString(false);
            DebugMessageManager::Output(DebugMessageCategoryHelper::kExceptions, record);
        }

        // Placed before the two tests below, so neither suppressDisplay nor a non-interactive
        // process silences it. The caller's text and the catching site are left out of the line.
        if (outOfMemory) {
            std::string line1 = title.IsEmpty() ? std::string() : title.ToUtf8() + ": ";
            WriteLineToStderr(line1 + CKString(kOutOfMemoryText).ToUtf8());
            return;
        }
        // Suppression wins when both flags are set. A forced display does not ask the callbacks at
        // all.
        if (suppressDisplay) return;
        if (!forceDisplay && !IsDisplayAllowed()) return;

        std::string out;
        if (!title.IsEmpty()) out += title.ToUtf8() + ": ";
        if (!text.IsEmpty()) out += text.ToUtf8() + " ";
        // The cast gives null for a null exception as well, which then falls through to the last
        // branch.
        if (const auto* k = dynamic_cast<const KovraException*>(exception)) {
            out += "(" + k->GetUserVisibleIdentifier().ToUtf8() + ") ";
            out += k->what();
        } else if (exception) {
            out += exception->what();
        } else {
            out += "An unknown error occurred";
        }
        // With title "Setup" and no text, a complete line reads "Setup: (233:000:88)
        // ExceptionReadFile 233:000:88 in Foo::Load [a.cpp:88]: short read - caught in Run
        // [main.cpp:40]".
        out += where.empty() ? std::string() : " - caught" + where;
        WriteLineToStderr(out);
    } catch (...) {
        // Reporting must never fail its caller.
    }
}

// ---------------------------------------------------------------------------
// The family
// ---------------------------------------------------------------------------
#define KOVRA_DEFINE_EXCEPTION_CLASS(Name, Code)                                                             \
    const char* Name::GetExceptionName() const noexcept { return #Name; }                                   \
    const char* Name::GetIdentifierCode() const noexcept { return Code; }                                   \
    KovraException* Name::Clone() const { return new Name(*this); }                                         \
    void Name::Rethrow() const { throw *this; }                                                             \
    Name* Get##Name(const CKString& message, const CKString& sourceFile, int line, const CKString& function, \
                    const ExecutionContextStack* contexts) {                                                \
        return new Name(message, sourceFile, line, function, contexts);                                     \
    }

// Expands to the definitions for each table entry. A new class needs an entry both here and in the
// header's list.
KOVRA_EXCEPTION_CODES(KOVRA_DEFINE_EXCEPTION_CLASS)

// Every class of the header has its code above (the count is checked here).
namespace {
// Each entry turns into "+1", so the constant below is the sum 0 +1 +1 and so on, worked out at
// compile time.
#define KOVRA_COUNT_ONE(...) +1
constexpr int kDeclaredClasses = 0 KOVRA_EXCEPTION_CLASSES(KOVRA_COUNT_ONE);
#undef KOVRA_COUNT_ONE
#define KOVRA_COUNT_ONE(Name, Code) +1
constexpr int kCodedClasses = 0 KOVRA_EXCEPTION_CODES(KOVRA_COUNT_ONE);
#undef KOVRA_COUNT_ONE
// Comparing counts is enough: a coded name that the header does not declare, or one listed twice,
// already fails to compile, so equal counts mean the same names.
static_assert(kDeclaredClasses == kCodedClasses, "every exception class needs an identifier code");
}  // namespace

// The result code is kept for GetHresult and does not appear in what(); a throw site that wants it
// shown must put it in the message.
KovraComException::KovraComException(const CKString& message, const CKString& sourceFile, int line,
                                     const CKString& function, const ExecutionContextStack* contexts,
                                     int32_t hresult)
    : KovraException(message, sourceFile, line, function, contexts), m_hresult(hresult) {}
const char* KovraComException::GetExceptionName() const noexcept { return "KovraComException"; }
const char* KovraComException::GetIdentifierCode() const noexcept { return kKovraComExceptionCode; }
// The implicit copy constructor carries m_hresult along with the base part.
KovraException* KovraComException::Clone() const { return new KovraComException(*this); }
void KovraComException::Rethrow() const { throw *this; }
// The caller owns the result. Throw holds it in a unique_ptr and throws a copy.
KovraComException* GetKovraComException(const CKString& message, const CKString& sourceFile, int line,
                                        const CKString& function, const ExecutionContextStack* contexts,
                                        int32_t hresult) {
    return new KovraComException(message, sourceFile, line, function, contexts, hresult);
}

KpifParseException::KpifParseException(const CKString& message, const CKString& sourceFile, int line,
                                       const CKString& function, const ExecutionContextStack* contexts,
                                       uint16_t code)
    : KovraException(message, sourceFile, line, function, contexts), m_code(code) {
    // Built per object because the code varies: 25 gives "001:025", and the largest, 65535, gives
    // "001:65535", which fits the 16 bytes. GetIdentifierCode returns a pointer to this array,
    // valid only as long as the exception lives.
    std::snprintf(m_identifier, sizeof m_identifier, "001:%03u", static_cast<unsigned>(code));
}
const char* KpifParseException::GetExceptionName() const noexcept { return "KpifParseException"; }
// The copy has its own m_identifier array, so its code stays readable after the original is gone.
KovraException* KpifParseException::Clone() const { return new KpifParseException(*this); }
void KpifParseException::Rethrow() const { throw *this; }
KpifParseException* GetKpifParseException(const CKString& message, const CKString& sourceFile, int line,
                                          const CKString& function, const ExecutionContextStack* contexts,
                                          uint16_t code) {
    return new KpifParseException(message, sourceFile, line, function, contexts, code);
}
