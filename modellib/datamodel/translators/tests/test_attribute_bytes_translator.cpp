// The attribute-bytes translator: the record of every kind, the classes of
// unspecified values, empty lists, the readings of old data, new values by
// name and their limits, and the import actions of the framework.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>

#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/tests/test_featurehandles_support.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace settingstest;
using AVK = AttributeValueKinds;

namespace {

// Runs AttributeBytesListTranslator over in-memory Settings instances: values go in through the
// setters, an export turns them into records, an import reads such records into another instance,
// and a further export shows what arrived. The fixture holds two instances, settings and other,
// made with the same change manager, so a test clears observer.reports just before the import it
// examines. Several tests run two routes side by side that must end alike: a walk with and without
// keys, and preparation on the way or first. The golden tests compare stored bytes with files
// under KOVRA_TEST_DATA_DIR.
constexpr int32_t kValueChanged = FEAT_CHANGE_VALUE_CHANGED;

// Makes a new filter on each call because the translator takes ownership of the one it is given; a
// test that runs two translators needs two filters. The argument is the class of unspecified
// values, which several tests run through 1, 2 and 3.
std::unique_ptr<AttributeFilter> All(int32_t valuesClass = AttributeFilter::E_INCLUDE_UNSPECIFIED)
{
    // Contexts 402 keep the take-all flag clear, so that the class counts.
    return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_EXCLUSIVE, valuesClass);
}

// Takes a plain number rather than a feature enum, so that a test can also write records for
// numbers that name no feature, as RecordsOfFeaturesWithoutAPlaceAreSkipped does.
std::unique_ptr<AttributeBytesId> FeatureRecord(int32_t feature)
{
    return std::make_unique<AttributeBytesFeatureId>(feature);
}

// Adds the records in the order given. The date-time test depends on that order, since it imports
// the same two records both ways round; an empty vector gives a list without records, which an
// import with REPLACE reads as "nothing is specified".
AttributeBytesRawList ListOf(std::vector<AttributeBytes> records)
{
    AttributeBytesRawList list;
    for (const AttributeBytes& record : records)
        list.AddAttributeBytes(record);
    return list;
}

// Looks at the top level of the list and returns the first record with that feature number, or
// null. Members inside a collection are not searched, and a record named by name does not match.
// The pointer refers to a record of the list, so use it only while the list lives.
const AttributeBytes* Find(const AttributeBytesList& list, int32_t feature)
{
    AttributeBytesListIterator it = list.GetIterator();
    while (list.IsValid(it)) {
        const AttributeBytes& record = list.GetNextAttributeBytes(it);
        const AttributeBytesId& id = record.GetAttributeBytesId();
        // The id type has to be tested before the cast: a list can also hold ids of other classes,
        // such as AttributeBytesNewFeatureId, and casting one of those to AttributeBytesFeatureId
        // would be undefined behaviour.
        if (id.GetAttributeBytesIdType() == E_ABID_FEATURE &&
            static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber() == feature)
            return &record;
    }
    return nullptr;
}

// Adds a second Settings instance and short forms of export and import to the settings fixture.
// Value is made public because FillDemoSettings, a free function outside the class, builds its
// option values through the fixture object.
class BytesTest : public SettingsFixture {
public:
    using SettingsFixture::Value;

protected:
    // The second instance is made with the fixture's own change manager, events, filters and
    // policies. Tests that need further instances repeat this argument list, so that the instances
    // they compare differ in their values and not in their setup.
    BytesTest()
        : other(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies, nullptr,
                                false, IOECONTEXT_EXCLUSIVE, true, false, 0))
    {
    }
    // The translator is a temporary that ends with this statement; the records are returned by
    // value and outlive it. The filter is consumed, so the default argument makes a new one for
    // each call.
    AttributeBytesRawList Export(Settings& from, std::unique_ptr<AttributeFilter> filter = All())
    {
        return AttributeBytesListTranslator(std::move(filter), from).ExportSettings();
    }
    // The data source is fixed to external data that may be old, which is the setting under which
    // ReadingsOfOldData expects its conversions. A test that needs the count of skipped records,
    // or has to switch preparation on the way off, builds its own translator, because this one is
    // gone when the call returns.
    void Import(Settings& into, const AttributeBytesList& list,
                AttributeTranslator::ImportListOfValuesActionEnum action = AttributeTranslator::E_ACTION_REPLACE,
                std::unique_ptr<AttributeFilter> filter = All())
    {
        AttributeBytesListTranslator(std::move(filter), into)
            .ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
    }

    // GoogleTest makes a new fixture object for each test, so this instance does not carry values
    // over from one test to the next; within a test its values stay from import to import.
    Settings other;
};

} // namespace

// Sets one feature for each value kind the vocabulary offers, checks the type of the record each
// one gives, then imports the records into the empty instance. The closing comparison is between
// two exports, so a value lost or altered on import shows as a different record.
TEST_F(BytesTest, EveryKindHasItsRecordAndReadsBack)
{
    const uint8_t raw[] = {1, 2, 250};
    const Dimension a4(210, Dimension::UNITS_MMS), a3(297, Dimension::UNITS_MMS);
    // One value kind: kind selects the feature, record is the type its exported value must have,
    // and set stores a sample through the setter of that kind. Some of the functions capture raw,
    // a4 and a3 by reference, so these must be declared before the table and live as long as it.
    struct Case {
        AVK::AttributeValueEnum kind;
        AttributeBytesValueTypeEnum record;
        std::function<void(Settings&, const FeatureIdWithContext&)> set;
    };
    // Nine scalar kinds. Options, lists of values and collections are left out here because they
    // need particular features of the vocabulary; they are set one by one after the loop.
    const Case cases[] = {
        {AVK::AVTE_INTEGER, E_ABVT_INTEGER, [](Settings& s, const FeatureIdWithContext& k) { s.SetIntegerValue(k, -7); }},
        {AVK::AVTE_STRING, E_ABVT_STRING,
         [](Settings& s, const FeatureIdWithContext& k) { s.SetStringValue(k, CKString(u"t\u00e9xt")); }},
        {AVK::AVTE_BOOLEAN, E_ABVT_BOOLEAN, [](Settings& s, const FeatureIdWithContext& k) { s.SetBooleanValue(k, true); }},
        {AVK::AVTE_RANGEOFINTEGER, E_ABVT_RANGE,
         [](Settings& s, const FeatureIdWithContext& k) { s.SetRangeValue(k, -2, 9); }},
        {AVK::AVTE_RANGEOFDIMENSION, E_ABVT_RANGE_OF_DIMENSION,
         [&](Settings& s, const FeatureIdWithContext& k) { s.SetRangeOfDimensionValue(k, a4, a3); }},
        {AVK::AVTE_DIMENSION, E_ABVT_DIMENSION, [&](Settings& s, const FeatureIdWithContext& k) { s.SetDimensionValue(k, a4); }},
        {AVK::AVTE_RESOLUTION, E_ABVT_RESOLUTION,
         [](Settings& s, const FeatureIdWithContext& k) { s.SetResolutionValue(k, 600, 300, ResolutionValue::UNITS_DPI); }},
        {AVK::AVTE_BYTES, E_ABVT_DATA_BLOB,
         [&](Settings& s, const FeatureIdWithContext& k) { s.SetBytesValue(k, ByteBuffer(raw, sizeof raw)); }},
        {AVK::AVTE_DATETIME, E_ABVT_DATE_TIME,
         [](Settings& s, const FeatureIdWithContext& k) { s.SetDateTimeValue(k, UtcTime(1700000000)); }},
    };
    int tried = 0;
    for (const Case& c : cases) {
        // FEATURE_ANY is the answer when the vocabulary has no feature of the kind. Such a kind is
        // passed over here and again in the checking loop, which repeats the same search and so
        // arrives at the same features.
        const tagFeatureEnum feature = handletest::FindFeature(c.kind, c.kind);
        if (feature == FEATURE_ANY)
            continue;
        ++tried;
        c.set(settings, Key({feature}));
    }
    // At most two of the nine kinds may be missing from the vocabulary. Without this bound a
    // vocabulary that matched nothing would let the checking loop pass without looking at a single
    // record.
    EXPECT_GE(tried, 7);
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    const ValueId a = Value(FEATURE_FINISHINGS, u"staple");
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {a});
    // Setting the innermost member is enough: neither media-col nor media-size is set by itself,
    // yet the export below must hold a record for the outer collection.
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), a4);

    const AttributeBytesRawList exported = Export(settings);
    for (const Case& c : cases) {
        const tagFeatureEnum feature = handletest::FindFeature(c.kind, c.kind);
        if (feature == FEATURE_ANY)
            continue;
        // The record must exist before its value is read, hence the ASSERT on the pointer; the
        // feature number is streamed so that a failure tells which kind of the table it belongs
        // to.
        const AttributeBytes* record = Find(exported, feature);
        ASSERT_NE(record, nullptr) << feature;
        EXPECT_EQ(record->GetAttributeBytesValue().GetAttributeBytesValueType(), c.record) << feature;
        EXPECT_TRUE(record->GetAttributeBytesValue().IsSpecified());
    }
    const AttributeBytes* sides = Find(exported, FEATURE_SIDES);
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->GetAttributeBytesValue().GetAttributeBytesValueType(), E_ABVT_OPTION);
    const AttributeBytes* finishings = Find(exported, FEATURE_FINISHINGS);
    ASSERT_NE(finishings, nullptr);
    // Lists of values and collections share the class AttributeBytesListValue, and GetKindOfList
    // tells them apart: finishings must answer kKindOfListValues, media-col further down
    // kKindOfListAttributes.
    const auto& list = static_cast<const AttributeBytesListValue&>(finishings->GetAttributeBytesValue());
    EXPECT_EQ(list.GetKindOfList(), AttributeBytesListValue::kKindOfListValues);
    // The records inside a list of values are identified by item ids, not by feature numbers. The
    // iterator is checked first because reading the next record of an empty list has nothing to
    // return.
    AttributeBytesListIterator it = list.GetList().GetIterator();
    ASSERT_TRUE(list.GetList().IsValid(it));
    EXPECT_EQ(list.GetList().GetNextAttributeBytes(it).GetAttributeBytesId().GetAttributeBytesIdType(),
              E_ABID_LIST_OF_VALUES_ITEM);
    const AttributeBytes* media = Find(exported, FEATURE_MEDIA_COL);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(static_cast<const AttributeBytesListValue&>(media->GetAttributeBytesValue()).GetKindOfList(),
              AttributeBytesListValue::kKindOfListAttributes);

    // The records read back into another instance give the same records.
    Import(other, exported);
    // Both sides are exported with the same kind of filter, so equal lists mean that the import
    // kept each record's id, value type, value and specified state.
    EXPECT_EQ(Export(other), exported);
}

// Covers the three classes of unspecified values with one unspecified scalar and one specified
// member below an unspecified collection, then checks that a collection which loses its last
// member to the filter leaves no record either.
TEST_F(BytesTest, UnspecifiedValuesFollowTheFilterClassAndEmptyListsAreNotWritten)
{
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 4);
    settings.SetIsSpecified(Key({FEATURE_COPIES}), false);
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    settings.SetDimensionValue(x, Dimension(5.0, Dimension::UNITS_INCHES));
    // The order matters for the case: the member is set first and stays specified itself, then the
    // flag of the collection above it is cleared.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), false);  // a specified member below an unspecified parent
    struct Case {
        int32_t valuesClass;
        bool copies;
        bool media;
    };
    // Class 1 leaves out both settings. Class 2 leaves out copies but still writes media-col,
    // because it holds a specified member. Class 3 writes both, and copies must then carry its
    // unspecified flag.
    for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, true}}) {
        const AttributeBytesRawList out = Export(settings, All(c.valuesClass));
        const AttributeBytes* copies = Find(out, FEATURE_COPIES);
        EXPECT_EQ(copies != nullptr, c.copies) << c.valuesClass;
        if (copies) {
            EXPECT_FALSE(copies->GetAttributeBytesValue().IsSpecified());
        }
        EXPECT_EQ(Find(out, FEATURE_MEDIA_COL) != nullptr, c.media) << c.valuesClass;
    }
    // A list whose members are all left out is not written.
    auto custom = std::make_unique<CustomAttributeFilter>(nullptr, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    // With class 3 the unspecified state of media-col is no reason to leave it out, as the loop
    // above has shown, so its absence below can come from the selection alone.
    custom->SetUnspecifiedValuesClass(3);
    // The selection is exclusive, so the one feature listed is the one left out. The width is the
    // single member of media-size and media-size the single member of media-col, so both
    // collections become empty and the outer record disappears with them.
    custom->SetExportSelection({CustomAttributeFilter::IdPtr(new FeatureId(FEATURE_X_DIMENSION))}, 1, false, 1, false);
    EXPECT_EQ(Find(Export(settings, std::move(custom)), FEATURE_MEDIA_COL), nullptr);
}

