#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/KeyCutBack.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/PlaceContext.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

std::unique_ptr<AttributeBytesId> FeatureToBytes(const FeatureId& feature)
{
    if (feature.IsDynamicallyGeneratedAttributeId())
        return std::make_unique<AttributeBytesNewFeatureId>(feature.GetUniqueName());
    return std::make_unique<AttributeBytesFeatureId>(static_cast<int32_t>(feature.GetFeatureEnum()));
}

std::unique_ptr<AttributeBytesValue> ScalarToBytes(const AttributeValue& value)
{
    const bool specified = value.IsSpecified();
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_OPTION: {
        // A vocabulary value or feature is named by its number, made in
        // place (the value keeps a copy); any other id is converted as it is.
        const AttributeId& option = static_cast<const OptionValue&>(value).GetValue();
        switch (option.GetAttributeIdType()) {
        case AttributeId::E_VALUE_ID:
            if (const auto& named = static_cast<const ValueId&>(option); !named.IsDynamicallyGeneratedAttributeId())
                return std::make_unique<AttributeBytesOptionValue>(
                    AttributeBytesValueId(static_cast<int32_t>(named.GetValueEnum())), specified);
            break;
        case AttributeId::E_FEATURE_ID:
            if (const auto& named = static_cast<const FeatureId&>(option); !named.IsDynamicallyGeneratedAttributeId())
                return std::make_unique<AttributeBytesOptionValue>(
                    AttributeBytesFeatureId(static_cast<int32_t>(named.GetFeatureEnum())), specified);
            break;
        default:
            break;
        }
        return std::make_unique<AttributeBytesOptionValue>(
            AttributeBytesListTranslator::ConvertToAttributeBytesId(option), specified);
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
    case AVK::AVTE_LISTOFATTRIBUTES:
        KOVRA_THROW(ExceptionAttributeValueTypeMismatch, "");
    default:
        // Page sizes have no record form.
        KOVRA_THROW(ExceptionUnhandledSyntax, "");
    }
}

const FeatureId* FeatureOfOption(const AttributeValue& value)
{
    if (value.GetAttributeValueType() != AVK::AVTE_OPTION)
        return nullptr;
    const auto& option = static_cast<const OptionValue&>(value);
    if (option.GetValue().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return nullptr;
    return &static_cast<const FeatureId&>(option.GetValue());
}

// The value of a record for a setting of the given kind; null when the
// record's value does not fit it.
template <class OptionOf>
std::unique_ptr<AttributeValue> ScalarFromBytes(const AttributeBytesValue& value, AVK::AttributeValueEnum kind,
                                               OptionOf&& optionOf)
{
    std::unique_ptr<AttributeValue> out;
    switch (kind) {
    case AVK::AVTE_OPTION:
        if (value.GetValueType() == E_ABVT_OPTION) {
            std::unique_ptr<AttributeId> option = optionOf(static_cast<const AttributeBytesOptionValue&>(value).GetValue());
            if (option)
                out = std::make_unique<OptionValue>(std::move(option));
        }
        break;
    case AVK::AVTE_INTEGER:
        if (value.GetValueType() == E_ABVT_INTEGER)
            out = std::make_unique<IntegerValue>(static_cast<const AttributeBytesIntegerValue&>(value).GetValue());
        break;
    case AVK::AVTE_DIMENSION:
        if (value.GetValueType() == E_ABVT_DIMENSION)
            out = std::make_unique<DimensionValue>(static_cast<const AttributeBytesDimensionValue&>(value).GetValue());
        break;
    case AVK::AVTE_STRING:
        if (value.GetValueType() == E_ABVT_STRING)
            out = std::make_unique<StringValue>(static_cast<const AttributeBytesStringValue&>(value).GetValue());
        break;
    case AVK::AVTE_BOOLEAN:
        if (value.GetValueType() == E_ABVT_BOOLEAN)
            out = std::make_unique<BooleanValue>(static_cast<const AttributeBytesBooleanValue&>(value).GetValue());
        break;
    case AVK::AVTE_RANGEOFINTEGER:
        if (value.GetValueType() == E_ABVT_RANGE) {
            const auto& range = static_cast<const AttributeBytesRangeValue&>(value);
            out = std::make_unique<RangeOfIntegerValue>(range.GetLowerBound(), range.GetUpperBound());
        }
        break;
    case AVK::AVTE_RANGEOFDIMENSION:
        if (value.GetValueType() == E_ABVT_RANGE_OF_DIMENSION) {
            const auto& range = static_cast<const AttributeBytesRangeOfDimensionValue&>(value);
            out = std::make_unique<RangeOfDimensionValue>(range.GetLowerBound(), range.GetUpperBound());
        }
        break;
    case AVK::AVTE_RESOLUTION:
        if (value.GetValueType() == E_ABVT_RESOLUTION) {
            const auto& resolution = static_cast<const AttributeBytesResolutionValue&>(value);
            const int32_t units = resolution.GetUnits();
            if (units == ResolutionValue::UNITS_DPI || units == ResolutionValue::UNITS_DPCM)
                out = std::make_unique<ResolutionValue>(resolution.GetXResolution(), resolution.GetYResolution(),
                                                        units);
        }
        break;
    case AVK::AVTE_BYTES:
        if (value.GetValueType() == E_ABVT_DATA_BLOB)
            out = std::make_unique<BytesValue>(static_cast<const AttributeBytesDataBlobValue&>(value).GetValue());
        break;
    case AVK::AVTE_DATETIME:
        if (value.GetValueType() == E_ABVT_DATE_TIME)
            out = std::make_unique<DateTimeValue>(static_cast<const AttributeBytesDateTimeValue&>(value).GetValue());
        break;
    default:
        break;
    }
    if (out)
        out->SetIsSpecified(value.IsSpecified());
    return out;
}

// The record's value is the held value of a setting of that kind, its
// specified flag aside: the common kinds, and options named by a value of
// the vocabulary. Any other record is converted and compared as a value.
bool RecordHoldsValue(const AttributeBytesValue& record, const AttributeValue& held, AVK::AttributeValueEnum kind)
{
    if (held.GetAttributeValueType() != kind)
        return false;
    switch (kind) {
    case AVK::AVTE_INTEGER:
        return record.GetValueType() == E_ABVT_INTEGER &&
               static_cast<const AttributeBytesIntegerValue&>(record).GetValue() ==
                   static_cast<const IntegerValue&>(held).GetValue();
    case AVK::AVTE_DIMENSION: {
        if (record.GetValueType() != E_ABVT_DIMENSION)
            return false;
        const Dimension& stored = static_cast<const AttributeBytesDimensionValue&>(record).GetValue();
        const Dimension& current = static_cast<const DimensionValue&>(held).GetValue();
        // The same number in the same units is the same length; other
        // forms are compared as lengths.
        if (stored.GetUnits() == current.GetUnits() &&
            stored.GetValue(stored.GetUnits()) == current.GetValue(current.GetUnits()))
            return true;
        return stored == current;
    }
    case AVK::AVTE_STRING:
        return record.GetValueType() == E_ABVT_STRING &&
               static_cast<const AttributeBytesStringValue&>(record).GetValue().Compare(
                   static_cast<const StringValue&>(held).GetValue()) == 0;
    case AVK::AVTE_BOOLEAN:
        return record.GetValueType() == E_ABVT_BOOLEAN &&
               static_cast<const AttributeBytesBooleanValue&>(record).GetValue() ==
                   static_cast<const BooleanValue&>(held).GetValue();
    case AVK::AVTE_OPTION: {
        if (record.GetValueType() != E_ABVT_OPTION)
            return false;
        const AttributeBytesId& option = static_cast<const AttributeBytesOptionValue&>(record).GetValue();
        const AttributeId& current = static_cast<const OptionValue&>(held).GetValue();
        if (option.GetIdType() != E_ABID_VALUE || current.GetAttributeIdType() != AttributeId::E_VALUE_ID)
            return false;
        const auto number = static_cast<tagValueEnum>(static_cast<const AttributeBytesValueId&>(option).GetValueNumber());
        return static_cast<const ValueId&>(current).GetValueEnum() == number && ValueId::DoesValueIdExist(number);
    }
    default:
        return false;
    }
}

// The same for an item of a list of values, which a new value would take
// in the record's own form: a length only in the same units and number. An
// option named by a value name holds the value that name is found as for
// the setting's feature; `name` then points to it (the import counts it).
bool RecordHoldsItemValue(const AttributeBytesValue& record, const AttributeValue& held, AVK::AttributeValueEnum kind,
                          const SettingId& setting, const CKString*& name)
{
    name = nullptr;
    if (kind == AVK::AVTE_OPTION && held.GetAttributeValueType() == kind &&
        record.GetValueType() == E_ABVT_OPTION) {
        const AttributeBytesId& option = static_cast<const AttributeBytesOptionValue&>(record).GetValue();
        if (option.GetIdType() == E_ABID_NEW_VALUE) {
            const AttributeId& current = static_cast<const OptionValue&>(held).GetValue();
            if (current.GetAttributeIdType() != AttributeId::E_VALUE_ID ||
                setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
                return false;
            const CKString& named = static_cast<const AttributeBytesNewValueId&>(option).GetValueName();
            ValueDictionary& values = ValueId::GetValueDictionaryInstance();
            const tagValueEnum held = static_cast<const ValueId&>(current).GetValueEnum();
            // A name is found as one value for each of its features: the
            // held value's own entry answers when it has that name and the
            // setting's feature, without a look-up by name.
            const ValueDictionaryEntry* own = values.FindEntry(held);
            if (!(own && own->GetName().View() == named.View() &&
                  own->GetFeatures().IsFeatureInList(setting.GetFeatureEnum()))) {
                const ValueDictionaryEntry* known = values.FindEntryByName(setting.GetFeatureEnum(), named.View());
                if (!known || known->GetValueEnum() != held)
                    return false;
            }
            name = &named;
            return true;
        }
    }
    if (kind == AVK::AVTE_DIMENSION) {
        if (held.GetAttributeValueType() != kind || record.GetValueType() != E_ABVT_DIMENSION)
            return false;
        const Dimension& stored = static_cast<const AttributeBytesDimensionValue&>(record).GetValue();
        const Dimension& current = static_cast<const DimensionValue&>(held).GetValue();
        return stored.GetUnits() == current.GetUnits() &&
               stored.GetValue(stored.GetUnits()) == current.GetValue(current.GetUnits());
    }
    return RecordHoldsValue(record, held, kind);
}

// The kind an item of the list takes: the list's element kind, else the
// kind of its setting.
AVK::AttributeValueEnum ItemKindOf(const ListValue& list, const SettingIdWithContext& setting)
{
    const AVK::AttributeValueEnum kind = static_cast<const ListOfValues&>(list).GetElementType();
    return kind == AVK::AVTE_UNSPECIFIED ? setting.GetSetting().GetSyntax() : kind;
}

// A top-level value of a feature that saved settings keep sealed.
bool IsSealedAttribute(const Attribute& attribute)
{
    const AttributeId& id = attribute.GetAttributeId();
    return id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           SecretSettings::IsSealedFeature(static_cast<const FeatureId&>(id).GetFeatureEnum());
}

// The sealed form of a secret's record: a list record of the sealed kind
// with one item, the sealed bytes. Null when the value is not a block of
// bytes or the user's key cannot serve.
AttributeBytes* SealRecord(const AttributeBytes& plain)
{
    const AttributeBytesValue& value = plain.GetAttributeBytesValue();
    if (value.GetValueType() != E_ABVT_DATA_BLOB)
        return nullptr;
    ByteBuffer sealed;
    try {
        sealed = DataEncrypter::EncryptBytes(static_cast<const AttributeBytesDataBlobValue&>(value).GetValue());
    } catch (const KovraException&) {
        return nullptr;
    }
    AttributeBytesRawList item;
    item.AddAttributeBytes(AttributeBytesListOfValuesItemId(0), AttributeBytesDataBlobValue(sealed, true));
    return new AttributeBytes(
        plain.GetAttributeBytesId().Clone(),
        std::make_unique<AttributeBytesListValue>(AttributeBytesListTranslator::kKindOfListSealed, std::move(item),
                                                  value.IsSpecified()));
}

// The record goes after the list's last one in id order: the list is
// empty, or both name vocabulary features and the last one's number is not
// greater (equal ids keep the order they came in). Members of a collection
// are held in that order (the common case): no ids are compared then.
bool FollowsLastFeatureRecord(const AttributeBytesRawList& out, const AttributeBytes& record)
{
    const AttributeBytesRecordVector& records = out.Records();
    if (records.empty())
        return true;
    const AttributeBytesId& last = records.back()->GetAttributeBytesId();
    const AttributeBytesId& id = record.GetAttributeBytesId();
    return last.GetIdType() == E_ABID_FEATURE && id.GetIdType() == E_ABID_FEATURE &&
           static_cast<const AttributeBytesFeatureId&>(last).GetFeatureNumber() <=
               static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber();
}

// A collection's members have no order of their own: they are written in
// id order, so that equal settings give equal bytes. Members held in that
// order already (the common case) are appended; a member out of order is
// put in its place. Lists of values keep their items' order.
void AddRecord(AttributeBytesRawList& out, bool inIdOrder, AttributeBytes* record)
{
    const AttributeBytesSharedPtr shared = AttributeBytes::Share(record);
    if (inIdOrder && !FollowsLastFeatureRecord(out, *record))
        out.AddAttributeBytesInIdOrder(shared);
    else
        out.AddAttributeBytes(shared);
}

// A record of the export; one inside a list value keeps no stored form of
// its own (its list's record holds its bytes).
AttributeBytes* MakeRecord(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value,
                           bool nested)
{
    if (nested)
        return new AttributeBytes(std::move(id), std::move(value), AttributeBytes::WithoutStoredForm{});
    return new AttributeBytes(std::move(id), std::move(value));
}

// The same for the record of an attribute: an id of one number is made in
// place (the record keeps a copy of it), any other converted as it is.
AttributeBytes* MakeRecordOf(const AttributeId& id, std::unique_ptr<AttributeBytesValue> value, bool nested)
{
    const auto make = [&](const AttributeBytesId& bytesId) {
        if (nested)
            return new AttributeBytes(bytesId, std::move(value), AttributeBytes::WithoutStoredForm{});
        return new AttributeBytes(bytesId, std::move(value));
    };
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        if (const auto& feature = static_cast<const FeatureId&>(id); !feature.IsDynamicallyGeneratedAttributeId())
            return make(AttributeBytesFeatureId(static_cast<int32_t>(feature.GetFeatureEnum())));
        break;
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        return make(AttributeBytesListOfValuesItemId(static_cast<const ListOfValuesItemId&>(id).GetItemIndex()));
    default:
        break;
    }
    return MakeRecord(AttributeBytesListTranslator::ConvertToAttributeBytesId(id), std::move(value), nested);
}

bool IsSealedRecord(const AttributeBytesId& id, const AttributeBytesValue& value)
{
    return id.GetIdType() == E_ABID_FEATURE && value.GetValueType() == E_ABVT_LIST &&
           static_cast<const AttributeBytesListValue&>(value).GetKindOfList() ==
               AttributeBytesListTranslator::kKindOfListSealed &&
           SecretSettings::IsSealedFeature(
               static_cast<tagFeatureEnum>(static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber()));
}

// The plain block of a sealed record; null when it cannot be opened.
std::unique_ptr<AttributeBytesValue> OpenSealedRecord(const AttributeBytesValue& value)
{
    const AttributeBytesRawList& items = static_cast<const AttributeBytesListValue&>(value).GetList();
    if (!items.LengthIsExactlyOne())
        return nullptr;
    AttributeBytesListIterator it = items.GetIterator();
    const AttributeBytesValue& item = items.GetNextAttributeBytes(it).GetAttributeBytesValue();
    if (item.GetValueType() != E_ABVT_DATA_BLOB)
        return nullptr;
    try {
        return std::make_unique<AttributeBytesDataBlobValue>(
            DataEncrypter::DecryptBytes(static_cast<const AttributeBytesDataBlobValue&>(item).GetValue()),
            value.IsSpecified());
    } catch (const KovraException&) {
        return nullptr;
    }
}

// The names the execution contexts carry, made once: every export and
// import pushes contexts, and building the texts each time is a large share
// of a small import.
const CKString& SourceFileName()
{
    static const CKString name(__FILE__);
    return name;
}

const CKString& ImportFunctionName()
{
    static const CKString name(u"AttributeBytesListTranslator::ImportSettings");
    return name;
}

const CKString& ExportFunctionName()
{
    static const CKString name(u"AttributeBytesListTranslator::ExportSettings");
    return name;
}

// The context of one place of the translator (it lives as long as the process).
#define TRANSLATOR_CONTEXT_OF_PLACE(function, line) \
    KOVRA_LASTING_CONTEXT_OF_PLACE(ECIE_ATTRIBUTE_BYTE_LIST_TRANSLATOR, SourceFileName(), function, line)

// The class is final: its type alone tells a saved-settings filter.
// The key of a walk's step to a child (see KeyCutBack): the child's entries
// pushed onto the walk's key, and taken off again when this goes; for a key
// of another kind, a key of the child's own. `setting` is null when the
// child has no key.
struct ChildStepKey {
    KeyCutBack cutBack;
    std::unique_ptr<SettingIdWithContext> owned;
    SettingIdWithContext* setting;
    ChildStepKey(Settings& settings, SettingIdWithContext& parent, const AttributeId& id)
        : cutBack{nullptr, parent.GetMark()}, setting(&parent)
    {
        if (settings.PushChildSettingId(parent, id, true)) {
            cutBack.key = &parent;
        } else {
            owned = settings.CreateChildSettingId(parent, id, true);
            setting = owned.get();
        }
    }
    // The parent's key beside the child's, where the child's entries went
    // onto the walk's key `path`: that key cut back in a copy (else null,
    // `path` is the parent's key).
    std::unique_ptr<SettingIdWithContext> ParentKeyBeside(const SettingIdWithContext& path) const
    {
        if (!cutBack.key)
            return nullptr;
        std::unique_ptr<SettingIdWithContext> parent = path.Clone();
        parent->CutBackTo(cutBack.mark);
        return parent;
    }
};

bool IsSavedSettingsFilter(const AttributeFilter& filter)
{
    // Types are equal at once when they are the same type; telling two
    // types apart compares their names. The filter of every feature (the
    // common one) is told first, by the first.
    const std::type_info& type = typeid(filter);
    return type != typeid(AllFeaturesAttributeFilter) && type == typeid(SavedSettingsAttributeFilter);
}

}  // namespace

