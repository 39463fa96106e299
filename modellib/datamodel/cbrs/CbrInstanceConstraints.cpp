// The constraint rules of one context-based restriction
// (CbrInstance::CreateConstraints, see CbrList.h and CbrConstraintServices.h).
//
// A restriction with records r1 ... rn becomes the rule "context and r1 and
// ... and r(n-1) => not rn". Some features are restricted in several places
// and need more than one rule; the rules are built in passes:
// - colour ("color-effects-type" restricted to "color"): pass 0 restricts the
//   colour effects and announces EVENT_COLOR_RESTRICTED, pass 1 restricts the
//   colour adjustment set to the grey-scale one;
// - trays ("input-tray"): pass 0 the job's tray, pass 1 the separator pages'
//   tray, and, when the vocabulary has the user-interface tray feature, pass
//   2 that feature at job level, 3 on the separator pages, 4 on the front
//   cover and 5 on the back cover (the tray values mapped onto it).

#include <algorithm>

#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/cbrs/CbrList.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

// Turns a restriction's context and records into rules, each with a trigger and a target.
// CreateConstraints loops over passes: it builds the trigger from the context, joins every record
// but the last to it, and makes the last record the target with the opposite comparison.
// BuildRecordCondition adapts feature, values and collection to the pass and reports whether
// another is needed. The result is the number of rules, and a dry run counts them without adding
// any.
constexpr int32_t kUnspecified = 5001;
constexpr int32_t kColor = 5970;
constexpr int32_t kMonochromeGrayscale = 6018;
constexpr int32_t kBypassTray = 7151;
// MapTray works by offset, so trays 1 to 9 must keep consecutive numbers here and in both
// user-interface series.
constexpr int32_t kTray1 = 7153, kTray9 = 7161;
constexpr int32_t kAutomaticTray = 7165;
constexpr int32_t kUiBypass[] = {10424, 10425, 10426, 10427};
constexpr int32_t kUiTray1 = 10406;
constexpr int32_t kUiTray1ManualFeed = 10415;

ValueId V(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }

// The user-interface tray values of one tray value (none for the others).
std::vector<ValueId> MapTray(const ValueId& tray)
{
    const int32_t v = tray.GetValueEnum();
    std::vector<ValueId> out;
    if (v == kBypassTray) {
        for (int32_t ui : kUiBypass)
            out.push_back(V(ui));
    } else if (v >= kTray1 && v <= kTray9) {
        // Each tray becomes two values, plain and manual feed: 7155 has offset 2 and gives 10408
        // and 10417. Offset 8, the highest, gives 10414, just below the manual-feed series.
        out.push_back(V(kUiTray1 + (v - kTray1)));
        out.push_back(V(kUiTray1ManualFeed + (v - kTray1)));
    } else if (v == kAutomaticTray) {
        out.push_back(V(kUnspecified));
    }
    return out;
}

// Keeps the order of the trays and each mapped value once. Trays without a counterpart are
// dropped, so the result can be empty; 7151 and 7153 together give six values.
std::vector<ValueId> MapTrays(const std::vector<ValueId>& trays)
{
    std::vector<ValueId> out;
    for (const ValueId& tray : trays)
        for (const ValueId& ui : MapTray(tray))
            if (std::find(out.begin(), out.end(), ui) == out.end())
                out.push_back(ui);
    return out;
}

