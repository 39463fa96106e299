// Import of one settings tree into a Settings instance.

#include "modellib/datamodel/translators/SettingsImporter.h"

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "toolbox/core/ExecutionContext.h"

using AVK = AttributeValueKinds;

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination)
    : AttributeTranslator(std::move(filter)), m_rDestination(destination),
      m_pRoot(std::make_unique<FeatureIdWithContext>()), m_bRootUnspecified(false),
      m_pDestinationList(&destination.GetRootListOfAttributes())
{
}

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination,
                                   const SettingIdWithContext& root, bool rootUnspecified, ListValue* destinationList)
    : AttributeTranslator(std::move(filter)), m_rDestination(destination), m_pRoot(root.Clone()),
      m_bRootUnspecified(rootUnspecified), m_pDestinationList(destinationList)
{
}

SettingsImporter::~SettingsImporter() = default;

std::unique_ptr<ImportState> SettingsImporter::CreateImportState(std::unique_ptr<AttributeFilter> filter)
{
    if (!m_pDestinationList)
        return nullptr;
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rDestination,
                                                       GetListOfAttributesFromSettings(m_rDestination),
                                                       *m_pDestinationList, *m_pRoot, m_bRootUnspecified);
}

std::unique_ptr<SettingIdWithContext> SettingsImporter::GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                                      const AttributeId& id,
                                                                                      bool mapCpssContext, bool)
{
    return m_rDestination.CreateChildSettingId(parent, id, mapCpssContext);
}

void SettingsImporter::ImportSettings(const Settings& source, SourceOfTranslatorDataEnum sourceKind,
                                      ImportListOfValuesActionEnum action, bool skipPreparation)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SETTINGS_IMPORTER, __FILE__,
                                                               u"SettingsImporter::ImportSettings", __LINE__, false,
                                                               CKString()));
    ImportSettings(GetListOfAttributesFromSettings(source), sourceKind, action, skipPreparation);
}

void SettingsImporter::ImportSettings(const ListValue& source, SourceOfTranslatorDataEnum sourceKind,
                                      ImportListOfValuesActionEnum action, bool skipPreparation)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SETTINGS_IMPORTER, __FILE__,
                                                               u"SettingsImporter::ImportSettings", __LINE__, false,
                                                               CKString()));
    std::unique_ptr<ImportState> base = CreateImportState(GetFilter().Clone());
    auto* state = dynamic_cast<SingleSettingsImportState*>(base.get());
    if (!state)
        return;
    m_bSkipPreparation = skipPreparation;
    if (!skipPreparation)
        PrepareDestinationForImport(sourceKind, action, *state);
    ImportList(sourceKind, action, *state, *m_pRoot, source, m_bRootUnspecified, m_bRootUnspecified, false,
               *m_pDestinationList);
    UnspecifyTheseParents(sourceKind, action, *state);
    FinishImport(*state);
    ReportImportChanges(*state);
}

void SettingsImporter::ImportList(SourceOfTranslatorDataEnum sourceKind, ImportListOfValuesActionEnum action,
                                  SingleSettingsImportState& state, const SettingIdWithContext& path,
                                  const ListValue& source, bool oldCountsUnspecified, bool newCountsUnspecified,
                                  bool isListOfFeatures, ListValue& destination)
{
    const AttributeFilter& filter = state.GetFilter();
    const SharedPtr<SettingIdWithContext> key(const_cast<SettingIdWithContext*>(&path), false);
    if (!source.IsSpecified() && !filter.IsTakeAll() &&
        filter.GetUnspecifiedValuesClass() == AttributeFilter::E_EXCLUDE_UNSPECIFIED) {
        state.GetParentMap().erase(key);
        return;
    }
    bool wasUnspecified = false;
    bool isUnspecified = false;
    ProcessListValueSpecifiedState(state, path, destination, source.IsSpecified(), oldCountsUnspecified,
                                   newCountsUnspecified, wasUnspecified, isUnspecified);
    const bool single = source.GetSize() == 1;
    const uint32_t countBefore = destination.GetSize();
    for (auto it = source.GetListValueIterator(); source.IsIteratorNotAtEnd(*it); source.AdvanceIterator(*it))
        if (const Attribute* item = source.GetAttributeAtIterator(*it))
            ImportAttribute(sourceKind, action, state, path, *item, wasUnspecified, isUnspecified, isListOfFeatures,
                            single, countBefore, destination);
    state.GetParentMap().erase(key);
}

