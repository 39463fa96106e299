/*
 * Carries settings saved under older features or values over to the ones used now, for the default
 * and the current settings. ProcessNotification walks a bundle once: an upgrade that depends on a
 * single feature runs at once, while colour, old trays and scaling are collected per settings
 * instance and run after the loop, in that order. Each upgrade reads the old option through Read
 * and writes the new one, mostly through Write. The default settings come from the integrator and
 * the current ones from the feature services; an instance whose source is still null is skipped.
 */
#include "modellib/datamodel/handlers/UpgradeImportedDataHandler.h"

#include <optional>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/UpgradeServices.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/DriverVersion.h"

using namespace DataModelIds;
using HandlerSupport::Value;

namespace {

// Values read and written by the upgrades.
constexpr int32_t kBannerDisabled = 5430;
constexpr int32_t kBannerEnabled = 5431;
constexpr int32_t kJobStartSheet = 9587;
constexpr int32_t kJobSheetsNone = 9585;
constexpr int32_t kDraftDisabled = 8390;
constexpr int32_t kDraftEnabled = 8391;
constexpr int32_t kTonerSaverStandard = 7060;
constexpr int32_t kTonerSaverNone = 7061;
constexpr int32_t kSavedJob = 8070;
constexpr int32_t kPersonalSavedJob = 8071;
constexpr int32_t kSavedAndPrint = 8072;
constexpr int32_t kSaveContextPublic = 8785;
constexpr int32_t kSaveContextPrivate = 8786;
constexpr int32_t kSaveOnly = 5531;
constexpr int32_t kPrintSave = 5532;
constexpr int32_t kTrappingEnabled = 9560;
constexpr int32_t kTrappingAll = 6000;
// The old and the new binding values belong to the same option, so that upgrade rewrites the
// option in place. The two ranges do not overlap, so a value already upgraded is not matched
// again.
constexpr int32_t kBindAutomaticOld = 9835;
constexpr int32_t kBindLongEdgeOld = 9836;
constexpr int32_t kBindShortEdgeOld = 9837;
constexpr int32_t kBindAutomatic = 9841;
constexpr int32_t kBindLongEdge = 9842;
constexpr int32_t kBindShortEdge = 9843;
constexpr int32_t kNormalEdgeFirst = 5442;
constexpr int32_t kLongEdgeFirst = 5440;
constexpr int32_t kAutoScale = 7260;
constexpr int32_t kNoScale = 7261;
constexpr int32_t kHonorLastOutputSize = 9685;
constexpr int32_t kColor = 5970;
constexpr int32_t kMonochromeGrayscale = 5971;
constexpr int32_t kCorrectionMonochromeGrayscale = 6018;
// Has two roles in the colour upgrade: as a present correction it counts as still open to change,
// and it is also the target for colour output.
constexpr int32_t kCorrectionAutomatic = 6019;
constexpr int32_t kLumtarFamily = 8432;

// Colour data of drivers from this version on needs no upgrade.
constexpr DriverVersion kFirstVersionWithoutColorUpgrade(uint16_t(5092), uint16_t(0), uint16_t(0), uint16_t(0));

using HandlerSupport::PathOf;

// The value of an option and whether it could be read; unspecified when not.
struct Reading {
    ValueId value{VALUE_UNSPECIFIED};
    bool read = false;
    // A failed read gives VALUE_UNSPECIFIED here, so upgrades that compare with a known old value
    // simply match nothing and write nothing.
    int32_t Enum() const { return value.GetValueEnum(); }
};

// The value goes into a local first and is taken over only on success, so whatever GetValue leaves
// behind on failure never gets into the result.
Reading Read(const ListOfFeaturesRef& settings, const FeatureIdWithContext& path)
{
    Reading r;
    ValueId v(VALUE_UNSPECIFIED);
    r.read = settings.GetOptionFeature(path).GetValue(v);
    r.value = r.read ? v : ValueId(VALUE_UNSPECIFIED);
    return r;
}

// The specified flag is passed on to SetValue. Most callers hand over the read flag of the old
// option, so the new option counts as specified just when the old one could be read.
void Write(const ListOfFeaturesRef& settings, const FeatureIdWithContext& path, int32_t value, bool specified)
{
    settings.GetOptionFeature(path).SetValue(ValueId(Value(value)), specified, false);
}

// The parent of a path is the job itself.
bool IsAtJobLevel(const SettingIdWithContext& path) { return !path.HasSettingParent(); }

// What one bundle collected for one settings instance.
struct Collected {
    // A set, so a feature reported twice counts once; the colour upgrade only asks which features
    // were present.
    std::set<FeatureId> colorFeatures;
    std::vector<SharedPtr<FeatureIdWithContext>> oldTrays;
    bool fitForceToPage = false;
    bool honorOutputSize = false;
    bool fitToNewSize = false;

