/*
 * Joins the fifteen row arrays into one numbered table and checks at compile time that the
 * numbering has no gap and ends at the declared row count. Rows leave by two routes: AddAllEntries
 * runs the row functions in table order, with AddRows passing single rows to the sink, and
 * GetCapabilityTableChunks gives direct read access without a sink.
 */
#include "modellib/vocabulary/CapabilityTable.h"

#include <iterator>

#include "modellib/vocabulary/CapabilityTableRows.h"

namespace {

// The row counts come from the declared array bounds, but the first row numbers are written by
// hand: 1 + 91 = 92 starts the second chunk. Resizing an array means renumbering every chunk after
// it.
constexpr CapabilityTableChunk kChunks[kCapabilityTableRowFunctionCount] = {
    {"AddEntries01", kCapabilityRows01, std::size(kCapabilityRows01), 1},
    {"AddEntries02", kCapabilityRows02, std::size(kCapabilityRows02), 92},
    {"AddEntries03", kCapabilityRows03, std::size(kCapabilityRows03), 183},
    {"AddEntries04", kCapabilityRows04, std::size(kCapabilityRows04), 274},
    {"AddEntries05", kCapabilityRows05, std::size(kCapabilityRows05), 365},
    {"AddEntries06", kCapabilityRows06, std::size(kCapabilityRows06), 456},
    {"AddEntries07", kCapabilityRows07, std::size(kCapabilityRows07), 547},
    {"AddEntries08", kCapabilityRows08, std::size(kCapabilityRows08), 638},
    {"AddEntries09", kCapabilityRows09, std::size(kCapabilityRows09), 729},
    {"AddEntries10", kCapabilityRows10, std::size(kCapabilityRows10), 820},
    {"AddEntries11", kCapabilityRows11, std::size(kCapabilityRows11), 911},
    {"AddEntries12", kCapabilityRows12, std::size(kCapabilityRows12), 1002},
    {"AddEntries13", kCapabilityRows13, std::size(kCapabilityRows13), 1093},
    {"AddEntries14", kCapabilityRows14, std::size(kCapabilityRows14), 1184},
    {"AddEntries15", kCapabilityRows15, std::size(kCapabilityRows15), 1275},
};

// The chunks follow one another without a gap; their rows make the table.
constexpr bool ChunksCoverTheTable()
{
    // Holds the number the coming chunk must start with. After fourteen chunks of 91 it is 1275,
    // and the last 67 rows bring it to 1342, one past the final row.
    std::size_t next = 1;
    for (const CapabilityTableChunk& chunk : kChunks) {
        if (chunk.firstRowNumber != next)
            return false;
        next += chunk.rowCount;
    }
    return next - 1 == kCapabilityTableRowCount;
}
static_assert(ChunksCoverTheTable());

} // namespace

std::span<const CapabilityTableChunk> GetCapabilityTableChunks() noexcept
{
    // The array has static storage, so the span stays valid for the whole run.
    return kChunks;
}

void CapDictionary::AddRows(std::span<const CapabilityTableRow> rows)
{
    // The sink is called synchronously, row by row; if it throws, the remaining rows are not
    // delivered.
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
