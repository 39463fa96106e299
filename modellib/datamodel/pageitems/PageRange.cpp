#include "modellib/datamodel/pageitems/PageRange.h"

#include <algorithm>

#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

PageRange::PageRange(uint32_t from, uint32_t to)
{
    SetRange(from, to);
}

CKString PageRange::GetRange() const
{
    if (m_uFrom == m_uTo)
        return KovraUtilities::formatString(u"%lu", m_uFrom);
    return KovraUtilities::formatString(u"%lu-%lu", m_uFrom, m_uTo);
}

void PageRange::SetRange(uint32_t from, uint32_t to)
{
    if (to < from)
        KOVRA_THROW(ExceptionFromGreaterThanToRange, "");
    m_uFrom = from;
    m_uTo = to;
}

void PageRange::SetFrom(uint32_t from)
{
    SetRange(from, m_uTo);
}

void PageRange::SetTo(uint32_t to)
{
    SetRange(m_uFrom, to);
}

void PageRange::Combine(const PageRange& other) noexcept
{
    m_uFrom = std::min(m_uFrom, other.m_uFrom);
    m_uTo = std::max(m_uTo, other.m_uTo);
}
