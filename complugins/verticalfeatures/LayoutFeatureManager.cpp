/*
 * Works out how pages are laid out on a sheet (booklet, pages per sheet, margins, scaling) and
 * splits that work between the printer driver and the plug-in. SetPrinterContext must run before
 * IntegrateSourceData, which uses the stored layout choice to declare features and defaults;
 * ProcessNotification then keeps the margins in step with the page language. For a job,
 * ReadLayoutSettings derives the layout fields from the driver's capability bits and the devmode,
 * and the job-attribute and devmode methods act on those fields. MsFeatureManagerAccess reaches
 * the platform features and turns lookup exceptions into plain answers.
 */
#include "complugins/verticalfeatures/LayoutFeatureManager.h"

#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeValueMapper.h"
#include "complugins/verticalfeatures/ImageableArea.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/com/Com.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesReader.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
FeatureId F(int32_t f) { return vertical::Feature(f); }
ValueId V(int32_t v) { return vertical::Value(v); }

// Features.
constexpr int32_t kCopies = 43, kCopiesSelection = 44, kJobType = 36, kBookletImageOrder = 51;
constexpr int32_t kScalingFitTo = 160, kMediaSizeOption = 168, kMediaCol = 210, kPageLayout = 215;
constexpr int32_t kBooklet = 216, kPageLayoutOutlines = 217, kFitForceToPage = 219, kDriverPdl = 231;
constexpr int32_t kControllerFamily = 285, kMargins = 311, kGutterDimension = 312, kGutterCreep = 313;
constexpr int32_t kMarginLeft = 422, kMarginRight = 423, kMarginTop = 424, kMarginBottom = 425;
constexpr int32_t kHonorOutputSize = 751, kBookletMargins = 813;
// Values.
constexpr int32_t kUnspecified = 5001, kMixedSizes = 6732, kFax = 7894;
constexpr int32_t k1Up = 7240, k2Up = 7241, k4Up = 7242, k6Up = 7243, k9Up = 7244, k16Up = 7245;
constexpr int32_t kAutoScale = 7260, kManualScale = 7262, kOutlinesOn = 7610, kOutlinesOff = 7611;
constexpr int32_t kLeftHandFold = 5460, kRightHandFold = 5461;
constexpr int32_t kMarginsStandard = 8010, kMarginsNone = 8011;
constexpr int32_t kPdlPs = 7363, kPdlXps = 7364, kHonorTrue = 9685;
constexpr int32_t kZandrel = 8430, kLumtar = 8432;
constexpr int32_t kUseApplicationCopies = 5400, kOverrideApplicationCopies = 5401, kPrinterDefaultCopies = 5402;
// Platform features and values.
constexpr int32_t kPfCollation = 6, kPfDuplex = 10, kPfPagesPerSheet = 19, kPfBooklet = 20;
constexpr int32_t kPfAdvancedFeatures = 23, kPfPortability = 24;
constexpr int32_t kBookletOff = 5110, kBookletOn = 5111, kMsOn = 5151, kMsPortability = 5161;
constexpr int32_t kCollated = 5410, kTwoSidedShortEdge = 5422;
// Driver capability bits.
constexpr uint64_t kPostScript = 0x200, kXps = 0x400, kBaseDriverBit = 0x1, kInbox = 0x4000;
// Margins of PostScript and XPS drivers, hundredths of a point.
constexpr int32_t kZandrelMargin = 1500, kOtherMargin = 1152;

std::vector<ValueId> Values(std::initializer_list<int32_t> values) {
    std::vector<ValueId> out;
    for (int32_t v : values)
        out.push_back(V(v));
    return out;
}

// Joins three capability groups into one word, which its readers take apart again with the same
// group masks. The methods ending in ForCapabilities receive this word as an argument and so need
// no printer handle.
uint64_t CapabilitiesOf(PrinterHandle printer) {
    PrintDriver driver;
    return driver.GetDriverCapability(printer, PrintDriver::kPdlGroup) |
           driver.GetDriverCapability(printer, PrintDriver::kBaseTypeGroup) |
           driver.GetDriverCapability(printer, PrintDriver::kInboxGroup);
}

int32_t Option(const AttributeBytesReader& reader, int32_t feature) {
    bool found = false;
    const int32_t v = reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found);
    return found ? v : kUnspecified;
}

