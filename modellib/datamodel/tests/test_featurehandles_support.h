/*
 * Lets tests run feature handles and views against in-memory collaborators whose answers are set
 * up through public members and whose calls are partly counted or recorded. A typed read goes
 * through Read and Find to a map keyed by the whole setting context; a typed write goes through
 * Store, which replaces the entry and then reports the change. Lists have no object of their own:
 * their items are deduced from the keys, so deleting an item means rewriting the keys behind it.
 * Capabilities are looked up by leaf feature alone, while defaults need the exact context. Model
 * ties one of each together and hands them to FeatureRefComponents.
 */
#pragma once
// Small stand-ins for the collaborators of the feature handles and the
// capability views: current settings (a map from key to value, optionally
// reporting to a real SettingsNotificationManager), feature services,
// policies, capabilities, defaults and a state-info manager.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/SettingsNotificationManager.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"

namespace handletest {

// Lets plain numbers from loops and literals serve as feature enums. The cast makes no check that
// the number belongs to a known feature.
inline DataModelIds::tagFeatureEnum F(int32_t n)
{
    return static_cast<DataModelIds::tagFeatureEnum>(n);
}

// The first vocabulary feature with the syntax and the unique syntax.
inline DataModelIds::tagFeatureEnum FindFeature(AttributeValueKinds::AttributeValueEnum syntax,
                                                AttributeValueKinds::AttributeValueEnum unique, bool needParent = false)
{
    // Some numbers in the range may make FeatureId or its queries throw; the empty catch passes
    // over them so that the search goes on with the next number.
    for (int32_t f = 3; f <= DataModelIds::kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            FeatureId id(F(f));
            if (id.GetSyntax() == syntax && id.GetUniqueSyntax() == unique &&
                (!needParent || id.IsContextParentFeature()))
                return F(f);
        } catch (...) {
        }
    }
    // FEATURE_ANY doubles as the "nothing found" answer, so a caller has to rule it out before
    // using the result as a real feature.
    return DataModelIds::FEATURE_ANY;
}

// std::map treats two keys as the same when neither is less than the other, so LessThan alone
// decides which contexts share an entry.
struct KeyLess {
    bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const { return a.LessThan(b); }
};

// Pushes the numbers in order, so the last one becomes the leaf: Key({a, b}) is feature b in the
// context of a. Each number is pushed as a feature, so a key that runs through a list item has to
// be built with PushListOfValuesItemId instead. An empty list gives a default-constructed key.
inline FeatureIdWithContext Key(std::initializer_list<int32_t> features)
{
    FeatureIdWithContext key;
    for (int32_t f : features)
        key.PushFeature(FeatureId(F(f)));
    return key;
}

class FakeSettings : public IFeatureRefSettings {
public:
    using Map = std::map<FeatureIdWithContext, std::unique_ptr<AttributeValue>, KeyLess>;
    // A test may fill this map directly; doing so bypasses Store, so nothing is reported and
    // throwOnWrite is not consulted.
    Map values;
    // Not owned. While it is null, writes and deletions work but are not reported to anyone.
    SettingsNotificationManager* notifications = nullptr;
    // Consulted by Store alone: SetIsSpecified, the erasing branches and the list deletions go
    // through even when it is set.
    bool throwOnWrite = false;

    SettingsInstanceId GetSettingsInstanceId() const override { return DataModelIds::SETTINGS_CURRENT; }

