// The media handler's object, registrations, binding, the operations it
// hands on to the application feature services, and what it adds to the
// model while the model is built.

#include "modellib/datamodel/handlers/MediaHandler.h"

#include <algorithm>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"
#include "platform/os/Locale.h"
#include "platform/win/WinError.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

const SettingsInstanceId kCapabilities(SETTINGS_CAPABILITIES);
const SettingsInstanceId kCurrent(SETTINGS_CURRENT);

std::vector<FeatureId> Features(std::initializer_list<int> features)
{
    std::vector<FeatureId> out;
    for (int feature : features)
        out.emplace_back(F(feature));
    return out;
}

std::vector<ValueId> Values(std::initializer_list<int> values)
{
    std::vector<ValueId> out;
    for (int value : values)
        out.emplace_back(V(value));
    return out;
}

// The paper size of the user's locale: LC_PAPER (through LC_ALL and LANG)
// when the platform answers, else the country's habit.
bool UsesLetterPaper()
{
    std::u16string code;
    if (plat::GetUserDefaultLocaleInfo(plat::LOCALE_IPAPERSIZE, code) == plat::ERROR_SUCCESS && !code.empty())
        return code == u"1";
    OperatingSystem os;
    return os.UseEnglishPaperSizes();
}

// The key of the seven rules' patterns among the thread's builder patterns,
// and their number.
constexpr char kMediaRulesKey[] = "MediaHandler::IntegrateSourceData";
constexpr size_t kMediaRuleCount = 7;

// The media-col attributes followed for current changes, in registration order.
constexpr int kFollowedAttributes[] = {kMediaColor,  kMediaType,   kOrderCount,  kHoleCount,   kWeight,
                                       kPrePrinted,  kRecycled,    kTooth,       kSidesCoated, kCoating,
                                       kFrontCoating, kBackCoating};

}  // namespace

MediaHandler::MediaHandler(ProductStringLoader& loader, DataModelFeatureServices& dataModelFeatureServices,
                           FeatureChangeObserverManager& featureChangeObserverManager,
                           ApplicationFeatureServicesBase* applicationFeatureServices)
    : m_pDataModelFeatureServices(&dataModelFeatureServices),
      m_pFeatureChangeObserverManager(&featureChangeObserverManager), m_pApplication(applicationFeatureServices),
      m_pLoader(&loader)
{
    if (m_pApplication)
        m_pApplication->BindDataModelInterfaces(nullptr, nullptr, nullptr, m_pDataModelFeatureServices);
}

MediaHandler::~MediaHandler() = default;

void MediaHandler::Bind()
{
    if (m_pApplication)
        m_pApplication->BindDataModelInterfaces(m_pFeatureServices, m_pCapabilities, m_pIntegrator,
                                                m_pDataModelFeatureServices);
}

PageSizeDictionary* MediaHandler::Dictionary() const
{
    return m_pApplication ? m_pApplication->GetPageSizeDictionary(true) : nullptr;
}

// ---------------------------------------------------------------------------
// Registrations.
// ---------------------------------------------------------------------------
void MediaHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    m_pObserverInterfaces = &observers;
    const unsigned supportedSync = OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC;
    for (int feature : {kMediaCol, kMedia, kSizeOption, kMediaType})
        observers.RegisterObserver(*this, kCapabilities, Path({kWildcard, feature}),
                                   FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), supportedSync);
    observers.RegisterObserver(*this, kCapabilities, Path({kWildcard}),
                               FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED), supportedSync);
    observers.RegisterObserver(*this, kCapabilities, Path({kWildcard, kMediaCol, kSizeOption}),
                               FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED), supportedSync);
    observers.RegisterObserver(*this, kCapabilities, Path({kWildcard, kMediaCol, kMediaType}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
    for (int feature : {kInstallableOutputDelivery, kInstallableProductivityPack, kInstallablePrintEngine})
        observers.RegisterObserver(*this, kCurrent, Path({kInstallableOptionsCol, feature}), supportedSync);
}

void MediaHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    const unsigned sync = OBSERVER_PRIORITY_FEATURE_SYNC;
    const FeatureChangeId valueChanged(FEAT_CHANGE_VALUE_CHANGED);
    m_aCurrentRegistrations.clear();
    for (const FeatureIdWithContext& path :
         {Path({kWildcard, kMediaCol}), Path({kWildcard, kMedia}), Path({kWildcard, kMediaCol, kMediaKey}),
          Path({kWildcard, kUseMediaByName}), Path({kWildcard, kMediaOrMediaKeyName}),
          Path({kWildcard, kFitForceToPage}), Path({kWildcard, kMediaCol, kMediaSize}),
          Path({kWildcard, kMediaCol, kMediaSize, kX}), Path({kWildcard, kMediaCol, kMediaSize, kY}),
          Path({kWildcard, kMediaCol, kSizeOption})})
        m_aCurrentRegistrations.push_back(path);
    for (int attribute : kFollowedAttributes)
        m_aCurrentRegistrations.push_back(Path({kWildcard, kMediaCol, attribute}));
    for (size_t i = 0; i < m_aCurrentRegistrations.size(); ++i)
        observers.RegisterObserver(*this, kCurrent, m_aCurrentRegistrations[i], valueChanged, sync);
    observers.RegisterObserver(*this, kCurrent, Path({kInstallableOptionsCol, kInstallableInserter}), sync);
    m_aCurrentRegistrations.push_back(Path({kMediaCol, kSizeUnits}));
    observers.RegisterObserver(*this, kCurrent, m_aCurrentRegistrations.back(), valueChanged, sync);
}

void MediaHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    observers.UnregisterObserver(*this, kCurrent, Path({kInstallableOptionsCol, kInstallableInserter}),
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaHandler::UpdateCurrentSettings(FeatureServices& services)
{
    m_pFeatureServices = &services;
    Bind();

    std::vector<FeatureIdWithContext> contexts;
    services.GetAllContextsForFeature(FeatureId(F(kMediaType)), contexts);
    if (!contexts.empty() && m_pCapabilities) {
        std::vector<ValueId> supported;
        // A context may be given with the feature itself as its leaf.
        const FeatureIdWithContext& first = contexts.front();
        m_pCapabilities->GetOptions(LeafOf(first) == kMediaType ? first : Under(first, {kMediaType}), supported);
        auto anyOf = [&supported](std::initializer_list<int> values) {
            for (int value : values)
                if (std::find(supported.begin(), supported.end(), ValueId(V(value))) != supported.end())
                    return true;
            return false;
        };
        auto withdraw = [this, &services](int attribute) {
            const FeatureIdWithContext path = Path({kWildcard, kMediaCol, attribute});
            services.UnregisterObserver(*this, kCurrent, path, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                        OBSERVER_PRIORITY_FEATURE_SYNC);
            m_aCurrentRegistrations.erase(
                std::remove(m_aCurrentRegistrations.begin(), m_aCurrentRegistrations.end(), path),
                m_aCurrentRegistrations.end());
        };
        m_bWeightFollowsMediaType =
            anyOf({kCardstockLightweight, kStationeryHeavyweight, kCardstockLightweightReloaded, kCardstock,
                   kCardstockReloaded, kCardstockHeavyweight, kCardstockHeavyweightReloaded, kLabelsHeavyweight,
                   kLabelsExtraHeavyweight, kCardstockGlossy, kCardstockGlossyReloaded, kCardstockHeavyweightGlossy,
                   kCardstockHeavyweightGlossyReloaded});
        if (!m_bWeightFollowsMediaType)
            withdraw(kWeight);
        m_bHolesFollowMediaType = anyOf({kPrePunched});
        if (!m_bHolesFollowMediaType)
            withdraw(kHoleCount);
        m_bPrePrintingFollowsMediaType = true;
        m_bRecyclingFollowsMediaType = true;
        m_bToothFollowsMediaType = anyOf({kRoughSurface});
        if (!m_bToothFollowsMediaType)
            withdraw(kTooth);
        m_bCoatingFollowsMediaType =
            anyOf({kCardstockLightweightGlossy, kCardstockLightweightGlossyReloaded, kCardstockGlossy,
                   kCardstockGlossyReloaded, kCardstockHeavyweightGlossy, kCardstockHeavyweightGlossyReloaded});
        if (!m_bCoatingFollowsMediaType)
            withdraw(kFrontCoating);
    }

    // Delivered with the next bundle although no setting changed.
    m_pFeatureChangeObserverManager->AddFeatureChangeNotification(
        kCurrent, SharedPtr<SettingIdWithContext>(Path({kHonorOutputSize}).Clone().release()),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
}

// ---------------------------------------------------------------------------
// Handed on to the application feature services.
// ---------------------------------------------------------------------------
PageSize MediaHandler::GetPageSize(const ValueId& value) const
{
    return m_pApplication ? m_pApplication->GetPageSizeForValue(value) : PageSize();
}

PageSize MediaHandler::GetBestMatchPageSize(const Dimension& width, const Dimension& length, const ValueId& mediaType,
                                            bool byDefaultUnits, std::vector<PageSize>* candidates) const
{
    return m_pApplication ? m_pApplication->ChoosePageSize(width, length, mediaType, byDefaultUnits, candidates)
                          : PageSize();
}

std::vector<PageSize> MediaHandler::GetPageSizes(const Dimension& width, const Dimension& length, bool onlySupported,
                                                 bool addCustomWhenNone) const
{
    return m_pApplication ? m_pApplication->GetPageSizesByDimensions(width, length, onlySupported, addCustomWhenNone)
                          : std::vector<PageSize>();
}

std::vector<PageSize> MediaHandler::GetPageSizes(PageSizeTypeEnum type) const
{
    return m_pApplication ? m_pApplication->GetPageSizesByType(type) : std::vector<PageSize>();
}

std::vector<PageSize> MediaHandler::GetPageSizes(int32_t paperId, bool noFormsFallback) const
{
    return m_pApplication ? m_pApplication->GetPageSizesByPaperId(paperId, noFormsFallback) : std::vector<PageSize>();
}

std::vector<PageSize> MediaHandler::GetPageSizes(const CKString& name) const
{
    return m_pApplication ? m_pApplication->GetPageSizesByName(name) : std::vector<PageSize>();
}

bool MediaHandler::AnyExist(const Dimension& width, const Dimension& length) const
{
    return m_pApplication && m_pApplication->AnyPageSizeExists(width, length);
}

bool MediaHandler::Exists(const ValueId& value) const
{
    return m_pApplication && m_pApplication->IsPageSizeKnown(value);
}

PageSize MediaHandler::AddNewMsForm(const Dimension& width, const Dimension& length, const ValueId& units,
                                    bool generateName, int32_t paperId, CKString& formName)
{
    return m_pApplication ? m_pApplication->AddPageSize(width, length, units, generateName, paperId, formName)
                          : PageSize();
}

void MediaHandler::GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) const
{
    if (m_pApplication)
        m_pApplication->GetDefaultMargins(left, top, right, bottom);
}

void MediaHandler::SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                                     const Dimension& bottom)
{
    if (m_pApplication)
        m_pApplication->SetDefaultMargins(left, top, right, bottom);
}

