#pragma once
// DriverLoadedContext: in which process the driver code runs (an
// application, the spooler, the spooler's isolation host, the filter
// pipeline or the 32-bit bridge process) and, where the print system tells
// it, which application process asked.
//
// The context is fixed when the object is made: on Windows 7 and later from
// the print system's execution data, else (and when that data can't be had)
// from the executable's file name ("spoolsv.exe", "PrintIsolationHost.exe",
// "splwow64.exe", "printfilterpipelinesvc.exe", compared without regard to
// case; anything else is an application). Objects are cheap; make one where
// the question is asked.
//
// The unit registers the process-role question of KovraException (spooler
// or filter pipeline: nothing may be shown) when the library is loaded.

#include <cstdint>

class DriverLoadedContext {
public:
    enum ContextType : int32_t {
        CONTEXT_UNKNOWN = 0,
        CONTEXT_APPLICATION = 1,
        CONTEXT_SPOOLER = 2,
        CONTEXT_SPLWOW64 = 3,
        CONTEXT_FILTERPIPELINE = 4,
        CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER = 5,
    };

    DriverLoadedContext();
    virtual ~DriverLoadedContext();

    bool IsUnknownContext() const noexcept { return m_eContextType == CONTEXT_UNKNOWN; }
    bool IsApplicationOrSplWow64Context() const noexcept {
        return m_eContextType == CONTEXT_APPLICATION || m_eContextType == CONTEXT_SPLWOW64;
    }
    bool IsSpoolerContext() const noexcept {
        return m_eContextType == CONTEXT_SPOOLER || m_eContextType == CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    }
    bool IsPrintIsolationHostContext() const noexcept {
        return m_eContextType == CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    }
    bool IsFilterPipelineExeContext() const noexcept { return m_eContextType == CONTEXT_FILTERPIPELINE; }
    bool IsSpoolerOrFilterPipelineExeContext() const noexcept {
        return IsSpoolerContext() || IsFilterPipelineExeContext();
    }
    bool IsSplWow64() const noexcept { return m_eContextType == CONTEXT_SPLWOW64; }

    ContextType GetContextType() const noexcept { return m_eContextType; }
    uint32_t GetProcessIdOfCallingApplication() const noexcept { return m_dwProcessIdOfCallingApplication; }

    // The name of a freshly determined context: "UNKNOWN", "APPLICATION",
    // "SPOOLER", "SPLWOW64", "FILTERPIPELINE", "PRINTISOLATIONHOST_AS_SPOOLER".
    static const char16_t* GetContextNameForDebugSpew();
    static const char16_t* GetContextName(ContextType type) noexcept;

    // The context an executable file name implies.
    static ContextType GetContextFromExecutableName(const char16_t* fileName);

private:
    ContextType GetDriverLoadedContext();
    ContextType GetDriverLoadedContextByReverseEngineering();

    ContextType m_eContextType = CONTEXT_UNKNOWN;
    uint32_t m_dwProcessIdOfCallingApplication = 0;
};
