#include "toolbox/env/DriverLoadedContext.h"

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

bool IsSpoolerOrFilterPipelineProcess() {
    try {
        return DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext();
    } catch (...) {
        return false;
    }
}

struct RegisterProcessRoleQuery {
    RegisterProcessRoleQuery() { KovraException::SetProcessRoleQuery(&IsSpoolerOrFilterPipelineProcess); }
} g_registerProcessRoleQuery;

}  // namespace

DriverLoadedContext::DriverLoadedContext() {
    m_eContextType = OperatingSystem::IsOsVersionWin7OrLater() ? GetDriverLoadedContext()
                                                               : GetDriverLoadedContextByReverseEngineering();
}

DriverLoadedContext::~DriverLoadedContext() = default;

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContext() {
    plat::PrintExecutionData data;
    plat::GetPrintExecutionData(data);  // the result is not looked at
    m_dwProcessIdOfCallingApplication = data.clientAppPid;
    switch (data.context) {
    case plat::PrintExecutionContext::SpoolerService:
        return CONTEXT_SPOOLER;
    case plat::PrintExecutionContext::SpoolerIsolationHost:
        return CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    case plat::PrintExecutionContext::FilterPipeline:
        return CONTEXT_FILTERPIPELINE;
    case plat::PrintExecutionContext::Wow64:
        return CONTEXT_SPLWOW64;
    default:
        return CONTEXT_APPLICATION;
    }
}

DriverLoadedContext::ContextType DriverLoadedContext::GetContextFromExecutableName(const char16_t* fileName) {
    const CKString name(fileName);
    if (name.CompareNoCase(u"spoolsv.exe") == 0)
        return CONTEXT_SPOOLER;
    if (name.CompareNoCase(u"PrintIsolationHost.exe") == 0)
        return CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER;
    if (name.CompareNoCase(u"splwow64.exe") == 0)
        return CONTEXT_SPLWOW64;
    if (name.CompareNoCase(u"printfilterpipelinesvc.exe") == 0)
        return CONTEXT_FILTERPIPELINE;
    return CONTEXT_APPLICATION;
}

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContextByReverseEngineering() {
    try {
        OperatingSystem os;
        const CKString name = os.GetNameOfModule(nullptr, false);
        return GetContextFromExecutableName(name.c_str());
    } catch (const ExceptionOperatingSystemFailure&) {
        return CONTEXT_UNKNOWN;
    }
}

const char16_t* DriverLoadedContext::GetContextName(ContextType type) noexcept {
    switch (type) {
    case CONTEXT_APPLICATION:
        return u"APPLICATION";
    case CONTEXT_SPOOLER:
        return u"SPOOLER";
    case CONTEXT_SPLWOW64:
        return u"SPLWOW64";
    case CONTEXT_FILTERPIPELINE:
        return u"FILTERPIPELINE";
    case CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER:
        return u"PRINTISOLATIONHOST_AS_SPOOLER";
    default:
        return u"UNKNOWN";
    }
}

const char16_t* DriverLoadedContext::GetContextNameForDebugSpew() {
    return GetContextName(DriverLoadedContext().GetContextType());
}
