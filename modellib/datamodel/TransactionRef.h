#pragma once
// TransactionRef: a client's handle on one open transaction (or group).
//
// Close(keep) ends what the constructor began, once. A reference destroyed
// without Close while an exception passes closes with undo, so that a
// failed change neither stays half-done nor leaves the transaction open for
// good; one destroyed without Close otherwise leaves its transaction open.

#include <cstddef>

#include "modellib/datamodel/TransactionManager.h"

class TransactionRef {
public:
    // One is made and freed per change of a setting: from the calling
    // thread's pool of blocks of its size.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    TransactionRef(TransactionManager& manager, bool group);
    virtual ~TransactionRef();
    TransactionRef(const TransactionRef&) = delete;
    TransactionRef& operator=(const TransactionRef&) = delete;
    virtual void Dump() const {}

    virtual void Close(bool keep);
    bool IsClosed() const noexcept { return m_bClosed; }
    bool IsGroup() const noexcept { return m_bGroup; }

private:
    TransactionManager* m_pManager;
    bool m_bClosed = false;
    bool m_bGroup;
    int m_iUncaughtExceptions;
};

