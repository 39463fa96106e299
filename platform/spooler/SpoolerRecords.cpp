// The port monitor's wire records and the sizes of the platform's buffers.

#include <algorithm>

#include "platform/spooler/Spooler.h"

namespace plat {

namespace {

// Converts port settings to and from fixed-layout byte records and computes how many bytes
// printer, driver and job records need at each information level. The encoders start from a
// zero-filled buffer and place each field at a set offset, so gaps and text terminators are zero
// without being written. The decoder reads the same offsets back after a single length check. The
// size functions add a fixed part for the level to the bytes of the variable texts and blobs.
void PutDword(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Reads byte by byte, so p needs no alignment and the result does not depend on the host's byte
// order.
uint32_t GetDword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A text field of units characters: cut to units - 1 and zero-terminated.
void PutText(std::vector<uint8_t>& b, size_t at, size_t units, const std::u16string& text) {
    // One unit is held back for the terminator, so a 64-unit field keeps at most 63 characters.
    // The zero itself is not written here: b must already be zero-filled, and units must be at
    // least 1.
    const size_t n = std::min(text.size(), units - 1);
    for (size_t i = 0; i < n; ++i) {
        b[at + 2 * i] = uint8_t(text[i] & 0xFF);
        b[at + 2 * i + 1] = uint8_t(text[i] >> 8);
    }
}

std::u16string GetText(const uint8_t* p, size_t units) {
    std::u16string out;
    // Stops at the first zero or after units characters, so a field without a terminator is not
    // read past its end.
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

// Field offsets of PORT_DATA_1.
constexpr size_t kPortName = 0, kVersion = 128, kProtocol = 132, kSize = 136, kHost = 144, kCommunity = 242,
                 kDoubleSpool = 308, kQueue = 312, kIp = 378, kPortNumber = 952, kSnmpEnabled = 956,
                 kSnmpIndex = 960;

// Bytes with the terminator: "A4" takes (2 + 1) * 2 = 6. An empty text takes none, not even a
// terminator.
uint32_t TextSize(const std::u16string& s) { return s.empty() ? 0 : uint32_t((s.size() + 1) * 2); }

uint32_t MultiSize(const std::vector<std::u16string>& v) {
    if (v.empty()) return 0;
    // The two bytes are the extra zero that closes the list. For "a" and "bc" the sum is 2 + 4 + 6
    // = 12.
    uint32_t n = 2;
    for (const std::u16string& s : v) n += uint32_t((s.size() + 1) * 2);
    return n;
}

}  // namespace

// The unit counts follow from the offsets: the host field has 49 units, 98 bytes, and 144 + 98 =
// 242 is where the community starts. A count raised without moving the offsets would overwrite the
// next field.
std::vector<uint8_t> EncodePortData1(const PortData1& d) {
    std::vector<uint8_t> b(kPortData1Size, 0);
    PutText(b, kPortName, 64, d.portName);
    PutDword(b, kVersion, d.version);
    PutDword(b, kProtocol, d.protocol);
    PutDword(b, kSize, d.size);
    PutText(b, kHost, 49, d.hostAddress);
    PutText(b, kCommunity, 33, d.snmpCommunity);
    PutDword(b, kDoubleSpool, d.doubleSpool);
    PutText(b, kQueue, 33, d.queue);
    PutText(b, kIp, 16, d.ipAddress);
    PutDword(b, kPortNumber, d.portNumber);
    PutDword(b, kSnmpEnabled, d.snmpEnabled);
    PutDword(b, kSnmpIndex, d.snmpDevIndex);
    return b;
}

// Takes a longer buffer and ignores the rest. On false, out is untouched; after the length check
// nothing can fail.
bool DecodePortData1(const uint8_t* data, size_t size, PortData1& out) {
    if (!data || size < kPortData1Size) return false;
    out = PortData1();
    out.portName = GetText(data + kPortName, 64);
    out.version = GetDword(data + kVersion);
    out.protocol = GetDword(data + kProtocol);
    out.size = GetDword(data + kSize);
    out.hostAddress = GetText(data + kHost, 49);
    out.snmpCommunity = GetText(data + kCommunity, 33);
    out.doubleSpool = GetDword(data + kDoubleSpool);
    out.queue = GetText(data + kQueue, 33);
    out.ipAddress = GetText(data + kIp, 16);
    out.portNumber = GetDword(data + kPortNumber);
    out.snmpEnabled = GetDword(data + kSnmpEnabled);
    out.snmpDevIndex = GetDword(data + kSnmpIndex);
    return true;
}

std::vector<uint8_t> EncodeConfigInfoData1(uint32_t version) {
    std::vector<uint8_t> b(kConfigInfoData1Size, 0);
    // The version lies at 128, the same offset it has in the port record; the other bytes stay
    // zero.
    PutDword(b, 128, version);
    return b;
}

// The leading number of each case does not depend on the printer's data. At level 4 with the
// printer name "Lab" and no server name the result is 24 + 8 + 0 = 32. An unknown level gives 0,
// which no known level can return.
uint32_t GetRecordSize(const PrinterInfo& i, uint32_t level) {
    switch (level) {
        case 1: return 32 + TextSize(i.description) + TextSize(i.printerName) + TextSize(i.comment);
        case 2:
            return 136 + TextSize(i.serverName) + TextSize(i.printerName) + TextSize(i.shareName) +
                   TextSize(i.portName) + TextSize(i.driverName) + TextSize(i.comment) + TextSize(i.location) +
                   uint32_t(i.devMode.size()) + TextSize(i.sepFile) + TextSize(i.printProcessor) +
                   TextSize(i.dataType) + TextSize(i.parameters);
        case 4: return 24 + TextSize(i.printerName) + TextSize(i.serverName);
        case 5: return 32 + TextSize(i.printerName) + TextSize(i.portName);
        case 7: return 16 + TextSize(i.objectGuid);
        case 8:
        case 9: return 8 + uint32_t(i.devMode.size());
        default: return 0;
    }
}

uint32_t GetRecordSize(const DriverInfo& i, uint32_t level) {
    // The texts are summed in groups because higher levels contain the lower ones: level 3 is
    // level 2's texts plus the group three. A new text belongs in the group of the lowest level
    // that carries it.
    const uint32_t two = TextSize(i.name) + TextSize(i.environment) + TextSize(i.driverPath) +
                         TextSize(i.dataFile) + TextSize(i.configFile);
    const uint32_t three = TextSize(i.helpFile) + MultiSize(i.dependentFiles) + TextSize(i.monitorName) +
                           TextSize(i.defaultDataType);
    const uint32_t six = MultiSize(i.previousNames) + TextSize(i.manufacturer) + TextSize(i.oemUrl) +
                         TextSize(i.hardwareId) + TextSize(i.provider);
    switch (level) {
        case 1: return 8 + TextSize(i.name);
        case 2: return 48 + two;
        case 3: return 80 + two + three;
        // The previous names are added by hand here; from level 6 on they come in through the
        // group six and must not be added again.
        case 4: return 88 + two + three + MultiSize(i.previousNames);
        case 5: return 64 + two;
        case 6: return 136 + two + three + six;
        case 8:
            return 200 + two + three + six + TextSize(i.printProcessor) + TextSize(i.vendorSetup) +
                   MultiSize(i.colorProfiles) + TextSize(i.infPath) + MultiSize(i.coreDriverDependencies);
        default: return 0;
    }
}

uint32_t GetRecordSize(const JobInfo& i, uint32_t level) {
    // The texts that levels 1 and 2 share; level 2 adds its own and the devMode bytes, which have
    // no terminator.
    const uint32_t one = TextSize(i.printerName) + TextSize(i.machineName) + TextSize(i.userName) +
                         TextSize(i.document) + TextSize(i.dataType) + TextSize(i.statusText);
    switch (level) {
        case 1: return 96 + one;
        case 2:
            return 160 + one + TextSize(i.notifyName) + TextSize(i.printProcessor) + TextSize(i.parameters) +
                   TextSize(i.driverName) + uint32_t(i.devMode.size());
        default: return 0;
    }
}

}  // namespace plat
