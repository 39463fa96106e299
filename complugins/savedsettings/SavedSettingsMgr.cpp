/*
 * Keeps a printer driver's saved settings, which are a user's named settings, the ones shared
 * through the queue, per-application defaults, and the administrator's and user's defaults, and
 * moves them between the data model and the registry or printer data. The constructor opens the
 * stores, then the data model calls in turn to register observers, integrate the option lists and
 * hand over the current settings. After that the work is driven by notifications, which
 * ProcessNotification sends on to the handlers. The driver-defaults context (0 to 3) and the
 * presence mask are shared state that decides which defaults are loaded, saved or overridden by
 * the common configuration. Stored bytes are serialized attribute containers, written by
 * ExportDocumentSettings and read back by LoadRequestedSetting.
 */
#include "complugins/savedsettings/SavedSettingsMgr.h"

#include "complugins/savedsettings/CommonFeatureConfigMgr.h"

#include <algorithm>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/DataCache.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/XMLConfigFileManager.h"

using namespace DataModelIds;

namespace {

constexpr uint32_t kReadWrite = 0x2001F;
constexpr uint32_t kRead = 0x20019;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

constexpr int32_t kApplicationName = 221;
constexpr int32_t kPermissions = 566;
constexpr int32_t kSettingsMode = 797;
constexpr int32_t kApplicationSavedSettingsAllowed = 254;
constexpr int32_t kDefaultSettingsValue = 7280;
constexpr int32_t kAppSettingsValue = 7283;
constexpr int32_t kPermissionsFull = 8705;
constexpr int32_t kPermissionsNone = 8706;
// Base of the settings-mode values: the context number is added to it, so context 0 gives 9775 and
// context 3 gives 9778. IntegrateSourceData offers exactly these four numbers, so both places must
// change together.
constexpr int32_t kAdminDefaultsContext = 9775;
constexpr int32_t kJobType = 36;
constexpr int32_t kJobTypeNone = 7904;
constexpr int32_t kSides = 46;
constexpr int32_t kOneSided = 5420;
constexpr int32_t kTwoSidedLongEdge = 5421;
constexpr int32_t kTwoSidedShortEdge = 5422;
constexpr int32_t kDriverPdl = 231;
constexpr int32_t kAppDefaultsOrder = 973;
constexpr int32_t kAppDefaultsAfterPreConfig = 10298;
constexpr int32_t kSpecialPagesUndoEnabled = 2022;
constexpr int32_t kSavedSettingsStatus = 2232;
// The information text of an administrator's enforced option.
constexpr unsigned kEnforcedOptionMessage = 4128;

// Guards the code that hands entry.value to V(). Text, boolean and integer entries hold something
// other than a value number there, and feature 0 means that no data-model feature was found.
bool IsOptionEntry(const CommonFeatureConfigEntry& entry) {
    return entry.feature != 0 && entry.flags == CommonFeatureConfigEntry::kOptionValue;
}

FeatureId F(int32_t feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }
// Builds a path of one feature with no context before it, which is how the features here are
// addressed.
FeatureIdWithContext Path(int32_t feature) {
    FeatureIdWithContext path;
    path.PushFeature(F(feature));
    return path;
}

// Declares a local named context, so its effect lasts until the enclosing brace closes and one
// scope can hold just one. Where a method needs two, an inner block separates them. Moving a brace
// changes which calls run under which context.
#define SAVED_SETTINGS_CONTEXT(id, function) \
    ExecutionContextLifetime context(new BasicExecutionContext(id, __FILE__, function, __LINE__, false, CKString()))

// Four zero bytes: a shared entry somebody deleted.
bool IsDeletedShare(const ByteBuffer& bytes) {
    // The size must be exactly four: an empty record, or a four-byte one with a nonzero byte, does
    // not count as deleted.
    return bytes.size() == 4 && bytes.data()[0] == 0 && bytes.data()[1] == 0 && bytes.data()[2] == 0 &&
           bytes.data()[3] == 0;
}

// Reads a value of unknown size in two calls, first for the size and then for the bytes. An absent
// value and an empty one both return an empty buffer, so a caller that must tell them apart passes
// found.
ByteBuffer ReadPrinterDataEx(plat::PrinterHandle printer, const CKString& key, const CKString& name, bool* found) {
    uint32_t type = 0;
    uint32_t needed = 0;
    if (found)
        *found = false;
    // A failed size query is acceptable as long as it reported a size, since a null buffer is too
    // small for real data. Failure with size 0 means there is nothing to read. Success with size 0
    // goes on and ends as a found, empty value.
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, key, name, &type, nullptr, 0, &needed) && needed == 0)
        return ByteBuffer();
    std::vector<uint8_t> data(needed);
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, key, name, &type, data.data(), needed, &needed))
        return ByteBuffer();
    if (found)
        *found = true;
    return ByteBuffer(data.data(), data.size());
}

// True when writing the DWORD `value` as `name` of the driver's printer data
// would change nothing anybody can read: the handle may write it (so the
// write would succeed), the value is stored with exactly these bytes, and
// no mirror of the queue's data takes a copy of each write.
bool DriverDataDwordAlreadyStored(plat::PrinterHandle printer, const CKString& name, uint32_t value) {
    // Without administer access the answer is false even if the value matches, so the caller
    // attempts the write and learns from its result whether the handle may write.
    if (!(plat::GetPrinterHandleAccess(printer) & plat::PRINTER_ACCESS_ADMINISTER))
        return false;
    uint8_t stored[4] = {};
    uint32_t type = 0, needed = 0;
    // The buffer holds exactly one DWORD. A value of another type or length counts as not stored
    // and gets rewritten.
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, CKString(u"PrinterDriverData"), name, &type, stored,
                                                   sizeof stored, &needed) ||
        type != kRegDword || needed != sizeof stored)
        return false;
    // Spells out the little-endian bytes of the DWORD: the value 1 becomes 01 00 00 00.
    const uint8_t wanted[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (!std::equal(stored, stored + 4, wanted))
        return false;
    // A mirrored queue needs the write even when the value is already there, because the mirror
    // takes its copy from the write.
    return !Printer::IsPrinterDataMirrored(Printer::GetRegPathForMirroredPrinterData(printer));
}

// The queue's driver: within an operation on the handle, the name its
// driver reads already found; the queue's own record otherwise.
CKString QueueDriverName(plat::PrinterHandle printer, const Printer& queue) {
    CKString name = PrintDriver().GetDriverName(printer);
    return name.IsEmpty() ? queue.GetPrintDriverName() : name;
}

}  // namespace

// Gets as far as the queue allows. An invalid handle leaves the names and keys unset, and an
// unfinished installation sets the names but opens no keys; both end in context 0. A user or
// registry failure further on falls back to context 2, and members filled before the exception
// keep their values.
SavedSettingsMgr::SavedSettingsMgr(const CKString& applicationName, plat::PrinterHandle printer,
                                   int32_t workflowType, bool documentUi)
    : m_sApplicationName(applicationName), m_hPrinter(printer), m_iWorkflowType(workflowType),
      m_bDocumentUi(documentUi) {
    m_bMayWriteHkcu = OperatingSystem::IsOkToWriteToHkcu();
    if (!Printer::IsValidHandle(printer)) {
        // No queue: nothing stored is read or written.
        m_iContext = 0;
        return;
    }
    Printer queue(printer);
    m_iInstallationState = PrintDriver().GetInstallationStateFromHandle(printer);
    m_sPrinterName = queue.GetPrinterName();
    m_sDriverName = QueueDriverName(printer, queue);
    if (m_iInstallationState != kInstallationComplete) {
        m_iContext = 0;
        return;
    }
    try {
        // The product id has to be known before the keys below are opened, because both registry
        // paths end in it.
        ProductData product;
        if (product.Initialize(printer, m_sPrinterName, ProductData::eModelTypeQueueModelId))
            product.GetInfo(ProductData::eInfoProductId, m_sProductId);
        m_iContext = static_cast<int32_t>(Application::GetDriverDefaultsContext(applicationName, documentUi));
        // A remote connection does not get the flag written. For other queues a flag already
        // stored counts as success and saves a write; otherwise the status of the write decides, 0
        // being success. UpdateCurrentSettings turns the result into the permissions value.
        if (!Printer::IsRemotePrinterConnection(printer)) {
            const uint32_t one = 1;
            const CKString flag(u"NamedSettingsSupported");
            m_bNamedSettingsSupported =
                DriverDataDwordAlreadyStored(printer, flag, one) ||
                Printer::SetPrinterDataExMandatoryWrapper(printer, CKString(u"PrinterDriverData"), flag, kRegDword,
                                                          reinterpret_cast<const uint8_t*>(&one), 4) == 0;
        }
        // Where the user's hive may not be written the keys are opened for reading, so settings
        // can still be listed and loaded, while the save methods refuse on m_bMayWriteHkcu.
        const uint32_t access = m_bMayWriteHkcu ? kReadWrite : kRead;
        m_oNamedSettingsKey = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, GetNamedSettingsKeyPath(), access);
        m_oApplicationDefaultsKey = RegistryKey::CreateRegistryKey(
            plat::HKEY_CURRENT_USER,
            User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + m_sProductId, access);
        // Workflow type 2 skips the administrator's and user's defaults. The event that would load
        // them into the data model returns early for that type as well.
        if (m_iWorkflowType != 2) {
            bool found = false;
            m_oAdminDefaults = ReadPrinterDataEx(printer, CKString(u"PrinterDriverData"),
                                                 CKString(u"AdminDocDefaults"), &found);
            RegistryKey user;
            if (RegistryKey::OpenRegistryKey(user, plat::HKEY_CURRENT_USER, GetUserPrinterKeyPath(), kRead) &&
                user.DoesValueExist(CKString(u"UserDefaults")))
                m_oUserDefaults = user.GetBytesValue(CKString(u"UserDefaults"));
            UpdatePresenceMask();
        }
    } catch (const ExceptionUserFailure&) {
        // In context 2 the OK and Apply buttons store no defaults, so a half-initialized manager
        // does not overwrite the queue's or the user's.
        m_iContext = 2;
    } catch (const ExceptionRegistryRequest&) {
        m_iContext = 2;
    }
}