CKString MediaHandler::GetTrayName(const ValueId& tray, bool extra) const
{
    return m_pApplication ? m_pApplication->GetBinNameForTrayValue(tray, extra) : CKString();
}

CKString MediaHandler::GetTrayName(unsigned bin) const
{
    return m_pApplication ? m_pApplication->GetBinNameForBin(bin) : CKString();
}

uint32_t MediaHandler::GetMsTrayId(const ValueId& tray, bool extra) const
{
    return m_pApplication ? m_pApplication->GetBinForTrayValue(tray, extra) : 0;
}

ValueId MediaHandler::GetTrayValueId(unsigned bin) const
{
    return m_pApplication ? m_pApplication->GetTrayValueForBin(bin) : ValueId(VALUE_UNSPECIFIED);
}

void MediaHandler::SetMsTrayId(const ValueId& tray, unsigned bin, const CKString& name)
{
    if (m_pApplication)
        m_pApplication->AddTrayMapping(tray, bin, name);
}

bool MediaHandler::IsTraySupported(const ValueId& tray) const
{
    return m_pApplication && m_pApplication->IsTrayValueSupported(tray);
}

bool MediaHandler::IsTraySupported(unsigned bin) const { return m_pApplication && m_pApplication->IsBinSupported(bin); }

ValueId MediaHandler::GetTrayMediaType(const ValueId& tray) const
{
    return ValueId(m_pApplication ? m_pApplication->GetMediaTypeForTrayValue(tray) : VALUE_UNSPECIFIED);
}

ValueId MediaHandler::GetTrayEnum(unsigned bin) const
{
    return ValueId(m_pApplication ? m_pApplication->GetTrayValueEnumForBin(bin) : VALUE_UNSPECIFIED);
}

