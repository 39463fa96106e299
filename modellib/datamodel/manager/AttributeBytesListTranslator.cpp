/*
 * Converts a Settings tree into attribute byte records and builds a tree from such records again.
 * On export, ExportList walks a list and ExportValue turns each value into its record form,
 * calling ExportList again for nested lists. On import, ImportList checks each record against the
 * vocabulary and the kind its setting holds, and collects what fits in a temporary tree. That
 * finished tree then goes to a SettingsImporter, which is given the target settings. A record that
 * cannot be used is reported and skipped, and the rest of the import goes on.
 */
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"

#include <algorithm>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/DebugMessageManager.h"

using AVK = AttributeValueKinds;

namespace {

// Leaves a trace of one dropped record and returns nothing, so the caller carries on with the next
// one. When the dropped record holds a list, its members go with it under this single message.
void ReportSkipped(const char16_t* why, const AttributeBytes& record)
{
    DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                      u"AttributeBytesListTranslator: record skipped (%s): %s", CKString(why),
                                      record.GetDumpDisplayString());
}

// A dynamically generated feature is stored under its unique name, any other under its enum
// number. KnownFeature accepts both forms when the record is read back.
std::unique_ptr<AttributeBytesId> FeatureToBytes(const FeatureId& feature)
{
    if (feature.IsDynamicallyGeneratedAttributeId())
        return std::make_unique<AttributeBytesNewFeatureId>(feature.GetUniqueName());
    return std::make_unique<AttributeBytesFeatureId>(static_cast<int32_t>(feature.GetFeatureEnum()));
}

// The record's identifier; null for an identifier kind that is not stored.
std::unique_ptr<AttributeBytesId> IdToBytes(const AttributeId& id)
{
    // The type tag decides which class the identifier is cast to, so a new case must pair the tag
    // with its matching class.
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        return FeatureToBytes(static_cast<const FeatureId&>(id));
    case AttributeId::E_CAPABILITY_ID: {
        const auto& capability = static_cast<const CapabilityId&>(id);
        const FeatureId feature = capability.GetFeatureId();
        const auto type = static_cast<uint16_t>(capability.GetCapabilityTypeEnum());
        // A capability follows its feature: the feature's name or number is stored, together with
        // the capability type as a 16-bit number.
        if (feature.IsDynamicallyGeneratedAttributeId())
            return std::make_unique<AttributeBytesNewCapabilityId>(feature.GetUniqueName(), type);
        return std::make_unique<AttributeBytesCapabilityId>(static_cast<int32_t>(feature.GetFeatureEnum()), type);
    }
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        return std::make_unique<AttributeBytesListOfValuesItemId>(
            static_cast<const ListOfValuesItemId&>(id).GetItemIndex());
    case AttributeId::E_VALUE_ID: {
        const auto& value = static_cast<const ValueId&>(id);
        if (value.IsDynamicallyGeneratedAttributeId())
            return std::make_unique<AttributeBytesNewValueId>(value.GetValueName());
        return std::make_unique<AttributeBytesValueId>(static_cast<int32_t>(value.GetValueEnum()));
    }
    }
    // Reached for identifier kinds without a case above. ExportList leaves out an attribute whose
    // identifier comes back null, and ExportValue does the same for an option.
    return nullptr;
}

// A feature the vocabulary knows, by number or by name; null otherwise.
std::unique_ptr<FeatureId> KnownFeature(const AttributeBytesId& id)
{
    if (id.GetAttributeBytesIdType() == E_ABID_FEATURE) {
        const auto number = static_cast<DataModelIds::tagFeatureEnum>(
            static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber());
        // FEATURE_ANY and every number below it are refused before the vocabulary is asked, so
        // they never come back as a feature even if the lookup would accept them.
        if (number <= DataModelIds::FEATURE_ANY || !FeatureId::DoesFeatureIdExist(number))
            return nullptr;
        return std::make_unique<FeatureId>(number);
    }
    if (id.GetAttributeBytesIdType() == E_ABID_NEW_FEATURE) {
        const CKString& name = static_cast<const AttributeBytesNewFeatureId&>(id).GetFeatureName();
        // An empty name is turned away without a lookup.
        if (name.IsEmpty() || !FeatureId::DoesFeatureIdExist(name))
            return nullptr;
        return std::make_unique<FeatureId>(name);
    }
    return nullptr;
}

