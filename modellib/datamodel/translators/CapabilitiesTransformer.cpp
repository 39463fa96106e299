/*
 * Completes a capabilities settings object by walking down from the root context and copying
 * missing values from contexts higher up. FullyPopulateContext fills a context's own lists first,
 * then visits its supported members and calls itself for those that open a context of their own;
 * InheritCapability makes a single copy. Both record their changes in the import state that
 * FullyPopulateCapabilities creates, and that state is reported once, after the walk. The copy
 * count restarts with each run.
 */
#include "modellib/datamodel/translators/CapabilitiesTransformer.h"

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "toolbox/core/ExecutionContext.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// The features a list-of-features value names.
std::vector<FeatureId> FeaturesOf(const AttributeValue& value)
{
    std::vector<FeatureId> out;
    if (!value.IsList())
        return out;
    const ListValue& list = value.GetListValue();
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* item = list.GetAttributeAtIterator(*it);
        const AttributeValue* v = item ? item->GetValuePtr() : nullptr;
        // Both kinds are tested before the casts. An item without a value, or an option whose
        // value is not a feature id, is left out of the result.
        if (v && v->GetAttributeValueType() == AVK::AVTE_OPTION &&
            static_cast<const OptionValue&>(*v).GetValue().GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            out.push_back(static_cast<const FeatureId&>(static_cast<const OptionValue&>(*v).GetValue()));
    }
    return out;
}

}  // namespace

void CapabilitiesTransformer::FullyPopulateCapabilities()
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_CAPABILITIES_TRANSFORMER, __FILE__,
                                                               u"CapabilitiesTransformer::FullyPopulateCapabilities",
                                                               __LINE__, false, CKString()));
    m_uCopied = 0;
    ListOfAttributes& root = GetListOfAttributesFromSettings(m_rCapabilities);
    SingleSettingsImportState state(
        nullptr,
        std::make_unique<AllFeaturesAttributeFilter>(&m_rManager, IOECONTEXT_INCLUSIVE,
                                                     AttributeFilter::E_INCLUDE_UNSPECIFIED),
        m_rCapabilities, root, root);
    FullyPopulateContext(state, FeatureIdWithContext(), 0);
    ReportImportChanges(state);
}

bool CapabilitiesTransformer::InheritCapability(SingleSettingsImportState& state, const FeatureIdWithContext& feature,
                                                CapabilityTypeEnum type)
{
    // The job root skips this test; for another feature, a capability type that does not exist for
    // it is turned down before any lookup.
    if (!feature.IsFeatJob() && !CapabilityId::DoesCapabilityIdExist(feature.GetFeatureId(), type))
        return false;
    const CapabilityIdWithContext own(feature, type);
    int code = Settings::E_ABSENT;
    m_rCapabilities.GetAttributeValueCopy(own, code);
    if (code != Settings::E_ABSENT)
        return true;
    // The job root has no context above it to copy from, so a value absent there stays absent.
    if (feature.IsFeatJob())
        return false;
    // The same feature in the contexts above, nearest first.
    std::unique_ptr<FeatureIdWithContext> context = feature.GetContext();
    const FeatureId& leaf = feature.GetFeatureId();
    // The step up comes before the lookup because the feature's own context was tried above. For C
    // in job/A/B the loop tries job/A/C, then job/C, and ends because the context is now the job
    // root.
    while (context && !context->IsFeatJob()) {
        context = context->GetContext();
        const FeatureIdWithContext ancestor(*context, leaf);
        std::unique_ptr<AttributeValue> copy =
            m_rCapabilities.GetAttributeValueCopy(CapabilityIdWithContext(ancestor, type), code);
        if (code == Settings::E_ABSENT || !copy)
            continue;
        // The list was absent here, so its original is recorded as empty and every copied feature
        // counts as new. An original that is already recorded is kept.
        const bool listOfFeatures = Settings::IsListOfFeaturesCapabilityId(own);
        if (listOfFeatures && m_rCapabilities.GetSettingsContext().GetListOfFeaturesNotifier() &&
            !state.GetOriginalFeatureLists().Contains(own))
            state.GetOriginalFeatureLists().AddFeatures(own, SharedFeatureIdSet());
        if (listOfFeatures) {
            SharedFeatureIdSet added;
            // The features are read before the copy is moved into the settings below; afterwards
            // the pointer is empty.
            for (const FeatureId& f : FeaturesOf(*copy))
                added.Insert(f);
            state.GetNewFeatureLists().ReplaceFeatures(own, added);
        }
        m_rCapabilities.SetValue(own, std::move(copy));
        ++m_uCopied;
        if (state.PassesRecordingTest(own)) {
            state.ValueChanged().InsertSetting(own);
            state.ParentSpecified().InsertSetting(own);
        }
        return true;
    }
    return false;
}

void CapabilitiesTransformer::FullyPopulateContext(SingleSettingsImportState& state,
                                                   const FeatureIdWithContext& context, uint32_t depth)
{
    ExecutionContextLifetime executionContext(new BasicExecutionContext(
        ECIE_CAPABILITIES_TRANSFORMER, __FILE__, u"CapabilitiesTransformer::FullyPopulateContext", __LINE__, false,
        CKString()));
    // The supported list through the manager's own inheritance search, which
    // copies the nearest ancestor's list into the context; the required and
    // user-definable lists by the same rule.
    bool inherited = false;
    bool copied = false;
    // A local vector, so the recursion below iterates over its own list and not over one held by
    // the manager.
    std::vector<FeatureId> supported;
    m_rManager.GetSupportedFeaturesReference(context, &inherited, &copied, false, true, true)
        .GetVectorOfFeatures(supported);
    // The manager has already stored the list at this point; what remains is to count it and
    // record it for the report.
    if (copied) {
        ++m_uCopied;
        const CapabilityIdWithContext own(context, CAPTYPE_SUPPORTED_FEATURES);
        SharedFeatureIdSet added;
        for (const FeatureId& f : supported)
            added.Insert(f);
        if (!state.GetOriginalFeatureLists().Contains(own))
            state.GetOriginalFeatureLists().AddFeatures(own, SharedFeatureIdSet());
        state.GetNewFeatureLists().ReplaceFeatures(own, added);
        if (state.PassesRecordingTest(own)) {
            state.ValueChanged().InsertSetting(own);
            state.ParentSpecified().InsertSetting(own);
        }
    }
    for (CapabilityTypeEnum type : {CAPTYPE_REQUIRED_FEATURES, CAPTYPE_USER_DEFINABLE})
        InheritCapability(state, context, type);
    // The root has depth 0, so with a limit of 32 the deepest context walked has depth 31. That
    // one still gets its own three lists, but its members are not visited.
    if (depth + 1 >= kuMaxDepth)
        return;
    for (const FeatureId& member : supported) {
        if (context.Contains(member))
            continue;  // a context never holds itself
        const FeatureIdWithContext child(context, member);
        for (CapabilityTypeEnum type : CapabilityId::GetCapabilityTypes(member)) {
            if (type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE)
                continue;  // the member's own context takes these
            InheritCapability(state, child, type);
        }
        // Other members have no lists of their own to complete, so the walk ends at them.
        if (member.IsContextParentFeature() || member.GetSyntax() == AVK::AVTE_LISTOFATTRIBUTES)
            FullyPopulateContext(state, child, depth + 1);
    }
}