uint32_t PagesPerSide(int32_t layout) {
    switch (layout) {
    case k2Up: return 2;
    case k4Up: return 4;
    case k6Up: return 6;
    case k9Up: return 9;
    case k16Up: return 16;
    default: return 1;
    }
}

uint32_t GetDword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutDword(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The size in bytes of the job attribute block for each level. The answer 0 marks an unknown
// level, which QueryJobAttributesForCapabilities refuses before it writes anything.
size_t attributeinfo::SizeOfLevel(uint32_t level) noexcept {
    switch (level) {
    case 1: return 28;
    case 2: return 32;
    case 3: return 36;
    case 4: return 56;
    default: return 0;
    }
}

void LayoutFeatureManager::SetPrinterContext(PrinterHandle printer, bool driverHandlesLayout, ProductData* productData) {
    SetPrinterContextForCapabilities(driverHandlesLayout, productData, driverHandlesLayout ? 0 : CapabilitiesOf(printer));
}

void LayoutFeatureManager::SetPrinterContextForCapabilities(bool driverHandlesLayout, ProductData* productData,
                                                            uint64_t capabilities) {
    m_pProductData = productData;
    if (driverHandlesLayout) {
        m_bPostScriptLayout = true;
    } else {
        m_uPdlFlags = capabilities & PrintDriver::kPdlGroup;
        m_uBaseDriverBits = capabilities & PrintDriver::kBaseTypeGroup;
        // The XPS bit overrides the PostScript one: 0x200 alone gives true, 0x600 gives false. The
        // value decides what IntegrateSourceData offers; ReadLayoutSettings does not change it.
        m_bPostScriptLayout = (m_uPdlFlags & kPostScript) && !(m_uPdlFlags & kXps);
    }
    m_bContextSet = true;
}

void LayoutFeatureManager::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) {
    m_pIntegrationObservers = &observerInterfaces;
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({kDriverPdl}),
                                        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void LayoutFeatureManager::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    // The integration-time registration ends here.
    observerInterfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({kDriverPdl}),
                                          FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                          OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // From here on the left margin of the current settings is watched instead; ProcessNotification
    // answers a change of it by writing the four margins together.
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({kMarginLeft}),
                                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void LayoutFeatureManager::UpdateCurrentSettings(FeatureServices& featureServices) {
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
}

bool LayoutFeatureManager::ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
    return vertical::bodies::ExportNothing(nameSpaceId, rawList);
}

void LayoutFeatureManager::Dump(bool verbose) const { vertical::bodies::EmptyDump(verbose); }

void LayoutFeatureManager::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    const FeatureIdWithContext root;
    std::vector<FeatureId> supported;
    // Booklet and pages per sheet are offered only for the PostScript layout. Their options and
    // defaults further down are guarded by the same flag, and the two blocks must stay in step.
    if (m_bPostScriptLayout)
        supported = {F(kBooklet), F(kPageLayout), F(kPageLayoutOutlines), F(kBookletMargins)};
    for (int32_t f : {kMarginLeft, kMarginRight, kMarginTop, kMarginBottom, kGutterCreep, kGutterDimension,
                      kBookletImageOrder, kMargins, kScalingFitTo})
        supported.push_back(F(f));
    caps.AddListOfFeaturesSupportedCapability(root, supported, true);
    caps.AddIntegerRangeCapability(Path({kGutterCreep}), 0, 353);
    caps.AddIntegerRangeCapability(Path({kGutterDimension}), 0, 76200);
    caps.AddIntegerRangeCapability(Path({kScalingFitTo}), 1, 999);
    caps.AddOptionsCapability(Path({kBookletImageOrder}), Values({kLeftHandFold, kRightHandFold}), true);
    caps.AddOptionsCapability(Path({kMargins}), Values({kMarginsStandard, kMarginsNone}), true);

    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetIntegerFeature(Path({kGutterCreep})).SetValue(0);
    defaults.GetIntegerFeature(Path({kGutterDimension})).SetValue(8467);
    defaults.GetOptionFeature(Path({kBookletImageOrder})).SetValue(V(kLeftHandFold), true, false);
    defaults.GetIntegerFeature(Path({kScalingFitTo})).SetValue(100);
    const int32_t family = m_pProductData ? m_pProductData->GetControllerFamily(true) : 0;
    defaults.GetOptionFeature(Path({kMargins}))
        .SetValue(V(family == kLumtar ? kMarginsNone : kMarginsStandard), true, false);

    if (m_bPostScriptLayout) {
        caps.AddOptionsCapability(Path({kPageLayoutOutlines}), Values({kOutlinesOn, kOutlinesOff}), true);
        caps.AddOptionsCapability(Path({kPageLayout}), Values({k1Up, k2Up, k4Up, k6Up, k9Up, k16Up}), true);
        caps.AddOptionsCapability(Path({kBookletMargins}), Values({kMarginsStandard, kMarginsNone}), true);
        defaults.GetBooleanFeature(Path({kBooklet})).SetValue(false);
        // This default takes the controller family from the model's defaults, while kMargins above
        // takes it from the product data, so the family must already be among the defaults at this
        // point.
        ValueId modelFamily;
        defaults.GetOptionFeature(Path({kControllerFamily})).GetValue(modelFamily);
        defaults.GetOptionFeature(Path({kBookletMargins}))
            .SetValue(V(modelFamily.GetValueEnum() == kLumtar ? kMarginsNone : kMarginsStandard), true, false);
        defaults.GetOptionFeature(Path({kPageLayout})).SetValue(V(k1Up), true, false);
        defaults.GetOptionFeature(Path({kPageLayoutOutlines})).SetValue(V(kOutlinesOff), true, false);
    }
}

