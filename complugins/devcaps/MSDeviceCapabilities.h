#pragma once
// MSDeviceCapabilities: the platform's device-capability answers for one
// printer, read from eight prepared capability groups (CapabilityGroups.h)
// and never from the data model.
//
// The groups are cached per printer port in the printer's data cache
// ("KPaperCaps", "KBinCaps", ...), so that a process without a data model
// answers at once; papers, bins, media types, device and resolutions also
// travel in the devmode's device-capabilities attribute list so that the
// spooler answers from the devmode alone. A devmode copy is the block
// preceded by its CRC continued from the printer cache's driver CRC
// (dataCacheCrc): a copy whose CRC does not match reads as absent, and the
// core driver's answer stands.
//
// Answers never write past the caller's output size. One object answers on
// the thread that calls it; nothing is locked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "complugins/devcaps/CapabilityGroups.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/ProductData.h"

class AttributeBytesIndexedList;
class CForms;
class DataCache;
class KDevmode;
class SourceDataIntegratorInterfaces;
class FeatureServices;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;
class MediaHandler;

using PrinterHandle = plat::PrinterHandle;

class MSDeviceCapabilities : public IObserver, public DataSource {
public:
    using BinRecordBytes = std::array<uint8_t, devcaps::kBinRecord>;
    using PaperRecordBytes = std::array<uint8_t, devcaps::kPaperRecord>;
    using ResolutionRecordBytes = std::array<uint8_t, devcaps::kResolutionRecord>;

    // Success code of the private indexes and of every answer once the core
    // driver has published its interfaces to the UI plug-in object.
    static constexpr HRESULT kPrivateSuccess = static_cast<HRESULT>(0x0004DC01);
    // Spooler sizing minima.
    static constexpr uint32_t kSpoolerMinimumPapers = 374;
    static constexpr uint32_t kSpoolerMinimumBins = 64;
    static constexpr uint32_t kSpoolerMinimumMediaTypes = 64;
    static constexpr uint32_t kSpoolerMinimumResolutions = 16;
    static constexpr uint32_t kNoOldResult = 0xFFFFFFFF;

    // Readiness bits.
    static constexpr uint32_t kReadyPrinterName = 0x1, kReadyPortName = 0x2, kReadyDataCacheCrc = 0x4,
                              kReadyDataCache = 0x8, kReadySpoolerKnown = 0x20, kReadyDriverCapabilities = 0x40,
                              kReadyInstalled = 0x80, kReadyFormsAdded = 0x200;

    // The count cell keeps the last DC_ENUMRESOLUTIONS count (-1 none); a
    // creator may share one among its objects. Without one the object
    // keeps its own.
    explicit MSDeviceCapabilities(int32_t* resolutionCountCell = nullptr, bool ownsCountCell = false);
    virtual ~MSDeviceCapabilities();
    MSDeviceCapabilities(const MSDeviceCapabilities&) = delete;
    MSDeviceCapabilities& operator=(const MSDeviceCapabilities&) = delete;