// The setting or item a record names, checked against the vocabulary.
std::unique_ptr<AttributeId> IdFromBytes(const AttributeBytesId& id)
{
    switch (id.GetAttributeBytesIdType()) {
    case E_ABID_FEATURE:
    case E_ABID_NEW_FEATURE:
        return KnownFeature(id);
    case E_ABID_CAPABILITY:
    case E_ABID_NEW_CAPABILITY: {
        std::unique_ptr<FeatureId> feature;
        uint16_t type = 0;
        if (id.GetAttributeBytesIdType() == E_ABID_CAPABILITY) {
            const auto& capability = static_cast<const AttributeBytesCapabilityId&>(id);
            // The feature part is wrapped in a temporary feature identifier so that capabilities
            // pass the same checks as plain features. The result is a new FeatureId, so it does
            // not depend on the temporary.
            feature = KnownFeature(AttributeBytesFeatureId(capability.GetFeatureNumber()));
            type = capability.GetCapabilityType();
        } else {
            const auto& capability = static_cast<const AttributeBytesNewCapabilityId&>(id);
            feature = KnownFeature(AttributeBytesNewFeatureId(capability.GetFeatureName()));
            type = capability.GetCapabilityType();
        }
        const auto capabilityType = static_cast<DataModelIds::CapabilityTypeEnum>(type);
        // The feature must be tested first, because the capability lookup dereferences it. A known
        // feature is not enough: the pair of feature and capability type has to exist as well.
        if (!feature || !CapabilityId::DoesCapabilityIdExist(*feature, capabilityType))
            return nullptr;
        return std::make_unique<CapabilityId>(feature->GetFeatureEnum(), capabilityType);
    }
    case E_ABID_LIST_OF_VALUES_ITEM:
        // The index is taken as stored, with no range check. It helps to find the child setting in
        // ImportList, but the finished item gets a new number there.
        return std::make_unique<ListOfValuesItemId>(static_cast<const AttributeBytesListOfValuesItemId&>(id).GetIndex());
    // Value identifiers end up here: they can be the content of an option but cannot name a
    // setting, so ImportList reports them as unknown.
    default:
        return nullptr;
    }
}

// The held option of an option record: a known value (by number, or by
// name among the values of the setting's feature) or a known feature.
std::unique_ptr<AttributeId> OptionFromBytes(const AttributeBytesId& option, const SettingIdWithContext& path)
{
    switch (option.GetAttributeBytesIdType()) {
    case E_ABID_VALUE: {
        const auto number = static_cast<DataModelIds::tagValueEnum>(
            static_cast<const AttributeBytesValueId&>(option).GetValueNumber());
        // A numbered value is checked against the vocabulary as a whole, not against the feature
        // of the setting being filled.
        if (!ValueId::DoesValueIdExist(number))
            return nullptr;
        return std::make_unique<ValueId>(number);
    }
    case E_ABID_NEW_VALUE: {
        const CKString& name = static_cast<const AttributeBytesNewValueId&>(option).GetValueName();
        // A name is looked up among the values of one feature, so the path has to be that of the
        // setting that receives the option, not that of its parent.
        const SettingId& setting = path.GetSetting();
        const FeatureId feature(setting.GetFeatureEnum());
        if (name.IsEmpty() || !ValueId::DoesValueIdExist(feature, name))
            return nullptr;
        return std::make_unique<ValueId>(feature, name);
    }
    case E_ABID_FEATURE:
    case E_ABID_NEW_FEATURE:
        return KnownFeature(option);
    default:
        return nullptr;
    }
}

bool IsListOfAttributesKind(AVK::AttributeValueEnum kind) noexcept
{
    return kind == AVK::AVTE_LISTOFATTRIBUTES;
}