bool MediaHandler::IsTrayMediaType(const ValueId& tray) const
{
    return m_pApplication && m_pApplication->IsTrayValueAMediaTypeName(tray);
}

bool MediaHandler::IsTrayMappingEnabled() const { return m_pApplication && m_pApplication->HasTrayMappings(); }

void MediaHandler::GetMappedTrays(std::vector<_tag_InputBinRec>& trays) const
{
    if (m_pApplication)
        m_pApplication->GetBinList(trays);
}

bool MediaHandler::PersistMappedTrayInformation(CKString& mappingName)
{
    return m_pApplication && m_pApplication->WriteTrayMappings(mappingName);
}

bool MediaHandler::PersistMappedTrayInformation(CKString& mappingName, std::vector<_tag_InputBinRec>& trays)
{
    return m_pApplication && m_pApplication->UpdateTrayMappings(mappingName, trays);
}

CKString MediaHandler::GetMappingDriverEmulation() const
{
    return m_pApplication ? m_pApplication->GetTrayMappingName() : CKString();
}

CKString MediaHandler::GetMappingEntriesDebug(unsigned bin) const
{
    return m_pApplication ? m_pApplication->GetTrayMappingDebugText(bin) : CKString(u"No mapping debug entries");
}

void MediaHandler::ClearCaches()
{
    if (m_pApplication)
        m_pApplication->ClearCapabilityCaches();
}

void MediaHandler::ClearPageSizeData()
{
    if (m_pApplication)
        m_pApplication->DropPageSizeDictionary();
}

void MediaHandler::ClearResolutionMapping()
{
    if (m_pApplication)
        m_pApplication->ClearResolutions();
}

void MediaHandler::ClearTrayMappings()
{
    if (m_pApplication)
        m_pApplication->ResetTrays(false);
}

