// State data of a data model: export to an attribute-bytes name-space
// container and the read-only model rebuilt from one.

#include "modellib/datamodel/manager/DataModelManager.h"

#include "modellib/datamodel/ObserverManagerWithNotificationBundling.h"
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// The name spaces, in the order they are written and read.
const int32_t kStateNameSpaces[] = {SETTINGS_CAPABILITIES,     SETTINGS_CURRENT,           DEFAULT_SETTINGS_STANDARD,
                                    DEFAULT_SETTINGS_OVERRIDDEN, DEFAULT_SETTINGS_SUPPLEMENTAL, DEFAULT_SETTINGS_PRINTER};
// Name space 0 holds one attribute, feature id 0: the active defaults kind.
constexpr int32_t kActiveKindNameSpace = 0;
constexpr int32_t kActiveKindFeature = 0;

// Names one store as the pair that the enum-based CreateAttributeBytesListTranslator overload
// takes. The kind counts only when settings is SETTINGS_DEFAULT; for the other two values TargetOf
// produces, it is filled with DEFAULT_SETTINGS_ACTIVE and that overload ignores it.
struct Target {
    SettingsEnum settings;
    DefaultSettingsEnum kind;
};

// Turns a name-space number into the store it stands for. The numbers in kStateNameSpaces come
// from two enums, so this works only while the ids of the capabilities and the current settings
// differ from those of the defaults kinds.
Target TargetOf(int32_t nameSpace)
{
    switch (nameSpace) {
    case SETTINGS_CAPABILITIES:
        return {SETTINGS_CAPABILITIES, DEFAULT_SETTINGS_ACTIVE};
    case SETTINGS_CURRENT:
        return {SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE};
    default:
        // The number is used as the defaults kind itself, without a range check:
        // DEFAULT_SETTINGS_PRINTER becomes {SETTINGS_DEFAULT, DEFAULT_SETTINGS_PRINTER}. A new
        // name space that is not a kind of defaults needs its own case above, or it would be taken
        // for one.
        return {SETTINGS_DEFAULT, static_cast<DefaultSettingsEnum>(nameSpace)};
    }
}

}  // namespace

// Pairs one store with a filter built from the three participation arguments. The later export and
// import calls name no store, so the translator works on the Settings passed here, which has to
// stay alive as long as the translator is used.
std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    Settings& settings, FeaturesParticipatingInFormatEnum participation, IncludeOrExcludeContextsEnum contexts,
    IncludeOrExcludeFeaturesEnum features)
{
    return std::make_unique<AttributeBytesListTranslator>(CreateAttributeFilter(participation, contexts, features),
                                                          settings);
}

// Resolves the enum pair to a store and hands over to the overload above. Supplemental and printer
// defaults can be reached in two ways: SETTINGS_DEFAULT with DEFAULT_SETTINGS_PRINTER gives the
// same store as SETTINGS_PRINTER_DEFAULT with any kind.
std::unique_ptr<AttributeBytesListTranslator> DataModelManager::CreateAttributeBytesListTranslator(
    SettingsEnum settings, DefaultSettingsEnum kind, FeaturesParticipatingInFormatEnum participation,
    IncludeOrExcludeContextsEnum contexts, IncludeOrExcludeFeaturesEnum features)
{
    Settings* target = nullptr;
    switch (settings) {
    case SETTINGS_CURRENT:
        target = &GetCurrentSettingsRef();
        break;
    case SETTINGS_DEFAULT:
        // DEFAULT_SETTINGS_ACTIVE is valid here and resolves to whichever defaults are active at
        // the time of this call; a later switch does not redirect a translator already made.
        target = &GetPrivateDefaultSettings().GetSettings(kind);
        break;
    case SETTINGS_CAPABILITIES:
        target = &GetCapabilitiesManager().GetCapabilitiesSettings();
        break;
    case SETTINGS_SUPPLEMENTAL_DEFAULT:
        target = &GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL);
        break;
    case SETTINGS_PRINTER_DEFAULT:
        target = &GetPrivateDefaultSettings().GetSettings(DEFAULT_SETTINGS_PRINTER);
        break;
    // An unknown settings value throws before a translator exists, so target cannot be null at the
    // dereference below.
    default:
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    }
    return CreateAttributeBytesListTranslator(*target, participation, contexts, features);
}

