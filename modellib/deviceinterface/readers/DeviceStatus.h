#pragma once
// DeviceStatus: the background reader of the device's live state (alerts,
// toner levels, input trays, saved-job disk space, location and, on request,
// the LDAP server the device uses for LAN fax). The SNMP reader
// (DeviceStatusSNMP) and the HTTP reader (DeviceStatusKBDS) supply the
// query; this class holds the collected state and writes it into the data
// model on the owning thread. It is a data source that keeps the
// integrator interfaces and a reader that keeps no cache: event 21041,
// data-model mode 1, cache name "KDeviceStatus", minimum age 600 s.
//
// Writing the model (UpdateDataModelWithBidiInfo):
// - a failed query marks kdrv-device-connection disconnected and changes
//   nothing else;
// - a device that answers with its own document (product information
//   "KBDS_SUPPORT" set) has the document imported (ImportKsdfDocument,
//   replace);
// - otherwise, under the lock "ThreadedBidi", in one transaction and mass
//   set: connected; alert-status-col replaced; colorant-housing-col items
//   brought to the held levels (items of another colorant kept, missing
//   colours added in the order cyan, magenta, yellow, black); the items of
//   input-trays-col matched to the held trays by tray-name; the saved-job
//   disk state; printer-location; then event 21040.
//
// The readers write every part of the held state under the same lock.

#include <cstdint>
#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "toolbox/core/DataSource.h"

class SourceDataIntegratorInterfaces;

// One alert: severity is a value of alert-severity-level (9940 critical,
// 9941 warning, 9942 info).
struct _AlertInfo {
    int32_t severity = 9942;
    CKString text;
    CKString uri;
    bool operator==(const _AlertInfo& other) const
    {
        return severity == other.severity && text == other.text && uri == other.uri;
    }
};

// One input tray (value numbers of the model's features).
struct _TrayState {
    CKString mediaTypeName;    // the device's name of the loaded type
    int32_t tray = 5001;       // tray-name
    int32_t status = 5001;     // tray-status
    int32_t mediaSize = 6430;  // 5001: no size reported
    CKString secondName;       // carried, not written to the model
    int32_t mediaType = 5001;  // media-type
    int32_t mediaColor = 5001; // media-color; 0 = not reported
    int32_t width = 0;
    int32_t length = 0;
    int32_t dimensionUnit = 0; // 0: thousandths of a millimetre, 1: ten-thousandths of an inch
    int32_t level = 0;         // tray-level
    int32_t mediaWeight = 0;   // media-weight-metric; 0 = not reported
};

// The device's LDAP server for LAN fax (the device interface stores it per user).
struct LDAPServerRecord {
    int32_t lanFaxMemory = 0;
    int32_t primaryPort = 0;
    int32_t backupPort = 0;
    int32_t serverFlag = 0;
    int32_t serverType = 0;
    CKString loginNameAttribute, nameAttribute, emailAttribute, phoneAttribute, addressAttribute, officeAttribute,
        cityAttribute, stateAttribute, postalCodeAttribute, countryAttribute, faxAttribute, primaryHostName,
        backupHostName, primaryIPv4, backupIPv4, searchRoot;
};

class DeviceStatus : public DataSource, public ThreadedBidi {
public:
    // Value numbers the readers and the model share.
    static constexpr int32_t kUnspecified = 5001;
    static constexpr int32_t kCritical = 9940, kWarning = 9941, kInfo = 9942;
    static constexpr int32_t kDiskTooLow = 8320, kDiskWarning = 8321, kDiskAmple = 8322;
    static constexpr int32_t kZandrel = 8430, kWintrell = 8431, kLumtar = 8432, kVonta = 8433, kHalvorine = 8434;

    explicit DeviceStatus(uint64_t flags);
    ~DeviceStatus() override;

    // ---- DataSource
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void UpdateCurrentSettings(FeatureServices& services) override;
    using ThreadedBidi::RegisterForCurrentSettingsChanges;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override
    {
        ThreadedBidi::RegisterForCurrentSettingsChanges(observers);
    }
    // Queries the device once (the download thread).
    virtual bool Update() = 0;
    // Fills the LDAP server record; true when it did.
    virtual bool GetLDAPServerData() = 0;

    // The first tray whose tray value is the argument, or null.
    _TrayState* GetTrayById(int32_t tray);
    void DumpTrays() {}
    void DumpTrays(const std::vector<_TrayState>&) {}

    // ---- the held state (copies, taken under the lock)
    std::vector<_AlertInfo> GetAlerts();
    std::vector<_TrayState> GetTrays();
    void GetTonerLevels(int32_t& black, int32_t& cyan, int32_t& magenta, int32_t& yellow);
    int32_t GetSavedJobDiskState();
    int32_t GetDeviceFamily();
    CKString GetPrinterLocation();
    bool GetLDAPRecord(LDAPServerRecord& record);
    bool GetLastUpdateSucceeded() const noexcept { return m_lastUpdateSucceeded.load(); }
    uint64_t GetFlags() const noexcept { return m_flags; }

protected:
    bool ProceedWithBidi() override;
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }


    // ---- state, written by the readers under GetLock()
    std::vector<_AlertInfo> m_alerts;
    int32_t m_spareValue = kUnspecified;
    int32_t m_savedJobDiskState = kUnspecified;
    int32_t m_alertClass = 0;
    int32_t m_black = -1, m_yellow = -1, m_cyan = -1, m_magenta = -1;
    std::vector<_TrayState> m_trays;
    LDAPServerRecord m_ldap;
    bool m_ldapPresent = false;
    int32_t m_deviceFamily = kUnspecified;
    CKString m_printerLocation;
    bool m_updatePending = true;
    uint64_t m_flags;
    SourceDataIntegratorInterfaces* m_integrator = nullptr;
    ByteBuffer m_deviceDocument;
    int32_t m_deviceLanguageIndex = -1;

private:
    void WriteCollectedState(const ProductFacts& facts);
    void WriteTrays(FeatureServices& services);
    std::atomic<bool> m_lastUpdateSucceeded{false};
};
