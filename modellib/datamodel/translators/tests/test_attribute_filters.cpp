// Attribute filters: the standard test with its exclusive parent walk, the
// custom selection modes, the job rule, the fixed sets, clones and the
// format table.

#include <gtest/gtest.h>

#include <set>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/vocabulary/FeatureIds.h"

using namespace DataModelIds;

namespace {

FeatureId F(const char16_t* name)
{
    // The name is converted through a CKString, so a test names features by their vocabulary
    // spelling and not by enum number.
    return FeatureId(CKString(name));
}

// Pushes the names outermost first, so the last one is the setting the filters are asked about:
// {media-col, media-size} is media-size inside media-col. An empty list gives the same key as
// FeatureIdWithContext(), which the tests below use for the job itself.
FeatureIdWithContext Key(std::initializer_list<const char16_t*> names)
{
    FeatureIdWithContext key;
    for (const char16_t* name : names)
        key.PushFeature(F(name));
    return key;
}

// Hangs a capability below the given feature key. The leaf of the result is the capability and no
// longer the feature, which is what the capability and context-rule tests depend on.
CapabilityIdWithContext Capability(const FeatureIdWithContext& feature)
{
    return CapabilityIdWithContext(feature, CAPTYPE_SUPPORTED_FEATURES);
}

// A kind whose predicate selects the features of a set, to drive the
// standard test exactly.
class SetFilter : public StandardAttributeFilter {
public:
    // Contexts are inclusive and unspecified values excluded in each instance, so the feature mode
    // and the chosen set are what the tests vary. allSettings is reported back through
    // CoversAllSettings().
    SetFilter(const FeaturePolicies* policies, IncludeOrExcludeFeaturesEnum features, std::set<int32_t> selected,
              bool allSettings = false)
        : StandardAttributeFilter(policies, IOECONTEXT_INCLUSIVE, features, E_EXCLUDE_UNSPECIFIED, false),
          m_oSelected(std::move(selected)), m_bAll(allSettings)
    {
    }
    // Copies through the implicit copy constructor, so the clone has its own copy of the selected
    // set.
    std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<SetFilter>(*this); }

protected:
    // Looks at the leaf's enum alone and ignores both the path above it and the second argument.
    // Any influence of a parent on a result therefore comes from the base class, not from this
    // predicate.
    bool Selects(const SettingIdWithContext& setting, bool) const override
    {
        return m_oSelected.count(setting.GetSetting().GetFeatureEnum()) != 0;
    }
    // Decides whether a capability key reaches Selects(). With false the kind handles features
    // only and capabilities are answered from the feature mode.
    bool CoversAllSettings() const override { return m_bAll; }

private:
    // Feature enum numbers, compared with GetFeatureEnum() of the leaf.
    std::set<int32_t> m_oSelected;
    bool m_bAll;
};

class FiltersTest : public ::testing::Test {
protected:
    // Filters receive the address of this object. As a fixture member it outlives the filters
    // created inside a test body.
    FeaturePolicies policies{DM_MODE_DOC_AND_DEVICE};

    // Goes through the factory, so a test sees the same kind and arguments that a format number
    // yields. The model's mode is fixed to document here; this matters for formats such as 213
    // that take their mode from the model. Both rules default to inclusive, where a feature's
    // answer is the predicate's own.
    std::unique_ptr<AttributeFilter> Make(int32_t format, IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE,
                                          IncludeOrExcludeFeaturesEnum features = IOEFE_INCLUSIVE)
    {
        return CreateAttributeFilterForFormat(&policies, DM_MODE_DOCUMENT, format, contexts, features);
    }
};

} // namespace

