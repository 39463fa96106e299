#include "toolbox/core/CriticalResource.h"

#include "platform/threads/NamedLocks.h"

CriticalResource::CriticalResource(const char16_t* name)
    : m_name(name ? name : u""), m_lock(plat::GetNamedCriticalSection(m_name)) {}

OwnedCriticalResource::OwnedCriticalResource(CriticalResource& r, const char*, int, bool) : m_named(&r) {
    if (!r.TryEnter()) {
        r.RecordContention();
        r.Enter();
    }
}

OwnedCriticalResource::OwnedCriticalResource(StaticLibCriticalResource& r, const char*, int, bool) : m_static(&r) {
    if (!r.TryEnter()) {
        r.RecordContention();
        r.Enter();
    }
}

OwnedCriticalResource::~OwnedCriticalResource() {
    if (m_named)
        m_named->Leave();
    else
        m_static->Leave();
}
