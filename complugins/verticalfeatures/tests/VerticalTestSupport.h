#pragma once
// Shared pieces of the vertical features' tests: an attribute list served
// as a devmode's attributes, and the clocks of the LDAP identity record.

#include <cstdint>

#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesReader.h"

namespace verticaltest {

class ListReader : public AttributeBytesReader {
public:
    explicit ListReader(const AttributeBytesRawList& raw) : m_list(raw) {}
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_list; }

private:
    AttributeBytesIndexedList m_list;
};

// The LDAP record's clocks answer from these values while installed.
struct LdapClock {
    static inline uint64_t now = 0;
    static inline uint32_t ticks = 0;
    static inline bool logonKnown = false;
    static inline uint64_t logon = 0;
    static void Install() {
        LDAPPrintVerticalFeature::Clocks clocks;
        clocks.now = [] { return now; };
        clocks.ticks = [] { return ticks; };
        clocks.logon = [](uint64_t& time) {
            time = logon;
            return logonKnown;
        };
        LDAPPrintVerticalFeature::SetClocks(clocks);
    }
    static void Remove() { LDAPPrintVerticalFeature::SetClocks(LDAPPrintVerticalFeature::Clocks()); }
};

}  // namespace verticaltest
