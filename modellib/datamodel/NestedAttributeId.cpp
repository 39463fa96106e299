#include "modellib/datamodel/NestedAttributeId.h"

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/NestedAttributeIdPaths.h"

namespace {

// The effective setting of a nested id whose identifier is no setting: one
// constant wildcard feature of the process. It is never looked up in a
// dictionary (the wildcard has no entry), so it is never written to and may
// be read by every thread.
const FeatureId& WildcardFeature() noexcept
{
    static const FeatureId s_oWildcard(DataModelIds::FEATURE_ANY);
    return s_oWildcard;
}

std::unique_ptr<SettingId> CloneSetting(const SettingId* setting)
{
    return setting ? setting->CloneSettingId() : nullptr;
}

} // namespace

NestedAttributeId::NestedAttributeId(const AttributeId& id) : m_pAttributeId(id.Clone()) { UpdateEffective(); }

NestedAttributeId::NestedAttributeId(const SettingId& id) : m_pAttributeId(id.CloneSettingId()) { UpdateEffective(); }

NestedAttributeId::NestedAttributeId(DataModelIds::tagFeatureEnum featureEnum)
    : m_pAttributeId(new FeatureId(featureEnum))
{
    UpdateEffective();
}

NestedAttributeId::NestedAttributeId(std::unique_ptr<AttributeId> id) noexcept : m_pAttributeId(std::move(id))
{
    UpdateEffective();
}

NestedAttributeId::NestedAttributeId(const NestedAttributeId& other)
    : m_pAttributeId(other.m_pAttributeId->Clone()), m_sName(other.m_sName),
      m_pParent(CloneSetting(other.m_pParent.get())), m_sParentName(other.m_sParentName)
{
    UpdateEffective();
}

NestedAttributeId::NestedAttributeId(NestedAttributeId&& other) noexcept
    : m_pAttributeId(std::move(other.m_pAttributeId)), m_sName(std::move(other.m_sName)),
      m_pParent(std::move(other.m_pParent)), m_sParentName(std::move(other.m_sParentName))
{
    UpdateEffective();
    // The source may only be destroyed or assigned to.
    other.UpdateEffective();
}

NestedAttributeId& NestedAttributeId::operator=(const NestedAttributeId& other)
{
    if (this != &other) {
        std::unique_ptr<AttributeId> id = other.m_pAttributeId->Clone();
        std::unique_ptr<SettingId> parent = CloneSetting(other.m_pParent.get());
        m_pAttributeId = std::move(id);
        m_sName = other.m_sName;
        m_pParent = std::move(parent);
        m_sParentName = other.m_sParentName;
        UpdateEffective();
    }
    return *this;
}

NestedAttributeId& NestedAttributeId::operator=(NestedAttributeId&& other) noexcept
{
    if (this != &other) {
        std::swap(m_pAttributeId, other.m_pAttributeId);
        std::swap(m_sName, other.m_sName);
        std::swap(m_pParent, other.m_pParent);
        std::swap(m_sParentName, other.m_sParentName);
        UpdateEffective();
        other.UpdateEffective();
    }
    return *this;
}

NestedAttributeId::~NestedAttributeId() = default;

void NestedAttributeId::UpdateEffective() noexcept
{
    if (m_pParent)
        m_pEffective = m_pParent.get();
    else if (m_pAttributeId && (m_pAttributeId->GetAttributeIdType() == AttributeId::E_FEATURE_ID ||
                                m_pAttributeId->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID))
        m_pEffective = static_cast<const SettingId*>(m_pAttributeId.get());
    else
        m_pEffective = &WildcardFeature();
}

void NestedAttributeId::SetParentFeature(DataModelIds::tagFeatureEnum parentFeature, const CKString& name)
{
    if (m_pParent)
        return;
    SetParentSetting(std::unique_ptr<SettingId>(new FeatureId(parentFeature)), name);
}

void NestedAttributeId::SetParentSetting(const SettingId& parent, const CKString& name)
{
    if (m_pParent)
        return;
    SetParentSetting(parent.CloneSettingId(), name);
}

void NestedAttributeId::SetParentSetting(std::unique_ptr<SettingId> parent, const CKString& name) noexcept
{
    SetParentSetting(std::move(parent), DictionaryName(name));
}

void NestedAttributeId::SetParentSetting(std::unique_ptr<SettingId> parent, const DictionaryName& name) noexcept
{
    if (m_pParent || !parent)
        return;
    m_pParent = std::move(parent);
    m_sParentName = name;
    m_sName = name;
    UpdateEffective();
}

bool NestedAttributeId::operator==(const NestedAttributeId& other) const
{
    if (!m_pAttributeId->IsEqual(*other.m_pAttributeId) || !m_pEffective->IsEqual(*other.m_pEffective) ||
        m_sName != other.m_sName)
        return false;
    if (!m_pParent || !other.m_pParent)
        return !m_pParent && !other.m_pParent;
    return m_pParent->IsEqual(*other.m_pParent) && m_sParentName == other.m_sParentName;
}

ListValue* NestedAttributeId::FindOrCreateParentListValue(ListValue& top, const SharedPtr<ListOfValuesItemId>& item,
                                                          bool lookUp, bool create, bool& created,
                                                          NestedAttributePathRecord& parentRecord,
                                                          bool& unspecified) const
{
    return NestedAttributeIdPaths::FindOrCreateParentListValue(*this, top, item, lookUp, create, created,
                                                               parentRecord, unspecified);
}

ListValue* NestedAttributeId::FindParentListValue(ListValue& top, const SharedPtr<ListOfValuesItemId>& item,
                                                  bool lookUp, bool& created, NestedAttributePathRecord& parentRecord,
                                                  bool& unspecified) const
{
    return NestedAttributeIdPaths::FindParentListValue(*this, top, item, lookUp, created, parentRecord, unspecified);
}

Attribute* NestedAttributeId::GetOrCreateAttribute(ListValue& top, SharedPtr<ListOfValuesItemId>& item,
                                                   AttributeValueKinds::AttributeValueEnum syntax, bool& created,
                                                   std::vector<NestedAttributePathRecord>& path, bool& listOfValues,
                                                   bool& unspecified) const
{
    return NestedAttributeIdPaths::GetOrCreateAttribute(*this, top, item, syntax, created, path, listOfValues,
                                                        unspecified);
}
