#pragma once
// Execution contexts: named tracing scopes stacked per thread.
//
// Before a significant operation the code opens a context for the length of
// the scope:
//
//     ExecutionContextLifetime ctx(new BasicExecutionContext(
//         ECIE_CREATE_PTPROVIDER, __FILE__, u"KovraPtProvider::Create", __LINE__, false, CKString()));
//
// The lifetime object pushes the context on the calling thread's
// ExecutionContextStack and pops it when the scope ends, also while an
// exception unwinds. Every KovraException copies the thread's stack when it
// is built, so a failure tells in which operations it happened.
//
// The constraint builders keep a second, separate stack of the same shape
// (ConstraintExecutionContextBase / ConstraintExecutionContextStack) that
// records which rule set a thread is adding.
//
// A stack belongs to one thread. Contexts are immutable once pushed and are
// shared (std::shared_ptr) between the stack and the copies that exceptions
// carry, so a copy stays valid after the scope that opened the context ended
// and may travel to another thread with its exception.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "toolbox/core/CKString.h"

// ---------------------------------------------------------------------------
// Identifiers of the execution contexts (debug names carry the ECIE_ prefix).
// ---------------------------------------------------------------------------
enum ExecutionContextIdEnum : int {
    ECIE_NOT_SPECIFIED = 31500,
#define KOVRA_ECIE(name, value) name = value,
#include "toolbox/core/ExecutionContextIds.inc"
#undef KOVRA_ECIE
    ECIE_NO_MORE_ENUMS
};

// Identifiers of the constraint execution contexts (CECIE_ prefix).
enum ConstraintExecutionContextIdEnum : int {
    CECIE_NOT_SPECIFIED = 31500,
    CECIE_ADD_DI_COMMON_CONSTRAINTS = 31501,
    CECIE_ADD_DI_HALV_CONSTRAINTS = 31502,
    CECIE_ADD_DI_LUMTAR_CONSTRAINTS = 31503,
    CECIE_NO_MORE_ENUMS = 31504
};

// Debug names of the identifiers ("ECIE_OEMDM_CONVERT"); "UNKNOWN!" for a
// number without one.
const char* GetExecutionContextIdDebugName(int id) noexcept;
const char* GetConstraintExecutionContextIdDebugName(int id) noexcept;

// ---------------------------------------------------------------------------
// The shape both kinds of context share. The two kinds are separate class
// families (a constraint context never lands on the execution-context stack
// and the other way round); the templates below give them one implementation.
// ---------------------------------------------------------------------------
namespace KovraContextDetail {

// The virtual operations of a kind of context, in slot order. Self is the
// kind's base class.
template <class Self>
class ContextInterface {
public:
    virtual ~ContextInterface() = default;
    virtual Self* Clone() const = 0;
    virtual bool IsEqual(const Self& other) const = 0;
    virtual bool LessThan(const Self& other) const = 0;
    virtual CKString GetDumpDisplayString(bool verbose) const = 0;
    // Writes GetDumpDisplayString to the debug facility's dump category.
    virtual void Dump(bool verbose) const;

    virtual int GetContextId() const noexcept = 0;
};

// A context holding an identifier, the source file and function that opened
// it, the line, whether the location is already part of the message, and
// the message. Derived is the concrete class (what Clone makes); DebugName
// names the identifiers.
template <class Base, class Derived, const char* (*DebugName)(int) noexcept>
class BasicContext : public Base {
public:
    BasicContext(int id, const CKString& sourceFile, const CKString& function, int line,
                 bool locationEmbeddedInMessage, const CKString& message);
    // File and function empty, line 0, flag false.
    BasicContext(int id, const CKString& message);

    Base* Clone() const override;
    bool IsEqual(const Base& other) const override;
    bool LessThan(const Base& other) const override;
    // "ECIE_NAME (31501) Function [file:line]: message" (the location only when verbose)
    CKString GetDumpDisplayString(bool verbose) const override;
    int GetContextId() const noexcept override { return m_iContextId; }

    const CKString& GetSourceFile() const noexcept { return m_csSourceFile; }
    const CKString& GetFunction() const noexcept { return m_csFunction; }
    unsigned GetLine() const noexcept { return m_uLine; }
    bool IsLocationEmbeddedInMessage() const noexcept { return m_bLocationEmbeddedInMessage; }
    const CKString& GetMessage() const noexcept { return m_csMessage; }

private:
    int m_iContextId;
    CKString m_csSourceFile;
    CKString m_csFunction;
    unsigned m_uLine;
    bool m_bLocationEmbeddedInMessage;
    CKString m_csMessage;
};

// The stack of open contexts of one thread (or a copy of it, as carried by
// an exception). Index 0 is the outermost context. NotSpecified is the
// identifier an empty stack answers.
template <class Base, int NotSpecified>
class ContextStack {
public:
    using ContextPtr = std::shared_ptr<const Base>;

    void Push(ContextPtr context);
    // Removes the top context; nothing when the stack is empty.
    void Pop() noexcept;
    // Removes the given context (normally the top one); false when it is not on the stack.
    bool Remove(const Base* context) noexcept;
    // Push and Remove for a context that lives as long as the process: the
    // stack and the copies that exceptions take hold it without an owner
    // count. In line: a place that opens the same context again and again
    // (every constraint run) pays no calls for it.
    void PushLasting(const Base& context) { m_vContexts.emplace_back(std::shared_ptr<const void>(), &context); }
    void RemoveLasting(const Base& context) noexcept
    {
        if (!m_vContexts.empty() && m_vContexts.back().get() == &context)
            m_vContexts.pop_back();
        else
            Remove(&context);
    }

