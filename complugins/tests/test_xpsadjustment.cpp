// The XPS imageable-area adjustment: standard margins shrink the area, any
// other margin setting leaves it.

#include <gtest/gtest.h>

#include "complugins/XpsPdevAdjustmentInterface.h"
#include "complugins/verticalfeatures/ImageableArea.h"
#include "complugins/tests/DevmodeFixtures.h"

using namespace devmodetest;

TEST(XpsAdjustment, StandardOrUnspecifiedMarginsShrinkTheAreaOthersLeaveIt) {
    const RECTL page{0, 0, 215900, 279400};
    int32_t m[4] = {};
    // The expected insets come from the same paper function, in the order left, top, right,
    // bottom, so the test holds no margin numbers of its own.
    GetImageableAreaForPaper(nullptr, nullptr, 1, page.right, page.bottom, m);
    ASSERT_GT(m[0], 0);  // the margins make a difference
    struct Case {
        int32_t margins;  // 0: not set (unspecified)
        bool shrinks;
    };
    // For 0 no attribute is written at all, and the result must equal that of 8010; 8011 stands
    // for the other settings.
    for (Case c : {Case{0, true}, Case{8010, true}, Case{8011, false}}) {
        Devmode d = MakeDevmode();
        if (c.margins) {
            AttributeBytesRawList doc;
            doc.AddAttributeBytes(AttributeBytesFeatureId(311),
                                  AttributeBytesOptionValue(AttributeBytesValueId(c.margins), true));
            WritePersistentAttributes(d, doc);
        }
        auto* adjust = new XpsPdevAdjustmentInterface;
        // A fresh copy for each case, because the call changes the rectangle in place.
        RECTL area = page;
        EXPECT_EQ(adjust->AdjustImageableArea(nullptr, uint32_t(d.size()), d.data(), 0, nullptr, &area), S_OK);
        if (c.shrinks) {
            EXPECT_EQ(area.left, m[0]) << c.margins;
            EXPECT_EQ(area.top, m[1]) << c.margins;
            EXPECT_EQ(area.right, page.right - m[2]) << c.margins;
            EXPECT_EQ(area.bottom, page.bottom - m[3]) << c.margins;
        } else {
            EXPECT_EQ(area.left, 0) << c.margins;
            EXPECT_EQ(area.right, page.right) << c.margins;
        }
        // The object is reference counted: Release gives up the reference held since `new`, and
        // the live count after the loop shows that this destroyed it.
        adjust->Release();
    }
    EXPECT_EQ(XpsPdevAdjustmentInterface::GetLiveObjectCount(), 0);
}
