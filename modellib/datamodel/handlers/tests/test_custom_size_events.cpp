// The custom-size event handler on a small real model: the dialog's
// features filled on add and edit, sizes saved new and modified (renamed),
// deleted, with the per-user registry, the form ids and the page-size
// dictionary checked after each; names that could reach another registry
// key are refused before anything changes.

#include <gtest/gtest.h>

#include <algorithm>

#include "media_test_model.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/CustomSizeEventHandler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;
using namespace media_test;

namespace {

Dimension Mm(double value) { return Dimension(value, Dimension::UNITS_MMS); }
const CKString kSizesKey(u"Kovra Custom Paper Sizes");
const CKString kFormIdsKey(u"Generated Custom Form Ids");
// The size option that events are fired on unless a test passes another path. The same path is
// used to read which size is selected, so event and checks look at one setting.
const FeatureIdWithContext kOption = P({210, 168});

class CustomSizeEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler needs the model's own loader and services, so it is made in the callback and
        // handed over through device.adds. The member media is assigned only once make_unique
        // returns, which is why the lambda works through m.
        media = std::make_unique<MediaModel>(device, true, nullptr, [this](MediaModel& m) {
            handler = std::make_unique<CustomSizeEventHandler>(&m.loader, m.services.get());
            device.adds = {handler.get()};
        });
    }
    // Sends a raw event number through the model's dispatcher. The tests use 21028 for add, 21029
    // for edit, 21030 for save new, 21031 for save modified and 21032 for delete. Exceptions from
    // the handler come out of this call, and the refusal tests depend on that.
    void Fire(int event, const FeatureIdWithContext& feature = kOption)
    {
        media->model->ProcessEvent(
            EventWithFeatureNotification(EventId(static_cast<EventEnum>(event)), feature));
    }
    // Puts name, width, length and unit into the features that the save events read. Nothing is
    // stored until a save event is fired, so each call belongs before a Fire.
    void Dialog(const char16_t* name, double widthMm, double lengthMm)
    {
        FeatureServices& services = media->Services();
        services.GetStringFeature(P({437})).SetValue(CKString(name));
        services.GetDimensionFeature(P({434})).SetValue(Mm(widthMm));
        services.GetDimensionFeature(P({435})).SetValue(Mm(lengthMm));
        media->SetOption(P({436}), 436, u"drv-units-millimeters");
    }
    // Each saved size is one subkey of the sizes key. The names are sorted so that comparisons do
    // not depend on the order of enumeration.
    std::vector<CKString> StoredSizes()
    {
        std::vector<CKString> names;
        User(u"PrinterDriver").EnumUserKeyNames(kSizesKey, names, false);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool HasFormId(const char16_t* name)
    {
        return User(u"PrinterDriver").DoesUserDataExistInRegistry(kFormIdsKey, CKString(name), false);
    }
    // The value id is derived from the name alone, so a renamed size has another value id and a
    // size saved under a known name gets the known one.
    ValueId SizeValue(const char16_t* name)
    {
        return ValueId(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                       PageSizeDictionary::CreateCustomSizeValueString(CKString(name)));
    }
    // Asks the capabilities, not the dictionary. The two differ after a delete, when the entry
    // still exists but the size is no longer an option.
    bool Offered(const ValueId& value)
    {
        std::vector<ValueId> values;
        media->model->GetCapabilitiesIntegrator().GetOptions(kOption, values);
        return std::find(values.begin(), values.end(), value) != values.end();
    }
    PageSizeDictionary& Dictionary() { return *media->services->GetPageSizeDictionary(true); }

    // Members are destroyed in reverse order: media goes before the handler and the device it was
    // built with, and root goes last.
    plat::ScopedKovraRoot root;
    DeviceSource device;
    std::unique_ptr<CustomSizeEventHandler> handler;
    std::unique_ptr<MediaModel> media;
};

}  // namespace

