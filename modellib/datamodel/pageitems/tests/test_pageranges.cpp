// Page ranges and the merged range set of one exception entry.

#include <gtest/gtest.h>

#include <vector>

#include "modellib/datamodel/pageitems/ExceptionList.h"
#include "modellib/datamodel/pageitems/PageRange.h"
#include "toolbox/core/KovraException.h"

namespace {

using Ranges = std::vector<PageRange>;

std::vector<std::pair<uint32_t, uint32_t>> Bounds(const ExceptionItemPageRangeList& list)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const PageRange& r : list.GetPageRanges())
        out.emplace_back(r.GetFrom(), r.GetTo());
    return out;
}

TEST(PageRangeTest, TextFormsAndInvertedBounds)
{
    EXPECT_EQ(PageRange(5, 5).GetRange(), CKString(u"5"));
    EXPECT_EQ(PageRange(3, 12).GetRange(), CKString(u"3-12"));
    EXPECT_EQ(PageRange(0, 4294967295u).GetRange(), CKString(u"0-4294967295"));
    try {
        PageRange(7, 6);
        FAIL() << "an inverted range was built";
    } catch (const ExceptionFromGreaterThanToRange& e) {
        EXPECT_STREQ(e.GetIdentifierCode(), "060:000");
        EXPECT_EQ(e.GetFunction(), CKString(u"PageRange::SetRange"));
        EXPECT_TRUE(e.GetMessage().IsEmpty());
    }
    PageRange range(5, 9);
    EXPECT_THROW(range.SetTo(2), ExceptionFromGreaterThanToRange);
    EXPECT_THROW(range.SetFrom(10), ExceptionFromGreaterThanToRange);
    EXPECT_EQ(range, PageRange(5, 9));
}

TEST(PageRangeTest, OverlapIsInclusiveAndCombineFillsGaps)
{
    EXPECT_TRUE(PageRange(3, 5).Overlaps(PageRange(5, 9)));
    EXPECT_FALSE(PageRange(3, 5).Overlaps(PageRange(6, 9)));
    PageRange combined(3, 5);
    combined.Combine(PageRange(10, 12));
    EXPECT_EQ(combined, PageRange(3, 12));
    EXPECT_TRUE(PageRange(1, 9) < PageRange(2, 3));
    EXPECT_TRUE(PageRange(1, 4) < PageRange(1, 9));
}

TEST(PageRangeListTest, AddMergesOverlappingAndTouchingRanges)
{
    struct Case {
        Ranges start;
        PageRange added;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    } cases[] = {
        {{PageRange(1, 4)}, PageRange(5, 9), {{1, 9}}},
        {{PageRange(1, 9)}, PageRange(11, 12), {{1, 9}, {11, 12}}},
        {{PageRange(1, 9), PageRange(11, 12)}, PageRange(10, 10), {{1, 12}}},
        {{PageRange(1, 9)}, PageRange(3, 4), {{1, 9}}},
        {{PageRange(2, 4), PageRange(6, 9)}, PageRange(1, 20), {{1, 20}}},
        {{PageRange(5, 9)}, PageRange(1, 3), {{1, 3}, {5, 9}}},
        {{PageRange(5, 9)}, PageRange(1, 4), {{1, 9}}},
        {{PageRange(5, 9)}, PageRange(3, 12), {{3, 12}}},
        {{PageRange(2, 3), PageRange(7, 8)}, PageRange(4, 6), {{2, 8}}},
        // Ranges from page 0 merge like any other.
        {{PageRange(0, 2)}, PageRange(0, 5), {{0, 5}}},
        {{PageRange(0, 5)}, PageRange(0, 2), {{0, 5}}},
        {{PageRange(0, 0)}, PageRange(1, 3), {{0, 3}}},
        {{PageRange(2, 3)}, PageRange(0, 1), {{0, 3}}},
        {{PageRange(4294967290u, 4294967295u)}, PageRange(4294967280u, 4294967289u), {{4294967280u, 4294967295u}}},
    };
    for (const Case& c : cases) {
        ExceptionItemPageRangeList list(c.start);
        list.AddPageRange(c.added);
        EXPECT_EQ(Bounds(list), c.expected) << "adding " << c.added.GetRange().ToUtf8();
    }
}

