// The media handler's reaction to setting changes: the output media type
// decomposed into the job collection, the job collection composed into
// the output media type.

#include <algorithm>

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

// The same settings instance is used to withdraw and restore registrations in OwnWrites, so the
// two calls match each other's registration key.
const SettingsInstanceId kCurrent(SETTINGS_CURRENT);

// The job collection's media type and attributes, in the order of the
// presence flags below.
enum Attribute { A_TYPE, A_ORDER, A_HOLES, A_WEIGHT, A_PRE, A_RECYCLED, A_FRONT, A_TOOTH, A_COUNT };
// Entry i must be the feature of Attribute i. The present, touched and dependent arrays below
// share this index, so a reordering here without the enum would read and write the wrong
// attribute.
constexpr int kAttributeFeatures[A_COUNT] = {kMediaType, kOrderCount, kHoleCount,  kWeight,
                                             kPrePrinted, kRecycled,  kFrontCoating, kTooth};

bool IsMediaTypeOrAttribute(int feature)
{
    return std::find(std::begin(kAttributeFeatures), std::end(kAttributeFeatures), feature) !=
           std::end(kAttributeFeatures);
}

bool IsOneOf(const ValueId& value, std::initializer_list<int> values)
{
    for (int v : values)
        if (IsValue(value, v))
            return true;
    return false;
}

// Output types whose order count Compose leaves in place; any other composed type clears it. The
// list's backing array lives as long as this namespace-scope object, so iterating it later is
// valid.
const std::initializer_list<int> kTabsAndOrdered = {kPreCutTabs,         kOrderedStock,        kPreCutTabsTextured,
                                                   kOrderedTextured,    kCardstockPreCutTabs, kCardstockHeavyweightPreCutTabs,
                                                   kCardstockExtraHeavyweightPreCutTabs};

}  // namespace

// Scopes may nest: the counter makes the outermost one withdraw the registrations and inner ones
// do nothing. m_aCurrentRegistrations has to stay the same while a scope is open, because the
// destructor walks it again to restore what was withdrawn here.
MediaHandler::OwnWrites::OwnWrites(MediaHandler& handler) : m_rHandler(handler)
{
    if (m_rHandler.m_iOwnWrites++ == 0 && m_rHandler.m_pFeatureServices)
        for (const FeatureIdWithContext& path : m_rHandler.m_aCurrentRegistrations)
            m_rHandler.m_pFeatureServices->WithdrawObserver(m_rHandler, kCurrent, path,
                                                            FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                            OBSERVER_PRIORITY_FEATURE_SYNC);
}

MediaHandler::OwnWrites::~OwnWrites()
{
    // The count drops even without feature services, which keeps it balanced with the constructor.
    // Registrations come back when the outermost scope ends.
    if (--m_rHandler.m_iOwnWrites == 0 && m_rHandler.m_pFeatureServices) {
        // A destructor that lets an exception out ends the process, above all when it runs during
        // unwinding from a failed write, so a failure to restore stays here.
        try {
            for (const FeatureIdWithContext& path : m_rHandler.m_aCurrentRegistrations)
                m_rHandler.m_pFeatureServices->RestoreObserver(m_rHandler, kCurrent, path,
                                                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                               OBSERVER_PRIORITY_FEATURE_SYNC);
        } catch (...) {
        }
    }
}