// In exclusive mode a selected setting is left out only if its parent is left out as well. With
// only media-size selected, the walk goes from media-col/media-size up to media-col, finds it
// taken, and so keeps the member. With both selected, media-col is out and the member goes with
// it. With only media-col selected, the member stays because it is not selected itself.
TEST_F(FiltersTest, ExclusiveModeDropsASelectedSettingOnlyWithItsParent)
{
    const int32_t mediaCol = F(u"media-col").GetFeatureEnum();
    const int32_t mediaSize = F(u"media-size").GetFeatureEnum();
    const FeatureIdWithContext member = Key({u"media-col", u"media-size"});
    struct Case {
        const char* name;
        std::set<int32_t> selected;
        bool member;  // media-col/media-size
        bool root;    // media-col
    };
    const Case cases[] = {
        {"nothing selected", {}, true, true},
        {"member only: its parent is taken", {mediaSize}, true, true},
        {"parent only", {mediaCol}, true, false},
        {"both", {mediaCol, mediaSize}, false, false},
    };
    for (const Case& c : cases) {
        // A new filter for each row, since the selected set is fixed at construction.
        SetFilter exclusive(&policies, IOEFE_EXCLUSIVE, c.selected);
        EXPECT_EQ(exclusive.IsIncludedOnExport(member, false), c.member) << c.name;
        EXPECT_EQ(exclusive.IsIncludedOnImport(member, false), c.member) << c.name;
        // A key of one level has no enclosing collection to save it, so being selected is enough
        // to drop it.
        EXPECT_EQ(exclusive.IsIncludedOnImport(Key({u"media-col"}), true), c.root) << c.name;
        // Inclusive mode has no parent walk: the member passes exactly when media-size itself is
        // selected, so the "parent only" row gives false here although its exclusive answer is
        // true.
        SetFilter inclusive(&policies, IOEFE_INCLUSIVE, c.selected);
        EXPECT_EQ(inclusive.IsIncludedOnImport(member, false), c.selected.count(mediaSize) != 0) << c.name;
    }
}

// Features-only kinds do not put a capability to their predicate: inclusive lets it through and
// exclusive holds it back. The last check shows the difference for a kind covering all settings:
// with an empty set its predicate says no, so the capability is refused even in inclusive mode.
TEST_F(FiltersTest, CapabilitiesPassFeaturesOnlyKindsExactlyWhenInclusive)
{
    const CapabilityIdWithContext capability = Capability(Key({u"sides"}));
    // Stops the test if the key's leaf is not a capability, because the expectations below would
    // then be about ordinary features.
    ASSERT_EQ(capability.GetSetting().GetAttributeIdType(), AttributeId::E_CAPABILITY_ID);
    for (int32_t format : {FPE_DEVMODE_FEATURES, FPE_SAVED_SETTINGS_FEATURES, FPE_KPIF_PRINT_FEATURES,
                           FPE_DEVDEFAULTS_FEATURES, FPE_DEVICE_FEATURES, FPE_USER_STOCK_LIST_FEATURES}) {
        EXPECT_TRUE(Make(format, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)->IsIncludedOnExport(capability, false))
            << format;
        EXPECT_FALSE(Make(format, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE)->IsIncludedOnImport(capability, false))
            << format;
    }
    // The validation filter never takes a capability.
    for (IncludeOrExcludeFeaturesEnum features : {IOEFE_INCLUSIVE, IOEFE_EXCLUSIVE})
        EXPECT_FALSE(Make(FPE_SETTINGS_VALIDATION_FEATURES, IOECONTEXT_INCLUSIVE, features)
                         ->IsIncludedOnImport(capability, false));
    // A kind of the all-settings scope asks its predicate.
    EXPECT_FALSE(SetFilter(&policies, IOEFE_INCLUSIVE, {}, true).IsIncludedOnImport(capability, false));
}