// ---------------------------------------------------------------------------
// What the model gains while it is built.
// ---------------------------------------------------------------------------
void MediaHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces)
{
    m_pIntegrator = &interfaces;
    m_pCapabilities = &interfaces.GetCapabilitiesIntegrator();
    ICapabilitiesIntegrator& caps = *m_pCapabilities;
    const FeatureIdWithContext root;

    // The user's custom sizes, then mixed sizes.
    PageSizeDictionary* dictionary = Dictionary();
    std::vector<ValueId> sizes;
    if (dictionary)
        for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM))
            if (entry)
                sizes.push_back(entry->GetValueId());
    sizes.emplace_back(V(kMixedSizes));
    caps.AddOptionsCapability(Path({kMediaCol, kSizeOption}), sizes, true);
    caps.ChangeValueDisplayString(ValueId(V(kMixedSizes)), TextResourceLoader::LoadStringW(2976));

    caps.AddListOfFeaturesSupportedCapability(root,
                                              Features({kCustomWidth, kCustomLength, kCustomUnits, kCustomName,
                                                        kApplicationCol, kLastUiAppMediaSizeOption, kHonorOutputSize,
                                                        kMediaCol, kAnchorPoint}),
                                              true);
    const FeatureIdWithContext jobMedia = Path({kMediaCol});
    caps.AddListOfFeaturesSupportedCapability(jobMedia, Features({kSizeUnits}), true);
    caps.AddListOfFeaturesSupportedCapability(Path({kApplicationCol, kMediaCol}),
                                              Features({kMediaSize, kSizeOption, kSizeUnits}), false);
    caps.AddListOfFeaturesSupportedCapability(Path({kApplicationCol, kMediaCol, kMediaSize}), Features({kX, kY}),
                                              false);
    caps.AddListOfFeaturesSupportedCapability(Path({kApplicationCol}), Features({kMediaCol}), true);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(Path({kApplicationCol, kMediaCol}),
                                                                FeatureId(F(kSizeOption)), false);
    caps.AddListOfFeaturesRequiredCapability(Path({kApplicationCol, kMediaCol}), FeatureId(F(kSizeUnits)), false);
    caps.AddListOfFeaturesRequiredCapability(Path({kEffectiveCol, kMediaCol}), FeatureId(F(kSizeUnits)), true);
    caps.AddListOfFeaturesRequiredCapability(jobMedia, FeatureId(F(kAnchorPoint)), true);

    caps.AddOptionsCapability(Path({kCustomUnits}), Values({kInches, kMillimetres}), true);
    caps.AddOptionsCapability(Path({kMediaCol, kSizeUnits}), Values({kInches, kMillimetres}), true);
    caps.AddOptionsCapability(Path({kAnchorPoint}),
                              Values({kAnchorTopLeft, kAnchorBottomLeft, kAnchorTopRight, kAnchorBottomRight,
                                      kAnchorCenter, kAnchorTop, kAnchorLeft, kAnchorRight, kAnchorBottom}),
                              true);
    caps.AddOptionsCapability(Path({kHonorOutputSize}), Values({kHonorTrue, kHonorFalse}), true);
    caps.AddIntegerRangeCapability(Path({kCustomName}), 1, 31);
    caps.AddDimensionRangeCapability(Path({kCustomWidth}), Dimension(1.0, Dimension::UNITS_INCHES),
                                     Dimension(1000.0, Dimension::UNITS_INCHES));
    caps.AddDimensionRangeCapability(Path({kCustomLength}), Dimension(1.0, Dimension::UNITS_INCHES),
                                     Dimension(1000.0, Dimension::UNITS_INCHES));

    // Defaults: the size the model states (its job's media size option, or
    // its media-size-name), so that one model has one default size;
    // without one, Letter, or A4 where the user's paper size (LC_PAPER) is
    // not letter.
    ListOfFeaturesRef defaults = interfaces.GetDefaultSettings();
    ValueId page(V(UsesLetterPaper() ? kLetter : kA4));
    if (dictionary) {
        for (const FeatureIdWithContext& stated : {Path({kMediaCol, kSizeOption}), Path({kMediaSizeName})}) {
            ValueId size;
            if (!caps.IsSupported(stated, false, false) || !defaults.GetOptionFeature(stated).GetValue(size) ||
                size.GetValueEnum() == kUnspecified)
                continue;
            const ValueId generic(size.GetValueEnum());
            if (dictionary->Exists(generic) && !dictionary->GetPageSizeEntryRef(generic).IsFlaggedForDeletion()) {
                page = generic;
                break;
            }
        }
    }
    defaults.GetOptionFeature(Path({kHonorOutputSize})).SetValue(ValueId(V(kHonorFalse)), true, false);
    defaults.GetOptionFeature(Path({kAnchorPoint})).SetValue(ValueId(V(kAnchorCenter)), true, false);
    if (dictionary) {
        const PageSizeDictionaryEntry entry = dictionary->GetPageSizeEntryRef(page);
        for (int collection : {kEffectiveCol, kApplicationCol}) {
            defaults.GetOptionFeature(Path({collection, kMediaCol, kSizeOption}))
                .SetValue(entry.GetValueId(), true, false);
            defaults.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kX})).SetValue(entry.GetWidth());
            defaults.GetDimensionFeature(Path({collection, kMediaCol, kMediaSize, kY})).SetValue(entry.GetLength());
        }
        ListOfFeaturesRef supplemental = interfaces.GetSupplementalDefaultSettings();
        supplemental.GetOptionFeature(Path({kMediaCol, kSizeOption})).SetValue(entry.GetValueId(), true, false);
        supplemental.GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).SetValue(entry.GetWidth());
        supplemental.GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).SetValue(entry.GetLength());
    }

    // The seven rules. A model whose creator supplies no constraint engine
    // cannot hold rules: they are left out rather than failing the build.
    if (!GetDataModelConstraintEngineFactory())
        return;
    IConstraintsIntegratorMkII& constraints = interfaces.GetConstraintsIntegrator();
    // The rules depend on nothing but the vocabulary's own numbers: the
    // definitions made for the thread's first model are the patterns of
    // every later one's, and each model is handed copies of its own (as with
    // the rule frames' rows). A pattern is made where it is first wanted, so
    // that the rules are composed and handed over one after the other. The
    // places are looked up for each rule: a hand-over may keep patterns of
    // other builders.
    auto patterns = [] {
        return RuleSets::RulePatternCache::ForThisThread().BuilderPatterns(kMediaRulesKey, kMediaRuleCount).data();
    };
    const SharedPtr<ConstraintMkIIDefinition>* kept = patterns();
    if (std::all_of(kept, kept + kMediaRuleCount,
                    [](const SharedPtr<ConstraintMkIIDefinition>& pattern) { return static_cast<bool>(pattern); })) {
        for (size_t rule = 0; rule < kMediaRuleCount; ++rule)
            constraints.AddConstraintDefinition(patterns()[rule]->CopyForAnotherEngine());
        return;
    }
    const ConditionOptions specialPages(ConditionOptions::USE_UNSPECIFIED);
    const ConstrainableFeature outputCols(FeatureId(F(kMediaCol)), ContextSet::AnyEditableEffectiveCol(), SET_INCLUDE);
    const ConstrainableFeature parents(FeatureId(F(kMediaCol)), ContextSet::AnyEditableMediaColParent(), SET_INCLUDE);
    const ConstraintMkIIOptions syncNothing = ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC) |
                                              ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
    const ConstraintMkIIOptions highPreference =
        ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC_HIGH) |
        ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
    size_t next = 0;
    auto add = [&constraints, &patterns, &next](auto&& trigger, auto&& target, const ConstraintMkIIOptions& options) {
        const size_t rule = next++;
        if (!patterns()[rule]) {
            SharedPtr<ConstraintMkIIDefinition> made(new ConstraintMkIIDefinition(trigger(), target(), options));
            patterns()[rule] = std::move(made);
        }
        constraints.AddConstraintDefinition(patterns()[rule]->CopyForAnotherEngine());
    };
    const ValueId unspecified(VALUE_UNSPECIFIED);
    // 1-4: a job-level media collection and its output collection are both
    // specified or both unspecified.
    add([&] { return Condition(outputCols, EQUAL_TO, unspecified, specialPages); },
        [&] { return Condition(parents, EQUAL_TO, unspecified, specialPages); }, syncNothing);
    add([&] { return Condition(outputCols, NOT_EQUAL_TO, unspecified, specialPages); },
        [&] { return Condition(parents, NOT_EQUAL_TO, unspecified, specialPages); }, syncNothing);
    add([&] { return Condition(parents, EQUAL_TO, unspecified, specialPages); },
        [&] { return Condition(outputCols, EQUAL_TO, unspecified, specialPages); }, highPreference);
    add([&] { return Condition(parents, NOT_EQUAL_TO, unspecified, specialPages); },
        [&] { return Condition(outputCols, NOT_EQUAL_TO, unspecified, specialPages); }, highPreference);
    // 5: the output size of every special page follows that page's size.
    add(
        [&] {
            return Condition(ConstrainableFeature(F(kDriverPdl)), NOT_EQUAL_TO, unspecified,
                             ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED) | specialPages);
        },
        [&] {
            return Condition(ConstrainableFeature(FeatureId(F(kSizeOption)),
                                                  ContextSet::AnyEditableEffectiveMediaColExceptJob(), SET_INCLUDE),
                             EQUAL_TO,
                             ConstrainableFeature(FeatureId(F(kSizeOption)), ContextSet::AnyEditableMediaColExceptJob(),
                                                  SET_INCLUDE),
                             specialPages);
        },
        ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC) |
            ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL) |
            ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING));
    // 6, 7: once the job has an output size, honour it and take the
    // size-adjusted booklet trim width.
    auto hasOutputSize = [&] {
        return Condition(ConstrainableFeature(FeatureId(F(kSizeOption)), ContextSet::JobEffectiveMediaCol(), SET_INCLUDE),
                         NOT_EQUAL_TO, unspecified);
    };
    add(hasOutputSize,
        [] { return Condition(ConstrainableFeature(F(kHonorOutputSize)), EQUAL_TO, ValueId(V(kHonorTrue))); },
        highPreference);
    add(hasOutputSize,
        [] {
            return Condition(ConstrainableFeature(Path({kFinishingsCol, kBookletMaking, kBookletTrimWidth})), EQUAL_TO,
                             F(kSizeAdjustedBookletTrimWidth),
                             ConditionOptions(ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE));
        },
        highPreference);
}

std::unique_ptr<MediaHandler> CreateMediaHandlerForModel(ProductStringLoader& loader,
                                                         DataModelFeatureServices& dataModelFeatureServices,
                                                         FeatureChangeObserverManager& featureChangeObserverManager,
                                                         ApplicationFeatureServicesBase* applicationFeatureServices)
{
    auto handler = std::make_unique<MediaHandler>(loader, dataModelFeatureServices, featureChangeObserverManager,
                                                  applicationFeatureServices);
    dataModelFeatureServices.SetMediaHandler(handler.get());
    return handler;
}