// Calls the static conversion directly with attributes built by hand, without an export walk. The
// two refusals have different exception types: a page size has no record form, which is an
// unhandled syntax, while a list of values given to this function is a type mismatch.
TEST_F(BytesTest, PageSizesCannotBeWritten)
{
    // No vocabulary feature holds a page size: a made-up attribute.
    Attribute pageSize(FeatureId(FEATURE_COPIES), std::make_unique<PageSizeValue>());
    EXPECT_THROW(AttributeBytesListTranslator::ConvertToAttributeBytes(pageSize), ExceptionUnhandledSyntax);
    Attribute list(FeatureId(FEATURE_FINISHINGS), std::make_unique<ListOfValues>());
    EXPECT_THROW(AttributeBytesListTranslator::ConvertToAttributeBytes(list), ExceptionAttributeValueTypeMismatch);
}

// Two conversions that an import makes on old records: a boolean job-sheets lands in the form-id
// fallback feature, and an option record for input-tray at the top level lands in the deprecated
// tray feature. Both are checked by reading the feature the value should have moved to.
TEST_F(BytesTest, ReadingsOfOldData)
{
    // A boolean job-sheets is the form-id fallback when the filter takes it.
    const AttributeBytesRawList sheets = ListOf({AttributeBytes(FeatureRecord(FEATURE_JOB_SHEETS),
                                                                AttributeBytesBooleanValue(true, true))});
    Import(other, sheets);
    bool flag = false;
    // The getters return 1 for a value that is held and specified and 2 for one that is held but
    // unspecified, so comparing with 1 checks the value's state along with its presence.
    EXPECT_EQ(other.GetBooleanValue(Key({FEATURE_KDRV_DEVICE_EXCEL_FORMID_FALLBACK}), flag), 1);
    EXPECT_TRUE(flag);
    Settings third(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                   nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
    auto without = std::make_unique<CustomAttributeFilter>(nullptr, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    // The filter leaves out the fallback feature but not job-sheets, the feature the record names.
    // The value must still stay away, which shows that the filter is asked about the destination
    // of the conversion.
    without->SetImportSelection({CustomAttributeFilter::IdPtr(new FeatureId(FEATURE_KDRV_DEVICE_EXCEL_FORMID_FALLBACK))},
                                1, false, 1, false);
    // Goes into a new instance, because other already holds the fallback from the first import and
    // would answer 1 whatever this filter does.
    Import(third, sheets, AttributeTranslator::E_ACTION_REPLACE, std::move(without));
    EXPECT_NE(third.GetBooleanValue(Key({FEATURE_KDRV_DEVICE_EXCEL_FORMID_FALLBACK}), flag), 1);

    // input-tray at the top is the old tray; under media-col it stays.
    const AttributeBytesNewValueId trayName(CKString(u"kovra-test-tray"));
    // The same tray record appears twice in one list, once at the top and once inside media-col,
    // so that nothing but its place decides where it goes.
    const AttributeBytesRawList trays = ListOf(
        {AttributeBytes(FeatureRecord(FEATURE_INPUT_TRAY), AttributeBytesOptionValue(trayName, true)),
         AttributeBytes(FeatureRecord(FEATURE_MEDIA_COL),
                        AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes,
                                                ListOf({AttributeBytes(FeatureRecord(FEATURE_INPUT_TRAY),
                                                                       AttributeBytesOptionValue(trayName, true))}),
                                                true))});
    Import(other, trays);
    ValueId v;
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_KDRV_INPUT_TRAY_NO_PARENT_DEPRECATED}), v), 1);
    EXPECT_EQ(v.GetValueName(), CKString(u"kovra-test-tray"));
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_INPUT_TRAY}), v), 1);
    // The value must have moved, not been copied: the plain input-tray at the top level is not a
    // specified setting afterwards.
    EXPECT_NE(other.GetOptionValue(Key({FEATURE_INPUT_TRAY}), v), 1);
}

// A record by number names a feature of the vocabulary that is not
// deprecated, at the top or inside a collection; the others are skipped and
// the rest of the records still import.
TEST_F(BytesTest, RecordsOfFeaturesWithoutAPlaceAreSkipped)
{
    // Searches the generated range for the first number that names no feature. Zero means that
    // none was found; the loop stops at the first hit, and the assertion after it rejects a
    // vocabulary without gaps, for which this case could not be tested.
    int32_t gap = 0;
    for (int32_t n = 3; n <= kLastGeneratedPublicFeatureEnum && gap == 0; ++n)
        if (!FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(n)))
            gap = n;
    ASSERT_NE(gap, 0);
    const int32_t deprecated = FeatureDictionary::GetDeprecatedFeatureEnums().front();
    // The ways a number can have no place: zero, the wildcard, a deprecated feature, a gap inside
    // the generated range and a number far beyond its end.
    const std::vector<int32_t> skipped = {0, FEATURE_ANY, deprecated, gap, kLastGeneratedPublicFeatureEnum + 100000};
    std::vector<AttributeBytes> top;
    std::vector<AttributeBytes> inside;
    // The same unusable records are put at the top level and inside the collection, since an
    // import has to pass over them at both depths.
    for (int32_t n : skipped) {
        top.emplace_back(FeatureRecord(n), AttributeBytesIntegerValue(7, true));
        inside.emplace_back(FeatureRecord(n), AttributeBytesIntegerValue(7, true));
    }
    // The usable records come after the unusable ones. An import that stopped at the first record
    // it cannot place would lose copies and the media type, and the checks below would fail.
    top.emplace_back(FeatureRecord(FEATURE_COPIES), AttributeBytesIntegerValue(3, true));
    inside.emplace_back(FeatureRecord(FEATURE_MEDIA_TYPE), AttributeBytesOptionValue(AttributeBytesNewValueId(CKString(u"stationery")), true));
    top.emplace_back(FeatureRecord(FEATURE_MEDIA_COL),
                     AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes, ListOf(inside), true));
    Import(other, ListOf(top));

    int32_t copies = 0;
    EXPECT_EQ(other.GetIntegerValue(Key({FEATURE_COPIES}), copies), 1);
    EXPECT_EQ(copies, 3);
    ValueId type;
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), type), 1);
    const AttributeBytesRawList back = Export(other);
    // Two records remain, copies and media-col. The skipped numbers must not come back at the top
    // level, and the collection must hold its media type alone.
    EXPECT_EQ(back.GetNumberOfAttributeBytes(), 2u);
    for (int32_t n : skipped)
        EXPECT_EQ(Find(back, n), nullptr) << n;
    const AttributeBytes* media = Find(back, FEATURE_MEDIA_COL);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(static_cast<const AttributeBytesListValue&>(media->GetAttributeBytesValue()).GetList().LengthIsExactlyOne());
}

// Covers records that name a value or feature by text. A new value must get one number however
// many imports name it, and the limits on name length and on named records per import must skip
// and count what goes beyond them.
TEST_F(BytesTest, NewValuesByNameAreMadeOnceAndLimited)
{
    const AttributeBytesRawList records = ListOf({AttributeBytes(
        FeatureRecord(FEATURE_MEDIA_TYPE), AttributeBytesOptionValue(AttributeBytesNewValueId(CKString(u"kovra-bytes-once")), true))});
    Import(other, records);
    ValueId first;
    ASSERT_EQ(other.GetOptionValue(Key({FEATURE_MEDIA_TYPE}), first), 1);
    // The second import names the same text in another instance. By now the value exists, so it
    // has to be found again rather than made a second time.
    Import(settings, records);
    ValueId second;
    ASSERT_EQ(settings.GetOptionValue(Key({FEATURE_MEDIA_TYPE}), second), 1);
    // Equal enums are the proof that the value was made once: two separately made values of the
    // same name would have different numbers.
    EXPECT_EQ(first.GetValueEnum(), second.GetValueEnum());

    // Names beyond 255 units and records beyond 256 per import are skipped and counted.
    AttributeBytesRawList many;
    // A name of 256 units is one more than the limit of 255, so this record is skipped and
    // media-color stays unset.
    many.AddAttributeBytes(AttributeBytes(
        FeatureRecord(FEATURE_MEDIA_COLOR),
        AttributeBytesOptionValue(AttributeBytesNewValueId(CKString(std::u16string(256, u'n').c_str())), true)));
    for (int i = 0; i < 300; ++i)
        many.AddAttributeBytes(AttributeBytes(std::make_unique<AttributeBytesNewFeatureId>(CKString(u"no-such-feature")),
                                              AttributeBytesIntegerValue(i, true)));
    // The translator is kept in a variable because the number of skipped records is asked of it
    // after the import.
    AttributeBytesListTranslator translator(All(), other);
    translator.ImportSettings(many, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                              AttributeTranslator::E_ACTION_REPLACE);
    // One record for the name that is too long plus 300 - 256 = 44 beyond the limit gives 45. The
    // sum also fixes that the over-long name does not use up one of the 256 places, which would
    // have given 46.
    EXPECT_EQ(translator.GetLastImportSkippedByLimits(), 1u + (300u - 256u));
    EXPECT_NE(other.GetOptionValue(Key({FEATURE_MEDIA_COLOR}), first), 1);
}

// Compares the three actions on a list of values that already holds the imported items. The same
// records serve all three imports, so the item count after each step, 2, 2 and 4, shows the effect
// of the action alone.
TEST_F(BytesTest, ImportActions)
{
    const ValueId a = Value(FEATURE_FINISHINGS, u"staple");
    const ValueId b = Value(FEATURE_FINISHINGS, u"punch");
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {a, b});
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"same"));
    other.SetOptionsList(Key({FEATURE_FINISHINGS}), {a, b});
    other.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"same"));
    // The records hold finishings and the job name but not copies, which was set in settings only;
    // this is what makes REPLACE turn copies unspecified.
    const AttributeBytesRawList records = Export(other);

    // REPLACE: the list is emptied and reported although the records bring
    // the same items back; copies, absent from the records, becomes
    // unspecified and is reported; the equal job name is not reported.
    observer.reports.clear();
    Import(settings, records);
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_COPIES}));
    EXPECT_FALSE(observer.Saw(kValueChanged, {FEATURE_JOB_NAME}));
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_FINISHINGS})), 2u);
    int32_t n = 0;
    // The answer 2 says that copies is still held but unspecified; REPLACE does not remove the
    // setting.
    EXPECT_EQ(settings.GetIntegerValue(Key({FEATURE_COPIES}), n), 2);

    // MERGE of items already there adds nothing; ADD appends duplicates.
    Import(settings, records, AttributeTranslator::E_ACTION_MERGE);
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_FINISHINGS})), 2u);
    Import(settings, records, AttributeTranslator::E_ACTION_ADD);
    // Two items held and two added give four, although the values are equal: ADD does not look for
    // an item that is already there.
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_FINISHINGS})), 4u);
}

