#pragma once
// DeviceStatusSNMP: the device status reader that asks the device over
// SNMP (Printer MIB, Host Resources MIB and the maker's private arc
// 1.3.6.1.4.1.908). The controller family chooses the queries: 8430 reads
// the maker's alert, toner and tray tables; the others read the Printer
// MIB (8433 is read like 8431). Flags without bit value 2 read only the
// saved-job disk state. Products "ER5", "ER5U" and "AIVL" are never asked.
//
// Walks stay inside the column they walk: they end at the first answer
// outside it, at an answer not beyond the one before, and after 512 steps.
// Table rows are addressed by their last OID component. Percentages are
// computed in 64 bits and kept within 0..100.
//
// Every transaction watches the reader's stop event.

#include <memory>
#include <vector>

#include "modellib/deviceinterface/readers/DeviceStatus.h"

class CSNMPTransaction;
struct SimpleOID;

class DeviceStatusSNMP : public DeviceStatus {
public:
    static constexpr uint64_t kQueryStatusFlag = 2;
    static constexpr int kWalkStepCap = 512;
    static constexpr int kTrayRowCap = 64;

    DeviceStatusSNMP(ModuleHandle module, const CKString& firstText, const CKString& community, uint64_t flags);
    ~DeviceStatusSNMP() override;

    bool Update() override;
    bool GetLDAPServerData() override;
    using DeviceStatus::GetTonerLevels;

    // The device language code for a three-letter interface language code.
    static CKString GetDeviceLanguageCode(const CKString& uiLanguage);
    // The alert severity and the extra alerts of the Host Resources state
    // (d hrDeviceStatus, p hrPrinterStatus, e hrPrinterDetectedErrorState).
    static std::vector<_AlertInfo> AlertsFromHostState(int32_t d, int32_t p, uint32_t e);
    // level * 100 / maximum in 64 bits, kept within 0..100.
    static int32_t Percent(int64_t level, int64_t maximum);

protected:
    // Supplies the transaction of one query (the stop event watched, the
    // community set).
    std::unique_ptr<CSNMPTransaction> MakeTransaction();

private:
    bool UpdateStatusString(const ProductFacts& facts);
    bool UpdateTonerLevels(const ProductFacts& facts);
    bool UpdateTrayStatus(const ProductFacts& facts);
    void UpdateSavedJobAbilities(const ProductFacts& facts);
    bool GetTonerLevels(const ProductFacts& facts);
    bool Get58ZandrelTonerLevels(const ProductFacts& facts);
    bool GetZandrelTonerLevels(const ProductFacts& facts);
    bool GetZandrelDeviceLocation();
    bool GetZandrelStatusStrings(std::vector<_AlertInfo>& alerts);
    bool GetWintrellProductionStatus(std::vector<_AlertInfo>& alerts);
    bool GetZandrelTrayStatus(const ProductFacts& facts, std::vector<_TrayState>& trays);
    bool GetWintrell4TrayStatus(const ProductFacts& facts, std::vector<_TrayState>& trays);

    // One level under the lock; a change sets the update-pending flag.
    void StoreLevel(int32_t& level, int32_t value);
    bool Get(CSNMPTransaction& snmp, const CKString& oid, SimpleOID& out);
    bool GetMany(CSNMPTransaction& snmp, std::vector<SimpleOID>& records);
    // Calls back for each answer after start inside the column, in order.
    template <class Each>
    bool Walk(CSNMPTransaction& snmp, const CKString& column, const CKString& start, Each each);

    CKString m_firstText;
    CKString m_community;
    CKString m_uiLanguage;
    CKString m_idleText;
    int32_t m_productFamily = kUnspecified;
};
