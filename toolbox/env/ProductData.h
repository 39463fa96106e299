#pragma once
// ProductData: the product facts of the printer model behind a print queue.
//
// Facts come from the product mapping files (".map") that the product data
// cabinet of the driver installs below the public device-compatibility-pack
// (DCP) folder. Parsed mapping files fill a process-wide mapping table
// (model line -> mapping data string); the table is stored as the
// compressed printer-data value "KProductData" of the queue, and every
// process rebuilds from that value a per-printer list of MappingData
// records. Initialize picks one record (by model name, system object
// identifier, USB product id or the queue's own model id); every later
// question is a key lookup in that record.
//
// "KProductData" (binary, under "PrinterDriverData") is the compressed form
// (CabCompressedBuffer) of: u32 LE count, then per entry the model line and
// the mapping data string, each as a u16 LE byte length followed by that
// many bytes of UTF-16LE text without terminator. Entries are in the table's
// key order. The value is read as untrusted: a count, a length or an odd
// byte length that the bytes present cannot hold rejects the whole value.
//
// Mapping data string: "KEY=value;" for every data line of a model, in file
// order. Lookups find the first occurrence of the key text anywhere in it
// (case-sensitive substring), then the first '=' after it, and answer the
// text up to the next ';'.
//
// Nothing in the lookups throws: a missing file, key or printer-data value
// gives an empty text, false, 0 or the value 5001 ("unspecified").
//
// Threads: every member that touches the static tables, the mapping data or
// the printer handle takes m_CriticalStaticResource ("ProductDataMappings"),
// one re-entrant lock for all objects of the class in the process. The PDL
// instruction list is per object and not locked: an object is used by one
// thread at a time.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/env/Printer.h"

// One model's record of the mapping table.
class MappingData {
public:
    MappingData() = default;
    // The model line is split at every ','; the first field is the model
    // (unchanged), every further field is trimmed and becomes a system object
    // identifier. data becomes the map data.
    MappingData(const CKString& modelLine, const CKString& data);

    // Empty when the map data is blank; otherwise the value of the first
    // occurrence of key (see above). The flag is not used.
    CKString GetData(const CKString& key, bool flag = false) const;
    const CKString& GetModel() const noexcept { return m_sModel; }
    void GetSysObjectIds(std::vector<CKString>& out) const;
    const CKString& GetMapData() const noexcept { return m_sMapData; }
    void SetMapData(const CKString& data) { m_sMapData = data; }
    void Clear();
    bool IsEmpty() const noexcept { return m_sModel.IsEmpty() && m_sMapData.IsEmpty() && m_vSysObjectIds.empty(); }

    // Both names split at every single space; pieces equal to "Kovra" are
    // dropped from both; equal when the remaining pieces are pairwise equal.
    bool MatchesModel(const CKString& name) const;
    // The query begins, component by component, with one of the record's
    // identifiers (1.3.6.1.4.1.2 matches 1.3.6.1.4.1.2.7, not 1.3.6.1.4.1.27).
    bool MatchesSysObjectId(const CKString& oid) const;

private:
    CKString m_sModel;
    std::vector<CKString> m_vSysObjectIds;
    CKString m_sMapData;
};

class ProductData {
public:
    // What the text given to Initialize is.
    enum _ModelType : int32_t {
        eModelTypeProductId = 0,
        eModelTypeModelName = 1,
        eModelTypeSysObjectId = 2,
        eModelTypeUnused3 = 3,
        eModelTypeQueueModelId = 4,
        eModelTypeQueueProductId = 5,
        eModelTypeModelNameOnly = 6,
        eModelTypeSysObjectIdOnly = 7,
        eModelTypeUsbProductId = 8,
    };