TEST_F(BytesTest, ReplaceGivesTheListOfTheRecordsWhateverWasHeld)
{
    // REPLACE leaves a list of values with the records' items in their order
    // and with their flags, whether the held items are the same, reordered,
    // changed, fewer or more, and reports the list each time.
    struct Case {
        // The names held before the import and the names the records bring, each in list order.
        // The lists may differ in length, which covers items dropped and items gained.
        std::vector<const char16_t*> held;
        std::vector<const char16_t*> records;
        int unspecifiedRecordItem;  // -1: all specified
        // Index of the held item whose flag is cleared before the import, or -1 for none. Its
        // state must not survive, since the result takes its flags from the records.
        int unspecifiedHeldItem;
    };
    // In order: the same items, reordered, one changed, fewer, more, an unspecified item in the
    // records, an unspecified item held, and two equal items with opposite flags. In the last case
    // the values cannot tell the items apart, so their position has to decide which flag goes
    // where.
    const Case cases[] = {
        {{u"staple", u"punch"}, {u"staple", u"punch"}, -1, -1},
        {{u"staple", u"punch"}, {u"punch", u"staple"}, -1, -1},
        {{u"staple", u"punch"}, {u"staple", u"fold"}, -1, -1},
        {{u"staple", u"punch", u"fold"}, {u"staple", u"punch"}, -1, -1},
        {{u"staple"}, {u"staple", u"punch", u"fold"}, -1, -1},
        {{u"staple", u"punch"}, {u"staple", u"punch"}, 1, -1},
        {{u"staple", u"punch"}, {u"staple", u"punch"}, -1, 0},
        {{u"staple", u"staple"}, {u"staple", u"staple"}, 0, 1},
    };
    const FeatureIdWithContext list = Key({FEATURE_FINISHINGS});
    // Gives the path of one item: the list's own path with the item number pushed behind it. The
    // path is copied first, so the shared key named list stays usable for calls on the whole list.
    auto item = [&](int i) {
        FeatureIdWithContext key = list;
        key.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(i)));
        return key;
    };
    auto values = [&](const std::vector<const char16_t*>& names) {
        std::vector<ValueId> out;
        for (const char16_t* name : names)
            out.push_back(Value(FEATURE_FINISHINGS, name));
        return out;
    };
    // The instances are not made anew for each case. Setting both lists at the top of the loop
    // replaces what the previous case left, including the single item fold that ends each round in
    // other.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " held, " << c.records.size() << " read, "
                                        << c.unspecifiedRecordItem << "/" << c.unspecifiedHeldItem);
        settings.SetOptionsList(list, values(c.held));
        if (c.unspecifiedHeldItem >= 0)
            settings.SetIsSpecified(item(c.unspecifiedHeldItem), false);
        other.SetOptionsList(list, values(c.records));
        if (c.unspecifiedRecordItem >= 0)
            other.SetIsSpecified(item(c.unspecifiedRecordItem), false);
        // The records are taken before the reports are cleared and before the import, so that what
        // the observer sees afterwards comes from the import.
        const AttributeBytesRawList records = Export(other);
        observer.reports.clear();
        Import(settings, records);
        // Also holds for the first case, where the list ends as it began: REPLACE reports a list
        // of values even if the same items return.
        EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
        ASSERT_EQ(settings.GetNumberOfListItems(list), c.records.size());
        // Each item must be specified except the one the records mark. With -1 no index matches,
        // so all must be specified; in the last case item 0 must be unspecified and item 1
        // specified, the reverse of what was held.
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(settings.IsSpecified(item(static_cast<int>(i))), static_cast<int>(i) != c.unspecifiedRecordItem)
                << i;
        EXPECT_EQ(Export(settings), records);
        // The list taken from the records is the settings' own: changing
        // the source afterwards leaves it as it is.
        other.SetOptionsList(list, values({u"fold"}));
        // An import that shared the list with its source, instead of owning one, would show fold
        // here.
        EXPECT_EQ(Export(settings), records);
    }

    // Records without the list leave it empty.
    settings.SetOptionsList(list, values({u"staple", u"punch"}));
    // An import without records under REPLACE empties the list. Its items are gone rather than
    // unspecified, unlike a scalar, which keeps its value.
    Import(settings, ListOf({}));
    EXPECT_EQ(settings.GetNumberOfListItems(list), 0u);
}

// Sorts the features into three cases by index modulo 3, so that absent, equal and changed records
// alternate along the whole set instead of coming in blocks.
TEST_F(BytesTest, ManyHeldValuesEachTakeTheirRecordOrBecomeUnspecified)
{
    // Enough top-level integers that preparation keeps its values in its
    // larger form: every third is absent from the records (unspecified and
    // reported), every third changes (reported), the rest stay as they are.
    std::vector<tagFeatureEnum> features;
    // Collects up to 90 integer features that exist, are not deprecated and belong at the top
    // level. The numbers come from the vocabulary at run time, so the test does not depend on
    // particular features.
    for (int32_t n = 3; n <= kLastGeneratedPublicFeatureEnum && features.size() < 90; ++n) {
        const auto feature = static_cast<tagFeatureEnum>(n);
        // Members of the media collection are held inside it, not at the top.
        if (!FeatureId::DoesFeatureIdExist(feature) || FeatureId::IsDeprecatedFeature(feature) ||
            FeatureId::IsMediaCollectionMember(feature) || FeatureId(feature).GetUniqueSyntax() != AVK::AVTE_INTEGER)
            continue;
        // Some features pass the tests above and still refuse the value. They are left out of the
        // list here, as the checks below expect each listed feature to hold 10 before the import.
        try {
            settings.SetIntegerValue(Key({feature}), 10);
        } catch (const KovraException&) {
            continue;
        }
        features.push_back(feature);
    }
    // The search may end early in a small vocabulary; with 60 features or fewer the test would not
    // reach the larger form it is meant for.
    ASSERT_GT(features.size(), 60u);
    // For index 0, 3, 6 and so on nothing is set, so the records lack the feature; 1, 4, 7 get the
    // held 10 again; 2, 5, 8 get 20.
    for (size_t i = 0; i < features.size(); ++i)
        if (i % 3 != 0)
            other.SetIntegerValue(Key({features[i]}), i % 3 == 1 ? 10 : 20);
    observer.reports.clear();
    Import(settings, Export(other));
    for (size_t i = 0; i < features.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "feature " << features[i] << ", case " << i % 3);
        const FeatureIdWithContext key = Key({features[i]});
        // Remainder 0 ends unspecified and reported with its old 10, remainder 1 specified and
        // unreported with 10, remainder 2 specified and reported with 20.
        EXPECT_EQ(settings.IsSpecified(key), i % 3 != 0);
        EXPECT_EQ(observer.Saw(kValueChanged, {features[i]}), i % 3 != 1);
        int32_t value = 0;
        // The getter also hands out the number of an unspecified value, so the cases absent from
        // the records can be checked for having kept their 10.
        settings.GetIntegerValue(key, value);
        EXPECT_EQ(value, i % 3 == 2 ? 20 : 10);
    }
}

// Imports into an instance that already holds the settings and checks, through the reports, that a
// change of value and a change of state are each noticed, and that an equal record is not taken
// for a change.
TEST_F(BytesTest, HeldValuesTakeOnlyWhatTheRecordsChange)
{
    // The order is used further down: paths[0] is copies, paths[2] is sides and paths[3] is the
    // width inside two collections.
    const std::vector<std::vector<int32_t>> paths{{FEATURE_COPIES},
                                                  {FEATURE_JOB_NAME},
                                                  {FEATURE_SIDES},
                                                  {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}};
    const FeatureIdWithContext width = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    // Both instances get the same height, so media-size has a member that stays equal while the
    // width beside it changes.
    for (Settings* s : {&settings, &other})
        s->SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                             Dimension(297, Dimension::UNITS_MMS));
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"first"));
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
    settings.SetDimensionValue(width, Dimension(210, Dimension::UNITS_MMS));
    other.SetIntegerValue(Key({FEATURE_COPIES}), 4);
    other.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"second"));
    other.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    other.SetDimensionValue(width, Dimension(211, Dimension::UNITS_MMS));

    // Another value of each kind replaces the held one.
    observer.reports.clear();
    Import(settings, Export(other));
    for (const std::vector<int32_t>& path : paths)
        EXPECT_TRUE(observer.Saw(kValueChanged, path)) << path.back();
    // The reports alone would not show whether the right value arrived; comparing the exports does
    // that for all settings at once.
    EXPECT_EQ(Export(settings), Export(other));

    // The same values again change nothing.
    observer.reports.clear();
    // The exporting instance has not changed since the last import, so this list equals what
    // settings now holds and none of the four paths may be reported.
    Import(settings, Export(other));
    for (const std::vector<int32_t>& path : paths)
        EXPECT_FALSE(observer.Saw(kValueChanged, path)) << path.back();

    // A record of the held value that is unspecified makes it unspecified,
    // and a specified one makes it specified again.
    other.SetIsSpecified(Key({FEATURE_SIDES}), false);
    // Only the state of sides and of the width is changed in the source; their values stay. Both
    // must be reported for the state alone, while copies, equal in value and state, must not.
    other.SetIsSpecified(width, false);
    observer.reports.clear();
    Import(settings, Export(other));
    EXPECT_TRUE(observer.Saw(kValueChanged, paths[2]));
    EXPECT_TRUE(observer.Saw(kValueChanged, paths[3]));
    EXPECT_FALSE(observer.Saw(kValueChanged, paths[0]));
    EXPECT_FALSE(settings.IsSpecified(Key({FEATURE_SIDES})));
    EXPECT_FALSE(settings.IsSpecified(width));
    EXPECT_EQ(Export(settings), Export(other));
    // The way back, for sides alone. The width stays unspecified in both instances, so the final
    // comparison still covers an unspecified member of a nested collection.
    other.SetIsSpecified(Key({FEATURE_SIDES}), true);
    observer.reports.clear();
    Import(settings, Export(other));
    EXPECT_TRUE(observer.Saw(kValueChanged, paths[2]));
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_SIDES})));
    EXPECT_EQ(Export(settings), Export(other));
}

// An equal length in other units must neither replace the held value nor be reported. The test
// reads the value back with its units, since a comparison of lengths alone could not tell whether
// the held form was kept.
TEST_F(BytesTest, HeldDimensionsAreComparedAsLengths)
{
    // A record of the held length keeps the held value as it is written
    // (its units too); another length replaces it and is reported.
    struct Case {
        Dimension held;
        Dimension record;
        bool changed;
    };
    // 21000 hundredths of a millimetre are 210 mm and one inch is 25.4 mm, so these pairs count as
    // equal. A difference of 0.0004 mm is passed over, one of 0.001 mm is a change. The last pair
    // has the same number in different units and therefore is a change.
    const Case cases[] = {
        {Dimension(210, Dimension::UNITS_MMS), Dimension(210, Dimension::UNITS_MMS), false},
        {Dimension(21000, Dimension::UNITS_100THS_OF_MMS), Dimension(210, Dimension::UNITS_MMS), false},
        {Dimension(210, Dimension::UNITS_MMS), Dimension(210.0004, Dimension::UNITS_MMS), false},
        {Dimension(210, Dimension::UNITS_MMS), Dimension(211, Dimension::UNITS_MMS), true},
        {Dimension(210, Dimension::UNITS_MMS), Dimension(210.001, Dimension::UNITS_MMS), true},
        {Dimension(1, Dimension::UNITS_INCHES), Dimension(25.4, Dimension::UNITS_MMS), false},
        {Dimension(1, Dimension::UNITS_INCHES), Dimension(1, Dimension::UNITS_MMS), true},
    };
    const FeatureIdWithContext width = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    for (const Case& c : cases) {
        // Setting an equal length keeps the form held before: another
        // length first, so that each case starts from its own forms.
        for (Settings* s : {&settings, &other})
            s->SetDimensionValue(width, Dimension(1, Dimension::UNITS_PTS));
        // The held form and the record's form go into separate instances, and the record form
        // passes through an export before it meets the held one, so the comparison is the one the
        // import makes.
        settings.SetDimensionValue(width, c.held);
        other.SetDimensionValue(width, c.record);
        observer.reports.clear();
        Import(settings, Export(other));
        EXPECT_EQ(observer.Saw(kValueChanged, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), c.changed)
            << c.held.GetValue(c.held.GetUnits()).GetDoubleValue() << " held, "
            << c.record.GetValue(c.record.GetUnits()).GetDoubleValue() << " read";
        Dimension now;
        ASSERT_EQ(settings.GetDimensionValue(width, now), 1);
        // For one inch held and 25.4 mm read, the expectation is still the value 1 in inches; for
        // 211 mm read over 210 mm it is the record's own value and units.
        const Dimension& expected = c.changed ? c.record : c.held;
        EXPECT_EQ(now.GetUnits(), expected.GetUnits());
        EXPECT_EQ(now.GetValue(now.GetUnits()), expected.GetValue(expected.GetUnits()));
    }
}