    // Returns a pointer into the map, or null when there is no entry. The object belongs to the
    // map and dies as soon as a Store replaces it or a deletion drops it.
    const AttributeValue* Find(const SettingIdWithContext& setting) const
    {
        auto it = values.find(FeatureIdWithContext(setting));
        return it == values.end() ? nullptr : it->second.get();
    }
    // A value of another kind counts as absent, which is also what makes the static_cast valid. In
    // that case out is left alone. An unspecified value still sets out, and only the return code
    // tells it from a specified one.
    template <class V>
    int32_t Read(const SettingIdWithContext& setting, AttributeValueKinds::AttributeValueEnum kind, const V*& out) const
    {
        const AttributeValue* v = Find(setting);
        if (!v || v->GetAttributeValueType() != kind)
            return E_ABSENT;
        out = static_cast<const V*>(v);
        return v->IsSpecified() ? E_SPECIFIED : E_UNSPECIFIED;
    }
    // All typed setters end here. The refusal comes before the map is touched, so a failed write
    // keeps the old value and reports nothing. The report follows the assignment, so an observer
    // that reads the setting back sees the new value.
    void Store(const SettingIdWithContext& setting, std::unique_ptr<AttributeValue> value)
    {
        if (throwOnWrite)
            throw std::runtime_error("write refused");
        values[FeatureIdWithContext(setting)] = std::move(value);
        Report(setting);
    }
    // Reports without comparing old and new, so writing the same value twice gives two reports.
    void Report(const SettingIdWithContext& setting)
    {
        if (notifications)
            notifications->ReportChange(setting, DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    }

// Opens a typed getter and stops right after "if (v)", so the statement or braced block written
// behind the macro becomes the body of that if. The output parameters are therefore filled only
// when Read found a value of the right kind, and keep the caller's contents otherwise. They are
// variadic because a getter may have two or three of them, separated by commas.
#define HANDLETEST_READER(Name, Type, Kind, ...)                                                    \
    int32_t Name(const SettingIdWithContext& s, __VA_ARGS__) const override                        \
    {                                                                                              \
        const Type* v = nullptr;                                                                   \
        int32_t r = Read(s, AttributeValueKinds::Kind, v);                                         \
        if (v)
// Closes what HANDLETEST_READER opened and returns the code from Read. The two macros must be used
// as a pair, since neither has balanced braces alone.
#define HANDLETEST_END \
    return r;          \
    }

    HANDLETEST_READER(GetBooleanValue, BooleanValue, AVTE_BOOLEAN, bool& out) out = v->GetValue();
    HANDLETEST_END
    HANDLETEST_READER(GetBytesValue, BytesValue, AVTE_BYTES, ByteBuffer& out) out = v->GetValue();
    HANDLETEST_END
    HANDLETEST_READER(GetDateTimeValue, DateTimeValue, AVTE_DATETIME, UtcTime& out) out = v->GetValue();
    HANDLETEST_END
    HANDLETEST_READER(GetDimensionValue, DimensionValue, AVTE_DIMENSION, Dimension& out) out = v->GetValue();
    HANDLETEST_END
    HANDLETEST_READER(GetIntegerValue, IntegerValue, AVTE_INTEGER, int32_t& out) out = v->GetValue();
    HANDLETEST_END
    HANDLETEST_READER(GetOptionValue, OptionValue, AVTE_OPTION, ValueId& out) out = v->GetValueIdValueStaticCast();
    HANDLETEST_END
    HANDLETEST_READER(GetRangeValue, RangeOfIntegerValue, AVTE_RANGEOFINTEGER, int32_t& lo, int32_t& hi)
    {
        lo = v->GetLowerBound();
        hi = v->GetUpperBound();
    }
    HANDLETEST_END
    HANDLETEST_READER(GetRangeOfDimensionValue, RangeOfDimensionValue, AVTE_RANGEOFDIMENSION, Dimension& lo,
                      Dimension& hi)
    {
        lo = v->GetLowerBound();
        hi = v->GetUpperBound();
    }
    HANDLETEST_END
    HANDLETEST_READER(GetResolutionValue, ResolutionValue, AVTE_RESOLUTION, int32_t& cf, int32_t& f, int32_t& u)
    {
        cf = v->GetCrossFeedValue();
        f = v->GetFeedValue();
        u = v->GetUnits();
    }
    HANDLETEST_END
    HANDLETEST_READER(GetStringValue, StringValue, AVTE_STRING, CKString& out) out = v->GetValue();
    HANDLETEST_END
#undef HANDLETEST_READER
#undef HANDLETEST_END

    void SetBooleanValue(const SettingIdWithContext& s, bool v) override { Store(s, std::make_unique<BooleanValue>(v)); }
    void SetBytesValue(const SettingIdWithContext& s, const ByteBuffer& v) override
    {
        Store(s, std::make_unique<BytesValue>(v));
    }
    void SetDateTimeValue(const SettingIdWithContext& s, const UtcTime& v) override
    {
        Store(s, std::make_unique<DateTimeValue>(v));
    }
    void SetDimensionValue(const SettingIdWithContext& s, const Dimension& v) override
    {
        Store(s, std::make_unique<DimensionValue>(v));
    }
    void SetIntegerValue(const SettingIdWithContext& s, int32_t v) override { Store(s, std::make_unique<IntegerValue>(v)); }
    // The flag is set before Store, so the report goes out when the option already has its final
    // specified state.
    void SetOptionValue(const SettingIdWithContext& s, const ValueId& v, bool specified) override
    {
        auto value = std::make_unique<OptionValue>(v);
        value->SetIsSpecified(specified);
        Store(s, std::move(value));
    }
    void SetRangeValue(const SettingIdWithContext& s, int32_t lo, int32_t hi) override
    {
        Store(s, std::make_unique<RangeOfIntegerValue>(lo, hi));
    }
    void SetRangeOfDimensionValue(const SettingIdWithContext& s, const Dimension& lo, const Dimension& hi) override
    {
        Store(s, std::make_unique<RangeOfDimensionValue>(lo, hi));
    }
    void SetResolutionValue(const SettingIdWithContext& s, int32_t cf, int32_t f, int32_t u) override
    {
        Store(s, std::make_unique<ResolutionValue>(cf, f, u));
    }
    void SetStringValue(const SettingIdWithContext& s, const CKString& v) override
    {
        Store(s, std::make_unique<StringValue>(v));
    }

    bool IsSpecified(const SettingIdWithContext& s) const override
    {
        const AttributeValue* v = Find(s);
        return v && v->IsSpecified();
    }
    // Changes the flag in place. A setting without an entry does not get one, but the report is
    // sent in both cases.
    void SetIsSpecified(const SettingIdWithContext& s, bool specified) override
    {
        auto it = values.find(FeatureIdWithContext(s));
        if (it != values.end())
            it->second->SetIsSpecified(specified);
        Report(s);
    }
    // A null value means "clear": the entry is erased, and this path does not go through Store.
    // The last argument has no effect here.
    void SetValueOrClear(const SettingIdWithContext& s, const AttributeValue* v, bool) override
    {
        if (v)
            Store(s, v->Clone());
        else
            values.erase(FeatureIdWithContext(s));
    }
    void SetValue(const SettingIdWithContext& s, const AttributeValue& v) override { Store(s, v.Clone()); }
    // The clone is complete before Store replaces the target, so copying a setting onto itself
    // keeps its value. A source without an entry removes the target's entry.
    void CopyValue(const SettingIdWithContext& source, const SettingIdWithContext& target) override
    {
        ++copies;
        if (const AttributeValue* v = Find(source))
            Store(target, v->Clone());
        else
            values.erase(FeatureIdWithContext(target));
    }
    // The caller owns the copy. For an absent setting, out is reset to null, so an earlier content
    // of the pointer does not survive.
    int32_t GetAttributeValueCopy(const SettingIdWithContext& s, std::unique_ptr<AttributeValue>& out) const override
    {
        const AttributeValue* v = Find(s);
        out = v ? v->Clone() : nullptr;
        return !v ? E_ABSENT : v->IsSpecified() ? E_SPECIFIED : E_UNSPECIFIED;
    }

    // The index of the item right after the list in key, or -1.
    static int64_t ItemAfter(const FeatureIdWithContext& key, const SettingIdWithContext& list)
    {
        // The length test comes first so that entry n exists when it is fetched below; it also
        // rules out the list's own key. For a list {L}, the key {L, item 2, X} gives 2, while {L}
        // and {L, X} give -1.
        const uint32_t n = list.GetNumberOfEntries();
        if (key.GetNumberOfEntries() <= n || !key.StartsWith(list))
            return -1;
        const AttributeId& e = key.GetEntry(n);
        if (e.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            return -1;
        return static_cast<const ListOfValuesItemId&>(e).GetItemIndex();
    }
    // The size is the highest index in use plus one, not the number of entries. Items 0 and 3
    // alone make a list of 4, and several settings inside one item count once. Keys outside the
    // list give -1 + 1 = 0, so an unknown list has size 0.
    uint32_t GetNumberOfListItems(const SettingIdWithContext& list) const override
    {
        int64_t count = 0;
        for (const auto& entry : values)
            count = std::max(count, ItemAfter(entry.first, list) + 1);
        return static_cast<uint32_t>(count);
    }
    // Deletes the items and moves the later ones down.
    void DeleteIndexes(const SettingIdWithContext& list, std::set<uint32_t> deleted)
    {
        // Keys in a std::map cannot be changed in place, so the survivors move to a new map under
        // their new keys. The old map holds emptied pointers from the first move on, until the
        // assignment at the end replaces it.
        Map kept;
        for (auto& entry : values) {
            const int64_t index = ItemAfter(entry.first, list);
            if (index < 0) {
                kept.emplace(entry.first, std::move(entry.second));
                continue;
            }
            if (deleted.count(static_cast<uint32_t>(index)))
                continue;
            // An item moves down by the number of deleted indexes below its own. With 1 and 3
            // deleted, item 0 stays, item 2 becomes 1 and item 4 becomes 2. The survivors keep
            // their order and get distinct keys.
            uint32_t below = 0;
            for (uint32_t d : deleted)
                below += d < index ? 1 : 0;
            // Rebuilds the key entry by entry. Only the entry right behind the list is renumbered;
            // item ids deeper in the key belong to nested lists and are copied unchanged.
            FeatureIdWithContext moved;
            const uint32_t n = list.GetNumberOfEntries();
            for (uint32_t i = 0; i < entry.first.GetNumberOfEntries(); ++i) {
                const AttributeId& e = entry.first.GetEntry(i);
                if (i == n)
                    moved.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(index) - below));
                else if (e.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                    moved.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(e));
                else
                    moved.PushSetting(static_cast<const SettingId&>(e));
            }
            kept.emplace(moved, std::move(entry.second));
        }
        values = std::move(kept);
    }
    // The size is taken before the deletion because the notification needs the old count.
    // Collecting the indexes in a set keeps a repeated item from being counted twice when later
    // items move down; the notification still gets the caller's vector as it was.
    bool DeleteListItems(const SettingIdWithContext& list, const std::vector<ListOfValuesItemId>& items) override
    {
        const uint32_t before = GetNumberOfListItems(list);
        std::set<uint32_t> deleted;
        for (const auto& item : items)
            deleted.insert(item.GetItemIndex());
        DeleteIndexes(list, deleted);
        if (notifications)
            notifications->ReportListItemsDeleted(list, items, before);
        return true;
    }
    // Splits the setting into its list and the leaf item id. If the leaf is not a list item, id
    // stays null and nothing is deleted.
    bool DeleteListItem(const SettingIdWithContext& item) override
    {
        SettingIdWithContext::ItemIdPtr id;
        std::unique_ptr<SettingIdWithContext> list = item.GetWithoutLeafListOfValuesItemId(id);
        if (!id)
            return false;
        return DeleteListItems(*list, {*id});
    }
    // Gathers all indexes first and deletes them in one pass, because deleting one at a time would
    // renumber the rest during the loop. Returns false for a list that was already empty.
    bool DeleteAllListItems(const SettingIdWithContext& list) override
    {
        std::set<uint32_t> all;
        for (uint32_t i = 0; i < GetNumberOfListItems(list); ++i)
            all.insert(i);
        DeleteIndexes(list, all);
        return !all.empty();
    }
    // Only records the pair of indexes; the stored values keep their places. A test checks the
    // request in swapped, not its effect.
    bool SwapListItems(const SettingIdWithContext&, const ListOfValuesItemId& a, const ListOfValuesItemId& b) override
    {
        swapped.emplace_back(a.GetItemIndex(), b.GetItemIndex());
        return true;
    }

