#include "toolbox/env/Printer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/SpoolerSelfForWrites.h"
#include "toolbox/env/TCPMonPort.h"
#include "toolbox/env/WSDFunctionDiscovery.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

// The lock before the map it guards: both are made when the library is
// loaded and neither is used by another static object's destructor.
CriticalResource Printer::m_scPortCachesResource(u"PrinterPortCaches");
std::map<CKString, CKString> Printer::m_PortCaches;

namespace {

std::u16string U16(const CKString& s) { return s.ToU16String(); }

}  // namespace

// ====================================================================== construction

Printer::Printer() = default;

Printer::Printer(PrinterHandle handle, bool owned) : m_handle(handle), m_owned(owned) {}

Printer::Printer(const CKString& printerName, bool allAccess) {
    const PrinterHandle h = allAccess ? CreateAllAccessHandle(printerName) : CreateHandle(printerName);
    if (!h) KOVRA_THROW(ExceptionPrinterFailure, "");
}

Printer::~Printer() { ClosePrinterHandleIfOwned(); }

// ====================================================================== handles

PrinterHandle Printer::CreateHandle(const CKString& printerName, const plat::PrinterDefaults* defaults) {
    ClosePrinterHandleIfOwned();
    m_handle = nullptr;
    m_owned = false;
    m_infoLevel = -1;
    PrinterHandle h = nullptr;
    const uint32_t rc = plat::OpenPrinter(printerName.View(), &h, defaults);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return nullptr;
    m_handle = h;
    m_owned = true;
    return h;
}

PrinterHandle Printer::CreateAllAccessHandle(const CKString& printerName) {
    plat::PrinterDefaults defaults;
    defaults.desiredAccess = plat::PRINTER_ALL_ACCESS;
    return CreateHandle(printerName, &defaults);
}

PrinterHandle Printer::CreateGreatestAccessHandleAllowed(const CKString& printerName) {
    if (PrinterHandle h = CreateAllAccessHandle(printerName)) return h;
    if (plat::GetLastError() != plat::ERROR_ACCESS_DENIED) return nullptr;
    plat::PrinterDefaults defaults;
    defaults.desiredAccess = plat::PRINTER_ACCESS_USE;
    return CreateHandle(printerName, &defaults);
}

void Printer::SetPrinterHandle(PrinterHandle handle, bool owned) {
    if (handle != m_handle) ClosePrinterHandleIfOwned();
    m_handle = handle;
    m_owned = owned;
    m_infoLevel = -1;
}

bool Printer::ClosePrinterHandleIfOwned() {
    if (!m_owned || plat::IsNullOrInvalidPrinterHandle(m_handle)) return false;
    plat::ClosePrinter(m_handle);
    m_handle = nullptr;
    m_owned = false;
    return true;
}

bool Printer::IsValidHandle(PrinterHandle handle) noexcept {
    return !plat::IsNullOrInvalidPrinterHandle(handle) && plat::GetPrinterHandleAccess(handle) != 0;
}

bool Printer::TestPrinterHandle(PrinterHandle handle, CKString* nameOrMessage) {
    const uint32_t rc = plat::TestPrinterHandle(handle);
    if (rc != plat::ERROR_SUCCESS) {
        if (nameOrMessage) *nameOrMessage = KovraUtilities::FormatLastErrorDisplayString(rc, true);
        return false;
    }
    if (nameOrMessage) GetPrinterName(handle, *nameOrMessage);
    return true;
}

// ====================================================================== names

bool Printer::GetPrinterName(PrinterHandle handle, CKString& name) {
    return PrintDriver::OperationScope::GetQueueName(handle, name) == plat::ERROR_SUCCESS;
}

CKString Printer::GetPrinterName() const {
    CKString name;
    if (!GetPrinterName(m_handle, name)) KOVRA_THROW(ExceptionPrinterFailure, "");
    return name;
}

bool Printer::GetPrinterPort(PrinterHandle handle, CKString& port) {
    CKString name;
    if (!GetPrinterName(handle, name)) return false;
    {
        OwnedCriticalResource lock(m_scPortCachesResource, __FILE__, __LINE__);
        auto it = m_PortCaches.find(name);
        if (it != m_PortCaches.end()) {
            port = it->second;
            return true;
        }
    }
    plat::PrinterInfo info;
    if (plat::GetPrinter(handle, 5, info) != plat::ERROR_SUCCESS) return false;
    port = CKString(std::u16string_view(info.portName));
    OwnedCriticalResource lock(m_scPortCachesResource, __FILE__, __LINE__);
    m_PortCaches[name] = port;
    return true;
}

