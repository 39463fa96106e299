#include "modellib/constraintengine/engine/FeaturePriority.h"

#include <algorithm>

void FeaturePriority::SetLevel(uint32_t level) noexcept
{
    if (m_aLevels.empty() || level > 5)
        return;
    const size_t index = level / 2;
    if (index < m_aLevels.size())
        m_aLevels[index] = level;
}

bool FeaturePriority::operator>(const FeaturePriority& other) const noexcept
{
    if (m_aLevels.empty() || other.m_aLevels.empty())
        return false;
    return std::lexicographical_compare(other.m_aLevels.begin(), other.m_aLevels.end(), m_aLevels.begin(),
                                        m_aLevels.end());
}

CKString FeaturePriority::GetDumpDisplayString(bool) const
{
    CKString text(u"[");
    for (size_t i = 0; i < m_aLevels.size(); ++i) {
        if (i)
            text += CKString(u", ");
        text += CKString::FromUtf8(std::to_string(m_aLevels[i]));
    }
    text += CKString(u"]");
    return text;
}
