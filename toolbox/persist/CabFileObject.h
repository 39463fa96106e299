#pragma once
// The cabinet file-object unit: the files that the cabinet operations have
// open, and the bookkeeping that makes sure none is left behind.
//
// A CabFileObject is one open cabinet file (read-only). Every cabinet
// operation is a user of the unit for its length (CabFileObjectManager::
// ScopedUser) and registers the file objects it opens, with a flag that says
// whether the unit owns them. Closing a file object removes it from the
// list. When the last user leaves, the owned file objects still listed (left
// by an operation that failed half-way) are deleted and the list is emptied.
// The count of users and the list are guarded by the CriticalResource named
// "CabFileObjectManager".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

typedef struct _GInputStream GInputStream;

class CabFileObject {
public:
    // Opens a cabinet at a Linux path for reading; null when it is missing,
    // not a regular file or cannot be opened (error gets the platform code).
    static std::unique_ptr<CabFileObject> Open(const std::string& linuxPath, uint32_t& error);
    ~CabFileObject();
    CabFileObject(const CabFileObject&) = delete;
    CabFileObject& operator=(const CabFileObject&) = delete;

    const std::string& GetPath() const noexcept { return m_path; }
    // The seekable stream over the file (owned by the object).
    GInputStream* GetInputStream() const noexcept { return m_stream; }

private:
    CabFileObject(std::string path, GInputStream* stream) : m_path(std::move(path)), m_stream(stream) {}
    std::string m_path;
    GInputStream* m_stream;
};

class CabFileObjectManager {
public:
    struct Entry {
        CabFileObject* object;
        bool owned;
    };

    static void AddUser();
    // The last user's leaving deletes the owned objects and empties the list.
    static void RemoveUser();

    // Lists an open file object; with owned true the unit deletes it when
    // the last user leaves.
    static void AddFileObject(CabFileObject* object, bool owned);
    // Takes the object off the list and deletes it when the unit owns it;
    // false when it was not listed.
    static bool CloseFileObject(CabFileObject* object);

    static int32_t GetUserCount();
    static size_t GetFileObjectCount();

    static CriticalResource m_scCabFileObjectManagerResource;

    // A user for the length of a scope.
    class ScopedUser {
    public:
        ScopedUser() { AddUser(); }
        ~ScopedUser() { RemoveUser(); }
        ScopedUser(const ScopedUser&) = delete;
        ScopedUser& operator=(const ScopedUser&) = delete;
    };

private:
    static int32_t m_siUserCount;
    static std::vector<Entry> m_svFileObjects;
};