void SettingsImporter::ImportAttribute(SourceOfTranslatorDataEnum sourceKind, ImportListOfValuesActionEnum action,
                                       SingleSettingsImportState& state, const SettingIdWithContext& parent,
                                       const Attribute& source, bool oldCountsUnspecified, bool newCountsUnspecified,
                                       bool isListOfFeatures, bool singleSourceItem, uint32_t itemCountBefore,
                                       ListValue& destination)
{
    const AttributeValue* value = source.GetValuePtr();
    if (!value)
        return;
    const AttributeFilter& filter = state.GetFilter();
    const bool takeAll = filter.IsTakeAll();
    const int32_t valuesClass = takeAll ? AttributeFilter::E_INCLUDE_UNSPECIFIED : filter.GetUnspecifiedValuesClass();
    if (!value->IsSpecified()) {
        if (valuesClass == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
            return;
        if (value->IsList() && valuesClass != AttributeFilter::E_INCLUDE_UNSPECIFIED &&
            !value->GetListValue().ContainsSpecifiedValue())
            return;
    }
    std::unique_ptr<SettingIdWithContext> setting =
        GetUpdatedContextForAttribute(parent, source.GetAttributeId(), true, false);
    if (!setting)
        return;
    if (!takeAll && !filter.IsIncludedOnImport(*setting, value->IsList()))
        return;
    if (sourceKind == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION &&
        dynamic_cast<TranslatorUpgradeServices*>(m_rDestination.GetSettingsContext().GetUpgradeServices()))
        state.Imported().InsertSetting(*setting);

    if (!value->IsList()) {
        ImportNewAttribute(action, state, parent, destination, *setting, oldCountsUnspecified, newCountsUnspecified,
                           isListOfFeatures, source.GetAttributeId().Clone(), value->Clone());
        return;
    }

    const AVK::AttributeValueEnum kind = value->GetAttributeValueType();
    bool found = false;
    SharedPtr<ListValue> existing = GetOrCreateChildAttributeList(destination, itemCountBefore,
                                                                  source.GetAttributeId(), kind, action,
                                                                  singleSourceItem, found, false);
    ListValue* child = found && existing->GetAttributeValueType() == kind ? existing.get() : nullptr;
    std::unique_ptr<AttributeValue> created;
    if (!child) {
        created = AttributeValueFactory::CreateAttributeValue(kind);
        if (kind == AVK::AVTE_LISTOFVALUES)
            created = std::make_unique<ListOfValues>(
                static_cast<const ListOfValues&>(value->GetListValue()).GetElementType());
        child = &created->GetListValue();
    }
    const bool listOfFeatures = PrepareToImportListOfFeatures(state, *setting, *child);
    if (!created) {
        if (kind == AVK::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(state, *setting, *child, listOfFeatures);
        if (!m_bSkipPreparation && filter.IsManagedAndContextParent(*setting))
            PrepareAttributeListForImport(filter, sourceKind, action, state, *setting, *child, false, true);
    }
    ImportList(sourceKind, action, state, *setting, value->GetListValue(),
               created != nullptr || oldCountsUnspecified, newCountsUnspecified, listOfFeatures, *child);
    if (created) {
        const bool intoValues = destination.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES;
        if (!intoValues)
            state.RecordValueChanged(*setting);
        Attribute* held = intoValues ? nullptr : destination.GetAttribute(source.GetAttributeId());
        if (held)
            held->SetValue(std::move(created));
        else
            destination.AddAttribute(std::make_unique<Attribute>(source.GetAttributeId().Clone(), std::move(created)));
        if (intoValues)
            state.RecordValueChanged(parent);
    }
    if (listOfFeatures)
        DoPostProcessingForImportOfListOfFeatures(state, *setting);
}