void LayoutFeatureManager::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pIntegrator)
        return;
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    ValueId pdl, family;
    defaults.GetOptionFeature(Path({kDriverPdl})).GetValue(pdl);
    defaults.GetOptionFeature(Path({kControllerFamily})).GetValue(family);
    // The margin is worked out once for the whole bundle, in hundredths of a point: 1152 is 11.52
    // points, or 0.16 inch, and 1500 is 15 points. Page languages other than PostScript and XPS
    // get 0.
    int32_t margin = 0;
    if (pdl.GetValueEnum() == kPdlPs || pdl.GetValueEnum() == kPdlXps)
        margin = family.GetValueEnum() == kZandrel ? kZandrelMargin : kOtherMargin;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const INotification& entry = it.GetNext();
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&entry);
        // An entry that is not a FeatureChangeNotification renews the default margins. One that is
        // matters only for the left margin of the current settings; other changes are passed over.
        if (!change) {
            for (int32_t f : {kMarginLeft, kMarginRight, kMarginTop, kMarginBottom})
                defaults.GetIntegerFeature(Path({f})).SetValue(margin);
            // The media handler is the manager's; other integrators have none.
            if (auto* manager = dynamic_cast<DataModelManager*>(m_pIntegrator)) {
                const Dimension d(static_cast<double>(margin), Dimension::UNITS_100THS_OF_PTS);
                manager->GetMediaHandler().SetDefaultMargins(d, d, d, d);
            }
        } else if (change->GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CURRENT &&
                   FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum() ==
                       kMarginLeft &&
                   m_pFeatureServices) {
            // The four margins take the computed value, whatever the left one was changed to.
            // Before UpdateCurrentSettings has supplied the feature services, such a change is
            // ignored.
            for (int32_t f : {kMarginLeft, kMarginRight, kMarginTop, kMarginBottom})
                m_pFeatureServices->GetIntegerFeature(Path({f})).SetValue(margin);
        }
    }
}

void LayoutFeatureManager::ReadLayoutSettingsForJob(PrinterHandle printer, const AttributeBytesReader& reader) {
    ReadLayoutSettings(CapabilitiesOf(printer), reader);
}

