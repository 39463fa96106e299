#pragma once
// Application: the calling application: its executable (or, in the print
// system's bridge process and in rundll32, the application or library that
// really asked), its file description and version, a few applications
// recognised by file name, and the context in which the driver's settings
// were opened.
//
// Names are lower-case Windows-form paths. A Linux executable has no
// ".exe": its full path is the application's path then.

#include <cstdint>

#include "toolbox/core/CKString.h"

class Application {
public:
    enum ExplorerContext : int32_t {
        EXPLORER_CONTEXT_DIALOG = 0,
        EXPLORER_CONTEXT_NONE = 1,
        EXPLORER_CONTEXT_NOT_EXPLORER = 2,
        EXPLORER_CONTEXT_PROPERTY_SHEET = 3,
    };

    Application() = default;
    virtual ~Application();

    CKString GetCallingApplicationPathAndFilename() const;
    CKString GetCallingApplicationOrDllPathAndFilename() const;
    CKString GetCallingApplicationFilename() const;
    CKString GetCallingApplicationFilenameWithoutExtension() const;
    CKString GetCallingApplicationFilenameWithoutExtensionOrSpaces() const;
    // "a.b.c.d"; empty when the file has no version.
    CKString GetCallingApplicationOrDllVersionString() const;
    // ExceptionApplicationFailure for an empty path, a block without a
    // translation table, or one without any of the three names.
    CKString GetCallingApplicationDescription(const CKString& path) const;
    CKString GetCallingApplicationDescription() const;

    static bool GetApplicationNameAndVersionForKpif(CKString& name, CKString& version);
    static ExplorerContext GetDriverDefaultsContext(const CKString& applicationFileName, bool flag);
    static ExplorerContext GetDriverDefaultsContext(bool flag);

    static bool IsApplicationFromAdobeAcrobatFamily(CKString name);
    static bool IsApplicationMicrosoftWord(CKString name);
    bool IsMsBinderTempSpoolFile(CKString path) const;
    static bool IsCallingApplicationTheBoundsCheckerTestApp();
    static bool IsCallingApplicationUsingPhotoWizDll();
    static bool DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml() {
        return IsCallingApplicationUsingPhotoWizDll();
    }

    // The cleaning of the first step: lower-cased, double quotes removed,
    // trimmed; then up to and including the first ".exe" when there is one.
    static CKString CleanApplicationText(const CKString& text, bool* hasExe);
    // The part of a rundll32 command line after "rundll32.exe" and one
    // separating character.
    static CKString GetRundll32Target(const CKString& commandLine);
    // Chooses the translation of a version block: the first entry, or the
    // first later one whose language equals the user's, or whose primary
    // language equals the user's while the first entry's primary language
    // doesn't.
    static uint32_t ChooseTranslation(const uint32_t* translations, size_t count, uint16_t userLanguage);
};