SavedSettingsMgr::~SavedSettingsMgr() = default;

// ===================================================================== common configuration

void SavedSettingsMgr::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    m_pObservers = &observers;
    m_pCommonConfiguration = std::make_unique<CommonFeatureConfigMgr>(m_sDriverName, m_sPrinterName, m_iWorkflowType);
    m_vCommonEntries.clear();
    m_pCommonConfiguration->LoadSourceRecords();
    m_pCommonConfiguration->MapCommonFeatures(m_vCommonEntries);
    std::vector<int32_t> watched;
    for (const CommonFeatureConfigEntry& entry : m_vCommonEntries) {
        // Two entries may name the same feature. One observer is enough, as OnDefaultsChanged goes
        // through the whole entry list for a changed feature.
        if (!IsOptionEntry(entry) || std::find(watched.begin(), watched.end(), entry.feature) != watched.end())
            continue;
        watched.push_back(entry.feature);
        // Watches the default settings, not the current ones, so that a later change to a
        // configured default can be put back by OnDefaultsChanged.
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path(entry.feature),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
}

const std::vector<CommonFeatureConfigEntry>& SavedSettingsMgr::GetCommonConfigurationEntries() const {
    return m_vCommonEntries;
}

// Hashes the configuration data as stored, not the translated entries, so the hash can change
// while the entries stay the same. No data gives 0.
uint32_t SavedSettingsMgr::GetCommonConfigurationHash() const {
    ByteBuffer data;
    if (!XMLConfigFileManager::GetCommonConfigurationData(
            data, m_sDriverName, KovraUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter), true))
        return 0;
    return Hash32::GetHash32(data);
}

// Before the data model has been integrated there is no active kind to ask for, and the standard
// defaults are assumed.
int32_t SavedSettingsMgr::ActiveDefaultsKind() const {
    return m_pIntegrator ? static_cast<int32_t>(m_pIntegrator->GetAdvancedDefaultSettingsInterface().GetActiveDefaultsKind())
                         : static_cast<int32_t>(DEFAULT_SETTINGS_STANDARD);
}

// Writes one configured value into the defaults if the model supports the feature and offers the
// value. Otherwise the default stays as it was and nothing is reported. Callers decide beforehand
// with IsEntryAppliedToDefaults whether the entry is due.
void SavedSettingsMgr::ApplyCommonConfigurationEntryToDefaults(const ListOfFeaturesRef& defaults,
                                                               const CommonFeatureConfigEntry& entry) {
    if (!IsOptionEntry(entry))
        return;
    const OptionFeatureRef option = defaults.GetOptionFeature(Path(entry.feature));
    if (!m_pIntegrator || !m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(Path(entry.feature), false, false))
        return;
    const std::unique_ptr<OptionCapability> capability = option.GetOptionCapabilities();
    // VALUE_ANY leaves the feature unspecified and is let through without looking it up among the
    // model's options. Other values must be offered by the capability.
    if (entry.value == VALUE_ANY || (capability && capability->ValueIsSupported(V(entry.value))))
        option.SetValue(V(entry.value), true, false);
}

// Applies the entries due in this context to the current settings as one batch. True means that
// there were entries and feature services to work with, not that a value changed: it is also
// returned when each entry was skipped.
bool SavedSettingsMgr::ApplyCommonConfigurationToCurrentSettings(bool, bool force, bool onlyMarked) {
    if (m_vCommonEntries.empty() || !m_pFeatureServices)
        return false;
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    for (const CommonFeatureConfigEntry& entry : m_vCommonEntries) {
        // An entry must pass all of these tests. In context 2, for example, an entry with
        // enforcement 1 is skipped once the configuration counts as current, unless force is set;
        // with enforcement 2 it goes through either way.
        if (!IsOptionEntry(entry) || (onlyMarked && !entry.marked) ||
            !IsEntryAppliedToCurrentSettings(m_iContext, entry.enforcement, m_iPresenceMask,
                                             m_bCommonConfigurationCurrent, force) ||
            !services.IsFeatureSupported(Path(entry.feature), true))
            continue;
        const OptionFeatureRef option = services.GetOptionFeature(Path(entry.feature));
        const std::unique_ptr<OptionCapability> capability = option.GetOptionCapabilities();
        if (entry.value == VALUE_ANY || (capability && capability->ValueIsSupported(V(entry.value))))
            option.SetValue(V(entry.value), true, false);
    }
    massSet.End();
    return true;
}

// Adds rules of the form "when a language is chosen, the option is the configured one" for entries
// that IsEntryConstrained selects. This is what binds later changes; applying the entry elsewhere
// only sets a starting value.
void SavedSettingsMgr::AddCommonConfigurationConstraints(SourceDataIntegratorInterfaces& integrator) {
    IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
    for (const CommonFeatureConfigEntry& entry : m_vCommonEntries) {
        if (!IsOptionEntry(entry) || !IsEntryConstrained(m_iContext, entry.enforcement))
            continue;
        const bool sides = entry.feature == kSides;
        // One-sided printing is configured as a value but not imposed as a rule, so the user can
        // still choose two-sided.
        if (sides && entry.value == kOneSided)
            continue;
        // Whenever the model prints (a language is chosen), the option is
        // what the administrator configured.
        const Condition printing(ConstrainableFeature(F(kDriverPdl)), NOT_EQUAL_TO, V(VALUE_ANY),
                                 ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
        ConstraintMkIIOptions options(kEnforcedOptionMessage);
        // For sides the rule names both two-sided values. If long edge (5421) is configured, short
        // edge (5422) satisfies it too, while one-sided (5420) does not. Capability removal is
        // prevented for this rule; the rules for other features keep the option defaults.
        if (sides) {
            options.SetConstraintType(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
            options.SetAllowOrPreventCapabilityRemovalEnum(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
            const Condition twoSided(ConstrainableFeature(F(kSides)), EQUAL_TO,
                                     ValSet(static_cast<tagValueEnum>(kTwoSidedLongEdge),
                                            static_cast<tagValueEnum>(kTwoSidedShortEdge)));
            rules.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(printing, twoSided, options)));
        } else {
            const Condition configured(ConstrainableFeature(F(entry.feature)), EQUAL_TO, V(entry.value));
            rules.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(printing, configured, options)));
        }
    }
}

