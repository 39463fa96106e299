#pragma once
// Printer: a print queue of the spooler behind a printer handle: its names,
// port, driver, information records and printer data.
//
// A Printer is bound to a handle (not owned) or opens one by name (owned,
// closed with the object). Failures that callers do not test surface as
// ExceptionPrinterFailure; reads of printer data that may harmlessly be
// missing answer false instead.
//
// Printer-data writes made inside the spooler (DriverLoadedContext's
// spooler roles) are made with the spooler's own identity, not the client's
// it may be impersonating.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

using PrinterHandle = plat::PrinterHandle;

class Printer {
public:
    Printer();
    // Bound to handle; with owned, the object closes it.
    explicit Printer(PrinterHandle handle, bool owned = false);
    // Opens the named queue (all access when allAccess, else normal access);
    // ExceptionPrinterFailure when it can't be opened.
    explicit Printer(const CKString& printerName, bool allAccess = false);
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // ---- handles
    // Opens the named queue with the defaults (null: normal access); the
    // handle is owned by the object (a handle it owned before is closed).
    // Null when the queue can't be opened (GetLastError tells why).
    PrinterHandle CreateHandle(const CKString& printerName, const plat::PrinterDefaults* defaults = nullptr);
    PrinterHandle CreateAllAccessHandle(const CKString& printerName);
    // All access when granted, else normal access.
    PrinterHandle CreateGreatestAccessHandleAllowed(const CKString& printerName);
    void SetPrinterHandle(PrinterHandle handle, bool owned);
    // True when it closed a handle it owned.
    bool ClosePrinterHandleIfOwned();
    PrinterHandle GetPrinterHandle() const noexcept { return m_handle; }
    // False for null and -1 and for handles the spooler doesn't know.
    static bool IsValidHandle(PrinterHandle handle) noexcept;
    // True for a handle whose queue answers; otherwise false and, when
    // given, a message in nameOrMessage (else the queue's name).
    static bool TestPrinterHandle(PrinterHandle handle, CKString* nameOrMessage = nullptr);