// Fills the container with one attribute list per entry of kStateNameSpaces, then adds the active
// defaults kind under name space 0. ImportDataModelNameSpaces is its counterpart and relies on the
// same table and the same TargetOf mapping, so a change to either affects both directions.
void DataModelManager::ExportDataModelNameSpaces(AttributeBytesNameSpaces& nameSpaces,
                                                 FeaturesParticipatingInFormatEnum participation,
                                                 IncludeOrExcludeContextsEnum contexts,
                                                 IncludeOrExcludeFeaturesEnum features)
{
    // The caller may pass a container already in use; emptying it first keeps name spaces from an
    // earlier export out of this one.
    nameSpaces.DeleteAllNameSpaces();
    for (int32_t nameSpace : kStateNameSpaces) {
        const Target target = TargetOf(nameSpace);
        std::unique_ptr<AttributeBytesListTranslator> translator =
            CreateAttributeBytesListTranslator(target.settings, target.kind, participation, contexts, features);
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(nameSpace), translator->ExportSettings());
    }
    // The lists above record the contents of both the standard and the overridden defaults, but
    // not which of them was in force. This single integer keeps that choice.
    AttributeBytesRawList active;
    active.AddAttributeBytes(AttributeBytesFeatureId(kActiveKindFeature),
                             AttributeBytesIntegerValue(GetPrivateDefaultSettings().GetActiveDefaultsKind(), true));
    nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(kActiveKindNameSpace), active);
}

// Loads each name space that is present into its store, then restores the active defaults kind.
// The lists go to explicitly named kinds, so their import does not depend on which defaults are
// active at that moment.
void DataModelManager::ImportDataModelNameSpaces(const AttributeBytesNameSpaces& nameSpaces,
                                                 AttributeTranslator::SourceOfTranslatorDataEnum source,
                                                 AttributeTranslator::ImportListOfValuesActionEnum action,
                                                 FeaturesParticipatingInFormatEnum participation,
                                                 IncludeOrExcludeContextsEnum contexts,
                                                 IncludeOrExcludeFeaturesEnum features)
{
    for (int32_t nameSpace : kStateNameSpaces) {
        const AttributeBytesRawList* list = nameSpaces.GetNameSpaceAttributesPtr(AttributeBytesNameSpacesId(nameSpace));
        // A name space absent from the container is skipped and its store keeps what it had, so a
        // partial container is accepted.
        if (!list)
            continue;
        const Target target = TargetOf(nameSpace);
        // The capabilities are stored state of this model's own kind.
        const AttributeTranslator::SourceOfTranslatorDataEnum kind =
            nameSpace == SETTINGS_CAPABILITIES ? AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION : source;
        // The translator is a temporary that lives until the end of this statement, long enough
        // for the import it runs.
        CreateAttributeBytesListTranslator(target.settings, target.kind, participation, contexts, features)
            ->ImportSettings(*list, kind, action);
    }
    // The kind is applied after the lists, so both candidate stores are already filled when the
    // switch happens. SetActiveDefaults may start the merge of standard values into the overridden
    // defaults, and that merge reads the standard store.
    if (const AttributeBytesRawList* active =
            nameSpaces.GetNameSpaceAttributesPtr(AttributeBytesNameSpacesId(kActiveKindNameSpace))) {
        const AttributeBytesIndexedList indexed(*active);
        bool found = false;
        // found separates a missing attribute from a stored number. A stored
        // DEFAULT_SETTINGS_SUPPLEMENTAL, for example, is found but fails the test below, so no
        // switch takes place.
        const int32_t kind = indexed.GetIntegerValue(AttributeBytesFeatureId(kActiveKindFeature), &found);
        // Only the two kinds that can be active; anything else keeps the
        // standard defaults.
        if (found && (kind == DEFAULT_SETTINGS_STANDARD || kind == DEFAULT_SETTINGS_OVERRIDDEN))
            GetPrivateDefaultSettings().SetActiveDefaults(static_cast<DefaultSettingsEnum>(kind), false);
    }
}

