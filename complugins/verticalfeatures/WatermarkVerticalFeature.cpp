/*
 * Offers the watermarks of the user's definitions file as options of a model feature and, at print
 * time, turns the chosen one into printer data sent through the device context. In the model,
 * IntegrateSourceData builds options, rules and defaults, UpdateCurrentSettings takes hold of the
 * live settings, and ProcessNotification follows changes of selection and file. In printing,
 * DocumentEvent marks the job, then ApplyToDevmode or OnStartDoc leads to CreateWatermark, which
 * works only while that mark stands. Both sides share m_iWatermarkId, m_uPdlFlags and the file
 * path.
 */
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/PclHalftone.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/LayoutFeatureManager.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkTypeCondition.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/com/Com.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "renderingutilities/WatermarkPdl.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
FeatureId F(int32_t f) { return vertical::Feature(f); }
ValueId V(int32_t v) { return vertical::Value(v); }

// Features used by the rules and the print-time reading.
constexpr int32_t kJobType = 36, kBookletImageOrder = 51, kScalingFitTo = 160, kMediaSize = 164;
constexpr int32_t kMediaSizeOption = 168, kMediaCol = 210, kPageLayout = 215, kBooklet = 216;
constexpr int32_t kFitForceToPage = 219, kDriverPdl = 231, kAdvancedPrinting = 23, kControllerFamily = 285;
constexpr int32_t kMargins = 311, kEffectiveCol = 477, kApplicationCol = 478, kHonorOutputSize = 751;
constexpr int32_t kWildcard = 1, kXDimension = 172, kYDimension = 173;
constexpr int32_t kUiNew = 2011, kUiEdit = 2012, kUiDelete = 2013, kUiEnabled = 2014, kUiPreview = 2246;
constexpr int32_t kUiWm = 2280;
// BuildWatermarkConstraints adds one disabling rule for each entry, all triggered by the selection
// of no watermark.
constexpr int32_t kDisabledWhenNone[] = {156, 157, 2305, 2306, 2308, 2309, 2234, 2235, 2240, 2239, 2238, 2237};
constexpr int32_t kUiPaperSize = 2251;
// Values.
constexpr int32_t k1Up = 7240, kNoScale = 7261, kPdlPs = 7363, kPdlXps = 7364, kMsOff = 5150;
constexpr int32_t kHonorTrue = 9685, kRightHandFold = 5461, kFax = 7894, kMsRaster = 5230;
constexpr int32_t kLandscape = 5011, kRotatedLandscape = 5012, k16Up = 7245, kMarginsStandard = 8010;
constexpr int32_t kFamilyA = 8430, kFamilyB = 8431;
// Platform features.
constexpr int32_t kPfGraphicsMode = 31, kPfOrientation = 3, kPfHalftone = 33, kPfResolution = 8;
// The workflow type the feature manager of a job's devmode is made for.
constexpr int32_t kJobDevmodeKind = 5;
// Bits tested against the driver's PDL flags. Where several could be set, the order of the tests
// decides: BuildFlagWord looks at PostScript before PCL 5, while ReadSettingsFromDevmode branches
// on PCL 5 alone.
constexpr uint64_t kPostScript = 0x200, kPcl5 = 0x80, kPclXl = 0x40, kXps = 0x400;
constexpr int32_t kInfoButtonMessage = 40975;
constexpr int16_t kMonochrome = 1;

ConstrainableFeature CF(int32_t f) { return ConstrainableFeature(F(f)); }

Condition Is(int32_t f, const ValueId& v) { return Condition(CF(f), EQUAL_TO, v); }
Condition IsNot(int32_t f, const ValueId& v) { return Condition(CF(f), NOT_EQUAL_TO, v); }
Condition Disable(int32_t f) { return Condition(DisableCondition(CF(f), SET_INCLUDE, ValSet())); }

ConstraintMkIIOptions D21() { return ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS); }

bool EqualsNoCase(const CKString& a, const char16_t* b) { return plat::EqualsNoCase(a.View(), b); }

// The number a value's name spells; -1 for 5001.
int32_t IntegerFromValue(const ValueId& value) {
    if (value.GetValueEnum() == VALUE_UNSPECIFIED)
        return -1;
    // The name is the decimal id that ValueFromWatermarkId gave the value, so a value named "12"
    // yields 12. A name whose conversion throws yields -1, which DeleteSelectedWatermark ignores
    // because it is not above 0.
    try {
        return WatermarkVerticalFeature::IntegerFromString(value.GetValueName());
    } catch (const KovraException&) {
        return -1;
    }
}

CKString DefinitionsPathIn(const CKString& folder) { return folder + u"\\Kovra\\KvrWmV5.ini"; }

// The four public devmode fields the generation may change, put back when
// the guard goes.
class DevmodeFieldsGuard {
public:
    // Reads through a view of the caller's buffer, so the buffer must hold the full public devmode
    // and outlive the guard. CreateWatermark checks the length before it makes one.
    DevmodeFieldsGuard(uint8_t* devmode, size_t length) : m_view(devmode, length) {
        m_fields = m_view.Fields();
        m_paperSize = m_view.Short(plat::DevModeLayout::kPaperSize);
        m_paperWidth = m_view.Short(plat::DevModeLayout::kPaperWidth);
        m_paperLength = m_view.Short(plat::DevModeLayout::kPaperLength);
    }
    // Runs on every way out of CreateWatermark, early returns and exceptions included, so the
    // custom paper that ReadSettingsFromDevmode writes lasts just as long as the generation.
    ~DevmodeFieldsGuard() {
        m_view.SetFields(m_fields);
        m_view.SetShort(plat::DevModeLayout::kPaperSize, m_paperSize);
        m_view.SetShort(plat::DevModeLayout::kPaperWidth, m_paperWidth);
        m_view.SetShort(plat::DevModeLayout::kPaperLength, m_paperLength);
    }
    // A copy would write the saved fields back a second time, at the end of its own life.
    DevmodeFieldsGuard(const DevmodeFieldsGuard&) = delete;
    DevmodeFieldsGuard& operator=(const DevmodeFieldsGuard&) = delete;

private:
    plat::DevModeView m_view;
    uint32_t m_fields;
    int16_t m_paperSize, m_paperWidth, m_paperLength;
};

}  // namespace

// Unspecified here means "not made yet": ValueFromWatermarkId tests for it before it hands out the
// none or the reserved value.
WatermarkVerticalFeature::WatermarkVerticalFeature()
    : m_oSelected(VALUE_UNSPECIFIED), m_oNone(VALUE_UNSPECIFIED), m_oReserved(VALUE_UNSPECIFIED) {}

