// Condition options, complex-condition options and constraint options.

#include <gtest/gtest.h>

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"

using CO = ConditionOptions;
using OPT = ConstraintMkIIOptions;
using namespace DataModelIds;

// Exercises the option types that steer conditions and constraints: each test builds options from
// single enum values, joins them with |, and reads back resolved values, comparisons and dump
// texts. The two families join in opposite directions: condition options keep the left operand's
// value on a conflict, constraint options the right one's. A member that was never set stays
// distinct from one set to its default, and this shows in comparisons and dumps. The tests share
// no state and can run in any order.
TEST(ConditionOptionsTest, CombinesLeftFirstAndComparesThreeMembers)
{
    // Both operands set the treatment of unspecified, so that member shows which side wins. The
    // feature relation is set only on the left and the mixed-size value only on the right, so they
    // show that a gap is filled from whichever side has a value.
    const CO left = CO(CO::OR_VALUE_IS_UNSPECIFIED) | CO(CO::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE);
    const CO right = CO(CO::AND_VALUE_IS_NOT_UNSPECIFIED) | CO(CO::MIXED_SIZE_VALUE_0);
    const CO both = left | right;
    EXPECT_EQ(both.GetInterpretedTreatmentOfUnspecified(), CO::OR_VALUE_IS_UNSPECIFIED);
    EXPECT_EQ(both.GetInterpretedFeatureRelationBehavior(), CO::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE);
    EXPECT_EQ(both.GetInterpretedTreatmentOfMixedSizeValueEnum(), CO::MIXED_SIZE_VALUE_0);
    // The combination copies: the sources' cells are not shared.
    EXPECT_NE(both.GetTreatmentOfUnspecified().get(), left.GetTreatmentOfUnspecified().get());

    // Assignment differs from joining: the assigned object points at the same cells as its source,
    // so the pointers compare equal here where the joined ones above do not.
    CO assigned;
    assigned = both;
    EXPECT_EQ(assigned.GetFeatureRelationBehavior().get(), both.GetFeatureRelationBehavior().get());
    EXPECT_EQ(assigned.GetTreatmentMixedSizeValueEnum().get(), both.GetTreatmentMixedSizeValueEnum().get());

    // Members 5 to 7 and a one-sided preferred value make no difference.
    EXPECT_EQ(CO(CO::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED), CO());
    EXPECT_EQ(CO(CO::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE), CO(CO::MIXED_SIZE_VALUE_0));
    // A number set on one side only is ignored, while two set numbers are compared. Equality is
    // therefore not transitive: CO(7) equals CO() and CO(8) is a different value, so two options
    // must be compared directly and not through a default one.
    EXPECT_EQ(CO(7), CO());
    EXPECT_NE(CO(7), CO(8));
    // The treatment of unspecified is stricter: set on one side to OR_VALUE_IS_UNSPECIFIED, it
    // already makes the two differ.
    EXPECT_NE(CO(CO::OR_VALUE_IS_UNSPECIFIED), CO());
    EXPECT_FALSE(CO() < CO());

    // The interpreted getters resolve members that were never set. The mixed-size default is
    // MIXED_SIZE_VALUE_1, so the MIXED_SIZE_VALUE_0 read from the joined options above can only
    // have come from the right operand.
    const CO defaults;
    EXPECT_EQ(defaults.GetInterpretedTreatmentOfUnspecified(), CO::AND_VALUE_IS_NOT_UNSPECIFIED);
    EXPECT_EQ(defaults.GetInterpretedTreatmentOfUnspecifiedInSpecialPages(), CO::USE_JOB_LEVEL_VALUE);
    EXPECT_EQ(defaults.GetInterpretedTreatmentOfUnsupportedFeature(), CO::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED);
    EXPECT_EQ(defaults.GetInterpretedTreatmentOfMixedSizeValueEnum(), CO::MIXED_SIZE_VALUE_1);
}

TEST(ConditionOptionsTest, Dumps)
{
    EXPECT_EQ(CO().GetDumpDisplayString(true).ToUtf8(), "");
    EXPECT_EQ(CO(CO::AND_VALUE_IS_NOT_UNSPECIFIED).GetDumpDisplayString(false).ToUtf8(),
              "Condition Options: AND_VALUE_IS_NOT_UNSPECIFIED, ");
    // The dump has a fixed member order, not the order of joining: USE_UNSPECIFIED is joined
    // second but printed first. The mixed-size value is set too, yet does not appear in the text.
    EXPECT_EQ((CO(CO::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED) | CO(CO::USE_UNSPECIFIED) | CO(CO::MIXED_SIZE_VALUE_0))
                  .GetDumpDisplayString(false)
                  .ToUtf8(),
              "Condition Options: USE_UNSPECIFIED, CONDITION_FALSE_IF_FEATURE_UNSUPPORTED, ");
    // Here the flag matters: true prints the default, marked as implicit, and false prints nothing
    // for an unset option. An explicit value is printed without the mark and without a trailing
    // separator.
    EXPECT_EQ(ComplexConditionOptions().GetDumpDisplayString(true).ToUtf8(),
              "Complex Condition Options: CHANGE_LOWEST_PRIORITY (Implicit)");
    EXPECT_EQ(ComplexConditionOptions().GetDumpDisplayString(false).ToUtf8(), "");
    EXPECT_EQ(ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL).GetDumpDisplayString(false).ToUtf8(),
              "Complex Condition Options: CHANGE_ALL");
    EXPECT_EQ(ComplexConditionOptions(), ComplexConditionOptions());
    // An explicit value differs from an unset one even when it is the value the unset one resolves
    // to.
    EXPECT_NE(ComplexConditionOptions(), ComplexConditionOptions(ComplexConditionOptions::CHANGE_LOWEST_PRIORITY));
}

