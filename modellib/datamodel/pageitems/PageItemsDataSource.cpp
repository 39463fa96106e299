/*
 * Turns capability, value and import notifications into the driver's own special-page features,
 * their default values and three summary booleans. While capabilities are integrated, a support
 * change leads to writes through the integrator; once the current settings are in use, a change of
 * either list recomputes its flags through the feature services. An imported list goes through a
 * driver version check and, if needed, is upgraded by temporary special-pages services. The
 * integrator and the feature services are borrowed pointers set by the hook methods, so those
 * hooks have to run before the notifications that rely on them can have an effect.
 */
#include "modellib/datamodel/pageitems/PageItemsDataSource.h"

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/UpgradeServices.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"

using namespace DataModelIds;

namespace {

// Builds a key from the outermost feature inwards: Path({FEATURE_INSERT_SHEET,
// FEATURE_KDRV_PAGE_INSERTS_PAGES_COL}) names the pages collection inside the insert sheet.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

// Used for the capability observers and the upgrade observers of the default settings. The covers
// have no summary flag here, so the registrations for the current settings name only the two list
// features.
constexpr tagFeatureEnum kWatched[] = {FEATURE_PAGE_OVERRIDES, FEATURE_INSERT_SHEET, FEATURE_COVER_FRONT,
                                       FEATURE_COVER_BACK};

ValueId CoverOption(const char16_t* name)
{
    return ValueId(FeatureId(FEATURE_KDRV_COVER_OPTIONS), CKString(name));
}

} // namespace

// Either function may be empty. Without a version reader NeedsUpgrade answers true, and without a
// resolver the integrator is the one given to KeepIntegratorInterfaces.
SpecialPagesDataSource::SpecialPagesDataSource(IntegratorResolver resolver, DriverVersionReader versionReader)
    : m_resolver(std::move(resolver)), m_versionReader(std::move(versionReader))
{
}

void SpecialPagesDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    for (tagFeatureEnum feature : kWatched)
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({feature}),
                                   FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    for (tagFeatureEnum feature : kWatched)
        observers.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({feature}),
                                          OBSERVER_PRIORITY_FEATURE_SYNC);
}

void SpecialPagesDataSource::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& integrator)
{
    // With no resolver a pointer set earlier is kept; with one, its answer replaces the pointer,
    // even when that answer is null.
    if (m_resolver)
        m_pIntegrator = m_resolver(integrator);
}

void SpecialPagesDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    if (m_resolver)
        m_pIntegrator = m_resolver(integrator);
}

void SpecialPagesDataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // Only the observers of the two list features are withdrawn. Those of the covers stay, so a
    // later change of cover support still reaches ProcessSupportChange.
    for (tagFeatureEnum feature : {FEATURE_PAGE_OVERRIDES, FEATURE_INSERT_SHEET})
        observers.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({feature}),
                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    for (tagFeatureEnum feature : {FEATURE_PAGE_OVERRIDES, FEATURE_INSERT_SHEET})
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({feature}),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    for (tagFeatureEnum feature : {FEATURE_PAGE_OVERRIDES, FEATURE_INSERT_SHEET})
        observers.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({feature}),
                                          OBSERVER_PRIORITY_FEATURE_SYNC);
}

void SpecialPagesDataSource::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services)
{
    m_pServices = &services;
}

void SpecialPagesDataSource::UpdateCurrentSettings(FeatureServices& services)
{
    // Kept because the refreshes started by later notifications have no services argument to work
    // from.
    m_pServices = &services;
    // Gives the flags their first values, since no list change may have been notified yet. A kind
    // that was not seen as supported is skipped, because its flag was not added to the
    // capabilities either.
    if (m_bExceptionsSupported)
        RefreshExceptionsFlag();
    if (m_bInsertsSupported)
        RefreshInsertsFlags();
}