// Uses a list of values whose items are collections. MERGE with one item held and one item read
// must fold the record into the held item and change its member, while ADD must append a second
// item.
TEST_F(BytesTest, MergeFoldsOneItemIntoOneItem)
{
    const tagFeatureEnum list = handletest::FindFeature(AVK::AVTE_LISTOFATTRIBUTES, AVK::AVTE_LISTOFVALUES);
    ASSERT_NE(list, FEATURE_ANY);
    // The first integer member the vocabulary gives the collection item.
    auto record = [&](int32_t member, int32_t value) {
        // Builds the three levels such a record needs: the list feature, holding item 0, holding a
        // collection with one integer member. The two inner lists have different kinds, list of
        // values outside and list of attributes inside.
        return ListOf({AttributeBytes(
            FeatureRecord(list),
            AttributeBytesListValue(
                AttributeBytesListValue::kKindOfListValues,
                ListOf({AttributeBytes(std::make_unique<AttributeBytesListOfValuesItemId>(0),
                                       AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes,
                                                               ListOf({AttributeBytes(FeatureRecord(member),
                                                                                      AttributeBytesIntegerValue(value, true))}),
                                                               true))}),
                true))});
    };
    // Tries the vocabulary's numbers until the settings accept an integer feature as a child of
    // the list's first item. Numbers that cannot be made into a feature, or are refused by an
    // exception, are passed over by the catch; the assertion below catches the case that none
    // fits.
    tagFeatureEnum member = FEATURE_ANY;
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum && member == FEATURE_ANY; ++f) {
        try {
            const FeatureId candidate(static_cast<tagFeatureEnum>(f));
            if (candidate.GetUniqueSyntax() == AVK::AVTE_INTEGER &&
                other.CreateChildSettingId(Key({list, Item(0)}), candidate, false))
                member = static_cast<tagFeatureEnum>(f);
        } catch (...) {
        }
    }
    ASSERT_NE(member, FEATURE_ANY);
    Import(other, record(member, 1));
    ASSERT_EQ(other.GetNumberOfListItems(Key({list})), 1u);
    // The item count stays at one and the member goes from 1 to 2. An import that treated the
    // record as a new item would give two items and leave the first at 1.
    Import(other, record(member, 2), AttributeTranslator::E_ACTION_MERGE);
    EXPECT_EQ(other.GetNumberOfListItems(Key({list})), 1u);
    int32_t n = 0;
    EXPECT_EQ(other.GetIntegerValue(Key({list, Item(0), member}), n), 1);
    EXPECT_EQ(n, 2);
    Import(other, record(member, 3), AttributeTranslator::E_ACTION_ADD);
    EXPECT_EQ(other.GetNumberOfListItems(Key({list})), 2u);
}

// A date-time record and a time zone record arrive in the same import. The date-time must end with
// the imported offset whether the zone was read before or after it.
TEST_F(BytesTest, DateTimesTakeTheImportedOffsetWhicheverCameFirst)
{
    const tagFeatureEnum when = handletest::FindFeature(AVK::AVTE_DATETIME, AVK::AVTE_DATETIME);
    ASSERT_NE(when, FEATURE_ANY);
    const AttributeBytes date(FeatureRecord(when), AttributeBytesDateTimeValue(UtcTime(1700000000), true));
    const AttributeBytes zone(FeatureRecord(FEATURE_TIME_ZONE_OFFSET), AttributeBytesIntegerValue(-300, true));
    // The list is imported in both orders. With the zone last, the date-time has already been
    // stored when the offset becomes known, so the offset has to reach it afterwards.
    for (const AttributeBytesRawList& records : {ListOf({date, zone}), ListOf({zone, date})}) {
        // Each order gets a new instance; otherwise the zone left by the first import would
        // already be there for the second, and the order would no longer matter.
        Settings into(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                      nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
        Import(into, records);
        UtcTime time(0);
        ASSERT_EQ(into.GetDateTimeValue(Key({when}), time), 1);
        EXPECT_TRUE(time.HasOriginalTimeZoneOffset());
        EXPECT_EQ(time.GetOriginalTimeZoneOffset(), -300);
    }
}

// The display text of a known enumerator is its own name. The number 4, cast into each of the two
// enums, has no name and must give the fallback text; the cast also selects which of the two
// overloads is called.
TEST(TranslatorDebugText, NamesAndUnknown)
{
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(AttributeTranslator::E_ACTION_MERGE),
              CKString(u"E_ACTION_MERGE"));
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION),
              CKString(u"E_INTERNAL_DATA_CURRENT_VERSION"));
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(static_cast<AttributeTranslator::ImportListOfValuesActionEnum>(4)),
              CKString(u"UNKNOWN!"));
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(static_cast<AttributeTranslator::SourceOfTranslatorDataEnum>(4)),
              CKString(u"UNKNOWN!"));
}

namespace {

// A representative set of settings: scalars of several kinds, a list of
// values, a collection with a nested collection, an unspecified value.
void FillDemoSettings(Settings& s, BytesTest& test)
{
    // The golden file demo_settings.attribute-bytes holds the export of exactly these values, so a
    // change here has to go together with a new file.
    s.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    s.SetOptionValue(Key({FEATURE_SIDES}), test.Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    s.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"Quarterly report \u00e9t\u00e9"));
    s.SetOptionsList(Key({FEATURE_FINISHINGS}),
                     {test.Value(FEATURE_FINISHINGS, u"staple"), test.Value(FEATURE_FINISHINGS, u"punch")});
    s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                        Dimension(210, Dimension::UNITS_MMS));
    s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                        Dimension(297, Dimension::UNITS_MMS));
    s.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), test.Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
    s.SetOptionValue(Key({FEATURE_SHEET_COLLATE}), test.Value(FEATURE_SHEET_COLLATE, u"collated"), true);
    // The value is stored as specified first and its flag is cleared afterwards, which leaves a
    // held value in the unspecified state. The test that reads the file back expects the getter's
    // answer 2 for it.
    s.SetIsSpecified(Key({FEATURE_SHEET_COLLATE}), false);
}

} // namespace

TEST_F(BytesTest, GoldenExportOfTheDemoSettingsReadsBackEqual)
{
    FillDemoSettings(settings, *this);
    ByteBuffer state;
    Export(settings).GetAttributeBytesRawListState(state);
    const std::string path = std::string(KOVRA_TEST_DATA_DIR) + "/demo_settings.attribute-bytes";
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, so a missing golden file ends in the mismatch
    // branch below like a differing one.
    const std::vector<uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<uint8_t> actual(state.data(), state.data() + state.size());
    // On a difference the actual bytes are saved under the same file name in the temporary
    // directory, where they can be compared with the stored file. The expectation after it makes
    // the test fail either way.
    if (actual != golden) {
        std::ofstream(::testing::TempDir() + "demo_settings.attribute-bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(actual.data()), static_cast<std::streamsize>(actual.size()));
    }
    EXPECT_EQ(actual, golden) << "actual bytes written to " << ::testing::TempDir();

    // The stored bytes read back into a fresh instance give the same settings.
    Import(other, AttributeBytesRawList(ByteBuffer(golden.data(), golden.size())));
    EXPECT_EQ(Export(other), Export(settings));
    ValueId v;
    // Checks one value by hand: sheet-collate must return as held but unspecified, a state that a
    // reader dropping the flag would turn into 1.
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_SHEET_COLLATE}), v), 2);
}

// Every shape the export writes, pinned byte for byte: a scalar of every
// kind, options by number and by name, texts empty and at the name limit
// and beyond it, a list of values, an empty list (not written), collections
// two levels deep set out of id order, an unspecified collection with a
// specified member and an unspecified scalar.
TEST_F(BytesTest, GoldenExportOfEveryShape)
{
    // Includes 0 and 255, the ends of the byte range; a zero in first place would also show a blob
    // treated as text that ends at a zero.
    const uint8_t raw[] = {0, 1, 2, 250, 255};
    const Dimension a4(210, Dimension::UNITS_MMS), a3(297, Dimension::UNITS_MMS);
    // Strings and dimensions are missing from this table because job-name and the media size below
    // supply them. No record type is listed, since the stored bytes are compared as a whole.
    const std::pair<AVK::AttributeValueEnum, std::function<void(Settings&, const FeatureIdWithContext&)>> kinds[] = {
        {AVK::AVTE_INTEGER, [](Settings& s, const FeatureIdWithContext& k) { s.SetIntegerValue(k, -7); }},
        {AVK::AVTE_BOOLEAN, [](Settings& s, const FeatureIdWithContext& k) { s.SetBooleanValue(k, true); }},
        {AVK::AVTE_RANGEOFINTEGER, [](Settings& s, const FeatureIdWithContext& k) { s.SetRangeValue(k, -2, 9); }},
        {AVK::AVTE_RANGEOFDIMENSION,
         [&](Settings& s, const FeatureIdWithContext& k) { s.SetRangeOfDimensionValue(k, a4, a3); }},
        {AVK::AVTE_RESOLUTION,
         [](Settings& s, const FeatureIdWithContext& k) { s.SetResolutionValue(k, 600, 300, ResolutionValue::UNITS_DPI); }},
        {AVK::AVTE_BYTES, [&](Settings& s, const FeatureIdWithContext& k) { s.SetBytesValue(k, ByteBuffer(raw, sizeof raw)); }},
        {AVK::AVTE_DATETIME, [](Settings& s, const FeatureIdWithContext& k) { s.SetDateTimeValue(k, UtcTime(1700000000)); }},
    };
    // A kind the vocabulary does not offer is left out silently, which changes the exported bytes;
    // the golden files therefore belong to a particular vocabulary as well as to these values.
    for (const auto& [kind, set] : kinds)
        if (const tagFeatureEnum feature = handletest::FindFeature(kind, kind); feature != FEATURE_ANY)
            set(settings, Key({feature}));
    // Members set out of id order, at both levels.
    settings.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}), a3);
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), a4);
    // Clears the flag of the collection after its members were set. They keep their own specified
    // state, which is why class 2 has something to write for media-col.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL}), false);
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 1);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(std::u16string(AttributeBytesListTranslator::kuMaxNameLength, u'j').c_str()));
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}),
                            {Value(FEATURE_FINISHINGS, u"punch"), Value(FEATURE_FINISHINGS, u"staple")});
    // Another list of options, left empty.
    for (int32_t n = FEATURE_FINISHINGS + 1; n <= kLastGeneratedPublicFeatureEnum; ++n) {
        // Looks for the first later feature with the same two syntaxes as finishings, sets its
        // list to no items and stops. The list exists in the settings but must not appear in the
        // stored bytes.
        const auto feature = static_cast<tagFeatureEnum>(n);
        if (FeatureId::DoesFeatureIdExist(feature) && !FeatureId::IsDeprecatedFeature(feature) &&
            FeatureId(feature).GetSyntax() == FeatureId(FEATURE_FINISHINGS).GetSyntax() &&
            FeatureId(feature).GetUniqueSyntax() == FeatureId(FEATURE_FINISHINGS).GetUniqueSyntax()) {
            settings.SetOptionsList(Key({feature}), {});
            break;
        }
    }
    // Uses a value made at run time from a name, so that the files also cover an option that does
    // not come from the vocabulary.
    settings.SetOptionValue(Key({FEATURE_OUTPUT_BIN}),
                            ValueId::CreateNewValue(FeatureId(FEATURE_OUTPUT_BIN), CKString(u"kovra-golden-bin"),
                                                    VALUE_UNSPECIFIED),
                            true);
    settings.SetOptionValue(Key({FEATURE_SHEET_COLLATE}), Value(FEATURE_SHEET_COLLATE, u"collated"), true);
    settings.SetIsSpecified(Key({FEATURE_SHEET_COLLATE}), false);
    // An empty text beside the one at the name limit.
    if (const tagFeatureEnum empty = handletest::FindFeature(AVK::AVTE_STRING, AVK::AVTE_STRING);
        empty != FEATURE_ANY && empty != FEATURE_JOB_NAME)
        settings.SetStringValue(Key({empty}), CKString(u""));

    // One golden file for each class of unspecified values, all from the same settings: media-col
    // is unspecified with specified members and sheet-collate is an unspecified scalar, so the
    // classes treat them differently.
    for (int32_t valuesClass : {1, 2, 3}) {
        ByteBuffer state;
        Export(settings, All(valuesClass)).GetAttributeBytesRawListState(state);
        const std::string name = "every_shape_" + std::to_string(valuesClass) + ".attribute-bytes";
        std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        const std::vector<uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<uint8_t> actual(state.data(), state.data() + state.size());
        if (actual != golden) {
            std::ofstream(::testing::TempDir() + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(actual.data()), static_cast<std::streamsize>(actual.size()));
        }
        EXPECT_EQ(actual, golden) << name << ": actual bytes written to " << ::testing::TempDir();
        // The records of the export are those of its stored bytes.
        EXPECT_EQ(Export(settings, All(valuesClass)), AttributeBytesRawList(state)) << name;
    }
}