CKString Printer::GetPrinterPort() const {
    CKString port;
    if (!GetPrinterPort(m_handle, port)) KOVRA_THROW(ExceptionPrinterFailure, "");
    return port;
}

void Printer::UpdatePortCacheAsPortChanged(PrinterHandle handle) {
    CKString name;
    if (!GetPrinterName(handle, name)) return;
    OwnedCriticalResource lock(m_scPortCachesResource, __FILE__, __LINE__);
    m_PortCaches.erase(name);
}

CKString Printer::GetPrintDriverName() const {
    plat::PrinterInfo info;
    if (plat::GetPrinter(m_handle, 2, info) != plat::ERROR_SUCCESS) KOVRA_THROW(ExceptionPrinterFailure, "");
    return CKString(std::u16string_view(info.driverName));
}

CKString Printer::GetServerName() const {
    plat::PrinterInfo info;
    if (PrintDriver::OperationScope::GetQueueIdentity(m_handle, info) != plat::ERROR_SUCCESS)
        KOVRA_THROW(ExceptionPrinterFailure, "");
    return CKString(std::u16string_view(info.serverName));
}

bool Printer::IsRemotePrinterConnection(PrinterHandle handle) {
    plat::PrinterInfo info;
    if (PrintDriver::OperationScope::GetQueueIdentity(handle, info) != plat::ERROR_SUCCESS) return false;
    return !info.serverName.empty() && (info.attributes & plat::PRINTER_ATTRIBUTE_NETWORK) != 0;
}

bool Printer::IsHiddenGuidPrinter(const CKString& printerName) {
    return KovraUtilities::IsHiddenGuidPrinterName(printerName);
}

bool Printer::GetPrinterNameInStandardFormForUseAsRegKey(CKString& keyName) const {
    CKString name;
    if (!GetPrinterName(m_handle, name)) return false;
    keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(name, m_handle);
    return !keyName.IsEmpty();
}

CKString Printer::GetPrinterModelIdFromIniFile() const {
    CKString text;
    Printer self(m_handle);
    if (!self.GetPrinterDataString(text, plat::kPrinterDriverDataKey, u"kModelId")) return CKString();
    if (text.GetLength() < 2 || text == u"0") return CKString();
    return text;
}

CKString Printer::GetPrinterProductUniqueIdFromIniFile() const {
    CKString text;
    Printer self(m_handle);
    if (!self.GetPrinterDataString(text, plat::kPrinterDriverDataKey, u"kProdUID")) return CKString();
    if (text.GetLength() < 3 || text.GetLength() > 4) return CKString();
    return text;
}

// ====================================================================== information

const plat::PrinterInfo* Printer::GetPrinterInfo(uint32_t level) {
    m_infoLevel = -1;
    if (!GetPrinterInfo(m_handle, level, m_info)) return nullptr;
    m_infoLevel = static_cast<int32_t>(level);
    return &m_info;
}

const plat::PrinterInfo* Printer::GetPrinterInfo(PrinterHandle handle, uint32_t level, plat::PrinterInfo& out) {
    const uint32_t rc = plat::GetPrinter(handle, level, out);
    plat::SetLastError(rc);
    return rc == plat::ERROR_SUCCESS ? &out : nullptr;
}

bool Printer::SetPrinterInfo(uint32_t level, const plat::PrinterInfo& info, uint32_t command) {
    SpoolerSelfForWrites self;
    const uint32_t rc = plat::SetPrinter(m_handle, level, &info, command);
    plat::SetLastError(rc);
    m_infoLevel = -1;
    return rc == plat::ERROR_SUCCESS;
}

bool Printer::RepublishInformation() {
    plat::PrinterInfo info;
    info.dsAction = plat::DSPRINT_UPDATE;
    return SetPrinterInfo(7, info, 0);
}

bool Printer::EnumeratePrinters(uint32_t flags, uint32_t level, std::vector<plat::PrinterInfo>& out,
                                uint32_t& count) {
    count = 0;
    const uint32_t rc = plat::EnumPrinters(flags, u"", level, out);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) {
        out.clear();
        return false;
    }
    count = static_cast<uint32_t>(out.size());
    return true;
}