void SpecialPagesDataSource::RefreshExceptionsFlag()
{
    if (!m_pServices)
        return;
    const ListOfValuesRef list = m_pServices->GetListOfValues(Path({FEATURE_PAGE_OVERRIDES}));
    // A list that is specified but holds no entries counts as none.
    const bool any = list.IsSpecified() && list.GetNumItems() > 0;
    // This write does not lead back here: ProcessNotification reacts to value changes of the two
    // list paths, not of the flags.
    m_pServices->GetBooleanFeature(Path({FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS})).SetValue(any);
}

void SpecialPagesDataSource::RefreshInsertsFlags()
{
    if (!m_pServices)
        return;
    // Whether an insert comes before page one is answered by the insert list, which only the
    // special-pages services can give. Where they are not served that flag keeps its value, while
    // the one-or-more flag below needs just the settings and is updated in both cases.
    if (m_pServices->ServesSpecialPages()) {
        const bool before =
            m_pServices->GetSpecialPagesServices().GetOrCreateInserts().ArePagesInsertedBeforePageOne();
        m_pServices->GetFeatures().GetBooleanFeature(FeatureId(FEATURE_KDRV_INSERT_BEFORE_ONE)).SetValue(before);
    }
    const ListOfValuesRef list = m_pServices->GetListOfValues(Path({FEATURE_INSERT_SHEET}));
    const bool any = list.IsSpecified() && list.GetNumItems() > 0;
    m_pServices->GetBooleanFeature(Path({FEATURE_KDRV_ONE_OR_MORE_INSERTS})).SetValue(any);
}

void SpecialPagesDataSource::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        switch (change->GetFeatureChangeId().GetFeatureChangeEnum()) {
        case FEAT_CHANGE_VALUE_CHANGED:
            // This break leaves the switch, not the loop, so the rest of the bundle is still
            // processed.
            if (instance != SETTINGS_CURRENT)
                break;
            if (change->GetSettingIdWithContext().IsEqual(Path({FEATURE_PAGE_OVERRIDES})))
                RefreshExceptionsFlag();
            else if (change->GetSettingIdWithContext().IsEqual(Path({FEATURE_INSERT_SHEET})))
                RefreshInsertsFlags();
            break;
        case FEAT_CHANGE_FEATURE_IMPORTED:
            // Not filtered by instance here, because ProcessImportedSetting handles both default
            // and current settings and picks its services by instance.
            ProcessImportedSetting(*change);
            break;
        case FEAT_CHANGE_SUPPORTED_CHANGED:
            if (instance == SETTINGS_CAPABILITIES)
                ProcessSupportChange(*change);
            break;
        default:
            break;
        }
    }
}

