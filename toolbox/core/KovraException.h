#pragma once
// The KovraException family: the failures of the libraries.
//
// Every throw site goes through KOVRA_THROW(ExceptionClass, format, args...):
// the message is formatted with KovraUtilities::SafeFormatString (a message
// that cannot be formatted becomes a fixed explanatory text), the text
// "*Throwing* <class>: %s" is offered to the exception-debug hook (switched
// off), the exception is built by its exported factory Get<Class> with the
// source file, line and the throwing function's qualified name and a copy of
// the thread's execution-context stack, and thrown by value. Callers catch by
// class.
//
//     KOVRA_THROW(ExceptionIndexOutOfBounds, "");
//     KOVRA_THROW(ExceptionRegistryRequest, u"RegOpenKeyEx(%s) failed: %ld", keyName, status);
//     KOVRA_THROW_COM(E_INVALIDARG, "");                // KovraComException
//     KOVRA_THROW_KPIF(25, u"empty document");          // KpifParseException
//
// Each class has a fixed identifier code ("002:000"); the identifier shown
// to users adds the source line ("002:000:154").

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "toolbox/core/CKString.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraUtilities.h"

class KovraException : public std::exception {
public:
    KovraException(const CKString& message, const CKString& sourceFile, int line, const CKString& function,
                   const ExecutionContextStack* contexts);
    KovraException(const KovraException&);
    KovraException& operator=(const KovraException&);
    ~KovraException() override;

    // The class's own name ("ExceptionIndexOutOfBounds") and fixed identifier code ("002:000").
    virtual const char* GetExceptionName() const noexcept { return "KovraException"; }
    virtual const char* GetIdentifierCode() const noexcept { return "000:000"; }
    // The identifier shown to users: the code and the source line ("002:000:154").
    CKString GetUserVisibleIdentifier() const;

    const CKString& GetMessage() const noexcept { return m_message; }
    const CKString& GetSourceFile() const noexcept { return m_sourceFile; }
    int GetLine() const noexcept { return m_line; }
    const CKString& GetFunction() const noexcept { return m_function; }
    // The execution contexts that were open on the throwing thread.
    const ExecutionContextStack& GetExecutionContextStack() const noexcept { return m_contexts; }
    // "<name> <identifier> in <function> [<file>:<line>]: <message>" (UTF-8).
    const char* what() const noexcept override;
    // The same with the context stack, one context per line.
    CKString GetDumpDisplayString(bool verbose) const;

    // A copy of the exception with its dynamic type; Rethrow throws it by value.
    virtual KovraException* Clone() const;
    [[noreturn]] virtual void Rethrow() const;

    // ---- throw support ----------------------------------------------------

    // The exception-debug hook offered before every throw. Switched off:
    // answers false and does nothing else.
    static bool AllowForExceptionDebug(const char* exceptionName, const char16_t* debugFormat,
                                       const CKString& message, const CKString& sourceFile, int line,
                                       const CKString& function, bool flag, const ExecutionContextStack* contexts,
                                       uint64_t categories) noexcept;
    // The same hook given the debug text already formatted
    // ("*Throwing* <class>: <message>").
    static bool AllowForExceptionDebug(const char* exceptionName, const CKString& debugText, const CKString& sourceFile,
                                       int line, const CKString& function, bool flag,
                                       const ExecutionContextStack* contexts, uint64_t categories) noexcept;

    // The calling thread's stack of execution contexts.
    static const ExecutionContextStack* GetThreadContextStack();

    // "Namespace::Class::Method" from a compiler's pretty function signature.
    static CKString QualifiedFunctionName(const char* prettyFunction);

    // ---- reporting --------------------------------------------------------

    // Shows a caught exception (or an unknown one: null) with the catching
    // site. Never throws. A std::bad_alloc always shows the fixed
    // out-of-memory text. Anything else is shown only when suppressDisplay is
    // false and either forceDisplay is set or the process is interactive and
    // is neither the spooler nor the filter pipeline. The text goes to
    // standard error as one line.
    static void DisplayExceptionMessage(bool forceDisplay, bool suppressDisplay, const std::exception* exception,
                                        const CKString& sourceFile, int line, const CKString& function,
                                        const ExecutionContextStack* contexts, void* ownerWindow,
                                        const CKString& title, const CKString& text) noexcept;

    static constexpr const char16_t* kOutOfMemoryText =
        u"The system is out of memory. Close other programs and try again.";

