/*
 * Reads pass through Entry() and changes through Dictionary(), so a handle without an entry throws
 * before anything is touched. Each setter hands the current entry to the dictionary and then
 * points the handle at whichever entry comes back. Comparison and the dump text test the pointer
 * themselves and accept a handle without an entry.
 */
#include "modellib/datamodel/PageSize.h"

#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

const PageSizeDictionaryEntry& PageSize::Entry() const
{
    if (!m_pEntry)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    return *m_pEntry;
}

PageSizeDictionary& PageSize::Dictionary() const
{
    // The entry is checked here too, because the setters dereference m_pEntry along with this
    // call.
    if (!m_pDictionary || !m_pEntry)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    return *m_pDictionary;
}

const CKString& PageSize::GetDisplayString() const
{
    const PageSizeDictionaryEntry& entry = Entry();
    if (!entry.GetOverrideDisplayString().IsEmpty())
        return entry.GetOverrideDisplayString();
    if (!entry.GetMsFormName().IsEmpty())
        return entry.GetMsFormName();
    return entry.GetDefaultDisplayString();
}

void PageSize::GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3, Dimension& margin4) const
{
    const PageSizeDictionary& dictionary = Dictionary();
    // Both sets are read into locals first, so a throw while reading leaves the caller's four
    // margins unchanged.
    Dimension own[4];
    Entry().GetMargins(own[0], own[1], own[2], own[3]);
    Dimension defaults[4];
    dictionary.GetDefaultMargins(defaults[0], defaults[1], defaults[2], defaults[3]);
    Dimension* out[4] = {&margin1, &margin2, &margin3, &margin4};
    // Chosen per position: own margins {initial, 5, initial, 7} with defaults {1, 2, 3, 4} give
    // {1, 5, 3, 7}.
    for (int i = 0; i < 4; ++i)
        *out[i] = own[i] == dictionary.GetInitialMarginValue() ? defaults[i] : own[i];
}

void PageSize::SetDimensions(const Dimension& width, const Dimension& length)
{
    // Only this handle is repointed; copies made earlier keep their own pointer. If the dictionary
    // throws, m_pEntry stays as it was.
    m_pEntry = &Dictionary().SetDimensions(*m_pEntry, width, length);
}

void PageSize::SetDisplayUnits(const ValueId& units)
{
    m_pEntry = &Dictionary().SetDisplayUnits(*m_pEntry, units);
}

void PageSize::SetOverrideDisplayString(const CKString& text)
{
    m_pEntry = &Dictionary().SetOverrideDisplayString(*m_pEntry, text);
}

void PageSize::SetMsId(int32_t msId)
{
    m_pEntry = &Dictionary().SetMsId(*m_pEntry, msId);
}

void PageSize::SetMsFormName(const CKString& name)
{
    m_pEntry = &Dictionary().SetMsFormName(*m_pEntry, name);
}

void PageSize::SetMargins(const Dimension& margin1, const Dimension& margin2, const Dimension& margin3,
                          const Dimension& margin4)
{
    m_pEntry = &Dictionary().SetMargins(*m_pEntry, margin1, margin2, margin3, margin4);
}

void PageSize::SetType(DataModelIds::PageSizeTypeEnum type)
{
    m_pEntry = &Dictionary().SetPageSizeType(*m_pEntry, type);
}

bool PageSize::operator==(const PageSize& other) const noexcept
{
    // Also covers two handles that both lack an entry.
    if (m_pEntry == other.m_pEntry)
        return true;
    if (!m_pEntry || !other.m_pEntry)
        return false;
    // Only the value number counts, so entries that differ in dimensions or margins still compare
    // equal.
    return m_pEntry->GetValueId().GetValueEnum() == other.m_pEntry->GetValueId().GetValueEnum();
}

bool PageSize::operator<(const PageSize& other) const noexcept
{
    // Tested first so that two handles without an entry are not less than each other, as a strict
    // ordering requires.
    if (!other.m_pEntry)
        return false;
    if (!m_pEntry)
        return true;
    return m_pEntry->GetValueId().GetValueEnum() < other.m_pEntry->GetValueId().GetValueEnum();
}

CKString PageSize::GetDumpDisplayString(bool verbose) const
{
    // Without an entry the value text is empty rather than an exception.
    const CKString valueText = m_pEntry ? m_pEntry->GetValueId().GetDumpDisplayString(verbose) : CKString();
    return KovraUtilities::SafeFormatString(u"PageSize: %s", valueText);
}