// The value of a record for a setting of the given kind; null when the
// record's value does not fit it.
std::unique_ptr<AttributeValue> ScalarFromBytes(const AttributeBytesValue& value, AVK::AttributeValueEnum kind,
                                               const SettingIdWithContext& path)
{
    // Stays null unless the record's type matches the kind asked for. Nothing is converted between
    // types: an E_ABVT_INTEGER record for an AVTE_DIMENSION setting yields null, and ImportList
    // then skips it.
    std::unique_ptr<AttributeValue> out;
    switch (kind) {
    case AVK::AVTE_OPTION:
        if (value.GetAttributeBytesValueType() == E_ABVT_OPTION) {
            std::unique_ptr<AttributeId> option =
                OptionFromBytes(static_cast<const AttributeBytesOptionValue&>(value).GetValue(), path);
            // An option that the vocabulary does not know leaves the result null, so the whole
            // record is dropped rather than stored without a value.
            if (option)
                out = std::make_unique<OptionValue>(std::move(option));
        }
        break;
    case AVK::AVTE_INTEGER:
        if (value.GetAttributeBytesValueType() == E_ABVT_INTEGER)
            out = std::make_unique<IntegerValue>(static_cast<const AttributeBytesIntegerValue&>(value).GetValue());
        break;
    case AVK::AVTE_DIMENSION:
        if (value.GetAttributeBytesValueType() == E_ABVT_DIMENSION)
            out = std::make_unique<DimensionValue>(static_cast<const AttributeBytesDimensionValue&>(value).GetValue());
        break;
    case AVK::AVTE_STRING:
        if (value.GetAttributeBytesValueType() == E_ABVT_STRING)
            out = std::make_unique<StringValue>(static_cast<const AttributeBytesStringValue&>(value).GetValue());
        break;
    case AVK::AVTE_BOOLEAN:
        if (value.GetAttributeBytesValueType() == E_ABVT_BOOLEAN)
            out = std::make_unique<BooleanValue>(static_cast<const AttributeBytesBooleanValue&>(value).GetValue());
        break;
    case AVK::AVTE_RANGEOFINTEGER:
        if (value.GetAttributeBytesValueType() == E_ABVT_RANGE) {
            const auto& range = static_cast<const AttributeBytesRangeValue&>(value);
            out = std::make_unique<RangeOfIntegerValue>(range.GetLowerBound(), range.GetUpperBound());
        }
        break;
    case AVK::AVTE_RANGEOFDIMENSION:
        if (value.GetAttributeBytesValueType() == E_ABVT_RANGE_OF_DIMENSION) {
            const auto& range = static_cast<const AttributeBytesRangeOfDimensionValue&>(value);
            out = std::make_unique<RangeOfDimensionValue>(range.GetLowerBound(), range.GetUpperBound());
        }
        break;
    case AVK::AVTE_RESOLUTION:
        if (value.GetAttributeBytesValueType() == E_ABVT_RESOLUTION) {
            const auto& resolution = static_cast<const AttributeBytesResolutionValue&>(value);
            const int32_t units = resolution.GetUnits();
            // Resolutions in units other than these two are refused, even though the record type
            // itself is right.
            if (units == ResolutionValue::UNITS_DPI || units == ResolutionValue::UNITS_DPCM)
                out = std::make_unique<ResolutionValue>(resolution.GetXResolution(), resolution.GetYResolution(),
                                                        units);
        }
        break;
    case AVK::AVTE_BYTES:
        if (value.GetAttributeBytesValueType() == E_ABVT_DATA_BLOB)
            out = std::make_unique<BytesValue>(static_cast<const AttributeBytesDataBlobValue&>(value).GetValue());
        break;
    case AVK::AVTE_DATETIME:
        if (value.GetAttributeBytesValueType() == E_ABVT_DATE_TIME)
            out = std::make_unique<DateTimeValue>(static_cast<const AttributeBytesDateTimeValue&>(value).GetValue());
        break;
    // List kinds are handled by ImportList before it calls this function. Other kinds without a
    // case leave the result null.
    default:
        break;
    }
    // The specified flag is carried over in one place for all scalar kinds, so a new case above
    // needs to set no more than the value.
    if (out)
        out->SetIsSpecified(value.IsSpecified());
    return out;
}

}  // namespace

