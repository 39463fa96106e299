#pragma once
// A small data model for the named-paper services: real current settings,
// transactions, observer managers and feature services; capabilities whose
// support, options, ranges and user-definable features the test sets and
// that record every declaration; the contexts of the paper-by-name feature
// given by the test; and a STAND-IN stock translator over the attribute-bytes
// persistence (the capability-document translator takes its place in the
// data model).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/SimpleFile.h"

namespace nptest {

using namespace DataModelIds;
using sptest::Item;
using sptest::Key;

// STAND-IN for the capability-document translator: one stock list as
// attribute bytes (the list context and everything below it).
class AttributeBytesStockTranslatorStandIn : public NamedPaperStockTranslator {
public:
    // The flag picks the list: false for the printer's papers, true for the user's. The settings
    // are held by reference and must outlive the translator.
    AttributeBytesStockTranslatorStandIn(Settings& settings, bool userList)
        : m_settings(settings), m_oList(NamedPaperItem::GetListContext(userList))
    {
    }
    void ImportStocks(const ByteBuffer& document) override
    {
        // Counted before the document is parsed, so an import that throws is counted too.
        ++imports;
        AttributeBytesRawList list(document);
        // The filter limits the replace action to this one list, so importing the printer's stocks
        // leaves the user's list alone, and the reverse.
        AttributeBytesListTranslator translator(std::make_unique<ListFilter>(m_oList), m_settings);
        translator.ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                  AttributeTranslator::E_ACTION_REPLACE);
    }
    ByteBuffer ExportStocks() override
    {
        // Counted before the forced failure, so a test can see that an export was tried even when
        // failExports made it throw.
        ++exports;
        if (failExports)
            KOVRA_THROW(ExceptionWriteFile, "");
        AttributeBytesListTranslator translator(std::make_unique<ListFilter>(m_oList), m_settings);
        ByteBuffer out;
        translator.ExportSettings().GetAttributeBytesRawListState(out);
        return out;
    }
    int imports = 0;
    int exports = 0;
    // While set, ExportStocks() throws ExceptionWriteFile before it reads any setting.
    bool failExports = false;

private:
    // Takes the list context, its parents and everything below it.
    class ListFilter : public CustomAttributeFilter {
    public:
        explicit ListFilter(const FeatureIdWithContext& list)
            : CustomAttributeFilter(nullptr, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE, E_INCLUDE_UNSPECIFIED, false),
              m_oList(list)
        {
        }
        bool IsIncludedOnExport(const SettingIdWithContext& s, bool) const override { return Takes(s); }
        bool IsIncludedOnImport(const SettingIdWithContext& s, bool) const override { return Takes(s); }
        // Neither parent query claims a context; parents of the list get through by way of Takes()
        // alone.
        bool IsManagedContextParent(const SettingIdWithContext&) const override { return false; }
        bool IsManagedAndContextParent(const SettingIdWithContext&) const override { return false; }
        // The copy carries m_oList along, so a clone filters for the same list.
        std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<ListFilter>(*this); }
        // Selections are ignored on purpose of the interface: the list given at construction alone
        // decides what passes.
        void SetExportSelection(const IdVector&, int32_t, bool, int32_t, bool) override {}
        void SetImportSelection(const IdVector&, int32_t, bool, int32_t, bool) override {}

    private:
        // The test runs both ways. With the user list at {FEATURE_KDRV_USER_PAPER_COL,
        // FEATURE_MEDIA_COL_DATABASE}, a name inside entry 0 starts with the list and passes, and
        // the bare FEATURE_KDRV_USER_PAPER_COL passes because the list starts with it.
        // FEATURE_MEDIA_COL on its own matches neither way and is left out. Without the second
        // half the parents leading to the list would be dropped.
        bool Takes(const SettingIdWithContext& s) const { return s.StartsWith(m_oList) || m_oList.StartsWith(s); }
        FeatureIdWithContext m_oList;
    };

    Settings& m_settings;
    FeatureIdWithContext m_oList;
};

