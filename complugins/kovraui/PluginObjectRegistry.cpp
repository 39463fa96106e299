/*
 * Keeps a map of raw interface pointers behind one recursive lock. Insert and Erase answer the
 * size after the change, and destruction raises the closing flag, copies what is left and releases
 * it.
 */
#include "complugins/kovraui/PluginObjectRegistry.h"

#include <vector>

PluginObjectRegistry::PluginObjectRegistry() {
    for (size_t i = 0; i < kNameChars && kName[i]; ++i)
        m_szName[i] = kName[i];
}

PluginObjectRegistry::~PluginObjectRegistry() {
    std::vector<IUnknown*> left;
    {
        std::lock_guard<std::recursive_mutex> guard(m_oLock);
        m_bClosing = true;
        for (const auto& [key, object] : m_mObjects)
            left.push_back(object);
    }
    // The releases run on a copy with the lock free. A Release that comes back into Erase finds
    // the closing flag and returns 0, leaving the map as it is.
    for (IUnknown* object : left)
        object->Release();
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    m_mObjects.clear();
}

PluginObjectRegistry& PluginObjectRegistry::Instance() {
    static PluginObjectRegistry registry;
    return registry;
}

size_t PluginObjectRegistry::Insert(IUnknown* object) {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    if (m_bClosing)
        return 0;
    // The pointer is its own key, so inserting an object twice keeps one entry and one final
    // Release.
    m_mObjects[object] = object;
    return m_mObjects.size();
}

size_t PluginObjectRegistry::Erase(IUnknown* object) {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    if (m_bClosing)
        return 0;
    m_mObjects.erase(object);
    return m_mObjects.size();
}

bool PluginObjectRegistry::Contains(const IUnknown* object) const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    return m_mObjects.count(object) == 1;
}

size_t PluginObjectRegistry::Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    return m_mObjects.size();
}

bool PluginObjectRegistry::IsClosing() const {
    std::lock_guard<std::recursive_mutex> guard(m_oLock);
    return m_bClosing;
}
