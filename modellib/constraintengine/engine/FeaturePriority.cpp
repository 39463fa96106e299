/*
 * Overwrites one of the fixed levels in place and prints all levels as text.
 */
#include "modellib/constraintengine/engine/FeaturePriority.h"

void FeaturePriority::SetLevel(uint32_t level) noexcept
{
    if (m_aLevels.empty() || level > 5)
        return;
    // Integer division pairs the values: 4 and 5 both give index 2.
    const uint32_t index = level / 2;
    // A priority too short for the index stays unchanged and is not extended.
    if (index < m_aLevels.size())
        m_aLevels[index] = level;
}

CKString FeaturePriority::GetDumpDisplayString(bool) const
{
    CKString text(u"[");
    for (uint32_t i = 0; i < m_aLevels.size(); ++i) {
        if (i)
            text += CKString(u", ");
        text += CKString::FromUtf8(std::to_string(m_aLevels[i]));
    }
    text += CKString(u"]");
    return text;
}