    // Counts calls of CopyValue, including those that found no source and erased the target.
    int copies = 0;
    std::vector<std::pair<uint32_t, uint32_t>> swapped;
};

// Feature services that count the transactions they open and the
// deliveries they start; the references close on a real manager.
class FakeServices : public servicestest::PartsFeatureServices {
public:
    // A reference ends up in closedKeep or closedUndo when it is closed, or in abandoned when it
    // is destroyed while still open, so a test can tell a forgotten Close from a deliberate undo.
    struct Log {
        int opened = 0;
        int closedKeep = 0;
        int closedUndo = 0;
        int abandoned = 0;
        int notified = 0;
    };
    class CountingTransactionRef : public TransactionRef {
    public:
        CountingTransactionRef(TransactionManager& manager, Log& log) : TransactionRef(manager, false), m_log(log)
        {
            ++m_log.opened;
        }
        // IsClosed still gives the state the user left behind, because the base class destructor
        // runs after this body.
        ~CountingTransactionRef() override
        {
            if (!IsClosed())
                ++m_log.abandoned;
        }
        // Counts after the base class has closed, so a Close that throws is not counted as done.
        void Close(bool keep) override
        {
            TransactionRef::Close(keep);
            ++(keep ? m_log.closedKeep : m_log.closedUndo);
        }

