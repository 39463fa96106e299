#include "modellib/vocabulary/ValueTable.h"

#include "modellib/vocabulary/ValueTableRows.h"

namespace {

const ValueTableChunk kChunks[kValueTableChunkCount] = {
    {"AddEntries01", kValueRows01, 92, kValueOwnerLists01, 21, false},
    {"AddEntries02", kValueRows02, 91, kValueOwnerLists02, 11, false},
    {"AddEntries03", kValueRows03, 91, kValueOwnerLists03, 22, false},
    {"AddEntries04", kValueRows04, 91, kValueOwnerLists04, 6, false},
    {"AddEntries05", kValueRows05, 91, kValueOwnerLists05, 17, false},
    {"AddEntries06", kValueRows06, 91, kValueOwnerLists06, 12, false},
    {"AddEntries07", kValueRows07, 91, kValueOwnerLists07, 17, false},
    {"AddEntries08", kValueRows08, 91, kValueOwnerLists08, 22, false},
    {"AddEntries09", kValueRows09, 91, kValueOwnerLists09, 30, false},
    {"AddEntries10", kValueRows10, 91, kValueOwnerLists10, 18, false},
    {"AddEntries11", kValueRows11, 91, kValueOwnerLists11, 22, false},
    {"AddEntries12", kValueRows12, 91, kValueOwnerLists12, 24, false},
    {"AddEntries13", kValueRows13, 91, kValueOwnerLists13, 14, false},
    {"AddEntries14", kValueRows14, 91, kValueOwnerLists14, 25, false},
    {"AddEntries15", kValueRows15, 91, kValueOwnerLists15, 28, false},
    {"AddEntries16", kValueRows16, 91, kValueOwnerLists16, 21, false},
    {"AddEntries17", kValueRows17, 6, kValueOwnerLists17, 3, false},
    {"AddEntries18", kValueRows18, 160, kValueOwnerLists18, 8, true},
    {"AddEntries19", kValueRows19, 296, kValueOwnerLists19, 1, true},
    {"AddEntries20", kValueRows20, 657, kValueOwnerLists20, 6, true},
    {"AddEntries21", kValueRows21, 120, kValueOwnerLists21, 14, true},
    {"AddEntries22", kValueRows22, 97, kValueOwnerLists22, 6, true},
    {"AddEntries23", kValueRows23, 12, kValueOwnerLists23, 3, true},
};

} // namespace

std::span<const ValueTableChunk> GetValueTableChunks() noexcept
{
    return kChunks;
}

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
    AddEntries18();
    AddEntries19();
    AddEntries20();
    AddEntries21();
    AddEntries22();
    AddEntries23();
}