// Collections nested deeper than the stored form allows are exported as
// records, which read as they were set; storing them is refused.
TEST_F(BytesTest, CollectionsNestedTooDeepToStoreAreRecordsThatCannotBeStored)
{
    // Tests the last depth that can be stored and the first that cannot. The limit comes from the
    // format's own constant, so the two depths move with it.
    for (const unsigned levels : {AttributeBytesFormat::kMaxListNesting, AttributeBytesFormat::kMaxListNesting + 1}) {
        Settings deep(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                      nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
        FeatureIdWithContext key;
        // Alternates the two collections to reach the depth wanted: for three levels the path is
        // media-col, media-size, media-col, with the width as the scalar at its end.
        for (unsigned i = 0; i < levels; ++i)
            key.PushFeature(FeatureId(i % 2 == 0 ? FEATURE_MEDIA_COL : FEATURE_MEDIA_SIZE));
        key.PushFeature(FeatureId(FEATURE_X_DIMENSION));
        // Settings that refuse the path end the whole test as skipped. As the permitted depth
        // comes first in the loop, it has been checked already if the refusal comes at the deeper
        // one.
        try {
            deep.SetDimensionValue(key, Dimension(210, Dimension::UNITS_MMS));
        } catch (const KovraException&) {
            GTEST_SKIP() << "settings do not nest " << levels << " collections";
        }
        const AttributeBytesRawList out = Export(deep);
        ASSERT_EQ(out.GetNumberOfAttributeBytes(), 1u);
        unsigned depth = 0;
        // Follows the first record downwards and counts the lists passed. There is one record on
        // each level, so this is the whole tree; the loop ends at the width, whose value is not a
        // list.
        for (const AttributeBytesList* list = &out; list->GetNumberOfAttributeBytes() != 0;) {
            const AttributeBytesValue& value = list->Records().front()->GetAttributeBytesValue();
            if (!value.IsList())
                break;
            ++depth;
            list = &static_cast<const AttributeBytesListValue&>(value).GetList();
        }
        EXPECT_EQ(depth, levels);
        ByteBuffer state;
        // At the limit the bytes must read back as the same records. One level further the export
        // above has still succeeded, and it is the storing that must throw.
        if (levels <= AttributeBytesFormat::kMaxListNesting) {
            out.GetAttributeBytesRawListState(state);
            EXPECT_EQ(AttributeBytesRawList(state), out);
        } else {
            EXPECT_THROW(out.GetAttributeBytesRawListState(state), ExceptionUnhandledSyntax);
        }
    }
}

// Members of a collection are written in id order whatever order they were
// set in, at every level: two instances set in opposite orders store the
// same bytes.
TEST_F(BytesTest, MembersAreWrittenInIdOrderWhateverOrderTheyWereSetIn)
{
    // Keeps the setters as a list of steps so that the same values can be set in either order.
    // Reversing the steps changes the order inside media-size, inside media-col and at the top
    // level together.
    const auto fill = [this](Settings& s, bool reversed) {
        std::vector<std::function<void()>> steps = {
            [&] { s.SetIntegerValue(Key({FEATURE_COPIES}), 3); },
            [&] { s.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"order")); },
            [&] { s.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true); },
            [&] {
                s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                                    Dimension(297, Dimension::UNITS_MMS));
            },
            [&] {
                s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                    Dimension(210, Dimension::UNITS_MMS));
            },
            [&] {
                s.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"),
                                 true);
            },
        };
        if (reversed)
            std::reverse(steps.begin(), steps.end());
        for (const auto& step : steps)
            step();
    };
    fill(settings, false);
    fill(other, true);
    const AttributeBytesRawList forward = Export(settings);
    const AttributeBytesRawList backward = Export(other);

    // Calls itself for the list inside a collection, which is why it is a std::function and not an
    // auto lambda. The start value INT32_MIN lets the first record pass, and the strict comparison
    // also rejects a feature written twice.
    std::function<void(const AttributeBytesList&)> expectAscending = [&](const AttributeBytesList& list) {
        int32_t last = INT32_MIN;
        for (const AttributeBytesSharedPtr& record : list.Records()) {
            const AttributeBytesId& id = record->GetAttributeBytesId();
            // The number can be read only from an id of feature type, so another type ends the
            // check of this list before the cast.
            ASSERT_EQ(id.GetAttributeBytesIdType(), E_ABID_FEATURE);
            const int32_t feature = static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber();
            EXPECT_LT(last, feature);
            last = feature;
            const AttributeBytesValue& value = record->GetAttributeBytesValue();
            if (value.IsList())
                expectAscending(static_cast<const AttributeBytesListValue&>(value).GetList());
        }
    };
    expectAscending(forward);
    expectAscending(backward);
    // Without media-col in the export the recursion would have nothing to enter, and the order
    // inside collections would go unchecked.
    ASSERT_NE(Find(forward, FEATURE_MEDIA_COL), nullptr);
    ByteBuffer a;
    ByteBuffer b;
    forward.GetAttributeBytesRawListState(a);
    backward.GetAttributeBytesRawListState(b);
    EXPECT_EQ(std::vector<uint8_t>(a.data(), a.data() + a.size()), std::vector<uint8_t>(b.data(), b.data() + b.size()));
}

// An export made while another one is writing (here from the outer
// export's filter, in the middle of a collection whose members wait on the
// thread's stack) writes into a buffer of its own and stacks its members
// above the outer ones: each gives the bytes it gives alone.
TEST_F(BytesTest, AnExportMadeDuringAnotherOneGivesWhatItGivesAlone)
{
    // The two instances get the same features with different copies and media type, so that bytes
    // of one export that strayed into the other can be recognised.
    const auto fill = [this](Settings& s, int32_t copies, const char16_t* type) {
        s.SetIntegerValue(Key({FEATURE_COPIES}), copies);
        s.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"one-sided"), true);
        s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                            Dimension(210, Dimension::UNITS_MMS));
        s.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                            Dimension(297, Dimension::UNITS_MMS));
        s.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, type), true);
    };
    fill(settings, 3, u"stationery");
    fill(other, 7, u"transparency");
    const auto bytesOf = [](const AttributeBytesRawList& list) {
        ByteBuffer state;
        list.GetAttributeBytesRawListState(state);
        return std::vector<uint8_t>(state.data(), state.data() + state.size());
    };
    // The expected bytes are made first, from exports that do not overlap. The assertion that they
    // differ is needed: with equal bytes a mix-up of the two exports would pass.
    const std::vector<uint8_t> outerAlone = bytesOf(Export(settings));
    const std::vector<uint8_t> innerAlone = bytesOf(Export(other));
    ASSERT_NE(outerAlone, innerAlone);

    // Values of features filtered: the outer walk holds keys and asks the
    // filter of each setting.
    class Exporting final : public AllFeaturesAttributeFilter {
    public:
        // Keeps references to the inner settings and to the vector of results, so both must
        // outlive the filter. A copy made by Clone refers to the same vector, and whichever copy
        // is asked, the test sees its result.
        Exporting(Settings& inner, std::vector<std::vector<uint8_t>>& made)
            : AllFeaturesAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, E_INCLUDE_UNSPECIFIED), m_rInner(inner),
              m_rMade(made)
        {
        }
        bool FiltersFeatureValues() const override { return true; }
        bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override
        {
            // True for media-size inside a collection, which the outer export asks about once. At
            // that moment media-col is half written, the state in which a shared buffer or stack
            // would be disturbed.
            if (setting.GetNumberOfEntries() > 1 && setting.GetSetting().GetFeatureEnum() == FEATURE_MEDIA_SIZE) {
                // The inner export uses a plain filter, not this class, so it does not start a
                // further export from within itself.
                const AttributeBytesRawList inner = AttributeBytesListTranslator(All(), m_rInner).ExportSettings();
                ByteBuffer state;
                inner.GetAttributeBytesRawListState(state);
                m_rMade.emplace_back(state.data(), state.data() + state.size());
            }
            // The answer is the base filter's own, so the outer export keeps the same settings as
            // when it runs alone.
            return AllFeaturesAttributeFilter::IsIncludedOnExport(setting, isList);
        }
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<Exporting>(*this); }

    private:
        Settings& m_rInner;
        std::vector<std::vector<uint8_t>>& m_rMade;
    };
    std::vector<std::vector<uint8_t>> made;
    const std::vector<uint8_t> outer = bytesOf(Export(settings, std::make_unique<Exporting>(other, made)));
    // Shows that the inner export took place, and just once; without it the comparison of the
    // outer bytes would say nothing about nesting.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], innerAlone);
    EXPECT_EQ(outer, outerAlone);
    // The thread's room serves the next export as before.
    EXPECT_EQ(bytesOf(Export(other)), innerAlone);
}

// A collection of more members than are ordered in one step, and one
// whose record is named by its name (a feature made at run time), still
// has its records in id order: each record follows every record whose id
// is not greater, all are written, and instances set in opposite orders
// store the same bytes.
TEST_F(BytesTest, ManyMembersAndAMemberByNameAreWrittenInIdOrder)
{
    // This feature is made at run time, so its record carries a name instead of a vocabulary
    // number. The records then mix two id types, and their order has to come from LessThan on the
    // ids.
    const FeatureId made = FeatureId::CreateNewFeature(
        CKString(u"kdrv-test-order-by-name"), AVK::AVTE_INTEGER, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
        E_NOT_CPSS_DEFINED, E_REQUIRED_NEVER, E_IMMUTABLE_MAYBE, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION,
        E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
        CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), FEATURE_ANY, nullptr);
    std::vector<int32_t> features;
    // Gathers up to 80 integer features; the bound asserted below needs more than 40 of them to be
    // accepted by the settings.
    for (int32_t n = FEATURE_JOB_LEVEL + 1; n <= kLastGeneratedPublicFeatureEnum && features.size() < 80; ++n) {
        const auto feature = static_cast<tagFeatureEnum>(n);
        if (FeatureId::DoesFeatureIdExist(feature) && !FeatureId::IsDeprecatedFeature(feature) &&
            FeatureId(feature).GetUniqueSyntax() == AVK::AVTE_INTEGER)
            features.push_back(n);
    }
    // The member by name comes in the middle of the walk in one instance
    // and first in the other.
    features.insert(features.begin() + static_cast<std::ptrdiff_t>(features.size() / 2),
                    static_cast<int32_t>(made.GetFeatureEnum()));
    // Sets the features in the given or the reverse order and returns how many the settings
    // accepted. Those they refuse are passed over, so the count is needed to know how many records
    // to expect.
    const auto fill = [&](Settings& s, bool reversed) {
        std::vector<int32_t> order = features;
        if (reversed)
            std::reverse(order.begin(), order.end());
        size_t set = 0;
        for (int32_t feature : order) {
            try {
                // The remainder gives neighbouring features different values, for example 200
                // gives 6 and 201 gives 7, so a value written under the wrong id changes the
                // stored bytes.
                s.SetIntegerValue(Key({feature}), feature % 97);
                ++set;
            } catch (const KovraException&) {
            }
        }
        return set;
    };
    const size_t set = fill(settings, false);
    // Both orders must accept the same number of features; otherwise the two exports could not be
    // expected to match.
    ASSERT_EQ(fill(other, true), set);
    ASSERT_GT(set, 40u);
    const AttributeBytesRawList forward = Export(settings);
    const AttributeBytesRawList backward = Export(other);
    for (const AttributeBytesRawList* list : {&forward, &backward}) {
        ASSERT_EQ(list->GetNumberOfAttributeBytes(), set);
        const AttributeBytesRecordVector& records = list->Records();
        size_t byName = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const AttributeBytesId& id = records[i]->GetAttributeBytesId();
            if (id.GetAttributeBytesIdType() == E_ABID_NEW_FEATURE)
                ++byName;
            // Asks that a record is not less than the one before it. This uses the ids' own
            // ordering, as a record named by name has no feature number to compare.
            if (i != 0) {
                EXPECT_FALSE(id.LessThan(records[i - 1]->GetAttributeBytesId())) << "record " << i;
            }
        }
        // The run-time feature must be present and must be the only record by name, or the mixed
        // order would not have been tested.
        EXPECT_EQ(byName, 1u);
    }
    ByteBuffer a;
    ByteBuffer b;
    forward.GetAttributeBytesRawListState(a);
    backward.GetAttributeBytesRawListState(b);
    EXPECT_EQ(std::vector<uint8_t>(a.data(), a.data() + a.size()), std::vector<uint8_t>(b.data(), b.data() + b.size()));
}

