#pragma once
// PrintingDevice: one device that discovery found or a caller named by
// address, with its identification; ModelsToDiscover: the models that
// discovery accepts.
//
// Identification asks SNMP (sysObjectID, then sysName, hrDeviceDescr of
// device 1, sysLocation and sysContact) or, for devices that prefer it, the
// device's HTTP attribute query ("get-printer-attributes?..." answering
// "sys-obj-id", "printer-name" and "printer-make-and-model" in XML). Which
// of the two works, and when identification last failed, is remembered per
// address (HKEY_LOCAL_MACHINE in the spooler's context, else
// HKEY_CURRENT_USER):
//   "Software\Kovra\utility\KBDS_Supported"               REG_BINARY 4 bytes, 1
//   "Software\Kovra\utility\LastFailedGetIdentification"  REG_DWORD, seconds since 1970
// A failed address is not asked again for 600 seconds.
//
// Capability questions walk the Printer MIB and the Host Resources MIB. A
// walk ends at the end of its column, at an answer whose OID does not come
// after the one before, or after kMaximumWalkSteps requests (one budget for
// a walk of the devices and the walks of their rows), so that an agent that
// answers every request with one more row cannot hold a caller.
// No operation throws; SNMP failures leave their code in CErrorMap.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

namespace plat {
class Event;
}

class PrintingDevice {
public:
    enum DiscoveryTypes : int32_t {
        DISCOVERY_USB = 0,
        DISCOVERY_TYPE_1 = 1,
        DISCOVERY_TYPE_2 = 2,
        DISCOVERY_SNMP_BROADCAST = 3,
        DISCOVERY_NETWORK_SWEEP = 4,
        DISCOVERY_TYPE_5 = 5,
        DISCOVERY_WALKUP = 6,
        DISCOVERY_TYPE_7 = 7,
        DISCOVERY_UNKNOWN = 8,
    };
    enum PDLs : int32_t { PDL_POSTSCRIPT = 0, PDL_PCL = 1, PDL_PCLXL = 2, PDL_NONE = 4 };
    enum ColorState : int32_t { COLOR_YES = 0, COLOR_NO = 1, COLOR_NOT_ASKED = 2 };

    static constexpr uint32_t kFailureMemorySeconds = 600;
    static constexpr uint32_t kPingTimeoutMs = 150;
    static constexpr int kPingTries = 2;
    static constexpr int kMaximumWalkSteps = 512;
    // The longest the HTTP attribute query of identification may take.
    static constexpr uint32_t kHttpIdentificationDeadlineMs = 5000;

    PrintingDevice() = default;
    explicit PrintingDevice(const CKString& address) : m_csAddress(address) {}
    PrintingDevice(const PrintingDevice&) = default;
    PrintingDevice& operator=(const PrintingDevice&) = default;
    virtual ~PrintingDevice() = default;
    // The same device: the same address (ignoring case) and USB ids.
    bool operator==(const PrintingDevice& other) const;

    bool GetIdentification(bool ping, bool privateValue, bool httpFallback, const CKString& community);
    bool GetIdentification(const CKString& address, bool ping, bool privateValue, bool httpFallback,
                           const CKString& community);

    bool IsPrinter(const CKString& community);
    bool CanDuplex(const CKString& community);
    bool SupportsColorPrinting(const CKString& community);
    bool SupportsPDL(PDLs pdl, const CKString& community);

    // True when the text names the maker's enterprise arc 1.3.6.1.4.1.908 or
    // an OID below it (arcs compared whole: 1.3.6.1.4.1.9080 is not).
    static bool IsKovraDevice(const CKString& sysObjectId);
    bool IsKovraDevice() const;
    bool ConvertHostNameToDNS();
    static bool IsCloudAuthenticated(PrinterHandle printer);

