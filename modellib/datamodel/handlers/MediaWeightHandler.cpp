#include "modellib/datamodel/handlers/MediaWeightHandler.h"

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {

constexpr int kAny = 1, kWeight = 179, kMediaCol = 210, kDeliveryUnit = 263, kOption = 483, kProductivityPack = 494,
              kDepiction = 539, kGroups = 540, kProductUid = 543, kOptionsCol = 926;
constexpr int kProfessionalMff = 7824, kProfessionalPlusMff = 7942, kLight = 8510, kMedium = 8511, kHeavy = 8512,
              kNotInstalled = 8680;
constexpr uint32_t kWeightTextId = 1687;

FeatureIdWithContext WithLeaf(const FeatureIdWithContext& path, int feature)
{
    FeatureIdWithContext out = path;
    out.SetFeatureId(FeatureId(Feature(feature)));
    return out;
}

bool IsClassProduct(const CKString& uid)
{
    return uid == CKString(u"JID") || uid == CKString(u"JDU") || uid == CKString(u"JIDU");
}

std::vector<RangeOfInteger> RangesOf(const ICapabilitiesIntegrator& caps, const FeatureIdWithContext& path, bool& found)
{
    std::vector<RangeOfInteger> ranges;
    found = false;
    caps.GetListOfRanges(path, ranges, &found);
    return ranges;
}

}  // namespace

std::unique_ptr<MediaWeightHandler> CreateMediaWeightHandler(ProductStringLoader* loader)
{
    return std::make_unique<MediaWeightHandler>(loader);
}

CKString MediaWeightHandler::ClassDisplayText(tagValueEnum weightClass, int lower, int upper)
{
    const char16_t* text = weightClass == kLight    ? u"Light (%1-%2 g/m\u00B2)"
                           : weightClass == kMedium ? u"Medium (%1-%2 g/m\u00B2)"
                                                    : u"Heavy (%1-%2 g/m\u00B2)";
    return HandlerSupport::SubstituteArguments(CKString(text), {KovraUtilities::formatString(u"%d", lower),
                                                                KovraUtilities::formatString(u"%d", upper)});
}

void MediaWeightHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
    m_pCapabilities->AddCapabilitiesAlias(PathOf({kAny, kMediaCol, kWeight}), PathOf({kMediaCol, kWeight}));
}

void MediaWeightHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    observerInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, PathOf({kProductUid}),
                                        OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

ValueId MediaWeightHandler::CreateWeightValue(int weight)
{
    if (m_pCapabilities == nullptr)
        return ValueId();
    const CKString text = KovraUtilities::formatString(u"%d", Number(weight).GetLongValue(0.499999));
    const CKString display = HandlerSupport::SubstituteArguments(TextResourceLoader::LoadStringW(kWeightTextId), {text});
    return m_pCapabilities->GetOrCreateValue(FeatureId(Feature(kOption)), text, VALUE_ANY, &display);
}

int MediaWeightHandler::GetWeightOfOption(const ValueId& option) const
{
    if (!IsWeightClassMode())
        return Number(option.GetValueName()).GetLongValue(0.499999);
    if (m_pCapabilities != nullptr) {
        std::vector<ValueId> options;
        m_pCapabilities->GetOptions(PathOf({kMediaCol, kOption}), options);
        bool found = false;
        const std::vector<RangeOfInteger> ranges = RangesOf(*m_pCapabilities, PathOf({kMediaCol, kWeight}), found);
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == option && i < ranges.size())
                return ranges[i].GetLowerBound();
    }
    if (m_pFeatureServices == nullptr)
        return 75;
    int32_t fallback = 0;
    if (m_pFeatureServices->GetIntegerFeature(PathOf({kMediaCol, kWeight})).GetDefaultValue(fallback) && fallback >= 1)
        return fallback;
    return 75;
}

