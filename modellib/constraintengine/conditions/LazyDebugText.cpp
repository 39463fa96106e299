#include "modellib/constraintengine/conditions/LazyDebugText.h"

LazyDebugText::LazyDebugText(std::function<CKString()> maker)
{
    if (!maker)
        return;
    m_pPending = SharedPtr<Pending>(new Pending());
    m_pPending->maker = std::move(maker);
}

const CKString& LazyDebugText::Get() const
{
    if (!m_pPending)
        return m_sText;
    Pending& pending = *m_pPending;
    std::call_once(pending.once, [&pending] {
        pending.text = pending.maker();
        // What the recipe holds (conditions, the source document) is no
        // longer needed.
        pending.maker = nullptr;
    });
    return pending.text;
}