// Exceptions and inserts are set up once, at the first change that finds them supported, and go on
// to the shared code below the branches. The cover branch recomputes its options at every change
// and returns by itself.
void SpecialPagesDataSource::ProcessSupportChange(const FeatureChangeNotification& change)
{
    if (!m_pIntegrator)
        return;
    SpecialPagesCapabilitiesIntegrator& capabilities = m_pIntegrator->GetCapabilitiesIntegrator();
    const auto supported = [&capabilities](tagFeatureEnum feature) {
        return capabilities.IsSupported(Path({feature}), true, true);
    };
    const SettingIdWithContext& key = change.GetSettingIdWithContext();
    const FeatureIdWithContext job = Path({FEATURE_KDRV_JOB});
    std::vector<FeatureId> newChildren;
    bool exceptions = false;
    bool inserts = false;
    if (key.IsEqual(Path({FEATURE_PAGE_OVERRIDES}))) {
        // The member works as a latch: nothing in this class clears it, so a repeated change
        // neither adds the flag again nor resets its default.
        if (m_bExceptionsSupported || !supported(FEATURE_PAGE_OVERRIDES))
            return;
        m_bExceptionsSupported = exceptions = true;
        newChildren.emplace_back(FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS);
    } else if (key.IsEqual(Path({FEATURE_INSERT_SHEET}))) {
        if (m_bInsertsSupported || !supported(FEATURE_INSERT_SHEET))
            return;
        m_bInsertsSupported = inserts = true;
        newChildren.emplace_back(FEATURE_KDRV_ONE_OR_MORE_INSERTS);
        newChildren.emplace_back(FEATURE_KDRV_INSERT_BEFORE_ONE);
    } else if (key.IsEqual(Path({FEATURE_COVER_FRONT})) || key.IsEqual(Path({FEATURE_COVER_BACK}))) {
        // One option feature describes both covers, so a change of either one reads the support of
        // both. With front only, the values are cover-none and cover-front-only; with both, all
        // five are offered; with neither, just cover-none.
        const FeatureIdWithContext option = Path({FEATURE_KDRV_COVER_OPTIONS});
        capabilities.AddListOfFeaturesSupportedCapability(job, {FeatureId(FEATURE_KDRV_COVER_OPTIONS)}, true);
        capabilities.AddListOfFeaturesRequiredCapability(job, FeatureId(FEATURE_KDRV_COVER_OPTIONS), true);
        const bool front = supported(FEATURE_COVER_FRONT);
        const bool back = supported(FEATURE_COVER_BACK);
        std::vector<ValueId> values = {CoverOption(u"cover-none")};
        if (front)
            values.push_back(CoverOption(u"cover-front-only"));
        if (back)
            values.push_back(CoverOption(u"cover-back-only"));
        if (front && back) {
            values.push_back(CoverOption(u"cover-both-same"));
            values.push_back(CoverOption(u"cover-both-different"));
        }
        capabilities.AddOptionsCapability(option, values, true);
        // cover-none is the one value offered in every case, so this default is valid whichever
        // covers are supported.
        m_pIntegrator->GetDefaultSettings()
            .GetOptionFeature(FeatureId(FEATURE_KDRV_COVER_OPTIONS))
            .SetValue(CoverOption(u"cover-none"));
        // Support of one cover is enough to add the custom-size members to both.
        if (front || back) {
            const std::vector<FeatureId> customSize = {FeatureId(FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH),
                                                       FeatureId(FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH),
                                                       FeatureId(FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS)};
            capabilities.AddListOfFeaturesSupportedCapability(Path({FEATURE_COVER_FRONT}), customSize, true);
            capabilities.AddListOfFeaturesSupportedCapability(Path({FEATURE_COVER_BACK}), customSize, true);
        }
        return;
    } else {
        return;
    }

    capabilities.AddListOfFeaturesSupportedCapability(job, newChildren, true);
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    if (exceptions)
        defaults.GetBooleanFeature(FeatureId(FEATURE_KDRV_ONE_OR_MORE_EXCEPTIONS)).SetValue(false);
    // The rest builds the page list of the inserts, which exceptions do not have.
    if (!inserts)
        return;
    defaults.GetBooleanFeature(FeatureId(FEATURE_KDRV_ONE_OR_MORE_INSERTS)).SetValue(false);
    defaults.GetBooleanFeature(FeatureId(FEATURE_KDRV_INSERT_BEFORE_ONE)).SetValue(false);

    const FeatureIdWithContext pagesList = Path({FEATURE_INSERT_SHEET, FEATURE_KDRV_PAGE_INSERTS_PAGES_COL});
    capabilities.AddListOfFeaturesSupportedCapability(Path({FEATURE_INSERT_SHEET}),
                                                      {FeatureId(FEATURE_KDRV_PAGE_INSERTS_PAGES_COL)}, true);
    capabilities.AddListOfFeaturesSupportedCapability(
        pagesList,
        {FeatureId(FEATURE_INSERT_COUNT), FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER),
         FeatureId(FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX)},
        false);
    // The index takes over the range of the page number when one is held. The read goes into
    // separate variables, so a failed read leaves the fallback: a held range of 0 to 500 is used
    // as it is, otherwise 0 to 9999999 applies.
    int32_t lower = 0;
    int32_t upper = 9999999;
    int32_t readLower = 0, readUpper = 0;
    if (capabilities.GetIntegerRange(FeatureIdWithContext(pagesList, FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER)),
                                     readLower, readUpper)) {
        lower = readLower;
        upper = readUpper;
    }
    capabilities.AddIntegerRangeCapability(
        FeatureIdWithContext(pagesList, FeatureId(FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX)), lower, upper);
    // The defaults may use another path for the list than the capabilities do. A null answer means
    // the plain path is used.
    std::unique_ptr<FeatureIdWithContext> inDefaults = defaults.GetAppropriateFeatureForDefaults(pagesList);
    const FeatureIdWithContext base = inDefaults ? *inDefaults : pagesList;
    // A new insert is thus one sheet after page 1, with index 0.
    defaults.GetIntegerFeature(FeatureIdWithContext(base, FeatureId(FEATURE_INSERT_COUNT))).SetValue(1);
    defaults.GetIntegerFeature(FeatureIdWithContext(base, FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER))).SetValue(1);
    defaults.GetIntegerFeature(FeatureIdWithContext(base, FeatureId(FEATURE_KDRV_PAGE_INSERTS_AFTER_INDEX))).SetValue(0);
}