    // ---- members
    const CKString& GetAddress() const noexcept { return m_csAddress; }
    void SetAddress(const CKString& a) { m_csAddress = a; }
    const CKString& GetHostName() const noexcept { return m_csHostName; }
    void SetHostName(const CKString& h) { m_csHostName = h; }
    const CKString& GetDiscoveryText() const noexcept { return m_csDiscoveryText; }
    void SetDiscoveryText(const CKString& t) { m_csDiscoveryText = t; }
    const CKString& GetPrinterName() const noexcept { return m_csPrinterName; }
    void SetPrinterName(const CKString& n) { m_csPrinterName = n; }
    const CKString& GetModel() const noexcept { return m_csModel; }
    void SetModel(const CKString& m) { m_csModel = m; }
    const CKString& GetLocation() const noexcept { return m_csLocation; }
    const CKString& GetContact() const noexcept { return m_csContact; }
    const CKString& GetSysObjectId() const noexcept { return m_csSysObjectId; }
    // Whether the last identification had the system object id answered over
    // SNMP (so the device was reachable there), not over HTTP.
    bool SysObjectIdAnsweredOverSnmp() const noexcept { return m_bSysObjectIdOverSnmp; }
    void SetSysObjectId(const CKString& s) { m_csSysObjectId = s; }
    const CKString& GetUsbVendorId() const noexcept { return m_csUsbVendorId; }
    void SetUsbVendorId(const CKString& v) { m_csUsbVendorId = v; }
    const CKString& GetUsbProductId() const noexcept { return m_csUsbProductId; }
    void SetUsbProductId(const CKString& p) { m_csUsbProductId = p; }
    const CKString& GetModelSecondText() const noexcept { return m_csModelSecondText; }
    void SetModelSecondText(const CKString& t) { m_csModelSecondText = t; }
    DiscoveryTypes GetDiscoveryType() const noexcept { return m_eDiscoveryType; }
    void SetDiscoveryType(DiscoveryTypes t) noexcept { m_eDiscoveryType = t; }
    int32_t GetColorState() const noexcept { return m_nColorState; }
    // The subnet mask of the network the device was found on (discovery),
    // or the device's own: identification with the private-value flag reads
    // the maker's value ("1.3.6.1.4.1.908.8.64.4.2.1.7.<processor>.22440000")
    // into the discovery text and, when it is a dotted network mask, here.
    const CKString& GetSubnetMask() const noexcept { return m_csSubnetMask; }
    void SetSubnetMask(const CKString& m) { m_csSubnetMask = m; }
    // Texts that discovery fills (members 1, 7, 11 to 13) and its flags.
    CKString m_csText1, m_csText7, m_csText11, m_csText12, m_csText13;
    CKString m_csSubnetMask;
    bool m_bFlag18 = false, m_bFlag19 = false;

    // The event that ends the HTTP attribute query of identification at
    // once when set (a discovery's stop; null: none). The caller keeps it
    // alive while it identifies and clears it afterwards (copies share it).
    void SetStopEvent(plat::Event* stop) noexcept { m_pStop = stop; }

    // Test seam: the HTTP attribute query is skipped when false.
    static void SetHttpQueryEnabledForTests(bool enabled) noexcept;

private:
    bool GetBasicInfoViaSNMP(bool privateValue, const CKString& community);
    bool GetBasicInfoViaKBDS();
    bool IsBasicDetectionPreferenceKBDS() const;
    void SetBasicDetectionPreference(bool kbds);
    bool HasFailedDetectionRecently(const CKString& address);
    void SetFailedDetection(const CKString& address);
    // Walks the hrDeviceType column for entries ending in `suffix` and, for
    // each device index, the inner column formed from `innerFormat`; answers
    // true when `accept` takes one of the inner values.
    template <class Accept>
    bool WalkDevicesOfType(const CKString& community, const char16_t* suffix, const char16_t* innerFormat,
                           Accept accept);

    CKString m_csAddress;
    CKString m_csHostName;
    CKString m_csDiscoveryText;
    CKString m_csPrinterName;
    CKString m_csModel;
    CKString m_csLocation;
    CKString m_csContact;
    CKString m_csSysObjectId;
    CKString m_csUsbVendorId;
    CKString m_csUsbProductId;
    CKString m_csModelSecondText;
    DiscoveryTypes m_eDiscoveryType = DISCOVERY_UNKNOWN;
    int32_t m_nColorState = COLOR_NOT_ASKED;
    bool m_bSysObjectIdOverSnmp = false;
    plat::Event* m_pStop = nullptr;
};

struct _ModelToDiscover {
    CKString modelName;    // contains the model texts it stands for
    CKString secondText;   // copied into a matching device
    CKString usbVendorId;
    CKString usbProductId;
    CKString sysObjectId;
    int32_t arcCount = 0;  // arcs of the system object id to keep (0: all)
    bool operator==(const _ModelToDiscover& o) const {
        return modelName == o.modelName && secondText == o.secondText && usbVendorId == o.usbVendorId &&
               usbProductId == o.usbProductId && sysObjectId == o.sysObjectId;
    }
};

class ModelsToDiscover {
public:
    void AddModelIfUnique(const _ModelToDiscover& model);
    // Removes the devices that match no model; an empty list keeps all.
    void ValidateDiscoveredPrintingDevices(std::vector<PrintingDevice>& devices) const;
    const std::vector<_ModelToDiscover>& GetModels() const noexcept { return m_models; }
    // The system object id cut to `arcs` arcs (0: unchanged).
    static CKString GetCorrectedSysObjectId(const CKString& sysObjectId, int32_t arcs);

private:
    std::vector<_ModelToDiscover> m_models;
    std::vector<_ModelToDiscover> m_given;  // as given, for the uniqueness test
};