void MediaWeightHandler::CollectListItemContexts(const std::vector<FeatureIdWithContext>& contexts,
                                                 std::vector<FeatureIdWithContext>& out) const
{
    if (m_pFeatureServices == nullptr || m_pCapabilities == nullptr)
        return;
    for (const FeatureIdWithContext& context : contexts) {
        if (!context.ContainsListOfValuesItemId())
            continue;
        // The first level that is a list item: the list without its item.
        FeatureIdWithContext list;
        for (const auto& entry : context) {
            if (entry->GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
                break;
            if (entry->GetAttributeIdType() == AttributeId::E_FEATURE_ID)
                list.PushFeature(static_cast<const FeatureId&>(*entry));
        }
        if (list.IsFeatJob())
            continue;
        const ListOfValuesRef items = m_pFeatureServices->GetListOfValues(list);
        const unsigned count = items.GetNumItems();
        for (unsigned i = 1; i < count; ++i) {
            FeatureIdWithContext item(list);
            item.PushListOfValuesItemId(ListOfValuesItemId(i));
            FeatureIdWithContext weight(item, FeatureId(Feature(kMediaCol)));
            weight.PushFeature(FeatureId(Feature(kWeight)));
            if (m_pCapabilities->IsSupported(weight, true, true))
                out.push_back(item);
        }
    }
}

void MediaWeightHandler::ProcessWeightOrOption(std::set<FeatureIdWithContext>& pending, const FeatureIdWithContext& f)
{
    const FeatureIdWithContext m = WithLeaf(f, kWeight);
    const FeatureIdWithContext o = WithLeaf(f, kOption);
    const bool weightChanged = pending.count(m) != 0;
    const bool optionChanged = pending.count(o) != 0;
    pending.erase(m);
    pending.erase(o);
    if (m_pFeatureServices == nullptr)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    const IntegerFeatureRef weight = fs.GetIntegerFeature(m);
    const OptionFeatureRef option = fs.GetOptionFeature(o);
    std::unique_ptr<FeatureIdWithContext> collectionPath = m.GetContext();
    auto collectionSpecified = [&]() {
        return collectionPath != nullptr && !collectionPath->IsFeatJob() && fs.GetFeature(*collectionPath)->IsSpecified();
    };
    if (weightChanged) {
        int32_t w = 0;
        if (weight.GetValue(w)) {
            if (m_pWeightClassMode == nullptr)
                m_pWeightClassMode = std::make_unique<bool>(false);
            if (*m_pWeightClassMode) {
                if (m_pCapabilities == nullptr)
                    return;
                std::vector<ValueId> classes;
                const bool haveClasses = m_pCapabilities->GetOptions(PathOf({kDepiction}), classes);
                bool haveGroups = false;
                const std::vector<RangeOfInteger> groups = RangesOf(*m_pCapabilities, PathOf({kGroups}), haveGroups);
                if (!haveClasses || !haveGroups)
                    return;
                for (size_t i = 0; i < groups.size(); ++i) {
                    if (groups[i].GetLowerBound() <= w && w <= groups[i].GetUpperBound()) {
                        bool haveSet = false;
                        const std::vector<RangeOfInteger> set = RangesOf(*m_pCapabilities, m, haveSet);
                        if (i < set.size())
                            weight.SetValue(set[i].GetLowerBound());
                        if (i < classes.size())
                            option.SetValue(classes[i], true, false);
                        return;
                    }
                }
                int32_t fallback = 0;
                if (weight.GetDefaultValue(fallback))
                    weight.SetValue(fallback);
                else
                    weight.SetIsSpecified(false, false);
                ValueId defaultClass;
                if (option.GetDefaultValue(defaultClass))
                    option.SetValue(defaultClass, true, false);
            } else {
                const ValueId v = CreateWeightValue(w);
                if (!v.IsWildcard())
                    option.SetValue(v, true, false);
            }
        } else if (collectionSpecified() && option.IsSpecified()) {
            option.SetIsSpecified(false, false);
        }
    } else if (optionChanged) {
        ValueId v;
        option.GetValue(v);
        if (!v.IsWildcard())
            weight.SetValue(GetWeightOfOption(v));
        else if (collectionSpecified())
            weight.SetIsSpecified(false, false);
    }
}

void MediaWeightHandler::ProcessProductUid()
{
    m_pWeightClassMode = std::make_unique<bool>(false);
    if (m_pFeatureServices == nullptr || m_pCapabilities == nullptr)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    ICapabilitiesIntegrator& caps = *m_pCapabilities;
    CKString uid;
    if (fs.GetStringFeature(PathOf({kProductUid})).GetValue(uid) && IsClassProduct(uid)) {
        const ValueId pack = fs.GetOptionFeature(PathOf({kOptionsCol, kProductivityPack})).GetValue();
        const ValueId unit = fs.GetOptionFeature(PathOf({kOptionsCol, kDeliveryUnit})).GetValue();
        if (pack.GetValueEnum() == kNotInstalled) {
            *m_pWeightClassMode = true;
            caps.AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(Feature(kDepiction)), FeatureId(Feature(kGroups))},
                true);
            caps.AddListOfRangesCapability(PathOf({kMediaCol, kWeight}),
                                           {RangeOfInteger(75, 75), RangeOfInteger(100, 100), RangeOfInteger(199, 199)},
                                           false);
            caps.AddOptionsCapability(PathOf({kDepiction}),
                                      {ValueId(Value(kLight)), ValueId(Value(kMedium)), ValueId(Value(kHeavy))}, false);
            caps.AddListOfRangesCapability(PathOf({kGroups}),
                                           {RangeOfInteger(52, 84), RangeOfInteger(85, 105), RangeOfInteger(106, 200)},
                                           false);
        } else if (unit.GetValueEnum() == kProfessionalMff || unit.GetValueEnum() == kProfessionalPlusMff) {
            bool found = false;
            std::vector<RangeOfInteger> ranges = RangesOf(caps, PathOf({kMediaCol, kWeight}), found);
            for (RangeOfInteger& r : ranges) {
                if (r.GetLowerBound() != r.GetUpperBound()) {
                    r = RangeOfInteger(52, 220);
                    break;
                }
            }
            caps.AddListOfRangesCapability(PathOf({kMediaCol, kWeight}), ranges, false);
        }
    }

    std::vector<FeatureIdWithContext> found;
    caps.GetAllSupportedContextsForFeature(FeatureId(Feature(kWeight)), found);
    if (found.empty())
        return;
    std::vector<FeatureIdWithContext> collections;
    for (const FeatureIdWithContext& path : found) {
        std::unique_ptr<FeatureIdWithContext> parent = path.GetContext();
        collections.push_back(parent != nullptr ? *parent : FeatureIdWithContext());
    }
    std::vector<ValueId> values;
    if (*m_pWeightClassMode) {
        std::vector<ValueId> classes;
        caps.GetOptions(PathOf({kDepiction}), classes);
        bool haveGroups = false;
        const std::vector<RangeOfInteger> groups = RangesOf(caps, PathOf({kGroups}), haveGroups);
        for (size_t i = 0; i < classes.size() && i < groups.size(); ++i) {
            if (m_pLoader != nullptr)
                m_pLoader->SetStringForValue(classes[i].GetValueEnum(),
                                             ClassDisplayText(classes[i].GetValueEnum(), groups[i].GetLowerBound(),
                                                              groups[i].GetUpperBound()));
            values.push_back(classes[i]);
        }
    } else {
        bool haveRanges = false;
        const std::vector<RangeOfInteger> ranges = RangesOf(caps, PathOf({kMediaCol, kWeight}), haveRanges);
        bool trueRange = false;
        for (const RangeOfInteger& r : ranges) {
            if (r.GetLowerBound() == r.GetUpperBound()) {
                const ValueId v = CreateWeightValue(r.GetLowerBound());
                if (!v.IsWildcard())
                    values.push_back(v);
            } else {
                trueRange = true;
            }
        }
        if (trueRange)
            for (const FeatureIdWithContext& c : collections)
                caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(c, FeatureId(Feature(kOption)), true);
    }
    for (const FeatureIdWithContext& c : collections)
        caps.AddListOfFeaturesSupportedCapability(c, FeatureId(Feature(kOption)), true);
    caps.AddOptionsCapability(PathOf({kMediaCol, kOption}), values, false);
    caps.AddCapabilitiesAlias(PathOf({kAny, kMediaCol, kOption}), PathOf({kMediaCol, kOption}));

    {
        ScopedMassSet mass(fs);
        fs.RegisterObserver(*this, SETTINGS_CURRENT, PathOf({kAny, kMediaCol, kWeight}), FEAT_CHANGE_VALUE_CHANGED,
                            OBSERVER_PRIORITY_FEATURE_SYNC);
        fs.RegisterObserver(*this, SETTINGS_CURRENT, PathOf({kAny, kMediaCol, kOption}), FEAT_CHANGE_VALUE_CHANGED,
                            OBSERVER_PRIORITY_FEATURE_SYNC);
        std::vector<FeatureIdWithContext> contexts;
        fs.GetAllContextsForFeature(FeatureId(Feature(kWeight)), contexts);
        std::vector<FeatureIdWithContext> items;
        CollectListItemContexts(contexts, items);
        for (const FeatureIdWithContext& item : items) {
            FeatureIdWithContext weight(item, FeatureId(Feature(kMediaCol)));
            weight.PushFeature(FeatureId(Feature(kWeight)));
            contexts.push_back(weight);
        }
        for (const FeatureIdWithContext& path : contexts) {
            const IntegerFeatureRef weight = fs.GetIntegerFeature(path);
            if (weight.IsSpecified()) {
                weight.SetIsSpecified(false, false);
                weight.SetIsSpecified(true, false);
            }
        }
        mass.End();
    }
    fs.RegisterObserver(*this, SETTINGS_CAPABILITIES, PathOf({kAny, kWeight}), FEAT_CHANGE_SUPPORTED_CHANGED,
                        OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaWeightHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    std::set<FeatureIdWithContext> pending;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext path(change->GetSettingIdWithContext());
        if (change->GetSettingsInstanceId() == SETTINGS_CURRENT) {
            pending.insert(path);
            continue;
        }
        if (change->GetSettingsInstanceId() != SETTINGS_CAPABILITIES ||
            change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_SUPPORTED_CHANGED ||
            m_pCapabilities == nullptr)
            continue;
        std::unique_ptr<FeatureIdWithContext> context = path.GetContext();
        const FeatureIdWithContext c = context != nullptr ? *context : FeatureIdWithContext();
        if (!HandlerSupport::IsPathSupported(*m_pCapabilities, path) ||
            HandlerSupport::IsPathSupported(*m_pCapabilities, FeatureIdWithContext(c, FeatureId(Feature(kOption)))))
            continue;
        m_pCapabilities->AddListOfFeaturesSupportedCapability(c, FeatureId(Feature(kOption)), true);
        bool userDefinable = true;
        if (m_pFeatureServices != nullptr) {
            CKString uid;
            if (m_pFeatureServices->GetStringFeature(PathOf({kProductUid})).GetValue(uid) && IsClassProduct(uid))
                userDefinable = m_pFeatureServices->GetOptionFeature(PathOf({kOptionsCol, kProductivityPack}))
                                    .GetValue()
                                    .GetValueEnum() == kNotInstalled;
        }
        if (!userDefinable)
            continue;
        m_pCapabilities->AddListOfFeaturesSupportingUserDefinedValuesCapability(c, FeatureId(Feature(kOption)), true);
        if (m_pFeatureServices != nullptr)
            pending.insert(FeatureIdWithContext(c, FeatureId(Feature(kWeight))));
    }
    while (!pending.empty()) {
        const FeatureIdWithContext f = *pending.begin();
        const int feature = f.GetFeatureId().GetFeatureEnum();
        if (feature == kWeight || feature == kOption) {
            ProcessWeightOrOption(pending, f);
        } else {
            pending.erase(pending.begin());
            if (feature == kProductUid)
                ProcessProductUid();
        }
    }
}