bool SpecialPagesDataSource::IsVersionWithoutUpgrade(const DriverVersion& version, const DriverVersion& currentBuild)
{
    if (version == currentBuild)
        return true;
    // Both ends are excluded: data of 5125.300.0.0 or 5126.0.0.0 needs the upgrade, unless that is
    // the current build.
    if (DriverVersion(5125, 300, 0, 0) < version && version < DriverVersion(5126, 0, 0, 0))
        return true;
    return !(version < DriverVersion(5130, 0, 0, 0));
}

// Every doubt is answered with true: no attributes, one of the two kinds below, no reader or an
// unreadable version. An upgrade that is not needed costs little, since a list without duplicates
// has no entries to delete.
bool SpecialPagesDataSource::NeedsUpgrade(UpgradeServices& upgrades) const
{
    const SharedPtr<DriverVersionAttributes> attributes = upgrades.GetSharedSourceDriverVersionAttributes();
    if (!attributes)
        return true;
    const KindOfDriverDataEnum kind = attributes->GetKindOfDriverData();
    if (kind == KIND_OF_DRIVER_DATA_ANY || kind == KIND_OF_DRIVER_DATA_KPIF)
        return true;
    DriverVersion version;
    if (!m_versionReader || !m_versionReader(*attributes, version))
        return true;
    return !IsVersionWithoutUpgrade(version, gkoCurrentBuildDriverVersion);
}

void SpecialPagesDataSource::ProcessImportedSetting(const FeatureChangeNotification& change)
{
    const SettingsInstanceId instance = change.GetSettingsInstanceId();
    std::unique_ptr<SpecialPagesServices> temporary;
    UpgradeServices* upgrades = nullptr;
    // Default settings are upgraded through the integrator and current settings through the
    // feature services, because each side can make temporary services for its own instance. Other
    // instances are left as they were imported.
    if (instance.GetSettingsEnum() == SETTINGS_DEFAULT) {
        if (!m_pIntegrator)
            return;
        temporary = m_pIntegrator->GetTemporarySpecialPagesServicesForDefaultSettings(instance);
        upgrades = &m_pIntegrator->GetUpgradeServices();
    } else if (instance.GetSettingsEnum() == SETTINGS_CURRENT) {
        if (!m_pServices || !m_pServices->ServesSpecialPages())
            return;
        temporary = m_pServices->GetTemporarySpecialPagesServicesForSpecificSettings(instance);
        upgrades = &m_pServices->GetUpgradeServicesRef();
    } else {
        return;
    }
    // Null means there are no settings to work on; upgrades is set whenever this line is reached.
    if (!temporary || !NeedsUpgrade(*upgrades))
        return;
    const SettingIdWithContext& key = change.GetSettingIdWithContext();
    // Imported covers also arrive here through their upgrade observers, but they match neither
    // path and need no merging. The temporary services go at the end of the method, along with any
    // lists they made.
    if (key.IsEqual(Path({FEATURE_PAGE_OVERRIDES})))
        temporary->UpgradeExceptionsInSettingsAndDoNotNotify();
    else if (key.IsEqual(Path({FEATURE_INSERT_SHEET})))
        temporary->UpgradeInsertsInSettingsAndDoNotNotify();
}
