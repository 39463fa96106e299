// Import of one settings tree into a Settings instance.

#include "modellib/datamodel/SettingsImporter.h"

#include "modellib/datamodel/AttributeValueFactory.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/ExecutionContext.h"

namespace {

// Copies a settings tree into a destination Settings, limited by an optional attribute filter, and
// reports what changed. Unless the destination is to be kept, an import first prepares it by
// marking included values unspecified and, when replacing, emptying lists of values. It then walks
// the source recursively, ImportList and ImportAttribute calling each other. One State object
// passes through both phases, so old and new can be compared as if preparation had not happened.
// Value changes are collected and reported at the end, while emptied lists are reported at once.
template <class F>
void ForEachItem(const ListValue& list, F&& f)
{
    // PrepareList changes the items it visits, hence the cast; a callback run over the import
    // source must only read them.
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it))
        f(*const_cast<Attribute*>(list.GetAttributeAtIterator(*it)));
}

} // namespace

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination)
    : m_pFilter(std::move(filter)), m_rDestination(destination), m_pRoot(std::make_unique<FeatureIdWithContext>()),
      m_bRootUnspecified(false), m_pDestinationList(&destination.GetRootListOfAttributes())
{
}

// The root path is cloned, so the caller's object need not outlive the importer. The destination
// list may be null, in which case ImportSettings does nothing.
SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> filter, Settings& destination,
                                   const SettingIdWithContext& root, bool rootUnspecified, ListValue* destinationList)
    : m_pFilter(std::move(filter)), m_rDestination(destination), m_pRoot(root.Clone()),
      m_bRootUnspecified(rootUnspecified), m_pDestinationList(destinationList)
{
}

SettingsImporter::~SettingsImporter() = default;

bool SettingsImporter::TakesAll() const noexcept
{
    // A missing filter counts as taking everything, so code that tests TakesAll first can use
    // m_pFilter after it without a null check.
    return !m_pFilter || m_pFilter->IsTakeAll();
}

int32_t SettingsImporter::UnspecifiedValuesClass() const noexcept
{
    return m_pFilter ? m_pFilter->GetUnspecifiedValuesClass() : AttributeFilter::E_INCLUDE_UNSPECIFIED;
}

bool SettingsImporter::IsIncluded(const SettingIdWithContext& setting, bool isList) const
{
    return TakesAll() || m_pFilter->IsIncludedOnImport(setting, isList);
}

std::unique_ptr<SettingIdWithContext> SettingsImporter::IncludedChildPath(const SettingIdWithContext& parent,
                                                                          const Attribute& attribute) const
{
    const AttributeValue* value = attribute.GetValuePtr();
    if (!value)
        return nullptr;
    // A null result means skip, whether the value is missing, no path could be made or the filter
    // refused it. Both callers then leave the whole subtree alone, so refusing a list also hides
    // its children.
    std::unique_ptr<SettingIdWithContext> child =
        m_rDestination.CreateChildSettingId(parent, attribute.GetAttributeId(), false);
    if (!child || !IsIncluded(*child, value->IsList()))
        return nullptr;
    return child;
}

void SettingsImporter::ImportSettings(const Settings& source, AttributeTranslator::SourceOfTranslatorDataEnum sourceKind,
                                      AttributeTranslator::ImportListOfValuesActionEnum action, bool keepDestination)
{
    ImportSettings(source.GetRootListOfAttributes(), sourceKind, action, keepDestination);
}