// Turns the capability bits and the devmode into the layout fields. The query and adjust methods
// call it before they use those fields, because one object may serve several jobs and the values
// of the previous one must not carry over.
void LayoutFeatureManager::ReadLayoutSettings(uint64_t capabilities, const AttributeBytesReader& reader) {
    m_uPdlFlags = capabilities & PrintDriver::kPdlGroup;
    m_uBaseDriverBits = capabilities & PrintDriver::kBaseTypeGroup;
    m_bInboxMode = (capabilities & PrintDriver::kInboxGroup & kInbox) != 0;

    bool found = false;
    m_bBooklet = reader.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kBooklet), &found) && found;
    const int32_t layout = Option(reader, kPageLayout);
    const int32_t jobType = Option(reader, kJobType);
    const int32_t fit = Option(reader, kFitForceToPage);
    const int32_t honour = Option(reader, kHonorOutputSize);
    bool sized = false;
    AttributeBytesIndexedList media;
    if (reader.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kMediaCol), media)) {
        bool present = false;
        const int32_t size = media.GetOptionValue(AttributeBytesFeatureId(kMediaSizeOption), &present);
        sized = present && size != kUnspecified && size != kMixedSizes;
    }
    m_iMarginsOption = Option(reader, kMargins);
    m_iCopiesSelection = Option(reader, kCopiesSelection);
    bool copiesFound = false;
    const int32_t copies = reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(kCopies), &copiesFound);
    m_iCopies = copiesFound ? copies : 1;

    // Scaling to the output size needs either automatic fitting, or an honoured output size
    // together with a definite media size; unspecified and mixed sizes do not count. Fax jobs are
    // left out in both cases.
    m_bScaleToOutputSize = jobType != kFax && (fit == kAutoScale || (honour == kHonorTrue && sized));
    m_iPagesPerSheet = k1Up;
    // The flags are cleared first because the branches that follow only set them; without this a
    // booklet job would leave its flags behind for the next one.
    m_bBookletByPlugin = m_bBookletByPostScript = m_bScalingByBaseDriver = m_bLayoutChanged = false;
    const bool baseDriver = (m_uBaseDriverBits & kBaseDriverBit) != 0;
    if (m_bBooklet) {
        // A PostScript driver outside inbox mode makes the booklet itself. Otherwise the plug-in
        // makes it unless the XPS bit is set, and then neither flag is set. For example, 0x200
        // gives the first case, 0x200 with inbox mode the second and 0x400 the third.
        if ((m_uPdlFlags & kPostScript) && !m_bInboxMode) {
            m_bBookletByPostScript = true;
        } else if (!(m_uPdlFlags & kXps)) {
            m_bBookletByPlugin = true;
            m_bLayoutChanged = true;
        }
    }
    // A booklet wins over pages per sheet: with both in the devmode the sheet value stays at k1Up.
    // A 4-up job without booklet gets k4Up, and counts as a changed layout only with the base
    // driver bit.
    if (layout != kUnspecified && !m_bBooklet) {
        m_iPagesPerSheet = layout;
        if (baseDriver && layout != k1Up)
            m_bLayoutChanged = true;
    }
    if (baseDriver && jobType != kFax && (fit == kAutoScale || fit == kManualScale)) {
        m_bScalingByBaseDriver = true;
        m_bLayoutChanged = true;
    }
}

// This query has a side effect: it reads the job's settings anew and so replaces the layout fields
// held until then.
bool LayoutFeatureManager::IsBookletByPostScriptDriver(PrinterHandle printer, const AttributeBytesReader& reader) {
    ReadLayoutSettingsForJob(printer, reader);
    return m_bBookletByPostScript;
}

int32_t LayoutFeatureManager::QueryJobAttributes(PrinterHandle printer, uint32_t level, uint8_t* block,
                                                 const AttributeBytesReader& reader,
                                                 const DriverCopiesQuery& driverCopies, const uint8_t* publicDevmode,
                                                 size_t devmodeLength) {
    if (!block || level == 0)
        return E_FAIL;
    return QueryJobAttributesForCapabilities(CapabilitiesOf(printer), level, block, reader, driverCopies,
                                             publicDevmode, devmodeLength);
}