    // Both old scaling features must have come in the bundle and the newer fit-to-new-size must
    // not. Data that already brings fit-to-new-size is left as it is.
    bool WantsScalingUpgrade() const { return fitForceToPage && honorOutputSize && !fitToNewSize; }
};

}  // namespace

std::unique_ptr<UpgradeImportedDataHandler> CreateUpgradeImportedDataHandler()
{
    return std::make_unique<UpgradeImportedDataHandler>();
}

// The list serves both settings instances. A feature added to the switch in ProcessNotification
// needs its path here as well, or its upgrade is never notified.
std::vector<FeatureIdWithContext> UpgradeImportedDataHandler::GetUpgradePaths()
{
    return {
        PathOf({FEATURE_ANY, FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED}),
        PathOf({FEATURE_ANY, FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY}),
        PathOf({FEATURE_KDRV_MS_COLOR_MODE}),
        PathOf({FEATURE_COLOR_EFFECTS_TYPE}),
        PathOf({FEATURE_KDRV_COLOR_OUTPUT_CORRECTION}),
        PathOf({FEATURE_COLOR_ADJUSTMENT_SET}),
        PathOf({FEATURE_KDRV_BANNER_SHEET}),
        PathOf({FEATURE_KDRV_DRAFT_MODE}),
        PathOf({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}),
        PathOf({FEATURE_KDRV_BLACK_ENHANCEMENT_COL_DEPRECATED, FEATURE_BLACK_ENHANCEMENT_LEVEL}),
        PathOf({FEATURE_KDRV_EDGE_ENHANCEMENT_COL_DEPRECATED, FEATURE_ENHANCEMENT_LEVEL}),
        PathOf({FEATURE_KDRV_COLOR_TRAPPING}),
        PathOf({FEATURE_KDRV_FINISHING_BINDING_EDGE}),
        PathOf({FEATURE_FEED_ORIENTATION}),
        PathOf({FEATURE_KDRV_FIT_FORCE_TO_PAGE}),
        PathOf({FEATURE_KDRV_HONOR_OUTPUT_SIZE}),
        PathOf({FEATURE_KDRV_FIT_TO_NEW_SIZE}),
    };
}

void UpgradeImportedDataHandler::RegisterFor(DataModelObserverInterfaces& observerInterfaces,
                                             const SettingsInstanceId& instance)
{
    for (const FeatureIdWithContext& path : GetUpgradePaths())
        observerInterfaces.RegisterUpgradeObserver(*this, instance, path, OBSERVER_PRIORITY_FEATURE_SYNC);
}

// The default settings are watched from this hook and the current settings from the next one;
// ProcessNotification tells them apart again by the instance in each change.
void UpgradeImportedDataHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    RegisterFor(observerInterfaces, SettingsInstanceId(SETTINGS_DEFAULT));
}

void UpgradeImportedDataHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    RegisterFor(observerInterfaces, SettingsInstanceId(SETTINGS_CURRENT));
}

void UpgradeImportedDataHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    // Kept apart because the default and the current settings may both change in one bundle, and
    // features of one must not complete the conditions of the other.
    Collected current, defaults;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const SettingIdWithContext& path = change->GetSettingIdWithContext();
        if (path.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        const bool isCurrent = instance == SETTINGS_CURRENT;
        if (!isCurrent && instance != SETTINGS_DEFAULT)
            continue;
        // The settings of the instance: unknown until its interfaces were handed over.
        std::optional<ListOfFeaturesRef> settings;
        if (isCurrent && m_pFeatureServices != nullptr)
            settings.emplace(m_pFeatureServices->GetFeatures());
        else if (!isCurrent && m_pIntegrator != nullptr)
            settings.emplace(m_pIntegrator->GetDefaultSettings());
        const bool known = settings.has_value();
        Collected& collected = isCurrent ? current : defaults;
        const tagFeatureEnum feature = path.GetSetting().GetFeatureEnum();
        switch (feature) {
        case FEATURE_KDRV_MS_COLOR_MODE:
        case FEATURE_COLOR_EFFECTS_TYPE:
        case FEATURE_KDRV_COLOR_OUTPUT_CORRECTION:
        case FEATURE_COLOR_ADJUSTMENT_SET:
            // The colour upgrade reads and writes job-level paths only, so a colour feature below
            // some other parent must not set it off.
            if (IsAtJobLevel(path))
                collected.colorFeatures.insert(FeatureId(feature));
            break;
        case FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED:
            // The whole path is copied, not just the feature, because the upgrade needs the parent
            // of each tray to place the new one, and several trays with different parents may come
            // in one bundle.
            collected.oldTrays.emplace_back(new FeatureIdWithContext(path));
            break;
        case FEATURE_KDRV_FIT_FORCE_TO_PAGE:
            // The three scaling features only leave a mark here. Whether to upgrade depends on
            // which of them came together, and that is known only after the last entry.
            collected.fitForceToPage = true;
            break;
        case FEATURE_KDRV_HONOR_OUTPUT_SIZE:
            collected.honorOutputSize = true;
            break;
        case FEATURE_KDRV_FIT_TO_NEW_SIZE:
            collected.fitToNewSize = true;
            break;
        // From here on each case depends on its one feature alone, so it can run inside the loop,
        // provided the settings of the instance are known.
        case FEATURE_KDRV_BANNER_SHEET:
            if (known)
                ProcessJobSheetUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_KDRV_DRAFT_MODE:
            if (known)
                ProcessDraftModeUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT:
            if (known)
                ProcessPersonalSavedAndPrintUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_BLACK_ENHANCEMENT_LEVEL:
            if (known)
                ProcessBlackEnhancementUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_ENHANCEMENT_LEVEL:
            if (known)
                ProcessEdgeEnhancementUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_KDRV_COLOR_TRAPPING:
            if (known)
                ProcessColorTrappingUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_KDRV_FINISHING_BINDING_EDGE:
            if (known)
                ProcessFinishingBindingEdgeUpgradeInParticularSettings(*settings);
            break;
        case FEATURE_FEED_ORIENTATION:
            if (known)
                ProcessFeedEdgeUpgradeInParticularSettings(*settings);
            break;
        default:
            break;
        }
    }

    // 1. Colour.
    if (!current.colorFeatures.empty() && m_pFeatureServices != nullptr) {
        // Settings are fetched anew for each step, as those used in the loop lived for one entry
        // only. The upgrade services come from the same source as the settings.
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        ProcessColorUpgradeInParticularSettings(m_pFeatureServices->GetUpgradeServicesRef(), current.colorFeatures,
                                                settings);
    }
    if (!defaults.colorFeatures.empty() && m_pIntegrator != nullptr) {
        ListOfFeaturesRef settings = m_pIntegrator->GetDefaultSettings();
        ProcessColorUpgradeInParticularSettings(m_pIntegrator->GetUpgradeServices(), defaults.colorFeatures, settings);
    }
    // 2. Old trays.
    if (!current.oldTrays.empty() && m_pFeatureServices != nullptr) {
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        ProcessInputTrayUpgradeInParticularSettings(current.oldTrays, settings);
    }
    if (!defaults.oldTrays.empty() && m_pIntegrator != nullptr) {
        ListOfFeaturesRef settings = m_pIntegrator->GetDefaultSettings();
        ProcessInputTrayUpgradeInParticularSettings(defaults.oldTrays, settings);
    }
    // 3. Scaling, where fit-to-new-size is offered.
    if (current.WantsScalingUpgrade() && m_pFeatureServices != nullptr && IsFitToNewSizeSupported()) {
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        ProcessScalingAndFitToSizeInParticularSettings(settings);
    }
    if (defaults.WantsScalingUpgrade() && m_pIntegrator != nullptr && IsFitToNewSizeSupported()) {
        ListOfFeaturesRef settings = m_pIntegrator->GetDefaultSettings();
        ProcessScalingAndFitToSizeInParticularSettings(settings);
    }
}