    private:
        // Refers to the log inside FakeServices, so a reference must not outlive the services that
        // handed it out.
        Log& m_log;
    };

    Log log;
    // Has neither feature services nor an observer manager behind it: the two null pointers are
    // the arguments for them.
    TransactionManager transactions{nullptr, nullptr, 1};

    std::unique_ptr<TransactionRef> GetOpenTransactionRef() override
    {
        return std::make_unique<CountingTransactionRef>(transactions, log);
    }
    // The count, then the real delivery when the test gave a manager.
    void NotifyObservers() override
    {
        ++log.notified;
        if (parts.featureChanges)
            PartsFeatureServices::NotifyObservers();
    }
};

class FakePolicies : public servicestest::PlainPolicies {
public:
    // One answer for all features, whatever context is asked about.
    bool required = false, readOnly = false;
    std::set<int32_t> imported, exported, printed;
    // The contexts the job-ticket tests were asked about.
    mutable std::vector<FeatureIdWithContext> asked;

    bool IsRequiredFeature(const SettingIdWithContext&, bool) const override { return required; }
    bool IsReadOnlyFeature(const FeatureIdWithContext&, bool) const override { return readOnly; }
    // The only one of the three questions that is recorded in asked; the export and print
    // questions leave no trace. The whole context is kept, though the answer depends on the
    // feature number alone.
    bool IsImportKpifCapableFeature(const FeatureIdWithContext& f) const override
    {
        asked.push_back(f);
        return imported.count(f.GetFeatureId().GetFeatureEnum()) > 0;
    }
    bool IsExportKpifCapableFeature(const FeatureIdWithContext& f) const override
    {
        return exported.count(f.GetFeatureId().GetFeatureEnum()) > 0;
    }
    bool IsPrintedKpifCapableFeature(const FeatureIdWithContext& f) const override
    {
        return printed.count(f.GetFeatureId().GetFeatureEnum()) > 0;
    }
};

