#pragma once
// KovraPtProvider: the print-ticket and print-capabilities provider of one
// bound printer (IPrintOemPrintTicketProvider). Binding reads the printer's
// PDL flags and base-driver capabilities, creates the workflow (through the
// data-model source, PtPcDataModelSource.h), binds the per-user result cache
// and creates the translators in their fixed order; the conversions probe
// the cache, bring the data model up to date with the devmode on the
// calling thread, let every translator do its part in creation order and
// write the result to the cache.
//
// Mended behaviours:
// - calls may arrive on any thread at once: one mutex per provider
//   serialises BindPrinter and the conversions, so no thread deletes the
//   workflow another uses (the cache's named mutex then guards the files);
// - a second BindPrinter replaces the translators instead of adding a
//   second set.
// COM methods never let an exception out: it is reported and answered E_FAIL.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "complugins/ptpcprovider/PtPcDataModelSource.h"
#include "complugins/ptpcprovider/PtPcFeature.h"
#include "complugins/ptpcprovider/PtPcProviderCache.h"
#include "complugins/ptxml/PageMediaSizePtPcHelper.h"
#include "platform/com/PrintTicketProvider.h"

class KovraPtProvider : public IPrintOemPrintTicketProvider, public PtPcTranslatorHost {
public:
    KovraPtProvider();

    // ---- IUnknown
    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IPrintOemPrintTicketProvider
    HRESULT GetSupportedVersions(void* printer, int32_t** versions, int32_t* count) override;
    HRESULT BindPrinter(void* printer, int32_t version, int32_t* options, int32_t* namespaceCount,
                        BSTR** namespaces) override;
    HRESULT PublishPrintTicketHelperInterface(IUnknown* helper) override;
    HRESULT QueryDeviceDefaultNamespace(BSTR* namespaceUri) override;
    HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, uint32_t devmodeSize, uint8_t* devmode,
                                        uint32_t privateSize, void* privateDevmode) override;
    HRESULT ConvertDevModeToPrintTicket(uint32_t devmodeSize, uint8_t* devmode, uint32_t privateSize,
                                        void* privateDevmode, IXMLDOMDocument2* ticket) override;
    HRESULT CompletePrintCapabilities(IXMLDOMDocument2* ticket, IXMLDOMDocument2* capabilities) override;
    HRESULT ExpandIntentOptions(IXMLDOMDocument2* ticket) override;
    HRESULT ValidatePrintTicket(IXMLDOMDocument2* ticket) override;

    // The ticket's text into the devmode (devmodeSize bytes, read and
    // written), through ConvertPrintTicketToDevMode; E_FAIL when the text is
    // not a print ticket (the devmode is then left alone).
    HRESULT ConvertPrintTicketStringToDevMode(const CKString& ticket, uint32_t devmodeSize, uint8_t* devmode);

    // ---- PtPcTranslatorHost
    FeatureServices* GetFeatureServicesPtr() override { return m_pFeatureServices; }
    CKString LoadProductString(uint32_t id) override;
    CKString LoadProductStringForValue(int32_t valueEnum) override;
    uint32_t GetPdlFlags() override { return static_cast<uint32_t>(m_uPdlFlags); }
    uint64_t GetBaseDriverCapabilities() override { return m_uBaseDriverCapabilities; }
    int32_t GetMaximumCopies(plat::DevModeView devmode) override;
    ProductData* GetProductData() override;
    bool IsKovraPocketTransitDriver() override;
    void GetInputBins(std::vector<std::pair<uint16_t, int32_t>>& bins, std::vector<CKString>& names) override;
    void GetPaperRecords(plat::DevModeView devmode, std::vector<FormsInfoRec>& papers) override;
    void GetResolutions(plat::DevModeView devmode, std::vector<Resolution>& resolutions) override;
    void GetMediaTypes(std::vector<std::pair<uint16_t, CKString>>& types) override;
    PageSizeDictionary* GetPageSizeDictionary() override;
    ApplicationFeatureServicesBase* GetApplicationFeatureServices() override;
    int32_t QueryDeviceCapability(uint16_t index, plat::DevModeView devmode) override;
    void GetPaperImageableMarginsInMicrons(const FormsInfoRec& paper, int32_t margins[4]) override;
    bool IsColorDevice() override;
    bool IsWcsSupported() override;
    uint64_t GetDriverCapability(uint64_t mask) override;

    PrinterHandle GetPrinterHandle() const noexcept override { return m_hPrinter; }
    IPrintCoreHelper* GetIPrintCoreHelperPtr() const noexcept { return m_pCoreHelper; }
    PtPcProviderCache& GetCache() noexcept { return m_oCache; }
    size_t GetTranslatorCount() const noexcept { return m_vTranslators.size(); }
    // How often the data model was built and re-initialised (diagnostics).
    int32_t GetDataModelBuildCount() const noexcept { return m_nBuilds; }
    int32_t GetDataModelReinitializeCount() const noexcept { return m_nReinitializations; }

    // The source of data models of the providers' later bindings
    // (PtPcDataModelSource.h); none: the plug-in's workflow object
    // (WorkflowDataModelSource.h).
    static void SetDataModelSourceFactory(PtPcDataModelSourceFactory factory);

    // The validation rule: the first failure sticks; any success other than
    // S_OK and S_PT_NO_CONFLICT replaces the result until a failure comes.
    static HRESULT CombineValidationResult(HRESULT soFar, HRESULT next) noexcept;
    // The capabilities cache key of a paper in microns and the ticket's
    // orientation option (empty: none); complemented for applications that
    // need custom sizes removed.
    static uint32_t PrintCapabilitiesKey(int32_t widthMicrons, int32_t heightMicrons, const CKString& orientation,
                                         bool customSizeRemoved) noexcept;
    // The core driver's feature nodes that must not reach callers (base
    // driver capability bit 0 only); the last failure, else S_OK.
    HRESULT DeleteFeatureNodesForUnwantedGpdFeatures(PrintSchemaXmlDocument& document);
    HRESULT DeleteFeatureNodesForGpdCustomCallbacks(PrintSchemaXmlDocument& document);

    // The data-model document-property list of the devmode's stored
    // attributes (attribute 1); null without them.
    static std::unique_ptr<AttributeBytesIndexedList> CreateDataModelDataAttributeBytesIndexedList(KDevmode& devmode);

    // Brings the data model up to date with the devmode (null: the saved
    // one) on the calling thread and answers its feature services.
    FeatureServices* InitializeOrReInitializeDataModel(const uint8_t* devmode, size_t size);

