// The named-paper stock files through the capability-document translator:
// a stock list written by one model reads back equal into a fresh one (the
// printer's and the user's list), and a broken file changes nothing.

#include <gtest/gtest.h>

#include <string>

#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/namedpaper/NamedPaperItem.h"
#include "modellib/datamodel/translators/KcapStockTranslator.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/KovraException.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

// Builds the translator under test over one model. The wrapper and the translator inside it are
// both given model.current, the same settings AddPapers fills and the tests read back. The user
// flag picks which stock list the contents stand for, and must match the flag given to Member.
std::unique_ptr<KcapStockTranslator> StockTranslator(CapsModel& model, bool user)
{
    auto translator = std::make_unique<KcapTranslator>(
        user ? EKCAP_USER_STOCKS : EKCAP_PRINTER_STOCKS, std::vector<CKString>(), ValueId(VALUE_UNSPECIFIED),
        EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT, model.upgrades, nullptr, model.filters, model.caps,
        model.Capabilities(), model.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
        model.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
        model.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *model.current);
    // The wrapper takes ownership of the inner translator. A null one is refused at construction,
    // as the last check of the second test shows.
    return std::make_unique<KcapStockTranslator>(std::move(translator), *model.current);
}

// Spells out the path to a value of one list entry: the list's own context, the item index,
// media-col, then the given features. Member(true, 1, {FEATURE_MEDIA_KEY}) is the key of the user
// list's second paper. The path is ordered, so the pushes cannot be swapped.
FeatureIdWithContext Member(bool user, uint32_t index, std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key = NamedPaperItem::GetListContext(user);
    key.PushListOfValuesItemId(ListOfValuesItemId(index));
    key.PushFeature(FeatureId(FEATURE_MEDIA_COL));
    for (tagFeatureEnum f : features)
        key.PushFeature(FeatureId(f));
    return key;
}

// Two papers by name with a type each.
void AddPapers(Settings& settings, bool user)
{
    const char16_t* names[] = {u"Letterhead", u"Recycled blue"};
    const char16_t* types[] = {u"letterhead", u"stationery"};
    for (uint32_t i = 0; i < 2; ++i) {
        settings.SetOptionValue(Member(user, i, {FEATURE_MEDIA_KEY}),
                                ValueId::GetValueIdForStringValue(FeatureId(FEATURE_MEDIA_KEY), CKString(names[i])),
                                true);
        settings.SetOptionValue(Member(user, i, {FEATURE_MEDIA_TYPE}),
                                ValueId(FeatureId(FEATURE_MEDIA_TYPE), CKString(types[i])), true);
    }
}

std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

} // namespace

TEST(KcapStockTranslator, StockListsReadBackEqualIntoAFreshModel)
{
    // Both models are created inside the loop, so the user pass cannot find papers left over from
    // the printer pass.
    for (bool user : {false, true}) {
        CapsModel first;
        AddPapers(*first.current, user);
        const ByteBuffer file = StockTranslator(first, user)->ExportStocks();
        EXPECT_NE(Text(file).find("<current-settings>"), std::string::npos);
        EXPECT_NE(Text(file).find("Recycled blue"), std::string::npos);

        CapsModel second;
        auto reader = StockTranslator(second, user);
        reader->ImportStocks(file);
        const FeatureIdWithContext list = NamedPaperItem::GetListContext(user);
        EXPECT_EQ(second.current->GetNumberOfListItems(list), 2u) << user;
        ValueId name;
        // Index 1 is the second paper added, so this also shows that the entries keep their order.
        EXPECT_EQ(second.current->GetOptionValue(Member(user, 1, {FEATURE_MEDIA_KEY}), name), Settings::E_SPECIFIED);
        EXPECT_EQ(name.GetValueName(), CKString(u"Recycled blue"));
        // Exporting from the second model and comparing whole texts covers what the single checks
        // above leave out, such as the media types.
        EXPECT_EQ(Text(reader->ExportStocks()), Text(file)) << user;
        // The other list is not part of the file.
        EXPECT_EQ(second.current->GetNumberOfListItems(NamedPaperItem::GetListContext(!user)), 0u);
    }
}

TEST(KcapStockTranslator, BrokenFileLeavesThePapersHeld)
{
    CapsModel model;
    AddPapers(*model.current, false);
    auto translator = StockTranslator(model, false);
    const ByteBuffer good = translator->ExportStocks();
    const std::string text = Text(good);
    // One file is the good export cut in half, the other opens two elements and closes neither.
    // Both go to the same translator in turn, and the two papers must still be counted after each
    // refusal.
    for (const std::string& broken : {text.substr(0, text.size() / 2), std::string("<kcap><current-settings>")}) {
        EXPECT_THROW(translator->ImportStocks(ByteBuffer(reinterpret_cast<const uint8_t*>(broken.data()),
                                                         broken.size())),
                     KpifParseException);
        EXPECT_EQ(model.current->GetNumberOfListItems(NamedPaperItem::GetListContext(false)), 2u);
    }
    EXPECT_THROW(KcapStockTranslator(nullptr, *model.current), ExceptionInvalidArgumentNullPointer);
}
