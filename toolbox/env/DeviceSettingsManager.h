#pragma once
// DeviceSettingsManager: the device settings of a print queue (the
// installable options the administrator set) as an attribute list kept in
// the queue's printer data, with a CRC-32 that tells callers whether the
// stored settings changed.
//
// Printer data under "PrinterDriverData": "KvrDeviceSettings" (binary) is
// the persistent attribute container whose data-model document-property
// namespace holds the list; "KvrDeviceSettingsCrc" (binary) holds the CRC-32
// of those bytes in its first four bytes, little-endian, and is written
// together with them. Stored data is read as untrusted: a container that
// can't be read counts as no settings. Nothing here throws to the caller.

#include <cstdint>
#include <memory>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesReader.h"

class Printer;

class DeviceSettingsManager : public AttributeBytesReader {
public:
    explicit DeviceSettingsManager(Printer& printer);
    ~DeviceSettingsManager() override;
    DeviceSettingsManager(const DeviceSettingsManager&) = delete;
    DeviceSettingsManager& operator=(const DeviceSettingsManager&) = delete;

    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override;
    // The cached list, read from storage on first use (empty without
    // stored settings). The bytes are read every time; the thread parses
    // bytes equal to those it parsed last only once.
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    void Dump() const override {}

    // The stored bytes and their CRC; false (out cleared, CRC unknown and 0)
    // when there are none.
    bool GetDeviceSettingsDataFromStorage(ByteBuffer& out, uint32_t& crc) const;
    bool GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& list) const;
    // The list of stored device-settings bytes (damaged ones give none).
    static void ParseDeviceSettingsData(const ByteBuffer& data, AttributeBytesRawList& list);
    // Store the settings as the queue's printer data. A failed write is
    // written to the debug messages and answered false (callers may go on
    // as before: nothing is thrown for it).
    bool SaveUpdatedDeviceSettingsFromDataModel(const AttributeBytesRawList& list);
    bool SaveUpdatedAttributeBytesIndexedList();

    bool IsCrcKnown() const noexcept { return m_bCrcKnown; }
    uint32_t GetCrc() const noexcept { return m_uCrc; }

    static constexpr const char16_t* kDeviceSettingsValueName = u"KvrDeviceSettings";
    static constexpr const char16_t* kDeviceSettingsCrcValueName = u"KvrDeviceSettingsCrc";

private:
    bool SaveDeviceSettingsRawList(const AttributeBytesRawList& list);
    bool WriteDeviceSettingsDataToStorage(const ByteBuffer& data) const;

    Printer& m_oPrinter;
    std::unique_ptr<AttributeBytesIndexedList> m_pList;
    mutable bool m_bCrcKnown = false;
    mutable uint32_t m_uCrc = 0;
};