WatermarkVerticalFeature::~WatermarkVerticalFeature() = default;

int32_t WatermarkVerticalFeature::IntegerFromString(const CKString& text) { return Number(text).GetIntValue(0); }

// ===================================================================== model

void WatermarkVerticalFeature::Initialize(PrinterHandle printer, bool driverHandlesLayout, int32_t) {
    // Dropped before the handle is checked, so even a call that throws leaves no feature services
    // from an earlier use behind.
    m_pFeatureServices = nullptr;
    if (!Printer::IsValidHandle(printer))
        KOVRA_THROW(ExceptionInvalidPrinterHandle, "");
    m_hPrinter = printer;
    m_bDriverHandlesLayout = driverHandlesLayout;
}

CKString WatermarkVerticalFeature::GetWatermarkIniPath() {
    // The path is worked out once and kept. That first call also prepares the file: if none
    // exists, it creates the folder and, when that succeeds, lets Add3PreExistingWm work on the
    // new path.
    if (m_sPath.IsEmpty()) {
        try {
            User user(CKString(u"PrinterDriver"));
            m_sPath = DefinitionsPathIn(user.GetUserApplicationDirectory());
            OperatingSystem os;
            if (!os.FileExists(m_sPath)) {
                // The folder is everything before the last backslash; the test for a position
                // above 0 turns away a path without a folder part.
                const int slash = m_sPath.ReverseFind(u'\\');
                if (slash > 0 && OperatingSystem::CreateDirectoryW(m_sPath.Left(slash)))
                    Add3PreExistingWm(m_sPath);
            }
        } catch (const ExceptionOperatingSystemFailure&) {
            // The path stays; the library finds no file.
        } catch (const ExceptionUserFailure&) {
            // An empty path makes the next call try again. After an operating-system failure the
            // path is already set, so that work is not repeated.
            m_sPath = CKString();
        }
    }
    return m_sPath;
}

bool WatermarkVerticalFeature::IsWatermarkValid() {
    // None and the reserved id count as valid without a look at the file. The reserved id is
    // compared before the range check, so it passes whatever its number is.
    if (m_iWatermarkId == 0 || m_iWatermarkId == kReservedId)
        return true;
    if (m_iWatermarkId < 1)
        return false;
    std::vector<char16_t> name(1024, u'\0');
    int32_t next = 0;
    kWmFindWatermark(GetWatermarkIniPath(), m_iWatermarkId, name.data(), 1024, &next);
    // The buffer starts as zeros, so a first character that is still zero after the call means
    // that the file gave no name for this id.
    return name[0] != u'\0';
}

ValueId WatermarkVerticalFeature::ValueFromWatermarkId(int32_t id, const CKString& displayString) {
    // Once made, the none and reserved values are reused from the members, so rules that were
    // built with them keep matching after the list is rebuilt.
    if (id == 0 && m_oNone.GetValueEnum() != VALUE_UNSPECIFIED)
        return m_oNone;
    if (id == kReservedId && m_oReserved.GetValueEnum() != VALUE_UNSPECIFIED)
        return m_oReserved;
    // Any other id becomes a value whose name is the id in decimal, which IntegerFromValue later
    // parses back; the display string is what the watermark is called in the file.
    const CKString name(std::u16string_view(plat::Utf8ToUtf16(std::to_string(id))));
    return m_pIntegrator->GetCapabilitiesIntegrator().GetValueIdForStringValue(F(kWatermark), name, displayString);
}

void WatermarkVerticalFeature::BuildWatermarkValueList(bool keepId, bool listAll, bool addTypeRule) {
    // Does nothing outside a model. With keepId the method handles just the watermark
    // m_iWatermarkId and relies on the none and reserved values of an earlier full build; without
    // it, the list starts afresh with those two. listAll asks for the file's watermarks.
    // addTypeRule is passed as true by IntegrateSourceData alone, so later rebuilds do not add the
    // rule again.
    if (!m_pIntegrator)
        return;
    const CKString path = GetWatermarkIniPath();
    std::vector<ValueId> values;
    if (listAll)
        values.reserve(32);
    std::vector<char16_t> name(1024, u'\0');
    int32_t next = 0;
    // Asked now because the type of the reserved watermark, recorded further down, depends on
    // whether the file defines it.
    kWmFindWatermark(path, kReservedId, name.data(), 1024, &next);
    const bool reservedInFile = name[0] != u'\0';

    int32_t id = 0;
    if (!keepId) {
        m_oNone = ValueFromWatermarkId(0, TextResourceLoader::LoadStringW(kNoneText));
        m_oReserved = ValueFromWatermarkId(kReservedId, TextResourceLoader::LoadStringW(kReservedText));
        values.push_back(m_oNone);
        values.push_back(m_oReserved);
    } else {
        id = m_iWatermarkId;
    }
    ValueId selected = m_oNone;
    if (listAll) {
        // Each call returns the name for id and puts the following id into next; the walk ends
        // when next is not above 0. If 0 leads to 3, 3 to 7 and 7 to 0, the loop asks for 0, 3 and
        // 7, and an id without a name adds nothing. With keepId there is a single pass.
        do {
            // Cleared on each pass, so that the name of the previous watermark is not taken for an
            // id that has none.
            name[0] = u'\0';
            kWmFindWatermark(path, id, name.data(), 1024, &next);
            if (name[0] != u'\0') {
                const ValueId value = ValueFromWatermarkId(id, CKString(name.data()));
                values.push_back(value);
                if (id == m_iWatermarkId)
                    selected = value;
            }
            id = next;
        } while (!keepId && next > 0);
    }
    // No listed watermark matched the held id. The reserved one is selected by its id, because it
    // was put in without the walk; any other id, such as that of a deleted watermark, becomes 0
    // and the selection none. With listAll false nothing is looked up, so this applies to every id
    // but the reserved one.
    if (selected == m_oNone) {
        if (m_iWatermarkId == kReservedId)
            selected = m_oReserved;
        else
            m_iWatermarkId = 0;
    }
    m_oSelected = selected;
    m_pIntegrator->GetCapabilitiesIntegrator().AddOptionsCapability(Path({kWatermark}), values, keepId);
    for (const ValueId& value : values) {
        if (value.GetValueEnum() == VALUE_UNSPECIFIED)
            continue;
        // A reserved watermark that the file does not define cannot be looked up there, so it is
        // recorded as type 2, which FillValueSet treats as text.
        m_mTypes[value] = (value == m_oReserved && !reservedInFile) ? 2 : kWmGetType(path, IntegerFromValue(value));
    }
    if (addTypeRule) {
        // In a booklet, or in another language than XPS, no bitmap watermark.
        const Condition trigger = IsNot(kDriverPdl, V(kPdlXps)) | Condition(CF(kBooklet), EQUAL_TO, true);
        const Condition target(WatermarkTypeCondition(ConstrainableFeature(F(kWatermark), ContextSet::Job(), SET_INCLUDE),
                                                      NOT_EQUAL_TO, WatermarkTypeCondition::kBitmap, this,
                                                      ConditionOptions()));
        m_pIntegrator->GetConstraintsIntegrator().AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions())));
    }
    // Comes last because the sets are filled from m_mTypes, which the loop above has just updated.
    RecomputeTypeConditionSets();
}