// Gathers the relevant changes of one bundle first and works through them afterwards, so that
// several changes of the same media choice lead to one synchronisation rather than one each.
void MediaHandler::ProcessNotification(const INotification& notification, unsigned priority)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    // These two priorities neither synchronise nor end the first-delivery phase, since the return
    // comes before the flag at the end.
    if (priority == OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT || priority == OBSERVER_PRIORITY_DELAYED)
        return;

    SettingSet changed;
    for (const SharedPtr<Notification>& item : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get());
        if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        if (setting.IsFeatJob() || setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext path(setting);
        const int leaf = LeafOf(path);
        // Only a media type or attribute leads to work below; every other
        // change (sizes, size options, names, the collections themselves)
        // would only be taken out of the set again, and taking it out
        // touches no media type or attribute.
        if (!IsMediaTypeOrAttribute(leaf))
            continue;
        // Within an output collection the combined media type is what counts, so a change of its
        // weight or coating is dropped here. Paths inside the media database are exempt from this
        // filter.
        if (!PathContains(path, kMediaColDatabase) && PathContains(path, kEffectiveCol) && leaf != kMediaType)
            continue;
        changed.insert(path);
    }

    // Each round handles one media choice and removes its job and output entries together. With
    // both the type and the weight of X/media-col changed, the first round synchronises X and
    // erases both, and no second round follows for X.
    while (!changed.empty()) {
        // Copied, not referenced: the erasures below destroy the set's own element while entry is
        // still in use.
        const FeatureIdWithContext entry = *changed.begin();
        const FeatureIdWithContext holder = HolderOf(entry);
        // The pointer checks here are what lets SynchronizeMediaType, Decompose and Compose
        // dereference both services without testing them. The whole set is passed on, not yet
        // reduced, because the direction depends on whether the output type changed too.
        if (LeafOf(ParentOf(entry)) == kMediaCol && m_pFeatureServices && m_pCapabilities)
            SynchronizeMediaType(entry, changed);
        const FeatureIdWithContext job = Under(holder, {kMediaCol});
        const FeatureIdWithContext output = Under(holder, {kEffectiveCol, kMediaCol});
        for (int feature : kAttributeFeatures) {
            changed.erase(Under(job, {feature}));
            changed.erase(Under(output, {feature}));
        }
        // Removes the entry even when its path matches none of those built above; without this the
        // loop might not end.
        changed.erase(entry);
    }

    // Cleared after the work, so the first feature-sync delivery itself still composes. Without
    // feature services nothing was synchronised and the phase goes on.
    if (priority == OBSERVER_PRIORITY_FEATURE_SYNC && m_pFeatureServices)
        m_bFirstDelivery = false;
}

// Chooses the direction for one media choice. If the output media type is among the changes it
// wins over job changes in the same delivery and is decomposed; otherwise, and throughout the
// first delivery, the job collection is composed.
void MediaHandler::SynchronizeMediaType(const FeatureIdWithContext& entry, const SettingSet& changed)
{
    const FeatureIdWithContext holder = HolderOf(entry);
    const FeatureIdWithContext job = Under(holder, {kMediaCol});
    const FeatureIdWithContext output = Under(holder, {kEffectiveCol, kMediaCol});

    const SharedFeatureIdIndexedSets supported = m_pCapabilities->GetSupportedFeatures(job, false);
    std::vector<bool> present(A_COUNT, false);
    for (int i = 0; i < A_COUNT; ++i)
        present[i] = supported.IsFeatureIdInAnySet(FeatureId(F(kAttributeFeatures[i])));
    // A supported order count without any range cannot take a value, so it is treated as absent
    // and later steps neither read nor write it.
    if (present[A_ORDER]) {
        std::vector<RangeOfInteger> ranges;
        m_pCapabilities->GetListOfRanges(Under(job, {kOrderCount}), ranges, nullptr);
        present[A_ORDER] = !ranges.empty();
    }

    if (changed.count(Under(output, {kMediaType})) && !m_bFirstDelivery) {
        Decompose(job, m_pFeatureServices->GetOptionFeature(Under(output, {kMediaType})).GetValue(), present);
        return;
    }
    Compose(job, output, present);
}