    // The process role: true when the process is the spooler or the filter
    // pipeline, where nothing may be shown. Not set: false.
    using ProcessRoleQuery = bool (*)();
    static void SetProcessRoleQuery(ProcessRoleQuery query) noexcept;
    // Whether a user can see the process's output. Not set: a controlling
    // terminal or a graphical display is present.
    using InteractivityQuery = bool (*)();
    static void SetInteractivityQuery(InteractivityQuery query) noexcept;
    static bool IsDisplayAllowed() noexcept;

private:
    CKString m_message;
    CKString m_sourceFile;
    int m_line;
    CKString m_function;
    ExecutionContextStack m_contexts;
    // what()'s text, made on first request (the class name is virtual).
    mutable std::mutex m_whatLock;
    mutable std::string m_what;
};

// ---------------------------------------------------------------------------
// The family. X(ClassName) for every class built from
// (message, source file, line, function, context stack).
// ---------------------------------------------------------------------------
#define KOVRA_EXCEPTION_CLASSES(X)                      \
    X(ExceptionAccessPriorToInitialization)             \
    X(ExceptionApplicationFailure)                      \
    X(ExceptionAttributeValueTypeMismatch)              \
    X(ExceptionAutoPtrNull)                             \
    X(ExceptionCpsuiDrvUpdateUISettingFailed)           \
    X(ExceptionCpsuiOptitemNotFound)                    \
    X(ExceptionCreateFileForReading)                    \
    X(ExceptionCreateFileForWriting)                    \
    X(ExceptionDataCacheFailure)                        \
    X(ExceptionDataEncrypterFailure)                    \
    X(ExceptionDelayLoadDllLoadFailure)                 \
    X(ExceptionDuplicateAttributeId)                    \
    X(ExceptionDuplicateDictionaryIndexEntry)           \
    X(ExceptionFeatureIsOfADifferentType)               \
    X(ExceptionFeatureNotFound)                         \
    X(ExceptionFromGreaterThanToRange)                  \
    X(ExceptionHTTP)                                    \
    X(ExceptionInappropriateAttributeId)                \
    X(ExceptionIndexOutOfBounds)                        \
    X(ExceptionInvalidArgument)                         \
    X(ExceptionInvalidArgumentNullPointer)              \
    X(ExceptionInvalidAttributeOperationParamter)       \
    X(ExceptionInvalidFormName)                         \
    X(ExceptionInvalidPaperSizeData)                    \
    X(ExceptionInvalidPrinterHandle)                    \
    X(ExceptionIPrintCoreHelperWriteFailure)            \
    X(ExceptionIteratorOutOfBounds)                     \
    X(ExceptionMapInfModelNameToIniModelIdStringFailure) \
    X(ExceptionMaximumSpecialPageItemsExceeded)         \
    X(ExceptionMicrosoftDevmodeValueMappingFailed)      \
    X(ExceptionMicrosoftFeatureNotFound)                \
    X(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds) \
    X(ExceptionNotAKvrCustomSize)                       \
    X(ExceptionOperatingSystemFailure)                  \
    X(ExceptionOutOfMemory)                             \
    X(ExceptionPrintDriverFailure)                      \
    X(ExceptionPrinterFailure)                          \
    X(ExceptionProcessFailure)                          \
    X(ExceptionProcessSpawnFailure)                     \
    X(ExceptionReadFile)                                \
    X(ExceptionRegistryRequest)                         \
    X(ExceptionUnhandledSyntax)                         \
    X(ExceptionUnknownKeyRequest)                       \
    X(ExceptionUserFailure)                             \
    X(ExceptionWorkflowObjectCreateMsFeatureMgrFailed)  \
    X(ExceptionWorkflowObjectNotInitialized)            \
    X(ExceptionWriteFile)                               \
    X(ExceptionXMLConstraintFileParseFailed)            \
    X(ExceptionXMLConstraintVersionMismatch)

#define KOVRA_DECLARE_EXCEPTION_CLASS(Name)                                                                 \
    class Name : public KovraException {                                                                    \
    public:                                                                                                 \
        using KovraException::KovraException;                                                              \
        const char* GetExceptionName() const noexcept override;                                            \
        const char* GetIdentifierCode() const noexcept override;                                           \
        KovraException* Clone() const override;                                                             \
        [[noreturn]] void Rethrow() const override;                                                         \
    };                                                                                                      \
    Name* Get##Name(const CKString& message, const CKString& sourceFile, int line, const CKString& function, \
                    const ExecutionContextStack* contexts);