// Serializes the name spaces into one byte buffer. The registry overload builds on this one, so
// both produce the same bytes for the same model and arguments.
void DataModelManager::ExportDataModelState(ByteBuffer& state, FeaturesParticipatingInFormatEnum participation,
                                            IncludeOrExcludeContextsEnum contexts,
                                            IncludeOrExcludeFeaturesEnum features)
{
    AttributeBytesNameSpaces nameSpaces;
    ExportDataModelNameSpaces(nameSpaces, participation, contexts, features);
    // The buffer is reset only after the export has succeeded: an exception in the export leaves
    // the caller's bytes as they were, and old content cannot mix with the new state.
    state = ByteBuffer();
    nameSpaces.GetAttributeBytesNameSpacesState(state);
}

void DataModelManager::ImportDataModelState(const ByteBuffer& state, AttributeTranslator::SourceOfTranslatorDataEnum source,
                                            AttributeTranslator::ImportListOfValuesActionEnum action,
                                            FeaturesParticipatingInFormatEnum participation,
                                            IncludeOrExcludeContextsEnum contexts,
                                            IncludeOrExcludeFeaturesEnum features)
{
    // The whole container is read (and checked) before anything is imported.
    const AttributeBytesNameSpaces nameSpaces(state);
    ImportDataModelNameSpaces(nameSpaces, source, action, participation, contexts, features);
}

// Stores the whole state as one binary registry value, serialized completely before the key is
// touched.
void DataModelManager::ExportDataModelState(RegistryKey& key, const CKString& valueName,
                                            FeaturesParticipatingInFormatEnum participation,
                                            IncludeOrExcludeContextsEnum contexts,
                                            IncludeOrExcludeFeaturesEnum features)
{
    ByteBuffer state;
    ExportDataModelState(state, participation, contexts, features);
    key.SetBytesValue(valueName, state);
}

void DataModelManager::ImportDataModelState(const RegistryKey& key, const CKString& valueName,
                                            AttributeTranslator::ImportListOfValuesActionEnum action,
                                            FeaturesParticipatingInFormatEnum participation,
                                            IncludeOrExcludeContextsEnum contexts,
                                            IncludeOrExcludeFeaturesEnum features)
{
    // A missing value is not an error: the model stays as it is and the caller gets no signal.
    if (!key.DoesValueExist(valueName))
        return;
    // Registry data may have been written earlier, so the source is fixed to the possibly old
    // version instead of being a parameter. The capabilities name space is still imported as
    // current internal data, because ImportDataModelNameSpaces overrides the source for it.
    ImportDataModelState(key.GetBytesValue(valueName), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action,
                         participation, contexts, features);
}

// Uses the same name spaces as the byte-buffer export but wraps the container directly, without
// going through serialized bytes.
PersistentAttributes DataModelManager::ExportDataModelPersistentAttributes(
    FeaturesParticipatingInFormatEnum participation, IncludeOrExcludeContextsEnum contexts,
    IncludeOrExcludeFeaturesEnum features)
{
    AttributeBytesNameSpaces nameSpaces;
    ExportDataModelNameSpaces(nameSpaces, participation, contexts, features);
    return PersistentAttributes(nameSpaces);
}

// Shares ImportDataModelNameSpaces with the byte import, so the rules for missing name spaces,
// capabilities and the active kind are the same.
void DataModelManager::ImportDataModelPersistentAttributes(const PersistentAttributes& attributes,
                                                           AttributeTranslator::SourceOfTranslatorDataEnum source,
                                                           AttributeTranslator::ImportListOfValuesActionEnum action,
                                                           FeaturesParticipatingInFormatEnum participation,
                                                           IncludeOrExcludeContextsEnum contexts,
                                                           IncludeOrExcludeFeaturesEnum features)
{
    ImportDataModelNameSpaces(attributes.GetAttributeBytesNameSpaces(), source, action, participation, contexts,
                              features);
}

