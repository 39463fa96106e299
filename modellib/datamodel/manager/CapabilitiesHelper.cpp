/*
 * Carries out the steps in which one kind of capability differs from another during the manager's
 * inheritance search: reading a value from the store and carrying a found value into another
 * context. ReadCapability passes the store's code on unchanged, while the value goes into
 * variables of the caller that were bound at construction. Lists of features need more than a
 * plain copy: the helper asks the manager which members the collection supports, writes those, and
 * reads the copy back so that the caller's reference stands for the new place.
 */
#include "modellib/datamodel/manager/CapabilitiesHelper.h"

#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"

using namespace DataModelIds;

std::unique_ptr<SettingIdWithContext> CapabilitiesHelper::GetMoreGeneralCapabilityContext(
    const SettingIdWithContext& capability) const
{
    return capability.GetCopyWithoutFirstParentSettingId();
}

void CapabilitiesHelper::CopyCapability(Settings& capabilities, const SettingIdWithContext& from,
                                        const SettingIdWithContext& to, const FeatureIdWithContext&)
{
    capabilities.CopyValue(from, to);
}

// ---- list of features -----------------------------------------------------------

int ListOfFeaturesCapabilitiesHelper::ReadCapability(const Settings& capabilities,
                                                     const SettingIdWithContext& capability)
{
    return capabilities.ReadListOfFeaturesValue(capability, m_rOut);
}

std::unique_ptr<SettingIdWithContext> ListOfFeaturesCapabilitiesHelper::GetMoreGeneralCapabilityContext(
    const SettingIdWithContext& capability) const
{
    const int32_t feature = capability.GetSetting().GetFeatureEnum();
    // The job level is the end of the chain: the null result stops a caller that climbs step by
    // step.
    if (feature == FEATURE_JOB_LEVEL)
        return nullptr;
    std::unique_ptr<SettingIdWithContext> general = capability.GetCopyWithoutFirstParentSettingId();
    // Null and a path without entries mean the same here: no parent setting is left to drop. The
    // next place is then the feature 2 list of the root, with the type this helper was made for.
    if (!general || general->GetNumberOfEntries() == 0)
        return std::make_unique<CapabilityIdWithContext>(FeatureIdWithContext(), CapabilityId(FEATURE_JOB_LEVEL, m_eType));
    return general;
}

void ListOfFeaturesCapabilitiesHelper::CopyCapability(Settings& capabilities, const SettingIdWithContext& from,
                                                      const SettingIdWithContext& to,
                                                      const FeatureIdWithContext& feature)
{
    if (m_eType == CAPTYPE_SUPPORTED_FEATURES) {
        capabilities.CopyValue(from, to);
        // Until this read m_rOut stands for the list at the source; afterwards it stands for the
        // copy.
        ReadCapability(capabilities, to);
        return;
    }
    // A required or user-definable list is kept only for the members the
    // collection supports.
    const SharedFeatureIdIndexedSets supported = m_rManager.GetSupportedFeatures(feature, false);
    // Without a supported member nothing could pass the filter, so nothing is written and m_rOut
    // keeps the list found at the source.
    if (supported.AreAllEmpty())
        return;
    // The listed members the collection supports, each taken where it is
    // first listed, asked of the supported sets as they are.
    FeatureIdSharedPtrSet common;
    // m_rOut still holds the list read from the source, so the filter has to run before the copy
    // is read back. With 5, 7 and 9 listed and 5 and 7 supported, the copy gets 5 and 7.
    const SharedFeatureIdIndexedSets& found = m_rOut.GetAsSharedFeatureIdIndexedSets();
    for (uint32_t i = 0; i < found.GetNumSharedFeatureIdSets(); ++i)
        for (const SharedFeatureIdPtr& f : found.GetSharedFeatureIdSetRef(i).GetSet())
            if (supported.IsFeatureIdInAnySet(f))
                common.insert(common.end(), f);
    capabilities.SetListOfFeatures(to, common);
    ReadCapability(capabilities, to);
}

// ---- value kinds -------------------------------------------------------------------

int ListOfValuesCapabilitiesHelper::ReadCapability(const Settings& capabilities,
                                                   const SettingIdWithContext& capability)
{
    int code = Settings::E_ABSENT;
    ListOfValuesSettingsReference found = capabilities.GetListOfValuesReference(capability, code);
    // Each constructor sets one of the two pointers, so m_pOut is not null when m_pFound is. An
    // absent value touches neither target, which lets the owner of the optional see from its
    // emptiness that nothing was found.
    if (code != Settings::E_ABSENT) {
        if (m_pFound)
            m_pFound->emplace(std::move(found));
        else
            *m_pOut = found;
    }
    return code;
}

int ResolutionValuesCapabilitiesHelper::ReadCapability(const Settings& capabilities,
                                                       const SettingIdWithContext& capability)
{
    return capabilities.GetResolutionValues(capability, m_rOut);
}

int RangeValuesCapabilitiesHelper::ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability)
{
    return capabilities.GetRangeValue(capability, m_rLower, m_rUpper);
}

int RangeOfDimensionValuesCapabilitiesHelper::ReadCapability(const Settings& capabilities,
                                                             const SettingIdWithContext& capability)
{
    return capabilities.GetRangeOfDimensionValue(capability, m_rLower, m_rUpper);
}

int RangeOfIntegerValuesCapabilitiesHelper::ReadCapability(const Settings& capabilities,
                                                           const SettingIdWithContext& capability)
{
    return capabilities.GetRangeOfIntegerValues(capability, m_rOut);
}

int CharactersCapabilitiesHelper::ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability)
{
    return capabilities.GetStringValue(capability, m_rOut);
}

int IsSupportedCapabilitiesHelper::ReadCapability(const Settings& capabilities, const SettingIdWithContext& capability)
{
    return capabilities.GetBooleanValue(capability, m_rOut);
}
