// Feature policies on real rows of the feature vocabulary: every predicate,
// with the model's mode where it matters.

#include <gtest/gtest.h>

#include <functional>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

using Predicate = std::function<bool(const FeaturePolicies&, const FeatureIdWithContext&)>;

struct Row {
    // Shown in the trace of a failed check and used for nothing else. Labels repeat between
    // groups, as "fully" does in the three groups on validation, so a label says why the answer is
    // due and doesn't identify the row by itself.
    const char* predicate;
    // Mode the policies object is built with. It is not the mode that some calls take as an
    // argument: IsSavedInSavedSettings(f, DEV) asks about device mode while its rows keep the
    // model at BOTH. The model's mode decides where the call has no such argument: color-supported
    // is immutable in a DOC model, but not in a DEV or BOTH model.
    DataModelModeEnum mode;
    // Feature names from the outermost to the innermost; an empty list means the root. Place can
    // change the answer: creator-name-attributes alone is neither device-only nor document-only,
    // inside installable-options-actual-col it is device-only, and inside cover-front it is
    // document-only. In the same way media-color takes part in the user stock list inside
    // kdrv-user-paper-col, but not at the top and not inside media-col.
    std::vector<const char16_t*> context;
    // Answer due for this one key and mode. Saving and loading are separate questions, so one
    // feature can have opposite answers: creator-name-attributes is saved in the devmode but not
    // loaded from it, and kdrv-ui-display-color-access-pin is loaded but not saved.
    bool expected;
};

// One call with all the rows that share it. A predicate has several groups when its mode argument
// differs: IsAffectedByDriverDefaults is asked for BOTH, DOC and DEV, and
// job-billing-passcode-encryption, a feature of both modes, answers true for BOTH and false for
// DOC.
struct Group {
    Predicate test;
    std::vector<Row> rows;
};

// Builds the key by pushing the names in order, so the first name ends up outermost. With no names
// the key stays as constructed, which the rows use as the root: {} has to be transactable and
// required.
FeatureIdWithContext Key(const std::vector<const char16_t*>& names)
{
    FeatureIdWithContext key;
    for (const char16_t* n : names)
        key.PushFeature(F(n));
    return key;
}

// Short names keep a row on one line. As constants at namespace scope they can also be used inside
// the P lambdas, which capture nothing.
constexpr DataModelModeEnum DOC = DM_MODE_DOCUMENT;
constexpr DataModelModeEnum DEV = DM_MODE_DEVICE;
// As an argument, BOTH accepts a feature of a single mode too: adjust-bw-darkness-mode, a document
// feature, is saved in the saved settings for DOC and for BOTH, but not for DEV.
constexpr DataModelModeEnum BOTH = DM_MODE_DOC_AND_DEVICE;

// Wraps an expression over p, the policies, and f, the key, into a predicate; the macro fixes
// those two names. A comma inside the call's parentheses is fine, as in (f, DOC), but a bare comma
// would split the macro argument. Where calls are joined with &&, a true row proves them all,
// while a false row is already met when one of them fails. The macro ignores the namespace and
// stays defined to the end of the file.
#define P(call) [](const FeaturePolicies& p, const FeatureIdWithContext& f) { return call; }

} // namespace