TEST(PageRangeListTest, RemoveSplitsAndReportsWhetherAnyPageWent)
{
    struct Case {
        Ranges start;
        PageRange removed;
        bool result;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    } cases[] = {
        {{PageRange(1, 9)}, PageRange(5, 5), true, {{1, 4}, {6, 9}}},
        {{PageRange(3, 4)}, PageRange(1, 9), true, {}},
        {{PageRange(1, 9)}, PageRange(20, 20), false, {{1, 9}}},
        {{PageRange(1, 9)}, PageRange(1, 3), true, {{4, 9}}},
        {{PageRange(1, 9)}, PageRange(7, 12), true, {{1, 6}}},
        {{PageRange(1, 3), PageRange(5, 9)}, PageRange(2, 6), true, {{1, 1}, {7, 9}}},
        {{PageRange(0, 4)}, PageRange(0, 0), true, {{1, 4}}},
    };
    for (const Case& c : cases) {
        ExceptionItemPageRangeList list(c.start);
        EXPECT_EQ(list.RemovePageRange(c.removed), c.result) << "removing " << c.removed.GetRange().ToUtf8();
        EXPECT_EQ(Bounds(list), c.expected) << "removing " << c.removed.GetRange().ToUtf8();
    }
}

TEST(PageRangeListTest, DumpAndIterator)
{
    ExceptionItemPageRangeList list({PageRange(1, 2), PageRange(7, 7)});
    EXPECT_EQ(list.GetDumpDisplayString(false), CKString(u"{ [1-2], [7],  }"));
    list.ResetIterator();
    ASSERT_TRUE(list.HasMorePageRanges());
    EXPECT_EQ(list.GetNextPageRange(), PageRange(1, 2));
    EXPECT_EQ(list.GetNextPageRange(), PageRange(7, 7));
    EXPECT_FALSE(list.HasMorePageRanges());
    EXPECT_TRUE(ExceptionItemPageRangeList::OverlapForAdd(PageRange(3, 5), PageRange(6, 9)));
    EXPECT_FALSE(ExceptionItemPageRangeList::HaveValuesInCommon(PageRange(3, 5), PageRange(6, 9)));
}

} // namespace

namespace {

// Random adds and removes on small page numbers against a plain set of pages:
// the list holds exactly those pages, sorted, with no two ranges overlapping
// or touching.
TEST(PageRangeListTest, RandomEditsMatchASetOfPages)
{
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 200; ++round) {
        ExceptionItemPageRangeList list;
        std::vector<bool> pages(40, false);
        for (int step = 0; step < 30; ++step) {
            const uint32_t from = next(36);
            const uint32_t to = from + next(4);
            const bool add = next(3) != 0;
            bool any = false;
            for (uint32_t p = from; p <= to; ++p) {
                any = any || pages[p];
                pages[p] = add;
            }
            if (add) {
                list.AddPageRange(PageRange(from, to));
            } else {
                EXPECT_EQ(list.RemovePageRange(PageRange(from, to)), any);
            }
        }
        std::vector<bool> held(40, false);
        const std::vector<PageRange>& ranges = list.GetPageRanges();
        for (size_t i = 0; i < ranges.size(); ++i) {
            for (uint32_t p = ranges[i].GetFrom(); p <= ranges[i].GetTo(); ++p)
                held[p] = true;
            if (i > 0) {
                EXPECT_GT(ranges[i].GetFrom(), ranges[i - 1].GetTo() + 1) << "round " << round;
            }
        }
        EXPECT_EQ(held, pages) << "round " << round;
    }
}

} // namespace