// The filter may be null. Export then takes everything, and import hands a null filter on to the
// importer.
AttributeBytesListTranslator::AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : m_pFilter(std::move(filter)), m_rSettings(settings)
{
}

AttributeBytesListTranslator::~AttributeBytesListTranslator() = default;

AttributeBytesRawList AttributeBytesListTranslator::ExportSettings() const
{
    AttributeBytesRawList out;
    // An empty path stands for the root, and ImportSettings starts from the same one. Child paths
    // are built from it level by level.
    ExportList(m_rSettings.GetRootListOfAttributes(), FeatureIdWithContext(), out);
    return out;
}

// Returns null for a value without a record form, which makes ExportList leave out the attribute.
// The path matters for lists alone, where it is the parent path of the members.
std::unique_ptr<AttributeBytesValue> AttributeBytesListTranslator::ExportValue(const AttributeValue& value,
                                                                              const SettingIdWithContext& path) const
{
    const bool specified = value.IsSpecified();
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_OPTION: {
        std::unique_ptr<AttributeBytesId> option = IdToBytes(static_cast<const OptionValue&>(value).GetValue());
        if (!option)
            return nullptr;
        return std::make_unique<AttributeBytesOptionValue>(std::move(option), specified);
    }
    case AVK::AVTE_INTEGER:
        return std::make_unique<AttributeBytesIntegerValue>(static_cast<const IntegerValue&>(value).GetValue(),
                                                            specified);
    case AVK::AVTE_DIMENSION:
        return std::make_unique<AttributeBytesDimensionValue>(static_cast<const DimensionValue&>(value).GetValue(),
                                                              specified);
    case AVK::AVTE_STRING:
        return std::make_unique<AttributeBytesStringValue>(static_cast<const StringValue&>(value).GetValue(),
                                                           specified);
    case AVK::AVTE_BOOLEAN:
        return std::make_unique<AttributeBytesBooleanValue>(static_cast<const BooleanValue&>(value).GetValue(),
                                                            specified);
    case AVK::AVTE_RANGEOFINTEGER: {
        const auto& range = static_cast<const RangeOfIntegerValue&>(value);
        return std::make_unique<AttributeBytesRangeValue>(range.GetLowerBound(), range.GetUpperBound(), specified);
    }
    case AVK::AVTE_RANGEOFDIMENSION: {
        const auto& range = static_cast<const RangeOfDimensionValue&>(value);
        return std::make_unique<AttributeBytesRangeOfDimensionValue>(range.GetLowerBound(), range.GetUpperBound(),
                                                                     specified);
    }
    case AVK::AVTE_RESOLUTION: {
        const auto& resolution = static_cast<const ResolutionValue&>(value);
        // The cross-feed value goes first and the feed value second. ScalarFromBytes reads them
        // back as X and Y, so this order must stay in step with it. The units are narrowed to 16
        // bits.
        return std::make_unique<AttributeBytesResolutionValue>(resolution.GetCrossFeedValue(),
                                                               resolution.GetFeedValue(),
                                                               static_cast<uint16_t>(resolution.GetUnits()), specified);
    }
    case AVK::AVTE_BYTES:
        return std::make_unique<AttributeBytesDataBlobValue>(static_cast<const BytesValue&>(value).GetValue(),
                                                             specified);
    case AVK::AVTE_DATETIME:
        return std::make_unique<AttributeBytesDateTimeValue>(static_cast<const DateTimeValue&>(value).GetValue(),
                                                             specified);
    case AVK::AVTE_LISTOFVALUES:
    case AVK::AVTE_LISTOFATTRIBUTES: {
        // A list whose members are all filtered out still produces a record, holding an empty
        // list.
        AttributeBytesRawList members;
        ExportList(static_cast<const ListValue&>(value), path, members);
        // The kind is stored with the list because ImportList compares it with the kind the
        // setting expects and refuses a mismatch.
        const uint8_t kind = value.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES
                                 ? AttributeBytesListValue::kKindOfListValues
                                 : AttributeBytesListValue::kKindOfListAttributes;
        return std::make_unique<AttributeBytesListValue>(kind, std::move(members), specified);
    }
    default:
        // Page sizes and unspecified placeholders have no record form.
        return nullptr;
    }
}

