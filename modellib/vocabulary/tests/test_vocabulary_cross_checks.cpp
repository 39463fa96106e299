// Checks across the three generated tables: the value owners against the
// feature groups with shared values, the capability flags against their
// features' flags, and the features that the other tables name.

#include "modellib/vocabulary/CapabilityTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"
#include "modellib/vocabulary/tests/test_vocabulary_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace VocabularyIds;

namespace {

using vocabtest::AllCapabilityRows;
using vocabtest::AllValueRows;
using vocabtest::FeatureRowsByNumber;

// The group of features that share their values with the feature, the
// feature first and then its list in order.
std::vector<int32_t> SameValuesGroup(const FeatureTableRow& row)
{
    std::vector<int32_t> group{row.featureEnum};
    for (int32_t member : row.SameValues())
        group.push_back(member);
    return group;
}

} // namespace

TEST(VocabularyCrossChecks, EveryMultiOwnerValueListIsAGroupOfSharedValues)
{
    // An owner list of several features is exactly one group of the feature
    // table, in the group's order from the list's first owner; and every
    // group of the table owns values through such a list.
    std::set<const ValueOwnerList*> lists;
    for (const ValueTableRow* row : AllValueRows())
        if (row->owners->featureCount > 1)
            lists.insert(row->owners);
    ASSERT_FALSE(lists.empty());

    std::set<std::set<int32_t>> groupsUsed;
    for (const ValueOwnerList* list : lists) {
        const auto owners = list->Features();
        const auto first = FeatureRowsByNumber().find(owners[0]);
        ASSERT_NE(first, FeatureRowsByNumber().end()) << "owner " << owners[0];
        SCOPED_TRACE(first->second->name);
        const std::vector<int32_t> expected = SameValuesGroup(*first->second);
        EXPECT_EQ(std::vector<int32_t>(owners.begin(), owners.end()), expected);
        groupsUsed.insert(std::set<int32_t>(owners.begin(), owners.end()));
    }

    // Single-owner lists belong to features outside every group, or to a
    // group's member whose values are all listed under its group.
    for (const ValueTableRow* row : AllValueRows()) {
        if (row->owners->featureCount != 1 || row->owners->features[0] == kAnyFeatureEnum)
            continue;
        const auto feature = FeatureRowsByNumber().find(row->owners->features[0]);
        ASSERT_NE(feature, FeatureRowsByNumber().end()) << row->name;
        if (feature->second->SameValues().empty())
            continue;
        const std::vector<int32_t> group = SameValuesGroup(*feature->second);
        EXPECT_EQ(groupsUsed.count(std::set<int32_t>(group.begin(), group.end())), 0u)
            << row->name << " of " << feature->second->name << " has one owner, but its group owns values together";
    }
}

TEST(VocabularyCrossChecks, CapabilityFlagDiffersFromItsFeatureOnlyInTheListedRows)
{
    // The CPSS-defined flag of a capability is its feature's, except for
    // these five capabilities, whose flag is the opposite one.
    const std::set<std::pair<FeatureEnum, CapabilityTypeEnum>> opposite = {
        {60, CAPTYPE_INT_RANGE},  {148, CAPTYPE_INT_RANGE},       {187, CAPTYPE_INT_RANGE},
        {539, CAPTYPE_SUPPORTED_VALUES}, {540, CAPTYPE_LIST_OF_RANGES},
    };
    std::set<std::pair<FeatureEnum, CapabilityTypeEnum>> differing;
    for (const CapabilityTableRow* row : AllCapabilityRows()) {
        const auto feature = FeatureRowsByNumber().find(row->featureEnum);
        ASSERT_NE(feature, FeatureRowsByNumber().end()) << row->name;
        if (static_cast<int32_t>(row->cpssDefinedFlag) != static_cast<int32_t>(feature->second->properties.cpssDefined))
            differing.insert({row->featureEnum, row->capabilityType});
    }
    EXPECT_EQ(differing, opposite);
}

TEST(VocabularyCrossChecks, EveryFeatureNamedByACapabilityOrAValueHasARow)
{
    std::set<int32_t> missing;
    for (const CapabilityTableRow* row : AllCapabilityRows())
        if (!FeatureRowsByNumber().count(row->featureEnum))
            missing.insert(row->featureEnum);
    for (const ValueTableRow* row : AllValueRows())
        for (FeatureEnum owner : row->owners->Features())
            if (owner != kAnyFeatureEnum && !FeatureRowsByNumber().count(owner))
                missing.insert(owner);
    EXPECT_TRUE(missing.empty()) << missing.size() << " features without a row, the first " << *missing.begin();
    // The wildcard feature owns only "unspecified" and has no row.
    EXPECT_FALSE(FeatureRowsByNumber().count(kAnyFeatureEnum));
}