void SettingsImporter::ImportSettings(const ListValue& source, AttributeTranslator::SourceOfTranslatorDataEnum,
                                      AttributeTranslator::ImportListOfValuesActionEnum action, bool keepDestination)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_SETTINGS_IMPORTER, __FILE__,
                                                               u"SettingsImporter::ImportSettings", __LINE__, false,
                                                               CKString()));
    if (!m_pDestinationList)
        return;
    State state;
    state.m_eAction = action;
    // A root that is itself a list of values has no child values to mark, so it is emptied as a
    // whole, and only when replacing.
    if (!keepDestination) {
        if (m_pDestinationList->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
            if (action == AttributeTranslator::E_ACTION_REPLACE)
                EmptyListOfValues(*m_pRoot, *m_pDestinationList, state);
        } else {
            PrepareList(*m_pRoot, *m_pDestinationList, state);
        }
    }
    // Passing the root flag for both old and new makes the two sides equal at the root, so its own
    // specified flag is neither changed nor reported.
    ImportList(source, *m_pDestinationList, *m_pRoot, m_bRootUnspecified, m_bRootUnspecified, state);

    // What preparation unspecified and the source did not specify again.
    state.m_oValueChanged.InsertSettings(state.m_oUnspecifiedByPreparation);
    m_rDestination.ReportValuesChanged(state.m_oValueChanged);
    m_rDestination.GetSettingsNotificationManager().ReportChanges(
        state.m_oParentSpecified, FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
}

void SettingsImporter::EmptyListOfValues(const SettingIdWithContext& path, ListValue& list, State& state)
{
    // The count is taken before the deletion because the report needs it. An already empty list
    // returns early, which makes a second call for the same list silent.
    const uint32_t count = list.GetSize();
    if (count == 0)
        return;
    list.DeleteAllAttributes();
    if (!path.IsFeatJob())
        state.m_oValueChanged.InsertSetting(path);
    m_rDestination.ReportAllListItemsDeleted(path, count);
}

void SettingsImporter::PrepareList(const SettingIdWithContext& path, ListValue& list, State& state)
{
    ForEachItem(list, [&](Attribute& attribute) {
        std::unique_ptr<SettingIdWithContext> child = IncludedChildPath(path, attribute);
        if (!child)
            return;
        // IncludedChildPath has already rejected attributes without a value, so this pointer is
        // not null.
        AttributeValue* value = attribute.GetValuePtr();
        if (value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) {
            if (state.m_eAction == AttributeTranslator::E_ACTION_REPLACE)
                EmptyListOfValues(*child, value->GetListValue(), state);
        } else if (value->IsList()) {
            PrepareList(*child, value->GetListValue(), state);
        } else if (value->IsSpecified()) {
            // Only values that were specified are recorded, so membership in the set later proves
            // the old state.
            value->SetIsSpecified(false);
            state.m_oUnspecifiedByPreparation.InsertSetting(*child);
        }
    });
}