// Asks the integrator's capabilities when there are any, else the feature services. With neither
// the answer is false and the scaling upgrade does not run.
bool UpgradeImportedDataHandler::IsFitToNewSizeSupported()
{
    const FeatureIdWithContext fit = PathOf({FEATURE_KDRV_FIT_TO_NEW_SIZE});
    // The capabilities' support test of a feature right below the job
    // answers true for every feature, so the path is asked level by level.
    if (m_pIntegrator != nullptr)
        return HandlerSupport::IsPathSupported(m_pIntegrator->GetCapabilitiesIntegrator(), fit);
    return m_pFeatureServices != nullptr && m_pFeatureServices->IsFeatureSupported(fit, true);
}

// Banner sheet 5431 becomes job sheets 9587 and 5430 becomes 9585. Any other value, or a failed
// read, leaves job-sheets untouched.
void UpgradeImportedDataHandler::ProcessJobSheetUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading banner = Read(settings, PathOf({FEATURE_KDRV_BANNER_SHEET}));
    const FeatureIdWithContext sheets = PathOf({FEATURE_JOB_SHEETS});
    if (banner.Enum() == kBannerEnabled)
        Write(settings, sheets, kJobStartSheet, banner.read);
    else if (banner.Enum() == kBannerDisabled)
        Write(settings, sheets, kJobSheetsNone, banner.read);
}

// Draft mode becomes toner-saver: 8391 gives 7060 and 8390 gives 7061. Other readings write
// nothing.
void UpgradeImportedDataHandler::ProcessDraftModeUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading draft = Read(settings, PathOf({FEATURE_KDRV_DRAFT_MODE}));
    const FeatureIdWithContext saver = PathOf({FEATURE_TONER_SAVER});
    if (draft.Enum() == kDraftEnabled)
        Write(settings, saver, kTonerSaverStandard, draft.read);
    else if (draft.Enum() == kDraftDisabled)
        Write(settings, saver, kTonerSaverNone, draft.read);
}

// One old option is spread over two new ones, the save context and the save disposition. 8071 sets
// only the context (8786) and 8072 only the disposition (5532); 8070 can set both.
void UpgradeImportedDataHandler::ProcessPersonalSavedAndPrintUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading old = Read(settings, PathOf({FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT}));
    const FeatureIdWithContext context = PathOf({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_INFO, FEATURE_SAVE_CONTEXT});
    const FeatureIdWithContext disposition = PathOf({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_DISPOSITION});
    switch (old.Enum()) {
    case kPersonalSavedJob:
        Write(settings, context, kSaveContextPrivate, old.read);
        break;
    case kSavedAndPrint:
        Write(settings, disposition, kPrintSave, old.read);
        break;
    case kSavedJob:
        // This case asks the capabilities about each target separately, so a product that supports
        // only one of them gets only that one. Without an integrator there is nothing to ask, and
        // neither is written.
        if (m_pIntegrator != nullptr) {
            const ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
            if (HandlerSupport::IsPathSupported(caps, context))
                Write(settings, context, kSaveContextPublic, old.read);
            if (HandlerSupport::IsPathSupported(caps, disposition))
                Write(settings, disposition, kSaveOnly, old.read);
        }
        break;
    default:
        break;
    }
}

void UpgradeImportedDataHandler::ProcessBlackEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading old =
        Read(settings, PathOf({FEATURE_KDRV_BLACK_ENHANCEMENT_COL_DEPRECATED, FEATURE_BLACK_ENHANCEMENT_LEVEL}));
    // The new collection holds a list, so the path must name an item; the single old level goes to
    // item 0.
    FeatureIdWithContext level;
    level.PushFeature(FeatureId(FEATURE_BLACK_ENHANCEMENT_COL), ListOfValuesItemId(0));
    level.PushFeature(FeatureId(FEATURE_BLACK_ENHANCEMENT_LEVEL));
    // The level is copied unchanged, with no table of values. This write also happens after a
    // failed read: the new level then becomes unspecified and is not marked as specified.
    settings.GetOptionFeature(level).SetValue(old.value, old.read, false);
}