// Table 1: the output media type v split into a basic type and attributes.
void MediaHandler::Decompose(const FeatureIdWithContext& job, const ValueId& v, const std::vector<bool>& present)
{
    FeatureServices& services = *m_pFeatureServices;
    // Without this scope the writes to the job collection would be delivered back as job changes
    // and composed again, possibly from a half-written state.
    OwnWrites quiet(*this);
    auto path = [&job](int index) { return Under(job, {kAttributeFeatures[index]}); };
    // Marks what the chosen row wrote, so the reset after the switch leaves those attributes
    // alone.
    bool touched[A_COUNT] = {};
    bool keepOrder = false;
    // Unspecified is expressed by clearing the specified state, not by writing a value.
    auto setType = [&](int value) {
        touched[A_TYPE] = true;
        if (value == kUnspecified)
            services.GetOptionFeature(path(A_TYPE)).SetIsSpecified(false, false);
        else
            services.GetOptionFeature(path(A_TYPE)).SetValue(ValueId(V(value)), true, false);
    };
    auto setTypeTo = [&](const ValueId& value) {
        touched[A_TYPE] = true;
        services.GetOptionFeature(path(A_TYPE)).SetValue(value, true, false);
    };
    auto setOption = [&](int index, int value) {
        touched[index] = true;
        services.GetOptionFeature(path(index)).SetValue(ValueId(V(value)), true, false);
    };
    // A negative weight means the row has no weight to offer and leaves the feature unspecified.
    auto setWeight = [&](int grams) {
        touched[A_WEIGHT] = true;
        if (grams < 0)
            services.GetIntegerFeature(path(A_WEIGHT)).SetIsSpecified(false, false);
        else
            services.GetIntegerFeature(path(A_WEIGHT)).SetValue(grams);
    };
    // Splits into a basic type plus a weight. Where the job collection has no weight feature the
    // split would lose information, so the combined type is stored whole. The weights must stay
    // inside Compose's bands to survive the way back: 141 lies in 105 to 176 and gives lightweight
    // cardstock again.
    auto base = [&](int type, int grams) {
        if (!present[A_WEIGHT]) {
            setTypeTo(v);
            return;
        }
        setType(type);
        setWeight(grams);
    };
    // Needs both weight and front coating; with either missing the combined type is stored
    // unsplit.
    auto glossy = [&](int type, int grams) {
        if (!(present[A_WEIGHT] && present[A_FRONT])) {
            setTypeTo(v);
            return;
        }
        setType(type);
        setOption(A_FRONT, kCoatingGlossy);
        setWeight(grams);
    };
    auto orderCount = [&]() { return services.GetIntegerFeature(path(A_ORDER)); };

    switch (static_cast<int>(v.GetValueEnum())) {
    case kUnspecified: setType(kUnspecified); break;
    case kStationeryHeavyweight: base(kStationery, 97); break;
    case kCardstockLightweight: base(kStationery, 141); break;
    case kCardstock: base(kStationery, 219); break;
    case kCardstockHeavyweight: base(kStationery, 229); break;
    case kCardstockGlossy: glossy(kStationery, 219); break;
    case kCardstockHeavyweightGlossy: glossy(kStationery, 229); break;
    // No weight is given because Compose yields the glossy lightweight type just when the coating
    // is glossy and the weight unknown. A weight of 141 would come back as plain lightweight
    // cardstock.
    case kCardstockLightweightGlossy: glossy(kStationery, -1); break;
    case kCardstockLightweightReloaded: base(kStationery2, 141); break;
    case kCardstockReloaded: base(kStationery2, 219); break;
    case kCardstockHeavyweightReloaded: base(kStationery2, 229); break;
    case kCardstockLightweightGlossyReloaded: glossy(kStationery2, -1); break;
    case kCardstockGlossyReloaded: glossy(kStationery2, 219); break;
    case kCardstockHeavyweightGlossyReloaded: glossy(kStationery2, 229); break;
    case kLabelsHeavyweight: base(kLabels, 219); break;
    case kLabelsExtraHeavyweight: base(kLabels, 229); break;
    // Holes are tested before weight in Compose, so this pair turns back into the pre-punched
    // type. The weight is not touched by the row and is reset below if it follows the media type.
    case kPrePunched:
        if (present[A_HOLES]) {
            setType(kStationery);
            setOption(A_HOLES, kHoles3);
        } else {
            setTypeTo(v);
        }
        break;
    case kRoughSurface:
        if (present[A_TOOTH]) {
            setType(kStationery);
            setOption(A_TOOTH, kToothCoarse);
        } else {
            setTypeTo(v);
        }
        break;
    case kStationeryPrePrinted:
    case kLetterhead:
        if (present[A_PRE]) {
            // The type is left unspecified because Compose looks at pre-printing and recycling
            // only for an unspecified type.
            setType(kUnspecified);
            setOption(A_PRE, IsValue(v, kLetterhead) ? kLetterHeadValue : kPrePrintedValue);
        } else {
            setTypeTo(v);
        }
        break;
    case kStationeryRecycled:
        if (present[A_RECYCLED]) {
            setType(kUnspecified);
            setOption(A_RECYCLED, kRecycledStandard);
        } else {
            setTypeTo(v);
        }
        break;
    case kPreCutTabs:
    case kPreCutTabsTextured:
    case kCardstockPreCutTabs:
    case kCardstockHeavyweightPreCutTabs:
    case kCardstockExtraHeavyweightPreCutTabs:
        setTypeTo(v);
        keepOrder = true;
        // A count the user or an earlier step has already specified is kept; 3 merely fills a gap.
        if (present[A_ORDER] && !orderCount().IsSpecified())
            orderCount().SetValue(3);
        break;
    case kOrderedStock:
    case kOrderedTextured:
        if (present[A_ORDER]) {
            const ValueId current = services.GetOptionFeature(path(A_TYPE)).GetValue();
            if (!(IsValue(current, kOrderedStock) || IsRunTimeValue(current)))
                setTypeTo(v);
            if (!orderCount().IsSpecified())
                orderCount().SetValue(5);
            keepOrder = true;
        } else {
            setTypeTo(v);
        }
        break;
    default:
        setTypeTo(v);
        // A run-time type may carry an order count, which Compose needs to recognise it as ordered
        // stock.
        keepOrder = IsRunTimeValue(v);
        break;
    }

    // What the row did not set follows the new type: unspecified.
    const bool dependent[A_COUNT] = {false,
                                     false,
                                     m_bHolesFollowMediaType,
                                     m_bWeightFollowsMediaType,
                                     m_bPrePrintingFollowsMediaType,
                                     m_bRecyclingFollowsMediaType,
                                     m_bCoatingFollowsMediaType,
                                     m_bToothFollowsMediaType};
    // Starts past type and order count: the switch has dealt with the type, and keepOrder decides
    // on the count. Attributes independent of the media type keep their values. The untyped
    // feature access serves the integer weight and the option features alike.
    for (int i = A_HOLES; i < A_COUNT; ++i)
        if (!touched[i] && dependent[i] && present[i])
            services.GetFeature(path(i))->SetIsSpecified(false, false);
    if (present[A_ORDER] && !keepOrder)
        orderCount().SetIsSpecified(false, false);
}