// Appends to the output without clearing it. Attributes that cannot be exported are left out
// silently, unlike on import, where each skipped record is reported.
void AttributeBytesListTranslator::ExportList(const ListValue& list, const SettingIdWithContext& path,
                                              AttributeBytesRawList& out) const
{
    // Records are gathered here first because a collection has to be sorted before anything
    // reaches the output.
    std::vector<AttributeBytes> records;
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* attribute = list.GetAttributeAtIterator(*it);
        const AttributeValue* value = attribute ? attribute->GetValuePtr() : nullptr;
        if (!value)
            continue;
        std::unique_ptr<SettingIdWithContext> child =
            m_rSettings.CreateChildSettingId(path, attribute->GetAttributeId(), false);
        if (!child)
            continue;
        // A missing filter and a take-all filter both bypass the checks below, including the one
        // for unspecified values.
        if (m_pFilter && !m_pFilter->IsTakeAll()) {
            if (!m_pFilter->IsIncludedOnExport(*child, value->IsList()))
                continue;
            // Lists are exempt from this check. An unspecified list is still exported, and its
            // members are then judged one by one in the nested call.
            if (!value->IsList() && !value->IsSpecified() && m_pFilter->ExcludesUnspecifiedValues())
                continue;
        }
        std::unique_ptr<AttributeBytesId> id = IdToBytes(attribute->GetAttributeId());
        // The value is converted only when the identifier has a record form, so a non-null value
        // here also means a non-null identifier.
        std::unique_ptr<AttributeBytesValue> bytes = id ? ExportValue(*value, *child) : nullptr;
        if (bytes)
            records.emplace_back(std::move(id), std::move(bytes));
    }
    // A collection's members have no order of their own.
    if (list.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES)
        std::sort(records.begin(), records.end(), [](const AttributeBytes& a, const AttributeBytes& b) {
            // Sorting by identifier makes the output independent of the order in which the
            // collection was walked. std::sort needs LessThan to be a strict ordering. Lists of
            // values skip the sort, since the position of an item carries meaning.
            return a.GetAttributeBytesId().LessThan(b.GetAttributeBytesId());
        });
    for (const AttributeBytes& record : records)
        out.AddAttributeBytes(record);
}