TEST(ComparisonTest, InversesAndNames)
{
    // The inverses are written as numbers, so renumbering the enum fails here even if the names
    // still pair up. The last row covers a comparison outside the enum: it yields 27002, the same
    // inverse as EQUAL_TO, and a fixed text instead of an error.
    const struct {
        tagComparisonEnum comparison;
        int32_t inverse;
        const char* name;
    } rows[] = {
        {EQUAL_TO, 27002, "EQUAL_TO"},
        {NOT_EQUAL_TO, 27001, "NOT_EQUAL_TO"},
        {LESS_THAN, 27006, "LESS_THAN"},
        {GREATER_THAN, 27005, "GREATER_THAN"},
        {LESS_THAN_OR_EQUAL_TO, 27004, "LESS_THAN_OR_EQUAL_TO"},
        {GREATER_THAN_OR_EQUAL_TO, 27003, "GREATER_THAN_OR_EQUAL_TO"},
        {EQUAL_TO_INVERSE_OF, 27008, "EQUAL_TO_INVERSE_OF"},
        {NOT_EQUAL_TO_INVERSE_OF, 27007, "NOT_EQUAL_TO_INVERSE_OF"},
        {CONTAINS, 27010, "CONTAINS"},
        {DOES_NOT_CONTAIN, 27009, "DOES_NOT_CONTAIN"},
        {tagComparisonEnum(12345), 27002, "[not cached]!"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SimpleCondition::GetInverseComparisonEnum(row.comparison), row.inverse) << row.name;
        EXPECT_EQ(SimpleCondition::GetDebugDisplayStringForComparisonEnum(row.comparison).ToUtf8(), row.name);
    }
}

