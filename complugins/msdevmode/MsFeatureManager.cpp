/*
 * Carries settings in both directions between a platform devmode and the data model.
 * IntegrateSourceData declares the mirrored features while the model is built,
 * UpdateCurrentSettings fills them from the devmode, and SetMsDevmodeFromDataModel writes the
 * model back. Table rows drive the plain features, while paper, input tray, sides and margins have
 * steps of their own because they map to differently shaped model features. The integrators,
 * feature services and observer registry are remembered as plain pointers from those calls and
 * used later by ProcessNotification, so they must stay alive until then. Null pointers there mean
 * that the phase has not been reached, and the code tests for them.
 */
#include "complugins/msdevmode/MsFeatureManager.h"

#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;
using vertical::Path;

namespace {

constexpr int32_t kJob = 2, kCopies = 43, kSides = 46, kMediaCol = 210, kInputTray = 193;
constexpr int32_t kColorSupported = 247, kMargins = 311, kBooklet = 216;
constexpr int32_t kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173;
constexpr int32_t kPclPaperSourceCol = 201, kFitForceToPage = 219, kEffectiveCol = 477, kApplicationCol = 478;
constexpr int32_t kNegativeImageOff = 5200;
constexpr int32_t kUnspecified = 5001, kMixedSizes = 6732, kAutomatic = 7165, kNoScale = 7261;
constexpr int32_t kMarginsNone = 8011;
constexpr int32_t kEdgeToEdgeOff = 5260, kEdgeToEdgeOn = 5261;
constexpr int32_t kColor = 5970, kGrayscale = 5971;
// Limits for the mirrored copies and scale rows. kMaxCopies also replaces an upper limit that is
// zero, negative or greater.
constexpr int32_t kMaxCopies = 9999, kMinScale = 10, kMaxScale = 400;

// A row without a value table holds a plain number. This test has to come before a row's values
// are read, and it decides between the model's integer and option features.
bool IsIntegerFeature(const MsFeatureTableRow& row) { return row.values == nullptr; }

// A dimension in whole units, rounded as the devmode's paper fields are.
int16_t WholeUnits(const Dimension& d, Dimension::UnitsEnum units) {
    // The cast cuts off the fraction, so the added amount rounds positive sizes to the nearest
    // unit: 2159.6 becomes 2160 and 2159.4 becomes 2159. An exact half goes down, 2159.5 giving
    // 2159.
    return static_cast<int16_t>(d.GetValue(units).GetDoubleValue() + 0.499999);
}

int32_t OptionOf(FeatureServices& features, const FeatureIdWithContext& path) {
    // An option without a value reads as kUnspecified, the same as one set to that value, so
    // callers need a single test for both.
    ValueId value;
    return features.GetOptionFeature(path).GetValue(value) ? value.GetValueEnum() : kUnspecified;
}

// A feature of the job itself that the job's list of supported features
// names (the model's support test passes every path of one feature).
bool IsJobFeatureSupported(SourceDataIntegratorInterfaces* integrators, FeatureServices& features, int32_t feature) {
    // Without integrators, as before IntegrateSourceData has run, the model's own support test has
    // to do.
    if (!integrators)
        return features.IsFeatureSupported(Path({feature}), true);
    return integrators->GetCapabilitiesIntegrator().IsFeatureSupportedInParent(FeatureIdWithContext(),
                                                                                vertical::Feature(feature), true, true);
}

bool IsUnscaled(SourceDataIntegratorInterfaces* integrators, FeatureServices& features) {
    return IsJobFeatureSupported(integrators, features, kFitForceToPage) &&
           OptionOf(features, Path({kFitForceToPage})) == kNoScale;
}

bool IsWantedKind(const MsFeatureTableRow& row, int32_t kind) {
    // The two "all" kinds select the same rows; they differ later, where SetMsDevmodeFromDataModel
    // writes the paper for kAllRows but not for kAllRowsToo. An unknown kind selects no row.
    switch (kind) {
        case MsFeatureManager::kAllRows:
        case MsFeatureManager::kAllRowsToo: return true;
        case MsFeatureManager::kPublicRows: return row.publicField;
        case MsFeatureManager::kPrivateRows: return !row.publicField;
        default: return false;
    }
}

}  // namespace