// Replaces the overridden defaults with those in a stored container. Empty bytes, or a call before
// the data model is connected, change nothing.
void SavedSettingsMgr::SetDataModelOverriddenDefaultsFromByteBuffer(const ByteBuffer& bytes) {
    if (bytes.empty() || !m_pFeatureServices || !m_pIntegrator)
        return;
    // Damaged bytes throw here, before anything changes.
    PersistentAttributes container(bytes, false, nullptr);
    AttributeBytesRawList records;
    container.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    ScopedMassSet massSet(*m_pFeatureServices);
    m_pIntegrator->GetAdvancedDefaultSettingsInterface().ImportOverriddenDefaults(FPE_DEFAULT_SETTINGS_FEATURES,
                                                                                  records);
    // The imported defaults are checked against the model's capabilities before the batch ends, so
    // observers are told about values that have already been validated.
    m_pFeatureServices->ExecuteCapabilitiesValidationOnDefaults(
        static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(2));
    // Stays in force to the end of the method and so covers End() below, which sends the
    // notifications.
    SAVED_SETTINGS_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_IMPORT_OVERRIDDEN_DEFAULTS,
                           u"SavedSettingsMgr::SetDataModelOverriddenDefaultsFromByteBuffer");
    massSet.End();
}

void SavedSettingsMgr::MakeCurrentSettingsTheDefaults() {
    if (m_pIntegrator)
        m_pIntegrator->GetAdvancedDefaultSettingsInterface().MakeCurrentSettingsTheActiveDefaults(
            FPE_DEFAULT_SETTINGS_FEATURES);
}

// ===================================================================== notifications

void SavedSettingsMgr::PostEvent(int32_t event) {
    if (m_pFeatureServices)
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(event))));
}

// Entry point for both observer registrations. Value changes go to OnDefaultsChanged; an event
// goes to OnEvent first and, if it carries a feature, to OnFeatureEvent as well. With workflow
// type 2 on a queue whose installation is not complete, nothing is handled.
void SavedSettingsMgr::ProcessNotification(const INotification& notification, unsigned) {
    if (m_iInstallationState != kInstallationComplete && m_iWorkflowType == 2)
        return;
    if (dynamic_cast<const NotificationBundle*>(&notification) ||
        dynamic_cast<const FeatureChangeNotification*>(&notification))
        OnDefaultsChanged(notification);
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        OnEvent(*event);
        if (const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(event))
            OnFeatureEvent(*withFeature);
    }
}

// Puts configured values back after the defaults have changed. It first gathers the changed
// features from a single notification or a bundle, then applies the entries for those features
// that are still due under the active kind of defaults.
void SavedSettingsMgr::OnDefaultsChanged(const INotification& notification) {
    if (!m_pIntegrator)
        return;
    std::vector<int32_t> features;
    auto take = [&features](const FeatureChangeNotification& change) {
        // The observer also receives other notifications, so just value changes of plain features
        // in the default settings are taken.
        if (change.GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_DEFAULT ||
            change.GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED)
            return;
        const SettingIdWithContext& setting = change.GetSettingIdWithContext();
        if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            return;
        // Keeps the feature number and drops the context of the path, because the entries are
        // compared by number alone.
        features.push_back(
            static_cast<int32_t>(FeatureIdWithContext(setting).GetFeatureId().GetFeatureEnum()));
    };
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        for (const SharedPtr<Notification>& item : bundle->GetNotificationSet())
            if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get()))
                take(*change);
    } else if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(&notification)) {
        take(*change);
    }
    if (features.empty())
        return;
    const int32_t kind = ActiveDefaultsKind();
    const ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    for (const CommonFeatureConfigEntry& entry : m_vCommonEntries)
        if (std::find(features.begin(), features.end(), entry.feature) != features.end() &&
            IsEntryAppliedToDefaults(m_iContext, kind, entry.enforcement, m_iPresenceMask, m_bDocumentUi))
            ApplyCommonConfigurationEntryToDefaults(defaults, entry);
}

void SavedSettingsMgr::OnEvent(const EventNotification& event) {
    const int32_t id = static_cast<int32_t>(event.GetEventId().GetEventEnum());
    switch (id) {
    case EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED:
        if (m_iWorkflowType == 2)
            return;
        // Contexts 0 and 1 edit defaults, so the settings on show become the data model's
        // defaults. In the others the stored defaults are loaded, the user's before the
        // administrator's: with both present (mask 3) the administrator's are not read here.
        if (m_iContext == 0 || m_iContext == 1) {
            // Has to come before the current settings are made the defaults, or the defaults would
            // lack the configured values.
            ApplyCommonConfigurationToCurrentSettings(false, false, false);
            SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_SET_OVERRIDDEN_DEFAULTS_FROM_CURRENT_SETTINGS,
                                   u"SavedSettingsMgr::ProcessNotification");
            MakeCurrentSettingsTheDefaults();
        } else if (!m_oUserDefaults.empty()) {
            SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_SET_OVERRIDDEN_DEFAULTS_FROM_USER_DEFAULTS,
                                   u"SavedSettingsMgr::ProcessNotification");
            SetDataModelOverriddenDefaultsFromByteBuffer(m_oUserDefaults);
        } else if (!m_oAdminDefaults.empty()) {
            SetDataModelOverriddenDefaultsFromByteBuffer(m_oAdminDefaults);
        }
        return;
    case EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT:
        AfterDataModelBuilt();
        return;
    case EVENT_DRIVER_UI_DEFAULT_ALL:
        RestoreDefaults();
        return;
    // Apply stores like OK but leaves the dialog open, so the data model's defaults must also
    // follow what was just saved. A later reset then returns to the applied values.
    case EVENT_DRIVER_UI_MAIN_APPLY:
        SaveDefaultsOfContext();
        if (m_iContext == 0 || m_iContext == 1) {
            SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_SET_OVERRIDDEN_DEFAULTS_FROM_CURRENT_SETTINGS,
                                   u"SavedSettingsMgr::ProcessNotification");
            MakeCurrentSettingsTheDefaults();
        }
        PostEvent(EVENT_SAVED_SETTINGS_LOADED);
        return;
    case EVENT_DRIVER_UI_MAIN_OK:
        SaveDefaultsOfContext();
        return;
    default:
        return;
    }
}

void SavedSettingsMgr::SaveDefaultsOfContext() {
    // The dialog of the application contexts stores nothing.
    if (m_iContext == 0)
        SaveAdminDefaults();
    else if (m_iContext == 1)
        SaveUserDefaultsByPrinter();
}

// Resets the current settings to what lies beneath the defaults being edited: context 0 goes to
// the standard defaults, context 1 to the administrator's if there are some and else to the
// standard ones, and the others to the active defaults. One transaction spans the whole reset.
void SavedSettingsMgr::RestoreDefaults() {
    if (!m_pFeatureServices || !m_pIntegrator)
        return;
    std::unique_ptr<TransactionRef> transaction = m_pFeatureServices->GetOpenTransactionRef();
    // The reset event takes its values from the active kind of defaults. The kind is switched to
    // standard just for the event and put back afterwards; without the switch the reset would
    // return to the overridden defaults.
    auto standard = [this] {
        SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_RESTORING_FACTORY_DEFAULTS,
                               u"SavedSettingsMgr::ProcessNotification");
        IDefaultSettings& defaults = m_pIntegrator->GetAdvancedDefaultSettingsInterface();
        const DefaultSettingsEnum previous = defaults.GetActiveDefaultsKind();
        defaults.SetActiveDefaults(DEFAULT_SETTINGS_STANDARD, false);
        PostEvent(EVENT_DRIVER_DEFAULT_ALL);
        defaults.SetActiveDefaults(previous, false);
    };
    if (m_iContext == 0) {
        standard();
    } else if (m_iContext == 1) {
        if (!m_oAdminDefaults.empty()) {
            SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_LOADING_ADMIN_DOC_DEFAULTS,
                                   u"SavedSettingsMgr::ProcessNotification");
            // The class must be the one SaveAdminDefaults exported with, so that the same set of
            // features is read back.
            LoadRequestedSetting(kDefaultSettingsClass, m_oAdminDefaults);
        } else {
            standard();
        }
    } else {
        SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_RESTORING_ACTIVE_DEFAULTS,
                               u"SavedSettingsMgr::ProcessNotification");
        PostEvent(EVENT_DRIVER_DEFAULT_ALL);
    }
    if (transaction)
        transaction->Close(true);
}