// Capabilities the test sets, recording every declaration in order.
class DeviceCapabilities : public sptest::SwitchedCapabilities {
public:
    // One Add...Capability call. The kind tells how to read items: feature numbers for "supported"
    // and "user-definable", value numbers for "options", and lower and upper bounds in turn for
    // "ranges".
    struct Declaration {
        std::string kind;
        std::vector<int32_t> context;
        std::vector<int32_t> items;  // features, values or range bounds
    };
    // Kept in call order and never cleared here, so a test that checks a second round has to clear
    // it or remember its size.
    std::vector<Declaration> declared;
    // This map, ranges and userDefinable are looked up by the last feature of a context only, so
    // one entry answers for that feature under every parent.
    std::map<int32_t, std::vector<ValueId>> options;  // by the leaf feature under media-col
    std::map<int32_t, std::vector<RangeOfInteger>> ranges;
    std::set<int32_t> userDefinable;
    // Governs the top-level "media" feature only; contexts with more than one entry do not consult
    // it.
    bool mediaSupported = true;

    // Two refusals come before the base class is asked: top-level "media" when mediaSupported is
    // off, and a longer context that ends in "media" and passes through
    // FEATURE_MEDIA_COL_DATABASE. A context that begins with FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL
    // is exempt from the second one. Whatever is left follows the switches of
    // SwitchedCapabilities.
    bool IsSupported(const FeatureIdWithContext& f, bool a, bool b) const override
    {
        if (f.GetNumberOfEntries() == 1 && f.GetFeatureId().GetFeatureEnum() == FEATURE_MEDIA && !mediaSupported)
            return false;
        // As the model declares it: a list entry has no "media" of its own.
        if (f.GetNumberOfEntries() > 1 && f.GetFeatureId().GetFeatureEnum() == FEATURE_MEDIA &&
            settingstest::Entries(f).front() != FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL)
            for (int32_t e : settingstest::Entries(f))
                if (e == FEATURE_MEDIA_COL_DATABASE)
                    return false;
        return SwitchedCapabilities::IsSupported(f, a, b);
    }
    bool GetOptions(const FeatureIdWithContext& f, std::vector<ValueId>& values) const override
    {
        // A feature without an entry yields false and leaves values as it was; an entry with an
        // empty vector yields true and empties values.
        auto it = options.find(f.GetFeatureId().GetFeatureEnum());
        if (it == options.end())
            return false;
        values = it->second;
        return true;
    }
    void GetListOfRanges(const FeatureIdWithContext& f, std::vector<RangeOfInteger>& out, bool* found) const override
    {
        // The found pointer may be null. When the feature has no entry, out keeps its old
        // contents, so a caller has to go by found and not by out being empty.
        auto it = ranges.find(f.GetFeatureId().GetFeatureEnum());
        if (found)
            *found = it != ranges.end();
        if (it != ranges.end())
            out = it->second;
    }
    bool IsFeatureUserDefinableInParent(const FeatureIdWithContext& f, bool) const override
    {
        return userDefinable.count(f.GetFeatureId().GetFeatureEnum()) != 0;
    }
    void AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& c, const FeatureId& f, bool) override
    {
        // Recorded under the same kind as the vector overload below, so a single feature looks
        // like a list of one and a test need not care which overload was called.
        declared.push_back({"supported", settingstest::Entries(c), {f.GetFeatureEnum()}});
    }
    bool AddListOfFeaturesSupportedCapability(const FeatureIdWithContext& c, const std::vector<FeatureId>& fs,
                                              bool) override
    {
        declared.push_back({"supported", settingstest::Entries(c), Numbers(fs)});
        return true;
    }
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(const FeatureIdWithContext& c,
                                                                const std::vector<FeatureId>& fs, bool) override
    {
        declared.push_back({"user-definable", settingstest::Entries(c), Numbers(fs)});
    }
    void AddOptionsCapability(const FeatureIdWithContext& c, const std::vector<ValueId>& vs, bool) override
    {
        std::vector<int32_t> items;
        for (const ValueId& v : vs)
            items.push_back(v.GetValueEnum());
        declared.push_back({"options", settingstest::Entries(c), items});
    }
    void AddListOfRangesCapability(const FeatureIdWithContext& c, const std::vector<RangeOfInteger>& rs,
                                   bool) override
    {
        // Bounds are flattened in pairs: the ranges 10 to 20 and 30 to 40 become 10, 20, 30, 40.
        std::vector<int32_t> items;
        for (const RangeOfInteger& r : rs) {
            items.push_back(r.GetLowerBound());
            items.push_back(r.GetUpperBound());
        }
        declared.push_back({"ranges", settingstest::Entries(c), items});
    }

