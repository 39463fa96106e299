// Settings load and write-back of the workflow object: the devmode's
// persisted settings, the queue's device settings, the administrator
// defaults and the info nuggets.

#include "complugins/DataSourceProvider.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "workflow/WorkflowBase.h"
#include "workflow/traditional/WorkflowFeatureTables.h"
#include "workflow/workflowbase/PrinterDataContainers.h"

using namespace DataModelIds;
using namespace WorkflowTables;

namespace {

// Number under which the devmode holds the serialized settings container.
// UpdateDevmodeWithDataModelData writes it and UpdateCurrentDocumentSettings reads it, so a
// changed number would leave settings in existing devmodes unread.
constexpr uint16_t kPersistentSettingsAttribute = 1;
constexpr uint16_t kApplicationNameAttribute = 2;

// Export and import both get their translator here, so a feature group is written and read with
// the same inclusive settings. FPE_DEVMODE_FEATURES, for instance, is used to fill the devmode
// container and again to read it. The caller owns the translator, which in the one-line uses lives
// until the end of the statement.
std::unique_ptr<AttributeBytesListTranslator> Translator(FeatureServices& services,
                                                         FeaturesParticipatingInFormatEnum features) {
    return services.GetAttributeBytesListTranslator(features, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
}

// Accepts data written by an older version, since a stored devmode or queue record can outlive the
// driver that wrote it. The action is replace, so the order of imports matters where two of them
// carry the same feature.
void Import(FeatureServices& services, FeaturesParticipatingInFormatEnum features, const AttributeBytesRawList& list) {
    Translator(services, features)
        ->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_ACTION_REPLACE);
}

// Declares a local object, so the context lasts until the end of the enclosing block; the extra
// braces around some uses limit it to the steps it belongs to. The id is pasted into the variable
// name: 31567 gives context31567. It must therefore be a plain number, and differ from others in
// the same block.
#define KVR_CONTEXT(id, function)                                                                                  \
    ExecutionContextLifetime context##id(new BasicExecutionContext(static_cast<ExecutionContextIdEnum>(id), __FILE__, \
                                                                   function, __LINE__, false, CKString()))

}  // namespace

