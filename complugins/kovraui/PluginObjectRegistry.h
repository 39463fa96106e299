#pragma once
// The live UI plug-in objects of the process.

#include <cstddef>

class KovraUI;

class PluginObjectRegistry {
public:
    static void Register(KovraUI* object);
    static void Unregister(KovraUI* object);
    static bool IsRegistered(const KovraUI* object);
    static size_t GetCount();
};