// Brings the current settings to their starting state once the data model exists. Where
// application defaults and common configuration both set a feature, the one applied last wins, so
// the order of the calls at the end is the precedence between them.
void SavedSettingsMgr::AfterDataModelBuilt() {
    if (!m_pFeatureServices || !m_pIntegrator)
        return;
    FeatureServices& services = *m_pFeatureServices;
    // A job type left at none takes the first the printer offers.
    if (services.IsFeatureSupported(Path(kJobType), true) &&
        services.GetOptionFeature(Path(kJobType)).GetValue() == V(kJobTypeNone)) {
        std::vector<ValueId> offered;
        m_pIntegrator->GetCapabilitiesIntegrator().GetOptions(Path(kJobType), offered);
        // Takes the first offered value other than none. If the printer offers nothing else, the
        // job type stays at none.
        for (const ValueId& value : offered)
            if (value != V(kJobTypeNone)) {
                services.GetOptionFeature(Path(kJobType)).SetValue(value, true, false);
                break;
            }
    }
    // During installation just workflow type 1 does something. The lookup keeps administrator
    // defaults that are already stored from being overwritten, and the return means that
    // application defaults are not loaded for such a queue.
    if (m_iInstallationState != kInstallationComplete) {
        // The first configured settings become the queue's first
        // administrator defaults.
        if (m_iWorkflowType == 1 && ApplyCommonConfigurationToCurrentSettings(false, false, false)) {
            bool found = false;
            ReadPrinterDataEx(m_hPrinter, CKString(u"PrinterDriverData"), CKString(u"AdminDocDefaults"), &found);
            if (!found)
                SaveAdminDefaults();
        }
        return;
    }
    m_bStoredSettingsExist = DoStoredSettingsExist();
    // With both flags set, LoadApplicationDefaults below does nothing, and in contexts 2 and 3
    // just entries with enforcement 2 still reach the current settings. The settings a document
    // brings along are thereby kept.
    if (m_bDocumentUi) {
        m_bStoredSettingsCurrent = true;
        m_bCommonConfigurationCurrent = true;
    }
    // With this order chosen, application defaults are loaded over the configuration and win. In
    // the other branch the configuration comes last and wins, but with workflow type 2 and stored
    // application defaults it is limited to the marked entries.
    if (services.IsFeatureSupported(Path(kAppDefaultsOrder), true) &&
        services.GetOptionFeature(Path(kAppDefaultsOrder)).GetValue() == V(kAppDefaultsAfterPreConfig)) {
        ApplyCommonConfigurationToCurrentSettings(false, false, false);
        LoadApplicationDefaults();
    } else {
        LoadApplicationDefaults();
        ApplyCommonConfigurationToCurrentSettings(false, false, m_bStoredSettingsExist && m_iWorkflowType == 2);
    }
}

// Handles the buttons of the saved-settings page. What the event's parameter points to depends on
// the event: a name for add, remove, modify, share and unshare, but a value number for load.
void SavedSettingsMgr::OnFeatureEvent(const EventWithFeatureNotification& event) {
    const int32_t feature = static_cast<int32_t>(event.GetFeatureEnum());
    const int32_t id = static_cast<int32_t>(event.GetEventId().GetEventEnum());
    const void* param = event.GetParam();
    // Just a pointer conversion. For a load event the parameter is an int32_t, so name must not be
    // dereferenced there.
    const CKString* name = static_cast<const CKString*>(param);
    if (feature == kUserNamedSettings || feature == kSharedNamedSettings) {
        const int32_t other = feature == kUserNamedSettings ? kSharedNamedSettings : kUserNamedSettings;
        switch (id) {
        case EVENT_DRIVER_UI_ADD:
            if (!name)
                return;
            SaveNamedSetting(*name, feature, true);
            PostEvent(EVENT_SAVED_SETTINGS_LOADED);
            return;
        case EVENT_DRIVER_UI_REMOVE:
            // With no name in the event, the setting selected at the moment is removed.
            DeleteNamedSettingValue(name ? FindNamedSettingValue(*name, feature) : CurrentValue(feature), feature);
            PostEvent(EVENT_USER_CHANGED_DATA_MODEL);
            return;
        case EVENT_DRIVER_UI_MODIFY:
            // The event carries the new name; the old one is that of the selected setting.
            if (name)
                RenameNamedSetting(GetNamedSettingName(CurrentValue(feature), feature), *name, feature);
            return;
        case EVENT_DRIVER_UI_LOAD: {
            if (!param)
                return;
            // The parameter of a load is the value number.
            const int32_t value = *static_cast<const int32_t*>(param);
            if (feature == kSharedNamedSettings) {
                LoadNamedSetting(GetNamedSettingName(V(value), kSharedNamedSettings), kSharedNamedSettings);
            } else {
                // The entry for the defaults has no stored bytes. Loading it resets to the active
                // defaults, in a block of its own so that the execution context ends before the
                // steps that follow.
                if (value == kDefaultSettingsValue) {
                    {
                        SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_RESTORING_ACTIVE_DEFAULTS,
                                               u"SavedSettingsMgr::ProcessNotification");
                        PostEvent(EVENT_DRIVER_DEFAULT_ALL);
                    }
                    if (m_pFeatureServices && m_pFeatureServices->IsFeatureSupported(Path(kSpecialPagesUndoEnabled), true))
                        m_pFeatureServices->GetBooleanFeature(Path(kSpecialPagesUndoEnabled)).SetValue(false);
                    // With neither administrator nor user defaults, the common configuration is
                    // the next layer above the standard values. Force is needed because in a
                    // document dialog it already counts as current, and entries with enforcement 0
                    // or 1 would be skipped.
                    if ((m_iContext == 2 || m_iContext == 3) && m_iPresenceMask == 0)
                        ApplyCommonConfigurationToCurrentSettings(true, true, false);
                } else if (value == kAppSettingsValue) {
                    SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_LOAD_APP_DEFAULTS,
                                           u"SavedSettingsMgr::ProcessNotification");
                    // Calls the loader directly because LoadApplicationDefaults refuses when the
                    // stored settings count as current, as in a document dialog. Here the user has
                    // asked for them.
                    LoadApplicationDefaultsValue();
                } else {
                    LoadNamedSetting(GetNamedSettingName(V(value), kUserNamedSettings), kUserNamedSettings);
                }
            }
            // A setting from one list has been requested, so the other list must show no
            // selection.
            if (m_pFeatureServices)
                m_pFeatureServices->GetOptionFeature(Path(other)).SetValue(V(VALUE_ANY), true, false);
            PostEvent(EVENT_SAVED_SETTINGS_LOADED);
            return;
        }
        case EVENT_SAVE_AS_APPLICATION_SETTINGS:
            if (feature != kUserNamedSettings)
                return;
            SaveAsApplicationDefaults();
            // The application defaults have just changed, so the cached devmode for this printer
            // no longer matches them.
            Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
            PostEvent(EVENT_SAVED_SETTINGS_LOADED);
            return;
        default:
            return;
        }
    }
    if (feature == kSavedSettingsStatus && name &&
        (id == EVENT_SHARE_SAVED_SETTING || id == EVENT_UNSHARE_SAVED_SETTING)) {
        // Sharing removes and adds options, moves the selection and may load settings. The
        // transaction holds these steps together as one change.
        std::unique_ptr<TransactionRef> transaction =
            m_pFeatureServices ? m_pFeatureServices->GetOpenTransactionRef() : nullptr;
        if (id == EVENT_SHARE_SAVED_SETTING)
            ShareNamedSetting(*name);
        else
            UnshareNamedSetting(*name);
        if (transaction)
            transaction->Close(true);
    }
}

// Gives an empty name for a number not in the map. That includes the built-in entries 7280 and
// 7283, and callers rely on it: the read and delete methods refuse an empty name.
CKString SavedSettingsMgr::GetNamedSettingName(const ValueId& value, int32_t feature) const {
    const auto it = m_mNamedSettings.find({feature, value.GetValueEnum()});
    return it == m_mNamedSettings.end() ? CKString() : it->second;
}

// Deletes by value number. The application settings (7283) have no name in the map and are handled
// first, by deleting the registry value named after the application. The defaults entry (7280)
// finds no name and gives false, so it cannot be deleted.
bool SavedSettingsMgr::DeleteNamedSettingValue(const ValueId& value, int32_t feature) {
    if (feature == kUserNamedSettings && value == V(kAppSettingsValue)) {
        if (m_sApplicationName.IsEmpty() || !m_bMayWriteHkcu || !m_oApplicationDefaultsKey.IsKeyValid() ||
            m_oApplicationDefaultsKey.DeleteValue(m_sApplicationName) != 0)
            return false;
        // The option is withdrawn after the stored value has gone, so a failed deletion leaves the
        // list as it was.
        if (m_pIntegrator)
            m_pIntegrator->GetCapabilitiesIntegrator().RemoveOptionsCapability(Path(kUserNamedSettings),
                                                                               {V(kAppSettingsValue)});
        SetOptionFeatureValue(V(kDefaultSettingsValue), kUserNamedSettings);
        return true;
    }
    const CKString name = GetNamedSettingName(value, feature);
    return !name.IsEmpty() && DeleteNamedSetting(name, feature);
}