// Prepares the devmode, builds the data model, lays the administrator's document defaults over it
// if asked, and writes the result back if asked. The result is false only when the write was
// requested and failed; a load without a write returns true even if no defaults were found.
bool WorkflowBase::LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* featureManager, int32_t level,
                                                                  int32_t mode, bool applyAdminDocDefaults,
                                                                  bool writeDevmode) {
    // A null argument keeps the manager set earlier. The pointer must be in place before the final
    // write, which maps the model through it.
    if (featureManager)
        m_pMsFeatureManager = featureManager;
    try {
        // A KovraException from the text resources does not stop the load; the settings are still
        // processed.
        TextResourceLoader::Initialize(m_hPrinter, false);
    } catch (const KovraException&) {
    }
    KDevmode& devmode = GetActiveKDevmode();
    // The stored settings are removed before InstantiateDatamodel runs, so the model is built
    // against a devmode that no longer carries them and the administrator defaults are not mixed
    // with old values.
    if (applyAdminDocDefaults) {
        devmode.DeleteAttribute(kPersistentSettingsAttribute);
        devmode.WriteAttributesToOemBlock(false);
        plat::DevModeView publicDevmode = devmode.GetPublicDevmode();
        // SetWord changes two bytes from the duplex offset on, so the block must reach at least
        // two bytes past it. A shorter public devmode is left as it is.
        if (!publicDevmode.IsNull() && publicDevmode.Length() >= plat::DevModeLayout::kDuplex + 2)
            publicDevmode.SetWord(plat::DevModeLayout::kDuplex, 0xFFFF);
    }
    InstantiateDatamodel(mode, level);
    AttributeBytesRawList adminDefaults;
    // Without feature services, or when the queue has no defaults or an empty list, the whole
    // block is skipped and the model stays as it was instantiated.
    if (applyAdminDocDefaults && m_pFeatureServices &&
        ReadPrinterDataNameSpace(m_hPrinter, kAdminDocDefaults, 1, adminDefaults) && !adminDefaults.IsEmpty()) {
        KVR_CONTEXT(31567, u"WorkflowBase::LoadSettingsInitializeDataModelAndWriteDevmode");
        {
            // The import, the features from the XML configuration file and a first validation
            // share one mass set. The validation comes last in it, so it sees the values of both
            // sources. The set is ended explicitly, under its own context, before the second
            // validation below.
            ScopedMassSet massSet(*m_pFeatureServices);
            Import(*m_pFeatureServices, FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, adminDefaults);
            LoadCommonlyUsedFeaturesFromXmlConfigFile(1);
            m_pFeatureServices->ExecuteCapabilitiesValidationOnCurrentSettings(
                static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
            KVR_CONTEXT(31569, u"WorkflowBase::LoadSettingsInitializeDataModelAndWriteDevmode");
            massSet.End();
        }
        KVR_CONTEXT(31541, u"WorkflowBase::LoadSettingsInitializeDataModelAndWriteDevmode");
        m_pFeatureServices->ExecuteCapabilitiesValidationOnCurrentSettings(
            static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
    }
    if (writeDevmode)
        return UpdatePublicAndPrivateDevmodeWithDataModelData();
    return true;
}

// Stores the private settings first and then maps the model into the platform devmode, with the
// rebind that hands the active public devmode to the feature manager. The mapping runs even if the
// private part was not written.
bool WorkflowBase::UpdatePublicAndPrivateDevmodeWithDataModelData() {
    const bool written = UpdateDevmodeWithDataModelData();
    // Settings too large for the devmode stay a failure after the mapping:
    // the caller must not take them as stored.
    MapModelIntoPlatformDevmode(true);
    return written;
}

// Serializes the model's document settings and those of the data sources into one container and
// stores it in the active devmode. Returns false without feature services or when the container is
// too large.
bool WorkflowBase::UpdateDevmodeWithDataModelData() {
    if (!m_pFeatureServices)
        return false;
    FeatureServices& services = *m_pFeatureServices;
    const FeatureIdWithContext msCopies{FeatureId(FEATURE_KDRV_MS_COPIES)};
    int32_t copies = 1;
    // With the printer's default copies selected, a count other than 1 is put back to 1 before the
    // export: a model holding 5 copies is stored with 1. This must stay ahead of the export below,
    // or the old count would be written.
    if (services.IsFeatureSupported(Key(u"kdrv-copies-selection"), true) &&
        services.GetIntegerFeature(msCopies).GetValue(copies) && copies != 1 &&
        services.GetOptionFeature(Key(u"kdrv-copies-selection")).GetValue() ==
            V(u"kdrv-copies-selection", u"Printer-Default-Copies"))
        services.GetIntegerFeature(msCopies).SetValue(1);

    AttributeBytesNameSpaces nameSpaces;
    {
        KVR_CONTEXT(31565, u"WorkflowBase::UpdateDevmodeWithDataModelData");
        // The document settings go under namespace 1, the one UpdateCurrentDocumentSettings asks
        // for when it reads the container back.
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(1),
                                          Translator(services, FPE_DEVMODE_FEATURES)->ExportSettings());
    }
    if (m_pDataSourceProvider) {
        std::vector<std::pair<int32_t, DataSource*>> sources;
        m_pDataSourceProvider->GetDataSources(sources);
        // Remembers which kind exported which namespace, only to report clashes. If kinds 3 and 7
        // both export namespace 4, the message names 3 and 7 when the second one arrives, and its
        // list is then set for namespace 4.
        std::vector<std::pair<int32_t, int32_t>> exported;  // namespace, kind
        for (const auto& entry : sources) {
            AttributeBytesNameSpacesId nameSpace(0);
            AttributeBytesRawList list;
            // A null source, or one whose export returns false, adds nothing to the container.
            if (!entry.second || !entry.second->ExportSettings(nameSpace, list))
                continue;
            for (const auto& earlier : exported)
                if (earlier.first == nameSpace.GetValue())
                    DebugMessageManager::Output(
                        DebugMessageCategoryHelper::kWorkflow,
                        CKString::FromUtf8("Kovra: data sources of kinds " + std::to_string(earlier.second) + " and " +
                                           std::to_string(entry.first) + " both export namespace " +
                                           std::to_string(nameSpace.GetValue()) + "; the later one is kept."));
            exported.emplace_back(nameSpace.GetValue(), entry.first);
            nameSpaces.SetNameSpaceAttributes(nameSpace, list);
        }
    }
    ByteBuffer state;
    PersistentAttributes(nameSpaces).GetPersistentAttributesState(state);
    bool written = false;
    // The limit is inclusive: a container of exactly kMaxDevmodeSettingsBytes is stored. One byte
    // more leaves the attribute already in the devmode unchanged and makes the method return
    // false.
    if (state.size() <= kMaxDevmodeSettingsBytes) {
        KDevmode& devmode = GetActiveKDevmode();
        devmode.SetAttribute(kPersistentSettingsAttribute, state);
        devmode.WriteAttributesToOemBlock(false);
        written = true;
    }
    // Recorded for a rejected container too, so the size that did not fit can be read afterwards.
    m_nLastDevmodeSettingsSize = state.size();
    if (m_hPrinter)
        Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
    return written;
}

// Writes the device settings to the queue and renews the info nuggets. False means that missing
// permission or a cancelled workflow stopped it before anything was changed; true does not prove
// that something was stored, as it is also returned without a model or a printer.
bool WorkflowBase::UpdateRegistryWithDataModelData() {
    if (m_bNoDevicePermission || m_bCancelled)
        return false;
    if (m_pDataModel && m_pFeatureServices) {
        m_pFeatureServices->GetStringFeature(Key(u"kdrv-custom_media-types-source")).SetValue(CKString());
        {
            KVR_CONTEXT(31566, u"WorkflowBase::UpdateRegistryWithDataModelData");
            const AttributeBytesRawList list = Translator(*m_pFeatureServices, FPE_DEVICE_FEATURES)->ExportSettings();
            if (m_hPrinter) {
                Printer printer(m_hPrinter);
                DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(list);
            }
        }
        SaveDataModelInfoNuggets(m_hPrinter);
    }
    if (m_hPrinter)
        Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
    return true;
}

// Fills the model in a fixed order: stored settings, name and version of the calling application,
// then the platform devmode. The source kind steers the first and last step: 0 imports the
// devmode's own container, 2 imports the administrator defaults, and 1 imports neither.
void WorkflowBase::UpdateCurrentDocumentSettings() {
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    KDevmode& devmode = GetActiveKDevmode();
    const int32_t sourceKind = GetDocumentSettingsSource();
    if (const ByteBuffer* stored = devmode.GetAttribute(kPersistentSettingsAttribute); stored && !stored->empty()) {
        if (sourceKind == 0) {
            KVR_CONTEXT(31559, u"WorkflowBase::UpdateCurrentDocumentSettings");
            try {
                AttributeBytesRawList list;
                // The import runs only if the container has a list for namespace 1; other
                // namespaces in it are not touched here.
                if (PersistentAttributes(*stored, false, nullptr)
                        .GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), list))
                    Import(services, FPE_DEVMODE_FEATURES, list);
            } catch (const KovraException&) {
                // a damaged container imports nothing
            }
        } else if (sourceKind == 2) {
            KVR_CONTEXT(31568, u"WorkflowBase::UpdateCurrentDocumentSettings");
            AttributeBytesRawList list;
            if (ReadPrinterDataNameSpace(m_hPrinter, kAdminDocDefaults, 1, list))
                Import(services, FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, list);
        }
    }
    CKString application;
    devmode.GetStringAttribute(kApplicationNameAttribute, application);
    if (!application.IsEmpty()) {
        try {
            const FeatureId creator = F(u"creator-name-pdl");
            ICapabilitiesIntegrator& caps = m_pDataModel->GetCapabilitiesIntegrator();
            // The application name is free text, so it is first turned into a value, then added as
            // an option of the feature, and only then selected. An exception in any of these steps
            // leaves the remaining settings to be processed.
            const ValueId value = caps.GetValueIdForStringValue(creator, application);
            caps.AddOptionsCapability(FeatureIdWithContext(creator), {value}, true);
            services.GetOptionFeature(FeatureIdWithContext(creator)).SetValue(value, true, false);
        } catch (const KovraException&) {
        }
    }
    try {
        services.GetStringFeature(Key(u"creator-version-pdl"))
            .SetValue(Application().GetCallingApplicationOrDllVersionString());
    } catch (const KovraException&) {
    }
    // Source kind 1 normally skips the platform mapping; it runs there only with a sync pending in
    // workflow type 2. For kinds 0 and 2 it always runs, after the imports, so that it works on
    // the model they have filled.
    if (sourceKind != 1 || (m_bMsDmSyncPending && GetWorkFlowType() == 2))
        MapPlatformDevmodeIntoModel();
    // The pending sync counts for one pass only. The early return for missing feature services
    // does not reach this line, so the request survives until a pass really runs.
    m_bMsDmSyncPending = false;
}