int32_t LayoutFeatureManager::QueryJobAttributesForCapabilities(uint64_t capabilities, uint32_t level, uint8_t* block,
                                                                const AttributeBytesReader& reader,
                                                                const DriverCopiesQuery& driverCopies,
                                                                const uint8_t* publicDevmode, size_t devmodeLength) {
    using namespace attributeinfo;
    // The block must hold at least SizeOfLevel(level) bytes, since a level and not a length is
    // passed. A refused call leaves both the block and the layout fields untouched.
    if (!block || level == 0 || SizeOfLevel(level) == 0)
        return E_FAIL;
    ReadLayoutSettings(capabilities, reader);
    if (m_bBookletByPlugin) {
        // The plug-in's booklet puts two job pages on a side while the driver still draws one page
        // per side, so the pages are combined and ordered outside the driver.
        PutDword(block + kJobPagesPerSide, 2);
        PutDword(block + kDrvPagesPerSide, 1);
        PutDword(block + kJobPageOrder, kBookletPrint);
    } else {
        // A 4-up job reports 4 and 4 with PostScript, where the driver places the pages itself,
        // and 4 and 1 otherwise. A booklet made by the PostScript driver reports 1 and 1, because
        // its pages per sheet stay at k1Up.
        const uint32_t pages = PagesPerSide(m_iPagesPerSheet);
        PutDword(block + kJobPagesPerSide, pages);
        PutDword(block + kDrvPagesPerSide, (m_uPdlFlags & kPostScript) ? pages : 1);
        PutDword(block + kJobPageOrder, 0);
    }
    PutDword(block + kDrvPageOrder, 0);
    // Here 0 asks for borders and 1 for none. For plain one-page sides the caller's value stays in
    // the block.
    if (m_bBooklet || m_iPagesPerSheet != k1Up)
        PutDword(block + kBorderFlags, Option(reader, kPageLayoutOutlines) == kOutlinesOn ? 0 : 1);
    const uint32_t jobCopies = GetDword(block + kJobCopies);
    // An empty driverCopies counts as a driver that makes no copies. One that does reports the
    // job's full count. The duplex flags belong to the level 4 block, hence the level test, and
    // the OR keeps flags already set there.
    if (driverCopies && driverCopies()) {
        PutDword(block + kDrvCopies, jobCopies);
        if (level > 3)
            PutDword(block + kDuplexFlags, GetDword(block + kDuplexFlags) | kDontSendExtraPagesForDuplex);
    } else {
        bool collate = false;
        // Only a full-size devmode is sure to contain the collate member, and the DM_COLLATE bit
        // must say that it is in use.
        if (IsFullSizePublicDevmode(publicDevmode, devmodeLength)) {
            const plat::DevModeView dm(const_cast<uint8_t*>(publicDevmode), devmodeLength);
            collate = (dm.Fields() & DM_COLLATE) && dm.Short(plat::DevModeLayout::kCollate) == 1;
        }
        // Three collated copies leave the driver at 1, so that whole documents can be repeated
        // outside it; three uncollated ones are reported as 3.
        PutDword(block + kDrvCopies, collate ? 1 : jobCopies);
    }
    return S_OK;
}

void LayoutFeatureManager::AdjustDevmodeForDocument(PrinterHandle printer, uint8_t* publicDevmode, size_t length,
                                                    PlatformFeatureAccess& features,
                                                    const DriverCopiesQuery& driverCopies) {
    AdjustDevmodeForDocumentForCapabilities(CapabilitiesOf(printer), publicDevmode, length, features, driverCopies,
                                            DriverLoadedContext().IsApplicationOrSplWow64Context());
}