protected:
    virtual ~KovraPtProvider();

private:
    void CreateOrRecreateWorkflowInstanceAndPtPcCache();
    void CreateTranslators();
    // Job-data items 40 and 41 for the rendering side (applications only).
    void PublishPrintCoreHelperToJobData();
    HRESULT DeleteNamedFeatures(PrintSchemaXmlDocument& document, const char16_t* const* names, size_t count);
    // The snapshot (a checked devmode) names this printer's product
    // ("kdrv-printer-product-uid", exactly).
    bool IsSnapshotOfThisProduct(const ByteBuffer& snapshot);

    std::atomic<int32_t> m_nRefCount{1};
    PrinterHandle m_hPrinter = nullptr;
    IPrintCoreHelper* m_pCoreHelper = nullptr;
    uint64_t m_uPdlFlags = 0;
    uint64_t m_uBaseDriverCapabilities = 0;
    std::vector<std::unique_ptr<PtPcFeature>> m_vTranslators;
    std::unique_ptr<PtPcDataModelSource> m_pSource;
    std::unique_ptr<PageSizeDictionary> m_pPageSizes;  // without application feature services
    FeatureServices* m_pFeatureServices = nullptr;
    // The data-model serial of the thread that built the model (0: none).
    // Not a thread id: an id may be given again to a later thread, which
    // would then take the model for its own while the values the model
    // holds are named only in the ended thread's vocabulary.
    uint64_t m_uBuilderThreadSerial = 0;
    ByteBuffer m_oSavedDevmode;
    PtPcProviderCache m_oCache;
    std::recursive_mutex m_oLock;
    int32_t m_nBuilds = 0;
    int32_t m_nReinitializations = 0;
};

// The exported constructor the UI plug-in's class factory and the render
// side call: a new provider with a reference count of 1.
extern "C" IUnknown* CreateKovraPtProvider();

// The cache's answer to the last conversion this thread made through any
// provider: "hit", "miss (written pt0001)" (the entry written), "miss (not
// written)", or empty when the last call reached no cache (diagnostics for
// the host's tools).
extern "C" const char* KovraPtProviderLastCacheOutcome();