// The base is initialised before the member, so it takes the raw pointer while the argument still
// owns the accessor; the move comes after. On destruction the member goes first, so the base
// destructor must not reach through m_pAccessor.
MsFeatureManager::MsFeatureManager(PrinterHandle, std::unique_ptr<MsDevmodeBase> accessor, KDevmode* kdevmode,
                                   ApplicationFeatureServicesBase* services)
    : MsDevmodeValueMapper(accessor.get(), kdevmode, services), m_pOwnedAccessor(std::move(accessor)) {}

MsFeatureManager::~MsFeatureManager() = default;

CKString MsFeatureManager::GetObserverClassNameHeirarchy() const { return CKString(u"MsFeatureManager"); }

void MsFeatureManager::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    // The change of the model's copies is the signal on which ProcessNotification declares the
    // ranges of the mirrored copies and scale. RegisterForCurrentSettingsChanges takes this
    // registration back and must repeat the same arguments.
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kCopies}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void MsFeatureManager::IntegrateSourceData(SourceDataIntegratorInterfaces& integrators) {
    m_pIntegrators = &integrators;
    ICapabilitiesIntegrator& caps = integrators.GetCapabilitiesIntegrator();
    std::vector<FeatureId> mirrored;
    std::vector<const MsFeatureTableRow*> rows;
    for (const MsFeatureTableRow& row : m_pAccessor->GetApplicableRows()) {
        // The comparison is by address: where the table has several rows for one feature, the row
        // FindRow picks is used and the feature is declared once. The loop variable must stay a
        // reference, since a copy would never match.
        if (!IsMirrored(row) || m_pAccessor->FindRow(row.feature) != &row)
            continue;
        mirrored.push_back(vertical::Feature(row.feature));
        rows.push_back(&row);
    }
    const FeatureIdWithContext job = Path({kJob});
    caps.AddListOfFeaturesSupportedCapability(job, mirrored, true);
    caps.AddListOfFeaturesRequiredCapability(job, mirrored, true);
    ListOfFeaturesRef defaults = integrators.GetDefaultSettings();
    // Starts as false, so that a model giving no value here ends with grayscale as the initial
    // colour mode.
    bool colourSupported = false;
    defaults.GetBooleanFeature(Path({kColorSupported})).GetValue(colourSupported);
    for (const MsFeatureTableRow* row : rows) {
        const FeatureIdWithContext path = Path({row->feature});
        if (IsIntegerFeature(*row)) {
            // Numbers get a default but no option list: scale starts at 100, the others at 1.
            // Ranges for copies and scale follow in ProcessNotification.
            defaults.GetIntegerFeature(path).SetValue(row->feature == FEAT_MS_SCALE ? 100 : 1);
            continue;
        }
        std::vector<ValueId> values;
        // The value table ends at the entry without a display name. Several entries may share one
        // model value, and each model value is offered once, at its first place: entries with
        // model values A, B, A give the options A, B.
        for (const MsValueTableRow* v = row->values; v->displayName; ++v) {
            const ValueId value = vertical::Value(v->modelValue);
            bool seen = false;
            for (const ValueId& known : values)
                seen = seen || known == value;
            if (!seen)
                values.push_back(value);
        }
        caps.AddOptionsCapability(path, values, true);
        // The first table entry is the initial value, so the order of a value table matters.
        // Colour mode is the exception and follows the device's colour support.
        int32_t initial = row->values[0].modelValue;
        if (row->feature == FEAT_MS_COLOR_MODE)
            initial = colourSupported ? kColor : kGrayscale;
        defaults.GetOptionFeature(path).SetValue(vertical::Value(initial), true, false);
    }
    // A booklet is never printed as a negative image.
    if (m_pAccessor->HasMsFeature(FEAT_MS_PS_NEGATIVE_IMAGE)) {
        const Condition booklet(ConstrainableFeature(vertical::Feature(kBooklet)), EQUAL_TO, true);
        const Condition negativeOff(ConstrainableFeature(vertical::Feature(FEAT_MS_PS_NEGATIVE_IMAGE)), EQUAL_TO,
                                    vertical::Value(kNegativeImageOff));
        integrators.GetConstraintsIntegrator().AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(booklet, negativeOff, ConstraintMkIIOptions())));
    }
}

