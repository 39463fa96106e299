/*
 * Makes rule texts on first read and keeps them for later reads. A LazyDebugText reads either its
 * own string or one numbered text of a shared recipe, and a set holds a location string or a
 * recipe in a union, with m_bLocationOnly telling which member is alive. Changing one text of a
 * set builds a new recipe and leaves the old one as it was.
 */
#include "modellib/constraintengine/conditions/LazyDebugText.h"

const CKString& LazyDebugTexts::Get(unsigned which) const
{
    // Concurrent first readers wait here until one of them has run Make. If Make throws, the flag
    // stays unset and the next reader tries again.
    std::call_once(m_once[which], [this, which] { m_texts[which] = Make(which); });
    return m_texts[which];
}

namespace {
// One text made by a function, which is dropped once the text is made (what
// it holds, conditions or a source document, is no longer needed).
class FunctionText final : public LazyDebugTexts {
public:
    explicit FunctionText(std::function<CKString()> maker) : m_maker(std::move(maker)) {}

protected:
    CKString Make(unsigned) const override
    {
        CKString text = m_maker();
        m_maker = nullptr;
        return text;
    }

private:
    mutable std::function<CKString()> m_maker;
};
}  // namespace

LazyDebugText::LazyDebugText(std::function<CKString()> maker)
{
    // An empty function leaves m_pTexts null, so Get answers the empty m_sText and does not call
    // it.
    if (maker)
        m_pTexts = SharedPtr<LazyDebugTexts>(new FunctionText(std::move(maker)));
}

const CKString& LazyDebugText::Get() const
{
    return m_pTexts ? m_pTexts->Get(m_uWhich) : m_sText;
}

namespace {
// Texts set one by one: each is a made text or a text of another recipe.
class PartTexts final : public LazyDebugTexts {
public:
    explicit PartTexts(const LazyDebugText (&parts)[kCount])
    {
        for (unsigned i = 0; i < kCount; ++i)
            m_parts[i] = parts[i];
    }
    const LazyDebugText& Part(unsigned which) const noexcept { return m_parts[which]; }

protected:
    CKString Make(unsigned which) const override { return m_parts[which].Get(); }

private:
    LazyDebugText m_parts[kCount];
};
}  // namespace

const CKString& LazyDebugTextSet::Empty() noexcept
{
    static const CKString empty;
    return empty;
}

LazyDebugText LazyDebugTextSet::Part(unsigned which) const
{
    if (m_bLocationOnly)
        return which == kLocation ? LazyDebugText(m_sLocation) : LazyDebugText();
    if (!m_pTexts || which >= LazyDebugTexts::kCount)
        return LazyDebugText();
    // Handing out the stored part itself keeps repeated calls of Set from wrapping one PartTexts
    // in another.
    if (const auto* parts = dynamic_cast<const PartTexts*>(m_pTexts.get()))
        return parts->Part(which);
    return LazyDebugText(m_pTexts, which);
}

void LazyDebugTextSet::SetLocationOnly(const CKString& location) noexcept
{
    if (m_bLocationOnly) {
        m_sLocation = location;
        return;
    }
    Destroy();
    new (&m_sLocation) CKString(location);
    m_bLocationOnly = true;
}

void LazyDebugTextSet::Set(unsigned which, const LazyDebugText& text)
{
    if (which >= LazyDebugTexts::kCount)
        return;
    // A rule written in code: its location alone.
    if (which == kLocation && !text.m_pTexts && (m_bLocationOnly || !m_pTexts)) {
        SetLocationOnly(text.m_sText);
        return;
    }
    LazyDebugText parts[LazyDebugTexts::kCount] = {Part(0), Part(1), Part(2)};
    parts[which] = text;
    const auto madeEmpty = [](const LazyDebugText& part) { return !part.m_pTexts && part.m_sText.IsEmpty(); };
    if (!parts[kLocation].m_pTexts && madeEmpty(parts[kMacro]) && madeEmpty(parts[kXml])) {
        SetLocationOnly(parts[kLocation].m_sText);
        return;
    }
    // The new recipe is complete before Destroy runs, so a failed allocation leaves the set as it
    // was.
    const SharedPtr<LazyDebugTexts> texts(new PartTexts(parts));
    Destroy();
    new (&m_pTexts) SharedPtr<LazyDebugTexts>(texts);
    m_bLocationOnly = false;
}
