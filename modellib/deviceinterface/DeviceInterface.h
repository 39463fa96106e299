#pragma once
// DeviceInterface: the data source through which one printer's device
// knowledge enters its data model.
//
// The workflow object creates one per data model, after the printer's
// ProductData is loaded, and hands it to DataModelManager::PopulateFromSourceData
// with the other data sources. At construction it identifies the device on
// the network, settles which product data describe it, lets the device
// compatibility pack updater bring that product data up to date and starts
// the background device readers. During population it integrates the
// product family's knowledge, the driver's common rules and the device's
// answers; afterwards it reacts to feature changes and to what the readers
// post.
//
// Validity: 2 until the constructor decides (and for good when bidi is 0,
// the port is empty or no device answered), 0 when the device and its
// product data are known, 1 when no product data matched the device.
// Everything that asks the device (job tracking, job deletion) refuses
// unless it is 0.
//
// Rule builders: every product family's constraint rule set is a member of
// this class, each in its own source file below rules/ (one folder per
// family). IntegrateSourceData calls them in a fixed order: the common rule
// sets, then the family's builders, then the universal driver's.
//
// THREADING: the object lives on the thread that built the data model; the
// readers run threads of their own and post their results to that thread.
// The lock "DeviceInterfaceResource" serialises GetPort, GetName,
// GetModelName, IsValid, SetRefreshInterval and IntegrateSourceData.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class DataModelObserverInterfaces;
class FeatureChangeNotification;
class FeatureServices;
class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ProductData;
class SourceDataIntegratorInterfaces;
namespace RuleSets {
struct CommonRuleInputs;
}

// The background device readers (the readers/ folder).
class DeviceStatus;
class AutoConfig;
class AutoConfigKBDS;
class DeviceCapabilitiesKBDS;
class R58CustomType;
class R58ColorPin;
class ZandrelVCDs;
class JobStatus;
class DevCapInterface;
class BasicDeviceDetection;
class ContextBasedRestrictions;
struct _CompletedJob;

// 0: no bidirectional communication; 1: live device queries; 2: one
// synchronous reading or the cached answer.
using _BidiFlag = int;

class DeviceInterface : public IObserver, public DataSource {
public:
    static constexpr int kValidityValid = 0;
    static constexpr int kValidityNoProductData = 1;
    static constexpr int kValidityUndecided = 2;
    static constexpr int kDefaultRefreshIntervalMs = 3000;
    // Driver capability group read at construction: the driver's
    // page-description-language bits (ProductData::kPdl*).
    static constexpr uint64_t kDriverCapabilityPdlMask = 1984;

    DeviceInterface(const CKString& printerName, const CKString& port, void* printerHandle, _BidiFlag bidi,
                    uint64_t capabilityFlags, ProductData* productData, ByteBuffer* unused,
                    const CKString& readCommunity, const CKString& writeCommunity, bool unusedFlag);
    ~DeviceInterface() override;
    DeviceInterface(const DeviceInterface&) = delete;
    DeviceInterface& operator=(const DeviceInterface&) = delete;

    // ---- accessors (under the lock) ------------------------------------
    CKString& GetPort();
    CKString& GetName();
    CKString& GetModelName();
    bool IsValid();
    // Stores the status interval (passed to the status reader) and hands
    // the job interval to the job reader; the previous status interval.
    int SetRefreshInterval(int statusIntervalMs, int jobIntervalMs);

    // ---- device facts and jobs ------------------------------------------
    // False unless the validity state is 0; then the job-status reader's answer.
    bool DoesPrinterTrackJobs();
    // -1 unless the validity state is 0; then the job-status reader ends the
    // job and reads again at once; its result.
    int DeleteActivePrintJob(int jobId);
    // False unless the validity state is 0; then the job-status reader's
    // completed job of family A.
    bool FindCompletedZandrelJob(_CompletedJob& job);
    // The auto-configuration reader brings its last answer into the model.
    void UpdateDataModelWithAutoConfigInfo();
    // The status reader (when there is one) reads again at once; so does the
    // job-status reader when the status reader carries job information
    // (bit 0 of its flags, the bit that starts the job reader).
    void ForcedRefreshDeviceStatus();
    // The default of the boolean feature color-supported in the default settings.
    bool IsColorDevice(SourceDataIntegratorInterfaces& integratorInterfaces);
    // Copies the device's LAN-fax and directory-server data into the
    // user's values of the printer.
    void UpdateLANFaxRegistryInfo();
    // Fetches the device's paper stock library into the file through the
    // configured IPP client (see DeviceInterface.cpp); true when written.
    bool GetStockLibraryDataFromDevice(const CKString& destination);
    // Copies the installable option's value (and whether it is specified)
    // into its member of installable-options-actual-col in the collection.
    void ProcessInstallableOptionsUpgradeInParticularSettings(ListOfFeaturesRef collection, int feature);