void MsFeatureManager::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    // The copies are watched while the model is being built; from here on the input tray is
    // watched instead.
    observers.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kCopies}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({kMediaCol, kInputTray}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    // Kept so that ProcessNotification can end the tray registration itself.
    m_pCurrentObservers = &observers;
}

void MsFeatureManager::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    observers.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({kMediaCol, kInputTray}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    // Cleared so that ProcessNotification does not unregister a second time.
    m_pCurrentObservers = nullptr;
}

void MsFeatureManager::UpdateCurrentSettings(FeatureServices& featureServices) {
    // Must be set for the tray branch of ProcessNotification, which does nothing without it.
    m_pFeatureServices = &featureServices;
    SetCurrentMsPublicAndPrivateDmSettingsInDataModel(featureServices, kAllRows);
}

// Contributes no attributes: both arguments stay untouched and the result is false.
bool MsFeatureManager::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) { return false; }

void MsFeatureManager::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    // Changes are handled as part of a bundle; a notification of another kind is ignored, and so
    // are bundle entries that are not feature changes.
    if (!bundle)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        // The comparison uses the feature at the end of the path, so the tray registered as
        // {kMediaCol, kInputTray} is recognised by kInputTray.
        const int32_t feature =
            FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum();
        const int32_t settings = change->GetSettingsInstanceId().GetSettingsEnum();
        if (settings == SETTINGS_CAPABILITIES && feature == kCopies && m_pIntegrators) {
            ICapabilitiesIntegrator& caps = m_pIntegrators->GetCapabilitiesIntegrator();
            int32_t lower = 0, upper = 0;
            // A missing range is treated like zero limits, which the next tests replace: 0 to 0
            // becomes 1 to 9999, 1 to 20000 becomes 1 to 9999, and 1 to 999 stays.
            if (!caps.GetIntegerRange(Path({kCopies}), lower, upper))
                lower = upper = 0;
            if (lower <= 0)
                lower = 1;
            if (upper <= 0 || upper > kMaxCopies)
                upper = kMaxCopies;
            if (m_pAccessor->HasMsFeature(FEAT_MS_COPIES))
                caps.AddIntegerRangeCapability(Path({FEAT_MS_COPIES}), lower, upper);
            // The scale range does not depend on the copies; it is a fixed 10 to 400, declared on
            // the same occasion.
            if (m_pAccessor->HasMsFeature(FEAT_MS_SCALE))
                caps.AddIntegerRangeCapability(Path({FEAT_MS_SCALE}), kMinScale, kMaxScale);
        } else if (settings == SETTINGS_CURRENT && feature == kInputTray && m_pFeatureServices) {
            // The registration ends before the tray is written, because that write changes the
            // very feature being watched and would otherwise notify this object again. Nothing
            // here registers anew, so the devmode's tray is put back on the first tray change and
            // later changes are left to stand.
            if (m_pCurrentObservers)
                UnregisterForCurrentSettingsChanges(*m_pCurrentObservers);
            SetInputTrayFromDefaultSource(*m_pFeatureServices);
        }
    }
}

