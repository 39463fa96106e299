#pragma once
// ApplicationFeatureServices: the plug-in's answers to the data model's
// platform questions for one printer and one devmode: page sizes with their
// platform paper ids and form names, bins and trays, resolutions, display
// units, the devmode's private block and the device-capability answers.
//
// Two page-size dictionaries: a quick one with the two base sizes (letter,
// A4), asked first where it can answer, and a full one with every size, the
// printer's paper list (the device-capability paper records) and the user's
// custom sizes, brought up to date (RebuildPaperData) before it is asked.
// While a data model is bound, its own capabilities win over the paper and
// resolution lists of the device data.
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <vector>

#include "complugins/devcaps/CapabilityGroups.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/ProductData.h"

class CForms;
class KDevmode;
class MSDeviceCapabilities;

class ApplicationFeatureServices : public ApplicationFeatureServicesBase {
public:
    struct ResolutionRecord {
        int32_t flags = 0;  // 0: usable (the default)
        int32_t crossFeed = 0;
        int32_t feed = 0;
        CKString name;
    };

    // Over a devmode (its bytes and length; may be null).
    ApplicationFeatureServices(int32_t mode, ProductStringLoader* strings, uint8_t* devmode, size_t devmodeSize,
                               plat::PrinterHandle printer, MSDeviceCapabilities* deviceCapabilities);
    // Over a KDevmode of the caller's.
    ApplicationFeatureServices(int32_t mode, ProductStringLoader* strings, KDevmode* devmode,
                               plat::PrinterHandle printer, MSDeviceCapabilities* deviceCapabilities);
    ~ApplicationFeatureServices() override;