    // Information types of GetInfo / GetPath (the mapping key in brackets).
    enum InfoType : int32_t {
        eInfoAuto = 0,                        // path "AUTO"
        eInfoControllerFamily = 1,            // "CONTROLLERFAMILY"
        eInfoControllerFamilyAlt = 2,         // "CONTROLLERFAMILY_ALT"
        eInfoHlk = 3,                         // path "HLK"
        eInfoModel = 4,                       // the model
        eInfoPdl = 5,                         // path "PDL" (the PDL command file)
        eInfoPmm = 6,                         // path "PMM"
        eInfoFamPath = 7,                     // "FAMPATH"
        eInfoProductId = 8,                   // the product id
        eInfoPscout = 9,                      // path "PSCOUT"
        eInfoKcap = 10,                       // path "KCAP"
        eInfoCompanyName = 11,                // "COMPANYNAME"
        eInfoSefProduct = 12,                 // "SEFPRODUCT"
        eInfoPlatformVersion = 13,            // "PLATFORMVERSION"
        eInfoColorCapable = 14,               // "COLORCAPABLE"
        eInfoRatedSpeed = 15,                 // "RATEDSPEED"
        eInfoMarg = 16,                       // path "MARG"
        eInfoPrinterLang = 17,                // "PRINTERLANG"
        eInfoTonerType = 18,                  // "TONERTYPE"
        eInfoPcl6LangLevelLow = 19,           // "PCL6LANGLEVELLOW"
        eInfoPcl6LangLevelHigh = 20,          // "PCL6LANGLEVELHIGH"
        eInfoAllowColorChangeOnDoc = 21,      // "ALLOWCOLORCHANGEONDOC"
        eInfoHalftones = 23,                  // path "HALFTONES"
        eInfoAllowMediaTypeInTrays = 24,      // "ALLOWMEDIATYPEINTRAYS"
        eInfoXmlConstraint = 25,              // path "XMLCONSTRAINT"
        eInfoUsesSamsungApi = 26,             // "USESSAMSUNGAPI"
        eInfoKcptSupport = 27,                // "KCPT_SUPPORT"
        eInfoFdb = 28,                        // path "FDB"
        eInfoCustomHalftoning = 29,           // "CUSTOMHALFTONING"
        eInfoAccountingPrompts = 30,          // "ACCOUNTINGPROMPTS"
        eInfoDeviceFonts = 31,                // "DEVICEFONTS"
        eInfoSmartUsb = 32,                   // "SMARTUSB"
        eInfoLanFax = 33,                     // "LANFAX"
        eInfoPcl4mmMargins = 34,              // "PCL4MMMARGINS"
        eInfoCloudPrinting = 35,              // "CLOUDPRINTING"
        eInfoDeviceAddressBook = 36,          // "DEVICEADDRESSBOOK"
        eInfoKcptPartialSupport = 37,         // "KCPTPARTIALSUPPORT"
        eInfoSupportsProductionFinisher = 38, // "SUPPORTSPRODUCTIONFINISHER"
        eInfoSupportsJobTrackerTroubleshooting = 39,  // "SUPPORTSJOBTRACKERTROUBLESHOOTING"
    };

    // Page-description language of a PDL command record.
    enum PdlType : int32_t {
        ePdlPcl = 0,  // "PCL" and "PJL"
        ePdlPcl5 = 1,
        ePdlPcl6 = 2,
        ePdlPostScript = 3,
        ePdlUnknown = 5,
    };

    enum PrintKcptAttributesEnum : int32_t {
        eKcptFullSupport = 1,
        eKcptInsertsExceptions = 2,
        eKcptCoversInsertsExceptions = 3,
        eKcptCoversInsertsExceptionsJobOrderCount = 4,
        eKcptInsertsExceptionsJobOrderCount = 5,
        eKcptCoversInsertsExceptionsCac = 6,
        eKcptOther = 7,
    };

    // Root of the per-user printer keys that a clean-up walks.
    enum CleanupTarget : int32_t {
        eCleanupHkuDefault = 0,     // HKEY_USERS ".default"
        eCleanupHkcu = 1,           // HKEY_CURRENT_USER
        eCleanupHklm = 2,           // HKEY_LOCAL_MACHINE
        eCleanupTerminalServer = 3, // HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Terminal Server\Install"
    };

    // One entity of the AMP notation.
    struct AMPCMD {
        const char16_t* name;  // with '&' and ';', at most 31 characters
        int32_t value;
        uint8_t numberFlag;    // "&amp;" only: may introduce "#<decimal>"
        int32_t kind;          // 0 variable-length number, 1/2/3 one/two/four bytes,
                               // 4 origin point, 5 physical-area point of the context
    };

    // The caller's context of a PDL command: page origin x, y and physical
    // area x, y. Only "&OriginXY;" and "&PhysicalAreaXY;" read it.
    struct PdlContext {
        int32_t originX = 0;
        int32_t originY = 0;
        int32_t physicalAreaX = 0;
        int32_t physicalAreaY = 0;
    };

    // One command record of the PDL command file.
    struct PdlInstruction {
        CKString feature;
        CKString option;
        PdlType pdlType = ePdlUnknown;
        CKString qualifier;
        CKString command;  // AMP text without double quotes, CR LF appended when asked
    };

