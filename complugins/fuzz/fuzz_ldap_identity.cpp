// libFuzzer target for the decrypted LDAP identity record: arbitrary bytes
// read as a record take whole values only, never read past the bytes, and a
// record that counts writes back to the same bytes up to its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"

namespace {

uint64_t g_time = 0, g_logon = 0;
uint32_t g_ticks = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool clocks = [] {
        LDAPPrintVerticalFeature::Clocks c;
        c.now = [] { return g_time; };
        c.ticks = [] { return g_ticks; };
        c.logon = [](uint64_t& time) {
            time = g_logon;
            return time != ~uint64_t(0);
        };
        LDAPPrintVerticalFeature::SetClocks(c);
        return true;
    }();
    (void)clocks;
    LDAPPrintVerticalFeature feature;
    const ByteBuffer record(data, size);
    const bool counts = feature.Deserialize(record);
    if (size_t(feature.GetUserName().GetLength()) * 2 > size)
        std::abort();
    if (!counts)
        return 0;
    // Written again with the times it was read with, the record is the
    // bytes it came from up to the end of its values.
    g_time = feature.GetAuthenticationTime();
    g_logon = feature.GetLogonTime();
    g_ticks = feature.GetTickCount();
    const ByteBuffer again = feature.Serialize();
    if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0)
        std::abort();
    return 0;
}
