#pragma once
// LazyDebugText: a diagnostic text of a rule that is made when it is first
// asked for. Describing a rule's conditions or re-serialising the XML it
// was read from costs more than building the rule, and only diagnostics
// read these texts, so a rule keeps the recipe and makes the text once.
//
// A copy shares the text (made or not): the constraints specialised from
// one definition all read the definition's texts. Making is thread-safe.
//
// The texts of one rule usually come from one recipe (LazyDebugTexts): the
// rule then holds a single shared object for all of them, and each
// LazyDebugText names the text of the recipe it stands for.

#include <functional>
#include <mutex>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

// A recipe for the texts of one rule; text `which` (below kCount) is made
// by Make(which) when first asked for, once.
class LazyDebugTexts {
public:
    static constexpr unsigned kCount = 3;

    virtual ~LazyDebugTexts() = default;

    // Text `which`, made now if it is not yet (which < kCount).
    const CKString& Get(unsigned which) const;

protected:
    virtual CKString Make(unsigned which) const = 0;

private:
    mutable std::once_flag m_once[kCount];
    mutable CKString m_texts[kCount];
};

class LazyDebugText {
public:
    LazyDebugText() noexcept = default;
    // A text that is already made.
    LazyDebugText(const CKString& text) noexcept : m_sText(text) {}  // NOLINT: implicit on purpose
    // A text made by `maker` when first asked for (the maker is dropped
    // once the text is made).
    explicit LazyDebugText(std::function<CKString()> maker);
    // Text `which` of a shared recipe (an empty recipe gives an empty text).
    LazyDebugText(const SharedPtr<LazyDebugTexts>& texts, unsigned which) noexcept
        : m_pTexts(texts), m_uWhich(which < LazyDebugTexts::kCount ? which : 0)
    {
    }

    // The text (made now if it is not yet).
    const CKString& Get() const;

private:
    CKString m_sText;
    SharedPtr<LazyDebugTexts> m_pTexts;
    unsigned m_uWhich = 0;
};