    // Value numbers answered by the facts.
    static constexpr int32_t kValueUnspecified = 5001;
    static constexpr int32_t kValueZandrel = 8430;
    static constexpr int32_t kValueWintrell = 8431;
    static constexpr int32_t kValueLumtar = 8432;
    static constexpr int32_t kValueVonta = 8433;
    static constexpr int32_t kValueHalvorine = 8434;
    static constexpr int32_t kValueColor = 5970;
    static constexpr int32_t kValueMonochromeGrayscale = 5971;
    static constexpr int32_t kValueCompanyKovra = 8725;
    static constexpr int32_t kValueCompanyDwenKovra = 8726;
    static constexpr int32_t kValueCompanyOlvo = 8727;
    static constexpr int32_t kValueCompanyZevrim = 8728;

    // PDL flags (the PDL bits of the driver capability word).
    static constexpr uint64_t kPdlPcl6 = 0x40;
    static constexpr uint64_t kPdlPcl5 = 0x80;
    static constexpr uint64_t kPdlKRaster = 0x100;
    static constexpr uint64_t kPdlPostScript = 0x200;
    static constexpr uint64_t kPdlXps = 0x400;

    // Limits on content read from product files (which may come from a
    // print server): larger files, more entries or longer texts are refused
    // or cut where told.
    static constexpr uint32_t kMaxMapFileBytes = 4u * 1024u * 1024u;
    static constexpr uint32_t kMaxPdlFileBytes = 16u * 1024u * 1024u;
    static constexpr uint32_t kMaxPdlInstructions = 100000;
    static constexpr uint32_t kMaxMappingEntries = 20000;
    static constexpr int kMaxMappingTextUnits = 32767;  // fits the u16 byte length of "KProductData"
    // All the model lines and data one map file may give, together, and all
    // that one scan of the folder takes in (later entries are left out).
    static constexpr size_t kMaxMapTextUnitsPerFile = 4u * 1024u * 1024u;
    static constexpr size_t kMaxMapTextUnitsPerScan = 16u * 1024u * 1024u;
    static constexpr uint32_t kMaxVersionFileBytes = 4096;
    static constexpr int kMaxFolderDepth = 16;
    static constexpr int kMaxNestedCabinets = 256;

    ProductData();
    ProductData(void* printerHandle, const CKString& text, _ModelType type, const CKString& alternative = CKString());
    ProductData(const ProductData& other);
    ProductData& operator=(const ProductData& other);
    virtual ~ProductData();

    // ---- binding ---------------------------------------------------------
    bool Initialize(void* printerHandle, const CKString& text, _ModelType type,
                    const CKString& alternative = CKString());
    void CopyFromAnother(const ProductData& other, bool reopen, bool greatestAccess);
    static bool HasProductCabBeenExtracted(void* printerHandle);

    bool IsInitialized() const noexcept { return m_bInitialized; }
    bool IsValidated() const noexcept { return m_bValidated; }
    bool GetIsPrinterLocal() const noexcept { return m_bPrinterIsLocal; }
    bool IsPrinterLocalPrinter() const;
    bool IsTransient() const noexcept { return m_bTransient; }
    void* GetAssociatedPrinterHandle() const;
    CKString GetPrinterName() const;
    CKString GetServerName() const;
    CKString GetPrinterProductUniqueId() const;
    CKString GetModelName() const;
    CKString GetProductFolderName() const;
    _ModelType GetModelType() const noexcept { return m_eModelType; }
    std::map<CKString, CKString> GetDCPMap() const;
    const MappingData& GetMappingData() const noexcept { return m_oMappingData; }

    // ---- lookups ---------------------------------------------------------
    CKString GetInfo(const CKString& key) const;
    bool GetInfo(InfoType type, CKString& out);
    bool GetPath(const CKString& key, CKString& out);
    bool GetPath(InfoType type, CKString& out);
    bool LoadFile(InfoType type, ByteBuffer& out);
    static const char16_t* GetInfoKey(InfoType type) noexcept;  // GetInfo key, null when none
    static const char16_t* GetPathKey(InfoType type) noexcept;  // GetPath key, null when none

