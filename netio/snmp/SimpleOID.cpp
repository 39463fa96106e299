/*
 * Fills the fixed-size text records and runs a pointer list that either owns heap copies or
 * borrows the caller's records. Both text setters go through one truncating copy. In a borrowing
 * list, records made by AddOID are also tracked apart and live until the list is destroyed.
 */
#include "netio/snmp/SimpleOID.h"

#include <algorithm>
#include <cstring>

namespace {
void CopyFixed(char16_t* out, int size, const CKString& text) {
    // One unit is kept for the terminator: 300 characters into the 256-unit value keep the first
    // 255.
    const int n = std::min(text.GetLength(), size - 1);
    std::memcpy(out, text.c_str(), static_cast<size_t>(n) * sizeof(char16_t));
    out[n] = 0;
}
}  // namespace

SimpleOID::SimpleOID(const CKString& oidText) { SetOID(oidText); }

void SimpleOID::SetOID(const CKString& text) { CopyFixed(oid, kOidSize, text); }

void SimpleOID::SetValue(const CKString& text) { CopyFixed(value, kValueSize, text); }

void SimpleOID::Clear() {
    std::memset(value, 0, sizeof value);
    type = 0;
    integer = 0;
    length = 0;
}

CSimpleOIDList::~CSimpleOIDList() {
    if (m_owns)
        for (SimpleOID* r : m_items) delete r;
    for (SimpleOID* r : m_made) delete r;
}

void CSimpleOIDList::AddItem(SimpleOID* record) {
    if (!record) return;
    m_items.push_back(m_owns ? new SimpleOID(*record) : record);
}

int CSimpleOIDList::InsertItem(SimpleOID* record, int position) {
    // A position equal to the size is accepted and appends.
    if (!record || position < 0 || position > GetSize()) return -1;
    m_items.insert(m_items.begin() + position, m_owns ? new SimpleOID(*record) : record);
    return position;
}

SimpleOID* CSimpleOIDList::AddOID(const CKString& oidText) {
    auto* record = new SimpleOID(oidText);
    m_items.push_back(record);
    // A borrowing list never deletes through m_items, so this second entry is what frees the
    // record, even after RemoveItem or RemoveAll.
    if (!m_owns) m_made.push_back(record);
    return record;
}

int CSimpleOIDList::RemoveItem(int position) {
    if (position < 0 || position >= GetSize()) return -1;
    SimpleOID* r = m_items[static_cast<size_t>(position)];
    m_items.erase(m_items.begin() + position);
    if (m_owns) delete r;
    return position;
}

void CSimpleOIDList::RemoveAll() {
    if (m_owns)
        for (SimpleOID* r : m_items) delete r;
    m_items.clear();
}