    // ---- as a data source and observer of a data model: the groups are
    // rebuilt from the model and saved.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MSDeviceCapabilities"); }
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrators) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;
    void Dump(bool) const override {}
    // Runs the builders of the groups named by the mask (changed-group bits).
    void RecomputeCapabilities(uint32_t mask);
    bool EnsureCapabilitiesComputed();
    // The staple group follows changes of the current settings, so a build
    // in which they never change never makes it: when none is stored,
    // builds it from `settings` (the model's settings when null) and saves
    // it. True when a staple group is stored.
    bool EnsureStapleGroup(FeatureServices* settings);
    // "W x L inches" / "W x L mm" for media-ready entries without a size name.
    static CKString FormatDimensionsText(const Dimension& width, const Dimension& length, int32_t units,
                                         bool englishPaperSizes);

    // ---- binding and readiness
    // Throws ExceptionInvalidPrinterHandle for an invalid handle.
    bool Initialize(PrinterHandle printer, bool force, int32_t driverInterfaceState, int32_t workflowType,
                    bool readOnlyRequest);
    bool InitializeWithProductData(PrinterHandle printer, bool force, int32_t driverInterfaceState,
                                   int32_t workflowType, bool readOnlyRequest, const ProductData& product);
    bool EnsureCacheReady(bool useLocalMachine, bool force);

    // ---- the cache
    HRESULT LoadCachedCapability(uint32_t index, bool checkForms, bool useLocalMachine);
    HRESULT LoadCapabilityCaches(bool checkForms, bool useLocalMachine, bool includeMediaReady);
    HRESULT LoadCapabilityCaches(bool checkForms, bool useLocalMachine) {
        return LoadCapabilityCaches(checkForms, useLocalMachine, false);
    }
    bool SaveCapabilityCaches();
    bool SaveIfChanged();
    bool LoadCapsFlags();
    void DeleteAllCapabilityCaches();
    void DeleteCapabilityCachesInBothHives();
    void SetPrinterEvent(int32_t event);
    bool ExportCapabilitiesToAttributeList(AttributeBytesIndexedList& list);

    // ---- the answers
    // The arguments of the core driver's DeviceCapabilities call, plus the
    // output's size in bytes (output null: a sizing call) and the public
    // devmode's length. The bound printer, not the argument, is used.
    HRESULT DeviceCapabilitiesHandler(void* uiObject, PrinterHandle printer, const char16_t* deviceName,
                                      uint32_t index, void* output, size_t outputSize, uint8_t* devmode,
                                      size_t devmodeSize, void* oemDevmode, uint32_t oldResult, uint32_t& result);
    HRESULT GetCachedDeviceCapabilities(void* uiObject, PrinterHandle printer, const char16_t* deviceName,
                                        uint32_t index, void* output, size_t outputSize, uint8_t* devmode,
                                        size_t devmodeSize, void* oemDevmode, uint32_t oldResult, uint32_t& result);
    // The printer form: the devmode is already a KDevmode (may be null).
    HRESULT GetCachedDeviceCapabilities(void* uiObject, PrinterHandle printer, const char16_t* deviceName,
                                        uint32_t index, void* output, size_t outputSize, KDevmode* devmode,
                                        void* oemDevmode, uint32_t oldResult, uint32_t& result);
    // The answer of one index from a given block (E_FAIL, result =
    // oldResult, when the block does not check for the index's group).
    HRESULT AnswerFromBlock(uint32_t index, const ByteBuffer& block, void* output, size_t outputSize,
                            uint32_t oldResult, uint32_t& result);
    HRESULT GetCapabilityResultCode(uint32_t index) const noexcept;
    void SetProductData(const ProductData& product);
    void EmptyQueryHook(uint32_t index, void* output, uint32_t oldResult, uint32_t result) noexcept;
    bool DoesCapabilityCacheExist(uint32_t index) const;

    // ---- lists over the cached groups (other parts of the plug-in)
    // Multi-strings: count x entry bytes, zero-filled, each name cut to the
    // entry less one character and followed by a NUL.
    HRESULT GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer, KDevmode* devmode,
                                                                      ByteBuffer& out);
    HRESULT GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer, KDevmode* devmode,
                                                                   ByteBuffer& out);
    HRESULT GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(PrinterHandle printer, KDevmode* devmode,
                                                                   ByteBuffer& out);
    HRESULT GetDefaultMediaReadyMultiSZByteBuffer(KDevmode* devmode, ByteBuffer& out);
    // Records: bins 56 bytes, papers 152, resolutions 76; bin ids as WORDs.
    HRESULT GetInputBinDataCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                          std::vector<BinRecordBytes>& out);
    HRESULT GetPaperDatabaseCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                           std::vector<PaperRecordBytes>& out);
    HRESULT GetInputBinIdCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                        std::vector<uint16_t>& out);
    HRESULT GetResolutionEnumsCachedDeviceCapabilitiesVector(PrinterHandle printer, KDevmode* devmode,
                                                             std::vector<ResolutionRecordBytes>& out);
    // "printMediaReady", "printBinNames" and "printStaplingSupported" under
    // the printer's "DsDriver" key.
    void PublishCapabilities();

    // ---- groups (the builders' side)
    // The held block of a group (null: none).
    const ByteBuffer* GetGroupBlock(devcaps::Group group) const noexcept;
    // Takes a rebuilt block and marks the group changed.
    void SetGroupBlock(devcaps::Group group, ByteBuffer block);

    uint32_t GetChangedGroups() const noexcept { return m_changedGroups; }
    uint32_t GetLoadedGroups() const noexcept { return m_loadedGroups; }
    uint32_t GetReadiness() const noexcept { return m_readiness; }
    uint32_t GetDataCacheCrc() const noexcept { return m_dataCacheCrc; }
    plat::HKEY GetHive() const noexcept { return m_hive; }
    bool AreCachesReadOnly() const noexcept { return m_cachesReadOnly; }
    bool IsInSpooler() const noexcept { return m_inSpooler; }
    bool ArePapersStale() const noexcept { return m_papersStale; }
    int32_t GetPrinterEvent() const noexcept { return m_printerEvent; }
    DataCache* GetDataCache() const noexcept { return m_dataCache.get(); }
    PrinterHandle GetPrinter() const noexcept { return m_printer; }

    // ---- the forms database (the model's data-source integration)
    // Adds the model's named sizes that are no form yet to the printer's
    // forms (once per printer in the spooler: readiness bit 0x200).
    void AddPageSizesToFormsDatabase();
    // The cached paper group's names and platform numbers given to the
    // model's page sizes; false without cached papers.
    bool ApplyCachedPapersToPageSizes(ICapabilitiesIntegrator& capabilities);
    // The printer's forms matched with the model's page sizes: user forms
    // become sizes, built-in forms go to the sizes of their dimensions
    // (envelope forms to envelopes).
    void ReconcileFormsWithPageSizes(ICapabilitiesIntegrator& capabilities);

    // CRCs of the forms table and of the user's custom sizes, as the paper
    // group records them.
    virtual uint32_t GetFormsDatabaseCRC();
    virtual uint32_t GetCustomFormsCRC();

    // Programs that see only the standard paper sizes ("acad.exe",
    // "addplwiz.exe"), by the file name of the process's main module. The
    // name can be given for tests (null: the real one).
    static bool IsStandardSizesOnlyProgram(const CKString& mainModuleFileName);
    static void SetMainModuleNameForTests(const char16_t* fileName);

