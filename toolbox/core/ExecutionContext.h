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
// Execution contexts
// ---------------------------------------------------------------------------
class ExecutionContextBase {
public:
    virtual ~ExecutionContextBase() = default;
    virtual ExecutionContextBase* Clone() const = 0;
    virtual bool IsEqual(const ExecutionContextBase& other) const = 0;
    virtual bool LessThan(const ExecutionContextBase& other) const = 0;
    virtual CKString GetDumpDisplayString(bool verbose) const = 0;
    virtual void Dump(bool verbose) const;

    virtual int GetContextId() const noexcept = 0;

    // True for the identifiers 31501 .. ECIE_NO_MORE_ENUMS-1 (31500 is allowed too:
    // "not specified").
    static bool AssertValidContextIdType(int id) noexcept;
};

class BasicExecutionContext : public ExecutionContextBase {
public:
    BasicExecutionContext(int id, const CKString& sourceFile, const CKString& function, int line,
                          bool locationEmbeddedInMessage, const CKString& message);
    BasicExecutionContext(int id, const CKString& message);

    ExecutionContextBase* Clone() const override;
    bool IsEqual(const ExecutionContextBase& other) const override;
    bool LessThan(const ExecutionContextBase& other) const override;
    // "ECIE_NAME (31501) in Function [file:line]: message"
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
// an exception). Index 0 is the outermost context.
class ExecutionContextStack {
public:
    using ContextPtr = std::shared_ptr<const ExecutionContextBase>;

    ExecutionContextStack() = default;
    ExecutionContextStack(const ExecutionContextStack&) = default;
    ExecutionContextStack& operator=(const ExecutionContextStack&) = default;
    ExecutionContextStack(ExecutionContextStack&&) noexcept = default;
    ExecutionContextStack& operator=(ExecutionContextStack&&) noexcept = default;

    void Push(ContextPtr context);
    // Removes the top context; nothing when the stack is empty.
    void Pop() noexcept;
    // Removes the given context (normally the top one); false when it is not on the stack.
    bool Remove(const ExecutionContextBase* context) noexcept;

    bool IsEmpty() const noexcept { return m_vContexts.empty(); }
    size_t GetSize() const noexcept { return m_vContexts.size(); }
    const ExecutionContextBase& GetAt(size_t index) const;  // ExceptionIndexOutOfBounds
    const ExecutionContextBase* GetTop() const noexcept;
    // Identifier of the top context; ECIE_NOT_SPECIFIED when empty.
    int GetMostRecentContext() const noexcept;
    void Clear() noexcept { m_vContexts.clear(); }

    // One line per context, outermost first.
    CKString GetDumpDisplayString(bool verbose) const;

private:
    std::vector<ContextPtr> m_vContexts;
};

// Owns one context and keeps it on the calling thread's stack for its scope.
class ExecutionContextLifetime {
public:
    explicit ExecutionContextLifetime(ExecutionContextBase* context);  // takes ownership
    explicit ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context);
    ~ExecutionContextLifetime();
    ExecutionContextLifetime(const ExecutionContextLifetime&) = delete;
    ExecutionContextLifetime& operator=(const ExecutionContextLifetime&) = delete;

    const ExecutionContextBase* GetContext() const noexcept { return m_pContext.get(); }

private:
    ExecutionContextStack* m_pStack = nullptr;
    std::shared_ptr<const ExecutionContextBase> m_pContext;
};

// ---------------------------------------------------------------------------
// Constraint execution contexts
// ---------------------------------------------------------------------------
class ConstraintExecutionContextBase {
public:
    virtual ~ConstraintExecutionContextBase() = default;
    virtual ConstraintExecutionContextBase* Clone() const = 0;
    virtual bool IsEqual(const ConstraintExecutionContextBase& other) const = 0;
    virtual bool LessThan(const ConstraintExecutionContextBase& other) const = 0;
    virtual CKString GetDumpDisplayString(bool verbose) const = 0;
    virtual void Dump(bool verbose) const;

    virtual int GetContextId() const noexcept = 0;

    // 31500 .. 31503.
    static bool AssertValidContextIdType(int id) noexcept;
};

class BasicConstraintExecutionContext : public ConstraintExecutionContextBase {
public:
    BasicConstraintExecutionContext(int id, const CKString& sourceFile, const CKString& function, int line,
                                    bool locationEmbeddedInMessage, const CKString& message);
    BasicConstraintExecutionContext(int id, const CKString& message);

    ConstraintExecutionContextBase* Clone() const override;
    bool IsEqual(const ConstraintExecutionContextBase& other) const override;
    bool LessThan(const ConstraintExecutionContextBase& other) const override;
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

class ConstraintExecutionContextStack {
public:
    using ContextPtr = std::shared_ptr<const ConstraintExecutionContextBase>;

    void Push(ContextPtr context);
    void Pop() noexcept;  // nothing when empty
    bool Remove(const ConstraintExecutionContextBase* context) noexcept;

    bool IsEmpty() const noexcept { return m_vContexts.empty(); }
    size_t GetSize() const noexcept { return m_vContexts.size(); }
    const ConstraintExecutionContextBase& GetAt(size_t index) const;  // ExceptionIndexOutOfBounds
    const ConstraintExecutionContextBase* GetTop() const noexcept;
    // Identifier of the top context; CECIE_NOT_SPECIFIED (31500) when empty.
    int GetMostRecentContext() const noexcept;
    void Clear() noexcept { m_vContexts.clear(); }
    CKString GetDumpDisplayString(bool verbose) const;

private:
    std::vector<ContextPtr> m_vContexts;
};

class ConstraintExecutionContextLifetime {
public:
    explicit ConstraintExecutionContextLifetime(ConstraintExecutionContextBase* context);  // takes ownership
    explicit ConstraintExecutionContextLifetime(std::unique_ptr<ConstraintExecutionContextBase> context);
    ~ConstraintExecutionContextLifetime();
    ConstraintExecutionContextLifetime(const ConstraintExecutionContextLifetime&) = delete;
    ConstraintExecutionContextLifetime& operator=(const ConstraintExecutionContextLifetime&) = delete;

private:
    ConstraintExecutionContextStack* m_pStack = nullptr;
    std::shared_ptr<const ConstraintExecutionContextBase> m_pContext;
};

// The calling thread's stacks (UtilitiesDllPerThreadStorage::GetExecutionContextStack and
// GetConstraintExecutionContextStack).
ExecutionContextStack& CurrentExecutionContextStack();
ConstraintExecutionContextStack& CurrentConstraintExecutionContextStack();
