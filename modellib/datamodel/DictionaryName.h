#pragma once
// DictionaryName: a text field of a dictionary entry. It either refers to one
// of the process-wide vocabulary strings (VocabularyNames, never destroyed
// and never changed) or holds a string of its own. Referring touches no
// reference count, so the thousands of entries that every thread builds from
// the generated tables share their names without writing to them (an atomic
// count written by every thread would bounce between the processors).

#include "toolbox/core/CKString.h"

class DictionaryName {
public:
    DictionaryName() noexcept = default;
    explicit DictionaryName(const CKString& text) : m_sOwn(text) {}
    // Refers to a string that outlives every entry (a process-wide vocabulary string).
    static DictionaryName Shared(const CKString& processWide) noexcept
    {
        DictionaryName name;
        name.m_pShared = &processWide;
        return name;
    }
    // The vocabulary string when there is one (Shared), else a copy of text.
    static DictionaryName SharedOr(const CKString* processWide, const char* text)
    {
        return processWide ? Shared(*processWide) : DictionaryName(CKString(text));
    }

    const CKString& Get() const noexcept { return m_pShared ? *m_pShared : m_sOwn; }
    operator const CKString&() const noexcept { return Get(); }

    DictionaryName& operator=(const CKString& text)
    {
        m_sOwn = text;
        m_pShared = nullptr;
        return *this;
    }

    bool operator==(const DictionaryName& other) const noexcept { return Get() == other.Get(); }
    bool operator!=(const DictionaryName& other) const noexcept { return !(*this == other); }

private:
    const CKString* m_pShared = nullptr;
    CKString m_sOwn;
};