private:
    static std::vector<int32_t> Numbers(const std::vector<FeatureId>& fs)
    {
        std::vector<int32_t> out;
        for (const FeatureId& f : fs)
            out.push_back(f.GetFeatureEnum());
        return out;
    }
};

// The feature services also name the contexts of the paper-by-name feature.
class ModelServices : public sptest::ProviderServices {
public:
    // Set by the test and handed out for FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME only.
    std::vector<FeatureIdWithContext> byNameContexts;
    void GetAllContextsForFeature(const FeatureId& feature, std::vector<FeatureIdWithContext>& contexts) override
    {
        // Cleared first, so for any other feature the caller gets an empty list and not its old
        // contents.
        contexts.clear();
        if (feature.GetFeatureEnum() == FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME)
            contexts = byNameContexts;
    }
};

// Answers EVENT_LOAD_NAMED_PAPER_FROM_DEVICE as the device interface does:
// the fixture bytes go to the file the payload names.
class DeviceStockWriter : public IObserver {
public:
    ByteBuffer fixture;
    // When false, the request is still counted and its path noted, but no file is written, as with
    // a device that has no list to give.
    bool deviceHasList = true;
    int asked = 0;
    CKString lastPath;
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        // The checks run in this order for a reason: the parameter may be read as a CKString only
        // once the event is known to be this one and the pointer is not null.
        const auto* event = dynamic_cast<const EventNotification*>(&notification);
        if (!event || event->GetEventId().GetEventEnum() != EVENT_LOAD_NAMED_PAPER_FROM_DEVICE || !event->GetParam())
            return;
        // Set before the file is written, so asked and lastPath are right for a request that goes
        // unanswered as well.
        ++asked;
        lastPath = *static_cast<const CKString*>(event->GetParam());
        if (deviceHasList)
            SimpleFile(lastPath).WriteTheFile(fixture);
    }
};

// Records the events it is registered for.
class EventRecorder : public IObserver {
public:
    std::vector<int32_t> events;
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        // Other kinds of notification are skipped; repeated events are kept, in the order they
        // arrive.
        if (const auto* event = dynamic_cast<const EventNotification*>(&notification))
            events.push_back(event->GetEventId().GetEventEnum());
    }
};

// One data model; a test may hold several (a second model reads what the
// first one stored).
struct PaperModel {
    PaperModel()
    {
        // By the time this body runs the members below are all built, so their addresses can be
        // handed to services.parts. The parts are plain pointers into this object.
        transactions.SetRootTransactor(root);
        settings.SetParentTransactor(root.get());
        services.parts.current = &settings;
        services.parts.transactions = &transactions;
        services.parts.featureChanges = &featureChanges;
        services.parts.events = &events;
        services.parts.policies = &policies;
        services.parts.capabilities = &capabilities;
        services.parts.defaults = &defaults;
        services.parts.filters = &filters;
    }
    // Drops what the services hold while the parts are still alive. Members are destroyed in
    // reverse order, so settings would be gone before services if this were left to the member
    // destructors.
    ~PaperModel() { services.Drop(); }

    const FeatureRefComponents& Components() { return services.GetFeatureRefComponents(); }
    // Services with stand-in translators over this model's settings.
    std::unique_ptr<NamedPaperServices> MakeServices()
    {
        // The raw pointers are taken before the moves, since the unique_ptrs are empty afterwards.
        // Ownership passes to the returned services, so printerTranslator and userTranslator are
        // for use only while those live, and a second call points them at the new pair.
        auto printer = std::make_unique<AttributeBytesStockTranslatorStandIn>(settings, false);
        auto user = std::make_unique<AttributeBytesStockTranslatorStandIn>(settings, true);
        printerTranslator = printer.get();
        userTranslator = user.get();
        return std::make_unique<NamedPaperServices>(Components(), capabilities, std::move(printer), std::move(user));
    }