void WatermarkVerticalFeature::BuildWatermarkConstraints() {
    // Read before the rules, since the XPS bit decides below how many of them are added. With an
    // invalid handle the flags keep their former value.
    if (Printer::IsValidHandle(m_hPrinter))
        m_uPdlFlags = vertical::ReadPdlFlags(m_hPrinter);
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), {F(kUiNew), F(kUiEdit), F(kUiDelete), F(kUiEnabled)},
                                              true);
    IConstraintsIntegratorMkII& rules = m_pIntegrator->GetConstraintsIntegrator();
    auto add = [&](const Condition& trigger, const Condition& target, const ConstraintMkIIOptions& options) {
        rules.AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options)));
    };
    // These conditions copy no id but compare with the values made by BuildWatermarkValueList, so
    // that method has to run first; before it, both members are still unspecified.
    const Condition none = Is(kWatermark, m_oNone);
    const Condition reserved = Is(kWatermark, m_oReserved);
    add(none, Disable(kUiNew), D21());
    add(reserved, Disable(kUiDelete), D21());
    add(reserved, Disable(kUiEdit), D21());
    add(none, Disable(kUiEdit), D21());
    add(none, Disable(kUiDelete), D21());
    for (int32_t f : kDisabledWhenNone)
        add(none, Disable(f), D21());
    add(none | Condition(CF(kUiWm), EQUAL_TO, true), Disable(kUiPreview), D21());
    add(none, Disable(kUiPaperSize), D21());
    // The rules above belong to the dialog's watermark controls and hold for every printer. Those
    // below are added just when the driver does the layout itself and the printer's flags lack the
    // XPS bit.
    if (!m_bDriverHandlesLayout || (m_uPdlFlags & kXps))
        return;
    const Condition notPs = IsNot(kDriverPdl, V(kPdlPs));
    const Condition notOneUp = IsNot(kPageLayout, V(k1Up));
    const Condition booklet = Condition(CF(kBooklet), EQUAL_TO, true);
    const Condition honour = Is(kHonorOutputSize, V(kHonorTrue));
    const Condition notEnabled = Condition(CF(kUiEnabled), NOT_EQUAL_TO, true);
    const ConstraintMkIIOptions o0;
    // Rules with these options carry a message number in addition to disabling the control.
    const ConstraintMkIIOptions message = ConstraintMkIIOptions(static_cast<unsigned int>(kInfoButtonMessage)) | D21();
    add(notPs | notOneUp, none, o0);
    add(notPs | booklet, none, o0);
    add(notOneUp | notPs, Disable(kUiNew), D21());
    add(booklet | notPs, Disable(kUiNew), D21());
    add(notPs | IsNot(kWatermark, m_oNone), Condition(CF(kScalingFitTo), EQUAL_TO, 100), o0);
    // Compares two features with each other, not a feature with a constant: the size option in the
    // effective collection against the one in the application's collection. ProcessNotification
    // makes the same comparison for kUiEnabled.
    const Condition sizesDiffer(ConstrainableFeature(F(kMediaSizeOption), Path({kEffectiveCol, kMediaCol})),
                                NOT_EQUAL_TO,
                                ConstrainableFeature(F(kMediaSizeOption), Path({kApplicationCol, kMediaCol})));
    add(notPs | honour | sizesDiffer, none, o0);
    add(notPs | notEnabled, Disable(kWatermark), message);
    add(notPs | notEnabled, Disable(kUiNew), message);
    add(notPs | IsNot(kFitForceToPage, V(kNoScale)), none, o0);
    add(notPs | IsNot(kWatermark, m_oNone), Is(kAdvancedPrinting, V(kMsOff)), o0);
    add(notPs | honour, none, o0);
}

// One of the two pointers must be set. CurrentWatermarkValue checks that before it calls; the
// event handlers check the integrator.
ListOfFeaturesRef WatermarkVerticalFeature::Settings() {
    // The current settings once they are known, else the defaults of the
    // model being built.
    return m_pFeatureServices ? m_pFeatureServices->GetFeatures() : m_pIntegrator->GetDefaultSettings();
}

void WatermarkVerticalFeature::SetWatermarkValue(ListOfFeaturesRef& settings) {
    // Writes the member and not the id, so m_oSelected must be up to date; BuildWatermarkValueList
    // sets it, which is why callers rebuild first.
    settings.GetOptionFeature(Path({kWatermark})).SetValue(m_oSelected, true, false);
}

void WatermarkVerticalFeature::SetTypeFromFile(ListOfFeaturesRef& settings) {
    int32_t type = kTypeNone;
    if (m_iWatermarkId > 0) {
        // The library's type numbers are translated to the model's values: 1 becomes bitmap, 2
        // text, and any other answer none. An id of 0 or below is not looked up and gives none, so
        // m_iWatermarkId must be set before the call.
        const int32_t t = kWmGetType(GetWatermarkIniPath(), m_iWatermarkId);
        type = t == 1 ? kTypeBitmap : t == 2 ? kTypeText : kTypeNone;
    }
    settings.GetOptionFeature(Path({kWatermarkType})).SetValue(V(type), true, false);
}

ValueId WatermarkVerticalFeature::CurrentWatermarkValue() {
    // Settings would dereference a null integrator here, so without either source the answer is
    // unspecified, which IntegerFromValue turns into -1.
    if (!m_pFeatureServices && !m_pIntegrator)
        return ValueId(VALUE_UNSPECIFIED);
    ValueId value(VALUE_UNSPECIFIED);
    Settings().GetOptionFeature(Path({kWatermark})).GetValue(value);
    return value;
}

