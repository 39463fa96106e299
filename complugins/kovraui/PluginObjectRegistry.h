#pragma once
// PluginObjectRegistry: the process-wide set of live UI plug-in objects, so
// that objects the core driver never released are released when the module
// is unloaded.
//
// The class factory registers each new object, the object's Release
// unregisters it when its count reaches zero, and the registry's clean-up
// (the static object's destruction at unload) sets the closing flag, then
// gives every object still registered exactly one Release, in map order;
// that Release's own Unregister is a no-op because of the flag.
//
// Register and Unregister take one process-wide lock and answer the number
// of registered objects; once closing they do nothing and answer 0.

#include <cstddef>
#include <map>
#include <mutex>

#include "platform/com/Com.h"

class PluginObjectRegistry {
public:
    static constexpr size_t kNameChars = 64;
    static constexpr const char16_t* kName = u"KovraUI Plug-in";

    PluginObjectRegistry();
    // The clean-up: one Release for every object left.
    ~PluginObjectRegistry();
    PluginObjectRegistry(const PluginObjectRegistry&) = delete;
    PluginObjectRegistry& operator=(const PluginObjectRegistry&) = delete;

    // The module's registry.
    static PluginObjectRegistry& Instance();
    static size_t Register(IUnknown* object) { return Instance().Insert(object); }
    static size_t Unregister(IUnknown* object) { return Instance().Erase(object); }
    static bool IsRegistered(const IUnknown* object) { return Instance().Contains(object); }
    static size_t GetCount() { return Instance().Count(); }

    size_t Insert(IUnknown* object);
    size_t Erase(IUnknown* object);
    bool Contains(const IUnknown* object) const;
    size_t Count() const;
    bool IsClosing() const;
    const char16_t* GetName() const noexcept { return m_szName; }

private:
    char16_t m_szName[kNameChars + 1] = {};
    std::map<const IUnknown*, IUnknown*> m_mObjects;
    bool m_bClosing = false;
    mutable std::recursive_mutex m_oLock;
};