    // ---- IObserver ------------------------------------------------------
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"DeviceInterface"); }

    // ---- DataSource -----------------------------------------------------
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources) override;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;

    // ---- facts for callers and tests --------------------------------------
    int GetValidityState() const noexcept { return m_iValidityState; }
    uint64_t GetDriverCapabilityFlags() const noexcept { return m_ullDriverCapabilityFlags; }
    int GetRefreshInterval() const noexcept { return m_iStatusRefreshIntervalMs; }
    ProductData* GetProductData() const noexcept { return m_pProductData; }
    // The readers, for callers that show what they read (null: none).
    DeviceStatus* GetDeviceStatusReader() const noexcept { return m_pDeviceStatus.get(); }
    JobStatus* GetJobStatusReader() const noexcept { return m_pJobStatus.get(); }
    AutoConfig* GetAutoConfigReader() const noexcept { return m_pAutoConfig.get(); }
    BasicDeviceDetection* GetBasicDeviceDetection() const noexcept { return m_pBasicDeviceDetection.get(); }
    // Tests: the driver capability flags as if the driver had given them
    // (without a printer handle the constructor leaves them zero).
    void SetDriverCapabilityFlagsForTesting(uint64_t flags) noexcept { m_ullDriverCapabilityFlags = flags; }

    // An IP address or a plain host name (letters, digits, '-', '.').
    static bool IsPlainDeviceAddress(const CKString& address);
    // What the readers of a printer on the port are given: the device
    // address the port monitor keeps for the port ("K_" ports) when it is
    // an IP address or a plain host name, else the port name itself.
    static CKString ReaderAddressOfPort(const CKString& port);

    // The machine settings of the IPP client that fetches the stock
    // library: the Java runtime and the folder of the client's archives,
    // both absolute paths.
    static const char16_t* const kIppClientSettingsKey;
    static const char16_t* const kJavaRuntimeValue;
    static const char16_t* const kIppClientFolderValue;
    static constexpr uint32_t kStockLibraryWaitMs = 45000;
    // Tests: how long the client is waited for (0: the usual 45 s).
    static void SetStockLibraryWaitForTesting(uint32_t milliseconds);

    // Tests: told the name of every rule builder IntegrateSourceData is
    // about to call, in call order (null: nothing is told).
    using RuleBuilderTrace = std::function<void(const char* builderName)>;
    static void SetRuleBuilderTraceForTesting(RuleBuilderTrace trace);
    // Tests: the rule builders are told (above) but not called, so that
    // only the device interface's own rules are handed over.
    static void SetRuleBuildersSkippedForTesting(bool skipped);