// Export and import are separate questions with separate answers, so each row has a result for
// both. The filters are built inclusive, which makes each expected value the predicate's answer
// without inversion.
TEST_F(FiltersTest, PredicatesOfThePolicies)
{
    struct Case {
        int32_t format;
        const char16_t* feature;
        bool exported;
        bool imported;
    };
    // Rows sharing a feature but not a format show what the format adds.
    // job-billing-passcode-encryption is refused by 213, which asks for document mode, and
    // accepted by 210, which takes a match in any mode.
    const Case cases[] = {
        // Devmode: saved and loaded, saved only, loaded only.
        {FPE_DEVMODE_FEATURES, u"adjust-bw-darkness-mode", true, true},
        {FPE_DEVMODE_FEATURES, u"creator-name-attributes", true, false},
        {FPE_DEVMODE_FEATURES, u"kdrv-ui-display-color-access-pin", false, true},
        // Saved settings of the format's own mode (204 is the device side).
        {FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, u"adjust-bw-darkness-mode", true, true},
        {FPE_SAVED_SETTINGS_DEVICE_FEATURES, u"adjust-bw-darkness-mode", false, false},
        {FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, u"kdrv-unidrv-changecolormodeondoc", false, true},
        // 213 uses the model's mode (document here); 210 any mode.
        {FPE_DRIVER_DEFAULTS_FEATURES, u"job-billing-passcode-encryption", false, false},
        {FPE_ALL_DRIVER_DEFAULTS_FEATURES, u"job-billing-passcode-encryption", true, true},
        {FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, u"kdrv-ui-offset", false, true},
        // Validation: status features are not validated.
        {FPE_SETTINGS_VALIDATION_FEATURES, u"job-copies", false, false},
        {FPE_SETTINGS_VALIDATION_FEATURES, u"adjust-bw-darkness-mode", true, true},
        // Job tickets: import only; export and import.
        {FPE_KPIF_FILE_FEATURES, u"page-rotation", false, true},
        {FPE_KPIF_FILE_FEATURES, u"media-key", true, true},
    };
    for (const Case& c : cases) {
        // One filter answers both directions, so the direction is chosen by the method called and
        // not by how the filter was made.
        std::unique_ptr<AttributeFilter> filter = Make(c.format);
        const FeatureIdWithContext key = Key({c.feature});
        EXPECT_EQ(filter->IsIncludedOnExport(key, false), c.exported) << c.format << " export";
        EXPECT_EQ(filter->IsIncludedOnImport(key, false), c.imported) << c.format << " import";
    }
}

