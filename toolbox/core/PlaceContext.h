#pragma once
// The execution context of one place in the code, made on its first pass
// and opened again by every later one: contexts never change once made, and
// the exceptions that carry one share it, so a place's context gives the
// same texts as one made per pass without building them each time.
//
//     ExecutionContextLifetime step(KOVRA_CONTEXT_OF_PLACE(id, __FILE__, u"Class::Method", __LINE__));
//
// On a hot path, a place's context can live as long as the process and be
// kept on the stack without a count of owners:
//
//     const LastingContextScope step(CurrentExecutionContextStack(),
//                                    KOVRA_LASTING_CONTEXT_OF_PLACE(id, __FILE__, u"Class::Method", __LINE__));

#include <memory>

#include "toolbox/core/CKString.h"
#include "toolbox/core/ExecutionContext.h"

#define KOVRA_CONTEXT_OF_PLACE(id, file, function, line)                                                    \
    ([]() -> const std::shared_ptr<const ExecutionContextBase>& {                                          \
        static const std::shared_ptr<const ExecutionContextBase> place =                                   \
            std::make_shared<const BasicExecutionContext>(id, file, function, line, false, CKString());     \
        return place;                                                                                      \
    }())

// The context of one place, made on its first pass and never destroyed
// (exceptions may carry it past the end of main).
#define KOVRA_LASTING_CONTEXT_OF_PLACE(id, file, function, line)                                           \
    ([]() -> const ExecutionContextBase& {                                                                 \
        static const ExecutionContextBase* const place =                                                   \
            new BasicExecutionContext(id, file, function, line, false, CKString());                        \
        return *place;                                                                                     \
    }())

// Keeps a context that lives as long as the process on a thread's stack for
// its scope, also while an exception unwinds; the stack and the copies that
// exceptions take hold it without a count of owners.
class LastingContextScope {
public:
    LastingContextScope(ExecutionContextStack& stack, const ExecutionContextBase& context)
        : m_rStack(stack), m_rContext(context)
    {
        m_rStack.PushLasting(m_rContext);
    }
    ~LastingContextScope() { m_rStack.RemoveLasting(m_rContext); }
    LastingContextScope(const LastingContextScope&) = delete;
    LastingContextScope& operator=(const LastingContextScope&) = delete;

private:
    ExecutionContextStack& m_rStack;
    const ExecutionContextBase& m_rContext;
};