// Capabilities keyed by the leaf feature number.
class FakeCapabilities : public servicestest::PlainCapabilities {
public:
    using servicestest::PlainCapabilities::GetOptions;
    using servicestest::PlainCapabilities::GetValueIdForStringValue;
    // In this map and those below, a feature without an entry is one for which no capability was
    // found, which the getters report through their result or the found flag.
    std::map<int32_t, std::pair<Dimension, Dimension>> dimensionRanges;
    std::map<int32_t, std::pair<int32_t, int32_t>> integerRanges;
    std::map<int32_t, std::vector<RangeOfInteger>> rangeLists;
    std::map<int32_t, std::vector<ValueId>> options;
    std::map<int32_t, std::vector<Resolution>> resolutions;
    std::map<int32_t, CKString> characters;
    std::map<int32_t, std::vector<std::vector<int32_t>>> supportedFeatures;
    // Empty at first, so no feature counts as supported until a test adds its number.
    std::set<int32_t> supported;
    std::set<int32_t> userDefinable;

    // Drops the context, so the same feature under two different parents gets the same answer.
    static int32_t Leaf(const SettingIdWithContext& s) { return s.GetSetting().GetFeatureEnum(); }

    // When no range is known, lo and hi keep what the caller had in them, so the return value must
    // be checked first.
    bool GetDimensionRange(const FeatureIdWithContext& f, Dimension& lo, Dimension& hi) const override
    {
        auto it = dimensionRanges.find(Leaf(f));
        if (it == dimensionRanges.end())
            return false;
        lo = it->second.first;
        hi = it->second.second;
        return true;
    }
    bool GetIntegerRange(const FeatureIdWithContext& f, int32_t& lo, int32_t& hi) const override
    {
        auto it = integerRanges.find(Leaf(f));
        if (it == integerRanges.end())
            return false;
        lo = it->second.first;
        hi = it->second.second;
        return true;
    }
    // found may be null. When given, it tells a feature with an empty list from one without an
    // entry; out is empty for both.
    void GetListOfRanges(const FeatureIdWithContext& f, std::vector<RangeOfInteger>& out, bool* found) const override
    {
        auto it = rangeLists.find(Leaf(f));
        if (found)
            *found = it != rangeLists.end();
        out = it == rangeLists.end() ? std::vector<RangeOfInteger>() : it->second;
    }
    // Overriding this one overload would hide the base class's others of the same name; the
    // using-declaration at the top of the class keeps them callable.
    bool GetOptions(const FeatureIdWithContext& f, std::vector<ValueId>& out) const override
    {
        auto it = options.find(Leaf(f));
        out = it == options.end() ? std::vector<ValueId>() : it->second;
        return it != options.end();
    }
    void GetResolutions(const FeatureIdWithContext& f, std::vector<Resolution>& out, bool* found) const override
    {
        auto it = resolutions.find(Leaf(f));
        if (found)
            *found = it != resolutions.end();
        out = it == resolutions.end() ? std::vector<Resolution>() : it->second;
    }
    CKString GetSupportedCharacters(const FeatureIdWithContext& f, bool* found) const override
    {
        auto it = characters.find(Leaf(f));
        if (found)
            *found = it != characters.end();
        return it == characters.end() ? CKString() : it->second;
    }
    // The position in the outer vector becomes the index of the set: {{5}, {6, 7}} gives feature 5
    // at index 0 and features 6 and 7 at index 1. An empty inner vector still takes up its index.
    SharedFeatureIdIndexedSets GetSupportedFeatures(const SettingIdWithContext& s, bool) const override
    {
        SharedFeatureIdIndexedSets sets;
        auto it = supportedFeatures.find(Leaf(s));
        if (it == supportedFeatures.end())
            return sets;
        for (uint32_t i = 0; i < it->second.size(); ++i) {
            SharedFeatureIdSet set;
            for (int32_t f : it->second[i])
                set.Insert(FeatureId(F(f)));
            sets.SetSharedFeatureIdSet(set, i);
        }
        return sets;
    }
    // Builds the id straight from the text without looking at options, so text that matches no
    // configured option also gets an id.
    ValueId GetValueIdForStringValue(const FeatureId& feature, const CKString& text) const override
    {
        return ValueId(feature, text);
    }
    bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& f, bool) const override
    {
        return userDefinable.count(Leaf(f)) > 0;
    }
    bool IsSupported(const FeatureIdWithContext& f, bool, bool) const override { return supported.count(Leaf(f)) > 0; }
};

