/*
 * Records what a thread is doing as a stack of context objects, for execution and for constraint
 * contexts alike, both built from the same templates. Constructing a ContextLifetime pushes a
 * context on the calling thread's stack, and its destructor takes that context off again. Stack
 * and lifetime share ownership through shared pointers. Code in between can ask the stack for the
 * innermost context or its id, or have the whole stack written out as text. The templates are
 * defined here and instantiated explicitly for the two families.
 */
#include "toolbox/core/ExecutionContext.h"

#include <algorithm>

#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

// ---------------------------------------------------------------------------
// Debug names
// ---------------------------------------------------------------------------
const char* GetExecutionContextIdDebugName(int id) noexcept {
    switch (id) {
        case ECIE_NOT_SPECIFIED: return "ECIE_NOT_SPECIFIED";
// Each KOVRA_ECIE entry of the included list expands to one case, so names and values come from a
// single list. Two entries with the same value would not compile.
#define KOVRA_ECIE(name, value) \
    case value: return #name;
#include "toolbox/core/ExecutionContextIds.inc"
#undef KOVRA_ECIE
        case ECIE_NO_MORE_ENUMS: return "ECIE_NO_MORE_ENUMS";
        default: return "UNKNOWN!";
    }
}

// Written out by hand, unlike the execution ids: a new constraint id needs its own case here or it
// shows as "UNKNOWN!".
const char* GetConstraintExecutionContextIdDebugName(int id) noexcept {
    switch (id) {
        case CECIE_NOT_SPECIFIED: return "CECIE_NOT_SPECIFIED";
        case CECIE_ADD_DI_COMMON_CONSTRAINTS: return "CECIE_ADD_DI_COMMON_CONSTRAINTS";
        case CECIE_ADD_DI_HALV_CONSTRAINTS: return "CECIE_ADD_DI_HALV_CONSTRAINTS";
        case CECIE_ADD_DI_LUMTAR_CONSTRAINTS: return "CECIE_ADD_DI_LUMTAR_CONSTRAINTS";
        case CECIE_NO_MORE_ENUMS: return "CECIE_NO_MORE_ENUMS";
        default: return "UNKNOWN!";
    }
}