// The held value of an option value, when it holds one.
const ValueId* OptionValueOf(const AttributeValue* value)
{
    // A null value needs no test of its own, since dynamic_cast turns a null pointer into null.
    const auto* option = dynamic_cast<const OptionValue*>(value);
    if (option == nullptr || option->GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return nullptr;
    // Points into the attribute value, so it may be used only while that value lives.
    return &option->GetValueIdValue();
}

// The options a preferred value gives; false for kinds that give none.
bool PreferredOptions(const AttributeValue* preferred, ConditionOptions& options)
{
    // When false is returned, options is left as the caller set it.
    if (preferred == nullptr)
        return false;
    if (const ValueId* value = OptionValueOf(preferred)) {
        options = ConditionOptions(*value);
        return true;
    }
    if (const auto* v = dynamic_cast<const IntegerValue*>(preferred)) {
        options = ConditionOptions(static_cast<int>(v->GetValue()));
        return true;
    }
    if (const auto* v = dynamic_cast<const DimensionValue*>(preferred)) {
        options = ConditionOptions(v->GetValue());
        return true;
    }
    if (const auto* v = dynamic_cast<const StringValue*>(preferred)) {
        options = ConditionOptions(v->GetValue());
        return true;
    }
    if (const auto* v = dynamic_cast<const BooleanValue*>(preferred)) {
        options = ConditionOptions(v->GetValue());
        return true;
    }
    return false;
}

// The test for an empty list is needed because all_of is true for one. Repeats of the value are
// accepted.
bool IsExactly(const std::vector<ValueId>& values, int32_t value)
{
    return !values.empty() && std::all_of(values.begin(), values.end(),
                                          [&](const ValueId& v) { return v.GetValueEnum() == value; });
}

FeatureIdWithContext ContextOf(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext context;
    for (tagFeatureEnum f : features)
        context.PushFeature(FeatureId(f));
    return context;
}

// The condition of one record on one pass; sets another when the record
// needs a further pass.
Condition BuildRecordCondition(const CbrRestrictedFeature& record, CbrConstraintServices::Comparison given,
                               int32_t pass, bool dryRun, DataModelObserverInterfaces* observerInterfaces,
                               const CbrConstraintServices& services, bool& another)
{
    // A record that isn't of the restricted kind asks for the opposite comparison, so that its
    // list works as the values that are allowed.
    bool negate = !record.IsRestrictedKind();
    ConditionOptions options;
    FeatureIdWithContext context;
    FeatureId feature = record.GetFeature();
    // A copy, because the passes below replace the values while the record must stay unchanged for
    // later passes.
    std::vector<ValueId> values = record.GetValues();
    const int32_t f = feature.GetFeatureEnum();

    // The preferred value belongs to the record's own feature. Later passes look at other places
    // or features, and the mapped tray passes set their own options below.
    if (pass == 0)
        PreferredOptions(record.GetPreferredValue(), options);

    // f keeps the record's original feature even after feature is replaced, so the tests further
    // down still go by the record. A list that holds anything besides colour gets no second pass
    // here.
    if (f == FEATURE_COLOR_EFFECTS_TYPE && record.IsRestrictedKind() && IsExactly(values, kColor)) {
        if (pass == 0) {
            another = true;
            // The event is a side effect, so a dry run must not send it; being in pass 0, it goes
            // out once per record and run.
            if (!dryRun && observerInterfaces != nullptr)
                observerInterfaces->ProcessEvent(EventNotification(EventId(EVENT_COLOR_RESTRICTED)));
        } else {
            feature = FeatureId(FEATURE_COLOR_ADJUSTMENT_SET);
            values = {V(kMonochromeGrayscale)};
            // Forbidding colour means demanding grey scale, so the comparison turns round: a last
            // record that was "not equal to 5970" becomes "equal to 6018".
            negate = !negate;
        }
    }

    if (f == FEATURE_INPUT_TRAY) {
        bool mapped = false;
        switch (pass) {
        case 0:
            another = true;
            break;
        case 1:
            context = ContextOf({FEATURE_KDRV_SEPARATOR_COL});
            // Without the user-interface tray feature the series ends after two rules; with it,
            // passes 2 to 5 follow and make six.
            if (services.IsFeatureInVocabulary(FeatureId(FEATURE_KDRV_PRIV_UI_TRAY)))
                another = true;
            break;
        case 2:
            // The context stays empty on this pass, which puts the feature at the root of the job.
            mapped = true;
            another = true;
            break;
        case 3:
            context = ContextOf({FEATURE_KDRV_SEPARATOR_COL});
            mapped = true;
            another = true;
            break;
        case 4:
            context = ContextOf({FEATURE_COVER_FRONT});
            mapped = true;
            another = true;
            break;
        case 5:
            context = ContextOf({FEATURE_COVER_BACK});
            mapped = true;
            break;
        default:
            break;
        }
        if (mapped) {
            feature = FeatureId(FEATURE_KDRV_PRIV_UI_TRAY);
            values = MapTrays(values);
            if (const ValueId* preferred = OptionValueOf(record.GetPreferredValue())) {
                // The preferred tray has to be translated like the values, or it would name a
                // value of the other feature. The first counterpart is taken: 7153 gives 10406,
                // the plain tray, and not its manual-feed value.
                const std::vector<ValueId> mappedPreferred = MapTray(*preferred);
                if (!mappedPreferred.empty())
                    options = ConditionOptions(mappedPreferred.front());
            }
        }
    }

    // These features sit inside nested collections, so their conditions need the path to the
    // collection on every pass.
    if (f == FEATURE_SAVE_CONTEXT)
        context = ContextOf({FEATURE_JOB_SAVE_DISPOSITION, FEATURE_SAVE_INFO});
    if (f == FEATURE_SAVE_DISPOSITION)
        context = ContextOf({FEATURE_JOB_SAVE_DISPOSITION});
    // Combined with the options so far, so that a preferred value from pass 0 isn't replaced.
    if (f == FEATURE_SIDES)
        options = options | ConditionOptions(ConditionOptions::USE_UNSPECIFIED);

    return CbrConstraintServices::CreateValueCondition(context, feature,
                                                       CbrConstraintServices::FlipComparison(given, negate), values,
                                                       options);
}

}  // namespace

