/*
 * Opens cabinet files as GIO streams and keeps a process-wide list of the open objects. The list,
 * the user count and the ownership flags are guarded by one named lock. An object leaves the list
 * either through CloseFileObject or when the last user goes, and owned objects are deleted after
 * the lock has been released.
 */
#include "toolbox/persist/CabFileObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/WinError.h"
#include "toolbox/persist/SimpleFile.h"

CriticalResource CabFileObjectManager::m_scCabFileObjectManagerResource(u"CabFileObjectManager");
int32_t CabFileObjectManager::m_siUserCount = 0;
std::vector<CabFileObjectManager::Entry> CabFileObjectManager::m_svFileObjects;

std::unique_ptr<CabFileObject> CabFileObject::Open(const std::string& linuxPath, uint32_t& error) {
    error = plat::ERROR_SUCCESS;
    struct stat st{};
    if (stat(linuxPath.c_str(), &st) != 0) {
        error = SimpleFile::PlatformErrorFromErrno(errno);
        return nullptr;
    }
    // The type is checked before opening, since opening a pipe, for example, could block. Folders
    // and devices are reported as access denied.
    if (!S_ISREG(st.st_mode)) {
        error = plat::ERROR_ACCESS_DENIED;
        return nullptr;
    }
    GFile* file = g_file_new_for_path(linuxPath.c_str());
    GError* failure = nullptr;
    GFileInputStream* stream = g_file_read(file, nullptr, &failure);
    // The stream does not need the GFile any more, so it is released on success and failure alike.
    g_object_unref(file);
    if (!stream) {
        error = failure && failure->domain == G_IO_ERROR && failure->code == G_IO_ERROR_NOT_FOUND
                    ? plat::ERROR_FILE_NOT_FOUND
                    : plat::ERROR_ACCESS_DENIED;
        g_clear_error(&failure);
        return nullptr;
    }
    return std::unique_ptr<CabFileObject>(new CabFileObject(linuxPath, G_INPUT_STREAM(stream)));
}

// Errors on closing are ignored, as the stream was only read.
CabFileObject::~CabFileObject() {
    if (m_stream) {
        g_input_stream_close(m_stream, nullptr, nullptr);
        g_object_unref(m_stream);
    }
}

void CabFileObjectManager::AddUser() {
    OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
    ++m_siUserCount;
}

void CabFileObjectManager::RemoveUser() {
    std::vector<Entry> leftovers;
    {
        OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
        if (m_siUserCount > 0)
            --m_siUserCount;
        // The list is moved out under the lock and deleted outside it, so no destructor runs while
        // the lock is held. With two users the first call leaves the list alone and the second
        // empties it; entries that are not owned are just forgotten.
        if (m_siUserCount == 0)
            leftovers.swap(m_svFileObjects);
    }
    for (const Entry& entry : leftovers)
        if (entry.owned)
            delete entry.object;
}

// With owned set, the manager deletes the object later and the caller must not. Duplicates are not
// detected, so an owned object may be added only once.
void CabFileObjectManager::AddFileObject(CabFileObject* object, bool owned) {
    if (!object)
        return;
    OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
    m_svFileObjects.push_back(Entry{object, owned});
}

// The entry is removed under the lock before the deletion, so of two threads closing the same
// object only one deletes it and the other gets false. The pointer is merely compared until an
// entry is found, so calling this after the last user has gone is harmless.
bool CabFileObjectManager::CloseFileObject(CabFileObject* object) {
    Entry found{nullptr, false};
    {
        OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
        const auto it = std::find_if(m_svFileObjects.begin(), m_svFileObjects.end(),
                                     [object](const Entry& e) { return e.object == object; });
        if (it == m_svFileObjects.end())
            return false;
        found = *it;
        m_svFileObjects.erase(it);
    }
    if (found.owned)
        delete found.object;
    return true;
}

int32_t CabFileObjectManager::GetUserCount() {
    OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
    return m_siUserCount;
}

size_t CabFileObjectManager::GetFileObjectCount() {
    OwnedCriticalResource owner(m_scCabFileObjectManagerResource, __FILE__, __LINE__);
    return m_svFileObjects.size();
}
