#pragma once
// What the engine core (this folder) offers the condition layer
// (conditions/, xml/) and what it expects of it. Include the headers named
// here; this file itself declares nothing.
//
// Offered:
// - FeaturePriority.h: FeaturePriority (operator> = "the other is higher",
//   IsHigherThan, SetLevel).
// - FeatureInfo.h: FeatureInfo and its virtual slots. Comparisons, condition
//   states and include/exclude are passed as int32_t (the numbers 27001-27010,
//   0-5, 28001/28002; an unscoped enum converts by itself). Match answers
//   0/1/2/4. Value-set forms for multi-value conditions:
//   EvaluateSetCondition, AttemptToRectifySetCondition (SharedPtr<ValSet>),
//   ApplySetCapabilityRemoval. Option kind (OptionFeatureInfo.h):
//   AreAnyValuesSupported, CoversSupportedValues, CanValSetSatisfyComparison,
//   AreAllValuesUnavailable. Multi-option kind (MultiOptionFeatureInfo.h):
//   AreAnyValuesSupported, AreAllValuesSupported, CoversSupportedAndCurrentValues.
// - IConstraintEngineMkIIHost.h: GetFeatureInfo(setting, create),
//   InternConstrainableFeature(SharedPtr<ConstrainableFeature>&),
//   GetAllContextsForFeature, and the host questions.
// - ConstraintEngineMkII.h: GetHost(), SpecialiseDefinition(definition,
//   listState, from) - the odometer of the specialisation, which
//   ConstraintMkIIDefinition::AddConstraints and
//   AddMissingListOfCollectionsConstraints may simply forward to.
// - ConstraintMkII.h: GetConstraintOptions, GetPriority, GetConstraintType,
//   Get{Trigger,Target}Condition, DoesFeatureParticipate, GetConstraintId.
//
// Expected (conditions/, as the condition layer defines them):
// - IConditionMkII with the 24 slots, GetDerivedClassEnum (14 = disable
//   condition), HigherNaturalPriorityThan, CloneToPreSpecializeState,
//   Specialize(ConstraintMkII*, const std::vector<SharedPtr<FeatureInfo>>&,
//   unsigned&, bool), GetRepresentedFeatures(RepresentedFeatures&),
//   AttemptToRectifyCondition(state, const ConstraintMkII*, bool hold, mode,
//   FeaturePriority&, SharedPtr<IConditionMkII>&).
// - ConstraintMkIIOptions (Clone, getters, setters), ConditionOptions
//   (interpreted getters, GetPreferredAlternateValue), ValSet,
//   ConstrainableFeature (operator<, Initialize(ConstraintEngineMkII*)),
//   ConstraintMkIIDefinition (getters, Initialize, Equals, GetIsXmlConstraint,
//   IsListOfCollectionsFeatureInvolved), IConstraintsIntegratorMkII.