// Declares the features this manager owns, fills their option lists from the stores, sets their
// defaults and then lays the common configuration over the defaults. It also keeps the integrator,
// without which several methods here return early.
void SavedSettingsMgr::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    m_pIntegrator = &integrator;
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    std::vector<FeatureId> required{F(kApplicationName), F(kPermissions), F(kSettingsMode)};
    if (m_iContext == 2)
        required.push_back(F(kApplicationSavedSettingsAllowed));
    std::vector<FeatureId> supported = required;
    supported.push_back(F(kUserNamedSettings));
    supported.push_back(F(kSharedNamedSettings));
    const FeatureIdWithContext root;
    caps.AddListOfFeaturesSupportedCapability(root, supported, true);
    caps.AddListOfFeaturesRequiredCapability(root, required, true);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        root, std::vector<FeatureId>{F(kUserNamedSettings), F(kSharedNamedSettings)}, true);

    // The application's own settings are offered in context 2, and just when some are stored. The
    // same flag picks the default selection below, so the default is a value that was offered.
    const bool appDefaults = m_iContext == 2 && DoStoredSettingsExist();
    std::vector<ValueId> own{V(kDefaultSettingsValue)};
    if (appDefaults)
        own.push_back(V(kAppSettingsValue));
    std::vector<ValueId> shared;
    // The map is rebuilt from the stores. Left in place, names deleted since the last integration
    // would still be found.
    m_mNamedSettings.clear();
    // Must precede the listing below, so that a preset stored just now already appears among the
    // user's settings.
    EnsureEcoPresetMarker();
    for (const CKString& name : ListUserNamedSettings()) {
        const ValueId value = caps.GetOrCreateValue(F(kUserNamedSettings), name, VALUE_ANY, &name);
        m_mNamedSettings[{kUserNamedSettings, value.GetValueEnum()}] = name;
        own.push_back(value);
    }
    for (const CKString& name : ListSharedNamedSettings()) {
        const ValueId value = caps.GetOrCreateValue(F(kSharedNamedSettings), name, VALUE_ANY, &name);
        m_mNamedSettings[{kSharedNamedSettings, value.GetValueEnum()}] = name;
        shared.push_back(value);
    }
    caps.AddOptionsCapability(Path(kUserNamedSettings), own, false);
    caps.AddOptionsCapability(Path(kSharedNamedSettings), shared, false);
    caps.AddOptionsCapability(Path(kPermissions), {V(kPermissionsFull), V(kPermissionsNone)}, false);
    // The four settings modes, one for each of the contexts 0 to 3, as UpdateCurrentSettings
    // computes them from kAdminDefaultsContext.
    caps.AddOptionsCapability(Path(kSettingsMode), {V(9775), V(9776), V(9777), V(9778)}, false);

    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetOptionFeature(Path(kUserNamedSettings))
        .SetValue(V(appDefaults ? kAppSettingsValue : kDefaultSettingsValue), true, false);
    if (!m_sApplicationName.IsEmpty())
        defaults.GetStringFeature(Path(kApplicationName)).SetValue(m_sApplicationName);

    // The lists above are still offered during such an installation, but the configuration is
    // neither applied nor turned into constraints.
    if (m_iInstallationState != kInstallationComplete && m_iWorkflowType == 2)
        return;
    const int32_t kind = ActiveDefaultsKind();
    for (const CommonFeatureConfigEntry& entry : m_vCommonEntries)
        if (IsEntryAppliedToDefaults(m_iContext, kind, entry.enforcement, m_iPresenceMask, m_bDocumentUi))
            ApplyCommonConfigurationEntryToDefaults(defaults, entry);
    AddCommonConfigurationConstraints(integrator);
}

// Connects the manager to the current settings. Until this has run, most methods that need feature
// services return without doing anything, while ExportDocumentSettings throws.
void SavedSettingsMgr::UpdateCurrentSettings(FeatureServices& services) {
    m_pFeatureServices = &services;
    // These are the twelve events that OnEvent and OnFeatureEvent handle. A case added there is
    // not reached unless its event is added here too.
    for (EventEnum event : {EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY, EVENT_DRIVER_UI_REMOVE, EVENT_DRIVER_UI_LOAD,
                            EVENT_SAVE_AS_APPLICATION_SETTINGS, EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_APPLY,
                            EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT,
                            EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED, EVENT_SHARE_SAVED_SETTING,
                            EVENT_UNSHARE_SAVED_SETTING})
        services.RegisterObserver(*this, EventId(event), OBSERVER_PRIORITY_EVENT_DEFAULT);
    services.GetOptionFeature(Path(kPermissions))
        .SetValue(V(m_bNamedSettingsSupported ? kPermissionsFull : kPermissionsNone), true, false);
    // Context 2, for example, selects 9775 + 2 = 9777. A context outside 0 to 3 has no matching
    // mode and leaves the value alone.
    if (m_iContext >= 0 && m_iContext <= 3)
        services.GetOptionFeature(Path(kSettingsMode)).SetValue(V(kAdminDefaultsContext + m_iContext), true, false);
}

// Finds the value number of a name without regard to case. VALUE_ANY stands for "not listed",
// which callers must check before comparing it with a selection that may be VALUE_ANY as well.
ValueId SavedSettingsMgr::FindNamedSettingValue(const CKString& name, int32_t feature) const {
    for (const auto& [key, stored] : m_mNamedSettings)
        if (key.first == feature && SameName(stored, name))
            return V(key.second);
    return V(VALUE_ANY);
}

ValueId SavedSettingsMgr::CurrentValue(int32_t feature) const {
    return m_pFeatureServices ? m_pFeatureServices->GetOptionFeature(Path(feature)).GetValue() : V(VALUE_ANY);
}

// Selects a setting and clears the selection in the other list, so that one of the two lists at
// most has a selection. This changes what is shown as selected; loading the stored values is a
// separate call.
void SavedSettingsMgr::SetOptionFeatureValue(const ValueId& value, int32_t feature) {
    if (!m_pFeatureServices)
        return;
    m_pFeatureServices->GetOptionFeature(Path(feature)).SetValue(value, true, false);
    const int32_t other = feature == kUserNamedSettings ? kSharedNamedSettings : kUserNamedSettings;
    m_pFeatureServices->GetOptionFeature(Path(other)).SetValue(V(VALUE_ANY), true, false);
}

// Makes a stored setting selectable: a value number for the name, an option in the list, and the
// map entry that later lookups by name or number need. Without an integrator nothing is listed and
// VALUE_ANY is returned.
ValueId SavedSettingsMgr::AddNamedSettingValue(const CKString& name, int32_t feature) {
    if (!m_pIntegrator)
        return V(VALUE_ANY);
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const ValueId value = caps.GetOrCreateValue(F(feature), name, VALUE_ANY, &name);
    caps.AddOptionsCapability(Path(feature), {value}, true);
    m_mNamedSettings[{feature, value.GetValueEnum()}] = name;
    return value;
}

// Takes a name off the list and reports whether it was the selected one, not whether it was
// removed. Callers use the answer to move the selection to the replacement. The stored bytes are
// not touched.
bool SavedSettingsMgr::RemoveNamedSettingValue(const CKString& name, int32_t feature) {
    const ValueId value = FindNamedSettingValue(name, feature);
    if (value.GetValueEnum() == VALUE_ANY)
        return false;
    // Read before the option is withdrawn, since taking away a selected option may change the
    // selection.
    const bool selected = CurrentValue(feature) == value;
    if (m_pIntegrator)
        m_pIntegrator->GetCapabilitiesIntegrator().RemoveOptionsCapability(Path(feature), {value});
    m_mNamedSettings.erase({feature, value.GetValueEnum()});
    return selected;
}

// Returns the former context so that a caller can put it back after a temporary change.
int32_t SavedSettingsMgr::SetDriverDefaultsContext(int32_t context) noexcept {
    const int32_t previous = m_iContext;
    m_iContext = context;
    return previous;
}

// The path holds the product id and not the printer name, so a user's queues with the same product
// id share their named settings.
CKString SavedSettingsMgr::GetNamedSettingsKeyPath() const {
    return User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + m_sProductId;
}

CKString SavedSettingsMgr::GetSharedNamedSettingsKeyName() const {
    return CKString(u"NamedSettings\\") + m_sProductId;
}