// The import walks one key for every record: the members of a collection
// and of a collection inside it, new or held, and the settings after them
// are each reported under their own path (the walk's key is back to the
// parent's after every record, also where a new value was made).
TEST_F(BytesTest, ImportedRecordsAreReportedUnderTheirOwnPaths)
{
    // Full paths of the members as the observer reports them: the outer collection first, then the
    // inner one, then the member.
    const std::vector<int32_t> width{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION};
    const std::vector<int32_t> height{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION};
    const std::vector<int32_t> type{FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE};
    other.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                            Dimension(210, Dimension::UNITS_MMS));
    other.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                            Dimension(297, Dimension::UNITS_MMS));
    other.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
    other.SetOptionsList(Key({FEATURE_FINISHINGS}),
                         {Value(FEATURE_FINISHINGS, u"staple"), Value(FEATURE_FINISHINGS, u"punch")});
    other.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    other.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    // The height is held already with another value, the rest is new.
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                               Dimension(296, Dimension::UNITS_MMS));
    // The first pass brings new and changed values, the second imports the same records over the
    // values the first one left.
    for (int pass = 0; pass < 2; ++pass) {
        observer.reports.clear();
        Import(settings, Export(other));
        EXPECT_EQ(Export(settings), Export(other));
        // The height is held as 296 mm and comes as 297, the width and the type are new; either
        // way the report must carry the member's full path.
        if (pass == 0) {
            for (const std::vector<int32_t>& path : {width, height, type})
                EXPECT_TRUE(observer.Saw(kValueChanged, path)) << path.back();
            for (int32_t top : {FEATURE_FINISHINGS, FEATURE_COPIES, FEATURE_SIDES})
                EXPECT_TRUE(observer.Saw(kValueChanged, {top})) << top;
        } else {
            // Every value is held now: none of them changes.
            for (const std::vector<int32_t>& path : {width, height, type})
                EXPECT_FALSE(observer.Saw(kValueChanged, path)) << path.back();
            // Finishings is missing here on purpose: REPLACE reports a list of values even when
            // its items are the same, as ReplaceGivesTheListOfTheRecordsWhateverWasHeld shows.
            for (int32_t top : {FEATURE_COPIES, FEATURE_SIDES})
                EXPECT_FALSE(observer.Saw(kValueChanged, {top})) << top;
        }
        // Every report names a path the records hold: none carries a
        // member's entries onto a sibling or a later setting.
        const std::vector<std::vector<int32_t>> paths{width,
                                                      height,
                                                      type,
                                                      {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE},
                                                      {FEATURE_MEDIA_COL},
                                                      {FEATURE_FINISHINGS},
                                                      {FEATURE_COPIES},
                                                      {FEATURE_SIDES}};
        // A key left one step too deep after a member would report sides as media-col, media-size,
        // sides, which is not among the paths. The collections' own paths are allowed, so reports
        // about them do not fail the test.
        for (const Report& report : observer.reports)
            EXPECT_NE(std::find(paths.begin(), paths.end(), report.entries), paths.end())
                << report.change << " " << report.entries.size();
    }
}

TEST_F(BytesTest, HeldValuesTheRecordsLeaveOutAreReportedUnderTheirOwnPaths)
{
    // Held: a value two collections deep, one inside the outer collection
    // after it, a list of values and top-level values before and after the
    // collection. The records hold only copies: preparation unspecifies
    // every other value, each reported under its own path.
    const std::vector<int32_t> width{FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION};
    const std::vector<int32_t> type{FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE};
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                               Dimension(210, Dimension::UNITS_MMS));
    settings.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"),
                            true);
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}), {Value(FEATURE_FINISHINGS, u"staple")});
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    settings.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"report"));
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    // The same value as in settings, so copies is the one held setting that the import must leave
    // specified and unreported.
    other.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    observer.reports.clear();
    Import(settings, Export(other));

    // Two members inside collections and two top-level scalars: each must be reported and end
    // unspecified. The key is rebuilt from the path, so the state is read at the place that was
    // reported.
    for (const std::vector<int32_t>& path : {width, type, {FEATURE_SIDES}, {FEATURE_JOB_NAME}}) {
        EXPECT_TRUE(observer.Saw(kValueChanged, path)) << path.back();
        FeatureIdWithContext key;
        for (int32_t feature : path)
            key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
        EXPECT_FALSE(settings.IsSpecified(key)) << path.back();
    }
    // The list is checked apart from the scalars because REPLACE empties it instead of marking its
    // value unspecified.
    EXPECT_TRUE(observer.Saw(kValueChanged, {FEATURE_FINISHINGS}));
    EXPECT_FALSE(observer.Saw(kValueChanged, {FEATURE_COPIES}));
    EXPECT_TRUE(settings.IsSpecified(Key({FEATURE_COPIES})));
    // No report carries a member's entries onto a sibling or a later setting.
    const std::vector<std::vector<int32_t>> paths{width, type, {FEATURE_FINISHINGS}, {FEATURE_SIDES},
                                                  {FEATURE_JOB_NAME}};
    // The list of permitted paths is stricter than in the test before: it holds neither media-col
    // nor media-col with media-size, so a report on a collection itself would fail here.
    for (const Report& report : observer.reports)
        EXPECT_NE(std::find(paths.begin(), paths.end(), report.entries), paths.end())
            << report.change << " " << report.entries.size();
}

// The filter of every feature is answered by its context rule; a filter
// derived from it keeps its own answers on export.
TEST_F(BytesTest, AFilterDerivedFromTheFilterOfEveryFeatureKeepsItsOwnAnswers)
{
    // Differs from its base in one answer, for sides, and does not override FiltersFeatureValues.
    // An export that recognised the base class and answered by the context rule without asking
    // would write sides all the same.
    class AllButSides final : public AllFeaturesAttributeFilter {
    public:
        AllButSides() : AllFeaturesAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, E_INCLUDE_UNSPECIFIED) {}
        bool IsIncludedOnExport(const SettingIdWithContext& setting, bool isList) const override
        {
            return setting.GetSetting().GetFeatureEnum() != FEATURE_SIDES &&
                   AllFeaturesAttributeFilter::IsIncludedOnExport(setting, isList);
        }
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<AllButSides>(*this); }
    };
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    // The plain export shows that both settings are written by default, so the missing sides below
    // is the work of the derived filter.
    const AttributeBytesRawList all = Export(settings);
    EXPECT_NE(Find(all, FEATURE_SIDES), nullptr);
    EXPECT_NE(Find(all, FEATURE_COPIES), nullptr);
    const AttributeBytesRawList some = Export(settings, std::make_unique<AllButSides>());
    EXPECT_EQ(Find(some, FEATURE_SIDES), nullptr);
    EXPECT_NE(Find(some, FEATURE_COPIES), nullptr);
}

// Export and import run inside the translator's context: an exception from
// inside carries it (each import's two places), and the thread's stack is
// left as it was, whether the run ends by an exception or normally, however
// many times it runs.
TEST_F(BytesTest, ExportAndImportRunInsideTheTranslatorsContext)
{
    // Throws from inside the walk in both directions. It reports that it filters values of
    // features, so that the walk asks it about the settings instead of settling the answer by
    // itself.
    class Throwing final : public AllFeaturesAttributeFilter {
    public:
        Throwing() : AllFeaturesAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, E_INCLUDE_UNSPECIFIED) {}
        bool IsIncludedOnExport(const SettingIdWithContext&, bool) const override
        {
            KOVRA_THROW(ExceptionUnhandledSyntax, u"export");
        }
        bool IsIncludedOnImport(const SettingIdWithContext&, bool) const override
        {
            KOVRA_THROW(ExceptionUnhandledSyntax, u"import");
        }
        bool FiltersFeatureValues() const override { return true; }
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<Throwing>(*this); }
    };
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 3);
    const AttributeBytesRawList records = Export(settings);
    // A reference to the live stack of this thread, with its depth before the runs. Contexts below
    // that depth belong to the surroundings and are left out of the checks.
    const ExecutionContextStack& stack = CurrentExecutionContextStack();
    const size_t before = stack.GetSize();
    // Runs the action, expects an exception and returns the function names of the contexts it
    // carried beyond the starting depth. The exception has its own stack to read, while the
    // thread's stack must already be back at its old depth once it is caught.
    const auto carried = [&](const std::function<void()>& run) {
        std::vector<std::string> functions;
        try {
            run();
            // Reached when the run returns normally; the empty list of names then fails the
            // caller's comparison as well.
            ADD_FAILURE() << "no exception";
        } catch (const KovraException& e) {
            const ExecutionContextStack& contexts = e.GetExecutionContextStack();
            for (size_t i = before; i < contexts.GetSize(); ++i) {
                EXPECT_EQ(ECIE_ATTRIBUTE_BYTE_LIST_TRANSLATOR, contexts.GetAt(i).GetContextId());
                functions.push_back(
                    dynamic_cast<const BasicExecutionContext&>(contexts.GetAt(i)).GetFunction().ToUtf8());
            }
        }
        EXPECT_EQ(before, stack.GetSize());
        return functions;
    };
    // Failing and successful runs alternate twice, so a context left behind by one of them would
    // show as a greater depth or an extra name in a later one.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(std::vector<std::string>{"AttributeBytesListTranslator::ExportSettings"},
                  carried([&] { Export(settings, std::make_unique<Throwing>()); }));
        EXPECT_EQ((std::vector<std::string>{"AttributeBytesListTranslator::ImportSettings",
                                            "AttributeBytesListTranslator::ImportSettings"}),
                  carried([&] { Import(other, records, AttributeTranslator::E_ACTION_REPLACE,
                                       std::make_unique<Throwing>()); }));
        // A run that ends normally leaves the stack as it was too.
        EXPECT_EQ(records, Export(settings));
        Import(other, records);
        EXPECT_EQ(before, stack.GetSize());
    }
}