bool Printer::EnumLocalPrinters(std::vector<plat::PrinterInfo>& out) {
    uint32_t count = 0;
    return EnumeratePrinters(plat::PRINTER_ENUM_LOCAL, 2, out, count);
}

// ====================================================================== printer data

bool Printer::NextGen_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    PrinterHandle handle, const CKString& keyName, const CKString& valueName) {
    m_dataType = plat::REG_NONE;
    m_data.clear();
    uint32_t type = plat::REG_NONE;
    std::vector<uint8_t> bytes;
    const uint32_t rc = plat::GetPrinterDataEx(handle, U16(keyName), U16(valueName), &type, &bytes);
    plat::SetLastError(rc);
    if (rc == plat::ERROR_FILE_NOT_FOUND) return false;
    if (rc != plat::ERROR_SUCCESS) KOVRA_THROW(ExceptionPrinterFailure, "");
    m_dataType = type;
    m_data = ByteBuffer(std::move(bytes));
    return true;
}

const uint8_t*
Printer::NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const CKString& valueName) {
    if (!GetPrinterDataEx(m_handle, plat::kPrinterDriverDataKey, valueName)) return nullptr;
    return GetPrinterDataPtr();
}

bool Printer::NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const CKString& valueName, ByteBuffer& out) {
    return NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        m_handle, valueName, out);
}

bool Printer::NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    PrinterHandle handle, const CKString& valueName, ByteBuffer& out) {
    out.clear();
    if (!GetPrinterDataEx(handle, plat::kPrinterDriverDataKey, valueName)) return false;
    out = m_data;
    return true;
}

bool Printer::NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    const CKString& valueName, uint32_t type, const uint8_t* data, uint32_t size) {
    return NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        m_handle, valueName, type, data, size);
}

bool Printer::NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
    PrinterHandle handle, const CKString& valueName, uint32_t type, const uint8_t* data, uint32_t size) {
    return SetPrinterDataExMandatoryWrapper(handle, plat::kPrinterDriverDataKey, valueName, type, data, size) ==
           plat::ERROR_SUCCESS;
}

bool Printer::NextGen_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
    const CKString& valueName) {
    return DeletePrinterDataEx(m_handle, plat::kPrinterDriverDataKey, valueName);
}

bool Printer::NextGen_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
    PrinterHandle handle, const CKString& keyName, std::vector<CKString>& valueNames) {
    valueNames.clear();
    std::vector<plat::PrinterDataValue> values;
    const uint32_t rc = plat::EnumPrinterDataEx(handle, U16(keyName), values);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return false;
    for (const plat::PrinterDataValue& v : values) valueNames.emplace_back(std::u16string_view(v.name));
    return true;
}

bool Printer::SetPrinterDataEx(PrinterHandle handle, const CKString& keyName, const CKString& valueName,
                               uint32_t type, const uint8_t* data, uint32_t size) {
    return SetPrinterDataExMandatoryWrapper(handle, keyName, valueName, type, data, size) == plat::ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataEx(PrinterHandle handle, const CKString& keyName, const CKString& valueName) {
    uint32_t rc;
    {
        SpoolerSelfForWrites self;
        rc = plat::DeletePrinterDataEx(handle, U16(keyName), U16(valueName));
    }
    if (rc == plat::ERROR_SUCCESS && keyName.CompareNoCase(plat::kPrinterDriverDataKey) == 0)
        MirrorValue(handle, valueName, plat::REG_NONE, nullptr, 0, true);
    plat::SetLastError(rc);
    return rc == plat::ERROR_SUCCESS;
}

bool Printer::GetPrinterDataExMandatoryWrapper(PrinterHandle handle, const CKString& keyName,
                                               const CKString& valueName, uint32_t* type, uint8_t* buffer,
                                               uint32_t size, uint32_t* needed) {
    uint32_t t = plat::REG_NONE;
    std::vector<uint8_t> bytes;
    const uint32_t rc = plat::GetPrinterDataEx(handle, U16(keyName), U16(valueName), &t, &bytes);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return false;
    if (needed) *needed = static_cast<uint32_t>(bytes.size());
    if (bytes.size() > size || (!buffer && !bytes.empty())) {
        plat::SetLastError(plat::ERROR_MORE_DATA);
        return false;
    }
    if (type) *type = t;
    std::copy(bytes.begin(), bytes.end(), buffer);
    return true;
}

uint32_t Printer::SetPrinterDataExMandatoryWrapper(PrinterHandle handle, const CKString& keyName,
                                                   const CKString& valueName, uint32_t type, const uint8_t* data,
                                                   uint32_t size) {
    uint32_t rc;
    {
        SpoolerSelfForWrites self;
        rc = plat::SetPrinterDataEx(handle, U16(keyName), U16(valueName), type, data, size);
    }
    if (rc == plat::ERROR_SUCCESS && keyName.CompareNoCase(plat::kPrinterDriverDataKey) == 0)
        MirrorValue(handle, valueName, type, data, size);
    plat::SetLastError(rc);
    return rc;
}

bool Printer::ZeroOutPrinterData(PrinterHandle handle, const CKString& keyName, const CKString& valueName,
                                 uint32_t type) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return SetPrinterDataExMandatoryWrapper(handle, keyName, valueName, type, zero, 4) == plat::ERROR_SUCCESS;
}