    // ---- names and kinds
    static bool GetPrinterName(PrinterHandle handle, CKString& name);
    CKString GetPrinterName() const;
    // The port of the queue, from the process-wide port cache
    // ("PrinterPortCaches") when it knows the queue.
    static bool GetPrinterPort(PrinterHandle handle, CKString& port);
    CKString GetPrinterPort() const;
    // Forgets the cached port of the handle's queue.
    static void UpdatePortCacheAsPortChanged(PrinterHandle handle);
    CKString GetPrintDriverName() const;
    // "\\server" of a connection, empty for a local queue.
    CKString GetServerName() const;
    static bool IsRemotePrinterConnection(PrinterHandle handle);
    bool IsRemotePrinterConnection() const { return IsRemotePrinterConnection(m_handle); }
    // A queue the system names by a GUID: the last component of the name is
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits).
    static bool IsHiddenGuidPrinter(const CKString& printerName);
    bool GetPrinterNameInStandardFormForUseAsRegKey(CKString& keyName) const;
    // "kModelId" when it has at least 2 characters and is not "0", else empty.
    CKString GetPrinterModelIdFromIniFile() const;
    // "kProdUID" when it has 3 or 4 characters, else empty.
    CKString GetPrinterProductUniqueIdFromIniFile() const;

    // ---- information records
    // The record of the level, held in the object (null when it can't be read).
    const plat::PrinterInfo* GetPrinterInfo(uint32_t level);
    static const plat::PrinterInfo* GetPrinterInfo(PrinterHandle handle, uint32_t level, plat::PrinterInfo& out);
    const plat::PrinterInfo* GetPrinterInfoPtr() const { return m_infoLevel < 0 ? nullptr : &m_info; }
    // SetPrinter on the bound handle; false with the last error set.
    bool SetPrinterInfo(uint32_t level, const plat::PrinterInfo& info, uint32_t command);
    bool RepublishInformation();
    // The spooler's queues of the kind (PRINTER_ENUM_*) at the level.
    static bool EnumeratePrinters(uint32_t flags, uint32_t level, std::vector<plat::PrinterInfo>& out,
                                  uint32_t& count);
    static bool EnumLocalPrinters(std::vector<plat::PrinterInfo>& out);

    // ---- printer data
    // Reads a value into the object: true when read, false when it doesn't
    // exist; ExceptionPrinterFailure when the spooler refuses (invalid
    // handle, deleted queue).
    bool NextGen_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        PrinterHandle handle, const CKString& keyName, const CKString& valueName);
    bool GetPrinterDataEx(PrinterHandle handle, const CKString& keyName, const CKString& valueName) {
        return NextGen_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            handle, keyName, valueName);
    }
    // The same under "PrinterDriverData" on the bound handle: a pointer to
    // the data held in the object, null when there is no such value.
    const uint8_t* NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const CKString& valueName);
    // A value of "PrinterDriverData" into out; false when missing.
    bool NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const CKString& valueName, ByteBuffer& out);
    bool NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        PrinterHandle handle, const CKString& valueName, ByteBuffer& out);
    bool GetPrinterData(const CKString& valueName, ByteBuffer& out) {
        return NextGen_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
            valueName, out);
    }
    uint32_t GetPrinterDataType() const noexcept { return m_dataType; }
    const uint8_t* GetPrinterDataPtr() const noexcept { return m_data.empty() ? nullptr : m_data.data(); }
    uint32_t GetPrinterDataSize() const noexcept { return m_data.getDword(); }

    // Writes a value under "PrinterDriverData": true on success.
    bool NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const CKString& valueName, uint32_t type, const uint8_t* data, uint32_t size);
    bool NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        PrinterHandle handle, const CKString& valueName, uint32_t type, const uint8_t* data, uint32_t size);
    bool SetPrinterData(const CKString& valueName, uint32_t type, const uint8_t* data, uint32_t size) {
        return NextGen_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
            valueName, type, data, size);
    }
    bool NextGen_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        const CKString& valueName);
    bool DeletePrinterData(const CKString& valueName) {
        return NextGen_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
            valueName);
    }
    // The value names of a key; false when the key can't be read.
    bool NextGen_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        PrinterHandle handle, const CKString& keyName, std::vector<CKString>& valueNames);
    bool EnumPrinterDataEx(PrinterHandle handle, const CKString& keyName, std::vector<CKString>& valueNames) {
        return NextGen_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            handle, keyName, valueNames);
    }
    static bool SetPrinterDataEx(PrinterHandle handle, const CKString& keyName, const CKString& valueName,
                                 uint32_t type, const uint8_t* data, uint32_t size);
    static bool DeletePrinterDataEx(PrinterHandle handle, const CKString& keyName, const CKString& valueName);

    // Reads into a caller's buffer: true when the value was read; a missing
    // value (or one that doesn't fit) leaves the buffer unchanged. *needed
    // receives the value's size when it exists.
    static bool GetPrinterDataExMandatoryWrapper(PrinterHandle handle, const CKString& keyName,
                                                 const CKString& valueName, uint32_t* type, uint8_t* buffer,
                                                 uint32_t size, uint32_t* needed);
    // The spooler's result.
    static uint32_t SetPrinterDataExMandatoryWrapper(PrinterHandle handle, const CKString& keyName,
                                                     const CKString& valueName, uint32_t type, const uint8_t* data,
                                                     uint32_t size);
    // Four zero bytes of the type; true on success.
    static bool ZeroOutPrinterData(PrinterHandle handle, const CKString& keyName, const CKString& valueName,
                                   uint32_t type);
    // A string value (type 1 or 2); false when missing or of another type.
    bool GetPrinterDataString(CKString& text, const CKString& keyName, const CKString& valueName);
    // A string (type 1, with its terminator) under "PrinterDriverData".
    bool SetPrinterDataString(const CKString& valueName, const CKString& text);

    // ---- kinds of driver
    // The queue's driver is of the PocketTransit kind: its name contains
    // "PocketTransit" (compared without regard to case). False when the
    // driver can't be read.
    bool IsKovraPocketTransitDriver() const;
    // The model version that the installation wrote into the printer data
    // ("kModelVersion" under "PrinterDriverData", a decimal text); 0 when it
    // is absent or not a number.
    int32_t GetPrinterModelVersion();
    // More than one local queue prints with the driver (names compare
    // without regard to case).
    static bool IsPrintDriverInstalledMultipleTimes(const CKString& driverName);
    // Whether this handle may write the printer's data: a probe value is
    // written under "PrinterDriverData" and removed again.
    bool TestWritePermissionToPrinterDataFolder();

    // ---- devmodes
    // The calling user's (level 9) and the queue's global (level 8) default
    // devmode bytes; empty when there is none. ExceptionPrinterFailure when
    // the spooler refuses the handle.
    ByteBuffer GetRawUserDefaultDevmode() const;
    ByteBuffer GetRawSystemDefaultDevmode() const;
    // SetPrinter on the bound handle (levels 8 and 9 carry the devmode);
    // false with the last error set.
    bool SetPrinterW(uint32_t level, const plat::PrinterInfo& info, uint32_t command) {
        return SetPrinterInfo(level, info, command);
    }

    // ---- addresses
    // The host name or IP address that the queue's port names: a port of
    // the standard TCP/IP monitor gives its host address (else its IP
    // address) and portKind "Standard TCP/IP Port"; an internet port
    // ("http://host[:port]/...", "https://...") gives the host and portKind
    // "Internet Port"; a WSD port (a name with "WSD-" whose monitor gives no
    // host or address) gives what the WSD look-up (CWSDFunctionDiscovery)
    // finds for the port's "DeviceID", and portKind "WSD Port". False
    // (outputs unchanged) for any other port.
    static bool GetPrinterIPOrHostFromPort(PrinterHandle handle, CKString& address, CKString& portKind);
    // The address a port name stands for: the host address (else the IP
    // address) that the standard TCP/IP monitor keeps for a port of that
    // name, otherwise the name itself (a port named by its address).
    static CKString GetPrinterIPOrHostFromPort(const CKString& portName);
    // The device's current address or host name. The device settings are
    // not consulted (the address always comes from the port); empty when
    // the port names none.
    static CKString GetCurrentPrinterIPOrHost(PrinterHandle handle, const void* deviceSettings = nullptr);
    static bool GetCurrentPrinterIPOrHost(PrinterHandle handle, CKString& address,
                                          const void* deviceSettings = nullptr);
    CKString GetCurrentPrinterIPOrHost() const { return GetCurrentPrinterIPOrHost(m_handle); }

    // ---- print processor
    static constexpr const char16_t* kMsXpsPrintProcessor = u"MS_XPS";
    static constexpr const char16_t* kKovraNextGenPrintProcessor = u"KovraV5Print";
    static bool IsUsingMs_XpsPrintProcessor(PrinterHandle handle);
    static bool IsUsingKovraNextGenPrintProcessor(PrinterHandle handle);
    // Whether the local spooler has the print processor (any case).
    static bool IsPrintProcessorInstalled(const CKString& name);
    // Makes the queue use an installed print processor; false (last error
    // ERROR_UNKNOWN_PRINTPROCESSOR) for one that isn't installed.
    bool SetPrintProcessorName(const CKString& name);

    // ---- mirrored printer data
    // Printer-data values of "PrinterDriverData" written through this class
    // are copied, when mirroring is on for the queue, into the machine hive
    // at this path: "Software\Kovra\PrinterDriver\V5.0\" + the queue's
    // registry key name + "\PrinterDriverData", where processes that may
    // not open the queue read them. Empty when the name can't be read.
    static CKString GetRegPathForMirroredPrinterData(PrinterHandle handle);
    // Mirroring is on for the key path: its DWORD "MirroringEnabled" is not 0.
    static bool IsPrinterDataMirrored(const CKString& path);
    // Switches mirroring on (copying the present "PrinterDriverData" values)
    // or off (removing the copy). True on success.
    static bool SetFlagToEnablePrinterDriverDataMirroring(PrinterHandle handle, bool enable);

    // ---- the plug-in's caches of the queue
    // Makes sure the queue's device-capability and information-nugget caches
    // exist, building them once when they do not; true when both are ready.
    // toolbox cannot build them itself: the plug-in core registers the
    // preparer while it is loaded (none registered: false). The second
    // argument is passed through (null).
    using CachePreparer = bool (*)(PrinterHandle printer, void* reserved);
    static bool EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(PrinterHandle printer, void* reserved);
    // The last registered preparer still registered is used; a module
    // withdraws its own before it is unloaded.
    static void RegisterCachePreparer(CachePreparer preparer);
    static void UnregisterCachePreparer(CachePreparer preparer) noexcept;

    // ---- per-user caches of the queue's devmodes and print tickets
    // Marks the calling user's first-level devmode cache of the queue
    // dirty; true when written.
    bool Invalidate1stLevelDevmodeCache() const;
    static bool Invalidate1stLevelDevmodeCache(PrinterHandle handle);
    // Sets "1stLevelDmMemCacheDirty", "2ndLevelDmCacheDirty" and
    // "PtPcCachesDirty" (DWORD 1) in the current user's key for the queue;
    // true when all three were written.
    bool InvalidateAllDevmodeAndPrintTicketProviderCaches() const;
    static bool InvalidateAllDevmodeAndPrintTicketProviderCaches(PrinterHandle handle);

    // The process-wide port cache: printer name to port name, guarded by
    // the named lock "PrinterPortCaches".
    static CriticalResource m_scPortCachesResource;
    static std::map<CKString, CKString> m_PortCaches;

private:
    // Copies one written (or, with removed, deleted) value into the mirror
    // when mirroring is on for the queue; mirror failures are not reported.
    static void MirrorValue(PrinterHandle handle, const CKString& valueName, uint32_t type, const uint8_t* data,
                            uint32_t size, bool removed = false);
    static bool SetCacheDirtyFlags(PrinterHandle handle, std::initializer_list<const char16_t*> names);

    PrinterHandle m_handle = nullptr;
    bool m_owned = false;
    plat::PrinterInfo m_info;
    int32_t m_infoLevel = -1;
    uint32_t m_dataType = 0;
    ByteBuffer m_data;


};
