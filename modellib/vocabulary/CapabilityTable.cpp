#include "modellib/vocabulary/CapabilityTable.h"

#include "modellib/vocabulary/CapabilityTableRows.h"

namespace {

const CapabilityTableChunk kChunks[kCapabilityTableRowFunctionCount] = {
    {"AddEntries01", kCapabilityRows01, 91, 1},
    {"AddEntries02", kCapabilityRows02, 91, 92},
    {"AddEntries03", kCapabilityRows03, 91, 183},
    {"AddEntries04", kCapabilityRows04, 91, 274},
    {"AddEntries05", kCapabilityRows05, 91, 365},
    {"AddEntries06", kCapabilityRows06, 91, 456},
    {"AddEntries07", kCapabilityRows07, 91, 547},
    {"AddEntries08", kCapabilityRows08, 91, 638},
    {"AddEntries09", kCapabilityRows09, 91, 729},
    {"AddEntries10", kCapabilityRows10, 91, 820},
    {"AddEntries11", kCapabilityRows11, 91, 911},
    {"AddEntries12", kCapabilityRows12, 91, 1002},
    {"AddEntries13", kCapabilityRows13, 91, 1093},
    {"AddEntries14", kCapabilityRows14, 91, 1184},
    {"AddEntries15", kCapabilityRows15, 67, 1275},
};

} // namespace

std::span<const CapabilityTableChunk> GetCapabilityTableChunks() noexcept
{
    return kChunks;
}

void CapDictionary::AddRows(std::span<const CapabilityTableRow> rows)
{
    for (const CapabilityTableRow& row : rows)
        m_sink->AddCapabilityRow(row);
}

void CapDictionary::AddAllEntries()
{
    AddEntries01();
    AddEntries02();
    AddEntries03();
    AddEntries04();
    AddEntries05();
    AddEntries06();
    AddEntries07();
    AddEntries08();
    AddEntries09();
    AddEntries10();
    AddEntries11();
    AddEntries12();
    AddEntries13();
    AddEntries14();
    AddEntries15();
}