// Builds the device settings in layers: the queue's saved settings, then either the
// administrator's device defaults or the device's auto-configuration, and last the common feature
// configuration.
void WorkflowBase::UpdateCurrentDeviceSettings() {
    if (!m_pFeatureServices)
        return;
    {
        KVR_CONTEXT(31563, u"WorkflowBase::UpdateCurrentDeviceSettings");
        if (m_hPrinter) {
            Printer printer(m_hPrinter);
            AttributeBytesRawList list;
            if (DeviceSettingsManager(printer).GetDeviceSettingsRawListForDataModel(list))
                Import(*m_pFeatureServices, FPE_DEVICE_FEATURES, list);
        }
    }
    AttributeBytesRawList adminDefaults;
    // Auto-configuration is also the fallback when administrator defaults are wanted but cannot be
    // read. When they are read, the device interface is not asked.
    if (m_bApplyAdminDeviceDefaults && ReadPrinterDataNameSpace(m_hPrinter, kAdminDevDefaults, 2, adminDefaults)) {
        KVR_CONTEXT(31564, u"WorkflowBase::UpdateCurrentDeviceSettings");
        Import(*m_pFeatureServices, FPE_DEFAULT_SETTINGS_DEVICE_FEATURES, adminDefaults);
    } else if (m_pDeviceInterface) {
        m_pDeviceInterface->UpdateDataModelWithAutoConfigInfo();
    }
    ApplyCommonFeatureConfiguration(true);
}