void WatermarkVerticalFeature::PushSettingsToModel() {
    // Goes to the integrator's defaults directly and not through Settings, which would pick the
    // current settings if feature services were still held.
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    m_oSelected = m_oNone;
    defaults.GetOptionFeature(Path({kWatermark})).SetValue(m_oSelected, true, false);
    int32_t type = kTypeNone;
    if (m_iWatermarkId > 0) {
        const int32_t t = kWmGetType(GetWatermarkIniPath(), m_iWatermarkId);
        type = t == 1 ? kTypeBitmap : t == 2 ? kTypeText : kTypeNone;
    }
    defaults.GetOptionFeature(Path({kWatermarkType})).SetValue(V(type), true, false);
    // The family is read from the defaults, not written; it stays unspecified if they give no
    // value.
    ValueId family(VALUE_UNSPECIFIED);
    defaults.GetOptionFeature(Path({kControllerFamily})).GetValue(family);
    m_iControllerFamily = family.GetValueEnum();
    defaults.GetOptionFeature(Path({kDrawMode})).SetValue(V(m_oInputs.drawMode), true, false);
    defaults.GetOptionFeature(Path({kFirstPage})).SetValue(V(m_oInputs.firstPage), true, false);
}

void WatermarkVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    // Kept before anything else: BuildWatermarkValueList returns at once without an integrator,
    // and BuildWatermarkConstraints and PushSettingsToModel dereference it.
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    const std::vector<FeatureId> features = {F(kWatermark), F(kWatermarkType), F(kDrawMode), F(kFirstPage)};
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
    caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), features, true);
    // The values of this feature are made at run time from the ids in the user's file, so it is
    // declared to take user-defined values and its option list starts empty.
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(FeatureIdWithContext(), F(kWatermark), true);
    caps.AddOptionsCapability(Path({kWatermark}), {}, false);
    caps.AddOptionsCapability(Path({kWatermarkType}), {V(kTypeNone), V(kTypeBitmap), V(kTypeText)}, false);
    caps.AddOptionsCapability(Path({kDrawMode}), {V(kBackground), V(kForeground), V(kBlended)}, false);
    caps.AddOptionsCapability(Path({kFirstPage}), {V(kFirstPageOff), V(kFirstPageOn)}, false);
    // In the spooler the file's watermarks are not listed: the options are none and the reserved
    // one, and the type rule is left out.
    if (!DriverLoadedContext().IsSpoolerContext())
        BuildWatermarkValueList(false, true, true);
    else
        BuildWatermarkValueList(false, false, false);
    // The order is fixed: the rules and the defaults both use the none value that the list
    // building has just made.
    BuildWatermarkConstraints();
    PushSettingsToModel();
}

void WatermarkVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    observerInterfaces.RegisterObserver(*this, current, Path({kWatermark}), changed, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // The size option is watched in both collections, because ProcessNotification compares the two
    // and a change on either side can alter the result.
    observerInterfaces.RegisterObserver(*this, current, Path({kWildcard, kEffectiveCol, kMediaCol, kMediaSizeOption}),
                                        changed, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    observerInterfaces.RegisterObserver(*this, current,
                                        Path({kWildcard, kApplicationCol, kMediaCol, kMediaSizeOption}), changed,
                                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void WatermarkVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    // From here on Settings answers with the current settings and no longer with the defaults, so
    // later list updates reach what the user sees.
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    for (EventEnum e : {EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY, EVENT_DRIVER_UI_REMOVE,
                        EVENT_DRIVER_UI_TAB_ACTIVATED, EVENT_UPDATE_WATERMARK_LIST_NEW,
                        EVENT_UPDATE_WATERMARK_LIST_UPDATE})
        featureServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void WatermarkVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    vertical::bodies::NoOp(observerInterfaces);
}

bool WatermarkVerticalFeature::ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
    return vertical::bodies::ExportNothing(nameSpaceId, rawList);
}

void WatermarkVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    // Two kinds of notification arrive. An event is handled here by its number and ends the call;
    // a bundle of feature changes is worked through below and needs the feature services.
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        const intptr_t parameter = reinterpret_cast<intptr_t>(event->GetParam());
        switch (event->GetEventId().GetEventEnum()) {
        case EVENT_DRIVER_UI_REMOVE:
            // A remove event may concern another feature, so the deletion runs only if the event
            // names the watermark feature.
            if (const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(event))
                if (withFeature->GetFeatureEnum() == kWatermark)
                    OnUiButton(5);
            break;
        case EVENT_DRIVER_UI_MAIN_OK:
            OnUiButton(0);
            break;
        case EVENT_DRIVER_UI_MAIN_CANCEL:
            OnUiButton(2);
            break;
        case EVENT_DRIVER_UI_TAB_ACTIVATED:
            // The event's parameter is kept as the owner window for the message boxes shown later.
            m_hOwner = event->GetParam();
            break;
        case EVENT_UPDATE_WATERMARK_LIST_NEW:
            // The parameter is not an address but the id of the new watermark. The list keeps its
            // options and takes in this one, and the build leaves it in m_oSelected for
            // SetWatermarkValue to write.
            if (parameter >= 1 && m_pIntegrator) {
                m_iWatermarkId = static_cast<int32_t>(parameter);
                BuildWatermarkValueList(true, true, false);
                ListOfFeaturesRef settings = Settings();
                SetWatermarkValue(settings);
            }
            break;
        case EVENT_UPDATE_WATERMARK_LIST_UPDATE:
            m_iWatermarkId = static_cast<int32_t>(parameter);
            if (parameter >= 1 && m_pIntegrator) {
                // A changed watermark may have another name or type, so the whole list is read
                // from the file again instead of one entry.
                BuildWatermarkValueList(false, true, false);
                ListOfFeaturesRef settings = Settings();
                SetWatermarkValue(settings);
            }
            break;
        default:
            break;
        }
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pFeatureServices)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const int32_t feature = vertical::ChangedCurrentValue(it.GetNext());
        if (feature == 0)
            continue;
        // kUiEnabled is true exactly while the effective and the application size options are
        // equal; two unspecified values count as equal. BuildWatermarkConstraints has rules that
        // disable the watermark feature when it is not true.
        if (feature == kMediaSizeOption) {
            ValueId effective(VALUE_UNSPECIFIED), application(VALUE_UNSPECIFIED);
            m_pFeatureServices->GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaSizeOption})).GetValue(effective);
            m_pFeatureServices->GetOptionFeature(Path({kApplicationCol, kMediaCol, kMediaSizeOption}))
                .GetValue(application);
            m_pFeatureServices->GetBooleanFeature(Path({kUiEnabled})).SetValue(effective == application);
            continue;
        }
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        // Of the changes this feature registers for, the selection is the one left here. The value
        // is read first, then its id, because both the validity check and the type lookup work
        // from the id.
        m_oSelected = CurrentWatermarkValue();
        m_iWatermarkId = IntegerFromValue(m_oSelected);
        if (IsWatermarkValid()) {
            SetTypeFromFile(settings);
        } else {
            // The watermark left the file: back to none, without hearing
            // the change made here.
            m_oSelected = m_oNone;
            // Must be 0 before SetTypeFromFile runs, since that method derives the type from the
            // id.
            m_iWatermarkId = 0;
            const SettingsInstanceId current(SETTINGS_CURRENT);
            const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
            // Settings, path, change and priority are the same as in
            // RegisterForCurrentSettingsChanges, and the same again when the observer is restored
            // after both values are written.
            m_pFeatureServices->WithdrawObserver(*this, current, Path({kWatermark}), changed,
                                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
            SetWatermarkValue(settings);
            SetTypeFromFile(settings);
            m_pFeatureServices->RestoreObserver(*this, current, Path({kWatermark}), changed,
                                                OBSERVER_PRIORITY_FEATURE_DEFAULT);
        }
        // Sent after the selection and its type have been brought into line, so a receiver that
        // reads them finds a matching pair.
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_WATERMARK_CHANGED)));
    }
}

