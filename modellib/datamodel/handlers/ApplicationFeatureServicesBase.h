#pragma once
// ApplicationFeatureServicesBase: what the data model asks of the driver
// plug-in about the platform: page sizes with their paper ids and form
// names, the printer's bins and their tray values, resolutions, default
// units, the devmode's private part and the device-capability answers.
// The data model receives one such object (or none) when it is built and
// hands it to its media, media-size, tray and perfect-binding handlers;
// every user copes with a null pointer.
//
// The plug-in core implements it; ApplicationFeatureServicesStandIn (same
// folder, ApplicationFeatureServicesBaseStandIn.h) implements it over a
// page-size dictionary of its own for the
// host and the tests until the plug-in core is built.
//
// Every operation is pure except GetCapabilitiesIntegrator (the stored
// pointer) and Dump (nothing).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <vector>

#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/com/Com.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class AttributeBytesReader;
class DataModelFeatureServices;
class FeatureServices;
class ICapabilitiesIntegrator;
class PageSizeDictionary;
class ProductData;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;
class TrayHandler;
struct _tag_InputBinRec;

class ApplicationFeatureServicesBase {
public:
    virtual ~ApplicationFeatureServicesBase() = default;
    ApplicationFeatureServicesBase(const ApplicationFeatureServicesBase&) = delete;
    ApplicationFeatureServicesBase& operator=(const ApplicationFeatureServicesBase&) = delete;