namespace {

CKString FileNameOnly(const CKString& path) {
    // Takes the later of the two separators, so mixed paths work: for "a/b\c.cpp" the positions
    // are 1 and 3, and the text from 4 on is "c.cpp". With neither present the result is negative
    // and the path is returned whole.
    int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

namespace KovraContextDetail {

// ---------------------------------------------------------------------------
// ContextInterface
// ---------------------------------------------------------------------------
template <class Self>
void ContextInterface<Self>::Dump(bool verbose) const {
    DebugMessageManager::Output(DebugMessageCategoryHelper::kDump, GetDumpDisplayString(verbose));
}

// ---------------------------------------------------------------------------
// BasicContext
// ---------------------------------------------------------------------------
template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
BasicContext<Base, Derived, DebugName>::BasicContext(int id, const CKString& sourceFile, const CKString& function,
                                                     int line, bool locationEmbeddedInMessage,
                                                     const CKString& message)
    : m_iContextId(id),
      m_csSourceFile(sourceFile),
      m_csFunction(function),
      m_uLine(line < 0 ? 0u : static_cast<unsigned>(line)),
      m_bLocationEmbeddedInMessage(locationEmbeddedInMessage),
      m_csMessage(message) {}

// Without a location the function and file stay empty, and the dump then leaves both out.
template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
BasicContext<Base, Derived, DebugName>::BasicContext(int id, const CKString& message)
    : m_iContextId(id), m_uLine(0), m_bLocationEmbeddedInMessage(false), m_csMessage(message) {}

template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
Base* BasicContext<Base, Derived, DebugName>::Clone() const {
    // Copies as Derived, so the object must really be a Derived; anything a further subclass adds
    // would be cut off. The caller owns the returned object.
    return new Derived(static_cast<const Derived&>(*this));
}

template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
bool BasicContext<Base, Derived, DebugName>::IsEqual(const Base& other) const {
    // Null when the other object is of an unrelated context class, which then counts as unequal.
    const auto* o = dynamic_cast<const BasicContext*>(&other);
    return o && m_iContextId == o->m_iContextId && m_uLine == o->m_uLine &&
           m_bLocationEmbeddedInMessage == o->m_bLocationEmbeddedInMessage && m_csSourceFile == o->m_csSourceFile &&
           m_csFunction == o->m_csFunction && m_csMessage == o->m_csMessage;
}

template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
bool BasicContext<Base, Derived, DebugName>::LessThan(const Base& other) const {
    const auto* o = dynamic_cast<const BasicContext*>(&other);
    // An unrelated class has no common fields beyond the id, so the id alone decides.
    if (!o) return m_iContextId < other.GetContextId();
    if (m_iContextId != o->m_iContextId) return m_iContextId < o->m_iContextId;
    // The remaining fields are compared in turn, each only when those before it tie. They are the
    // same fields IsEqual checks; a new field belongs in both, or two contexts could be unequal
    // with neither one less.
    int c = m_csFunction.Compare(o->m_csFunction);
    if (c != 0) return c < 0;
    c = m_csSourceFile.Compare(o->m_csSourceFile);
    if (c != 0) return c < 0;
    if (m_uLine != o->m_uLine) return m_uLine < o->m_uLine;
    // The flags differ here, so the context whose flag is false sorts first.
    if (m_bLocationEmbeddedInMessage != o->m_bLocationEmbeddedInMessage) return !m_bLocationEmbeddedInMessage;
    return m_csMessage.Compare(o->m_csMessage) < 0;
}

template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
CKString BasicContext<Base, Derived, DebugName>::GetDumpDisplayString(bool verbose) const {
    CKString text;
    text.Format(u"%s (%d)", DebugName(m_iContextId), m_iContextId);
    if (!m_csFunction.IsEmpty()) text += u" " + m_csFunction;
    if (verbose && !m_csSourceFile.IsEmpty()) {
        CKString where;
        where.Format(u" [%s:%u]", FileNameOnly(m_csSourceFile), m_uLine);
        text += where;
    }
    if (!m_csMessage.IsEmpty()) text += u": " + m_csMessage;
    return text;
}

// ---------------------------------------------------------------------------
// ContextStack
// ---------------------------------------------------------------------------
template <class Base, int NotSpecified>
void ContextStack<Base, NotSpecified>::Push(ContextPtr context) {
    // Null is dropped, so stored entries are never null; the other methods dereference them
    // without a test.
    if (context) m_vContexts.push_back(std::move(context));
}

template <class Base, int NotSpecified>
void ContextStack<Base, NotSpecified>::Pop() noexcept {
    // Harmless on an empty stack. A lifetime whose context was popped this way simply finds
    // nothing to remove later.
    if (!m_vContexts.empty()) m_vContexts.pop_back();
}

template <class Base, int NotSpecified>
bool ContextStack<Base, NotSpecified>::Remove(const Base* context) noexcept {
    if (m_vContexts.empty()) return false;
    // The usual case: scopes end in reverse order, so the context is on top. Identity is the
    // address, not IsEqual, because equal contexts may be stacked at once.
    if (m_vContexts.back().get() == context) {
        m_vContexts.pop_back();
        return true;
    }
    // Out of order: remove it where it is, so the stack never keeps a
    // context whose scope has ended.
    for (auto it = m_vContexts.end(); it != m_vContexts.begin();) {
        // Searches from the top down, so a context pushed more than once loses its most recent
        // entry first.
        --it;
        if (it->get() == context) {
            m_vContexts.erase(it);
            return true;
        }
    }
    return false;
}

template <class Base, int NotSpecified>
const Base& ContextStack<Base, NotSpecified>::GetAt(size_t index) const {
    // Index 0 is the oldest context. With two entries, index 2 already throws.
    if (index >= m_vContexts.size()) KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *m_vContexts[index];
}

template <class Base, int NotSpecified>
const Base* ContextStack<Base, NotSpecified>::GetTop() const noexcept {
    // The pointer is borrowed: it stays valid only while the stack or another shared owner holds
    // the context.
    return m_vContexts.empty() ? nullptr : m_vContexts.back().get();
}

template <class Base, int NotSpecified>
int ContextStack<Base, NotSpecified>::GetMostRecentContext() const noexcept {
    return m_vContexts.empty() ? NotSpecified : m_vContexts.back()->GetContextId();
}

template <class Base, int NotSpecified>
CKString ContextStack<Base, NotSpecified>::GetDumpDisplayString(bool verbose) const {
    CKString text;
    for (size_t i = 0; i < m_vContexts.size(); ++i) {
        // Oldest context first, with a line break between entries and none after the last.
        if (i) text += u"\n";
        text += m_vContexts[i]->GetDumpDisplayString(verbose);
    }
    return text;
}

// ---------------------------------------------------------------------------
// ContextLifetime
// ---------------------------------------------------------------------------
template <class Base, class Stack, Stack& (*Current)()>
ContextLifetime<Base, Stack, Current>::ContextLifetime(Base* context)
    : ContextLifetime(std::unique_ptr<Base>(context)) {}

template <class Base, class Stack, Stack& (*Current)()>
ContextLifetime<Base, Stack, Current>::ContextLifetime(std::unique_ptr<Base> context) : m_pContext(std::move(context)) {
    // A null context makes an inactive lifetime: nothing is pushed and the destructor does
    // nothing.
    if (!m_pContext) return;
    // Remembers the stack, so the destructor removes the context from the one it was pushed on
    // without asking Current() again. That stack must outlive this object.
    m_pStack = &Current();
    m_pStack->Push(m_pContext);
}

// Joins an existing shared owner instead of taking sole ownership, so the same context can be held
// by several lifetimes.
template <class Base, class Stack, Stack& (*Current)()>
ContextLifetime<Base, Stack, Current>::ContextLifetime(SharedTag, std::shared_ptr<const Base> context)
    : m_pContext(std::move(context)) {
    if (!m_pContext) return;
    m_pStack = &Current();
    m_pStack->Push(m_pContext);
}

template <class Base, class Stack, Stack& (*Current)()>
ContextLifetime<Base, Stack, Current>::~ContextLifetime() {
    // Removes this particular context instead of popping the top, so lifetimes that end out of
    // order do not take off each other's entries.
    if (m_pStack && m_pContext) m_pStack->Remove(m_pContext.get());
}

// The member definitions are visible only in this source file, so a further combination of
// template arguments needs its own line here to link.
template class ContextInterface<ExecutionContextBase>;
template class ContextInterface<ConstraintExecutionContextBase>;
template class BasicContext<ExecutionContextBase, BasicExecutionContext, &GetExecutionContextIdDebugName>;
template class BasicContext<ConstraintExecutionContextBase, BasicConstraintExecutionContext,
                            &GetConstraintExecutionContextIdDebugName>;
template class ContextStack<ExecutionContextBase, ECIE_NOT_SPECIFIED>;
template class ContextStack<ConstraintExecutionContextBase, CECIE_NOT_SPECIFIED>;
template class ContextLifetime<ExecutionContextBase, ExecutionContextStack, &CurrentExecutionContextStack>;
template class ContextLifetime<ConstraintExecutionContextBase, ConstraintExecutionContextStack,
                               &CurrentConstraintExecutionContextStack>;

}  // namespace KovraContextDetail

// ---------------------------------------------------------------------------
// Identifier ranges
// ---------------------------------------------------------------------------
bool ExecutionContextBase::AssertValidContextIdType(int id) noexcept {
    // Only reports the result. The lower bound is included and the end marker is not; an unused
    // number between them passes as well.
    return id >= ECIE_NOT_SPECIFIED && id < ECIE_NO_MORE_ENUMS;
}

bool ConstraintExecutionContextBase::AssertValidContextIdType(int id) noexcept {
    return id >= CECIE_NOT_SPECIFIED && id < CECIE_NO_MORE_ENUMS;
}

// ---------------------------------------------------------------------------
// The calling thread's stacks: kept in the library's per-thread storage.
// ---------------------------------------------------------------------------
ExecutionContextStack& CurrentExecutionContextStack() { return UtilitiesDllPerThreadStorage::GetExecutionContextStack(); }

// The reference belongs to the calling thread, so fetch it anew on each thread instead of passing
// it on.
ConstraintExecutionContextStack& CurrentConstraintExecutionContextStack() {
    return UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
}

// Never null, being the address of a reference.
ExecutionContextStack* GetExecutionContextStack() { return &CurrentExecutionContextStack(); }