bool Printer::GetPrinterDataString(CKString& text, const CKString& keyName, const CKString& valueName) {
    if (!GetPrinterDataEx(m_handle, keyName, valueName)) return false;
    if (m_dataType != plat::REG_SZ && m_dataType != plat::REG_EXPAND_SZ) return false;
    text = CKString(std::u16string_view(plat::RegDecodeString(m_data.data(), m_data.size())));
    return true;
}

bool Printer::SetPrinterDataString(const CKString& valueName, const CKString& text) {
    const std::vector<uint8_t> bytes = plat::RegEncodeString(text.View());
    return SetPrinterData(valueName, plat::REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// ====================================================================== kinds of driver

bool Printer::IsKovraPocketTransitDriver() const {
    plat::PrinterInfo info;
    if (plat::GetPrinter(m_handle, 2, info) != plat::ERROR_SUCCESS) return false;
    CKString driver = CKString(std::u16string_view(info.driverName));
    driver.MakeLower();
    return driver.Find(u"pockettransit") >= 0;
}

int32_t Printer::GetPrinterModelVersion() {
    CKString text;
    if (!GetPrinterDataString(text, plat::kPrinterDriverDataKey, u"kModelVersion")) return 0;
    text.Trim();
    const std::u16string digits(text.View());
    size_t i = (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+')) ? 1 : 0;
    if (i == digits.size() || digits.size() - i > 9) return 0;
    int32_t value = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9') return 0;
        value = value * 10 + (digits[i] - u'0');
    }
    return digits[0] == u'-' ? -value : value;
}

bool Printer::IsPrintDriverInstalledMultipleTimes(const CKString& driverName) {
    std::vector<plat::PrinterInfo> queues;
    if (driverName.IsEmpty() || !EnumLocalPrinters(queues)) return false;
    size_t uses = 0;
    for (const plat::PrinterInfo& queue : queues)
        if (CKString(std::u16string_view(queue.driverName)).CompareNoCase(driverName) == 0) ++uses;
    return uses > 1;
}

bool Printer::TestWritePermissionToPrinterDataFolder() {
    static constexpr char16_t kProbe[] = u"KWritePermissionProbe";
    const uint32_t probe = 1;
    const uint32_t rc =
        plat::SetPrinterDataEx(m_handle, plat::kPrinterDriverDataKey, kProbe, plat::REG_DWORD,
                               reinterpret_cast<const uint8_t*>(&probe), sizeof probe);
    if (rc != plat::ERROR_SUCCESS) return false;
    plat::DeletePrinterDataEx(m_handle, plat::kPrinterDriverDataKey, kProbe);
    return true;
}

// ====================================================================== devmodes

ByteBuffer Printer::GetRawUserDefaultDevmode() const {
    plat::PrinterInfo info;
    const uint32_t rc = plat::GetPrinter(m_handle, 9, info);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) KOVRA_THROW(ExceptionPrinterFailure, "");
    return ByteBuffer(std::move(info.devMode));
}

ByteBuffer Printer::GetRawSystemDefaultDevmode() const {
    plat::PrinterInfo info;
    const uint32_t rc = plat::GetPrinter(m_handle, 8, info);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) KOVRA_THROW(ExceptionPrinterFailure, "");
    return ByteBuffer(std::move(info.devMode));
}

// ====================================================================== addresses

