/*
 * Splits the interface in two: page-size, margin and unit questions are implemented over
 * m_pDictionary, while bin and tray questions get fixed inline answers, apart from the media-type
 * lookup by name. The dictionary is made on demand and can be dropped at any time, so no call
 * order is needed for it. Calls that would refresh or reset trays only raise counters, which the
 * accessors at the end expose together with the bound pointers.
 */
#pragma once
// ApplicationFeatureServicesStandIn: the application feature services of a
// driver without a plug-in (the host's models and the tests): page sizes
// from one page-size dictionary of its own with every built-in size and
// the user's custom sizes, no printer, no bins and no tray mappings (the
// tray questions give the answers of "no tray handler"), no devmode and no
// device capabilities (E_FAIL). A tray value counts as naming a media type
// when a value of "media-type" has the tray value's name.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"

class ApplicationFeatureServicesStandIn : public ApplicationFeatureServicesBase {
public:
    // Both pointers are borrowed, not owned. The product data may be left out, and GetProductData
    // then returns null.
    explicit ApplicationFeatureServicesStandIn(ProductStringLoader* loader, ProductData* productData = nullptr);
    ~ApplicationFeatureServicesStandIn() override;

    void BindDataModelInterfaces(FeatureServices* featureServices, ICapabilitiesIntegrator* capabilities,
                                 SourceDataIntegratorInterfaces* integrator,
                                 DataModelFeatureServices* dataModelFeatureServices) override;
    // The returned pointer belongs to this object. Don't keep it across DropPageSizeDictionary,
    // ResetPaperData or ResetAll, each of which deletes the dictionary.
    PageSizeDictionary* GetPageSizeDictionary(bool withStrings) override;
    TrayHandler* GetTrayHandler(bool) override { return nullptr; }
    bool AnyPageSizeExists(const Dimension& width, const Dimension& length) override;
    bool IsPageSizeKnown(const ValueId& value) override;
    void CollectPageSizesByName(PageSizeDictionary* dictionary, const CKString& name,
                                std::vector<PageSize>& out) override;
    void CollectPageSizesByPaperId(PageSizeDictionary* dictionary, int32_t paperId, bool noFormsFallback,
                                   std::vector<PageSize>& out) override;
    // May add an entry to the dictionary when addCustomWhenNone is set, so pass false for a plain
    // query.
    void CollectPageSizesByDimensions(PageSizeDictionary* dictionary, const Dimension& width, const Dimension& length,
                                      bool onlySupported, bool addCustomWhenNone, std::vector<PageSize>& out) override;
    std::vector<PageSize> GetPageSizesByName(const CKString& name) override;
    std::vector<PageSize> GetPageSizesByPaperId(int32_t paperId, bool noFormsFallback) override;
    std::vector<PageSize> GetPageSizesByType(DataModelIds::PageSizeTypeEnum type) override;
    std::vector<PageSize> GetPageSizesByDimensions(const Dimension& width, const Dimension& length, bool onlySupported,
                                                   bool addCustomWhenNone) override;
    // Not a pure lookup: an entry flagged for deletion is replaced by a transient one on the way.
    PageSize GetPageSizeFromDictionary(PageSizeDictionary* dictionary, const ValueId& value) override;
    PageSize GetPageSizeForValue(const ValueId& value) override;
    PageSize ChoosePageSize(const Dimension& width, const Dimension& length, const ValueId& mediaType,
                            bool byDefaultUnits, std::vector<PageSize>* candidates) override;
    // Returns 0 for every tray, and IsBinSupported says false for every bin, 0 included, so the
    // result doesn't point at a usable bin.
    uint32_t GetBinForTrayValue(const ValueId&, bool) override { return 0; }
    ValueId GetTrayValueForBin(uint32_t) override { return ValueId(DataModelIds::VALUE_UNSPECIFIED); }
    DataModelIds::tagValueEnum GetMediaTypeForTrayValue(const ValueId& tray) override;
    DataModelIds::tagValueEnum GetTrayValueEnumForBin(uint32_t) override { return DataModelIds::VALUE_UNSPECIFIED; }
    CKString GetBinNameForBin(uint32_t) override { return CKString(); }
    CKString GetBinNameForTrayValue(const ValueId&, bool) override { return CKString(); }
    void GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) override;
    // A fixed answer that doesn't consult the bound capabilities, so IsResolutionSupported may
    // still say false for it.
    Resolution GetCurrentResolution() override { return Resolution(600, 600, Resolution::UNITS_DPI); }
    ValueId GetDisplayUnits() override;
    HRESULT QueryDeviceCapabilities(uint16_t, void*, uint32_t*) override;
    // Returns null whatever is asked, but also clears the base class's
    // m_bDevmodeAccessorToBeCreated.
    AttributeBytesReader* GetKDevmode(bool) override;
    bool IsTrayValueAMediaTypeName(const ValueId& tray) override;
    bool HasTrayMappings() override { return false; }
    // Leaves the vector as it was, so a caller that reuses one must clear it first.
    void GetBinList(std::vector<_tag_InputBinRec>&) override {}
    bool UpdateTrayMappings(CKString&, std::vector<_tag_InputBinRec>&) override { return false; }
    bool WriteTrayMappings(CKString&) override { return false; }
    // formName is read when generateName is false and overwritten when it is true.
    PageSize AddPageSize(const Dimension& width, const Dimension& length, const ValueId& units, bool generateName,
                         int32_t paperId, CKString& formName) override;
    void AddTrayMapping(const ValueId&, uint32_t, const CKString&) override {}
    void AddTrayMapping(uint32_t, const ValueId&, const CKString&) override {}
    void AddTrayMapping(const ValueId&, uint32_t) override {}
    void SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                           const Dimension& bottom) override;
    PageSize AddCustomPageSize(const Dimension& width, const Dimension& length, const CKString& name, int32_t paperId,
                               DataModelIds::PageSizeTypeEnum type, bool registerForm) override;
    void RefreshTrays() override { ++m_iTrayRefreshes; }
    void ResetAll() override;
    // Drops only the page sizes; unlike ResetAll it keeps the bound interfaces.
    void ResetPaperData() override { DropPageSizeDictionary(); }
    // Does nothing, even when forced: an existing dictionary stays, and a dropped one comes back
    // with the next GetPageSizeDictionary call.
    void RebuildPaperData(bool, bool) override {}
    void LoadResolutions() override {}
    bool IsResolutionSupported(const Resolution& resolution) override;
    bool IsBinSupported(uint32_t) override { return false; }
    bool IsTrayValueSupported(const ValueId&) override { return false; }
    bool HasPageSizeOfType(const std::vector<PageSize>& sizes, DataModelIds::PageSizeTypeEnum type) override;
    bool IsCustomPageSizeList(const std::vector<PageSize>& sizes, int32_t paperId) override;
    bool IsCustomPaperId(int32_t paperId) override;
    ICapabilitiesIntegrator* GetCapabilitiesIntegrator() override { return m_pCapabilities; }
    void ClearCapabilityCaches() override {}
    // Harmless when no dictionary exists, since resetting an empty unique_ptr does nothing.
    void DropPageSizeDictionary() override { m_pDictionary.reset(); }
    void ClearResolutions() override {}
    void ResetTrays(bool) override { ++m_iTrayResets; }
    CKString GetTrayMappingName() override { return CKString(); }
    CKString GetTrayMappingDebugText(uint32_t) override { return CKString(u"No mapping debug entries"); }
    // There is no cheaper variant here: this is the same dictionary, built in full if it doesn't
    // exist yet.
    PageSizeDictionary* GetQuickPageSizeDictionary(bool withStrings) override { return GetPageSizeDictionary(withStrings); }
    ProductData* GetProductData() override { return m_pProductData; }

    // What the model bound last (for the tests).
    FeatureServices* GetBoundFeatureServices() const noexcept { return m_pFeatureServices; }
    DataModelFeatureServices* GetBoundDataModelFeatureServices() const noexcept { return m_pDataModelFeatureServices; }
    // Counts every BindDataModelInterfaces call, including the unbinding one made by ResetAll.
    int GetNumberOfBindings() const noexcept { return m_iBindings; }
    int GetNumberOfTrayRefreshes() const noexcept { return m_iTrayRefreshes; }
    int GetNumberOfTrayResets() const noexcept { return m_iTrayResets; }

private:
    // Empty until the first question that needs page sizes or margins, and again after a drop.
    std::unique_ptr<PageSizeDictionary> m_pDictionary;
    ProductData* m_pProductData;
    // Filled by the first GetDisplayUnits call; until then it holds VALUE_UNSPECIFIED as the sign
    // that the units are still to be found.
    ValueId m_oDisplayUnits{DataModelIds::VALUE_UNSPECIFIED};
    // The three counters only go up; no reset sets them back to zero, so compare differences when
    // the object is reused.
    int m_iBindings = 0;
    int m_iTrayRefreshes = 0;
    int m_iTrayResets = 0;
};
