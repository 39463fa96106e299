// The named-paper import handler on a real model: its registrations, and the
// stocks of the printer's and the user's lists completed on their import
// events.

#include <gtest/gtest.h>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/handlers/NamedPaperImportEventHandler.h"
#include "modellib/datamodel/handlers/tests/media_test_model.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace media_test;
using namespace DataModelIds;

namespace {

Dimension Mm(double value) { return Dimension(value, Dimension::UNITS_MMS); }

// One paper stock as a test describes it. A null text, or a number below zero, means that Add
// leaves that feature untouched; zero counts as given, because Add tests for >= 0.
struct Stock {
    double width = -1, length = -1;  // < 0: not set
    const char16_t* type = nullptr;
    const char16_t* prePrinted = nullptr;
    const char16_t* recycled = nullptr;
    int weight = -1;
    const char16_t* front = nullptr;
    const char16_t* back = nullptr;
};

// What Read finds for one stock, as option names. Read fills it by position, so the member order
// here and the order of the paths there must change together.
struct Completed {
    std::string size, type, weight, sides, coating, recycled;
};

class NamedPaperImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler needs the model's services, which come into being while the model is built,
        // hence the callback. device.adds receives a plain pointer; the fixture keeps the
        // ownership.
        media = std::make_unique<MediaModel>(device, true, nullptr, [this](MediaModel& m) {
            handler = CreateNamedPaperImportEventHandler(m.services.get());
            device.adds = {handler.get()};
        });
    }
    void TearDown() override
    {
        // The model goes first, while the handler it was handed by plain pointer still exists.
        media.reset();
        handler.reset();
    }
    // The printer's list is feature 567 at the top level; the user's is feature 567 below 569.
    FeatureIdWithContext List(bool printer) { return printer ? P({567}) : P({569, 567}); }
    void Add(bool printer, const Stock& s)
    {
        // The tests read stocks back by the order of adding, so a new stock has to land at the end
        // of the list.
        ListOfValuesRef list = media->Services().GetListOfValues(List(printer));
        ListOfFeaturesRef stock = list.CreateListOfFeatures();
        // Width and length are set independently, which lets a test give a stock one dimension
        // alone.
        if (s.width >= 0)
            stock.GetDimensionFeature(P({210, 164, 172})).SetValue(Mm(s.width));
        if (s.length >= 0)
            stock.GetDimensionFeature(P({210, 164, 173})).SetValue(Mm(s.length));
        if (s.weight >= 0)
            stock.GetIntegerFeature(P({210, 179})).SetValue(s.weight);
        // Pairs a feature below 210 with the option name wanted for it. Named gets both, as a name
        // such as "none" is used with more than one feature.
        const std::pair<int, const char16_t*> options[] = {
            {175, s.type}, {184, s.prePrinted}, {185, s.recycled}, {180, s.front}, {181, s.back}};
        for (const auto& [feature, name] : options)
            if (name)
                stock.GetOptionFeature(P({210, feature})).SetValue(Named(feature, name), true, false);
    }
    Completed Read(bool printer, unsigned index)
    {
        // The index counts from 0 within the chosen list. The type is read below 477, while Add
        // writes it directly below 210, so a type found here was put there by the import. Recycled
        // is read from the very feature Add writes, which is how a rewritten "none" shows.
        ListOfFeaturesRef stock = media->Services().GetListOfValues(List(printer)).GetListOfFeatures(index);
        auto opt = [&stock](std::initializer_list<int> path) { return NameOf(stock.GetOptionFeature(P(path)).GetValue()); };
        return {opt({477, 210, 168}), opt({477, 210, 175}), opt({210, 483}),
                opt({210, 443}),      opt({210, 444}),      opt({210, 185})};
    }
    void Import(bool printer)
    {
        // The tests look at the stocks right after this call, so they rely on the event being
        // handled before it returns.
        media->Services().ProcessEvent(
            EventNotification(EventId(printer ? EVENT_PRINTER_PAPER_IMPORT : EVENT_USER_PAPER_IMPORT)));
    }

    // Members are destroyed from the bottom up: the model, then the handler, the device source and
    // last the root they ran under.
    plat::ScopedKovraRoot root;
    DeviceSource device;
    std::unique_ptr<NamedPaperImportEventHandler> handler;
    std::unique_ptr<MediaModel> media;
};

}  // namespace