TEST(ConstraintOptionsTest, DefaultsDependOnTheType)
{
    const OPT none;
    EXPECT_EQ(none.GetConstraintType(), OPT::CT_INTERATTRIBUTE_RESTRICTION);
    EXPECT_EQ(none.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_VALUES_ONLY);
    EXPECT_EQ(none.GetAllowOrPreventCapabilityRemovalEnum(), OPT::CRE_ALLOW_CAPABILITY_REMOVAL);
    EXPECT_EQ(none.GetAllowOrPreventRollbackEnum(), OPT::RB_ALLOW_ROLLBACK);
    EXPECT_EQ(none.GetConstraintDebugEnum(), OPT::CDBG_CONSTRAINT_DEBUG_NONE);
    EXPECT_EQ(none.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS);
    EXPECT_EQ(none.GetInfoBtnMsgId(), 0u);
    EXPECT_FALSE(none.IsCbr());

    // The type alone changes the defaults: a synchronization disables nothing, prevents rollback
    // and has its own priority, though none of these was set.
    const OPT sync(OPT::CT_INTERATTRIBUTE_SYNCHRONIZATION);
    EXPECT_EQ(sync.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_NOTHING);
    EXPECT_EQ(sync.GetAllowOrPreventRollbackEnum(), OPT::RB_PREVENT_ROLLBACK);
    EXPECT_EQ(sync.GetPriority(), OBSERVER_PRIORITY_FEATURE_SYNC);

    OPT preference(OPT::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(preference.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES);
    EXPECT_EQ(preference.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_NOTHING);
    // Priority and disable behaviour follow the current type, not the one given at construction,
    // so changing the type of an existing object changes both.
    preference.SetConstraintType(OPT::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
    EXPECT_EQ(preference.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION);
    EXPECT_EQ(preference.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_VALUES_ONLY);
    preference.SetIsCbr(true);
    EXPECT_TRUE(preference.IsCbr());
}

TEST(ConstraintOptionsTest, CombinesRightFirstAndComparesWithoutPriority)
{
    const OPT restriction = OPT(OPT::CT_INTERATTRIBUTE_RESTRICTION) | OPT(OPT::DBE_DISABLE_CONTROLS);
    EXPECT_EQ(restriction.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    // For a preference the type overrides even an explicitly joined disable behaviour, where the
    // restriction above keeps it.
    const OPT preference = OPT(OPT::CT_INTERATTRIBUTE_PREFERENCE) | OPT(OPT::DBE_DISABLE_CONTROLS);
    EXPECT_EQ(preference.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_NOTHING);
    // An unset type never forces it.
    EXPECT_EQ((OPT(OPT::RB_PREVENT_ROLLBACK) | OPT(OPT::DBE_DISABLE_CONTROLS)).GetDisableBehaviorEnum(),
              OPT::DBE_DISABLE_CONTROLS);
    EXPECT_EQ((OPT(OPT::RB_PREVENT_ROLLBACK) | OPT(OPT::RB_ALLOW_ROLLBACK)).GetAllowOrPreventRollbackEnum(),
              OPT::RB_ALLOW_ROLLBACK);

    OPT options(OPT::CT_INTERATTRIBUTE_RESTRICTION);
    // An explicitly joined priority replaces the one derived from the type. Equality leaves it
    // out, so the result still equals a plain restriction.
    options = options | OPT(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_EQ(options.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_EQ(options, OPT(OPT::CT_INTERATTRIBUTE_RESTRICTION));
    // An unset type reads as a restriction but does not compare equal to one that was set.
    EXPECT_NE(OPT(OPT::CT_INTERATTRIBUTE_RESTRICTION), OPT());
    EXPECT_NE(OPT(5u), OPT(6u));

    // The copy's priority is checked by itself, because comparing the objects would not notice a
    // lost priority.
    const OPT copy(options);
    EXPECT_EQ(copy.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    const SharedPtr<OPT> clone = options.Clone();
    EXPECT_EQ(*clone, options);
    // Both directions are checked, so the order is shown to be strict for this pair.
    EXPECT_TRUE(OPT(OPT::CRE_ALLOW_CAPABILITY_REMOVAL) < OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL));
    EXPECT_FALSE(OPT(OPT::CRE_PREVENT_CAPABILITY_REMOVAL) < OPT(OPT::CRE_ALLOW_CAPABILITY_REMOVAL));
}

TEST(ConstraintOptionsTest, Dumps)
{
    EXPECT_EQ(OPT().GetDumpDisplayString(true).ToUtf8(), "");
    EXPECT_EQ(OPT(OPT::RB_PREVENT_ROLLBACK).GetDumpDisplayString(true).ToUtf8(), "RB_PREVENT_ROLLBACK, ");
    // The unsigned suffix selects the message id constructor. In this dump every part, the last
    // included, ends with a comma and a space.
    EXPECT_EQ((OPT(OPT::CT_INTERATTRIBUTE_PREFERENCE) | OPT(42u) | OPT(OBSERVER_PRIORITY_CONSTRAINTS_LOW))
                  .GetDumpDisplayString(false)
                  .ToUtf8(),
              "CT_INTERATTRIBUTE_PREFERENCE, InfoBtnMsgResId: 42, OBSERVER_PRIORITY_CONSTRAINTS_LOW, ");
    const OPT none;
    // With true, the single-member getters print a default for an unset member and mark it with a
    // star; the message id prints its 0 without one. A type set to the unnamed number 99 counts as
    // set, so it gives neither a name nor a starred default.
    const std::pair<CKString, const char*> marked[] = {
        {none.GetConstraintTypeDumpDisplayString(true), "*CT_INTERATTRIBUTE_RESTRICTION"},
        {none.GetDisableBehaviorDumpDisplayString(true), "*DBE_DISABLE_VALUES_ONLY"},
        {none.GetAllowOrPreventCapabilityRemovalDumpDisplayString(true), "*CRE_ALLOW_CAPABILITY_REMOVAL"},
        {none.GetDisableBasedOnFeaturePriorityDumpDisplayString(true), "*DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY"},
        {none.GetAllowOrPreventRollbackDumpDisplayString(true), "*RB_ALLOW_ROLLBACK"},
        {none.GetIsCbrConstraintDumpDisplayString(true), "*CBR_FALSE"},
        {none.GetConstraintDebugDumpDisplayString(true), "*CDBG_CONSTRAINT_DEBUG_NONE"},
        {none.GetConstrInfoBtnMsgResIdDumpDisplayString(true), "InfoBtnMsgResId: 0"},
        {none.GetPriorityDumpDisplayString(true), "*OBSERVER_PRIORITY_CONSTRAINTS"},
        {none.GetPriorityDumpDisplayString(false), ""},
        // The marked defaults are fixed texts, whatever the type.
        {OPT(OPT::CT_INTERATTRIBUTE_PREFERENCE).GetDisableBehaviorDumpDisplayString(true), "*DBE_DISABLE_VALUES_ONLY"},
        {OPT(OPT::ConstraintType(99)).GetConstraintTypeDumpDisplayString(true), ""},
    };
    for (const auto& [text, expected] : marked)
        EXPECT_EQ(text.ToUtf8(), expected);
}