namespace {

// The host of "scheme://host[:port]/..." ("[v6]" keeps its brackets' content).
CKString HostOfUrl(const CKString& url) {
    const int scheme = url.Find(u"://");
    if (scheme < 0) return CKString();
    CKString rest = url.Mid(scheme + 3);
    const int end = rest.FindOneOf(u"/\\?#");
    if (end >= 0) rest = rest.Left(end);
    const int at = rest.ReverseFind(u'@');
    if (at >= 0) rest = rest.Mid(at + 1);
    if (rest.Left(1) == u"[") {
        const int close = rest.Find(u']');
        return close > 1 ? rest.Mid(1, close - 1) : CKString();
    }
    const int colon = rest.Find(u':');
    return colon >= 0 ? rest.Left(colon) : rest;
}

bool IsInternetPortName(const CKString& port) {
    CKString lower = port;
    lower.MakeLower();
    return lower.Left(7) == u"http://" || lower.Left(8) == u"https://";
}

// The host or address the port monitor holds for a port ("" when the port
// does not open or holds neither), as this thread last asked for it:
// answered again while the registry's change stamp holds (the port's
// configuration is in the spooler's store: any process's write, another
// identity on the thread, and at least once a second end it).
struct PortAddressMemo {
    uint64_t stamp = 0;
    CKString port;
    CKString address;
};
thread_local PortAddressMemo t_portAddress;

CKString TcpPortAddress(const CKString& port) {
    PortAddressMemo& memo = t_portAddress;
    const uint64_t stamp = plat::RegChangeStamp();
    if (stamp != 0 && stamp == memo.stamp && port == memo.port) return memo.address;
    memo.stamp = 0;
    CKString found;
    TCPMonPort tcp;
    if (tcp.OpenPort(port)) {
        const plat::PortData1& data = tcp.GetPortData();
        found = !data.hostAddress.empty() ? CKString(std::u16string_view(data.hostAddress))
                                          : CKString(std::u16string_view(data.ipAddress));
    }
    // Kept only when nothing was written while the port was read.
    if (stamp != 0 && plat::RegChangeStamp() == stamp) {
        memo.stamp = stamp;
        memo.port = port;
        memo.address = found;
    }
    return found;
}

}  // namespace

bool Printer::GetPrinterIPOrHostFromPort(PrinterHandle handle, CKString& address, CKString& portKind) {
    CKString port;
    if (!GetPrinterPort(handle, port) || port.IsEmpty()) return false;
    if (IsInternetPortName(port)) {
        const CKString host = HostOfUrl(port);
        if (host.IsEmpty()) return false;
        address = host;
        portKind = u"Internet Port";
        return true;
    }
    if (const CKString found = TcpPortAddress(port); !found.IsEmpty()) {
        address = found;
        portKind = plat::kTcpPortMonitor;
        return true;
    }
    // No host or address from the port monitor: a WSD port names a device
    // instance ("DeviceID"), whose address the WSD look-up finds.
    if (port.Find(u"WSD-") < 0) return false;
    std::u16string deviceId;
    if (plat::GetPortDeviceId(port.View(), deviceId) != plat::ERROR_SUCCESS || deviceId.empty()) return false;
    CWSDFunctionDiscovery discovery;
    CKString found;
    if (!discovery.GetDeviceHostAddress(CKString(std::u16string_view(deviceId)), found) || found.IsEmpty())
        return false;
    address = found;
    portKind = plat::kWsdPortMonitor;
    return true;
}

bool Printer::GetCurrentPrinterIPOrHost(PrinterHandle handle, CKString& address, const void*) {
    CKString kind;
    return GetPrinterIPOrHostFromPort(handle, address, kind);
}

CKString Printer::GetPrinterIPOrHostFromPort(const CKString& portName) {
    TCPMonPort tcp;
    if (!portName.IsEmpty() && tcp.OpenPort(portName)) {
        const plat::PortData1& data = tcp.GetPortData();
        const CKString found = !data.hostAddress.empty() ? CKString(std::u16string_view(data.hostAddress))
                                                         : CKString(std::u16string_view(data.ipAddress));
        if (!found.IsEmpty()) return found;
    }
    return portName;
}

CKString Printer::GetCurrentPrinterIPOrHost(PrinterHandle handle, const void* deviceSettings) {
    CKString address;
    GetCurrentPrinterIPOrHost(handle, address, deviceSettings);
    return address;
}

// ====================================================================== print processor