// The filter of every feature is answered without a setting's key where
// the answer is known (list items, vocabulary features outside the
// contexts, every feature when no context is left out); the others are
// answered from the key made for them. Both give what the walk with a key
// gives (a derived filter that filters values of features takes that
// walk), and a feature made at run time as a context without a feature of
// its own is left out only where contexts are.
TEST_F(BytesTest, TheWalkWithoutAKeyAnswersAsTheWalkWithOne)
{
    // Gives the same answers as its base, and by claiming to filter values of features it takes
    // the walk that makes a key for each setting. That makes it the reference for the walk without
    // keys.
    class Keyed final : public AllFeaturesAttributeFilter {
    public:
        using AllFeaturesAttributeFilter::AllFeaturesAttributeFilter;
        bool FiltersFeatureValues() const override { return true; }
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<Keyed>(*this); }
    };
    // Makes integer features that differ in name and parent type and in nothing else, so a
    // difference in how they are exported comes from one being a context.
    const auto make = [](const char16_t* name, ParentTypeEnum parent) {
        return FeatureId::CreateNewFeature(
            CKString(name), AVK::AVTE_INTEGER, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED,
            E_REQUIRED_NEVER, E_IMMUTABLE_MAYBE, E_NOT_STATUS, E_KPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
            E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
            E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_NOT_VALIDATED,
            E_NOT_STATE_ONLY, parent, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(),
            CpssSyntax(CpssSyntax::ECPSS_UNKNOWN_SYNTAX), FEATURE_ANY, nullptr);
    };
    const FeatureId context = make(u"kdrv-test-walk-orphan-context", E_CPSS_XXX_CONTEXT_PARENT);
    const FeatureId byName = make(u"kdrv-test-walk-by-name", E_NOT_A_PARENT);
    // Confirms the two properties the case depends on: the feature counts as a context, yet no
    // feature corresponds to it.
    ASSERT_TRUE(context.IsCpssContextFeature());
    ASSERT_FALSE(context.TryToGetParentFeatureCorrespondingToThisContextFeature());
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 2);
    settings.SetIntegerValue(Key({context.GetFeatureEnum()}), 5);
    settings.SetIntegerValue(Key({byName.GetFeatureEnum()}), 6);
    settings.SetOptionsList(Key({FEATURE_FINISHINGS}),
                            {Value(FEATURE_FINISHINGS, u"staple"), Value(FEATURE_FINISHINGS, u"punch")});
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                               Dimension(210, Dimension::UNITS_MMS));
    settings.SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"),
                            true);
    // Leaves one specified and one unspecified member in media-col, so the three classes of
    // unspecified values have something to tell apart inside a collection.
    settings.SetIsSpecified(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), false);
    // The same features inside a collection, where the settings take them,
    // and a vocabulary context feature (a key maps it to its collection).
    for (const tagFeatureEnum inside : {context.GetFeatureEnum(), byName.GetFeatureEnum()})
        try {
            // The settings may refuse a feature at this place. The test then goes on without it,
            // since both walks read the same settings and are compared with each other.
            settings.SetIntegerValue(Key({FEATURE_MEDIA_COL, inside}), 7);
        } catch (const KovraException&) {
        }
    if (const std::unique_ptr<FeatureId> mediaContext = FeatureId(FEATURE_MEDIA_COL).TryToGetCorrespondingContextFeature())
        try {
            settings.SetOptionValue(Key({mediaContext->GetFeatureEnum(), FEATURE_MEDIA_TYPE}),
                                    Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        } catch (const KovraException&) {
        }

    const auto stored = [](const AttributeBytesRawList& list) {
        ByteBuffer state;
        list.GetAttributeBytesRawListState(state);
        return std::vector<uint8_t>(state.data(), state.data() + state.size());
    };
    // Searches the top level for a record with this name. The type is tested before the cast, as
    // vocabulary features have ids of another class without a name.
    const auto named = [](const AttributeBytesList& list, const CKString& name) {
        for (const AttributeBytesSharedPtr& record : list.Records())
            if (const AttributeBytesId& id = record->GetAttributeBytesId();
                id.GetAttributeBytesIdType() == E_ABID_NEW_FEATURE &&
                static_cast<const AttributeBytesNewFeatureId&>(id).GetFeatureName() == name)
                return true;
        return false;
    };
    // Two context rules times three classes give six filters, each compared between the two walks
    // byte for byte.
    for (const IncludeOrExcludeContextsEnum contexts : {IOECONTEXT_EXCLUSIVE, IOECONTEXT_INCLUSIVE})
        for (int32_t valuesClass : {1, 2, 3}) {
            const AttributeBytesRawList keyless =
                Export(settings, std::make_unique<AllFeaturesAttributeFilter>(nullptr, contexts, valuesClass));
            const AttributeBytesRawList keyed = Export(settings, std::make_unique<Keyed>(nullptr, contexts, valuesClass));
            EXPECT_EQ(stored(keyless), stored(keyed)) << contexts << " " << valuesClass;
            // The context feature must be there exactly when contexts are included; the ordinary
            // run-time feature must be there under both rules. Equal bytes alone would not show
            // that both walks left out the right one.
            EXPECT_EQ(named(keyless, context.GetUniqueName()), contexts == IOECONTEXT_INCLUSIVE)
                << contexts << " " << valuesClass;
            EXPECT_TRUE(named(keyless, byName.GetUniqueName())) << contexts << " " << valuesClass;
            EXPECT_NE(Find(keyless, FEATURE_FINISHINGS), nullptr);
        }

    // The import's walk answers a filter of every feature without its key
    // where the key is known to pass (list items, vocabulary features
    // outside the contexts): it reads what a filter asked for each key reads.
    const auto takeAll = [] {
        return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_INCLUSIVE,
                                                            AttributeFilter::E_INCLUDE_UNSPECIFIED);
    };
    const AttributeBytesRawList records = Export(settings, takeAll());
    // If the context were missing from the records, the imports below could not show whether the
    // filter keeps it out.
    ASSERT_TRUE(named(records, context.GetUniqueName()));
    const auto fresh = [&] {
        return std::make_unique<Settings>(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr,
                                                          nullptr, &policies, nullptr, false, IOECONTEXT_EXCLUSIVE,
                                                          true, false, 0));
    };
    for (const IncludeOrExcludeContextsEnum contexts : {IOECONTEXT_EXCLUSIVE, IOECONTEXT_INCLUSIVE})
        for (int32_t valuesClass : {1, 2, 3})
            for (const auto action : {AttributeTranslator::E_ACTION_REPLACE, AttributeTranslator::E_ACTION_MERGE}) {
                // Both start empty and receive the same records; one import uses the plain filter,
                // the other the filter asked with a key.
                const std::unique_ptr<Settings> known = fresh();
                const std::unique_ptr<Settings> asked = fresh();
                Import(*known, records, action, std::make_unique<AllFeaturesAttributeFilter>(nullptr, contexts,
                                                                                             valuesClass));
                Import(*asked, records, action, std::make_unique<Keyed>(nullptr, contexts, valuesClass));
                // Reads both results with the widest filter, so a setting that one import took and
                // the other did not cannot be hidden by the export.
                const AttributeBytesRawList read = Export(*known, takeAll());
                EXPECT_EQ(stored(read), stored(Export(*asked, takeAll())))
                    << contexts << " " << valuesClass << " " << action;
                EXPECT_EQ(named(read, context.GetUniqueName()), contexts == IOECONTEXT_INCLUSIVE)
                    << contexts << " " << valuesClass << " " << action;
                const AttributeBytes* finishings = Find(read, FEATURE_FINISHINGS);
                ASSERT_NE(finishings, nullptr) << contexts << " " << valuesClass << " " << action;
                // The list must arrive whole, with its items, under each of the filters, since
                // list items are among the settings accepted without a key.
                EXPECT_EQ(*finishings, *Find(records, FEATURE_FINISHINGS));
                EXPECT_NE(Find(read, FEATURE_MEDIA_COL), nullptr);
            }
}

// Where nothing of an import is reported, its destination is prepared as
// the records reach each member, and the members no record reaches after
// their collection's records: the settings end as with the whole
// destination prepared first. Held: scalars, an unspecified scalar, a list
// of values, a collection two deep, a date-time and its zone; the records
// name all, some, none of them, a collection twice, or a collection by a
// scalar. Each import runs twice (the second finds the values it brought).
TEST_F(BytesTest, PreparationOnTheWayEndsAsPreparationFirst)
{
    const tagFeatureEnum when = handletest::FindFeature(AVK::AVTE_DATETIME, AVK::AVTE_DATETIME);
    ASSERT_NE(when, FEATURE_ANY);
    const ValueId staple = Value(FEATURE_FINISHINGS, u"staple");
    const ValueId punch = Value(FEATURE_FINISHINGS, u"punch");
    const FeatureIdWithContext x = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    const FeatureIdWithContext y = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION});
    const FeatureIdWithContext type = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    // Gives the state held before an import. The instances of a pair are filled by the same
    // function, so a later difference comes from the way the destination was prepared.
    const auto fill = [&](Settings& s) {
        s.SetIntegerValue(Key({FEATURE_COPIES}), 3);
        s.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        s.SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"held"));
        s.SetOptionsList(Key({FEATURE_FINISHINGS}), {staple, punch});
        s.SetDimensionValue(x, Dimension(210, Dimension::UNITS_MMS));
        s.SetDimensionValue(y, Dimension(297, Dimension::UNITS_MMS));
        s.SetOptionValue(type, Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        s.SetOptionValue(Key({FEATURE_SHEET_COLLATE}), Value(FEATURE_SHEET_COLLATE, u"collated"), true);
        s.SetIsSpecified(Key({FEATURE_SHEET_COLLATE}), false);
        s.SetIntegerValue(Key({FEATURE_TIME_ZONE_OFFSET}), 60);
        s.SetDateTimeValue(Key({when}), UtcTime(1700000000));
    };
    // No observer and no list-of-features notifier: nothing is reported.
    FeatureChangeObserverManager quietChanges(CKString(u"DataModelFeatureChangeObserverManager"));
    // Makes instances on a change manager without observers, the condition under which an import
    // prepares its destination on the way. The manager must outlive them.
    const auto quiet = [&] {
        return std::make_unique<Settings>(SettingsContext(SETTINGS_TEMP, quietChanges, events, &filters, nullptr,
                                                          nullptr, &policies, nullptr, false, IOECONTEXT_EXCLUSIVE,
                                                          true, false, 0));
    };
    // The record sets.
    const std::unique_ptr<Settings> source = quiet();
    fill(*source);
    const AttributeBytesRawList all = Export(*source);
    const std::unique_ptr<Settings> partly = quiet();
    // A selection of the held settings: copies changed from 3 to 5, the width equal, one list item
    // fewer and the job name unspecified. Sides, height, media type, sheet-collate and the zone
    // are left out, so preparation has to deal with them.
    partly->SetIntegerValue(Key({FEATURE_COPIES}), 5);
    partly->SetDimensionValue(x, Dimension(210, Dimension::UNITS_MMS));
    partly->SetOptionsList(Key({FEATURE_FINISHINGS}), {punch});
    partly->SetDateTimeValue(Key({when}), UtcTime(1700000000));
    partly->SetStringValue(Key({FEATURE_JOB_NAME}), CKString(u"held"));
    partly->SetIsSpecified(Key({FEATURE_JOB_NAME}), false);
    const AttributeBytesRawList some = Export(*partly);
    // Adds to a copy of the partial records a second record for copies and one that gives
    // media-col an integer, so the import meets a member twice and a collection named as a scalar.
    AttributeBytesRawList odd = some;
    odd.AddAttributeBytes(AttributeBytes(FeatureRecord(FEATURE_COPIES), AttributeBytesIntegerValue(7, true)));
    odd.AddAttributeBytes(AttributeBytes(FeatureRecord(FEATURE_MEDIA_COL), AttributeBytesIntegerValue(1, true)));
    // Names media-col a second time, now with all its members, so members left over after the
    // first record are reached by a later one.
    AttributeBytesRawList twice = some;
    twice.AddAttributeBytes(*Find(all, FEATURE_MEDIA_COL));
    const AttributeBytesRawList none;

    struct Case {
        const char* name;
        const AttributeBytesRawList* records;
    };
    const Case cases[] = {{"all", &all}, {"some", &some}, {"odd", &odd}, {"collection twice", &twice}, {"none", &none}};
    for (const Case& c : cases) {
        for (const auto action : {AttributeTranslator::E_ACTION_REPLACE, AttributeTranslator::E_ACTION_MERGE}) {
            const std::unique_ptr<Settings> onTheWay = quiet();
            const std::unique_ptr<Settings> first = quiet();
            fill(*onTheWay);
            fill(*first);
            for (int round = 0; round < 2; ++round) {
                // This side keeps the translator's default; the other switches preparation on the
                // way off, so its whole destination is prepared before the first record is read.
                Import(*onTheWay, *c.records, action);
                AttributeBytesListTranslator whole(All(), *first);
                whole.SetPreparesOnTheWay(false);
                whole.ImportSettings(*c.records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
                EXPECT_EQ(Export(*onTheWay), Export(*first)) << c.name << " " << action << " " << round;
                UtcTime a(0), b(0);
                // Compares the getters' answers as well as the offsets: the records may leave the
                // date-time out, in which case both must hold it in the same state.
                ASSERT_EQ(onTheWay->GetDateTimeValue(Key({when}), a), first->GetDateTimeValue(Key({when}), b));
                EXPECT_EQ(a.HasOriginalTimeZoneOffset(), b.HasOriginalTimeZoneOffset()) << c.name;
            }
            // The comparison with the address of some selects that one case. Two routes that both
            // did nothing would agree with each other, so the results are checked here against
            // fixed values.
            if (c.records == &some && action == AttributeTranslator::E_ACTION_REPLACE) {
                // Not a vacuous match: what the records leave out is unspecified.
                int32_t copies = 0;
                EXPECT_EQ(onTheWay->GetIntegerValue(Key({FEATURE_COPIES}), copies), 1);
                EXPECT_EQ(copies, 5);
                EXPECT_TRUE(onTheWay->IsSpecified(x));
                EXPECT_FALSE(onTheWay->IsSpecified(y));
                EXPECT_FALSE(onTheWay->IsSpecified(type));
                EXPECT_FALSE(onTheWay->IsSpecified(Key({FEATURE_SIDES})));
                EXPECT_FALSE(onTheWay->IsSpecified(Key({FEATURE_JOB_NAME})));
                EXPECT_FALSE(onTheWay->IsSpecified(Key({FEATURE_TIME_ZONE_OFFSET})));
                // Of the two held items only punch is in the records.
                EXPECT_EQ(onTheWay->GetNumberOfListItems(Key({FEATURE_FINISHINGS})), 1u);
                EXPECT_TRUE(onTheWay->IsSpecified(Key({when})));
            }
        }
    }
}

