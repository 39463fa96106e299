// Named papers and the device: the declarations made once media is
// supported, the checks of the user papers against the device's
// capabilities, and the papers the job or a special page uses by name.

#include "modellib/datamodel/namedpaper/tests/test_namedpaper_support.h"

using namespace nptest;

namespace {

using Row = DeviceCapabilities::Declaration;

// The first vector is taken by value, so extending it leaves constants such as P, U and E
// untouched and they can be reused as prefixes for many rows.
std::vector<int32_t> Cat(std::vector<int32_t> a, std::initializer_list<int32_t> b)
{
    a.insert(a.end(), b);
    return a;
}

// Resolves value names to value numbers within one feature, keeping the order given. The "options"
// rows carry these numbers as items, whereas "supported" and "user-definable" rows carry feature
// numbers.
std::vector<int32_t> ValuesOf(int32_t feature, std::initializer_list<const char16_t*> names)
{
    std::vector<int32_t> out;
    for (const char16_t* name : names)
        out.push_back(ValueId(FeatureId(static_cast<tagFeatureEnum>(feature)), CKString(name)).GetValueEnum());
    return out;
}

// The declarations, transcribed row by row.
std::vector<Row> ExpectedDeclarations(bool typeUserDefinable, bool orderCount, int32_t low, int32_t high)
{
    // The job's context is the root of the settings.
    const std::vector<int32_t> J = settingstest::Entries(Key({FEATURE_KDRV_JOB}));
    // These contexts hold feature numbers without an entry index, so a row speaks for a whole list
    // and not for one paper. P is the printer's list, U the user's list inside its own collection,
    // and E the edit collection, which holds a single paper's attributes.
    const std::vector<int32_t> P{FEATURE_MEDIA_COL_DATABASE};
    const std::vector<int32_t> U{FEATURE_KDRV_USER_PAPER_COL, FEATURE_MEDIA_COL_DATABASE};
    const std::vector<int32_t> E{FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL};
    // The same three contexts one step deeper, at the effective collection. It gets the 6
    // attributes of row10, where the media collection beside it gets the 20 of row6.
    const std::vector<int32_t> PE = Cat(P, {FEATURE_KDRV_EFFECTIVE_COL});
    const std::vector<int32_t> UE = Cat(U, {FEATURE_KDRV_EFFECTIVE_COL});
    const std::vector<int32_t> EE = Cat(E, {FEATURE_KDRV_EFFECTIVE_COL});
    const int32_t MC = FEATURE_MEDIA_COL;
    const int32_t SIZE = FEATURE_MEDIA_SIZE;
    const std::vector<int32_t> row6{
        FEATURE_MEDIA_KEY,         FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_SIZE,
        FEATURE_KDRV_MEDIA_SIZE_UNITS, FEATURE_MEDIA_COLOR,        FEATURE_MEDIA_TYPE,
        FEATURE_MEDIA_PRE_PRINTED, FEATURE_MEDIA_RECYCLED,         FEATURE_MEDIA_ORDER_COUNT,
        FEATURE_MEDIA_HOLE_COUNT,  FEATURE_MEDIA_WEIGHT_METRIC,    FEATURE_KDRV_MEDIA_WEIGHT_OPTION,
        FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_KDRV_MEDIA_COATING, FEATURE_MEDIA_FRONT_COATING,
        FEATURE_MEDIA_BACK_COATING, FEATURE_MEDIA_TOOTH,           FEATURE_MEDIA_GRAIN,
        FEATURE_MEDIA_INFO,        FEATURE_MEDIA_DESCRIPTION};
    const std::vector<int32_t> xy{FEATURE_X_DIMENSION, FEATURE_Y_DIMENSION};
    const std::vector<int32_t> row10{FEATURE_MEDIA_PRE_PRINTED,      FEATURE_MEDIA_SIZE,
                                     FEATURE_MEDIA_TYPE,             FEATURE_KDRV_MEDIA_SIZE_OPTION,
                                     FEATURE_KDRV_MEDIA_SIZE_UNITS,  FEATURE_MEDIA_RECYCLED};
    const std::vector<int32_t> row12{FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION};
    // Only the edit collection follows the device here. With fixed media types row13 shrinks to
    // the size option, while the printer and user lists keep both entries of row12.
    const std::vector<int32_t> row13 =
        typeUserDefinable ? row12 : std::vector<int32_t>{FEATURE_KDRV_MEDIA_SIZE_OPTION};
    const std::vector<int32_t> row14{FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_DESCRIPTION,
                                     FEATURE_MEDIA_KEY, FEATURE_MEDIA_COLOR};
    // The same rule for the plain media collection: with fixed media types the edit collection
    // loses just the media type and keeps the other four entries of row14, in the same relative
    // order.
    const std::vector<int32_t> row15 =
        typeUserDefinable ? row14
                          : std::vector<int32_t>{FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_DESCRIPTION,
                                                 FEATURE_MEDIA_KEY, FEATURE_MEDIA_COLOR};

    // The order of the rows is part of the expectation, because the test compares by index. These
    // 34 rows do not depend on order counts; the device's media type setting changes the contents
    // of row13 and row15 but not the number of rows.
    std::vector<Row> rows{
        {"supported", J,
         {FEATURE_MEDIA_COL_DATABASE, FEATURE_KDRV_USER_PAPER_COL, FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST,
          FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL}},
        {"supported", E,
         {FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH, FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH,
          FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS}},
        {"supported", {FEATURE_KDRV_USER_PAPER_COL}, {FEATURE_MEDIA_COL_DATABASE}},
        {"supported", P, {FEATURE_MEDIA_COL, FEATURE_KDRV_EFFECTIVE_COL}},
        {"supported", U, {FEATURE_MEDIA_COL, FEATURE_KDRV_EFFECTIVE_COL}},
        {"supported", E, {FEATURE_MEDIA_COL, FEATURE_KDRV_EFFECTIVE_COL}},
        {"supported", E, {FEATURE_MEDIA_INFO_PRIV}},
        {"supported", Cat(P, {MC}), row6},
        {"supported", Cat(U, {MC}), row6},
        {"supported", Cat(E, {MC}), row6},
        {"supported", Cat(P, {MC, SIZE}), xy},
        {"supported", Cat(U, {MC, SIZE}), xy},
        {"supported", Cat(E, {MC, SIZE}), xy},
        {"supported", E, {FEATURE_MEDIA, FEATURE_KDRV_USE_MEDIA_BY_NAME}},
        {"supported", PE, {FEATURE_MEDIA_COL}},
        {"supported", UE, {FEATURE_MEDIA_COL}},
        {"supported", EE, {FEATURE_MEDIA_COL}},
        {"supported", Cat(PE, {MC}), row10},
        {"supported", Cat(UE, {MC}), row10},
        {"supported", Cat(EE, {MC}), row10},
        {"supported", Cat(PE, {MC, SIZE}), xy},
        {"supported", Cat(UE, {MC, SIZE}), xy},
        {"supported", Cat(EE, {MC, SIZE}), xy},
        {"user-definable", Cat(PE, {MC}), row12},
        {"user-definable", Cat(UE, {MC}), row12},
        {"user-definable", Cat(EE, {MC}), row13},
        {"user-definable", Cat(P, {MC}), row14},
        {"user-definable", Cat(U, {MC}), row14},
        {"user-definable", Cat(E, {MC}), row15},
        {"user-definable", P, {FEATURE_MEDIA}},
        {"user-definable", U, {FEATURE_MEDIA}},
        {"user-definable", E, {FEATURE_MEDIA, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}},
        {"options", {FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST},
         ValuesOf(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST, {u"named-paper-printer", u"named-paper-user"})},
        {"options", Cat(P, {MC, FEATURE_MEDIA_RECYCLED}), ValuesOf(FEATURE_MEDIA_RECYCLED, {u"standard", u"none"})},
    };
    // Order count ranges go to the user list and the edit collection, not to the printer's list.
    // They add two rows, so the complete table has 37 rows with order counts and 35 without.
    if (orderCount) {
        rows.push_back({"ranges", Cat(U, {MC, FEATURE_MEDIA_ORDER_COUNT}), {low, high}});
        rows.push_back({"ranges", Cat(E, {MC, FEATURE_MEDIA_ORDER_COUNT}), {low, high}});
    }
    // Appended after the optional ranges because it must stay the last row: index 36 with order
    // counts, 34 without. It applies to the effective collection of the user list alone, and its
    // values do not vary with the device.
    rows.push_back({"options", Cat(UE, {MC, FEATURE_MEDIA_TYPE}),
                    ValuesOf(FEATURE_MEDIA_TYPE,
                             {u"stationery", u"transparency", u"pre-cut-tabs", u"full-cut-tabs", u"labels",
                              u"envelope", u"stationery-pre-printed", u"stationery-recycled", u"kdrv-ordered-stock",
                              u"stationery-letterhead", u"pre-cut-tabs-textured", u"full-cut-tabs-textured",
                              u"ordered-textured", u"synthetic", u"textured"})});
    return rows;
}

class NamedPaperDeviceTest : public NamedPaperModel {};

TEST_F(NamedPaperDeviceTest, CapabilitiesAreDeclaredOnceInTheTableOrder)
{
    // The two cases set the flags in opposite ways, so both forms of row13 and row15 and both
    // table lengths are covered.
    struct Case {
        const char* what;
        bool typeUserDefinable;
        bool orderCount;
    } cases[] = {{"media types fixed, order counts", false, true}, {"media types user-defined, no order counts", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder keeps what earlier service objects declared, so it must be emptied before
        // each case or the comparison by index would start at old rows.
        capabilities.declared.clear();
        capabilities.userDefinable.clear();
        capabilities.unsupported.clear();
        if (c.typeUserDefinable)
            capabilities.userDefinable.insert(FEATURE_MEDIA_TYPE);
        // The ranges are deliberately out of order and apart. The expected declaration is one span
        // from the lowest start to the highest end, 1 to 200, which also takes in the gap from 51
        // to 99. The entry is not removed for the second case, where the unsupported mark alone
        // must keep the range rows out.
        if (c.orderCount)
            capabilities.ranges[FEATURE_MEDIA_ORDER_COUNT] = {RangeOfInteger(100, 200), RangeOfInteger(1, 50)};
        else
            capabilities.unsupported.insert(FEATURE_MEDIA_ORDER_COUNT);

        // Construction alone must declare the table and enable stock import; no notification has
        // been sent yet.
        auto papers = MakeServices();
        EXPECT_TRUE(papers->IsStockImportEnabled());
        const std::vector<Row> expected = ExpectedDeclarations(c.typeUserDefinable, c.orderCount, 1, 200);
        // A fatal check, since the loop below indexes both vectors by the expected size.
        ASSERT_EQ(capabilities.declared.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(capabilities.declared[i].kind, expected[i].kind);
            EXPECT_EQ(capabilities.declared[i].context, expected[i].context);
            EXPECT_EQ(capabilities.declared[i].items, expected[i].items);
        }
        // A later capability change with media still supported declares nothing.
        papers->UpdateNamedPaperCapabilities();
        EXPECT_EQ(capabilities.declared.size(), expected.size());
    }

    // The device settings of the second case stay in force from here on: media type
    // user-definable, order count unsupported. The final comparison relies on that.
    capabilities.declared.clear();
    capabilities.mediaSupported = false;
    auto papers = MakeServices();
    EXPECT_FALSE(papers->IsStockImportEnabled());
    EXPECT_TRUE(capabilities.declared.empty());

    // The device gains media: the next capability change declares the table.
    capabilities.mediaSupported = true;
    // The bundle imitates a change of the supported features in the capabilities settings,
    // reported at the root context.
    NotificationBundle bundle;
    bundle.AddNotification(FeatureChangeNotification(SettingsInstanceId(SETTINGS_CAPABILITIES),
                                                     SharedPtr<SettingIdWithContext>(new FeatureIdWithContext()),
                                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)));
    papers->ProcessNotification(bundle, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_TRUE(papers->IsStockImportEnabled());
    // With order counts unsupported the two limits are not used, hence the zeros; 35 rows are
    // expected.
    EXPECT_EQ(capabilities.declared.size(), ExpectedDeclarations(true, false, 0, 0).size());
}

TEST_F(NamedPaperDeviceTest, UserPapersAreCheckedAgainstTheDevice)
{
    // The colour must be one without a built-in number, as the second device below accepts it on
    // the strength of user-defined colours. The assertion guards that premise.
    const ValueId ownColour = ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_COLOR), CKString(u"np-own-colour"));
    ASSERT_TRUE(ownColour.IsDynamicallyGeneratedAttributeId());
    const ValueId glossy = ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_FRONT_COATING), CKString(u"glossy"));
    const ValueId otherCoating =
        ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_BACK_COATING), CKString(u"np-odd-coating"));
    const ValueId holes = ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_HOLE_COUNT), CKString(u"np-3"));

    // One user paper per situation.
    struct Paper {
        const char16_t* name;
        int32_t weight;  // 0: none
        const ValueId* colour;
        const ValueId* front;
        const ValueId* back;
        const ValueId* holes;
    } const setup[] = {
        {u"weight-low", 60, nullptr, nullptr, nullptr, nullptr},
        {u"weight-high", 250, nullptr, nullptr, nullptr, nullptr},
        {u"weight-gap", 121, nullptr, nullptr, nullptr, nullptr},
        {u"own-colour", 0, &ownColour, nullptr, nullptr, nullptr},
        {u"back-only", 0, nullptr, nullptr, &otherCoating, nullptr},
        {u"back-odd", 0, nullptr, &glossy, &otherCoating, nullptr},
        {u"holes", 0, nullptr, nullptr, nullptr, &holes},
    };
    // Follows the entry index: one paper is added per pass, so "weight-low" is entry 0 and "holes"
    // is entry 6.
    uint32_t n = 0;
    for (const Paper& p : setup) {
        AddPapers(true, {p.name});
        const FeatureIdWithContext e = Entry(true, n++);
        const auto col = [&](int32_t f) { return Below(e, {FEATURE_MEDIA_COL, f}); };
        if (p.weight)
            settings.SetIntegerValue(col(FEATURE_MEDIA_WEIGHT_METRIC), p.weight);
        if (p.colour)
            settings.SetOptionValue(col(FEATURE_MEDIA_COLOR), *p.colour, true);
        if (p.front)
            settings.SetOptionValue(col(FEATURE_MEDIA_FRONT_COATING), *p.front, true);
        if (p.back)
            settings.SetOptionValue(col(FEATURE_MEDIA_BACK_COATING), *p.back, true);
        if (p.holes)
            settings.SetOptionValue(col(FEATURE_MEDIA_HOLE_COUNT), *p.holes, true);
    }
    // The papers are read through the active list further down, so the user list has to be the
    // active one.
    SetActiveList(u"named-paper-user");
    capabilities.options[FEATURE_MEDIA_COLOR] = {Value(FEATURE_MEDIA_COLOR, u"white")};
    // Front coating offers glossy only. The expected marks show how the coatings interact: the odd
    // back coating is flagged when a front coating is set too ("back-odd"), but not when it stands
    // alone ("back-only").
    capabilities.options[FEATURE_MEDIA_FRONT_COATING] = {glossy};
    capabilities.unsupported.insert(FEATURE_MEDIA_HOLE_COUNT);

    // Expected marks per paper: "" none, "F" unsupported feature, "V" unsupported value.
    struct Device {
        const char* what;
        bool weightRanges;
        bool ownColours;
        // May be partial: papers without an entry are skipped for that device. When both marks
        // apply, "F" comes before "V".
        std::map<std::string, std::string> marks;
    } const devices[] = {
        {"weights 60-120 and 200-250, fixed colours",
         true,
         false,
         {{"weight-low", ""},
          {"weight-high", ""},
          {"weight-gap", "V"},
          {"own-colour", "V"},
          {"back-only", ""},
          {"back-odd", "V"},
          {"holes", "F"}}},
        {"user-defined colours", true, true, {{"own-colour", ""}, {"weight-gap", "V"}}},
        {"no weight capability",
         false,
         false,
         {{"weight-low", "F"}, {"weight-high", "F"}, {"weight-gap", "F"}, {"back-only", ""}}},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.what);
        // Without a range entry the device has no weight capability. Then a weight counts as an
        // unsupported feature, so even 60, accepted by the first device, gives "F" and not "V".
        capabilities.ranges.erase(FEATURE_MEDIA_WEIGHT_METRIC);
        // Unlike order counts, weight ranges are not merged. The end values 60 and 250 pass, while
        // 121 falls between 120 and 200 and gives "V".
        if (d.weightRanges)
            capabilities.ranges[FEATURE_MEDIA_WEIGHT_METRIC] = {RangeOfInteger(60, 120), RangeOfInteger(200, 250)};
        capabilities.userDefinable.clear();
        if (d.ownColours)
            capabilities.userDefinable.insert(FEATURE_MEDIA_COLOR);
        // A new object starts without lists and with a reload due, so no flag carries over from
        // the previous device. The test does not call the validation itself: the marks must result
        // from creating the object and asking for its list.
        auto papers = MakeServices();
        const NamedPaperItemList& list = papers->GetNamedPaperItemList();
        ASSERT_TRUE(list.IsUserList());
        for (const auto& paper : list.GetItems()) {
            const std::string name = paper->GetName().GetDisplayString().ToUtf8();
            auto it = d.marks.find(name);
            if (it == d.marks.end())
                continue;
            SCOPED_TRACE(name);
            std::string marks;
            if (paper->ContainsUnsupportedFeatures())
                marks += "F";
            if (paper->ContainsUnsupportedValues())
                marks += "V";
            EXPECT_EQ(marks, it->second);
            // The dump text has to agree with the flags in both directions: each phrase is present
            // exactly when its flag is set.
            const CKString dump = paper->GetDumpDisplayString(false);
            EXPECT_EQ(dump.Find(u"Has Unsupported Features, ") != -1, paper->ContainsUnsupportedFeatures());
            EXPECT_EQ(dump.Find(u"Has Unsupported Values - Paper not usable") != -1, paper->ContainsUnsupportedValues());
        }
    }
}

