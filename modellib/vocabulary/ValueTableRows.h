/*
 * Declares the row and owner-list arrays so that ValueTable.cpp can build its chunk directory from
 * arrays defined in other source files. The bounds are written out because std::size needs a
 * complete array type, and the row total checked there is the sum of these numbers. The chunk
 * sources shown include this header too, which gives their const arrays external linkage and makes
 * a bound that differs from the definition a compile error.
 */
#pragma once
// The row arrays and owner lists of the value table, one pair per chunk function.

#include "modellib/vocabulary/ValueTable.h"

// The first chunk has one row more than the 91 of chunks 02 to 16.
extern const ValueTableRow kValueRows01[92];
extern const ValueOwnerList kValueOwnerLists01[21];
extern const ValueTableRow kValueRows02[91];
extern const ValueOwnerList kValueOwnerLists02[11];
extern const ValueTableRow kValueRows03[91];
extern const ValueOwnerList kValueOwnerLists03[22];
extern const ValueTableRow kValueRows04[91];
extern const ValueOwnerList kValueOwnerLists04[6];
extern const ValueTableRow kValueRows05[91];
extern const ValueOwnerList kValueOwnerLists05[17];
extern const ValueTableRow kValueRows06[91];
extern const ValueOwnerList kValueOwnerLists06[12];
extern const ValueTableRow kValueRows07[91];
extern const ValueOwnerList kValueOwnerLists07[17];
extern const ValueTableRow kValueRows08[91];
extern const ValueOwnerList kValueOwnerLists08[22];
extern const ValueTableRow kValueRows09[91];
extern const ValueOwnerList kValueOwnerLists09[30];
extern const ValueTableRow kValueRows10[91];
extern const ValueOwnerList kValueOwnerLists10[18];
extern const ValueTableRow kValueRows11[91];
extern const ValueOwnerList kValueOwnerLists11[22];
extern const ValueTableRow kValueRows12[91];
extern const ValueOwnerList kValueOwnerLists12[24];
extern const ValueTableRow kValueRows13[91];
extern const ValueOwnerList kValueOwnerLists13[14];
extern const ValueTableRow kValueRows14[91];
extern const ValueOwnerList kValueOwnerLists14[25];
extern const ValueTableRow kValueRows15[91];
extern const ValueOwnerList kValueOwnerLists15[28];
extern const ValueTableRow kValueRows16[91];
extern const ValueOwnerList kValueOwnerLists16[21];
extern const ValueTableRow kValueRows17[6];
extern const ValueOwnerList kValueOwnerLists17[3];
extern const ValueTableRow kValueRows18[160];
extern const ValueOwnerList kValueOwnerLists18[8];
// All 296 rows of this chunk share the single owner list declared next.
extern const ValueTableRow kValueRows19[296];
extern const ValueOwnerList kValueOwnerLists19[1];
extern const ValueTableRow kValueRows20[657];
extern const ValueOwnerList kValueOwnerLists20[6];
extern const ValueTableRow kValueRows21[120];
extern const ValueOwnerList kValueOwnerLists21[14];
// The second bound counts distinct owner lists, not rows: here 97 rows draw on 6 lists.
extern const ValueTableRow kValueRows22[97];
extern const ValueOwnerList kValueOwnerLists22[6];
extern const ValueTableRow kValueRows23[12];
extern const ValueOwnerList kValueOwnerLists23[3];
