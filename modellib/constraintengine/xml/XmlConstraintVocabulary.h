/*
 * Holds the words a constraint document is matched against, as pointers to zero-terminated
 * char16_t text, grouped by the place they take in a document. XmlRecordNode's NameIs and
 * FindAttribute accept them and compare the address first and the characters after it, so a
 * caller's own copy of a word matches too. Using == on two of these constants compares addresses
 * only. Changing a text changes which documents are understood, while renaming a constant does
 * not.
 */
#pragma once
// The element names, attribute names and keywords of the XML constraint
// format. Every comparison with them is exact (case matters, nothing is
// trimmed).

namespace XmlConstraintVocabulary {

// Elements.
inline constexpr const char16_t* kRoot = u"inter-attribute-relationships";
// Only the final "s" separates this from kRoot: SameText passes 28 equal characters and then meets
// the terminator on one side and "s" on the other.
inline constexpr const char16_t* kRelationship = u"inter-attribute-relationship";
// Lists under this name and kThen are the ones a record groups: two whose children read alike get
// the same list group number.
inline constexpr const char16_t* kIf = u"if";
inline constexpr const char16_t* kThen = u"then";
inline constexpr const char16_t* kAlways = u"always";
inline constexpr const char16_t* kRelationshipOptions = u"relationship-options";
inline constexpr const char16_t* kSource = u"source";
inline constexpr const char16_t* kSourceMacro = u"source-macro";
inline constexpr const char16_t* kMetadata = u"metadata";
inline constexpr const char16_t* kCodeOrigin = u"code-origin";
// An element of the format in spite of its text; the XML attribute with the similar name is
// kAttributeName.
inline constexpr const char16_t* kAttribute = u"attribute";
inline constexpr const char16_t* kContext = u"context";
inline constexpr const char16_t* kOperation = u"operation";
inline constexpr const char16_t* kValue = u"value";
inline constexpr const char16_t* kUiState = u"ui-state";
inline constexpr const char16_t* kConditionOptions = u"condition-options";
inline constexpr const char16_t* kLowerBound = u"lower-bound";
inline constexpr const char16_t* kUpperBound = u"upper-bound";
inline constexpr const char16_t* kXDimension = u"x-dimension";
inline constexpr const char16_t* kYDimension = u"y-dimension";
// The name the DOM gives to comment nodes. An XML element name cannot begin with "#", so no
// element is mistaken for one.
inline constexpr const char16_t* kComment = u"#comment";

// Attributes.
inline constexpr const char16_t* kVersion = u"version";
// FindAttribute sees only what a record kept, so an attribute name added to this group must also
// be in XmlConstraintRecord::KeptAttributeNames, or it reads as absent.
inline constexpr const char16_t* kRelationshipType = u"relationship-type";
inline constexpr const char16_t* kRemoveConstraint = u"remove-constraint";
inline constexpr const char16_t* kAttributeName = u"attribute-name";
inline constexpr const char16_t* kTestValue = u"test-value";
inline constexpr const char16_t* kTestUiState = u"test-ui-state";
inline constexpr const char16_t* kSyntax = u"syntax";

// Relationship types.
inline constexpr const char16_t* kRestriction = u"restriction";
inline constexpr const char16_t* kPreference = u"preference";
// Ends in the whole text of kRestriction, as kUiStateRestriction does, so a search for part of the
// text would confuse the three.
inline constexpr const char16_t* kDefaultRestriction = u"default-restriction";
inline constexpr const char16_t* kSynchronization = u"synchronization";
inline constexpr const char16_t* kUiStateRestriction = u"ui-state-restriction";

// Comparison keywords.
inline constexpr const char16_t* kEqualTo = u"equal-to";
inline constexpr const char16_t* kNotEqualTo = u"not-equal-to";
inline constexpr const char16_t* kAbsentOrEqualTo = u"absent-or-equal-to";
inline constexpr const char16_t* kPresentAndNotEqualTo = u"present-and-not-equal-to";
inline constexpr const char16_t* kLessThan = u"less-than";
inline constexpr const char16_t* kGreaterThan = u"greater-than";
// Begins with the whole text of kLessThan. The comparison fails at the tenth character, "-"
// against the terminator, so the order in which the two are tested does not matter.
inline constexpr const char16_t* kLessThanOrEqualTo = u"less-than-or-equal-to";
inline constexpr const char16_t* kGreaterThanOrEqualTo = u"greater-than-or-equal-to";
inline constexpr const char16_t* kEqualToInverseOf = u"equal-to-inverse-of";
inline constexpr const char16_t* kNotEqualToInverseOf = u"not-equal-to-inverse-of";
inline constexpr const char16_t* kContains = u"contains";
inline constexpr const char16_t* kDoesNotContain = u"does-not-contain";
inline constexpr const char16_t* kAbsent = u"absent";
inline constexpr const char16_t* kPresent = u"present";

// Value syntaxes.
inline constexpr const char16_t* kKeyword = u"keyword";
inline constexpr const char16_t* kInteger = u"integer";
inline constexpr const char16_t* kText = u"text";
inline constexpr const char16_t* kBoolean = u"boolean";
inline constexpr const char16_t* kDimension = u"dimension";
// Written with capitals, unlike the hyphenated words around it: "range-of-integer" fails at its
// sixth character, "-" against "O".
inline constexpr const char16_t* kRangeOfInteger = u"rangeOfInteger";
inline constexpr const char16_t* kPageSizeType = u"page-size-type";
inline constexpr const char16_t* kMediaSizeRange = u"media-size-range";
// Lower case only: "True" and "1" match neither this nor kFalse.
inline constexpr const char16_t* kTrue = u"true";
inline constexpr const char16_t* kFalse = u"false";
inline constexpr const char16_t* kUnspecified = u"unspecified";

// UI states.
inline constexpr const char16_t* kRestricted = u"restricted";
inline constexpr const char16_t* kNotRestricted = u"not-restricted";
inline constexpr const char16_t* kDisableAllValues = u"disable-all-values";
inline constexpr const char16_t* kDisableControls = u"disable-controls";
inline constexpr const char16_t* kHideControls = u"hide-controls";
// Contains the text of kDisableControls but is a state of its own, told apart from the first
// character on.
inline constexpr const char16_t* kClearAndDisableControls = u"clear-and-disable-controls";
inline constexpr const char16_t* kDisableNothing = u"disable-nothing";
inline constexpr const char16_t* kDisableRestrictedValues = u"disable-restricted-values";

// Condition options.
inline constexpr const char16_t* kAbsentPageLevelAttributeResolution = u"absent-page-level-attribute-resolution";
inline constexpr const char16_t* kDoNotResolveToJobLevel = u"do-not-resolve-to-job-level";
// The text is longer than the constant's name suggests, here and in the next line; search
// documents for "condition-evaluation-for-".
inline constexpr const char16_t* kUnsupportedAttributeEvaluation = u"condition-evaluation-for-unsupported-attribute";
inline constexpr const char16_t* kNoSupportedValuesEvaluation = u"condition-evaluation-for-no-supported-values";
// Not interchangeable with kTrue: a plain "true" does not match this keyword.
inline constexpr const char16_t* kEvaluateAsTrue = u"evaluate-as-true";
inline constexpr const char16_t* kEvaluateAsFalse = u"evaluate-as-false";
inline constexpr const char16_t* kInterAttributeTestResolution = u"inter-attribute-test-resolution";
inline constexpr const char16_t* kPreferResolveLeftAttribute = u"prefer-resolve-left-attribute";
inline constexpr const char16_t* kOnlyResolveLeftAttribute = u"only-resolve-left-attribute";

// Relationship options.
inline constexpr const char16_t* kCapabilityRemoval = u"capability-removal";
inline constexpr const char16_t* kRollback = u"rollback";
inline constexpr const char16_t* kPriority = u"priority";
inline constexpr const char16_t* kDebug = u"debug";
inline constexpr const char16_t* kInfoMsg = u"info-msg";
inline constexpr const char16_t* kPrevent = u"prevent";
inline constexpr const char16_t* kFeatureSyncHigh = u"feature-sync-high";
// The first 12 characters of kFeatureSyncHigh. Whole-text comparison keeps them apart, where a
// prefix test would take the high one for this.
inline constexpr const char16_t* kFeatureSync = u"feature-sync";
inline constexpr const char16_t* kPrivileged = u"privileged";
inline constexpr const char16_t* kLow = u"low";
inline constexpr const char16_t* kAssertOnExecute = u"assert-on-execute";

}  // namespace XmlConstraintVocabulary