int32_t WatermarkVerticalFeature::OnUiButton(int32_t action) {
    // Exceptions end in this method and are shown to the user, so a failed deletion does not break
    // off the delivery of the notification. The result is 0 in every case.
    try {
        switch (action) {
        case 0:
        case 2:
            // The dialog is over, so the borrowed pointers are dropped without releasing anything.
            // Afterwards BuildWatermarkValueList does nothing and CurrentWatermarkValue answers
            // unspecified until a model is integrated again.
            m_pIntegrator = nullptr;
            m_pFeatureServices = nullptr;
            break;
        case 5:
            DeleteSelectedWatermark();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(u"watermarkverticalfeature"), 880,
                                                CKString(u"WatermarkVerticalFeature::OnUiButton"), nullptr, m_hOwner,
                                                CKString(), CKString());
    } catch (...) {
        KovraException::DisplayExceptionMessage(false, false, nullptr, CKString(u"watermarkverticalfeature"), 880,
                                                CKString(u"WatermarkVerticalFeature::OnUiButton"), nullptr, m_hOwner,
                                                CKString(), CKString());
    }
    return 0;
}

void WatermarkVerticalFeature::DeleteSelectedWatermark() {
    const uint32_t rtl = TextResourceLoader::IsRightToLeftLanguage() ? UiPrompts::kRightToLeftReading : 0;
    const int32_t answer = UiPrompts::Current().MessageBox(m_hOwner, TextResourceLoader::LoadStringW(kDeleteQuestion),
                                                           TextResourceLoader::LoadStringW(kDeleteCaption),
                                                           UiPrompts::kYesNo | UiPrompts::kIconWarning | rtl);
    // Any answer but Yes leaves file and selection untouched.
    if (answer != UiPrompts::kIdYes)
        return;
    // Taken from the settings again, so that the watermark deleted is the one selected at this
    // moment and not the one last held in the members.
    m_oSelected = CurrentWatermarkValue();
    m_iWatermarkId = IntegerFromValue(m_oSelected);
    // None (0) and a value without a readable id (-1) have no entry to delete.
    if (m_iWatermarkId <= 0)
        return;
    if (kWmDelete(GetWatermarkIniPath(), m_iWatermarkId)) {
        // With the id at 0 the rebuild finds no match and selects none, which is then written to
        // the settings. A full rebuild is needed so that the deleted watermark leaves the options.
        m_iWatermarkId = 0;
        BuildWatermarkValueList(false, true, false);
        ListOfFeaturesRef settings = Settings();
        SetWatermarkValue(settings);
        return;
    }
    constexpr uint32_t kIconError = 0x10;
    const CKString caption =
        TextResourceLoader::LoadStringW(kErrorCaption1) + u"\n" + TextResourceLoader::LoadStringW(kErrorCaption2);
    UiPrompts::Current().MessageBox(m_hOwner, TextResourceLoader::LoadStringW(kDeleteFailed), caption,
                                    UiPrompts::kOk | kIconError | rtl);
}

// =========================================================== type conditions

void WatermarkVerticalFeature::FillValueSet(const WatermarkTypeCondition& condition, ValSet& values) const {
    const int32_t type = condition.GetWatermarkType();
    // Condition and type map number the types differently: bitmap is 1 in both, but text is 0 in
    // the condition and 2 in the map. With a map of "5" as 1 and "8" as 2, a bitmap condition gets
    // "5", a text condition "8", and kAny takes every entry of the map.
    const int32_t wanted = type == WatermarkTypeCondition::kBitmap ? 1 : 2;
    for (const auto& [value, valueType] : m_mTypes)
        if (type == WatermarkTypeCondition::kAny || valueType == wanted)
            values.Add(value);
    const int32_t treatment = condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
    // Being in the set satisfies EQUAL_TO and defeats NOT_EQUAL_TO. Adding the unspecified value
    // in these two cases therefore makes it satisfy either comparison under treatment 0 and
    // neither under treatment 1.
    if ((condition.GetComparisonEnum() == EQUAL_TO && treatment == 0) ||
        (condition.GetComparisonEnum() == NOT_EQUAL_TO && treatment == 1))
        values.Add(ValueId(VALUE_UNSPECIFIED));
}

void WatermarkVerticalFeature::RegisterTypeCondition(WatermarkTypeCondition& condition) {
    const int32_t treatment = condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
    const int32_t type = condition.GetWatermarkType();
    for (const TypeConditionEntry& e : m_vTypeConditions)
        if (e.treatment == treatment && e.type == type)
            return;  // an equal entry is registered: the condition is left as it is
    // The entry owns a copy of the condition because the caller's reference is not kept.
    // RecomputeTypeConditionSets later uses that copy to learn the type, comparison and treatment
    // to fill for.
    TypeConditionEntry entry{treatment, type, std::make_unique<WatermarkTypeCondition>(condition),
                             SharedPtr<ValSet>(new ValSet())};
    FillValueSet(condition, *entry.values);
    condition.SetValSet(entry.values);
    entry.condition->SetValSet(entry.values);
    // Finds the first entry that sorts after the new one, which keeps the vector ordered by
    // treatment and then type. With (0,1) and (1,0) present, a new (0,2) goes between them.
    const auto at = std::find_if(m_vTypeConditions.begin(), m_vTypeConditions.end(), [&](const TypeConditionEntry& e) {
        return e.treatment > treatment || (e.treatment == treatment && e.type > type);
    });
    m_vTypeConditions.insert(at, std::move(entry));
}

