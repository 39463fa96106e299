#pragma once
// PrintDriver: the installed printer driver behind a printer handle: its
// name, folder and files, kind (core driver, page-description language,
// colour, inbox), language and installation state, condensed into a 64-bit
// capability word cached per object and, per driver name, process-wide.
//
// Operations that take a handle have, as a rule, a twin that takes the
// printer's name and opens a handle for the call. A null or -1 handle is
// invalid.
//
// The driver record is held as the spooler's record struct
// (plat::DriverInfo); GetDriverInfoSize tells the size of the platform's
// buffer for it. A driver record the spooler can't read (a damaged record)
// is a failure: ExceptionPrintDriverFailure, never a repaired record.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/env/Printer.h"

class PrintDriver {
public:
    // The second argument of GetDriverFiles.
    enum FileType : int32_t {
        DataFile = 0,
        DriverModule = 1,  // the driver's main module (level-2 driver path)
        PsRender = 2,
        HelpFile = 3,      // the driver's help file (level-3 record)
        RasRender = 4,
        UiPlug = 5,
        ModelLib = 6,
        Reserved7 = 7,     // names no file: empty text
        FlowLibDependent = 8,
        FlowLib = 9,
        FlowLib2 = 10,
        WMarker = 11,
        NetIo = 12,
        BidiExt = 13,
        SplHelper = 14,
        JobWatch = 15,
        JobProc = 16,
        JobPrint = 17,
        FaxPrep2 = 18,
        FaxDir = 19,
        PbkStore = 20,
        FaxPrep1 = 21,
        FaxDirV1 = 22,
        IniDependent = 23,
        CfgDependent = 24,
        PrecompiledDataFile = 25,
        ProductDll = 26,
        ProductDataCab = 27,
        TextResourceCab = 28,
        DtdCab = 29,
        JarCab = 30,
        IppClientClassPath = 31,
        ConfigModule = 32,
        XpsHelper = 33,
    };

    // Capability groups (the masks GetDriverCapability takes).
    static constexpr uint64_t kBaseTypeGroup = 0xF;
    static constexpr uint64_t kPdlGroup = 0x7C0;
    static constexpr uint64_t kColorGroup = 0x1800;
    static constexpr uint64_t kInboxGroup = 0x6000;
    static constexpr uint64_t kPrintProcessorGroup = 0x18000;
    static constexpr uint64_t kLanguageKnown = uint64_t(1) << 47;

    // Installation states.
    static constexpr uint16_t kInstallNo = 1, kInstallPhase1Started = 2, kInstallPhase1Done = 4,
                              kInstallPhase2ADone = 8, kInstallPhase2BDone = 16, kInstallCompleted = 32;

    PrintDriver() = default;
    virtual ~PrintDriver();
    PrintDriver(const PrintDriver&) = default;
    PrintDriver& operator=(const PrintDriver&) = default;

    // ---- the driver record
    // The spooler's record of the level for the local environment, held in
    // the object. ExceptionPrintDriverFailure for an invalid handle or when
    // the record can't be read (the object then holds none).
    const plat::DriverInfo* GetDriverInfo(PrinterHandle handle, int32_t level);
    const plat::DriverInfo* GetDriverInfo(const CKString& printerName, int32_t level);
    const plat::DriverInfo* GetDriverInfoPtr() const noexcept { return m_driverInfoLevel < 0 ? nullptr : &m_driverInfo; }
    uint32_t GetDriverInfoSize() const;
    int32_t GetDriverInfoLevel() const noexcept { return m_driverInfoLevel; }

