#pragma once
// The execution context of one place in the code, made on its first pass
// and opened again by every later one: contexts never change once made, and
// the exceptions that carry one share it, so a place's context gives the
// same texts as one made per pass without building them each time.
//
//     ExecutionContextLifetime step(KOVRA_CONTEXT_OF_PLACE(id, __FILE__, u"Class::Method", __LINE__));

#include <memory>

#include "toolbox/core/CKString.h"
#include "toolbox/core/ExecutionContext.h"

#define KOVRA_CONTEXT_OF_PLACE(id, file, function, line)                                                    \
    ([]() -> const std::shared_ptr<const ExecutionContextBase>& {                                          \
        static const std::shared_ptr<const ExecutionContextBase> place =                                   \
            std::make_shared<const BasicExecutionContext>(id, file, function, line, false, CKString());     \
        return place;                                                                                      \
    }())