    // ---- product facts ---------------------------------------------------
    int32_t GetControllerFamily(bool flag = true) const;
    static int32_t GetControllerFamilyValue(const CKString& code);
    int32_t GetCompanyName() const;
    double GetPlatformVersion() const;
    int32_t GetRatedSpeed() const;
    uint64_t GetSupportedPDLS();
    static uint64_t GetPdlFlagsFromPrinterLang(const CKString& printerLang);
    bool IsColorCapable() const;
    bool IsSEFOnlyProduct() const;
    bool GetFinisherType() const;
    bool IsJobTrackerTroubleshootingSupported() const;
    bool IsKCPTSupported() const;
    bool IsAcceptableMinimumKCPTLevel(double minimum) const;
    bool UsesSamsungAPI() const;
    bool DoesPCLSupport4MMMargins() const;
    bool SupportsDeviceFonts() const;
    bool SupportsSmartUsbPrinting() const;
    bool IsFaxCapable() const;
    bool SupportsCloudPrinting() const;
    bool SupportsDeviceAddressBook() const;
    bool AllowColorChangeOnDoc() const;
    bool DoesDriverSupportPCL5CustomHalftoning();
    bool IsMediaTypeInTraysAllowed() const;
    bool IsFaxAccountingPromptAllowed() const;
    bool IsColorAccountingPromptAllowed() const;
    bool IsKSACode9Allowed() const;
    bool IsKNACode9Allowed() const;
    bool IsCode9Allowed() const;
    bool IsKBDSPromptingAllowed() const;
    bool IsAnyCode9Allowed() const;
    static PrintKcptAttributesEnum GetPrintKcptAttributesType(const CKString& text);

    // ---- model queries over the printer's records --------------------------
    bool ValidateModelInfo(const CKString& text, bool byName);
    bool ValidateUsbProductId(const CKString& id);
    bool GetSysObjectIdsFromModel(const CKString& model, std::vector<CKString>& out);
    CKString GetModelFromSysObjectId(const CKString& oid);
    int32_t GetPrinterControllerFromModel(const CKString& model);
    int32_t GetPrinterColorModeSupportedFromModel(const CKString& model);
    uint64_t GetPrinterPDLsSupportedFromModel(const CKString& model);
    int32_t GetPrinterControllerFromSysObjectId(const CKString& oid);
    int32_t GetPrinterColorModeSupportedFromSysObjectId(const CKString& oid);
    uint64_t GetPrinterPDLsSupportedFromSysObjectId(const CKString& oid);
    bool GetSupportedModelsFromController(int32_t family, std::vector<CKString>& out);
    void EnumerateInstalledDriverModels(std::set<CKString>& models, uint64_t pdlFlag);

    // ---- mapping maintenance ----------------------------------------------
    // Scans a folder (empty: the public DCP folder with version) and its
    // subfolders for mapping files; the printer's record list becomes the
    // records of this scan (a model keeps the data of the first file that
    // names it) and the scan's entries replace those of the process-wide
    // table. With writePrinterData the table is stored as "KProductData";
    // false when that store failed.
    bool UpdateRegistryMappings(const CKString& folder, bool writePrinterData);
    void UpdateCachedMapData(bool force);
    bool UpdateRegistryWithProductDataValues();

    // ---- paths -----------------------------------------------------------
    CKString GetPublicDCPFolderPath(bool withVersion);
    CKString GetKovraAppDataFolderPath();
    CKString GetPrinterModelProductDataFolder();

    // ---- PDL commands ------------------------------------------------------
    // context: a PdlContext (or null). True when a command was found.
    bool GetPDLCommand(const CKString& feature, const CKString& option, PdlType type, ByteBuffer& out,
                       void* context = nullptr, const CKString& qualifier = CKString(), bool appendCrLf = true);
    bool FindPDLInstruction(const CKString& feature, const CKString& option, PdlType type,
                            const CKString& qualifier, ByteBuffer& out, void* context);
    // Parses PDL command file text into the object's records (appending).
    void ParsePDLCommandText(const CKString& text, bool appendCrLf);
    const std::vector<PdlInstruction>& GetPDLInstructions() const noexcept { return m_vPdlInstructions; }
    static PdlType GetPDLType(const CKString& text);
    // Appends the bytes of AMP text to out. Always true.
    static bool ConvertAmpCommands(const CKString& text, ByteBuffer& out, void* context);
    // The entity table, sorted by name in UTF-16 code-unit order.
    static const AMPCMD* GetAmpTable(size_t& count) noexcept;

    // ---- per-printer files -------------------------------------------------
    // Unpacks the product cabinet (given, or the driver's) into the
    // destination (given, or the public DCP folder), unpacks nested cabinets,
    // moves our colour profiles to the colour folder, parses the mapping
    // files and (in the spooler) stores "KProductData". False when the
    // handle is not usable (and no cabinet is given), the cabinet could not
    // be unpacked completely, or storing failed.
    bool UnpackProductCabFile(int32_t reason, const CKString& cabinet = CKString(),
                              const CKString& destination = CKString());
    // For a transient object: unpacks into destination and parses there.
    bool UnpackProductCabFile(const CKString& cabinet, const CKString& destination);
    bool UnpackDtdCabFile(int32_t reason);
    bool UnpackJarCabFile(int32_t reason);
    bool HasProductCabBeenExtracted();
    bool CopyDCPContentFromPrintServer(const CKString& server);
    CKString GetDCPServerRootPath(const CKString& server);
    bool CopyDCPContentFromServerPath(const CKString& source, const CKString& destination);
    bool PushDCPContentToPrintServer(const CKString& server, const CKString& folderName);
    CKString GetDCPContentVersion(const CKString& folderName);
    static CKString GetDCPContentVersionFromPath(const CKString& path);
    // Whether a colour profile's file name is one of ours (see the unit).
    static bool IsOurColorProfileName(const CKString& name);