    // Stores the four (four nulls unbind).
    virtual void BindDataModelInterfaces(FeatureServices* featureServices, ICapabilitiesIntegrator* capabilities,
                                         SourceDataIntegratorInterfaces* integrator,
                                         DataModelFeatureServices* dataModelFeatureServices) = 0;
    // The full page-size dictionary, made on first use.
    virtual PageSizeDictionary* GetPageSizeDictionary(bool withStrings) = 0;
    virtual TrayHandler* GetTrayHandler(bool recreate) = 0;
    virtual bool AnyPageSizeExists(const Dimension& width, const Dimension& length) = 0;
    // The value has an entry that is not flagged for deletion.
    virtual bool IsPageSizeKnown(const ValueId& value) = 0;
    virtual void CollectPageSizesByName(PageSizeDictionary* dictionary, const CKString& name,
                                        std::vector<PageSize>& out) = 0;
    virtual void CollectPageSizesByPaperId(PageSizeDictionary* dictionary, int32_t paperId, bool noFormsFallback,
                                           std::vector<PageSize>& out) = 0;
    virtual void CollectPageSizesByDimensions(PageSizeDictionary* dictionary, const Dimension& width,
                                              const Dimension& length, bool onlySupported, bool addCustomWhenNone,
                                              std::vector<PageSize>& out) = 0;
    virtual std::vector<PageSize> GetPageSizesByName(const CKString& name) = 0;
    virtual std::vector<PageSize> GetPageSizesByPaperId(int32_t paperId, bool noFormsFallback) = 0;
    virtual std::vector<PageSize> GetPageSizesByType(DataModelIds::PageSizeTypeEnum type) = 0;
    virtual std::vector<PageSize> GetPageSizesByDimensions(const Dimension& width, const Dimension& length,
                                                           bool onlySupported, bool addCustomWhenNone) = 0;
    virtual PageSize GetPageSizeFromDictionary(PageSizeDictionary* dictionary, const ValueId& value) = 0;
    virtual PageSize GetPageSizeForValue(const ValueId& value) = 0;
    // The page size that best fits the dimensions and the media type
    // (candidates null or empty: the sizes of those dimensions).
    virtual PageSize ChoosePageSize(const Dimension& width, const Dimension& length, const ValueId& mediaType,
                                    bool byDefaultUnits, std::vector<PageSize>* candidates) = 0;
    virtual uint32_t GetBinForTrayValue(const ValueId& tray, bool extra) = 0;
    virtual ValueId GetTrayValueForBin(uint32_t bin) = 0;
    virtual DataModelIds::tagValueEnum GetMediaTypeForTrayValue(const ValueId& tray) = 0;
    virtual DataModelIds::tagValueEnum GetTrayValueEnumForBin(uint32_t bin) = 0;
    virtual CKString GetBinNameForBin(uint32_t bin) = 0;
    virtual CKString GetBinNameForTrayValue(const ValueId& tray, bool extra) = 0;
    virtual void GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) = 0;
    virtual Resolution GetCurrentResolution() = 0;
    virtual ValueId GetDisplayUnits() = 0;
    virtual HRESULT QueryDeviceCapabilities(uint16_t capability, void* output, uint32_t* outputSize) = 0;
    virtual AttributeBytesReader* GetKDevmode(bool create) = 0;
    virtual bool IsTrayValueAMediaTypeName(const ValueId& tray) = 0;
    virtual bool HasTrayMappings() = 0;
    virtual void GetBinList(std::vector<_tag_InputBinRec>& bins) = 0;
    virtual bool UpdateTrayMappings(CKString& mappingName, std::vector<_tag_InputBinRec>& bins) = 0;
    virtual bool WriteTrayMappings(CKString& mappingName) = 0;
    virtual PageSize AddPageSize(const Dimension& width, const Dimension& length, const ValueId& units,
                                 bool generateName, int32_t paperId, CKString& formName) = 0;
    virtual void AddTrayMapping(const ValueId& tray, uint32_t bin, const CKString& name) = 0;
    virtual void AddTrayMapping(uint32_t bin, const ValueId& tray, const CKString& name) = 0;
    virtual void AddTrayMapping(const ValueId& tray, uint32_t bin) = 0;
    virtual void SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                                   const Dimension& bottom) = 0;
    virtual PageSize AddCustomPageSize(const Dimension& width, const Dimension& length, const CKString& name,
                                       int32_t paperId, DataModelIds::PageSizeTypeEnum type, bool registerForm) = 0;
    virtual void RefreshTrays() = 0;
    virtual void ResetAll() = 0;
    virtual void ResetPaperData() = 0;
    virtual void RebuildPaperData(bool force, bool withStrings) = 0;
    virtual void LoadResolutions() = 0;
    virtual bool IsResolutionSupported(const Resolution& resolution) = 0;
    virtual bool IsBinSupported(uint32_t bin) = 0;
    virtual bool IsTrayValueSupported(const ValueId& tray) = 0;
    virtual bool HasPageSizeOfType(const std::vector<PageSize>& sizes, DataModelIds::PageSizeTypeEnum type) = 0;
    virtual bool IsCustomPageSizeList(const std::vector<PageSize>& sizes, int32_t paperId) = 0;
    virtual bool IsCustomPaperId(int32_t paperId) = 0;
    virtual ICapabilitiesIntegrator* GetCapabilitiesIntegrator() { return m_pCapabilities; }
    virtual void ClearCapabilityCaches() = 0;
    virtual void DropPageSizeDictionary() = 0;
    virtual void ClearResolutions() = 0;
    virtual void ResetTrays(bool recreate) = 0;
    virtual CKString GetTrayMappingName() = 0;
    virtual CKString GetTrayMappingDebugText(uint32_t bin) = 0;
    virtual void Dump() {}
    virtual PageSizeDictionary* GetQuickPageSizeDictionary(bool withStrings) = 0;
    // The printer's product data; null when the plug-in has none.
    virtual ProductData* GetProductData() = 0;

protected:
    ApplicationFeatureServicesBase() = default;

    SourceDataIntegratorInterfaces* m_pSourceDataIntegratorInterfaces = nullptr;
    DataModelFeatureServices* m_pDataModelFeatureServices = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    void* m_pDevmode = nullptr;
    intptr_t m_hPrinter = -1;
    ProductStringLoader* m_pProductStringLoader = nullptr;
    int32_t m_iMode = 0;
    bool m_bDevmodeAccessorToBeCreated = true;
};