// ---------------------------------------------------------------------------
// Info nuggets
// ---------------------------------------------------------------------------

void WorkflowBase::AddOptionValueAttribute(AttributeBytesRawList& list, uint16_t id, const ValueId& value) {
    // A value made at run time has a number of this process only: its name
    // travels instead.
    if (ValueId::DoesValueIdExist(value.GetValueEnum()) && !value.IsDynamicallyGeneratedAttributeId())
        list.AddAttributeBytes(AttributeBytesFeatureId(id),
                               AttributeBytesOptionValue(AttributeBytesValueId(value.GetValueEnum()), true));
    else
        list.AddAttributeBytes(AttributeBytesFeatureId(id),
                               AttributeBytesOptionValue(AttributeBytesNewValueId(value.GetValueName()), true));
}

void WorkflowBase::AddListOfValuesAttribute(AttributeBytesRawList& list, uint16_t id,
                                            const std::vector<ValueId>& values) {
    AttributeBytesRawList items;
    // Items are numbered from 0 without gaps, so three values get ids 0, 1 and 2.
    // ReadInfoNuggetListOfValues relies on this, as it asks for each id below the item count.
    for (size_t i = 0; i < values.size(); ++i)
        items.AddAttributeBytes(AttributeBytesListOfValuesItemId(static_cast<uint32_t>(i)),
                                AttributeBytesOptionValue(AttributeBytesValueId(values[i].GetValueEnum()), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(id), AttributeBytesListValue(AttributeBytesListValue::kKindOfListValues, std::move(items), true));
}

// Stores each feature's number as an item, numbered by position as in the list of values, but
// marks the list as one of attributes so that the two kinds can be told apart.
void WorkflowBase::AddListOfFeaturesAttribute(AttributeBytesRawList& list, uint16_t id,
                                              const std::vector<FeatureId>& features) {
    AttributeBytesRawList items;
    for (size_t i = 0; i < features.size(); ++i)
        items.AddAttributeBytes(AttributeBytesListOfValuesItemId(static_cast<uint32_t>(i)),
                                AttributeBytesOptionValue(AttributeBytesFeatureId(features[i].GetFeatureEnum()), true));
    list.AddAttributeBytes(AttributeBytesFeatureId(id),
                           AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, std::move(items), true));
}