void WatermarkVerticalFeature::RecomputeTypeConditionSets() {
    // An empty map means that no list has been built yet, so the sets are left as they are instead
    // of being emptied.
    if (m_mTypes.empty())
        return;
    for (TypeConditionEntry& e : m_vTypeConditions) {
        // The set is cleared and filled in place, not replaced, and then given to the entry's
        // condition again.
        e.values->Clear();
        FillValueSet(*e.condition, *e.values);
        e.condition->SetValSet(e.values);
    }
}

// =============================================================== print time

int32_t WatermarkVerticalFeature::DocumentEvent(PrinterHandle printer, HDC deviceContext) {
    // Opens the job for watermarks: CreateWatermark gives up unless it reads this very marker from
    // the job.
    VirtualizedPDevJobDataMgr(deviceContext, printer, 0u).SetDwordValue(vertical::item::kWatermarkMarker,
                                                                        vertical::kDocumentStartMarker);
    return 0;
}

int32_t WatermarkVerticalFeature::ClearJobMarker(PrinterHandle printer, HDC deviceContext) {
    // Overwrites the start marker, after which CreateWatermark leaves the job alone.
    VirtualizedPDevJobDataMgr(deviceContext, printer, 0u).SetDwordValue(vertical::item::kWatermarkMarker,
                                                                        vertical::kDocumentEndMarker);
    return 0;
}

int32_t WatermarkVerticalFeature::ApplyToDevmode(PrinterHandle printer, HDC deviceContext, uint8_t* devmode,
                                                 size_t length, PlatformFeatureAccess* features) {
    // The work is done outside the spooler only; there the method answers 0 before it touches
    // printer or devmode.
    if (DriverLoadedContext().IsSpoolerContext())
        return 0;
    Initialize(printer, m_bDriverHandlesLayout, 1);
    // Works on the caller's own devmode. The result is not passed on, so the caller gets 0 even if
    // no watermark could be made.
    CreateWatermark(printer, deviceContext, devmode, length, features);
    return 0;
}

int32_t WatermarkVerticalFeature::OnStartDoc(PrinterHandle printer, HDC deviceContext, PlatformFeatureAccess* features) {
    if (DriverLoadedContext().IsSpoolerContext())
        return 0;
    std::vector<uint8_t> devmode;
    // The devmode comes from the job's store into a local buffer, so what the generation writes
    // stays in that buffer. No handler stands around this call, so a driver failure while the
    // flags are read goes to the caller.
    VirtualizedPDevJobDataMgr(deviceContext, printer, vertical::PdlFlagsOrThrow(printer), 0u)
        .GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    Initialize(printer, m_bDriverHandlesLayout, 1);
    // A missing or empty devmode item becomes a null pointer, which CreateWatermark turns away.
    CreateWatermark(printer, deviceContext, devmode.empty() ? nullptr : devmode.data(), devmode.size(), features);
    return 0;
}

uint32_t WatermarkVerticalFeature::BuildFlagWord(const FlagInputs& in) {
    // Depends on its inputs alone. A blended watermark on a PostScript printer, one page up,
    // portrait, with nothing else set gives 0x2 + 0x4 + 0x800 = 0x806. The same job several pages
    // up from IEXPLORE.EXE adds 0x40 and 0x20000 and gives 0x20846.
    uint32_t flags = 0;
    // Foreground sets neither bit; any mode other than blended and foreground, an unknown one
    // included, is marked 0x10.
    if (in.drawMode == kBlended)
        flags |= 0x2;
    else if (in.drawMode != kForeground)
        flags |= 0x10;
    if (in.firstPage == kFirstPageOn)
        flags |= 0x20;
    // PostScript wins if both bits are present: flags of 0x280 give 0x4 and never 0x8. For PCL 5
    // the bit also needs the raster graphics mode.
    if (in.pdlFlags & kPostScript)
        flags |= 0x4;
    else if ((in.pdlFlags & kPcl5) && in.graphicsMode == kMsRaster)
        flags |= 0x8;
    if (in.layoutByDriver) {
        flags |= 0x80;
        if (in.rightHandFold)
            flags |= 0x10000;
    }
    // An unspecified layout is treated like one page per sheet.
    if (in.pageLayout != k1Up && in.pageLayout != kUnspecified)
        flags |= 0x40;
    // Exactly one of the three orientation bits is set; 0x800 stands for everything that is not
    // one of the two landscape values, an unspecified orientation included.
    flags |= in.orientation == kLandscape ? 0x1000 : in.orientation == kRotatedLandscape ? 0x2000 : 0x800;
    if (in.rawDataType)
        flags |= 0x100;
    if (in.controllerFamily == kFamilyA)
        flags |= 0x8000;
    if (in.controllerFamily == kFamilyB)
        flags |= 0x200000;
    // Computed from bits 0x4 and 0x40 set above, so it has to stay below those steps. It gates the
    // application bits and suppresses the render-setting bit.
    const bool psNup = (flags & 0x4) && (flags & 0x40);
    // The whole file name with its extension must match; case does not matter.
    if (psNup && (EqualsNoCase(in.applicationName, u"IEXPLORE.EXE") || EqualsNoCase(in.applicationName, u"IEUSER.EXE")))
        flags |= 0x20000;
    if (psNup && EqualsNoCase(in.applicationName, u"FIREFOX.EXE"))
        flags |= 0x400000;
    if (in.renderSetting && !psNup)
        flags |= 0x40000;
    if (in.margins == kMarginsStandard)
        flags |= 0x80000;
    if (in.honorOutputSize == kHonorTrue)
        flags |= 0x800000;
    if (in.pageLayout == k16Up)
        flags |= 0x100000;
    return flags;
}