AttributeBytesListTranslator::AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : AttributeTranslator(std::move(filter)), m_rSettings(settings),
      m_bSealSecrets(IsSavedSettingsFilter(GetFilter()))
{
}

AttributeBytesListTranslator::~AttributeBytesListTranslator() = default;

std::unique_ptr<ImportState> AttributeBytesListTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter)
{
    ListOfAttributes& root = GetListOfAttributesFromSettings(m_rSettings);
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_rSettings, root, root);
}

std::unique_ptr<SettingIdWithContext> AttributeBytesListTranslator::GetUpdatedContextForAttribute(
    const SettingIdWithContext& parent, const AttributeId& id, bool mapCpssContext, bool)
{
    return m_rSettings.CreateChildSettingId(parent, id, mapCpssContext);
}

bool AttributeBytesListTranslator::GetUpdatedContextForAttributeInto(const SettingIdWithContext& parent,
                                                                     const AttributeId& id, FeatureIdWithContext& out)
{
    return m_rSettings.CreateChildSettingIdInto(parent, id, true, out);
}

bool AttributeBytesListTranslator::PushChildContext(SettingIdWithContext& key, const AttributeId& id)
{
    return m_rSettings.PushChildSettingId(key, id, true);
}

// ---- records of ids and values ------------------------------------------------------

