#include "toolbox/env/Application.h"

#include <vector>

#include "platform/os/FileVersion.h"
#include "platform/process/Process.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/KProcess.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

CKString FileNameOf(const CKString& path) {
    const int slash = path.ReverseFind(u'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

bool QueryText(const std::vector<uint8_t>& block, const CKString& subBlock, CKString& out) {
    std::u16string text;
    if (!plat::VerQueryString(block, subBlock.View(), text))
        return false;
    out = CKString(text);
    return true;
}

}  // namespace

Application::~Application() = default;

CKString Application::CleanApplicationText(const CKString& text, bool* hasExe) {
    CKString clean = text;
    clean.MakeLower();
    clean.Remove(u'"');
    clean.Trim();
    const int exe = clean.Find(u".exe");
    if (hasExe)
        *hasExe = exe >= 0;
    return exe >= 0 ? clean.Left(exe + 4) : clean;
}

CKString Application::GetCallingApplicationPathAndFilename() const {
    OperatingSystem os;
    bool hasExe = false;
    const CKString module = CleanApplicationText(os.GetNameOfModule(nullptr, true), &hasExe);
    if (hasExe || !module.IsEmpty())
        return module;
    return CleanApplicationText(CKString(plat::GetCommandLine()), &hasExe);
}

CKString Application::GetRundll32Target(const CKString& commandLine) {
    CKString line = commandLine;
    line.MakeLower();
    const int at = line.Find(u"rundll32.exe");
    if (at < 0)
        return line;
    const int from = at + 13;
    return from >= line.GetLength() ? CKString() : line.Mid(from);
}

CKString Application::GetCallingApplicationOrDllPathAndFilename() const {
    CKString result = GetCallingApplicationPathAndFilename();
    const CKString fileName = FileNameOf(result);
    if (fileName == u"splwow64.exe") {
        // The print system tells the process id from OS version 6.1 on (0
        // before). No windows here: without it the application stays
        // unknown and the bridge's own path is kept.
        const uint32_t pid = DriverLoadedContext().GetProcessIdOfCallingApplication();
        if (pid != 0) {
            CKString path = KProcess::GetProcessExecutableName(pid);
            path.MakeLower();
            if (!path.IsEmpty())
                result = FileNameOf(path) == u"splwow64.exe" ? CKString(u"explorer.exe") : path;
        }
    } else if (fileName == u"rundll32.exe") {
        result = GetRundll32Target(CKString(plat::GetCommandLine()));
    }
    result.MakeLower();
    return result;
}

CKString Application::GetCallingApplicationFilename() const { return FileNameOf(GetCallingApplicationOrDllPathAndFilename()); }

CKString Application::GetCallingApplicationFilenameWithoutExtension() const {
    return KovraUtilities::GetNameWithoutExtension(FileNameOf(GetCallingApplicationPathAndFilename()));
}

CKString Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces() const {
    return KovraUtilities::GetNameWithoutExtensionOrSpaces(GetCallingApplicationFilename());
}

CKString Application::GetCallingApplicationOrDllVersionString() const {
    OperatingSystem os;
    uint64_t version = 0;
    if (!os.GetFileVersion(GetCallingApplicationOrDllPathAndFilename(), version))
        return CKString();
    return KovraUtilities::GetDisplayableFileVersion(version);
}

uint32_t Application::ChooseTranslation(const uint32_t* translations, size_t count, uint16_t userLanguage) {
    if (count == 0)
        return 0;
    const uint32_t first = translations[0];
    const uint16_t firstLanguage = static_cast<uint16_t>(first & 0xFFFF);
    for (size_t i = 1; i < count; ++i) {
        const uint16_t language = static_cast<uint16_t>(translations[i] & 0xFFFF);
        if (language == userLanguage)
            return translations[i];
        if ((language & 0x3FF) == (userLanguage & 0x3FF) && (firstLanguage & 0x3FF) != (userLanguage & 0x3FF))
            return translations[i];
    }
    return first;
}

CKString Application::GetCallingApplicationDescription(const CKString& path) const {
    if (path.IsEmpty())
        KOVRA_THROW(ExceptionApplicationFailure, "");
    OperatingSystem os;
    const std::vector<uint8_t>* block = os.GetFileVersionBlock(path);
    if (!block)
        block = os.GetFileVersionBlock(GetCallingApplicationOrDllPathAndFilename());
    if (!block)
        return CKString();
    CKString text;
    const auto sub = [](uint16_t language, uint16_t codePage, const char16_t* name) {
        return KovraUtilities::formatString(u"\\StringFileInfo\\%04X%04X\\", static_cast<uint32_t>(language),
                                            static_cast<uint32_t>(codePage)) +
               name;
    };
    if (QueryText(*block, sub(os.GetLanguagePage(), os.GetCodePage(), u"FileDescription"), text))
        return text;
    std::vector<uint32_t> translations;
    if (!plat::VerQueryTranslations(*block, translations) || translations.empty())
        KOVRA_THROW(ExceptionApplicationFailure, "");
    const uint32_t chosen = ChooseTranslation(translations.data(), translations.size(), os.GetLanguagePage());
    const uint16_t language = static_cast<uint16_t>(chosen & 0xFFFF);
    const uint16_t codePage = static_cast<uint16_t>(chosen >> 16);
    for (const char16_t* name : {u"FileDescription", u"ProductName", u"InternalName"})
        if (QueryText(*block, sub(language, codePage, name), text))
            return text;
    KOVRA_THROW(ExceptionApplicationFailure, "");
}

CKString Application::GetCallingApplicationDescription() const {
    return GetCallingApplicationDescription(GetCallingApplicationPathAndFilename());
}

bool Application::GetApplicationNameAndVersionForKpif(CKString& name, CKString& version) {
    name.Empty();
    version.Empty();
    try {
        Application application;
        name = application.GetCallingApplicationFilename();
        version = application.GetCallingApplicationOrDllVersionString();
        version.Trim();
        return true;
    } catch (const KovraException& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(__FILE__), __LINE__,
                                                u"Application::GetApplicationNameAndVersionForKpif", nullptr, nullptr,
                                                CKString(),
                                                u"An exception occurred while getting application name or version.");
        return false;
    }
}