TEST_F(NamedPaperImportTest, CompletesThePrinterStocksOnTheirImportEvent)
{
    struct Case {
        Stock in;
        Completed out;
    };
    // Sides and coating come from front and back together: "none" in front with no back gives
    // one-sided and "none", "none" on both gives uncoated with the coating unspecified, and glossy
    // with matte gives two-sided and the front's glossy.
    const Case cases[] = {
        // Size from the dimensions; coatings (none, unspecified): one side, coating none.
        {{210, 297, nullptr, nullptr, nullptr, 90, u"none", nullptr},
         {"iso-a4", "unspecified", "90", "one-sided", "none", "unspecified"}},
        // No width: no size, whatever the length; pre-printed becomes the type.
        {{-1, 297, nullptr, u"pre-printed", u"standard", -1, u"glossy", u"matte"},
         {"unspecified", "stationery-pre-printed", "unspecified", "two-sided", "glossy", "standard"}},
        // Recycled without a type; "none" for recycled is rewritten to unspecified.
        {{-1, -1, nullptr, nullptr, u"standard", 90, u"none", u"none"},
         {"unspecified", "stationery-recycled", "90", "uncoated", "unspecified", "standard"}},
        {{-1, -1, nullptr, nullptr, u"none", -1, nullptr, nullptr},
         {"unspecified", "unspecified", "unspecified", "unspecified", "unspecified", "unspecified"}},
        // An explicit type wins.
        {{-1, -1, u"labels", u"pre-printed", u"standard", -1, nullptr, nullptr},
         {"unspecified", "labels", "unspecified", "unspecified", "unspecified", "standard"}},
    };
    // The whole list is filled before the single import, so stock i belongs to cases[i] and one
    // event has to complete them all.
    for (const Case& c : cases)
        Add(true, c.in);
    // The same A4 stock goes into the user's list, so that a handler mixing up the two lists would
    // be noticed.
    Add(false, cases[0].in);
    Import(true);
    for (unsigned i = 0; i < std::size(cases); ++i) {
        const Completed got = Read(true, i);
        const Completed& want = cases[i].out;
        EXPECT_EQ(want.size, got.size) << i;
        EXPECT_EQ(want.type, got.type) << i;
        EXPECT_EQ(want.weight, got.weight) << i;
        EXPECT_EQ(want.sides, got.sides) << i;
        EXPECT_EQ(want.coating, got.coating) << i;
        EXPECT_EQ(want.recycled, got.recycled) << i;
    }
    // The user's list waits for its own event.
    EXPECT_EQ("unspecified", Read(false, 0).sides);
    Import(false);
    EXPECT_EQ("one-sided", Read(false, 0).sides);
    EXPECT_EQ("iso-a4", Read(false, 0).size);

    // One value per weight, displayed with the weight text.
    ListOfValuesRef list = media->Services().GetListOfValues(P({567}));
    // Stocks 0 and 2 both weigh 90, and must share one value instead of getting two that look
    // alike.
    const ValueId a = list.GetListOfFeatures(0u).GetOptionFeature(P({210, 483})).GetValue();
    const ValueId b = list.GetListOfFeatures(2u).GetOptionFeature(P({210, 483})).GetValue();
    EXPECT_TRUE(a == b);
    // The expected text is string 1687 with "90" put in for its argument.
    EXPECT_EQ(HandlerSupport::SubstituteArguments(TextResourceLoader::LoadStringW(1687), {CKString(u"90")}).ToUtf8(),
              a.GetDisplayString().ToUtf8());
}

TEST_F(NamedPaperImportTest, WeightValuesMadeFromDeviceDataAreCapped)
{
    // Two more distinct weights than the cap allows. With a cap of N, stocks 0 to N-1 weigh 100 to
    // 100+N-1 and get values, while stocks N and N+1 come too late.
    const unsigned count = NamedPaperImportEventHandler::kMaxWeightValues + 2;
    for (unsigned i = 0; i < count; ++i)
        Add(true, Stock{-1, -1, nullptr, nullptr, nullptr, static_cast<int>(100 + i), nullptr, nullptr});
    // Repeats the first weight after the cap is used up. It lands at index count, behind the
    // stocks of the loop.
    Add(true, Stock{-1, -1, nullptr, nullptr, nullptr, 100, nullptr, nullptr});
    Import(true);
    EXPECT_EQ("100", Read(true, 0).weight);
    // Last stock within the cap, and below it the first one beyond: together they pin the limit
    // exactly.
    EXPECT_EQ(std::to_string(100 + NamedPaperImportEventHandler::kMaxWeightValues - 1),
              Read(true, NamedPaperImportEventHandler::kMaxWeightValues - 1).weight);
    EXPECT_EQ("unspecified", Read(true, NamedPaperImportEventHandler::kMaxWeightValues).weight);
    // A weight already made still gets its value.
    EXPECT_EQ("100", Read(true, count).weight);
}

TEST_F(NamedPaperImportTest, OtherEventsAndAModelWithoutServicesChangeNothingOrNoSize)
{
    // Coated on both sides, so an import would fill in the sides; finding them unspecified shows
    // that the other event did not start one.
    Add(true, Stock{210, 297, nullptr, nullptr, nullptr, -1, u"glossy", u"glossy"});
    media->Services().ProcessEvent(EventNotification(EventId(EVENT_PRE_IMPORT_KPIF)));
    EXPECT_EQ("unspecified", Read(true, 0).sides);

    // Without services there is no model to search, so the size lookup answers unspecified and the
    // query answers with an empty list.
    NamedPaperImportEventHandler bare(nullptr);
    EXPECT_EQ(VALUE_UNSPECIFIED, bare.GetPageSizeForDimensions(Mm(210), Mm(297), V(5001)).GetValueEnum());
    EXPECT_TRUE(bare.QueryPageSizes(Mm(210), Mm(297), false, false).empty());
    bare.CompleteImportedPapers(true);  // no feature services yet: nothing
}

TEST_F(NamedPaperImportTest, AStockGivenOnlyALengthGainsNoWidth)
{
    Add(true, Stock{-1, 297, nullptr, nullptr, nullptr, -1, nullptr, nullptr});
    ListOfFeaturesRef stock = media->Services().GetListOfValues(P({567})).GetListOfFeatures(0u);
    Dimension width, length;
    // GetValue returns false for a dimension that was never set. This is checked before the
    // import, so it concerns the stock as Add left it.
    EXPECT_FALSE(stock.GetDimensionFeature(P({210, 164, 172})).GetValue(width));
    // An ASSERT, because the next check reads the length this call fills in.
    ASSERT_TRUE(stock.GetDimensionFeature(P({210, 164, 173})).GetValue(length));
    // Rounded to a whole number, so that a small conversion remainder cannot fail the comparison.
    EXPECT_EQ(297, length.GetValue(Dimension::UNITS_MMS).GetIntValue(Number::kdRoundHalfAwayFromZero));
    Import(true);
    EXPECT_EQ("unspecified", Read(true, 0).size);
}
