#include "toolbox/core/ExecutionContext.h"

#include <algorithm>
#include <tuple>

#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

// ---------------------------------------------------------------------------
// Debug names
// ---------------------------------------------------------------------------
const char* GetExecutionContextIdDebugName(int id) noexcept {
    switch (id) {
        case ECIE_NOT_SPECIFIED: return "ECIE_NOT_SPECIFIED";
#define KOVRA_ECIE(name, value) \
    case value: return #name;
#include "toolbox/core/ExecutionContextIds.inc"
#undef KOVRA_ECIE
        case ECIE_NO_MORE_ENUMS: return "ECIE_NO_MORE_ENUMS";
        default: return "UNKNOWN!";
    }
}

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
    int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// "NAME (id) function [file:line]: message"
CKString DescribeContext(const char* debugName, int id, const CKString& function, const CKString& file,
                         unsigned line, const CKString& message, bool verbose) {
    CKString text;
    text.Format(u"%s (%d)", debugName, id);
    if (!function.IsEmpty()) text += u" " + function;
    if (verbose && !file.IsEmpty()) {
        CKString where;
        where.Format(u" [%s:%u]", FileNameOnly(file), line);
        text += where;
    }
    if (!message.IsEmpty()) text += u": " + message;
    return text;
}

template <class Context>
bool SameContext(const Context& a, const Context& b) {
    return a.GetContextId() == b.GetContextId() && a.GetLine() == b.GetLine() &&
           a.IsLocationEmbeddedInMessage() == b.IsLocationEmbeddedInMessage() &&
           a.GetSourceFile() == b.GetSourceFile() && a.GetFunction() == b.GetFunction() &&
           a.GetMessage() == b.GetMessage();
}

template <class Context>
bool ContextLess(const Context& a, const Context& b) {
    if (a.GetContextId() != b.GetContextId()) return a.GetContextId() < b.GetContextId();
    int c = a.GetFunction().Compare(b.GetFunction());
    if (c != 0) return c < 0;
    c = a.GetSourceFile().Compare(b.GetSourceFile());
    if (c != 0) return c < 0;
    if (a.GetLine() != b.GetLine()) return a.GetLine() < b.GetLine();
    if (a.IsLocationEmbeddedInMessage() != b.IsLocationEmbeddedInMessage()) return !a.IsLocationEmbeddedInMessage();
    return a.GetMessage().Compare(b.GetMessage()) < 0;
}

