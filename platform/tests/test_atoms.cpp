// The global atom table: texts by number, without regard to case, counted.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/Atoms.h"

using namespace plat;

TEST(GlobalAtoms, AddFindDeleteWithReferences) {
    const uint16_t atom = GlobalAddAtom(u"Kovra Test Atom");
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(atom, GlobalAddAtom(u"KOVRA TEST ATOM"));  // the same text: one more reference
    EXPECT_EQ(atom, GlobalFindAtom(u"kovra test atom"));
    std::u16string name;
    ASSERT_TRUE(GlobalGetAtomName(atom, name));
    EXPECT_EQ(name, u"Kovra Test Atom");  // as first added
    EXPECT_NE(atom, GlobalAddAtom(u"Another Atom"));
    EXPECT_EQ(0, GlobalDeleteAtom(atom));
    EXPECT_EQ(atom, GlobalFindAtom(u"Kovra Test Atom"));  // one reference left
    EXPECT_EQ(0, GlobalDeleteAtom(atom));
    EXPECT_EQ(0, GlobalFindAtom(u"Kovra Test Atom"));
    EXPECT_EQ(atom, GlobalDeleteAtom(atom));  // not there: the atom comes back
    EXPECT_EQ(0, GlobalAddAtom(u""));
    EXPECT_EQ(0, GlobalAddAtom(std::u16string(256, u'x')));
}
