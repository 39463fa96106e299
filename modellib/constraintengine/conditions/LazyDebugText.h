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
// LazyDebugText names the text of the recipe it stands for. A rule and its
// constraints keep their three texts as one LazyDebugTextSet: one
// reference each, whether to the recipe or to a rule's location alone.

#include <functional>
#include <mutex>
#include <new>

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
    friend class LazyDebugTextSet;

    CKString m_sText;
    SharedPtr<LazyDebugTexts> m_pTexts;
    unsigned m_uWhich = 0;
};

// The three texts of one rule (location, macro, XML: 0, 1 and 2) as one
// handle, so that a rule and each of its constraints hold a single shared
// reference: either the made location text alone (the others empty), or a
// recipe for all three (none: all empty). A copy shares what it copies;
// texts set one by one are gathered into a recipe of their own, so that the
// copies taken before keep the texts they had.
class LazyDebugTextSet {
public:
    static constexpr unsigned kLocation = 0;
    static constexpr unsigned kMacro = 1;
    static constexpr unsigned kXml = 2;

    LazyDebugTextSet() noexcept : m_pTexts() {}
    // All three texts from `texts` (text i is the recipe's text i).
    explicit LazyDebugTextSet(const SharedPtr<LazyDebugTexts>& texts) noexcept : m_pTexts(texts) {}
    LazyDebugTextSet(const LazyDebugTextSet& other) noexcept { CopyFrom(other); }
    LazyDebugTextSet& operator=(const LazyDebugTextSet& other) noexcept
    {
        if (this != &other) {
            Destroy();
            CopyFrom(other);
        }
        return *this;
    }
    ~LazyDebugTextSet() { Destroy(); }

    // Text `which` (below LazyDebugTexts::kCount), made now if it is not yet.
    const CKString& Get(unsigned which) const
    {
        if (m_bLocationOnly)
            return which == kLocation ? m_sLocation : Empty();
        return m_pTexts ? m_pTexts->Get(which) : Empty();
    }
    // Text `which` as it stands (made or not).
    LazyDebugText Part(unsigned which) const;
    // Text `which` (below LazyDebugTexts::kCount) replaced, the others kept
    // as they stand.
    void Set(unsigned which, const LazyDebugText& text);

private:
    static const CKString& Empty() noexcept;
    void CopyFrom(const LazyDebugTextSet& other) noexcept
    {
        m_bLocationOnly = other.m_bLocationOnly;
        if (m_bLocationOnly)
            new (&m_sLocation) CKString(other.m_sLocation);
        else
            new (&m_pTexts) SharedPtr<LazyDebugTexts>(other.m_pTexts);
    }
    void Destroy() noexcept
    {
        if (m_bLocationOnly)
            m_sLocation.~CKString();
        else
            m_pTexts.~SharedPtr();
    }
    // Only the made location text.
    void SetLocationOnly(const CKString& location) noexcept;

    union {
        SharedPtr<LazyDebugTexts> m_pTexts;
        CKString m_sLocation;
    };
    bool m_bLocationOnly = false;
};