// Writes the rows first, then the fields computed from other features. Kind 0 writes everything;
// kind 1 the public rows, default source, sides and paper; kind 2 the private rows and
// edge-to-edge; kind 3 the same as 0 without the paper.
void MsFeatureManager::SetMsDevmodeFromDataModel(FeatureServices& features, int32_t kind, bool useDefaults) {
    for (const MsFeatureTableRow& row : m_pAccessor->GetApplicableRows()) {
        if (!IsMirrored(row) || !IsWantedKind(row, kind) || m_pAccessor->FindRow(row.feature) != &row)
            continue;
        const FeatureIdWithContext path = Path({row.feature});
        if (IsIntegerFeature(row)) {
            int32_t value = 0;
            // A number without a value leaves the devmode's field as it is unless useDefaults is
            // set; the defaults are those IntegrateSourceData declares.
            if (features.GetIntegerFeature(path).GetValue(value))
                SetReachableFeature(row.feature, value);
            else if (useDefaults)
                SetReachableFeature(row.feature, row.feature == FEAT_MS_SCALE ? 100 : 1);
            continue;
        }
        ValueId value;
        const bool specified = features.GetOptionFeature(path).GetValue(value);
        // An option explicitly set to kUnspecified is treated like one without a value: it is
        // skipped, or replaced by the feature's default with useDefaults. The unspecified number
        // itself is not written to the devmode.
        int32_t model = specified ? value.GetValueEnum() : kUnspecified;
        if (model == kUnspecified) {
            if (!useDefaults)
                continue;
            bool found = false;
            model = GetMsOptionFeatureDefaultValueEnum(row.feature, found);
        }
        SetReachableFeature(row.feature, model);
    }
    // Where the job supports kPclPaperSourceCol, the model's input tray is not carried into the
    // default source.
    if (kind != kPrivateRows && !IsJobFeatureSupported(m_pIntegrators, features, kPclPaperSourceCol))
        SetDefaultSourceFromInputTray(features);
    if (kind != kPublicRows && m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE) &&
        IsJobFeatureSupported(m_pIntegrators, features, kMargins)) {
        ValueId margins;
        features.GetOptionFeature(Path({kMargins})).GetValue(margins);
        // Edge-to-edge printing is derived from the margins: kMarginsNone turns it on, a different
        // value turns it off.
        SetMsFeatureValue(FEAT_MS_INTERNAL_UNI_EDGE_TO_EDGE,
                          margins.GetValueEnum() == kMarginsNone ? kEdgeToEdgeOn : kEdgeToEdgeOff);
    }
    if (kind != kPrivateRows && m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_SIDES_IMAGED)) {
        ValueId sides;
        // Sides that are open in the model leave the devmode's value in place, even with
        // useDefaults.
        if (features.GetOptionFeature(Path({kSides})).GetValue(sides) && sides.GetValueEnum() != kUnspecified)
            SetMsFeatureValue(FEAT_MS_INTERNAL_SIDES_IMAGED, sides.GetValueEnum());
    }
    // kAllRowsToo is left out on purpose of the test, so that kind keeps the devmode's paper.
    // SetMsPaperSize can throw for bad paper data, and by then the other fields have been written.
    if (kind == kAllRows || kind == kPublicRows)
        SetPaperFromDataModel(features);
}

void MsFeatureManager::SetDefaultSourceFromInputTray(FeatureServices& features) {
    if (!m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE))
        return;
    ValueId tray;
    const bool specified = features.GetOptionFeature(Path({kMediaCol, kInputTray})).GetValue(tray);
    // Zero stands for no bin. It remains zero for an open or automatic tray, without a media
    // handler, or when the handler knows no bin, and the form's source is then written in its
    // place.
    uint32_t bin = 0;
    if (specified && tray.GetValueEnum() != kUnspecified && tray.GetValueEnum() != kAutomatic)
        if (MediaHandler* media = features.GetMediaHandlerRef())
            bin = media->GetMsTrayId(tray, true);
    try {
        // The bin is a platform number already, so it goes straight to the accessor marked as
        // such; the mapper's own SetMsFeatureValue takes model values.
        m_pAccessor->SetMsFeatureValue(FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE,
                                       bin ? static_cast<int32_t>(bin) : MsDevmodeBase::kFormSourceBin, MsDevmodeBase::kPlatformValue);
    } catch (const ExceptionMicrosoftFeatureNotFound&) {
        // no place for it in this driver's devmode
    }
}

