#include "modellib/datamodel/CapabilityDictionaryEntry.h"

#include "modellib/datamodel/DictionaryKeys.h"

CapabilityDictionaryEntry::CapabilityDictionaryEntry(const NestedAttributeId& nestedId, const CKString& name,
                                                     AttributeValueKinds::AttributeValueEnum syntax,
                                                     const CpssSyntax& cpssSyntax,
                                                     DataModelIds::CpssDefinedFlagEnum cpssDefined)
    : m_oNestedAttributeId(nestedId), m_sName(name), m_eSyntax(syntax), m_oCpssSyntax(cpssSyntax),
      m_eCpssDefined(cpssDefined)
{
}

CapabilityDictionaryEntry::CapabilityDictionaryEntry(NestedAttributeId&& nestedId, const DictionaryName& name,
                                                     AttributeValueKinds::AttributeValueEnum syntax,
                                                     const CpssSyntax& cpssSyntax,
                                                     DataModelIds::CpssDefinedFlagEnum cpssDefined) noexcept
    : m_oNestedAttributeId(std::move(nestedId)), m_sName(name), m_eSyntax(syntax), m_oCpssSyntax(cpssSyntax),
      m_eCpssDefined(cpssDefined)
{
}

const CKString& CapabilityDictionaryEntry::GetEnumAndTypeKey() const
{
    if (m_sEnumAndTypeKey.Get().IsEmpty())
        m_sEnumAndTypeKey = DictionaryTextKey(GetEffectiveFeatureEnum(), GetEffectiveCapabilityType()).ToString();
    return m_sEnumAndTypeKey.Get();
}

bool CapabilityDictionaryEntry::operator==(const CapabilityDictionaryEntry& other) const
{
    return m_oNestedAttributeId == other.m_oNestedAttributeId && m_sName == other.m_sName &&
           m_eSyntax == other.m_eSyntax && m_oCpssSyntax == other.m_oCpssSyntax &&
           m_eCpssDefined == other.m_eCpssDefined;
}