// Returns the number of rules, or 0 when the restriction is inactive or lacks a context or
// records. The object must be owned by a shared_ptr.
int32_t CbrInstance::CreateConstraints(CbrConstraintServices& services,
                                       DataModelObserverInterfaces* observerInterfaces, bool dryRun)
{
    if (!m_bActive || !m_pContext || !m_pRestricted || m_pRestricted->IsEmpty())
        return 0;
    // lock gives null for an object without a shared owner, which lets the failure be reported
    // with a message of its own.
    std::shared_ptr<const CbrInstance> self = weak_from_this().lock();
    if (!self)
        KOVRA_THROW(ExceptionApplicationFailure, u"a restriction must be shared to build its rules");
    // One request serves all rules of this restriction, whichever pass built them.
    const SharedPtr<IConstraintMsgRequest> request(new CbrInstanceRequest(self));
    const CbrContext& context = *m_pContext;
    const std::vector<CbrRestrictedFeatureList::Record>& records = m_pRestricted->GetRecords();
    const FeatureIdWithContext root;

    int32_t built = 0;
    // A tray restriction needs at most six passes; the bound only guards
    // against a record that keeps asking for more.
    constexpr int32_t kMaxPasses = 8;
    for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
        Condition trigger, target;
        // An inactive context adds nothing, so the trigger stays empty and the loop ends with no
        // rule.
        if (context.active) {
            if (context.userRestricted)
                CbrConstraintServices::AndCondition(
                    trigger, CbrConstraintServices::CreateBooleanCondition(root, FeatureId(FEATURE_KDRV_CBR_USER_RESTRICTED),
                                                                           EQUAL_TO, true, ConditionOptions()));
            if (context.hasApplications)
                CbrConstraintServices::AndCondition(
                    trigger, CbrConstraintServices::CreateValueCondition(root, FeatureId(FEATURE_CREATOR_NAME_PDL),
                                                                         EQUAL_TO, context.applications,
                                                                         ConditionOptions()));
            if (context.hasApplicationsAllBut)
                CbrConstraintServices::AndCondition(
                    trigger, CbrConstraintServices::CreateValueCondition(root, FeatureId(FEATURE_CREATOR_NAME_PDL),
                                                                         NOT_EQUAL_TO, context.applicationsAllBut,
                                                                         ConditionOptions()));
            // The rule tests the flag and not the clock. Whether a window is open was settled when
            // the context was read, so rules built earlier don't follow the passing time.
            if (context.timeWindowActive && context.hasTimeWindows)
                CbrConstraintServices::AndCondition(
                    trigger, CbrConstraintServices::CreateBooleanCondition(root, FeatureId(FEATURE_KDRV_CBR_TIME_RESTRICTED),
                                                                           EQUAL_TO, true, ConditionOptions()));
        }
        // Tested before the records are joined: a first record would fill the trigger and yield a
        // rule bound to no context.
        if (trigger.IsEmpty())
            break;
        bool another = false;
        // With records A, B and C, A and B join the trigger and C becomes the target. A single
        // record leaves the trigger as the context alone. Order therefore matters: the last record
        // is the one the rule limits.
        for (size_t i = 0; i < records.size(); ++i) {
            const bool last = i + 1 == records.size();
            bool recordNeedsAnother = false;
            const Condition condition = BuildRecordCondition(*records[i], last ? NOT_EQUAL_TO : EQUAL_TO, pass, dryRun,
                                                             observerInterfaces, services, recordNeedsAnother);
            // One record's wish repeats the whole rule, so records that have no further pass of
            // their own are built again beside it.
            another = another || recordNeedsAnother;
            CbrConstraintServices::AndCondition(last ? target : trigger, condition);
        }
        if (!trigger.IsEmpty() && !target.IsEmpty()) {
            // Counted in a dry run too, so a caller can learn the number beforehand.
            ++built;
            if (!dryRun)
                services.AddCbrConstraint(request, trigger, target);
        }
        if (!another)
            break;
    }
    return built;
}
