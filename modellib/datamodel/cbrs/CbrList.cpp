// The restrictions of one import (see CbrList.h).

#include "modellib/datamodel/cbrs/CbrList.h"

#include <algorithm>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

constexpr tagValueEnum kJobTypeSave = tagValueEnum(7895);
constexpr tagValueEnum kSaveContextPublic = tagValueEnum(8785);
constexpr tagValueEnum kSaveContextPrivate = tagValueEnum(8786);

bool RestrictsValue(const CbrInstance& instance, tagFeatureEnum feature, tagValueEnum value)
{
    const CbrRestrictedFeatureList* list = instance.GetRestrictedFeatures();
    if (!list || instance.GetFeature().GetFeatureEnum() != feature)
        return false;
    const std::vector<ValueId> values = list->GetRestrictedValues();
    return std::any_of(values.begin(), values.end(), [&](const ValueId& v) { return v.GetValueEnum() == value; });
}

}  // namespace

// ---------------------------------------------------------------------------
// CbrInstance

CbrInstance::CbrInstance(const CbrInstance& other)
    : IConstraintMsgRequest(other),
      std::enable_shared_from_this<CbrInstance>(),
      m_bActive(other.m_bActive),
      m_pContext(other.m_pContext ? std::make_unique<CbrContext>(*other.m_pContext) : nullptr),
      m_pRestricted(other.m_pRestricted ? std::make_unique<CbrRestrictedFeatureList>(*other.m_pRestricted) : nullptr)
{
}

CbrInstance& CbrInstance::operator=(const CbrInstance& other)
{
    if (this != &other) {
        m_bActive = other.m_bActive;
        m_pContext = other.m_pContext ? std::make_unique<CbrContext>(*other.m_pContext) : nullptr;
        m_pRestricted =
            other.m_pRestricted ? std::make_unique<CbrRestrictedFeatureList>(*other.m_pRestricted) : nullptr;
    }
    return *this;
}

bool CbrInstance::Load(const SettingIdWithContext& item, const Settings& settings, const ValueId& callingApplication,
                       int32_t deviceClockOffset, const struct tm& now)
{
    if (std::shared_ptr<CbrContext> context =
            CbrContext::Read(item, settings, callingApplication, deviceClockOffset, now)) {
        m_pContext = std::make_unique<CbrContext>(*context);
        if (!m_pContext->active)
            m_bActive = false;
    }
    if (std::shared_ptr<CbrRestrictedFeatureList> restricted = CbrRestrictedFeatureList::Read(item, settings))
        m_pRestricted = std::make_unique<CbrRestrictedFeatureList>(*restricted);
    return m_pContext && m_pRestricted;
}

FeatureId CbrInstance::GetFeature() const
{
    return m_pRestricted ? m_pRestricted->GetFeature() : FeatureId();
}

// A request of another kind, or the request that holds a share of an
// instance, compares through the instance it stands for.
bool CbrInstance::IsEqual(const IConstraintMsgRequest& other) const
{
    return GetKind() == other.GetKind() && CbrInstanceRequest::InstanceOf(other) == this;
}

bool CbrInstance::LessThan(const IConstraintMsgRequest& other) const
{
    if (GetKind() != other.GetKind())
        return GetKind() < other.GetKind();
    return std::less<const CbrInstance*>()(this, CbrInstanceRequest::InstanceOf(other));
}

// ---------------------------------------------------------------------------
// CbrList

std::shared_ptr<CbrList> CbrList::Build(const SettingIdWithContext& root, const Settings& settings,
                                        int32_t deviceClockOffset, const ValueId& callingApplication,
                                        const struct tm& now)
{
    auto list = std::make_shared<CbrList>();
    FeatureIdWithContext restrictions(root);
    restrictions.PushFeature(FeatureId(FEATURE_CONTEXT_BASED_RESTRICTIONS));
    const uint32_t count = settings.GetNumberOfListItems(restrictions);
    for (uint32_t i = 0; i < count; ++i) {
        FeatureIdWithContext item(restrictions);
        item.PushListOfValuesItemId(ListOfValuesItemId(i));
        auto instance = std::make_shared<CbrInstance>();
        if (instance->Load(item, settings, callingApplication, deviceClockOffset, now))
            list->m_aInstances.push_back(std::move(instance));
    }
    list->ConvertSaveRestrictions();
    return list;
}

void CbrList::ConvertSaveRestrictions()
{
    InstancePtr save, publicContext, privateContext;
    for (const InstancePtr& instance : m_aInstances) {
        if (RestrictsValue(*instance, FEATURE_KDRV_JOB_TYPE, kJobTypeSave))
            save = instance;
        if (RestrictsValue(*instance, FEATURE_SAVE_CONTEXT, kSaveContextPublic))
            publicContext = instance;
        if (RestrictsValue(*instance, FEATURE_SAVE_CONTEXT, kSaveContextPrivate))
            privateContext = instance;
    }
    const bool bothContexts = publicContext && privateContext;
    if (!bothContexts && !save)
        return;
    InstancePtr model = publicContext;
    const bool equalContexts = bothContexts && publicContext->GetContext() && privateContext->GetContext() &&
                               *publicContext->GetContext() == *privateContext->GetContext();
    if (!equalContexts && save)
        model = save;
    if (model) {
        for (int32_t jobType : {kPersonalSavedPrint, kSavedPrint}) {
            auto copy = std::make_shared<CbrInstance>(*model);
            if (CbrRestrictedFeatureList* restricted = copy->GetRestrictedFeatures())
                restricted->ReplaceWithJobTypeRestriction(FeatureId(FEATURE_KDRV_JOB_TYPE),
                                                          ValueId(static_cast<tagValueEnum>(jobType)));
            m_aInstances.push_back(std::move(copy));
        }
    }
    if (bothContexts) {
        m_aInstances.erase(std::remove_if(m_aInstances.begin(), m_aInstances.end(),
                                          [&](const InstancePtr& i) { return i == publicContext || i == privateContext; }),
                           m_aInstances.end());
    }
}

const CbrList::InstancePtr& CbrList::GetCbrInstance(size_t index) const
{
    if (index >= m_aInstances.size())
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"");
    return m_aInstances[index];
}

void CbrList::GroupByFeatureText(const ProductStringLoader& strings, std::vector<CbrFeatureGroup>& out) const
{
    out.clear();
    out.reserve(m_aInstances.size());
    std::vector<CKString> texts;
    for (const InstancePtr& instance : m_aInstances) {
        const FeatureId feature = instance->GetFeature();
        const CKString text = strings.GetStringForFeature(feature.GetFeatureEnum());
        size_t g = 0;
        while (g < texts.size() && texts[g].Compare(text) != 0)
            ++g;
        if (g == texts.size()) {
            texts.push_back(text);
            out.push_back(CbrFeatureGroup{feature, {}});
        }
        out[g].instances.push_back(std::make_shared<CbrInstance>(*instance));
    }
}