void MsFeatureManager::SetPaperFromDataModel(FeatureServices& features) {
    MediaHandler* media = features.GetMediaHandlerRef();
    if (!media)
        return;
    // The application's size; with the size open and no scaling the job
    // prints on the output size.
    int32_t option = OptionOf(features, Path({kApplicationCol, kMediaCol, kSizeOption}));
    // The output size stands in for an open application size only when nothing is scaled; with
    // scaling the two may differ, and the devmode's paper is then left alone.
    if (option == kUnspecified && IsUnscaled(m_pIntegrators, features))
        option = OptionOf(features, Path({kEffectiveCol, kMediaCol, kSizeOption}));
    // Mixed sizes have no single width and length to put into the paper fields, so the devmode
    // keeps its paper.
    if (option == kUnspecified || option == kMixedSizes)
        return;
    const PageSize size = media->GetPageSize(vertical::Value(option));
    if (!size.HasEntry())
        return;
    const plat::DevModeView dm = m_pAccessor->GetDevmode();
    // Sizes go over in tenths of a millimetre, a width of 215.9 mm as 2159. The form name is the
    // devmode's own, handed back unchanged, as the model's page size supplies none here.
    SetMsPaperSize(size.GetType(), static_cast<int16_t>(size.GetMsId()),
                   WholeUnits(size.GetWidth(), Dimension::UNITS_10THS_OF_MMS),
                   WholeUnits(size.GetLength(), Dimension::UNITS_10THS_OF_MMS),
                   dm.Name(plat::DevModeLayout::kFormName));
}

void MsFeatureManager::SetReachableFeature(int32_t feature, int32_t modelValue) {
    try {
        // The virtual call keeps the two colour modes in step. The two exceptions caught below
        // mean that the devmode has no place for the feature, so one such row does not stop the
        // caller's loop; other exceptions pass through.
        SetMsFeatureValue(feature, modelValue);
    } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
        // an unknown private layout is never written
    } catch (const ExceptionMicrosoftFeatureNotFound&) {
        // no place for it in this driver's devmode
    }
}

// The reverse of SetMsDevmodeFromDataModel, but kind is read differently: 1 limits the rows to
// three features and skips tray and sides, while the other kinds, 2 included, take every mirrored
// row. The paper is carried over for all of them.
void MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& features, int32_t kind) {
    // Lives until the method returns, so the context covers the writes below.
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_SET_CURRENT_MS_DEVMODE_SETTINGS_IN_DATAMODEL, __FILE__,
        u"MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel", __LINE__, false, CKString()));
    for (const MsFeatureTableRow& row : m_pAccessor->GetApplicableRows()) {
        if (!IsMirrored(row) || m_pAccessor->FindRow(row.feature) != &row)
            continue;
        if (kind == kPublicRows && row.feature != FEAT_MS_ORIENTATION && row.feature != FEAT_MS_SCALE &&
            row.feature != FEAT_MS_RESOLUTION)
            continue;
        const FeatureIdWithContext path = Path({row.feature});
        int32_t value;
        try {
            // Read before the model is touched, so a feature the devmode cannot give keeps its
            // current model value.
            value = GetMsFeatureValue(row.feature);
        } catch (const ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds&) {
            continue;  // an unknown private layout: the default stands
        } catch (const ExceptionMicrosoftFeatureNotFound&) {
            continue;  // no place for it in this driver's devmode
        }
        // Only a change is written: an unchanged setting costs no notification.
        if (IsIntegerFeature(row)) {
            IntegerFeatureRef ref = features.GetIntegerFeature(path);
            int32_t current = 0;
            // A feature without a value is written even if the number matches, because it has to
            // become specified.
            if (!ref.GetValue(current) || current != value)
                ref.SetValue(value);
        } else {
            OptionFeatureRef ref = features.GetOptionFeature(path);
            ValueId current;
            if (!ref.GetValue(current) || current.GetValueEnum() != value)
                ref.SetValue(vertical::Value(value), true, false);
        }
    }
    SetPaperInDataModel(features);
    if (kind == kPublicRows)
        return;
    SetInputTrayFromDefaultSource(features);
    if (!m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_SIDES_IMAGED))
        return;
    ValueId sides;
    const bool specified = features.GetOptionFeature(Path({kSides})).GetValue(sides);
    // The model's sides are replaced only if they have a value already and the devmode's duplex
    // field does not read -1.
    if (specified && m_pAccessor->GetDevmode().Short(plat::DevModeLayout::kDuplex) != -1)
        features.GetOptionFeature(Path({kSides}))
            .SetValue(vertical::Value(GetMsFeatureValue(FEAT_MS_INTERNAL_SIDES_IMAGED)), true, false);
}

