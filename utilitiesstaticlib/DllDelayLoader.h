#pragma once
// DllDelayLoader: the loader of the plug-in's sibling libraries that are
// reached through C entry points (the print-ticket provider's exported
// constructor, ...), so that a process loading the plug-in for a cheap call
// does not load them. The libraries holding C++ classes (toolbox, modellib,
// netio) are ordinary dependencies, found through RPATH $ORIGIN.
//
// A sibling is looked for, in order:
//   1. among the libraries the process has loaded (by name, a counted
//      reference);
//   2. in the plug-in's own folder;
//   3. in the version-3 folder of the printer-driver directory;
// the last two through the checked loader (OperatingSystem::
// LoadTrustedModule), and a path over 260 characters is not tried. Each name
// is recorded once, in load order; a name asked for again is answered from
// the record without a second load. At destruction the recorded libraries
// are closed in load order.
//
// One instance exists per deliverable (its symbols are not exported).
// toolbox is never one of these siblings here, so a failure can always throw
// ExceptionDelayLoadDllLoadFailure.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DllDelayLoader {
public:
    explicit DllDelayLoader(bool toolboxDelayLoaded);
    virtual ~DllDelayLoader();
    DllDelayLoader(const DllDelayLoader&) = delete;
    DllDelayLoader& operator=(const DllDelayLoader&) = delete;

    // The deliverable's instance.
    static DllDelayLoader& Instance();

    // The process-attach step: `addressInPlugin` is any address inside the
    // plug-in (its folder is the second place to look); the loader acts
    // from now on.
    void Enable(const void* addressInPlugin);
    bool IsEnabled() const noexcept { return m_bEnabled && !m_bShutDown; }
    bool CanThrowLoadFailure() const noexcept { return !m_bToolboxDelayLoaded || m_bToolboxLoaded; }

    // The sibling's handle. Null when the loader is not enabled or shut
    // down, or (without the right to throw) when it cannot be found;
    // otherwise a sibling that cannot be found throws.
    void* LoadSibling(const std::string& fileName);
    // An entry point of a sibling (LoadSibling, then the symbol); null when
    // the library has no such export.
    void* GetSiblingEntryPoint(const std::string& fileName, const char* symbol);
    // The recorded names, in load order.
    std::vector<std::string> GetLoadedLibraries() const;

    [[noreturn]] static void ThrowDelayLoadDllLoadFailureException(const std::string& fileName);

private:
    void* Locate(const std::string& fileName) const;

    bool m_bEnabled = false;
    bool m_bShutDown = false;
    bool m_bToolboxDelayLoaded;
    bool m_bToolboxLoaded = false;
    std::string m_sPluginFolder;
    std::vector<std::pair<std::string, void*>> m_vLoadedLibraries;
    mutable std::mutex m_oLock;
};