private:
    // Construction with bidi on and a port: detection, the device's product
    // data and validity, the compatibility-pack check and the readers.
    void IdentifyDeviceAndStartReaders();

    // ---- integration by family ----------------------------------------------
    void IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataTuvrel(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataWintrell(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataProduction(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataVontaController(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataHalvorine(SourceDataIntegratorInterfaces& integratorInterfaces);
    void IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& integratorInterfaces);
    static bool TraceRuleBuilder(const char* builderName);  // false: skip the builder
    // The cached capability document of the device-capability cache reader.
    void TakeCachedCapabilityDocument(ByteBuffer& document, CKString& text);
    // The value-added reader's share of the integration.
    void IntegrateValueAddedReader(ICapabilitiesIntegrator& capabilities);
    // Whether the product's devices report their jobs.
    static bool ProductTracksJobs(ProductData& productData);
    // The SNMP system object identifier basic device detection read.
    CKString DetectedSysObjectId() const;
    void InitializeDriverColorFeatures();
    void UpdateWebLinks(FeatureServices& featureServices);
    void ProcessFeatureChange(const FeatureChangeNotification& change);
    void ImportContextBasedRestrictions();
    void UpdateDataModelWithDeviceStatus();
    // The device's address from the port name (Printer's port-name look-up),
    // when it is an IP address or a plain host name; else empty.
    CKString DeviceAddress() const;

    // ---- rule builders (rules/<family>/<builder>.cpp) --------------------------
    // Family A (8430).
    void AddTuvrelConstraints(SourceDataIntegratorInterfaces& integratorInterfaces);
    // Family B (8431).
    void AddWintrellConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                IConstraintsIntegratorMkII& constraints);
    // The builders it calls (rules/familyB/, one file each): the three common
    // sets (the third calls the output-destination builders of PQ30, PSYJ,
    // PK30 and PW30 and the PQ30 rule), the installable options, and the
    // per-product tray, output, media and generic builders.
    void AddCommonWintrellConstraints(IConstraintsIntegratorMkII& constraints);
    void AddCommonWintrellConstraints2(IConstraintsIntegratorMkII& constraints);
    void AddCommonWintrellConstraints3(IConstraintsIntegratorMkII& constraints);
    void AddWintrellConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddPK30ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddPW30ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddPS20ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void Add5544ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void Add5244ConstraintsInstallableOpt(IConstraintsIntegratorMkII& constraints);
    void AddPW04ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddPQ30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddPW30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddPSYJConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddPK30ConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddPK30ConstraintsOutputDestination2(IConstraintsIntegratorMkII& constraints);
    void AddPK30ConstraintsOutputDestination3(IConstraintsIntegratorMkII& constraints);
    void AddPW30ConstraintsPageDelivery(IConstraintsIntegratorMkII& constraints);
    void AddPTLKConstriants(IConstraintsIntegratorMkII& constraints);
    void AddSolvaneBasedConstraints(IConstraintsIntegratorMkII& constraints);
    void AddOstrefelBasedConstraints(IConstraintsIntegratorMkII& constraints);
    void AddPQ30Constraints(IConstraintsIntegratorMkII& constraints);
    void AddPH50ConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddPK30ConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddPW04ConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddPTLSConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddPW30ConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void Add5244ConstraintsMedia(IConstraintsIntegratorMkII& constraints);
    void Add5544ConstraintsMedia(IConstraintsIntegratorMkII& constraints);
    void AddBKNLGenericConstraints(IConstraintsIntegratorMkII& constraints);
    // Family C, the production family (8432), in the order 1, 2, 3.
    void AddProductionConstraints1(IConstraintsIntegratorMkII& constraints);
    void AddProductionConstraints2(IConstraintsIntegratorMkII& constraints);
    void AddProductionConstraints3(IConstraintsIntegratorMkII& constraints);
    // What they call (rules/production/, one file each): set 1 the output
    // destinations (and for FQNR/FQNU that product's), set 2 the halftones.
    void AddProductionConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddConstraintsOutputDestinationFQNR(IConstraintsIntegratorMkII& constraints);
    void AddProductionConstraintsHalftone(IConstraintsIntegratorMkII& constraints);
    // Family D (8433), in the order 1, 2, 3, 4.
    void AddVontaControllerConstraints1(SourceDataIntegratorInterfaces& integratorInterfaces);
    void AddVontaControllerConstraints2(SourceDataIntegratorInterfaces& integratorInterfaces);
    void AddVontaControllerConstraints3(SourceDataIntegratorInterfaces& integratorInterfaces);
    void AddVontaControllerConstraints4(SourceDataIntegratorInterfaces& integratorInterfaces);
    // The builders the four call (rules/familyD/, one file each): set 2 calls
    // the installable-option, output-destination, tray and feed-edge builders
    // and the product builders of RFQN, RZKE, RSKL and RTQD; the tray
    // dispatcher calls one product's tray builder; set 3 the finishing
    // builders; set 4 the job-ticket copies rule.
    void AddVontaKPIFConstraints(SourceDataIntegratorInterfaces& integratorInterfaces);
    void AddVontaControllerConstraintsInstallableOpt1(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsInstallableOpt2(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsInstallableOpt3(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsOutputDestination(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsBypassTrayFeedEdge1(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsBypassTrayFeedEdge2(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsHalfToneRFQN(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerGenericConstraintsRZKE(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerGenericConstraintsRSKL(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerGenericConstraintsRTQD(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsFinishing1(IConstraintsIntegratorMkII& constraints);
    void AddVontaControllerConstraintsFinishing2(IConstraintsIntegratorMkII& constraints);
    void AddRLQVConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRPQVConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRKLLConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRBJRConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRNLPConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRGIKConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRNYKConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRDLWConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRFNRConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRVEBConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void Add2964ConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRTNQConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRTNJConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRBQJConstraintsTray(IConstraintsIntegratorMkII& constraints);
    void AddRFQNConstraintsTray(IConstraintsIntegratorMkII& constraints);
    // Family E (8434).
    void AddHalvorineConstraints(SourceDataIntegratorInterfaces& integratorInterfaces,
                                 IConstraintsIntegratorMkII& constraints);
#include "modellib/deviceinterface/rules/familyE/HalvorineRules.h"
    // Common rule sets: every printer gets 1, 2, 3 and the KCPT rules in
    // that order; the colour rules follow the family A rules; the
    // universal driver's rules follow the family's; the job-ticket rules
    // come when kdrv-send-kovra-job-ticket becomes supported.
    void AddCommonConstraints1(IConstraintsIntegratorMkII& constraints);
    void AddCommonConstraints2(IConstraintsIntegratorMkII& constraints);
    void AddCommonConstraints3(IConstraintsIntegratorMkII& constraints);
    void AddCommonKCPTConstraints(IConstraintsIntegratorMkII& constraints);
    void AddNewColorUIConstraints(IConstraintsIntegratorMkII& constraints);
    void AddUniversalConstraints(IConstraintsIntegratorMkII& constraints);
    void AddJobTicketConstraints(IConstraintsIntegratorMkII& constraints);
    // The envelope size-type rules, for the family builders that call them.
    void AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& constraints);
    void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& constraints);
    // What the common rule sets read of this object (rules/common/).
    RuleSets::CommonRuleInputs GetCommonRuleInputs() const;

    // ---- members, in the order of the class layout --------------------------
    CKString m_sPort;                     // the printer's port name (the device's address)
    CKString m_sReaderAddress;            // what the readers are given: the port's device address
    CKString m_sReadCommunity;            // SNMP read community name
    _BidiFlag m_eBidi = 0;
    uint64_t m_ullCapabilityFlags = 0;    // the caller's; bit 0 asks for job-status reading
    void* m_hPrinter = nullptr;
    // Driver capability 1984: the driver's page-description-language bits
    // (0x40 PCL XL, 0x80 PCL 5, 0x100 raster, 0x200 PostScript, 0x400 XPS);
    // set once by the constructor.
    uint64_t m_ullDriverCapabilityFlags = 0;
    CKString m_sName;                     // the printer name
    CKString m_sDetectedModel;            // the model text basic device detection read
    CKString m_sUnused1;
    CKString m_sUnused2;
    FeatureIdWithContext m_oMediaTypePath;  // kdrv-effective-col / media-col / media-type
    FeatureIdWithContext m_oMediaSizePath;  // kdrv-effective-col / media-col / kdrv-media-size-option
    int m_iStatusRefreshIntervalMs = kDefaultRefreshIntervalMs;
    int m_iValidityState = kValidityUndecided;
    FeatureServices* m_pFeatureServices = nullptr;                  // not owned
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;   // not owned
    SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;  // not owned
    ICapabilitiesIntegrator* m_pCapabilitiesIntegrator = nullptr;   // not owned
    std::unique_ptr<DeviceStatus> m_pDeviceStatus;  // SNMP or web-service kind; may be absent
    ByteBuffer m_oDeviceCapabilityData;
    // The readers (readers/), made by the constructor; destroyed in the
    // reverse order, each stopping its own threads.
    std::unique_ptr<AutoConfig> m_pAutoConfig;
    std::unique_ptr<AutoConfigKBDS> m_pAutoConfigKBDS;
    std::unique_ptr<DeviceCapabilitiesKBDS> m_pDeviceCapabilitiesKBDS;
    std::unique_ptr<R58CustomType> m_pR58CustomType;
    std::unique_ptr<R58ColorPin> m_pR58ColorPin;
    std::unique_ptr<ZandrelVCDs> m_pZandrelVCDs;
    std::unique_ptr<JobStatus> m_pJobStatus;
    std::unique_ptr<DevCapInterface> m_pDevCapInterface;
    std::unique_ptr<BasicDeviceDetection> m_pBasicDeviceDetection;
    ProductData* m_pProductData = nullptr;  // not owned; may be null
    uint32_t m_uCreationTicks = 0;
    CriticalResource m_oLock;               // "DeviceInterfaceResource"
    bool m_bRestrictionsStarted = false;
    // The driver's installation is not finished (state below 32).
    bool m_bEarlyInstallation = false;
    std::unique_ptr<ContextBasedRestrictions> m_pContextBasedRestrictions;

    // Written by AddWintrellConstraints before it calls any family B
    // builder, for those builders to test; they keep their last values.
    CKString m_oProductUniqueId;
    CKString m_oModelName;
    bool m_bIsColorDevice = false;
};