void CreateMsFeatureManagerForDevmode(std::unique_ptr<MsFeatureManager>& out, PrinterHandle printer,
                                      KDevmode& kdevmode, int32_t workflowType, IPrintCoreHelper* helper,
                                      ApplicationFeatureServicesBase* services) {
    const plat::DevModeView devmode = kdevmode.GetPublicDevmode();
    std::unique_ptr<MsDevmodeBase> accessor;
    // With workflow type 3 the helper accessor gets null as its first devmode pointer, yet still
    // receives the bytes and length in the arguments after it.
    if (helper)
        accessor = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(printer, helper,
                                                                    workflowType == 3 ? nullptr : devmode.Bytes(),
                                                                    devmode.Bytes(), devmode.Length(), workflowType);
    else
        accessor = std::make_unique<MsDevmodeUsingReverseEngineering>(printer, devmode.Bytes(), devmode.Length(),
                                                                      workflowType);
    // Assigned last, so if building the accessor or manager throws, the caller's previous manager
    // stays in place. The manager keeps the address of kdevmode, which must therefore outlive it.
    out = std::make_unique<MsFeatureManager>(printer, std::move(accessor), &kdevmode, services);
}

void MsFeatureManager::SetInputTrayFromDefaultSource(FeatureServices& features) {
    MediaHandler* media = features.GetMediaHandlerRef();
    if (!media || !m_pAccessor->HasMsFeature(FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE))
        return;
    const int16_t source = m_pAccessor->GetDevmode().Short(plat::DevModeLayout::kDefaultSource);
    // The field is a signed 16-bit number. Going through uint16_t first avoids sign extension, so
    // a stored -1 is looked up as 65535 and not as 4294967295.
    const ValueId tray = media->GetTrayValueId(static_cast<unsigned>(static_cast<uint16_t>(source)));
    OptionFeatureRef ref = features.GetOptionFeature(Path({kMediaCol, kInputTray}));
    ValueId current;
    if (ref.GetValue(current) && current == tray)
        return;
    // A bin that matches no tray clears the model's tray, where storing kUnspecified would leave
    // it specified.
    if (tray.GetValueEnum() == kUnspecified)
        ref.SetIsSpecified(false, false);
    else
        ref.SetValue(tray, true, false);
}

