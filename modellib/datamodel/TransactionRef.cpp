#include "modellib/datamodel/TransactionRef.h"


#include <exception>

#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

void* TransactionRef::operator new(std::size_t size)
{
    return UtilitiesDllPerThreadStorage::AllocatePooledBlock(size);
}

void TransactionRef::operator delete(void* block, std::size_t size) noexcept
{
    UtilitiesDllPerThreadStorage::ReturnPooledBlock(block, size);
}

TransactionRef::TransactionRef(TransactionManager& manager, bool group)
    : m_pManager(&manager), m_bGroup(group), m_iUncaughtExceptions(std::uncaught_exceptions())
{
    if (m_bGroup)
        m_pManager->BeginGroupTransaction();
    else
        m_pManager->BeginTransaction();
}

TransactionRef::~TransactionRef()
{
    if (m_bClosed || std::uncaught_exceptions() <= m_iUncaughtExceptions)
        return;
    // Destroyed by an exception: the half-made change is undone and the
    // transaction closed, so that later transactions do not nest inside it.
    try {
        Close(false);
    } catch (...) {
        DebugMessageManager::Output(DebugMessageCategoryHelper::kDataModel,
                                    CKString(u"TransactionRef: an exception ended the undo of an unclosed transaction"));
    }
}

void TransactionRef::Close(bool keep)
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    if (m_bGroup)
        m_pManager->EndGroupTransaction(keep);
    else
        m_pManager->EndTransaction(keep);
}