void LayoutFeatureManager::AdjustDevmodeForDocumentForCapabilities(uint64_t capabilities, uint8_t* publicDevmode,
                                                                   size_t length, PlatformFeatureAccess& features,
                                                                   const DriverCopiesQuery& driverCopies,
                                                                   bool applicationContext) {
    // The layout comes from the devmode held by features, while copies and collate are read and
    // written in publicDevmode, so both must describe the same job.
    ReadLayoutSettings(capabilities, features.GetDevmode());
    const bool fullSize = IsFullSizePublicDevmode(publicDevmode, length);
    const bool makesCopies = driverCopies && driverCopies();
    if (makesCopies && fullSize) {
        plat::DevModeView dm(publicDevmode, length);
        const int16_t copies = dm.Short(plat::DevModeLayout::kCopies);
        const int16_t collate = dm.Short(plat::DevModeLayout::kCollate);
        switch (m_iCopiesSelection) {
        case kUnspecified:
        case kUseApplicationCopies:
            if (copies == 1 && collate == 0)
                dm.SetShort(plat::DevModeLayout::kCollate, 1);
            break;
        case kOverrideApplicationCopies:
            // Here the model's copy count decides, not the devmode's. With 1 in the model and 5
            // uncollated in the devmode, collate becomes 1, and the next case then sets the copies
            // to 1 outside an application.
            if (m_iCopies == 1 && collate == 0)
                dm.SetShort(plat::DevModeLayout::kCollate, 1);
            [[fallthrough]];
        case kPrinterDefaultCopies:
            // In an application's process, or in splwow64, the count in the devmode is left as it
            // came.
            if (!applicationContext)
                dm.SetShort(plat::DevModeLayout::kCopies, 1);
            break;
        default:
            break;
        }
    }
    // For XPS drivers the work ends after the copies: none of the platform features that follow is
    // written.
    if (m_uPdlFlags & kXps)
        return;
    const bool advanced = features.IsPlatformFeatureSupported(kPfAdvancedFeatures);
    // The plug-in's booklet needs the advanced features; without them booklet is switched off as
    // for a job that has none.
    const bool bookletByPlugin = advanced && m_bBookletByPlugin;
    // Booklet and pages per sheet share one word of some drivers' devmodes:
    // booklet off is written first, so that the pages per sheet stay.
    if (!bookletByPlugin)
        features.SetPlatformFeatureValue(kPfBooklet, kBookletOff);
    if (features.IsPlatformFeatureSupported(kPfPagesPerSheet))
        features.SetPlatformFeatureValue(kPfPagesPerSheet, m_iPagesPerSheet);
    // Booklet on has to follow the pages per sheet because of the shared word: a booklet job has
    // k1Up there, which would otherwise be the last value written.
    if (bookletByPlugin) {
        features.SetPlatformFeatureValue(kPfDuplex, kTwoSidedShortEdge);
        features.SetPlatformFeatureValue(kPfBooklet, kBookletOn);
        features.SetPlatformFeatureValue(kPfCollation, kCollated);
    }
    if (m_bBookletByPostScript || (m_bBookletByPlugin && (m_uPdlFlags & kPostScript) && m_bInboxMode)) {
        features.SetPlatformFeatureValue(kPfPortability, kMsPortability);
        features.SetPlatformFeatureValue(kPfCollation, kCollated);
        features.SetPlatformFeatureValue(kPfDuplex, kTwoSidedShortEdge);
    }
    // A changed layout means a plug-in booklet, several pages per sheet with the base driver, or
    // scaling by the base driver.
    if (advanced && m_bLayoutChanged)
        features.SetPlatformFeatureValue(kPfAdvancedFeatures, kMsOn);
    // The platform of this system is past the versions that kept the
    // duplex setting aside: the plug-in's saved duplex byte is cleared.
    if (fullSize)
        if (uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(publicDevmode, length))
            block[kSavedDuplexByteOffset] = 0;
}

// ====================================================== platform devmode features

bool MsFeatureManagerAccess::IsPlatformFeatureSupported(int32_t feature) {
    // A feature counts as supported when there is an accessor, its devmode has the feature and the
    // manager supports it, tested in this order so that a null accessor is not used. The two
    // lookup exceptions count as no.
    try {
        const MsDevmodeBase* accessor = m_rManager.GetAccessor();
        return accessor && accessor->HasMsFeature(feature) && m_rManager.IsMsFeatureSupported(feature);
    } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
        return false;
    } catch (const ExceptionMicrosoftFeatureNotFound&) {
        return false;
    }
}

// A feature with no place in the devmode is dropped without a report, so
// AdjustDevmodeForDocumentForCapabilities can write booklet or duplex without asking for support
// first. Exceptions of other kinds still reach the caller.
void MsFeatureManagerAccess::SetPlatformFeatureValue(int32_t feature, int32_t value) {
    try {
        m_rManager.SetMsFeatureValue(feature, value);
    } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
        // an unknown private layout is never written
    } catch (const ExceptionMicrosoftFeatureNotFound&) {
        // no place for it in this driver's devmode
    }
}

// Three kinds of failure give kUnspecified, which Option also returns for an absent setting, so
// callers can treat both alike. The mapping failure is caught only here, where a platform value
// has to be turned into an option of the model.
int32_t MsFeatureManagerAccess::GetPlatformFeatureValue(int32_t feature) {
    try {
        return m_rManager.GetMsFeatureValue(feature);
    } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
        return kUnspecified;
    } catch (const ExceptionMicrosoftFeatureNotFound&) {
        return kUnspecified;
    } catch (const ExceptionMicrosoftDevmodeValueMappingFailed&) {
        return kUnspecified;  // a platform value no option of the model stands for
    }
}