void WatermarkVerticalFeature::ReadSettingsFromDevmode(PrinterHandle printer, uint8_t* devmode, size_t length,
                                                       PlatformFeatureAccess* features) {
    if (!devmode)
        return;
    KDevmode reader(devmode, length, true);
    // Cleared before the early returns, so the application name of an earlier job is not carried
    // into this one.
    m_oInputs.applicationName = CKString();
    if (reader.IsAttributeBytesListEmpty())
        return;
    bool found = false;
    CKString name;
    reader.GetAttributeBytesIndexedListRef().GetOptionValueOrNewId(AttributeBytesFeatureId(kWatermark), name, &found);
    // A missing or empty option means no watermark. The method then stops, and the remaining
    // inputs are not refreshed; CreateWatermark does not use them for an id of 0.
    m_iWatermarkId = found && !name.IsEmpty() ? IntegerFromString(name) : 0;
    if (m_iWatermarkId == 0)
        return;
    auto option = [&](int32_t feature, int32_t fallback) {
        bool present = false;
        const int32_t v = reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &present);
        // A missing attribute is told apart from a stored one by the flag, not by the value, and
        // gets the caller's fallback.
        return present ? v : fallback;
    };
    uint32_t source = 0;
    if (const ByteBuffer* saved = reader.GetAttribute(kSavedDefaultSourceAttribute); saved && saved->size() >= 2) {
        // The attribute holds the number low byte first: the bytes 0x0F 0x01 give 0x010F, which is
        // 271. Fewer than two bytes leave the devmode's source as it is.
        source = uint32_t(saved->data()[0]) | uint32_t(saved->data()[1]) << 8;
        plat::DevModeView(devmode, length).SetShort(plat::DevModeLayout::kDefaultSource, static_cast<int16_t>(source));
    }
    reader.GetStringAttribute(2, m_oInputs.applicationName);
    m_oInputs.controllerFamily = option(kControllerFamily, kUnspecified);
    m_oInputs.drawMode = option(kDrawMode, kBlended);
    m_oInputs.firstPage = option(kFirstPage, kFirstPageOff);
    m_oInputs.rightHandFold = option(kBookletImageOrder, kUnspecified) == kRightHandFold;
    // ReadPdlFlags also answers 0 when the read fails, so 0 is taken as "not known" and the read
    // is tried up to twice.
    if (m_uPdlFlags == 0)
        m_uPdlFlags = vertical::ReadPdlFlags(printer);
    if (m_uPdlFlags == 0)
        m_uPdlFlags = vertical::ReadPdlFlags(printer);
    m_oInputs.pdlFlags = m_uPdlFlags;
    if (m_uPdlFlags & kPcl5) {
        // For PCL 5 the layout inputs are fixed to one page and no driver layout, which keeps bits
        // 0x40 and 0x80 out of the flag word. The graphics mode is read in this branch alone
        // because BuildFlagWord uses it just with the PCL 5 bit.
        m_oInputs.graphicsMode = features ? features->GetPlatformFeatureValue(kPfGraphicsMode) : kUnspecified;
        m_oInputs.layoutByDriver = false;
        m_oInputs.pageLayout = k1Up;
    } else {
        LayoutFeatureManager layout;
        m_oInputs.layoutByDriver = layout.IsBookletByPostScriptDriver(printer, reader);
        m_oInputs.pageLayout = option(kPageLayout, kUnspecified);
        if (m_oInputs.layoutByDriver) {
            // The effective media size as a custom paper of the devmode.
            AttributeBytesIndexedList effective, media, size;
            bool hasWidth = false, hasLength = false;
            // The size lies three levels deep, and each step needs the one before it. If a level
            // is missing, the devmode keeps its paper.
            if (reader.GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kEffectiveCol), effective) &&
                effective.GetCollection(AttributeBytesFeatureId(kMediaCol), media) &&
                media.GetCollection(AttributeBytesFeatureId(kMediaSize), size)) {
                const Dimension x = size.GetDimensionValue(AttributeBytesFeatureId(kXDimension), &hasWidth);
                const Dimension y = size.GetDimensionValue(AttributeBytesFeatureId(kYDimension), &hasLength);
                const int32_t width = static_cast<int32_t>(x.GetDoubleValue(Dimension::UNITS_10THS_OF_MMS, 0.499999));
                const int32_t height = static_cast<int32_t>(y.GetDoubleValue(Dimension::UNITS_10THS_OF_MMS, 0.499999));
                // The devmode holds paper sizes as signed 16-bit tenths of a millimetre, so both
                // must lie between 1 and 32767. A4 gives 2100 by 2970; a length of 4 metres would
                // be 40000 and is left out.
                if (hasWidth && hasLength && width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX) {
                    plat::DevModeView dm(devmode, length);
                    // 256 is the Windows number for a user-defined paper, for which width and
                    // length count.
                    dm.SetShort(plat::DevModeLayout::kPaperSize, 256);
                    dm.SetShort(plat::DevModeLayout::kPaperWidth, static_cast<int16_t>(width));
                    dm.SetShort(plat::DevModeLayout::kPaperLength, static_cast<int16_t>(height));
                    // Width and length are marked as valid, paper size and form name as not, so
                    // that neither overrides the measures. Fields of 0x10003 become 0x1 after the
                    // mask and 0xD with the two new bits.
                    dm.SetFields((dm.Fields() & ~uint32_t(0x2 | 0x10000)) | 0xC);
                }
            }
        }
    }
    if (features)
        m_oInputs.orientation = features->GetPlatformFeatureValue(kPfOrientation);
}