namespace {
bool QueueUsesPrintProcessor(PrinterHandle handle, const char16_t* name) {
    plat::PrinterInfo info;
    if (plat::GetPrinter(handle, 2, info) != plat::ERROR_SUCCESS) return false;
    return CKString(std::u16string_view(info.printProcessor)).CompareNoCase(name) == 0;
}
constexpr uint32_t kErrorUnknownPrintProcessor = 1798;
}  // namespace

bool Printer::IsUsingMs_XpsPrintProcessor(PrinterHandle handle) {
    return QueueUsesPrintProcessor(handle, kMsXpsPrintProcessor);
}

bool Printer::IsUsingKovraNextGenPrintProcessor(PrinterHandle handle) {
    return QueueUsesPrintProcessor(handle, kKovraNextGenPrintProcessor);
}

bool Printer::IsPrintProcessorInstalled(const CKString& name) {
    if (name.IsEmpty()) return false;
    std::vector<std::u16string> processors;
    const uint32_t rc = plat::EnumPrintProcessors(u"", u"", processors);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return false;
    for (const std::u16string& p : processors)
        if (name.CompareNoCase(CKString(std::u16string_view(p))) == 0) return true;
    return false;
}

bool Printer::SetPrintProcessorName(const CKString& name) {
    if (!IsPrintProcessorInstalled(name)) {
        plat::SetLastError(kErrorUnknownPrintProcessor);
        return false;
    }
    plat::PrinterInfo info;
    const uint32_t rc = plat::GetPrinter(m_handle, 2, info);
    plat::SetLastError(rc);
    if (rc != plat::ERROR_SUCCESS) return false;
    info.printProcessor = name.ToU16String();
    return SetPrinterInfo(2, info, 0);
}

// ====================================================================== mirrored printer data

namespace {
constexpr char16_t kMirroringEnabled[] = u"MirroringEnabled";

// The existing mirror key of the path, or an empty key; the thread's last
// error is left as it was.
RegistryKey OpenMirrorKey(const CKString& path, uint32_t access) {
    plat::HKEY opened = plat::kNullKey;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.View(), 0, access, &opened) != plat::ERROR_SUCCESS)
        return RegistryKey();
    return RegistryKey(opened, true);
}

// The flag of an open mirror key: a 4-byte DWORD that is not 0.
bool IsMirroringFlagSet(const RegistryKey& key) {
    if (!key.IsKeyValid()) return false;
    try {
        return key.GetBooleanValue(kMirroringEnabled);
    } catch (const ExceptionRegistryRequest&) {
        return false;
    }
}
}  // namespace

CKString Printer::GetRegPathForMirroredPrinterData(PrinterHandle handle) {
    CKString name;
    if (!GetPrinterName(handle, name)) return CKString();
    const CKString keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(name, handle);
    if (keyName.IsEmpty()) return CKString();
    return User::GetUserBasePathFromRegistry(true) + keyName + u"\\" + plat::kPrinterDriverDataKey;
}

bool Printer::IsPrinterDataMirrored(const CKString& path) {
    return !path.IsEmpty() && IsMirroringFlagSet(OpenMirrorKey(path, plat::KEY_READ));
}

bool Printer::SetFlagToEnablePrinterDriverDataMirroring(PrinterHandle handle, bool enable) {
    const CKString path = GetRegPathForMirroredPrinterData(handle);
    if (path.IsEmpty()) return false;
    SpoolerSelfForWrites self;
    if (!enable) {
        const uint32_t rc = plat::RegDeleteTree(plat::HKEY_LOCAL_MACHINE, path.ToU16String());
        return rc == plat::ERROR_SUCCESS || rc == plat::ERROR_FILE_NOT_FOUND;
    }
    std::vector<plat::PrinterDataValue> values;
    if (plat::EnumPrinterDataEx(handle, plat::kPrinterDriverDataKey, values) != plat::ERROR_SUCCESS) return false;
    uint32_t error = 0;
    const std::unique_ptr<RegistryKey> key =
        RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, path, plat::KEY_ALL_ACCESS, error);
    if (!key) return false;
    for (const plat::PrinterDataValue& v : values)
        if (plat::RegSetValueEx(key->GetHKEY(), v.name, v.type, v.data.data(), static_cast<uint32_t>(v.data.size())) !=
            plat::ERROR_SUCCESS)
            return false;
    const std::vector<uint8_t> one = {1, 0, 0, 0};
    return plat::RegSetValueEx(key->GetHKEY(), kMirroringEnabled, plat::REG_DWORD, one.data(), 4) ==
           plat::ERROR_SUCCESS;
}

