#pragma once
// The SNMP value records of the communications library.
//
// SimpleOID: one OID with its answer (fixed wide texts, copied whole).
// CSimpleOIDList: a list of record pointers; an owning list stores heap
// copies and frees them, a non-owning list stores the caller's records.
// MultiSimpleObject and OIDMultiValuePair: the array forms callers pass.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

// SNMP versions in the order they are tried.
enum SNMP_VERSION_SUPPORTED : int32_t {
    SNMP_V1 = 0,
    SNMP_V3_SHA = 1,
    SNMP_V3_MD5 = 2,
    SNMP_VERSION_UNKNOWN = 3,
};

struct SimpleOID {
    static constexpr int kOidSize = 512;
    static constexpr int kValueSize = 256;

    char16_t oid[kOidSize] = {};
    char16_t value[kValueSize] = {};
    uint32_t type = 0;      // BER tag of the answer; 0 until answered
    int32_t integer = 0;
    uint32_t length = 0;

    SimpleOID() = default;
    explicit SimpleOID(const CKString& oidText);
    explicit SimpleOID(const char16_t* oidText) : SimpleOID(CKString(oidText)) {}

    void SetOID(const CKString& text);
    void SetValue(const CKString& text);
    CKString GetOID() const { return CKString(oid); }
    CKString GetValue() const { return CKString(value); }
    void Clear();  // value, type, integer and length
};

class CSimpleOIDList {
public:
    explicit CSimpleOIDList(bool ownsRecords = true) : m_owns(ownsRecords) {}
    ~CSimpleOIDList();
    CSimpleOIDList(const CSimpleOIDList&) = delete;
    CSimpleOIDList& operator=(const CSimpleOIDList&) = delete;

    bool OwnsRecords() const noexcept { return m_owns; }
    // Owning: stores a copy; non-owning: the pointer itself.
    void AddItem(SimpleOID* record);
    // Position not beyond the size; answers the position (-1 when beyond).
    int InsertItem(SimpleOID* record, int position);
    // A new record from the text, appended.
    SimpleOID* AddOID(const CKString& oidText);
    int GetSize() const noexcept { return static_cast<int>(m_items.size()); }
    SimpleOID* GetItem(int position) const { return m_items[static_cast<size_t>(position)]; }
    SimpleOID* operator[](int position) const { return GetItem(position); }
    // Frees the record (owning lists); answers the position or -1.
    int RemoveItem(int position);
    void RemoveAll();

private:
    std::vector<SimpleOID*> m_items;
    bool m_owns;
    std::vector<SimpleOID*> m_made;  // records AddOID made for a non-owning list
};

struct MultiSimpleObject {
    SimpleOID* records = nullptr;
    int count = 0;
};

struct OIDMultiValueEntry {
    int textCapacity = 0;         // characters of `text`
    const char16_t* oid = nullptr;
    char16_t* text = nullptr;     // value text result, or null
    int32_t* integer = nullptr;   // integer result, or null
};

struct OIDMultiValuePair {
    OIDMultiValueEntry* entries = nullptr;
    int count = 0;
};
