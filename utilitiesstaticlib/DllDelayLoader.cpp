#include "utilitiesstaticlib/DllDelayLoader.h"

#include <dlfcn.h>
#include <strings.h>

#include <climits>
#include <cstdlib>

#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

constexpr const char* kToolboxFileName = "libtoolbox.so";
constexpr size_t kMaximumPath = 260;

// A file name only: no folder part, nothing that climbs out of a folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

DllDelayLoader::DllDelayLoader(bool toolboxDelayLoaded) : m_bToolboxDelayLoaded(toolboxDelayLoaded) {}

DllDelayLoader::~DllDelayLoader() {
    std::lock_guard<std::mutex> guard(m_oLock);
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    m_bToolboxLoaded = false;
    for (auto& [name, handle] : m_vLoadedLibraries)
        dlclose(handle);
    m_vLoadedLibraries.clear();
}

DllDelayLoader& DllDelayLoader::Instance() {
    static DllDelayLoader loader(false);
    return loader;
}

void DllDelayLoader::Enable(const void* addressInPlugin) {
    Dl_info info{};
    if (addressInPlugin && dladdr(addressInPlugin, &info) && info.dli_fname) {
        // The main program's name may be relative (as it was started).
        char resolved[PATH_MAX];
        std::string file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        const size_t slash = file.find_last_of('/');
        m_sPluginFolder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    }
    m_bEnabled = true;
}

void* DllDelayLoader::Locate(const std::string& fileName) const {
    // 1. Loaded already: a counted reference, no new code.
    if (void* loaded = dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD))
        return loaded;
    // 2. The plug-in's own folder.
    if (!m_sPluginFolder.empty() && m_sPluginFolder[0] == '/' &&
        m_sPluginFolder.size() + fileName.size() <= kMaximumPath)
        if (void* module = OperatingSystem::LoadTrustedModule(CKString::FromUtf8(m_sPluginFolder + fileName)))
            return module;
    // 3. The version-3 folder of the driver directory.
    std::u16string drivers;
    if (plat::GetPrinterDriverDirectory(u"", u"", 1, drivers) == plat::ERROR_SUCCESS &&
        drivers.size() + 3 + fileName.size() <= kMaximumPath) {
        const std::u16string path = drivers + u"\\3\\" + plat::Utf8ToUtf16(fileName);
        if (void* module = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(path))))
            return module;
    }
    return nullptr;
}

void* DllDelayLoader::LoadSibling(const std::string& fileName) {
    if (!IsEnabled())
        return nullptr;
    const bool isToolbox = strcasecmp(fileName.c_str(), kToolboxFileName) == 0;
    {
        std::lock_guard<std::mutex> guard(m_oLock);
        for (const auto& [name, handle] : m_vLoadedLibraries)
            if (name == fileName)
                return handle;
    }
    void* module = IsPlainFileName(fileName) ? Locate(fileName) : nullptr;
    if (!module) {
        if (!CanThrowLoadFailure() || isToolbox)
            return nullptr;
        ThrowDelayLoadDllLoadFailureException(fileName);
    }
    std::lock_guard<std::mutex> guard(m_oLock);
    for (const auto& [name, handle] : m_vLoadedLibraries)
        if (name == fileName) {
            // Another thread recorded it meanwhile: keep one reference.
            dlclose(module);
            return handle;
        }
    try {
        m_vLoadedLibraries.emplace_back(fileName, module);
    } catch (...) {
        // Not recorded: the reference stays with the process.
    }
    if (isToolbox)
        m_bToolboxLoaded = true;
    return module;
}

void* DllDelayLoader::GetSiblingEntryPoint(const std::string& fileName, const char* symbol) {
    void* module = LoadSibling(fileName);
    return module ? dlsym(module, symbol) : nullptr;
}

std::vector<std::string> DllDelayLoader::GetLoadedLibraries() const {
    std::lock_guard<std::mutex> guard(m_oLock);
    std::vector<std::string> names;
    for (const auto& entry : m_vLoadedLibraries)
        names.push_back(entry.first);
    return names;
}

void DllDelayLoader::ThrowDelayLoadDllLoadFailureException(const std::string&) {
    ::KovraExceptionThrow::Throw<ExceptionDelayLoadDllLoadFailure>(
        &GetExceptionDelayLoadDllLoadFailure, "ExceptionDelayLoadDllLoadFailure",
        u"*Throwing* ExceptionDelayLoadDllLoadFailure: %s", "utilitiesstaticlib\\dlldelayloader", 298,
        "ThrowDelayLoadDllLoadFailureException", ::KovraExceptionThrow::FormatMessage(u""));
}