void AttributeBytesListTranslator::ImportList(const AttributeBytesList& records, ListValue& destination,
                                              const SettingIdWithContext& path) const
{
    // The destination decides which identifiers are welcome: items in a list of values, features
    // and capabilities in a collection.
    const bool intoValues = destination.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES;
    AttributeBytesListIterator it = records.GetIterator();
    while (records.IsValid(it)) {
        // Fetching a record also moves the iterator on, which is why the branches below can simply
        // continue without advancing it.
        const AttributeBytes& record = records.GetNextAttributeBytes(it);
        std::unique_ptr<AttributeId> id = IdFromBytes(record.GetAttributeBytesId());
        if (!id) {
            ReportSkipped(u"unknown identifier", record);
            continue;
        }
        const bool isItem = id->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
        // Refuses both mix-ups: an item record in a collection (true against false) and a feature
        // or capability record in a list of values (false against true).
        if (isItem != intoValues) {
            ReportSkipped(u"misplaced identifier", record);
            continue;
        }
        // The first usable record for a setting wins. Because the test looks at what was added, a
        // record skipped for a bad value does not block a later one with the same identifier.
        // Items are exempt, as they are renumbered anyway.
        if (!intoValues && destination.GetAttribute(*id)) {
            ReportSkipped(u"repeated identifier", record);
            continue;
        }
        std::unique_ptr<SettingIdWithContext> child = m_rSettings.CreateChildSettingId(path, *id, false);
        if (!child) {
            ReportSkipped(u"no such setting here", record);
            continue;
        }
        // The kind the setting holds: an item takes the element kind of its
        // list, a setting of a list of values holds the list itself.
        AVK::AttributeValueEnum kind;
        AVK::AttributeValueEnum elementKind = AVK::AVTE_UNSPECIFIED;
        if (intoValues) {
            // The element type was fixed when the list was created. If it is unspecified, the
            // syntax of the child setting decides instead.
            kind = static_cast<const ListOfValues&>(destination).GetElementType();
            if (kind == AVK::AVTE_UNSPECIFIED)
                kind = child->GetSetting().GetSyntax();
        } else {
            // The cast relies on the check above: with items ruled out, IdFromBytes can have
            // returned a feature or a capability here, and nothing else.
            const SettingId& setting = static_cast<const SettingId&>(*id);
            kind = setting.GetUniqueSyntax();
            // For a setting that holds a list, GetUniqueSyntax gives the list kind and GetSyntax
            // the kind of its elements. With AVTE_LISTOFVALUES and AVTE_INTEGER, a list is built
            // whose items must each be integers.
            if (kind == AVK::AVTE_LISTOFVALUES)
                elementKind = setting.GetSyntax();
        }
        const AttributeBytesValue& bytes = record.GetAttributeBytesValue();
        std::unique_ptr<AttributeValue> value;
        if (kind == AVK::AVTE_LISTOFVALUES || IsListOfAttributesKind(kind)) {
            const bool wantValues = kind == AVK::AVTE_LISTOFVALUES;
            // IsList has to come first, because the cast to a list value is valid for list records
            // alone. A scalar record or the other kind of list leaves the value null and is
            // reported below.
            if (bytes.IsList() &&
                static_cast<const AttributeBytesListValue&>(bytes).GetKindOfList() ==
                    (wantValues ? AttributeBytesListValue::kKindOfListValues
                                : AttributeBytesListValue::kKindOfListAttributes)) {
                std::unique_ptr<ListValue> list;
                if (wantValues)
                    list = std::make_unique<ListOfValues>(elementKind);
                else
                    list = std::make_unique<ListOfAttributes>();
                // Trouble inside the nested list costs just the nested records concerned. The list
                // itself is kept, even if it ends up empty.
                ImportList(static_cast<const AttributeBytesListValue&>(bytes).GetList(), *list, *child);
                list->SetIsSpecified(bytes.IsSpecified());
                value = std::move(list);
            }
        } else {
            value = ScalarFromBytes(bytes, kind, *child);
        }
        if (!value) {
            ReportSkipped(u"value does not fit the setting", record);
            continue;
        }
        // Renumbering closes the gaps left by skipped items. If items 0, 1 and 2 arrive and 1 does
        // not fit, item 2 is added when the size is 1 and so becomes item 1.
        if (intoValues) {
            // Items are numbered by their position.
            auto attribute = std::make_unique<Attribute>(ListOfValuesItemId(destination.GetSize()), std::move(value));
            destination.AddAttribute(std::move(attribute));
        } else {
            destination.AddAttribute(std::make_unique<Attribute>(std::move(id), std::move(value)));
        }
    }
}

void AttributeBytesListTranslator::ImportSettings(const AttributeBytesList& list,
                                                  AttributeTranslator::SourceOfTranslatorDataEnum source,
                                                  AttributeTranslator::ImportListOfValuesActionEnum action)
{
    // The whole list is translated into a local tree before the importer runs, so the importer
    // never sees a record that was skipped.
    ListOfAttributes tree;
    ImportList(list, tree, FeatureIdWithContext());
    // The importer takes ownership of its filter, so it gets a clone and this object keeps its own
    // for later calls. The filter plays no part in ImportList; on import it is left to the
    // importer.
    std::unique_ptr<AttributeFilter> filter = m_pFilter ? m_pFilter->Clone() : nullptr;
    SettingsImporter importer(std::move(filter), m_rSettings);
    importer.ImportSettings(tree, source, action, false);
}