void SettingsImporter::ImportList(const ListValue& source, ListValue& destination, const SettingIdWithContext& path,
                                  bool oldCountsUnspecified, bool newCountsUnspecified, State& state)
{
    // With this class an unspecified source list ends the walk here, even if it holds specified
    // values.
    if (!source.IsSpecified() && !TakesAll() && UnspecifiedValuesClass() == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
        return;
    bool before = destination.IsSpecified();
    if (state.m_oUnspecifiedByPreparation.RemoveSetting(path))
        before = true;
    // A list counts as unspecified if it or a list above it is. Example: both lists specified, but
    // the old parent was not and the new one is, gives true against false, so the path is reported
    // although the list's own flag stays as it was.
    const bool wasUnspecified = oldCountsUnspecified || !before;
    const bool isUnspecified = newCountsUnspecified || !source.IsSpecified();
    if (wasUnspecified != isUnspecified) {
        if (destination.IsSpecified() != source.IsSpecified())
            destination.SetIsSpecified(source.IsSpecified());
        if (!path.IsFeatJob()) {
            state.m_oValueChanged.InsertSetting(path);
            if (!isUnspecified)
                state.m_oParentSpecified.InsertSetting(path);
        }
    }
    ForEachItem(source, [&](Attribute& item) {
        ImportAttribute(item, destination, path, wasUnspecified, isUnspecified, state);
    });
}

void SettingsImporter::ImportAttribute(const Attribute& source, ListValue& destination,
                                       const SettingIdWithContext& parentPath, bool wasUnspecified,
                                       bool isUnspecified, State& state)
{
    std::unique_ptr<SettingIdWithContext> child = IncludedChildPath(parentPath, source);
    if (!child)
        return;
    const AttributeValue* value = source.GetValuePtr();
    const int32_t valuesClass = UnspecifiedValuesClass();
    if (!value->IsSpecified()) {
        if (!TakesAll() && valuesClass == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
            return;
        // For a class that neither includes nor excludes, an unspecified list still passes if it
        // contains a specified value; an unspecified plain value passes without this test.
        if (value->IsList() && !TakesAll() && valuesClass != AttributeFilter::E_INCLUDE_UNSPECIFIED &&
            !value->GetListValue().ContainsSpecifiedValue())
            return;
    }
    const bool intoListOfValues = destination.GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES;

    if (value->IsList()) {
        const AttributeValue::AttributeValueEnum kind = value->GetAttributeValueType();
        ListValue* target = nullptr;
        bool created = false;
        // Entries of a list of values are not matched by id, so a list going into one is added as
        // a new item.
        if (!intoListOfValues) {
            Attribute* existing = destination.GetAttribute(source.GetAttributeId());
            if (existing && existing->GetValuePtr() && existing->GetValue().GetAttributeValueType() == kind) {
                target = &existing->GetValue().GetListValue();
            } else if (existing) {
                // A value that is missing or of another kind is replaced by a new one, while the
                // attribute itself stays in place.
                existing->SetValue(AttributeValueFactory::CreateAttributeValue(kind));
                target = &existing->GetValue().GetListValue();
                created = true;
            }
        }
        if (!target) {
            std::unique_ptr<AttributeId> id = source.GetAttributeId().Clone();
            target = &destination.AddListAttribute(*id, kind);
            created = true;
        }
        // After a replacing preparation the list is normally empty already and the second branch
        // does nothing; it matters when the destination was kept and preparation skipped.
        if (created)
            state.m_oValueChanged.InsertSetting(*child);
        else if (kind == AttributeValue::AVTE_LISTOFVALUES && state.m_eAction == AttributeTranslator::E_ACTION_REPLACE)
            EmptyListOfValues(*child, *target, state);
        // A list just created had no old state, so it counts as formerly unspecified for
        // everything below it.
        ImportList(value->GetListValue(), *target, *child, created || wasUnspecified, isUnspecified, state);
        return;
    }

    if (intoListOfValues) {
        auto& list = static_cast<ListOfValues&>(destination);
        // Elements of a type the list does not accept are dropped without a report.
        if (!list.AcceptsElementType(value->GetAttributeValueType()))
            return;
        // Merging leaves the list untouched and unreported when the value is present; other
        // actions append, duplicates included. The change is recorded for the list's path, not the
        // element's.
        if (state.m_eAction == AttributeTranslator::E_ACTION_MERGE) {
            if (!list.AddAttributeValueIfAbsent(value->Clone()))
                return;
        } else {
            list.AddAttributeValue(value->Clone());
        }
        if (!parentPath.IsFeatJob())
            state.m_oValueChanged.InsertSetting(parentPath);
        return;
    }

    bool changed = false;
    Attribute* existing = destination.GetAttribute(source.GetAttributeId());
    if (existing && existing->GetValuePtr()) {
        // The comparison uses a copy put back to its state before preparation. Example: old and
        // new are both a specified 5 under specified parents; preparation cleared the flag, the
        // copy regains it, and no change is recorded.
        std::unique_ptr<AttributeValue> copy = existing->GetValue().Clone();
        const bool restored = state.m_oUnspecifiedByPreparation.RemoveSetting(*child);
        if (restored)
            copy->SetIsSpecified(true);
        const bool before = copy->IsSpecified();
        const bool differ = !copy->IsEqual(*value);
        // A restored value must be written even when equal, because the stored one is still marked
        // unspecified.
        if (differ || restored)
            existing->SetValue(value->Clone());
        // An equal value still counts as changed when its effective state differs, for instance
        // when its parent went from unspecified to specified.
        changed = differ || ((wasUnspecified || !before) != (isUnspecified || !value->IsSpecified()));
    } else if (existing) {
        existing->SetValue(value->Clone());
        changed = true;
    } else {
        destination.AddAttribute(std::make_unique<Attribute>(source.GetAttributeId(), value->Clone()));
        changed = true;
    }
    if (changed)
        state.m_oValueChanged.InsertSetting(*child);
}
