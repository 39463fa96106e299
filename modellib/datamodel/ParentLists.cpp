// The parent settings an import met.

#include "modellib/datamodel/ParentLists.h"

#include "toolbox/core/KovraException.h"

void ParentLists::AddParentInformation(uint32_t index, const SettingIdWithContext& parent)
{
    m_vEntries.push_back(Entry{index, SharedPtr<SettingIdWithContext>(parent.Clone().release())});
}

uint32_t ParentLists::GetParentInformationByIndex(uint32_t i, SharedPtr<SettingIdWithContext>& parent) const
{
    if (i >= m_vEntries.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    parent = m_vEntries[i].m_pParent;
    return m_vEntries[i].m_uIndex;
}