    ValueId Name(const char16_t* name)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_KEY), CKString(name));
    }
    ValueId Value(int32_t feature, const char16_t* name)
    {
        return ValueId(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name));
    }
    static FeatureIdWithContext Entry(bool user, uint32_t index)
    {
        // Indexes start at 0, so the entry count of a list is also the index of its next free
        // place.
        FeatureIdWithContext e = NamedPaperItem::GetListContext(user);
        e.PushListOfValuesItemId(ListOfValuesItemId(index));
        return e;
    }
    static FeatureIdWithContext Below(const FeatureIdWithContext& base, std::initializer_list<int32_t> features)
    {
        // Works on a copy, so the base can be reused; the features are pushed in the order given,
        // outermost first.
        FeatureIdWithContext k = base;
        for (int32_t f : features)
            k.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
        return k;
    }
    // Appends papers with these names to a list in the settings.
    void AddPapers(bool user, std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names) {
            // The count is read again for each name because the write below adds an entry. With
            // two papers present the first name goes to index 2 and the next to index 3.
            const uint32_t n = settings.GetNumberOfListItems(NamedPaperItem::GetListContext(user));
            settings.SetOptionValue(Below(Entry(user, n), {FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}), Name(name), true);
        }
    }
    static std::vector<std::string> Names(const NamedPaperItemList& list)
    {
        // Returns the names in the order of the list object, which may differ from the order of
        // the entries in the settings.
        std::vector<std::string> out;
        for (const auto& paper : list.GetItems())
            out.push_back(paper->GetName().GetDisplayString().ToUtf8());
        return out;
    }
    uint32_t Entries(bool user) { return settings.GetNumberOfListItems(NamedPaperItem::GetListContext(user)); }
    void SetActiveList(const char16_t* which)
    {
        // The write is followed by an explicit NotifyObservers(), which AddPapers() does not call;
        // a test that needs observers to react to added papers has to call it itself.
        settings.SetOptionValue(Key({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST}),
                                Value(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST, which), true);
        services.NotifyObservers();
    }

    // The order from here on is a rule: settings takes references or pointers to the filters,
    // notifier, defaults, policies and both observer managers, transactions takes services and
    // featureChanges, and root takes transactions. Moving a member above one it uses would break
    // construction or teardown.
    sptest::ExcludingFilterCreator filters;
    settingstest::TestNotifier listNotifier;
    settingstest::TestDefaults storeDefaults;
    settingstest::TestPolicies policies;
    DeviceCapabilities capabilities;
    servicestest::NoDefaults defaults;
    FeatureChangeObserverManager featureChanges{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};
    ModelServices services;
    TransactionManager transactions{&services, &featureChanges, 1};
    // Left empty; it is the context the root transactor is built with.
    FeatureIdWithContext jobLevel;
    SharedPtr<Transactor> root{new Transactor(&transactions, &policies, &jobLevel)};
    Settings settings{SettingsContext(SETTINGS_CURRENT, featureChanges, events, &filters, &listNotifier,
                                      &storeDefaults, &policies, nullptr, true, IOECONTEXT_EXCLUSIVE, true, false, 0)};
    // Both translator pointers are null until MakeServices() has run.
    AttributeBytesStockTranslatorStandIn* printerTranslator = nullptr;
    AttributeBytesStockTranslatorStandIn* userTranslator = nullptr;
};

// Each test keeps its stock files in a root of its own (tests of one program
// run side by side), below the runner's test root or a temporary folder.
class NamedPaperModel : public ::testing::Test, public PaperModel {
protected:
    NamedPaperModel()
    {
        // The value is copied into m_previous at once, because the setenv call below may
        // invalidate the pointer that getenv returned. An empty variable is treated like a missing
        // one.
        const char* root = std::getenv("KOVRA_ROOT");
        if (root && *root)
            m_previous = root;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string base = m_previous.empty() ? (std::filesystem::temp_directory_path() / "kovra-namedpaper").string()
                                                    : m_previous;
        // Suite and test name together make the folder unique within the program, for example a
        // folder named NamedPaperModel.SomeTest below the base. The PaperModel base is already
        // built at this point, so its constructor must not depend on KOVRA_ROOT.
        const std::string own = base + "/" + info->test_suite_name() + "." + info->name();
        std::filesystem::create_directories(own);
        ::setenv("KOVRA_ROOT", own.c_str(), 1);
    }
    ~NamedPaperModel() override
    {
        // An empty m_previous means there was no usable root before, so the variable is removed
        // rather than set to an empty text.
        if (m_previous.empty())
            ::unsetenv("KOVRA_ROOT");
        else
            ::setenv("KOVRA_ROOT", m_previous.c_str(), 1);
    }

private:
    // The root found at construction; serves both as the base folder and as the value to put back.
    std::string m_previous;
};

} // namespace nptest