// Works like the black enhancement upgrade: the old level goes as it is to item 0 of the new
// collection, and a failed read is passed on as unspecified.
void UpgradeImportedDataHandler::ProcessEdgeEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading old = Read(settings, PathOf({FEATURE_KDRV_EDGE_ENHANCEMENT_COL_DEPRECATED, FEATURE_ENHANCEMENT_LEVEL}));
    FeatureIdWithContext level;
    level.PushFeature(FeatureId(FEATURE_EDGE_ENHANCEMENT_COL), ListOfValuesItemId(0));
    level.PushFeature(FeatureId(FEATURE_ENHANCEMENT_LEVEL));
    settings.GetOptionFeature(level).SetValue(old.value, old.read, false);
}

// Only the enabled value has a counterpart (9560 becomes 6000); any other reading leaves trapping
// as it was.
void UpgradeImportedDataHandler::ProcessColorTrappingUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const Reading old = Read(settings, PathOf({FEATURE_KDRV_COLOR_TRAPPING}));
    if (old.Enum() == kTrappingEnabled)
        Write(settings, PathOf({FEATURE_TRAPPING}), kTrappingAll, old.read);
}

// Reads and writes the same option, changing only the number: 9835 becomes 9841, 9836 becomes 9842
// and 9837 becomes 9843. Running it twice changes nothing more.
void UpgradeImportedDataHandler::ProcessFinishingBindingEdgeUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const FeatureIdWithContext edge = PathOf({FEATURE_KDRV_FINISHING_BINDING_EDGE});
    const Reading old = Read(settings, edge);
    switch (old.Enum()) {
    case kBindAutomaticOld:
        Write(settings, edge, kBindAutomatic, old.read);
        break;
    case kBindLongEdgeOld:
        Write(settings, edge, kBindLongEdge, old.read);
        break;
    case kBindShortEdgeOld:
        Write(settings, edge, kBindShortEdge, old.read);
        break;
    default:
        break;
    }
}

// Also works in place: 5442 becomes 5440, which no longer matches, so a second run does nothing.
void UpgradeImportedDataHandler::ProcessFeedEdgeUpgradeInParticularSettings(ListOfFeaturesRef& settings)
{
    const FeatureIdWithContext feed = PathOf({FEATURE_FEED_ORIENTATION});
    const Reading old = Read(settings, feed);
    if (old.Enum() == kNormalEdgeFirst)
        Write(settings, feed, kLongEdgeFirst, old.read);
}

// Turns the pair fit-to-page and honor-output-size into fit-to-new-size. Only auto-scale (7260)
// together with 9685 leads to a size; the other combinations clear fit-to-new-size.
void UpgradeImportedDataHandler::ProcessScalingAndFitToSizeInParticularSettings(ListOfFeaturesRef& settings)
{
    const FeatureIdWithContext force = PathOf({FEATURE_KDRV_FIT_FORCE_TO_PAGE});
    const FeatureIdWithContext fit = PathOf({FEATURE_KDRV_FIT_TO_NEW_SIZE});
    const Reading scale = Read(settings, force);
    const Reading newSize = Read(settings, fit);
    // Without auto-scale there is nothing to fit, so the new size is cleared and fit-to-page keeps
    // its value.
    if (scale.Enum() != kAutoScale) {
        Write(settings, fit, VALUE_UNSPECIFIED, false);
        return;
    }
    const Reading honor = Read(settings, PathOf({FEATURE_KDRV_HONOR_OUTPUT_SIZE}));
    // Auto-scale without the honor value 9685 is switched off: fit-to-page becomes 7261, not
    // marked as specified, and the new size is cleared.
    if (honor.Enum() != kHonorLastOutputSize) {
        Write(settings, force, kNoScale, false);
        Write(settings, fit, VALUE_UNSPECIFIED, false);
        return;
    }
    // A new size that can already be read is kept. Otherwise the effective media size is taken,
    // and it counts as specified only if it could be read itself.
    if (!newSize.read) {
        const Reading size =
            Read(settings, PathOf({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}));
        settings.GetOptionFeature(fit).SetValue(size.value, size.read, false);
    }
}