private:
    enum class Dispatch { Handler, Printer };

    HRESULT Answer(Dispatch dispatch, uint32_t index, void* output, size_t outputSize, uint8_t* devmode,
                   size_t devmodeSize, KDevmode* kdevmode, uint32_t oldResult, uint32_t& result);
    std::unique_ptr<ByteBuffer>& Slot(devcaps::Group group) noexcept;
    uint32_t& CrcField(devcaps::Group group) noexcept;
    // DoesCapabilityCacheExist for an answer: a value that checks becomes
    // the group's held block, so that the answer reads the registry once.
    bool ProbeCapabilityCache(uint32_t index);
    const ByteBuffer* TakeBlock(devcaps::Group group, uint8_t* devmode, size_t devmodeSize, KDevmode* kdevmode);
    const ByteBuffer* BlockFromKDevmode(devcaps::Group group, KDevmode& devmode);
    bool WriteValue(const char16_t* name, const ByteBuffer& bytes) noexcept;
    bool DeleteValue(const char16_t* name) noexcept;
    // The common steps of the lists: the group's block, or null.
    const ByteBuffer* ListBlock(PrinterHandle printer, KDevmode* devmode, uint32_t index, bool recordList);
    HRESULT TextList(const char16_t* operation, PrinterHandle printer, KDevmode* devmode, uint32_t index,
                     size_t entryBytes, ByteBuffer& out);
    template <class Record>
    HRESULT RecordList(const char16_t* operation, PrinterHandle printer, KDevmode* devmode, uint32_t index,
                       std::vector<Record>& out);
    // The builders' common ending: the group takes the block and is marked
    // changed when its CRC differs.
    void TakeBuiltBlock(devcaps::Group group, ByteBuffer block, uint32_t changedBits);
    // The driver's capability bits (readiness bit 0x40), read once the
    // driver is installed and first asked for: no answer needs them.
    uint64_t DriverCapabilities();
    bool IsSupported(int32_t feature) const;
    void IntegrateForms(SourceDataIntegratorInterfaces& integrators);
    bool IsSupported(const FeatureIdWithContext& feature) const;
    MediaHandler* Media() const;
    void BuildPapers();
    void BuildBins();
    void BuildMediaTypes();
    void BuildMediaReady();
    void BuildDependentFiles();
    void BuildDevice();
    void BuildResolutions();
    void BuildStaple();

    HRESULT AnswerPapers(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize, uint32_t oldResult,
                         uint32_t& result) const;
    HRESULT AnswerBins(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize, uint32_t oldResult,
                       uint32_t& result) const;
    HRESULT AnswerMediaTypes(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize,
                             uint32_t oldResult, uint32_t& result) const;
    HRESULT AnswerMediaReady(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize,
                             uint32_t oldResult, uint32_t& result) const;
    HRESULT AnswerResolutions(uint32_t index, const ByteBuffer& block, uint8_t* out, size_t outSize,
                              uint32_t oldResult, uint32_t& result) const;
    HRESULT AnswerDevice(uint32_t index, const ByteBuffer& block, uint32_t oldResult, uint32_t& result) const;

    bool m_cachesReadOnly = false;
    PrinterHandle m_printer = nullptr;
    CKString m_printerName, m_portName;
    SourceDataIntegratorInterfaces* m_integrators = nullptr;
    FeatureServices* m_featureServices = nullptr;
    DataModelObserverInterfaces* m_observers = nullptr;  // the events are registered with them
    int32_t* m_resolutionCountCell = nullptr;
    bool m_ownsCountCell = false;
    std::unique_ptr<CForms> m_forms;
    std::unique_ptr<ByteBuffer> m_papers, m_mediaTypes, m_mediaReady, m_bins, m_dependentFiles, m_device, m_staple,
        m_resolutions;
    std::unique_ptr<DataCache> m_dataCache;
    bool m_dataCacheWritable = false;
    uint32_t m_changedGroups = 0;
    uint32_t m_loadedGroups = 0;
    uint32_t m_formsCrc = 0xFFFFFFFF;
    uint32_t m_paperCrc = 0, m_binCrc = 0, m_mediaTypeCrc = 0, m_mediaReadyCrc = 0, m_dependentFilesCrc = 0,
             m_deviceCrc = 0, m_stapleCrc = 0, m_resolutionCrc = 0;
    uint32_t m_dataCacheCrc = 0;
    uint32_t m_customFormsCrc = 0;
    uint64_t m_driverCapabilities = 0;
    ProductData m_productData;
    bool m_inSpooler = false;
    uint32_t m_readiness = 0;
    plat::HKEY m_hive = plat::HKEY_LOCAL_MACHINE;
    bool m_papersStale = true;
    bool m_mediaReadyComputed = false;
    bool m_collateSupported = false, m_pclSourceSupported = false;
    uint32_t m_initialGroups = 0x6800;
    int32_t m_workflowType = 0;
    int32_t m_driverInterfaceState = 0;
    int32_t m_printerEvent = -1;
    bool m_standardSizesOnly = false;
    int8_t m_hkcuWritable = -1;  // -1 not asked yet
};