    // ---- clean-up ----------------------------------------------------------
    static bool EnumerateProductDataFoldersUsedByInstalledDrivers(std::vector<CKString>& folders);
    static bool DeleteOrphanedProductDataFolders();
    static bool EnumeratePerPrinterRegKeysForInstalledPrinters(std::vector<CKString>& keys);
    static bool DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(const std::vector<CKString>& live);
    static bool DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(const std::vector<CKString>& live);
    static bool DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target);
    static bool GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(const CKString& printerKey);
    static bool GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix();
    static bool GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(int32_t printerEvent);

    // ---- "KProductData" -----------------------------------------------------
    // Serialises entries in the format above; false when a text is too long.
    static bool SerializeMappings(const std::map<CKString, CKString>& mappings, ByteBuffer& out);
    // Reads the uncompressed form; false (out empty) for damaged bytes.
    static bool DeserializeMappings(const ByteBuffer& bytes, std::vector<std::pair<CKString, CKString>>& out);
    // Parses mapping file text into (model line, data string) entries, in
    // the order of their model lines' first appearance. An ALL_MODELS block
    // adds its data to every entry so far once, however many ALL_MODELS lines
    // it has. False, with out empty and the reason in the debug messages,
    // when the entries of the file would hold more than
    // kMaxMapTextUnitsPerFile characters together.
    static bool ParseMapText(const CKString& text, std::vector<std::pair<CKString, CKString>>& out);

    // ---- process-wide state -------------------------------------------------
    static CriticalResource m_CriticalStaticResource;
    static std::map<CKString, CKString> m_productMappings;
    static std::map<CKString, std::vector<MappingData>> m_oProductMappings;
    static CKString m_sTransientPath;

    // Forgets the process-wide tables (for tests that switch Kovra roots).
    static void ResetProcessTablesForTests();

private:
    CKString GetMappingsName() const;  // printer name, or "Transient"
    // The printer's cached mapping records, read from the printer first
    // when none are cached; null when there are none. Taken under the lock.
    const std::vector<MappingData>* GetCachedMappings();
    // UpdateCachedMapData for the mappings name the caller already has.
    void UpdateCachedMapData(const CKString& name, bool force);
    // The clean-up of one hive with the per-printer keys of the installed
    // printers when the caller has already listed them (null: listed here).
    static bool DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(CleanupTarget target,
                                                                          const std::vector<CKString>* live);
    CKString GetMappingFromRegistry(const CKString& key) const;
    bool GetMapFilePathFromRegistry(const CKString& key, CKString& out, bool flag);
    CKString GetProductDataFolderWithoutVersion(bool useDriverFolder);
    bool GetTypeOfAccountingPromptsAllowed(const CKString& kind) const;
    static int32_t GetControllerFromMappingData(const MappingData& data);
    static int32_t GetColorModeFromMappingData(const MappingData& data);
    const MappingData* FindRecordByModel(const CKString& model);
    bool ScanFolderForMapFiles(const CKString& folder, int depth,
                               std::vector<std::pair<CKString, CKString>>& scan, std::set<CKString>& seen);
    // The model lines and data one scan has taken in, over all its files.
    size_t m_uScannedMapUnits = 0;
    bool StoreProductMappings(bool greatestAccess);
    bool UnpackCabFilesInAllDirectoriesRecursively(const CKString& folder, bool deleteCabinets);
    bool MoveIccAndIcmProfilesToColorFolderRecursively(const CKString& folder);
    bool LoadPDLCommands(bool appendCrLf);

    std::vector<PdlInstruction> m_vPdlInstructions;
    Printer m_oPrinter;
    CKString m_sProductId;
    CKString m_sProductFolderName;
    _ModelType m_eModelType = eModelTypeProductId;
    bool m_bPrinterIsLocal = false;
    bool m_bInitialized = false;
    bool m_bValidated = false;
    MappingData m_oMappingData;
    CKString m_sLastKey;
    std::map<CKString, CKString> m_oDCPMap;
    uint64_t m_uSupportedPdls = 0;
    bool m_bTransient = false;
};
