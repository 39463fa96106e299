#pragma once
// LazyDebugText: a diagnostic text of a rule that is made when it is first
// asked for. Describing a rule's conditions or re-serialising the XML it
// was read from costs more than building the rule, and only diagnostics
// read these texts, so a rule keeps the recipe and makes the text once.
//
// A copy shares the text (made or not): the constraints specialised from
// one definition all read the definition's texts. Making is thread-safe;
// the recipe is dropped once the text is made.

#include <functional>
#include <mutex>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class LazyDebugText {
public:
    LazyDebugText() noexcept = default;
    // A text that is already made.
    LazyDebugText(const CKString& text) noexcept : m_sText(text) {}  // NOLINT: implicit on purpose
    // A text made by `maker` when first asked for.
    explicit LazyDebugText(std::function<CKString()> maker);

    // The text (made now if it is not yet).
    const CKString& Get() const;

private:
    struct Pending {
        std::once_flag once;
        std::function<CKString()> maker;
        CKString text;
    };

    CKString m_sText;
    SharedPtr<Pending> m_pPending;
};