TEST_F(FiltersTest, FormatTable)
{
    // 201 with contexts 401 takes all; with 402 it drops CPSS context features.
    std::unique_ptr<AttributeFilter> all = Make(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    // IOEFE_EXCLUSIVE was passed, yet the filter reports inclusive: this format ignores the
    // features argument and heeds only the contexts one.
    EXPECT_TRUE(all->IsTakeAll());
    EXPECT_TRUE(all->IsInclusive());
    EXPECT_TRUE(all->IncludesAllUnspecifiedValues());
    std::unique_ptr<AttributeFilter> noContexts = Make(FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE);
    // Dropping context features is already enough to lose the take-all answer, so code that skips
    // per-setting checks on IsTakeAll() still has to ask this filter.
    EXPECT_FALSE(noContexts->IsTakeAll());
    const FeatureIdWithContext context = Key({u"booklet-making-context"});
    // Guards the two context checks below: they mean something only if the vocabulary marks this
    // feature as a CPSS context feature. The static_cast is valid because Key() puts a FeatureId
    // at the leaf.
    ASSERT_TRUE(static_cast<const FeatureId&>(context.GetSetting()).IsCpssContextFeature());
    EXPECT_FALSE(noContexts->IsIncludedOnExport(context, true));
    EXPECT_TRUE(noContexts->IsIncludedOnExport(Key({u"sides"}), false));
    EXPECT_TRUE(all->IsIncludedOnExport(context, true));

    // 222 and unknown numbers: all features, contexts 401, class 3, whatever was passed.
    for (int32_t format : {222, 0, 200, 230, -5}) {
        // Both rules are passed as exclusive, the opposite of what is expected back, so the checks
        // prove that the arguments are replaced and not merely passed on.
        std::unique_ptr<AttributeFilter> filter = Make(format, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
        // The cast is an assertion about the kind only; the filter keeps ownership and is used
        // through the base pointer afterwards.
        ASSERT_NE(dynamic_cast<AllFeaturesAttributeFilter*>(filter.get()), nullptr) << format;
        EXPECT_EQ(filter->GetContextsRule(), IOECONTEXT_INCLUSIVE) << format;
        EXPECT_EQ(filter->GetUnspecifiedValuesClass(), 3) << format;
        EXPECT_TRUE(filter->IsTakeAll()) << format;
    }

    // A job-ticket filter of any format but 217 is 218.
    EXPECT_EQ(KpifAttributeFilter(&policies, 205, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE).GetFormat(), 218);
    // 217 is kept as it is, while the 205 above is turned into 218, so GetFormat() may differ from
    // the number given to the constructor.
    EXPECT_EQ(KpifAttributeFilter(&policies, 217, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE).GetFormat(), 217);

    // Kind and unspecified-values class of every format.
    struct Kind {
        int32_t format;
        int32_t valuesClass;
        // A plain function pointer, which works because the lambdas made by KIND capture nothing.
        bool (*isKind)(const AttributeFilter*);
    };
// Tests the kind by dynamic_cast, which also accepts a class derived from T.
#define KIND(T) [](const AttributeFilter* f) { return dynamic_cast<const T*>(f) != nullptr; }
    const Kind kinds[] = {
        {202, 2, KIND(SavedSettingsAttributeFilter)},      {205, 2, KIND(SavedSettingsAttributeFilter)},
        {206, 3, KIND(DefaultSettingsAttributeFilter)},    {209, 3, KIND(DefaultSettingsAttributeFilter)},
        {210, 2, KIND(DriverDefaultsAttributeFilter)},     {214, 2, KIND(DeviceCapabilitiesAttributeFilter)},
        {215, 2, KIND(DeviceDefaultsAttributeFilter)},     {216, 2, KIND(DevModeAttributeFilter)},
        {217, 1, KIND(KpifAttributeFilter)},               {218, 1, KIND(KpifAttributeFilter)},
        {219, 1, KIND(CbrAttributeFilter)},                {220, 1, KIND(GetJobsAttributeFilter)},
        {221, 1, KIND(CustomAttributeFilter)},             {223, 2, KIND(DeviceSettingsAttributeFilter)},
        {224, 2, KIND(StockListAttributeFilter)},          {225, 2, KIND(StockListAttributeFilter)},
        {226, 3, KIND(SettingsValidationAttributeFilter)}, {227, 1, KIND(UsedBackgroundFormAttributeFilter)},
        {228, 1, KIND(FaxPrintAttributeFilter)},           {229, 2, KIND(DriverVersionAttributeFilter)},
    };
#undef KIND
    for (const Kind& k : kinds) {
        // Exclusive for both rules, unlike the defaults of Make(). The checks on the contexts rule
        // and IsInclusive() then show that these formats keep the caller's arguments, where 222
        // and unknown numbers discard them.
        std::unique_ptr<AttributeFilter> filter = Make(k.format, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
        // Fatal, because the lines after it dereference the filter.
        ASSERT_TRUE(filter) << k.format;
        EXPECT_TRUE(k.isKind(filter.get())) << k.format;
        EXPECT_EQ(filter->GetUnspecifiedValuesClass(), k.valuesClass) << k.format;
        EXPECT_EQ(filter->GetContextsRule(), IOECONTEXT_EXCLUSIVE) << k.format;
        EXPECT_FALSE(filter->IsInclusive()) << k.format;
        EXPECT_FALSE(filter->IsTakeAll()) << k.format;
        // Clones are of the same kind.
        EXPECT_TRUE(k.isKind(filter->Clone().get())) << k.format;
    }
}

// The modes differ in which ids of a key's path must be in the set. Mode 1 takes the leaf, mode 2
// the outermost id, mode 3 the whole path, and mode 4 the outermost ids down to the given depth.
// An unknown mode selects nothing, even with every id listed.
TEST_F(FiltersTest, CustomSelectionModes)
{
    const FeatureIdWithContext member = Key({u"media-col", u"media-size"});
    const FeatureIdWithContext deep = Key({u"media-col", u"media-size", u"x-dimension"});
    // Creates new FeatureId objects on each call, so no two selections are built from the same
    // ones.
    auto Ids = [](std::initializer_list<const char16_t*> names) {
        CustomAttributeFilter::IdVector ids;
        for (const char16_t* name : names)
            ids.emplace_back(new FeatureId(CKString(name)));
        return ids;
    };
    struct Case {
        const char* name;
        int32_t mode;
        // Matters to mode 4. With depth 2 and {media-col, media-size}, the three-level key passes
        // although x-dimension is not listed, because levels below the depth are not looked at.
        int32_t depth;
        // The arrays behind these lists live as long as the cases array that they initialize. The
        // loop therefore refers to the rows in place and turns the ids into a vector before use.
        std::initializer_list<const char16_t*> ids;
        bool member;
        bool deep;
    };
    const Case cases[] = {
        {"1: own id", 1, 1, {u"media-size"}, true, false},
        {"1: parent only", 1, 1, {u"media-col"}, false, false},
        {"2: outermost", 2, 1, {u"media-col"}, true, true},
        {"2: not outermost", 2, 1, {u"media-size"}, false, false},
        {"3: every id", 3, 1, {u"media-col", u"media-size"}, true, false},
        {"3: one missing", 3, 1, {u"media-size", u"x-dimension"}, false, false},
        {"4: two levels", 4, 2, {u"media-col", u"media-size"}, true, true},
        {"4: one level", 4, 1, {u"media-col"}, true, true},
        {"unknown mode", 7, 1, {u"media-col", u"media-size", u"x-dimension"}, false, false},
    };
    for (const Case& c : cases) {
        CustomAttributeFilter filter(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        // The arguments after the ids are the mode, the CPSS-only flag, the depth and the
        // root-passes flag. Two of them are bool and two are integers, so a swapped pair would
        // still compile.
        filter.SetImportSelection(Ids(c.ids), c.mode, false, c.depth, false);
        EXPECT_EQ(filter.IsIncludedOnImport(member, false), c.member) << c.name;
        EXPECT_EQ(filter.IsIncludedOnImport(deep, false), c.deep) << c.name;
        // The export selection is its own (defaults: mode 1, empty set).
        EXPECT_FALSE(filter.IsIncludedOnExport(member, false)) << c.name;
    }

    // Root passes: kdrv-job itself, even with an empty set in mode 2.
    CustomAttributeFilter rootPasses(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // An empty key stands for kdrv-job. Three ways of treating it follow: the flag lets it through
    // with no ids, without the flag the empty set refuses it, and naming kdrv-job in the set
    // selects it, since in mode 2 it counts as the key's outermost id.
    rootPasses.SetExportSelection({}, 2, false, 1, true);
    EXPECT_TRUE(rootPasses.IsIncludedOnExport(FeatureIdWithContext(), true));
    rootPasses.SetImportSelection({}, 2, false, 1, false);
    EXPECT_FALSE(rootPasses.IsIncludedOnImport(FeatureIdWithContext(), true));
    rootPasses.SetImportSelection(Ids({u"kdrv-job"}), 2, false, 1, false);
    EXPECT_TRUE(rootPasses.IsIncludedOnImport(FeatureIdWithContext(), true));

    // CPSS only.
    CustomAttributeFilter cpss(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Both features are in the set and mode 1 would select both. Only the CPSS flag tells them
    // apart, so the second one is refused for its kind and not for a missing id.
    cpss.SetImportSelection(Ids({u"adjust-bw-darkness-mode", u"kdrv-ui-display-color-access-pin"}), 1, true, 1,
                            false);
    EXPECT_TRUE(cpss.IsIncludedOnImport(Key({u"adjust-bw-darkness-mode"}), false));
    EXPECT_FALSE(cpss.IsIncludedOnImport(Key({u"kdrv-ui-display-color-access-pin"}), false));

    // Exclusive mode 3 walks to the parent; mode 1 does not.
    CustomAttributeFilter walk(&policies, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    // Import and export get the same id but different modes, so the same key can give opposite
    // answers in the two directions.
    walk.SetImportSelection(Ids({u"media-size"}), 3, false, 1, false);
    walk.SetExportSelection(Ids({u"media-size"}), 1, false, 1, false);
    EXPECT_TRUE(walk.IsIncludedOnImport(Key({u"media-size"}), false) == false);  // selected at the root
    EXPECT_TRUE(walk.IsIncludedOnImport(member, false));   // media-col is not selected: taken
    // The same situation as "member only" for SetFilter, where the member was kept because its
    // parent was taken. Mode 1 does not consult the parent, so here it is dropped.
    EXPECT_FALSE(walk.IsIncludedOnExport(member, false));  // mode 1: selected, left out

    // A clone keeps both selections.
    std::unique_ptr<AttributeFilter> clone = walk.Clone();
    // Borrowed from clone, which stays the owner; it gives access to the getters that the base
    // class pointer does not offer here.
    auto* copied = dynamic_cast<CustomAttributeFilter*>(clone.get());
    ASSERT_NE(copied, nullptr);
    // The modes differ between the two directions, so a clone that mixed up the selections would
    // be noticed. The checks at the end then ask the copied ids to give the same answers as the
    // original.
    EXPECT_EQ(copied->GetImportSelection().mode, 3);
    EXPECT_EQ(copied->GetImportSelection().ids.size(), 1u);
    EXPECT_EQ(copied->GetExportSelection().mode, 1);
    EXPECT_EQ(copied->GetExportSelection().ids.size(), 1u);
    EXPECT_TRUE(copied->IsIncludedOnImport(member, false));
    EXPECT_FALSE(copied->IsIncludedOnExport(member, false));
}

// The job rule picks its set by position: a feature directly below job-object-attributes is looked
// up in the job set, and one at the root in the root set. Import and export have sets of their
// own. The other filters here answer from sets built into their kind.
TEST_F(FiltersTest, JobRuleAndFixedSets)
{
    GetJobsAttributeFilter jobs(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // copies goes only into the job set and sides only into the root set. Each is then asked for
    // in both places, so a lookup in the wrong set would change a result.
    jobs.AddImportJobAttributes({F(u"copies")});
    jobs.AddImportRootAttributes({F(u"sides")});
    // The job and its job-object-attributes collection pass although neither was added to a set.
    EXPECT_TRUE(jobs.IsIncludedOnImport(FeatureIdWithContext(), true));
    EXPECT_TRUE(jobs.IsIncludedOnImport(Key({u"job-object-attributes"}), true));
    EXPECT_TRUE(jobs.IsIncludedOnImport(Key({u"sides"}), false));
    EXPECT_FALSE(jobs.IsIncludedOnExport(Key({u"sides"}), false));  // the export root set is empty
    EXPECT_FALSE(jobs.IsIncludedOnImport(Key({u"copies"}), false));
    EXPECT_TRUE(jobs.IsIncludedOnImport(Key({u"job-object-attributes", u"copies"}), false));
    EXPECT_FALSE(jobs.IsIncludedOnImport(Key({u"job-object-attributes", u"sides"}), false));
    // copies is in the job set, but the collection around it is media-col, so the name alone does
    // not make it pass.
    EXPECT_FALSE(jobs.IsIncludedOnImport(Key({u"media-col", u"copies"}), false));
    std::unique_ptr<AttributeFilter> jobsClone = jobs.Clone();
    // The clone answers from the job set added after construction, so such additions are carried
    // over.
    EXPECT_TRUE(jobsClone->IsIncludedOnImport(Key({u"job-object-attributes", u"copies"}), false));

    // The background form in use: item 0 of forms-col and its members, nothing else.
    UsedBackgroundFormAttributeFilter forms(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // The item id is part of the key. The two form-name keys below have the same features and
    // differ only in item 0 against item 1, which decides the result.
    FeatureIdWithContext item0(F(u"forms-col"), ListOfValuesItemId(0));
    FeatureIdWithContext item1(F(u"forms-col"), ListOfValuesItemId(1));
    EXPECT_TRUE(forms.IsIncludedOnExport(item0, true));
    EXPECT_TRUE(forms.IsIncludedOnExport(FeatureIdWithContext(item0, F(u"form-name")), false));
    EXPECT_FALSE(forms.IsIncludedOnExport(FeatureIdWithContext(item1, F(u"form-name")), false));
    // Accepted at the root, outside forms-col, so the fixed set also reaches beyond the members of
    // item 0.
    EXPECT_TRUE(forms.IsIncludedOnExport(Key({u"kdrv-apply-form-pages"}), false));
    EXPECT_FALSE(forms.IsIncludedOnExport(Key({u"sides"}), false));

    // Listed features of the devmode, saved-settings and default-settings kinds.
    DevModeAttributeFilter devmode(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    SavedSettingsAttributeFilter saved(&policies, DM_MODE_DOCUMENT, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    DefaultSettingsAttributeFilter defaults(&policies, DM_MODE_DOCUMENT, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // The list belongs to the kind: kdrv-effective-col is listed for default settings, but not for
    // the devmode or saved settings.
    EXPECT_TRUE(devmode.IsListedFeature(Key({u"job-password"})));
    EXPECT_FALSE(devmode.IsListedFeature(Key({u"kdrv-effective-col"})));
    EXPECT_TRUE(defaults.IsListedFeature(Key({u"kdrv-effective-col"})));
    EXPECT_FALSE(saved.IsListedFeature(Key({u"kdrv-effective-col"})));
    EXPECT_FALSE(saved.IsListedFeature(Key({u"kdrv-lanfax-firsttime"})));
    EXPECT_TRUE(saved.IsListedFeature(Key({u"save-password"})));
    // Being included and being listed are separate: this filter takes all features, yet does not
    // list job-password, which the devmode kind does.
    EXPECT_FALSE(AllFeaturesAttributeFilter(&policies, IOECONTEXT_INCLUSIVE, 3).IsListedFeature(Key({u"job-password"})));
}

// Whether a setting's support is validated and whether its values are validated are independent
// questions. charge-number gets yes and no, booklet-making-context no and yes, so neither answer
// can be derived from the other.
TEST_F(FiltersTest, ValidationQuestionsAndManagedParents)
{
    SettingsValidationAttributeFilter validation(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_TRUE(validation.IsSupportValidated(Key({u"charge-number"})));
    EXPECT_FALSE(validation.AreValuesValidated(Key({u"charge-number"})));
    EXPECT_FALSE(validation.IsSupportValidated(Key({u"booklet-making-context"})));
    EXPECT_TRUE(validation.AreValuesValidated(Key({u"booklet-making-context"})));
    SettingsValidationAttributeFilter exclusive(&policies, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
    EXPECT_FALSE(exclusive.IsSupportValidated(Key({u"charge-number"})));  // selected at the root
    // Exclusive mode reverses the answer: job-copies is not selected for validation, so here it is
    // taken.
    EXPECT_TRUE(exclusive.IsSupportValidated(Key({u"job-copies"})));

    // Managed parents answer from the feature's parent type; the stock-list
    // and validation kinds never.
    DevModeAttributeFilter devmode(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    const FeatureIdWithContext context = Key({u"booklet-making-context"});
    const FeatureIdWithContext sides = Key({u"sides"});
    EXPECT_FALSE(devmode.IsManagedContextParent(sides));
    // The expected value comes from the policies and not from a literal, so the check ties the
    // filter to them whatever parent type the vocabulary gives this feature.
    EXPECT_EQ(devmode.IsManagedContextParent(context), policies.IsManagedParent(context));
    EXPECT_FALSE(validation.IsManagedContextParent(context));
    // The key is built on a feature but ends in a capability, and for that the answer is no.
    EXPECT_FALSE(devmode.IsManagedContextParent(Capability(sides)));
}

// This kind also filters the values of a setting that are themselves features. The value's own
// policy decides, and exclusive mode simply inverts it.
TEST_F(FiltersTest, DeviceCapabilitiesFilterFeatureValues)
{
    for (IncludeOrExcludeFeaturesEnum features : {IOEFE_INCLUSIVE, IOEFE_EXCLUSIVE}) {
        std::unique_ptr<AttributeFilter> filter = Make(FPE_DEVCAP_FEATURES, IOECONTEXT_INCLUSIVE, features);
        ASSERT_TRUE(filter->FiltersFeatureValues());
        // The surrounding key (sides) stays the same for each name, so differences between the
        // results come from the value alone.
        for (const char16_t* name : {u"adjust-bw-darkness-mode", u"kdrv-ui-display-color-access-pin", u"job-copies"}) {
            const FeatureId feature = F(name);
            // Read from the policies, so the test checks the link to them and does not repeat the
            // vocabulary's current entries.
            const bool saved = policies.IsSavedInDeviceCapabilties(feature);
            EXPECT_EQ(filter->IsFeatureValueIncludedOnExport(FeatureIdWithContext(), Key({u"sides"}), feature),
                      features == IOEFE_INCLUSIVE ? saved : !saved);
        }
    }
    // For contrast, the devmode kind reports that it does not filter feature values.
    EXPECT_FALSE(Make(FPE_DEVMODE_FEATURES)->FiltersFeatureValues());
}

TEST_F(FiltersTest, ContextRuleFollowsTheLeafSettingOfEveryKey)
{
    // For every vocabulary feature as the leaf (alone, below a collection,
    // followed by an item id) the rule answers what the leaf's dictionary
    // entry says; a capability leaf and the empty key pass.
    const AllFeaturesAttributeFilter filter(&policies, IOECONTEXT_EXCLUSIVE, AttributeFilter::E_INCLUDE_UNSPECIFIED);
    const FeatureId collection = F(u"media-col");
    // Counts the context features met. Without the check after the loop, a vocabulary with none
    // would let the test pass without the rule ever having refused a key.
    size_t contexts = 0;
    // Starts after the job level, which is covered by the empty key at the end, and includes the
    // last generated public feature.
    for (int32_t n = FEATURE_JOB_LEVEL + 1; n <= kLastGeneratedPublicFeatureEnum; ++n) {
        const auto id = static_cast<tagFeatureEnum>(n);
        // The numbering may have gaps; such numbers are skipped before a FeatureId is made from
        // them.
        if (!FeatureId::DoesFeatureIdExist(id))
            continue;
        const bool expected = !FeatureId(id).IsCpssContextFeature();
        contexts += expected ? 0 : 1;
        FeatureIdWithContext alone;
        alone.PushFeature(FeatureId(id));
        FeatureIdWithContext below;
        below.PushFeature(collection).PushFeature(FeatureId(id));
        // A copy of below with an item id added at the end. The expected answer stays the same, so
        // the rule must look past the item id to the feature before it.
        FeatureIdWithContext withItem = below;
        withItem.PushListOfValuesItemId(ListOfValuesItemId(3));
        EXPECT_EQ(filter.PassesContextRule(alone), expected) << n;
        EXPECT_EQ(filter.PassesContextRule(below), expected) << n;
        EXPECT_EQ(filter.PassesContextRule(withItem), expected) << n;
        // Reverses the order: the feature under test is now the outer one and media-col the leaf.
        // The result must depend on media-col alone, so a context feature higher up does not cause
        // a key to be dropped.
        FeatureIdWithContext contextAbove;
        contextAbove.PushFeature(FeatureId(id)).PushFeature(collection);
        EXPECT_EQ(filter.PassesContextRule(contextAbove), !collection.IsCpssContextFeature()) << n;
    }
    EXPECT_GT(contexts, 0u);
    EXPECT_TRUE(filter.PassesContextRule(FeatureIdWithContext()));
    // booklet-making-context as the leaf would be refused by this filter; with a capability below
    // it the leaf is the capability, and the key passes.
    EXPECT_TRUE(filter.PassesContextRule(Capability(Key({u"booklet-making-context"}))));
}