void UpgradeImportedDataHandler::ProcessInputTrayUpgradeInParticularSettings(
    const std::vector<SharedPtr<FeatureIdWithContext>>& oldTrays, ListOfFeaturesRef& settings)
{
    // Each tray is moved on its own, so trays under different parents stay under them.
    for (const SharedPtr<FeatureIdWithContext>& tray : oldTrays) {
        if (!tray || tray->GetFeatureId().GetFeatureEnum() != FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED)
            continue;
        const Reading old = Read(settings, *tray);
        // The parent of the old tray, then media-col, then input-tray.
        FeatureIdWithContext moved(*tray->GetContext());
        // The order of the pushes builds the path from the outside in: an old tray below parent P
        // ends up as P, media-col, input-tray.
        moved.PushFeature(FeatureId(FEATURE_MEDIA_COL));
        moved.PushFeature(FeatureId(FEATURE_INPUT_TRAY));
        // Written even when the old tray could not be read; the new tray then becomes unspecified.
        settings.GetOptionFeature(moved).SetValue(old.value, old.read, false);
    }
}

void UpgradeImportedDataHandler::ProcessColorUpgradeInParticularSettings(UpgradeServices& upgradeServices,
                                                                         const std::set<FeatureId>& changed,
                                                                         ListOfFeaturesRef& settings)
{
    // The upgrade depends on the driver that saved the data, so without its attributes nothing is
    // changed.
    const SharedPtr<DriverVersionAttributes> source = upgradeServices.GetSharedSourceDriverVersionAttributes();
    if (!source)
        return;
    bool known = false;
    const DriverVersion version = source->GetDriverVersion(known);
    // An unknown version is treated like a new one and skipped. The comparison is strict: data
    // from 5091 is upgraded, data from exactly 5092.0.0.0 is not. The family 8432 is left out
    // whatever its version.
    if (source->GetPrinterControllerFamily().GetValueEnum() == kLumtarFamily || !known ||
        !(version < kFirstVersionWithoutColorUpgrade))
        return;
    // Runs only if the bundle brought the colour effects. If it also brought a
    // color-adjustment-set, the data has its own choice, which the writes below would overwrite.
    if (changed.count(FeatureId(FEATURE_COLOR_EFFECTS_TYPE)) == 0 ||
        changed.count(FeatureId(FEATURE_COLOR_ADJUSTMENT_SET)) != 0)
        return;
    const FeatureIdWithContext correction = PathOf({FEATURE_KDRV_COLOR_OUTPUT_CORRECTION});
    const FeatureIdWithContext adjustment = PathOf({FEATURE_COLOR_ADJUSTMENT_SET});
    const int32_t effects = Read(settings, PathOf({FEATURE_COLOR_EFFECTS_TYPE})).Enum();
    const int32_t mode = Read(settings, PathOf({FEATURE_KDRV_MS_COLOR_MODE})).Enum();
    const int32_t current = Read(settings, correction).Enum();
    // Only an automatic or unspecified correction may be replaced; any other value is a definite
    // choice and stops both branches.
    const bool correctionOpen = current == kCorrectionAutomatic || current == VALUE_UNSPECIFIED;
    int32_t target = 0;
    // An unspecified mode agrees with either effects value, but a specified one must match it.
    // Effects 5971 with mode 5971 or unspecified gives 6018, effects 5970 with mode 5970 or
    // unspecified gives 6019, and effects 5971 with mode 5970 leaves the target at 0, meaning no
    // upgrade.
    if ((mode == kMonochromeGrayscale || mode == VALUE_UNSPECIFIED) && effects == kMonochromeGrayscale &&
        correctionOpen)
        target = kCorrectionMonochromeGrayscale;
    else if ((mode == kColor || mode == VALUE_UNSPECIFIED) && effects == kColor && correctionOpen)
        target = kCorrectionAutomatic;
    if (target == 0)
        return;
    // Correction and adjustment set get the same value so that they agree. Both are marked as
    // specified, even where the old correction was unspecified.
    Write(settings, correction, target, true);
    Write(settings, adjustment, target, true);
}