template <class Vector, class Base>
bool RemoveContext(Vector& contexts, const Base* context) noexcept {
    if (contexts.empty()) return false;
    if (contexts.back().get() == context) {
        contexts.pop_back();
        return true;
    }
    // Out of order: remove it where it is, so the stack never keeps a
    // context whose scope has ended.
    for (auto it = contexts.end(); it != contexts.begin();) {
        --it;
        if (it->get() == context) {
            contexts.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Execution contexts
// ---------------------------------------------------------------------------
void ExecutionContextBase::Dump(bool verbose) const {
    DebugMessageManager::Output(DebugMessageCategoryHelper::kDump, GetDumpDisplayString(verbose));
}

bool ExecutionContextBase::AssertValidContextIdType(int id) noexcept {
    return id >= ECIE_NOT_SPECIFIED && id < ECIE_NO_MORE_ENUMS;
}

BasicExecutionContext::BasicExecutionContext(int id, const CKString& sourceFile, const CKString& function, int line,
                                             bool locationEmbeddedInMessage, const CKString& message)
    : m_iContextId(id),
      m_csSourceFile(sourceFile),
      m_csFunction(function),
      m_uLine(line < 0 ? 0u : static_cast<unsigned>(line)),
      m_bLocationEmbeddedInMessage(locationEmbeddedInMessage),
      m_csMessage(message) {}

BasicExecutionContext::BasicExecutionContext(int id, const CKString& message)
    : m_iContextId(id), m_uLine(0), m_bLocationEmbeddedInMessage(false), m_csMessage(message) {}

ExecutionContextBase* BasicExecutionContext::Clone() const { return new BasicExecutionContext(*this); }

bool BasicExecutionContext::IsEqual(const ExecutionContextBase& other) const {
    const auto* o = dynamic_cast<const BasicExecutionContext*>(&other);
    return o && SameContext(*this, *o);
}

bool BasicExecutionContext::LessThan(const ExecutionContextBase& other) const {
    const auto* o = dynamic_cast<const BasicExecutionContext*>(&other);
    if (!o) return GetContextId() < other.GetContextId();
    return ContextLess(*this, *o);
}

CKString BasicExecutionContext::GetDumpDisplayString(bool verbose) const {
    return DescribeContext(GetExecutionContextIdDebugName(m_iContextId), m_iContextId, m_csFunction, m_csSourceFile,
                           m_uLine, m_csMessage, verbose);
}

void ExecutionContextStack::Push(ContextPtr context) {
    if (context) m_vContexts.push_back(std::move(context));
}

void ExecutionContextStack::Pop() noexcept {
    if (!m_vContexts.empty()) m_vContexts.pop_back();
}

bool ExecutionContextStack::Remove(const ExecutionContextBase* context) noexcept {
    return RemoveContext(m_vContexts, context);
}

const ExecutionContextBase& ExecutionContextStack::GetAt(size_t index) const {
    if (index >= m_vContexts.size()) KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *m_vContexts[index];
}

const ExecutionContextBase* ExecutionContextStack::GetTop() const noexcept {
    return m_vContexts.empty() ? nullptr : m_vContexts.back().get();
}

int ExecutionContextStack::GetMostRecentContext() const noexcept {
    return m_vContexts.empty() ? static_cast<int>(ECIE_NOT_SPECIFIED) : m_vContexts.back()->GetContextId();
}

CKString ExecutionContextStack::GetDumpDisplayString(bool verbose) const {
    CKString text;
    for (size_t i = 0; i < m_vContexts.size(); ++i) {
        if (i) text += u"\n";
        text += m_vContexts[i]->GetDumpDisplayString(verbose);
    }
    return text;
}

ExecutionContextLifetime::ExecutionContextLifetime(ExecutionContextBase* context)
    : ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase>(context)) {}

ExecutionContextLifetime::ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context)
    : m_pContext(std::move(context)) {
    if (!m_pContext) return;
    m_pStack = &CurrentExecutionContextStack();
    m_pStack->Push(m_pContext);
}

ExecutionContextLifetime::~ExecutionContextLifetime() {
    if (m_pStack && m_pContext) m_pStack->Remove(m_pContext.get());
}

// ---------------------------------------------------------------------------
// Constraint execution contexts
// ---------------------------------------------------------------------------
void ConstraintExecutionContextBase::Dump(bool verbose) const {
    DebugMessageManager::Output(DebugMessageCategoryHelper::kDump, GetDumpDisplayString(verbose));
}

bool ConstraintExecutionContextBase::AssertValidContextIdType(int id) noexcept {
    return id >= CECIE_NOT_SPECIFIED && id < CECIE_NO_MORE_ENUMS;
}

BasicConstraintExecutionContext::BasicConstraintExecutionContext(int id, const CKString& sourceFile,
                                                                 const CKString& function, int line,
                                                                 bool locationEmbeddedInMessage,
                                                                 const CKString& message)
    : m_iContextId(id),
      m_csSourceFile(sourceFile),
      m_csFunction(function),
      m_uLine(line < 0 ? 0u : static_cast<unsigned>(line)),
      m_bLocationEmbeddedInMessage(locationEmbeddedInMessage),
      m_csMessage(message) {}

BasicConstraintExecutionContext::BasicConstraintExecutionContext(int id, const CKString& message)
    : m_iContextId(id), m_uLine(0), m_bLocationEmbeddedInMessage(false), m_csMessage(message) {}

ConstraintExecutionContextBase* BasicConstraintExecutionContext::Clone() const {
    return new BasicConstraintExecutionContext(*this);
}

bool BasicConstraintExecutionContext::IsEqual(const ConstraintExecutionContextBase& other) const {
    const auto* o = dynamic_cast<const BasicConstraintExecutionContext*>(&other);
    return o && SameContext(*this, *o);
}

bool BasicConstraintExecutionContext::LessThan(const ConstraintExecutionContextBase& other) const {
    const auto* o = dynamic_cast<const BasicConstraintExecutionContext*>(&other);
    if (!o) return GetContextId() < other.GetContextId();
    return ContextLess(*this, *o);
}

CKString BasicConstraintExecutionContext::GetDumpDisplayString(bool verbose) const {
    return DescribeContext(GetConstraintExecutionContextIdDebugName(m_iContextId), m_iContextId, m_csFunction,
                           m_csSourceFile, m_uLine, m_csMessage, verbose);
}

void ConstraintExecutionContextStack::Push(ContextPtr context) {
    if (context) m_vContexts.push_back(std::move(context));
}

void ConstraintExecutionContextStack::Pop() noexcept {
    if (!m_vContexts.empty()) m_vContexts.pop_back();
}

bool ConstraintExecutionContextStack::Remove(const ConstraintExecutionContextBase* context) noexcept {
    return RemoveContext(m_vContexts, context);
}

const ConstraintExecutionContextBase& ConstraintExecutionContextStack::GetAt(size_t index) const {
    if (index >= m_vContexts.size()) KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return *m_vContexts[index];
}

const ConstraintExecutionContextBase* ConstraintExecutionContextStack::GetTop() const noexcept {
    return m_vContexts.empty() ? nullptr : m_vContexts.back().get();
}

int ConstraintExecutionContextStack::GetMostRecentContext() const noexcept {
    return m_vContexts.empty() ? static_cast<int>(CECIE_NOT_SPECIFIED) : m_vContexts.back()->GetContextId();
}

CKString ConstraintExecutionContextStack::GetDumpDisplayString(bool verbose) const {
    CKString text;
    for (size_t i = 0; i < m_vContexts.size(); ++i) {
        if (i) text += u"\n";
        text += m_vContexts[i]->GetDumpDisplayString(verbose);
    }
    return text;
}

ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(ConstraintExecutionContextBase* context)
    : ConstraintExecutionContextLifetime(std::unique_ptr<ConstraintExecutionContextBase>(context)) {}

ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(
    std::unique_ptr<ConstraintExecutionContextBase> context)
    : m_pContext(std::move(context)) {
    if (!m_pContext) return;
    m_pStack = &CurrentConstraintExecutionContextStack();
    m_pStack->Push(m_pContext);
}

ConstraintExecutionContextLifetime::~ConstraintExecutionContextLifetime() {
    if (m_pStack && m_pContext) m_pStack->Remove(m_pContext.get());
}

// ---------------------------------------------------------------------------
// The calling thread's stacks: kept in the library's per-thread storage.
// ---------------------------------------------------------------------------
ExecutionContextStack& CurrentExecutionContextStack() { return UtilitiesDllPerThreadStorage::GetExecutionContextStack(); }

ConstraintExecutionContextStack& CurrentConstraintExecutionContextStack() {
    return UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
}
