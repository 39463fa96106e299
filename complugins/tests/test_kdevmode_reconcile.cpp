// The public devmode's paper fields and resolution reconciled with the data
// model's page sizes and resolution.

#include <gtest/gtest.h>

#include "complugins/KDevmode.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devmodetest;
using plat::DevModeLayout;

namespace {

class Reconcile : public ::testing::Test {
protected:
    ProductStringLoader loader;
    ApplicationFeatureServicesStandIn services{&loader};
};

}  // namespace

TEST_F(Reconcile, PaperFieldsFollowTheFirstCandidate) {
    struct Case {
        const char* name;
        int16_t paperSize, length, width;
        uint32_t fields;
        const char16_t* formName;
        int16_t expectSize, expectLength, expectWidth;
        const char16_t* expectForm;
    };
    // Lengths are tenths of a millimetre, as in the Windows DEVMODE: paper 1 gives 2794 by 2159,
    // or 11 by 8.5 inches. The 2100 by 2970 case has no field bits set, yet its dimensions count
    // and come back turned, 2970 long and 2100 wide.
    const Case cases[] = {
        {"by paper number", 1, 0, 0, DM_PAPERSIZE, u"", 1, 2794, 2159, nullptr},
        {"tabloid is 11x17", 3, 0, 0, DM_PAPERSIZE, u"", 17, 4318, 2794, nullptr},
        {"by dimensions, swapped first", 0, 2100, 2970, 0, u"", 9, 2970, 2100, nullptr},
        {"a user-defined size goes by dimensions", 256, 2970, 2100, DM_PAPERSIZE, u"", 9, 2970, 2100, nullptr},
    };
    for (const Case& c : cases) {
        Devmode d = MakeDevmode();
        plat::DevModeView v = d.view();
        v.SetShort(DevModeLayout::kPaperSize, c.paperSize);
        v.SetShort(DevModeLayout::kPaperLength, c.length);
        v.SetShort(DevModeLayout::kPaperWidth, c.width);
        v.SetFields(c.fields);
        v.SetName(DevModeLayout::kFormName, c.formName);
        ASSERT_TRUE(KDevmode::ReconcilePaperSizeWithForms(nullptr, d.data(), d.size(), &services)) << c.name;
        EXPECT_EQ(v.Short(DevModeLayout::kPaperSize), c.expectSize) << c.name;
        EXPECT_EQ(v.Short(DevModeLayout::kPaperLength), c.expectLength) << c.name;
        EXPECT_EQ(v.Short(DevModeLayout::kPaperWidth), c.expectWidth) << c.name;
        EXPECT_TRUE(v.Fields() & DM_PAPERSIZE) << c.name;
        if (c.expectForm) {
            EXPECT_EQ(v.Name(DevModeLayout::kFormName), c.expectForm) << c.name;
        } else {
            EXPECT_FALSE(v.Name(DevModeLayout::kFormName).empty()) << c.name;  // the size's name
        }
    }
    Devmode d = MakeDevmode();
    // A missing model and a byte count of 100, too small for the devmode, are both refused with
    // false.
    EXPECT_FALSE(KDevmode::ReconcilePaperSizeWithForms(nullptr, d.data(), d.size(), nullptr));
    EXPECT_FALSE(KDevmode::ReconcilePaperSizeWithForms(nullptr, d.data(), 100, &services));
}

TEST_F(Reconcile, NoCandidateGivesTheDefaultSizeOfTheModelsUnits) {
    Devmode d = MakeDevmode();
    plat::DevModeView v = d.view();
    // 0.3 by 0.2 mm matches no page size, so the result rests on the model's default alone.
    v.SetShort(DevModeLayout::kPaperLength, 3);
    v.SetShort(DevModeLayout::kPaperWidth, 2);
    v.SetFields(DM_PAPERLENGTH | DM_PAPERWIDTH);
    ASSERT_TRUE(KDevmode::ReconcilePaperSizeWithForms(nullptr, d.data(), d.size(), &services));
    const int16_t size = v.Short(DevModeLayout::kPaperSize);
    EXPECT_TRUE(size == 1 || size == 9) << size;
    // Equality rather than a bit test: the length and width bits set above must be gone once the
    // size is given by number.
    EXPECT_EQ(v.Fields(), DM_PAPERSIZE);
    EXPECT_GT(v.Short(DevModeLayout::kPaperLength), 2000);
}

TEST_F(Reconcile, TwoHundredDpiOfAJobThatIsNoFaxTakesTheModelsResolution) {
    struct Case {
        int16_t x, y;
        int32_t jobType;  // 0: none
        bool changes;
    };
    // One axis at 200 is enough: 300 by 200 becomes 600 by 600, while 300 by 300 stays. Without a
    // job type in the attributes, or with 7894, even 200 by 200 stays.
    for (Case c : {Case{200, 200, 7893, true}, Case{300, 200, 7893, true}, Case{200, 200, 7894, false},
                   Case{300, 300, 7893, false}, Case{200, 200, 0, false}}) {
        Devmode d = MakeDevmode();
        if (c.jobType) {
            AttributeBytesRawList doc;
            doc.AddAttributeBytes(AttributeBytesFeatureId(36),
                                  AttributeBytesOptionValue(AttributeBytesValueId(c.jobType), true));
            WritePersistentAttributes(d, doc);
        }
        d.view().SetShort(DevModeLayout::kPrintQuality, c.x);
        d.view().SetShort(DevModeLayout::kYResolution, c.y);
        // KDevmode works on d's own bytes, so the new resolution shows through d.view() with no
        // separate write back.
        KDevmode dm(d.data(), d.size(), false);
        EXPECT_EQ(dm.UpdateResolutionFromDataModel(&services), c.changes) << c.jobType;
        EXPECT_EQ(d.view().Short(DevModeLayout::kPrintQuality), c.changes ? 600 : c.x);
        EXPECT_EQ(d.view().Short(DevModeLayout::kYResolution), c.changes ? 600 : c.y);
        EXPECT_FALSE(dm.UpdateResolutionFromDataModel(nullptr));
    }
}