void Printer::MirrorValue(PrinterHandle handle, const CKString& valueName, uint32_t type, const uint8_t* data,
                          uint32_t size, bool removed) {
    // The flag's own name is the mirror's: a printer-data value of that
    // name is not copied over it.
    if (valueName.CompareNoCase(kMirroringEnabled) == 0) return;
    const uint32_t lastError = plat::GetLastError();
    const CKString path = GetRegPathForMirroredPrinterData(handle);
    if (!path.IsEmpty()) {
        // The flag is read through the handle the value is written with.
        // Mirror keys are readable by everyone, so reading as the spooler
        // answers as the caller would.
        SpoolerSelfForWrites self;
        const RegistryKey key = OpenMirrorKey(path, plat::KEY_READ | plat::KEY_SET_VALUE);
        if (IsMirroringFlagSet(key)) {
            if (removed)
                plat::RegDeleteValue(key.GetHKEY(), valueName.ToU16String());
            else
                plat::RegSetValueEx(key.GetHKEY(), valueName.ToU16String(), type, data, size);
        }
    }
    plat::SetLastError(lastError);
}

// ====================================================================== per-user caches

bool Printer::SetCacheDirtyFlags(PrinterHandle handle, std::initializer_list<const char16_t*> names) {
    plat::HKEY root = plat::kNullKey;
    CKString path;
    if (!User::GetCurrentUsersRegKeyNameForPrinter(handle, CKString(), root, path)) return false;
    uint32_t error = 0;
    const std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(root, path, plat::KEY_ALL_ACCESS, error);
    if (!key) return false;
    const uint8_t one[4] = {1, 0, 0, 0};
    bool all = true;
    for (const char16_t* n : names)
        if (plat::RegSetValueEx(key->GetHKEY(), n, plat::REG_DWORD, one, 4) != plat::ERROR_SUCCESS) all = false;
    return all;
}

bool Printer::Invalidate1stLevelDevmodeCache(PrinterHandle handle) {
    return SetCacheDirtyFlags(handle, {u"1stLevelDmMemCacheDirty"});
}

bool Printer::Invalidate1stLevelDevmodeCache() const { return Invalidate1stLevelDevmodeCache(m_handle); }

bool Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(PrinterHandle handle) {
    return SetCacheDirtyFlags(handle, {u"1stLevelDmMemCacheDirty", u"2ndLevelDmCacheDirty", u"PtPcCachesDirty"});
}

bool Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches() const {
    return InvalidateAllDevmodeAndPrintTicketProviderCaches(m_handle);
}

// ---------------------------------------------------------------------------
// The plug-in's cache preparer
// ---------------------------------------------------------------------------

namespace {

std::mutex& PreparerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Printer::CachePreparer>& Preparers() {
    static std::vector<Printer::CachePreparer> preparers;
    return preparers;
}

}  // namespace

void Printer::RegisterCachePreparer(CachePreparer preparer) {
    if (!preparer)
        return;
    std::lock_guard<std::mutex> lock(PreparerMutex());
    Preparers().push_back(preparer);
}

void Printer::UnregisterCachePreparer(CachePreparer preparer) noexcept {
    std::lock_guard<std::mutex> lock(PreparerMutex());
    std::vector<CachePreparer>& list = Preparers();
    const auto it = std::find(list.rbegin(), list.rend(), preparer);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

bool Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(PrinterHandle printer, void* reserved) {
    CachePreparer preparer = nullptr;
    {
        std::lock_guard<std::mutex> lock(PreparerMutex());
        if (!Preparers().empty())
            preparer = Preparers().back();
    }
    return preparer ? preparer(printer, reserved) : false;
}

// The spooler stand-in reaches a driver's configuration module through the
// checked loader of this library.
namespace {

void* OpenConfigModule(const std::u16string& configFile) {
    return OperatingSystem::LoadTrustedModule(
        OperatingSystem::GetLinuxModuleFileName(CKString(std::u16string_view(configFile))));
}

struct ConfigModuleOpenerInstallation {
    ConfigModuleOpenerInstallation() { plat::SetConfigModuleOpener(&OpenConfigModule); }
} g_configModuleOpenerInstallation;

}  // namespace