// A quiet import reads a record of the value a member holds as a change of
// its specified state alone, inside collections too; a filter that refuses
// a setting keeps it as it was, its state included, and a record of another
// value replaces the held one. Each import is checked against the same
// import with the whole destination prepared first.
TEST_F(BytesTest, QuietImportOfHeldScalarsTakesTheirStatesAndKeepsToTheFilter)
{
    // Refuses copies and the media type on import, one at the top and one inside a collection, and
    // leaves exports alone so that the results can still be read in full.
    class Refusing final : public AllFeaturesAttributeFilter {
    public:
        Refusing() : AllFeaturesAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, E_INCLUDE_UNSPECIFIED) {}
        bool IsIncludedOnImport(const SettingIdWithContext& setting, bool isList) const override
        {
            const tagFeatureEnum feature = setting.GetSetting().GetFeatureEnum();
            return feature != FEATURE_COPIES && feature != FEATURE_MEDIA_TYPE &&
                   AllFeaturesAttributeFilter::IsIncludedOnImport(setting, isList);
        }
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<Refusing>(); }
    };
    const FeatureIdWithContext copies = Key({FEATURE_COPIES});
    const FeatureIdWithContext sides = Key({FEATURE_SIDES});
    const FeatureIdWithContext name = Key({FEATURE_JOB_NAME});
    const FeatureIdWithContext type = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
    const FeatureIdWithContext width = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION});
    FeatureChangeObserverManager quietChanges(CKString(u"DataModelFeatureChangeObserverManager"));
    // Makes a filled instance. Source and destinations start from the same values, so the records
    // differ from what is held only in what the test changes in the source.
    const auto quiet = [&] {
        auto s = std::make_unique<Settings>(SettingsContext(SETTINGS_TEMP, quietChanges, events, &filters, nullptr,
                                                            nullptr, &policies, nullptr, false, IOECONTEXT_EXCLUSIVE,
                                                            true, false, 0));
        s->SetIntegerValue(copies, 3);
        s->SetOptionValue(sides, Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
        s->SetStringValue(name, CKString(u"held"));
        s->SetIsSpecified(name, false);
        s->SetOptionValue(type, Value(FEATURE_MEDIA_TYPE, u"stationery"), true);
        s->SetDimensionValue(width, Dimension(210, Dimension::UNITS_MMS));
        return s;
    };
    // The records: copies and the media type unspecified, the name
    // specified, the width changed; sides as held.
    const std::unique_ptr<Settings> source = quiet();
    // Two states go from specified to unspecified and one the other way, all with equal values;
    // the width is the one real change of value.
    source->SetIsSpecified(copies, false);
    source->SetIsSpecified(type, false);
    source->SetIsSpecified(name, true);
    source->SetDimensionValue(width, Dimension(211, Dimension::UNITS_MMS));
    const AttributeBytesRawList records = Export(*source);

    struct Case {
        bool refusing;
        // The states expected after the import, not those set before it; both settings start out
        // specified.
        bool copiesSpecified, typeSpecified;
    };
    // Without refusal the unspecified records are taken, so both end unspecified. With refusal
    // both stay specified as they were.
    for (const Case& c : {Case{false, false, false}, Case{true, true, true}}) {
        // Makes a new filter each time it is called, because the two imports of a round each take
        // ownership of one.
        const auto filter = [&]() -> std::unique_ptr<AttributeFilter> {
            if (c.refusing)
                return std::make_unique<Refusing>();
            return All();
        };
        const std::unique_ptr<Settings> onTheWay = quiet();
        const std::unique_ptr<Settings> first = quiet();
        for (int round = 0; round < 2; ++round) {
            Import(*onTheWay, records, AttributeTranslator::E_ACTION_REPLACE, filter());
            AttributeBytesListTranslator whole(filter(), *first);
            whole.SetPreparesOnTheWay(false);
            whole.ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
            EXPECT_EQ(Export(*onTheWay), Export(*first)) << c.refusing << " " << round;
            EXPECT_EQ(onTheWay->IsSpecified(copies), c.copiesSpecified) << c.refusing << " " << round;
            EXPECT_EQ(onTheWay->IsSpecified(type), c.typeSpecified) << c.refusing << " " << round;
            EXPECT_TRUE(onTheWay->IsSpecified(sides)) << c.refusing << " " << round;
            EXPECT_TRUE(onTheWay->IsSpecified(name)) << c.refusing << " " << round;
            int32_t held = 0;
            // 1 for a specified value, 2 for an unspecified one.
            EXPECT_EQ(onTheWay->GetIntegerValue(copies, held), c.copiesSpecified ? 1 : 2);
            // The number stays 3 in both cases: an unspecified record with the same value changes
            // the state, a refused one changes nothing.
            EXPECT_EQ(held, 3);
            Dimension now;
            ASSERT_EQ(onTheWay->GetDimensionValue(width, now), 1);
            // The expected length goes through the same conversion as the held one, so both sides
            // are the same kind of value.
            EXPECT_EQ(now.GetValue(Dimension::UNITS_MMS),
                      Dimension(211, Dimension::UNITS_MMS).GetValue(Dimension::UNITS_MMS));
        }
    }
}

// A quiet REPLACE of a held list of values by records of items ends with
// the records' items in their order and with their flags, whether they are
// the held ones, the held ones unspecified, reordered, with an item's flag
// changed, or named beyond the import's limit for names (skipped and
// counted); each import as with the destination prepared first.
TEST_F(BytesTest, QuietReplaceOfAHeldListGivesTheRecordsItems)
{
    const FeatureIdWithContext finishings = Key({FEATURE_FINISHINGS});
    const ValueId staple = Value(FEATURE_FINISHINGS, u"staple");
    const ValueId punch = Value(FEATURE_FINISHINGS, u"punch");
    FeatureChangeObserverManager quietChanges(CKString(u"DataModelFeatureChangeObserverManager"));
    const auto quiet = [&] {
        auto s = std::make_unique<Settings>(SettingsContext(SETTINGS_TEMP, quietChanges, events, &filters, nullptr,
                                                            nullptr, &policies, nullptr, false, IOECONTEXT_EXCLUSIVE,
                                                            true, false, 0));
        s->SetOptionsList(finishings, {staple, punch});
        // Its items as an import leaves them (which is when they are held).
        Import(*s, Export(*s));
        return s;
    };
    // Makes an instance with the held list, lets the caller change it and exports it, so each
    // record set differs from the held state by one change.
    const auto recordsOf = [&](const std::function<void(Settings&)>& change) {
        const std::unique_ptr<Settings> source = quiet();
        change(*source);
        return Export(*source);
    };
    const AttributeBytesRawList same = recordsOf([](Settings&) {});
    const AttributeBytesRawList unspecified = recordsOf([&](Settings& s) { s.SetIsSpecified(finishings, false); });
    const AttributeBytesRawList reordered = recordsOf([&](Settings& s) { s.SetOptionsList(finishings, {punch, staple}); });
    const AttributeBytesRawList itemFlag = recordsOf([&](Settings& s) {
        s.SetIsSpecified(FeatureIdWithContext(FeatureId(FEATURE_FINISHINGS), ListOfValuesItemId(1)), false);
    });
    // Records by name that spend the limit before the list's items come.
    AttributeBytesRawList spent;
    // Fills the import's limit for records by name with names that no feature has. When the list's
    // record follows, its items, which are named by name too, are beyond the limit.
    for (uint32_t i = 0; i < AttributeBytesListTranslator::kuMaxNamedRecordsPerImport; ++i)
        spent.AddAttributeBytes(AttributeBytes(std::make_unique<AttributeBytesNewFeatureId>(CKString(u"no-such-feature")),
                                               AttributeBytesIntegerValue(1, true)));
    spent.AddAttributeBytes(*Find(same, FEATURE_FINISHINGS));
    const AttributeBytes* named = Find(same, FEATURE_FINISHINGS);
    ASSERT_NE(named, nullptr);

    struct Case {
        const char* name;
        const AttributeBytesRawList* records;
        uint32_t items;
    };
    // The number is the count of items expected afterwards. With the names spent it is 0: the held
    // list has been replaced, and none of the items that should refill it is read.
    const Case cases[] = {{"same", &same, 2},           {"unspecified", &unspecified, 2},
                          {"reordered", &reordered, 2}, {"item flag", &itemFlag, 2},
                          {"names spent", &spent, 0}};
    for (const Case& c : cases) {
        const std::unique_ptr<Settings> onTheWay = quiet();
        const std::unique_ptr<Settings> first = quiet();
        for (int round = 0; round < 2; ++round) {
            // Both translators are kept by name so that their counts of skipped records can be
            // compared; the quick route has to count skipped items just as the other does.
            AttributeBytesListTranslator quick(All(), *onTheWay);
            quick.ImportSettings(*c.records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
            AttributeBytesListTranslator whole(All(), *first);
            whole.SetPreparesOnTheWay(false);
            whole.ImportSettings(*c.records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
            const AttributeBytesRawList read = Export(*onTheWay);
            EXPECT_EQ(read, Export(*first)) << c.name << " " << round;
            EXPECT_EQ(quick.GetLastImportSkippedByLimits(), whole.GetLastImportSkippedByLimits()) << c.name;
            EXPECT_EQ(onTheWay->GetNumberOfListItems(finishings), c.items) << c.name << " " << round;
            // An empty list has no record in an export, so there is nothing to find in the case
            // with the names spent.
            if (c.items != 0) {
                const AttributeBytes* list = Find(read, FEATURE_FINISHINGS);
                ASSERT_NE(list, nullptr) << c.name;
                EXPECT_EQ(*list, *Find(*c.records, FEATURE_FINISHINGS)) << c.name << " " << round;
            }
        }
    }
    // Not a vacuous match: the held items are named by their values' names.
    const auto& items = static_cast<const AttributeBytesListValue&>(named->GetAttributeBytesValue()).GetList();
    ASSERT_EQ(items.Records().size(), 2u);
    // If items were named in another way, the limit for names would not touch them, and the last
    // case would not test what it claims to.
    EXPECT_EQ(static_cast<const AttributeBytesOptionValue&>(items.Records()[0]->GetAttributeBytesValue())
                  .GetValue()
                  .GetIdType(),
              E_ABID_NEW_VALUE);
}

// A quiet import of a collection the records hold again takes the
// collection's specified state from its record, either way, inside a
// specified or an unspecified collection.
TEST_F(BytesTest, QuietImportOfAHeldCollectionTakesItsState)
{
    // Path of the inner collection, whose own specified flag is what the import has to carry over.
    const FeatureIdWithContext size = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    FeatureChangeObserverManager quietChanges(CKString(u"DataModelFeatureChangeObserverManager"));
    const FeatureIdWithContext media = Key({FEATURE_MEDIA_COL});
    // The flags are cleared after the members are set, so the collections hold the same values in
    // each variant and differ in their state alone.
    const auto quiet = [&](bool sizeSpecified, bool mediaSpecified) {
        auto s = std::make_unique<Settings>(SettingsContext(SETTINGS_TEMP, quietChanges, events, &filters, nullptr,
                                                            nullptr, &policies, nullptr, false, IOECONTEXT_EXCLUSIVE,
                                                            true, false, 0));
        s->SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                             Dimension(210, Dimension::UNITS_MMS));
        s->SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                             Dimension(297, Dimension::UNITS_MMS));
        s->SetOptionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Value(FEATURE_MEDIA_TYPE, u"stationery"),
                          true);
        if (!sizeSpecified)
            s->SetIsSpecified(size, false);
        if (!mediaSpecified)
            s->SetIsSpecified(media, false);
        return s;
    };
    // With the media collection unspecified, its members count as
    // unspecified whatever their own states, which the records still carry.
    for (const bool mediaSpecified : {true, false})
    for (const bool heldSpecified : {true, false}) {
        // The records give media-size the opposite of the held state, while the state of media-col
        // is the same on both sides. Together the two loops cover four combinations.
        const AttributeBytesRawList records = Export(*quiet(!heldSpecified, mediaSpecified));
        const std::unique_ptr<Settings> onTheWay = quiet(heldSpecified, mediaSpecified);
        const std::unique_ptr<Settings> first = quiet(heldSpecified, mediaSpecified);
        // The held collection's own state differs from its record's.
        ASSERT_NE(Export(*onTheWay), records);
        ASSERT_EQ(onTheWay->IsSpecified(media), mediaSpecified);
        for (int round = 0; round < 2; ++round) {
            Import(*onTheWay, records);
            AttributeBytesListTranslator whole(All(), *first);
            whole.SetPreparesOnTheWay(false);
            whole.ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE);
            EXPECT_EQ(Export(*onTheWay), Export(*first)) << heldSpecified << " " << round;
            // Stronger than the agreement of the two routes: the result must equal the records
            // themselves, also in the second round, when the states are equal already.
            EXPECT_EQ(Export(*onTheWay), records) << heldSpecified << " " << round;
            // Below an unspecified media-col the getter answers unspecified for media-size
            // whatever its own flag is, so the direct check makes sense only in a specified one.
            // The comparison of records above covers the other case.
            if (mediaSpecified) {
                EXPECT_EQ(onTheWay->IsSpecified(size), !heldSpecified) << heldSpecified << " " << round;
            }
            EXPECT_EQ(onTheWay->IsSpecified(media), mediaSpecified) << heldSpecified << " " << round;
        }
    }
}