KOVRA_EXCEPTION_CLASSES(KOVRA_DECLARE_EXCEPTION_CLASS)

// A failure with a COM result code.
class KovraComException : public KovraException {
public:
    KovraComException(const CKString& message, const CKString& sourceFile, int line, const CKString& function,
                      const ExecutionContextStack* contexts, int32_t hresult);
    int32_t GetHresult() const noexcept { return m_hresult; }
    const char* GetExceptionName() const noexcept override;
    const char* GetIdentifierCode() const noexcept override;
    KovraException* Clone() const override;
    [[noreturn]] void Rethrow() const override;

private:
    int32_t m_hresult;
};
KovraComException* GetKovraComException(const CKString& message, const CKString& sourceFile, int line,
                                        const CKString& function, const ExecutionContextStack* contexts,
                                        int32_t hresult);

// Parse and generation failure of the XML documents, with a 16-bit code
// shown as "001:%03d".
class KpifParseException : public KovraException {
public:
    KpifParseException(const CKString& message, const CKString& sourceFile, int line, const CKString& function,
                       const ExecutionContextStack* contexts, uint16_t code);
    uint16_t GetParseCode() const noexcept { return m_code; }
    const char* GetExceptionName() const noexcept override;
    const char* GetIdentifierCode() const noexcept override { return m_identifier; }
    KovraException* Clone() const override;
    [[noreturn]] void Rethrow() const override;

private:
    uint16_t m_code;
    char m_identifier[16];
};
KpifParseException* GetKpifParseException(const CKString& message, const CKString& sourceFile, int line,
                                          const CKString& function, const ExecutionContextStack* contexts,
                                          uint16_t code);

// ---------------------------------------------------------------------------
// Throw support
// ---------------------------------------------------------------------------
namespace KovraExceptionThrow {

// The message of a throw site: KovraUtilities::SafeFormatString (an empty
// format gives the empty text; a format that cannot be used gives the fixed
// explanatory text).
template <class F, class... A>
CKString FormatMessage(const F* format, const A&... args) noexcept {
    return KovraUtilities::SafeFormatString(format, args...);
}

// Offers the debug text, builds the exception with the thread's contexts and
// throws it by value.
template <class E, class Factory, class... Extra>
[[noreturn]] void Throw(Factory factory, const char* name, const char16_t* debugFormat, const char* sourceFile,
                        int line, const char* prettyFunction, const CKString& message, Extra... extra) {
    const CKString file(sourceFile);
    const CKString function = KovraException::QualifiedFunctionName(prettyFunction);
    const ExecutionContextStack* contexts = KovraException::GetThreadContextStack();
    KovraException::AllowForExceptionDebug(name, debugFormat, message, file, line, function, false, contexts, 0);
    std::unique_ptr<E> built(factory(message, file, line, function, contexts, extra...));
    throw E(*built);
}

}  // namespace KovraExceptionThrow

#define KOVRA_THROW(ExceptionClass, format, ...)                                                            \
    ::KovraExceptionThrow::Throw<ExceptionClass>(                                                           \
        &Get##ExceptionClass, #ExceptionClass, u"*Throwing* " #ExceptionClass ": %s", __FILE__, __LINE__,  \
        __PRETTY_FUNCTION__, ::KovraExceptionThrow::FormatMessage(format __VA_OPT__(, ) __VA_ARGS__))

#define KOVRA_THROW_COM(hresult, format, ...)                                                               \
    ::KovraExceptionThrow::Throw<KovraComException>(                                                        \
        &GetKovraComException, "KovraComException", u"*Throwing* KovraComException: %s", __FILE__, __LINE__, \
        __PRETTY_FUNCTION__, ::KovraExceptionThrow::FormatMessage(format __VA_OPT__(, ) __VA_ARGS__),       \
        static_cast<int32_t>(hresult))

#define KOVRA_THROW_KPIF(code, format, ...)                                                                 \
    ::KovraExceptionThrow::Throw<KpifParseException>(                                                       \
        &GetKpifParseException, "KpifParseException", u"*Throwing* KpifParseException: %s", __FILE__,      \
        __LINE__, __PRETTY_FUNCTION__, ::KovraExceptionThrow::FormatMessage(format __VA_OPT__(, ) __VA_ARGS__), \
        static_cast<uint16_t>(code))
