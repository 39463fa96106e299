#pragma once
// LayoutFeatureManager: the booklet, pages-per-sheet, margin, scaling and
// custom-size margin features of the data model; a job's layout read from
// its devmode; the answer to the platform's job-attribute query; and the
// platform devmode features adjusted per document.
//
// The platform devmode's features are reached through PlatformFeatureAccess
// (the platform-devmode feature manager of the plug-in implements it), the
// private device capability "driver makes copies and collation" through a
// query the caller binds.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/Printer.h"

class AttributeBytesReader;
class FeatureServices;
class KDevmode;
class MsDevmodeValueMapper;
class ProductData;

// The platform devmode's features by number (pages per sheet 19, booklet 20,
// duplex 10, collation 6, advanced printing features 23, portability 24,
// the print processor's data type 21).
class PlatformFeatureAccess {
public:
    virtual ~PlatformFeatureAccess() = default;
    virtual bool IsPlatformFeatureSupported(int32_t feature) = 0;
    virtual void SetPlatformFeatureValue(int32_t feature, int32_t value) = 0;
    virtual int32_t GetPlatformFeatureValue(int32_t feature) = 0;
    // The job's devmode the features are read from and written to.
    virtual KDevmode& GetDevmode() = 0;
};

// The platform devmode's features through the plug-in's platform-devmode
// feature manager, in the data model's value numbers. A feature is
// supported when the driver's class has it and the manager says so. A read
// or write the devmode has no place for (an unknown private layout, a
// feature this driver keeps nowhere) reads as unspecified (5001) or is left
// out, and a platform value no model value stands for reads as unspecified;
// the manager's other failures reach the caller. Neither the manager nor
// the KDevmode is owned; both work on the same devmode.
class MsFeatureManagerAccess : public PlatformFeatureAccess {
public:
    MsFeatureManagerAccess(MsDevmodeValueMapper& manager, KDevmode& devmode) noexcept
        : m_rManager(manager), m_rDevmode(devmode) {}
    bool IsPlatformFeatureSupported(int32_t feature) override;
    void SetPlatformFeatureValue(int32_t feature, int32_t value) override;
    int32_t GetPlatformFeatureValue(int32_t feature) override;
    KDevmode& GetDevmode() override { return m_rDevmode; }

private:
    MsDevmodeValueMapper& m_rManager;
    KDevmode& m_rDevmode;
};

// Whether the driver makes the copies and the collation for a devmode (the
// private device capability answering 1).
using DriverCopiesQuery = std::function<bool()>;

// The platform's job attribute block, levels 1 to 4, little-endian 32-bit
// fields: job and driver pages per side, border flags, job and driver page
// order, job and driver copies; level 2 adds colour optimisation; level 3
// print quality and y resolution (16 bits each); level 4 duplex, n-up
// direction and booklet flags and two scaling percentages.
namespace attributeinfo {
inline constexpr size_t kJobPagesPerSide = 0, kDrvPagesPerSide = 4, kBorderFlags = 8, kJobPageOrder = 12,
                        kDrvPageOrder = 16, kJobCopies = 20, kDrvCopies = 24, kDuplexFlags = 36;
inline constexpr uint32_t kBookletPrint = 2;
inline constexpr uint32_t kDontSendExtraPagesForDuplex = 2;
// The block's size at a level; 0 for another level.
size_t SizeOfLevel(uint32_t level) noexcept;
}  // namespace attributeinfo

class LayoutFeatureManager : public DataSource, public IObserver {
public:
    // The byte of the plug-in's private devmode block that keeps a duplex
    // setting put aside for the print processor (first reserved byte).
    static constexpr size_t kSavedDuplexByteOffset = 16;

    LayoutFeatureManager() = default;
    ~LayoutFeatureManager() override = default;

    // The layout features are offered when the driver handles layout, else
    // when the driver is PostScript and not XPS.
    void SetPrinterContext(PrinterHandle printer, bool driverHandlesLayout, ProductData* productData);
    // The same with the driver's capability bits given (all groups).
    void SetPrinterContextForCapabilities(bool driverHandlesLayout, ProductData* productData, uint64_t capabilities);
    bool IsPostScriptLayout() const noexcept { return m_bPostScriptLayout; }

    // DataSource
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;
    void Dump(bool verbose) const override;

    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // A job's layout from its devmode attributes (the driver's capability
    // bits read from the printer, or given).
    void ReadLayoutSettingsForJob(PrinterHandle printer, const AttributeBytesReader& reader);
    void ReadLayoutSettings(uint64_t capabilities, const AttributeBytesReader& reader);
    // Whether the PostScript driver makes the job's booklet.
    bool IsBookletByPostScriptDriver(PrinterHandle printer, const AttributeBytesReader& reader);

    // Fills the attribute block of the level: S_OK, or E_FAIL (nothing
    // written) without a block or at level 0.
    int32_t QueryJobAttributes(PrinterHandle printer, uint32_t level, uint8_t* block, const AttributeBytesReader& reader,
                               const DriverCopiesQuery& driverCopies, const uint8_t* publicDevmode, size_t devmodeLength);
    int32_t QueryJobAttributesForCapabilities(uint64_t capabilities, uint32_t level, uint8_t* block,
                                              const AttributeBytesReader& reader, const DriverCopiesQuery& driverCopies,
                                              const uint8_t* publicDevmode, size_t devmodeLength);

    // Per document: collation and copies in the public devmode, then the
    // platform features of the layout.
    void AdjustDevmodeForDocument(PrinterHandle printer, uint8_t* publicDevmode, size_t length,
                                  PlatformFeatureAccess& features, const DriverCopiesQuery& driverCopies);
    void AdjustDevmodeForDocumentForCapabilities(uint64_t capabilities, uint8_t* publicDevmode, size_t length,
                                                 PlatformFeatureAccess& features, const DriverCopiesQuery& driverCopies,
                                                 bool applicationContext);

    // What the last layout reading found.
    int32_t GetPagesPerSheet() const noexcept { return m_iPagesPerSheet; }
    bool IsBookletByPlugin() const noexcept { return m_bBookletByPlugin; }
    bool IsBookletByPostScript() const noexcept { return m_bBookletByPostScript; }
    bool IsScaleToOutputSize() const noexcept { return m_bScaleToOutputSize; }
    bool IsScalingByBaseDriver() const noexcept { return m_bScalingByBaseDriver; }
    bool IsLayoutChanged() const noexcept { return m_bLayoutChanged; }

private:
    void SetCustomMargins(bool defaults);

    FeatureServices* m_pFeatureServices = nullptr;
    ProductData* m_pProductData = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pIntegrationObservers = nullptr;
    uint64_t m_uPdlFlags = 0;
    uint64_t m_uBaseDriverBits = 0;
    bool m_bInboxMode = false;
    int32_t m_iPagesPerSheet = 7240;
    bool m_bBookletByPlugin = false;
    bool m_bBookletByPostScript = false;
    bool m_bScaleToOutputSize = false;
    bool m_bScalingByBaseDriver = false;
    bool m_bLayoutChanged = false;
    int32_t m_iMarginsOption = 5001;
    int32_t m_iCopiesSelection = 5001;
    int32_t m_iCopies = 1;
    bool m_bContextSet = false;
    bool m_bPostScriptLayout = false;
    bool m_bBooklet = false;
};