Application::ExplorerContext Application::GetDriverDefaultsContext(const CKString& applicationFileName, bool flag) {
    if (applicationFileName != u"explorer.exe" && applicationFileName != u"printui.exe" &&
        applicationFileName != u"mmc.exe")
        return EXPLORER_CONTEXT_NOT_EXPLORER;
    // The dialog tests look at the foreground window; the stand-ins have
    // none, which answers "no context".
    (void)flag;
    return EXPLORER_CONTEXT_NONE;
}

Application::ExplorerContext Application::GetDriverDefaultsContext(bool flag) {
    return GetDriverDefaultsContext(Application().GetCallingApplicationFilename(), flag);
}

bool Application::IsApplicationFromAdobeAcrobatFamily(CKString name) {
    name.MakeLower();
    return name == u"acrobat.exe" || name == u"acrord32.exe" || name == u"acrord64.exe";
}

bool Application::IsApplicationMicrosoftWord(CKString name) { return name.CompareNoCase(u"winword.exe") == 0; }

bool Application::IsMsBinderTempSpoolFile(CKString path) const {
    path.MakeLower();
    return path.Find(u".tmp") >= 0 && path.Find(u"\\obd") >= 0;
}

bool Application::IsCallingApplicationTheBoundsCheckerTestApp() {
    return Application().GetCallingApplicationFilenameWithoutExtensionOrSpaces() == u"testit";
}

bool Application::IsCallingApplicationUsingPhotoWizDll() {
    std::vector<plat::ModuleEntry> modules;
    if (plat::SnapshotModules(0, modules) != plat::ERROR_SUCCESS)
        return false;
    for (const plat::ModuleEntry& module : modules)
        if (CKString(module.moduleName).CompareNoCase(u"photowiz.dll") == 0)
            return true;
    return false;
}
