// The finisher database: the built-in document's units and their finishing
// flags, first-entry-wins, unknown names, and the product's own file.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/deviceinterface/FinisherDatabase.h"
#include "toolbox/core/ByteBuffer.h"

using namespace DataModelIds;

namespace {

// The feature selects the vocabulary in which the name is looked up, so the same text, such as
// "not-installed", can be asked for as an output unit here and as a punch unit below.
tagValueEnum Output(const char16_t* name)
{
    return ValueId(FeatureId(FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL), CKString(name)).GetValueEnum();
}
tagValueEnum Punch(const char16_t* name)
{
    return ValueId(FeatureId(FEATURE_INSTALLABLE_HOLE_PUNCH_UNIT_ACTUAL), CKString(name)).GetValueEnum();
}
// Finishing names are digits in text form and differ from the enum numbers: "32" is value 6262.
tagValueEnum Finishing(const char16_t* name)
{
    return ValueId(FeatureId(FEATURE_FINISHINGS), CKString(name)).GetValueEnum();
}
// Casts a raw enum number without any vocabulary lookup, for tests that work on the numbers
// themselves.
tagValueEnum V(int n)
{
    return static_cast<tagValueEnum>(n);
}

// Counts plain text matches. Given an opening tag it does not count the closing one, whose slash
// breaks the match.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool Build(FinisherDatabase& db, const std::string& xml)
{
    return db.ParseandBuildFinisherDBEntries(xml.data(), xml.size());
}

TEST(FinisherDatabase, BuiltInDocumentHoldsEveryUnit)
{
    // The raw text is counted first, so that comparing it with the database shows what was merged
    // or dropped: 90 output units stay 90, while 14 punch units become 13.
    const std::string doc = FinisherDatabase::GetBuiltInDocument();
    EXPECT_EQ(Occurrences(doc, "<installable-output-delivery-unit-actual>"), 90u);
    EXPECT_EQ(Occurrences(doc, "<installable-hole-punch-unit-actual>"), 14u);

    FinisherDatabase db;
    ASSERT_TRUE(db.initialize(nullptr));
    // Every name is in the vocabulary; the punch unit listed twice is one entry.
    EXPECT_EQ(db.getFinisherCount(), 90u);
    EXPECT_EQ(db.getPuncherCount(), 13u);
}

TEST(FinisherDatabase, FlagsOfBuiltInUnits)
{
    FinisherDatabase db;
    ASSERT_TRUE(db.initialize(nullptr));
    using F = FinisherDBEntry;
    // The set names only the flags that must be on; every other flag below eSupportFlagCount is
    // expected to be off.
    struct Case {
        const char16_t* unit;
        std::vector<F::SupportFlag> set;
    };
    const Case cases[] = {
        {u"d-class-finisher", {F::eStaple, F::e1Staple, F::e2Staple, F::eCenterStaple}},
        {u"bfm", {F::eStaple, F::e1Staple, F::e2Staple, F::eBookletMaker, F::eCustomFinishing}},
        {u"ftm", {F::eCustomFinishing}},
        {u"not-installed", {}},
        {u"d3-class-finisher",
         {F::eStaple, F::e1Staple, F::e2Staple, F::e4Staple, F::eCenterStaple, F::eBooklet, F::eCoilPunch, F::eFold,
          F::eZFold}},
        {u"advanced-office-finisher", {F::eStaple, F::e1Staple, F::e2Staple, F::eMultipleStaple}},
        {u"dfa-compliant-sb", {F::eStaple, F::e1Staple, F::e2Staple, F::eBind, F::eCustomFinishing}},
        {u"d-fold", {F::eStaple, F::e1Staple, F::e2Staple, F::eFold, F::eZFold}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.unit).ToUtf8());
        const FinisherDBEntry* entry = db.getFinisher(Output(c.unit));
        ASSERT_NE(entry, nullptr);
        // Walking all the flags, not just the listed ones, also catches a flag that is set by
        // mistake. For "not-installed" this means an entry exists but each flag is false.
        for (int f = 0; f < F::eSupportFlagCount; ++f) {
            const bool expected =
                std::find(c.set.begin(), c.set.end(), static_cast<F::SupportFlag>(f)) != c.set.end();
            EXPECT_EQ(entry->getSupportFlag(static_cast<F::SupportFlag>(f)), expected) << "flag " << f;
        }
    }
    // A value listed twice stays twice.
    const FinisherDBEntry* fold = db.getFinisher(Output(u"d-fold"));
    ASSERT_NE(fold, nullptr);
    const auto& values = fold->getFinishingValues();
    EXPECT_EQ(std::count(values.begin(), values.end(), Finishing(u"1011")), 2);
    // The total includes both copies of 1011, so removing duplicates would fail here as well.
    EXPECT_EQ(values.size(), 11u);
}