void MsFeatureManager::SetPaperInDataModel(FeatureServices& features) {
    MediaHandler* media = features.GetMediaHandlerRef();
    if (!media)
        return;
    const plat::DevModeView dm = m_pAccessor->GetDevmode();
    const int16_t paper = dm.Short(plat::DevModeLayout::kPaperSize);
    Dimension width(dm.Short(plat::DevModeLayout::kPaperWidth), Dimension::UNITS_10THS_OF_MMS);
    Dimension length(dm.Short(plat::DevModeLayout::kPaperLength), Dimension::UNITS_10THS_OF_MMS);
    // The size is used when both fields are positive; if either is zero or negative, the paper
    // number must supply both. Without a positive number, or with one the media handler does not
    // know, the model keeps its paper.
    if (dm.Short(plat::DevModeLayout::kPaperWidth) <= 0 || dm.Short(plat::DevModeLayout::kPaperLength) <= 0) {
        // A standard paper named by number alone.
        const std::vector<PageSize> sizes = paper > 0 ? media->GetPageSizes(paper, false) : std::vector<PageSize>();
        if (sizes.empty())
            return;
        // Several sizes may carry the same number; the first one is taken.
        width = sizes.front().GetWidth();
        length = sizes.front().GetLength();
    }
    const FeatureIdWithContext optionPath = Path({kApplicationCol, kMediaCol, kSizeOption});
    const FeatureIdWithContext xPath = Path({kApplicationCol, kMediaCol, kMediaSize, kX});
    const FeatureIdWithContext yPath = Path({kApplicationCol, kMediaCol, kMediaSize, kY});
    // The model's size when it is the devmode's already (within rounding),
    // else the best match.
    Dimension x, y;
    // The devmode holds whole tenths, so the sizes are compared with a tolerance of just under
    // half a millimetre: 215.9 and 216.0 mm count as the same, 210.0 and 215.9 do not. A model
    // without both dimensions is not the same size.
    const bool sameSize = features.GetDimensionFeature(xPath).GetValue(x) &&
                          features.GetDimensionFeature(yPath).GetValue(y) &&
                          Dimension::IsEquivalent(x, width, Dimension::UNITS_MMS, 0.499999) &&
                          Dimension::IsEquivalent(y, length, Dimension::UNITS_MMS, 0.499999);
    const int32_t currentOption = OptionOf(features, optionPath);
    PageSize size;
    // Keeping the current option matters where several options share one size: a best match could
    // pick another of them and change the user's selection.
    if (sameSize && currentOption != kUnspecified)
        size = media->GetPageSize(vertical::Value(currentOption));
    // Also reached when the current option has no page-size entry, not just when the size differs.
    if (!size.HasEntry())
        size = media->GetBestMatchPageSize(width, length, ValueId(), false, nullptr);
    if (!size.HasEntry())
        return;
    // Determined before the first write, so the decision rests on the scaling as it was and not on
    // effects of the new application size.
    const bool unscaled = IsUnscaled(m_pIntegrators, features);
    // Groups the writes of one or both collections; the explicit End() closes the group once the
    // last of them is done.
    ScopedMassSet massSet(features);
    WritePaper(features, kApplicationCol, size);
    // Printed unscaled, the devmode's paper is the output size too: the
    // output collection is written after the application's.
    if (unscaled)
        WritePaper(features, kEffectiveCol, size);
    massSet.End();
}

void MsFeatureManager::WritePaper(FeatureServices& features, int32_t collection, const PageSize& size) {
    const int32_t option = size.GetValueId().GetValueEnum();
    OptionFeatureRef ref = features.GetOptionFeature(Path({collection, kMediaCol, kSizeOption}));
    ValueId current;
    // The option is written when it differs, the dimensions below each time. The option goes
    // first.
    if (!ref.GetValue(current) || current.GetValueEnum() != option)
        ref.SetValue(size.GetValueId(), true, false);
    DimensionFeatureRef x = features.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kX}));
    DimensionFeatureRef y = features.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kY}));
    // Mixed sizes have no common dimensions, so old ones are cleared; otherwise they would
    // contradict the option.
    if (option == kMixedSizes) {
        x.SetIsSpecified(false, false);
        y.SetIsSpecified(false, false);
        return;
    }
    x.SetValue(size.GetWidth());
    y.SetValue(size.GetLength());
}