// Accepts 1 to kuMaxNameLength UTF-16 units without control characters or backslashes, the
// backslash being the separator in registry paths. "Draft 2" passes, "a\b" does not. The save,
// read and rename methods depend on this check, which also stops the empty name of an unknown
// value.
bool SavedSettingsMgr::IsValidSettingName(const CKString& name) {
    const std::u16string text = name.ToU16String();
    if (text.empty() || text.size() > AttributeBytesListTranslator::kuMaxNameLength)
        return false;
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || c == u'\\')
            return false;
    return true;
}

// Registry value names ignore case, so "Draft" and "draft" would be the same stored setting and
// must be treated as one here.
bool SavedSettingsMgr::SameName(const CKString& a, const CKString& b) {
    return a.CompareNoCase(b) == 0;
}

std::vector<CKString> SavedSettingsMgr::ListUserNamedSettings() const {
    std::vector<CKString> names;
    if (m_oNamedSettingsKey.IsKeyValid())
        m_oNamedSettingsKey.EnumValueNames(names);
    return names;
}

// Lists what the queue's printer data holds, without the entries zeroed by a deletion. Those keep
// their names in the store, so the names alone are not enough and each record is read.
std::vector<CKString> SavedSettingsMgr::ListSharedNamedSettings() const {
    std::vector<CKString> names, shared;
    Printer queue(m_hPrinter);
    if (!queue.EnumPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), names))
        return shared;
    for (const CKString& name : names) {
        bool found = false;
        // The read must stay on the left of the condition, because it is what sets found.
        if (!IsDeletedShare(ReadPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), name, &found)) && found)
            shared.push_back(name);
    }
    return shared;
}

// Copies the records without the masked features, going down into nested lists. A list that loses
// its records this way is kept as an empty list, with its kind and specified state unchanged.
void SavedSettingsMgr::DropSecrets(const AttributeBytesRawList& in, AttributeBytesRawList& out) {
    for (AttributeBytesListIterator it = in.GetIterator(); in.IsValid(it);) {
        // This call also advances the iterator, which is why the loop header has no step and the
        // continue below cannot loop forever.
        const AttributeBytes& record = in.GetNextAttributeBytes(it);
        const AttributeBytesId& id = record.GetAttributeBytesId();
        // The id type is tested first because the cast to a feature id is valid for that type
        // alone.
        if (id.GetAttributeBytesIdType() == E_ABID_FEATURE &&
            SecretSettings::IsMaskedFeature(static_cast<tagFeatureEnum>(
                static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber())))
            continue;
        const AttributeBytesValue& value = record.GetAttributeBytesValue();
        if (value.IsList()) {
            const auto& list = static_cast<const AttributeBytesListValue&>(value);
            AttributeBytesRawList kept;
            DropSecrets(list.GetList(), kept);
            out.AddAttributeBytes(
                AttributeBytes(id, AttributeBytesListValue(list.GetKindOfList(), std::move(kept), value.IsSpecified())));
        } else {
            out.AddAttributeBytes(record);
        }
    }
}

// Serializes the current settings of one participation class into a container. The namespace must
// be the one the load methods read, or the records would not be found again. Calling this without
// feature services throws, unlike most methods here.
ByteBuffer SavedSettingsMgr::ExportDocumentSettings(int32_t participationClass, bool dropSecrets) const {
    if (!m_pFeatureServices)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "no feature services");
    const AttributeBytesRawList exported =
        m_pFeatureServices
            ->GetAttributeBytesListTranslator(static_cast<FeaturesParticipatingInFormatEnum>(participationClass),
                                              IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ExportSettings();
    PersistentAttributes container;
    if (dropSecrets) {
        AttributeBytesRawList kept;
        DropSecrets(exported, kept);
        container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept);
    } else {
        container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), exported);
    }
    ByteBuffer bytes;
    container.GetPersistentAttributesState(bytes);
    return bytes;
}

// Asks the queue each time whether its data folder can be written, so shared settings are refused
// to users without that permission.
bool SavedSettingsMgr::MayChangeSharedSettings() const {
    return m_bMayWriteHkcu && Printer(m_hPrinter).TestWritePermissionToPrinterDataFolder();
}

void SavedSettingsMgr::WriteShared(const CKString& name, const ByteBuffer& bytes) const {
    Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary,
                                              bytes.data(), bytes.getDword());
}

// Stores the current settings under a name, replacing a setting of that name, and lists it. Checks
// come before the export so that a refusal leaves the store and the list untouched. The user's own
// copy keeps its secrets; the shared one is exported without them.
bool SavedSettingsMgr::SaveNamedSetting(const CKString& name, int32_t feature, bool select) {
    SAVED_SETTINGS_CONTEXT(ECIE_SAVE_NAMED_SETTING, u"SavedSettingsMgr::SaveNamedSetting");
    if (!IsValidSettingName(name) || !m_bMayWriteHkcu)
        return false;
    if (feature == kUserNamedSettings) {
        if (!m_oNamedSettingsKey.IsKeyValid())
            return false;
        m_oNamedSettingsKey.SetBytesValue(name, ExportDocumentSettings(kSavedSettingsClass, false));
    } else {
        if (feature != kSharedNamedSettings || !MayChangeSharedSettings())
            return false;
        WriteShared(name, ExportDocumentSettings(kSavedSettingsClass, true));
    }
    const ValueId value = AddNamedSettingValue(name, feature);
    if (select)
        SetOptionFeatureValue(value, feature);
    return true;
}

// Fetches the bytes of a named setting. An empty result is ambiguous, so found matters: a user
// value may exist and be empty, which LoadNamedSetting treats specially, while a deleted share is
// reported as not found.
ByteBuffer SavedSettingsMgr::ReadNamedSetting(const CKString& name, int32_t feature, bool* found) const {
    if (found)
        *found = false;
    if (!IsValidSettingName(name))
        return ByteBuffer();
    if (feature == kUserNamedSettings) {
        if (!m_oNamedSettingsKey.IsKeyValid() || !m_oNamedSettingsKey.DoesValueExist(name))
            return ByteBuffer();
        if (found)
            *found = true;
        return m_oNamedSettingsKey.GetBytesValue(name);
    }
    if (feature != kSharedNamedSettings)
        return ByteBuffer();
    bool present = false;
    ByteBuffer bytes = ReadPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), name, &present);
    if (!present || IsDeletedShare(bytes))
        return ByteBuffer();
    if (found)
        *found = true;
    return bytes;
}

// Loads a stored container into the current settings. The steps are decoding, importing and
// validating inside one batch, sending the notifications, then validating again. Empty bytes
// return false before the check for feature services, so loading something that is not stored does
// not throw.
bool SavedSettingsMgr::LoadRequestedSetting(int32_t participationClass, const ByteBuffer& bytes) {
    if (bytes.empty())
        return false;
    if (!m_pFeatureServices)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "no feature services");
    // Decoded before the batch starts, so bytes that cannot be read leave the current settings as
    // they were.
    PersistentAttributes container(bytes, false, nullptr);
    AttributeBytesRawList records;
    container.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    FeatureServices& services = *m_pFeatureServices;
    {
        ScopedMassSet massSet(services);
        services
            .GetAttributeBytesListTranslator(static_cast<FeaturesParticipatingInFormatEnum>(participationClass),
                                             IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
        // The stored settings may ask for options the model does not have now, so they are brought
        // within its capabilities before observers hear of them.
        services.ExecuteCapabilitiesValidationOnCurrentSettings(
            static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
        // Raised inside the batch, so its observers can still adjust the imported values before
        // the change notifications go out.
        services.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)));
        SAVED_SETTINGS_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_LOAD_SAVED_SETTINGS,
                               u"SavedSettingsMgr::LoadRequestedSetting");
        massSet.End();
    }
    SAVED_SETTINGS_CONTEXT(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION_AFTER_CONSTRAINT_ENGINE,
                           u"SavedSettingsMgr::LoadRequestedSetting");
    // Constraints react to the notifications sent by End() and may have moved values, so the
    // capabilities are checked a second time.
    services.ExecuteCapabilitiesValidationOnCurrentSettings(static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
    return true;
}

bool SavedSettingsMgr::LoadNamedSetting(const CKString& name, int32_t feature) {
    SAVED_SETTINGS_CONTEXT(ECIE_LOAD_NAMED_SETTING, u"SavedSettingsMgr::LoadNamedSetting");
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, feature, &found);
    if (!found)
        return false;
    // An empty user value is a preset that was announced but not filled, as EnsureEcoPresetMarker
    // leaves it. The first load builds the settings and stores them under the name, so the next
    // load reads real bytes. The selection is left to the caller.
    if (bytes.empty() && feature == kUserNamedSettings) {
        DefaultAllSettings();
        SaveNamedSetting(name, kUserNamedSettings, false);
        return true;
    }
    return LoadRequestedSetting(kSavedSettingsClass, bytes);
}