// Defaults keyed by the whole context.
class FakeDefaults : public servicestest::NoDefaults {
public:
    // The key must match in full: a default stored for a feature on its own is not found when the
    // feature is asked about inside a parent. The caller gets a clone, so the entry can serve
    // repeated questions. The two output arguments are left as they were.
    std::map<FeatureIdWithContext, std::unique_ptr<AttributeValue>, KeyLess> values;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue(const FeatureIdWithContext& f, DefaultSettingsEnum&,
                                                             std::unique_ptr<FeatureIdWithContext>&) const override
    {
        auto it = values.find(f);
        return it == values.end() ? nullptr : it->second->Clone();
    }
};

class FakeStateInfo : public IStateInfoManager {
public:
    // The feature question answers with feature and the control question with unspecified. Each
    // call returns a fresh copy, so what a caller does to it does not affect the next answer.
    InterpretedState feature{true, CKString(u"info"), CKString(u"cbr")};
    InterpretedState unspecified{false, CKString(u"u-info"), CKString()};
    std::vector<InterpretedState> optionStates;
    CKString combinedInfo{u"combined-info"};
    CKString combinedCbr{u"combined-cbr"};

    SharedPtr<InterpretedState> GetFeatureInterpretedState(const FeatureIdWithContext&) const override
    {
        return SharedPtr<InterpretedState>(new InterpretedState(feature));
    }
    SharedPtr<InterpretedState> GetFeatureControlInterpretedState(const FeatureIdWithContext&) const override
    {
        return SharedPtr<InterpretedState>(new InterpretedState(unspecified));
    }
    // Hands out optionStates as the test filled it, without matching its length to the options
    // asked about.
    void GetValueInterpretedStates(const FeatureIdWithContext&, const std::vector<ValueId>&,
                                   std::vector<InterpretedState>& states, bool, CKString& info,
                                   CKString& cbr) const override
    {
        states = optionStates;
        info = combinedInfo;
        cbr = combinedCbr;
    }
    void AddOptionConstrAlias(const FeatureIdWithContext&, const ValueId&, const FeatureIdWithContext&,
                              const ValueId&) override
    {
    }
};

// One data model's worth of stand-ins and its bundle.
struct Model {
    FakeSettings settings;
    FakeServices services;
    FakePolicies policies;
    FakeCapabilities capabilities;
    FakeDefaults defaults;
    // Must stay the last member: members are initialised in declaration order, and this one is
    // built from the five above it.
    FeatureRefComponents components{services, settings, policies, capabilities, defaults};
};

} // namespace handletest