TEST(FinisherDatabase, PunchUnitsAndSeparateMaps)
{
    FinisherDatabase db;
    ASSERT_TRUE(db.initialize(nullptr));
    // A unit that is not installed still has an entry, so the lookup gives a non-null pointer and
    // only the flag tells that it cannot punch.
    const FinisherDBPunchEntry* none = db.getPuncher(Punch(u"not-installed"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->doesSupportPunch());
    const FinisherDBPunchEntry* unknown = db.getPuncher(Punch(u"punch-unknown"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->doesSupportPunch());
    EXPECT_TRUE(unknown->doesSupportPunchOn());
    EXPECT_TRUE(unknown->doesSupportValue(Finishing(u"91")));
    EXPECT_FALSE(unknown->doesSupportValue(Finishing(u"90")));
    const FinisherDBPunchEntry* two = db.getPuncher(Punch(u"punch-2-and-4-hole-stack"));
    ASSERT_NE(two, nullptr);
    // The vector comparison fixes the order of the values too: 90 before 92.
    EXPECT_EQ(two->getFinishingValues(), (std::vector<tagValueEnum>{Finishing(u"90"), Finishing(u"92")}));
    // A punch value is not an output unit, and the other way round.
    EXPECT_EQ(db.getFinisher(Punch(u"punch-2-hole-stack")), nullptr);
    EXPECT_EQ(db.getPuncher(Output(u"bfm")), nullptr);
}

TEST(FinisherDBEntry, StaplingValuesAndFlagEdges)
{
    // Ties the vocabulary name to the raw number, since the rest of this test uses numbers only.
    EXPECT_EQ(Finishing(u"32"), V(6262));
    FinisherDBEntry entry(Output(u"installed"));
    // The 6999 is a marker already in the caller's vector; it must survive, because the getter
    // appends to what it is given.
    std::vector<tagValueEnum> stapling{V(6999)};
    entry.getSupportedStaplingValues(stapling);
    EXPECT_EQ(stapling, std::vector<tagValueEnum>{V(6999)});  // not cleared, nothing added
    EXPECT_FALSE(entry.doesSupportValue(V(6254)));

    // Of these nine values five come back as stapling values: 6262, 6254, 6262 again, 6285 and
    // 6298. The order of adding and the duplicate are kept, while 6253, 6286, 6299 and 6266 are
    // left out.
    for (int v : {6262, 6254, 6253, 6262, 6286, 6285, 6298, 6299, 6266})
        entry.addFinishingValue(V(v));
    // The getter does not clear its argument, so the marker has to be removed before the exact
    // comparison.
    stapling.clear();
    entry.getSupportedStaplingValues(stapling);
    EXPECT_EQ(stapling, (std::vector<tagValueEnum>{V(6262), V(6254), V(6262), V(6285), V(6298)}));
    EXPECT_TRUE(entry.doesSupportCenterStaple());
    EXPECT_TRUE(entry.doesSupportMultipleStaple());
    EXPECT_TRUE(entry.doesSupportPunch());
    EXPECT_FALSE(entry.doesSupportCustomFinishing());

    // A fresh entry with 6262 alone is needed, since the entry above also holds other stapling
    // values.
    FinisherDBEntry centreOnly(Output(u"installed"));
    centreOnly.addFinishingValue(V(6262));
    EXPECT_TRUE(FinisherDBEntry::isStaplingValue(V(6262)));
    EXPECT_TRUE(centreOnly.doesSupportCenterStaple());
    // The value passes isStaplingValue and sets the centre staple flag, yet the general staple
    // flag stays off, so the two questions are not interchangeable.
    EXPECT_FALSE(centreOnly.doesSupportStaple());  // centre staples do not count as stapling
    // Several of these sit right beside accepted numbers, such as 6253 next to 6254 and 6286 next
    // to 6285, which pins the edges of the accepted values.
    for (int v : {6253, 6266, 6269, 6286, 6251, 6300, 6252})
        EXPECT_FALSE(FinisherDBEntry::isStaplingValue(V(v))) << v;
}

TEST(FinisherDatabase, DocumentsOfOurOwn)
{
    // The two counts are the entries expected in the database after the parse, not the elements in
    // the text.
    struct Case {
        const char* name;
        std::string xml;
        bool parsed;
        size_t finishers, punchers;
    };
    const std::string head = "<?xml version=\"1.0\"?><finisher-capabilities>";
    const std::string tail = "</finisher-capabilities>";
    // The first two cases are used again by index after the loop, so their positions matter. In
    // the second, only "ftm" and the punch unit remain, the latter being counted although its
    // finishings are empty.
    const Case cases[] = {
        {"first entry of a unit stays",
         head +
             "<installable-output-delivery-unit-actual><name>bfm</name><finishings><value>20</value></finishings>"
             "</installable-output-delivery-unit-actual>"
             "<installable-output-delivery-unit-actual><name>bfm</name><finishings><value>28</value></finishings>"
             "<finishing-template/></installable-output-delivery-unit-actual>" +
             tail,
         true, 1, 0},
        {"unknown unit, unknown finishing and a unit without name are skipped",
         head +
             "<!-- c --><installable-output-delivery-unit-actual><name>no-such-unit</name>"
             "</installable-output-delivery-unit-actual>"
             "<installable-output-delivery-unit-actual><finishings/></installable-output-delivery-unit-actual>"
             "<other/><installable-output-delivery-unit-actual><name>ftm</name><finishings>"
             "<value>99999</value><value>20</value></finishings></installable-output-delivery-unit-actual>"
             "<installable-hole-punch-unit-actual><name>punch-3-hole-stack</name><finishings/>"
             "</installable-hole-punch-unit-actual>" +
             tail,
         true, 1, 1},
        {"not a document", "<finisher-capabilities><unclosed>", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinisherDatabase db;
        EXPECT_EQ(Build(db, c.xml), c.parsed);
        // The counts are checked after a failed parse too, where both must be zero.
        EXPECT_EQ(db.getFinisherCount(), c.finishers);
        EXPECT_EQ(db.getPuncherCount(), c.punchers);
    }
    FinisherDatabase db;
    // Counts alone cannot tell which of the two "bfm" entries was kept, so the document is built
    // again and its flags are read.
    ASSERT_TRUE(Build(db, cases[0].xml));
    const FinisherDBEntry* bfm = db.getFinisher(Output(u"bfm"));
    ASSERT_NE(bfm, nullptr);
    // Value 20 from the first entry gives the one-staple flag. The two-staple and custom finishing
    // flags stay off, so neither value 28 nor the template of the second entry was merged in.
    EXPECT_TRUE(bfm->doesSupport1Staple());
    EXPECT_FALSE(bfm->doesSupport2Staple());
    EXPECT_FALSE(bfm->doesSupportCustomFinishing());
    FinisherDatabase other;
    ASSERT_TRUE(Build(other, cases[1].xml));
    const FinisherDBEntry* ftm = other.getFinisher(Output(u"ftm"));
    ASSERT_NE(ftm, nullptr);
    // The unknown 99999 is dropped by itself; the valid 20 after it is still read and the unit
    // keeps its entry.
    EXPECT_EQ(ftm->getFinishingValues(), std::vector<tagValueEnum>{Finishing(u"20")});
}

}  // namespace