// Later groups build on earlier ones: the rows for IsReadOnlyFeature take a status feature, an
// immutable one, a code-driven one and features of the other mode than the model, plus a plain one
// that must stay writable. A change to one of the basic policies can therefore fail rows in
// several groups.
TEST(FeaturePoliciesTable, EveryPredicateOnVocabularyRows)
{
    // Rows sit next to their near misses. For validation, charge-number has its support checked
    // but not its values, booklet-making-context the reverse, and adjust-bw-darkness-mode both;
    // IsAllValidationDenied answers true for all three and false for job-copies, so go by the rows
    // and not by its name. For KPIF, print, export and import are separate: page-rotation is
    // import only, creator-name-pdl print only, creator-name-attributes print and export,
    // media-key export and import.
    const std::vector<Group> groups = {
        {P(p.IsStatusFeature(f)), {{"status", BOTH, {u"job-copies"}, true}, {"status", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsStatusFeature(f.GetFeatureId())), {{"status of id", BOTH, {u"tray-level"}, true}}},
        {P(p.IsStateOnlyFeature(f)),
         {{"state-only", BOTH, {u"kdrv-use-1st-gen-constraint-engine"}, true},
          {"state-only", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsSavedInDeviceDefaults(f) && p.IsLoadedFromDeviceDefaults(f)),
         {{"device defaults", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"device defaults", BOTH, {u"kdrv-ui-display-color-access-pin"}, false}}},
        {P(p.IsSavedInDevMode(f)),
         {{"devmode save", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"devmode save-only", BOTH, {u"creator-name-attributes"}, true},
          {"devmode load-only", BOTH, {u"kdrv-ui-display-color-access-pin"}, false}}},
        {P(p.IsLoadedFromDevMode(f)),
         {{"devmode load", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"devmode save-only", BOTH, {u"creator-name-attributes"}, false},
          {"devmode load-only", BOTH, {u"kdrv-ui-display-color-access-pin"}, true}}},
        {P(p.IsSavedInSavedSettings(f, DOC)),
         {{"saved, document", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"saved, load-only", BOTH, {u"kdrv-unidrv-changecolormodeondoc"}, false}}},
        {P(p.IsSavedInSavedSettings(f, DEV)),
         {{"saved, other mode", BOTH, {u"adjust-bw-darkness-mode"}, false},
          // An identity feature of attribute-bytes lists, whatever its participation.
          {"saved, identity", BOTH, {u"creator-name-attributes"}, true},
          {"saved, identity of mode 1", BOTH, {u"creator-name-pdl"}, true}}},
        {P(p.IsSavedInSavedSettings(f, BOTH)), {{"saved, any mode", BOTH, {u"adjust-bw-darkness-mode"}, true}}},
        {P(p.IsLoadedFromSavedSettings(f, DOC)),
         {{"saved load-only", BOTH, {u"kdrv-unidrv-changecolormodeondoc"}, true},
          {"saved save-only", BOTH, {u"creator-name-pdl"}, false}}},
        {P(p.IsLoadedFromSavedSettings(f, DEV)), {{"saved load, other mode", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsSavedInDefaultSettings(f, DOC)),
         {{"defaults save", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"defaults load-only", BOTH, {u"kdrv-ui-offset"}, false},
          {"defaults identity", BOTH, {u"creator-name-attributes"}, true}}},
        {P(p.IsLoadedFromDefaultSettings(f, DOC)),
         {{"defaults load-only", BOTH, {u"kdrv-ui-offset"}, true},
          {"defaults save-only", BOTH, {u"creator-name-pdl"}, false}}},
        {P(p.IsAffectedByDriverDefaults(f, BOTH)),
         {{"driver defaults, any mode", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"driver defaults, both modes", BOTH, {u"job-billing-passcode-encryption"}, true},
          {"no driver defaults", BOTH, {u"media-info"}, false}}},
        {P(p.IsAffectedByDriverDefaults(f, DOC)),
         {{"driver defaults, own mode", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"driver defaults, feature of both modes", BOTH, {u"job-billing-passcode-encryption"}, false},
          {"driver defaults, device feature", BOTH, {u"installable-ascii-job-ticket-actual"}, false}}},
        {P(p.IsAffectedByDriverDefaults(f, DEV)),
         {{"driver defaults, device", BOTH, {u"installable-ascii-job-ticket-actual"}, true}}},
        {P(p.IsCpssSetting(f.GetFeatureId())),
         {{"cpss", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"not cpss", BOTH, {u"kdrv-ui-display-color-access-pin"}, false}}},
        // True exactly when the feature is validated at all.
        {P(p.IsAllValidationDenied(f)),
         {{"not validated", BOTH, {u"job-copies"}, false},
          {"fully", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"all but value", BOTH, {u"charge-number"}, true},
          {"only children", BOTH, {u"booklet-making-context"}, true}}},
        {P(p.IsSupportForFeatureValidated(f)),
         {{"fully", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"all but value", BOTH, {u"charge-number"}, true},
          {"only children", BOTH, {u"booklet-making-context"}, false},
          {"not validated", BOTH, {u"job-copies"}, false}}},
        {P(p.AreValuesForFeatureValidated(f)),
         {{"fully", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"only children", BOTH, {u"booklet-making-context"}, true},
          {"all but value", BOTH, {u"charge-number"}, false}}},
        {P(p.IsImportKpifCapable(f)),
         {{"all three", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"import only", BOTH, {u"page-rotation"}, true},
          {"export and import", BOTH, {u"media-key"}, true},
          {"print and export", BOTH, {u"creator-name-attributes"}, false},
          {"print only", BOTH, {u"creator-name-pdl"}, false}}},
        {P(p.IsExportKpifCapable(f)),
         {{"all three", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"export and import", BOTH, {u"media-key"}, true},
          {"print and export", BOTH, {u"creator-name-attributes"}, true},
          {"import only", BOTH, {u"page-rotation"}, false},
          {"print only", BOTH, {u"creator-name-pdl"}, false}}},
        {P(p.IsPrintedKpifCapable_ThisDoesNotConsiderCapabilities(f)),
         {{"all three", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"print and export", BOTH, {u"creator-name-attributes"}, true},
          {"print only", BOTH, {u"creator-name-pdl"}, true},
          {"export and import", BOTH, {u"media-key"}, false},
          {"none", BOTH, {u"job-copies"}, false}}},
        {P(p.IsManagedParent(f)),
         {{"managed", BOTH, {u"media-col"}, true}, {"unmanaged", BOTH, {u"kdrv-user-paper-col"}, false}}},
        {P(p.IsContextParent(f)),
         {{"managed", BOTH, {u"media-col"}, true},
          {"unmanaged", BOTH, {u"kdrv-user-paper-col"}, true},
          {"cpss context", BOTH, {u"booklet-making-context"}, false},
          {"no parent", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsCodeDriven(f.GetFeatureId())),
         {{"code-driven", BOTH, {u"job-copies"}, true}, {"not code-driven", BOTH, {u"media-info"}, false}}},
        {P(p.GetRequiredPolicyEnum(f.GetFeatureId()) == E_REQUIRED_ALWAYS),
         {{"required always", BOTH, {u"installable-ascii-job-ticket-actual"}, true},
          {"required maybe", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsSpecialCbrRootFeature(f)),
         {{"cbr identity alone", BOTH, {u"context"}, true},
          {"cbr identity inside", BOTH, {u"context", u"user-name"}, false},
          {"other identity", BOTH, {u"creator-name-pdl"}, false}}},
        {P(p.IsDeviceOnly(f)),
         {{"device feature", BOTH, {u"color-supported"}, true},
          {"document feature", BOTH, {u"adjust-bw-darkness-mode"}, false},
          // A feature of both modes at the root is neither.
          {"both at root", BOTH, {u"creator-name-attributes"}, false},
          {"both in a device collection", BOTH, {u"installable-options-actual-col", u"creator-name-attributes"}, true}}},
        {P(p.IsDocumentOnly(f)),
         {{"document feature", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"both at root", BOTH, {u"creator-name-attributes"}, false},
          {"both in a document collection", BOTH, {u"cover-front", u"creator-name-attributes"}, true}}},
        {P(p.IsSavedInDeviceCapabilties(f) && p.IsLoadedFromDeviceCapabilties(f.GetFeatureId())),
         {{"device capabilities", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"status", BOTH, {u"job-copies"}, false},
          {"other source", BOTH, {u"kdrv-ui-display-color-access-pin"}, false}}},
        {P(p.IsSavedInDeviceSettings(f)),
         {{"device feature", BOTH, {u"color-supported"}, true},
          {"document feature", BOTH, {u"adjust-bw-darkness-mode"}, false},
          {"identity feature", BOTH, {u"creator-name-attributes"}, true},
          {"private device feature", BOTH, {u"kdrv-priv-ui-disable-button"}, false}}},
        {P(p.IsLoadedFromDeviceSettings(f)),
         {{"device feature", BOTH, {u"color-supported"}, true},
          {"identity feature", BOTH, {u"creator-name-attributes"}, false},
          {"private device feature", BOTH, {u"kdrv-priv-ui-disable-button"}, false}}},
        {P(p.IsTransactable(f)),
         {{"plain", BOTH, {u"adjust-bw-darkness-mode"}, true},
          {"status", BOTH, {u"tray-level"}, false},
          {"state-only", BOTH, {u"kdrv-use-1st-gen-constraint-engine"}, false},
          {"code-driven", BOTH, {u"kdrv-ui-display-color-access-pin"}, false},
          {"root", BOTH, {u"kdrv-job"}, true},
          {"empty root", BOTH, {}, true}}},
        {P(p.IsSavedInCbrs(f) && p.IsLoadedFromCbrs(f)),
         {{"restrictions", BOTH, {u"context-based-restrictions"}, true},
          {"inside restrictions", BOTH, {u"context-based-restrictions", u"restricted"}, true},
          {"user restrictions", BOTH, {u"web-link-user-restrictions"}, true},
          {"user restrictions inside", BOTH, {u"cover-front", u"web-link-user-restrictions"}, false},
          {"cbr identity", BOTH, {u"context"}, true},
          {"plain", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsNonDocumentFeatureInDocumentMode(f)),
         {{"device feature", DOC, {u"color-supported"}, true},
          {"both at root", DOC, {u"creator-name-attributes"}, true},
          {"document feature", DOC, {u"adjust-bw-darkness-mode"}, false},
          {"device mode", DEV, {u"color-supported"}, false}}},
        {P(p.IsDeviceOnlyFeatureInDocumentMode(f)),
         {{"device feature", DOC, {u"color-supported"}, true}, {"both at root", DOC, {u"creator-name-attributes"}, false}}},
        {P(p.IsNonDeviceFeatureInDeviceMode(f)),
         {{"document feature", DEV, {u"adjust-bw-darkness-mode"}, true},
          {"device feature", DEV, {u"color-supported"}, false},
          {"document mode", DOC, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsDocumentOnlyFeatureInDeviceMode(f)),
         {{"document feature", DEV, {u"adjust-bw-darkness-mode"}, true}, {"device feature", DEV, {u"color-supported"}, false}}},
        {P(p.IsImmutable(f)),
         {{"always", BOTH, {u"creator-name-attributes"}, true},
          {"never", BOTH, {u"adjust-bw-darkness-mode"}, false},
          {"maybe, device feature in document mode", DOC, {u"color-supported"}, true},
          {"maybe, device feature in device mode", DEV, {u"color-supported"}, false},
          {"maybe, device feature in both modes", BOTH, {u"color-supported"}, false},
          {"maybe, status", DOC, {u"job-copies"}, false}}},
        {P(p.AreConstraintsInvolvingFeatureAllowed(f)),
         {{"document feature in device mode", DEV, {u"adjust-bw-darkness-mode"}, false},
          {"document feature in document mode", DOC, {u"adjust-bw-darkness-mode"}, true}}},
        {P(p.IsParticipatingInStockList(f, E_STOCK_LIST_USER_ONLY)),
         {{"root", BOTH, {u"kdrv-job"}, true},
          {"any", BOTH, {u"media-info"}, true},
          {"user list", BOTH, {u"kdrv-user-paper-col"}, true},
          {"none", BOTH, {u"adjust-bw-darkness-mode"}, false},
          {"if parent, at the top", BOTH, {u"media-color"}, false},
          {"if parent, inside the user list", BOTH, {u"kdrv-user-paper-col", u"media-color"}, true},
          {"if parent, inside a parent that only may take part", BOTH, {u"media-col", u"media-color"}, false}}},
        {P(p.IsParticipatingInStockList(f, E_STOCK_LIST_PRINTER_ONLY)),
         {{"user list", BOTH, {u"kdrv-user-paper-col"}, false},
          {"if parent, inside the user list", BOTH, {u"kdrv-user-paper-col", u"media-color"}, false},
          {"any", BOTH, {u"media-info"}, true}}},
        {P(p.IsUnknownFeature(f)), {{"unknown", BOTH, {u"media-info"}, false}}},
        // The five slots without capabilities.
        {P(p.IsRequiredFeature(f, false)),
         {{"required always", BOTH, {u"installable-ascii-job-ticket-actual"}, true},
          {"required maybe", BOTH, {u"adjust-bw-darkness-mode"}, false},
          {"root", BOTH, {}, true}}},
        {P(p.IsReadOnlyFeature(f, false)),
         {{"status", BOTH, {u"job-copies"}, true},
          {"immutable", BOTH, {u"creator-name-attributes"}, true},
          {"code-driven", BOTH, {u"kdrv-ui-display-color-access-pin"}, true},
          {"document feature in device mode", DEV, {u"adjust-bw-darkness-mode"}, true},
          {"device feature in document mode", DOC, {u"color-supported"}, true},
          {"plain", BOTH, {u"adjust-bw-darkness-mode"}, false}}},
        {P(p.IsExportKpifCapableFeature(f) && p.IsImportKpifCapableFeature(f) && p.IsPrintedKpifCapableFeature(f)),
         {{"all three", BOTH, {u"adjust-bw-darkness-mode"}, true}, {"print only", BOTH, {u"creator-name-pdl"}, false}}},
    };
    // Counts the checks made, for the guard after the loops: with an empty table the loops would
    // run no check and the test would pass without having tested anything.
    size_t rows = 0;
    for (const Group& group : groups)
        for (const Row& row : group.rows) {
            // The trace belongs to this pass of the loop and goes away at its end, so a failure
            // carries the label of its own row.
            SCOPED_TRACE(row.predicate);
            // Built anew for each row, since the mode is given to the constructor and neighbouring
            // rows can differ in it, as the IsNonDocumentFeatureInDocumentMode rows do with DOC
            // and DEV.
            const FeaturePolicies policies(row.mode);
            EXPECT_EQ(policies.GetMode(), row.mode);
            // Not fatal, so a wrong row doesn't hide the ones after it: one run reports all the
            // rows that disagree.
            EXPECT_EQ(group.test(policies, Key(row.context)), row.expected);
            ++rows;
        }
    EXPECT_GT(rows, 0u);
}

TEST(FeaturePoliciesTable, ModelsOfOtherModesAnswerTheirOwnWay)
{
    // The capabilities manager carries the mode of its model.
    CapsModel document(DM_MODE_DOCUMENT);
    // Here the questions go through the capabilities manager instead of a bare FeaturePolicies, so
    // the mode has to make its way from the CapsModel constructor to the manager. The answers must
    // match the table's rows for the same feature and mode.
    EXPECT_EQ(document.caps.GetMode(), DM_MODE_DOCUMENT);
    EXPECT_TRUE(document.caps.IsReadOnlyFeature(Ctx({u"color-supported"}), false));
    CapsModel device(DM_MODE_DEVICE);
    // The mirror case: a document feature is read-only in a device model, and constraints that
    // involve it are not allowed there, whereas the table shows that a DOC model allows them.
    EXPECT_TRUE(device.caps.IsReadOnlyFeature(Ctx({u"adjust-bw-darkness-mode"}), false));
    EXPECT_FALSE(device.caps.AreConstraintsInvolvingFeatureAllowed(Ctx({u"adjust-bw-darkness-mode"})));
}