    void BindDataModelInterfaces(FeatureServices* featureServices, ICapabilitiesIntegrator* capabilities,
                                 SourceDataIntegratorInterfaces* integrator,
                                 DataModelFeatureServices* dataModelFeatureServices) override;
    PageSizeDictionary* GetPageSizeDictionary(bool withStrings) override;
    TrayHandler* GetTrayHandler(bool recreate) override;
    bool AnyPageSizeExists(const Dimension& width, const Dimension& length) override;
    bool IsPageSizeKnown(const ValueId& value) override;
    void CollectPageSizesByName(PageSizeDictionary* dictionary, const CKString& name,
                                std::vector<PageSize>& out) override;
    void CollectPageSizesByPaperId(PageSizeDictionary* dictionary, int32_t paperId, bool noFormsFallback,
                                   std::vector<PageSize>& out) override;
    void CollectPageSizesByDimensions(PageSizeDictionary* dictionary, const Dimension& width, const Dimension& length,
                                      bool onlySupported, bool addCustomWhenNone, std::vector<PageSize>& out) override;
    std::vector<PageSize> GetPageSizesByName(const CKString& name) override;
    std::vector<PageSize> GetPageSizesByPaperId(int32_t paperId, bool noFormsFallback) override;
    std::vector<PageSize> GetPageSizesByType(DataModelIds::PageSizeTypeEnum type) override;
    std::vector<PageSize> GetPageSizesByDimensions(const Dimension& width, const Dimension& length, bool onlySupported,
                                                   bool addCustomWhenNone) override;
    PageSize GetPageSizeFromDictionary(PageSizeDictionary* dictionary, const ValueId& value) override;
    PageSize GetPageSizeForValue(const ValueId& value) override;
    PageSize ChoosePageSize(const Dimension& width, const Dimension& length, const ValueId& mediaType,
                            bool byDefaultUnits, std::vector<PageSize>* candidates) override;
    uint32_t GetBinForTrayValue(const ValueId& tray, bool extra) override;
    ValueId GetTrayValueForBin(uint32_t bin) override;
    DataModelIds::tagValueEnum GetMediaTypeForTrayValue(const ValueId& tray) override;
    DataModelIds::tagValueEnum GetTrayValueEnumForBin(uint32_t bin) override;
    CKString GetBinNameForBin(uint32_t bin) override;
    CKString GetBinNameForTrayValue(const ValueId& tray, bool extra) override;
    void GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) override;
    Resolution GetCurrentResolution() override;
    ValueId GetDisplayUnits() override;
    HRESULT QueryDeviceCapabilities(uint16_t capability, void* output, uint32_t* outputSize) override;
    AttributeBytesReader* GetKDevmode(bool create) override;
    bool IsTrayValueAMediaTypeName(const ValueId& tray) override;
    bool HasTrayMappings() override;
    void GetBinList(std::vector<_tag_InputBinRec>& bins) override;
    bool UpdateTrayMappings(CKString& mappingName, std::vector<_tag_InputBinRec>& bins) override;
    bool WriteTrayMappings(CKString& mappingName) override;
    PageSize AddPageSize(const Dimension& width, const Dimension& length, const ValueId& units, bool generateName,
                         int32_t paperId, CKString& formName) override;
    void AddTrayMapping(const ValueId& tray, uint32_t bin, const CKString& name) override;
    void AddTrayMapping(uint32_t bin, const ValueId& tray, const CKString& name) override;
    void AddTrayMapping(const ValueId& tray, uint32_t bin) override;
    void SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                           const Dimension& bottom) override;
    PageSize AddCustomPageSize(const Dimension& width, const Dimension& length, const CKString& name, int32_t paperId,
                               DataModelIds::PageSizeTypeEnum type, bool registerForm) override;
    void RefreshTrays() override;
    void ResetAll() override;
    void ResetPaperData() override;
    void RebuildPaperData(bool force, bool withStrings) override;
    void LoadResolutions() override;
    bool IsResolutionSupported(const Resolution& resolution) override;
    bool IsBinSupported(uint32_t bin) override;
    bool IsTrayValueSupported(const ValueId& tray) override;
    bool HasPageSizeOfType(const std::vector<PageSize>& sizes, DataModelIds::PageSizeTypeEnum type) override;
    bool IsCustomPageSizeList(const std::vector<PageSize>& sizes, int32_t paperId) override;
    bool IsCustomPaperId(int32_t paperId) override;
    ICapabilitiesIntegrator* GetCapabilitiesIntegrator() override;
    void ClearCapabilityCaches() override;
    void DropPageSizeDictionary() override;
    void ClearResolutions() override;
    void ResetTrays(bool recreate) override;
    CKString GetTrayMappingName() override;
    CKString GetTrayMappingDebugText(uint32_t bin) override;
    void Dump() override {}
    PageSizeDictionary* GetQuickPageSizeDictionary(bool withStrings) override;
    ProductData* GetProductData() override { return &m_productData; }

    // Points the object at another product, string loader, devmode or
    // printer; when any differs it takes them and resets its derived data
    // (page sizes, resolutions, trays). True when something changed.
    bool Retarget(const ProductData* product, ProductStringLoader* strings, uint8_t* devmode, size_t devmodeSize,
                  plat::PrinterHandle printer);
    uint8_t* GetDevmodeBytes() const noexcept { return m_ownKDevmode ? static_cast<uint8_t*>(m_pDevmode) : nullptr; }
    size_t GetDevmodeSize() const noexcept { return m_devmodeSize; }
    plat::PrinterHandle GetPrinter() const noexcept { return Printer(); }
    // The device-capabilities object given at construction, else one of its
    // own (made on first use).
    MSDeviceCapabilities* GetDeviceCapabilities();
    const std::vector<devcaps::PaperRecord>& GetPaperList() const noexcept { return m_papers; }
    const std::vector<ResolutionRecord>& GetResolutionList() const noexcept { return m_resolutions; }

private:
    plat::PrinterHandle Printer() const noexcept { return reinterpret_cast<plat::PrinterHandle>(m_hPrinter); }
    bool HasValidPrinter() const;
    // One device-capability list of fixed records (sizing call, then filling).
    bool QueryRecords(uint16_t index, size_t recordSize, ByteBuffer& records);
    std::unique_ptr<PageSizeDictionary> MakeDictionary(bool withStrings, bool allSizes);

    std::vector<devcaps::PaperRecord> m_papers;
    std::vector<ResolutionRecord> m_resolutions;
    MSDeviceCapabilities* m_pDeviceCapabilities = nullptr;
    std::unique_ptr<MSDeviceCapabilities> m_ownDeviceCapabilities;
    std::unique_ptr<TrayHandler> m_trayHandler;
    std::unique_ptr<PageSizeDictionary> m_fullDictionary, m_quickDictionary;
    std::unique_ptr<KDevmode> m_ownKDevmode;
    KDevmode* m_pKDevmode = nullptr;
    size_t m_devmodeSize = 0;
    bool m_paperDataLoaded = false;
    bool m_resolutionsLoaded = false;
    ValueId m_displayUnits{DataModelIds::VALUE_UNSPECIFIED};
    std::unique_ptr<CForms> m_forms;
    ProductData m_productData;
    const ProductData* m_pProductSource = nullptr;  // the product m_productData was copied from
};
