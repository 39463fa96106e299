#pragma once
// MsDevmodeValueMapper: the platform devmode's settings reached through an
// accessor (MsDevmodeBase), in the data model's value numbers: the mirrored
// features, the paper fields, the default source, and the settings list and
// hash that tell whether two devmodes carry the same platform settings.
//
// The accessor, the devmode's KDevmode and the services are not owned.
// Failures of the accessor pass through unchanged; paper data is checked
// before the devmode changes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "complugins/msdevmode/MsDevmodeBase.h"

class ApplicationFeatureServicesBase;
class KDevmode;
class MSDeviceCapabilities;
class ProductData;
class SavedDataModelInformation;

class MsDevmodeValueMapper {
public:
    using Setting = std::pair<int32_t, int32_t>;  // feature, model value

    // Page-size types of the paper calls.
    static constexpr int32_t kPageSizeTypeStandardWithDimensions = 25003;
    static constexpr int32_t kPageSizeTypeCustom = 25007;
    static constexpr int32_t kControllerFamilyLumtar = 8432;

    MsDevmodeValueMapper(MsDevmodeBase* accessor, KDevmode* kdevmode, ApplicationFeatureServicesBase* services);
    virtual ~MsDevmodeValueMapper();
    MsDevmodeValueMapper(const MsDevmodeValueMapper&) = delete;
    MsDevmodeValueMapper& operator=(const MsDevmodeValueMapper&) = delete;

    virtual int32_t GetMsOptionFeatureDefaultDmValue(int32_t feature, bool& found);
    virtual int32_t GetMsOptionFeatureDefaultValueEnum(int32_t feature, bool& found);
    virtual int32_t GetMsFeatureValue(int32_t feature);
    // The paper fields (paper number, width and length in tenths of a
    // millimetre, form name). ExceptionInvalidPaperSizeData for a paper
    // without a usable size, ExceptionInvalidFormName for a form name of 32
    // characters or more; the devmode is unchanged then.
    virtual void SetMsPaperSize(int32_t type, int16_t paperSize, int16_t width, int16_t length,
                                const std::u16string& formName);
    virtual void SetMsPaperSizeFeaturesCurrentValues(int32_t type, int16_t paperSize, int16_t width, int16_t length,
                                                     const std::u16string& formName, bool reconcile);
    // The accessor's write in model values, with colour kept in step: the
    // public colour mode (9) and the core driver's colour printing mode (34)
    // mirror each other where both exist (monochrome becomes the custom
    // monochrome mode for a product with its own PCL 5 halftoning while the
    // toner saver is standard; the custom mode is monochrome for 9).
    virtual void SetMsFeatureValue(int32_t feature, int32_t modelValue);
    virtual void SetApplicationFeatureServices(ApplicationFeatureServicesBase* services) { m_pServices = services; }
    virtual void AttachDevmode(uint8_t* devmode, size_t length);
    virtual void Dump() const {}

    bool IsMsFeatureSupported(int32_t feature) { return m_pAccessor->IsMsFeatureSupported(feature); }
    // dmDefaultSource 15 (the form's source) or a bin the printer has; an
    // unsupported bin becomes 15. True when it was valid.
    bool ValidateDefaultSource();
    // The paper fields made consistent with the forms the services know.
    void ReconcilePaperSize();
    // {feature, model value} of every applicable row in table order, without
    // orientation, scale, copies and the TrueType option, and without
    // collation on a single copy unless the controller family is 8432. A
    // setting the devmode holds nowhere readable counts with its default.
    std::vector<Setting> GetMsFeatureSettingsList(const ProductData* product);
    // Hash32 over the settings list's hash, the stored-settings hash, the
    // common-configuration hash and the persistent-attributes hash.
    uint32_t ComputeDevmodeSettingsHash(const ProductData* product);
    // This mapper's settings (without the paper features) from the other's.
    void CopyMsFeatureValuesFrom(MsDevmodeValueMapper& other, const ProductData* product);

    // The persistent attributes the block holds (attribute 1) rebuilt: the
    // document properties with the user's stored preferences put in (pass
    // codes by job type, the name preferences of the controller family:
    // UserPreferenceVerticalFeature::BuildUserPreferenceAttributes, whose
    // pass-code store is the printer's given saved information and handle),
    // the device capabilities the given object exports (none without one),
    // with the user's login name (attribute 4) and the first network
    // interface's address (attribute 22, empty without one) beside them; the
    // paper is reconciled first. False, the block unwritten, without stored
    // attributes or when the rebuilt attributes would not fit.
    bool UpdatePersistentAttributesInDevmode(MSDeviceCapabilities* capabilities, ProductData* product,
                                             SavedDataModelInformation* workflow = nullptr,
                                             void* printer = nullptr);

    MsDevmodeBase* GetAccessor() const noexcept { return m_pAccessor; }

protected:
    // The product has its own PCL 5 halftoning and the devmode's settings
    // keep the toner saver at standard.
    bool UsesCustomMonochrome();

    MsDevmodeBase* m_pAccessor;
    KDevmode* m_pKDevmode;
    ApplicationFeatureServicesBase* m_pServices;
};