TEST_F(CustomSizeEventsTest, AddAndEditFillTheDialog)
{
    Fire(21028);
    CKString name;
    media->Services().GetStringFeature(P({437})).GetValue(name);
    EXPECT_EQ(CKString(u"Custom Size 1"), name);
    // The size proposed by the dialog is that of dictionary entry 6730, so the width is compared
    // with the entry and not with a fixed number.
    const PageSizeDictionaryEntry& placeholder = Dictionary().GetPageSizeEntryRef(V(6730));
    Dimension width;
    media->Services().GetDimensionFeature(P({434})).GetValue(width);
    EXPECT_EQ(placeholder.GetWidth(), width);

    // Edit on an ordinary size starts from the placeholder too.
    media->SetOption(kOption, 168, u"iso-a4");
    // Overwrites the name left by the add event. Without this the check below would pass even if
    // the edit event did nothing.
    media->Services().GetStringFeature(P({437})).SetValue(CKString(u"x"));
    Fire(21029);
    media->Services().GetStringFeature(P({437})).GetValue(name);
    EXPECT_EQ(CKString(u"Custom Size 1"), name);
}

TEST_F(CustomSizeEventsTest, SaveNewSaveModifiedAndDelete)
{
    User user(u"PrinterDriver");
    // Save new.
    Dialog(u"Poster", 300.0, 400.0004);
    Fire(21030);
    const ValueId poster = SizeValue(u"Poster");
    ASSERT_TRUE(Dictionary().Exists(poster));
    const PageSizeDictionaryEntry& saved = Dictionary().GetPageSizeEntryRef(poster);
    EXPECT_EQ(PAGE_SIZE_TYPE_KOVRA_CUSTOM, saved.GetType());
    EXPECT_GE(saved.GetMsId(), 10000);
    EXPECT_EQ(std::vector<CKString>{CKString(u"Poster")}, StoredSizes());
    EXPECT_EQ(300000, user.GetUserDataLongFromRegistry(kSizesKey + u"\\Poster", CKString(u"WidthInThousandthsOfAMillimeter"), 0, false));
    // The length was entered as 400.0004 mm, which is 400000.4 thousandths. The registry holds
    // whole numbers, so 400000 is expected.
    EXPECT_EQ(400000, user.GetUserDataLongFromRegistry(kSizesKey + u"\\Poster", CKString(u"LengthInThousandthsOfAMillimeter"), 0, false));
    EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(kSizesKey + u"\\Poster", CKString(u"IsMetricUnits"), false, false));
    EXPECT_TRUE(HasFormId(u"Poster"));
    EXPECT_TRUE(Offered(poster));
    // Saving also selects the new size. The save under a new name below builds on this, because
    // the dialog itself carries no old name.
    EXPECT_TRUE(media->Services().GetOptionFeature(kOption).GetValue() == poster);

    // Save modified under a new name: the old key and form id go, every
    // setting that used the size moves to the new value.
    Dialog(u"Big Poster", 310.0, 400.0);
    Fire(21031);
    const ValueId big = SizeValue(u"Big Poster");
    EXPECT_EQ(std::vector<CKString>{CKString(u"Big Poster")}, StoredSizes());
    EXPECT_FALSE(HasFormId(u"Poster"));
    EXPECT_TRUE(HasFormId(u"Big Poster"));
    EXPECT_EQ(310000, user.GetUserDataLongFromRegistry(kSizesKey + u"\\Big Poster", CKString(u"WidthInThousandthsOfAMillimeter"), 0, false));
    EXPECT_TRUE(media->Services().GetOptionFeature(kOption).GetValue() == big);
    EXPECT_FALSE(Offered(poster));
    EXPECT_TRUE(Offered(big));
    Dimension width;
    // The separate width setting must move with the selected size. It reads 310 mm here, the width
    // just saved, and not Poster's 300 mm.
    media->Services().GetDimensionFeature(P({210, 164, 172})).GetValue(width);
    EXPECT_EQ(Mm(310.0), width);

    // Saving a new size under the name of an existing value reuses it.
    Dialog(u"Big Poster", 311.0, 401.0);
    Fire(21030);
    // The same name gives the same value id, so the selection is unchanged while the dictionary
    // entry takes the new width of 311 mm.
    EXPECT_TRUE(media->Services().GetOptionFeature(kOption).GetValue() == big);
    EXPECT_EQ(Mm(311.0), Dictionary().GetPageSizeEntryRef(big).GetWidth());

    // Delete: the entry stays flagged, the registry forgets the size and
    // the settings fall back to their defaults.
    Fire(21032);
    // An assertion that ends the test, because the next line takes a reference to this entry and
    // needs it to exist.
    ASSERT_TRUE(Dictionary().Exists(big));
    EXPECT_TRUE(Dictionary().GetPageSizeEntryRef(big).IsFlaggedForDeletion());
    EXPECT_TRUE(StoredSizes().empty());
    EXPECT_FALSE(HasFormId(u"Big Poster"));
    EXPECT_FALSE(Offered(big));
    EXPECT_EQ("na-letter", media->Option(kOption));
    // The default name offers the number of the deleted size again.
    EXPECT_EQ(CKString(u"Custom Size 1"), handler->GenerateDefaultCustomSizeName());
}