int32_t WatermarkVerticalFeature::CreateWatermark(PrinterHandle printer, HDC deviceContext, uint8_t* devmode,
                                                  size_t length, PlatformFeatureAccess* features) {
    // The length check comes before the guard below and everything else that reads public devmode
    // fields. Unusable arguments are not an error: the answer is 0, as for a job without a
    // watermark.
    if (!Printer::IsValidHandle(printer) || !deviceContext || !devmode || length < plat::DevModeLayout::kFullSize)
        return 0;
    int32_t result = 0;
    // Made outside the try block, so the fields are put back after the handlers too.
    const DevmodeFieldsGuard restore(devmode, length);
    try {
        VirtualizedPDevJobDataMgr jobData(deviceContext, printer, vertical::PdlFlagsOrThrow(printer), 0u);
        uint32_t marker = 0, internal = 0;
        jobData.GetDwordValue(vertical::item::kWatermarkMarker, marker);
        // A failed read leaves marker at 0, which is not the start marker, so the job gets no
        // watermark.
        if (marker != vertical::kDocumentStartMarker)
            return 0;
        // Here a failed read does not stop the work: as in MayRunDocumentStep, the job is then
        // taken for an application's.
        if (jobData.GetDwordValue(vertical::item::kInternalJob, internal) && internal != 0)
            return 0;
        m_uPdlFlags = vertical::ReadPdlFlags(printer);
        // A printer whose flags show none of these three languages ends here: 0x400 alone does,
        // and so does the 0 of a failed read.
        if (!(m_uPdlFlags & (kPostScript | kPcl5 | kPclXl)))
            return 0;
        // Without the caller's access the platform settings are read from the
        // devmode itself, through a feature manager of its own (none when the
        // devmode's layout gives it none: they read as unspecified).
        KDevmode own(devmode, length, false);
        // The access object is built on the manager, so it is declared after it and destroyed
        // before it.
        std::unique_ptr<MsFeatureManager> manager;
        std::unique_ptr<MsFeatureManagerAccess> access;
        if (!features) {
            try {
                CreateMsFeatureManagerForDevmode(manager, printer, own, kJobDevmodeKind, nullptr, nullptr);
                access = std::make_unique<MsFeatureManagerAccess>(*manager, own);
                features = access.get();
            } catch (const KovraException&) {
                // features is still null at this point, and the later reads check for that.
                manager.reset();
            }
        }
        ReadSettingsFromDevmode(printer, devmode, length, features);
        // Covers none (0) and negative ids, before any of the costlier steps below.
        if (m_iWatermarkId <= 0)
            return 0;

        uint32_t jobId = 0;
        jobData.GetDwordValue(vertical::item::kJobId, jobId);
        plat::JobInfo info;
        // The spooler is asked only when the job id is known. Without an id, or if the query
        // fails, the job counts as not raw.
        m_oInputs.rawDataType = jobId != 0 && plat::GetJob(printer, jobId, 1, info) == plat::ERROR_SUCCESS &&
                                plat::EqualsNoCase(info.dataType, u"raw");
        // The escape carries no data in either direction; what counts is whether its return value
        // differs from 0.
        m_oInputs.renderSetting = plat::ExtEscape(deviceContext, kEscapeRenderSetting, 0, nullptr, 0, nullptr) != 0;

        CKString printerName;
        if (!Printer::GetPrinterName(printer, printerName))
            return E_FAIL;
        KDevmode copy(devmode, length, false);
        KDevmode reader(devmode, length, true);
        bool listPresent = false;
        int32_t jobType = kUnspecified;
        if (!reader.IsAttributeBytesListEmpty()) {
            bool found = false;
            const int32_t v = reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kJobType), &found);
            jobType = found ? v : kUnspecified;
            listPresent = true;
            bool present = false;
            const int32_t margins = reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kMargins), &present);
            // Missing margins or a missing honour setting become unspecified, and neither then
            // sets a bit in the flag word.
            m_oInputs.margins = present ? margins : kUnspecified;
            const int32_t honour =
                reader.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kHonorOutputSize), &present);
            m_oInputs.honorOutputSize = present ? honour : kUnspecified;
        }
        // Comes after the last input is filled in: the settings from the devmode, the data type,
        // the render setting, the margins and the output size.
        const uint32_t flags = BuildFlagWord(m_oInputs);

        WorkflowObject workflow(printer);
        // The product data is obtained from workflow, a local object that has to live until the
        // generation below is done.
        ProductData* product = GetJobProductData(printer, workflow);
        if (!product)
            return E_FAIL;
        ByteBuffer halftone, trc;
        SIZE size{0, 0};
        // Halftone data is made just for PCL 5 jobs that are monochrome or faxes. For all others
        // the generator gets empty buffers and a size of 0 by 0.
        if (m_uPdlFlags & kPcl5) {
            const bool monochrome =
                plat::DevModeView(devmode, length).Short(plat::DevModeLayout::kColor) == kMonochrome;
            if (monochrome || jobType == kFax) {
                const int32_t mode = features ? features->GetPlatformFeatureValue(kPfHalftone) : kUnspecified;
                const int32_t resolution = features ? features->GetPlatformFeatureValue(kPfResolution) : kUnspecified;
                HalftoneJob job = PclHalftone::DescribeJob(printer, *product, &copy, mode, resolution);
                // A fax is rendered in monochrome even if its devmode asks for colour.
                job.monochrome = job.monochrome || jobType == kFax;
                PclHalftone::RenderBitmapWithHalftone(job, halftone, size, trc, true);
            }
        }
        uint8_t* list = Gen5kGenerateWmPDL(deviceContext, devmode, length, printerName, GetWatermarkIniPath(),
                                           m_iWatermarkId, 100, flags, static_cast<uint32_t>(m_uPdlFlags), size,
                                           halftone, trc, product, listPresent);
        // Without a list there is nothing to send or to free, so the failure is returned directly.
        if (!list)
            return E_FAIL;
        uint8_t answer = 0;
        // The whole list goes out in one escape, with its size taken from the list itself. The
        // answer byte is there for the call and is not evaluated.
        plat::ExtEscape(deviceContext, kEscapeWatermark, static_cast<int32_t>(GetPdlMacroListSize(list)), list, 1,
                        &answer);
        // The list comes from the generator and goes back through the generator's own cleanup,
        // after the escape has used it.
        Gen5kGenerateWmPDLCleanup(list);
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(u"watermarkverticalfeature"), 2284,
                                                CKString(u"WatermarkVerticalFeature::CreateWatermark"), nullptr,
                                                nullptr, CKString(), CKString());
    } catch (...) {
        KovraException::DisplayExceptionMessage(false, false, nullptr, CKString(u"watermarkverticalfeature"), 2284,
                                                CKString(u"WatermarkVerticalFeature::CreateWatermark"), nullptr,
                                                nullptr, CKString(), CKString());
    }
    return result;
}

ProductData* WatermarkVerticalFeature::GetJobProductData(PrinterHandle, WorkflowObject& workflow) {
    // Null for a workflow that is not loaded, which CreateWatermark turns into E_FAIL.
    return workflow.IsLoaded() ? workflow.GetProductDataObj() : nullptr;
}

void WatermarkVerticalFeature::CreateUserApplicationFolder(uint32_t printerEvent) {
    switch (printerEvent) {
    case 1:      // a connection is added
    case 3:      // the printer is initialised
    case 9:      // a connection is added without a user interface
    case 10500:  // the driver's upgrade
    case 10501:  // the driver's forced install
        break;
    default:
        // Every other printer event ends here, before the user or the file system is touched.
        return;
    }
    try {
        User user(CKString(u"PrinterDriver"));
        // Makes the folder in which GetWatermarkIniPath expects the definitions file. Just the
        // user failure is caught here; any other exception goes to the caller.
        OperatingSystem::CreateDirectoryW(user.GetUserApplicationDirectory() + u"\\Kovra");
    } catch (const ExceptionUserFailure&) {
        // No folder of the user's: nothing to make.
    }
}
