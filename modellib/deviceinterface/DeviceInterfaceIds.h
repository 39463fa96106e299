/*
 * Gives the device interface its feature and value numbers as plain int constants, with two
 * helpers that turn a number into the data model's enums. The integration code builds feature
 * paths, option lists and its rule table from these ints and converts them with Fe or Va where a
 * typed id is needed. Features and values belong to two different enums but share the type int
 * here, so the compiler can't tell them apart and the k and v prefixes have to. The upgrade list
 * repeats some numbers that also have a named constant, so such a number must be changed in both
 * places.
 */
#pragma once
// The vocabulary numbers the device interface works with: features (k...)
// and values (v...), each with its name.

#include "modellib/datamodel/DataModelIds.h"

namespace DeviceInterfaceIds {

// The cast checks nothing: a mistyped number, or a value constant passed by mistake, compiles and
// names some other feature or none.
inline DataModelIds::tagFeatureEnum Fe(int n) { return static_cast<DataModelIds::tagFeatureEnum>(n); }
// The same unchecked cast for values. It also takes numbers that come from the product data, such
// as the controller family and the company, so those must be numbers of this enum too.
inline DataModelIds::tagValueEnum Va(int n) { return static_cast<DataModelIds::tagValueEnum>(n); }

// ---- features
constexpr int kJob = 2;                               // kdrv-job
// A separate feature from copies (43). Rules 8 and 9 of the integration therefore name each of the
// two with the value 1.
constexpr int kMsCopies = 5;                          // kdrv-ms-copies
// Shares its value numbers with sheet-collate (45): rules 10 and 11 use vUncollated, 5411, for
// both.
constexpr int kMsCollation = 6;                       // kdrv-ms-collation
// Rules 29 to 32 pair it with color-effects-type (115) and use the same value number on both
// sides, for example 5971 with 5971.
constexpr int kMsColorMode = 9;                       // kdrv-ms-color-mode
constexpr int kMsTrueTypeOpt = 11;                    // kdrv-ms-true-type-opt
constexpr int kMsAdvPrintingFeat = 23;                // kdrv-ms-adv-printing-feat
constexpr int kMsPsTrueTypeDlOption = 29;             // kdrv-ms-ps-true-type-dl-option
constexpr int kMsUniTrueTypeDlOption = 32;            // kdrv-ms-uni-true-type-dl-option
constexpr int kMsUniHalftone = 33;                    // kdrv-ms-uni-halftone
constexpr int kJobType = 36;                          // kdrv-job-type
constexpr int kCopies = 43;                           // copies
constexpr int kSheetCollate = 45;                     // sheet-collate
constexpr int kSides = 46;                            // sides
constexpr int kPrintQualityLevel = 52;                // print-quality-level
constexpr int kSendKovraJobTicket = 58;               // kdrv-send-kovra-job-ticket
constexpr int kColorEffectsType = 115;                // color-effects-type
// The rules test it only together with color-adjustment-set (673) at vCustomColorCorrection; see
// rules 34 and 36.
constexpr int kColorOutputCorrection = 143;           // kdrv-color-output-correction
constexpr int kMediaSizeOption = 168;                 // kdrv-media-size-option
constexpr int kMediaType = 175;                       // media-type
// Addressed inside media-col: the path in rule 6 is {210, 193}, not 193 alone.
constexpr int kInputTray = 193;                       // input-tray
constexpr int kJobSaveDisposition = 202;              // job-save-disposition
// A list, so a path that goes on below it needs an item id. The integration uses item 0.
constexpr int kSaveInfo = 203;                        // save-info
constexpr int kSeparatorSheets = 208;                 // separator-sheets
constexpr int kFinishingsCol = 209;                   // finishings-col
constexpr int kMediaCol = 210;                        // media-col
constexpr int kPageLayout = 215;                      // kdrv-page-layout
constexpr int kBooklet = 216;                         // kdrv-booklet
constexpr int kDriverPdl = 231;                       // kdrv-driver-pdl
// Added under installable-options-actual-col as an alias of feature 938. It is also an entry of
// kUpgradeFeatures, under its bare number.
constexpr int kDevJobAccountingSystemSelection = 239; // kdrv-dev-job-accounting-system-selection
constexpr int kColorSupported = 247;                  // color-supported
constexpr int kDevicePrintRate = 249;                 // kdrv-device-printrate
constexpr int kDevicePrintRatePpm = 250;              // kdrv-device-printrateppm
constexpr int kDevicePrintRateUnit = 251;             // kdrv-device-printrateunit
constexpr int kDeviceBidiIpAddress = 257;             // kdrv-device-bidi-ip-address
constexpr int kInstallableOutputDeliveryUnit = 263;   // installable-output-delivery-unit-actual
constexpr int kPrinterControllerFamily = 285;         // kdrv-printer-controller-family
constexpr int kDeviceConnection = 421;                // kdrv-device-connection
// Root of the two media paths the integration stores: {477, 210, 175} for the type and {477, 210,
// 168} for the size.
constexpr int kEffectiveCol = 477;                    // kdrv-effective-col
constexpr int kDeviceAdminOvrDef = 487;               // kdrv-device-admin-ovr-def
constexpr int kDeviceAdminOvrDefCfgLocation = 488;    // kdrv-device-admin-ovr-def-cfg-location
// Stands out of numeric order here, and appears in kUpgradeFeatures as a bare 268.
constexpr int kDeviceOptionalMemory = 268;            // kdrv-device-optional-memory
constexpr int kMsSeparator = 490;                     // kdrv-ms-separator
constexpr int kPrinterModelId = 542;                  // kdrv-printer-model-id
constexpr int kPrinterProductUid = 543;               // kdrv-printer-product-uid
constexpr int kPrinterModelVersion = 544;             // kdrv-printer-model-version
constexpr int kDeviceBidiRefreshRate = 571;           // kdrv-device-bidi-refresh-rate
// The counterpart of 239 for the FDI option: an alias of feature 939, and also an entry of
// kUpgradeFeatures.
constexpr int kDevJobAccountingFdiOptionSelection = 593;  // kdrv-dev-job-accounting-fdi-option-selection
constexpr int kDriverVersionHigh = 594;               // kdrv-driver-version-high
constexpr int kDriverVersionLow = 595;                // kdrv-driver-version-low
constexpr int kDriverUniqueFilenameChars = 596;       // kdrv-driver-unique-filename-chars
// Reached through 202, then item 0 of 203, then 600. Rules 22 to 24 are added only where this
// whole path is supported.
constexpr int kForceColorPdl = 600;                   // force-color-pdl
constexpr int kPrinterCompanyName = 607;              // kdrv-printer-company-name
constexpr int kCbrUserRestricted = 625;               // kdrv-cbr-user-restricted
constexpr int kAdColorAccessControl = 658;            // kdrv-ad-color-access-control
constexpr int kAdColorGroupList = 659;                // kdrv-ad-color-group-list
constexpr int kPrivilegedColorPrint = 660;            // kdrv-privileged-color-print
constexpr int kTrueGrayGraphics = 663;                // kdrv-true-gray-graphics
constexpr int kColorAdjustmentSet = 673;              // color-adjustment-set
// Decides whether job identification offers the banner sheet. One product loses this feature when
// a certain driver flag is set, and the banner sheet value goes with it.
constexpr int kJobSheets = 706;                       // job-sheets
constexpr int kJobSheetsCol = 707;                    // job-sheets-col
constexpr int kBookletTrimWidth = 759;                // booklet-trim-width
constexpr int kBookletMaking = 769;                   // booklet-making
// Gets the default true. Rules 25 to 28 are the ones that name it with false.
constexpr int kUnidrvChangeColorModeOnDoc = 776;      // kdrv-unidrv-changecolormodeondoc
constexpr int kWebLinkSystem = 828;                   // web-link-system
constexpr int kWebLinkSupport = 829;                  // web-link-support
constexpr int kWebLinkSupportBranding = 830;          // web-link-support-branding
constexpr int kWebLinkRegistration = 831;             // web-link-registration
constexpr int kWebLinkSupplies = 832;                 // web-link-supplies
constexpr int kWebLinkDocumentation = 833;            // web-link-documentation
constexpr int kWebLinkHomepage = 834;                 // web-link-homepage
constexpr int kWebLinkSavedJobs = 835;                // web-link-saved-jobs
constexpr int kFinishingBindingEdge = 840;            // kdrv-finishing-binding-edge
constexpr int kSysObjId = 878;                        // sys-obj-id
// The collection that holds the installed options. A path to an installed option starts here, for
// example {926, 1001} in rule 17.
constexpr int kInstallableOptionsActualCol = 926;     // installable-options-actual-col
constexpr int kInstallableMemoryActual = 928;         // installable-memory-actual
constexpr int kJobIdentification = 931;               // kdrv-job-identification
constexpr int kInstallableJobAccountingSystemActual = 938;     // installable-job-accounting-system-actual
constexpr int kInstallableJobAccountingFdiOptionActual = 939;  // installable-job-accounting-fdi-option-actual
constexpr int kInstallableHoldForAuthentication = 942;         // installable-hold-for-authentication-actual
constexpr int kPrintPreview = 963;                    // kdrv-printpreview
constexpr int kEnableBookletTrim = 970;               // kdrv-enable-booklet-trim
constexpr int kSyncAppAndDriverBlackAndWhite = 972;   // kdrv-sync-app-and-driver-black-and-white
constexpr int kPerfectBinding = 984;                  // perfect-binding
constexpr int kWrapCoverCol = 994;                    // wrap-cover-col
constexpr int kInstallablePerfectBinderActual = 1001; // installable-perfect-binder-actual
// Addressed under job-sheets-col (707). Where that path is supported, job identification also
// offers vCustomBannerSheet.
constexpr int kJobSheetCount = 1011;                  // job-sheet-count
constexpr int kXpsMirroredImage = 1021;               // kdrv-xps-mirrored-image
constexpr int kSkipBlankPage = 1032;                  // skip-blank-page
constexpr int kJobNotification = 1043;                // kdrv-job-notification

// The installable-option features that follow upgrades, in their order.
constexpr int kUpgradeFeatures[] = {
    546,  // installable-ascii-job-ticket-actual
    265,  // installable-booklet-module-actual
    756,  // installable-coil-punch-unit-actual
    271,  // installable-duplex-unit-actual
    493,  // installable-enhanced-image-quality-actual
    933,  // installable-envelope-tray-actual
    489,  // installable-finisher-dfa-actual
    270,  // installable-hard-drive-actual
    653,  // installable-high-capacity-feeder-actual
    264,  // installable-hole-punch-unit-actual
    262,  // installable-input-paper-trays-actual
    458,  // installable-inserter-unit-actual
    593,  // kdrv-dev-job-accounting-fdi-option-selection
    239,  // kdrv-dev-job-accounting-system-selection
    267,  // installable-job-storage-actual
    266,  // installable-fax-out-actual
    268,  // kdrv-device-optional-memory
    826,  // installable-output-bin-side-actual
    263,  // installable-output-delivery-unit-actual
    269,  // installable-tuvrel-module-actual
    1022,  // installable-product-family-actual
    492,  // installable-print-engine-actual
    494,  // installable-productivity-pack-actual
    757,  // installable-square-fold-trimmer-actual
    651,  // installable-tri-fold-actual
    1007,  // installable-mailbox-unit-actual
    1012,  // installable-high-capacity-stacker-actual
    942,  // installable-hold-for-authentication-actual
    981,  // installable-heavy-duty-media-kit-actual
    1001,  // installable-perfect-binder-actual
    1048,  // kdrv-ui-installable-fax-passcode
};
// The same with installable-options-actual-col after the 28th (the 32
// installable-option features of the current settings).
constexpr int kUpgradeFeaturesBeforeOptionsCol = 28;

// ---- values
constexpr int vUnspecified = 5001;
constexpr int vMsDownload = 5051;
// ms-off has a number of its own for each feature: 5150 here, 5190 for the mirrored image. The two
// can't be exchanged.
constexpr int vMsOff = 5150;                    // kdrv-ms-adv-printing-feat ms-off
constexpr int vXpsMsOff = 5190;                 // kdrv-xps-mirrored-image ms-off
constexpr int vXpsMsOn = 5191;
constexpr int vMsNative = 5213;
constexpr int vMsNormal = 5240;
constexpr int vMsTrueType = 5250;
constexpr int vUncollated = 5411;
constexpr int vOneSided = 5420;
constexpr int vStandardQuality = 5471;
// Used with three features: color-effects-type, kdrv-ms-color-mode and force-color-pdl.
constexpr int vColor = 5970;
constexpr int vMonochromeGrayscale = 5971;
// Not the same number as vMonochromeGrayscale (5971). Rules 33 and 34 have this one in the trigger
// and 5971 in the target.
constexpr int vAdjustmentMonochrome = 6018;     // color-adjustment-set / kdrv-color-output-correction
constexpr int vAdjustmentAutomatic = 6019;
// With this adjustment set, rules 34 and 36 look at the colour output correction. With another
// set, rules 33 and 35 go by the set itself.
constexpr int vCustomColorCorrection = 6087;
constexpr int vAutomaticTray = 7165;
constexpr int v1Up = 7240;
constexpr int vPdlPs = 7363;
// Default of the accounting system selection. The FDI option selection defaults to a different
// number, vAccountingNotInstalled.
constexpr int vAccountingNone = 7620;
constexpr int vAccountingNotInstalled = 7642;
// The single option offered for the print rate unit.
constexpr int vPagesPerMin = 7700;
constexpr int vStandardFinisherMain = 7814;
constexpr int vSavedPrint = 7900;
constexpr int vDeviceConnectionNone = 8200;
constexpr int vDeviceConnectionConnected = 8201;
constexpr int vDeviceConnectionConnectedWithData = 8202;
constexpr int vDeviceConnectionDisconnected = 8203;
constexpr int vAdminOvrDefaultsEnabled = 8625;
constexpr int vAdminOvrDefaultsDisabled = 8626;
constexpr int vMainTray = 8894;
constexpr int vTrueGrayEnabled = 9470;
constexpr int vTrueGrayDisabled = 9471;
constexpr int vAccessEnabled = 9466;            // kdrv-ad-color-access-control Enabled
constexpr int vPrivilegedYes = 9468;
constexpr int vPrivilegedNo = 9469;
constexpr int vTuvrelSmart = 9830;
constexpr int vSmartQuorvantis = 9831;
constexpr int vBindAutomatic = 9841;
constexpr int vBindOnLongEdge = 9842;
constexpr int vBindOnShortEdge = 9843;
// Offered, and then also made the default, only where job-sheets is supported and has not been
// removed for the product.
constexpr int vPrintIdBannerSheet = 10184;
constexpr int vPrintIdFirstPage = 10185;
constexpr int vPrintIdAllPages = 10186;
constexpr int vHoldPin = 10215;
constexpr int vPrintPreviewOn = 10253;
constexpr int vPrintPreviewOff = 10254;
// The single option of kdrv-enable-booklet-trim, which the integration adds only where a booklet
// trim width is supported.
constexpr int vTrim = 10297;
constexpr int vSyncBwOn = 10301;
constexpr int vNotInstalled = 10323;            // installable-perfect-binder-actual not-installed
constexpr int vCustomBannerSheet = 10343;
constexpr int vNotificationOn = 11001;
constexpr int vNotificationOff = 11002;

}  // namespace DeviceInterfaceIds
