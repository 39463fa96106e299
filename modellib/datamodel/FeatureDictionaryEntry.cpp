#include "modellib/datamodel/FeatureDictionaryEntry.h"

FeatureDictionaryEntry::FeatureDictionaryEntry(const NestedAttributeId& nestedId,
                                               AttributeValueKinds::AttributeValueEnum syntax,
                                               const FeatureProperties& properties,
                                               const FeatureIdList& featuresWithSameValues,
                                               const CpssSyntax& cpssSyntax, const CKString& name)
    : FeatureDictionaryEntry(nestedId, syntax, properties, featuresWithSameValues, cpssSyntax, name, name)
{
}

FeatureDictionaryEntry::FeatureDictionaryEntry(const NestedAttributeId& nestedId,
                                               AttributeValueKinds::AttributeValueEnum syntax,
                                               const FeatureProperties& properties,
                                               const FeatureIdList& featuresWithSameValues,
                                               const CpssSyntax& cpssSyntax, const CKString& name,
                                               const CKString& displayString)
    : m_oNestedAttributeId(nestedId), m_eSyntax(syntax), m_oProperties(properties), m_oCpssSyntax(cpssSyntax),
      m_oFeaturesWithSameValues(featuresWithSameValues), m_sLeafName(name), m_sDisplayString(displayString)
{
}

FeatureDictionaryEntry::FeatureDictionaryEntry(NestedAttributeId&& nestedId,
                                               AttributeValueKinds::AttributeValueEnum syntax,
                                               const FeatureProperties& properties,
                                               FeatureIdList&& featuresWithSameValues, const CpssSyntax& cpssSyntax,
                                               const DictionaryName& name, const DictionaryName& displayString) noexcept
    : m_oNestedAttributeId(std::move(nestedId)), m_eSyntax(syntax), m_oProperties(properties),
      m_oCpssSyntax(cpssSyntax), m_oFeaturesWithSameValues(std::move(featuresWithSameValues)), m_sLeafName(name),
      m_sDisplayString(displayString)
{
}

const CKString& FeatureDictionaryEntry::GetUniqueNameForDefaults() const
{
    if (m_oProperties.xxxDefault == DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT)
        return GetUniqueName();
    if (m_sUniqueNameForDefaults.IsEmpty())
        m_sUniqueNameForDefaults = GetUniqueName() + u"-default";
    return m_sUniqueNameForDefaults;
}

bool FeatureDictionaryEntry::operator==(const FeatureDictionaryEntry& other) const
{
    return m_oNestedAttributeId == other.m_oNestedAttributeId && m_eSyntax == other.m_eSyntax &&
           m_oProperties.AsNumbers() == other.m_oProperties.AsNumbers() && m_oCpssSyntax == other.m_oCpssSyntax &&
           m_oFeaturesWithSameValues == other.m_oFeaturesWithSameValues && m_sLeafName == other.m_sLeafName &&
           m_sDisplayString == other.m_sDisplayString;
}