    // Empty when the record can't be read.
    CKString GetDriverName(PrinterHandle handle);
    CKString GetDriverName(const CKString& printerName);
    // The folder of the driver's main module.
    CKString GetDriverPathFromHandle(PrinterHandle handle);
    CKString GetDriverPathFromName(const CKString& printerName);
    // The file-name parts of the dependent files, lower-cased.
    std::vector<CKString> GetDriverDependentFiles(PrinterHandle handle);
    std::vector<CKString> GetDriverDependentFiles(const CKString& printerName);
    CKString GetDriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text = CKString());
    // The same with the level-3 record the caller has already read.
    CKString GetDriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text,
                            const plat::DriverInfo& level3Record);
    CKString GetDriverFiles(const CKString& printerName, int32_t fileType, const CKString& text = CKString());
    // false for a null handle or time; the time is a FILETIME (100 ns since
    // 1601), its high and low 32-bit halves as the platform gives them.
    bool GetProductDataCabFileNameAndFileTime(PrinterHandle handle, CKString& fileName, uint64_t* fileTime);

    // ---- folders
    static CKString GetPrinterDriverDirectoryRoot(const CKString& serverName = CKString());
    static CKString GetKovraDriverDataFilePath(const CKString& serverName = CKString());
    static CKString GetKovraDriverDataFilePathFromHandle(PrinterHandle handle);

    // ---- printer data of the driver
    static uint32_t GetDeviceFeatureValueDWORDEx(PrinterHandle handle, const CKString& key, const CKString& value);
    static uint32_t GetDeviceFeatureValueDWORDEx(const CKString& printerName, const CKString& key,
                                                 const CKString& value);
    static CKString GetDeviceFeatureValueStringEx(PrinterHandle handle, const CKString& key, const CKString& value);
    static CKString GetDeviceFeatureValueStringEx(const CKString& printerName, const CKString& key,
                                                  const CKString& value);
    static std::vector<CKString> GetDeviceFeatureValueStringsEx(PrinterHandle handle, const CKString& key,
                                                                const CKString& value);
    static std::vector<CKString> GetDeviceFeatureValueStringsEx(const CKString& printerName, const CKString& key,
                                                                const CKString& value);
    static uint32_t GetDeviceFeatureValueDWORD(PrinterHandle handle, const CKString& value);
    static uint32_t GetDeviceFeatureValueDWORD(const CKString& printerName, const CKString& value);
    static CKString GetDeviceFeatureValueString(PrinterHandle handle, const CKString& value);
    static CKString GetDeviceFeatureValueString(const CKString& printerName, const CKString& value);
    static std::vector<CKString> GetDeviceFeatureValueStrings(PrinterHandle handle, const CKString& value);
    static std::vector<CKString> GetDeviceFeatureValueStrings(const CKString& printerName, const CKString& value);
    // True exactly when the 32-bit value is 0 (a missing value too).
    static bool GetDeviceFeatureValueBOOLEx(PrinterHandle handle, const CKString& key, const CKString& value);
    static bool GetDeviceFeatureValueBOOLEx(const CKString& printerName, const CKString& key, const CKString& value);
    static bool GetDeviceFeatureValueBOOL(PrinterHandle handle, const CKString& value);
    static bool GetDeviceFeatureValueBOOL(const CKString& printerName, const CKString& value);

    // ---- capabilities
    uint64_t GetDriverCapability(PrinterHandle handle, uint64_t mask);
    uint64_t GetCapabilities(PrinterHandle handle);
    uint64_t GetBaseDriverTypeFromDriverInfo2(PrinterHandle handle);
    uint64_t GetPDLTypeFromHandle(PrinterHandle handle);
    uint64_t GetColorModeFromHandle(PrinterHandle handle);
    uint64_t GetInboxModeFromHandle(PrinterHandle handle);
    uint64_t GetPrintProcessorInstalledFromHandle(PrinterHandle handle);
    uint64_t GetPrintProcessorInstalledFromName(const CKString& printerName);
    uint64_t GetCapabilityWord() const noexcept { return m_capabilities; }

    // ---- language and version
    uint16_t GetDriverLanguage(PrinterHandle handle);
    uint16_t GetDriverLanguage(const CKString& printerName);
    CKString GetDriverLanguageString(PrinterHandle handle);
    CKString GetDriverLanguageString(const CKString& printerName);
    CKString GetDisplayableDriverVersion(PrinterHandle handle);
    CKString GetDisplayableDriverVersion(const CKString& printerName);
    static CKString GetDisplayableDriverVersion();
    bool IsWcsSupported(PrinterHandle handle);

    // ---- installation
    bool HasProductCabBeenExtracted(PrinterHandle handle);
    // Within an OperationScope read once per handle; a state set meanwhile
    // through SetInstallationState, and an installation under way (2, which
    // callers wait out), are read afresh.
    uint16_t GetInstallationStateFromHandle(PrinterHandle handle);
    static int32_t SetInstallationState(PrinterHandle handle, uint16_t state);

    // One operation of a caller on a printer handle (a devmode merge, a
    // document event): while one lives on a thread, the driver name
    // (GetDriverName, and through it GetDriverCapability) and the
    // installation state of that handle are read from the store once and
    // then answered from what was read. The handle must stay open while the
    // scope lives; other handles are read as always. Scopes nest. When the
    // last scope of the handle ends, what was read stays for the thread's
    // next operation on the handle while the registry's change stamp holds
    // (plat::RegChangeStamp: no write by any process since the operation
    // began) and the handle is open; else it is forgotten. Only for work
    // that does not change the queue's driver.
    // The queue's name, server and attributes (the level-4 record, which
    // Printer's name and connection tests read), the driver records
    // (GetDriverInfo, by level) and the page-description language
    // (GetPDLTypeFromHandle, an answer of 0 included) are kept the same way.
    class OperationScope {
    public:
        explicit OperationScope(PrinterHandle handle);
        // For a caller that found the handle open just before (a
        // plat::GetPrinterHandleAccess answer other than 0): it is not asked
        // again.
        OperationScope(PrinterHandle handle, bool foundOpen);
        ~OperationScope();
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

        // plat::GetPrinter level 4, once per operation of the handle.
        static uint32_t GetQueueIdentity(PrinterHandle handle, plat::PrinterInfo& info);
        // The queue's name of that record (the same answer), without a copy
        // of the rest.
        static uint32_t GetQueueName(PrinterHandle handle, CKString& name);
        // The registry's change stamp as the handle's operation under way
        // on this thread began, while the thread has changed nothing in the
        // store since (plat::RegThreadChangeCount) and acts as the same
        // identity: what its steps read under that stamp holds for the
        // operation. Else, and outside an operation of the handle,
        // plat::RegChangeStamp() now.
        static uint64_t GetChangeStamp(PrinterHandle handle);
        // The installation state the handle's operation under way on this
        // thread already read (GetInstallationStateFromHandle's answer):
        // false when it read none yet.
        static bool GetKnownInstallationState(PrinterHandle handle, uint16_t& state);

        // What GetChangeStamp(handle) answered as this scope opened, with the
        // thread's own-change count and identity it was answered under: a
        // caller that finds them unchanged knows it still answers the same.
        // A stamp of 0 when it was not the operation's (ask GetChangeStamp).
        struct Opened {
            uint64_t stamp = 0;
            uint64_t ownChanges = 0;
            uint32_t uid = 0;
            bool low = false;

            // The stamp given, under the thread's own-change count and identity now.
            static Opened ForThreadNow(uint64_t stamp) noexcept;
            // Whether the thread has changed nothing in the store since and
            // acts as the same identity.
            bool IsThreadUnchanged() const noexcept;
        };
        const Opened& GetOpened() const noexcept { return m_opened; }

    private:
        PrinterHandle m_handle;
        Opened m_opened;
    };
    // Installs the model's driver from the INF file in folder (the
    // arguments are handed on one by one; nothing is parsed from a command
    // text). True on success.
    static bool AddPrintDriver(const CKString& infFileName, const CKString& modelName, const CKString& folder);
    // The installed drivers of the current environment; false for a null
    // count or when the spooler fails (out is then empty and *count 0).
    static bool EnumeratePrinterDrivers(int32_t level, std::vector<plat::DriverInfo>& out, uint32_t* count);
    // Not supported: always ExceptionPrintDriverFailure.
    static void BackupDriverStore(PrinterHandle handle);
    static void BackupDriverStore(const CKString& printerName);
    static void RestoreDriverStore(PrinterHandle handle);
    static void RestoreDriverStore(const CKString& printerName);

    // The process-wide capability cache: driver name to capability word,
    // with the number of uses per entry. Never evicts.
    class CapabilityCache {
    public:
        bool Lookup(const CKString& driverName, uint64_t& word);
        void Store(const CKString& driverName, uint64_t word);
        uint32_t GetUseCount(const CKString& driverName);
        void ClearForTests();

    private:
        struct Entry {
            uint64_t word = 0;
            uint32_t uses = 0;
        };
        std::map<CKString, Entry> m_entries;
    };
    static StaticLibCriticalResource m_StaticLibCriticalResource;
    static CapabilityCache m_CapabilityCaches;

    // From a data file's name: the characters from the second one up to and
    // including the fourth before the first "." ("kdm01uvl.gpd" gives
    // "dm01"); empty when there is no "." or nothing lies between.
    static CKString ProductUniqueIdFromDataFileName(const CKString& fileName);
    // The same for a level-3 record's data file.
    static CKString ProductUniqueIdOf(const plat::DriverInfo& record);

protected:
    // The same for the queue's driver (its level-3 data file).
    CKString GetProductUniqueIdUsedInTheDriverFilenames(PrinterHandle handle);

private:
    // The folder of a record's main module; ExceptionPrintDriverFailure when
    // its path has no folder.
    static CKString DriverFolderOf(const plat::DriverInfo& record);
    // GetDriverFiles; known is the level-3 record when the caller has it.
    static CKString DriverFiles(PrinterHandle handle, int32_t fileType, const CKString& text,
                                const plat::DriverInfo* known);
    void ClearDriverInfo();
    uint64_t ComputeGroup(PrinterHandle handle, uint64_t group);
    uint16_t ReadInstallationState(PrinterHandle handle);

    uint64_t m_capabilities = 0;
    int32_t m_driverInfoLevel = -1;
    plat::DriverInfo m_driverInfo;
};