    bool IsEmpty() const noexcept { return m_vContexts.empty(); }
    size_t GetSize() const noexcept { return m_vContexts.size(); }
    const Base& GetAt(size_t index) const;  // ExceptionIndexOutOfBounds
    const Base* GetTop() const noexcept;
    // Identifier of the top context; NotSpecified when empty.
    int GetMostRecentContext() const noexcept;
    void Clear() noexcept { m_vContexts.clear(); }

    // One line per context, outermost first.
    CKString GetDumpDisplayString(bool verbose) const;

private:
    std::vector<ContextPtr> m_vContexts;
};

// Owns one context and keeps it on the calling thread's stack (Current())
// for its scope, also while an exception unwinds.
template <class Base, class Stack, Stack& (*Current)()>
class ContextLifetime {
public:
    explicit ContextLifetime(Base* context);  // takes ownership
    explicit ContextLifetime(std::unique_ptr<Base> context);
    // A context made once and opened again by every pass through the same
    // place (contexts never change once made): nothing is allocated.
    template <class Context, class = std::enable_if_t<std::is_convertible_v<const Context*, const Base*>>>
    explicit ContextLifetime(std::shared_ptr<Context> context)
        : ContextLifetime(SharedTag{}, std::shared_ptr<const Base>(std::move(context))) {}
    ~ContextLifetime();
    ContextLifetime(const ContextLifetime&) = delete;
    ContextLifetime& operator=(const ContextLifetime&) = delete;

    const Base* GetContext() const noexcept { return m_pContext.get(); }

private:
    struct SharedTag {};
    ContextLifetime(SharedTag, std::shared_ptr<const Base> context);

    Stack* m_pStack = nullptr;
    std::shared_ptr<const Base> m_pContext;
};

}  // namespace KovraContextDetail

class ExecutionContextStack;
class ConstraintExecutionContextStack;

// The calling thread's stacks (UtilitiesDllPerThreadStorage::GetExecutionContextStack and
// GetConstraintExecutionContextStack).
ExecutionContextStack& CurrentExecutionContextStack();
ConstraintExecutionContextStack& CurrentConstraintExecutionContextStack();

// The calling thread's stack of execution contexts, in the form the
// exception factories and KovraException::DisplayExceptionMessage take.
ExecutionContextStack* GetExecutionContextStack();

// ---------------------------------------------------------------------------
// Execution contexts
// ---------------------------------------------------------------------------
class ExecutionContextBase : public KovraContextDetail::ContextInterface<ExecutionContextBase> {
public:
    // True for the identifiers 31501 .. ECIE_NO_MORE_ENUMS-1 (31500 is allowed too:
    // "not specified").
    static bool AssertValidContextIdType(int id) noexcept;
};

class BasicExecutionContext
    : public KovraContextDetail::BasicContext<ExecutionContextBase, BasicExecutionContext,
                                              &GetExecutionContextIdDebugName> {
public:
    using BasicContext::BasicContext;
};

class ExecutionContextStack
    : public KovraContextDetail::ContextStack<ExecutionContextBase, ECIE_NOT_SPECIFIED> {};

class ExecutionContextLifetime
    : public KovraContextDetail::ContextLifetime<ExecutionContextBase, ExecutionContextStack,
                                                 &CurrentExecutionContextStack> {
public:
    using ContextLifetime::ContextLifetime;
};

// ---------------------------------------------------------------------------
// Constraint execution contexts
// ---------------------------------------------------------------------------
class ConstraintExecutionContextBase
    : public KovraContextDetail::ContextInterface<ConstraintExecutionContextBase> {
public:
    // 31500 .. 31503.
    static bool AssertValidContextIdType(int id) noexcept;
};

class BasicConstraintExecutionContext
    : public KovraContextDetail::BasicContext<ConstraintExecutionContextBase, BasicConstraintExecutionContext,
                                              &GetConstraintExecutionContextIdDebugName> {
public:
    using BasicContext::BasicContext;
};

class ConstraintExecutionContextStack
    : public KovraContextDetail::ContextStack<ConstraintExecutionContextBase, CECIE_NOT_SPECIFIED> {};

class ConstraintExecutionContextLifetime
    : public KovraContextDetail::ContextLifetime<ConstraintExecutionContextBase, ConstraintExecutionContextStack,
                                                 &CurrentConstraintExecutionContextStack> {
public:
    using ContextLifetime::ContextLifetime;
};

// The templates are instantiated once, in ExecutionContext.cpp.
namespace KovraContextDetail {
extern template class ContextInterface<ExecutionContextBase>;
extern template class ContextInterface<ConstraintExecutionContextBase>;
extern template class BasicContext<ExecutionContextBase, BasicExecutionContext, &GetExecutionContextIdDebugName>;
extern template class BasicContext<ConstraintExecutionContextBase, BasicConstraintExecutionContext,
                                   &GetConstraintExecutionContextIdDebugName>;
extern template class ContextStack<ExecutionContextBase, ECIE_NOT_SPECIFIED>;
extern template class ContextStack<ConstraintExecutionContextBase, CECIE_NOT_SPECIFIED>;
extern template class ContextLifetime<ExecutionContextBase, ExecutionContextStack, &CurrentExecutionContextStack>;
extern template class ContextLifetime<ConstraintExecutionContextBase, ConstraintExecutionContextStack,
                                      &CurrentConstraintExecutionContextStack>;
}  // namespace KovraContextDetail