std::unique_ptr<AttributeBytesId> AttributeBytesListTranslator::ConvertToAttributeBytesId(const AttributeId& id)
{
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        return FeatureToBytes(static_cast<const FeatureId&>(id));
    case AttributeId::E_CAPABILITY_ID: {
        const auto& capability = static_cast<const CapabilityId&>(id);
        const FeatureId feature = capability.GetFeatureId();
        const auto type = static_cast<uint16_t>(capability.GetCapabilityTypeEnum());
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
    KOVRA_THROW(ExceptionInappropriateAttributeId, "");
}

AttributeBytes AttributeBytesListTranslator::ConvertToAttributeBytes(const Attribute& attribute)
{
    std::unique_ptr<AttributeBytesId> id = ConvertToAttributeBytesId(attribute.GetAttributeId());
    return AttributeBytes(std::move(id), ScalarToBytes(attribute.GetValue()));
}

namespace {

// The filter when it is of the class of every feature, whose answer on
// export is its context rule; else null.
const AttributeFilter* ContextRuleFilterOf(const AttributeFilter& filter)
{
    return typeid(filter) == typeid(AllFeaturesAttributeFilter) ? &filter : nullptr;
}

}  // namespace

bool AttributeBytesListTranslator::IsIncludedOnExport(const AttributeFilter& filter,
                                                      const SettingIdWithContext& setting, bool isList) const
{
    if (&filter == m_pContextRuleFilter)
        return filter.PassesContextRule(setting);
    return filter.IsIncludedOnExport(setting, isList);
}

bool AttributeBytesListTranslator::TakeNamedRecord(const CKString& name)
{
    if (name.IsEmpty() || static_cast<uint32_t>(name.GetLength()) > kuMaxNameLength ||
        m_uNamedRecords >= kuMaxNamedRecordsPerImport) {
        ++m_uSkippedByLimits;
        return false;
    }
    ++m_uNamedRecords;
    return true;
}

// The id of one record while it is imported: a feature or a list item is
// held in place (most records name one), any other id by a pointer. A new
// attribute takes it as an owned id.
class AttributeBytesListTranslator::RecordAttributeId {
public:
    // Each record names its id once.
    const AttributeId* Get() const noexcept { return m_pId; }
    void SetFeature(tagFeatureEnum feature)
    {
        m_oFeature = FeatureId(feature);
        m_pId = &m_oFeature;
    }
    void SetItem(uint32_t index)
    {
        m_oItem = ListOfValuesItemId(index);
        m_pId = &m_oItem;
    }
    void SetOther(std::unique_ptr<AttributeId> id)
    {
        m_pOther = std::move(id);
        m_pId = m_pOther.get();
    }
    std::unique_ptr<AttributeId> Take()
    {
        if (m_pId == &m_oFeature)
            return std::make_unique<FeatureId>(m_oFeature);
        if (m_pId == &m_oItem)
            return std::make_unique<ListOfValuesItemId>(m_oItem);
        m_pId = nullptr;
        return std::move(m_pOther);
    }

private:
    const AttributeId* m_pId = nullptr;
    FeatureId m_oFeature{FEATURE_ANY};
    ListOfValuesItemId m_oItem;
    std::unique_ptr<AttributeId> m_pOther;
};

namespace {

// A vocabulary feature that records may name (it exists and is not
// deprecated), from a table made once: vocabulary entries are never removed
// and the deprecated ones are fixed. Any other number is asked of the
// dictionary (a feature made at run time may take a free number).
// The table is made out of line, so that a record's test stays short.
[[gnu::noinline]] std::vector<bool> MakeNameableFeatureTable()
{
    std::vector<bool> table(static_cast<size_t>(kLastGeneratedPublicFeatureEnum) + 1, false);
    for (int32_t n = FEATURE_ANY + 1; n <= kLastGeneratedPublicFeatureEnum; ++n) {
        const auto feature = static_cast<tagFeatureEnum>(n);
        table[static_cast<size_t>(n)] = FeatureId::DoesFeatureIdExist(feature) && !FeatureId::IsDeprecatedFeature(feature);
    }
    return table;
}

bool IsNameableFeature(tagFeatureEnum number)
{
    static const std::vector<bool> nameable = MakeNameableFeatureTable();
    if (number > FEATURE_ANY && number <= kLastGeneratedPublicFeatureEnum && nameable[static_cast<size_t>(number)])
        return true;
    return number > FEATURE_ANY && FeatureId::DoesFeatureIdExist(number) && !FeatureId::IsDeprecatedFeature(number);
}

// The feature a feature record names (an input tray outside a media
// collection is the old reading of the tray); FEATURE_ANY for none.
tagFeatureEnum FeatureOfRecord(const AttributeBytesFeatureId& id, const SettingIdWithContext* parent)
{
    auto number = static_cast<tagFeatureEnum>(id.GetFeatureNumber());
    if (!IsNameableFeature(number))
        return FEATURE_ANY;
    if (number == FEATURE_INPUT_TRAY && parent &&
        !(parent->GetNumberOfEntries() != 0 && parent->GetSetting().GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
          parent->GetSetting().GetFeatureEnum() == FEATURE_MEDIA_COL))
        number = FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED;
    return number;
}

// What the quiet import of a held value (see ImportHeldQuietly) reads of a
// vocabulary feature: a record may name it and its key is pushed without a
// mapping (it is no context feature), the kind of value it holds and the
// kind of its items. Like the tables above it never changes; each entry is
// read from the dictionary when first asked, so that an import pays only
// for the features it reads. Threads that fill an entry at once store the
// same word.
struct QuietScalarFacts {
    bool eligible = false;
    AVK::AttributeValueEnum kind = AVK::AVTE_UNSPECIFIED;
    AVK::AttributeValueEnum itemKind = AVK::AVTE_UNSPECIFIED;
};

// An entry: bit 31 filled, bit 30 eligible, the kind in bits 0-7 and the
// item kind in bits 8-15.
constexpr uint32_t kQuietFactsFilled = 1u << 31;
constexpr uint32_t kQuietFactsEligible = 1u << 30;
std::atomic<uint32_t> g_aQuietFacts[static_cast<size_t>(kLastGeneratedPublicFeatureEnum) + 1];

[[gnu::noinline]] uint32_t ReadQuietFacts(tagFeatureEnum feature)
{
    if (!IsNameableFeature(feature))
        return kQuietFactsFilled;
    const FeatureId id(feature);
    if (id.IsCpssContextFeature())
        return kQuietFactsFilled;
    const auto kind = static_cast<uint32_t>(id.GetUniqueSyntax());
    const auto itemKind = static_cast<uint32_t>(id.GetSyntax());
    if (kind > 0xFFu || itemKind > 0xFFu)
        return kQuietFactsFilled;
    return kQuietFactsFilled | kQuietFactsEligible | kind | (itemKind << 8);
}

// The facts of a feature number; not eligible outside the vocabulary's numbers.
QuietScalarFacts QuietScalarFactsOf(int32_t number)
{
    QuietScalarFacts facts;
    if (number <= FEATURE_JOB_LEVEL || number > kLastGeneratedPublicFeatureEnum)
        return facts;
    std::atomic<uint32_t>& entry = g_aQuietFacts[static_cast<size_t>(number)];
    uint32_t word = entry.load(std::memory_order_relaxed);
    if (!(word & kQuietFactsFilled)) {
        word = ReadQuietFacts(static_cast<tagFeatureEnum>(number));
        entry.store(word, std::memory_order_relaxed);
    }
    facts.eligible = (word & kQuietFactsEligible) != 0;
    facts.kind = static_cast<AVK::AttributeValueEnum>(word & 0xFFu);
    facts.itemKind = static_cast<AVK::AttributeValueEnum>((word >> 8) & 0xFFu);
    return facts;
}

}  // namespace

bool AttributeBytesListTranslator::ConvertToAttributeIdInPlace(const ListValue& destination,
                                                               const AttributeBytesId& id,
                                                               const SettingIdWithContext* parent,
                                                               RecordAttributeId& out)
{
    switch (id.GetIdType()) {
    case E_ABID_FEATURE: {
        const tagFeatureEnum number = FeatureOfRecord(static_cast<const AttributeBytesFeatureId&>(id), parent);
        if (number == FEATURE_ANY)
            return false;
        out.SetFeature(number);
        return true;
    }
    case E_ABID_LIST_OF_VALUES_ITEM:
        out.SetItem(static_cast<const AttributeBytesListOfValuesItemId&>(id).GetIndex());
        return true;
    default:
        out.SetOther(ConvertToAttributeId(destination, id, parent));
        return out.Get() != nullptr;
    }
}

std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToAttributeId(const ListValue&,
                                                                                const AttributeBytesId& id,
                                                                                const SettingIdWithContext* parent)
{
    switch (id.GetIdType()) {
    case E_ABID_FEATURE: {
        const tagFeatureEnum number = FeatureOfRecord(static_cast<const AttributeBytesFeatureId&>(id), parent);
        if (number == FEATURE_ANY)
            return nullptr;
        return std::make_unique<FeatureId>(number);
    }
    case E_ABID_NEW_FEATURE: {
        const CKString& name = static_cast<const AttributeBytesNewFeatureId&>(id).GetFeatureName();
        if (!TakeNamedRecord(name) || !FeatureId::DoesFeatureIdExist(name))
            return nullptr;
        return std::make_unique<FeatureId>(name);
    }
    case E_ABID_LIST_OF_VALUES_ITEM:
        return std::make_unique<ListOfValuesItemId>(static_cast<const AttributeBytesListOfValuesItemId&>(id).GetIndex());
    case E_ABID_CAPABILITY: {
        const auto& capability = static_cast<const AttributeBytesCapabilityId&>(id);
        const auto number = static_cast<tagFeatureEnum>(capability.GetFeatureNumber());
        const auto type = static_cast<CapabilityTypeEnum>(capability.GetCapabilityType());
        if (number <= FEATURE_ANY || !FeatureId::DoesFeatureIdExist(number) || FeatureId::IsDeprecatedFeature(number))
            return nullptr;
        const FeatureId feature(number);
        if (!CapabilityId::DoesCapabilityIdExist(feature, type))
            return nullptr;
        return std::make_unique<CapabilityId>(number, type);
    }
    case E_ABID_NEW_CAPABILITY: {
        const auto& capability = static_cast<const AttributeBytesNewCapabilityId&>(id);
        const CKString& name = capability.GetFeatureName();
        if (!TakeNamedRecord(name) || !FeatureId::DoesFeatureIdExist(name))
            return nullptr;
        const FeatureId feature(name);
        return std::make_unique<CapabilityId>(feature.GetFeatureEnum(),
                                              static_cast<CapabilityTypeEnum>(capability.GetCapabilityType()));
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToOptionAttributeId(const ListValue& destination,
                                                                                      const SettingId& setting,
                                                                                      const AttributeBytesId& id)
{
    switch (id.GetIdType()) {
    case E_ABID_FEATURE:
    case E_ABID_NEW_FEATURE:
        return ConvertToAttributeId(destination, id, nullptr);
    case E_ABID_VALUE: {
        const auto number = static_cast<tagValueEnum>(static_cast<const AttributeBytesValueId&>(id).GetValueNumber());
        if (!ValueId::DoesValueIdExist(number))
            return nullptr;
        return std::make_unique<ValueId>(number);
    }
    case E_ABID_NEW_VALUE: {
        const CKString& name = static_cast<const AttributeBytesNewValueId&>(id).GetValueName();
        if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID || !TakeNamedRecord(name))
            return nullptr;
        // One look-up by name: the known value, else a new one.
        if (const ValueDictionaryEntry* known =
                ValueId::GetValueDictionaryInstance().FindEntryByName(setting.GetFeatureEnum(), name.View()))
            return std::make_unique<ValueId>(known->GetValueEnum());
        const FeatureId feature(setting.GetFeatureEnum());
        return std::make_unique<ValueId>(ValueId::CreateNewValue(feature, name, VALUE_UNSPECIFIED));
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<AttributeValue> AttributeBytesListTranslator::ConvertToAttributeValue(const ListValue& destination,
                                                                                      const SettingIdWithContext& setting,
                                                                                      const AttributeBytesValue& value)
{
    // The kind the setting holds: an item takes the element kind of its
    // list, a member the unique kind of its setting.
    AVK::AttributeValueEnum kind;
    if (destination.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES) {
        kind = static_cast<const ListOfValues&>(destination).GetElementType();
        if (kind == AVK::AVTE_UNSPECIFIED)
            kind = setting.GetSetting().GetSyntax();
    } else {
        kind = setting.GetSetting().GetUniqueSyntax();
    }
    return ScalarFromBytes(value, kind, [&](const AttributeBytesId& option) {
        return ConvertToOptionAttributeId(destination, setting.GetSetting(), option);
    });
}

// ---- export --------------------------------------------------------------------------

namespace {

// The feature number of a member that is no vocabulary feature.
constexpr int64_t kNoVocabularyFeature = INT64_MAX;

}  // namespace

// Where the stored walk is: the key of the list's setting (`path`), or, on
// a walk that holds no key (see StoredRecordWriter::keyless), the ids of the
// attributes on the way to the list (`id` and the places above it; the root
// has none). A key is made from them only for a setting whose filter answer
// needs it.
struct AttributeBytesListTranslator::ExportPlace {
    SettingIdWithContext* path;
    const AttributeId* id;
    const ExportPlace* parent;

    // The key of a keyless place: the empty key with the ids pushed, outermost
    // first, as the walk with a key pushes them (the ids of a keyless place are
    // features and list items, which a feature key always takes).
    void MakeKey(const Settings& settings, SettingIdWithContext& key) const
    {
        if (!id)
            return;
        parent->MakeKey(settings, key);
        settings.PushChildSettingId(key, *id, true);
    }
};

// The stored records of an export being written, and the members of the
// collections being written, put in id order before they are written (a
// stack shared by the levels of the walk, each level's members on top of
// its parent's).
class AttributeBytesListTranslator::StoredRecordWriter {
public:
    struct Member {
        const Attribute* attribute;
        int64_t feature;  // the number of a vocabulary feature, else kOtherId
        size_t order;     // the place in the walk of the collection
    };
    static constexpr int64_t kOtherId = kNoVocabularyFeature;

    // The thread's room for exports, kept from one export to the next: the
    // buffer the records are written into (while one export uses it, an
    // export made during that one has a buffer of its own) and the stack of
    // members (an export made during another one stacks its members above
    // the other's).
    struct ThreadRoom {
        ByteBuffer scratch;
        bool scratchInUse = false;
        std::vector<Member> members;
    };
    static ThreadRoom& OfThread()
    {
        thread_local ThreadRoom room;
        return room;
    }

    // Writes from the start of the buffer, whose room is kept (see Writer::Scratch).
    StoredRecordWriter(ByteBuffer& bytes, ThreadRoom& room)
        : w(bytes, AttributeBytesFormat::Writer::Scratch{}), members(room.members), m_uBase(members.size())
    {
        w.SetCheckNesting(false);
    }
    ~StoredRecordWriter() { members.resize(m_uBase); }
    StoredRecordWriter(const StoredRecordWriter&) = delete;
    StoredRecordWriter& operator=(const StoredRecordWriter&) = delete;

    // The id order of two members' records (that of AddRecord): two
    // vocabulary features by number, others by their records' ids; equal
    // ids in the order of the walk, and ids of no record kind (never
    // written: writing one throws) after the others.
    static bool InOrder(const Member& a, const Member& b)
    {
        if (a.feature != kOtherId && b.feature != kOtherId)
            return a.feature != b.feature ? a.feature < b.feature : a.order < b.order;
        const auto idOf = [](const Member& m) -> std::unique_ptr<AttributeBytesId> {
            try {
                return ConvertToAttributeBytesId(m.attribute->GetAttributeId());
            } catch (const ExceptionInappropriateAttributeId&) {
                return nullptr;
            }
        };
        const std::unique_ptr<AttributeBytesId> x = idOf(a);
        const std::unique_ptr<AttributeBytesId> y = idOf(b);
        if (x && y) {
            if (x->LessThan(*y))
                return true;
            if (y->LessThan(*x))
                return false;
        } else if (x || y) {
            return x != nullptr;
        }
        return a.order < b.order;
    }

    // On a keyless walk: the filter's answer for the child of that id (of
    // the vocabulary feature `feature`, else kOtherId) is known without its
    // key, and it is yes. A list item has its list's setting, which passed;
    // a feature passes when every one does, or when it is a vocabulary
    // feature outside the contexts.
    bool PassesWithoutKey(const AttributeId& id, int64_t feature) const noexcept
    {
        switch (id.GetAttributeIdType()) {
        case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
            return true;
        case AttributeId::E_FEATURE_ID:
            return everyFeature || (feature > FEATURE_JOB_LEVEL && feature <= kLastGeneratedPublicFeatureEnum &&
                                    featureKinds[static_cast<size_t>(feature)] == E_VOCABULARY_FEATURE_OUTSIDE_CONTEXTS);
        default:
            return false;
        }
    }

    AttributeBytesFormat::Writer w;
    // The thread's stack of members (ThreadRoom).
    std::vector<Member>& members;
    // The walk holds no key: the filter reads a setting's key only for its
    // context rule (see ExportSettings). Every feature passes that rule, or
    // the vocabulary's features outside the contexts do (featureKinds).
    bool keyless = false;
    bool everyFeature = false;
    const uint8_t* featureKinds = nullptr;
    // The filter's class of unspecified values, as the walk reads it (all
    // of them for a filter that takes every setting).
    int32_t valuesClass = AttributeFilter::E_INCLUDE_UNSPECIFIED;

private:
    size_t m_uBase;
};

namespace {

using Writer = AttributeBytesFormat::Writer;

// A list value, told by its kind: the two kinds of ListValue are those of
// the lists of attributes and of values.
inline bool IsListKind(const AttributeValue& value) noexcept
{
    const AVK::AttributeValueEnum kind = value.GetAttributeValueType();
    return kind == AVK::AVTE_LISTOFATTRIBUTES || kind == AVK::AVTE_LISTOFVALUES;
}

uint8_t FlagsOf(bool specified)
{
    return specified ? AttributeBytesFormat::kValueFlagSpecified : 0;
}

// A record id of one type byte and one number.
[[gnu::always_inline]] inline void WriteNumberId(Writer& w, AttributeBytesIdTypeEnum type, uint32_t number)
{
    uint8_t* p = w.Room(5);
    *p++ = static_cast<uint8_t>(type);
    w.Done(Writer::Put(p, number));
}

// A record id of one type byte and a name.
void WriteNamedId(Writer& w, AttributeBytesIdTypeEnum type, const CKString& name)
{
    uint8_t* p = w.Room(1);
    *p++ = static_cast<uint8_t>(type);
    w.Done(p);
    w.WriteText(name.View());
}

// A feature's id as ConvertToAttributeBytesId makes it: by its number, or
// by its name when it is not of the vocabulary.
inline void WriteFeatureId(Writer& w, const FeatureId& feature)
{
    if (feature.IsDynamicallyGeneratedAttributeId())
        WriteNamedId(w, E_ABID_NEW_FEATURE, feature.GetUniqueName());
    else
        WriteNumberId(w, E_ABID_FEATURE, static_cast<uint32_t>(feature.GetFeatureEnum()));
}

inline void WriteItemId(Writer& w, const ListOfValuesItemId& item)
{
    WriteNumberId(w, E_ABID_LIST_OF_VALUES_ITEM, static_cast<uint32_t>(item.GetItemIndex()));
}

// The id of a record whose attribute is no vocabulary feature, as
// MakeRecordOf names it (ConvertToAttributeBytesId for the ids of other
// kinds).
[[gnu::noinline]] void WriteOtherRecordId(Writer& w, const AttributeId& id)
{
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID:
        WriteFeatureId(w, static_cast<const FeatureId&>(id));
        return;
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        WriteItemId(w, static_cast<const ListOfValuesItemId&>(id));
        return;
    default:
        break;
    }
    w.WriteId(*AttributeBytesListTranslator::ConvertToAttributeBytesId(id));
}

// The id of a record: `feature` is the number of a vocabulary feature id,
// else kNoVocabularyFeature.
inline void WriteRecordId(Writer& w, const AttributeId& id, int64_t feature)
{
    if (feature != kNoVocabularyFeature)
        WriteNumberId(w, E_ABID_FEATURE, static_cast<uint32_t>(feature));
    else if (id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        WriteItemId(w, static_cast<const ListOfValuesItemId&>(id));
    else
        WriteOtherRecordId(w, id);
}

// The stored value of a scalar: the bytes ScalarToBytes's value stores
// (Writer::WriteValue), written from the setting's value; the kinds of
// other layouts through that value.
[[gnu::always_inline]] inline void WriteScalar(Writer& w, const AttributeValue& value)
{
    const bool specified = value.IsSpecified();
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_OPTION: {
        // The option's id as ConvertToAttributeBytesId makes it: a value or
        // feature by its number, or by its name when it is not of the
        // vocabulary.
        const AttributeId& option = static_cast<const OptionValue&>(value).GetValue();
        uint8_t* p = w.Room(2);
        *p++ = E_ABVT_OPTION;
        *p++ = FlagsOf(specified);
        w.Done(p);
        switch (option.GetAttributeIdType()) {
        case AttributeId::E_VALUE_ID:
            if (const auto& named = static_cast<const ValueId&>(option); named.IsDynamicallyGeneratedAttributeId())
                WriteNamedId(w, E_ABID_NEW_VALUE, named.GetValueName());
            else
                WriteNumberId(w, E_ABID_VALUE, static_cast<uint32_t>(named.GetValueEnum()));
            return;
        case AttributeId::E_FEATURE_ID:
            WriteFeatureId(w, static_cast<const FeatureId&>(option));
            return;
        default:
            break;
        }
        w.WriteId(*AttributeBytesListTranslator::ConvertToAttributeBytesId(option));
        return;
    }
    case AVK::AVTE_INTEGER: {
        uint8_t* p = w.Room(2 + 4);
        *p++ = E_ABVT_INTEGER;
        *p++ = FlagsOf(specified);
        w.Done(Writer::Put(p, static_cast<uint32_t>(static_cast<const IntegerValue&>(value).GetValue())));
        return;
    }
    case AVK::AVTE_STRING: {
        uint8_t* p = w.Room(2);
        p[0] = E_ABVT_STRING;
        p[1] = FlagsOf(specified);
        w.Done(p + 2);
        w.WriteText(static_cast<const StringValue&>(value).GetValue().View());
        return;
    }
    case AVK::AVTE_BOOLEAN: {
        uint8_t* p = w.Room(2 + 1);
        *p++ = E_ABVT_BOOLEAN;
        *p++ = FlagsOf(specified);
        *p++ = static_cast<const BooleanValue&>(value).GetValue() ? 1 : 0;
        w.Done(p);
        return;
    }
    case AVK::AVTE_DIMENSION: {
        uint8_t* p = w.Room(2 + 9);
        *p++ = E_ABVT_DIMENSION;
        *p++ = FlagsOf(specified);
        w.Done(Writer::PutDimension(p, static_cast<const DimensionValue&>(value).GetValue()));
        return;
    }
    default:
        w.WriteValue(*ScalarToBytes(value), 0);
        return;
    }
}

// A scalar's record: its id (WriteRecordId) and its value (WriteScalar),
// the same bytes. The common records, a vocabulary feature holding an
// integer, a boolean, a dimension or an option of a value, are written in
// one piece.
inline void WriteScalarRecord(Writer& w, const AttributeId& id, int64_t feature, const AttributeValue& value)
{
    if (feature != kNoVocabularyFeature) {
        const uint8_t flags = FlagsOf(value.IsSpecified());
        const auto head = [&](uint8_t* p, AttributeBytesValueTypeEnum type) {
            *p++ = E_ABID_FEATURE;
            p = Writer::Put(p, static_cast<uint32_t>(feature));
            *p++ = static_cast<uint8_t>(type);
            *p++ = flags;
            return p;
        };
        constexpr size_t kHead = 5 + 2;
        switch (value.GetAttributeValueType()) {
        case AVK::AVTE_INTEGER:
            w.Done(Writer::Put(head(w.Room(kHead + 4), E_ABVT_INTEGER),
                               static_cast<uint32_t>(static_cast<const IntegerValue&>(value).GetValue())));
            return;
        case AVK::AVTE_BOOLEAN: {
            uint8_t* p = head(w.Room(kHead + 1), E_ABVT_BOOLEAN);
            *p++ = static_cast<const BooleanValue&>(value).GetValue() ? 1 : 0;
            w.Done(p);
            return;
        }
        case AVK::AVTE_DIMENSION:
            w.Done(Writer::PutDimension(head(w.Room(kHead + 9), E_ABVT_DIMENSION),
                                        static_cast<const DimensionValue&>(value).GetValue()));
            return;
        case AVK::AVTE_OPTION: {
            const AttributeId& option = static_cast<const OptionValue&>(value).GetValue();
            if (option.GetAttributeIdType() != AttributeId::E_VALUE_ID)
                break;
            const auto& named = static_cast<const ValueId&>(option);
            if (!named.IsDynamicallyGeneratedAttributeId()) {
                uint8_t* p = head(w.Room(kHead + 5), E_ABVT_OPTION);
                *p++ = E_ABID_VALUE;
                w.Done(Writer::Put(p, static_cast<uint32_t>(named.GetValueEnum())));
                return;
            }
            // By its name (Writer::WriteText's count and units).
            const std::u16string_view name = named.GetValueName().View();
            if (name.size() > UINT16_MAX)
                break;
            uint8_t* p = head(w.Room(kHead + 1 + 4 + name.size() * 2), E_ABVT_OPTION);
            *p++ = E_ABID_NEW_VALUE;
            p = Writer::Put(p, static_cast<uint32_t>(name.size()));
            if constexpr (std::endian::native == std::endian::little) {
                if (!name.empty())
                    std::memcpy(p, name.data(), name.size() * 2);
                p += name.size() * 2;
            } else {
                for (const char16_t unit : name)
                    p = Writer::Put(p, static_cast<uint16_t>(unit));
            }
            w.Done(p);
            return;
        }
        default:
            break;
        }
    }
    WriteRecordId(w, id, feature);
    WriteScalar(w, value);
}

} // namespace

AttributeBytesRawList AttributeBytesListTranslator::ExportSettings() const
{
    const LastingContextScope context(CurrentExecutionContextStack(), TRANSLATOR_CONTEXT_OF_PLACE(ExportFunctionName(), __LINE__));
    AttributeBytesRawList out;
    bool anySpecified = false;
    m_uSecretsLeftOut = 0;
    const AttributeFilter& filter = GetFilter();
    m_pContextRuleFilter = ContextRuleFilterOf(filter);
    FeatureIdWithContext path;
    // The records are written straight in their stored form (a list body,
    // into the thread's buffer, whose room serves the next export); a
    // record is made from them only when a caller reads one. An export made
    // while another one writes has a buffer of its own.
    StoredRecordWriter::ThreadRoom& room = StoredRecordWriter::OfThread();
    ByteBuffer own;
    const bool useScratch = !room.scratchInUse;
    ByteBuffer& bytes = useScratch ? room.scratch : own;
    struct InUse {
        bool& flag;
        bool set;
        ~InUse()
        {
            if (set)
                flag = false;
        }
    } inUse{room.scratchInUse, useScratch};
    room.scratchInUse = true;
    uint32_t count = 0;
    unsigned nesting = 0;
    StoredRecordWriter writer(bytes, room);
    // A filter that takes every setting, or a filter of every feature,
    // reads a setting's key only for the context rule and for the values of
    // features it filters. Filtering none, it is answered without a key for
    // the settings PassesWithoutKey tells: the walk holds no key then, and
    // makes one from the ids on the way to a setting only for the others.
    writer.keyless = (filter.IsTakeAll() || m_pContextRuleFilter) && !filter.FiltersFeatureValues();
    writer.everyFeature = filter.IsTakeAll() || filter.GetContextsRule() != IOECONTEXT_EXCLUSIVE;
    if (writer.keyless && !writer.everyFeature)
        writer.featureKinds = VocabularyFeatureKinds();
    if (!filter.IsTakeAll())
        writer.valuesClass = filter.GetUnspecifiedValuesClass();
    const ExportPlace root{writer.keyless ? nullptr : &path, nullptr, nullptr};
    writer.w.Done(writer.w.Room(4) + 4);
    ExportAttributeListStored(GetListOfAttributesFromSettings(m_rSettings), filter, root, writer, anySpecified, count,
                              nesting);
    if (nesting <= AttributeBytesFormat::kMaxListNesting) {
        Writer::Put(writer.w.At(0), count);
        out.SetStoredRecords(writer.w.Data(), writer.w.Used());
        return out;
    }
    // Lists nested too deep to be stored: the records themselves (storing
    // them throws).
    m_uSecretsLeftOut = 0;
    anySpecified = false;
    ExportAttributeList(GetListOfAttributesFromSettings(m_rSettings), filter, path, out, anySpecified);
    return out;
}

void AttributeBytesListTranslator::ExportAttributeListStored(const ListValue& list, const AttributeFilter& filter,
                                                             const ExportPlace& place, StoredRecordWriter& out,
                                                             bool& anySpecified, uint32_t& count,
                                                             unsigned& nesting) const
{
    const auto write = [&](const Attribute& attribute, int64_t feature) {
        if (!place.path) {
            // The common case of a keyless walk is written here, as
            // ExportAttributeInstanceStored writes it: a list or a scalar
            // other than a sealed secret, of a setting answered without its
            // key.
            const AttributeValue* value = attribute.GetValuePtr();
            if (!value)
                return;
            const AttributeId& id = attribute.GetAttributeId();
            if (out.PassesWithoutKey(id, feature)) {
                const bool specified = value->IsSpecified();
                if (IsListKind(*value)) {
                    if (!specified && out.valuesClass == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
                        return;
                    unsigned inner = 0;
                    const ExportPlace child{nullptr, &id, &place};
                    if (!ExportListRecordStored(id, feature, static_cast<const ListValue&>(*value), filter, child, out,
                                                anySpecified, inner))
                        return;
                    ++count;
                    nesting = std::max(nesting, inner);
                    return;
                }
                if (!(m_bSealSecrets && IsSealedAttribute(attribute))) {
                    if (!specified && out.valuesClass != AttributeFilter::E_INCLUDE_UNSPECIFIED)
                        return;
                    WriteScalarRecord(out.w, id, feature, *value);
                    anySpecified = anySpecified || specified;
                    ++count;
                    return;
                }
            }
        }
        unsigned inner = 0;
        if (!ExportAttributeInstanceStored(attribute, feature, filter, place, out, anySpecified, inner))
            return;
        ++count;
        nesting = std::max(nesting, inner);
    };
    if (list.GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES) {
        // Lists of values keep their items' order.
        ForEachAttributeOf(list, [&](const Attribute& attribute) { write(attribute, StoredRecordWriter::kOtherId); });
        return;
    }
    // A collection's members have no order of their own: they are written
    // in the id order of their records, so that equal settings give equal
    // bytes (equal ids in the order of the walk). Members held in that order
    // already (the common case) are written as they come.
    // The members go onto the stack in one step (room for the whole table),
    // each vocabulary feature after the ones of a number not greater
    // (InOrder's first case, as an insertion): members that come in order
    // move nothing.
    using Member = StoredRecordWriter::Member;
    std::vector<Member>& members = out.members;
    const ListOfAttributesDetail::Table& table = static_cast<const ListOfAttributes&>(list).GetTable();
    const size_t base = members.size();
    members.resize(base + table.size());
    Member* const first = members.data() + base;
    Member* end = first;
    bool anyOther = false;
    for (const auto& entry : table) {
        const Attribute* const attribute = entry.second.get();
        if (!attribute)
            continue;
        const AttributeId& id = attribute->GetAttributeId();
        int64_t feature = StoredRecordWriter::kOtherId;
        // A vocabulary feature (FeatureId::IsDynamicallyGeneratedAttributeId
        // tells the others by the same bound).
        if (id.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            if (const tagFeatureEnum number = static_cast<const FeatureId&>(id).GetFeatureEnum();
                number <= kLastGeneratedPublicFeatureEnum)
                feature = number;
        const Member member{attribute, feature, static_cast<size_t>(end - first)};
        Member* at = end++;
        anyOther = anyOther || feature == StoredRecordWriter::kOtherId;
        if (!anyOther)
            for (; at > first && at[-1].feature > feature; --at)
                *at = at[-1];
        *at = member;
    }
    members.resize(static_cast<size_t>(end - members.data()));
    // Any other id: the whole collection in InOrder's order.
    if (anyOther)
        std::sort(members.begin() + static_cast<std::ptrdiff_t>(base), members.end(), StoredRecordWriter::InOrder);
    // The walk below stacks its own members above these (the room may move).
    const size_t last = members.size();
    for (size_t i = base; i < last; ++i) {
        const Member member = members[i];
        write(*member.attribute, member.feature);
    }
    members.resize(base);
}

bool AttributeBytesListTranslator::ExportListRecordStored(const AttributeId& id, int64_t feature, const ListValue& list,
                                                          const AttributeFilter& filter, const ExportPlace& child,
                                                          StoredRecordWriter& out, bool& anySpecified,
                                                          unsigned& nesting) const
{
    // The record's head, then its members; the count is filled in once they
    // are written, and the whole record taken back when it is not written
    // after all.
    const bool specified = list.IsSpecified();
    const int32_t valuesClass = out.valuesClass;
    Writer& w = out.w;
    const size_t begin = w.Used();
    WriteRecordId(w, id, feature);
    uint8_t* p = w.Room(3 + 4);
    *p++ = E_ABVT_LIST;
    *p++ = FlagsOf(specified);
    *p++ = list.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES ? AttributeBytesListValue::kKindOfListAttributes
                                                                       : AttributeBytesListValue::kKindOfListValues;
    w.Done(p + 4);
    const size_t countAt = w.Used() - 4;
    bool inner = false;
    uint32_t members = 0;
    unsigned innerNesting = 0;
    ExportAttributeListStored(list, filter, child, out, inner, members, innerNesting);
    if (members == 0 || (!specified && !(valuesClass == AttributeFilter::E_INCLUDE_UNSPECIFIED ||
                                         (inner && valuesClass != AttributeFilter::E_EXCLUDE_UNSPECIFIED)))) {
        w.CutTo(begin);
        return false;
    }
    Writer::Put(w.At(countAt), members);
    nesting = innerNesting + 1;
    anySpecified = anySpecified || specified || inner;
    return true;
}

bool AttributeBytesListTranslator::ExportAttributeInstanceStored(const Attribute& attribute, int64_t feature,
                                                                 const AttributeFilter& filter,
                                                                 const ExportPlace& place, StoredRecordWriter& out,
                                                                 bool& anySpecified, unsigned& nesting) const
{
    const AttributeValue* value = attribute.GetValuePtr();
    if (!value)
        return false;
    const bool takeAll = filter.IsTakeAll();
    const int32_t valuesClass = takeAll ? AttributeFilter::E_INCLUDE_UNSPECIFIED : filter.GetUnspecifiedValuesClass();
    const bool specified = value->IsSpecified();
    if (!specified && valuesClass == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
        return false;
    const AttributeId& id = attribute.GetAttributeId();
    if (!place.path && !out.PassesWithoutKey(id, feature)) {
        // A keyless walk at a setting whose answer needs its key: the
        // setting is written as by the walk with a key, from the key of its
        // place.
        FeatureIdWithContext key;
        place.MakeKey(m_rSettings, key);
        const ExportPlace keyed{&key, nullptr, nullptr};
        return ExportAttributeInstanceStored(attribute, feature, filter, keyed, out, anySpecified, nesting);
    }
    const bool isList = value->IsList();
    // The child's place: its key, pushed onto the walk's key (see
    // ChildStepKey); on a keyless walk, its id.
    std::optional<ChildStepKey> step;
    ExportPlace child{nullptr, &id, &place};
    if (place.path) {
        step.emplace(m_rSettings, *place.path, id);
        if (!step->setting)
            return false;
        if (!takeAll && !IsIncludedOnExport(filter, *step->setting, isList))
            return false;
        child = ExportPlace{step->setting, nullptr, nullptr};
    }
    if (isList)
        return ExportListRecordStored(id, feature, static_cast<const ListValue&>(*value), filter, child, out,
                                      anySpecified, nesting);
    if (!specified && valuesClass != AttributeFilter::E_INCLUDE_UNSPECIFIED)
        return false;
    // (A keyless walk's filter filters no values of features.)
    if (step && id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID && filter.FiltersFeatureValues())
        if (const FeatureId* named = FeatureOfOption(*value)) {
            const std::unique_ptr<SettingIdWithContext> parent = step->ParentKeyBeside(*place.path);
            if (!filter.IsFeatureValueIncludedOnExport(parent ? *parent : *place.path, *step->setting, *named))
                return false;
        }
    Writer& w = out.w;
    if (m_bSealSecrets && IsSealedAttribute(attribute)) {
        // Never in the clear: a secret that cannot be sealed is left out.
        const std::unique_ptr<AttributeBytes> sealed(SealRecord(ConvertToAttributeBytes(attribute)));
        if (!sealed) {
            ++m_uSecretsLeftOut;
            return false;
        }
        w.WriteId(sealed->GetAttributeBytesId());
        w.WriteValue(sealed->GetAttributeBytesValue(), 0);
        nesting = sealed->GetListNesting();
    } else {
        WriteScalarRecord(w, id, feature, *value);
    }
    anySpecified = anySpecified || specified;
    return true;
}

void AttributeBytesListTranslator::ExportAttributeList(const ListValue& list, const AttributeFilter& filter,
                                                       SettingIdWithContext& path, AttributeBytesRawList& out,
                                                       bool& anySpecified) const
{
    // Each record is made once, in its shared form, and goes straight into
    // the output list.
    const bool inIdOrder = list.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES;
    out.Reserve(out.GetNumberOfAttributeBytes() + list.GetSize());
    ForEachAttributeOf(list, [&](const Attribute& attribute) {
        ExportAttributeInstance(attribute, filter, path, out, inIdOrder, anySpecified);
    });
}

void AttributeBytesListTranslator::ExportAttributeInstance(const Attribute& attribute, const AttributeFilter& filter,
                                                           SettingIdWithContext& path, AttributeBytesRawList& out,
                                                           bool inIdOrder, bool& anySpecified) const
{
    const AttributeValue* value = attribute.GetValuePtr();
    if (!value)
        return;
    const bool takeAll = filter.IsTakeAll();
    const int32_t valuesClass = takeAll ? AttributeFilter::E_INCLUDE_UNSPECIFIED : filter.GetUnspecifiedValuesClass();
    const bool specified = value->IsSpecified();
    if (!specified && valuesClass == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
        return;
    // A member or item goes into its list's record, which alone is stored.
    const bool nested = path.GetNumberOfEntries() != 0;
    // The child's entries go onto the walk's key and come off again however
    // this returns; other kinds of path get a key of their own.
    const ChildStepKey step(m_rSettings, path, attribute.GetAttributeId());
    SettingIdWithContext* const setting = step.setting;
    if (!setting)
        return;
    const bool isList = value->IsList();
    if (!takeAll && !filter.IsIncludedOnExport(*setting, isList))
        return;
    if (isList) {
        AttributeBytesRawList members;
        bool inner = false;
        ExportAttributeList(static_cast<const ListValue&>(*value), filter, *setting, members, inner);
        if (members.GetNumberOfAttributeBytes() == 0)
            return;
        if (!specified && !(valuesClass == AttributeFilter::E_INCLUDE_UNSPECIFIED ||
                            (inner && valuesClass != AttributeFilter::E_EXCLUDE_UNSPECIFIED)))
            return;
        const uint8_t kind = value->GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES
                                 ? AttributeBytesListValue::kKindOfListAttributes
                                 : AttributeBytesListValue::kKindOfListValues;
        AddRecord(out, inIdOrder,
                  MakeRecordOf(attribute.GetAttributeId(),
                               std::make_unique<AttributeBytesListValue>(kind, std::move(members), specified),
                               nested));
        anySpecified = anySpecified || specified || inner;
        return;
    }
    if (!specified && valuesClass != AttributeFilter::E_INCLUDE_UNSPECIFIED)
        return;
    if (attribute.GetAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID &&
        filter.FiltersFeatureValues())
        if (const FeatureId* named = FeatureOfOption(*value)) {
            const std::unique_ptr<SettingIdWithContext> parent = step.ParentKeyBeside(path);
            if (!filter.IsFeatureValueIncludedOnExport(parent ? *parent : path, *setting, *named))
                return;
        }
    if (m_bSealSecrets && IsSealedAttribute(attribute)) {
        // Never in the clear: a secret that cannot be sealed is left out.
        AttributeBytes* sealed = SealRecord(ConvertToAttributeBytes(attribute));
        if (!sealed) {
            ++m_uSecretsLeftOut;
            return;
        }
        AddRecord(out, inIdOrder, sealed);
    } else {
        AddRecord(out, inIdOrder,
                  MakeRecordOf(attribute.GetAttributeId(), ScalarToBytes(attribute.GetValue()), nested));
    }
    anySpecified = anySpecified || specified;
}

// ---- import --------------------------------------------------------------------------

void AttributeBytesListTranslator::ImportSettings(const AttributeBytesList& list, SourceOfTranslatorDataEnum source,
                                                  ImportListOfValuesActionEnum action)
{
    m_uNamedRecords = 0;
    m_uSkippedByLimits = 0;
    m_uSecretsNotOpened = 0;
    const LastingContextScope context(CurrentExecutionContextStack(), TRANSLATOR_CONTEXT_OF_PLACE(ImportFunctionName(), __LINE__));
    // Which driver version wrote the records, for the upgrade of old data.
    auto* upgrade = dynamic_cast<TranslatorUpgradeServices*>(m_rSettings.GetSettingsContext().GetUpgradeServices());
    // Old data names the settings it holds, for the upgrade services.
    m_bListImported = source == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION && upgrade;
    if (upgrade) {
        AttributeBytesIndexedList indexed;
        indexed.ImportFromOtherList(list);
        upgrade->SetSourceDriverVersionAttributes(DriverVersionAttributes(indexed));
    }
    const LastingContextScope importContext(CurrentExecutionContextStack(), TRANSLATOR_CONTEXT_OF_PLACE(ImportFunctionName(), __LINE__));
    // The state of the import reads the translator's own filter, which
    // outlives it.
    ListOfAttributes& root = GetListOfAttributesFromSettings(m_rSettings);
    SingleSettingsImportState state(this, GetFilter(), m_rSettings, root, root);
    m_pImportRuleFilter = ContextRuleFilterOf(state.GetFilter());
    m_bImportEveryFeature = m_pImportRuleFilter && m_pImportRuleFilter->GetContextsRule() != IOECONTEXT_EXCLUSIVE;
    m_pImportFeatureKinds = VocabularyFeatureKinds();
    // The framework's preparation of the whole destination, on the state's
    // own type (the class is final: no other preparation applies). Where
    // nothing of it is reported or recorded, each member is prepared when
    // the records reach it instead, on the key the import makes for it, and
    // the members no record reached once their collection's records are
    // read: the destination ends the same, with one key and one filter
    // question per member fewer.
    FeatureIdWithContext path;
    const bool onTheWay =
        m_bPrepareOnTheWay && CanPrepareOnTheWay() && IsPreparedOnTheWay(state.GetFilter(), path, root);
    if (!onTheWay)
        PrepareAttributeListForImport(state.GetFilter(), source, action, state, state.GetRootContext(),
                                      state.GetListToPrepare(), false, false);
    ImportAttributeBytesList(source, action, state, path, list, true, state.IsRootUnspecified(),
                             state.IsRootUnspecified(), false, root, onTheWay);
    UnspecifyTheseParents(source, action, state);
    FinishImport(state);
    // The class is final and keeps the base's report: no look-up of the state's type.
    ReportSingleSettingsImportChanges(state);
}

void AttributeBytesListTranslator::ImportAttributeBytesList(SourceOfTranslatorDataEnum source,
                                                            ImportListOfValuesActionEnum action,
                                                            SingleSettingsImportState& state,
                                                            SettingIdWithContext& path,
                                                            const AttributeBytesList& records, bool specified,
                                                            bool oldCountsUnspecified, bool newCountsUnspecified,
                                                            bool isListOfFeatures, ListValue& destination,
                                                            bool prepareOnTheWay)
{
    // The members held now are those preparation takes: they are listed,
    // and each is prepared when first reached (see ImportSettings).
    size_t unprepared = kNoneUnprepared;
    if (prepareOnTheWay) {
        unprepared = m_vUnprepared.size();
        ForEachAttributeOf(destination, [this](Attribute& member) { m_vUnprepared.push_back(&member); });
        if (m_vUnprepared.size() - unprepared > kuUnpreparedWalked)
            std::sort(m_vUnprepared.begin() + unprepared, m_vUnprepared.end());
    }
    try {
        bool wasUnspecified = false;
        bool isUnspecified = false;
        ProcessListValueSpecifiedState(state, path, destination, specified, oldCountsUnspecified,
                                       newCountsUnspecified, wasUnspecified, isUnspecified);
        // Both kinds of list walk their records in the order they hold them.
        const AttributeBytesRecordVector& held = records.Records();
        const bool single = held.size() == 1;
        const uint32_t countBefore = destination.GetSize();
        for (const AttributeBytesSharedPtr& record : held)
            if (unprepared == kNoneUnprepared ||
                !ImportHeldQuietly(source, action, state, path, *record, wasUnspecified, isUnspecified,
                                   destination, unprepared))
                ImportAttributeBytesInstance(source, action, state, path, *record, wasUnspecified, isUnspecified,
                                             isListOfFeatures, single, countBefore, destination, unprepared);
    } catch (...) {
        // A failed import leaves the destination prepared as a whole, as
        // preparing it first would have.
        if (unprepared != kNoneUnprepared)
            PrepareTheRest(source, action, state, path, unprepared);
        throw;
    }
    if (unprepared != kNoneUnprepared)
        PrepareTheRest(source, action, state, path, unprepared);
    // Most imports hold no managed context parent: no key to build then.
    if (!state.GetParentMap().empty())
        state.GetParentMap().erase(SharedPtr<SettingIdWithContext>(const_cast<SettingIdWithContext*>(&path), false));
}

void AttributeBytesListTranslator::ImportAttributeBytesInstance(SourceOfTranslatorDataEnum source,
                                                                ImportListOfValuesActionEnum action,
                                                                SingleSettingsImportState& state,
                                                                SettingIdWithContext& parent,
                                                                const AttributeBytes& record,
                                                                bool oldCountsUnspecified, bool newCountsUnspecified,
                                                                bool isListOfFeatures, bool singleSourceItem,
                                                                uint32_t itemCountBefore, ListValue& destination,
                                                                size_t unprepared)
{
    const AttributeFilter& filter = state.GetFilter();
    const AttributeBytesId& recordId = record.GetAttributeBytesId();
    // A sealed secret of saved settings is read as the plain block it holds
    // (elsewhere the form does not fit the setting and is skipped).
    std::unique_ptr<AttributeBytesValue> opened;
    if (m_bSealSecrets && IsSealedRecord(recordId, record.GetAttributeBytesValue())) {
        opened = OpenSealedRecord(record.GetAttributeBytesValue());
        if (!opened) {
            ++m_uSecretsNotOpened;
            return;
        }
    }
    const AttributeBytesValue& bytes = opened ? *opened : record.GetAttributeBytesValue();
    const bool specified = bytes.IsSpecified();

    RecordAttributeId recordAttributeId;
    bool named = false;
    // A boolean job-sheets is the old form of the form-id fallback.
    if (recordId.GetIdType() == E_ABID_FEATURE &&
        static_cast<const AttributeBytesFeatureId&>(recordId).GetFeatureNumber() == FEATURE_JOB_SHEETS &&
        bytes.GetValueType() == E_ABVT_BOOLEAN) {
        const FeatureId fallback(FEATURE_KDRV_DEVICE_EXCEL_FORMID_FALLBACK);
        ChildContext path;
        const SettingIdWithContext* key = GetChildContext(parent, fallback, path);
        if (key && (filter.IsTakeAll() || filter.IsIncludedOnImport(*key, false))) {
            recordAttributeId.SetFeature(FEATURE_KDRV_DEVICE_EXCEL_FORMID_FALLBACK);
            named = true;
        }
    }
    if (!named && !ConvertToAttributeIdInPlace(destination, recordId, &parent, recordAttributeId))
        return;
    const AttributeId* const id = recordAttributeId.Get();
    // Items belong in lists of values, settings in collections.
    const bool isItem = id->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
    if (isItem != (destination.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES))
        return;
    // The child's entries go onto the walk's key and come off again however
    // this returns; other kinds of key get a key of their own. Where the
    // parent's key is needed beside the child's, the child's is copied out
    // and the walk's key cut back first (detach, into a key of the step
    // that needs it).
    ChildStepKey step(m_rSettings, parent, *id);
    KeyCutBack& cutBack = step.cutBack;
    SettingIdWithContext*& setting = step.setting;
    if (!setting)
        return;
    const auto detach = [&](FeatureIdWithContext& room) {
        if (!cutBack.key)
            return;
        parent.GetCopy(room);
        parent.CutBackTo(cutBack.mark);
        cutBack.key = nullptr;
        setting = &room;
    };
    const bool isList = bytes.GetValueType() == E_ABVT_LIST;
    if (!filter.IsTakeAll() && !PassesOnImportWithoutKey(filter, *id, cutBack.key != nullptr) &&
        !filter.IsIncludedOnImport(*setting, isList))
        return;
    if (m_bListImported)
        state.Imported().InsertSetting(*setting);
    // The member this record reaches, when it is still to be prepared:
    // prepared now on the child's key, before the record is read into it.
    Attribute* member = nullptr;
    AttributeValue* unpreparedValue = nullptr;
    if (unprepared != kNoneUnprepared) {
        member = destination.GetAttribute(*id);
        if (member && TakeUnprepared(unprepared, member))
            unpreparedValue = member->GetValuePtr();
    }

    if (!isList) {
        // A member whose record holds the value it has already keeps it:
        // only its specified state can change, and no value is built.
        if (destination.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES) {
            Attribute* held = unprepared != kNoneUnprepared ? member : destination.GetAttribute(*id);
            // Preparation unspecifies a specified scalar (the filter took
            // its key above); other members are prepared as a whole.
            bool unspecifiedByPreparation = false;
            if (unpreparedValue) {
                if (unpreparedValue->IsList())
                    PrepareValueOnKey(filter, source, action, state, *setting, *unpreparedValue, false, false, false);
                else if (unpreparedValue->IsSpecified()) {
                    unpreparedValue->SetIsSpecified(false);
                    unspecifiedByPreparation = true;
                }
            }
            if (held && held->GetValuePtr() &&
                RecordHoldsValue(bytes, held->GetValue(), setting->GetSetting().GetUniqueSyntax())) {
                if (unspecifiedByPreparation) {
                    // ImportSpecifiedStateOfHeldValue's step from an
                    // unspecified value, nothing being recorded: a value
                    // specified again counts as changed.
                    AttributeValue& value = held->GetValue();
                    if (specified)
                        value.SetIsSpecified(true);
                    if (value.IsSpecified())
                        CollectTimeZoneRelatedAttributes(state, *setting, held);
                    return;
                }
                ImportSpecifiedStateOfHeldValue(state, *setting, *held, specified, oldCountsUnspecified,
                                                newCountsUnspecified);
                return;
            }
        }
        // An item equal to the one a REPLACE emptied out of this position
        // takes that item back: nothing is converted or built.
        if (isItem && action == E_ACTION_REPLACE)
            if (SharedPtr<Attribute>* held = state.GetHeldItem(destination, destination.GetSize());
                held && (*held)->GetValuePtr() && (*held)->GetValue().IsSpecified() == specified) {
                const CKString* name = nullptr;
                if (RecordHoldsItemValue(bytes, (*held)->GetValue(), ItemKindOf(destination, *setting),
                                         setting->GetSetting(), name)) {
                    // A value by name counts against the limit as a new one would.
                    if (name && !TakeNamedRecord(*name))
                        return;
                    const SharedPtr<Attribute> item = std::move(*held);
                    FeatureIdWithContext room;
                    detach(room);
                    ImportHeldListItem(state, parent, destination, *setting, isListOfFeatures, item);
                    return;
                }
            }
        std::unique_ptr<AttributeValue> value = ConvertToAttributeValue(destination, *setting, bytes);
        if (!value)
            return;
        value->SetIsSpecified(specified);
        FeatureIdWithContext room;
        detach(room);
        ImportNewAttribute(action, state, parent, destination, *setting, oldCountsUnspecified, newCountsUnspecified,
                           isListOfFeatures, recordAttributeId.Take(), std::move(value));
        return;
    }

    const auto& listBytes = static_cast<const AttributeBytesListValue&>(bytes);
    const AVK::AttributeValueEnum kind = listBytes.GetKindOfList() == AttributeBytesListValue::kKindOfListAttributes
                                             ? AVK::AVTE_LISTOFATTRIBUTES
                                             : AVK::AVTE_LISTOFVALUES;
    // The list must be the kind the setting holds.
    const AVK::AttributeValueEnum expected =
        isItem ? setting->GetSetting().GetSyntax() : setting->GetSetting().GetUniqueSyntax();
    // A collection that these records fill is prepared on the way in turn;
    // any other member reached is prepared now.
    bool childOnTheWay = false;
    if (unpreparedValue) {
        if (kind == AVK::AVTE_LISTOFATTRIBUTES && expected == kind &&
            unpreparedValue->GetAttributeValueType() == kind &&
            IsPreparedOnTheWay(filter, *setting, unpreparedValue->GetListValue()))
            childOnTheWay = true;
        else if (unpreparedValue->IsList() || unpreparedValue->IsSpecified())
            PrepareValueOnKey(filter, source, action, state, *setting, *unpreparedValue, false, false,
                              unpreparedValue->IsList());
    }
    if (kind != expected)
        return;
    // In a collection walked on the way its member is known already.
    ListValue* child = nullptr;
    if (unprepared == kNoneUnprepared)
        child = FindChildAttributeList(destination, itemCountBefore, *id, action, singleSourceItem);
    else if (member && member->GetValuePtr() && member->GetValue().IsList())
        child = &member->GetValue().GetListValue();
    const bool found = child != nullptr;
    std::unique_ptr<ListValue> created;
    if (child && child->GetAttributeValueType() != kind)
        return;
    if (!child) {
        if (kind == AVK::AVTE_LISTOFATTRIBUTES)
            created = std::make_unique<ListOfAttributes>();
        else
            created = std::make_unique<ListOfValues>(setting->GetSetting().GetSyntax());
        child = created.get();
    }
    const bool listOfFeatures = PrepareToImportListOfFeatures(state, *setting, *child);
    if (found) {
        if (kind == AVK::AVTE_LISTOFVALUES && action == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(state, *setting, *child, listOfFeatures);
        // A collection prepared on the way is no managed context parent.
        if (!childOnTheWay && filter.IsManagedAndContextParent(*setting))
            PrepareAttributeListForImport(filter, source, action, state, *setting, *child, false, true);
    }
    ImportAttributeBytesList(source, action, state, *setting, listBytes.GetList(), specified, oldCountsUnspecified,
                             newCountsUnspecified, listOfFeatures, *child, childOnTheWay && found);
    if (child->IsSpecified() != specified) {
        child->SetIsSpecified(specified);
        if (state.PassesRecordingTest(*setting)) {
            state.RecordValueChanged(*setting);
            if (specified && !newCountsUnspecified)
                state.ParentSpecified().InsertSetting(*setting);
        }
    }
    if (created) {
        const bool intoValues = destination.GetAttributeValueType() == AVK::AVTE_LISTOFVALUES;
        FeatureIdWithContext room;
        if (intoValues)
            detach(room);
        if (!newCountsUnspecified && child->IsSpecified() && state.PassesRecordingTest(*setting)) {
            if (!intoValues)
                state.RecordValueChanged(*setting);
            state.ParentSpecified().InsertSetting(*setting);
        }
        std::unique_ptr<AttributeValue> owned(created.release());
        destination.AddAttribute(std::make_unique<Attribute>(recordAttributeId.Take(), std::move(owned)));
        if (intoValues)
            state.RecordValueChanged(parent);
    }
    if (listOfFeatures)
        DoPostProcessingForImportOfListOfFeatures(state, *setting);
}

namespace {

// A value's change brackets open and close without a trace: its transactor
// has no manager and has decided already that it is not transacted.
bool ChangesLeaveNoTrace(const Transactor* transactor) noexcept
{
    return !transactor || (!transactor->GetTransactionManagerPtr() &&
                           transactor->GetTransactableState() == Transactor::E_NOT_TRANSACTABLE);
}

}  // namespace

bool AttributeBytesListTranslator::ImportHeldQuietly(SourceOfTranslatorDataEnum source,
                                                     ImportListOfValuesActionEnum action,
                                                     SingleSettingsImportState& state, SettingIdWithContext& parent,
                                                     const AttributeBytes& record, bool oldCountsUnspecified,
                                                     bool newCountsUnspecified, ListValue& destination,
                                                     size_t unprepared)
{
    // A record of a vocabulary feature for a member of a collection
    // prepared on the way: nothing of the import is reported or recorded
    // then (see CanPrepareOnTheWay), so where the filter's answer is known
    // without the key and the member holds the record's value, only its
    // specified state can change and the member's key is never read. Any
    // other record is left to ImportAttributeBytesInstance, with nothing
    // changed here. Sealed secrets, old data listed for the upgrade, the
    // old readings (job-sheets, input-tray) and time-zone-offset (kept by
    // the state) take that way too.
    if (m_bSealSecrets || m_bListImported)
        return false;
    const AttributeBytesId& recordId = record.GetAttributeBytesId();
    if (recordId.GetIdType() != E_ABID_FEATURE || destination.GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES ||
        parent.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    const int32_t number = static_cast<const AttributeBytesFeatureId&>(recordId).GetFeatureNumber();
    if (number == FEATURE_JOB_SHEETS || number == FEATURE_INPUT_TRAY || number == FEATURE_TIME_ZONE_OFFSET)
        return false;
    const QuietScalarFacts facts = QuietScalarFactsOf(number);
    if (!facts.eligible)
        return false;
    // The filter's answer as the walk would give it on the pushed key (for
    // the feature, and for items pushed onto it).
    const AttributeFilter& filter = state.GetFilter();
    if (!filter.IsTakeAll() &&
        !(&filter == m_pImportRuleFilter &&
          (m_bImportEveryFeature ||
           m_pImportFeatureKinds[static_cast<size_t>(number)] == E_VOCABULARY_FEATURE_OUTSIDE_CONTEXTS)))
        return false;
    if (state.UnspecifiedByPreparation().HasLiveEntries())
        return false;
    const FeatureId id(static_cast<tagFeatureEnum>(number));
    Attribute* member = destination.GetAttribute(id);
    if (!member || !member->GetValuePtr())
        return false;
    AttributeValue& value = member->GetValue();
    const AttributeBytesValue& bytes = record.GetAttributeBytesValue();
    const bool specified = bytes.IsSpecified();
    if (bytes.GetValueType() == E_ABVT_LIST) {
        const auto& listBytes = static_cast<const AttributeBytesListValue&>(bytes);
        if (listBytes.GetKindOfList() != AttributeBytesListValue::kKindOfListAttributes)
            return ImportHeldListQuietly(action, state, id, facts.kind, facts.itemKind, listBytes, *member,
                                         unprepared);
        // A collection held for a collection record: its records are read
        // on the member's key, the collection prepared on the way in turn
        // when it was still to be prepared. Without managed parents (the
        // filter of every feature without policies) no other step of the
        // walk applies to it.
        if (facts.kind != AVK::AVTE_LISTOFATTRIBUTES || value.GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES ||
            &filter != m_pImportRuleFilter || filter.GetFeaturePolicies())
            return false;
        auto& child = static_cast<ListOfAttributes&>(value);
        const ChildStepKey step(m_rSettings, parent, id);
        if (!step.cutBack.key)
            return false;
        const bool onTheWay = TakeUnprepared(unprepared, member);
        ImportAttributeBytesList(source, action, state, parent, listBytes.GetList(), specified, oldCountsUnspecified,
                                 newCountsUnspecified, false, child, onTheWay);
        if (child.IsSpecified() != specified)
            child.SetIsSpecified(specified);
        return true;
    }
    // The value test reads the value alone (its specified state aside), so
    // it is asked before preparation, which changes only that state.
    if (!RecordHoldsValue(bytes, value, facts.kind))
        return false;
    // Preparation unspecifies a specified scalar; a value specified again
    // counts as changed, which nothing records here.
    if (TakeUnprepared(unprepared, member) && value.IsSpecified()) {
        value.SetIsSpecified(false);
        if (specified)
            value.SetIsSpecified(true);
        return true;
    }
    // ImportSpecifiedStateOfHeldValue, nothing being recorded.
    if (value.IsSpecified() != specified)
        value.SetIsSpecified(specified);
    return true;
}

bool AttributeBytesListTranslator::ImportHeldListQuietly(ImportListOfValuesActionEnum action,
                                                         SingleSettingsImportState& state, const FeatureId& feature,
                                                         AVK::AttributeValueEnum kind,
                                                         AVK::AttributeValueEnum itemKind,
                                                         const AttributeBytesListValue& bytes, Attribute& member,
                                                         size_t unprepared)
{
    // A list of values replaced by records of the items it holds, one for
    // one in order: preparation would hold its items and empty it, and the
    // records take the held items back, each where it was. It ends as it
    // is, specified as the record says, with nothing else to report; so it
    // is left as it is. That needs the filter of every feature without
    // managed parents (the only preparation of such a list is the one
    // above) and asking nothing of feature values, items whose transactors
    // a new addition leaves as they are, and names within the limits.
    const AttributeFilter& filter = state.GetFilter();
    if (action != E_ACTION_REPLACE || &filter != m_pImportRuleFilter || filter.GetFeaturePolicies() ||
        filter.FiltersFeatureValues() || !state.GetParentMap().empty() || kind != AVK::AVTE_LISTOFVALUES ||
        bytes.GetKindOfList() == AttributeBytesListValue::kKindOfListAttributes)
        return false;
    AttributeValue& value = member.GetValue();
    if (value.GetAttributeValueType() != AVK::AVTE_LISTOFVALUES || !ChangesLeaveNoTrace(value.GetTransactor()))
        return false;
    auto& list = static_cast<ListOfValues&>(value);
    const std::vector<SharedPtr<Attribute>>& items = list.GetItems();
    const AttributeBytesRecordVector& records = bytes.GetList().Records();
    if (records.size() != items.size() || (!items.empty() && list.GetElementType() == AVK::AVTE_UNSPECIFIED))
        return false;
    const AVK::AttributeValueEnum heldKind =
        list.GetElementType() == AVK::AVTE_UNSPECIFIED ? itemKind : list.GetElementType();
    uint32_t names = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const AttributeBytes& itemRecord = *records[i];
        const AttributeBytesValue& itemBytes = itemRecord.GetAttributeBytesValue();
        const Attribute* item = items[i].get();
        if (itemRecord.GetAttributeBytesId().GetIdType() != E_ABID_LIST_OF_VALUES_ITEM ||
            itemBytes.GetValueType() == E_ABVT_LIST || !item || !item->GetValuePtr())
            return false;
        const AttributeId& itemId = item->GetAttributeId();
        if (itemId.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID ||
            static_cast<const ListOfValuesItemId&>(itemId).GetItemIndex() != i)
            return false;
        const AttributeValue& held = item->GetValue();
        if (held.IsSpecified() != itemBytes.IsSpecified() || !list.AcceptsElementType(held.GetAttributeValueType()) ||
            held.GetTransactor() != item || item->GetParentTransactorPtr() != value.GetTransactor() ||
            item->GetTransactableState() != Transactor::E_NOT_TRANSACTABLE)
            return false;
        const CKString* name = nullptr;
        if (!RecordHoldsItemValue(itemBytes, held, heldKind, feature, name))
            return false;
        if (name) {
            if (name->IsEmpty() || static_cast<uint32_t>(name->GetLength()) > kuMaxNameLength)
                return false;
            ++names;
        }
    }
    if (names > kuMaxNamedRecordsPerImport - std::min(m_uNamedRecords, kuMaxNamedRecordsPerImport))
        return false;
    m_uNamedRecords += names;
    TakeUnprepared(unprepared, &member);
    if (list.IsSpecified() != bytes.IsSpecified())
        list.SetIsSpecified(bytes.IsSpecified());
    return true;
}

bool AttributeBytesListTranslator::PassesOnImportWithoutKey(const AttributeFilter& filter, const AttributeId& id,
                                                            bool pushed) const noexcept
{
    if (&filter != m_pImportRuleFilter)
        return false;
    if (m_bImportEveryFeature)
        return true;
    // The entries pushed for the id end the key: an item's list entry, or
    // the feature itself (one outside the contexts is never mapped).
    if (!pushed)
        return false;
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        return true;
    case AttributeId::E_FEATURE_ID: {
        const int32_t feature = static_cast<const FeatureId&>(id).GetFeatureEnum();
        return feature > FEATURE_JOB_LEVEL && feature <= kLastGeneratedPublicFeatureEnum &&
               m_pImportFeatureKinds[static_cast<size_t>(feature)] == E_VOCABULARY_FEATURE_OUTSIDE_CONTEXTS;
    }
    default:
        return false;
    }
}

bool AttributeBytesListTranslator::CanPrepareOnTheWay() const
{
    // Preparation reports and records nothing: no notification, no change
    // kept, no list of features whose sets it keeps.
    const SettingsNotificationManager& notifications = m_rSettings.GetSettingsNotificationManager();
    return !notifications.AreNotificationsEnabled() && !notifications.AreChangesRecorded() &&
           !m_rSettings.GetSettingsContext().GetListOfFeaturesNotifier();
}

bool AttributeBytesListTranslator::IsPreparedOnTheWay(const AttributeFilter& filter, const SettingIdWithContext& key,
                                                      const ListValue& list)
{
    // A collection on a feature's key that preparation neither resets to
    // its defaults nor lists as a managed parent.
    if (list.GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES ||
        key.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    if (key.EndsInItemId())
        return false;
    return !filter.IsManagedAndContextParent(key) && !(list.IsSpecified() && filter.IsManagedContextParent(key));
}

bool AttributeBytesListTranslator::TakeUnprepared(size_t unprepared, const Attribute* member)
{
    Attribute** const begin = m_vUnprepared.begin() + unprepared;
    Attribute** const end = m_vUnprepared.end();
    Attribute** at = nullptr;
    if (static_cast<size_t>(end - begin) <= kuUnpreparedWalked) {
        at = std::find(begin, end, member);
    } else {
        at = std::lower_bound(begin, end, member);
        if (at != end && *at != member)
            at = end;
    }
    if (at == end)
        return false;
    *at = nullptr;
    return true;
}

void AttributeBytesListTranslator::PrepareTheRest(SourceOfTranslatorDataEnum source,
                                                  ImportListOfValuesActionEnum action,
                                                  SingleSettingsImportState& state, SettingIdWithContext& path,
                                                  size_t unprepared)
{
    // The run goes however this returns.
    struct Drop {
        InlineVector<Attribute*, 24>& members;
        uint32_t from;
        ~Drop() { members.resize_down(from); }
    } drop{m_vUnprepared, static_cast<uint32_t>(unprepared)};
    for (size_t i = unprepared; i < m_vUnprepared.size(); ++i)
        if (Attribute* member = m_vUnprepared[i]) {
            m_vUnprepared[i] = nullptr;
            PrepareInstanceOnKey(state.GetFilter(), source, action, state, path, *member, false, false);
        }
}