// Writes records 1 to 10, and writes each of them even when its value cannot be determined.
// GetInfoNuggetCacheState treats a missing id as an invalid cache, so a record left out here would
// make every saved set look stale.
void WorkflowBase::BuildInfoNuggets(AttributeBytesRawList& list) {
    ListOfFeaturesRef defaults = m_pDataModel->GetDefaultSettings();
    bool covers = false;
    try {
        // True needs both cover features; a missing capability or an exception leaves the record
        // at false.
        if (const auto capability = defaults.GetListOfFeaturesCapabilities())
            covers = capability->IsPrintedInKpif(F(u"cover-front")) && capability->IsPrintedInKpif(F(u"cover-back"));
    } catch (const KovraException&) {
    }
    list.AddAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesBooleanValue(covers, true));
    // Each group takes three ids from its base: 2, 3 and 4 for the first, 5, 6 and 7 for the
    // second, holding minimum length, maximum length and characters. Without a rules callback a
    // default PasscodeRules is recorded.
    for (uint16_t base : {uint16_t(2), uint16_t(5)}) {
        const PasscodeRules rules = m_fnPasscodeRules ? m_fnPasscodeRules(base == 2) : PasscodeRules{};
        list.AddAttributeBytes(AttributeBytesFeatureId(base), AttributeBytesIntegerValue(rules.minimumLength, true));
        list.AddAttributeBytes(AttributeBytesFeatureId(base + 1), AttributeBytesIntegerValue(rules.maximumLength, true));
        list.AddAttributeBytes(AttributeBytesFeatureId(base + 2), AttributeBytesStringValue(rules.characters, true));
    }
    const struct {
        uint16_t id;
        std::initializer_list<const char16_t*> path;
    } options[] = {
        {8, {u"kdrv-effective-col", u"media-col", u"media-type"}},
        {9, {u"kdrv-effective-col", u"media-col", u"media-color"}},
        {10, {u"kdrv-effective-col", u"media-col", u"input-tray"}},
    };
    for (const auto& option : options) {
        // The value starts as unspecified and each lookup has its own try block, so a path that
        // throws still yields a record and does not cost the options after it theirs.
        ValueId value(VALUE_UNSPECIFIED);
        try {
            value = defaults.GetOptionFeature(Path(option.path)).GetValue();
        } catch (const KovraException&) {
        }
        AddOptionValueAttribute(list, option.id, value);
    }
}

void WorkflowBase::SaveDataModelInfoNuggets(PrinterHandle printer) {
    // The records are kept per queue: without one there is nowhere to keep them.
    if (!m_pDataSourceProvider || !m_pDataModel || !printer || printer == reinterpret_cast<PrinterHandle>(-1))
        return;
    // Observers are notified before the records are built, so that changes they make to the model
    // are included.
    if (m_pFeatureServices)
        m_pFeatureServices->NotifyObservers();
    AttributeBytesRawList list;
    BuildInfoNuggets(list);
    ByteBuffer state;
    list.GetAttributeBytesRawListState(state);
    m_pDataSourceProvider->SaveInfoNuggets(printer, state);
}

// A state other than 1 from the provider is passed on as it is. A state of 1 is confirmed only if
// all ten records are present: a set with ids 1 to 7 gives -1. The upper bound must follow the ids
// written by BuildInfoNuggets.
int32_t WorkflowBase::GetInfoNuggetCacheState(PrinterHandle printer) {
    if (!m_pDataSourceProvider)
        return -1;
    const int32_t state = m_pDataSourceProvider->IsInfoNuggetsCacheValid(printer);
    if (state != 1)
        return state;
    const AttributeBytesIndexedList nuggets = ReadNuggets(printer);
    for (uint16_t id = 1; id <= 10; ++id)
        if (!nuggets.GetAttributeBytesPtr(AttributeBytesFeatureId(id)))
            return -1;
    return 1;
}

void WorkflowBase::DeleteInfoNuggets(PrinterHandle printer) {
    if (m_pDataSourceProvider)
        m_pDataSourceProvider->DeleteInfoNuggets(printer);
}