TEST_F(CustomSizeEventsTest, NamesThatCouldReachAnotherKeyAreRefused)
{
    // One good size is saved first, so that a refused save has something it could damage: the list
    // must still be exactly Keep after each attempt.
    Dialog(u"Keep", 200.0, 300.0);
    Fire(21030);
    ASSERT_EQ(std::vector<CKString>{CKString(u"Keep")}, StoredSizes());
    // 32 characters is one more than the longest accepted name; the 31 character case is checked
    // after the loop.
    const CKString longName(std::u16string(32, u'x').c_str());
    // A backslash separates registry key levels, so a\b would name a subkey b below a. An empty
    // name would leave just the sizes key itself. The others are too long or contain control
    // characters.
    for (const CKString& name : {CKString(u"a\\b"), CKString(u"..\\..\\Other"), CKString(), longName,
                                 CKString(u"tab\there"), CKString(u"line\nbreak")}) {
        // Only the name changes. Width, length and unit stay as they were for Keep, so the name
        // alone causes the exception.
        media->Services().GetStringFeature(P({437})).SetValue(name);
        EXPECT_THROW(Fire(21030), ExceptionInvalidArgument) << name.ToUtf8();
        EXPECT_THROW(Fire(21031), ExceptionInvalidArgument) << name.ToUtf8();
        EXPECT_EQ(std::vector<CKString>{CKString(u"Keep")}, StoredSizes());
        // The mass set was ended: notifications flow again.
        EXPECT_EQ(0u, media->model->GetFeatureChangeNotificationDisableCount());
    }
    EXPECT_TRUE(CustomSizeEventHandler::IsValidCustomSizeName(CKString(std::u16string(31, u'x').c_str())));
    // Spaces and letters outside ASCII are accepted; the control character in the next check is
    // not.
    EXPECT_TRUE(CustomSizeEventHandler::IsValidCustomSizeName(CKString(u"A4 \u00fcber")));
    EXPECT_FALSE(CustomSizeEventHandler::IsValidCustomSizeName(CKString(u"bell\u0007")));
}

TEST_F(CustomSizeEventsTest, DeletingAnOrdinarySizeIsRefused)
{
    media->SetOption(kOption, 168, u"iso-a4");
    // The dispatcher takes the placeholder for a size that is not custom.
    EXPECT_THROW(Fire(21032), ExceptionNotAKvrCustomSize);
    EXPECT_EQ(0u, media->model->GetFeatureChangeNotificationDisableCount());
    EXPECT_EQ("iso-a4", media->Option(kOption));
}

TEST(CustomSizePaths, FromTheEventFeature)
{
    EXPECT_EQ(FeatureIdWithContext(), CustomSizeEventHandler::GetCustomSizePath(P({210, 168})));
    // The result is what stands before 210, 168 in the event's path. A leading 477 is dropped as
    // well, so the output size shares the empty path, while 197 and 739, 743 are kept.
    EXPECT_EQ(FeatureIdWithContext(), CustomSizeEventHandler::GetCustomSizePath(P({477, 210, 168})));
    EXPECT_EQ(P({197}), CustomSizeEventHandler::GetCustomSizePath(P({197, 210, 168})));
    EXPECT_EQ(P({739, 743}), CustomSizeEventHandler::GetCustomSizePath(P({739, 743, 210, 168})));
}
