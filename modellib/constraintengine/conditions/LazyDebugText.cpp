#include "modellib/constraintengine/conditions/LazyDebugText.h"

const CKString& LazyDebugTexts::Get(unsigned which) const
{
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
    if (maker)
        m_pTexts = SharedPtr<LazyDebugTexts>(new FunctionText(std::move(maker)));
}

const CKString& LazyDebugText::Get() const
{
    return m_pTexts ? m_pTexts->Get(m_uWhich) : m_sText;
}