// Common base of the readers below. No provider, no stored bytes and damaged bytes all give an
// empty list, so callers see a missing record and need no error handling of their own. Each call
// fetches and parses the whole set again.
AttributeBytesIndexedList WorkflowBase::ReadNuggets(PrinterHandle printer) {
    AttributeBytesIndexedList nuggets;
    if (!m_pDataSourceProvider)
        return nuggets;
    ByteBuffer state;
    m_pDataSourceProvider->GetInfoNuggets(printer, state);
    if (state.empty())
        return nuggets;
    try {
        nuggets = AttributeBytesIndexedList(AttributeBytesRawList(state));
    } catch (const KovraException&) {
        // damaged nuggets read as none
    }
    return nuggets;
}

// The found flag is optional and is cleared before the read. Callers should use it to tell a
// record that is absent from one that holds false.
bool WorkflowBase::ReadInfoNuggetBoolean(PrinterHandle printer, uint16_t id, bool* found) {
    if (found)
        *found = false;
    return ReadNuggets(printer).GetBooleanValue(AttributeBytesFeatureId(id), found);
}

int32_t WorkflowBase::ReadInfoNuggetInteger(PrinterHandle printer, uint16_t id, bool* found) {
    if (found)
        *found = false;
    return ReadNuggets(printer).GetIntegerValue(AttributeBytesFeatureId(id), found);
}

CKString WorkflowBase::ReadInfoNuggetString(PrinterHandle printer, uint16_t id, bool* found) {
    if (found)
        *found = false;
    return ReadNuggets(printer).GetStringValue(AttributeBytesFeatureId(id), found);
}

void WorkflowBase::ReadInfoNuggetIntegerRange(PrinterHandle printer, uint16_t id, int32_t& lower, int32_t& upper,
                                              bool* found) {
    // The bounds are cleared first, so they hold defined values before the lookup starts.
    lower = upper = 0;
    if (found)
        *found = false;
    ReadNuggets(printer).GetRangeOfIntegerValue(AttributeBytesFeatureId(id), lower, upper, found);
}

// The found flag tells that the record exists, not that its value is known in this process. It can
// be true while the result is VALUE_UNSPECIFIED.
ValueId WorkflowBase::ReadInfoNuggetOptionValue(PrinterHandle printer, uint16_t id, bool* found) {
    if (found)
        *found = false;
    CKString name;
    // A local flag is needed because the caller may pass null for found, while the steps below
    // depend on the answer.
    bool present = false;
    const int32_t number = ReadNuggets(printer).GetOptionValueOrNewId(AttributeBytesFeatureId(id), name, &present);
    if (!present)
        return ValueId(VALUE_UNSPECIFIED);
    if (found)
        *found = true;
    // AddOptionValueAttribute stores a run-time value by name and without a number. Such a record
    // has no number to turn into a ValueId here, so it comes back as unspecified.
    if (!name.IsEmpty() && number == AttributeBytesIndexedList::kiUnspecifiedValue)
        return ValueId(VALUE_UNSPECIFIED);
    const auto value = static_cast<tagValueEnum>(number);
    // The number comes from stored data and may not exist among the values known here, so it is
    // checked before a ValueId is made from it.
    return ValueId::DoesValueIdExist(value) ? ValueId(value) : ValueId(VALUE_UNSPECIFIED);
}

// Returns the values in stored order but drops numbers that are not known here, so the result can
// be shorter than the stored list: of three items with an unknown second one, the first and third
// remain. The found flag is true even if no item is left.
std::vector<ValueId> WorkflowBase::ReadInfoNuggetListOfValues(PrinterHandle printer, uint16_t id, bool* found) {
    if (found)
        *found = false;
    std::vector<ValueId> values;
    AttributeBytesIndexedList items;
    if (!ReadNuggets(printer).GetCollection(AttributeBytesFeatureId(id), items))
        return values;
    if (found)
        *found = true;
    for (uint32_t i = 0; i < items.GetNumberOfAttributeBytes(); ++i) {
        const auto value =
            static_cast<tagValueEnum>(items.GetOptionValue(AttributeBytesListOfValuesItemId(i)));
        if (ValueId::DoesValueIdExist(value))
            values.emplace_back(value);
    }
    return values;
}

std::vector<ValueId> WorkflowBase::ReadInfoNuggetValueList(PrinterHandle printer, uint16_t id, bool* found) {
    return ReadInfoNuggetListOfValues(printer, id, found);
}
