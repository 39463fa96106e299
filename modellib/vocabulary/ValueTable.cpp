/*
 * Gathers the 23 row arrays into one constant directory and offers two ways to read them.
 * GetValueTableChunks gives direct access to the directory, while ValDictionary::AddAllEntries
 * pushes the same rows one at a time into the sink, each AddEntries function going through
 * AddRows. The directory and the call list are written out separately, so a change to the order or
 * number of chunks has to be made in both. The row total is checked while compiling.
 */
#include "modellib/vocabulary/ValueTable.h"

#include <iterator>

#include "modellib/vocabulary/ValueTableRows.h"

namespace {

// Index n holds chunk n + 1, so kChunks[21] is AddEntries22. std::size reads the bounds declared
// in ValueTableRows.h, which is why the table can be constexpr although the rows are defined
// elsewhere. The last column turns true at chunk 18, where owner lists start to serve several
// features.
constexpr ValueTableChunk kChunks[kValueTableChunkCount] = {
    {"AddEntries01", kValueRows01, std::size(kValueRows01), kValueOwnerLists01, std::size(kValueOwnerLists01), false},
    {"AddEntries02", kValueRows02, std::size(kValueRows02), kValueOwnerLists02, std::size(kValueOwnerLists02), false},
    {"AddEntries03", kValueRows03, std::size(kValueRows03), kValueOwnerLists03, std::size(kValueOwnerLists03), false},
    {"AddEntries04", kValueRows04, std::size(kValueRows04), kValueOwnerLists04, std::size(kValueOwnerLists04), false},
    {"AddEntries05", kValueRows05, std::size(kValueRows05), kValueOwnerLists05, std::size(kValueOwnerLists05), false},
    {"AddEntries06", kValueRows06, std::size(kValueRows06), kValueOwnerLists06, std::size(kValueOwnerLists06), false},
    {"AddEntries07", kValueRows07, std::size(kValueRows07), kValueOwnerLists07, std::size(kValueOwnerLists07), false},
    {"AddEntries08", kValueRows08, std::size(kValueRows08), kValueOwnerLists08, std::size(kValueOwnerLists08), false},
    {"AddEntries09", kValueRows09, std::size(kValueRows09), kValueOwnerLists09, std::size(kValueOwnerLists09), false},
    {"AddEntries10", kValueRows10, std::size(kValueRows10), kValueOwnerLists10, std::size(kValueOwnerLists10), false},
    {"AddEntries11", kValueRows11, std::size(kValueRows11), kValueOwnerLists11, std::size(kValueOwnerLists11), false},
    {"AddEntries12", kValueRows12, std::size(kValueRows12), kValueOwnerLists12, std::size(kValueOwnerLists12), false},
    {"AddEntries13", kValueRows13, std::size(kValueRows13), kValueOwnerLists13, std::size(kValueOwnerLists13), false},
    {"AddEntries14", kValueRows14, std::size(kValueRows14), kValueOwnerLists14, std::size(kValueOwnerLists14), false},
    {"AddEntries15", kValueRows15, std::size(kValueRows15), kValueOwnerLists15, std::size(kValueOwnerLists15), false},
    {"AddEntries16", kValueRows16, std::size(kValueRows16), kValueOwnerLists16, std::size(kValueOwnerLists16), false},
    {"AddEntries17", kValueRows17, std::size(kValueRows17), kValueOwnerLists17, std::size(kValueOwnerLists17), false},
    {"AddEntries18", kValueRows18, std::size(kValueRows18), kValueOwnerLists18, std::size(kValueOwnerLists18), true},
    {"AddEntries19", kValueRows19, std::size(kValueRows19), kValueOwnerLists19, std::size(kValueOwnerLists19), true},
    {"AddEntries20", kValueRows20, std::size(kValueRows20), kValueOwnerLists20, std::size(kValueOwnerLists20), true},
    {"AddEntries21", kValueRows21, std::size(kValueRows21), kValueOwnerLists21, std::size(kValueOwnerLists21), true},
    {"AddEntries22", kValueRows22, std::size(kValueRows22), kValueOwnerLists22, std::size(kValueOwnerLists22), true},
    {"AddEntries23", kValueRows23, std::size(kValueRows23), kValueOwnerLists23, std::size(kValueOwnerLists23), true},
};

// Adds up the declared bounds: 92 + 15 * 91 + 6 + 160 + 296 + 657 + 120 + 97 + 12 = 2805.
constexpr std::size_t CountRows()
{
    std::size_t rows = 0;
    for (const ValueTableChunk& chunk : kChunks)
        rows += chunk.rowCount;
    return rows;
}
// Stops the build when a bound changes without kValueTableRowCount. It compares totals only, so
// two changes that cancel out pass unnoticed.
static_assert(CountRows() == kValueTableRowCount);

} // namespace

std::span<const ValueTableChunk> GetValueTableChunks() noexcept
{
    return kChunks;
}

// An empty span hands over nothing. The sink is held by pointer and not owned, so it has to
// outlive the holder.
void ValDictionary::AddRows(std::span<const ValueTableRow> rows)
{
    for (const ValueTableRow& row : rows)
        m_sink->AddValueRow(row);
}

void ValDictionary::AddAllEntries()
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
    AddEntries16();
    AddEntries17();
    // Chunks 01 to 17 have delivered 1463 rows by now, so the first row with a shared owner list
    // is the 1464th.
    AddEntries18();
    AddEntries19();
    AddEntries20();
    AddEntries21();
    AddEntries22();
    AddEntries23();
}
