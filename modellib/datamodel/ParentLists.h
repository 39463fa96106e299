#pragma once
// ParentLists: the parent settings that an import met, each with the index
// the translator gave it.

#include <cstdint>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/SharedPtr.h"

class ParentLists {
public:
    // Appends the index with a shared clone of the setting.
    void AddParentInformation(uint32_t index, const SettingIdWithContext& parent);
    uint32_t GetSize() const noexcept { return static_cast<uint32_t>(m_vEntries.size()); }
    // Entry i's setting and index; ExceptionIndexOutOfBounds when i is not below the size.
    uint32_t GetParentInformationByIndex(uint32_t i, SharedPtr<SettingIdWithContext>& parent) const;

private:
    struct Entry {
        uint32_t m_uIndex;
        SharedPtr<SettingIdWithContext> m_pParent;
    };
    std::vector<Entry> m_vEntries;
};