// Writes the list of a single translator, with no name-space ids and no active defaults kind. Such
// a value belongs with ImportAttributeBytesRawListFromRegistryKey, not with the registry overload
// of ImportDataModelState.
void DataModelManager::ExportAttributeBytesRawListToRegistryKey(RegistryKey& key, const CKString& valueName,
                                                                AttributeBytesListTranslator& translator)
{
    ByteBuffer bytes;
    translator.ExportSettings().GetAttributeBytesRawListState(bytes);
    key.SetBytesValue(valueName, bytes);
}

void DataModelManager::ImportAttributeBytesRawListFromRegistryKey(
    const RegistryKey& key, const CKString& valueName, AttributeBytesListTranslator& translator,
    AttributeTranslator::ImportListOfValuesActionEnum action)
{
    // As in the registry import of the whole state, an absent value leaves the settings untouched.
    if (!key.DoesValueExist(valueName))
        return;
    const AttributeBytesRawList raw(key.GetBytesValue(valueName));
    // The index is built from raw, which is declared first and therefore destroyed after it.
    const AttributeBytesIndexedList indexed(raw);
    translator.ImportSettings(indexed, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

// Brings a model from its constructed state to a usable one: import, then the integration of the
// defaults, then the capabilities setting, all while notification is held. The order matters,
// because the later steps work on the imported stores.
void DataModelManager::PopulateFromStateData(const ByteBuffer& state, AttributeTranslator::SourceOfTranslatorDataEnum source,
                                             AttributeTranslator::ImportListOfValuesActionEnum action,
                                             FeaturesParticipatingInFormatEnum participation,
                                             IncludeOrExcludeContextsEnum contexts,
                                             IncludeOrExcludeFeaturesEnum features)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_DM_POPULATE_FROM_STATE_DATA, __FILE__,
                                                               u"DataModelManager::PopulateFromStateData", __LINE__,
                                                               false, CKString()));
    // Notification is held for the import and released at its end (also
    // when the bytes are damaged), so that the model notifies normally
    // afterwards.
    ObserverNotificationPause held(GetFeatureChangeObserverManagerRef());
    ImportDataModelState(state, source, action, participation, contexts, features);
    // Has to follow the import. It may merge standard values into the overridden defaults, and run
    // earlier it would copy from a standard store not yet loaded and mark the merge as done.
    GetPrivateDefaultSettings().SetSourceDataIntegrated();
    // Set to zero outright rather than counted down, so integration is over whatever the value was
    // before.
    m_iIntegrating = 0;
    GetCapabilitiesManager().EnableCopyingOfInheritedCapabilities();
    // Ends the hold explicitly on the normal path, after the last change to the model; when a step
    // above throws, this line is not reached and the release falls to the destructor of held.
    held.End();
}

// Builds a manager and fills it from the bytes with the replace action. The caller owns the
// result. If the population throws, the unique_ptr destroys the manager during unwinding, so a
// half-filled model is not returned.
std::unique_ptr<DataModelManager> DataModelManager::CreateReadOnlyDataModelFromStateData(
    const ByteBuffer& state, DataModelModeEnum mode, const CKString& dataFilesRootPath, ProductStringLoader& loader,
    ApplicationFeatureServicesBase* applicationFeatureServices, AttributeTranslator::SourceOfTranslatorDataEnum source,
    FeaturesParticipatingInFormatEnum participation, IncludeOrExcludeContextsEnum contexts,
    IncludeOrExcludeFeaturesEnum features)
{
    auto manager =
        std::make_unique<DataModelManager>(mode, dataFilesRootPath, loader, applicationFeatureServices, false, false);
    manager->PopulateFromStateData(state, source, AttributeTranslator::E_ACTION_REPLACE, participation, contexts,
                                   features);
    return manager;
}