CKString SavedSettingsMgr::GetEcoPresetName() {
    return TextResourceLoader::LoadStringW(1817);
}

// Creates the preset once for each named-settings key, as an empty value that LoadNamedSetting
// fills on first use. The subkey records that this has happened, so a preset the user has deleted
// does not come back.
void SavedSettingsMgr::EnsureEcoPresetMarker() {
    if (!m_oNamedSettingsKey.IsKeyValid() || !m_bDocumentUi || !m_bMayWriteHkcu)
        return;
    RegistryKey marker;
    // The marker is a subkey and not a value, so it does not show up when value names are listed.
    // Its fixed name also keeps the test independent of the preset's name, which comes from the
    // text resources.
    if (RegistryKey::OpenRegistryKey(marker, m_oNamedSettingsKey, CKString(u"Think Green"), kReadWrite))
        return;
    const CKString name = GetEcoPresetName();
    if (!IsValidSettingName(name))
        return;
    m_oNamedSettingsKey.SetBytesValue(name, ByteBuffer());
    // Written after the value: if storing the preset throws, there is no marker and the next
    // integration tries again.
    RegistryKey::CreateRegistryKey(m_oNamedSettingsKey, CKString(u"Think Green"), kReadWrite);
}

// Gives the current settings the preset's contents: the standard defaults, whatever kind is
// active, plus two values where the model offers them.
void SavedSettingsMgr::DefaultAllSettings() {
    if (!m_pFeatureServices || !m_pIntegrator)
        return;
    IDefaultSettings& defaults = m_pIntegrator->GetAdvancedDefaultSettingsInterface();
    const DefaultSettingsEnum previous = defaults.GetActiveDefaultsKind();
    defaults.SetActiveDefaults(DEFAULT_SETTINGS_STANDARD, false);
    m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
    defaults.SetActiveDefaults(previous, false);
    const ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    // Feature 46 is sides, set to 5421 for two-sided on the long edge. On a printer without that
    // option the loop leaves sides at the standard default; feature 706 is treated the same way.
    for (const auto& [feature, value] : {std::pair<int32_t, int32_t>{46, 5421}, {706, 9585}}) {
        std::vector<ValueId> values;
        caps.GetOptions(Path(feature), values);
        if (std::find(values.begin(), values.end(), V(value)) != values.end())
            m_pFeatureServices->GetOptionFeature(Path(feature)).SetValue(V(value), true, false);
    }
}

// Deletes the stored setting first and takes it off the list after that, so a refused deletion
// leaves it visible. A shared setting is zeroed in the printer data instead of removed, and is
// then recognized by IsDeletedShare.
bool SavedSettingsMgr::DeleteNamedSetting(const CKString& name, int32_t feature) {
    bool found = false;
    ReadNamedSetting(name, feature, &found);
    if (!found)
        return false;
    if (feature == kUserNamedSettings) {
        if (m_oNamedSettingsKey.DeleteValue(name) != 0)
            return false;
    } else if (!MayChangeSharedSettings() ||
               !Printer::ZeroOutPrinterData(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary)) {
        return false;
    }
    RemoveNamedSettingValue(name, feature);
    if (feature == kUserNamedSettings && m_pFeatureServices)
        SetOptionFeatureValue(V(kDefaultSettingsValue), kUserNamedSettings);
    DeleteApplicationDataCache();
    return true;
}

// Copies one of the user's settings to the queue, and the user's own stays. Shared settings of the
// same name in another case are replaced, and the selection moves to the shared copy if either of
// the two was selected.
bool SavedSettingsMgr::ShareNamedSetting(const CKString& name) {
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, kUserNamedSettings, &found);
    if (!found || !MayChangeSharedSettings())
        return false;
    bool replacedSelected = false;
    for (const CKString& shared : ListSharedNamedSettings())
        if (SameName(shared, name)) {
            // The removal stands on the left of the || so that it runs for each match; the other
            // way round it would be skipped once replacedSelected is true.
            replacedSelected = RemoveNamedSettingValue(shared, kSharedNamedSettings) || replacedSelected;
            Printer::DeletePrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), shared);
        }
    // The second test matters when nothing is selected and the name is not listed: both sides are
    // then VALUE_ANY and would compare as equal.
    const bool ownSelected = CurrentValue(kUserNamedSettings) == FindNamedSettingValue(name, kUserNamedSettings) &&
                             FindNamedSettingValue(name, kUserNamedSettings).GetValueEnum() != VALUE_ANY;
    // What the user keeps may hold sealed secrets: the queue's copy holds none.
    AttributeBytesRawList records, kept;
    PersistentAttributes(bytes, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    DropSecrets(records, kept);
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept);
    ByteBuffer sharedBytes;
    container.GetPersistentAttributesState(sharedBytes);
    DeleteApplicationDataCache();
    WriteShared(name, sharedBytes);
    const ValueId value = AddNamedSettingValue(name, kSharedNamedSettings);
    // The shared copy lacks the secrets, so it is loaded as well as selected; otherwise the
    // current settings would differ from the setting shown as selected.
    if (ownSelected || replacedSelected) {
        SetOptionFeatureValue(value, kSharedNamedSettings);
        LoadNamedSetting(name, kSharedNamedSettings);
        if (m_pFeatureServices)
            m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_SAVED_SETTINGS_LOADED)));
    }
    return true;
}

// Moves a shared setting back to the user. Its bytes are read at the start because the queue's
// record is zeroed before the user's value is written.
bool SavedSettingsMgr::UnshareNamedSetting(const CKString& name) {
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, kSharedNamedSettings, &found);
    if (!found || !m_oNamedSettingsKey.IsKeyValid() || !MayChangeSharedSettings())
        return false;
    const bool sharedSelected = RemoveNamedSettingValue(name, kSharedNamedSettings);
    Printer::ZeroOutPrinterData(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary);
    bool ownSelected = false;
    // A user's setting of the same name in another case gives way to the unshared one. Its
    // selection is remembered, so that the new entry is selected if either was.
    for (const CKString& own : ListUserNamedSettings())
        if (SameName(own, name)) {
            ownSelected = RemoveNamedSettingValue(own, kUserNamedSettings) || ownSelected;
            m_oNamedSettingsKey.DeleteValue(own);
        }
    m_oNamedSettingsKey.SetBytesValue(name, bytes);
    const ValueId value = AddNamedSettingValue(name, kUserNamedSettings);
    if (sharedSelected || ownSelected) {
        SetOptionFeatureValue(value, kUserNamedSettings);
        LoadNamedSetting(name, kUserNamedSettings);
        if (m_pFeatureServices)
            m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_SAVED_SETTINGS_LOADED)));
    }
    DeleteApplicationDataCache();
    return true;
}

// Renames in the store and then in the list. The same name succeeds without doing anything.
// Changing just the case is allowed, "Draft" to "draft" for example, but "Draft" to "Photo" is
// refused if "PHOTO" exists.
bool SavedSettingsMgr::RenameNamedSetting(const CKString& oldName, const CKString& newName, int32_t feature) {
    if (oldName == newName)
        return true;
    if (!IsValidSettingName(newName))
        return false;
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(oldName, feature, &found);
    if (!found)
        return false;
    const std::vector<CKString> names =
        feature == kUserNamedSettings ? ListUserNamedSettings() : ListSharedNamedSettings();
    // A match with the old name is the setting being renamed, not a conflict.
    for (const CKString& other : names)
        if (SameName(other, newName) && !SameName(other, oldName))
            return false;
    if (feature == kUserNamedSettings) {
        if (m_oNamedSettingsKey.RenameValue(oldName, newName) != 0)
            return false;
    } else {
        if (!MayChangeSharedSettings())
            return false;
        WriteShared(newName, bytes);
        // Printer data is written under the new name before the old is deleted. If the names
        // differ in case alone they are the same entry, and deleting the old one would remove what
        // was just written.
        if (!SameName(oldName, newName))
            Printer::DeletePrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), oldName);
    }
    // The old name leaves the list before the new one joins it. Whether it was selected is carried
    // over, so a rename does not lose the selection.
    const bool selected = RemoveNamedSettingValue(oldName, feature);
    const ValueId value = AddNamedSettingValue(newName, feature);
    if (selected)
        SetOptionFeatureValue(value, feature);
    DeleteApplicationDataCache();
    return true;
}