// Table 2: the job collection's type and attributes combined into the
// output media type.
void MediaHandler::Compose(const FeatureIdWithContext& job, const FeatureIdWithContext& output,
                           const std::vector<bool>& present)
{
    FeatureServices& services = *m_pFeatureServices;
    const FeatureIdWithContext outputType = Under(output, {kMediaType});
    // Without an output media type there is nothing to compose into, and the job collection stays
    // as it is.
    if (!services.IsFeatureSupported(outputType, true))
        return;
    auto path = [&job](int index) { return Under(job, {kAttributeFeatures[index]}); };
    // A specified value, else unspecified (5001).
    auto option = [&](int index, bool followed) {
        if (!present[index] || !followed)
            return ValueId(VALUE_UNSPECIFIED);
        return services.GetOptionFeature(path(index)).GetValue();
    };
    // False leaves value untouched, so n and count keep their initial 0 and must be read together
    // with the returned flag.
    auto integer = [&](int index, bool followed, int32_t& value) {
        if (!present[index] || !followed)
            return false;
        IntegerFeatureRef feature = services.GetIntegerFeature(path(index));
        return feature.IsSpecified() && feature.GetValue(value);
    };

    // All inputs are read before the first write, so the result rests on one consistent state of
    // the job collection.
    const ValueId t = present[A_TYPE] ? services.GetOptionFeature(path(A_TYPE)).GetValue() : ValueId(VALUE_UNSPECIFIED);
    int32_t n = 0;
    const bool weightKnown = integer(A_WEIGHT, m_bWeightFollowsMediaType, n);
    const ValueId holes = option(A_HOLES, m_bHolesFollowMediaType);
    const ValueId pre = option(A_PRE, m_bPrePrintingFollowsMediaType);
    const ValueId recycled = option(A_RECYCLED, m_bRecyclingFollowsMediaType);
    const bool isGlossy = IsValue(option(A_FRONT, m_bCoatingFollowsMediaType), kCoatingGlossy);
    const ValueId tooth = option(A_TOOTH, m_bToothFollowsMediaType);
    int32_t count = 0;
    // The order count depends on no follow flag, and a count of 0 is treated like none.
    const bool orderKnown = integer(A_ORDER, true, count) && count != 0;

    // Starts as the job type itself, so a type without a row below passes through unchanged.
    int c = static_cast<int>(t.GetValueEnum());
    bool endUnspecified = false;
    switch (static_cast<int>(t.GetValueEnum())) {
    case kUnspecified:
        if (IsValue(pre, kPrePrintedValue))
            c = kStationeryPrePrinted;
        else if (IsValue(pre, kLetterHeadValue))
            c = kLetterhead;
        else if (IsValue(recycled, kRecycledStandard))
            c = kStationeryRecycled;
        else
            endUnspecified = true;
        break;
    case kStationery:
        // The order of tests is the precedence: holes, coarse tooth, weight, then coating. Weight
        // 219 with glossy coating gives glossy cardstock, but with three holes it gives
        // pre-punched. Gloss matters from 177 to 300 or with no known weight; 80 gives plain
        // stationery whatever the coating.
        if (IsValue(holes, kHoles3))
            c = kPrePunched;
        else if (IsValue(tooth, kToothCoarse))
            c = kRoughSurface;
        else if (weightKnown && n >= 90 && n < 105)
            c = kStationeryHeavyweight;
        else if (weightKnown && n >= 105 && n < 177)
            c = kCardstockLightweight;
        else if (weightKnown && n >= 177 && n < 221)
            c = isGlossy ? kCardstockGlossy : kCardstock;
        else if (weightKnown && n >= 221 && n <= 300)
            c = isGlossy ? kCardstockHeavyweightGlossy : kCardstockHeavyweight;
        else if (weightKnown)
            c = kStationery;
        else
            c = isGlossy ? kCardstockLightweightGlossy : kStationery;
        break;
    case kStationery2:
        // This family has no band from 90 to 104 and ignores holes and tooth, so a weight of 97
        // stays the basic type.
        if (weightKnown && n >= 105 && n < 177)
            c = kCardstockLightweightReloaded;
        else if (weightKnown && n >= 177 && n < 221)
            c = isGlossy ? kCardstockGlossyReloaded : kCardstockReloaded;
        else if (weightKnown && n >= 221 && n <= 300)
            c = isGlossy ? kCardstockHeavyweightGlossyReloaded : kCardstockHeavyweightReloaded;
        else if (weightKnown)
            c = kStationery2;
        else
            c = isGlossy ? kCardstockLightweightGlossyReloaded : kStationery2;
        break;
    case kLabels:
        // Labels match the exact weights that Decompose writes, not bands: 220 gives plain labels.
        if (weightKnown && n == 219)
            c = kLabelsHeavyweight;
        else if (weightKnown && n == 229)
            c = kLabelsExtraHeavyweight;
        else
            c = kLabels;
        break;
    default:
        if (IsRunTimeValue(t) && orderKnown)
            c = kOrderedStock;
        break;
    }

    OwnWrites quiet(*this);
    if (endUnspecified) {
        services.GetOptionFeature(outputType).SetIsSpecified(false, false);
        return;
    }
    ValueId candidate(V(c));
    // The count is cleared for types that do not use one: stationery with a count of 5 loses it,
    // while a run-time type with 5 has become ordered stock and keeps it. This is judged before
    // the candidate may be replaced by the default.
    if (orderKnown && !IsOneOf(candidate, kTabsAndOrdered))
        services.GetIntegerFeature(path(A_ORDER)).SetIsSpecified(false, false);
    // A required output type must hold a value from its supported list, so any other candidate
    // gives way to the default. When it is not required, the candidate is written without
    // consulting the list.
    if (m_pCapabilities->IsFeatureRequired(outputType, false)) {
        OptionFeatureRef outputFeature = services.GetOptionFeature(outputType);
        std::vector<ValueId> supportedValues;
        m_pCapabilities->GetOptions(outputType, supportedValues);
        if (IsValue(candidate, kUnspecified) ||
            std::find(supportedValues.begin(), supportedValues.end(), candidate) == supportedValues.end())
            candidate = outputFeature.GetDefaultValue();
    }
    // The default taken above can itself be unspecified, which again means clearing the specified
    // state instead of setting a value.
    if (IsValue(candidate, kUnspecified))
        services.GetOptionFeature(outputType).SetIsSpecified(false, false);
    else
        services.GetOptionFeature(outputType).SetValue(candidate, true, false);
}
