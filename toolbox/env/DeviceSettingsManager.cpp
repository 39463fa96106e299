#include "toolbox/env/DeviceSettingsManager.h"

#include "platform/registry/Registry.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace {

// The device settings this thread parsed last, by their stored bytes: the
// same bytes give the same list, so a manager of a queue whose settings
// did not change starts from a copy of it.
struct ParsedSettings {
    ByteBuffer bytes;
    std::unique_ptr<const AttributeBytesIndexedList> list;
};
thread_local ParsedSettings t_parsed;

}  // namespace

DeviceSettingsManager::DeviceSettingsManager(Printer& printer) : m_oPrinter(printer) {}

DeviceSettingsManager::~DeviceSettingsManager() = default;

const AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef() const {
    return const_cast<DeviceSettingsManager*>(this)->GetAttributeBytesIndexedListRef();
}

AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef() {
    if (!m_pList) {
        ByteBuffer data;
        uint32_t crc = 0;
        if (!GetDeviceSettingsDataFromStorage(data, crc)) {
            m_pList = std::make_unique<AttributeBytesIndexedList>();
            return *m_pList;
        }
        ParsedSettings& kept = t_parsed;
        if (!kept.list || !(kept.bytes == data)) {
            AttributeBytesRawList raw;
            ParseDeviceSettingsData(data, raw);
            auto parsed = std::make_unique<AttributeBytesIndexedList>();
            parsed->ImportFromRawList(raw);
            kept.list.reset();
            kept.bytes = std::move(data);
            kept.list = std::move(parsed);
        }
        m_pList = std::make_unique<AttributeBytesIndexedList>(*kept.list);
    }
    return *m_pList;
}

bool DeviceSettingsManager::GetDeviceSettingsDataFromStorage(ByteBuffer& out, uint32_t& crc) const {
    bool read = false;
    try {
        read = m_oPrinter.GetPrinterData(kDeviceSettingsValueName, out);
    } catch (const KovraException&) {
        read = false;
    }
    if (!read) {
        out.clear();
        m_bCrcKnown = false;
        m_uCrc = 0;
        crc = 0;
        return false;
    }
    m_uCrc = Crc32::GetCrc(out.data(), out.size());
    m_bCrcKnown = true;
    crc = m_uCrc;
    return true;
}

bool DeviceSettingsManager::GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& list) const {
    ByteBuffer data;
    uint32_t crc = 0;
    if (!GetDeviceSettingsDataFromStorage(data, crc))
        return false;
    ParseDeviceSettingsData(data, list);
    return true;
}

void DeviceSettingsManager::ParseDeviceSettingsData(const ByteBuffer& data, AttributeBytesRawList& list) {
    try {
        PersistentAttributes container(data, false, nullptr);
        container.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
    } catch (const KovraException&) {
        list = AttributeBytesRawList();  // damaged settings count as none
    }
}

bool DeviceSettingsManager::SaveDeviceSettingsRawList(const AttributeBytesRawList& list) {
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    if (WriteDeviceSettingsDataToStorage(state)) return true;
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDevice,
                                      u"DeviceSettingsManager: the device settings (%I64u bytes) could not be saved "
                                      u"as printer data \"%s\" (error %lu)",
                                      static_cast<uint64_t>(state.size()), kDeviceSettingsValueName,
                                      plat::GetLastError());
    return false;
}

bool DeviceSettingsManager::WriteDeviceSettingsDataToStorage(const ByteBuffer& data) const {
    try {
        if (!m_oPrinter.SetPrinterData(kDeviceSettingsValueName, plat::REG_BINARY, data.data(), data.getDword()))
            return false;
        ByteBuffer crc;
        crc.appendDword(Crc32::GetCrc(data.data(), data.size()));
        return m_oPrinter.SetPrinterData(kDeviceSettingsCrcValueName, plat::REG_BINARY, crc.data(), crc.getDword());
    } catch (const KovraException&) {
        return false;
    }
}

bool DeviceSettingsManager::SaveUpdatedDeviceSettingsFromDataModel(const AttributeBytesRawList& list) {
    m_pList.reset();
    return SaveDeviceSettingsRawList(list);
}

bool DeviceSettingsManager::SaveUpdatedAttributeBytesIndexedList() {
    if (!m_pList)
        return true;
    AttributeBytesRawList raw;
    raw.ImportFromIndexedList(*m_pList);
    return SaveDeviceSettingsRawList(raw);
}