TEST_F(NamedPaperDeviceTest, PapersUsedByNameAtJobLevelAndOnSpecialPages)
{
    const FeatureIdWithContext job;
    const FeatureIdWithContext page = Key({FEATURE_PAGE_OVERRIDES, Item(0)});
    services.byNameContexts = {Below(job, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}),
                               Below(page, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME})};
    const ValueId a4 = ValueId::GetValueIdForStringValue(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), CKString(u"np-a4"));
    // The size option sits at the same path below the job, the page and a list entry, so one
    // helper serves all three.
    const auto sizeOption = [&](const FeatureIdWithContext& base) {
        return Below(base, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    };
    // "other" is the control: no case names it, so it must stay unmarked throughout.
    AddPapers(true, {u"chosen", u"other"});
    settings.SetIntegerValue(Below(Entry(true, 0), {FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC}), 90);
    SetActiveList(u"named-paper-user");

    // The paper weighs 90. At job level a size missing from the paper does not prevent the mark,
    // but on a special page it does. A context weight of 80, or none at all, differs from 90 and
    // leaves the paper unmarked.
    struct Case {
        const char* what;
        bool onPage;
        bool paperHasSize;
        int32_t contextWeight;
        bool marked;
    } const cases[] = {
        {"job level, size only on the job", false, false, 90, true},
        {"special page, size only on the page", true, false, 90, false},
        {"special page, same size", true, true, 90, true},
        {"job level, other weight", false, false, 80, false},
        {"job level, no weight", false, false, 0, false},
    };
    // One object serves every case, so the flags must also be taken away again when a later case
    // no longer matches.
    auto papers = MakeServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both names are cleared, not just the one about to be set. Otherwise the job's choice
        // from the first case, still with weight 90, would mark the paper in the second case,
        // which expects no mark.
        for (const FeatureIdWithContext& context : {job, page}) {
            settings.SetIsSpecified(Below(context, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), false);
        }
        // Set or cleared explicitly in each case, because the size given to the paper in the third
        // case would otherwise remain for the fourth and fifth.
        if (c.paperHasSize)
            settings.SetOptionValue(sizeOption(Entry(true, 0)), a4, true);
        else
            settings.SetIsSpecified(sizeOption(Entry(true, 0)), false);
        const FeatureIdWithContext& context = c.onPage ? page : job;
        settings.SetOptionValue(Below(context, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), Name(u"chosen"), true);
        // The name alone does not say which list the paper comes from; the origin beside it does.
        settings.SetOptionValue(Below(context, {FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN}),
                                Value(FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN, u"named-paper-user"), true);
        settings.SetOptionValue(sizeOption(context), a4, true);
        const FeatureIdWithContext weight = Below(context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC});
        if (c.contextWeight)
            settings.SetIntegerValue(weight, c.contextWeight);
        else
            settings.SetIsSpecified(weight, false);

        // The settings were changed behind the object's back, so the lists have to be reloaded
        // before the flags are read.
        papers->ReinitializeFromSettings();
        const NamedPaperItemList& list = papers->GetNamedPaperItemList();
        ASSERT_EQ(Names(list), (std::vector<std::string>{"chosen", "other"}));
        EXPECT_EQ(list.GetItems()[0]->IsUsedInJob(), c.marked);
        EXPECT_FALSE(list.GetItems()[1]->IsUsedInJob());
        // Takes the size away again, so that in the next case only the context under test has one.
        settings.SetIsSpecified(sizeOption(context), false);
    }

    // A paper chosen from the printer's list, which was never built, marks nothing.
    settings.SetOptionValue(Key({FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN}),
                            Value(FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN, u"named-paper-printer"), true);
    papers->ReinitializeFromSettings();
    EXPECT_FALSE(papers->GetNamedPaperItemList().GetItems()[0]->IsUsedInJob());
}

} // namespace