void SavedSettingsMgr::DeleteApplicationDataCache() {
    // What the application's devmode cached for this printer was built from
    // the settings as they were.
    if (m_sApplicationName.IsEmpty() || m_sPrinterName.IsEmpty())
        return;
    try {
        DataCache cache(m_sPrinterName, kApplicationDataCacheSeed, true);
        if (cache.DoesCacheExist(m_sApplicationName))
            cache.DeleteCache(m_sApplicationName, false);
    } catch (const ExceptionDataCacheFailure&) {
        // No cache of this user's to open: nothing cached to go stale.
    }
}

// Keyed by the printer's name, so a user's defaults belong to one queue, unlike the named
// settings, which go by product id.
CKString SavedSettingsMgr::GetUserPrinterKeyPath() const {
    return User::GetUserBasePathFromRegistry(true) +
           KovraUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter);
}

void SavedSettingsMgr::UpdatePresenceMask() noexcept {
    // Bit 1 stands for administrator defaults and bit 2 for the user's, so both together give 3.
    // The rules below read 0 or 1 as "no user defaults". It must be called whenever one of the two
    // buffers changes.
    m_iPresenceMask = (m_oAdminDefaults.empty() ? 0 : 1) | (m_oUserDefaults.empty() ? 0 : 2);
}

// Stores the current settings under the application's name, so an application has one set for each
// product. The option for them is missing from the list until something is stored, so it is added
// here if needed and then selected.
bool SavedSettingsMgr::SaveAsApplicationDefaults() {
    SAVED_SETTINGS_CONTEXT(ECIE_SAVE_AS_APPLICATION_DEFAULTS, u"SavedSettingsMgr::SaveAsApplicationDefaults");
    if (m_sApplicationName.IsEmpty() || !m_oApplicationDefaultsKey.IsKeyValid() || !m_bMayWriteHkcu)
        return false;
    m_oApplicationDefaultsKey.SetBytesValue(m_sApplicationName, ExportDocumentSettings(kSavedSettingsClass, false));
    if (m_pIntegrator) {
        ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
        std::vector<ValueId> values;
        caps.GetOptions(Path(kUserNamedSettings), values);
        if (std::find(values.begin(), values.end(), V(kAppSettingsValue)) == values.end())
            caps.AddOptionsCapability(Path(kUserNamedSettings), {V(kAppSettingsValue)}, true);
    }
    SetOptionFeatureValue(V(kAppSettingsValue), kUserNamedSettings);
    return true;
}

bool SavedSettingsMgr::SaveUserDefaultsByPrinter() {
    SAVED_SETTINGS_CONTEXT(ECIE_SAVE_USER_DEFAULTS_BY_PRINTER, u"SavedSettingsMgr::SaveUserDefaultsByPrinter");
    if (!m_bMayWriteHkcu)
        return false;
    const ByteBuffer bytes = ExportDocumentSettings(kDefaultSettingsClass, false);
    uint32_t error = 0;
    // Opened anew because this per-printer key is not kept open; the constructor opens it just for
    // reading.
    std::unique_ptr<RegistryKey> key =
        RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, GetUserPrinterKeyPath(), kReadWrite, error);
    if (!key || !key->IsKeyValid())
        return false;
    key->SetBytesValue(CKString(u"UserDefaults"), bytes);
    // The copy in memory follows the store, so the next initialization event and the enforcement
    // rules see the new defaults without reading them again.
    m_oUserDefaults = bytes;
    UpdatePresenceMask();
    return true;
}

bool SavedSettingsMgr::SaveAdminDefaults() {
    SAVED_SETTINGS_CONTEXT(ECIE_SAVE_ADMIN_DEFAULTS, u"SavedSettingsMgr::SaveAdminDefaults");
    // Every user of the queue reads these: no secret goes there.
    const ByteBuffer bytes = ExportDocumentSettings(kDefaultSettingsClass, true);
    if (Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, CKString(u"PrinterDriverData"),
                                                  CKString(u"AdminDocDefaults"), kRegBinary, bytes.data(),
                                                  bytes.getDword()) != 0)
        return false;
    // On a queue whose installation is not complete the defaults are stored, but the copy in
    // memory and the presence mask stay as they were.
    if (m_iInstallationState == kInstallationComplete) {
        m_oAdminDefaults = bytes;
        UpdatePresenceMask();
    }
    return true;
}

// The automatic load at start. It is limited to contexts 2 and 3 and skipped when the stored
// settings already count as current; an explicit request goes straight to
// LoadApplicationDefaultsValue.
bool SavedSettingsMgr::LoadApplicationDefaults() {
    if ((m_iContext != 2 && m_iContext != 3) || m_bStoredSettingsCurrent || m_sApplicationName.IsEmpty())
        return false;
    SAVED_SETTINGS_CONTEXT(ECIE_SAVED_SETTINGS_MGR_LOAD_APP_DEFAULTS, u"SavedSettingsMgr::LoadApplicationDefaults");
    return LoadApplicationDefaultsValue();
}

bool SavedSettingsMgr::LoadApplicationDefaultsValue() {
    if (m_sApplicationName.IsEmpty())
        return false;
    ByteBuffer bytes;
    if (m_oApplicationDefaultsKey.IsKeyValid() && m_oApplicationDefaultsKey.DoesValueExist(m_sApplicationName))
        bytes = m_oApplicationDefaultsKey.GetBytesValue(m_sApplicationName);
    // With nothing stored the buffer is still empty, and LoadRequestedSetting answers false
    // without changing a setting.
    return LoadRequestedSetting(kSavedSettingsClass, bytes);
}

bool SavedSettingsMgr::DoStoredSettingsExist() const {
    return m_oApplicationDefaultsKey.IsKeyValid() && !m_sApplicationName.IsEmpty() &&
           m_oApplicationDefaultsKey.DoesValueExist(m_sApplicationName);
}

// With nothing stored, an empty buffer is hashed, so the result equals that of a value stored
// empty.
uint32_t SavedSettingsMgr::GetStoredSettingsHash() const {
    return Hash32::GetHash32(DoStoredSettingsExist() ? m_oApplicationDefaultsKey.GetBytesValue(m_sApplicationName)
                                                     : ByteBuffer());
}

// Decides whether an entry also becomes a rule. Context 0 binds all entries, context 1 those with
// enforcement 1 or 2, and contexts 2 and 3 just those with 2. An enforced default (1) is therefore
// fixed while a user edits the printer's defaults but can be changed in an application.
bool SavedSettingsMgr::IsEntryConstrained(int32_t context, int32_t enforcement) noexcept {
    switch (context) {
    case 0:
        return true;
    case 1:
        return enforcement == 1 || enforcement == 2;
    case 2:
    case 3:
        return enforcement == 2;
    default:
        return false;
    }
}

// Decides whether an entry overrides the defaults. In context 2 with a document dialog,
// enforcement 2 applies when the active kind is 2 but not when it is 1, and enforcement 1 applies
// in both cases. Enforcement 0 gives way once the user has defaults: mask 1 applies it, masks 2
// and 3 do not.
bool SavedSettingsMgr::IsEntryAppliedToDefaults(int32_t context, int32_t activeKind, int32_t enforcement,
                                                int32_t presenceMask, bool documentUi) noexcept {
    switch (context) {
    case 0:
        return true;
    case 1:
        return activeKind == 1;
    case 2:
    case 3:
        return (enforcement == 2 && (!documentUi || activeKind == 2)) || enforcement == 1 ||
               (enforcement == 0 && (presenceMask == 0 || presenceMask == 1));
    default:
        return false;
    }
}

// Decides the same for the current settings. In context 2 with a current configuration and no
// force, enforcement 2 applies and 0 and 1 do not. With force, 1 applies, and 0 does too if the
// user has no defaults. In context 1 neither the current state nor force plays a part.
bool SavedSettingsMgr::IsEntryAppliedToCurrentSettings(int32_t context, int32_t enforcement, int32_t presenceMask,
                                                       bool configurationCurrent, bool force) noexcept {
    const bool noUserDefaults = presenceMask == 0 || presenceMask == 1;
    switch (context) {
    case 0:
        return true;
    case 1:
        return enforcement == 1 || enforcement == 2 || (enforcement == 0 && noUserDefaults);
    case 2:
    case 3:
        return enforcement == 2 || (enforcement == 1 && (!configurationCurrent || force)) ||
               (enforcement == 0 && noUserDefaults && (!configurationCurrent || force));
    default:
        return false;
    }
}
